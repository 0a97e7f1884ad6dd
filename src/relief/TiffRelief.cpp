/*
 * Converts grey TIFF and RAW pictures to relief files and back, one row at a time. On the way in,
 * TiffReliefOut writes a provisional header, then the rows while their lowest and highest heights
 * are tracked, and last the final header over the first. On the way out, TiffReliefIn hands over
 * the rows of a checked relief, ReliefHeightToSample stretches them over 16 bits, and an AsideFile
 * collects them until Commit. Failures travel back as results, with I/O errors also noted in the
 * global CorrIoState.
 */
#include "relief/TiffRelief.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kTiffReliefNameMax = 63;
constexpr f32 kTiffReliefDefaultStep = 0.05f;  // mm per pixel without a resolution
// 25.4 / 508 is 0.05, so a RAW picture without a usable resolution gets the same step as such a
// TIFF.
constexpr f64 kTiffReliefRawDefaultDpi = 508.0;
// The written TIFF: header, one directory of 11 entries, two rationals, the
// samples.
constexpr u32 kTiffReliefEntries = 11;
// The directory at 8 takes 2 + 11 x 12 + 4 = 138 bytes, so the rationals lie at 146 and the
// samples at 162.
constexpr u32 kTiffReliefDirAt = 8;
constexpr u32 kTiffReliefRationalsAt = kTiffReliefDirAt + 2 + kTiffReliefEntries * 12 + 4;
constexpr u32 kTiffReliefDataAt = kTiffReliefRationalsAt + 16;

// libtiff's complaints about a damaged file are the caller's result code,
// not lines on stderr.
int TiffReliefQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A relief file written row by row behind a provisional header; emptied
// (length 0) when the caller gives up.
class TiffReliefOut {
public:
    explicit TiffReliefOut(const std::string& name) : file_(name, 1, CorrIoFamily::Guarded) {}
    // Here h only holds the place of the final header, since the height range is known after the
    // last row. Must come before Row: ok_ starts false, and Put writes nothing until Rewrite has
    // succeeded.
    bool Begin(const TReliefHeader& h) {
        ok_ = file_.Rewrite();
        Put(&h, kReliefHeaderSize);
        return ok_;
    }
    // A failure is not reported here; Put clears ok_, later rows are skipped and Finish returns
    // false.
    void Row(const i16* values, i32 n) { Put(values, n * 2); }
    // The final header has the size of the provisional one, so the rows behind it stay untouched.
    // The file is closed even after an earlier error, and a failing close counts as a failure too.
    bool Finish(const TReliefHeader& h) {
        if (ok_ && !file_.Seek(0)) {
            ok_ = false;
            if (CorrIoState == 0) CorrIoState = kReliefIoBlock;
        }
        Put(&h, kReliefHeaderSize);
        if (!file_.Close()) ok_ = false;
        return ok_;
    }
    // CorrIoState is saved around the clean-up so that the error that led here survives it.
    void Empty() {
        const i16 state = CorrIoState;
        file_.Close();
        if (file_.Rewrite()) file_.Close();
        CorrIoState = state;
    }
    bool Ok() const { return ok_; }

private:
    // Keeps the first error: once ok_ is false nothing more is written, and a state already set is
    // not replaced by the general block error.
    void Put(const void* p, i32 bytes) {
        if (ok_ && file_.BlockWrite(p, bytes) != bytes) {
            ok_ = false;
            if (CorrIoState == 0) CorrIoState = kReliefIoBlock;
        }
    }
    WorkFile file_;
    bool ok_ = false;
};

std::string TiffReliefName(const std::string& file) {
    std::string name = FileNameNoExt(file);
    if (name.size() > std::size_t(kTiffReliefNameMax)) name.resize(std::size_t(kTiffReliefNameMax));
    return name;
}

// The millimetres per pixel of a resolution in a unit (2 inch, 3 cm).
f32 TiffReliefStep(bool have, f32 resolution, u16 unit) {
    // A zero, negative, infinite or NaN resolution gives no usable length. 254 pixels per inch and
    // 100 per centimetre both give 0.1 mm.
    if (!have || !std::isfinite(resolution) || resolution <= 0.0f) return kTiffReliefDefaultStep;
    if (unit == RESUNIT_INCH) return f32(25.4 / f64(resolution));
    if (unit == RESUNIT_CENTIMETER) return f32(10.0 / f64(resolution));
    return kTiffReliefDefaultStep;
}

