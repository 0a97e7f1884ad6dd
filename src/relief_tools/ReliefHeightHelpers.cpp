/*
 * Fits a relief layer to a wanted peak height and turns a gradient type into a sampled height
 * profile. The scaling walks the layer twice, first to find the peak and then to multiply. A
 * profile starts as a short point list, may get a flat tail, and is then resampled into the
 * caller's buffers. The two halves share no data, and nothing is kept between calls.
 */
#include "relief_tools/ReliefHeightHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

// The points of types 2 and 5 as built in (5 decimals).
constexpr f32 kRhhRadius[][2] = {{0.0f, 0.0f},         {0.01386f, 0.1659f},  {0.05504f, 0.32719f},
                                    {0.12242f, 0.47943f}, {0.21411f, 0.61837f}, {0.32759f, 0.74018f},
                                    {0.4597f, 0.84147f},  {0.60678f, 0.91944f}, {0.76476f, 0.97194f},
                                    {1.0f, 1.0f}};
constexpr f32 kRhhCubic[][2] = {{0.0f, 0.0f},      {0.15085f, 0.028f}, {0.2768f, 0.104f}, {0.38295f, 0.216f},
                                   {0.4744f, 0.352f}, {0.55625f, 0.5f},   {0.6336f, 0.648f}, {0.71155f, 0.784f},
                                   {0.7952f, 0.896f}, {0.88965f, 0.972f}, {1.0f, 1.0f}};

TProfilePoint RhhPoint(f32 x, f32 z) { return TProfilePoint{0, x, z}; }

}  // namespace

void ScaleLayerToHeight(TReliefRaster& layer, f32 height) {
    const i32 rows = layer.Rows(), columns = layer.Columns();
    if (rows == 0 || columns == 0) return;
    std::vector<f32> row(std::size_t(columns), 0.0f);
    f32 highest = kFloatReliefUnset;
    for (i32 i = 0; i < rows; ++i) {
        GetRasterRowMm(layer, i, row.data());
        for (const f32 v : row)
            if (v > kFloatReliefUnset) highest = std::max(highest, v);
    }
    // Still unset means that no point was set; a peak of 0 would be divided by in the next line.
    if (highest == kFloatReliefUnset || highest == 0.0f) return;
    // With a peak of 4 mm and a height of 10 the factor is 2.5, so a 2 mm point becomes 5 mm.
    const f32 factor = height / highest;
    for (i32 i = 0; i < rows; ++i) {
        GetRasterRowMm(layer, i, row.data());
        // Unset points are skipped because multiplying their marker would turn them into ordinary
        // heights.
        for (f32& v : row)
            if (v > kFloatReliefUnset) v *= factor;
        SetRasterRowMm(layer, i, row.data());
    }
}

i32 BuiltInProfilePoints(TGradientType type, TProfilePoint* points) {
    i32 n = 0;
    switch (type) {
    case 0:
        // Two points share x = 0, which makes the rise vertical.
        points[n++] = RhhPoint(0, 0);
        points[n++] = RhhPoint(0, 1);
        points[n++] = RhhPoint(1, 1);
        break;
    case 2:
        for (const auto& p : kRhhRadius) points[n++] = RhhPoint(p[0], p[1]);
        break;
    case 4:
        for (i32 k = 0; k <= 10; ++k) {
            const f32 x = f32(k) / 10.0f;
            // Steep at first and level at x = 1: x = 0.5 already gives 0.75.
            points[n++] = RhhPoint(x, 1.0f - (1.0f - x) * (1.0f - x));
        }
        break;
    case 5:
        for (const auto& p : kRhhCubic) points[n++] = RhhPoint(p[0], p[1]);
        break;
    default:  // 1 and every type without a list of its own: linear
        points[n++] = RhhPoint(0, 0);
        points[n++] = RhhPoint(1, 1);
        break;
    }
    return n;
}

void BuiltInProfileCurve(i16 type, f32* samples, f32& length, f32 zScale, f32 xScale, f32& endHeight, f32& step,
                         f32 plateau) {
    // The longest list has 11 points and the plateau adds one; a longer list must still fit here.
    TProfilePoint points[16];
    const TGradientType t = type >= 0 && type <= 255 ? TGradientType(type) : gtLinear;
    i32 n = BuiltInProfilePoints(t, points);
    // A plateau of 0.5 adds the point (1.5, 1), before scaling.
    if (plateau > 0) points[n++] = RhhPoint(1.0f + plateau, 1.0f);
    TProfileCurve curve;
    ResampleProfile(points, n, curve, xScale, zScale);
    // Copies the whole sample array, so the caller's buffer must be at least that large.
    std::memcpy(samples, curve.samples, sizeof curve.samples);
    length = curve.length;
    step = curve.step;
    endHeight = curve.endHeight;
}

}  // namespace quor
