// Sections: layout and memory; pixels and spans; thin lines; polygons,
// discs and wide lines; clearing; rasterising a file.
#include "commands/BitCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "commands/TracedCorners.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kCanvasShrinkRounds = 64;
constexpr f64 kCanvasShrinkGrowth = 1.1;
constexpr f64 kCanvasFarPixel = 1.0e6;  // pixel coordinates are kept within this
constexpr i32 kCanvasReadBlock = 5000;

struct TCanvasLayout {
    f64 width = 0, rows = 0, bytesPerRow = 0, rowsPerBlock = 0, blocks = 0, blockSize = 0, needed = 0;
};

TCanvasLayout ComputeCanvasLayout(f64 w, f64 h, f64 psx, f64 psy) {
    TCanvasLayout l;
    l.width = std::ceil((std::trunc(w / psx) + 3.0) / 8.0) * 8.0;
    l.rows = std::trunc(h / psy) + 3.0;
    l.bytesPerRow = l.width / 8.0;
    l.rowsPerBlock = std::floor(f64(kCanvasBlockBytes) / l.bytesPerRow);
    if (l.rowsPerBlock < 1.0) {
        // A row wider than a block never fits.
        l.blocks = std::max(l.rows, f64(kCanvasBlocksMax));
        l.needed = l.rows * l.bytesPerRow;
        return l;
    }
    l.blocks = std::ceil(l.rows / l.rowsPerBlock);
    l.blockSize = l.blocks <= 1.0 ? l.rows * l.bytesPerRow : l.rowsPerBlock * l.bytesPerRow;
    l.needed = l.blocks * l.blockSize;
    return l;
}

bool CanvasTooLarge(const TCanvasLayout& l) {
    return !(l.needed <= f64(kCanvasBytesMax)) || !(l.blocks < f64(kCanvasBlocksMax)) || l.rowsPerBlock < 1.0;
}

i32 CanvasRound(f64 v) {
    v = std::clamp(v, -kCanvasFarPixel, kCanvasFarPixel);
    return i32(std::nearbyint(v));
}

inline u8* RowBytes(TBitCanvas& c, i32 row) {
    const i32 block = row / c.rowsPerBlock;
    return c.blocks[std::size_t(block)].get() + std::size_t(row - block * c.rowsPerBlock) * std::size_t(c.bytesPerRow);
}

inline void PlotPixel(TBitCanvas& c, i32 col, i32 row) {
    if (col < 0 || col >= c.width || row < 0 || row >= c.rows) return;
    RowBytes(c, row)[col >> 3] |= u8(0x80u >> (col & 7));
}

inline void SetPixelFat(TBitCanvas& c, i32 col, i32 row) {
    PlotPixel(c, col, row);
    if (!c.fatPixels) return;
    // Neighbours only inside the bitmap and, to the right, inside the row.
    PlotPixel(c, col, row + 1);
    if (col + 1 < c.width) {
        PlotPixel(c, col + 1, row + 1);
        PlotPixel(c, col + 1, row);
    }
}

// Sets the columns a..b (inclusive, in either order) of a row.
void FillSpan(TBitCanvas& c, i32 row, i32 a, i32 b) {
    if (row < 0 || row >= c.rows) return;
    if (a > b) std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, c.width - 1);
    if (a > b) return;
    u8* bytes = RowBytes(c, row);
    const i32 first = a >> 3, last = b >> 3;
    const u8 head = u8(0xFFu >> (a & 7)), tail = u8(0xFFu << (7 - (b & 7)));
    if (first == last) {
        bytes[first] |= u8(head & tail);
        return;
    }
    bytes[first] |= head;
    std::fill(bytes + first + 1, bytes + last, u8(0xFF));
    bytes[last] |= tail;
}

