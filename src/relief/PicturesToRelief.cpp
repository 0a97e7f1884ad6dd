/*
 * Turns pictures into relief files with one height per pixel. PictureToRelief chooses the way by
 * extension: BMP, GIF, JPEG and PNG are decoded to grey rows, PCX rows are decoded here, and TIFF
 * goes through the exchange service. The converters here first write a provisional header to hold
 * its place, then the rows, and last the header again with the real row count and height range.
 * The new file stands beside the target and takes its place only after a check. Refusals are shown
 * to the user here, and callers get a TPictureRelief.
 */
#include "relief/PicturesToRelief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefPictures.h"
#include "relief/ReliefStreams.h"
#include "relief/TiffRelief.h"
#include "toolpath/CamErrors.h"

namespace quor {

namespace {

constexpr i32 kPtrBmpHeadBytes = 1078;  // file header, info header, 256 palette entries
constexpr i32 kPtrBmp8MaxWidth = 8191;
constexpr i32 kPtrPcxHeadBytes = 128;
constexpr i32 kPtrPayloadMax = 65520;  // the longest JPEG segment payload read
constexpr f32 kPtrJpegDefaultStep = 0.35277778f;  // 72 dpi

u16 PtrU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
// Each byte is widened to u32 before its shift, so a top byte of 0x80 or more does not shift into
// the sign of an int.
u32 PtrU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
i32 PtrI32(const u8* p) { return i32(PtrU32(p)); }

void PtrRefuse(i16 message) { ShowInfo(MessageText(message, -39)); }

// The whole file's bytes; false when it cannot be read.
bool PtrReadAll(const std::string& name, std::vector<u8>& bytes) {
    TReliefInStream in(name);
    if (!in.Ok() || in.Size() < 0) return false;
    bytes.resize(std::size_t(in.Size()));
    // An empty file counts as read, so callers must check the size before they use the bytes.
    return bytes.empty() || in.Bytes(bytes.data(), i64(bytes.size()));
}

// The file a converter wrote beside the target is checked and then takes
// its place (MoveCheckedReliefIn).
bool PtrMoveFileIn(const std::string& target) {
    if (CheckReliefFile(sys::BesideName(target)) != TReliefCheck::Ok) {
        sys::PlaceBeside(target, false);
        return false;
    }
    return MoveCheckedReliefIn(target);
}

bool PtrMoveIn(TReliefOutStream& out, const std::string& target) {
    // Finish comes before the check, so that the file is complete when CheckReliefFile reads it.
    if (!out.Finish()) {
        ShowErrorNumber(u16(kMsgPtrWriteError));
        return false;
    }
    return PtrMoveFileIn(target);
}

std::string PtrExtension(const std::string& picture) {
    std::string ext;
    FileNamePart(picture, 'E', ext);
    // Upper case lets PictureToRelief compare with one spelling, so ".jpg" and ".JPG" are the
    // same.
    UpperCaseUml(ext);
    return ext;
}

// The picture's file name without folder and extension.
std::string PtrBaseName(const std::string& picture) {
    std::string folder, name, ext;
    SplitFileName(picture, folder, 255, name, 255, ext, 255);
    return name;
}

}  // namespace

// ---- Resolutions ----------------------------------------------------------------

void BmpResolution(const std::string& picture, f32& dx, f32& dy) {
    // Starts as zeros, so fields beyond the end of a short file read as 0. If the file cannot be
    // read, dx and dy keep the caller's values.
    std::array<u8, kPtrBmpHeadBytes> head{};
    {
        TReliefInStream in(picture);
        if (!in.Ok()) return;
        const i64 n = std::min<i64>(in.Size(), kPtrBmpHeadBytes);
        if (!in.Bytes(head.data(), n)) return;
    }
    // The header gives pixels per metre. 0 or a negative value counts as 1, which avoids a
    // division by zero and leaves the scaling to the loop below.
    const i32 ppmX = std::max(PtrI32(&head[38]), 1), ppmY = std::max(PtrI32(&head[42]), 1);
    // Converted to f64 before the absolute value, because the lowest i32 has no positive
    // counterpart.
    const f64 width = std::abs(f64(PtrI32(&head[18]))), height = std::abs(f64(PtrI32(&head[22])));
    f64 x = 1000.0 / ppmX, y = 1000.0 / ppmY;
    // Brings the picture down to 10 m at most. 640 x 480 pixels without a resolution start at 1000
    // mm per pixel and end at 10 mm, which makes 6400 x 4800 mm. Both steps shrink together, so
    // the proportions stay.
    while (width * x > 10000.0 || height * y > 10000.0) {
        x /= 10.0;
        y /= 10.0;
    }
    dx = f32(x);
    dy = f32(y);
}

// The longer side spans 100 mm between its first and last pixel: 201 pixels give a step of 0.5. A
// side of one pixel has no interval to divide by and takes 100.
void GifStep(i32 width, i32 height, f32& dx, f32& dy) {
    const i32 longer = std::max(width, height);
    dx = dy = longer > 1 ? 100.0f / f32(longer - 1) : 100.0f;
}

void JpegResolution(const std::string& picture, f32& dx, f32& dy) {
    if (!FileExistsWild(picture)) return;
    TReliefInStream in(picture);
    u8 a = 0, b = 0;
    // Files that do not start with the JPEG marker FF D8 leave dx and dy as they were.
    if (!in.Ok() || !in.Byte(a) || !in.Byte(b) || a != 0xFF || b != 0xD8) return;
    i32 densityX = 0, densityY = 0;
    std::vector<u8> payload(kPtrPayloadMax);
    for (;;) {
        u8 first = 0, second = 0;
        if (!in.Byte(first)) break;
        // Bytes that are not part of a segment are passed over until the next FF.
        if (first != 0xFF) continue;
        if (!in.Byte(second)) break;
        if (second == 0xFF) {
            // FF may be repeated as filling before a marker, so the second one is put back and
            // read again as a possible start.
            in.Unget();
            continue;
        }
        u8 hi = 0, lo = 0;
        if (!in.Byte(hi) || !in.Byte(lo)) break;
        const i32 length = (hi << 8) | lo;
        // The stored length counts its own two bytes. A damaged length of 0 or 1 gives an empty
        // payload instead of a negative size.
        const i32 want = std::clamp(length - 2, 0, kPtrPayloadMax);
        const i32 got = i32(std::min<i64>(want, in.Remaining()));
        if (got > 0 && !in.Bytes(payload.data(), got)) break;
        // The JFIF segment holds the two densities, high byte first, at bytes 8 to 11 of its
        // payload, so at least 12 bytes are needed.
        if (second == 0xE0 && got >= 12) {
            densityX = (payload[8] << 8) | payload[9];
            densityY = (payload[10] << 8) | payload[11];
        }
        // Fewer bytes than the segment promises means the file has ended.
        if (got < want) break;
    }
    // Accepts only densities that give cells below 1 mm: 300 gives about 0.0847. A density of 0,
    // or a bare ratio such as 1 to 1, falls back to the default, so nothing is divided by zero.
    if (densityX > 25.4 && densityY > 25.4) {
        dx = 25.4f / f32(densityX);
        dy = 25.4f / f32(densityY);
    } else {
        dx = dy = kPtrJpegDefaultStep;
    }
}

void PngResolution(const std::string& picture, f32& dx, f32& dy) {
    // Set first, so that each early return below leaves a usable step.
    dx = dy = kPtrJpegDefaultStep;
    std::vector<u8> file;
    if (!PtrReadAll(picture, file) || file.size() < 8) return;
    // Reads four bytes, high byte first, without a bounds check; the callers make sure they are
    // there.
    auto be32 = [&](std::size_t at) {
        return (u32(file[at]) << 24) | (u32(file[at + 1]) << 16) | (u32(file[at + 2]) << 8) | u32(file[at + 3]);
    };
    // The chunks after the signature: length, type, data, check sum.
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const u32 length = be32(at);
        // The loop condition guarantees at + 8 <= size, so the subtraction cannot wrap, and a huge
        // length cannot overflow a sum.
        if (length > file.size() - at - 8) return;
        if (std::memcmp(&file[at + 4], "pHYs", 4) == 0 && length >= 9) {
            const u32 perX = be32(at + 8), perY = be32(at + 12);
            // Unit 1 means pixels per metre: 11811 gives about 0.0847 mm. With any other unit the
            // numbers are only a ratio, and the default stays.
            if (file[at + 16] == 1 && perX > 0 && perY > 0) {
                dx = f32(1000.0 / f64(perX));
                dy = f32(1000.0 / f64(perY));
            }
            return;
        }
        // The PNG standard puts pHYs before the picture data, so the search can stop here.
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) return;
        // Besides its data a chunk has 12 bytes: length, type and check sum of four each.
        at += 12 + std::size_t(length);
    }
}

