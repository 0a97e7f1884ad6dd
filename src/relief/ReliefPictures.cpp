/*
 * Turns a relief file into an 8-bit picture, either a run-length coded PCX or an uncompressed BMP,
 * by scaling each height to a grey index between the header's zmin and zmax. Both writers pass
 * RpOpenRelief first, build the picture header, convert one row at a time and call Commit only
 * after the last row, so Esc or a failed read returns before it. The PCX takes the rows in file
 * order, the BMP seeks them from last to first.
 */
#include "relief/ReliefPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/files/PictureRasters.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

void RpPut16(u8* p, i32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
void RpPut32(u8* p, i64 v) {
    for (int k = 0; k < 4; ++k) p[k] = u8(v >> (8 * k));
}

// The relief's header once the file passed the structural check.
bool RpOpenRelief(TReliefInStream& in, const std::string& relief, TReliefHeader& h) {
    // The check comes before the header is used for buffer sizes. Reading the header also leaves
    // the stream where ReliefToPcx goes on to read the first row.
    if (CheckReliefFile(relief) != TReliefCheck::Ok) return false;
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    ValidateReliefHeader(h);
    return true;
}

}  // namespace

// Clears and fills bytes 0..53 only, so a colour table already in the array survives. For 101 x 50
// pixels the stride is 104, the image 5200 bytes and the file 6278; a step of 0.1 mm gives 10000
// pixels per metre.
void InitBmp8Header(TBmp8Head& header, i32 width, i32 height, f32 xStep, f32 yStep) {
    u8* p = header.data();
    std::memset(p, 0, 54);
    const i64 image = i64(Bmp8Stride(width)) * height;
    p[0] = 'B';
    p[1] = 'M';
    RpPut32(p + 2, kBmp8HeadBytes + image);
    RpPut32(p + 10, kBmp8HeadBytes);
    RpPut32(p + 14, 40);
    RpPut32(p + 18, width);
    RpPut32(p + 22, height);
    RpPut16(p + 26, 1);
    RpPut16(p + 28, 8);
    RpPut32(p + 34, image);
    RpPut32(p + 38, Round(1000.0 / f64(xStep)));
    RpPut32(p + 42, Round(1000.0 / f64(yStep)));
    RpPut32(p + 46, 256);
}

u8 ReliefGrey(i32 v, i32 zmin, i32 zmax) {
    // The second test also keeps the division below from a zero divisor.
    if (v < kReliefUnsetBelow || zmax <= zmin) return 0;
    // 64-bit, so that neither the difference nor the product overflows. With zmin -1000 and zmax
    // 0, a height of -250 gives 750 * 255 / 1000 = 191.
    return u8(std::clamp((i64(v) - zmin) * 255 / (i64(zmax) - zmin), i64(0), i64(255)));
}

void PcxPutCellSize(u8* head, f32 dx, f32 dy) {
    std::memcpy(head + kPcxCellSizeAt, kPcxCellSizeTag, 4);
    std::memcpy(head + kPcxCellSizeAt + 4, &dx, 4);
    std::memcpy(head + kPcxCellSizeAt + 8, &dy, 4);
}

bool PcxCellSize(const u8* head, f32& dx, f32& dy) {
    if (std::memcmp(head + kPcxCellSizeAt, kPcxCellSizeTag, 4) != 0) return false;
    f32 x = 0, y = 0;
    std::memcpy(&x, head + kPcxCellSizeAt + 4, 4);
    std::memcpy(&y, head + kPcxCellSizeAt + 8, 4);
    // Taken only while the dots per inch still say the same: a program
    // that changed the resolution and kept the tail loses it.
    const auto dpi = [](f32 step) { return std::clamp(Round(25.4 / f64(step)), 0, 65535); };
    // Tested before dpi divides by the steps; written as !(x > 0) so that a NaN is refused too. dx
    // and dy stay untouched on every false return.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) return false;
    if (dpi(x) != (head[12] | (head[13] << 8)) || dpi(y) != (head[14] | (head[15] << 8))) return false;
    dx = x;
    dy = y;
    return true;
}

