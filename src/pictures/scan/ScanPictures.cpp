#include "pictures/scan/ScanPictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i32 kPcxHeaderBytes = 128;
constexpr i32 kPcxBufferBytes = 4096;
constexpr i32 kBmpHeaderBytes = 38;

u16 ScanPicU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
u32 ScanPicU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

// An outside picture opened read-only through the runtime: a short read at
// its end is expected and raises no file error.
class TScanPictureFile {
public:
    explicit TScanPictureFile(const std::string& name) {
        sys::Assign(f_, name);
        const u8 mode = FileMode;
        FileMode = 0;
        sys::Reset(f_, 1);
        FileMode = mode;
        open_ = IOResult() == 0;
        if (open_) size_ = sys::FileSize(f_);
        (void)IOResult();
    }
    ~TScanPictureFile() {
        if (open_) sys::Close(f_);
        (void)IOResult();
    }
    TScanPictureFile(const TScanPictureFile&) = delete;
    TScanPictureFile& operator=(const TScanPictureFile&) = delete;
    bool Open() const { return open_; }
    i64 Size() const { return size_; }
    // Bytes read at the offset (fewer at the end of the file).
    i64 ReadAt(i64 offset, u8* buffer, i64 count) {
        if (!open_ || offset < 0 || offset >= size_ || count <= 0) return 0;
        sys::Seek(f_, offset);
        i64 done = 0;
        sys::BlockRead(f_, buffer, std::min(count, size_ - offset), &done);
        if (IOResult() != 0) return 0;
        return done;
    }

private:
    TFile f_;
    bool open_ = false;
    i64 size_ = 0;
};

// Scan1.TMP written row by row; the raster replaces Scan0.TMP only when
// every row was written.
class TScanRasterWriter {
public:
    explicit TScanRasterWriter(i32 rowBytes) : rowBytes_(rowBytes) {
        Assign(f_, ScanResultPath());
        Rewrite(f_, 1);
        ok_ = f_.IsOpen();
    }
    ~TScanRasterWriter() {
        if (f_.IsOpen()) Close(f_);
    }
    TScanRasterWriter(const TScanRasterWriter&) = delete;
    TScanRasterWriter& operator=(const TScanRasterWriter&) = delete;
    void Row(const u8* row) {
        if (!ok_) return;
        i32 done = 0;
        BlockWrL(f_, row, rowBytes_, done);
        ok_ = done == rowBytes_;
    }
    bool Finish() {
        if (f_.IsOpen()) Close(f_);
        if (ok_ && CamError == 0) return ReplaceScanRasterByResult();
        EraseIfExists(ScanResultPath());
        return false;
    }

private:
    TFile f_;
    i32 rowBytes_;
    bool ok_ = false;
};

}  // namespace

std::string ScanRasterPath() { return WorkDir + kScanRasterName; }
std::string ScanResultPath() { return WorkDir + kScanResultName; }

TScanSettings ReadScanSettings() {
    TScanSettings s;
    ReadParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
    // The pixel size divides by the resolution and the three indices pick
    // from lists of ten: a damaged record must not reach them raw.
    // (Copies: the record is packed.)
    auto within = [](i32 v, i32 lo, i32 hi) { return std::clamp(v, lo, hi); };
    s.Dpi = within(s.Dpi, 50, 9600);
    s.SmoothLength = within(s.SmoothLength, 1, 10);
    s.CornerLevel = within(s.CornerLevel, 1, 10);
    s.Accuracy = within(s.Accuracy, 1, 10);
    return s;
}

void PutScanSettings() { StoreScanSettings(); }

bool ReplaceScanRasterByResult() {
    const i32 pending = CamError;
    CamError = 0;
    ReplaceFile(ScanResultPath(), ScanRasterPath());
    const bool ok = CamError == 0;
    if (ok) CamError = pending;
    return ok;
}

bool ScanTraceSizeOk(i32 width, i32 height) {
    // The raster file is addressed with 32-bit offsets.
    return width >= 8 && width % 8 == 0 && width <= kScanMaxTraceWidth && height >= 0 &&
           i64(width / 8) * height <= i64(0x7FFFFFFF);
}