// ---- Refusals ------------------------------------------------------------------------

namespace {

// A relief grid holds every picture the picture decoders take.
static_assert(kPictureMaxPixels == kReliefMaxPoints && kPictureMaxSide <= kReliefMaxColumns &&
              kPictureMaxSide <= kReliefMaxRows);

// A picture larger than a reader takes is told as such with the size its
// header names.
void PtrTellTooLarge(const std::string& picture, i64 width, i64 height) {
    LogTimestamped("Picture too large (" + std::to_string(width) + " x " + std::to_string(height) + "): " + picture);
    ShowInfo(MessageText(kMsgPtrTooLarge, -39) + "\r\n" + std::to_string(width) + " x " + std::to_string(height));
}

// Why a picture decoder gave no raster, told: too large with its size, cut,
// damaged, else its CamError (a format the reader does not take).
void PtrTellRefusal(const std::string& picture) {
    const TPictureReadFault f = LastPictureFault();
    switch (f.fault) {
    case TPictureFault::TooLarge: PtrTellTooLarge(picture, f.width, f.height); break;
    case TPictureFault::Cut: ShowFileCutRefusal(picture, FileSizeOf(picture), TCutAt::Byte); break;
    case TPictureFault::Damaged: ShowFileDamagedNotice(picture); break;
    default:
        if (CamError > 0) ReportCamError();
        else PtrRefuse(kMsgPtrPictureRefused);
        break;
    }
    // The user has been told by now and the caller gets Refused, so the error must not be reported
    // a second time.
    CamError = 0;
}

}  // namespace

