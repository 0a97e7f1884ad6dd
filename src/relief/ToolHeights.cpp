#include "relief/ToolHeights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/base/MathConstants.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"
#include "relief/ToolEnvelope.h"

namespace quor {

namespace {

constexpr i32 kThBlock = 4;
// Steps of the cutter's floor over the squared reach.
constexpr i32 kThFloorSteps = 4096;
// A search over no more grid points than this scans them straight, without
// the blocks.
constexpr i32 kThDirectCells = 400;
constexpr f64 kThNoHeight = -std::numeric_limits<f64>::infinity();
// Where a move is too short to be split further (mm), and how deep the
// splitting may nest.
constexpr f64 kThShortestMove = 1e-4;
constexpr i32 kThSplitDepth = 40;
// At most this many points are put into one move.
constexpr std::size_t kThSplitBudget = 20000;
// The golden section search along a move ends when its bracket is this
// short (mm).
constexpr f64 kThSearchLength = 1e-5;
// ... or when no point of the bracket can lie this much (mm) above the
// best value found in it.
constexpr f64 kThSearchValue = 1e-7;

inline f64 ThSquare(f64 v) { return v * v; }

// The cells' index range a span of the plane covers, clamped to the grid;
// false when it is empty.
bool ThIndexRange(f64 lo, f64 hi, f64 origin, f64 step, i32 count, i32& first, i32& last) {
    const f64 a = std::ceil((lo - origin) / step), b = std::floor((hi - origin) / step);
    if (!(a <= b) || b < 0.0 || a > f64(count - 1)) return false;
    first = i32(std::max(a, 0.0));
    last = i32(std::min(b, f64(count - 1)));
    return first <= last;
}

// The rectangle of a block's grid points.
struct TThBlockRect {
    f64 x1, y1, x2, y2;
    i32 i1, j1, i2, j2;
};

TThBlockRect ThBlockRect(const TToolHeights& h, i32 bi, i32 bj) {
    TThBlockRect r{};
    r.i1 = bi * kThBlock;
    r.j1 = bj * kThBlock;
    r.i2 = std::min(r.i1 + kThBlock - 1, h.columns - 1);
    r.j2 = std::min(r.j1 + kThBlock - 1, h.rows - 1);
    r.x1 = h.x0 + f64(r.i1) * h.dx;
    r.x2 = h.x0 + f64(r.i2) * h.dx;
    r.y1 = h.y0 + f64(r.j1) * h.dy;
    r.y2 = h.y0 + f64(r.j2) * h.dy;
    return r;
}

// The highest cutter-tip height the cells i1..i2 of row j give at (x, y)
// (ey2 the row's squared distance), scanned only where it can beat best;
// at: the cell that gave it.
void ThScanRowAtPoint(const TToolHeights& h, i32 j, i32 i1, i32 i2, f64 x, f64 ey2, f64 reach2, f64& best,
                      i64& at) {
    // No cell of the row lies nearer than the row itself: the cutter
    // stands at least this high over each of them.
    const f64 rowFloor = h.CutterFloor(ey2);
    const f32* row = h.cells.data() + std::size_t(j) * std::size_t(h.columns);
    for (i32 i = i1; i <= i2; ++i) {
        const f64 v = row[i];
        if (!(v - rowFloor > best)) continue;
        const f64 rho2 = ThSquare(h.x0 + f64(i) * h.dx - x) + ey2;
        if (rho2 > reach2 || !(v - h.CutterFloor(rho2) > best)) continue;
        const f64 t = v - h.cutter.At(std::sqrt(rho2));
        if (t > best) {
            best = t;
            at = i64(j) * h.columns + i;
        }
    }
}

// The same over the cells of one block.
void ThScanBlockAtPoint(const TToolHeights& h, i32 bi, i32 bj, f64 x, f64 y, f64 reach2, f64& best, i64& at) {
    const TThBlockRect r = ThBlockRect(h, bi, bj);
    for (i32 j = r.j1; j <= r.j2; ++j) {
        const f64 ey2 = ThSquare(h.y0 + f64(j) * h.dy - y);
        if (ey2 <= reach2) ThScanRowAtPoint(h, j, r.i1, r.i2, x, ey2, reach2, best, at);
    }
}

// Distance from a point to the segment from a to b (xy).
struct TThSegment {
    f64 ax, ay, ux, uy, length;  // start, unit direction, length
    f64 az, slope;               // height at the start, rise per mm
    f64 ZAt(f64 s) const { return az + slope * s; }
};

// The part of the segment within radius of (qx, qy): [s1, s2] (false when
// none); perp2 the squared distance from the point to the segment's line,
// along the projection of the point on the line.
bool ThSegmentSpan(const TThSegment& g, f64 qx, f64 qy, f64 radius, f64& along, f64& perp2, f64& s1, f64& s2) {
    const f64 px = qx - g.ax, py = qy - g.ay;
    along = px * g.ux + py * g.uy;
    perp2 = std::max(0.0, px * px + py * py - along * along);
    const f64 r2 = radius * radius;
    if (perp2 > r2) return false;
    const f64 w = std::sqrt(r2 - perp2);
    s1 = std::max(0.0, along - w);
    s2 = std::min(g.length, along + w);
    return s1 <= s2;
}

f64 ThSegmentDistance(f64 along, f64 perp2, f64 length) {
    if (along < 0.0) return std::sqrt(perp2 + along * along);
    if (along > length) return std::sqrt(perp2 + ThSquare(along - length));
    return std::sqrt(perp2);
}

// The dip of one grid point along the move: v - cutter(rho(s)) - z(s).
// It is concave in s (a convex cutter over the convex distance, less a
// straight line).
struct TThDip {
    const TToolHeights& h;
    const TThSegment& g;
    f64 v, along, perp2;
    f64 operator()(f64 s) const {
        const f64 rho = std::min(std::sqrt(perp2 + ThSquare(s - along)), h.cutter.reach);
        return v - h.cutter.At(rho) - g.ZAt(s);
    }
};

// An upper bound of a concave function over [a, b] from its values at
// a < c < d < b: on [a, c] and [d, b] it lies below the chord of [c, d]
// extended, on [c, d] below the chords of [a, c] and [d, b] extended.
f64 ThConcaveBound(f64 a, f64 c, f64 d, f64 b, f64 fa, f64 fc, f64 fd, f64 fb) {
    const f64 mid = (fd - fc) / (d - c);
    const f64 left = fc + std::max(0.0, -mid) * (c - a);
    const f64 right = fd + std::max(0.0, mid) * (b - d);
    const f64 fromLeft = c - a > 0.0 ? fc + std::max(0.0, (fc - fa) / (c - a)) * (d - c) : fc + std::max(0.0, mid) * (d - c);
    const f64 fromRight =
        b - d > 0.0 ? fd + std::max(0.0, (fd - fb) / (b - d)) * (d - c) : fd + std::max(0.0, -mid) * (d - c);
    return std::max({left, right, std::min(fromLeft, fromRight), fa, fb});
}

// The largest of the dip over [s1, s2], found by a golden section search
// that stops once the concave bound of the bracket cannot beat best or
// lies within kThSearchValue of what was found. Below best the answer is
// only some value no higher than best.
f64 ThBestAlong(const TThDip& f, f64 s1, f64 s2, f64 best, f64& at) {
    constexpr f64 kInv = 0.6180339887498949;
    const f64 e1 = f(s1), e2 = f(s2);
    at = e2 > e1 ? s2 : s1;
    f64 found = std::max(e1, e2);
    if (!(s2 - s1 > 1e-12)) return found;
    f64 a = s1, b = s2, fa = e1, fb = e2;
    f64 c = b - kInv * (b - a), d = a + kInv * (b - a);
    f64 fc = f(c), fd = f(d);
    while (b - a > kThSearchLength && d > c) {
        const f64 bound = ThConcaveBound(a, c, d, b, fa, fc, fd, fb);
        if (!(bound > best) || bound - std::max(fc, fd) <= kThSearchValue) break;
        if (fc < fd) {
            a = c;
            fa = fc;
            c = d;
            fc = fd;
            d = a + kInv * (b - a);
            fd = f(d);
        } else {
            b = d;
            fb = fd;
            d = c;
            fd = fc;
            c = b - kInv * (b - a);
            fc = f(c);
        }
    }
    if (fc > found) found = fc, at = c;
    if (fd > found) found = fd, at = d;
    return found;
}

}  // namespace


bool MakeCutterProfile(f32 FrS, f32 FWi, f32 FrK, f32 SnR, TCutterProfile& p) {
    p = TCutterProfile{};
    if (!ToolShapeUsable(FrS, FWi, FrK, SnR)) return false;
    p.frs = FrS;
    p.frk = FrK;
    p.snr = SnR;
    p.fwi = FWi;
    p.reach = SnR;
    if (FrK > 0.0f) {
        // The corner arc ends where the flank's angle (or the shaft) begins,
        // as in the tool envelope's profile.
        p.corner = true;
        const f32 c = (SnR - FrS) / FrK;
        f32 a = f32((90.0 - f64(FWi)) * kDegToRad);
        if (c < 1.0f) a = std::min(f32(std::asin(f64(std::max(c, 0.0f)))), a);
        const f64 ad = f64(a);
        p.rhoA = f64(FrS) + f64(FrK) * std::sin(ad);
        if (ad >= kPi / 2 - 1e-6) {
            p.flankUpright = true;
            p.reach = std::min(f64(SnR), p.rhoA);
        } else {
            p.flankTan = std::tan(ad);
            p.flankOffset = f64(FrK) - f64(FrK) / std::cos(ad);
        }
    } else if (FWi > 0.0f) {
        p.flankCot = 1.0 / std::tan(f64(FWi) * kDegToRad);
    }
    return p.reach > 0.0;
}

bool LoadToolHeights(std::string_view reliefName, f32 FrS, f32 FWi, f32 FrK, f32 SnR, TToolHeights& th) {
    th = TToolHeights{};
    TCutterProfile cutter;
    if (!MakeCutterProfile(FrS, FWi, FrK, SnR, cutter)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    const i16 before = ReliefIoState;
    TReliefRaster raster;
    LoadRaster(reliefName, raster);
    if (raster.Rows() == 0 || (before == 0 && ReliefIoState > 0)) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return false;
    }
    const TReliefHeader& h = raster.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    const bool isFloat = raster.IsFloat();
    if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy) || (!isFloat && !std::isfinite(dz))) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    th.cutter = cutter;
    th.cutter.slack = kToolHeightsPlaneSlack;
    th.cutter.reach += kToolHeightsPlaneSlack;
    // Each entry from a radius a hair short of its own: the index of a
    // squared distance may round up by an ulp.
    th.cutterFloor.resize(kThFloorSteps + 1);
    th.cutterFloorScale = f64(kThFloorSteps) / (th.cutter.reach * th.cutter.reach);
    for (i32 k = 0; k <= kThFloorSteps; ++k)
        th.cutterFloor[std::size_t(k)] =
            th.cutter.At(std::max(0.0, std::sqrt(f64(k) / th.cutterFloorScale) - 1e-9));
    th.columns = raster.Columns();
    th.rows = raster.Rows();
    th.dx = dx;
    th.dy = dy;
    th.x0 = h.x0;
    th.y0 = h.y0;
    th.z0 = h.z0;
    th.top = isFloat ? f64(h.zmaxMm) : f64(h.zmax) * dz;
    th.cells.assign(std::size_t(th.columns) * std::size_t(th.rows), f32(kThNoHeight));
    // File row r holds y index rows - 1 - r.
    for (i32 r = 0; r < th.rows; ++r) {
        f32* out = th.cells.data() + std::size_t(th.rows - 1 - r) * std::size_t(th.columns);
        if (isFloat) {
            const f32* in = raster.FloatRow(r);
            for (i32 i = 0; i < th.columns; ++i)
                if (in[i] > kFloatReliefUnset && std::isfinite(in[i])) out[i] = in[i];
        } else {
            const i16* in = raster.Row(r);
            for (i32 i = 0; i < th.columns; ++i)
                if (in[i] >= kReliefUnsetBelow) out[i] = f32(f64(in[i]) * dz);
        }
    }
    th.blockColumns = (th.columns + kThBlock - 1) / kThBlock;
    th.blockRows = (th.rows + kThBlock - 1) / kThBlock;
    th.blockTops.assign(std::size_t(th.blockColumns) * std::size_t(th.blockRows), f32(kThNoHeight));
    for (i32 j = 0; j < th.rows; ++j) {
        const f32* row = th.cells.data() + std::size_t(j) * std::size_t(th.columns);
        f32* tops = th.blockTops.data() + std::size_t(j / kThBlock) * std::size_t(th.blockColumns);
        for (i32 i = 0; i < th.columns; ++i) tops[i / kThBlock] = std::max(tops[i / kThBlock], row[i]);
    }
    return true;
}

