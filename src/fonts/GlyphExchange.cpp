/*
 * Turns glyphs of the loaded font into vector records and vector records back into op bytes. On
 * export, GlyphOpBytes collects a glyph's whole ops from GlyphData or the font file,
 * GlyphOpToRecord converts them one by one, and unusable floats are zeroed before the records are
 * written. On replacement, VectorsToGlyphOps builds the new ops, and ReplaceGlyph splices them
 * between the neighbouring glyphs, shifts the later offsets and writes a complete new file. Both
 * directions depend on CurrentFontName and the offsets in FontHeader, which stay as they were
 * until ReloadFont runs after a successful write.
 */
#include "fonts/GlyphExchange.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/ByteFile.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

// Counted in records, not bytes: 5000 records of 13 bytes make 65,000 bytes per read.
constexpr int kGxRecordBlock = 5000;
constexpr int kGxReadWindow = 4096;
// 9-byte ops 119..127 and the record kinds they stand for.
constexpr u8 kGxFloatOpKinds[9] = {26, 25, 18, 17, 16, 15, 14, 11, 10};

// Operands follow a one-byte op code and so may be unaligned; copying the bytes avoids a
// misaligned access. The value is taken in the machine's own byte order.
i16 GxI16(const u8* p) {
    i16 v;
    std::memcpy(&v, p, 2);
    return v;
}
u16 GxU16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}
f32 GxF32(const u8* p) {
    f32 v;
    std::memcpy(&v, p, 4);
    return v;
}
void GxPutF32(std::vector<u8>& out, f32 v) {
    u8 b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}
void GxPutI16(std::vector<u8>& out, i16 v) {
    u8 b[2];
    std::memcpy(b, &v, 2);
    out.insert(out.end(), b, b + 2);
}
// Offsets count from the end of the header. Index 256 is valid too: it holds the end of glyph 255,
// so the length of glyph c is entry c + 1 minus entry c.
i32 GxOffset(const TQzeHeader& h, int c) {
    i32 v;
    std::memcpy(&v, &GlyphEntry(h, c)->offset, 4);
    return v;
}
void GxSetOffset(TQzeHeader& h, int c, i32 v) { std::memcpy(&GlyphEntry(h, c)->offset, &v, 4); }

// Reads a vector file whole, block by block.
std::vector<TVectorRecord> GxReadRecords(const std::string& file) {
    // A trailing partial record is dropped: 30 bytes give two records. A short read keeps the
    // whole records that arrived and ends the loop.
    std::vector<TVectorRecord> all;
    const i64 size = bytefile::Size(file);
    if (size < i64(sizeof(TVectorRecord))) return all;
    const i64 count = size / i64(sizeof(TVectorRecord));
    all.resize(std::size_t(count));
    i64 done = 0;
    while (done < count) {
        const int n = int(std::min<i64>(kGxRecordBlock, count - done));
        const int want = n * int(sizeof(TVectorRecord));
        const int got = bytefile::ReadAt(file, done * i64(sizeof(TVectorRecord)), &all[std::size_t(done)], want);
        if (got != want) {
            all.resize(std::size_t(done + std::max(got, 0) / int(sizeof(TVectorRecord))));
            break;
        }
        done += n;
    }
    return all;
}

// The glyph table is usable when the offsets never run backwards and the
// glyph data they describe lies inside the file.
bool GxTableFits(const TQzeHeader& h, i64 dataBytes) {
    // Equal neighbours are allowed, since they describe a glyph without bytes. As the offsets
    // never fall, the last one is the largest, and testing it alone against dataBytes bounds them
    // all.
    i32 previous = GxOffset(h, kFirstGlyphCode);
    if (previous < 0) return false;
    for (int c = kFirstGlyphCode + 1; c <= 256; ++c) {
        const i32 o = GxOffset(h, c);
        if (o < previous) return false;
        previous = o;
    }
    return i64(previous) <= dataBytes;
}

}  // namespace

// The exponent bits are tested because a NaN compares false with everything and would pass the
// magnitude test. Exactly 100000 is still kept.
bool ZeroBadGlyphFloat(f32& v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    const u32 exponent = (bits >> 23) & 0xFF;
    if (exponent == 0xFE || exponent == 0xFF || std::fabs(v) > 100000.0f) {
        v = 0;
        return true;
    }
    return false;
}

