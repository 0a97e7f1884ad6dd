/*
 * Turns a grid of support points into heights over the area of the selected contours. Records
 * first pass SupportGridOf, which accepts a strictly rectangular grid because the later index
 * arithmetic relies on it. The linear surface is evaluated straight from the grid, while the
 * spline surface is first resampled into a table of fine nodes and then read from that table.
 * SurfaceLayer chooses between the two and hands the height function to WalkContourSpans;
 * ComputeSurface puts the opening and closing of the layer around it.
 */
#include "relief_forms/SupportPointSurfaceForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// The shift is ten times the nearness limit, so one shift clears the point that caused it; another
// is needed where a further point lies close to the new line. Ten shifts move a line by 0.001 mm
// in all.
constexpr f64 kRsfNear = 0.00001, kRsfShift = 0.0001;
constexpr i32 kRsfRetries = 10;

bool RsfFinite(const TVectorRecord& r) {
    return std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)) && std::isfinite(f32(r.value));
}

// The crossing of the horizontal line y with a chain of points: x and z
// interpolated; false when the chain does not reach it or passes within
// 0.00001 mm of a point (near set).
bool RsfChainCrossing(const std::vector<TVectorRecord>& chain, f64 y, f64& x, f64& z, bool& near) {
    near = false;
    for (const TVectorRecord& p : chain)
        if (std::fabs(f64(p.y) - y) < kRsfNear) near = true;
    if (near) return false;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const f64 ya = chain[k - 1].y, yb = chain[k].y;
        // A point exactly on the line counts as above it, so a segment that gets past this test
        // has one end below and yb - ya cannot be zero. With ya = 4, yb = 6 and y = 5, t is 0.5.
        // The first crossing in chain order is taken.
        if ((ya < y) == (yb < y)) continue;
        const f64 t = (y - ya) / (yb - ya);
        x = chain[k - 1].x + t * (f64(chain[k].x) - chain[k - 1].x);
        z = chain[k - 1].value + t * (f64(chain[k].value) - chain[k - 1].value);
        return true;
    }
    return false;
}

std::vector<TVectorRecord> RsfSmooth(const std::vector<TVectorRecord>& chain) {
    // Room for twenty points per input point plus two: a column of 50 points gets 1002. The
    // returned count is clamped to this before the vector is cut to it.
    const i32 capacity = i32(chain.size()) * kSurfaceFineSteps + 2;
    std::vector<TVectorRecord> out(std::size_t(capacity) + 1);
    i16 count = 0;
    SmoothPointChain(chain.data(), i32(chain.size()), kSurfaceFineSteps, count, out.data(), capacity);
    out.resize(std::size_t(std::clamp<i32>(count, 0, capacity)));
    return out;
}

}  // namespace

bool SupportGridOf(const std::vector<TVectorRecord>& records, TReliefSupportGrid& grid) {
    // Emptied first, so a refusal leaves no half-filled grid. The records passed in must therefore
    // not be the grid's own vector.
    grid = TReliefSupportGrid{};
    // A leading move record guarantees that lengths has an entry before the first point is counted
    // into lengths.back().
    if (records.empty() || records.front().kind != 11) return false;
    std::vector<i32> lengths;
    for (const TVectorRecord& r : records) {
        if (!RsfFinite(r)) return false;
        if (r.kind == 11)
            lengths.push_back(0);
        else if (r.kind == 12)
            ++lengths.back();
        else
            return false;
    }
    const i32 rows = i32(lengths.size()), points = lengths.front();
    // Equal row lengths are what make At work: with 4 points a row, point 3 of row 2 is record 2 *
    // 5 + 1 + 3 = 14.
    if (std::any_of(lengths.begin(), lengths.end(), [points](i32 n) { return n != points; })) return false;
    if (rows < kSupportGridMinCount || rows > kSupportGridMaxCount || points < kSupportGridMinCount ||
        points > kSupportGridMaxCount)
        return false;
    grid.nx = points;
    grid.ny = rows;
    grid.records = records;
    return true;
}

bool ReadSupportGrid(const std::string& file, TReliefSupportGrid& grid) {
    std::vector<TVectorRecord> records;
    grid = TReliefSupportGrid{};
    if (!ReadRecordFile(file, records)) return false;
    // The largest grid accepted has 50 * 51 = 2550 records, so a file long enough to be cut here
    // is refused by SupportGridOf anyway.
    if (records.size() > std::size_t(kSupportGridRecordsMax)) records.resize(kSupportGridRecordsMax);
    return SupportGridOf(records, grid);
}

