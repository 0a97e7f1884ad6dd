#include "toolpath/CorrectionGuard.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/base/CamState.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"

namespace quor {

bool CorrectionGuardOn = true;
TGuardTally CorrectionGuardTally;

namespace {

constexpr f64 kGuardPi = 3.14159265358979323846;
// Contours whose points all lie within this of each other are no contour
// to the core (they collapse while loading) and none to the guard.
constexpr f64 kGuardSpeck = 0.005;
// How far the segments of a group may lie from the line or arc that stands
// for them. A sound path keeps the tool radius to within 1e-4 and the
// guard asks for r - 0.001, so a group this close passes on its own bound
// wherever the path is sound; only a path within 0.0002 of the limit sends
// the guard to the group's segments.
constexpr f64 kGuardFit = 0.0002;
// Most segments in a group (a bound that fails measures all of them).
constexpr i32 kGuardMostInGroup = 128;
// Segments shorter than this share of the distance tested that fit no line
// or arc go by fours under their chord, however far they lie from it.
constexpr f64 kGuardShortShare = 0.25;
// How far the chords of the buffered offset's arcs may lie inside the true
// arc.
constexpr f64 kGuardArcChord = 0.0004;

// The contours of the last core run: the points of every contour one after
// the other (the closing point not repeated, repeats left out).
struct GuardKeptInput {
    bool valid = false;
    u8 side = 0;
    f32 roundAngle = 0.0f;
    std::vector<f64> x, y;
    std::vector<i32> start;   // first point of every contour, and the end
    std::vector<i32> number;  // the contour's number in the file (1-based)
    std::vector<i32> ringOf;  // the contour of every point
    u32 generation = 0;       // counts the runs kept
    i32 refusal = 0;          // the core's refusal in its walks (8, 13), else 0
};
GuardKeptInput gGuardIn;

// Consecutive segments of one contour that stand for each other in the
// search: every point of them lies within reach of a chord, or of an arc of
// less than half a turn and within that arc's angle.
struct GuardGroup {
    i32 first = 0;  // first point (segment) of the group
    i32 count = 0;  // segments
    i32 ring = 0;
    bool arc = false;
    f64 ax = 0, ay = 0, bx = 0, by = 0;  // the chord, or the arc's ends
    f64 reach = 0;
    f64 cx = 0, cy = 0, radius = 0;          // the arc's circle
    f64 clearOut2 = 0, clearIn2 = -1;        // squared distances from the centre clear of the limit
    f64 ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;  // centre to its ends, counterclockwise
    f64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // box
};

// The search structure: groups registered in the cells of a uniform grid
// that their segments pass through (an arc's group in the cells of its box
// where they are few). Its arrays keep their memory from check to check.
struct GuardSearch {
    std::vector<GuardGroup> groups;
    f64 gx = 0, gy = 0, cell = 1;
    i32 nx = 0, ny = 0;
    std::vector<i32> cellStart;  // nx * ny + 1
    std::vector<i32> cellGroups;
    std::vector<u32> stamp;
    u32 query = 0;
    std::vector<std::pair<i32, i32>> pairs;  // cell, group, while building
    std::vector<i32> cellsOfGroup;
    struct Near {
        i32 group;
        f64 until;
    };
    std::vector<Near> nearGroups;
    std::vector<i32> chains;
    std::vector<std::pair<f64, i32>> ranked;  // groups and their bounds, nearest first
    std::vector<i32> through;  // every group: the last path record up to which its quick bound clears
    std::vector<i32> runOf;  // the convex run of every segment of a contour whose runs are found, else -1
    std::vector<i32> ringGroups;  // the first group of every contour, and the end
    std::vector<u8> ringRuns;     // 1 where the contour's convex runs are found
    i32 runCount = 0;
    f64 builtLimit = -1.0;    // the distance and the kept run it was built for
    u32 builtGeneration = 0;
};

inline i32 GuardNext(i32 i) {
    const i32 ring = gGuardIn.ringOf[std::size_t(i)];
    return i + 1 == gGuardIn.start[std::size_t(ring) + 1] ? gGuardIn.start[std::size_t(ring)] : i + 1;
}
inline i32 GuardPrev(i32 i) {
    const i32 ring = gGuardIn.ringOf[std::size_t(i)];
    return i == gGuardIn.start[std::size_t(ring)] ? gGuardIn.start[std::size_t(ring) + 1] - 1 : i - 1;
}
inline f64 GuardX(i32 i) { return gGuardIn.x[std::size_t(i)]; }
inline f64 GuardY(i32 i) { return gGuardIn.y[std::size_t(i)]; }

// Squared distance from p to the segment a-b, and the foot's parameter.
inline f64 GuardPointSegment2(f64 px, f64 py, f64 ax, f64 ay, f64 bx, f64 by, f64* along = nullptr) {
    const f64 dx = bx - ax, dy = by - ay, wx = px - ax, wy = py - ay;
    const f64 l2 = dx * dx + dy * dy;
    f64 t = l2 > 0.0 ? (wx * dx + wy * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    if (along) *along = t;
    const f64 ex = wx - t * dx, ey = wy - t * dy;
    return ex * ex + ey * ey;
}

inline f64 GuardCross(f64 ax, f64 ay, f64 bx, f64 by) { return ax * by - ay * bx; }

// The cell of a coordinate, kept within -1..n before it becomes an integer.
inline i32 GuardCellIndex(f64 v, f64 origin, f64 cell, i32 n) {
    const f64 c = std::floor((v - origin) / cell);
    return c < -1.0 ? -1 : (c > f64(n) ? n : i32(c));
}

// Squared distance of the segments p-q and a-b, with the point of p-q
// nearest to a-b.
f64 GuardSegmentSegment2(f64 px, f64 py, f64 qx, f64 qy, f64 ax, f64 ay, f64 bx, f64 by, f64* wx = nullptr,
                    f64* wy = nullptr) {
    const f64 o1 = GuardCross(bx - ax, by - ay, px - ax, py - ay), o2 = GuardCross(bx - ax, by - ay, qx - ax, qy - ay);
    const f64 o3 = GuardCross(qx - px, qy - py, ax - px, ay - py), o4 = GuardCross(qx - px, qy - py, bx - px, by - py);
    if (((o1 < 0.0 && o2 > 0.0) || (o1 > 0.0 && o2 < 0.0)) && ((o3 < 0.0 && o4 > 0.0) || (o3 > 0.0 && o4 < 0.0))) {
        if (wx) {
            const f64 t = o1 / (o1 - o2);
            *wx = px + t * (qx - px);
            *wy = py + t * (qy - py);
        }
        return 0.0;
    }
    f64 t = 0.0;
    f64 best = GuardPointSegment2(px, py, ax, ay, bx, by);
    f64 sx = px, sy = py;
    f64 d = GuardPointSegment2(qx, qy, ax, ay, bx, by);
    if (d < best) { best = d; sx = qx; sy = qy; }
    d = GuardPointSegment2(ax, ay, px, py, qx, qy, &t);
    if (d < best) { best = d; sx = px + t * (qx - px); sy = py + t * (qy - py); }
    d = GuardPointSegment2(bx, by, px, py, qx, qy, &t);
    if (d < best) { best = d; sx = px + t * (qx - px); sy = py + t * (qy - py); }
    if (wx) { *wx = sx; *wy = sy; }
    return best;
}

// Rounding of the distances a bound is built from: a little more reach.
inline f64 GuardRoundedUp(f64 reach) { return reach * (1.0 + 1e-12) + 1e-9; }

// Whether the segments first .. first + k - 1 of the ring [a, e) lie within
// the fit of the chord from point first to point first + k (the ring's end
// wraps to its start).
bool GuardFitLine(i32 first, i32 k, i32 a, i32 e, GuardGroup& g) {
    const i32 last = first + k >= e ? first + k - e + a : first + k;
    const f64 ax = GuardX(first), ay = GuardY(first), bx = GuardX(last), by = GuardY(last);
    constexpr f64 tol2 = kGuardFit * kGuardFit;
    f64 worst = 0.0;
    f64 x0 = ax, x1 = ax, y0 = ay, y1 = ay;
    for (i32 v = first + 1; v < first + k; ++v) {
        const f64 x = GuardX(v), y = GuardY(v);
        const f64 d = GuardPointSegment2(x, y, ax, ay, bx, by);
        if (d > tol2) return false;
        worst = std::max(worst, d);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    g.x0 = std::min(x0, bx);
    g.x1 = std::max(x1, bx);
    g.y0 = std::min(y0, by);
    g.y1 = std::max(y1, by);
    g.arc = false;
    g.ax = ax;
    g.ay = ay;
    g.bx = bx;
    g.by = by;
    g.reach = GuardRoundedUp(std::sqrt(worst));
    return true;
}

// Whether those segments lie within the fit of the arc through the points
// first, first + k / 2 and first + k, less than half a turn: every point in
// the arc's angle, every segment between the circle less and plus the fit.
bool GuardFitArc(i32 first, i32 k, i32 a, i32 e, GuardGroup& g) {
    const i32 mid = first + k / 2, last = first + k >= e ? first + k - e + a : first + k;
    const f64 ax = GuardX(first), ay = GuardY(first);
    const f64 mx = GuardX(mid) - ax, my = GuardY(mid) - ay, bx = GuardX(last) - ax, by = GuardY(last) - ay;
    const f64 det = 2.0 * GuardCross(mx, my, bx, by);
    const f64 mm = mx * mx + my * my, bb = bx * bx + by * by;
    if (det == 0.0) return false;
    const f64 ox = (mm * by - my * bb) / det, oy = (mx * bb - bx * mm) / det;
    const f64 radius = std::sqrt(ox * ox + oy * oy);
    if (!std::isfinite(radius) || radius > 1.0e5 || radius < 4.0 * kGuardFit) return false;
    const f64 cx = ax + ox, cy = ay + oy;
    f64 u0x = -ox, u0y = -oy, u1x = GuardX(last) - cx, u1y = GuardY(last) - cy;
    const f64 umx = GuardX(mid) - cx, umy = GuardY(mid) - cy;
    if (GuardCross(u0x, u0y, umx, umy) < 0.0) {
        std::swap(u0x, u1x);
        std::swap(u0y, u1y);
    }
    if (!(GuardCross(u0x, u0y, umx, umy) > 0.0 && GuardCross(umx, umy, u1x, u1y) > 0.0 &&
          GuardCross(u0x, u0y, u1x, u1y) > 0.0))
        return false;
    const f64 hi = radius + kGuardFit, lo = radius - kGuardFit;
    const f64 hi2 = hi * hi, lo2 = lo * lo;
    // A segment's points lie no nearer the centre than the squared distance
    // of its nearer end less a quarter of its squared length.
    f64 most2 = 0.0, least2 = 1e300;
    f64 prevX = ax, prevY = ay, prev2 = ox * ox + oy * oy;
    f64 x0 = ax, x1 = ax, y0 = ay, y1 = ay;
    for (i32 v = first + 1; v <= first + k; ++v) {
        const i32 p = v >= e ? v - e + a : v;
        const f64 x = GuardX(p), y = GuardY(p);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        const f64 wx = x - cx, wy = y - cy;
        if (v < first + k && (GuardCross(u0x, u0y, wx, wy) < 0.0 || GuardCross(wx, wy, u1x, u1y) < 0.0)) return false;
        const f64 w2 = wx * wx + wy * wy;
        const f64 sx = x - prevX, sy = y - prevY;
        const f64 s2 = std::min(prev2, w2) - 0.25 * (sx * sx + sy * sy);
        if (w2 > hi2 || s2 < lo2) return false;
        most2 = std::max(most2, w2);
        least2 = std::min(least2, s2);
        prevX = x;
        prevY = y;
        prev2 = w2;
    }
    g.x0 = x0;
    g.x1 = x1;
    g.y0 = y0;
    g.y1 = y1;
    g.arc = true;
    g.ax = ax;
    g.ay = ay;
    g.bx = GuardX(last);
    g.by = GuardY(last);
    g.cx = cx;
    g.cy = cy;
    g.radius = radius;
    g.ux0 = u0x;
    g.uy0 = u0y;
    g.ux1 = u1x;
    g.uy1 = u1y;
    g.reach = GuardRoundedUp(std::max({std::sqrt(most2) - radius, radius - std::sqrt(least2), 0.0}));
    return true;
}

// A lower bound of the distance from the segment p-q (of squared length
// l2) to every segment of the group; where the bound clears the limit
// without them, the quick tests of the arc's group spare the exact ones
// (unless the arc's own angle is asked for: a segment beside the circle
// but beyond the arc's ends lies farther from it than from the circle).
inline f64 GuardGroupBound(const GuardGroup& g, f64 px, f64 py, f64 qx, f64 qy, f64 l2, bool quick = true) {
    if (!g.arc) return std::sqrt(GuardSegmentSegment2(px, py, qx, qy, g.ax, g.ay, g.bx, g.by)) - g.reach;
    const f64 pwx = px - g.cx, pwy = py - g.cy, qwx = qx - g.cx, qwy = qy - g.cy;
    const f64 p2 = pwx * pwx + pwy * pwy, q2 = qwx * qwx + qwy * qwy;
    // Quick: the segment's points lie no nearer the centre than its nearer
    // end less a quarter of its squared length, no farther than its ends.
    const f64 lower2 = std::min(p2, q2) - 0.25 * l2;
    if (quick && lower2 > g.clearOut2) return std::sqrt(lower2) - g.radius - g.reach;
    const f64 upper2 = std::max(p2, q2);
    if (quick && upper2 < g.clearIn2) return g.radius - std::sqrt(upper2) - g.reach;
    // From the whole circle: the segment wholly outside or wholly inside it.
    f64 b = 0.0;
    const f64 nearest = std::sqrt(GuardPointSegment2(g.cx, g.cy, px, py, qx, qy));
    if (nearest >= g.radius) {
        b = nearest - g.radius;
    } else {
        const f64 farthest = std::sqrt(std::max(pwx * pwx + pwy * pwy, qwx * qwx + qwy * qwy));
        if (farthest <= g.radius) b = g.radius - farthest;
    }
    // A segment wholly beyond one side of the arc's angle has one of the
    // arc's ends for its nearest point.
    if ((GuardCross(g.ux0, g.uy0, pwx, pwy) < 0.0 && GuardCross(g.ux0, g.uy0, qwx, qwy) < 0.0) ||
        (GuardCross(pwx, pwy, g.ux1, g.uy1) < 0.0 && GuardCross(qwx, qwy, g.ux1, g.uy1) < 0.0)) {
        const f64 ends = std::min(GuardPointSegment2(g.ax, g.ay, px, py, qx, qy), GuardPointSegment2(g.bx, g.by, px, py, qx, qy));
        b = std::max(b, std::sqrt(ends));
    }
    return b - g.reach;
}

// The groups of every contour: from each segment on, the longest run (up to
// kGuardMostInGroup) that fits a line or an arc, found by doubling; short
// segments that fit neither by fours under their chord; others alone.
void GuardFitGroups(std::vector<GuardGroup>& out, f64 shortLength) {
    out.clear();
    const i32 rings = i32(gGuardIn.number.size());
    const f64 short2 = shortLength * shortLength;
    auto segmentLength2 = [](i32 i) {
        const i32 j = GuardNext(i);
        const f64 dx = GuardX(j) - GuardX(i), dy = GuardY(j) - GuardY(i);
        return dx * dx + dy * dy;
    };
    for (i32 ring = 0; ring < rings; ++ring) {
        const i32 a = gGuardIn.start[std::size_t(ring)], e = gGuardIn.start[std::size_t(ring) + 1];
        i32 f = a, hint = 0;
        while (f < e) {
            const i32 left = e - f;
            const i32 most = std::min(left, kGuardMostInGroup);
            GuardGroup g, fit;
            i32 got = 0;
            auto fits = [&](i32 k) { return GuardFitLine(f, k, a, e, fit) || GuardFitArc(f, k, a, e, fit); };
            // A smooth contour's runs come alike: the last run's length first.
            i32 k = 2;
            if (hint >= 4 && fits(std::min(hint, most))) {
                g = fit;
                got = std::min(hint, most);
                k = 2 * got;
            }
            for (; k <= most; k *= 2) {
                if (!fits(k)) break;
                g = fit;
                got = k;
            }
            if (got >= 2) {
                // The rest up to the most, or half the way to the failing run.
                const i32 hi = std::min(most, 2 * got);
                if (hi < 2 * got && hi > got && fits(hi)) {
                    g = fit;
                    got = hi;
                } else if (const i32 k = got + (hi - got) / 2; k > got && fits(k)) {
                    g = fit;
                    got = k;
                }
            } else {
                got = 1;
                while (got < 4 && got < left && segmentLength2(f + got - 1) < short2 && segmentLength2(f + got) < short2) ++got;
                const i32 last = f + got >= e ? f + got - e + a : f + got;
                g.arc = false;
                g.ax = GuardX(f);
                g.ay = GuardY(f);
                g.bx = GuardX(last);
                g.by = GuardY(last);
                f64 reach2 = 0.0;
                for (i32 v = f + 1; v < f + got; ++v)
                    reach2 = std::max(reach2, GuardPointSegment2(GuardX(v), GuardY(v), g.ax, g.ay, g.bx, g.by));
                g.reach = GuardRoundedUp(std::sqrt(reach2));
                // The box (a fitted group has its box from the fit).
                g.x0 = g.x1 = GuardX(f);
                g.y0 = g.y1 = GuardY(f);
                for (i32 v = f + 1; v <= f + got; ++v) {
                    const i32 p = v >= e ? v - e + a : v;
                    g.x0 = std::min(g.x0, GuardX(p));
                    g.x1 = std::max(g.x1, GuardX(p));
                    g.y0 = std::min(g.y0, GuardY(p));
                    g.y1 = std::max(g.y1, GuardY(p));
                }
            }
            g.first = f;
            g.count = got;
            g.ring = ring;
            out.push_back(g);
            f += got;
            hint = got;
        }
    }
}

void BuildGuardSearch(GuardSearch& s, f64 reachOut) {
    s.builtLimit = reachOut;
    s.builtGeneration = gGuardIn.generation;
    GuardFitGroups(s.groups, kGuardShortShare * reachOut);
    // The convex runs are found contour by contour where the other half
    // walks one; none yet.
    const i32 rings = i32(gGuardIn.number.size());
    // Set contour by contour as their runs are found.
    s.runOf.resize(gGuardIn.x.size());
    s.ringRuns.assign(std::size_t(rings), 0);
    s.runCount = 0;
    s.ringGroups.assign(std::size_t(rings) + 1, i32(s.groups.size()));
    for (i32 gi = i32(s.groups.size()) - 1; gi >= 0; --gi) s.ringGroups[std::size_t(s.groups[std::size_t(gi)].ring)] = gi;
    for (i32 ring = rings - 1; ring >= 0; --ring)
        s.ringGroups[std::size_t(ring)] = std::min(s.ringGroups[std::size_t(ring)], s.ringGroups[std::size_t(ring) + 1]);
    for (GuardGroup& g : s.groups) {
        if (!g.arc) continue;
        const f64 out = g.radius + g.reach + reachOut, in = g.radius - g.reach - reachOut;
        g.clearOut2 = out * out;
        g.clearIn2 = in > 0.0 ? in * in : -1.0;
    }
    s.cellStart.clear();
    s.cellGroups.clear();
    s.nx = s.ny = 0;
    if (s.groups.empty()) return;
    f64 x0 = s.groups[0].x0, x1 = s.groups[0].x1, y0 = s.groups[0].y0, y1 = s.groups[0].y1;
    for (const GuardGroup& g : s.groups) {
        x0 = std::min(x0, g.x0);
        x1 = std::max(x1, g.x1);
        y0 = std::min(y0, g.y0);
        y1 = std::max(y1, g.y1);
    }
    x0 -= reachOut;
    y0 -= reachOut;
    x1 += reachOut;
    y1 += reachOut;
    const f64 w = x1 - x0, h = y1 - y0;
    // Cells about the size of the distance tested, at most 4096 a side and
    // no more than a few for every point of the contours.
    const f64 most = std::max(1024.0, 4.0 * f64(gGuardIn.x.size()));
    const f64 cell = std::max({reachOut, std::sqrt(w * h / most), w / 4096.0, h / 4096.0, 1e-6});
    s.gx = x0;
    s.gy = y0;
    s.cell = cell;
    s.nx = std::max(1, std::min(4098, i32(w / cell) + 2));
    s.ny = std::max(1, std::min(4098, i32(h / cell) + 2));
    std::vector<std::pair<i32, i32>>& pairs = s.pairs;
    std::vector<i32>& cells = s.cellsOfGroup;
    pairs.clear();
    auto cellX = [&](f64 x) { return std::clamp(i32(std::floor((x - s.gx) / s.cell)), 0, s.nx - 1); };
    auto cellY = [&](f64 y) { return std::clamp(i32(std::floor((y - s.gy) / s.cell)), 0, s.ny - 1); };
    const f64 slack = 1e-9 * (std::fabs(x0) + std::fabs(y0) + w + h);
    for (i32 gi = 0; gi < i32(s.groups.size()); ++gi) {
        const GuardGroup& g = s.groups[std::size_t(gi)];
        const i32 c0 = cellX(g.x0 - slack), c1 = cellX(g.x1 + slack);
        const i32 r0 = cellY(g.y0 - slack), r1 = cellY(g.y1 + slack);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 2 * g.count + 8) {
            // Few cells: the whole box.
            for (i32 row = r0; row <= r1; ++row)
                for (i32 c = c0; c <= c1; ++c) pairs.push_back({row * s.nx + c, gi});
            continue;
        }
        // The cells its segments pass through, column by column.
        cells.clear();
        for (i32 i = g.first; i < g.first + g.count; ++i) {
            const i32 j = GuardNext(i);
            const f64 ax = GuardX(i), ay = GuardY(i), bx = GuardX(j), by = GuardY(j);
            const f64 lx = std::min(ax, bx), hx = std::max(ax, bx);
            const i32 k0 = cellX(lx - slack), k1 = cellX(hx + slack);
            for (i32 c = k0; c <= k1; ++c) {
                // The segment's y range within the column.
                f64 ya = ay, yb = by;
                if (bx != ax) {
                    const f64 ux0 = std::max(lx, s.gx + c * s.cell), ux1 = std::min(hx, s.gx + (c + 1) * s.cell);
                    const f64 ta = std::clamp((ux0 - ax) / (bx - ax), 0.0, 1.0), tb = std::clamp((ux1 - ax) / (bx - ax), 0.0, 1.0);
                    ya = ay + ta * (by - ay);
                    yb = ay + tb * (by - ay);
                }
                const i32 q0 = cellY(std::min(ya, yb) - slack), q1 = cellY(std::max(ya, yb) + slack);
                for (i32 row = q0; row <= q1; ++row) {
                    const i32 at = row * s.nx + c;
                    if (cells.empty() || cells.back() != at) cells.push_back(at);
                }
            }
        }
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (i32 at : cells) pairs.push_back({at, gi});
    }
    // The groups of every cell one after the other.
    s.cellStart.assign(std::size_t(s.nx) * std::size_t(s.ny) + 1, 0);
    for (const auto& p : pairs) ++s.cellStart[std::size_t(p.first) + 1];
    for (std::size_t i = 1; i < s.cellStart.size(); ++i) s.cellStart[i] += s.cellStart[i - 1];
    s.cellGroups.resize(pairs.size());
    for (const auto& p : pairs) s.cellGroups[std::size_t(s.cellStart[std::size_t(p.first)]++)] = p.second;
    // Filling moved every start to the next cell's: put them back.
    for (std::size_t i = s.cellStart.size() - 1; i > 0; --i) s.cellStart[i] = s.cellStart[i - 1];
    s.cellStart[0] = 0;
    s.stamp.assign(s.groups.size(), 0);
    s.query = 0;
}

// A fresh stamp for a search, so that each group is met once in it.
void GuardNewQuery(GuardSearch& s) {
    if (++s.query == 0) {
        std::fill(s.stamp.begin(), s.stamp.end(), 0u);
        s.query = 1;
    }
}

// visit(group) once for every group listed in the cells the box touches;
// true as soon as a visit answers true.
template <class Visit>
bool GuardVisitBox(GuardSearch& s, f64 x0, f64 y0, f64 x1, f64 y1, Visit visit) {
    const i32 c0 = std::max(0, GuardCellIndex(x0, s.gx, s.cell, s.nx));
    const i32 c1 = std::min(s.nx - 1, GuardCellIndex(x1, s.gx, s.cell, s.nx));
    const i32 r0 = std::max(0, GuardCellIndex(y0, s.gy, s.cell, s.ny));
    const i32 r1 = std::min(s.ny - 1, GuardCellIndex(y1, s.gy, s.cell, s.ny));
    GuardNewQuery(s);
    for (i32 row = r0; row <= r1; ++row)
        for (i32 col = c0; col <= c1; ++col) {
            const i32 cell = row * s.nx + col;
            for (i32 q = s.cellStart[std::size_t(cell)]; q < s.cellStart[std::size_t(cell) + 1]; ++q) {
                const i32 gi = s.cellGroups[std::size_t(q)];
                if (s.stamp[std::size_t(gi)] == s.query) continue;
                s.stamp[std::size_t(gi)] = s.query;
                if (visit(gi)) return true;
            }
        }
    return false;
}

// The near groups of a box round (x0, y0)-(x1, y1), each with the walk's
// length up to which it is known to keep clear (none yet).
void GuardGatherNear(GuardSearch& s, f64 x0, f64 y0, f64 x1, f64 y1) {
    s.nearGroups.clear();
    GuardVisitBox(s, x0, y0, x1, y1, [&](i32 gi) {
        const GuardGroup& g = s.groups[std::size_t(gi)];
        if (!(g.x1 < x0 || g.x0 > x1 || g.y1 < y0 || g.y0 > y1)) s.nearGroups.push_back({gi, -1.0});
        return false;
    });
}

// The segment of the contours nearest to (px, py): its first point and the
// squared distance; -1 when there are no contours. The groups of each ring
// of cells are measured nearest bound first; a group whose bound lies
// beyond the nearest distance found so far (by more than its rounding) has
// no segment nearer, and is passed over.
i32 GuardNearestSegment(GuardSearch& s, f64 px, f64 py, f64& best2) {
    best2 = 1e300;
    i32 best = -1;
    if (s.groups.empty()) return -1;
    GuardNewQuery(s);
    const i32 cx = GuardCellIndex(px, s.gx, s.cell, s.nx), cy = GuardCellIndex(py, s.gy, s.cell, s.ny);
    f64 bestDistance = 1e300;
    auto beyond = [&](const GuardGroup& g) {
        return best >= 0 && GuardGroupBound(g, px, py, px, py, 0.0) > bestDistance * (1.0 + 1e-12) + 1e-12;
    };
    // Outside the grid the rings round the point's cell do not bound the
    // distance: every group is measured.
    if (cx < 0 || cy < 0 || cx >= s.nx || cy >= s.ny) {
        for (const GuardGroup& g : s.groups) {
            if (beyond(g)) continue;
            for (i32 i = g.first; i < g.first + g.count; ++i) {
                const i32 j = GuardNext(i);
                const f64 d = GuardPointSegment2(px, py, gGuardIn.x[std::size_t(i)], gGuardIn.y[std::size_t(i)],
                                            gGuardIn.x[std::size_t(j)], gGuardIn.y[std::size_t(j)]);
                if (d < best2) {
                    best2 = d;
                    best = i;
                }
            }
            bestDistance = std::sqrt(best2);
        }
        return best;
    }
    std::vector<std::pair<f64, i32>>& ranked = s.ranked;
    ranked.clear();
    const i32 reachCells = s.nx + s.ny + 2;
    for (i32 k = 0; k <= reachCells; ++k) {
        for (i32 r = cy - k; r <= cy + k; ++r) {
            if (r < 0 || r >= s.ny) continue;
            const bool edgeRow = r == cy - k || r == cy + k;
            for (i32 c = cx - k; c <= cx + k; c += (edgeRow ? 1 : 2 * std::max(k, 1))) {
                if (c < 0 || c >= s.nx) continue;
                const i32 cell = r * s.nx + c;
                for (i32 q = s.cellStart[std::size_t(cell)]; q < s.cellStart[std::size_t(cell) + 1]; ++q) {
                    const i32 gi = s.cellGroups[std::size_t(q)];
                    if (s.stamp[std::size_t(gi)] == s.query) continue;
                    s.stamp[std::size_t(gi)] = s.query;
                    const f64 bound = GuardGroupBound(s.groups[std::size_t(gi)], px, py, px, py, 0.0);
                    ranked.push_back({std::isnan(bound) ? -1.0 : bound, gi});
                }
            }
        }
        std::sort(ranked.begin(), ranked.end());
        for (const auto& [bound, gi] : ranked) {
            if (best >= 0 && bound > bestDistance * (1.0 + 1e-12) + 1e-12) break;
            const GuardGroup& g = s.groups[std::size_t(gi)];
            // An arc's bound with its own angle (its ends where the point
            // lies beyond them) is a lower bound too: past the nearest found,
            // none of its segments could take the lead, so passing it over
            // leaves the order of the others and the answer as they were.
            if (best >= 0 && g.arc && GuardGroupBound(g, px, py, px, py, 0.0, false) > bestDistance * (1.0 + 1e-12) + 1e-12)
                continue;
            const i32 ringStart = gGuardIn.start[std::size_t(g.ring)], ringEnd = gGuardIn.start[std::size_t(g.ring) + 1];
            for (i32 i = g.first; i < g.first + g.count; ++i) {
                const i32 j = i + 1 == ringEnd ? ringStart : i + 1;
                const f64 d = GuardPointSegment2(px, py, gGuardIn.x[std::size_t(i)], gGuardIn.y[std::size_t(i)],
                                                 gGuardIn.x[std::size_t(j)], gGuardIn.y[std::size_t(j)]);
                if (d < best2) {
                    best2 = d;
                    best = i;
                }
            }
            bestDistance = std::sqrt(best2);
        }
        ranked.clear();
        // Cells beyond this ring lie at least k cells away.
        if (best >= 0 && std::sqrt(best2) <= f64(k) * s.cell) break;
    }
    return best;
}

// Whether (px, py) lies to the left of the contour at its nearest segment i
// (at a vertex: inside the corner's wedge when the contour turns left there,
// outside the opposite wedge when it turns right).
bool GuardLeftOfContour(i32 i, f64 px, f64 py) {
    const i32 j = GuardNext(i);
    f64 t = 0.0;
    GuardPointSegment2(px, py, gGuardIn.x[std::size_t(i)], gGuardIn.y[std::size_t(i)], gGuardIn.x[std::size_t(j)], gGuardIn.y[std::size_t(j)], &t);
    auto at = [](i32 k) { return std::pair<f64, f64>{gGuardIn.x[std::size_t(k)], gGuardIn.y[std::size_t(k)]}; };
    if (t > 0.0 && t < 1.0) {
        const auto [ax, ay] = at(i);
        const auto [bx, by] = at(j);
        return GuardCross(bx - ax, by - ay, px - ax, py - ay) > 0.0;
    }
    const i32 v = t <= 0.0 ? i : j;
    const i32 before = GuardPrev(v), after = GuardNext(v);
    const auto [vx, vy] = at(v);
    const auto [ux, uy] = at(before);
    const auto [wx, wy] = at(after);
    const f64 inX = vx - ux, inY = vy - uy, outX = wx - vx, outY = wy - vy;
    const bool leftIn = GuardCross(inX, inY, px - vx, py - vy) > 0.0;
    const bool leftOut = GuardCross(outX, outY, px - vx, py - vy) > 0.0;
    return GuardCross(inX, inY, outX, outY) > 0.0 ? (leftIn && leftOut) : (leftIn || leftOut);
}

TGuardVerdict GuardFault(i32 ring, f64 x, f64 y, f64 distance, bool wrongSide) {
    TGuardVerdict v;
    v.ok = false;
    v.wrongSide = wrongSide;
    v.contour = gGuardIn.number[std::size_t(ring)];
    v.x = x;
    v.y = y;
    v.distance = distance;
    return v;
}

GuardSearch gGuardSearch;

// How many path segments an arc group's quick bound is run ahead.
constexpr i32 kGuardAhead = 32;

// The last record of the path (from record k on, whose point is (px, py))
// up to which the arc group g keeps clear of the limit by its quick bound
// alone, each segment of k's chain taken by itself: wholly outside the
// circle of radius radius + reach + limit round the arc's centre (no
// point of the segment nearer to it than the nearer end less a quarter of
// the segment's squared length) or wholly inside that of radius radius -
// reach - limit. With the path at the limit within a thousandth, no bound
// taken at one segment holds for the next; this takes the arc the path
// faces over many segments at once.
i32 GuardArcClearAhead(const GuardGroup& g, const TVectorRecord* path, i32 k, i32 count, f64 px, f64 py) {
    f64 p2 = (px - g.cx) * (px - g.cx) + (py - g.cy) * (py - g.cy);
    i32 through = k;
    for (i32 m = k + 1, steps = 0; m < count && steps < kGuardAhead; ++m) {
        const u8 kind = path[m].kind;
        if (kind != 10 && kind != 11 && kind != 12) continue;
        if (kind == 11) break;
        const f64 qx = f64(f32(path[m].x)), qy = f64(f32(path[m].y));
        if (!std::isfinite(qx) || !std::isfinite(qy)) break;
        const f64 q2 = (qx - g.cx) * (qx - g.cx) + (qy - g.cy) * (qy - g.cy);
        const f64 l2 = (qx - px) * (qx - px) + (qy - py) * (qy - py);
        if (!(std::min(p2, q2) - 0.25 * l2 > g.clearOut2 || std::max(p2, q2) < g.clearIn2)) break;
        through = m;
        px = qx;
        py = qy;
        p2 = q2;
        ++steps;
    }
    return through;
}

// The records of the last path the first half held, the distance and the
// kept run it was held at: the second half on the same path may rely on it.
struct GuardHeldPath {
    bool valid = false;
    f64 limit = 0.0;
    u32 generation = 0;
    bool copied = false;  // records holds the path (else it was held within one check of both halves)
    i32 count = 0;
    std::vector<TVectorRecord> records;
    std::vector<i32> nearest;  // the contour segment nearest to every chain's first point
};
GuardHeldPath gGuardHeld;

}  // namespace

void KeepCorrectionInput(const TVectorRecord* records, i32 count, u8 side, f32 roundAngle) {
    gGuardIn.valid = true;
    ++gGuardIn.generation;
    gGuardIn.refusal = 0;
    gGuardIn.side = side;
    gGuardIn.roundAngle = roundAngle;
    gGuardIn.x.clear();
    gGuardIn.y.clear();
    gGuardIn.start.clear();
    gGuardIn.number.clear();
    gGuardIn.ringOf.clear();
    i32 fileContour = 0;
    i32 open = -1;  // first point of the contour in hand
    auto finish = [&]() {
        if (open < 0) return;
        i32 end = i32(gGuardIn.x.size());
        // The closing point repeats the first.
        if (end - open > 1 && gGuardIn.x[std::size_t(end) - 1] == gGuardIn.x[std::size_t(open)] &&
            gGuardIn.y[std::size_t(end) - 1] == gGuardIn.y[std::size_t(open)]) {
            gGuardIn.x.pop_back();
            gGuardIn.y.pop_back();
            --end;
        }
        f64 x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (i32 i = open; i < end; ++i) {
            x0 = std::min(x0, gGuardIn.x[std::size_t(i)]);
            x1 = std::max(x1, gGuardIn.x[std::size_t(i)]);
            y0 = std::min(y0, gGuardIn.y[std::size_t(i)]);
            y1 = std::max(y1, gGuardIn.y[std::size_t(i)]);
        }
        if (end - open < 2 || (x1 - x0 < kGuardSpeck && y1 - y0 < kGuardSpeck)) {
            gGuardIn.x.resize(std::size_t(open));
            gGuardIn.y.resize(std::size_t(open));
        } else {
            gGuardIn.start.push_back(open);
            gGuardIn.number.push_back(fileContour);
        }
        open = -1;
    };
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        const u8 kind = r.kind;
        // The core takes kinds 10 and 11 only.
        if (kind != 10 && kind != 11) continue;
        const f64 x = f64(f32(r.x)), y = f64(f32(r.y));
        if (kind == 11 || open < 0) {
            finish();
            ++fileContour;
            open = i32(gGuardIn.x.size());
        } else if (gGuardIn.x.back() == x && gGuardIn.y.back() == y) {
            continue;
        }
        gGuardIn.x.push_back(x);
        gGuardIn.y.push_back(y);
    }
    finish();
    gGuardIn.start.push_back(i32(gGuardIn.x.size()));
    gGuardIn.ringOf.assign(gGuardIn.x.size(), 0);
    for (std::size_t k = 0; k + 1 < gGuardIn.start.size(); ++k)
        std::fill(gGuardIn.ringOf.begin() + gGuardIn.start[k], gGuardIn.ringOf.begin() + gGuardIn.start[k + 1], i32(k));
}

f64 GuardDistance(f32 r) {
    const f64 rr = f64(r);
    return rr > 0.002 ? rr - 0.001 : rr / 2.0;
}

namespace {

// The first half. A copy of the records is kept for a later call of the
// other half to compare with; a check of both halves in one call needs none.
TGuardVerdict GuardNearSide(const TVectorRecord* path, i32 count, f32 r, bool keepRecords) {
    TGuardVerdict ok;
    if (!gGuardIn.valid || gGuardIn.number.empty()) return ok;
    const f64 limit = GuardDistance(r);
    if (!(limit > 0.0) || !std::isfinite(limit)) return ok;
    const f64 limit2 = limit * limit;
    GuardSearch& s = gGuardSearch;
    BuildGuardSearch(s, limit);
    GuardHeldPath& held = gGuardHeld;
    held.valid = false;
    // The distance of every segment of the path (a move-to as a segment of
    // no length). The groups near a stretch of the path are gathered once
    // for a box round it; each keeps the path length up to which a lower
    // bound of its distance still clears the limit (a point that has come
    // s along the path lies at most s from where the bound was taken), so
    // only the groups nearest the path are measured again at each segment.
    // A group's own bound (its chord or arc) spares measuring its segments
    // wherever the path keeps clear of the limit by more than its reach.
    std::vector<GuardSearch::Near>& nearGroups = s.nearGroups;
    nearGroups.clear();
    f64 bx0 = 1.0, by0 = 1.0, bx1 = -1.0, by1 = -1.0;  // the gathering box (none yet)
    const f64 margin = 0.5 * limit;
    f64 px = 0.0, py = 0.0, travelled = 0.0;
    // The way along and the record up to which no gathered group is due.
    f64 quietUntil = -1.0;
    i32 quietThrough = -1;
    bool have = false;
    std::vector<i32>& chains = s.chains;  // the first record of every chain
    chains.clear();
    s.through.assign(s.groups.size(), -1);
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& rec = path[k];
        const u8 kind = rec.kind;
        if (kind != 10 && kind != 11 && kind != 12) continue;
        const f64 qx = f64(f32(rec.x)), qy = f64(f32(rec.y));
        // A point that is no number lies nowhere: no path.
        if (!std::isfinite(qx) || !std::isfinite(qy)) return GuardFault(0, 0.0, 0.0, 0.0, false);
        f64 l2 = have ? (qx - px) * (qx - px) + (qy - py) * (qy - py) : 0.0;
        // The way along, measured across and along the axes: never less
        // than the way itself, so the bounds' clearances stay sound.
        if (have) travelled += std::fabs(qx - px) + std::fabs(qy - py);
        if (kind == 11 || !have) {
            px = qx;
            py = qy;
            l2 = 0.0;
            have = true;
            chains.push_back(k);
        }
        const f64 lx = std::min(px, qx) - limit, hx = std::max(px, qx) + limit;
        const f64 ly = std::min(py, qy) - limit, hy = std::max(py, qy) + limit;
        if (lx < bx0 || hx > bx1 || ly < by0 || hy > by1) {
            bx0 = lx - margin;
            bx1 = hx + margin;
            by0 = ly - margin;
            by1 = hy + margin;
            GuardGatherNear(s, bx0, by0, bx1, by1);
            quietUntil = -1.0;
        }
        // Every gathered group clear by its clearance or its run ahead.
        if (travelled <= quietUntil && k <= quietThrough) {
            px = qx;
            py = qy;
            continue;
        }
        quietUntil = 1e300;
        quietThrough = count;
        for (GuardSearch::Near& n : nearGroups) {
            i32& through = s.through[std::size_t(n.group)];
            if (through >= k) {
                quietThrough = std::min(quietThrough, through);
                continue;
            }
            if (n.until >= travelled) {
                quietUntil = std::min(quietUntil, n.until);
                continue;
            }
            const GuardGroup& g = s.groups[std::size_t(n.group)];
            f64 bound = GuardGroupBound(g, px, py, qx, qy, l2);
            // An arc the path passes beside rather than faces: its ends
            // keep it clear for longer than its circle does.
            const bool close = g.arc && bound >= limit && bound - limit < 0.25 * limit;
            if (close) bound = std::max(bound, GuardGroupBound(g, px, py, qx, qy, l2, false));
            if (bound >= limit) {
                n.until = travelled + (bound - limit);
                if (close && bound - limit < 0.25 * limit) through = GuardArcClearAhead(g, path, k, count, qx, qy);
                if (through > k) quietThrough = std::min(quietThrough, through);
                else quietUntil = std::min(quietUntil, n.until);
                continue;
            }
            f64 least = 1e300;
            for (i32 i = g.first; i < g.first + g.count; ++i) {
                const i32 j = GuardNext(i);
                f64 wx = 0.0, wy = 0.0;
                const f64 d2 = GuardSegmentSegment2(px, py, qx, qy, GuardX(i), GuardY(i), GuardX(j), GuardY(j), &wx, &wy);
                if (d2 < limit2) return GuardFault(g.ring, wx, wy, std::sqrt(d2), false);
                least = std::min(least, d2);
            }
            n.until = travelled + (std::sqrt(least) - limit);
            quietUntil = std::min(quietUntil, n.until);
        }
        px = qx;
        py = qy;
    }
    // Every chain on the side asked for: a chain clear of the contours by
    // the distance lies wholly on one side of each, so one point tells.
    held.nearest.clear();
    for (i32 k : chains) {
        const f64 x = f64(f32(path[k].x)), y = f64(f32(path[k].y));
        f64 d2 = 0.0;
        const i32 i = GuardNearestSegment(s, x, y, d2);
        if (i < 0) break;
        held.nearest.push_back(i);
        const bool left = GuardLeftOfContour(i, x, y);
        if (left != (gGuardIn.side == 0)) return GuardFault(gGuardIn.ringOf[std::size_t(i)], x, y, std::sqrt(d2), true);
    }
    held.valid = true;
    held.limit = limit;
    held.generation = gGuardIn.generation;
    held.count = std::max(count, 0);
    held.copied = keepRecords;
    if (keepRecords) held.records.assign(path, path + held.count);
    else held.records.clear();
    return ok;
}

}  // namespace