TPictureRelief GreyPictureToRelief(const std::string& picture, u8 kind, const std::string& target) {
    CamError = 0;
    if (kind > 3) return TPictureRelief::NotPicture;
    if (!FileExistsWild(picture)) return TPictureRelief::Missing;
    i32 width = 0, height = 0;
    TRasterRows rows;
    f32 dx = 1.0f, dy = 1.0f;
    switch (kind) {
    case 0:
        LoadBmpGrey(picture, true, width, height, rows);
        BmpResolution(picture, dx, dy);
        break;
    case 1:
        LoadGifGrey(picture, true, width, height, rows);
        GifStep(width, height, dx, dy);
        break;
    case 2:
        LoadJpegGrey(picture, true, width, height, rows);
        JpegResolution(picture, dx, dy);
        break;
    default:
        LoadPngGrey(picture, true, width, height, rows);
        PngResolution(picture, dx, dy);
        break;
    }
    // Kept until the end, because a picture cut short is still converted and the notice follows
    // only when the relief is in place.
    const bool cut = LastPictureCut();
    StandardWeights();
    // A failed decoder shows itself by a missing size or too few rows. Past this test each row
    // index below height is valid and width is at least 1, which row[0] below relies on.
    if (width < 1 || height < 1 || i32(rows.size()) < height) {
        PtrTellRefusal(picture);
        return TPictureRelief::Refused;
    }
    TReliefOutStream out(target);
    if (!out.Ok()) {
        ShowErrorNumber(u16(kMsgPtrWriteError));
        return TPictureRelief::Refused;
    }
    TReliefHeader h{};
    // Provisional: its row count and heights are replaced after the loop, but its bytes must be in
    // the file before the first row.
    InitReliefHeader(h, height, width, 0, 25500, dx, dy, 0.001f, 0, 0, 0, picture);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    // The extremes start at opposite ends, so the first row of grey values sets both.
    i32 lo = 25500, hi = 0, done = 0;
    ReliefProgressBegin(height);
    for (i32 r = 0; r < height; ++r) {
        const std::vector<i16>& row = rows[std::size_t(r)];
        // The row's extremes in its own type: the loop runs on whole
        // vectors of heights.
        i16 rowLo = row[0], rowHi = row[0];
        for (i32 c = 1; c < width; ++c) {
            rowLo = std::min(rowLo, row[std::size_t(c)]);
            rowHi = std::max(rowHi, row[std::size_t(c)]);
        }
        lo = std::min<i32>(lo, rowLo);
        hi = std::max<i32>(hi, rowHi);
        // Two bytes for each height.
        out.Put(row.data(), 2 * i64(width));
        ++done;
        ReliefProgressShow(done);
        // Polled after the row is written, so even an immediate Esc leaves one complete row.
        if (ReliefEscPressed()) break;
    }
    // After Esc the header gives the rows written, so the file stays whole.
    h.rows = u16(done);
    h.zmin = i16(std::min(lo, hi));
    h.zmax = i16(hi);
    // Both height scales give the same relief depth: 25500 x 0.0002 and 255 x 0.02 are each 5.1
    // mm.
    h.dz = hi > 255 ? 0.0002f : 0.02f;
    // The heights in mm depend on dz, so they are worked out after it is chosen.
    h.zminMm = f32(h.zmin) * h.dz;
    h.zmaxMm = f32(h.zmax) * h.dz;
    ReliefHeaderFileBytes(h, bytes);
    // Written over the provisional header at the start of the file, now that rows and heights are
    // known.
    out.PutAt(0, bytes, kReliefHeaderSize);
    if (!PtrMoveIn(out, target)) return TPictureRelief::Refused;
    // A picture cut short gives its rows up to the cut, the rest grey.
    if (cut) ShowFileCutNotice(picture, FileSizeOf(picture), TCutAt::Byte);
    return TPictureRelief::Done;
}

