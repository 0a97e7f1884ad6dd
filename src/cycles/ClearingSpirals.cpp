#include "cycles/ClearingSpirals.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/ContourDirection.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "toolpath/PathOutput.h"

namespace quor {

namespace {

constexpr const char* kSpiralScratch = "VekAR2.TMP";
constexpr f64 kSpiralSameTolerance = 0.001;

bool RoundSpiralFinite(f64 v) { return std::isfinite(v); }

// The rounded spiral's pen: records in order, the lead-in clipped to the
// rectangle it starts in.
struct TRoundedPen {
    std::vector<TVectorRecord>& out;
    void To(f64 x, f64 y) { out.push_back(MakeRecord(10, f32(x), f32(y))); }
    // The arc about (cx, cy) from angle a0 to a1 (degrees); the line to its
    // start is the caller's.
    void Arc(f64 cx, f64 cy, f64 r, f64 a0, f64 a1) {
        if (r <= 0) return;
        TVectorRecord buf[kCurveRecordsMax + 1];
        i16 n = 0;
        const f64 s = a0 * kDegToRad;
        ArcToRecords(buf, n, f32(cx + r * std::cos(s)), f32(cy + r * std::sin(s)), 0, f32(r), f32(r), f32(s),
                     f32((a1 - a0) * kDegToRad));
        for (i16 k = 0; k < n; ++k) To(buf[k].x, buf[k].y);
    }
};

bool SpiralInside(f64 x, f64 y, f64 x0, f64 y0, f64 x1, f64 y1) {
    const f64 e = 1e-9;
    return x >= x0 - e && x <= x1 + e && y >= y0 - e && y <= y1 + e;
}

// The lead-in quarter circle: only its points inside the rectangle.
void SpiralLeadIn(std::vector<TVectorRecord>& out, f64 sx, f64 sy, f64 r, f64 a0, f64 sweep, f64 x0, f64 y0,
                  f64 x1, f64 y1) {
    if (r <= 0) return;
    TVectorRecord buf[kCurveRecordsMax + 1];
    i16 n = 0;
    ArcToRecords(buf, n, f32(sx), f32(sy), 0, f32(r), f32(r), f32(a0 * kDegToRad), f32(sweep * kDegToRad));
    bool first = true;
    auto put = [&](f64 x, f64 y) {
        if (!SpiralInside(x, y, x0, y0, x1, y1)) return;
        out.push_back(MakeRecord(first ? 11 : 10, f32(x), f32(y)));
        first = false;
    };
    put(sx, sy);
    for (i16 k = 0; k < n; ++k) put(buf[k].x, buf[k].y);
}

// ---- The proportional spiral ----------------------------------------------------

struct TSmoothSpiralCorner {
    f64 x = 0, y = 0;
    f64 dx = 0, dy = 0;  // distances to the rectangle's nearest sides
};

class TSmoothSpiral {
public:
    TSmoothSpiral(f64 x0, f64 y0, f64 x1, f64 y1, f64 p) : x0_(x0), y0_(y0), x1_(x1), y1_(y1), p_(p) {}
    std::vector<TVectorRecord> out;

    void Move(f64 x, f64 y) {
        PutSpiralRecord(MakeRecord(11, f32(x), f32(y)));
        window_.clear();
        window_.push_back(Corner(x, y));
    }
    // AddSpiralCorner: the window of three moves on; its middle is written.
    void AddSpiralCorner(f64 x, f64 y) {
        window_.push_back(Corner(x, y));
        if (window_.size() == 3) {
            RoundSpiralCorner(window_[0], window_[1], window_[2]);
            window_.erase(window_.begin());
        }
    }
    void Finish() {
        if (window_.size() >= 2) PutLine(window_.back().x, window_.back().y);
        window_.clear();
    }

private:
    TSmoothSpiralCorner Corner(f64 x, f64 y) const {
        return {x, y, std::min(x - x0_, x1_ - x), std::min(y - y0_, y1_ - y)};
    }
    void PutLine(f64 x, f64 y) { PutSpiralRecord(MakeRecord(10, f32(x), f32(y))); }
    void PutSpiralRecord(const TVectorRecord& r) {
        if (r.kind == 10 && !out.empty() && std::fabs(f64(r.x) - out.back().x) < kSpiralSameTolerance &&
            std::fabs(f64(r.y) - out.back().y) < kSpiralSameTolerance)
            return;
        out.push_back(r);
    }
    // The cut-back point at distance d from the corner c towards a, or the
    // edge's middle; its step count.
    void CutBack(const TSmoothSpiralCorner& c, const TSmoothSpiralCorner& a, f64 d, f64& x, f64& y, i32& steps) const {
        const f64 len = std::hypot(a.x - c.x, a.y - c.y);
        if (len <= 0) {
            x = c.x, y = c.y, steps = 0;
            return;
        }
        if (2 * d > len) {
            x = (a.x + c.x) / 2, y = (a.y + c.y) / 2;
            steps = i32(std::lround(len / p_ / 2));
        } else {
            x = c.x + (a.x - c.x) * d / len, y = c.y + (a.y - c.y) * d / len;
            steps = i32(std::lround(d / p_));
        }
    }
    // RoundSpiralCorner: sharp at the rectangle's sides, else a Bezier
    // between the cut-back points (BezierCorner).
    void RoundSpiralCorner(const TSmoothSpiralCorner& prev, const TSmoothSpiralCorner& c, const TSmoothSpiralCorner& next) {
        const bool horizontal = std::fabs(c.x - prev.x) > std::fabs(c.y - prev.y);
        const f64 arrive = horizontal ? c.dx : c.dy, depart = horizontal ? c.dy : c.dx;
        if (arrive < p_ / 2 || depart < p_ / 2) {
            PutLine(c.x, c.y);
            return;
        }
        f64 sx = 0, sy = 0, ex = 0, ey = 0;
        i32 ns = 0, ne = 0;
        CutBack(c, prev, arrive, sx, sy, ns);
        CutBack(c, next, depart, ex, ey, ne);
        const i32 n = std::clamp(std::max(ns, ne), 2, 100);
        PutLine(sx, sy);
        for (i32 i = 1; i <= n; ++i) {
            const f64 t = f64(i) / n, u = 1 - t;
            PutLine(u * u * sx + 2 * t * u * c.x + t * t * ex, u * u * sy + 2 * t * u * c.y + t * t * ey);
        }
    }

