/*
 * Measures, interpolates, cuts out, marks and deepens reliefs held in memory as 16-bit rasters.
 * The functions that take file names load the whole relief through RrpLoad, work on that raster
 * and, where they produce a relief, write it under the target name. A cell's height is z0 + dz *
 * value, and values below kReliefUnsetBelow mark cells without a height, which limits and sums
 * leave out. Rows are in file order from the top, so y0 belongs to the last row. Code that relies
 * on zmin and zmax calls SetRasterLimits first, since the header does not follow changes to the
 * cells.
 */
#include "relief_workspace/ReliefRepairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTransforms.h"

namespace quor {

namespace {

// The bound itself still counts as set; only values below it are unset.
bool RrpSet(i32 v) { return v >= kReliefUnsetBelow; }

// The file checked, then loaded (rows in file order); false when refused.
bool RrpLoad(const std::string& name, TReliefRaster& raster, TReliefCheck& check) {
    check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) return false;
    // The caller's ReliefIoState is put back afterwards, so a failed load shows only in the return
    // value and in check. A file that passed the check but could not be loaded is reported as
    // SizeMismatch.
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    LoadReliefRecord(name, raster);
    const bool ok = ReliefIoState == 0 && raster.Rows() > 0;
    ReliefIoState = state;
    if (!ok) check = TReliefCheck::SizeMismatch;
    return ok;
}

// The area of the triangle whose right angle (in the plan) lies at a
// corner, with the height change rowRise over dx along the row and
// columnRise over dy across the rows.
f64 RrpCornerTriangle(f64 dx, f64 dy, f64 rowRise, f64 columnRise) {
    // Half the length of the cross product of the edges (dx, 0, rowRise) and (0, dy, columnRise).
    // With dx = dy = 1 and both rises 1 this is sqrt(3) / 2 = 0.866, where half the product of the
    // edge lengths would give 1.
    return std::sqrt((dy * rowRise) * (dy * rowRise) + (dx * columnRise) * (dx * columnRise) + (dx * dy) * (dx * dy)) /
           2;
}

}  // namespace

// ---- Raster helpers -------------------------------------------------------------------

bool AllocFilledRaster(TReliefRaster& raster, const TReliefHeader& header, i16 value) {
    // The header has to carry the wanted columns and rows already, since AllocRaster gets nothing
    // else to go by. The row table is cleared so that no entries of the source relief come along
    // with the copy.
    raster.header = header;
    std::memset(raster.header.rowTable, 0, sizeof raster.header.rowTable);
    if (!AllocRaster(raster)) return false;
    FillRaster(raster, value);
    return true;
}

void SetRasterLimits(TReliefRaster& raster) {
    // The start values are crossed over, so hi < lo after the loop means that no cell was set;
    // both limits then become 0.
    i32 lo = 32767, hi = -32768;
    for (i32 i = 0; i < raster.Rows(); ++i) {
        const i16* row = raster.Row(i);
        for (i32 j = 0; j < raster.Columns(); ++j) {
            if (!RrpSet(row[j])) continue;
            lo = std::min<i32>(lo, row[j]);
            hi = std::max<i32>(hi, row[j]);
        }
    }
    if (hi < lo) lo = hi = 0;
    raster.header.zmin = i16(lo);
    raster.header.zmax = i16(hi);
    // The limits in mm leave z0 out: a lowest value of -200 with dz 0.01 gives -2 mm, wherever the
    // relief stands.
    raster.header.zminMm = f32(lo) * raster.header.dz;
    raster.header.zmaxMm = f32(hi) * raster.header.dz;
}

// ---- Volume and area --------------------------------------------------------------