TGuardVerdict CheckCorrectedPath(const TVectorRecord* path, i32 count, f32 r) { return GuardNearSide(path, count, r, true); }

// --- the other half of the band: nothing too far, nothing left out ----------

namespace {

// How much nearer than r a contour must come to a sample of the exact
// offset before the sample counts as cut off: more than a group's fit, so
// that a sample's own group passes on its bound.
constexpr f64 kGuardTrimSlack = 0.0005;
// The most samples per contour length: a stretch of a hundredth of a
// contour left out has a sample in it.
constexpr f64 kGuardSamplesPerLength = 100.0;
// The least spacing of samples, and the deepest split of a path segment
// whose ends lie near different contour segments.
constexpr f64 kGuardLeastSpacing = 0.002;
constexpr i32 kGuardDeepestSplit = 40;
// How far the core's rounded corners may stray from the true arc round the
// corner: a fan of radius 0.001 whose centre lies up to 0.0017 from the
// vertex, so its offset is centred there.
constexpr f64 kGuardFanStray = 0.0027;
// The least share of the exact offset's length a path may have.
constexpr f64 kGuardLeastLengthShare = 0.99;

inline f64 GuardSegment2(i32 i, f64 x, f64 y) {
    const i32 j = GuardNext(i);
    return GuardPointSegment2(x, y, GuardX(i), GuardY(i), GuardX(j), GuardY(j));
}

// A contour segment within the farthest distance of (x, y): the hint, its
// neighbours, else the nearest one. -1 (and the distance in d2) when even
// the nearest lies farther.
i32 GuardWitness(GuardSearch& s, i32 hint, f64 x, f64 y, f64 far2, f64& d2) {
    if (hint >= 0) {
        d2 = GuardSegment2(hint, x, y);
        if (d2 <= far2) return hint;
        for (const i32 w : {GuardNext(hint), GuardPrev(hint)}) {
            d2 = GuardSegment2(w, x, y);
            if (d2 <= far2) return w;
        }
    }
    const i32 w = GuardNearestSegment(s, x, y, d2);
    return d2 <= far2 ? w : -1;
}

// Whether the path segment p-q keeps within the farthest distance all along.
// The distance to one contour segment is convex along a line, so both ends
// within reach of one segment hold the whole span; else the span is split
// at its middle, whose nearest segment must be within reach itself. A
// span whose ends' distances and half length stay within reach holds too
// (the distance changes no faster than the point moves).
bool GuardSpanNear(GuardSearch& s, f64 px, f64 py, i32 wp, f64 qx, f64 qy, i32 wq, f64 far, i32 depth, f64& fx,
                   f64& fy, i32& fw) {
    const f64 far2 = far * far;
    const f64 dq2 = GuardSegment2(wq, px, py), dp2 = GuardSegment2(wp, qx, qy);
    if (dq2 <= far2 || dp2 <= far2) return true;
    const f64 len = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
    const f64 ends = std::sqrt(GuardSegment2(wp, px, py)) + std::sqrt(GuardSegment2(wq, qx, qy));
    if ((ends + len) / 2.0 <= far || depth >= kGuardDeepestSplit) return true;
    const f64 mx = (px + qx) / 2.0, my = (py + qy) / 2.0;
    f64 d2 = 0.0;
    const i32 wm = GuardNearestSegment(s, mx, my, d2);
    if (wm < 0) return true;
    if (d2 > far2) {
        fx = mx;
        fy = my;
        fw = wm;
        return false;
    }
    if (!GuardSpanNear(s, px, py, wp, mx, my, wm, far, depth + 1, fx, fy, fw)) return false;
    return GuardSpanNear(s, mx, my, wm, qx, qy, wq, far, depth + 1, fx, fy, fw);
}

// A sample of the exact offset: where, and the contour it belongs to.
struct GuardSample {
    f64 x, y;
    i32 ring;
    i32 at;  // the contour point whose segment or corner the piece offsets
};

// A piece of the exact offset round one contour: the offset line of a
// segment, or an arc of at most a quarter turn round a vertex (from
// a = v + r n0 to b = v + r n1; its points v + r times the unit vector of
// (1 - t) n0 + t n1). Its length along the walk is the chord's, which is
// never less than the way between any two of its points.
struct GuardPiece {
    f64 ax, ay, bx, by;
    f64 vx, vy;
    f64 length;
    bool arc;
    i32 run = -1;  // the convex run whose groups keep r from it, else -1
    i32 at = 0;    // the contour point of its segment or corner
};

// A stretch of a piece that no contour cuts off: the parameters t0 < t1.
struct GuardUncutPart {
    i32 piece;
    f64 t0, t1;
};

// A chain of the path as the far side found it: its first point, the
// contour every point of it has its witness on (-1 where they differ), the
// first point's witness, and how often it winds round a point inside that
// contour (inside: such a point was found).
struct GuardChainOn {
    i32 first;
    i32 ring;
    i32 witness;
    i32 winding;
    bool inside;
};

// The memory of the walk round the contours, kept from check to check.
struct GuardWalk {
    std::vector<GuardPiece> pieces;
    std::vector<f64> pieceAlong;  // the length along the walk where each piece starts
    std::vector<GuardUncutPart> uncut;
    std::vector<std::pair<f64, f64>> cuts;
    std::vector<f64> events;
    std::vector<i32> candidates;
    std::vector<GuardSample> samples;
    // The sample grid of the coverage test.
    std::vector<i32> cellStart, cellFill, order;
    std::vector<u8> covered;
    // The path's points as the far side reads them (each with whether it
    // starts a chain), a point of the path witnessed by every contour
    // segment (else -1 or a point of an earlier check: a hint), the samples
    // no nearby path segment covered, and
    // the contours whose whole offset a closed chain is known to follow.
    std::vector<f64> px, py;
    std::vector<u8> starts;
    std::vector<i32> pathNear;
    std::vector<GuardSample> rest;
    std::vector<i32> restIndex;
    std::vector<u8> followed;
    std::vector<GuardChainOn> chains;
    std::vector<i32> followers;  // the chain that follows each followed contour, in the order found
    std::vector<u8> chosen;
};
GuardWalk gGuardWalk;

// The length of an arc of radius r over a chord: 2 r asin(chord / 2r),
// by its series where the arc is flat.
inline f64 GuardArcOfChord(f64 chord, f64 r) {
    const f64 x = std::min(1.0, chord / (2.0 * r));
    if (x > 0.1) return 2.0 * r * std::asin(x);
    const f64 x2 = x * x;
    return 2.0 * r * x * (1.0 + x2 * (1.0 / 6.0 + x2 * (3.0 / 40.0 + x2 * (5.0 / 112.0 + x2 * (35.0 / 1152.0)))));
}

inline void GuardPiecePoint(const GuardPiece& p, f64 r, f64 t, f64& x, f64& y) {
    if (!p.arc) {
        x = p.ax + t * (p.bx - p.ax);
        y = p.ay + t * (p.by - p.ay);
        return;
    }
    const f64 ux = (1.0 - t) * (p.ax - p.vx) + t * (p.bx - p.vx), uy = (1.0 - t) * (p.ay - p.vy) + t * (p.by - p.vy);
    const f64 l = std::sqrt(ux * ux + uy * uy);
    x = p.vx + r * ux / l;
    y = p.vy + r * uy / l;
}

// The parameters t in [0, 1] where a + t (b - a) lies nearer than L to the
// segment c-d: the segment's disc-swept band is convex, so they form one
// interval, the hull of the line's entries into the discs round both ends
// and into the strip beside the segment.
bool GuardLineCut(f64 ax, f64 ay, f64 bx, f64 by, f64 cx, f64 cy, f64 dx, f64 dy, f64 L, f64& lo, f64& hi) {
    const f64 ux = bx - ax, uy = by - ay;
    const f64 qa = ux * ux + uy * uy;
    f64 l = 2.0, h = -1.0;
    auto disc = [&](f64 px, f64 py) {
        const f64 wx = ax - px, wy = ay - py;
        const f64 qc = wx * wx + wy * wy - L * L;
        if (!(qa > 0.0)) {
            if (qc < 0.0) {
                l = 0.0;
                h = 1.0;
            }
            return;
        }
        const f64 qb = wx * ux + wy * uy;  // half the linear term
        const f64 d = qb * qb - qa * qc;
        if (!(d > 0.0)) return;
        const f64 sq = std::sqrt(d);
        l = std::min(l, (-qb - sq) / qa);
        h = std::max(h, (-qb + sq) / qa);
    };
    disc(cx, cy);
    disc(dx, dy);
    const f64 ex = dx - cx, ey = dy - cy, el = std::sqrt(ex * ex + ey * ey);
    if (el > 0.0) {
        const f64 tx = ex / el, ty = ey / el;
        f64 t0 = -1e300, t1 = 1e300;
        // along: (a - c) . T + t U . T within [0, el]; across: T x (a - c) + t T x U within (-L, L)
        auto clip = [&](f64 v0, f64 v1, f64 vlo, f64 vhi) {
            if (v1 == 0.0) {
                if (v0 < vlo || v0 > vhi) t1 = -1e300;
                return;
            }
            f64 ta = (vlo - v0) / v1, tb = (vhi - v0) / v1;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        };
        clip((ax - cx) * tx + (ay - cy) * ty, ux * tx + uy * ty, 0.0, el);
        clip(GuardCross(tx, ty, ax - cx, ay - cy), GuardCross(tx, ty, ux, uy), -L, L);
        if (t0 < t1) {
            l = std::min(l, t0);
            h = std::max(h, t1);
        }
    }
    lo = std::max(l, 0.0);
    hi = std::min(h, 1.0);
    return lo < hi;
}

// The parameters of the arc piece p (radius r) nearer than L to the segment
// c-d, as intervals added to cuts: the arc crosses the border of the
// segment's band only where it meets one of the two circles round its ends
// or one of the two lines beside it; between those crossings each stretch is
// in or out as its middle is.
void GuardArcCut(const GuardPiece& p, f64 r, f64 cx, f64 cy, f64 dx, f64 dy, f64 L, std::vector<f64>& events,
                 std::vector<std::pair<f64, f64>>& cuts) {
    const f64 n0x = p.ax - p.vx, n0y = p.ay - p.vy, n1x = p.bx - p.vx, n1y = p.by - p.vy;
    const f64 mx = n0x + n1x, my = n0y + n1y;
    events.clear();
    events.push_back(0.0);
    events.push_back(1.0);
    auto add = [&](f64 x, f64 y) {
        const f64 ux = x - p.vx, uy = y - p.vy;
        if (ux * mx + uy * my <= 0.0) return;
        const f64 c0 = GuardCross(n0x, n0y, ux, uy), c1 = GuardCross(n1x, n1y, ux, uy);
        if (c0 == c1) return;
        const f64 t = c0 / (c0 - c1);
        if (t > 0.0 && t < 1.0) events.push_back(t);
    };
    auto circle = [&](f64 px, f64 py) {
        const f64 ex = px - p.vx, ey = py - p.vy, d = std::sqrt(ex * ex + ey * ey);
        if (!(d > 0.0) || d > r + L || d < std::fabs(r - L)) return;
        const f64 a = (r * r - L * L + d * d) / (2.0 * d), h2 = r * r - a * a;
        if (h2 < 0.0) return;
        const f64 h = std::sqrt(h2), fx = ex / d, fy = ey / d;
        add(p.vx + a * fx - h * fy, p.vy + a * fy + h * fx);
        add(p.vx + a * fx + h * fy, p.vy + a * fy - h * fx);
    };
    circle(cx, cy);
    circle(dx, dy);
    const f64 sx = dx - cx, sy = dy - cy, sl = std::sqrt(sx * sx + sy * sy);
    if (sl > 0.0) {
        const f64 tx = sx / sl, ty = sy / sl;
        for (const f64 w : {-L, L}) {
            // Points c + w N + s T, N = (-ty, tx), at r from the vertex.
            const f64 qx = cx - w * ty - p.vx, qy = cy + w * tx - p.vy;
            const f64 b = qx * tx + qy * ty, disc = b * b - (qx * qx + qy * qy) + r * r;
            if (disc < 0.0) continue;
            const f64 sq = std::sqrt(disc);
            for (const f64 s : {-b - sq, -b + sq}) add(p.vx + qx + s * tx, p.vy + qy + s * ty);
        }
    }
    std::sort(events.begin(), events.end());
    const f64 L2 = L * L;
    for (std::size_t k = 0; k + 1 < events.size(); ++k) {
        const f64 t0 = events[k], t1 = events[k + 1];
        if (!(t1 > t0)) continue;
        f64 x = 0.0, y = 0.0;
        GuardPiecePoint(p, r, (t0 + t1) / 2.0, x, y);
        if (GuardPointSegment2(x, y, cx, cy, dx, dy) < L2) cuts.push_back({t0, t1});
    }
}

// Whether a segment of the contours comes nearer than L to (x, y), the
// groups of the convex run given passed over (they keep r from its offset).
bool GuardNearerAt(GuardSearch& s, f64 x, f64 y, f64 L, i32 run) {
    const f64 L2 = L * L;
    return GuardVisitBox(s, x - L, y - L, x + L, y + L, [&](i32 gi) {
        const GuardGroup& g = s.groups[std::size_t(gi)];
        if (run >= 0 && s.ringRuns[std::size_t(g.ring)] != 0 && s.runOf[std::size_t(g.first)] == run) return false;
        if (GuardGroupBound(g, x, y, x, y, 0.0, false) >= L) return false;
        for (i32 i = g.first; i < g.first + g.count; ++i)
            if (GuardSegment2(i, x, y) < L2) return true;
        return false;
    });
}

// The convex runs of the contours: consecutive groups whose every corner
// turns away from the offset side, turning less than half a turn from the
// run's first segment to its last. Every segment of such a run lies behind
// the offset of every other (the half-plane behind its offset normal holds
// the whole run), so no segment of a run comes nearer than r to the run's
// own offset. -1 for the segments of groups that turn toward it inside.
// Found for one contour at a time, when its offset is first walked: runs
// never reach from one contour to another, and a run is only ever compared
// with the run of a segment of the contour walked, so a contour not walked
// (its segments left at -1) matches no run, as its own runs would not.
void GuardConvexRuns(GuardSearch& s, i32 ring) {
    if (s.ringRuns[std::size_t(ring)] != 0) return;
    s.ringRuns[std::size_t(ring)] = 1;
    std::fill(s.runOf.begin() + gGuardIn.start[std::size_t(ring)], s.runOf.begin() + gGuardIn.start[std::size_t(ring) + 1], -1);
    const f64 sideSign = gGuardIn.side == 1 ? 1.0 : -1.0;
    i32 run = -1;
    f64 d0x = 0.0, d0y = 0.0, dlx = 0.0, dly = 0.0;
    auto away = [&](f64 ux, f64 uy, f64 vx, f64 vy) {
        const f64 c = sideSign * GuardCross(ux, uy, vx, vy);
        return c > 0.0 || (c == 0.0 && ux * vx + uy * vy > 0.0);
    };
    for (i32 gi = s.ringGroups[std::size_t(ring)]; gi < s.ringGroups[std::size_t(ring) + 1]; ++gi) {
        const GuardGroup& g = s.groups[std::size_t(gi)];
        bool convex = true;
        bool joins = run >= 0;
        f64 px = 0.0, py = 0.0;
        for (i32 i = g.first; i < g.first + g.count && convex; ++i) {
            const i32 j = GuardNext(i);
            const f64 dx = GuardX(j) - GuardX(i), dy = GuardY(j) - GuardY(i);
            if (i > g.first && !away(px, py, dx, dy)) convex = false;
            if (joins && (!away(i == g.first ? dlx : px, i == g.first ? dly : py, dx, dy) || !away(d0x, d0y, dx, dy)))
                joins = false;
            px = dx;
            py = dy;
        }
        if (!convex) {
            run = -1;
            continue;
        }
        if (!joins) {
            run = s.runCount++;
            d0x = GuardX(GuardNext(g.first)) - GuardX(g.first);
            d0y = GuardY(GuardNext(g.first)) - GuardY(g.first);
            // The group itself within half a turn of its first segment.
            bool within = true;
            for (i32 i = g.first + 1; i < g.first + g.count && within; ++i)
                within = away(d0x, d0y, GuardX(GuardNext(i)) - GuardX(i), GuardY(GuardNext(i)) - GuardY(i));
            if (!within) {
                run = -1;
                continue;
            }
        }
        const i32 last = g.first + g.count - 1;
        dlx = GuardX(GuardNext(last)) - GuardX(last);
        dly = GuardY(GuardNext(last)) - GuardY(last);
        for (i32 i = g.first; i <= last; ++i) s.runOf[std::size_t(i)] = run;
    }
}

// The samples of the exact offset at distance r: each contour is walked as
// the tool would go round it (the arc round every corner that turns away
// from the offset side, then the segment's offset line), and the stretches
// of it that no contour comes nearer to than r are sampled at both ends, in
// their middle and every spacing along. A group of the contours whose bound
// keeps it r less the slack from a piece cuts nothing off it; for the
// others the parameters of the piece their segments come nearer than r to
// are found exactly. The groups near a run of pieces are gathered once for
// a box round them and keep the length along the walk up to which their
// bound still clears; the groups of the piece's own convex run need none.
f64 GuardOffsetSamples(GuardSearch& s, f64 r, std::vector<GuardSample>& out, const std::vector<u8>* skip) {
    out.clear();
    f64 exactLength = 0.0;
    GuardWalk& w = gGuardWalk;
    const f64 slack = std::min(kGuardTrimSlack, r / 4.0);
    const f64 limit = r - slack;
    const f64 exact = r * (1.0 - 1e-9);
    const f64 sampleLimit = r * (1.0 - 1e-7);
    const f64 sideSign = gGuardIn.side == 1 ? 1.0 : -1.0;  // right of travel: the normal (dy, -dx)
    std::vector<GuardSearch::Near>& nearGroups = s.nearGroups;
    nearGroups.clear();
    f64 bx0 = 1.0, by0 = 1.0, bx1 = -1.0, by1 = -1.0;
    const f64 margin = 0.5 * r;
    f64 travelled = 0.0, clearUntil = -1.0;
    i32 clearRun = -1;
    // Cuts the pieces of one contour and keeps their uncut parts.
    auto cutPiece = [&](const GuardPiece& p, i32 k, i32 run, f64 sag) {
        const f64 end = travelled + p.length;
        const f64 lx = std::min(p.ax, p.bx) - sag - limit, hx = std::max(p.ax, p.bx) + sag + limit;
        const f64 ly = std::min(p.ay, p.by) - sag - limit, hy = std::max(p.ay, p.by) + sag + limit;
        if (lx < bx0 || hx > bx1 || ly < by0 || hy > by1) {
            bx0 = lx - margin;
            bx1 = hx + margin;
            by0 = ly - margin;
            by1 = hy + margin;
            GuardGatherNear(s, bx0, by0, bx1, by1);
            clearUntil = -1.0;
        }
        w.candidates.clear();
        // The least length along that the groups outside the run keep clear.
        if (clearUntil < end || run != clearRun) {
            clearUntil = 1e300;
            clearRun = run;
            const f64 l2 = (p.bx - p.ax) * (p.bx - p.ax) + (p.by - p.ay) * (p.by - p.ay);
            for (GuardSearch::Near& n : nearGroups) {
                const GuardGroup& g = s.groups[std::size_t(n.group)];
                if (run >= 0 && s.ringRuns[std::size_t(g.ring)] != 0 && s.runOf[std::size_t(g.first)] == run) continue;
                if (n.until >= end) {
                    clearUntil = std::min(clearUntil, n.until);
                    continue;
                }
                const f64 bound = GuardGroupBound(g, p.ax, p.ay, p.bx, p.by, l2, false) - sag;
                if (bound >= limit) {
                    n.until = end + (bound - limit);
                    clearUntil = std::min(clearUntil, n.until);
                    continue;
                }
                w.candidates.push_back(n.group);
                clearUntil = -1.0;
            }
        }
        travelled = end;
        if (w.candidates.empty()) {
            w.uncut.push_back({k, 0.0, 1.0});
            return;
        }
        w.cuts.clear();
        for (const i32 gi : w.candidates) {
            const GuardGroup& g = s.groups[std::size_t(gi)];
            for (i32 i = g.first; i < g.first + g.count; ++i) {
                const i32 j = GuardNext(i);
                if (p.arc) {
                    GuardArcCut(p, r, GuardX(i), GuardY(i), GuardX(j), GuardY(j), exact, w.events, w.cuts);
                } else {
                    f64 lo = 0.0, hi = 0.0;
                    if (GuardLineCut(p.ax, p.ay, p.bx, p.by, GuardX(i), GuardY(i), GuardX(j), GuardY(j), exact, lo, hi))
                        w.cuts.push_back({lo, hi});
                }
            }
        }
        std::sort(w.cuts.begin(), w.cuts.end());
        f64 from = 0.0;
        for (const auto& c : w.cuts) {
            if (c.first > from) w.uncut.push_back({k, from, c.first});
            from = std::max(from, c.second);
        }
        if (from < 1.0) w.uncut.push_back({k, from, 1.0});
    };
    const i32 rings = i32(gGuardIn.number.size());
    for (i32 ring = 0; ring < rings; ++ring) {
        const i32 a = gGuardIn.start[std::size_t(ring)], e = gGuardIn.start[std::size_t(ring) + 1];
        // A contour of two points bounds nothing: the core passes it over.
        if (e - a < 3 || (skip && (*skip)[std::size_t(ring)])) continue;
        GuardConvexRuns(s, ring);
        // Each contour's walk gathers its groups afresh, so that what it
        // finds does not hang on the contours walked before it (nor on
        // those passed over).
        bx0 = by0 = 1.0;
        bx1 = by1 = -1.0;
        clearUntil = -1.0;
        clearRun = -1;
        travelled = 0.0;
        w.pieces.clear();
        w.pieceAlong.clear();
        w.uncut.clear();
        f64 along = 0.0;
        i32 at = a;
        auto addPiece = [&](GuardPiece p, i32 run, f64 sag) {
            p.run = run;
            p.at = at;
            w.pieces.push_back(p);
            w.pieceAlong.push_back(along);
            along += p.length;
            cutPiece(p, i32(w.pieces.size()) - 1, run, sag);
        };
        // The segment before the one in hand: its direction, length and
        // offset normal (the ring's last one to begin with).
        f64 px = GuardX(a) - GuardX(GuardPrev(a)), py = GuardY(a) - GuardY(GuardPrev(a));
        f64 pl = std::sqrt(px * px + py * py);
        f64 n0x = pl > 0.0 ? sideSign * py / pl : 0.0, n0y = pl > 0.0 ? -sideSign * px / pl : 0.0;
        for (i32 i = a; i < e; ++i) {
            const i32 j = GuardNext(i), h = GuardPrev(i);
            const f64 dx = GuardX(j) - GuardX(i), dy = GuardY(j) - GuardY(i);
            const f64 len = std::sqrt(dx * dx + dy * dy);
            if (!(len > 0.0)) continue;
            at = i;
            const f64 nx = sideSign * dy / len, ny = -sideSign * dx / len;
            const i32 run = s.runOf[std::size_t(i)];
            // The arc round the corner at i, from the offset of the segment
            // before to that of this one, where the contour turns away from
            // the offset side (or turns back on itself).
            const f64 turn = sideSign * GuardCross(px, py, dx, dy), dot = px * dx + py * dy;
            if (pl > 0.0 && (turn > 0.0 || (turn == 0.0 && dot < 0.0))) {
                const i32 arcRun = run >= 0 && s.runOf[std::size_t(h)] == run ? run : -1;
                const f64 vx = GuardX(i), vy = GuardY(i);
                // The points within the sagitta of the chord, which is no
                // more than chord^2 / 4r for an arc of at most a quarter turn.
                auto arc = [&](f64 ux, f64 uy, f64 wx, f64 wy) {
                    const f64 cx = wx - ux, cy = wy - uy, c2 = cx * cx + cy * cy;
                    addPiece({vx + r * ux, vy + r * uy, vx + r * wx, vy + r * wy, vx, vy, r * std::sqrt(c2), true}, arcRun,
                             r * c2 / 4.0);
                };
                if (dot < 0.0) {
                    // More than a quarter turn: in two, at the middle
                    // (the way back's middle points along the segment before).
                    f64 mx = n0x + nx, my = n0y + ny;
                    const f64 ml = std::sqrt(mx * mx + my * my);
                    if (ml > 1e-9) {
                        mx /= ml;
                        my /= ml;
                    } else {
                        mx = px / pl;
                        my = py / pl;
                    }
                    arc(n0x, n0y, mx, my);
                    arc(mx, my, nx, ny);
                } else {
                    arc(n0x, n0y, nx, ny);
                }
            }
            addPiece({GuardX(i) + r * nx, GuardY(i) + r * ny, GuardX(j) + r * nx, GuardY(j) + r * ny, 0.0, 0.0, len, false}, run,
                     0.0);
            px = dx;
            py = dy;
            pl = len;
            n0x = nx;
            n0y = ny;
        }
        if (w.uncut.empty()) continue;
        // The ring's uncut parts as stretches: consecutive parts that meet
        // at the ends of their pieces are one stretch, round the ring's end
        // too.
        const i32 pieces = i32(w.pieces.size());
        const f64 perimeter = along;
        const f64 spacing = std::max(kGuardLeastSpacing, std::min(r / 2.0, perimeter / kGuardSamplesPerLength));
        // A sample that a group let off at r less the slack comes nearer
        // than r to after all is no sample of the exact offset.
        auto emit = [&](const GuardUncutPart& u, f64 t) {
            const GuardPiece& p = w.pieces[std::size_t(u.piece)];
            f64 x = 0.0, y = 0.0;
            GuardPiecePoint(p, r, t, x, y);
            if (!GuardNearerAt(s, x, y, sampleLimit, p.run)) out.push_back({x, y, ring, p.at});
        };
        const i32 parts = i32(w.uncut.size());
        auto meets = [&](i32 k) {  // part k continues part k - 1 (cyclically)
            const GuardUncutPart& u = w.uncut[std::size_t(k)];
            const GuardUncutPart& v = w.uncut[std::size_t((k + parts - 1) % parts)];
            return u.t0 == 0.0 && v.t1 == 1.0 && (v.piece + 1) % pieces == u.piece;
        };
        // The first part that starts a stretch; none where the whole ring is one.
        i32 first = -1;
        for (i32 k = 0; k < parts && first < 0; ++k)
            if (!meets(k)) first = k;
        // Samples every spacing along the walk, and the uncut length (the
        // arcs' own length, not their chords').
        f64 nextAt = spacing / 2.0;
        for (const GuardUncutPart& u : w.uncut) {
            const GuardPiece& p = w.pieces[std::size_t(u.piece)];
            const f64 pa = w.pieceAlong[std::size_t(u.piece)];
            const f64 s0 = pa + u.t0 * p.length, s1 = pa + u.t1 * p.length;
            if (!p.arc) {
                exactLength += (u.t1 - u.t0) * p.length;
            } else if (u.t0 > 0.0 || u.t1 < 1.0) {
                f64 x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
                GuardPiecePoint(p, r, u.t0, x0, y0);
                GuardPiecePoint(p, r, u.t1, x1, y1);
                exactLength += GuardArcOfChord(std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)), r);
            } else {
                exactLength += GuardArcOfChord(p.length, r);
            }
            if (nextAt < s0) nextAt = spacing / 2.0 + std::ceil((s0 - spacing / 2.0) / spacing) * spacing;
            for (; nextAt <= s1; nextAt += spacing)
                if (nextAt >= s0 && p.length > 0.0) emit(u, std::clamp((nextAt - pa) / p.length, u.t0, u.t1));
        }
        if (first < 0) continue;
        // Each stretch's ends and middle.
        for (i32 n = 0; n < parts;) {
            const i32 k0 = (first + n) % parts;
            f64 length = 0.0;
            i32 count = 0;
            do {
                const GuardUncutPart& u = w.uncut[std::size_t((k0 + count) % parts)];
                length += (u.t1 - u.t0) * w.pieces[std::size_t(u.piece)].length;
                ++count;
            } while (n + count < parts && meets((k0 + count) % parts));
            const GuardUncutPart& head = w.uncut[std::size_t(k0)];
            const GuardUncutPart& tail = w.uncut[std::size_t((k0 + count - 1) % parts)];
            emit(head, head.t0);
            emit(tail, tail.t1);
            f64 half = length / 2.0;
            for (i32 c = 0; c < count; ++c) {
                const GuardUncutPart& u = w.uncut[std::size_t((k0 + c) % parts)];
                const f64 l = (u.t1 - u.t0) * w.pieces[std::size_t(u.piece)].length;
                if (half <= l || c + 1 == count) {
                    emit(u, l > 0.0 ? std::min(u.t1, u.t0 + (u.t1 - u.t0) * half / l) : u.t0);
                    break;
                }
                half -= l;
            }
            n += count;
        }
    }
    return exactLength;
}