// Wide samples are centred and halved: 0 becomes -16384, 32767 and 32768 both become 0, and 65535
// becomes 16383. An 8-bit 200 stays 200.
i16 TiffReliefSampleToHeight(u32 v, bool wide) {
    return wide ? i16((i32(v) - 32768) / 2) : i16(v);
}

// Owns the open TIFF and closes it on every return path of its user. The handlers are set in the
// open options, so they hold for this handle alone and the process-wide ones stay as they are.
// get() is null when the open failed.
class TiffReliefHandle {
public:
    explicit TiffReliefHandle(const std::string& osPath) {
        TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(o, TiffReliefQuiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(o, TiffReliefQuiet, nullptr);
        // The m turns memory mapping off, so the file is read by ordinary read calls.
        t_ = TIFFOpenExt(osPath.c_str(), "rm", o);
        TIFFOpenOptionsFree(o);
    }
    ~TiffReliefHandle() {
        if (t_) TIFFClose(t_);
    }
    TIFF* get() const { return t_; }

private:
    TIFF* t_ = nullptr;
};

// Reads the first picture of the TIFF into the relief; the result code.
i16 TiffReliefRead(const std::string& tiffFile, const std::string& reliefFile) {
    std::string os;
    if (sys::ToOsPath(tiffFile, false, os) != 0) {
        CorrIoState = kReliefIoReset;
        return kTiffReliefUnreadable;
    }
    TiffReliefHandle handle(os);
    TIFF* t = handle.get();
    if (!t) return kTiffReliefUnreadable;
    u32 width = 0, length = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &length) || width == 0 ||
        length == 0)
        return kTiffReliefUnreadable;
    // Refused by the directory, before a strip is read. A picture 65535
    // pixels wide keeps 65534 columns (the header widens dx).
    if (width > 65535 || !ReliefGridHolds(std::min<i64>(width, kReliefMaxColumns), length)) return kTiffReliefTooLarge;
    u16 samples = 1, bits = 1, format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, photometric = 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISBLACK;
    if ((photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) || samples != 1 ||
        (bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT)
        return kTiffReliefPhotometric;
    // Tiles are refused because the loop below reads by scanline, which libtiff does not offer for
    // tiled pictures.
    if (!TIFFIsCODECConfigured(compression) || TIFFIsTiled(t)) return kTiffReliefCompressed;

    f32 xres = 0, yres = 0;
    u16 unit = RESUNIT_NONE;
    const bool haveX = TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) != 0;
    const bool haveY = TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) != 0;
    if (!TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit)) unit = RESUNIT_NONE;
    f32 dx = TiffReliefStep(haveX && haveY, xres, unit), dy = TiffReliefStep(haveX && haveY, yres, unit);
    // One axis without a usable resolution takes the other down with it, so a real step is not
    // mixed with an assumed one.
    if (dx == kTiffReliefDefaultStep || dy == kTiffReliefDefaultStep) dx = dy = kTiffReliefDefaultStep;

    const bool wide = bits == 16;
    const i16 startMin = wide ? i16(-32768) : i16(0), startMax = wide ? i16(32767) : i16(255);
    TReliefHeader header{};
    InitReliefHeader(header, i32(length), i32(width), startMin, startMax, dx, dy, wide ? 0.0001f : 0.01f, 0, 0, 0,
                     TiffReliefName(tiffFile));
    const i32 columns = header.columns;
    const tmsize_t lineBytes = TIFFScanlineSize(t);
    // The pixel loop reads up to width samples from line without a bounds test, so a shorter
    // scanline must be refused here.
    if (lineBytes < tmsize_t(width) * (wide ? 2 : 1)) return kTiffReliefUnreadable;
    std::vector<u8> line(static_cast<std::size_t>(lineBytes));
    std::vector<i16> row(static_cast<std::size_t>(columns));
    TiffReliefOut out(reliefFile);
    if (!out.Begin(header)) return kTiffReliefUnreadable;
    const u32 top = wide ? 65535u : 255u;
    // The ends start crossed so that the first sample sets both.
    i16 lo = 32767, hi = -32768;
    for (u32 y = 0; y < length; ++y) {
        if (TIFFReadScanline(t, line.data(), y, 0) < 0) {
            out.Empty();
            return kTiffReliefUnreadable;
        }
        for (i32 x = 0; x < columns; ++x) {
            u32 v;
            // libtiff has already brought 16-bit samples into the host's byte order, so the two
            // bytes are copied as they lie.
            if (wide) {
                u16 s;
                std::memcpy(&s, line.data() + 2 * x, 2);
                v = s;
            } else {
                v = line[std::size_t(x)];
            }
            // Pictures with white at 0 are turned over, so that brighter is higher in both kinds:
            // an 8-bit 0 becomes 255.
            if (photometric == PHOTOMETRIC_MINISWHITE) v = top - v;
            const i16 h = TiffReliefSampleToHeight(v, wide);
            row[std::size_t(x)] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        out.Row(row.data(), columns);
    }
    header.zmin = lo;
    header.zmax = hi;
    if (!out.Finish(header)) {
        out.Empty();
        return kTiffReliefUnreadable;
    }
    return kTiffReliefOk;
}

