/*
 * Raises a surface between the closed contours of an area and a curve inside it: a profile is read
 * by a point's share of the way from contour to curve, and the result is scaled by a factor
 * carried along the curve. Records are first turned into point chains, and the value of each grid
 * point then comes from nearest-point and line-crossing searches on both chains. The rasteriser
 * either computes every cell or computes chosen columns and interpolates the rest. An empty area
 * or curve gives no surface.
 */
#include "relief_forms/MirrorVertexForm.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/base/CamState.h"
#include "relief/LayerGaps.h"
#include "relief/ProjectNames.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// Stands in for the span of a search that found no crossing, so that a real span below it wins the
// comparison in mode 3.
constexpr f64 kRs3NoHitSpan = 10000.0;
// A share of the way from P to the candidate, not a distance: for a candidate 50 away it covers
// the first 0.05. It keeps a curve running through P itself from counting as a separation.
constexpr f64 kRs3NearStart = 0.001;

// A point found on a chain, with the height factor interpolated there.
struct TRs3Hit {
    f64 x = 0, y = 0, factor = 1;
};

// The parameter t along p->q where the segment a->b crosses it (s within
// 0..1 on a->b); false when parallel or missed.
bool Rs3Cross(f64 px, f64 py, f64 qx, f64 qy, f64 ax, f64 ay, f64 bx, f64 by, f64& t, f64& s) {
    const f64 rx = qx - px, ry = qy - py, sx = bx - ax, sy = by - ay;
    // The cross product of both directions, 0 when they are parallel or one has no length. For p
    // (0, 0), q (10, 0), a (5, -5), b (5, 5) it is 100, and t and s both come out as 0.5. Only s
    // is limited; the caller decides which t it accepts.
    const f64 d = rx * sy - ry * sx;
    if (d == 0) return false;
    t = ((ax - px) * sy - (ay - py) * sx) / d;
    s = ((ax - px) * ry - (ay - py) * rx) / d;
    return s >= 0 && s <= 1;
}

// Whether an edge of the curve crosses the segment from P to the candidate
// nearer to P than the candidate, beyond its first 0.001.
bool Rs3Separated(const std::vector<TVertexPoint>& curve, f64 px, f64 py, f64 cx, f64 cy) {
    for (std::size_t k = 1; k < curve.size(); ++k) {
        // A move starts a new part of the chain, so no edge joins it to the point before.
        if (curve[k].move) continue;
        f64 t = 0, s = 0;
        // A crossing at t = 1 is the candidate itself touching the curve and does not separate it
        // from P.
        if (Rs3Cross(px, py, cx, cy, curve[k - 1].x, curve[k - 1].y, curve[k].x, curve[k].y, t, s) &&
            t > kRs3NearStart && t < 1)
            return true;
    }
    return false;
}

// The nearest point of a chain: its first point, every move, and for each
// edge the foot of the perpendicular on it (factor interpolated) or else
// the edge's end, each taken when strictly nearer (and, for edges with a
// curve given, not separated from P by it).
TRs3Hit Rs3Nearest(const std::vector<TVertexPoint>& chain, f64 px, f64 py, const std::vector<TVertexPoint>* curve) {
    TRs3Hit best;
    if (chain.empty()) return best;
    // The first point is taken without the separation test, so a chain that is not empty gives a
    // result even when every later candidate is rejected.
    best = {chain[0].x, chain[0].y, chain[0].factor};
    f64 bestD = std::hypot(best.x - px, best.y - py);
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const TVertexPoint& b = chain[k];
        TRs3Hit c{b.x, b.y, b.factor};
        if (!b.move) {
            const TVertexPoint& a = chain[k - 1];
            const f64 ex = b.x - a.x, ey = b.y - a.y, l2 = ex * ex + ey * ey;
            // An edge without length gets t = -1 and falls back to its end point. For the edge (0,
            // 0) to (10, 0) with factors 1 and 2 and P (4, 3), t is 0.4, giving the foot (4, 0),
            // factor 1.4 and distance 3.
            const f64 t = l2 > 0 ? ((px - a.x) * ex + (py - a.y) * ey) / l2 : -1;
            if (t >= 0 && t <= 1) c = {a.x + t * ex, a.y + t * ey, a.factor + t * (b.factor - a.factor)};
        }
        const f64 d = std::hypot(c.x - px, c.y - py);
        // Equal distances keep the earlier candidate. This cheap test comes before the separation
        // test, which walks the whole curve.
        if (!(d < bestD)) continue;
        if (!b.move && curve != nullptr && Rs3Separated(*curve, px, py, c.x, c.y)) continue;
        best = c;
        bestD = d;
    }
    return best;
}