// The pixel line from (c0, r0) to (c1, r1): the start pixel is not set.
void PixelLine(TBitCanvas& c, i32 c0, i32 r0, i32 c1, i32 r1) {
    const i32 dx = c1 - c0, dy = r1 - r0;
    const i32 adx = std::abs(dx), ady = std::abs(dy);
    const i32 major = std::max(adx, ady);
    if (major == 0) return;
    const i32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const i32 step = i32((i64(65536) * std::min(adx, ady)) / major);
    i32 acc = 32768, col = c0, row = r0;
    if (adx >= ady) {
        for (i32 i = 0; i < major; ++i) {
            col += sx;
            acc += step;
            if (acc > 65535) {
                acc -= 65536;
                row += sy;
            }
            SetPixelFat(c, col, row);
        }
    } else {
        for (i32 i = 0; i < major; ++i) {
            row += sy;
            acc += step;
            if (acc > 65535) {
                acc -= 65536;
                col += sx;
            }
            SetPixelFat(c, col, row);
        }
    }
}

u8 CanvasOutCode(const TBitCanvas& c, f64 x, f64 y) {
    u8 code = 0;
    if (x < c.minX) code |= 1;
    else if (x > c.maxX) code |= 2;
    if (y < c.minY) code |= 4;
    else if (y > c.maxY) code |= 8;
    return code;
}

// Clips the segment to the world rectangle; false when wholly outside.
bool CanvasClipSegment(const TBitCanvas& c, f64& x0, f64& y0, f64& x1, f64& y1, bool& startClipped) {
    startClipped = false;
    u8 o0 = CanvasOutCode(c, x0, y0), o1 = CanvasOutCode(c, x1, y1);
    for (int guard = 0; guard < 8; ++guard) {
        if ((o0 | o1) == 0) return true;
        if (o0 & o1) return false;
        const u8 o = o0 ? o0 : o1;
        f64 x = 0, y = 0;
        if (o & 8) {
            x = x0 + (x1 - x0) * (c.maxY - y0) / (y1 - y0);
            y = c.maxY;
        } else if (o & 4) {
            x = x0 + (x1 - x0) * (c.minY - y0) / (y1 - y0);
            y = c.minY;
        } else if (o & 2) {
            y = y0 + (y1 - y0) * (c.maxX - x0) / (x1 - x0);
            x = c.maxX;
        } else {
            y = y0 + (y1 - y0) * (c.minX - x0) / (x1 - x0);
            x = c.minX;
        }
        if (o == o0) {
            x0 = x;
            y0 = y;
            o0 = CanvasOutCode(c, x0, y0);
            startClipped = true;
        } else {
            x1 = x;
            y1 = y;
            o1 = CanvasOutCode(c, x1, y1);
        }
    }
    return (o0 | o1) == 0;
}

void PixelOfUnclamped(const TBitCanvas& c, f64 x, f64 y, i32& col, i32& row) {
    col = CanvasRound((x - c.minX) * c.pixelsPerMmX);
    row = c.rows - CanvasRound((y - c.minY) * c.pixelsPerMmY) - 2;
}

bool CanvasFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

}  // namespace

// ---- Layout and memory ------------------------------------------------------------

