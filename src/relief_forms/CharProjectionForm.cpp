/*
 * Lays raised bands along the selected contours, measuring every height from a copy of the
 * existing relief. FillCharProjectionLayer loads the profile and the relief copy, optionally fills
 * the contour interiors, and hands the selection records to DrawCharBands. That function cuts them
 * into polylines, and CpjPolyline covers each one with polygons along the segments and round caps
 * at ends and corners. These pieces overlap, which is harmless because the larger value wins in
 * each cell. CamError is the shared stop signal: Esc or a failed step sets it, and the loops over
 * records and segments test it before going on.
 */
#include "relief_forms/CharProjectionForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"

namespace quor {

namespace {

struct CpjPoint {
    f64 x, y;
};

CpjPoint operator+(CpjPoint a, CpjPoint b) { return {a.x + b.x, a.y + b.y}; }
CpjPoint operator-(CpjPoint a, CpjPoint b) { return {a.x - b.x, a.y - b.y}; }

// The layer and the source a band is drawn with.
struct CpjCanvas {
    const TCharBandSource& source;
    TReliefRaster& layer;
    f64 x0, y0, dx, dy, dz, length;
    i32 columns, rows;
};

// The relief copy's raw value of the cell nearest the point (kept within
// the grid); kFormUnsetValue without one.
i32 CpjReliefRaw(const CpjCanvas& c, f64 x, f64 y) {
    const TReliefRaster* r = c.source.relief;
    if (r == nullptr || r->Rows() <= 0 || r->Columns() <= 0) return kFormUnsetValue;
    const f64 col = std::nearbyint((x - c.x0) / c.dx), row = std::nearbyint((y - c.y0) / c.dy);
    // The limits are applied while the value is still a double, because an out-of-range conversion
    // to an integer is undefined. A point outside the grid therefore takes the nearest border
    // cell, and a non-finite one takes index 0.
    const i32 i = i32(std::clamp(std::isfinite(col) ? col : 0.0, 0.0, f64(r->Columns() - 1)));
    const i32 j = i32(std::clamp(std::isfinite(row) ? row : 0.0, 0.0, f64(r->Rows() - 1)));
    if (r->IsFloat()) {
        // A float raster holds heights, so they are divided by dz to match the raw steps of an
        // integer raster. With dz 0.01, a height of 2.5 becomes 250.
        const f64 v = std::nearbyint(f64(r->FloatRow(j)[i]) / c.dz);
        return std::isfinite(v) ? i32(std::clamp(v, f64(kFormLowestValue), f64(kFormHighestValue))) : kFormUnsetValue;
    }
    return r->Row(j)[i];
}

// The cell (row j, column i) takes the reference value plus the profile at
// distance d where that is larger; an unset reference leaves it alone.
void CpjStore(const CpjCanvas& c, i32 j, i32 i, i32 reference, f64 d) {
    if (reference == kFormUnsetValue || j < 0 || j >= c.layer.Rows()) return;
    // The sum is built in mm: a raw reference of 200 at dz 0.01 gives 2.0, and with a profile
    // height of 1.5 and a base height of 0.5 the cell is offered 4.0.
    const f64 h = f64(reference) * c.dz + CharProfileHeight(c.source.profile, d) + c.source.baseHeight;
    StoreFormHeight(c.layer.Row(j), i, c.columns, h, c.dz, true);
}

// A round cap of radius L at C, the value measured from the relief at C.
void CpjCap(const CpjCanvas& c, CpjPoint centre) {
    // Read once for the whole cap, so the cap does not follow a slope of the relief under its
    // outer cells.
    const i32 reference = CpjReliefRaw(c, centre.x, centre.y);
    const f64 l = c.length;
    const f64 top = std::nearbyint((centre.y + l - c.y0) / c.dy), bottom = std::ceil((centre.y - l - c.y0) / c.dy);
    for (f64 row = std::min(top, f64(c.rows - 1)); row >= std::max(bottom, 0.0); row -= 1) {
        const f64 y = c.y0 + row * c.dy, ry = y - centre.y;
        // The rounded start row can lie just outside the circle, where the root below would have
        // no real value.
        if (std::fabs(ry) > l) continue;
        const f64 half = std::sqrt(std::max(0.0, l * l - ry * ry));
        // The column range is deliberately a little wide and the distance test trims it. With x0
        // 0, dx 0.3, centre 5 and half 1, the first column is 13 at x 3.9; its distance of at
        // least 1.1 drops it when the radius is 1.
        const f64 first = std::max(0.0, std::trunc((centre.x - half - c.x0) / c.dx));
        const f64 last = std::min(f64(c.columns - 1), std::nearbyint((centre.x + half - c.x0) / c.dx));
        for (f64 col = first; col <= last; col += 1) {
            const f64 d = std::hypot(c.x0 + col * c.dx - centre.x, ry);
            if (d <= l) CpjStore(c, i32(row), i32(col), reference, d);
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

// A convex band polygon along the centre segment p0-p1: every cell inside
// measured from the segment (the foot of the perpendicular where it falls
// within the segment, else the nearer end).
void CpjPolygon(const CpjCanvas& c, const std::vector<CpjPoint>& corners, CpjPoint p0, CpjPoint p1) {
    f64 top = corners[0].y, bottom = corners[0].y;
    for (const CpjPoint& q : corners) {
        top = std::max(top, q.y);
        bottom = std::min(bottom, q.y);
    }
    const CpjPoint u = p1 - p0;
    const f64 len2 = u.x * u.x + u.y * u.y;
    // Half a cell of slack below the lowest corner admits a row that lies just under it, but never
    // one below the grid origin.
    const f64 stop = std::max(bottom - c.dy / 2, c.y0);
    for (f64 row = std::min(std::nearbyint((top - c.y0) / c.dy), f64(c.rows - 1)); c.y0 + row * c.dy >= stop;
         row -= 1) {
        f64 y = c.y0 + row * c.dy;
        std::array<f64, 2> xs{};
        i32 found = 0;
        for (i32 attempt = 0; attempt <= 6; ++attempt) {
            found = 0;
            for (std::size_t k = 0; k < corners.size() && found < 2; ++k) {
                const CpjPoint a = corners[k], b = corners[(k + 1) % corners.size()];
                // Each edge includes its lower end and excludes its upper one. A corner shared by
                // two rising edges thus counts once, and a horizontal edge never counts, which
                // also keeps the division below away from zero.
                if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                    xs[std::size_t(found++)] = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            }
            if (found != 1) break;
            y += c.dy / 20;
        }
        if (found < 2) continue;
        const f64 xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
        f64 first = std::nearbyint((xl - c.x0) / c.dx), last = std::nearbyint((xr - c.x0) / c.dx);
        if (!(first >= 0)) first = 0;
        if (last > c.columns - 1) last = c.columns - 1;
        // Taken from the row again because y may have been shifted while looking for crossings;
        // distances must refer to the real cell centre.
        const f64 cy = c.y0 + row * c.dy;
        for (f64 col = first; col <= last; col += 1) {
            const f64 cx = c.x0 + col * c.dx;
            const f64 t = len2 > 0 ? ((cx - p0.x) * u.x + (cy - p0.y) * u.y) / len2 : 1.0;
            // Beyond P1 (the joint's wedge) measured from P1; a cell that
            // the rounded span adds before P0 from P0, not from the far end.
            const CpjPoint foot = t > 1 ? p1 : t < 0 ? p0 : CpjPoint{p0.x + t * u.x, p0.y + t * u.y};
            // The reference is read at the foot point, not at the cell itself, so a cross-section
            // of the band keeps the profile's shape even where the relief rises sideways.
            CpjStore(c, i32(row), i32(col), CpjReliefRaw(c, foot.x, foot.y), std::hypot(cx - foot.x, cy - foot.y));
        }
    }
}

// The left normal of length L of the direction a to b.
CpjPoint CpjNormal(CpjPoint a, CpjPoint b, f64 l) {
    const f64 ux = b.x - a.x, uy = b.y - a.y, len = std::hypot(ux, uy);
    // Coinciding points have no direction and give a zero vector instead of a division by zero.
    // For the direction (1, 0) and length 2 the result is (0, 2).
    if (!(len > 0)) return {0, 0};
    return {-uy / len * l, ux / len * l};
}

// Whether the joint at p1 turns by at most 2 degrees.
bool CpjNearlyStraight(CpjPoint p0, CpjPoint p1, CpjPoint p2) {
    const f64 l1 = std::hypot(p1.x - p0.x, p1.y - p0.y), l2 = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (l1 < 0.0001 || l2 < 0.0001) return false;
    const f64 sx = (p1.x - p0.x) / l1 + (p2.x - p1.x) / l2, sy = (p1.y - p0.y) / l1 + (p2.y - p1.y) / l2;
    const f64 c1 = std::cos(std::numbers::pi / 180);
    // The sum of two unit vectors turned by an angle has length 2 cos(angle / 2), so comparing its
    // square with 4 cos²(1°), about 3.9988, tests for 2 degrees without an arc function. A right
    // angle gives only 2.
    return sx * sx + sy * sy >= 4 * c1 * c1;
}

void CpjPolyline(const CpjCanvas& c, const std::vector<CpjPoint>& pts) {
    if (pts.size() < 2) return;
    CpjCap(c, pts[0]);
    const f64 l = c.length;
    for (std::size_t k = 0; k + 1 < pts.size() && CamError == 0; ++k) {
        const CpjPoint p0 = pts[k], p1 = pts[k + 1];
        // A segment of at most half a cell is too short for a useful polygon, so a cap at its
        // start stands in for it. The next segment still begins at this segment's end point.
        if (std::hypot(p1.x - p0.x, p1.y - p0.y) <= c.dx / 2) {
            CpjCap(c, p0);
            continue;
        }
        const CpjPoint u = CpjNormal(p0, p1, l);
        if (k + 2 < pts.size() && CpjNearlyStraight(p0, p1, pts[k + 2])) {
            const CpjPoint p2 = pts[k + 2], v = CpjNormal(p1, p2, l);
            // The sign of the cross product tells the turn direction. The gap between the two
            // bands opens on the outer side, which is the right side for a left turn, and the
            // extra corner there reaches the start edge of the next band. This replaces the cap
            // that a sharper joint gets.
            const bool left = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) > 0;
            if (left) CpjPolygon(c, {p1 + u, p1, p1 - v, p1 - u, p0 - u, p0 + u}, p0, p1);
            else CpjPolygon(c, {p1 + v, p1, p1 - u, p0 - u, p0 + u, p1 + u}, p0, p1);
            continue;
        }
        CpjPolygon(c, {p0 + u, p1 + u, p1 - u, p0 - u}, p0, p1);
        CpjCap(c, p1);
    }
}

}  // namespace

bool CharProfilePresent(const std::string& name) {
    if (!name.empty() && ReliefFileExists(name) && FileSizeOf(name) >= 2) return true;
    ReportMissingFile(name);
    return false;
}

f64 CharProfileHeight(const TProfileCurve& profile, f64 d) {
    // Written as a negation so that a NaN distance also ends at the end height.
    if (!(d < profile.length) || !(profile.step > 0)) return profile.endHeight;
    const f64 k = std::trunc(d / profile.step);
    // With step 0.1, a distance of 0.37 gives 3.7 and so sample 3; there is no interpolation. The
    // limits keep the index inside the table when length and step do not agree with its size.
    return profile.samples[std::size_t(std::clamp(k, 0.0, f64(kProfileSampleCount - 1)))];
}

void DrawCharBands(const std::vector<TVectorRecord>& records, const TCharBandSource& source, TReliefRaster& layer) {
    const TReliefHeader& h = layer.header;
    // The drawing divides by dx, dy and dz, and a band of no width has nothing to draw.
    if (!(h.dx > 0) || !(h.dy > 0) || !(h.dz > 0) || !(source.profile.length > 0)) return;
    const CpjCanvas c{source, layer, h.x0, h.y0, h.dx, h.dy, h.dz, source.profile.length, layer.Columns(),
                      layer.Rows()};
    std::vector<CpjPoint> line;
    for (const TVectorRecord& r : records) {
        if (CamError != 0) return;
        // Kind 11 starts a new polyline, and so does a kind 10 record whose value is -10000 or
        // lower. Kinds 10 and 12 otherwise extend the line, while other kinds are passed over
        // without breaking it.
        const bool move = r.kind == 11 || (r.kind == 10 && r.value <= -10000.0f);
        if (!move && r.kind != 10 && r.kind != 12) continue;
        const CpjPoint p{r.x, r.y};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (move) {
            CpjPolyline(c, line);
            line.assign(1, p);
            continue;
        }
        // Repeated points are dropped, since a segment without direction would hide the real turn
        // from the joint test.
        if (!line.empty() && std::hypot(p.x - line.back().x, p.y - line.back().y) < 0.001) continue;
        line.push_back(p);
    }
    if (CamError == 0) CpjPolyline(c, line);
}

bool FillCharProjectionLayer(const std::string& profileName, u8 fill, f32 baseHeight, TReliefRaster& layer,
                             i32& rowIndex) {
    if (!CharProfilePresent(profileName)) {
        CamError = kCharProjNothing;
        return false;
    }
    auto source = std::make_unique<TCharBandSource>();
    TProfileCurve& p = source->profile;
    LoadProfileCurveParts(profileName, p.samples, p.length, p.endHeight, p.step);
    if (!(p.length > 0) || !(p.step > 0) || !std::isfinite(p.length) || !std::isfinite(p.step)) {
        CamError = kCharProjNothing;
        return false;
    }
    source->baseHeight = baseHeight;
    TReliefRaster relief;
    ReadReliefRecordFlipped(CurrentReliefFile, relief);
    // The copy must outlive all drawing below, as the source only points to it. A copy without
    // rows or columns makes every reference unset, and then no cell is written.
    source->relief = &relief;
    const f64 dz = layer.header.dz;
    if (fill != 0) {
        std::vector<TVectorRecord> records;
        TExtent2D extent{};
        i32 count = 0;
        LoadSelectionWithExtent(records, extent, count);
        // Only the counted records belong to the selection; the limits prevent a bad count from
        // growing the vector with empty ones.
        records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
        f32 top = 0;
        ProfileMaxHeight(p, top);
        const f64 rise = f64(top) + baseHeight;
        const i32 columns = layer.Columns();
        if (records.size() >= 4)
            WalkContourSpanRanges(std::move(records), layer, rowIndex, [&](const TFormSpan& s) {
                const CpjCanvas c{*source, layer, layer.header.x0, layer.header.y0, layer.header.dx,
                                  layer.header.dy, dz, p.length, columns, layer.Rows()};
                for (i32 j = s.first; j <= s.last; ++j) {
                    // Inside a contour the reference is the relief under the cell itself, as there
                    // is no centre line to measure from. The added rise is constant, so the filled
                    // area repeats the relief's shape at the profile's highest point.
                    const i32 reference = CpjReliefRaw(c, layer.header.x0 + j * layer.header.dx, s.rowY);
                    if (reference == kFormUnsetValue) continue;
                    StoreFormHeight(s.row, j, columns, f64(reference) * dz + rise, dz, true);
                }
            });
    }
    std::vector<TVectorRecord> all;
    // The bands come after the fill and overlay it, so a band's lower flank inside a filled
    // contour does not reduce the filled height.
    if (CamError == 0 && ReadRecordFile(kObjectSelectionFile, all)) DrawCharBands(all, *source, layer);
    return CamError == 0;
}

void ComputeCharProjection(const std::string& profileName, TCombineMode mode, u8, u8 fill, f32 baseHeight) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillCharProjectionLayer(profileName, fill, baseHeight, layer, rowIndex);
    CloseLayer(layer, 0, mode);
    // Cleared only after CloseLayer, which thus still sees that nothing was computed; other errors
    // stay set for the caller.
    if (CamError == kCharProjNothing) CamError = 0;
}

}  // namespace quor
