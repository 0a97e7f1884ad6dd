/*
 * Moves points so that distances in the drawing become lengths along the relief's surface. Along a
 * line, BuildUnrollTables walks the relief ahead of and behind the start and stores surface
 * lengths and ratios; UnrollRemap looks up each x in them, and TUnrollWriter thins out points that
 * lie in line. Over the area there are no tables: each point walks from the centre along x and
 * along y. Both ways cut long segments first, since a straight one may bend on an uneven relief.
 * Unset cells are bridged with the previous height and counted for the caller.
 */
#include "projection/Unrolling.h"

#include <algorithm>
#include <cmath>

#include "projection/ReliefSampler.h"

namespace quor {

namespace {

constexpr f64 kUnrollDegrees = 3.14159265358979323846 / 180.0;
constexpr f64 kUnrollNoLimit = 10000.0;

// The height at a point, or the one before over unset cells.
f64 UnrollHeightOr(const TReliefRaster& relief, f64 x, f64 y, f64 before, i32& unset) {
    // Repeating the height before makes the step flat, so an unset cell adds horizontal length
    // only. Samples are counted, not cells: one cell hit three times counts three.
    f64 h = 0;
    if (ReliefUnrollHeight(relief, x, y, h)) return h;
    ++unset;
    return before;
}

bool UnrollIsPoint(u8 kind) { return kind == 10 || kind == 12; }

// Linear in x, y and value: t = 0 gives a, t = 1 gives b.
TVectorRecord UnrollBetween(const TVectorRecord& a, const TVectorRecord& b, f64 t, u8 kind) {
    return MakeRecord(kind, f32(a.x + t * (f64(b.x) - a.x)), f32(a.y + t * (f64(b.y) - a.y)),
                      f32(a.value + t * (f64(b.value) - a.value)));
}

}  // namespace

// Entry i holds the surface length after i steps (arc) and the horizontal length divided by it
// (ratio). With step 1 and a rise of 0.75 per step, arc runs 0, 1.25, 2.5 and ratio 1, 0.8, 0.8.
void BuildUnrollTable(const TReliefRaster& relief, f64 startX, f64 startY, f64 angleDegrees, f64 step,
                      f64 limitX, f64 limitY, TUnrollTable& table, i32& unsetSteps) {
    f64 sa = std::sin(angleDegrees * kUnrollDegrees), ca = std::cos(angleDegrees * kUnrollDegrees);
    // The cosine of 90 degrees comes out as a tiny number, not 0. Left so, a start on the x limit
    // would cut the table to a single step although the line runs along y.
    if (std::fabs(sa) < 0.0001) sa = 0;
    if (std::fabs(ca) < 0.0001) ca = 0;
    f64 s = step > 0 && std::isfinite(step) ? step : 1.0;
    const f64 dy = std::fabs(limitY - startY), dx = std::fabs(limitX - startX);
    // An axis the line does not move along sets no limit.
    const f64 ly = sa == 0 ? kUnrollNoLimit : (dy <= s ? s : dy / std::fabs(sa));
    // The nearer limit decides: at 60 degrees with 50 left in x and 40 in y, lx is 100 and ly
    // about 46.2, so step 1 gives 46 steps.
    const f64 lx = ca == 0 ? kUnrollNoLimit : (dx <= s ? s : dx / std::fabs(ca));
    const f64 l = std::min(lx, ly);
    f64 count = std::round(l / s);
    // Too many steps widen the step instead of shortening the table, which still covers the length
    // l.
    if (count > kUnrollMaxSteps) {
        s = l / kUnrollMaxSteps;
        count = kUnrollMaxSteps;
    }
    // At least one step, because UnrollRemap reads two neighbouring entries.
    const i32 n = std::max(i32(count), 1);
    table.step = s;
    table.n = n;
    table.ratio.assign(std::size_t(n) + 1, 1.0);
    table.arc.assign(std::size_t(n) + 1, 0.0);
    f64 zPrev = UnrollHeightOr(relief, startX, startY, 0.0, unsetSteps);
    const f64 ux = s * ca, uy = s * sa;
    for (i32 i = 1; i <= n; ++i) {
        const f64 z = UnrollHeightOr(relief, startX + i * ux, startY + i * uy, zPrev, unsetSteps);
        const f64 dz = z - zPrev;
        table.arc[std::size_t(i)] = table.arc[std::size_t(i) - 1] + std::sqrt(ux * ux + uy * uy + dz * dz);
        // Each step adds at least its horizontal length, so the divisor is above zero.
        table.ratio[std::size_t(i)] = i * s / table.arc[std::size_t(i)];
        zPrev = z;
    }
}

void BuildUnrollTables(const TReliefRaster& relief, f64 startX, f64 startY, f64 angleDegrees, f64 step,
                       TUnrollTable& forward, TUnrollTable& backward, i32& unsetSteps) {
    const TReliefHeader& h = relief.header;
    // Sampling finer than the smaller cell side is not done: cells of 0.5 by 0.2 raise a step of
    // 0.1 to 0.2.
    const f64 s = std::max(std::min(f64(h.dx), f64(h.dy)), step);
    const f64 minX = h.x0, minY = h.y0;
    // Columns and rows are grid points, so 101 columns at 0.5 span 50, not 50.5.
    const f64 maxX = minX + f64(h.dx) * (relief.Columns() - 1), maxY = minY + f64(h.dy) * (relief.Rows() - 1);
    f64 back = angleDegrees + 180.0;
    if (back > 360.0) back -= 360.0;
    // Each table runs to the relief's edge that its direction meets.
    auto limits = [&](f64 a, f64& lx, f64& ly) {
        lx = std::cos(a * kUnrollDegrees) >= 0 ? maxX : minX;
        ly = std::sin(a * kUnrollDegrees) >= 0 ? maxY : minY;
    };
    f64 lx = 0, ly = 0;
    limits(angleDegrees, lx, ly);
    BuildUnrollTable(relief, startX, startY, angleDegrees, s, lx, ly, forward, unsetSteps);
    limits(back, lx, ly);
    BuildUnrollTable(relief, startX, startY, back, s, lx, ly, backward, unsetSteps);
}

f64 UnrollRemap(const TUnrollTable& forward, const TUnrollTable& backward, f64 x0, f64 x) {
    f64 f = x - x0;
    const bool ahead = f > 0;
    const TUnrollTable& t = ahead ? forward : backward;
    f = std::fabs(f);
    if (t.n < 1 || !std::isfinite(f)) return x;
    // g: the last index whose arc length does not exceed f, within the table.
    const auto end = t.arc.begin() + t.n + 1;
    i32 g = i32(std::upper_bound(t.arc.begin(), end, f) - t.arc.begin()) - 1;
    // Entry g + 1 is read below, so g stops at n - 1. A distance beyond the table continues the
    // last interval's ratio in a straight line.
    g = std::clamp(g, 0, t.n - 1);
    const std::size_t k = std::size_t(g);
    const f64 span = t.arc[k + 1] - t.arc[k];
    const f64 r = span > 0 ? t.ratio[k] + (t.ratio[k + 1] - t.ratio[k]) * (f - t.arc[k]) / span : t.ratio[k];
    return ahead ? x0 + f * r : x0 - f * r;
}

// ---- Writing -------------------------------------------------------------------------

void TUnrollWriter::Put(const TVectorRecord& r) {
    // Output lags by one point: a_ is the last point written, p_ waits until the next point shows
    // whether it is needed. Repeated records are dropped first.
    if (haveLast_ && last_.kind == r.kind && last_.x == r.x && last_.y == r.y && last_.value == r.value) return;
    last_ = r;
    haveLast_ = true;
    // A move, and any record that is no point, ends the chain.
    if (!UnrollIsPoint(r.kind)) {
        // The held point goes out before the record that ends its chain, which keeps the order;
        // the next point then starts a new chain.
        if (haveP_) out_.push_back(p_);
        out_.push_back(r);
        haveP_ = false;
        haveA_ = false;
        return;
    }
    if (!haveA_) {
        out_.push_back(r);
        a_ = r;
        haveA_ = true;
        return;
    }
    if (!haveP_) {
        p_ = r;
        haveP_ = true;
        return;
    }
    // Is the held point on the line from the last kept one to the new one?
    const f64 ex = f64(r.x) - a_.x, ey = f64(r.y) - a_.y;
    // Measured along y for flat directions and along x for steep ones, which avoids dividing by
    // the smaller difference. From (0,0) to (10,0) a held point (5,0.1) deviates by 0.1.
    f64 deviation = 0;
    if (ex != 0 || ey != 0) {
        if (std::fabs(ey) > std::fabs(ex)) deviation = std::fabs(f64(p_.x) - (a_.x + ex * (f64(p_.y) - a_.y) / ey));
        else deviation = std::fabs(f64(p_.y) - (a_.y + ey * (f64(p_.x) - a_.x) / ex));
    }
    if (deviation >= kUnrollCollinear) {
        out_.push_back(p_);
        a_ = p_;
    }
    p_ = r;
}

// Must follow the last Put, or the end point of the last chain is lost.
void TUnrollWriter::Finish() {
    if (haveP_) out_.push_back(p_);
    haveP_ = false;
}

// Expects the line to lie along x, as y is passed on unchanged. Segments are cut in the old
// coordinates and each part is remapped on its own.
void UnrollRecordsAlongLine(const std::vector<TVectorRecord>& in, const TUnrollTable& forward,
                            const TUnrollTable& backward, f64 x0, f64 cutStep, std::vector<TVectorRecord>& out) {
    TUnrollWriter w(out);
    auto remapped = [&](TVectorRecord r) {
        r.x = f32(UnrollRemap(forward, backward, x0, r.x));
        return r;
    };
    TVectorRecord prev{};
    bool havePrev = false, moveDue = false;
    TVectorRecord move{};
    for (TVectorRecord r : in) {
        switch (r.kind) {
        case 10:
        case 12: {
            if (r.kind == 10) r.value = 0;
            if (moveDue) {
                // A move is written only when a point follows, so of several moves in a row the
                // last one counts and one at the end is dropped.
                w.Put(remapped(move));
                moveDue = false;
            }
            if (!havePrev) prev = r;
            const f64 d = std::fabs(f64(r.x) - prev.x);
            if (d == 0) {
                w.Put(remapped(r));
            } else {
                // Parts come out no longer than cutStep in x: 2.5 at a step of 1 gives 3 parts. A
                // count of 1e7 or more falls back to one part.
                const f64 parts = d > cutStep && cutStep > 0 ? std::trunc(d / cutStep) + 1 : 1;
                const i64 j = parts < 1e7 ? i64(parts) : 1;
                // The last part takes r itself, so the end point carries no interpolation error.
                for (i64 i = 1; i <= j; ++i) w.Put(remapped(i == j ? r : UnrollBetween(prev, r, f64(i) / f64(j), r.kind)));
            }
            prev = r;
            havePrev = true;
            break;
        }
        case 11:
        case 27:
            move = r;
            moveDue = true;
            prev = r;
            havePrev = true;
            break;
        default: w.Put(r); break;
        }
    }
    w.Finish();
}

// ---- Over the area ------------------------------------------------------------------

namespace {

// The walk along one axis: from the centre c towards the coordinate v at
// the fixed other coordinate; xAxis walks along x.
f64 UnrollWalkAxis(TAreaUnroll& a, bool xAxis, f64 c, f64 v, f64 other, f64 step) {
    const f64 d = v - c;
    const f64 target = std::fabs(d);
    // Written as negations so that a NaN also returns the coordinate unchanged.
    if (!(target >= kUnrollCentreTolerance) || !(step > 0)) return v;
    // One step more than the rounded count, so a step is never longer than asked: 3 at step 1
    // gives 4 steps of 0.75. t keeps the sign of d and serves both directions.
    const f64 kf = std::round(target / step) + 1;
    if (!(kf < 1e7)) return v;
    const i64 k = i64(kf);
    const f64 t = d / f64(k);
    auto height = [&](f64 at, f64 before) {
        return xAxis ? UnrollHeightOr(*a.relief, at, other, before, a.unsetSteps)
                     : UnrollHeightOr(*a.relief, other, at, before, a.unsetSteps);
    };
    f64 hPrev = height(c, 0.0);
    f64 length = 0;
    for (i64 i = 1; i <= k; ++i) {
        const f64 h = height(c + f64(i) * t, hPrev);
        const f64 seg = std::sqrt(t * t + (h - hPrev) * (h - hPrev));
        length += seg;
        // Takes back the surplus of the last step in proportion. For target 3, t = 0.75 and a rise
        // of 1 per step, each segment is 1.25; the third reaches 3.75, and 2.25 - 0.75 * 0.75 /
        // 1.25 gives 1.8 from the centre.
        if (length >= target) return c + f64(i) * t - (length - target) * t / seg;
        hPrev = h;
    }
    // On flat ground the length meets the target only at the last step; if rounding leaves it just
    // short, v is the answer.
    return v;
}

}  // namespace

// Both walks use the point's old coordinates, so the y walk does not depend on the new x.
void UnrollPointOverArea(TAreaUnroll& a, f64 x, f64 y, f64& nx, f64& ny) {
    nx = UnrollWalkAxis(a, true, a.cx, x, y, a.sx);
    ny = UnrollWalkAxis(a, false, a.cy, y, x, a.sy);
}

// Writes straight to out without thinning, so all cut points stay.
void UnrollRecordsOverArea(TAreaUnroll& a, const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out) {
    auto remapped = [&](TVectorRecord r) {
        f64 nx = 0, ny = 0;
        UnrollPointOverArea(a, r.x, r.y, nx, ny);
        r.x = f32(nx);
        r.y = f32(ny);
        return r;
    };
    TVectorRecord prev{};
    bool moveDue = false;
    for (TVectorRecord r : in) {
        switch (r.kind) {
        case 10:
        case 12: {
            if (r.kind == 10) r.value = 0;
            if (moveDue) {
                out.push_back(remapped(prev));
                moveDue = false;
            }
            const f64 ddx = f64(r.x) - prev.x, ddy = f64(r.y) - prev.y;
            if (std::fabs(ddx) <= a.sx && std::fabs(ddy) <= a.sy) {
                out.push_back(remapped(r));
            } else {
                // The axis with the larger difference sets the count: 10 in x and 4 in y with
                // cells of 0.5 gives 20 parts.
                f64 parts = std::fabs(ddx) <= std::fabs(ddy) ? std::round(std::fabs(ddy) / a.sy)
                                                               : std::round(std::fabs(ddx) / a.sx);
                // The rounding can give 0 with uneven cells: 0.2 in x and 0.3 in y with cells of
                // 0.1 by 1 does, and the segment then stays whole.
                if (!(parts >= 1 && parts < 1e7)) parts = 1;
                const i64 count = i64(parts);
                for (i64 i = 1; i <= count; ++i)
                    out.push_back(remapped(i == count ? r : UnrollBetween(prev, r, f64(i) / f64(count), r.kind)));
            }
            prev = r;
            break;
        }
        case 11:
        case 27:
            prev = r;
            // Kind 27 also goes out as 11 here, unlike along the line, where a move keeps its
            // kind.
            prev.kind = 11;
            moveDue = true;
            break;
        default: out.push_back(r); break;
        }
    }
}

}  // namespace quor
