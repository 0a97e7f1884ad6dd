/*
 * Turns a cell's value into the marks that fill it. For the drill methods DrillPattern picks a
 * ready list of plunges by count and walking direction. For the dither methods a caller takes the
 * darkness from DitherDarkness, the count from DitherDotCount and then that many leading entries
 * of the DitherOrder table, with mirror signs from DitherOrientation. The tables are constant; the
 * orientation counter is the one piece of state.
 */
#include "pictures/raster_photo/DitherPatterns.h"

#include "pictures/raster_photo/GradationCurve.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"

namespace quor {

// Method 5 (Hx = R / 2, Hy = R / 3).
const TDrillPattern kDrillMatrix3[2][kDrill3Max + 1] = {
    {
        {0, {}},
        {1, {{0, 0}}},
        {2, {{0, 0}, {1, -1}}},
        {3, {{0, 0}, {0, -2}, {1, -1}}},
    },
    {
        {0, {}},
        {1, {{1, 0}}},
        {2, {{2, -1}, {1, 0}}},
        {3, {{2, -1}, {1, -2}, {1, 0}}},
    },
};

// Method 6 (Hx = R / 4, Hy = R / 3).
const TDrillPattern kDrillMatrix6[2][kDrill6Max + 1] = {
    {
        {0, {}},
        {1, {{0, 0}}},
        {2, {{-1, 1}, {1, -1}}},
        {3, {{-1, 1}, {-1, -1}, {2, 0}}},
        {4, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}},
        {5, {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}}},
        {6, {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}, {2, 0}}},
    },
    {
        {0, {}},
        {1, {{1, 0}}},
        {2, {{2, -1}, {0, 1}}},
        {3, {{3, 0}, {0, -1}, {0, 1}}},
        {4, {{2, -1}, {0, -1}, {2, 1}, {0, 1}}},
        {5, {{2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}},
        {6, {{3, 0}, {2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}},
    },
};

const TDitherDot kDitherOrder3[9] = {
    {0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0},
};

// An even grid has no middle dot, so the positions lie at half pitches on both sides of the cell
// centre.
const TDitherDot kDitherOrder4[16] = {
    {-0.5f, 0.5f},  {1.5f, -1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f},  {-1.5f, 1.5f}, {0.5f, -0.5f},
    {-1.5f, -0.5f}, {1.5f, 0.5f},  {-0.5f, -1.5f}, {-0.5f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
    {-1.5f, 0.5f},  {0.5f, 1.5f},  {1.5f, -0.5f},  {0.5f, -1.5f},
};

const TDitherDot kDitherOrder5[25] = {
    {-1, 1},  {1, 0},  {0, -2}, {-2, -1}, {1, 2},  {2, -2}, {-1, 0}, {-2, 2}, {2, 1},
    {1, -1},  {-2, -2}, {-2, 1}, {0, 2},  {2, 0},  {0, -1}, {-1, -2}, {0, 1}, {2, 2},
    {2, -1},  {-1, -1}, {0, 0},  {1, 1},  {1, -2}, {-2, 0}, {-1, 2},
};

// Any method other than kRasterMethodDrill3 reads the six-plunge table. The count is clamped
// before it indexes, so v beyond halfStep gives the fullest pattern and a negative v the empty
// one. With six plunges, v = 0.25 and halfStep = 0.5 give 6 * 0.25 / 0.5 = 3 marks.
const TDrillPattern& DrillPattern(i16 method, bool walkForward, f64 v, f32 halfStep) {
    const i32 most = method == kRasterMethodDrill3 ? kDrill3Max : kDrill6Max;
    i32 n = Round(f64(most) * v / f64(halfStep));
    if (n < 0) n = 0;
    if (n > most) n = most;
    const i32 side = walkForward ? 0 : 1;
    return method == kRasterMethodDrill3 ? kDrillMatrix3[side][n] : kDrillMatrix6[side][n];
}

i32 DitherGridSize(i16 method) {
    switch (method) {
        case kRasterMethodDither3: return 3;
        case kRasterMethodDither4: return 4;
        case kRasterMethodDither5: return 5;
        default: return 0;
    }
}

const TDitherDot* DitherOrder(i16 method) {
    switch (method) {
        case kRasterMethodDither3: return kDitherOrder3;
        case kRasterMethodDither4: return kDitherOrder4;
        case kRasterMethodDither5: return kDitherOrder5;
        default: return nullptr;
    }
}

void DitherOrientation::Next(i32& fx, i32& fy) {
    // 0 (+1, +1), 1 (-1, +1), 2 (+1, -1), 3 (-1, -1).
    fx = (counter & 1) ? -1 : 1;
    fy = (counter & 2) ? -1 : 1;
    // The mask wraps 3 back to 0, so the four mirrorings repeat every four calls.
    counter = u8((counter + 1) & 3);
}

f64 DitherDarkness(f64 v, f32 halfStep, const TProfileCurve& gradation, bool invert, f32 brightness) {
    f64 g = v / f64(halfStep);
    g = gradation.samples[GradationIndex(g)];
    if (invert) g = 1.0 - g;
    // The result may fall below 0 or rise above 1; DitherDotCount does the clamping.
    return g - f64(brightness);
}

// Grid size 4 and darkness 0.3 give round(4.8) = 5 dots of 16. A grid size of 0 gives no dots.
i32 DitherDotCount(f64 darkness, i32 gridSize) {
    const i32 full = gridSize * gridSize;
    const i32 n = Round(darkness * f64(full));
    if (n < 1) return 0;
    return n > full ? full : n;
}

}  // namespace quor