bool ToolHeightsReaches(const TToolHeights& h, i64 point, f64 x, f64 y) {
    if (point < 0 || !h.Loaded() || point >= i64(h.columns) * h.rows) return false;
    const f64 px = h.x0 + f64(point % h.columns) * h.dx, py = h.y0 + f64(point / h.columns) * h.dy;
    return ThSquare(px - x) + ThSquare(py - y) <= h.cutter.reach * h.cutter.reach;
}

f64 ToolTipHeightOn(const TToolHeights& h, i64 point, f64 x, f64 y) {
    if (!ToolHeightsReaches(h, point, x, y)) return kThNoHeight;
    const f64 px = h.x0 + f64(point % h.columns) * h.dx, py = h.y0 + f64(point / h.columns) * h.dy;
    return f64(h.cells[std::size_t(point)]) - h.cutter.At(std::sqrt(ThSquare(px - x) + ThSquare(py - y)));
}

bool ToolTipHeightOnColumn(const TToolHeights& h, i32 column, f64 y, TRowKernel& kernel, f64& height,
                           i64& witness) {
    height = kThNoHeight;
    witness = -1;
    if (!h.Loaded() || !std::isfinite(y)) return false;
    const f64 reach = h.cutter.reach, reach2 = reach * reach;
    if (!kernel.made || kernel.y != y) {
        kernel = TRowKernel{};
        kernel.y = y;
        kernel.made = true;
        i32 j1 = 0, j2 = -1;
        if (ThIndexRange(y - reach, y + reach, h.y0, h.dy, h.rows, j1, j2)) {
            kernel.j1 = j1;
            kernel.j2 = j2;
        }
        kernel.span = i32(std::floor(reach / h.dx));
        const i32 width = 2 * kernel.span + 1;
        kernel.cutter.assign(std::size_t(std::max(0, kernel.j2 - kernel.j1 + 1)) * std::size_t(width), kThNoHeight);
        for (i32 j = kernel.j1; j <= kernel.j2; ++j) {
            const f64 ey2 = ThSquare(h.y0 + f64(j) * h.dy - y);
            for (i32 i = -kernel.span; i <= kernel.span; ++i) {
                const f64 rho2 = ThSquare(f64(i) * h.dx) + ey2;
                if (rho2 <= reach2)
                    kernel.cutter[std::size_t(j - kernel.j1) * std::size_t(width) + std::size_t(i + kernel.span)] =
                        -h.cutter.At(std::sqrt(rho2));
            }
        }
    }
    const i32 width = 2 * kernel.span + 1;
    const i32 a = std::max(0, column - kernel.span), b = std::min(h.columns - 1, column + kernel.span);
    f64 best = kThNoHeight;
    i64 at = -1;
    for (i32 j = kernel.j1; j <= kernel.j2; ++j) {
        const f32* row = h.cells.data() + std::size_t(j) * std::size_t(h.columns);
        // Less the cutter's height (-infinity beyond the reach).
        const f64* k = kernel.cutter.data() + std::size_t(j - kernel.j1) * std::size_t(width) + (kernel.span - column);
        for (i32 i = a; i <= b; ++i) {
            const f64 t = f64(row[i]) + k[i];
            if (t > best) {
                best = t;
                at = i64(j) * h.columns + i;
            }
        }
    }
    height = best;
    witness = at;
    return best > kThNoHeight;
}