void PcxEncodeRow(const u8* bytes, i32 n, std::string& out) {
    for (i32 k = 0; k < n;) {
        const u8 b = bytes[k];
        i32 run = 1;
        while (k + run < n && run < 63 && bytes[k + run] == b) ++run;
        // A reader takes any byte from 0xC0 up as a run count, so a single such value needs a
        // count of its own. The bytes 5 5 5 200 7 become C3 05 C1 C8 07. The limit of 63 keeps the
        // count byte within 0xFF.
        if (run > 1 || b >= 0xC0) {
            out.push_back(char(0xC0 + run));
            out.push_back(char(b));
        } else {
            out.push_back(char(b));
        }
        k += run;
    }
}

bool ReliefToPcx(const std::string& relief, const std::string& picture) {
    TReliefInStream in(relief);
    TReliefHeader h{};
    if (!RpOpenRelief(in, relief, h)) return false;
    const i32 columns = h.columns, rows = h.rows;
    u8 head[128] = {};
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    RpPut16(head + 4, 1);
    // The picture window starts at 1, so its last column and row equal the counts themselves.
    RpPut16(head + 6, 1);
    // As wide as the relief; only the line is padded, to an even count.
    const i32 line = columns + (columns & 1);
    RpPut16(head + 8, columns);
    RpPut16(head + 10, rows);
    RpPut16(head + 12, std::clamp(Round(25.4 / f64(h.dx)), 0, 65535));
    RpPut16(head + 14, std::clamp(Round(25.4 / f64(h.dy)), 0, 65535));
    head[65] = 1;
    RpPut16(head + 66, line);
    RpPut16(head + 68, 2);
    // Whole dots per inch rarely give the cell size: it is kept exactly
    // in the header's unused tail, where the relief import finds it.
    PcxPutCellSize(head, h.dx, h.dy);
    TReliefOutStream out(picture);
    out.Put(head, 128);
    std::vector<i16> values(static_cast<std::size_t>(columns));
    // One byte longer than the relief row when columns is odd; the loop never writes that byte, so
    // the padding stays 0.
    std::vector<u8> grey(std::size_t(line), 0);
    std::string coded;
    ReliefProgressBegin(rows);
    for (i32 r = 0; r < rows; ++r) {
        if (!in.Bytes(values.data(), 2 * i64(columns))) return false;
        for (i32 c = 0; c < columns; ++c) grey[std::size_t(c)] = ReliefGrey(values[std::size_t(c)], h.zmin, h.zmax);
        coded.clear();
        PcxEncodeRow(grey.data(), line, coded);
        out.PutText(coded);
        ReliefProgressShow(r + 1);
        if (ReliefEscPressed()) return false;
    }
    // The marker byte 12 and the 768 palette bytes must be the last 769 bytes of the file, where
    // readers look for them.
    out.PutByte(12);
    for (i32 i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) out.PutByte(u8(i));
    return out.Commit();
}

bool ReliefToBmp8Table(const std::string& relief, const std::string& picture, const TBmp8Head& table) {
    TReliefInStream in(relief);
    TReliefHeader h{};
    if (!RpOpenRelief(in, relief, h)) return false;
    const i32 columns = h.columns, rows = h.rows;
    // The BMP wants the bottom row first: rows are read by position.
    std::ifstream rowsIn(OsPathOf(relief, false), std::ios::binary);
    if (!rowsIn) return false;
    std::vector<i16> v(std::size_t(columns), 0);
    // The caller's table is copied first, then its leading 54 bytes are replaced with this
    // relief's size and resolution.
    TBmp8Head head = table;
    InitBmp8Header(head, columns, rows, h.dx, h.dy);
    TReliefOutStream out(picture);
    out.Put(head.data(), kBmp8HeadBytes);
    const i32 stride = Bmp8Stride(columns);
    std::vector<u8> line(std::size_t(stride), 0);
    ReliefProgressBegin(rows);
    for (i32 r = rows - 1; r >= 0; --r) {
        rowsIn.seekg(std::streamoff(ReliefRowOffset(columns, r)));
        if (!rowsIn.read(reinterpret_cast<char*>(v.data()), std::streamsize(2 * i64(columns)))) return false;
        for (i32 c = 0; c < columns; ++c) line[std::size_t(c)] = ReliefGrey(v[c], h.zmin, h.zmax);
        out.Put(line.data(), stride);
        ReliefProgressShow(rows - r);
        if (ReliefEscPressed()) return false;
    }
    return out.Commit();
}

}  // namespace quor