void InitBitCanvas(TBitCanvas& c) {
    FreeBitCanvas(c);
    c.status = kCanvasReady;
    const f64 w = f64(c.maxX) - c.minX, h = f64(c.maxY) - c.minY;
    f64 psx = c.pixelSizeX, psy = c.pixelSizeY;
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h) || !(psx > 0.0) || !(psy > 0.0) ||
        !std::isfinite(psx) || !std::isfinite(psy)) {
        c.status = kCanvasEmpty;
        return;
    }
    TCanvasLayout l = ComputeCanvasLayout(w, h, psx, psy);
    if (CanvasTooLarge(l)) {
        if (c.sizePolicy == kCanvasRefuseLarge) {
            c.status = kCanvasTooLarge;
            return;
        }
        if (c.sizePolicy == kCanvasShrinkToFit) {
            // Coarser pixels by the factor the layout misses by, at least
            // ten per cent a round, so that the loop ends.
            for (i32 round = 0; round < kCanvasShrinkRounds && CanvasTooLarge(l); ++round) {
                f64 factor = std::max(l.needed / f64(kCanvasBytesMax), l.blocks / f64(kCanvasBlocksMax));
                if (!(factor >= kCanvasShrinkGrowth)) factor = kCanvasShrinkGrowth;
                psx *= factor;
                psy *= factor;
                l = ComputeCanvasLayout(w, h, psx, psy);
            }
            if (CanvasTooLarge(l)) {
                c.status = kCanvasTooLarge;
                return;
            }
            c.pixelSizeX = f32(psx);
            c.pixelSizeY = f32(psy);
        } else {
            // No check asked: the memory budget still stops it.
            c.status = kCanvasNoMemory;
            return;
        }
    }
    c.width = i32(l.width);
    c.bytesPerRow = i32(l.bytesPerRow);
    c.rows = i32(l.rows);
    c.rowsPerBlock = i16(std::min<f64>(l.rowsPerBlock, 32767.0));
    if (l.blocks <= 1.0) c.rowsPerBlock = i16(std::min(c.rows, 32767));
    c.blockCount = i32(l.blocks);
    c.blockSize = i32(l.blockSize);
    c.totalBytes = i32(l.needed);
    c.blocks.reserve(std::size_t(c.blockCount));
    for (i32 b = 0; b < c.blockCount; ++b) {
        std::unique_ptr<u8[]> block(new (std::nothrow) u8[std::size_t(c.blockSize)]());
        if (!block) break;
        c.blocks.push_back(std::move(block));
    }
    c.blocksAllocated = i32(c.blocks.size());
    if (c.blocksAllocated < c.blockCount) {
        FreeBitCanvas(c);
        c.status = kCanvasNoMemory;
        return;
    }
    c.pixelsPerMmX = f32(1.0 / c.pixelSizeX);
    c.pixelsPerMmY = f32(1.0 / c.pixelSizeY);
    c.penX = c.penY = 0;
    c.penColumn = c.penRow = c.penOffset = 0;
    c.penMask = 0;
    c.fatPixels = 0;
    c.penWidth = 0;
    c.startHalfWidth = c.endHalfWidth = 0;
    c.widePenColumn = c.widePenRow = 0;
    c.movePending = 1;
}

void FreeBitCanvas(TBitCanvas& c) {
    c.blocks.clear();
    c.blocksAllocated = 0;
}

// ---- Pixels --------------------------------------------------------------------------

void CanvasPixelOf(const TBitCanvas& c, f32 x, f32 y, i32& column, i32& row) {
    PixelOfUnclamped(c, x, y, column, row);
    column = std::clamp(column, 0, std::max(c.width - 1, 0));
    row = std::clamp(row, 0, std::max(c.rows - 1, 0));
}

bool CanvasPixel(const TBitCanvas& c, i32 column, i32 row) {
    if (c.blocks.empty() || column < 0 || column >= c.width || row < 0 || row >= c.rows) return false;
    return (RowBytes(const_cast<TBitCanvas&>(c), row)[column >> 3] & (0x80u >> (column & 7))) != 0;
}

void CanvasSetPixel(TBitCanvas& c, i32 column, i32 row) {
    if (!c.blocks.empty()) SetPixelFat(c, column, row);
}

// ---- Thin lines ------------------------------------------------------------------------

void CanvasMoveTo(TBitCanvas& c, f32 x, f32 y) {
    c.penX = x;
    c.penY = y;
    c.movePending = 1;
}

void CanvasMoveToWide(TBitCanvas& c, f32 x, f32 y, f32 width) {
    CanvasMoveTo(c, x, y);
    c.penWidth = width;
}

