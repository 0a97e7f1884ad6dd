// Section profiles of a turned crown mesh: the highest and lowest height
// per pixel column along a line of constant y (the upper strip) and per
// pixel row along a line of constant x (the right strip), on the view's
// grid. The profile arrays are as long as the strips.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/TriangleRaster.h"

namespace quor {

constexpr i16 kSectionEmptyHigh = -32767, kSectionEmptyLow = 32767;

struct TSectionGrid {
    f64 x0 = 0, y0 = 0, dx = 1, dy = 1;  // world point of cell 0 and the cell size
    f32 z0 = 0, dz = 1;                  // height 0 and the height step
    i32 columns = 0, rows = 0;           // cells of the upper and of the right strip
    i16 zmin = kSectionEmptyLow, zmax = kSectionEmptyHigh;  // of the heights written
    std::vector<i16> upperHigh, upperLow, rightHigh, rightLow;
};

// The grid of the view: cells of 1 / scale from the view origin, columns
// and rows as the strips are wide and high (never negative), heights from
// the model's lowest z with the step of twice the depth (z range + 0.12).
void InitSectionGrid(TSectionGrid& g, f64 originX, f64 originY, f64 scaleX, f64 scaleY, i32 columns, i32 rows,
                     f32 zLow, f32 zHigh);
// The height of a z: (z - z0) / dz rounded, capped at +-32767.
i16 SectionHeight(const TSectionGrid& g, f64 z);
// Crossings of the closed four-point polygon with the line v = c (v is y
// when alongX, else x): 2 with u (the other coordinate) and z of each, or
// 0. A vertex on the line or an odd count moves the line by -retryStep and
// tries again, 11 tries at most.
i32 CutTriangle(const TVectorRecord poly[4], bool alongX, f64 c, f64 retryStep, f64 u[2], f64 z[2]);
// The span from (p1, z1) to (p2, z2), positions in cell units, into the
// upper (alongX) or right strip's arrays.
void WriteSectionSpan(TSectionGrid& g, bool alongX, f64 p1, f64 z1, f64 p2, f64 z2);
// Every triangle turned about the origin (XY, YZ, XZ radians) and cut with
// y = ySection (upper strip, when upperOn) and x = xSection (right strip).
void ComputeSections(const TTriangleRecord* triangles, i32 count, f32 angleXY, f32 angleYZ, f32 angleXZ,
                     f64 ySection, f64 xSection, bool upperOn, bool rightOn, TSectionGrid& g);

}  // namespace quor