// ---- 8-bit BMP ------------------------------------------------------------------

TPictureRelief Bmp8ToRelief(const std::string& picture, const std::string& target) {
    // The pixel bytes themselves become the heights; the palette is not looked at.
    CamError = 0;
    if (!FileExistsWild(picture)) return TPictureRelief::Missing;
    const std::string os = OsPathOf(picture, false);
    std::ifstream in(os, std::ios::binary);
    if (!in) return TPictureRelief::Missing;
    in.seekg(0, std::ios::end);
    const i64 size = i64(in.tellg());
    in.seekg(0);
    std::array<u8, kPtrBmpHeadBytes> head{};
    // The header and a full palette of 256 entries must be there. Otherwise whole is false and the
    // file is refused as a format not taken.
    const bool whole = size >= kPtrBmpHeadBytes && bool(in.read(reinterpret_cast<char*>(head.data()), kPtrBmpHeadBytes));
    const i32 width = PtrI32(&head[18]), rawHeight = PtrI32(&head[22]);
    const bool topDown = rawHeight < 0;
    // Widened to i64 before the absolute value, so that the lowest i32 does not overflow.
    const i64 height = std::abs(i64(rawHeight));
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const i64 stride = (i64(width) + 3) / 4 * 4;
    const i64 offset = PtrU32(&head[10]);
    // The letters "BM" read as a little-endian number.
    const bool bmp = whole && PtrU16(&head[0]) == 0x4D42;
    // Asked only for real BMP files, since in other files these bytes are not a size.
    if (bmp && (width > kPtrBmp8MaxWidth || height > kReliefMaxRows)) {
        PtrTellTooLarge(picture, width, height);
        return TPictureRelief::Refused;
    }
    // One plane, 8 bits per pixel and no compression. The pixels cannot start before byte 54,
    // where the file header (14) and the info header (40) end.
    const bool format = bmp && PtrU16(&head[26]) == 1 && PtrU16(&head[28]) == 8 && PtrU32(&head[30]) == 0 &&
                        width >= 1 && height >= 1 && offset >= 54;
    if (!format) {
        PtrRefuse(kMsgPtrPictureRefused);
        return TPictureRelief::Refused;
    }
    // The header must promise only rows that are in the file: one that
    // ends before them was cut.
    if (offset + stride * height > size) {
        ShowFileCutRefusal(picture, size, TCutAt::Byte);
        return TPictureRelief::Refused;
    }
    // A missing resolution counts as one pixel per metre, so the step is then 1000 mm; nothing is
    // scaled down here, unlike in BmpResolution.
    const f32 dx = 1000.0f / f32(std::max(PtrI32(&head[38]), 1));
    const f32 dy = 1000.0f / f32(std::max(PtrI32(&head[42]), 1));
    TReliefOutStream out(target);
    if (!out.Ok()) {
        ShowErrorNumber(u16(kMsgPtrWriteError));
        return TPictureRelief::Refused;
    }
    TReliefHeader h{};
    InitReliefHeader(h, i32(height), width, 0, 255, dx, dy, 0.01f, 0, 0, 0, picture);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    std::vector<u8> line(static_cast<std::size_t>(stride));
    std::vector<i16> values(static_cast<std::size_t>(width));
    i32 lo = 255, hi = 0, done = 0;
    ReliefProgressBegin(i32(height));
    // Bottom-up files hold the top row last; the relief starts with it.
    for (i64 r = 0; r < height; ++r) {
        // With 100 rows stored bottom-up, relief row 0 comes from file row 99.
        const i64 fileRow = topDown ? r : height - 1 - r;
        in.seekg(std::streamoff(offset + fileRow * stride));
        // A failed read ends the loop and keeps the rows written before it.
        if (!in.read(reinterpret_cast<char*>(line.data()), std::streamsize(stride))) break;
        for (i32 c = 0; c < width; ++c) {
            const i16 v = line[std::size_t(c)];
            values[std::size_t(c)] = v;
            lo = std::min<i32>(lo, v);
            hi = std::max<i32>(hi, v);
        }
        out.Put(values.data(), 2 * i64(width));
        ++done;
        ReliefProgressShow(done);
        if (ReliefEscPressed()) break;
    }
    // Without a single row there is nothing to move in, and lo and hi hold only their starting
    // values.
    if (done == 0) return TPictureRelief::Refused;
    h.rows = u16(done);
    h.zmin = i16(std::min(lo, hi));
    h.zmax = i16(hi);
    h.zminMm = f32(h.zmin) * h.dz;
    h.zmaxMm = f32(h.zmax) * h.dz;
    ReliefHeaderFileBytes(h, bytes);
    out.PutAt(0, bytes, kReliefHeaderSize);
    return PtrMoveIn(out, target) ? TPictureRelief::Done : TPictureRelief::Refused;
}

