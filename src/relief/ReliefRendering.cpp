/*
 * Projects a height grid along a tilted and turned view direction into a new 16-bit grid, and
 * reads and writes the render settings in their parameter record. TiltRelief sizes the target from
 * the turned bounding box, projects neighbouring source rows and hands the strips between them as
 * triangles to RrPaintTriangle. No depth is stored: a later triangle overwrites an earlier one, so
 * the order of the source rows decides what stays visible. The settings functions keep nothing in
 * memory between calls; each works on a fresh copy of the record.
 */
#include "relief/ReliefRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

constexpr f64 kRrDegree = 3.14159265358979323846 / 180.0;
// The header holds columns and rows as u16, so these limits keep the casts in TiltRelief lossless.
constexpr i32 kRrMaxColumns = 65534, kRrMaxRows = 65535;
constexpr i32 kRrEscRows = 16;  // Esc is polled every this many source rows

// The floats sit at odd byte offsets such as 95 or 107, so they are copied with memcpy instead of
// being read through a misaligned pointer.
f32 RrF32(const std::vector<u8>& r, i32 at) {
    f32 v = 0;
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

void RrSetF32(std::vector<u8>& r, i32 at, f32 v) { std::memcpy(r.data() + at, &v, sizeof v); }

// Bytes past the end of a shorter stored record stay 0, which ReadRenderSettings turns into the
// defaults for detail, smoothing and contrast.
std::vector<u8> RrReadRecord() {
    std::vector<u8> r(std::size_t(kRenderRecordBytes), 0);
    ReadParamRecord(kRenderRecord, r.data(), std::min(kRenderRecordBytes, ParamRecordSize(kRenderRecord)));
    return r;
}

void RrWriteRecord(const std::vector<u8>& r) {
    WriteParamRecord(kRenderRecord, r.data(), std::min(kRenderRecordBytes, ParamRecordSize(kRenderRecord)));
}

f32 RrAngle(f32 v) { return std::isfinite(v) ? v : 0.0f; }

// RrAngle has to come first because clamp lets a NaN through; an infinite angle thus becomes 0,
// not 90.
f32 RrLightAngle(f32 v) { return std::clamp(RrAngle(v), -90.0f, 90.0f); }

u8 RrOption(u8 v, u8 low, u8 high, u8 fallback) { return v >= low && v <= high ? v : fallback; }

// One projected grid point: raster position and grey value.
struct TRrPoint {
    f64 x, y, v;
};

// Paints a triangle into the target rows, clipped to the grid: every row
// the triangle spans is cut at row + 0.001 (its first row) or row - 0.001
// and the span between the two crossings filled, its values interpolated.
void RrPaintTriangle(TReliefRaster& target, const TRrPoint& a, const TRrPoint& b, const TRrPoint& c) {
    const i32 rows = target.Rows(), columns = target.Columns();
    const i32 first = Round(std::min({a.y, b.y, c.y}));
    const i32 last = Round(std::max({a.y, b.y, c.y}));
    const i32 from = std::max(first, 0), to = std::min(last, rows - 1);
    const TRrPoint* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (i32 r = from; r <= to; ++r) {
        // The small offset keeps the cut inside the triangle when corners lie on whole rows: for y
        // from 5.0 to 8.0 the cuts run from 5.001 to 7.999.
        const f64 y = r == first ? r + 0.001 : r - 0.001;
        f64 xa = 0, va = 0, xb = 0, vb = 0;
        i32 found = 0;
        for (const auto& e : edges) {
            const TRrPoint& s = *e[0];
            const TRrPoint& t = *e[1];
            // A horizontal edge would divide by zero; the other two edges bound the span.
            if (t.y == s.y) continue;
            const f64 k = (y - s.y) / (t.y - s.y);
            // The half-open range counts a corner once, as k = 0 of the edge that starts there and
            // not as k = 1 of the edge that ends there. The negated test also drops a NaN.
            if (!(k >= 0.0 && k < 1.0)) continue;
            const f64 x = s.x + k * (t.x - s.x), v = s.v + k * (t.v - s.v);
            if (found == 0) {
                xa = x;
                va = v;
                xb = x;
                vb = v;
            } else if (x < xa) {
                xa = x;
                va = v;
            } else if (x > xb) {
                xb = x;
                vb = v;
            }
            ++found;
        }
        // A triangle between two cuts paints nothing: with y from 5.2 to 5.4 the only cut is at
        // 5.001, which no edge crosses.
        if (found < 2) continue;
        // Spans far outside the grid are cut before they are stepped.
        const f64 left = std::clamp(xa - 0.45, -4.0, f64(columns) + 4.0);
        const f64 right = std::clamp(xb + 0.45, -4.0, f64(columns) + 4.0);
        // The 0.45 on both sides makes neighbouring spans overlap. For xa = 10.3 and xb = 12.1
        // start is 10 and n is 3, and the fill includes both ends, columns 10 to 13.
        const i32 start = Round(left);
        const i32 n = Round(right) - start;
        i16* row = target.Row(r);
        // With xa = xb = 10.0 both ends round to 10, which leaves one cell to set.
        if (n <= 0) {
            if (start >= 0 && start < columns) row[start] = i16(std::clamp(Round(va), 0, kTiltedHeightTop));
            continue;
        }
        // The values follow the unclipped span.
        const f64 fullStart = std::round(xa - 0.45);
        // From xa = -100 to xb = 100 there are 200 steps, so column 0 gets the value halfway
        // between va and vb; counting from the clipped start would shift the values at the grid's
        // edge. At least 1 keeps the division below defined.
        const f64 fullN = std::max(1.0, std::round(xb + 0.45) - fullStart);
        const f64 step = (vb - va) / fullN;
        const i32 k0 = std::max(start, 0), k1 = std::min(start + n, columns - 1);
        for (i32 k = k0; k <= k1; ++k) {
            const f64 v = va + (f64(k) - fullStart) * step;
            row[k] = i16(std::clamp(i32(std::nearbyint(v)), 0, kTiltedHeightTop));
        }
    }
}

}  // namespace

