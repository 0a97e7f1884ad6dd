/*
 * Computes kerning values by measuring the white space between glyph pairs in a one-bit raster.
 * ComputeKerning loads the font, lets InitKerningRaster lay out the canvas and then walks the
 * pairs with the left code in the outer loop. KerningLeftGlyph stores one gap per row for the left
 * glyph, and KerningRightGlyph adds the right glyph's gaps to these and derives the value.
 * TKerningRaster carries the state between the calls, so the left glyph has to be measured before
 * a right one.
 */
#include "fonts/FontKerning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/ByteFile.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"

namespace quor {

namespace {

constexpr const char* kKernLeftFile = "VekAR2.TMP";
constexpr const char* kKernRightFile = "VekAR4.TMP";
constexpr f32 kKernPenFactor = 2 * 1.055f;
constexpr f32 kKernReachMax = 5;
// The outer loop reports code - 32, so codes 33..255 give steps 1..223.
constexpr int kKernProgressSteps = 223;
constexpr int kKernFirstCode = 33;

std::vector<TVectorRecord> KernReadRecords(const std::string& file) {
    std::vector<TVectorRecord> all;
    const i64 size = bytefile::Size(file);
    if (size < i64(sizeof(TVectorRecord))) return all;
    all.resize(std::size_t(size / i64(sizeof(TVectorRecord))));
    const int want = int(all.size() * sizeof(TVectorRecord));
    const int got = bytefile::ReadAt(file, 0, all.data(), want);
    // After a short read only the whole records that arrived are kept; a failed read leaves none.
    all.resize(std::size_t(std::max(got, 0)) / sizeof(TVectorRecord));
    return all;
}

bool KernFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// The glyph of code of the loaded font as strokes at (x, 0), scale 1, into
// the file (not drawn); records that are no numbers are left out.
std::vector<TVectorRecord> KernDecode(int code, f32 x, const char* file) {
    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(file, 2, ch, 2);
    TGlyphPlacement p{};
    p.channel = u16(ch);
    p.code = u16(code);
    p.x = x;
    p.scale = 1;
    p.widthFactor = 1;
    p.drawFlag = 0;
    if (ch != 0) {
        DecodeGlyph(p);
        CloseChannel(ch);
    }
    std::vector<TVectorRecord> records = KernReadRecords(file);
    records.erase(std::remove_if(records.begin(), records.end(), [](const TVectorRecord& r) { return !KernFinite(r); }),
                  records.end());
    return records;
}

// The bytes of a raster row (rows are kept in blocks of whole rows).
const u8* KernRow(const TBitCanvas& c, i32 row) {
    // With 10 rows per block, row 25 is row 5 of block 2. The row is not checked, so callers must
    // stay inside the canvas.
    const i32 block = row / c.rowsPerBlock;
    return c.blocks[std::size_t(block)].get() + std::size_t(row - block * c.rowsPerBlock) * std::size_t(c.bytesPerRow);
}

// The highest bit of a byte is its leftmost cell: column 10 is tested in byte 1 with mask 0x20.
bool KernBit(const u8* bytes, i32 column) { return (bytes[column >> 3] & (0x80u >> (column & 7))) != 0; }

// From column `from` towards `limit` (inclusive, either way) the first set
// cell; whole empty bytes are passed at once. limit when none.
i32 KernScan(const u8* bytes, i32 from, i32 limit) {
    // Going left, a byte can be skipped only from its last column (col & 7 is 7) and only if its
    // first column is not past the limit.
    if (limit <= from) {
        i32 col = from;
        while (col >= limit) {
            if ((col & 7) == 7 && col - 7 >= limit && bytes[col >> 3] == 0) {
                col -= 8;
                continue;
            }
            if (KernBit(bytes, col)) return col;
            --col;
        }
        // The result is the same whether the limit cell is set or nothing was found, so a measured
        // gap never exceeds the distance to the limit.
        return limit;
    }
    i32 col = from;
    while (col <= limit) {
        if ((col & 7) == 0 && col + 7 <= limit && bytes[col >> 3] == 0) {
            col += 8;
            continue;
        }
        if (KernBit(bytes, col)) return col;
        ++col;
    }
    return limit;
}

// With 10 cells per unit, x = 10 lies 13 units right of the raster's edge at -3 and becomes column
// 130.
i32 KernColumn(const TKerningRaster& k, f64 x) { return i32(Round64((x - kKernRasterMinX) * k.cells)); }

}  // namespace

u8 KerningGapByte(f32 gap) {
    // A gap that is no number gives 0; otherwise 0.2 becomes 20, and anything above 2.55 stays at
    // 255.
    if (!std::isfinite(gap)) return 0;
    return u8(std::clamp<i64>(Round64(double(gap) * 100.0), 0, 255));
}

bool InitKerningRaster(TKerningRaster& k) {
    TBitCanvas& c = k.canvas;
    c.minX = kKernRasterMinX;
    c.maxX = kKernRasterMaxX;
    c.minY = kKernRasterMinY;
    c.maxY = kKernRasterMaxY;
    c.pixelSizeX = c.pixelSizeY = kKernCell;
    c.sizePolicy = kCanvasShrinkToFit;
    InitBitCanvas(c);
    if (c.status != kCanvasReady || c.blocks.empty()) return false;
    k.cells = c.pixelsPerMmX;
    i32 column = 0, row = 0;
    CanvasPixelOf(c, kKernMiddleX, kKernRasterMaxY, column, row);
    // The middle goes through KernColumn like the reach limits, so distances between them share
    // one rounding.
    k.middle = KernColumn(k, kKernMiddleX);
    k.topRow = row;
    // The last row index is held below both the size of the gap arrays and the rows left under
    // topRow, because the measuring loops index with it unchecked.
    k.t = std::clamp<i32>(i32(Round64(f64(kKernRasterMaxY - kKernRasterMinY) * k.cells)) - 1, 0,
                          std::min(kKernGapRows, c.rows - row) - 1);
    k.leftCode = -1;
    std::fill(k.rightDecoded.begin(), k.rightDecoded.end(), false);
    // The middle must lie strictly inside the canvas, so that there are columns on both sides to
    // scan.
    return k.middle > 0 && k.middle < c.width;
}

void FreeKerningRaster(TKerningRaster& k) {
    FreeBitCanvas(k.canvas);
    k.leftCode = -1;
    for (auto& g : k.rightGlyphs) g.clear();
    std::fill(k.rightDecoded.begin(), k.rightDecoded.end(), false);
}

// Stays valid for all right glyphs that follow, until the next left glyph replaces it. The scan
// runs from the middle column leftwards, at most half the advance plus the gap and never more than
// 5 units: a = 6 and gap = 0.2 reach 3.2 units, or 32 cells at 10 per unit.
void KerningLeftGlyph(TKerningRaster& k, int code, f32 a, f32 gap) {
    TBitCanvas& c = k.canvas;
    CanvasClearRect(c, 0, 0, c.rows - 1, c.width);
    const f32 w = kKernPenFactor * gap;
    // The origin is moved left by the advance and by w, so the advance ends w before the middle
    // and the widened strokes have room; gap 0.2 gives w = 0.422.
    const std::vector<TVectorRecord> strokes = KernDecode(code, kKernMiddleX - w - a, kKernLeftFile);
    // RasteriseVectorFile takes its strokes from the file, so the file is rewritten without the
    // records KernDecode dropped.
    bytefile::Create(kKernLeftFile, strokes.data(), int(strokes.size() * sizeof(TVectorRecord)));
    RasteriseVectorFile(c, kKernLeftFile, false, w);
    k.leftReach = std::min(kKernReachMax, a / 2 + gap);
    k.leftLimit = std::max<i32>(0, KernColumn(k, f64(kKernMiddleX) - k.leftReach));
    k.leftLimit = std::min(k.leftLimit, k.middle);
    for (i32 i = 0; i <= k.t; ++i) {
        const i32 found = KernScan(KernRow(c, k.topRow + i), k.middle, k.leftLimit);
        k.leftGaps[std::size_t(i)] = u16(k.middle - found);
    }
    k.leftArea = f64(k.t) * f64(k.middle - k.leftLimit);
    k.leftCode = code;
}

bool KerningRightGlyph(TKerningRaster& k, int code, f32 gap, TKerningMeasure& out) {
    f32 rr = GlyphAdvance(code) / 2 + gap;
    // Written as a negation so that a half width that is no number is skipped too.
    if (!(rr > 0)) return false;
    TBitCanvas& c = k.canvas;
    // Clearing starts at the middle column and leaves the left glyph standing for the next pair.
    CanvasClearRect(c, k.middle, 0, c.rows - 1, c.width);
    // Each right glyph is decoded once and its strokes are reused for every later left glyph; its
    // origin is always the middle, so they fit unchanged.
    if (code >= 0 && code < 256 && !k.rightDecoded[std::size_t(code)]) {
        k.rightGlyphs[std::size_t(code)] = KernDecode(code, kKernMiddleX, kKernRightFile);
        k.rightDecoded[std::size_t(code)] = true;
    }
    if (code >= 0 && code < 256) {
        for (const TVectorRecord& r : k.rightGlyphs[std::size_t(code)]) {
            if (r.kind == 11) CanvasMoveTo(c, r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) CanvasLineTo(c, r.x, r.y);
        }
    }
    // The right side looks no further than the left side did, which keeps a wide glyph from
    // outweighing a narrow partner.
    rr = std::min(rr, k.leftReach);
    const i32 right = std::clamp<i32>(KernColumn(k, f64(rr) + kKernMiddleX), k.middle, c.width - 1);
    i64 sum = 0;
    i32 smallest = -1;
    for (i32 i = 0; i <= k.t; ++i) {
        const i32 found = KernScan(KernRow(c, k.topRow + i), k.middle, right);
        const u16 gapRight = u16(found - k.middle);
        k.rightGaps[std::size_t(i)] = gapRight;
        const i32 both = i32(k.leftGaps[std::size_t(i)]) + gapRight;
        sum += both;
        if (smallest < 0 || both < smallest) smallest = both;
    }
    const f64 area = k.leftArea + f64(k.t) * f64(right - k.middle);
    out.sum = sum;
    out.smallest = std::max(smallest, 0);
    // The share of the scanned area that is empty; without any area the pair counts as fully
    // empty.
    out.h = area > 0 ? f64(sum) / area : 1.0;
    // The smallest gap, weighted by the empty share, is taken off the clearance. With smallest = 4
    // cells at 10 per unit, h = 0.5 and gap = 0.2, k1 is 2 and the value is 10 * (0.1 - 0.2) = -1,
    // so the pair moves together.
    const i64 k1 = Round64(f64(out.smallest) / k.cells * out.h * 10.0);
    out.value = int(std::clamp<i64>(Round64(10.0 * ((1.0 - out.h) * f64(gap) - f64(k1) / 10.0)), -32768, 32767));
    return true;
}

int ComputeKerning(const std::string& font, u8 show, int mode, f32 gap) {
    (void)show;  // the pairs are never shown
    if (!std::isfinite(gap)) gap = 0;
    gap = std::clamp(gap, 0.0f, kKerningGapMax);
    LoadFont(font);
    if (CurrentFontName.Empty()) return 0;
    FontHeader.kernFactor = KerningGapByte(gap);
    TKerningRaster k;
    int pairs = 0;
    if (InitKerningRaster(k)) {
        const bool matrix = mode == kKerningMatrix;
        if (matrix) {
            LoadFont(font);
            ClearKerningMatrix();
        }
        KernelProgressBeginPart(kKernProgressSteps);
        bool stop = false;
        for (int i = kKernFirstCode; i <= 255 && !stop; ++i) {
            if (!GlyphPresent(i)) continue;
            const f32 a = f32(Round64(double(GlyphAdvance(i)) * 10.0) / 10.0);
            for (int j = kKernFirstCode; j <= 255 && !stop; ++j) {
                // A negative index marks a pair that the chosen mode does not keep, so it is
                // passed over before anything is drawn.
                if (KernMatrixIndex(matrix, u8(i), u8(j)) < 0 || !GlyphPresent(j)) continue;
                if (!(a > 0)) continue;
                KernelProgressShow(i - 32);
                // The left glyph is drawn only once its first usable partner turns up, and only
                // once per code.
                if (k.leftCode != i) KerningLeftGlyph(k, i, a, gap);
                TKerningMeasure m;
                if (!KerningRightGlyph(k, j, gap, m)) continue;
                if (matrix) SetKerningValue(u8(i), u8(j), m.value);
                else SetPairKerning(u8(i), u8(j), m.value);
                ++pairs;
                stop = KernelEscPressed();
            }
        }
    }
    FreeKerningRaster(k);
    // Reached after Esc and after a failed raster as well, so the header is written in these cases
    // too.
    bytefile::WriteAt(CurrentFontName.View(), 0, &FontHeader, kQzeHeaderSize);
    if (mode == kKerningMatrix) SaveKerningMatrix();
    return pairs;
}

}  // namespace quor
