/*
 * Flattens contour records into a list of edges, measures signed distance against that list, and
 * uses the measure to drive a best-first search for the point deepest inside. Both public
 * functions build the edge list anew from the records, so nothing is kept between calls. The
 * search covers the extent with square cells in a priority queue, takes the one with the greatest
 * reach, and either drops it or puts its four quarters back.
 */
#include "foundation/geometry/InscribedCircle.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace quor {

namespace {

struct TAreaEdge {
    f64 x1, y1, x2, y2;
};

// The closed edges of the contours.
std::vector<TAreaEdge> AreaEdges(const std::vector<TVectorRecord>& recs) {
    std::vector<TAreaEdge> edges;
    bool open = false;
    f64 sx = 0, sy = 0, px = 0, py = 0;
    // Adds the closing edge only when the last point differs from the first, so a contour that
    // already returns to its start gets no edge of zero length.
    auto close = [&] {
        if (open && (px != sx || py != sy)) edges.push_back({px, py, sx, sy});
        open = false;
    };
    for (const TVectorRecord& r : recs) {
        const f64 x = r.x, y = r.y;
        if ((r.kind != 10 && r.kind != 11 && r.kind != 12) || !std::isfinite(x) || !std::isfinite(y)) continue;
        // A line-to or point record that comes before any move-to opens a contour itself.
        if (r.kind == 11 || !open) {
            close();
            open = true;
            sx = px = x;
            sy = py = y;
            continue;
        }
        if (x != px || y != py) edges.push_back({px, py, x, y});
        px = x;
        py = y;
    }
    close();
    return edges;
}

f64 SegmentDistance2(const TAreaEdge& e, f64 x, f64 y) {
    const f64 dx = e.x2 - e.x1, dy = e.y2 - e.y1;
    const f64 len2 = dx * dx + dy * dy;
    // An edge without length takes t = 0, which measures to its start point and avoids dividing by
    // zero.
    f64 t = len2 > 0 ? ((x - e.x1) * dx + (y - e.y1) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const f64 qx = e.x1 + t * dx - x, qy = e.y1 + t * dy - y;
    return qx * qx + qy * qy;
}

f64 EdgesSignedDistance(const std::vector<TAreaEdge>& edges, f64 x, f64 y) {
    if (edges.empty()) return -1e300;
    bool inside = false;
    f64 best = 1e300;
    for (const TAreaEdge& e : edges) {
        // Each crossing to the right of the point flips inside. Testing one end with > on both
        // sides counts a shared corner at height y consistently, and a horizontal edge never
        // passes, so the divisor is not zero.
        if ((e.y1 > y) != (e.y2 > y) && x < (e.x2 - e.x1) * (y - e.y1) / (e.y2 - e.y1) + e.x1) inside = !inside;
        best = std::min(best, SegmentDistance2(e, x, y));
    }
    const f64 d = std::sqrt(best);
    return inside ? d : -d;
}

struct TPoleCell {
    f64 x, y, half, distance, reach;
};

// The standard queue keeps its largest element on top, so ordering by reach yields the most
// promising cell first.
struct TPoleCellOrder {
    bool operator()(const TPoleCell& a, const TPoleCell& b) const { return a.reach < b.reach; }
};

// Cells split at most: the search ends with the best found so far.
constexpr int kPoleCellLimit = 20000;
// A point must beat the best by this much to replace it.
constexpr f64 kPoleGain = 1e-6;

}  // namespace

f64 SignedAreaDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y) {
    return EdgesSignedDistance(AreaEdges(contours), x, y);
}

TInscribedCircle LargestInscribedCircle(const std::vector<TVectorRecord>& contours, f64 precision, f64 startX,
                                        f64 startY) {
    const std::vector<TAreaEdge> edges = AreaEdges(contours);
    TInscribedCircle best;
    if (edges.empty()) return best;
    f64 x0 = edges[0].x1, y0 = edges[0].y1, x1 = x0, y1 = y0;
    for (const TAreaEdge& e : edges) {
        x0 = std::min({x0, e.x1, e.x2});
        y0 = std::min({y0, e.y1, e.y2});
        x1 = std::max({x1, e.x1, e.x2});
        y1 = std::max({y1, e.y1, e.y2});
    }
    if (!std::isfinite(startX) || !std::isfinite(startY)) {
        startX = (x0 + x1) / 2;
        startY = (y0 + y1) / 2;
    }
    best.x = startX;
    best.y = startY;
    best.radius = EdgesSignedDistance(edges, startX, startY);
    const f64 size = std::min(x1 - x0, y1 - y0);
    if (!(size > 0) || !std::isfinite(size)) return best;
    // A precision that is zero, negative or not a number becomes a ten-thousandth of the smaller
    // side: 0.005 for a side of 50.
    if (!(precision > 0)) precision = size * 1e-4;
    std::priority_queue<TPoleCell, std::vector<TPoleCell>, TPoleCellOrder> cells;
    auto push = [&](f64 x, f64 y, f64 half) {
        const f64 d = EdgesSignedDistance(edges, x, y);
        // Distance changes by no more than the way travelled, so no point of the cell beats its
        // centre by more than the half diagonal: d = 3 and half = 4 give a reach of about 8.66. A
        // centre outside the area may still have a positive reach.
        cells.push({x, y, half, d, d + half * std::sqrt(2.0)});
    };
    // Square cells of the smaller side, fewer and larger for a long thin area.
    const f64 cell = std::max(size, std::max(x1 - x0, y1 - y0) / 256);
    const f64 half = cell / 2;
    for (f64 x = x0; x < x1; x += cell)
        for (f64 y = y0; y < y1; y += cell) push(x + half, y + half, half);
    for (int n = 0; !cells.empty() && n < kPoleCellLimit; ++n) {
        const TPoleCell c = cells.top();
        cells.pop();
        if (c.distance > best.radius + kPoleGain) {
            best.x = c.x;
            best.y = c.y;
            best.radius = c.distance;
        }
        if (c.reach - best.radius <= precision) continue;
        const f64 h = c.half / 2;
        push(c.x - h, c.y - h, h);
        push(c.x + h, c.y - h, h);
        push(c.x - h, c.y + h, h);
        push(c.x + h, c.y + h, h);
    }
    return best;
}

}  // namespace quor
