// Automatic kerning of a .QZE font: every relevant pair of glyphs is drawn
// into a one-bit raster, the left glyph widened by the clearance, the
// horizontal gap between the two is measured row by row and turned into a
// kerning value for the class matrix or the pair list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "commands/BitCanvas.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Modes: 0 the pair list, 1 the class matrix.
constexpr int kKerningPairList = 0, kKerningMatrix = 1;
// The clearance the header byte can hold (hundredths in one byte).
constexpr f32 kKerningGapMax = 2.55f;
// The gap value the font importers kern with.
constexpr f32 kImportKerningGap = 0.2f;
// Raster over the pair in font units, cells of 0.1 x 0.1.
constexpr f32 kKernRasterMinX = -3, kKernRasterMaxX = 24, kKernRasterMinY = -3.75f, kKernRasterMaxY = 12;
constexpr f32 kKernCell = 0.1f;
// The left glyph's right edge and the right glyph's origin.
constexpr f32 kKernMiddleX = 10;
constexpr int kKernGapRows = 168;

struct TKerningRaster {
    TBitCanvas canvas;
    f64 cells = 10;      // cells per font unit
    i32 middle = 0;      // the column of x = 10
    i32 topRow = 0;      // the row of y = 12
    i32 t = 0;           // rows topRow .. topRow + t are scanned
    std::array<u16, kKernGapRows> leftGaps{}, rightGaps{};
    i32 leftLimit = 0;   // L
    f64 leftArea = 0;    // AL
    f32 leftReach = 0;   // r
    int leftCode = -1;   // the left glyph in the raster
    std::vector<std::vector<TVectorRecord>> rightGlyphs = std::vector<std::vector<TVectorRecord>>(256);
    std::vector<bool> rightDecoded = std::vector<bool>(256, false);
};

// What one pair measured.
struct TKerningMeasure {
    i64 sum = 0;        // S: left + right gaps over the rows
    i32 smallest = 0;   // G: the smallest left + right gap of a row
    f64 h = 0;          // S / (AL + AR)
    int value = 0;      // tenths of a font unit, not yet clamped
};

// Lays the raster out; false when it cannot be had.
bool InitKerningRaster(TKerningRaster& k);
void FreeKerningRaster(TKerningRaster& k);
// Draws the left glyph of the loaded font (advance a, rounded to 0.1) widened
// by the gap and measures its left gaps.
void KerningLeftGlyph(TKerningRaster& k, int code, f32 a, f32 gap);
// Draws the right glyph beside the left one and measures the pair; false
// when the pair is skipped (half its advance plus the gap not above 0).
bool KerningRightGlyph(TKerningRaster& k, int code, f32 gap, TKerningMeasure& out);

// Computes the kerning of every pair of the font (codes 33..255) for the
// gap value and writes the header (with the gap value) and, in mode 1, the
// class matrix into the font file. Esc stops it; the pairs computed so far
// are written. Returns the count of pairs computed.
int ComputeKerning(const std::string& font, u8 show, int mode, f32 gap);
// The header byte of a gap value: hundredths, held to 0..255.
u8 KerningGapByte(f32 gap);

}  // namespace quor