i16 ReadScanPcx(const std::string& fileName, TScanPictureSize* named) {
    TScanPictureFile in(fileName);
    u8 header[kPcxHeaderBytes];
    if (!in.Open()) return kScanReadDone;
    // A header cut short is refused: nothing of the file is taken.
    if (in.ReadAt(0, header, kPcxHeaderBytes) < kPcxHeaderBytes) return kScanReadRefused;
    if (header[2] != 1 || header[3] != 1 || header[65] != 1) return kScanReadRefused;
    const i32 width = i32(ScanPicU16(header + 8)) - i32(ScanPicU16(header + 4)) + 1;
    const i32 rows = i32(ScanPicU16(header + 10)) - i32(ScanPicU16(header + 6)) + 1;
    const i32 B = ScanPicU16(header + 66);
    // The header's sizes are checked before anything is written: xmax below
    // xmin wrapped, and a width beyond the stored bytes made the pad mask's
    // shift negative.
    if (B < 1 || width < 1 || width > 8 * B || rows < 1) return kScanReadRefused;
    if (8 * B > kScanMaxSide || rows > kScanMaxSide) {
        if (named) *named = TScanPictureSize{8 * i64(B), rows};
        return kScanReadTooLarge;
    }
    std::vector<u8> buffer(kPcxBufferBytes);
    i64 filePos = kPcxHeaderBytes;
    i32 bufLen = 0, bufPos = 0;
    bool exhausted = false;
    auto next = [&]() -> u8 {
        if (bufPos >= bufLen) {
            const i64 got = in.ReadAt(filePos, buffer.data(), kPcxBufferBytes);
            filePos += got;
            bufLen = i32(got);
            bufPos = 0;
            if (bufLen <= 0) {  // the file is exhausted: white
                exhausted = true;
                return 255;
            }
        }
        return buffer[std::size_t(bufPos++)];
    };
    TScanRasterWriter out(B);
    std::vector<u8> row(std::size_t(B), 0);
    for (i32 y = 0; y < rows; ++y) {
        i32 k = 0;
        while (k < B) {
            const u8 c = next();
            if (c >= 192) {
                const i32 count = c & 63;
                const u8 v = u8(~next());
                for (i32 j = 0; j < count && k < B; ++j) row[std::size_t(k++)] = v;
            } else {
                row[std::size_t(k++)] = u8(~c);
            }
        }
        // Every bit beyond the picture's width is cleared (d may be more
        // than 15 when the stored lines are much longer than the picture).
        const i32 full = width / 8;
        if (width % 8 != 0) row[std::size_t(full)] &= u8(255 << (8 - width % 8));
        for (i32 k = full + (width % 8 != 0); k < B; ++k) row[std::size_t(k)] = 0;
        out.Row(row.data());
    }
    if (!out.Finish()) return kScanReadRefused;
    ScanWidth = 8 * B;
    ScanHeight = rows;
    // Rows the file ended before are white; the picture is kept and the
    // user told it was cut.
    if (exhausted) ShowFileCutNotice(fileName, in.Size(), TCutAt::Byte);
    return kScanReadDone;
}

i16 ReadScanBmp(const std::string& fileName, TScanPictureSize* named) {
    TScanPictureFile in(fileName);
    u8 header[kBmpHeaderBytes];
    if (!in.Open()) return kScanReadDone;
    if (in.ReadAt(0, header, kBmpHeaderBytes) < kBmpHeaderBytes) return kScanReadRefused;
    if (ScanPicU16(header) != 19778 || ScanPicU16(header + 28) != 1 || ScanPicU32(header + 30) != 0)
        return kScanReadRefused;
    const i64 dataOffset = ScanPicU32(header + 10);
    const i64 infoSize = ScanPicU32(header + 14);
    const i32 width = i32(ScanPicU32(header + 18));
    const i32 storedHeight = i32(ScanPicU32(header + 22));
    // Width 0 (or beyond 32 bits signed), a data offset past the file: refused.
    // A negative height is a top-down picture: its top row comes first.
    if (width <= 0 || dataOffset >= in.Size() || storedHeight == 0 || storedHeight == i32(0x80000000))
        return kScanReadRefused;
    const bool topDown = storedHeight < 0;
    const i32 rows = topDown ? -storedHeight : storedHeight;
    if (width > kScanMaxSide || rows > kScanMaxSide) {
        if (named) *named = TScanPictureSize{width, rows};
        return kScanReadTooLarge;
    }
    u8 colour0[1] = {0};
    const bool invert = in.ReadAt(14 + infoSize, colour0, 1) == 1 && colour0[0] == 0;
    const i64 S = (i64(width) + 31) / 32 * 4;
    const i32 B = (width + 7) / 8;
    std::vector<u8> stored(std::size_t(S), 0), row(std::size_t(B), 0);
    TScanRasterWriter out(B);
    bool cut = false;  // a row lies past the end of the file
    for (i32 y = 0; y < rows; ++y) {
        const i64 t = topDown ? y : rows - 1 - y;
        if (in.ReadAt(dataOffset + S * t, stored.data(), S) == S) {
            for (i32 k = 0; k < B; ++k) row[std::size_t(k)] = invert ? u8(~stored[std::size_t(k)]) : stored[std::size_t(k)];
            row[std::size_t(B - 1)] &= u8(255 << (8 * B - width));
        } else {
            std::fill(row.begin(), row.end(), u8(0));
            cut = true;
        }
        out.Row(row.data());
    }
    if (!out.Finish()) return kScanReadRefused;
    ScanWidth = 8 * B;
    ScanHeight = rows;
    if (cut) ShowFileCutNotice(fileName, in.Size(), TCutAt::Byte);
    return kScanReadDone;
}

}  // namespace quor
