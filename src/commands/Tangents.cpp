/*
 * Finds the contour vertices a tangent touches and cuts contours there. FindTangentVertex compares
 * the directions from a point to the contour's vertices and keeps the outermost on one side of the
 * line to the centre. FindCommonTangent calls it for the two contours in turn, each time looking
 * from the vertex just found on the other. The functions share no state; a centre of kind 0 or an
 * index of -1 tells the caller that nothing was found.
 */
#include "commands/Tangents.h"

#include <cmath>

#include "foundation/base/MathConstants.h"

namespace quor {

namespace {

bool TangentPointKind(u8 k) { return k == 10 || k == 11 || k == 12; }

// Direction in radians, moved from atan2's range to 0 up to a full turn. The subtraction is done
// in f64 to keep small differences.
f64 TangentAngle(const TVectorRecord& from, const TVectorRecord& to) {
    f64 a = std::atan2(f64(to.y) - from.y, f64(to.x) - from.x);
    if (a < 0) a += kTwoPi;
    return a;
}

// Even-odd test of the point against a closed contour (first and last
// point within 0.001).
bool TangentInsideClosed(const TTangentContour& c, const TVectorRecord& p) {
    std::vector<const TVectorRecord*> pts;
    for (const TVectorRecord& r : c)
        if (TangentPointKind(r.kind)) pts.push_back(&r);
    if (pts.size() < 3) return false;
    // An open contour has no inside, so a point is never rejected on its account.
    if (std::fabs(pts.front()->x - pts.back()->x) > 0.001f || std::fabs(pts.front()->y - pts.back()->y) > 0.001f)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const f64 xi = pts[i]->x, yi = pts[i]->y, xj = pts[j]->x, yj = pts[j]->y;
        // The first test is true only when the edge's ends lie on different sides of the point's
        // height, so yj - yi cannot be 0. For a square from 0 to 10 and the point (5, 5), only the
        // edge at x = 10 lies to the right: one toggle, inside.
        if ((yi > p.y) != (yj > p.y) && f64(p.x) < (xj - xi) * (f64(p.y) - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

}  // namespace

TVectorRecord TangentContourCentre(const TTangentContour& contour) {
    f64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const TVectorRecord& r : contour) {
        if (!TangentPointKind(r.kind)) continue;
        // The first point seeds the box; starting from zeros would pull the origin into it.
        if (!any) {
            x0 = x1 = r.x;
            y0 = y1 = r.y;
            any = true;
        }
        x0 = std::min(x0, f64(r.x));
        x1 = std::max(x1, f64(r.x));
        y0 = std::min(y0, f64(r.y));
        y1 = std::max(y1, f64(r.y));
    }
    return MakeRecord(any ? 11 : 0, f32((x0 + x1) / 2), f32((y0 + y1) / 2));
}

bool FindTangentVertex(const TTangentContour& contour, const TVectorRecord& from, const TVectorRecord& side,
                       const TVectorRecord& centre, i32& index, TVectorRecord& vertex) {
    // Set before any test, so that every false return leaves these values behind.
    index = -1;
    vertex = MakeRecord(0, 0, 0);
    if (from.x == centre.x && from.y == centre.y) return false;
    if (TangentInsideClosed(contour, from)) return false;
    // The angles are taken from the direction towards the centre, in
    // (-pi, pi]: no angle of interest wraps.
    const f64 a0 = TangentAngle(from, centre);
    // Positive when side lies to the left: from (0, 0), centre (10, 0) and side (5, 3) give 30. A
    // side exactly on the line counts as right.
    const f64 cross = (f64(centre.x) - from.x) * (f64(side.y) - from.y) - (f64(centre.y) - from.y) * (f64(side.x) - from.x);
    const bool left = cross > 0;
    f64 best = 0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const TVectorRecord& r = contour[i];
        if (!TangentPointKind(r.kind)) continue;
        if (r.x == from.x && r.y == from.y) continue;
        f64 d = TangentAngle(from, r) - a0;
        // Brings the difference back across the zero direction: a0 = 6.2 and a vertex at 0.1 give
        // -6.1, which becomes about 0.18.
        if (d > kPi) d -= kTwoPi;
        if (d <= -kPi) d += kTwoPi;
        // best starts at 0 and the comparison is strict, so vertices on the line or beyond it
        // never qualify and the first of equal ones stays.
        if (left ? d > best : d < best) {
            best = d;
            index = i32(i);
        }
    }
    if (index < 0) return false;
    vertex = contour[std::size_t(index)];
    return true;
}

TTangentContour SplitContourAtVertex(const TTangentContour& contour, i32 k) {
    if (k <= 0 || std::size_t(k) >= contour.size()) return contour;
    // Record k ends the first part with its own kind and starts the second as a move: 5 records
    // cut at k = 2 become 0, 1, 2, 2, 3, 4.
    TTangentContour out(contour.begin(), contour.begin() + k + 1);
    TVectorRecord start = contour[std::size_t(k)];
    start.kind = 11;
    start.value = 0;
    out.push_back(start);
    out.insert(out.end(), contour.begin() + k + 1, contour.end());
    return out;
}

bool FindCommonTangent(const TTangentContour& c1, const TTangentContour& c2, const TVectorRecord& pick1,
                       const TVectorRecord& pick2, TCommonTangent& out, const std::function<bool()>& stop) {
    out = TCommonTangent{};
    const TVectorRecord centre1 = TangentContourCentre(c1), centre2 = TangentContourCentre(c2);
    if (centre1.kind == 0 || centre2.kind == 0) return false;
    // The first pass looks from the pick itself, as no vertex on c1 is known yet.
    if (!FindTangentVertex(c2, pick1, pick2, centre2, out.index2, out.vertex2)) return false;
    if (!FindTangentVertex(c1, out.vertex2, pick1, centre1, out.index1, out.vertex1)) return false;
    for (int round = 0; round < kTangentRounds; ++round) {
        if (stop && stop()) break;
        TCommonTangent next = out;
        // The previous vertex now stands in for the pick as the side, which holds the search to
        // the side chosen at the start.
        if (!FindTangentVertex(c2, out.vertex1, out.vertex2, centre2, next.index2, next.vertex2)) return false;
        if (!FindTangentVertex(c1, next.vertex2, out.vertex1, centre1, next.index1, next.vertex1)) return false;
        next.rounds = round + 1;
        // Two equal indices mean another round would change nothing. A search that is stopped or
        // uses up its rounds still returns true with the last pair.
        const bool same = next.index1 == out.index1 && next.index2 == out.index2;
        out = next;
        if (same) break;
    }
    return true;
}

}  // namespace quor
