/*
 * Turns flat contours into a line model with a base and upright walls, rotates it, and works out
 * the box for its preview. ExtrudeContours builds the records, and ApplyRotation turns a copy of
 * them about a centre and converts heights into depths below the highest point.
 * RotatedCornersExtent applies the same rotation to the corners of an extent, and EffectPreviewBox
 * joins that result with the selection's box. Kind 11 starts a stroke and kind 12 continues it
 * with a height in value. The functions share no state, so the caller must pass the same centre
 * and angles to both rotations.
 */
#include "jobs/ThreeDEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

constexpr f32 kEffectClosedTolerance = 0.001f;
constexpr f32 kEffectLowestStart = -99999.0f;

bool EffectIsPointKind(u8 kind) { return kind == 10 || kind == 12; }

}  // namespace

std::vector<TVectorRecord> ExtrudeContours(const std::vector<TVectorRecord>& selection, f32 height) {
    std::vector<TVectorRecord> model;
    // Enough to avoid regrowth: a point adds at most one base record and six wall records, a start
    // adds two, and closing adds one.
    model.reserve(selection.size() * 8 + 1);
    // Base.
    bool haveStart = false, haveLast = false;
    TVectorRecord start{}, last{};
    for (const TVectorRecord& r : selection) {
        if (r.kind == 10) {
            model.push_back(MakeRecord(12, r.x, r.y, 0));
        } else if (r.kind == 11) {
            model.push_back(MakeRecord(11, r.x, r.y, 0));
            // The start is repeated as kind 12 because ApplyRotation sets the value of kind 11 to
            // 0; only the second record can carry the depth.
            model.push_back(MakeRecord(12, r.x, r.y, 0));
            start = r;
            haveStart = true;
        } else if (r.kind == 12) {
            model.push_back(MakeRecord(12, r.x, r.y, r.value));
        } else {
            continue;
        }
        last = r;
        haveLast = true;
    }
    // The last contour is closed back to its start only when it was closed:
    // an open contour never gets a stroke it did not have.
    if (haveStart && haveLast && last.kind != 11 && std::fabs(last.x - start.x) <= kEffectClosedTolerance &&
        std::fabs(last.y - start.y) <= kEffectClosedTolerance)
        model.push_back(MakeRecord(10, start.x, start.y, 0));
    // Walls.
    bool havePrevious = false;
    TVectorRecord prev{};
    for (const TVectorRecord& r : selection) {
        if (r.kind == 11) {
            // A start only replaces the previous point, so no wall joins one contour to the next.
            prev = r;
            havePrevious = true;
            continue;
        }
        if (!EffectIsPointKind(r.kind)) continue;
        if (havePrevious) {
            // Each segment becomes a closed rectangle with its own start. From (0,0) to (10,0)
            // with height 5 the stroke runs along the foot, up to 5 at x 10, back to x 0 and down
            // to 0.
            model.push_back(MakeRecord(11, prev.x, prev.y, 0));
            model.push_back(MakeRecord(12, prev.x, prev.y, 0));
            model.push_back(MakeRecord(12, r.x, r.y, 0));
            model.push_back(MakeRecord(12, r.x, r.y, height));
            model.push_back(MakeRecord(12, prev.x, prev.y, height));
            model.push_back(MakeRecord(12, prev.x, prev.y, 0));
        }
        prev = r;
        havePrevious = true;
    }
    return model;
}

f32 EffectStartHeight(const TExtent3D& extent) {
    const f32 h = extent.max.y - extent.min.y;
    if (!std::isfinite(h) || h <= 0) return 0.1f;
    // An eighth of the y size, rounded to tenths and at least 0.1: a size of 30 gives 3.75 and so
    // 3.8, while 0.3 rounds to 0 and gives 0.1.
    return std::max(0.1f, std::round(h / 8.0f * 10.0f) / 10.0f);
}

TVectorRecord EffectCentre(const TExtent3D& extent) {
    TVectorRecord c{};
    c.x = (extent.min.x + extent.max.x) / 2;
    c.y = (extent.min.y + extent.max.y) / 2;
    // An extent without depths keeps its empty z range: the middle is 0.
    c.value = extent.min.value <= extent.max.value ? (extent.min.value + extent.max.value) / 2 : 0.0f;
    return c;
}

