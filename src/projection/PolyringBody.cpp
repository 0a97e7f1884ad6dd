/*
 * Gives the depth of a body turned about a vertical axis, and lays flat paths onto its profile.
 * For the depth, LoadRingProfile fills the body and PolyringBodyDepth reads the profile at a
 * point's distance from the centre. RollRecordsOntoRing works apart from that body: it splits the
 * lines into short pieces and moves every resulting point along its ray from the centre, so that
 * its old distance is measured along the profile instead of in plan.
 */
#include "projection/PolyringBody.h"

#include <algorithm>
#include <cmath>

#include "projection/PolylineBody.h"
#include "relief/ProfilePaths.h"

namespace quor {

bool LoadRingProfile(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TPolyringBody& b) {
    b.cx = ProjectionFieldF32(s, kRingCentreXAt);
    b.cy = ProjectionFieldF32(s, kRingCentreYAt);
    b.T = 0;
    if (!LoadProfilePoints(kProjectionResultFile, correct ? f32(s.cornerRadius) : 0.0f, b.px, b.py)) return false;
    b.T = *std::max_element(b.py.begin(), b.py.end());
    // Half the mean of the two steps: steps of 2 and 4 have the mean 3 and give 1.5.
    const f64 e = (f64(s.stepX) + f64(s.stepY)) / 4.0;
    b.xMin = std::min(xMin, xMax) - e;
    b.xMax = std::max(xMin, xMax) + e;
    b.yMin = std::min(yMin, yMax) - e;
    b.yMax = std::max(yMin, yMax) + e;
    return true;
}

// The profile's x is the distance from the centre, so all points on one circle have the same
// depth.
f64 RingProfileDepth(const TPolyringBody& b, f64 x, f64 y) {
    return ProfileDepthBelow(b.px, b.py, b.T, std::hypot(x - b.cx, y - b.cy));
}

f64 PolyringBodyDepth(const TPolyringBody& b, f64 x, f64 y) {
    if (x < b.xMin || x > b.xMax || y < b.yMin || y > b.yMax) return 0.0;
    return RingProfileDepth(b, x, y);
}

TBodyCore PolyringCore(const TProjectionSettings& s, const TPolyringBody& b) {
    TBodyCore core;
    core.depth = [b](f64 x, f64 y) { return PolyringBodyDepth(b, x, y); };
    // The direction across a ring turns with the point, so neither step fits alone and the mean is
    // used.
    core.step = (s.stepX + s.stepY) / 2;
    core.bodyCode = kPolyringBodyCode;
    core.block = kPolyringCoreBlock;
    core.mergeDepth = kPolyringMergeDepth;
    return core;
}

bool ProjectOntoPolyring(const std::string& input, const std::string& output, f32 startDepth,
                         const TProjectionSettings& s, const TPolyringBody& b, const TBodyRunHooks& hooks,
                         TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, PolyringCore(s, b), hooks, run);
}

// Walks the length r along the profile and returns the horizontal distance covered, counted from
// the first point. For (0,0), (3,4), (13,4) and r = 10 the first segment uses 5 and covers 3; the
// other 5 are half of the second segment, giving 3 + 10 * 5 / 10 = 8. An r longer than the whole
// profile ends at its full width, here 13.
f64 RolledRadius(const std::vector<f64>& px, const std::vector<f64>& py, f64 r) {
    if (px.size() < 2) return r;
    f64 walked = 0, R = 0;
    for (std::size_t k = 1; k < px.size(); ++k) {
        const f64 dx = px[k] - px[k - 1], dy = py[k] - py[k - 1];
        const f64 length = std::hypot(dx, dy);
        if (walked + length > r) return length > 0 ? R + dx * (r - walked) / length : R;
        walked += length;
        R += dx;
    }
    return R;
}

