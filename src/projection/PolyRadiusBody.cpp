/*
 * Gives the depth under a plan point of a body whose circular section changes its radius along the
 * axis. LoadRadiusProfile has to fill the TPolyRadiusBody first. PolyRadiusBodyDepth then splits a
 * point into its place along the axis and its distance from the axis, and ProfileRadiusAt turns
 * the place into a radius. PolyRadiusCore packs that depth function for ProjectOntoBody, which
 * does the run from input to output file.
 */
#include "projection/PolyRadiusBody.h"

#include <algorithm>
#include <cmath>

#include "projection/BodyProfiles.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefToolKit.h"

namespace quor {

// H is zeroed before the file is read, so each early return leaves it at 0.
bool LoadRadiusProfile(const TProjectionSettings& s, bool correct, TPolyRadiusBody& b, const std::string& file) {
    b.axisX = ProjectionFieldByte(s, kPolyRadiusAxisAt) == 1;
    b.trough = ProjectionFieldByte(s, kPolyRadiusSignAt) == 1;
    b.axisPos = ProjectionFieldF32(s, kPolyRadiusAxisPosAt);
    b.H = 0;
    std::vector<TVectorRecord> records;
    ReadRecordFile(file, records);
    if (!ProfilePointsFromRecords(records, b.px, b.py)) return false;
    if (correct && b.px.size() >= 3 && s.cornerRadius != 0) {
        std::vector<TVectorRecord> points;
        for (std::size_t k = 0; k < b.px.size(); ++k) {
            TVectorRecord r{};
            // Kind 11 opens the polyline and the kind 10 points continue it.
            r.kind = k == 0 ? 11 : 10;
            r.x = f32(b.px[k]);
            r.y = f32(b.py[k]);
            points.push_back(r);
        }
        TExtent2D extent{};
        const f32 r = s.cornerRadius;
        OffsetPolylinePoints(points, extent, b.trough ? -r : r);
        // The offset may come back shorter, empty or folded: checked anew.
        if (!ProfilePointsFromRecords(points, b.px, b.py)) return false;
    }
    // Clamped before H is taken, since an inward offset can carry a radius below the axis.
    for (f64& radius : b.py) radius = std::max(radius, 0.0);
    b.H = *std::max_element(b.py.begin(), b.py.end());
    return true;
}

f64 ProfileRadiusAt(const TPolyRadiusBody& b, f64 t) {
    if (b.px.size() < 2) return 0.0;
    bool beyond = false;
    const f64 r = ProfileHeightAt(b.px, b.py, t, beyond);
    return beyond ? 0.0 : r;
}

// With H = 10, a place of radius 5 and a distance of 3 from the axis, s is 4: a trough is 4 deep
// there, a raised body lies 10 - 4 = 6 below its highest line. Outside the radius a trough gives 0
// and a raised body H, its base.
f64 PolyRadiusBodyDepth(const TPolyRadiusBody& b, f64 x, f64 y) {
    const f64 d = b.axisX ? y - b.axisPos : x - b.axisPos, t = b.axisX ? x : y;
    const f64 r = ProfileRadiusAt(b, t);
    const bool inside = std::fabs(d) < r;
    const f64 s = inside ? std::sqrt(r * r - d * d) : 0.0;
    if (b.trough) return s;
    return inside ? std::min(b.H - s, b.H) : b.H;
}

TBodyCore PolyRadiusCore(const TProjectionSettings& s, const TPolyRadiusBody& b) {
    TBodyCore core;
    // The body is captured by value, so the core outlives the local body it was built from.
    core.depth = [b](f64 x, f64 y) { return PolyRadiusBodyDepth(b, x, y); };
    core.step = b.axisX ? s.stepY : s.stepX;
    core.bodyCode = kPolyRadiusBodyCode;
    core.block = kPolyRadiusCoreBlock;
    return core;
}

bool ProjectOntoPolyRadius(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TPolyRadiusBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, PolyRadiusCore(s, b), hooks, run);
}

const char* PolyRadiusPicture(const TProjectionSettings& s) {
    const bool axisX = ProjectionFieldByte(s, kPolyRadiusAxisAt) == 1;
    const bool trough = ProjectionFieldByte(s, kPolyRadiusSignAt) == 1;
    if (axisX) return trough ? "ProjBPolyRXV" : "ProjBPolyRXE";
    return trough ? "ProjBPolyRYV" : "ProjBPolyRYE";
}

}  // namespace quor