bool ToolTipHeight(const TToolHeights& h, f64 x, f64 y, f64& height) {
    i64 at = -1;
    return ToolTipHeight(h, x, y, height, at, -1);
}

bool ToolTipHeight(const TToolHeights& h, f64 x, f64 y, f64& height, i64& witness, i64 hint) {
    height = kThNoHeight;
    witness = -1;
    if (!h.Loaded() || !std::isfinite(x) || !std::isfinite(y)) return false;
    const f64 reach = h.cutter.reach, reach2 = reach * reach;
    i32 i1, i2, j1, j2;
    if (!ThIndexRange(x - reach, x + reach, h.x0, h.dx, h.columns, i1, i2) ||
        !ThIndexRange(y - reach, y + reach, h.y0, h.dy, h.rows, j1, j2))
        return false;
    // The hint's height is one the search has to beat.
    f64 best = ToolTipHeightOn(h, hint, x, y);
    i64 at = best > kThNoHeight ? hint : -1;
    if ((i2 - i1 + 1) * (j2 - j1 + 1) <= kThDirectCells) {
        // A small reach: the rows straight, the row through the point
        // first, then outward.
        const i32 cj = std::clamp(i32(std::lround((y - h.y0) / h.dy)), j1, j2);
        const f64 u = (x - h.x0) / h.dx;
        auto scanRow = [&](i32 j) {
            const f64 ey2 = ThSquare(h.y0 + f64(j) * h.dy - y);
            if (ey2 > reach2) return;
            // The row's points within the reach only.
            const f64 half = std::sqrt(reach2 - ey2) / h.dx;
            const i32 a = std::max(i1, i32(std::ceil(u - half))), b = std::min(i2, i32(std::floor(u + half)));
            ThScanRowAtPoint(h, j, a, b, x, ey2, reach2, best, at);
        };
        scanRow(cj);
        for (i32 k = 1; cj - k >= j1 || cj + k <= j2; ++k) {
            if (cj - k >= j1) scanRow(cj - k);
            if (cj + k <= j2) scanRow(cj + k);
        }
        height = best;
        witness = at;
        return best > kThNoHeight;
    }
    // The block under the point first, then the rings of blocks around it
    // outward: the near cells usually set a height that rules out most of
    // the farther ones.
    const i32 ci = std::clamp(i32(std::lround((x - h.x0) / h.dx)), 0, h.columns - 1) / kThBlock;
    const i32 cj = std::clamp(i32(std::lround((y - h.y0) / h.dy)), 0, h.rows - 1) / kThBlock;
    ThScanBlockAtPoint(h, ci, cj, x, y, reach2, best, at);
    const i32 bi1 = i1 / kThBlock, bi2 = i2 / kThBlock, bj1 = j1 / kThBlock, bj2 = j2 / kThBlock;
    const i32 rings = std::max({ci - bi1, bi2 - ci, cj - bj1, bj2 - cj});
    for (i32 k = 1; k <= rings; ++k)
        for (i32 bj = std::max(cj - k, bj1); bj <= std::min(cj + k, bj2); ++bj) {
            const i32 across = bj == cj - k || bj == cj + k ? 1 : 2 * k;
            for (i32 bi = ci - k; bi <= ci + k; bi += across) {
                if (bi < bi1 || bi > bi2) continue;
                const f64 top = h.blockTops[std::size_t(bj) * std::size_t(h.blockColumns) + std::size_t(bi)];
                if (!(top > best)) continue;
                const TThBlockRect r = ThBlockRect(h, bi, bj);
                const f64 ex = std::max({0.0, r.x1 - x, x - r.x2}), ey = std::max({0.0, r.y1 - y, y - r.y2});
                const f64 d2 = ex * ex + ey * ey;
                if (d2 > reach2 || !(top - h.CutterFloor(d2) > best)) continue;
                ThScanBlockAtPoint(h, bi, bj, x, y, reach2, best, at);
            }
        }
    height = best;
    witness = at;
    return best > kThNoHeight;
}