    f64 x0_, y0_, x1_, y1_, p_;
    std::vector<TSmoothSpiralCorner> window_;
};

// SpiralFromCentre: counter-clockwise turns out to the rectangle.
void SpiralFromCentre(TSmoothSpiral& s, f64 x0, f64 y0, f64 x1, f64 y1, f64 ex, f64 ey) {
    const f64 cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    auto cx_ = [&](f64 v) { return std::clamp(v, x0, x1); };
    auto cy_ = [&](f64 v) { return std::clamp(v, y0, y1); };
    s.Move(cx, cy);
    s.AddSpiralCorner(cx, cy_(cy - ey));
    const f64 e = 1e-9;
    for (i64 k = 1;; ++k) {
        const f64 right = cx + f64(k) * ex, top = cy + f64(k) * ey, left = cx - f64(k) * ex,
                  bottom = cy - f64(k + 1) * ey;
        s.AddSpiralCorner(cx_(right), cy_(cy - f64(k) * ey));
        s.AddSpiralCorner(cx_(right), cy_(top));
        s.AddSpiralCorner(cx_(left), cy_(top));
        s.AddSpiralCorner(cx_(left), cy_(bottom));
        if (right >= x1 - e && top >= y1 - e && left <= x0 + e && bottom <= y0 + e) break;
    }
    s.Finish();
}

// SpiralFromOutside: clockwise turns from below the lower left corner in
// to the centre.
void SpiralFromOutside(TSmoothSpiral& s, f64 x0, f64 y0, f64 x1, f64 y1, f64 ex, f64 ey) {
    const f64 cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    s.Move(x0, y0 - ey);
    f64 top = y1, right = x1, bottom = y0, left = x0;
    const f64 e = 1e-9;
    for (;;) {
        const f64 t = std::max(top, cy), r = std::max(right, cx), b = std::min(bottom, cy),
                  l = std::min(left, cx), nl = std::min(left + ex, cx);
        s.AddSpiralCorner(l, t);
        s.AddSpiralCorner(r, t);
        s.AddSpiralCorner(r, b);
        s.AddSpiralCorner(nl, b);
        if (top <= cy + e && right <= cx + e && bottom >= cy - e && left + ex >= cx - e) break;
        top -= ey, right -= ex, bottom += ey, left += ex;
    }
    s.Finish();
}

bool SpiralWrite(const std::string& file, const std::vector<TVectorRecord>& recs) {
    bool ok = true;
    for (std::size_t at = 0; ok && at < recs.size(); at += std::size_t(kSpiralBlock)) {
        const i32 n = i32(std::min<std::size_t>(std::size_t(kSpiralBlock), recs.size() - at));
        ok = AppendRecordsToFile(file, recs.data() + at, n);
    }
    return ok;
}

}  // namespace

std::vector<TVectorRecord> RoundedRectSpiralRecords(const TExtent2D& limits, char mode, f64 radius,
                                                    f64 allowance, f64 step) {
    std::vector<TVectorRecord> out;
    const bool ccw = mode == 'R' || mode == 'S';
    if (!ccw && mode != 'T' && mode != 'U') return out;
    if (!RoundSpiralFinite(step) || step < kSpiralLeastStep || !RoundSpiralFinite(radius) || !RoundSpiralFinite(allowance))
        return out;
    f64 x0 = f64(limits.min.x) + allowance, y0 = f64(limits.min.y) + allowance;
    f64 x1 = f64(limits.max.x) - allowance, y1 = f64(limits.max.y) - allowance;
    if (!RoundSpiralFinite(x0) || !RoundSpiralFinite(x1) || !RoundSpiralFinite(y0) || !RoundSpiralFinite(y1)) return out;
    const f64 p = step, h = p / 2;
    f64 r = std::max(0.0, std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2}));
    TRoundedPen pen{out};
    if (ccw) {
        if (y1 - y0 > h) SpiralLeadIn(out, x0 - p, y0 + r, r, 180, 90, x0, y0, x1, y1);
        while (x1 - x0 >= h) {
            pen.To(x1 - r, y0);
            pen.Arc(x1 - r, y0 + r, r, 270, 360);
            if (y1 - y0 < h) break;
            pen.To(x1, y1 - r);
            pen.Arc(x1 - r, y1 - r, r, 0, 90);
            pen.To(x0 + r, y1);
            pen.Arc(x0 + r, y1 - r, r, 90, 180);
            y0 += p, y1 -= p;
            if (y1 - y0 < h) break;
            r = std::min(r, (y1 - y0) / 2);
            pen.To(x0, y0 + r);
            pen.Arc(x0 + r, y0 + r, r, 180, 270);
            x0 += p, x1 -= p;
            r = std::max(0.0, std::min(r, (x1 - x0) / 2));
        }
    } else {
        if (x1 - x0 > h) SpiralLeadIn(out, x0 + r, y0 - p, r, 270, -90, x0, y0, x1, y1);
        while (y1 - y0 >= h && x1 - x0 >= h) {
            pen.To(x0, y1 - r);
            pen.Arc(x0 + r, y1 - r, r, 180, 90);
            pen.To(x1 - r, y1);
            pen.Arc(x1 - r, y1 - r, r, 90, 0);
            pen.To(x1, y0 + r);
            pen.Arc(x1 - r, y0 + r, r, 0, -90);
            x0 += p, x1 -= p;
            if (x1 - x0 < h) break;
            r = std::min(r, (x1 - x0) / 2);
            pen.To(x0 + r, y0);
            pen.Arc(x0 + r, y0 + r, r, 270, 180);
            y0 += p, y1 -= p;
            r = std::max(0.0, std::min(r, (y1 - y0) / 2));
        }
    }
    if (x0 < x1 && y0 < y1) {
        pen.To(x0, y1);
        pen.To(x1, y1);
    }
    // A lead-in with no point inside leaves no move: the path opens with a
    // move to its first point, not a line from whatever the file held.
    if (!out.empty()) out.front().kind = 11;
    return out;
}