void CanvasLineTo(TBitCanvas& c, f32 x, f32 y) {
    f64 x0 = c.penX, y0 = c.penY, x1 = x, y1 = y;
    c.penX = x;
    c.penY = y;
    if (c.blocks.empty()) return;
    bool startClipped = false;
    if (!CanvasClipSegment(c, x0, y0, x1, y1, startClipped)) {
        c.movePending = 1;
        return;
    }
    if (startClipped) c.movePending = 1;
    i32 col = 0, row = 0;
    if (c.movePending) {
        CanvasPixelOf(c, f32(x0), f32(y0), col, row);
        c.penColumn = col;
        c.penRow = row;
        c.movePending = 0;
    }
    CanvasPixelOf(c, f32(x1), f32(y1), col, row);
    PixelLine(c, c.penColumn, c.penRow, col, row);
    c.penColumn = col;
    c.penRow = row;
    c.penOffset = row * c.bytesPerRow + col / 8;
    c.penMask = u8(0x80u >> (col & 7));
}

// ---- Polygons, discs, wide lines ---------------------------------------------------------

void CanvasFillPolygon(TBitCanvas& c, const TCanvasPoint* p, i32 n) {
    if (c.blocks.empty() || n < 2) return;
    i32 lo = p[0].row, hi = p[0].row;
    for (i32 i = 1; i < n; ++i) {
        lo = std::min(lo, p[i].row);
        hi = std::max(hi, p[i].row);
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, c.rows - 2);
    i32 cross[64];
    for (i32 row = lo; row <= hi; ++row) {
        const f64 ys = row == hi ? row - 0.1 : row + 0.1;
        i32 k = 0;
        for (i32 i = 0; i < n && k < 64; ++i) {
            const TCanvasPoint& a = p[i];
            const TCanvasPoint& b = p[(i + 1) % n];
            if (a.row == b.row) continue;
            const f64 t = (ys - a.row) / f64(b.row - a.row);
            if (!(t > 0.0 && t < 1.0)) continue;
            cross[k++] = CanvasRound(a.column + t * f64(b.column - a.column));
        }
        for (i32 j = 0; j + 1 < k; j += 2) {
            const i32 c1 = cross[j], c2 = cross[j + 1];
            FillSpan(c, row, c1 < c2 ? c1 - 1 : (c1 > c2 ? c1 + 1 : c1), c2);
        }
    }
}

void CanvasDisc(TBitCanvas& c, i32 radius) {
    radius = std::min(radius, kCanvasDiscMax);
    if (radius <= 0 || c.blocks.empty()) return;
    const i32 pc = c.widePenColumn, pr = c.widePenRow;
    if (radius == 1) {
        for (i32 r = pr - 1; r <= pr + 1; ++r) FillSpan(c, r, pc - 1, pc + 1);
        return;
    }
    const i32 stepDeg = radius == 2 ? 45 : (radius == 3 ? 30 : 15);
    TCanvasPoint pts[24];
    i32 n = 0;
    for (i32 deg = 0; deg < 359; deg += stepDeg) {
        const f64 phi = deg * 3.14159265358979323846 / 180.0;
        pts[n++] = {pc + CanvasRound(radius * std::cos(phi)), pr + CanvasRound(radius * std::sin(phi))};
    }
    CanvasFillPolygon(c, pts, n);
}

void CanvasWideLineTo(TBitCanvas& c, f32 x, f32 y, f32 width) {
    if (c.blocks.empty()) return;
    auto half = [&](f64 w) { return i16(std::clamp(CanvasRound(w * c.pixelsPerMmX), 0, kCanvasDiscMax)); };
    if (c.movePending) {
        PixelOfUnclamped(c, c.penX, c.penY, c.widePenColumn, c.widePenRow);
        c.startHalfWidth = half(c.penWidth);
        c.endHalfWidth = c.startHalfWidth;
        CanvasDisc(c, c.startHalfWidth);
        c.movePending = 0;
    }
    c.startHalfWidth = c.endHalfWidth;
    c.endHalfWidth = half(width);
    c.penX = x;
    c.penY = y;
    i32 ec = 0, er = 0;
    PixelOfUnclamped(c, x, y, ec, er);
    const i32 pc = c.widePenColumn, pr = c.widePenRow;
    if (c.startHalfWidth < 1 && c.endHalfWidth < 1) {
        PixelLine(c, pc, pr, ec, er);
    } else {
        const f64 dx = ec - pc, dy = er - pr, len = std::hypot(dx, dy);
        if (len > 0.0) {
            const f64 nx = -dy / len, ny = dx / len;
            const f64 hs = c.startHalfWidth, he = c.endHalfWidth;
            const TCanvasPoint quad[4] = {
                {CanvasRound(pc + hs * nx), CanvasRound(pr + hs * ny)},
                {CanvasRound(ec + he * nx), CanvasRound(er + he * ny)},
                {CanvasRound(ec - he * nx), CanvasRound(er - he * ny)},
                {CanvasRound(pc - hs * nx), CanvasRound(pr - hs * ny)},
            };
            CanvasFillPolygon(c, quad, 4);
        }
        c.widePenColumn = ec;
        c.widePenRow = er;
        CanvasDisc(c, c.endHalfWidth);
    }
    c.widePenColumn = ec;
    c.widePenRow = er;
}

