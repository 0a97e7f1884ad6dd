/*
 * Cuts a turned triangle mesh along two lines and collects the cuts as height profiles, a highest
 * and a lowest value per cell of a strip. InitSectionGrid has to run first, since it fixes the
 * cell size, the height step and the array lengths the later steps rely on. ComputeSections then
 * turns each triangle, CutTriangle finds where its edges cross the line, and WriteSectionSpan
 * spreads the segment over the cells. Results accumulate in the grid until it is set up again.
 */
#include "dental/DentalSections.h"

#include <algorithm>
#include <cmath>

#include "relief/ReliefGrid.h"

namespace quor {

void InitSectionGrid(TSectionGrid& g, f64 originX, f64 originY, f64 scaleX, f64 scaleY, i32 columns, i32 rows,
                     f32 zLow, f32 zHigh) {
    g = TSectionGrid{};
    g.x0 = originX;
    g.y0 = originY;
    // The cell is the reciprocal of the scale, so 20 gives 0.05; a scale that is not positive
    // falls back to 1, which keeps the later divisions by dx and dy defined.
    g.dx = scaleX > 0 ? 1.0 / scaleX : 1.0;
    g.dy = scaleY > 0 ? 1.0 / scaleY : 1.0;
    g.columns = std::max(columns, 0);
    g.rows = std::max(rows, 0);
    g.z0 = zLow;
    // Heights from 0 to 8 give a depth of 8.12 and a step for 16.24; a range that is not finite
    // counts as 0.12.
    const f32 depth = std::isfinite(zHigh - zLow) ? zHigh - zLow + 0.12f : 0.12f;
    g.dz = HeightStepForRange(2 * depth);
    if (!(g.dz > 0)) g.dz = 1;
    // Empty cells start with the high below the low, so the first height written replaces both and
    // an untouched cell can be told by high < low.
    g.upperHigh.assign(std::size_t(g.columns), kSectionEmptyHigh);
    g.upperLow.assign(std::size_t(g.columns), kSectionEmptyLow);
    g.rightHigh.assign(std::size_t(g.rows), kSectionEmptyHigh);
    g.rightLow.assign(std::size_t(g.rows), kSectionEmptyLow);
}

i16 SectionHeight(const TSectionGrid& g, f64 z) {
    const f64 h = std::round((z - g.z0) / g.dz);
    // Written as a negated test so that NaN is caught here too and never reaches the cast to i16.
    if (!(h < 32767)) return 32767;
    if (!(h > -32767)) return -32767;
    return i16(h);
}

i32 CutTriangle(const TVectorRecord poly[4], bool alongX, f64 c, f64 retryStep, f64 u[2], f64 z[2]) {
    for (int attempt = 0; attempt < 11; ++attempt) {
        i32 n = 0;
        bool retry = false;
        for (int k = 0; k < 3 && n < 2; ++k) {
            const TVectorRecord a = poly[k], b = poly[k + 1];
            const f64 va = alongX ? a.y : a.x, vb = alongX ? b.y : b.x;
            const f64 ua = alongX ? a.x : a.y, ub = alongX ? b.x : b.y;
            // A corner on the line makes the count of crossings ambiguous, so this try is dropped
            // and the line is moved.
            if (vb == c) {
                retry = true;
                break;
            }
            const f64 dv = vb - va;
            if (dv == 0) continue;
            // For an edge from v = 2 to v = 6 and c = 3, t is 0.25, and a z running from 1 to 5 is
            // cut at 2. Leaving out t = 1 keeps a shared corner from counting for both edges.
            const f64 t = (c - va) / dv;
            if (t >= 0 && t < 1) {
                u[n] = ua + t * (ub - ua);
                z[n] = f64(a.value) + t * (f64(b.value) - f64(a.value));
                ++n;
            }
        }
        if (!retry && n % 2 == 0) return n;
        // ComputeSections passes a twentieth of a cell in y, so the eleventh and last try lies
        // half such a cell away from the wanted line.
        c -= retryStep;
    }
    return 0;
}

namespace {

void DsnPut(TSectionGrid& g, bool alongX, i32 k, i16 h) {
    std::vector<i16>& high = alongX ? g.upperHigh : g.rightHigh;
    std::vector<i16>& low = alongX ? g.upperLow : g.rightLow;
    high[std::size_t(k)] = std::max(high[std::size_t(k)], h);
    low[std::size_t(k)] = std::min(low[std::size_t(k)], h);
    g.zmax = std::max(g.zmax, h);
    g.zmin = std::min(g.zmin, h);
}

}  // namespace

void WriteSectionSpan(TSectionGrid& g, bool alongX, f64 p1, f64 z1, f64 p2, f64 z2) {
    const i32 cells = alongX ? g.columns : g.rows;
    if (cells <= 0 || !std::isfinite(p1) || !std::isfinite(p2)) return;
    // Cell centres lie on whole numbers, so cell 0 reaches from -0.5 to 0.5. The span must come
    // with p1 not above p2; ComputeSections swaps the ends for this.
    if (p1 >= cells - 0.5 || p2 < -0.5) return;
    i32 i = std::max<i32>(0, i32(std::lround(std::max(p1, -1.0))));
    i32 e = std::min<i32>(cells - 1, i32(std::lround(std::min(p2, f64(cells)))));
    if (i >= cells || e < 0) return;
    if (i == e) {
        DsnPut(g, alongX, i, SectionHeight(g, z1));
        return;
    }
    // A start at 2.4 rounds to cell 2, whose centre lies before the segment; it takes z1 itself,
    // as interpolating there would run past the end. The far end is handled alike with z2.
    if (p1 > i) {
        DsnPut(g, alongX, i, SectionHeight(g, z1));
        ++i;
    }
    if (e > p2) {
        DsnPut(g, alongX, e, SectionHeight(g, z2));
        --e;
    }
    const f64 span = p2 - p1;
    for (i32 k = i; k <= e; ++k) {
        const f64 t = span > 0 ? (k - p1) / span : 0;
        DsnPut(g, alongX, k, SectionHeight(g, z1 + t * (z2 - z1)));
    }
}

void ComputeSections(const TTriangleRecord* triangles, i32 count, f32 angleXY, f32 angleYZ, f32 angleXZ,
                     f64 ySection, f64 xSection, bool upperOn, bool rightOn, TSectionGrid& g) {
    const TVectorRecord origin{};
    const f64 retry = g.dy / 20;
    for (i32 t = 0; t < count; ++t) {
        TVectorRecord poly[4];
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            TVectorRecord p = triangles[t].corners[k];
            f32 x = p.x, y = p.y, z = p.value;
            RotatePoint3D(x, y, z, origin, angleXY, angleYZ, angleXZ);
            finite = finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
            p.x = x;
            p.y = y;
            p.value = z;
            poly[k] = p;
        }
        if (!finite) continue;
        // Repeating the first corner closes the polygon, so CutTriangle can walk three edges as
        // neighbouring pairs.
        poly[3] = poly[0];
        f64 u[2], z[2];
        if (upperOn && CutTriangle(poly, true, ySection, retry, u, z) == 2) {
            if (u[1] < u[0]) {
                std::swap(u[0], u[1]);
                std::swap(z[0], z[1]);
            }
            WriteSectionSpan(g, true, (u[0] - g.x0) / g.dx, z[0], (u[1] - g.x0) / g.dx, z[1]);
        }
        if (rightOn && CutTriangle(poly, false, xSection, retry, u, z) == 2) {
            if (u[1] < u[0]) {
                std::swap(u[0], u[1]);
                std::swap(z[0], z[1]);
            }
            WriteSectionSpan(g, false, (u[0] - g.y0) / g.dy, z[0], (u[1] - g.y0) / g.dy, z[1]);
        }
    }
}

}  // namespace quor
