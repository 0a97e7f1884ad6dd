// The patterned marks of the raster cut: the drill matrices of methods 5
// and 6 (up to 3 or 6 plunges per cell, placed by the walking direction) and
// the dither cells of methods 8, 9 and 10 (up to 9, 16 or 25 dots of a
// square grid, filled in a fixed order, mirrored from cell to cell and
// scattered at random). Everything here is data and the small rules that
// read it; the raster cut engine (RasterCut) places the plunges.
#pragma once

#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"

namespace quor {

// ---- Drill matrices -------------------------------------------------------------

// One plunge as an offset from the cell centre in units of the pattern
// offsets (Hx, Hy).
struct TPlungeStep {
    i8 x, y;
};
// The plunges of a cell with n marks, in cutting order.
struct TDrillPattern {
    u8 count;
    TPlungeStep steps[6];
};

constexpr i32 kDrill3Max = 3, kDrill6Max = 6;
// [0] walking towards +x, [1] towards -x; [n] the pattern of n plunges.
// A band walked towards -x cuts the same point set shifted by Hx, so that
// neighbouring bands are staggered.
extern const TDrillPattern kDrillMatrix3[2][kDrill3Max + 1];
extern const TDrillPattern kDrillMatrix6[2][kDrill6Max + 1];

// The plunges of a drill-matrix cell: method 5 or 6, the cell value v and
// the half step S (n = round(3 v / S) or round(6 v / S), at most 3 or 6).
const TDrillPattern& DrillPattern(i16 method, bool walkForward, f64 v, f32 halfStep);

// ---- Dither cells --------------------------------------------------------------

// A dot's grid position in units of the dot pitch.
struct TDitherDot {
    f32 x, y;
};
// The fill orders: entry k is the k-th dot of a cell; each table covers its
// square grid exactly once.
extern const TDitherDot kDitherOrder3[9];
extern const TDitherDot kDitherOrder4[16];
extern const TDitherDot kDitherOrder5[25];

// The grid size G of a dither method (3, 4 or 5; 0 for other methods) and
// its fill order.
i32 DitherGridSize(i16 method);
const TDitherDot* DitherOrder(i16 method);

// The mirror state of the dither cells of one band: a counter 0..3 that
// starts at 0 with every band's walk and advances with every marked cell.
struct DitherOrientation {
    u8 counter = 0;
    // The mirror signs of the next cell; advances the counter.
    void Next(i32& fx, i32& fy);
};

// The darkness that counts the dots of a cell: g := v / S through the
// gradation curve (sample min(round(1999 g), 1999)), 1 - g when inverted,
// then less the brightness.
f64 DitherDarkness(f64 v, f32 halfStep, const TProfileCurve& gradation, bool invert, f32 brightness);
// The dots of a cell of darkness g: round(g G^2), never more than G^2, none
// below 1.
i32 DitherDotCount(f64 darkness, i32 gridSize);

}  // namespace quor