// ---- PCX ---------------------------------------------------------------------

bool TPcxRowDecoder::Next(u8& b) {
    // Running out of bytes is remembered, so that the caller can tell a cut file from a damaged
    // one after Decode has failed.
    if (at_ >= size_) {
        ended_ = true;
        return false;
    }
    b = data_[at_++];
    return true;
}

// Unpacks one coded line, then spreads it into one height per pixel. The layout must have been
// checked before: bytesPerLine has to cover the width, or the loops below read past the line.
// False without Ended() means a run past the end of the line or a depth not taken.
bool TPcxRowDecoder::Decode(i16* row, i32& rowMax) {
    const TPcxLayout& L = layout_;
    if (L.bitsPerPixel != 1 && L.bitsPerPixel != 4 && L.bitsPerPixel != 8) return false;
    // Only one-bit pictures are split into planes here; their planes follow one another within the
    // coded row, each bytesPerLine long.
    const i32 planes = L.bitsPerPixel == 1 ? std::max<i32>(L.planes, 1) : 1;
    const i64 total = i64(L.bytesPerLine) * planes;
    // In 8-bit pictures with encoding 0 the bytes are plain, and a value of 0xC0 or more is a
    // pixel, not a run.
    const bool runs = L.bitsPerPixel != 8 || L.encoding != 0;
    // The coded row's bytes; a run may not pass the end of the row.
    thread_local std::vector<u8> bytes;
    bytes.resize(std::size_t(total));
    for (i64 k = 0; k < total;) {
        u8 b = 0;
        if (!Next(b)) return false;
        i64 count = 1;
        if (runs && b >= 0xC0) {
            // The low six bits are the run length: C5 07 stands for five bytes of 07. A length of
            // 0 counts as 1, so the loop always moves on.
            count = std::max(b & 0x3F, 1);
            if (!Next(b)) return false;
        }
        if (k + count > total) return false;
        std::memset(bytes.data() + k, b, std::size_t(count));
        k += count;
    }
    rowMax = 0;
    const i32 width = L.width;
    switch (L.bitsPerPixel) {
    case 1:
        // Cleared first, because the planes are added bit by bit with OR.
        std::fill(row, row + width, i16(0));
        // Plane p supplies bit p of the value: a pixel set in planes 0 and 2 becomes 1 + 4 = 5.
        // Within a byte the leftmost pixel is the highest bit.
        for (i32 p = 0; p < planes; ++p) {
            const u8* plane = bytes.data() + i64(p) * L.bytesPerLine;
            for (i32 x = 0; x < width; ++x)
                if (plane[x >> 3] & (0x80 >> (x & 7))) row[x] = i16(row[x] | (1 << p));
        }
        for (i32 x = 0; x < width; ++x) rowMax = std::max<i32>(rowMax, row[x]);
        break;
    case 4:
        for (i32 x = 0; x < width; ++x) {
            // Two pixels share a byte, the left one in the high half: 0x3A gives 3, then 10.
            const u8 b = bytes[std::size_t(x >> 1)];
            row[x] = i16((x & 1) ? (b & 0x0F) : (b >> 4));
            rowMax = std::max<i32>(rowMax, row[x]);
        }
        break;
    default:
        for (i32 x = 0; x < width; ++x) {
            row[x] = bytes[std::size_t(x)];
            rowMax = std::max<i32>(rowMax, row[x]);
        }
        break;
    }
    return true;
}