std::vector<TVectorRecord> SmoothSpiralRecords(const TExtent2D& limits, char mode, f64 step) {
    if (mode == 'C') mode = 'U';
    if (mode == 'G') mode = 'T';
    if ((mode != 'T' && mode != 'U') || !RoundSpiralFinite(step) || step < kSpiralLeastStep) return {};
    const f64 x0 = limits.min.x, y0 = limits.min.y, x1 = limits.max.x, y1 = limits.max.y;
    const f64 hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    if (!RoundSpiralFinite(hx) || !RoundSpiralFinite(hy) || !(hx > 0) || !(hy > 0)) return {};
    // The larger half-side advances by the step, the other in proportion.
    const f64 ex = hx >= hy ? step : step * hx / hy;
    const f64 ey = hx >= hy ? step * hy / hx : step;
    TSmoothSpiral s(x0, y0, x1, y1, step);
    if (mode == 'T') SpiralFromCentre(s, x0, y0, x1, y1, ex, ey);
    else SpiralFromOutside(s, x0, y0, x1, y1, ex, ey);
    return std::move(s.out);
}

bool ClearingSpiralRounded(const std::string& file, i16 colour, const TExtent2D& limits, char mode, f64 radius,
                           f64 allowance, f64 step) {
    const std::vector<TVectorRecord> recs = RoundedRectSpiralRecords(limits, mode, radius, allowance, step);
    if (recs.empty()) return false;
    // The spiral alone is reversed: contours already in the file keep
    // their direction and their moves.
    CreateEmptyFile(kSpiralScratch);
    if (!SpiralWrite(kSpiralScratch, recs)) return false;
    if (mode == 'R' || mode == 'T') ReversePathFile(kSpiralScratch);
    return TransferVectorFile(kSpiralScratch, file, colour > 0 ? kTransferDraw : 0, colour);
}

bool ClearingSpiralSmooth(const std::string& file, i16 colour, const TExtent2D& limits, char mode, f64 step) {
    const std::vector<TVectorRecord> recs = SmoothSpiralRecords(limits, mode, step);
    if (recs.empty()) return false;
    CreateEmptyFile(kSpiralScratch);
    if (!SpiralWrite(kSpiralScratch, recs)) return false;
    return TransferVectorFile(kSpiralScratch, file, u8(kTransferReplace | (colour > 0 ? kTransferDraw : 0)), colour);
}

}  // namespace quor