f64 SurfaceLinearHeight(const TReliefSupportGrid& grid, f64 x, f64 y) {
    const std::vector<TVectorRecord>& g = grid.records;
    f64 line = x;
    for (i32 attempt = 0; attempt <= kRsfRetries; ++attempt) {
        bool near = false;
        for (const TVectorRecord& r : g)
            if (r.kind != 11 && std::fabs(f64(r.x) - line) < kRsfNear) near = true;
        // Only the x of the cutting line moves; y stays as asked. The eleventh attempt is
        // evaluated even if the line is still near a point.
        if (near && attempt < kRsfRetries) {
            line -= kRsfShift;
            continue;
        }
        bool hasUpper = false, hasLower = false;
        f64 yu = 0, zu = 0, yl = 0, zl = 0;
        for (std::size_t k = 1; k < g.size(); ++k) {
            const TVectorRecord &a = g[k - 1], &b = g[k];
            // A move record as b would join the end of one row to the start of the next, which is
            // no edge of the surface. Equal x would divide by zero below.
            if (b.kind == 11 || a.x == b.x) continue;
            const f64 t = (line - a.x) / (f64(b.x) - a.x);
            if (!(t > 0 && t < 1)) continue;
            const f64 cy = a.y + t * (f64(b.y) - a.y), cz = a.value + t * (f64(b.value) - a.value);
            // A crossing exactly at y goes to the upper side, so yu - yl stays positive. With yl =
            // 0, zl = 1, yu = 10, zu = 3 and y = 2.5 the height is 1 + 2 * 0.25 = 1.5.
            if (cy >= y) {
                if (!hasUpper || cy < yu) yu = cy, zu = cz, hasUpper = true;
            } else if (!hasLower || cy > yl) {
                yl = cy, zl = cz, hasLower = true;
            }
        }
        if (!hasUpper || !hasLower) return NAN;
        return zl + (zu - zl) * (y - yl) / (yu - yl);
    }
    return NAN;
}

bool BuildSurfaceSpline(const TReliefSupportGrid& grid, const TExtent2D& extent, TSurfaceSpline& s) {
    s = TSurfaceSpline{};
    if (grid.nx < kSupportGridMinCount || grid.ny < kSupportGridMinCount) return false;
    const f64 xmin = extent.min.x, xmax = extent.max.x, ymin = extent.min.y, ymax = extent.max.y;
    if (!(xmax - xmin > 0) || !(ymax - ymin > 0) || !std::isfinite(xmax - xmin) || !std::isfinite(ymax - ymin))
        return false;
    s.nx = kSurfaceFineSteps * (grid.nx - 1);
    s.ny = kSurfaceFineSteps * (grid.ny - 1);
    s.xmin = xmin;
    s.ymin = ymin;
    // Dividing by the nodes less one puts the first and last node on the extent's edges: 4 points
    // a row give 60 nodes, and a width of 118 mm a step of 2 mm.
    s.sx = (xmax - xmin) / (s.nx - 1);
    s.sy = (ymax - ymin) / (s.ny - 1);
    s.nodes.assign(std::size_t(s.nx) * std::size_t(s.ny), 0.0f);
    // Each grid column smoothed.
    std::vector<std::vector<TVectorRecord>> columns;
    for (i32 i = 0; i < grid.nx; ++i) {
        std::vector<TVectorRecord> chain;
        for (i32 j = 0; j < grid.ny; ++j) chain.push_back(grid.records[grid.At(j, i)]);
        columns.push_back(RsfSmooth(chain));
    }
    std::vector<TVectorRecord> row;
    // Each fine row cuts the smoothed columns at its y, and the points found are smoothed again
    // across x. This makes the surface smooth in both directions.
    for (i32 k = 1; k <= s.ny; ++k) {
        const f64 y0 = ymin + (k - 1) * s.sy + (k == 1 ? kRsfShift : 0.0);
        row.clear();
        for (i32 i = 0; i < grid.nx; ++i) {
            f64 y = y0, x = 0, z = 0;
            bool near = false, hit = false;
            // Only nearness to a column point is worth another try, a little higher each time; a
            // plain miss ends the loop at once. The point found is still stored at y0, so the row
            // stays level.
            for (i32 attempt = 0; attempt <= kRsfRetries && !hit; ++attempt) {
                hit = RsfChainCrossing(columns[std::size_t(i)], y, x, z, near);
                if (!near) break;
                y += kRsfShift;
            }
            if (!hit) {
                // A column the line misses: height 0 under its support point
                // of the nearer end row.
                const i32 j = k < grid.ny / 2 ? 0 : grid.ny - 1;
                x = grid.records[grid.At(j, i)].x;
                z = 0;
            }
            row.push_back(TVectorRecord{12, f32(x), f32(y0), f32(z)});
        }
        // The row must span the whole extent before it is smoothed, so missing ends are filled
        // with height 0. With xmax = 100, a last point at 99.9 gets a neighbour at 100.001 with
        // height 0, while one at 99.999 is itself moved to 100.001 and keeps its height.
        if (row.front().x > xmin) row.insert(row.begin(), TVectorRecord{12, f32(xmin), f32(y0), 0.0f});
        if (row.back().x < xmax - 0.002)
            row.push_back(TVectorRecord{12, f32(xmax + 0.001), f32(y0), 0.0f});
        else if (row.back().x < xmax)
            row.back().x = f32(xmax + 0.001);
        std::vector<TVectorRecord> smooth = RsfSmooth(row);
        if (smooth.size() < 2) continue;
        if (!(smooth.back().x > xmax)) smooth.back().x = f32(xmax + 0.001);
        // x only grows along the row, so p is never set back and the smoothed chain is walked once
        // per row.
        std::size_t p = 1;
        for (i32 j = 1; j <= s.nx; ++j) {
            const f64 x = xmin + (j - 1) * s.sx;
            while (p + 1 < smooth.size() && f64(smooth[p].x) < x) ++p;
            const TVectorRecord &a = smooth[p - 1], &b = smooth[p];
            const f64 d = f64(b.x) - a.x;
            const f64 z = d != 0 ? a.value + (x - a.x) / d * (f64(b.value) - a.value) : f64(b.value);
            // Nodes lie column by column: with 60 fine rows, the third column starts at index 120.
            // SurfaceSplineHeight reads them in the same order.
            s.nodes[std::size_t(j - 1) * std::size_t(s.ny) + std::size_t(k - 1)] = f32(z);
        }
    }
    return true;
}