TReliefVolumeArea RasterVolumeArea(const TReliefRaster& raster, const std::function<void(i32)>& rowDone) {
    TReliefVolumeArea out;
    out.check = TReliefCheck::Ok;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    i32 lowest = 32767;
    bool any = false;
    for (i32 i = 0; i < rows; ++i)
        for (i32 j = 0; j < columns; ++j)
            if (RrpSet(raster.Row(i)[j])) {
                lowest = std::min<i32>(lowest, raster.Row(i)[j]);
                any = true;
            }
    // Without a set cell there is no lowest level to measure from; the result goes back as it was
    // created, with check Ok.
    if (!any) return out;
    const TReliefHeader& h = raster.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    // The sum needs 64 bits: 200,000 cells that stand 20,000 steps high already make
    // 4,000,000,000, more than a 32-bit integer holds.
    i64 sum = 0;
    f64 area = 0;
    for (i32 i = 0; i < rows; ++i) {
        const i16* c = raster.Row(i);
        // Each set cell counts as a column of dx by dy above the lowest level. Heights 0, 100, 100
        // and 100 with dz 0.01 and 1 mm cells sum to 300, a volume of 3 mm3.
        for (i32 j = 0; j < columns; ++j)
            if (RrpSet(c[j])) sum += i64(c[j]) - lowest;
        if (i == 0) continue;
        if (rowDone) rowDone(i);
        const i16* p = raster.Row(i - 1);
        for (i32 j = 0; j + 1 < columns; ++j) {
            const i32 a = p[j], b = p[j + 1], c0 = c[j], d = c[j + 1];
            // Only corners above the lowest level carry surface. An unset value lies below every
            // set one, so it fails this test too and needs no check of its own.
            const bool ua = a > lowest, ub = b > lowest, uc = c0 > lowest, ud = d > lowest;
            const i32 up = i32(ua) + i32(ub) + i32(uc) + i32(ud);
            if (up < 3) continue;
            // Each triangle by its true area (the product of its two edge
            // lengths overstates it where the surface slopes both ways).
            const f64 ha = dz * a, hb = dz * b, hc = dz * c0, hd = dz * d;
            // Here a and b are the upper left and right corners, c0 and d the lower ones. Four
            // raised corners make two triangles, with their right angles at a and d. With three,
            // the single triangle has its right angle opposite the missing corner: without a it
            // lies at d, without c0 at b.
            if (up == 4) area += RrpCornerTriangle(dx, dy, hb - ha, ha - hc) + RrpCornerTriangle(dx, dy, hd - hc, hb - hd);
            else if (!ua) area += RrpCornerTriangle(dx, dy, hd - hc, hb - hd);
            else if (!ud) area += RrpCornerTriangle(dx, dy, hb - ha, ha - hc);
            else if (!uc) area += RrpCornerTriangle(dx, dy, hb - ha, hb - hd);
            else area += RrpCornerTriangle(dx, dy, hd - hc, ha - hc);
        }
    }
    out.volume = f32(f64(sum) * dx * dy * dz);
    out.area = f32(area);
    return out;
}

TReliefVolumeArea ReliefVolumeArea(const std::string& name, const std::function<void(i32)>& rowDone) {
    TReliefRaster raster;
    TReliefVolumeArea out;
    // For a refused file out.check tells the reason, and no volume or area is worked out.
    if (!RrpLoad(name, raster, out.check)) return out;
    return RasterVolumeArea(raster, rowDone);
}

// ---- Rectangle interpolation --------------------------------------------------------

i32 InterpolateRasterRectangle(TReliefRaster& raster, i32 x1, i32 y1, i32 x2, i32 y2,
                               const std::function<void(i32, i32, i16)>& changed) {
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (rows == 0 || columns == 0) return 0;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, columns - 1);
    x2 = std::clamp(x2, 0, columns - 1);
    y1 = std::clamp(y1, 0, rows - 1);
    y2 = std::clamp(y2, 0, rows - 1);
    i32 count = 0;
    // One run from s to e over n cells; cell(t) addresses the run's cells,
    // at(t) gives their column and row.
    auto run = [&](auto cell, auto at, i32 s, i32 e) {
        const i32 vs = cell(s), ve = cell(e);
        // Both ends must have a height, otherwise the run is left as it is. Unset cells between
        // two set ends are filled.
        if (!RrpSet(vs) || !RrpSet(ve)) return;
        const i32 n = e - s;
        if (n < 2) {
            if (n == 1 && cell(e) != ve) ++count;
            return;
        }
        for (i32 t = 1; t < n; ++t) {
            i16& v = cell(s + t);
            // A straight line between the end values, which are never changed themselves: from 100
            // to 200 over n = 5 the inner cells become 120, 140, 160 and 180.
            const i16 nv = i16(Round(f64(vs) + f64(t) * f64(ve - vs) / f64(n)));
            if (v != nv) ++count;
            v = nv;
            // The callback gets each inner cell, also one whose value stays the same; the count
            // takes only real changes.
            if (changed) {
                const std::pair<i32, i32> cr = at(s + t);
                changed(cr.first, cr.second, nv);
            }
        }
    };
    // The runs go across the shorter side of the box, along the columns when the sides are equal.
    // A run starts one cell before the box where there is one: for x1 = 10 and x2 = 14 it spans 9
    // to 14 and rewrites 10 to 13. At the relief's edge the first cell of the box is the start.
    if (x2 - x1 < y2 - y1) {
        for (i32 y = y1; y <= y2; ++y) {
            i16* row = raster.Row(y);
            run([row](i32 x) -> i16& { return row[x]; }, [y](i32 x) { return std::pair<i32, i32>(x, y); },
                x1 == 0 ? 0 : x1 - 1, x2);
        }
    } else {
        for (i32 x = x1; x <= x2; ++x)
            run([&raster, x](i32 y) -> i16& { return raster.Row(y)[x]; }, [x](i32 y) { return std::pair<i32, i32>(x, y); },
                y1 == 0 ? 0 : y1 - 1, y2);
    }
    return count;
}