// The first sample that no path segment comes within reach of, the samples
// found through a grid of cells at least twice the reach wide; -1 when
// every one has a segment beside it.
i32 GuardFirstUncovered(const std::vector<GuardSample>& samples, const TVectorRecord* path, i32 count, f64 reach) {
    if (samples.empty()) return -1;
    GuardWalk& wk = gGuardWalk;
    f64 x0 = samples[0].x, x1 = x0, y0 = samples[0].y, y1 = y0;
    for (const GuardSample& p : samples) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const f64 w = x1 - x0, h = y1 - y0;
    const f64 cell = std::max({2.0 * reach, std::sqrt(w * h / (4.0 * f64(samples.size()) + 1.0)), w / 2048.0, h / 2048.0, 1e-6});
    const i32 nx = std::max(1, std::min(2050, i32(w / cell) + 1)), ny = std::max(1, std::min(2050, i32(h / cell) + 1));
    // Clamped before they become integers: a spike may lie far off.
    auto cx = [&](f64 x) { return i32(std::clamp(std::floor((x - x0) / cell), 0.0, f64(nx - 1))); };
    auto cy = [&](f64 y) { return i32(std::clamp(std::floor((y - y0) / cell), 0.0, f64(ny - 1))); };
    std::vector<i32>& start = wk.cellStart;
    std::vector<i32>& fill = wk.cellFill;
    std::vector<i32>& order = wk.order;
    start.assign(std::size_t(nx) * std::size_t(ny) + 1, 0);
    order.resize(samples.size());
    for (const GuardSample& p : samples) ++start[std::size_t(cy(p.y) * nx + cx(p.x)) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    fill.assign(start.begin(), start.end() - 1);
    for (i32 k = 0; k < i32(samples.size()); ++k) {
        const GuardSample& p = samples[std::size_t(k)];
        order[std::size_t(fill[std::size_t(cy(p.y) * nx + cx(p.x))]++)] = k;
    }
    std::vector<u8>& covered = wk.covered;
    covered.assign(samples.size(), 0);
    const f64 reach2 = reach * reach;
    i32 left = i32(samples.size());
    f64 px = 0.0, py = 0.0;
    // The cells within reach of the segment's first point.
    i32 pc0 = 0, pc1 = -1, pr0 = 0, pr1 = -1;
    i32 dc0 = 0, dc1 = -1, dr0 = 0, dr1 = -1;  // a block of cells with every sample covered
    bool have = false;
    for (i32 k = 0; k < count && left > 0; ++k) {
        const u8 kind = path[k].kind;
        if (kind != 10 && kind != 11 && kind != 12) continue;
        const f64 qx = f64(f32(path[k].x)), qy = f64(f32(path[k].y));
        const bool off = qx + reach < x0 || qx - reach > x1 || qy + reach < y0 || qy - reach > y1;
        const i32 qc0 = off ? 0 : cx(qx - reach), qc1 = off ? -1 : cx(qx + reach);
        const i32 qr0 = off ? 0 : cy(qy - reach), qr1 = off ? -1 : cy(qy + reach);
        if (kind == 11 || !have) {
            px = qx;
            py = qy;
            pc0 = qc0;
            pc1 = qc1;
            pr0 = qr0;
            pr1 = qr1;
            have = true;
        }
        i32 c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        if (pc1 >= 0 && qc1 >= 0) {
            c0 = std::min(pc0, qc0);
            c1 = std::max(pc1, qc1);
            r0 = std::min(pr0, qr0);
            r1 = std::max(pr1, qr1);
        } else if (!(std::max(px, qx) + reach < x0 || std::min(px, qx) - reach > x1 || std::max(py, qy) + reach < y0 ||
                     std::min(py, qy) - reach > y1)) {
            c0 = cx(std::min(px, qx) - reach);
            c1 = cx(std::max(px, qx) + reach);
            r0 = cy(std::min(py, qy) - reach);
            r1 = cy(std::max(py, qy) + reach);
        }
        pc0 = qc0;
        pc1 = qc1;
        pr0 = qr0;
        pr1 = qr1;
        // Cells that the last scan left with every sample covered need no
        // scan (the path's segments mostly stay within one block of cells).
        if (c0 >= dc0 && c1 <= dc1 && r0 >= dr0 && r1 <= dr1) {
            px = qx;
            py = qy;
            continue;
        }
        bool all = true;
        for (i32 row = r0; row <= r1; ++row)
            for (i32 col = c0; col <= c1; ++col) {
                const i32 c = row * nx + col;
                for (i32 q = start[std::size_t(c)]; q < start[std::size_t(c) + 1]; ++q) {
                    const i32 si = order[std::size_t(q)];
                    if (covered[std::size_t(si)]) continue;
                    const GuardSample& p = samples[std::size_t(si)];
                    if (GuardPointSegment2(p.x, p.y, px, py, qx, qy) <= reach2) {
                        covered[std::size_t(si)] = 1;
                        --left;
                    } else {
                        all = false;
                    }
                }
            }
        if (all) {
            dc0 = c0;
            dc1 = c1;
            dr0 = r0;
            dr1 = r1;
        }
        px = qx;
        py = qy;
    }
    for (i32 k = 0; k < i32(samples.size()); ++k)
        if (!covered[std::size_t(k)]) return k;
    return -1;
}

}  // namespace

