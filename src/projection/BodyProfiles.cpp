/*
 * Converts between the measures of frustum and torus, builds their cross-sections as path records,
 * and turns profile records into heights. The builders read the settings record, and
 * WriteProfileFile stores what they return. In the other direction ProfilePointsFromRecords checks
 * records and splits them into two parallel lists, which ProfileHeightAt then interpolates.
 */
#include "projection/BodyProfiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/CurveFlattening.h"
#include "projection/BodyProjection.h"
#include "relief/ProfilePaths.h"

namespace quor {

namespace {

constexpr f64 kProfilePi = 3.14159265358979323846;
constexpr f64 kProfileDeg = kProfilePi / 180.0;

}  // namespace

// The slope runs over half the difference of the diameters: 10 and 30 at 45 degrees give a height
// of 10.
f64 FrustumHeightFromAngle(f64 d1, f64 d2, f64 angleDegrees) {
    if (angleDegrees == 0) return 0.0;
    return std::tan(angleDegrees * kProfileDeg) * (d2 - d1) / 2;
}

f64 FrustumAngleFromHeight(f64 d1, f64 d2, f64 height, f64 angleBefore) {
    const f64 run = (d2 - d1) / 2;
    // Equal diameters leave no run to divide by, so the former angle is kept.
    if (run == 0) return angleBefore;
    return std::atan(height / run) / kProfileDeg;
}

// Chord of a circle at the given cap height: radius 5 and height 2 leave 3 to the centre, so the
// width is 8. The sign of the height is ignored, and beyond twice the radius the width is 0.
f64 TorusWidthFromHeight(f64 radius, f64 height) {
    const f64 rest = radius - std::fabs(height);
    return 2 * std::sqrt(std::max(0.0, radius * radius - rest * rest));
}

f64 TorusHeightFromWidth(f64 radius, f64 width, bool negative) {
    // Radius 5 and width 8 give 2 again. The floor under the root handles widths of the diameter
    // or more, where the height stops at the radius less 0.001.
    const f64 h = radius - std::sqrt(std::max(radius * radius - width * width / 4, 0.000001));
    return negative ? -h : h;
}

std::vector<TVectorRecord> FrustumProfile(const TProjectionSettings& s) {
    const f32 d1 = ProjectionFieldF32(s, kFrustumD1At), d2 = ProjectionFieldF32(s, kFrustumD2At);
    const f32 h = ProjectionFieldF32(s, kFrustumHeightAt);
    // The lower end is put at 0 for either sign: height 4 runs from 4 down to 0, height -4 from 0
    // up to 4.
    const f32 top = h > 0 ? h : 0.0f, bottom = h > 0 ? 0.0f : std::fabs(h);
    std::vector<TVectorRecord> out{MakeRecord(11, 0, top)};
    // Without an upper diameter the first point is already the tip, and a second one would repeat
    // it.
    if (d1 > 0) out.push_back(MakeRecord(10, d1 / 2, top));
    out.push_back(MakeRecord(10, d2 / 2, bottom));
    return out;
}

std::vector<TVectorRecord> TorusProfile(const TProjectionSettings& s) {
    const f64 P = ProjectionFieldF32(s, kTorusRingAt), R = ProjectionFieldF32(s, kTorusRadiusAt);
    const f64 H = ProjectionFieldF32(s, kTorusHeightAt), W = ProjectionFieldF32(s, kTorusWidthAt);
    std::vector<TVectorRecord> out{MakeRecord(11, 0, 0), MakeRecord(10, f32(P - W / 2), 0)};
    // The floor avoids a division by zero when the height equals the radius. With R 5, H 2 and W
    // 8, d is 3 and half about 53 degrees, so the sweep is about 106; a negative H mirrors start
    // and sweep.
    const f64 d = std::max(R - std::fabs(H), 0.00001);
    const f64 half = std::atan((W / 2) / d);
    const f64 start = H >= 0 ? -kProfilePi / 2 - half : kProfilePi / 2 + half;
    const f64 sweep = H >= 0 ? 2 * half : -2 * half;
    std::array<TVectorRecord, kCurveRecordsMax> arc{};
    i16 count = 0;
    ArcToRecords(arc.data(), count, f32(P - W / 2), 0, 0, f32(R), f32(R), f32(start), f32(sweep));
    for (i16 i = 0; i < count; ++i) {
        TVectorRecord r = arc[std::size_t(i)];
        // Kind 10 makes the arc continue the path begun by the 11 record.
        r.kind = 10;
        r.value = 0;
        out.push_back(r);
    }
    return out;
}

bool WriteProfileFile(const std::string& fileName, const std::vector<TVectorRecord>& records) {
    CreateEmptyFile(fileName);
    TProjectedOutput out(fileName, i32(records.size()) + 1);
    if (!out.IsOpen()) return false;
    for (const TVectorRecord& r : records) out.Put(r);
    out.Flush();
    // CamError is shared and not cleared here, so an error still pending from before the call also
    // gives false.
    return CamError == 0;
}

void WriteFrustumProfile(const TProjectionSettings& s) { WriteProfileFile(kProjectionResultFile, FrustumProfile(s)); }

void WriteTorusProfile(const TProjectionSettings& s) { WriteProfileFile(kProjectionResultFile, TorusProfile(s)); }

// On false both lists are empty; on true they have equal length and at least two points. Points
// after the first 5000 are ignored unchecked.
bool ProfilePointsFromRecords(const std::vector<TVectorRecord>& records, std::vector<f64>& px,
                              std::vector<f64>& py) {
    constexpr f64 kFallBack = 0.001;
    constexpr std::size_t kMaxPoints = 5000;
    px.clear();
    py.clear();
    for (const TVectorRecord& r : records) {
        if (r.kind < 10 || r.kind > 12) continue;
        if (px.size() >= kMaxPoints) break;
        const f64 x = r.x, y = r.y;
        // Tiny steps back pass: after 10, 9.9995 is accepted and 9.99 rejects the whole profile.
        const bool fallsBack = !px.empty() && x <= px.back() - kFallBack;
        if (!std::isfinite(x) || !std::isfinite(y) || fallsBack) {
            px.clear();
            py.clear();
            return false;
        }
        px.push_back(x);
        py.push_back(y);
    }
    if (px.size() >= 2) return true;
    px.clear();
    py.clear();
    return false;
}

// Needs at least two points, as ProfilePointsFromRecords leaves them on success.
f64 ProfileHeightAt(const std::vector<f64>& px, const std::vector<f64>& py, f64 v, bool& beyond) {
    constexpr f64 kMinRun = 0.0001;
    const std::size_t n = px.size();
    std::size_t k = 1;
    while (k < n - 1 && px[k] < v) ++k;
    const f64 xa = px[k - 1], ya = py[k - 1], xb = px[k], yb = py[k];
    beyond = v > xb;
    const f64 u = std::max(v - xa, kMinRun);
    // The divisor is at least u, hence never zero. From (0,0) to (10,5), v 4 gives 2; v 12 gives
    // 12 * 5 / 12, the end height 5, with beyond set.
    return ya + u * (yb - ya) / std::max(xb - xa, u);
}

}  // namespace quor