// ---- Clearing ---------------------------------------------------------------------------

void CanvasClearRect(TBitCanvas& c, i32 a, i32 firstRow, i32 lastRow, i32 endColumn) {
    if (c.blocks.empty()) return;
    a = std::clamp(a, 0, c.width);
    endColumn = std::clamp(endColumn, 0, c.width);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, c.rows - 1);
    if (a >= endColumn) return;
    const i32 b = endColumn - 1;
    const i32 first = a >> 3, last = b >> 3;
    const u8 head = u8(0xFFu >> (a & 7)), tail = u8(0xFFu << (7 - (b & 7)));
    for (i32 row = firstRow; row <= lastRow; ++row) {
        u8* bytes = RowBytes(c, row);
        if (first == last) {
            bytes[first] &= u8(~(head & tail));
            continue;
        }
        bytes[first] &= u8(~head);
        std::fill(bytes + first + 1, bytes + last, u8(0));
        bytes[last] &= u8(~tail);
    }
}

// ---- Rasterising a file ---------------------------------------------------------------

u8 RasteriseVectorFile(TBitCanvas& c, const std::string& fileName, bool progress, f32 penWidth) {
    std::vector<TVectorRecord> records;
    {
        WorkFile in(fileName, 13, CorrIoFamily::Checked);
        if (!in.Reset()) return kTracedFileError;
        std::vector<TVectorRecord> block(static_cast<std::size_t>(kCanvasReadBlock));
        for (;;) {
            const i32 got = in.BlockRead(block.data(), kCanvasReadBlock);
            if (got > 0) records.insert(records.end(), block.begin(), block.begin() + got);
            if (got < kCanvasReadBlock) break;
        }
    }
    // Coordinates that are no numbers, or a contour past the point limit,
    // refuse the file before anything is drawn.
    i32 run = 0;
    for (const TVectorRecord& r : records) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        run = r.kind == 11 ? 1 : run + 1;
        if (!CanvasFinite(r) || run > kTracedPointsMax) {
            ShowError(MessageText(i16(kMsgTracedNotUsable), -kMessageTextLength) + " 3");
            return kTracedTooLarge;
        }
    }
    f32 x = penWidth;
    if (x > 0.0f && CanvasRound(f64(x) * c.pixelsPerMmX) == 0) {
        c.fatPixels = 1;
        x = 0.0f;
    }
    if (progress) KernelProgressBeginPart(i32(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (x > 0.0f) {
            if (r.kind == 11) CanvasMoveToWide(c, r.x, r.y, x);
            else if (r.kind == 10 || r.kind == 12) CanvasWideLineTo(c, r.x, r.y, x);
        } else {
            if (r.kind == 11) CanvasMoveTo(c, r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) CanvasLineTo(c, r.x, r.y);
        }
        if (progress && (i + 1) % std::size_t(kCanvasReadBlock) == 0) KernelProgressShow(i32(i + 1));
    }
    c.fatPixels = 0;
    return kTracedOk;
}

}  // namespace quor