f64 GuardFarthestDistance(f32 r) {
    constexpr f64 kLeast = 0.01745329, kMost = 2.0943951;  // 1 and 120 degrees
    const f64 u = std::clamp(f64(gGuardIn.roundAngle), kLeast, kMost);
    return f64(r) / std::cos(u / 2.0) + 0.001;
}

namespace {

// Whether contour k is a convex polygon with the offset side outside it:
// every corner turns away from that side (or goes straight on), as the walk
// round it takes them, and the direction of travel turns once round, its x
// part changing sign twice.
bool GuardRingConvexOutside(i32 k) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    if (e - a < 3) return false;
    const f64 sideSign = gGuardIn.side == 1 ? 1.0 : -1.0;
    f64 px = GuardX(a) - GuardX(e - 1), py = GuardY(a) - GuardY(e - 1);
    i32 changes = 0, firstSign = 0, lastSign = 0;
    for (i32 i = a; i < e; ++i) {
        const i32 j = i + 1 == e ? a : i + 1;
        const f64 dx = GuardX(j) - GuardX(i), dy = GuardY(j) - GuardY(i);
        const f64 c = sideSign * GuardCross(px, py, dx, dy);
        if (!(c > 0.0 || (c == 0.0 && px * dx + py * dy > 0.0))) return false;
        if (dx != 0.0) {
            const i32 sign = dx > 0.0 ? 1 : -1;
            if (lastSign != 0 && sign != lastSign) ++changes;
            if (firstSign == 0) firstSign = sign;
            lastSign = sign;
        }
        px = dx;
        py = dy;
    }
    if (firstSign != 0 && lastSign != firstSign) ++changes;
    return changes == 2;
}