void RotateEffectPoint(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleA, f32 angleB) {
    RotatePointZX(x, y, z, centre, angleA * f32(kDegToRad), angleB * f32(kDegToRad));
}

std::vector<TVectorRecord> ApplyRotation(const std::vector<TVectorRecord>& model, const TVectorRecord& centre,
                                         f32 angleA, f32 angleB) {
    std::vector<TVectorRecord> out(model);
    f32 largest = kEffectLowestStart;
    for (TVectorRecord& r : out) {
        f32 x = r.x, y = r.y;
        // These kinds are turned as if at height 0, and their turned z is dropped, so it does not
        // count towards the largest height.
        if (r.kind == 10 || r.kind == 11) {
            f32 z = 0;
            RotateEffectPoint(x, y, z, centre, angleA, angleB);
        } else {
            f32 z = r.value;
            RotateEffectPoint(x, y, z, centre, angleA, angleB);
            r.value = z;
            if (z > largest) largest = z;
        }
        r.x = x;
        r.y = y;
    }
    // A second pass, because the largest height is known only once every point is turned. Turned
    // heights 2, 7 and -1 become depths 5, 0 and 8.
    for (TVectorRecord& r : out) {
        if (r.kind == 11) r.value = 0;
        else if (r.kind == 12) r.value = largest - r.value;
    }
    return out;
}

TExtent3D RotatedCornersExtent(const TExtent3D& extent, const TVectorRecord& centre, f32 angleA, f32 angleB) {
    // Without depths the extent is treated as flat at z 0, matching the middle that EffectCentre
    // gives.
    const bool withZ = extent.min.value <= extent.max.value;
    const f32 x0 = extent.min.x, x1 = extent.max.x, y0 = extent.min.y, y1 = extent.max.y;
    const f32 z0 = withZ ? f32(extent.min.value) : 0.0f, z1 = withZ ? f32(extent.max.value) : 0.0f;
    f32 lo[3] = {kEmptyExtentMin, kEmptyExtentMin, kEmptyExtentMin};
    f32 hi[3] = {kEmptyExtentMax, kEmptyExtentMax, kEmptyExtentMax};
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: k 5 takes x1, y0 and z1. The eight corners are enough,
        // since a rotated box has its extremes at corners.
        f32 p[3] = {k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? z1 : z0};
        RotateEffectPoint(p[0], p[1], p[2], centre, angleA, angleB);
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    TExtent3D out;
    InitExtent3D(out);
    out.min.x = lo[0];
    out.min.y = lo[1];
    out.min.value = lo[2];
    out.max.x = hi[0];
    out.max.y = hi[1];
    out.max.value = hi[2];
    return out;
}

TExtent2D EffectPreviewBox(const TExtent3D& rotated, const TExtent2D& selection) {
    const f32 rx0 = rotated.min.x, rx1 = rotated.max.x, ry0 = rotated.min.y, ry1 = rotated.max.y;
    const f32 dx = (rx1 - rx0) * 0.01f, dy = (ry1 - ry0) * 0.01f;
    const f32 sx0 = selection.min.x, sx1 = selection.max.x, sy0 = selection.min.y, sy1 = selection.max.y;
    TExtent2D box;
    InitExtent2D(box);
    // The rotated box grows by 1 percent of its size on each side and is limited to 9999 before
    // the selection is joined. An x range of -100 to 100 becomes -102 to 102; the selection itself
    // is not limited, so it stays inside the box.
    box.min.x = std::min(std::clamp(rx0 - dx, -9999.0f, 9999.0f), sx0);
    box.min.y = std::min(std::clamp(ry0 - dy, -9999.0f, 9999.0f), sy0);
    box.max.x = std::max(std::clamp(rx1 + dx, -9999.0f, 9999.0f), sx1);
    box.max.y = std::max(std::clamp(ry1 + dy, -9999.0f, 9999.0f), sy1);
    return box;
}

}  // namespace quor