// ---- Region write-back ------------------------------------------------------------

bool CopyRasterBox(const TReliefRaster& source, i32 x1, i32 y1, i32 x2, i32 y2, TReliefRaster& box) {
    const i32 rows = source.Rows(), columns = source.Columns();
    if (rows == 0) return false;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A box that reaches past the relief shrinks to its edge, so the copy can be smaller than
    // asked for.
    x1 = std::clamp(x1, 0, columns - 1);
    x2 = std::clamp(x2, 0, columns - 1);
    y1 = std::clamp(y1, 0, rows - 1);
    y2 = std::clamp(y2, 0, rows - 1);
    TReliefHeader h = source.header;
    h.kind = kReliefKindI16;
    h.subKind = 0;
    h.columns = u16(x2 - x1 + 1);
    h.rows = u16(y2 - y1 + 1);
    h.x0 = source.header.x0 + f32(x1) * source.header.dx;
    // The box's y0 is that of its bottom row y2. In a relief of 100 rows with y2 = 79, 20 rows lie
    // below it, and y0 rises by 20 dy.
    h.y0 = source.header.y0 + f32(rows - 1 - y2) * source.header.dy;
    if (!AllocFilledRaster(box, h, kReliefUnset)) return false;
    for (i32 i = 0; i < box.Rows(); ++i)
        std::memcpy(box.Row(i), source.Row(y1 + i) + x1, std::size_t(box.Columns()) * 2);
    // The copied header still held the limits of the whole relief; the box gets its own.
    SetRasterLimits(box);
    return true;
}

void WriteBackRasterRegion(TReliefRaster& relief, const TReliefRaster& region, i32 x1, i32 y1, i32 x2, i32 y2) {
    const i32 rows = relief.Rows(), columns = relief.Columns();
    if (rows == 0 || region.Rows() == 0) return;
    // The corners must come in order, as they are only limited here and not swapped. Region row 0
    // goes to y1 and its first column to x1; whatever exceeds the box, the region or the relief is
    // not copied.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, columns - 1);
    y2 = std::min(y2, rows - 1);
    const i32 width = std::min(x2 - x1 + 1, region.Columns());
    if (width <= 0) return;
    for (i32 i = 0; y1 + i <= y2 && i < region.Rows(); ++i)
        std::memcpy(relief.Row(y1 + i) + x1, region.Row(i), std::size_t(width) * 2);
}

TReliefCheck UpdateReliefLimits(const std::string& name) { return RescanReliefRange(name); }

// ---- Apex relief ----------------------------------------------------------------------