// The perimeter of contour k, its segments summed from its first point on.
f64 GuardRingPerimeter(i32 k) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    f64 perimeter = 0.0;
    for (i32 i = a; i < e; ++i) {
        const i32 j = i + 1 == e ? a : i + 1;
        const f64 dx = GuardX(j) - GuardX(i), dy = GuardY(j) - GuardY(i);
        perimeter += std::sqrt(dx * dx + dy * dy);
    }
    return perimeter;
}

// A point inside contour k wherever the contour is convex: the mean of
// three of its points a third of the way round from each other, inside the
// triangle they make, which is no thinner than a micron (false otherwise).
bool GuardRingInside(i32 k, f64& ox, f64& oy) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    const i32 n = e - a;
    if (n < 3) return false;
    const i32 b = a + n / 3, c = a + (2 * n) / 3;
    const f64 ux = GuardX(b) - GuardX(a), uy = GuardY(b) - GuardY(a), vx = GuardX(c) - GuardX(a), vy = GuardY(c) - GuardY(a);
    const f64 wx = vx - ux, wy = vy - uy;
    const f64 longest = std::sqrt(std::max({ux * ux + uy * uy, vx * vx + vy * vy, wx * wx + wy * wy}));
    if (!(std::fabs(GuardCross(ux, uy, vx, vy)) >= 1e-6 * longest)) return false;
    ox = (GuardX(a) + GuardX(b) + GuardX(c)) / 3.0;
    oy = (GuardY(a) + GuardY(b) + GuardY(c)) / 3.0;
    return true;
}