bool GlyphOpToRecord(const u8* op, TVectorRecord& out) {
    const u8 code = op[0];
    switch (code) {
    case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: case 128:
        // The short ops store signed hundredths in 16 bits: 1250 becomes 12.5.
        out = MakeRecord(code, f32(GxI16(op + 1) / 100.0), f32(GxI16(op + 3) / 100.0), 0.0f);
        return true;
    case 8:
    case 9: {
        // Radius and angles are unsigned here, so the code carries the direction: 8 sweeps
        // positive, 9 negative. Angles are hundredths of a degree and records want radians; a
        // sweep field of 9000 under code 9 becomes minus pi/2.
        const double sweep = GxU16(op + 5) / 100.0 * kDegToRad;
        out = MakeRecord(13, f32(GxU16(op + 1) / 100.0), f32(GxU16(op + 3) / 100.0 * kDegToRad),
                         f32(code == 9 ? -sweep : sweep));
        return true;
    }
    case 13:
        out = MakeRecord(13, GxF32(op + 1), GxF32(op + 5), GxF32(op + 9));
        return true;
    default:
        if (code >= 119 && code <= 127) {
            // The table is indexed from 119, so code 119 gives kind 26 and code 127 gives kind 10.
            out = MakeRecord(kGxFloatOpKinds[code - 119], GxF32(op + 1), GxF32(op + 5), 0.0f);
            return true;
        }
        return false;
    }
}

bool GlyphRecordToOp(const TVectorRecord& r, std::vector<u8>& out) {
    u8 op = 0;
    // A record may carry the plain kind or the number of its float op; both lead to the same op.
    // Points are written as full floats, so a coordinate read from a short op comes back in the
    // longer form without being rounded again.
    switch (r.kind) {
    case 10: case 127: op = 127; break;
    case 11: case 126: op = 126; break;
    case 14: case 125: op = 125; break;
    case 15: case 124: op = 124; break;
    case 16: case 123: op = 123; break;
    case 17: case 122: op = 122; break;
    case 18: case 121: op = 121; break;
    case 25: case 120: op = 120; break;
    case 26: case 119: op = 119; break;
    case 13:
        out.push_back(13);
        GxPutF32(out, r.x);
        GxPutF32(out, r.y);
        GxPutF32(out, r.value);
        return true;
    // This kind alone keeps the short form, so its coordinates are rounded to hundredths and
    // limited to -327.68..327.67.
    case 128: {
        out.push_back(128);
        // Hundredths held to the 16-bit field; a value that is no number counts as 0.
        auto hundredths = [](f32 v) {
            const double h = std::isfinite(v) ? std::round(double(v) * 100.0) : 0.0;
            return i16(std::clamp(h, -32768.0, 32767.0));
        };
        GxPutI16(out, hundredths(r.x));
        GxPutI16(out, hundredths(r.y));
        return true;
    }
    default: return false;
    }
    out.push_back(op);
    GxPutF32(out, r.x);
    GxPutF32(out, r.y);
    return true;
}

std::vector<u8> GlyphOpBytes(int code) {
    std::vector<u8> bytes;
    if (code < kFirstGlyphCode || code > 255 || CurrentFontName.Empty() || !GlyphPresent(code)) return bytes;
    // The glyph ends where the next one starts; equal offsets mean that it has no bytes.
    const i32 begin = GxOffset(FontHeader, code), end = GxOffset(FontHeader, code + 1);
    if (begin < 0 || end <= begin) return bytes;
    if (GlyphDataLoaded) {
        // The loaded data can be shorter than the table says, so the start is checked and the end
        // cut back before iterators are formed.
        if (i64(begin) >= i64(GlyphData.size())) return bytes;
        const i64 stop = std::min<i64>(end, i64(GlyphData.size()));
        bytes.assign(GlyphData.begin() + begin, GlyphData.begin() + stop);
    } else {
        // In windows of the decoder's size; the file may end inside the glyph.
        u8 window[kGxReadWindow];
        i32 at = begin;
        while (at < end) {
            const int want = int(std::min<i64>(kGxReadWindow, i64(end) - at));
            const int got = ReadGlyphBytesFromFile(at, window, want);
            if (got > 0) bytes.insert(bytes.end(), window, window + got);
            // A short or failed read ends the loop with what has arrived; otherwise at moves on by
            // the full amount, so the loop must finish.
            if (got < want) break;
            at += got;
        }
    }
    // Keep whole ops only, up to the first code outside the table.
    std::size_t pos = 0;
    // A size of 0 has to stop the walk, or pos would never advance. The trimmed result lets
    // ExportGlyph step from op to op and read operands without bounds checks of its own.
    while (pos < bytes.size()) {
        const int size = GlyphOpSize(bytes[pos]);
        if (size == 0 || pos + std::size_t(size) > bytes.size()) break;
        pos += std::size_t(size);
    }
    bytes.resize(pos);
    return bytes;
}