TPictureRelief PcxToRelief(const std::string& picture, const std::string& target) {
    CamError = 0;
    if (!FileExistsWild(picture)) return TPictureRelief::Missing;
    std::vector<u8> file;
    // The fixed fields below are read without further checks, so the whole 128-byte header must be
    // present.
    if (!PtrReadAll(picture, file) || file.size() < std::size_t(kPtrPcxHeadBytes)) {
        PtrRefuse(kMsgPtrPictureRefused);
        return TPictureRelief::Refused;
    }
    const u8* p = file.data();
    TPcxLayout layout;
    layout.encoding = p[2];
    layout.bitsPerPixel = p[3];
    layout.planes = p[65];
    layout.bytesPerLine = PtrU16(p + 66);
    const i32 xmin = PtrU16(p + 4), ymin = PtrU16(p + 6), xmax = PtrU16(p + 8), ymax = PtrU16(p + 10);
    // The corners are inclusive: 0 to 639 makes 640 columns.
    const i32 width = xmax - xmin + 1, rows = ymax - ymin + 1;
    layout.width = width;
    const i32 bpp = layout.bitsPerPixel;
    // The fewest bytes a line can have for its width: 13 pixels need 2 bytes at one bit, 7 at four
    // bits and 13 at eight.
    const i64 needed = bpp == 1 ? (i64(width) + 7) / 8 : bpp == 4 ? (i64(width) + 1) / 2 : width;
    // The header is checked before anything is written: a size that wraps,
    // a picture larger than a relief holds, a line too short for the width,
    // depths and planes this reader takes.
    if (p[0] == 10 && xmax >= xmin && ymax >= ymin && !ReliefGridHolds(width, rows)) {
        PtrTellTooLarge(picture, width, rows);
        return TPictureRelief::Refused;
    }
    const bool ok = p[0] == 10 && (bpp == 1 || bpp == 4 || bpp == 8) && xmax >= xmin && ymax >= ymin &&
                    layout.bytesPerLine >= needed &&
                    (bpp == 1 ? layout.planes >= 1 && layout.planes <= 4 : layout.planes == 1);
    if (!ok) {
        PtrRefuse(kMsgPtrPictureRefused);
        return TPictureRelief::Refused;
    }
    // The largest value the depth allows: three one-bit planes give 7.
    const i32 zmax = bpp == 1 ? (1 << layout.planes) - 1 : bpp == 4 ? 15 : 255;
    const u16 hdpi = PtrU16(p + 12), vdpi = PtrU16(p + 14);
    // Dots per inch become mm per cell, so 300 gives about 0.0847; a missing value gives 1 mm.
    f32 dx = hdpi == 0 ? 1.0f : 25.4f / f32(hdpi), dy = vdpi == 0 ? 1.0f : 25.4f / f32(vdpi);
    // Our own reliefs keep their exact cell size in the header.
    PcxCellSize(p, dx, dy);
    TReliefOutStream out(target);
    if (!out.Ok()) {
        ShowErrorNumber(u16(kMsgPtrWriteError));
        return TPictureRelief::Refused;
    }
    TReliefHeader h{};
    InitReliefHeader(h, rows, width, 0, i16(zmax), dx, dy, 0.01f, 0, 0, 0, "PCX");
    std::string label = PtrBaseName(picture);
    // The label in the relief header gets at most the first eight characters of the picture's
    // name.
    if (label.size() > 8) label.resize(8);
    h.label = label;
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    // Kept across all rows, since each row's code starts where the one before it ended.
    TPcxRowDecoder decoder(layout, p + kPtrPcxHeadBytes, i64(file.size()) - kPtrPcxHeadBytes);
    std::vector<i16> row(static_cast<std::size_t>(width));
    i32 runningMax = 0, done = 0;
    ReliefProgressBegin(rows);
    for (i32 r = 0; r < rows; ++r) {
        i32 rowMax = 0;
        if (!PcxDecodeRow(decoder, row.data(), rowMax)) {
            // Coded rows that run out: the file was cut; a run past the end
            // of its row: damaged.
            out.Drop();
            if (decoder.Ended()) ShowFileCutRefusal(picture, i64(file.size()), TCutAt::Byte);
            else ShowFileDamagedNotice(picture);
            return TPictureRelief::Refused;
        }
        // The top height is known only after the last row, so the header is completed after the
        // loop.
        runningMax = std::max(runningMax, rowMax);
        out.Put(row.data(), 2 * i64(width));
        ++done;
        ReliefProgressShow(done);
        if (ReliefEscPressed()) break;
    }
    h.rows = u16(done);
    // One-bit pictures keep the largest value their planes can give.
    h.zmax = i16(bpp == 1 ? zmax : runningMax);
    // The lowest height is not measured here; it stays at the 0 of the provisional header.
    h.zmaxMm = f32(h.zmax) * h.dz;
    ReliefHeaderFileBytes(h, bytes);
    out.PutAt(0, bytes, kReliefHeaderSize);
    if (!PtrMoveIn(out, target)) return TPictureRelief::Refused;
    // A 256-colour picture ends with its palette (12, then 768 bytes): one
    // without it was cut short, though its rows came whole.
    const std::size_t palette = 769;
    // The size test comes first, so the index of the palette mark cannot wrap below 0 or fall into
    // the header. A missing palette brings only a notice, as the heights do not depend on it.
    if (bpp == 8 && (file.size() < kPtrPcxHeadBytes + palette || file[file.size() - palette] != 12))
        ShowFileCutNotice(picture, i64(file.size()), TCutAt::Byte);
    return TPictureRelief::Done;
}