// How many path segments on either side of a hint the coverage tries.
constexpr i32 kGuardHintSteps = 8;

// The first sample that no path segment comes within reach of; -1 when
// every one has a segment beside it. Each sample is tried first against
// the path segments round the one that covered the sample before it and
// round a path point that the far side found beside the sample's contour
// segment; only the samples left over go through the grid.
i32 GuardFirstUncoveredNear(const std::vector<GuardSample>& samples, const TVectorRecord* path, i32 count, f64 reach) {
    GuardWalk& wk = gGuardWalk;
    const i32 points = i32(wk.px.size());
    const f64 reach2 = reach * reach;
    // The path segment that ends at point k (a chain's first point alone).
    auto covers = [&](i32 k, const GuardSample& p) {
        if (k < 0 || k >= points) return false;
        const i32 b = wk.starts[std::size_t(k)] ? k : k - 1;
        return GuardPointSegment2(p.x, p.y, wk.px[std::size_t(b)], wk.py[std::size_t(b)], wk.px[std::size_t(k)],
                                  wk.py[std::size_t(k)]) <= reach2;
    };
    auto around = [&](i32 k0, const GuardSample& p, i32& hit) {
        for (i32 d = 0; d <= kGuardHintSteps; ++d) {
            if (covers(k0 + d, p)) {
                hit = k0 + d;
                return true;
            }
            if (d > 0 && covers(k0 - d, p)) {
                hit = k0 - d;
                return true;
            }
        }
        return false;
    };
    wk.rest.clear();
    wk.restIndex.clear();
    i32 last = -1;
    for (i32 n = 0; n < i32(samples.size()); ++n) {
        const GuardSample& p = samples[std::size_t(n)];
        i32 hit = -1;
        bool done = last >= 0 && around(last, p, hit);
        if (!done) {
            const i32 h = wk.pathNear[std::size_t(p.at)];
            done = h >= 0 && around(h, p, hit);
        }
        if (done) {
            last = hit;
        } else {
            wk.rest.push_back(p);
            wk.restIndex.push_back(n);
        }
    }
    const i32 missed = GuardFirstUncovered(wk.rest, path, count, reach);
    return missed < 0 ? -1 : wk.restIndex[std::size_t(missed)];
}