// Low byte first whatever the host's order, to match the II mark that opens the file.
void TiffReliefPut16(std::vector<u8>& b, u32 at, u16 v) {
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
}

void TiffReliefPut32(std::vector<u8>& b, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + u32(i)] = u8(v >> (8 * i));
}

// The relief read row by row after its header, checked first.
class TiffReliefIn {
public:
    // FileMode is a global that Reset obeys, so it is set to read-only for this one call and put
    // back at once. open_ turns true only when the header was read whole.
    explicit TiffReliefIn(const std::string& name) {
        if (CheckReliefFile(name) != TReliefCheck::Ok) return;
        // Fetching the result clears it, so an older pending error is not taken for a failure of
        // this open.
        IOResult();
        const u8 mode = FileMode;
        FileMode = 0;
        sys::Assign(f_, name);
        sys::Reset(f_, 1);
        FileMode = mode;
        if (IOResult() != 0) {
            CorrIoState = kReliefIoReset;
            return;
        }
        open_ = Read(&header_, kReliefHeaderSize);
    }
    ~TiffReliefIn() {
        if (f_.IsOpen()) {
            sys::Close(f_);
            IOResult();
        }
    }
    bool Open() const { return open_; }
    const TReliefHeader& Header() const { return header_; }
    // There is no seek: rows come in file order from behind the header, so a caller asks for each
    // once, top to bottom.
    bool Row(std::vector<i16>& row) {
        row.resize(header_.columns);
        return Read(row.data(), i64(row.size()) * 2);
    }

private:
    bool Read(void* p, i64 n) {
        IOResult();
        i64 got = 0;
        sys::BlockRead(f_, p, n, &got);
        if (IOResult() != 0 || got != n) {
            if (CorrIoState == 0) CorrIoState = kReliefIoBlock;
            return false;
        }
        return true;
    }
    TFile f_;
    bool open_ = false;
    TReliefHeader header_{};
};

// The numerator over 10000 of the pixels per centimetre: a step of 0.05 mm gives 200 per cm, so
// 2000000. The clamp keeps it within 32 bits, also for a step of 0, whose quotient is infinite.
u32 TiffReliefRational(f32 step) {
    const f64 perCm = 10.0 / std::fabs(f64(step));
    const f64 n = std::round(perCm * 10000.0);
    return u32(std::clamp(n, 1.0, 4294967295.0));
}

}  // namespace

// With zmin 0 and zmax 255 a height of 128 gives 128 x 65535 / 255 = 32896. The clamp catches
// heights outside the range given.
u16 ReliefHeightToSample(i16 h, i16 zmin, i16 zmax) {
    if (zmax == zmin) return 0;
    const f64 s = std::round((f64(h) - f64(zmin)) * 65535.0 / (f64(zmax) - f64(zmin)));
    return u16(std::clamp(s, 0.0, 65535.0));
}

void ImportTiffAsRelief(const std::string& tiffFile, const std::string& reliefFile, i16 mode, i16& result) {
    result = kTiffReliefOk;
    // Mode 2 is the outside converter's route alone; there is none here.
    if (tiffFile.empty() || mode == 2) return;
    CorrIoState = 0;
    result = TiffReliefRead(tiffFile, reliefFile);
    // This also covers refusals made before TiffReliefRead opened the relief, so an older relief
    // does not stay beside a failure code.
    if (result != kTiffReliefOk) TiffReliefOut(reliefFile).Empty();
}