// The crossing of the line through P and Q with an edge of the chain
// nearest to P (either side), not separated from P by the curve when one is
// given; false when there is none.
bool Rs3LineHit(const std::vector<TVertexPoint>& chain, f64 px, f64 py, f64 qx, f64 qy,
                const std::vector<TVertexPoint>* curve, TRs3Hit& hit) {
    bool found = false;
    f64 bestD = 0;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        if (chain[k].move) continue;
        const TVertexPoint &a = chain[k - 1], &b = chain[k];
        f64 t = 0, s = 0;
        // t is not looked at, so crossings behind P count as well as those towards Q.
        if (!Rs3Cross(px, py, qx, qy, a.x, a.y, b.x, b.y, t, s)) continue;
        const TRs3Hit c{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.factor + s * (b.factor - a.factor)};
        const f64 d = std::hypot(c.x - px, c.y - py);
        if (found && !(d < bestD)) continue;
        if (curve != nullptr && Rs3Separated(*curve, px, py, c.x, c.y)) continue;
        hit = c;
        bestD = d;
        found = true;
    }
    return found;
}

// Reads the profile at the share u, 0 at the contour and 1 at the curve. The factor scales the
// profile's height only; the base height is added later by the rasteriser.
f64 Rs3Profile(const TProfileCurve& p, f64 u, f64 factor) {
    if (u >= 1) return f64(p.endHeight) * factor;
    // The sample at the share u of the profile's 2000 (a profile of no
    // length gives its end height).
    if (!(p.length > 0)) return f64(p.endHeight) * factor;
    const f64 k = std::clamp(std::trunc(u * (kProfileSampleCount - 1)), 0.0, f64(kProfileSampleCount - 1));
    return f64(p.samples[i32(k)]) * factor;
}

}  // namespace

std::vector<TVertexPoint> VertexPointsOf(const std::vector<TVectorRecord>& records) {
    std::vector<TVertexPoint> out;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TVectorRecord& r = records[k];
        TVertexPoint p{r.x, r.y, 1.0, r.kind == 11};
        if (r.kind == 12)
            p.factor = r.value;
        else if (r.kind == 11)
            p.factor = k + 1 < records.size() && records[k + 1].kind == 12 ? f64(records[k + 1].value) : 1.0;
        // Points without finite coordinates are dropped, while a factor that is not finite only
        // falls back to 1.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!std::isfinite(p.factor)) p.factor = 1;
        out.push_back(p);
    }
    if (!out.empty()) out.front().move = true;
    return out;
}

// Area points carry no factor of their own. A draw with a value of -10000 or less is a pen-up and
// starts a new part like a move.
std::vector<TVertexPoint> AreaPointsOf(const std::vector<TVectorRecord>& records) {
    std::vector<TVertexPoint> out;
    for (const TVectorRecord& r : records)
        if (std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)))
            out.push_back(TVertexPoint{r.x, r.y, 1.0, r.kind == 11 || (r.kind == 10 && r.value <= -10000.0f)});
    if (!out.empty()) out.front().move = true;
    return out;
}

// NaN means no value for this cell. With the contour at x = 0, the curve at x = 10 and P at x = 4
// on a line square to both, each search mode reads the profile at 0.4.
f64 MirrorVertexValue(const std::vector<TVertexPoint>& area, const std::vector<TVertexPoint>& curve,
                      const TProfileCurve& profile, u8 searchMode, f64 px, f64 py) {
    if (area.empty() || curve.empty()) return NAN;
    const TRs3Hit x = Rs3Nearest(curve, px, py, nullptr);
    if (searchMode == 1 || searchMode == 3) {
        TRs3Hit c1;
        const bool hit1 = Rs3LineHit(area, px, py, x.x, x.y, &curve, c1);
        if (searchMode == 1) {
            // When the line meets no contour, a point far to the left in P's row takes the
            // contour's place, so mode 1 still gives a value.
            if (!hit1) c1 = {-10000.0, py, 1};
            const f64 span = std::hypot(x.x - c1.x, x.y - c1.y);
            if (!(span > 0)) return 0;
            return Rs3Profile(profile, std::hypot(px - c1.x, py - c1.y) / span, x.factor);
        }
        // Mode 3 adds the search from the other side: the contour point nearest to P first, then
        // the curve where the line through both meets it. The shorter of the two spans is used,
        // with the factor of its own curve point; equal spans go to the second.
        const TRs3Hit c2 = Rs3Nearest(area, px, py, &curve);
        TRs3Hit x2;
        const bool hit2 = Rs3LineHit(curve, px, py, c2.x, c2.y, nullptr, x2);
        if (!hit1 && !hit2) return NAN;
        const f64 span1 = hit1 ? std::hypot(x.x - c1.x, x.y - c1.y) : kRs3NoHitSpan;
        const f64 span2 = hit2 ? std::hypot(x2.x - c2.x, x2.y - c2.y) : kRs3NoHitSpan;
        const bool first = span1 < span2;
        const TRs3Hit& c = first ? c1 : c2;
        const f64 span = first ? span1 : span2;
        if (!(span > 0)) return 0;
        return Rs3Profile(profile, std::hypot(px - c.x, py - c.y) / span, first ? x.factor : x2.factor);
    }
    // The remaining modes need no common line: the two nearest distances are set in proportion, so
    // 2 to the contour and 6 to the curve give 2 / 8 = 0.25.
    const TRs3Hit c = Rs3Nearest(area, px, py, &curve);
    const f64 pc = std::hypot(px - c.x, py - c.y), px2 = std::hypot(px - x.x, py - x.y);
    if (!(pc + px2 > 0)) return 0;
    return Rs3Profile(profile, pc / (pc + px2), x.factor);
}