f64 MoveDipBelow(const TToolHeights& h, const TTipPoint& a, const TTipPoint& b, f64 floor, f64& at) {
    at = -1.0;
    if (!h.Loaded()) return floor;
    const f64 ddx = b.x - a.x, ddy = b.y - a.y;
    const f64 length = std::sqrt(ddx * ddx + ddy * ddy);
    if (!std::isfinite(length)) return floor;
    if (length < 1e-9) {
        f64 e = 0;
        if (!ToolTipHeight(h, a.x, a.y, e)) return floor;
        const bool lowerAtB = b.z < a.z;
        const f64 dip = e - std::min(a.z, b.z);
        if (dip > floor) {
            at = lowerAtB ? 1.0 : 0.0;
            return dip;
        }
        return floor;
    }
    TThSegment g{a.x, a.y, ddx / length, ddy / length, length, a.z, (b.z - a.z) / length};
    const f64 reach = h.cutter.reach;
    i32 i1, i2, j1, j2;
    if (!ThIndexRange(std::min(a.x, b.x) - reach, std::max(a.x, b.x) + reach, h.x0, h.dx, h.columns, i1, i2) ||
        !ThIndexRange(std::min(a.y, b.y) - reach, std::max(a.y, b.y) + reach, h.y0, h.dy, h.rows, j1, j2))
        return floor;
    f64 best = floor, bestS = -1.0;
    const f64 zLow = std::min(a.z, b.z), reach2 = reach * reach;
    // One grid point: the cutter's floor at its distance from the move
    // against the move's lowest end first, then the search along the part
    // of the move within its reach.
    auto point = [&](i32 i, i32 j, f64 v) {
        const f64 qx = h.x0 + f64(i) * h.dx, qy = h.y0 + f64(j) * h.dy;
        const f64 px = qx - a.x, py = qy - a.y, pa = px * g.ux + py * g.uy;
        const f64 d2 = pa < 0.0      ? px * px + py * py
                       : pa > length ? ThSquare(qx - b.x) + ThSquare(qy - b.y)
                                     : std::max(0.0, px * px + py * py - pa * pa);
        if (d2 > reach2 || !(v - h.CutterFloor(d2) - zLow > best)) return;
        f64 qa, qp2, q1, q2;
        if (!ThSegmentSpan(g, qx, qy, reach, qa, qp2, q1, q2)) return;
        if (!(v - h.CutterFloor(d2) - std::min(g.ZAt(q1), g.ZAt(q2)) > best)) return;
        const TThDip f{h, g, v, qa, qp2};
        f64 s = 0;
        const f64 dip = ThBestAlong(f, q1, q2, best, s);
        if (dip > best) {
            best = dip;
            bestS = s;
        }
    };
    if ((i2 - i1 + 1) * (j2 - j1 + 1) <= kThDirectCells) {
        const f64 yLow = std::min(a.y, b.y), yHigh = std::max(a.y, b.y);
        const f64 xLow = std::min(a.x, b.x), xHigh = std::max(a.x, b.x);
        for (i32 j = j1; j <= j2; ++j) {
            // No point of the row lies nearer the move than the row lies
            // beyond the move's ends across it, and those within reach lie
            // within the reach of the move's span along it.
            const f64 qy = h.y0 + f64(j) * h.dy;
            const f64 ey = std::max({0.0, yLow - qy, qy - yHigh});
            if (ey * ey > reach2) continue;
            const f64 rowLow = zLow + h.CutterFloor(ey * ey);
            const f64 across = std::sqrt(reach2 - ey * ey);
            const i32 a1 = std::max(i1, i32(std::ceil((xLow - across - h.x0) / h.dx)));
            const i32 a2 = std::min(i2, i32(std::floor((xHigh + across - h.x0) / h.dx)));
            const f32* row = h.cells.data() + std::size_t(j) * std::size_t(h.columns);
            for (i32 i = a1; i <= a2; ++i)
                if (row[i] - rowLow > best) point(i, j, row[i]);
        }
        if (bestS >= 0.0) at = std::clamp(bestS / length, 0.0, 1.0);
        return best;
    }
    for (i32 bj = j1 / kThBlock; bj <= j2 / kThBlock; ++bj)
        for (i32 bi = i1 / kThBlock; bi <= i2 / kThBlock; ++bi) {
            const f64 top = h.blockTops[std::size_t(bj) * std::size_t(h.blockColumns) + std::size_t(bi)];
            if (!(top - zLow > best)) continue;
            const TThBlockRect r = ThBlockRect(h, bi, bj);
            const f64 cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
            const f64 half = std::sqrt(ThSquare(r.x2 - r.x1) + ThSquare(r.y2 - r.y1)) / 2;
            f64 along, perp2, s1, s2;
            if (!ThSegmentSpan(g, cx, cy, reach + half, along, perp2, s1, s2)) continue;
            const f64 near = std::max(0.0, ThSegmentDistance(along, perp2, length) - half);
            const f64 zSpan = std::min(g.ZAt(s1), g.ZAt(s2));
            if (!(top - h.CutterFloor(ThSquare(std::min(near, reach))) - zSpan > best)) continue;
            for (i32 j = r.j1; j <= r.j2; ++j) {
                const f32* row = h.cells.data() + std::size_t(j) * std::size_t(h.columns);
                for (i32 i = r.i1; i <= r.i2; ++i)
                    if (row[i] - zLow > best) point(i, j, row[i]);
            }
        }
    if (bestS >= 0.0) at = std::clamp(bestS / length, 0.0, 1.0);
    return best;
}