// The other half. heldJustNow: the first half held these very records just
// before, within the same check (nothing to compare).
TGuardVerdict GuardFarSide(const TVectorRecord* path, i32 count, f32 r, bool heldJustNow) {
    TGuardVerdict ok;
    if (!gGuardIn.valid || gGuardIn.number.empty()) return ok;
    const f64 limit = GuardDistance(r);
    if (!(limit > 0.0) || !std::isfinite(limit)) return ok;
    GuardSearch& s = gGuardSearch;
    if (s.builtLimit != limit || s.builtGeneration != gGuardIn.generation) BuildGuardSearch(s, limit);
    if (s.groups.empty()) return ok;
    const f64 far = GuardFarthestDistance(r), far2 = far * far;
    GuardWalk& wk = gGuardWalk;
    wk.px.resize(std::size_t(std::max(count, 0)));
    wk.py.resize(std::size_t(std::max(count, 0)));
    wk.starts.resize(std::size_t(std::max(count, 0)));
    i32 points = 0;
    // A hint only: the coverage measures whatever path segment it names, so
    // an entry left from an earlier check costs a try and changes no answer
    // (the samples not covered beside their hints are all measured anyway).
    wk.pathNear.resize(gGuardIn.x.size(), -1);
    // Whether the first half held this very path (its records compared).
    const GuardHeldPath& held = gGuardHeld;
    const bool nearHeld = held.valid && held.limit == limit && held.generation == gGuardIn.generation &&
                          held.count == std::max(count, 0) &&
                          (heldJustNow || (held.copied && (count <= 0 || std::memcmp(held.records.data(), path,
                                                                                     std::size_t(count) * sizeof(TVectorRecord)) == 0)));
    // The chains: their first point, the contour every point of them has
    // its witness on (-1 where they differ), the first point's witness, and
    // how often the chain winds round a point inside that contour (none
    // where the contour gives no such point).
    std::vector<GuardChainOn>& chains = wk.chains;
    chains.clear();
    f64 ox = 0.0, oy = 0.0;
    bool inside = false;
    // Every point within reach of some contour segment, every segment too.
    // The witness is a contour segment within reach; where the point lies
    // within reach of the segment's first point itself, that point holds
    // every path segment within reach of it too (a disc is convex).
    i32 witness = -1;
    bool atPoint = false;
    f64 px = 0.0, py = 0.0;
    bool have = false;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& rec = path[k];
        const u8 kind = rec.kind;
        if (kind != 10 && kind != 11 && kind != 12) continue;
        const f64 qx = f64(f32(rec.x)), qy = f64(f32(rec.y));
        if (!std::isfinite(qx) || !std::isfinite(qy)) return GuardFault(0, 0.0, 0.0, 0.0, false);
        const i32 before = witness;
        const bool beforeAtPoint = atPoint;
        const bool starts = kind == 11 || !have;
        i32 w = -1;
        atPoint = false;
        // A chain's first point: the first half's nearest segment, where
        // it held this path.
        const i32 hint = starts && nearHeld && chains.size() < held.nearest.size() ? held.nearest[chains.size()] : before;
        if (hint >= 0) {
            // The points of the hint and its neighbours first, the hint's own
            // before the others (a segment whose first point is within reach
            // is within reach itself, so any of them is a witness); where none
            // is, the search by segments as before.
            for (i32 tried = 0, v = hint; tried < 3; ++tried) {
                const f64 dx = qx - GuardX(v), dy = qy - GuardY(v);
                if (dx * dx + dy * dy <= far2) {
                    w = v;
                    atPoint = true;
                    break;
                }
                v = tried == 0 ? GuardNext(hint) : GuardPrev(hint);
            }
        }
        if (w < 0) {
            f64 d2 = 0.0;
            w = GuardWitness(s, hint, qx, qy, far2, d2);
            if (w < 0) {
                TGuardVerdict v = GuardFault(0, qx, qy, std::sqrt(d2), false);
                f64 n2 = 0.0;
                const i32 nearest = GuardNearestSegment(s, qx, qy, n2);
                if (nearest >= 0) v.contour = gGuardIn.number[std::size_t(gGuardIn.ringOf[std::size_t(nearest)])];
                v.tooFar = true;
                return v;
            }
        }
        witness = w;
        const i32 m = points++;
        const i32 ring = gGuardIn.ringOf[std::size_t(w)];
        wk.pathNear[std::size_t(w)] = m;
        if (starts) {
            inside = GuardRingInside(ring, ox, oy);
            chains.push_back({m, ring, w, 0, inside});
        } else {
            GuardChainOn& c = chains.back();
            if (c.ring != ring) c.ring = -1;
            // The chain's winding: its crossings of the ray from o to the
            // right, upward counted +1, downward -1.
            if (inside) {
                if (py <= oy) {
                    if (qy > oy && GuardCross(qx - px, qy - py, ox - px, oy - py) > 0.0) ++c.winding;
                } else if (qy <= oy && GuardCross(qx - px, qy - py, ox - px, oy - py) < 0.0) {
                    --c.winding;
                }
            }
        }
        wk.starts[std::size_t(m)] = starts ? 1 : 0;
        wk.px[std::size_t(m)] = qx;
        wk.py[std::size_t(m)] = qy;
        // Both ends within reach of one segment: the span is too.
        if (!starts && before >= 0 && before != w) {
            bool near = false;
            if (atPoint) near = (px - GuardX(w)) * (px - GuardX(w)) + (py - GuardY(w)) * (py - GuardY(w)) <= far2;
            if (!near && beforeAtPoint)
                near = (qx - GuardX(before)) * (qx - GuardX(before)) + (qy - GuardY(before)) * (qy - GuardY(before)) <= far2;
            f64 fx = 0.0, fy = 0.0;
            i32 fw = -1;
            if (!near && !GuardSpanNear(s, px, py, before, qx, qy, w, far, 0, fx, fy, fw)) {
                TGuardVerdict v = GuardFault(gGuardIn.ringOf[std::size_t(fw)], fx, fy, std::sqrt(GuardSegment2(fw, fx, fy)), false);
                v.tooFar = true;
                return v;
            }
        }
        px = qx;
        py = qy;
        have = true;
    }
    wk.px.resize(std::size_t(points));
    wk.py.resize(std::size_t(points));
    wk.starts.resize(std::size_t(points));
    // The contours whose whole offset a chain follows. Where the first half
    // held this very path, a closed chain C whose every point has its
    // witness on one contour K that is convex with the offset outside, whose
    // first point lies in front of its witness's edge and which winds once
    // round a point o inside K covers K's whole offset within the reach:
    // C keeps at least the near limit from K (the first half) and never
    // crosses it, so it lies outside K, at most the farthest distance from
    // it (the distance to a convex body is convex along a segment, and no
    // more than the witness's at each point). Each point q of C has its
    // nearest point n(q) on K and the point x(q) = n(q) + r (q - n(q)) / |q -
    // n(q)| of the offset, |q - x(q)| = |d(q) - r| at most the band's width;
    // the segment from x(q) to q lies in front of K's supporting line at
    // n(q) and o behind it, so x(C) winds round o as C does, once, and a
    // closed curve on the offset (a convex curve round o) that winds once
    // round o passes through each of its points. Every sample of K lies on
    // that offset and is covered, and K's uncut length is at most its
    // perimeter and 2 pi r. Only the verdict "whole" is taken from this: a
    // fault found with it is sought again without.
    const i32 rings = i32(gGuardIn.number.size());
    std::vector<u8>& followed = wk.followed;  // 1: followed, 2: not convex with the offset outside
    followed.assign(std::size_t(rings), 0);
    std::vector<i32>& followers = wk.followers;
    followers.clear();
    bool anyFollowed = false;
    const f64 sideSign = gGuardIn.side == 1 ? 1.0 : -1.0;
    for (std::size_t c = 0; nearHeld && c < chains.size(); ++c) {
        const GuardChainOn& chain = chains[c];
        const i32 ring = chain.ring, w = chain.witness;
        if (ring < 0 || !chain.inside || std::abs(chain.winding) != 1 || followed[std::size_t(ring)] != 0) continue;
        const i32 b = chain.first, e = c + 1 < chains.size() ? chains[c + 1].first : points;
        if (e - b < 4 || wk.px[std::size_t(e) - 1] != wk.px[std::size_t(b)] || wk.py[std::size_t(e) - 1] != wk.py[std::size_t(b)])
            continue;
        const i32 j = GuardNext(w);
        if (!(-sideSign * GuardCross(GuardX(j) - GuardX(w), GuardY(j) - GuardY(w), wk.px[std::size_t(b)] - GuardX(w),
                                     wk.py[std::size_t(b)] - GuardY(w)) > 0.0))
            continue;
        if (!GuardRingConvexOutside(ring)) {
            followed[std::size_t(ring)] = 2;
            continue;
        }
        followed[std::size_t(ring)] = 1;
        anyFollowed = true;
        followers.push_back(i32(c));
    }
    for (i32 ring = 0; ring < rings; ++ring)
        if (followed[std::size_t(ring)] == 2) followed[std::size_t(ring)] = 0;
    // Every stretch of the exact offset with the path beside it, within the
    // band's width, the slack of the samples cut off and the stray of the
    // rounded corners.
    std::vector<GuardSample>& samples = wk.samples;
    const f64 reach = far - f64(r) + kGuardFanStray;
    // The length of the chains from b to e (points), each segment's in turn.
    auto chainLength = [&](i32 b, i32 e) {
        f64 length = 0.0;
        for (i32 m = b; m < e; ++m)
            if (!wk.starts[std::size_t(m)])
                length += std::sqrt((wk.px[std::size_t(m)] - wk.px[std::size_t(m) - 1]) * (wk.px[std::size_t(m)] - wk.px[std::size_t(m) - 1]) +
                                    (wk.py[std::size_t(m)] - wk.py[std::size_t(m) - 1]) * (wk.py[std::size_t(m)] - wk.py[std::size_t(m) - 1]));
        return length;
    };
    // The followed contours' share of the exact offset's length: at most
    // the perimeter and 2 pi r each (summed in the order found).
    auto followedLength = [&]() {
        f64 length = 0.0;
        for (const i32 c : followers)
            length += GuardRingPerimeter(chains[std::size_t(c)].ring) * (1.0 + 1e-9) + 2.0 * kGuardPi * f64(r) * (1.0 + 1e-6);
        return length;
    };
    // Whether the path is surely no shorter than the least share of the
    // exact offset with the followed contours, measured without their
    // chains' segments or perimeters. A follower C of K is a closed chain
    // outside K at the near limit d or more that winds once round a point
    // of K, so it winds round every point of K grown by d and its length is
    // at least that body's perimeter, K's plus 2 pi d; the other chains are
    // measured. K's perimeter enters the exact length only by 1 + 1e-9
    // times (less than the path's bound over the least share), so it is
    // left out of both; the margins of 1e-6 hold the sums' rounding.
    auto surelyLongEnough = [&](f64 samplesLength) {
        std::vector<u8>& chosen = wk.chosen;
        chosen.assign(chains.size(), 0);
        f64 below = 0.0, above = samplesLength;
        for (const i32 c : followers) {
            chosen[std::size_t(c)] = 1;
            below += 2.0 * kGuardPi * limit;
            above += 2.0 * kGuardPi * f64(r) * (1.0 + 1e-6);
        }
        for (std::size_t c = 0; c < chains.size(); ++c)
            if (!chosen[c]) below += chainLength(chains[c].first, c + 1 < chains.size() ? chains[c + 1].first : points);
        return below * (1.0 - 1e-6) >= kGuardLeastLengthShare * above * (1.0 + 1e-6);
    };
    for (const bool follow : {true, false}) {
        if (follow && !anyFollowed) continue;
        const f64 samplesLength = GuardOffsetSamples(s, f64(r), samples, follow ? &followed : nullptr);
        const i32 missed = GuardFirstUncoveredNear(samples, path, count, reach);
        bool fails = missed >= 0;
        if (!fails && (!samples.empty() || follow) && !(follow && surelyLongEnough(samplesLength))) {
            const f64 exactLength = samplesLength + (follow ? followedLength() : 0.0);
            fails = chainLength(0, points) < kGuardLeastLengthShare * exactLength;
        }
        if (fails) {
            if (follow) continue;
            const GuardSample& p = samples[std::size_t(std::max(missed, 0))];
            TGuardVerdict v = GuardFault(p.ring, p.x, p.y, f64(r), false);
            v.gap = true;
            return v;
        }
        return ok;
    }
    return ok;
}

}  // namespace

TGuardVerdict CheckPathNearAndWhole(const TVectorRecord* path, i32 count, f32 r) { return GuardFarSide(path, count, r, false); }

TGuardVerdict CheckCorrectedPathBothSides(const TVectorRecord* path, i32 count, f32 r) {
    const TGuardVerdict v = GuardNearSide(path, count, r, false);
    if (!v.ok) return v;
    return GuardFarSide(path, count, r, true);
}