namespace {

// Collects the rolled records. It holds references to the profile vectors, so these must outlive
// it.
struct TRingRoll {
    f64 cx, cy;
    const std::vector<f64>& px;
    const std::vector<f64>& py;
    void (*draw)(const TVectorRecord&);
    std::vector<TVectorRecord> out;
    bool anyPoint = false;
    TVectorRecord lastPoint{};

    void Put(u8 kind, f64 x, f64 y, f64 value) {
        const f64 r = std::hypot(x - cx, y - cy);
        // A point at the centre has no direction and would divide by zero; it stays where it is.
        if (r >= 0.001) {
            const f64 f = RolledRadius(px, py, r) / r;
            x = cx + (x - cx) * f;
            y = cy + (y - cy) * f;
        }
        const TVectorRecord rec = MakeRecord(kind, f32(x), f32(y), f32(value));
        if (anyPoint) {
            // Measured in x, y and value from the last point kept, not the last one offered, so
            // tiny moves add up until they reach 0.005.
            const f64 d = std::sqrt(std::pow(f64(rec.x) - lastPoint.x, 2) + std::pow(f64(rec.y) - lastPoint.y, 2) +
                                    std::pow(f64(rec.value) - lastPoint.value, 2));
            if (d < 0.005) return;
        }
        anyPoint = true;
        lastPoint = rec;
        out.push_back(rec);
        if (draw) draw(rec);
    }
};

}  // namespace

std::vector<TVectorRecord> RollRecordsOntoRing(const std::vector<TVectorRecord>& in, f64 cx, f64 cy,
                                               const std::vector<f64>& px, const std::vector<f64>& py, f64 step,
                                               void (*draw)(const TVectorRecord&)) {
    TRingRoll roll{cx, cy, px, py, draw, {}, false, {}};
    roll.out.reserve(in.size());
    // Written as a negation so that a step that is not a number is replaced too.
    if (!(step > 0)) step = 0.1;
    f64 depth = 0;
    // Until a point has been read, lines start from the origin.
    TVectorRecord previous = MakeRecord(11, 0, 0, 0);
    u8 previousKind = 0;
    for (const TVectorRecord& source : in) {
        TVectorRecord r = source;
        switch (r.kind) {
        case 11:
            r.value = 0;
            roll.Put(11, r.x, r.y, 0);
            break;
        case 10:
        case 12: {
            if (r.kind == 10) {
                // A kind 10 point after a kind 12 one is turned into kind 12 at the depth of the
                // last 156 record. As previousKind then holds 12 again, a run of 12, 10, 10
                // becomes kind 12 throughout, until a kind 11 ends it.
                if (previousKind == 12) {
                    r.kind = 12;
                    r.value = f32(depth);
                } else {
                    r.value = 0;
                }
            }
            const f64 dx = f64(r.x) - previous.x, dy = f64(r.y) - previous.y;
            const f64 dv = f64(r.value) - previous.value;
            if (dx != 0 || dy != 0) {
                // A straight line is bent by the rolling, hence the pieces. For dx = 5, dy = 2 and
                // step 2 the quotient 2.5 is cut to 2 and n is 3; the last piece has t = 1 and
                // lands on the end point.
                const i64 n = i64(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step)) + 1;
                for (i64 i = 1; i <= n; ++i) {
                    const f64 t = f64(i) / f64(n);
                    roll.Put(r.kind, previous.x + dx * t, previous.y + dy * t, previous.value + dv * t);
                }
            }
            break;
        }
        case 156:
            // Remembered for later kind 10 points; the record itself passes through unchanged.
            depth = r.y;
            roll.out.push_back(r);
            break;
        default: roll.out.push_back(r); break;
        }
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
            // Keeps the flat position, not the rolled one, since the next line is divided in plan
            // before its points are rolled.
            previous = r;
            previousKind = r.kind;
        }
    }
    // A member of a local is not moved by itself on return, so without the move the vector would
    // be copied.
    return std::move(roll.out);
}

}  // namespace quor