f64 SurfaceSplineHeight(const TSurfaceSpline& s, f64 x, f64 y) {
    if (s.nx < 2 || s.ny < 2) return NAN;
    const f64 qx = (x - s.xmin) / s.sx, qy = (y - s.ymin) / s.sy;
    if (!std::isfinite(qx) || !std::isfinite(qy)) return NAN;
    // Node pairs (c - 1, c) within the grid.
    const i32 c = qx < 0 ? 1 : std::min<i32>(i32(std::min(std::trunc(qx), 1e9)) + 1, s.nx - 1);
    const i32 r = qy < 0 ? 1 : std::min<i32>(i32(std::min(std::trunc(qy), 1e9)) + 1, s.ny - 1);
    // The cell is limited to the table but the fractions are not, so a point outside the extent is
    // extrapolated from the edge cell. qx = 2.3 gives c = 3 and fx = 0.3; qx = -0.5 gives c = 1
    // and fx = -0.5.
    const f64 fx = qx - (c - 1), fy = qy - (r - 1);
    auto node = [&](i32 i, i32 j) { return f64(s.nodes[std::size_t(i) * std::size_t(s.ny) + std::size_t(j)]); };
    const f64 lower = node(c - 1, r - 1) + fx * (node(c, r - 1) - node(c - 1, r - 1));
    const f64 upper = node(c - 1, r) + fx * (node(c, r) - node(c - 1, r));
    return lower + fy * (upper - lower);
}

bool SurfaceLayer(const TSurfaceValues& v, TReliefRaster& layer, i32& rowIndex) {
    TReliefSupportGrid grid;
    if (!ReadSupportGrid(kSupportGridFile, grid)) return false;
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    const f64 base = v.baseHeight;
    if (v.interpolation == kSurfaceLinear) {
        // The linear path needs its own extent check; for the spline BuildSurfaceSpline makes it.
        if (!(extent.max.x - extent.min.x > 0) || !(extent.max.y - extent.min.y > 0)) return false;
        WalkContourSpans(
            std::move(records), layer, rowIndex,
            [&grid, base](f64 x, f64 y) { return SurfaceLinearHeight(grid, x, y) + base; }, false);
        return true;
    }
    TSurfaceSpline spline;
    if (!BuildSurfaceSpline(grid, extent, spline)) return false;
    WalkContourSpans(
        std::move(records), layer, rowIndex,
        [&spline, base](f64 x, f64 y) { return SurfaceSplineHeight(spline, x, y) + base; }, false);
    return true;
}

void ComputeSurface(u8 interpolation, TCombineMode mode, f32 baseHeight) {
    TSurfaceValues v;
    v.interpolation = interpolation;
    v.mode = mode;
    v.baseHeight = baseHeight;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0 && !SurfaceLayer(v, layer, rowIndex)) {
        ShowError(MessageText(kMsgSurfaceNoContours, -39));
        CamError = 1;
    }
    // Reached after a refusal too, so the layer opened above is closed on either path.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