void NoteCoreRefusal(i32 code) { gGuardIn.refusal = code; }

i32 CoreRefusalPending() { return gGuardIn.valid ? gGuardIn.refusal : 0; }

namespace {

f64 GuardRingArea(i32 k) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    f64 s = 0.0;
    for (i32 i = a; i < e; ++i) {
        const i32 j = i + 1 == e ? a : i + 1;
        s += gGuardIn.x[std::size_t(i)] * gGuardIn.y[std::size_t(j)] - gGuardIn.x[std::size_t(j)] * gGuardIn.y[std::size_t(i)];
    }
    return s / 2.0;
}

bool GuardInsideRing(i32 k, f64 px, f64 py) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    bool in = false;
    for (i32 i = a, j = e - 1; i < e; j = i++) {
        const f64 xi = gGuardIn.x[std::size_t(i)], yi = gGuardIn.y[std::size_t(i)];
        const f64 xj = gGuardIn.x[std::size_t(j)], yj = gGuardIn.y[std::size_t(j)];
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

struct GuardGeosContext {
    GEOSContextHandle_t h = GEOS_init_r();
    ~GuardGeosContext() { GEOS_finish_r(h); }
};

GEOSGeometry* GuardMakeRing(GEOSContextHandle_t h, i32 k) {
    const i32 a = gGuardIn.start[std::size_t(k)], e = gGuardIn.start[std::size_t(k) + 1];
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, unsigned(e - a + 1), 2);
    if (!cs) return nullptr;
    for (i32 i = a; i <= e; ++i) {
        const i32 p = i == e ? a : i;
        GEOSCoordSeq_setXY_r(h, cs, unsigned(i - a), gGuardIn.x[std::size_t(p)], gGuardIn.y[std::size_t(p)]);
    }
    return GEOSGeom_createLinearRing_r(h, cs);
}

// The rings of a buffer's polygons, each oriented so that the polygon's
// inside lies to the left when insideLeft.
void GuardCollectRings(GEOSContextHandle_t h, const GEOSGeometry* g, bool insideLeft, std::vector<TVectorRecord>& out) {
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) GuardCollectRings(h, GEOSGetGeometryN_r(h, g, i), insideLeft, out);
        return;
    }
    if (type != GEOS_POLYGON || GEOSisEmpty_r(h, g)) return;
    auto emit = [&](const GEOSGeometry* ring, bool shell) {
        const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(h, ring);
        unsigned n = 0;
        if (!cs || !GEOSCoordSeq_getSize_r(h, cs, &n) || n < 4) return;
        std::vector<f64> xs(n), ys(n);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, cs, i, &xs[i], &ys[i]);
        f64 area = 0.0;
        for (unsigned i = 0; i + 1 < n; ++i) area += xs[i] * ys[i + 1] - xs[i + 1] * ys[i];
        // A shell runs counterclockwise with its inside on the left.
        const bool ccw = area > 0.0;
        const bool wantCcw = shell == insideLeft;
        if (ccw != wantCcw) {
            std::reverse(xs.begin(), xs.end());
            std::reverse(ys.begin(), ys.end());
        }
        for (unsigned i = 0; i < n; ++i) out.push_back(MakeRecord(i == 0 ? 11 : 10, f32(xs[i]), f32(ys[i])));
    };
    emit(GEOSGetExteriorRing_r(h, g), true);
    for (int i = 0; i < GEOSGetNumInteriorRings_r(h, g); ++i) emit(GEOSGetInteriorRingN_r(h, g, i), false);
}

}  // namespace

bool BufferedOffsetPath(f32 r, std::vector<TVectorRecord>& out) {
    out.clear();
    if (!gGuardIn.valid || !(r > 0.0f) || !std::isfinite(r)) return false;
    // The contours that bound an area, largest first; each nested in the
    // smallest of them that holds its first point.
    const i32 rings = i32(gGuardIn.number.size());
    std::vector<i32> order;
    std::vector<f64> area(std::size_t(rings), 0.0);
    for (i32 k = 0; k < rings; ++k) {
        area[std::size_t(k)] = GuardRingArea(k);
        if (gGuardIn.start[std::size_t(k) + 1] - gGuardIn.start[std::size_t(k)] >= 3 && std::fabs(area[std::size_t(k)]) > 1e-12)
            order.push_back(k);
    }
    if (order.empty()) return true;
    std::stable_sort(order.begin(), order.end(),
                     [&](i32 a, i32 b) { return std::fabs(area[std::size_t(a)]) > std::fabs(area[std::size_t(b)]); });
    struct Box {
        f64 x0, y0, x1, y1;
    };
    std::vector<Box> box(static_cast<std::size_t>(rings));
    for (i32 k : order) {
        Box b{1e300, 1e300, -1e300, -1e300};
        for (i32 i = gGuardIn.start[std::size_t(k)]; i < gGuardIn.start[std::size_t(k) + 1]; ++i) {
            b.x0 = std::min(b.x0, gGuardIn.x[std::size_t(i)]);
            b.x1 = std::max(b.x1, gGuardIn.x[std::size_t(i)]);
            b.y0 = std::min(b.y0, gGuardIn.y[std::size_t(i)]);
            b.y1 = std::max(b.y1, gGuardIn.y[std::size_t(i)]);
        }
        box[std::size_t(k)] = b;
    }
    std::vector<i32> parent(std::size_t(rings), -1), depth(std::size_t(rings), 0);
    for (std::size_t n = 1; n < order.size(); ++n) {
        const i32 k = order[n];
        const f64 px = gGuardIn.x[std::size_t(gGuardIn.start[std::size_t(k)])], py = gGuardIn.y[std::size_t(gGuardIn.start[std::size_t(k)])];
        for (std::size_t m = n; m-- > 0;) {
            const i32 j = order[m];
            const Box& b = box[std::size_t(j)];
            if (px < b.x0 || px > b.x1 || py < b.y0 || py > b.y1 || !GuardInsideRing(j, px, py)) continue;
            parent[std::size_t(k)] = j;
            depth[std::size_t(k)] = depth[std::size_t(j)] + 1;
            break;
        }
    }
    // The region between the contours (even nesting depth inside). Which
    // side of it the tool runs on the outermost contour tells: the offset
    // to the right of a counterclockwise outline lies outside.
    const i32 outer = order[0];
    const bool ccw = area[std::size_t(outer)] > 0.0;
    const bool grow = (gGuardIn.side == 1) == ccw;

    GuardGeosContext ctx;
    GEOSContextHandle_t h = ctx.h;
    if (!h) return false;
    std::vector<GEOSGeometry*> polygons;
    bool failed = false;
    for (i32 k : order) {
        if (depth[std::size_t(k)] % 2 != 0) continue;
        std::vector<GEOSGeometry*> holes;
        for (i32 j : order)
            if (parent[std::size_t(j)] == k) {
                GEOSGeometry* hole = GuardMakeRing(h, j);
                if (hole) holes.push_back(hole);
                else failed = true;
            }
        GEOSGeometry* shell = GuardMakeRing(h, k);
        if (!shell) {
            failed = true;
            for (GEOSGeometry* g : holes) GEOSGeom_destroy_r(h, g);
            continue;
        }
        GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, shell, holes.data(), unsigned(holes.size()));
        if (poly) polygons.push_back(poly);
        else failed = true;
    }
    if (failed || polygons.empty()) {
        for (GEOSGeometry* g : polygons) GEOSGeom_destroy_r(h, g);
        return false;
    }
    GEOSGeometry* region = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size()));
    if (!region) return false;
    if (GEOSisValid_r(h, region) != 1) {
        GEOSGeometry* valid = GEOSMakeValid_r(h, region);
        GEOSGeom_destroy_r(h, region);
        region = valid;
        if (!region) return false;
    }
    // Chords of at most 1.5 fillet steps (GEOS rounds the step count of a
    // fillet to the nearest), their middles at most the arc chord nearer
    // than r: well within the guard's near side. The distance is r itself:
    // a distance grown to keep the chords' middles at r pulls the ends of
    // the offset back from the tips of slivers by its growth over the sine
    // of half the tip's angle (0.008-0.01 mm at r 0.11 and a 1-degree tip).
    const f64 rr = f64(r);
    if (!std::isfinite(rr)) {
        GEOSGeom_destroy_r(h, region);
        return false;
    }
    // A radius so large that the chord's angle rounds to nothing takes the
    // most steps (the count is clamped before it becomes an integer).
    f64 steps = 4.0;
    if (rr > kGuardArcChord) steps = std::ceil((kGuardPi / 2.0) / (2.0 * std::acos(1.0 - kGuardArcChord / rr) / 1.5));
    const i32 quadrant = std::isfinite(steps) ? i32(std::clamp(steps, 4.0, 1024.0)) : 1024;
    const f64 distance = rr;
    GEOSBufferParams* params = GEOSBufferParams_create_r(h);
    GEOSGeometry* buffer = nullptr;
    if (params) {
        GEOSBufferParams_setQuadrantSegments_r(h, params, quadrant);
        GEOSBufferParams_setJoinStyle_r(h, params, GEOSBUF_JOIN_ROUND);
        GEOSBufferParams_setEndCapStyle_r(h, params, GEOSBUF_CAP_ROUND);
        buffer = GEOSBufferWithParams_r(h, region, params, grow ? distance : -distance);
        GEOSBufferParams_destroy_r(h, params);
    }
    GEOSGeom_destroy_r(h, region);
    if (!buffer) return false;
    // The path runs as its contour: with the offset on the right the
    // material lies to the path's left. Growing, the material lies inside
    // the buffer; shrinking, outside it.
    const bool insideLeft = (gGuardIn.side == 1) == grow;
    GuardCollectRings(h, buffer, insideLeft, out);
    GEOSGeom_destroy_r(h, buffer);
    return true;
}

namespace {

// Both halves of the guard on a path.
TGuardVerdict GuardWholeVerdict(const std::vector<TVectorRecord>& path, f32 r) {
    return CheckCorrectedPathBothSides(path.data(), i32(path.size()), r);
}

bool GuardWritePath(const std::string& name, const std::vector<TVectorRecord>& recs) {
    WorkFile f(name, 13, CorrIoFamily::Guarded);
    CorrIoState = 0;
    if (!f.Rewrite() || (!recs.empty() && f.BlockWrite(recs.data(), i32(recs.size())) != i32(recs.size())) || !f.Close()) {
        if (CamError <= 0) CamError = CorrIoState != 0 ? CorrIoState : 1011;
        return false;
    }
    return true;
}

}  // namespace

void GuardCorrectedPath(const std::string& pathFile, f32 r) {
    if (!CorrectionGuardOn || !gGuardIn.valid) return;
    // The builder's "no data" is held against the exact offset as well: an
    // empty path where the offset has loops leaves part of the wall uncut.
    const bool none = CamError == ceNoData;
    if (CamError != 0 && !none) return;
    std::vector<TVectorRecord> path = none ? std::vector<TVectorRecord>{} : LoadCorrectionInput(pathFile);
    if (path.empty() && !none) return;
    ++CorrectionGuardTally.checked;
    TGuardVerdict v = GuardWholeVerdict(path, r);
    if (v.ok) return;
    ++CorrectionGuardTally.failed;
    // A path that keeps the band but leaves a stretch out is safe to cut:
    // it stays where the buffered offset is no better.
    const bool safe = v.gap;
    std::vector<TVectorRecord> robust;
    // The first half held where the second failed.
    const bool clear = v.gap || v.tooFar;
    if (BufferedOffsetPath(r, robust)) {
        // GEOS's buffer can lose a whole region beside micron edges: an
        // empty buffer does not take away a path that keeps clear of the
        // contours.
        if (robust.empty() && clear && !path.empty()) return;
        // Where the buffer is empty nothing fits (GEOS's word on it).
        const TGuardVerdict again = robust.empty() ? TGuardVerdict{} : GuardWholeVerdict(robust, r);
        // GEOS's buffer may leave out a stretch beside micron edges (it
        // simplifies its input): still the safe one where the path is not.
        if (again.ok || (again.gap && !safe)) {
            ++CorrectionGuardTally.replaced;
            if (!GuardWritePath(pathFile, robust)) return;
            // Nothing fits anywhere: no data, as the builder says it.
            CamError = robust.empty() ? i32(ceNoData) : 0;
            return;
        }
        v = again;
    }
    if (safe) return;
    // Never used: the file is emptied.
    ++CorrectionGuardTally.replaced;
    WorkFile f(pathFile, 13, CorrIoFamily::Guarded);
    if (f.Rewrite()) f.Close();
    CamErrorContour = v.contour;
    CamErrorX = v.x;
    CamErrorY = v.y;
    CamError = ceCorrectionGouge;
}

bool ExtractFromBufferInstead(const std::string& secondName, const std::string& outName, f32 b, f32 a) {
    const i32 refusal = CoreRefusalPending();
    if (refusal == 0) return false;
    ++CorrectionGuardTally.refusals;
    std::vector<TVectorRecord> rings;
    if (!BufferedOffsetPath(b, rings)) {
        if (CamError <= 0) CamError = refusal;
        return true;
    }
    // The extraction's records: the path at the full depth.
    for (TVectorRecord& rec : rings) rec.value = 1.0f;
    if (a > 0.0f) {
        // Rest pieces at a second radius: none beside a buffered offset.
        if (!GuardWritePath(secondName, {}) || !GuardWritePath(outName, {})) return true;
        return true;
    }
    if (!GuardWritePath(outName, rings)) return true;
    if (rings.empty() && CamError <= 0) CamError = ceNoData;
    return true;
}

void InitCorrectionGuard() {
    CorrectionGuardOn = true;
    CorrectionGuardTally = TGuardTally{};
    gGuardIn = GuardKeptInput{};
    gGuardSearch = GuardSearch{};
}

}  // namespace quor