int ExportGlyph(const std::string& target, int code) {
    const std::vector<u8> ops = GlyphOpBytes(code);
    std::vector<TVectorRecord> records;
    int bad = 0;
    for (std::size_t pos = 0; pos < ops.size(); pos += std::size_t(GlyphOpSize(ops[pos]))) {
        TVectorRecord r{};
        if (!GlyphOpToRecord(&ops[pos], r)) continue;
        // The floats are checked in local copies, because ZeroBadGlyphFloat takes a reference and
        // the record's fields are packed. Bad counts floats, so one record can add up to three.
        f32 x = r.x, y = r.y, value = r.value;
        bad += ZeroBadGlyphFloat(x) ? 1 : 0;
        bad += ZeroBadGlyphFloat(y) ? 1 : 0;
        bad += ZeroBadGlyphFloat(value) ? 1 : 0;
        records.push_back(MakeRecord(r.kind, x, y, value));
    }
    bytefile::Create(target, records.data(), int(records.size() * sizeof(TVectorRecord)));
    if (bad > 0) ShowInfo(std::to_string(bad) + "\r\n" + MessageText(i16(kMsgGlyphBadFloats), -kMessageTextLength));
    return bad;
}

void VectorsToGlyphOps(const std::string& source, std::vector<u8>& out, int code, i32& counter) {
    if (code <= 31) return;
    // Remembering the old length makes counter grow by this call's bytes only, even when out
    // already holds ops.
    const std::size_t before = out.size();
    for (const TVectorRecord& r : GxReadRecords(source)) {
        switch (r.kind) {
        case 10: case 11: case 13: case 14: case 15: case 16: case 17: case 18: case 25: case 26:
        case 119: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127: case 128:
            GlyphRecordToOp(r, out);
            break;
        default: break;
        }
    }
    counter += i32(out.size() - before);
}

bool WriteFontFile(const std::string& font, const std::vector<u8>& image) {
    // Success needs both a clear CamError and the full byte count, so a partly written image is
    // reported as a failure.
    return WriteBeside(font, [&](TFile& f) {
        i32 written = 0;
        BlockWrL(f, image.data(), i32(image.size()), written);
        return CamError == 0 && written == i32(image.size());
    });
}

bool ReplaceGlyph(const std::string& source, int code) {
    if (CurrentFontName.Empty() || code < kFirstGlyphCode || code > 255) return false;
    const std::string font = CurrentFontName.Str();
    const i64 size = bytefile::Size(font);
    // The upper limit keeps the size within the int that ReadAt takes and the 32-bit offsets of
    // the table.
    if (size < kQzeHeaderSize || size > i64(0x7FFFFFFF)) return false;
    std::vector<u8> fontBytes(static_cast<std::size_t>(size));
    if (bytefile::ReadAt(font, 0, fontBytes.data(), int(size)) != int(size)) return false;
    const i64 dataBytes = size - kQzeHeaderSize;
    // Offsets are changed in a copy, so a failure further down leaves the loaded FontHeader
    // matching the old file. The new file's header comes from this copy, not from the header bytes
    // just read.
    TQzeHeader header = FontHeader;
    // This must come before the offsets are used as positions in fontBytes; the splice below
    // relies on own <= next <= end <= dataBytes.
    if (!GxTableFits(header, dataBytes)) {
        ShowError(MessageText(2282, -kMessageTextLength) + " " + font);
        return false;
    }
    const u8* data = fontBytes.data() + kQzeHeaderSize;
    const i32 own = GxOffset(header, code), next = GxOffset(header, code + 1), end = GxOffset(header, 256);

    std::vector<u8> glyph;
    i32 glyphBytes = 0;
    // A source without convertible records yields no ops, and the glyph is then stored empty.
    VectorsToGlyphOps(source, glyph, code, glyphBytes);
    // The new end is worked out in 64 bits and checked before offsets are shifted in 32 bits. With
    // own 100, next 160, end 1000 and 80 new bytes, newEnd is 1020 and d is 20.
    const i64 newEnd = i64(end) + glyphBytes - (next - own);
    if (newEnd > i64(0x7FFFFFFF) - kQzeHeaderSize - kKernMatrixSize) return false;
    const i32 d = glyphBytes - (next - own);
    // The glyph's own offset stays, since nothing before it moves. Entry 256 must shift as well,
    // because it marks the end of all glyph data.
    for (int c = code + 1; c <= 256; ++c) GxSetOffset(header, c, GxOffset(header, c) + d);

    std::vector<u8> image;
    image.reserve(std::size_t(kQzeHeaderSize + newEnd + kKernMatrixSize));
    const u8* h = reinterpret_cast<const u8*>(&header);
    image.insert(image.end(), h, h + kQzeHeaderSize);
    // The order follows the offsets: glyphs before this one, the new ops, then the glyphs behind
    // it.
    image.insert(image.end(), data, data + own);
    image.insert(image.end(), glyph.begin(), glyph.end());
    image.insert(image.end(), data + next, data + end);
    // The class kerning matrix lies right behind the glyph data: it moves
    // with the data, and the file ends after it.
    if (dataBytes >= i64(end) + kKernMatrixSize) image.insert(image.end(), data + end, data + end + kKernMatrixSize);

    // Reloading waits until the new file is in place; after a failed write the loaded font still
    // matches the unchanged file.
    if (!WriteFontFile(font, image)) return false;
    ReloadFont();
    return true;
}

}  // namespace quor