namespace {

// The order within a line matters: entries 0 to 2 run towards the cell and 3 to 5 away from it, as
// ApexOnLine expects them. The first four lines are the row, the column and the two diagonals; the
// other eight lie at slopes between these.
struct TApexOffset {
    i8 row, column;
};
// The twelve lines: the cells at -3, -2, -1 and +1, +2, +3.
constexpr TApexOffset kApexTable[kApexLines][6] = {
    {{0, -3}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {0, 3}},
    {{-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{-3, -3}, {-2, -2}, {-1, -1}, {1, 1}, {2, 2}, {3, 3}},
    {{3, -3}, {2, -2}, {1, -1}, {-1, 1}, {-2, 2}, {-3, 3}},
    {{-3, -2}, {-2, -1}, {-1, -1}, {1, 1}, {2, 1}, {3, 2}},
    {{-2, -3}, {-1, -2}, {-1, -1}, {1, 1}, {1, 2}, {2, 3}},
    {{2, -3}, {1, -2}, {1, -1}, {-1, 1}, {-1, 2}, {-2, 3}},
    {{3, -2}, {2, -1}, {1, -1}, {-1, 1}, {-2, 1}, {-3, 2}},
    {{-1, -3}, {-1, -2}, {0, -1}, {0, 1}, {1, 2}, {1, 3}},
    {{1, -3}, {1, -2}, {0, -1}, {0, 1}, {-1, 2}, {-1, 3}},
    {{-3, -1}, {-2, -1}, {-1, 0}, {1, 0}, {2, 1}, {3, 1}},
    {{3, -1}, {2, -1}, {1, 0}, {-1, 0}, {-2, 1}, {-3, 1}},
};

}  // namespace

// True when the heights fall towards c and rise behind it, so c is a low point of the line. The
// four cases differ in which steps may be level. 5 4 3 3 3 4 5 passes by the last one, 3 3 3 3 4 5
// 6 by the first, while seven equal heights pass none.
bool ApexOnLine(i32 a, i32 b, i32 r, i32 c, i32 p, i32 q, i32 s) {
    return (a >= b && b >= r && r >= c && c < p && p < q && q < s) ||
           (a > b && b > r && r > c && c <= p && p <= q && q <= s) ||
           (a >= b && b >= r && r > c && c < p && p <= q && q <= s) ||
           (a >= b && b > r && r >= c && c <= p && p < q && q <= s);
}

// The caller has to keep three cells away from each edge, since the table's offsets are read
// without a bounds check. A line with an unset cell does not count.
i32 ApexLineCount(const TReliefRaster& raster, i32 row, i32 column) {
    const i32 c = raster.Row(row)[column];
    if (!RrpSet(c)) return 0;
    i32 count = 0;
    for (const auto& line : kApexTable) {
        i32 v[6];
        bool set = true;
        for (i32 k = 0; k < 6; ++k) {
            v[k] = raster.Row(row + line[k].row)[column + line[k].column];
            set = set && RrpSet(v[k]);
        }
        if (set && ApexOnLine(v[0], v[1], v[2], c, v[3], v[4], v[5])) ++count;
    }
    return count;
}

bool BuildApexRelief(const std::string& source, const std::string& target, i32 threshold) {
    TReliefRaster relief;
    TReliefCheck check = TReliefCheck::Ok;
    if (!RrpLoad(source, relief, check)) return false;
    TReliefHeader h = relief.header;
    h.kind = kReliefKindI16;
    h.subKind = 0;
    h.zmin = 0;
    h.zmax = kApexMark;
    h.dz = 0.001f;
    h.z0 = 0;
    h.zminMm = 0;
    h.zmaxMm = f32(kApexMark) * h.dz;
    TReliefRaster apex;
    if (!AllocFilledRaster(apex, h, 0)) return false;
    const i32 rows = relief.Rows(), columns = relief.Columns();
    // The outer three rows and columns keep the 0 of the fill, as the lines would reach past the
    // raster there. A relief narrower than seven columns gets no marks at all.
    for (i32 i = 3; i + 3 < rows && columns >= 7; ++i) {
        // Esc ends only the search: the rows done so far are still written, and the rest stay 0.
        if (ReliefEscPressed()) break;
        i16* out = apex.Row(i);
        for (i32 j = 3; j + 3 < columns; ++j) out[j] = ApexLineCount(relief, i, j) > threshold ? kApexMark : 0;
    }
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    const bool ok = WriteRasterFile(apex, target);
    ReliefIoState = state;
    return ok;
}

// ---- Demoulding ------------------------------------------------------------------------

TDemouldSettings ReadDemouldSettings() {
    TDemouldSettings s;
    // A stored record shorter than expected fills only its own length; the bytes behind it keep
    // their initial values.
    const i32 size = std::min(kDemouldRecordSize, ParamRecordSize(kDemouldRecord));
    if (size > 0) ReadParamRecord(kDemouldRecord, s.bytes.data(), size);
    std::memcpy(&s.angle, s.bytes.data(), 4);
    std::memcpy(&s.depth, s.bytes.data() + 4, 4);
    std::memcpy(&s.walls, s.bytes.data() + 8, 2);
    std::memcpy(&s.toolKind, s.bytes.data() + 10, 2);
    std::memcpy(&s.sweep, s.bytes.data() + 12, 2);
    std::memcpy(&s.border, s.bytes.data() + 14, 2);
    // The test for a finite number has to come first, because clamp would hand a NaN through
    // unchanged.
    s.angle = std::isfinite(s.angle) ? std::clamp(s.angle, 0.0f, kDemouldAngleMax) : 0.0f;
    s.depth = std::isfinite(s.depth) ? std::clamp(s.depth, 0.0f, kDemouldDepthMax) : 0.0f;
    s.walls = s.walls != 0 ? 1 : 0;
    s.sweep = s.sweep != 0 ? 1 : 0;
    s.border = s.border != 0 ? 1 : 0;
    return s;
}

void WriteDemouldSettings(const TDemouldSettings& s) {
    // Starting from the bytes as they were read keeps any part of the record that has no field
    // here.
    std::array<u8, kDemouldRecordSize> b = s.bytes;
    std::memcpy(b.data(), &s.angle, 4);
    std::memcpy(b.data() + 4, &s.depth, 4);
    std::memcpy(b.data() + 8, &s.walls, 2);
    std::memcpy(b.data() + 10, &s.toolKind, 2);
    std::memcpy(b.data() + 12, &s.sweep, 2);
    std::memcpy(b.data() + 14, &s.border, 2);
    WriteParamRecord(kDemouldRecord, b.data(), kDemouldRecordSize);
}

i32 CheckReliefShape(const std::string& name) {
    TReliefRaster relief;
    TReliefCheck check = TReliefCheck::Ok;
    if (!RrpLoad(name, relief, check)) return -1;
    SetRasterLimits(relief);
    const i32 rows = relief.Rows(), columns = relief.Columns();
    const i32 lo = relief.header.zmin, hi = relief.header.zmax;
    // The ends of a row count as low within the lowest tenth of the range: for 0 to 1000 that is
    // below 100. In a fully set, level relief the bound equals the height, no end lies below it
    // and the score is 0.
    const i32 lim = lo + (hi - lo) / 10;
    i32 sum = 0;
    for (i32 k = 1; k <= 5; ++k) {
        // Five rows are sampled at the sixths of the height, so 600 rows give rows 100 to 500. A
        // row with both ends low scores 1, or 2 when a cell between them stands higher than one of
        // the ends.
        const i16* row = relief.Row(std::min(k * rows / 6, rows - 1));
        const i32 first = row[0], last = row[columns - 1];
        if (first >= lim || last >= lim) continue;
        i32 score = 1;
        for (i32 j = 1; j + 1 < columns; ++j)
            if (row[j] > first || row[j] > last) score = 2;
        sum += score;
    }
    return sum;
}

bool LowerReliefFloor(const std::string& source, const std::string& target, f32 depth) {
    TReliefRaster relief;
    TReliefCheck check = TReliefCheck::Ok;
    if (!RrpLoad(source, relief, check)) return false;
    SetRasterLimits(relief);
    TReliefHeader& h = relief.header;
    // The old step and origin are kept because the loop still decodes the cells with them; the
    // header gets the new ones only afterwards.
    const f64 oldStep = h.dz, oldOrigin = h.z0;
    const f64 lowZ = oldOrigin + oldStep * h.zmin, highZ = oldOrigin + oldStep * h.zmax;
    const f64 newLowest = lowZ - depth;
    const f64 range = highZ - newLowest;
    // The deeper range may not fit the old step, so a new one is chosen for half the range plus a
    // fifth. From 0 to 10 mm with depth 5 the range is 15, the step is chosen for 9 mm, and the
    // origin at 2.5 puts the extremes at 7.5 mm to either side.
    f64 step = HeightStepForRange(f32(range / 2 * 1.2));
    if (!(step > 0)) step = oldStep;
    const f64 origin = newLowest + range / 2;
    // Only cells less than one old step above the lowest height are floor and go down by depth;
    // the others keep their Z and are merely encoded anew.
    const f64 floorZ = lowZ + oldStep;
    for (i32 i = 0; i < relief.Rows(); ++i) {
        i16* row = relief.Row(i);
        for (i32 j = 0; j < relief.Columns(); ++j) {
            if (!RrpSet(row[j])) continue;
            f64 z = oldOrigin + oldStep * row[j];
            if (z < floorZ) z -= depth;
            // The lower bound of the clamp is the smallest set value, so no cell with a height can
            // turn into an unset one.
            row[j] = i16(std::clamp<i64>(i64(std::llround((z - origin) / step)), kReliefUnsetBelow, 32767));
        }
    }
    h.dz = f32(step);
    h.z0 = f32(origin);
    h.kind = kReliefKindI16;
    h.subKind = 0;
    SetRasterLimits(relief);
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    const bool ok = WriteRasterFile(relief, target);
    ReliefIoState = state;
    return ok;
}

}  // namespace quor