bool ExportReliefAsTiff(const std::string& reliefFile, const std::string& tiffFile, i16 mode) {
    if (tiffFile.empty() || mode == 2) return false;
    CorrIoState = 0;
    TiffReliefIn in(reliefFile);
    if (!in.Open()) return false;
    const TReliefHeader h = in.Header();
    const i64 bytes = i64(h.rows) * i64(h.columns) * 2;
    // Offsets and byte counts in the directory are 32 bits. The product is taken in 64, since
    // 65535 x 65534 x 2 is about 8.6 billion and would wrap.
    if (kTiffReliefDataAt + bytes > i64(0xFFFFFFFFu)) return false;
    std::vector<u8> head(kTiffReliefDataAt, 0);
    head[0] = 'I';
    head[1] = 'I';
    TiffReliefPut16(head, 2, 42);
    TiffReliefPut32(head, 4, kTiffReliefDirAt);
    TiffReliefPut16(head, kTiffReliefDirAt, u16(kTiffReliefEntries));
    struct Entry {
        u16 tag, type;
        u32 value;
    };
    constexpr u16 kShort = 3, kLong = 4, kRational = 5;
    // TIFF wants its tags in ascending order. Tag 278 equals the rows, which makes the picture one
    // strip; 296 = 3 says centimetre and must agree with TiffReliefRational. Tags 282 and 283 hold
    // offsets, as a rational does not fit the 4-byte value field.
    const Entry entries[kTiffReliefEntries] = {
        {256, kLong, h.columns},
        {257, kLong, h.rows},
        {258, kShort, 16},
        {259, kShort, 1},
        {262, kShort, 1},
        {273, kLong, kTiffReliefDataAt},
        {278, kLong, h.rows},
        {279, kLong, u32(bytes)},
        {282, kRational, kTiffReliefRationalsAt},
        {283, kRational, kTiffReliefRationalsAt + 8},
        {296, kShort, 3},
    };
    u32 at = kTiffReliefDirAt + 2;
    for (const Entry& e : entries) {
        TiffReliefPut16(head, at, e.tag);
        TiffReliefPut16(head, at + 2, e.type);
        TiffReliefPut32(head, at + 4, 1);
        // A short fills the first two of the four value bytes; the other two stay 0 from the
        // vector's fill.
        if (e.type == kShort) TiffReliefPut16(head, at + 8, u16(e.value));
        else TiffReliefPut32(head, at + 8, e.value);
        at += 12;
    }
    // A 0 ends the chain of directories. Here at is 10 + 11 x 12 = 142, so this field ends where
    // the rationals begin.
    TiffReliefPut32(head, at, 0);
    TiffReliefPut32(head, kTiffReliefRationalsAt, TiffReliefRational(h.dx));
    TiffReliefPut32(head, kTiffReliefRationalsAt + 4, 10000);
    TiffReliefPut32(head, kTiffReliefRationalsAt + 8, TiffReliefRational(h.dy));
    TiffReliefPut32(head, kTiffReliefRationalsAt + 12, 10000);

    AsideFile out(tiffFile, 1);
    if (!out.Open()) return false;
    out.Write(head.data(), i32(head.size()));
    std::vector<i16> row;
    std::vector<u8> samples(std::size_t(h.columns) * 2);
    for (i32 y = 0; y < h.rows && !out.Failed(); ++y) {
        if (!in.Row(row)) return false;  // the aside file goes with out
        for (std::size_t x = 0; x < row.size(); ++x) {
            const u16 s = ReliefHeightToSample(row[x], h.zmin, h.zmax);
            samples[2 * x] = u8(s);
            samples[2 * x + 1] = u8(s >> 8);
        }
        out.Write(samples.data(), i32(samples.size()));
    }
    return out.Commit();
}