void RasteriseMirrorVertex(const std::vector<TVectorRecord>& areaRecords,
                           const std::vector<TVectorRecord>& curveRecords, const TProfileCurve& profile, u8 searchMode,
                           u8 columnStep, f64 baseHeight, TReliefRaster& layer, i32& rowIndex) {
    const std::vector<TVertexPoint> area = AreaPointsOf(areaRecords), curve = VertexPointsOf(curveRecords);
    // The area needs at least one edge, but a single curve point is enough.
    if (area.size() < 2 || curve.empty()) return;
    const i32 n = std::clamp<i32>(columnStep, 1, 5);
    const f64 x0 = layer.header.x0, dx = layer.header.dx, y0 = layer.header.y0, dy = layer.header.dy;
    // Adding the base height to NaN leaves NaN, so skipped points stay skipped.
    auto value = [&](f64 x, f64 y) { return MirrorVertexValue(area, curve, profile, searchMode, x, y) + baseHeight; };
    if (n == 1) {
        WalkContourSpans(areaRecords, layer, rowIndex, value, true);
        return;
    }
    // The spans' cells first (a walk that stores nothing), then the chosen
    // columns of each run of cells.
    std::set<std::pair<i32, i32>> cells;
    WalkContourSpans(
        areaRecords, layer, rowIndex,
        [&](f64 x, f64 y) {
            // Rounding absorbs the small errors of the division, so 6.9999 becomes column 7. The
            // second walk must convert in the same way, or its cells would not be found in the
            // chosen set.
            cells.insert({i32(std::lround((y - y0) / dy)), i32(std::lround((x - x0) / dx))});
            return NAN;
        },
        true);
    // A walk that ended with an error may have collected only part of the cells.
    if (CamError != 0) return;
    std::set<std::pair<i32, i32>> chosen;
    for (auto it = cells.begin(); it != cells.end();) {
        // One run of neighbouring cells in a row.
        auto end = it;
        i32 last = it->second;
        // The set is ordered by row and then column, so a run's neighbours follow each other
        // directly.
        while (std::next(end) != cells.end() && std::next(end)->first == it->first &&
               std::next(end)->second == last + 1)
            last = (++end)->second;
        const i32 first = it->second;
        // Every n-th grid column is kept, plus the first and last two of the run, so that its
        // edges are computed exactly. With n = 3 a run from 4 to 14 keeps 4, 5, 6, 9, 12, 13 and
        // 14.
        for (i32 j = first; j <= last; ++j)
            if (j % n == 0 || j <= first + 1 || j >= last - 1) chosen.insert({it->first, j});
        it = std::next(end);
    }
    WalkContourSpans(
        areaRecords, layer, rowIndex,
        [&](f64 x, f64 y) {
            const std::pair<i32, i32> c{i32(std::lround((y - y0) / dy)), i32(std::lround((x - x0) / dx))};
            return chosen.count(c) != 0 ? value(x, y) : NAN;
        },
        true);
    // With n = 3 the columns 7 and 8 between 6 and 9 are still open and are filled along the row.
    // After an error the layer is left unfilled.
    if (CamError == 0) FillRowGaps(layer, n + 1);
}

// The profile passes through a file: the standard profile is generated first and its samples are
// then read back, so the two calls cannot be swapped.
TProfileCurve MirrorVertexProfile(const TMirrorVertex& m) {
    StandardProfileToWork2(m.gradientType, m.radius, m.flat);
    TProfileCurve p;
    LoadProfileSamples(kProfileEditorFile, p, 1.0f, 1.0f);
    return p;
}

void MirrorVertexLayer(const TMirrorVertex& m, TReliefRaster& layer, i32& rowIndex) {
    const TProfileCurve profile = MirrorVertexProfile(m);
    std::vector<TVectorRecord> area, curve;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(area, extent, count);
    // The count is held between 0 and both the records loaded and kMirrorRecordsMax, so the resize
    // can only shorten the list. The curve is cut to the same maximum.
    area.resize(std::size_t(std::clamp<i32>(count, 0, std::min<i32>(i32(area.size()), kMirrorRecordsMax))));
    ReadRecordFile(kVertexCurveFile, curve);
    if (curve.size() > std::size_t(kMirrorRecordsMax)) curve.resize(kMirrorRecordsMax);
    RasteriseMirrorVertex(area, curve, profile, m.searchMode, m.columnStep, m.baseHeight, layer, rowIndex);
}

// Gathers the values into one TMirrorVertex for MirrorVertexLayer. The layer is closed with the
// mode even when opening it failed.
void ComputeMirrorVertex(TCombineMode mode, TGradientType gradientType, u8 searchMode, u8 columnStep, f32 baseHeight,
                         f32 flat, f32 radius) {
    TMirrorVertex m;
    m.mode = mode;
    m.gradientType = gradientType;
    m.searchMode = searchMode;
    m.columnStep = columnStep;
    m.baseHeight = baseHeight;
    m.flat = flat;
    m.radius = radius;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) MirrorVertexLayer(m, layer, rowIndex);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