// Ranges are enforced here and not by the writers, so a stored contrast of 9 stays in the record
// but is read as 2.
TRenderSettings ReadRenderSettings() {
    const std::vector<u8> r = RrReadRecord();
    TRenderSettings s;
    s.lightWX = RrLightAngle(RrF32(r, kLightAngleXByte));
    s.lightWY = RrLightAngle(RrF32(r, kLightAngleYByte));
    const f32 a = RrF32(r, kLightDistanceByte);
    s.lightDistance = std::isfinite(a) ? std::clamp(a, kLightDistanceMin, kLightDistanceMax) : kLightDistanceMax;
    s.tilt = RrAngle(RrF32(r, kRenderTiltByte));
    s.turn = RrAngle(RrF32(r, kRenderTurnByte));
    s.detail = RrOption(r[kRenderDetailByte], 1, 2, 1);
    s.smoothing = RrOption(r[kRenderSmoothingByte], 1, 3, 1);
    s.contrast = RrOption(r[kRenderContrastByte], 1, 4, 2);
    s.dialogOption = RrOption(r[kViewDialogOptionByte], 0, 3, 1);
    return s;
}

// The record also holds settings of other users, so it is read again and only these fields are
// patched before it goes back whole.
void WriteRenderLightAndAngles(const TRenderSettings& s) {
    std::vector<u8> r = RrReadRecord();
    RrSetF32(r, kLightAngleXByte, s.lightWX);
    RrSetF32(r, kLightAngleYByte, s.lightWY);
    RrSetF32(r, kLightDistanceByte, s.lightDistance);
    RrSetF32(r, kRenderTiltByte, s.tilt);
    RrSetF32(r, kRenderTurnByte, s.turn);
    r[kViewDialogOptionByte] = s.dialogOption;
    RrWriteRecord(r);
}

void WriteRenderOptions(const TRenderSettings& s) {
    std::vector<u8> r = RrReadRecord();
    r[kRenderDetailByte] = s.detail;
    r[kRenderSmoothingByte] = s.smoothing;
    r[kRenderContrastByte] = s.contrast;
    RrWriteRecord(r);
}

// With the default angles 30 and -30 and distance 9999 the point lies at x = -4999.5, y = 4999.5.
TVectorRecord RenderLightPoint(f32 wxDegrees, f32 wyDegrees, f32 distance) {
    TVectorRecord p{};
    p.kind = 12;
    p.x = f32(-std::sin(f64(wxDegrees) * kRrDegree) * distance);
    p.y = f32(-std::sin(f64(wyDegrees) * kRrDegree) * distance);
    p.value = distance;
    return p;
}