bool ReadRawAsRelief(const std::string& rawFile, const std::string& reliefFile, const std::string& reliefName,
                     bool multiImage) {
    TFile f;
    IOResult();
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Assign(f, rawFile);
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) {
        CorrIoState = kReliefIoReset;
        return false;
    }
    // Declared after the successful Reset, so it closes the file on every return from here on and
    // clears any close error.
    struct Closer {
        TFile& f;
        ~Closer() {
            sys::Close(f);
            IOResult();
        }
    } closer{f};
    TRawImageHeader raw{};
    i64 got = 0;
    sys::BlockRead(f, &raw, sizeof raw, &got);
    if (IOResult() != 0 || got != i64(sizeof raw) || raw.width <= 1 || raw.height <= 1) return false;
    // The relief holds at most 65535 rows of 65534 columns.
    if (raw.width > 65535 || raw.height > 65535) return false;
    if (multiImage && raw.xDpi == 0.0) raw.xDpi = raw.yDpi;
    const auto usable = [](f64 d) { return std::isfinite(d) && d > 0.0; };
    if (!usable(raw.xDpi) || !usable(raw.yDpi)) raw.xDpi = raw.yDpi = kTiffReliefRawDefaultDpi;
    const bool wide = raw.bytesPerSample != 1;
    const i16 startMin = wide ? i16(-32768) : i16(0), startMax = wide ? i16(32767) : i16(255);
    TReliefHeader header{};
    InitReliefHeader(header, raw.height, raw.width, startMin, startMax, f32(25.4 / raw.xDpi), f32(25.4 / raw.yDpi),
                     wide ? 0.0001f : 0.01f, 0, 0, 0, reliefName.substr(0, std::size_t(kTiffReliefNameMax)));
    const i32 columns = header.columns;
    // The whole picture row is read even where the relief keeps one column less, or the next row
    // would start a sample too early.
    const i64 rowBytes = i64(raw.width) * (wide ? 2 : 1);
    std::vector<u8> line(static_cast<std::size_t>(rowBytes));
    std::vector<i16> row(static_cast<std::size_t>(columns));
    TiffReliefOut out(reliefFile);
    if (!out.Begin(header)) return false;
    // The full range stands until a first row arrives, so a picture without one whole row does not
    // end with zmin above zmax.
    i16 lo = startMin, hi = startMax;
    i32 rows = 0;
    for (; rows < raw.height; ++rows) {
        IOResult();
        sys::BlockRead(f, line.data(), rowBytes, &got);
        if (IOResult() != 0 || got != rowBytes) break;
        // Esc drops the row just read but keeps those written, and the relief is finished as a
        // shorter one.
        if (ReliefEscPressed()) break;
        if (rows == 0) lo = 32767, hi = -32768;
        for (i32 x = 0; x < columns; ++x) {
            const u32 v = wide ? u32(line[std::size_t(2 * x)]) | (u32(line[std::size_t(2 * x + 1)]) << 8)
                               : u32(line[std::size_t(x)]);
            const i16 h = TiffReliefSampleToHeight(v, wide);
            row[std::size_t(x)] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        out.Row(row.data(), columns);
    }
    // The header tells the rows that are in the file.
    header.rows = u16(rows);
    header.zmin = lo;
    header.zmax = hi;
    return out.Finish(header);
}

// The format has no place for zmin, zmax or the height step, so reading the file back gives
// heights scaled to -16384 .. 16383, not the original ones. A step of 0.05 mm is written as 508
// dpi.
bool WriteReliefAsRaw(const std::string& reliefFile, const std::string& rawFile) {
    CorrIoState = 0;
    TiffReliefIn in(reliefFile);
    if (!in.Open()) return false;
    const TReliefHeader h = in.Header();
    const TRawImageHeader raw{32, h.columns, h.rows, 2, 25.4 / f64(h.dx), 25.4 / f64(h.dy)};
    AsideFile out(rawFile, 1);
    if (!out.Open()) return false;
    out.Write(&raw, i32(sizeof raw));
    std::vector<i16> row;
    std::vector<u8> samples(std::size_t(h.columns) * 2);
    for (i32 y = 0; y < h.rows && !out.Failed(); ++y) {
        if (!in.Row(row)) return false;
        for (std::size_t x = 0; x < row.size(); ++x) {
            const u16 s = ReliefHeightToSample(row[x], h.zmin, h.zmax);
            samples[2 * x] = u8(s);
            samples[2 * x + 1] = u8(s >> 8);
        }
        out.Write(samples.data(), i32(samples.size()));
    }
    return out.Commit();
}

// Reads the directory only, without the format checks of an import, so a size given here does not
// mean that the picture can be imported.
bool TiffPictureSize(const std::string& tiffFile, i64& width, i64& height) {
    width = height = 0;
    std::string os;
    if (sys::ToOsPath(tiffFile, false, os) != 0) return false;
    TiffReliefHandle handle(os);
    u32 w = 0, h = 0;
    if (!handle.get() || !TIFFGetField(handle.get(), TIFFTAG_IMAGEWIDTH, &w) ||
        !TIFFGetField(handle.get(), TIFFTAG_IMAGELENGTH, &h))
        return false;
    width = w;
    height = h;
    return true;
}

bool TiffToReliefFile(const std::string& tiffFile, const std::string& reliefFile) {
    i16 result = 0;
    ImportTiffAsRelief(tiffFile, reliefFile, 1, result);
    return result == kTiffReliefOk;
}

i16 ImportTiffAsReliefResult(const std::string& tiffFile, const std::string& reliefFile, i16 mode) {
    i16 result = 0;
    ImportTiffAsRelief(tiffFile, reliefFile, mode, result);
    return result;
}

}  // namespace quor