// ---- By extension ----------------------------------------------------------------

TPictureRelief PictureToRelief(const std::string& picture, const std::string& target) {
    const std::string ext = PtrExtension(picture);
    // BMP files take the grey decoder here; Bmp8ToRelief is reached through Bmp8PictureToRelief.
    if (ext == ".BMP") return GreyPictureToRelief(picture, 0, target);
    if (ext == ".PCX") return PcxToRelief(picture, target);
    if (ext == ".GIF") return GreyPictureToRelief(picture, 1, target);
    if (ext == ".JPG" || ext == ".JPEG") return GreyPictureToRelief(picture, 2, target);
    if (ext == ".PNG") return GreyPictureToRelief(picture, 3, target);
    if (ext == ".TIF" || ext == ".TIFF") {
        if (!FileExistsWild(picture)) return TPictureRelief::Missing;
        // The TIFF reader writes beside the target; its file replaces the
        // target only when whole.
        const i16 result = ExchangeServices.importTiffAsRelief(picture, sys::BesideName(target), 0);
        if (result != 0) {
            sys::PlaceBeside(target, false);
            // The size is asked for only after a refusal as too large. If it cannot be read, the
            // general refusal is shown instead.
            i64 width = 0, height = 0;
            if (result == kTiffReliefTooLarge && TiffPictureSize(picture, width, height))
                PtrTellTooLarge(picture, width, height);
            else PtrRefuse(result == kTiffReliefCompressed || result == kTiffReliefPhotometric ? kMsgPtrTiffRefused
                                                                                              : kMsgPtrPictureRefused);
            return TPictureRelief::Refused;
        }
        if (!PtrMoveFileIn(target)) {
            PtrRefuse(kMsgPtrPictureRefused);
            return TPictureRelief::Refused;
        }
        return TPictureRelief::Done;
    }
    // An unknown extension shows no message and leaves the target untouched, so the caller can try
    // other readers.
    return TPictureRelief::NotPicture;
}

// Missing and refused pictures both come back as false; a caller that must tell them apart needs
// Bmp8ToRelief.
bool Bmp8PictureToRelief(const std::string& picture, const std::string& target) {
    return Bmp8ToRelief(picture, target) == TPictureRelief::Done;
}

bool PcxPictureToRelief(const std::string& picture, const std::string& target) {
    return PcxToRelief(picture, target) == TPictureRelief::Done;
}

bool GreyPictureFormatToRelief(const std::string& picture, const std::string& target, i16 format) {
    // Format 1 is GIF and 2 is JPEG; every other number is read as BMP, so PNG cannot be asked for
    // here.
    const u8 kind = format == 1 ? 1 : format == 2 ? 2 : 0;
    return GreyPictureToRelief(picture, kind, target) == TPictureRelief::Done;
}

}  // namespace quor
