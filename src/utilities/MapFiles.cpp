/*
 * Builds two kinds of map file from a bitmap and adds track points to a layer file. Both builders
 * check the input, create a file beside the output name, write a head and a provisional offset
 * table, append packed rows or JPEG tiles while noting the offsets, then seek back and write the
 * real table. Once that file is created, every path must end in FinishMapFile, which closes it and
 * puts it in place or drops it. Offsets are 32-bit, so a map that outgrows them fails.
 */
#include "utilities/MapFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/files/VectorRecords.h"
#include "platform/FileReplace.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "toolpath/PathOutput.h"

namespace quor {

namespace {

constexpr u16 kMsgWrongBmp = 17333;
constexpr u16 kMsgCodingError = 17334;
// The control byte sets both limits: a literal count must stay below 128, and a run of 128 gives
// 255, the largest byte.
constexpr std::size_t kMaxLiteral = 127, kMaxRun = 128;
constexpr u32 kTileWhite = 0x00FFFFFF;

std::string MapText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

u32 LeU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 LeU16(const u8* p) { return u16(p[0] | p[1] << 8); }

// count must be 1 to 128: 1 gives control 128, 3 gives 130. A count of 0 would give 127, which
// UnpackRow reads as a literal block.
void EmitRun(std::vector<u8>& out, u8 v, std::size_t count) {
    out.push_back(u8(128 + count - 1));
    out.push_back(v);
}

// Takes only the first count bytes, because PackRow holds back the last one when it turns out to
// begin a run.
void EmitLiteral(std::vector<u8>& out, const std::vector<u8>& bytes, std::size_t count) {
    out.push_back(u8(count));
    out.insert(out.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}

// A binary file opened for reading (mode 0) or created; false on failure.
bool OpenMapFile(TFile& f, const std::string& path, bool create) {
    sys::Assign(f, path);
    // FileMode is a global that outlives this call, so it is set to 0 just for the open and then
    // put back.
    const u8 mode = FileMode;
    FileMode = 0;
    if (create) sys::Rewrite(f, 1);
    else sys::Reset(f, 1);
    FileMode = mode;
    return CheckIOResult() == 0;
}

bool MapWrite(TFile& f, const void* data, std::size_t n) {
    if (n > 0) sys::BlockWrite(f, data, i64(n));
    return CheckIOResult() == 0;
}

// A map goes into a file beside its name (sys::BesideName) and takes the
// name's place by a rename once it is whole: a failure leaves the map that
// was there, drops the new file and shows the write error.
TMapResult FinishMapFile(TFile& f, const std::string& output, bool ok) {
    sys::Close(f);
    // CheckIOResult stands first so that it runs, and takes up the result of Close, even when ok
    // is already false.
    ok = CheckIOResult() == 0 && ok;
    if (PlaceBeside(output, ok)) return TMapResult::Written;
    IOResult();
    ShowInfo(MessageText(kMsgWriteError, -kMessageTextLength));
    return TMapResult::WriteFailed;
}

// The longest run of number characters from the first one at or after from.
bool TrackNumber(const std::string& line, std::size_t& from, f64& value) {
    // Commas and exponents end a number: "12,5" is read as 12 and then 5, "1e5" as 1 and then 5.
    auto isNum = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
    while (from < line.size() && !isNum(line[from])) ++from;
    if (from >= line.size()) return false;
    std::size_t end = from;
    while (end < line.size() && isNum(line[end])) ++end;
    i32 err = 0;
    value = ValFloat(line.substr(from, end - from), err);
    from = end;
    // AppendTrack stores points as f32, so a value that overflows there is refused even though it
    // fits f64.
    return err == 0 && std::isfinite(f32(value));
}

}  // namespace

std::vector<u8> PackRow(const u8* row, std::size_t s) {
    std::vector<u8> out;
    if (s == 0) return out;
    // v is the last byte seen. While run is set, r + 1 copies of v are waiting; otherwise lit
    // holds the waiting bytes and ends in v, or is empty just after a full block. Example: 5 5 5 7
    // 8 8 becomes 130 5, 1 7, 129 8.
    u8 v = row[0];
    std::size_t r = 0;
    std::vector<u8> lit{row[0]};
    bool run = true, fresh = false;
    for (std::size_t i = 1; i < s; ++i) {
        const u8 b = row[i];
        if (fresh) {
            // After a full literal block the byte starts a new one.
            fresh = false;
            v = b;
            lit.assign(1, b);
            run = false;
            r = 0;
            continue;
        }
        if (b == v) {
            // The last literal byte equals b and belongs to the run, so only the bytes before it
            // go out as a literal.
            if (lit.size() > 1) EmitLiteral(out, lit, lit.size() - 1);
            lit.clear();
            // Now 129 copies are waiting. 128 go out, and r = 0 stands for the one left over,
            // which keeps the r + 1 rule.
            if (++r == kMaxRun) {
                EmitRun(out, v, kMaxRun);
                r = 0;
            }
            run = true;
        } else if (run) {
            // The first byte of a row counts as a run of one, so the row 1 2 packs as 128 1, 1 2.
            EmitRun(out, v, r + 1);
            v = b;
            lit.assign(1, b);
            r = 0;
            run = false;
        } else {
            v = b;
            lit.push_back(b);
            if (lit.size() == kMaxLiteral) {
                EmitLiteral(out, lit, lit.size());
                lit.clear();
                // The block's last byte is written, yet v still holds it. Without this flag an
                // equal next byte would count it into a run and store it twice.
                fresh = true;
            }
        }
    }
    // Writes what is still waiting. In literal mode lit is empty only when a full block ended
    // exactly with the row.
    if (run) EmitRun(out, v, r + 1);
    else if (!lit.empty()) EmitLiteral(out, lit, lit.size());
    return out;
}

std::vector<u8> UnpackRow(const u8* code, std::size_t n) {
    std::vector<u8> out;
    std::size_t p = 0;
    while (p < n) {
        const u8 c = code[p++];
        if (c >= 128) {
            if (p >= n) break;
            out.insert(out.end(), std::size_t(c) - 127, code[p++]);
        } else {
            // Clipped so that a count larger than the rest cannot read past code + n. A count of 0
            // adds nothing.
            const std::size_t k = std::min<std::size_t>(c, n - p);
            out.insert(out.end(), code + p, code + p + k);
            p += k;
        }
    }
    return out;
}

TMapResult BuildRunLengthMap(const std::string& bitmap, const std::string& output) {
    TFile in;
    if (!OpenMapFile(in, bitmap, false)) return TMapResult::BadBitmap;
    const i64 fileSize = sys::FileSize(in);
    std::vector<u8> head(kBmpHeadBytes);
    i64 got = 0;
    sys::BlockRead(in, head.data(), kBmpHeadBytes, &got);
    IOResult();
    const u8* h = head.data();
    // Read as i32 because a BMP height may be negative (rows stored top down), then widened so
    // that negating it cannot overflow. The head is copied unchanged and the rows keep their file
    // order, so the sign stays true for a reader.
    const i64 width = i32(LeU32(h + 18)), height = i32(LeU32(h + 22));
    const i64 rows = height < 0 ? -height : height;
    // BMP rows are padded to 4 bytes: width 5 gives s = 8. The padding is packed along with the
    // pixels.
    const i64 s = (width + 3) / 4 * 4;
    const i64 pixels = LeU32(h + 10);
    // The rows must lie inside the file: a damaged header announcing
    // millions of rows is refused before anything is reserved.
    const bool good = got == kBmpHeadBytes && h[0] == 'B' && h[1] == 'M' && LeU16(h + 26) == 1 &&
                      LeU16(h + 28) == 8 && LeU32(h + 30) == 0 && width > 0 && width <= kMaxRunLengthWidth &&
                      rows > 0 && pixels + rows * s <= fileSize;
    if (!good) {
        sys::Close(in);
        IOResult();
        ShowInfo(MapText(kMsgWrongBmp));
        return TMapResult::BadBitmap;
    }
    TFile out;
    if (!OpenMapFile(out, sys::BesideName(output), true)) {
        ShowInfo(MessageText(kMsgWriteError, -kMessageTextLength));
        return TMapResult::WriteFailed;
    }
    // One entry per row and one for the end, so row i lies between table[i] and table[i + 1]. The
    // zeros only reserve the space until the offsets are known.
    std::vector<u32> table(std::size_t(rows) + 1, 0);
    bool ok = MapWrite(out, head.data(), head.size()) && MapWrite(out, table.data(), table.size() * 4);
    i64 length = kBmpHeadBytes + i64(table.size()) * 4;
    std::vector<u8> row(std::size_t(s), 0);
    i64 i = 0;
    KernelProgressBeginPart(i32(std::min<i64>(rows, 1 << 30)));
    for (; ok && i < rows; ++i) {
        KernelProgressShow(i32(std::min<i64>(i + 1, 1 << 30)));
        i64 done = 0;
        sys::Seek(in, pixels + i * s);
        sys::BlockRead(in, row.data(), s, &done);
        if (IOResult() != 0 || done < s) break;
        // A table entry is u32; a row starting beyond that range could not be addressed, so the
        // map is given up.
        if (length > i64(0xFFFFFFFF)) {
            ok = false;
            break;
        }
        table[std::size_t(i)] = u32(length);
        const std::vector<u8> code = PackRow(row.data(), row.size());
        ok = MapWrite(out, code.data(), code.size());
        length += i64(code.size());
        const std::vector<u8> back = UnpackRow(code.data(), code.size());
        // 1 stands for a wrong length, 2 for different bytes. A wrong length also makes the
        // vectors unequal, so the value is 0, 2 or 3.
        const i32 check = (i64(back.size()) != s ? 1 : 0) + (back != row ? 2 : 0);
        if (check != 0) {
            char text[64];
            std::snprintf(text, sizeof text, "\r\niy  =%5lld\r\nChk =%2d", static_cast<long long>(i), int(check));
            ShowInfo(MapText(kMsgCodingError) + " " + text);
        }
    }
    sys::Close(in);
    // Takes up any error from closing the input, which the next check would otherwise count as a
    // write error of the map.
    IOResult();
    ok = ok && length <= i64(0xFFFFFFFF);
    if (ok) {
        // With all rows packed i equals rows, and this fills the closing entry.
        table[std::size_t(i)] = u32(length);
        sys::Seek(out, kBmpHeadBytes);
        ok = MapWrite(out, table.data(), table.size() * 4);
    }
    return FinishMapFile(out, output, ok);
}

TTileLayout TileLayoutOf(i32 pictureWidth, i32 pictureHeight) {
    TTileLayout t;
    if (pictureWidth <= 0 || pictureHeight <= 0) return t;
    // Counts and sizes are rounded up: 1000 x 400 pixels give 3 x 1 tiles of 334 x 400, and 3 *
    // 334 = 1002 leaves two columns beyond the picture. Rounding the count up keeps a tile within
    // kTileStep.
    t.across = (pictureWidth + kTileStep - 1) / kTileStep;
    t.down = (pictureHeight + kTileStep - 1) / kTileStep;
    t.width = (pictureWidth + t.across - 1) / t.across;
    t.height = (pictureHeight + t.down - 1) / t.down;
    return t;
}

TMapResult BuildTileMapFile(const std::string& bitmap, const std::string& output, const std::string& scratchFolder) {
    // A picture of too many tiles is refused before it is decoded.
    {
        TFile in;
        if (!OpenMapFile(in, bitmap, false)) return TMapResult::BadBitmap;
        u8 head[26] = {};
        i64 got = 0;
        sys::BlockRead(in, head, sizeof head, &got);
        sys::Close(in);
        IOResult();
        // A negative height is taken by its amount, and the cap of 1 << 30 keeps the rounding sum
        // in TileLayoutOf inside i32. A head that is short or lacks BM is not judged here but left
        // to DecodeBmp.
        const i64 w = i32(LeU32(head + 18)), h = i32(LeU32(head + 22));
        const TTileLayout announced = TileLayoutOf(i32(std::min<i64>(w, 1 << 30)), i32(std::min<i64>(std::abs(h), 1 << 30)));
        if (got == 26 && head[0] == 'B' && head[1] == 'M' && i64(announced.across) * announced.down > kMaxTiles)
            return TMapResult::TooManyTiles;
    }
    DecodedImage picture;
    const std::string os = OsPathOf(bitmap, false);
    if (os.empty() || !DecodeBmp(os, picture) || picture.Width() <= 0 || picture.Height() <= 0)
        return TMapResult::BadBitmap;
    const i32 pw = picture.Width(), ph = picture.Height();
    const TTileLayout t = TileLayoutOf(pw, ph);
    // The decoded size decides, whatever the head announced. Past this test across * down is at
    // most kMaxTiles, so the i32 product below cannot overflow.
    if (i64(t.across) * t.down > kMaxTiles) return TMapResult::TooManyTiles;
    TFile out;
    if (!OpenMapFile(out, sys::BesideName(output), true)) {
        ShowInfo(MessageText(kMsgWriteError, -kMessageTextLength));
        return TMapResult::WriteFailed;
    }
    TTileMapHeader header{};
    header.width = pw;
    header.height = ph;
    header.tileWidth = t.width;
    header.tileHeight = t.height;
    header.across = t.across;
    header.down = t.down;
    header.one = 1;
    std::vector<u32> table(std::size_t(t.across * t.down) + 1, 0);
    i64 length = i64(sizeof header) + i64(table.size()) * 4;
    // The first tile starts right behind the table. table[k + 1] is both the end of tile k and the
    // start of the next.
    table[0] = u32(length);
    bool ok = MapWrite(out, &header, sizeof header) && MapWrite(out, table.data(), table.size() * 4);
    const std::string scratch[2] = {scratchFolder + "Segment0.jpg", scratchFolder + "Segment1.jpg"};
    Image tile(t.width, t.height);
    KernelProgressBeginPart(t.down);
    std::size_t k = 0;
    for (i32 r = 0; ok && r < t.down; ++r) {
        for (i32 c = 0; ok && c < t.across; ++c, ++k) {
            // Pixels past the right or bottom edge are not copied below and keep this white.
            tile.Resize(t.width, t.height, kTileWhite);
            for (i32 y = 0; y < t.height; ++y)
                for (i32 x = 0; x < t.width; ++x) {
                    const i32 px = c * t.width + x, py = r * t.height + y;
                    if (px < pw && py < ph) tile.Row(y)[x] = picture.rgb.At(px, py);
                }
            const std::string& name = scratch[k % 2];
            const std::string jpegOs = OsPathOf(name, true);
            // SaveJpeg writes to a path, so each tile passes through a scratch file whose bytes
            // are read back and appended.
            ok = !jpegOs.empty() && SaveJpeg(jpegOs, tile, kTileQuality);
            TFile jpeg;
            ok = ok && OpenMapFile(jpeg, name, false);
            if (!ok) break;
            const i64 size = sys::FileSize(jpeg);
            std::vector<u8> bytes(static_cast<std::size_t>(size));
            i64 done = 0;
            sys::BlockRead(jpeg, bytes.data(), size, &done);
            sys::Close(jpeg);
            ok = IOResult() == 0 && done == size && MapWrite(out, bytes.data(), bytes.size());
            length += size;
            ok = ok && length <= i64(0xFFFFFFFF);
            table[k + 1] = u32(length);
        }
        KernelProgressShow(r + 1);
    }
    if (ok) {
        sys::Seek(out, i64(sizeof header));
        ok = MapWrite(out, table.data(), table.size() * 4);
    }
    // Runs after a failure too. IOResult takes up an erase error, so that FinishMapFile does not
    // count it against the map.
    for (const std::string& name : scratch) {
        TFile f;
        sys::Assign(f, name);
        if (sys::FileExists(name)) sys::Erase(f);
        IOResult();
    }
    return FinishMapFile(out, output, ok);
}

bool TrackPointOf(const std::string& line, f64& x, f64& y) {
    // at moves on behind the first number. Digits next to the letter count as well: "O1 12.5 -3"
    // gives 1 and 12.5.
    std::size_t at = 0;
    return TrackNumber(line, at, x) && TrackNumber(line, at, y);
}

i64 AppendTrack(const std::string& trackFile, const std::string& layerFile) {
    TTextFile in;
    sys::Assign(in, trackFile);
    sys::ResetText(in);
    if (CheckIOResult() != 0) return -1;
    std::vector<TVectorRecord> points;
    std::string line;
    while (!sys::Eof(in)) {
        sys::ReadLine(in, line);
        if (IOResult() != 0) break;
        if (line.empty() || line[0] != 'O') continue;
        f64 x = 0, y = 0;
        if (!TrackPointOf(line, x, y)) continue;
        // The first accepted point opens the contour, not the first line, so skipped lines ahead
        // of it do not matter.
        points.push_back(MakeRecord(points.empty() ? 11 : 10, f32(x), f32(y), 0.0f));
    }
    sys::Close(in);
    IOResult();
    // Without points the layer file is not touched.
    if (points.empty()) return 0;
    if (!AppendRecordsToFile(layerFile, points.data(), i32(points.size()))) return -1;
    return i64(points.size());
}

}  // namespace quor