f32 RenderContrastFactor(u8 option) {
    switch (option) {
    case 1: return 0.5f;
    case 3: return 2.0f;
    case 4: return 4.0f;
    default: return 1.0f;
    }
}

i32 ReliefSizeClass(std::string_view name) {
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(name, h)) return 0;
    const i32 m = std::max<i32>(h.rows, h.columns);
    if (m < 1500) return 1;
    if (m <= 2100) return 2;
    if (m <= 2800) return 3;
    return 4;
}

// Class 0, an unreadable header, falls to factor 1 like class 1. A longer side of 2100 comes down
// to 1050, one of 2800 to about 933.
f32 SizeClassFactor(i32 sizeClass) {
    switch (sizeClass) {
    case 2: return 0.5f;
    case 3: return 1.0f / 3.0f;
    case 4: return 0.25f;
    default: return 1.0f;
    }
}

void RotateAboutCentre(f64& x, f64& y, f64 angle, f64 cx, f64 cy) {
    const f64 c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before x is overwritten, since y needs the old x as well.
    const f64 rx = x - cx, ry = y - cy;
    x = cx + rx * c - ry * s;
    y = cy + rx * s + ry * c;
}

bool TiltRelief(TReliefRaster& raster, u8 detail, f32 contrast, f64 tilt, f64 turn) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (rows == 0 || columns == 0 || raster.IsFloat() || !std::isfinite(tilt) || !std::isfinite(turn)) {
        CamError = 1;
        return false;
    }
    // The source stays untouched until the move at the end, so each early return leaves it as it
    // was; both grids are in memory meanwhile.
    const TReliefHeader source = raster.header;
    const f64 dx = source.dx, dy = source.dy, dz = source.dz, x0 = source.x0, y0 = source.y0;
    const i32 zmin = source.zmin, zmax = source.zmax;
    const f64 scale = std::isfinite(contrast) ? f64(contrast) : 1.0;
    const u8 fine = std::clamp<u8>(detail, 1, 2);
    TExtent3D extent{};
    ReliefHeaderExtent(source, extent, false);
    const f64 minX = f64(extent.min.x) - x0, minY = f64(extent.min.y) - y0;
    const f64 maxX = f64(extent.max.x) - x0, maxY = f64(extent.max.y) - y0;
    const f64 cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const f64 range = zmax - zmin > 0 ? f64(zmax - zmin) : 1.0;
    // Spreads zmin..zmax over 0..32000: for 1000..9000 hs is 4 and height 3000 becomes 8000. A
    // flat relief uses range 1 to avoid dividing by zero.
    const f64 hs = kTiltedHeightTop / range;
    const f64 cT = std::cos(tilt), sT = std::sin(tilt), cR = std::cos(turn), sR = std::sin(turn);

    // The view-plane box of the turned corners at the lowest and highest z.
    f64 umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    const f64 corners[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    for (const auto& corner : corners) {
        f64 u = corner[0], yt = corner[1];
        RotateAboutCentre(u, yt, turn, cx, cy);
        for (const f64 z : {zmin * dz, zmax * dz}) {
            // Tilt 0 gives v = yt, the plan view; at 90 degrees v is the height alone. The
            // projection is linear, so the extremes lie at these corner points.
            const f64 v = yt * cT + z * sT;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    }
    umin -= 2 * dx;
    umax += 2 * dx;
    vmin -= dy;
    vmax += dy;
    const f64 width = umax - umin, height = vmax - vmin;
    f64 sx = fine / dx, sy = fine / dy;
    // A width of 100 with dx = 1 gives only 100 cells at detail 1, so sx becomes 5 and the grid
    // 500 cells wide; detail 2 gives 1000.
    if (width * sx < kTiltedMinimumCells) sx = kTiltedMinimumCells / width * fine;
    if (height * sy < kTiltedMinimumCells) sy = kTiltedMinimumCells / height * fine;
    // The sizing loop needs finite, positive products to come to an end.
    if (!std::isfinite(width * sx) || !std::isfinite(height * sy) || width <= 0 || height <= 0) {
        CamError = 1;
        return false;
    }

    TReliefHeader h = source;
    // Coarser steps until the grid fits the file format and the raster
    // limit.
    for (;;) {
        const f64 c = std::round(width * sx) + 1, r = std::round(height * sy);
        // Lands exactly on the limit: width * sx becomes 65533 and c 65534, which passes on the
        // next turn.
        if (c > kRrMaxColumns) sx *= (kRrMaxColumns - 1) / (width * sx);
        if (r > kRrMaxRows) sy *= (kRrMaxRows - 1) / (height * sy);
        if (c > kRrMaxColumns || r > kRrMaxRows) continue;
        h.columns = u16(c);
        h.rows = u16(std::max(1.0, r));
        if (ReliefRasterFits(h)) break;
        // Shrinking both axes by 5 percent removes about a tenth of the cells per turn.
        sx *= 0.95;
        sy *= 0.95;
    }
    // Contrast changes only the height step, not the stored values: range 8000, dz 0.01 and
    // contrast 2 give 0.005, so the full 32000 stands for 160 instead of 80.
    const f64 newDz = std::fabs(range * dz / kTiltedHeightTop * scale);
    h.zmin = 0;
    h.zmax = kTiltedHeightTop;
    h.dx = f32(1.0 / sx);
    h.dy = f32(1.0 / sy);
    h.dz = f32(newDz > 0 && std::isfinite(newDz) ? newDz : 1.0);
    h.x0 = h.y0 = h.z0 = 0;
    h.zminMm = 0;
    h.zmaxMm = f32(kTiltedHeightTop * f64(h.dz));
    std::memset(h.rowTable, 0, sizeof h.rowTable);
    h.name = kTiltedReliefName;
    TReliefRaster target;
    target.header = h;
    if (!AllocRaster(target)) {
        CamError = 1;
        return false;
    }
    // Cells that no triangle reaches keep 0, the same value as the lowest source height.
    FillLayer(target, 0);
    const i32 targetRows = target.Rows();

    // Grid point (column position k, height hgt) of a row at y.
    const auto project = [&](f64 k, f64 y, i16 hgt) {
        // The same turn as RotateAboutCentre with sine and cosine computed once; the two must
        // agree, or points leave the box measured above.
        const f64 rx = k * dx - cx, ry = y - cy;
        const f64 u = cx + rx * cR - ry * sR;
        const f64 yt = cy + rx * sR + ry * cR;
        const f64 v = yt * cT + f64(hgt) * dz * sT;
        return TRrPoint{(u - umin) * sx, targetRows - (v - vmin) * sy, (f64(hgt) - zmin) * hs};
    };
    const auto unset = [](i16 a, i16 b) { return a < kReliefUnsetBelow || b < kReliefUnsetBelow; };

    ReliefProgressBegin(rows);
    for (i32 s = 1; s < rows; ++s) {
        if (s % kRrEscRows == 0) {
            ReliefProgressShow(s);
            if (ReliefEscPressed()) {
                CamError = 1;
                return false;
            }
        }
        const i16* prev = raster.Row(s - 1);
        const i16* cur = raster.Row(s);
        // Row 0 has the greatest y: with 5 rows and dy = 2 the first pair lies at 8 and 6, the
        // last at 2 and 0.
        const f64 yPrev = f64(rows - s) * dy, yCur = yPrev - dy;
        i32 p = 0;
        TRrPoint lastCur = project(0, yCur, cur[0]), lastPrev = project(0, yPrev, prev[0]);
        while (p < columns - 1) {
            // The run of columns whose two heights equal those at p becomes
            // one strip; then the step to the next column.
            i32 q = p + 1;
            while (q < columns - 1 && cur[q] == cur[p] && prev[q] == prev[p]) ++q;
            if (cur[q] == cur[p] && prev[q] == prev[p]) {
                // Flat to the row's end.
            } else if (q - 1 > p) {
                // Steps back to the last equal column so that the slope gets its own strip:
                // heights 5 5 5 9 give a strip over columns 0 to 2, then one from 2 to 3.
                --q;
            }
            const TRrPoint pc = project(q, yCur, cur[q]), pp = project(q, yPrev, prev[q]);
            // Testing the two ends is enough, as the columns between them equal those at p.
            if (!unset(cur[p], prev[p]) && !unset(cur[q], prev[q])) {
                RrPaintTriangle(target, lastCur, pc, lastPrev);
                RrPaintTriangle(target, pc, lastPrev, pp);
            }
            lastCur = pc;
            lastPrev = pp;
            p = q;
        }
    }
    raster = std::move(target);
    return true;
}

}  // namespace quor