namespace {

// The split of a move whose dip (MoveDipBelow of the move less the
// allowance, the tolerance as its floor) is known: dip at t. A negative t
// has it worked out here.
void ThSplit(const TToolHeights& h, const TTipPoint& a, const TTipPoint& b, f64 allowance, f64 tolerance, i32 depth,
             std::size_t limit, std::vector<TTipPoint>& out, f64 dip = 0, f64 t = -1) {
    const f64 length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length >= kThShortestMove) || out.size() >= limit || depth >= kThSplitDepth) return;
    if (t < 0.0) {
        const TTipPoint la{a.x, a.y, a.z - allowance}, lb{b.x, b.y, b.z - allowance};
        dip = MoveDipBelow(h, la, lb, tolerance, t);
    }
    if (!(dip > tolerance) || t < 0.0) return;
    // The split point stands where the grid point that dips deepest is
    // cleared (the move's height there plus the dip), and no lower than the
    // tip height there plus the allowance.
    TTipPoint p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z) + dip};
    f64 e = 0;
    if (ToolTipHeight(h, p.x, p.y, e)) p.z = std::max(p.z, e + allowance);
    ThSplit(h, a, p, allowance, tolerance, depth + 1, limit, out);
    out.push_back(p);
    ThSplit(h, p, b, allowance, tolerance, depth + 1, limit, out);
}

}  // namespace

f64 ToolHeightsWorkingTolerance(f64 tolerance) {
    if (!std::isfinite(tolerance)) return kToolHeightsMinTolerance;
    return std::max(tolerance - kToolHeightsRounding, kToolHeightsMinTolerance);
}

void SplitMoveAboveRelief(const TToolHeights& h, const TTipPoint& a, const TTipPoint& b, f64 allowance,
                          f64 tolerance, std::vector<TTipPoint>& out) {
    SplitMoveAboveRelief(h, a, b, allowance, tolerance, 0.0, -1.0, out);
}

void SplitMoveAboveRelief(const TToolHeights& h, const TTipPoint& a, const TTipPoint& b, f64 allowance,
                          f64 tolerance, f64 dip, f64 at, std::vector<TTipPoint>& out) {
    if (!h.Loaded()) return;
    const f64 tol = ToolHeightsWorkingTolerance(tolerance);
    ThSplit(h, a, b, std::isfinite(allowance) ? allowance : 0.0, tol, 0, out.size() + kThSplitBudget, out, dip, at);
}

f64 ToolHeightsDepthReference(const TToolHeights& h, bool zSign) { return zSign ? std::max(0.0, -h.z0) : h.top; }

}  // namespace quor
