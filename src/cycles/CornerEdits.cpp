#include "cycles/CornerEdits.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

TVectorRecord CornerRec(u8 kind, f64 x, f64 y, f32 value = 0) { return MakeRecord(kind, f32(x), f32(y), value); }

bool CornerNear(const TVectorRecord& p, const TVectorRecord& q, f64 tol) {
    return std::fabs(f64(p.x) - q.x) < tol && std::fabs(f64(p.y) - q.y) < tol;
}

// The angle brought into [-pi, pi].
f64 CornerWrap(f64 w) {
    while (w > kPi) w -= kTwoPi;
    while (w < -kPi) w += kTwoPi;
    return w;
}

f64 CornerAngle0To2Pi(f64 dy, f64 dx) {
    const f64 a = std::atan2(dy, dx);
    return a < 0 ? a + kTwoPi : a;
}

void CornerAppendArc(f64 sx, f64 sy, f64 r, f64 start, f64 sweep, TCornerRecords& points) {
    static thread_local TVectorRecord arc[kCurveRecordsMax + 1];
    i16 n = 0;
    ArcToRecords(arc, n, f32(sx), f32(sy), 0, f32(r), f32(r), f32(start), f32(sweep));
    for (i16 i = 0; i < n; ++i) points.push_back(CornerRec(10, arc[i].x, arc[i].y));
}

}  // namespace

bool ContourIsClosed(const TCornerRecords& contour) {
    return contour.size() >= 2 && SameRecordPoint2(contour.front(), contour.back());
}

i32 ContourStartIndex(TCornerRecords& contour, f64 x, f64 y, f64 snap) {
    const i32 n = i32(contour.size());
    if (n < 2) return 0;
    i32 best = 0;
    f64 bestD = 1e300;
    for (i32 i = 0; i < n; ++i) {
        const f64 d = std::hypot(f64(contour[std::size_t(i)].x) - x, f64(contour[std::size_t(i)].y) - y);
        if (d < bestD) bestD = d, best = i;
    }
    if (bestD <= snap) return best == n - 1 ? 0 : best;
    i32 seg = 1;
    f64 segD = 1e300, segT = 0;
    for (i32 i = 1; i < n; ++i) {
        const TVectorRecord& a = contour[std::size_t(i - 1)];
        const TVectorRecord& b = contour[std::size_t(i)];
        const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y, len2 = dx * dx + dy * dy;
        f64 t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const f64 d = std::hypot(a.x + t * dx - x, a.y + t * dy - y);
        if (d < segD) segD = d, seg = i, segT = t;
    }
    const TVectorRecord& a = contour[std::size_t(seg - 1)];
    const TVectorRecord& b = contour[std::size_t(seg)];
    TVectorRecord foot = CornerRec(10, a.x + segT * (f64(b.x) - a.x), a.y + segT * (f64(b.y) - a.y));
    if (SameRecordPoint2(foot, a)) return seg - 1;
    if (SameRecordPoint2(foot, b)) return seg == n - 1 ? 0 : seg;
    if (b.kind == 12) {
        // On a segment with heights the new point lies on it in z too.
        const f64 za = a.kind == 12 ? f64(a.value) : 0.0;
        foot.kind = 12;
        foot.value = f32(za + segT * (f64(b.value) - za));
    }
    contour.insert(contour.begin() + seg, foot);
    return seg;
}

bool RestartContourAt(const TCornerRecords& contour, i32 k, TCornerRecords& out) {
    out.clear();
    const i32 n = i32(contour.size());
    if (!ContourIsClosed(contour) || k < 1 || k > n - 2) return false;
    const TVectorRecord& s = contour[std::size_t(k)];
    out.push_back(CornerRec(11, s.x, s.y, contour.front().value));
    if (s.kind == 12) out.push_back(s);
    for (i32 i = k + 1; i < n; ++i) out.push_back(contour[std::size_t(i)]);
    for (i32 i = 1; i <= k; ++i) out.push_back(contour[std::size_t(i)]);
    return true;
}

TCornerRecords DeleteSegmentRecords(const TCornerRecords& contour, i32 k) {
    const i32 n = i32(contour.size());
    if (k < 1 || k > n - 1) return contour;
    TCornerRecords out;
    if (k > 1) out.insert(out.end(), contour.begin(), contour.begin() + k);
    if (n - k > 1) {
        TVectorRecord head = contour[std::size_t(k)];
        head.kind = 11;
        out.push_back(head);
        out.insert(out.end(), contour.begin() + k + 1, contour.end());
    }
    return out;
}

bool CornerShapePoints(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, f64 r, u8 shape,
                       TCornerRecords& points) {
    points.clear();
    if (!(r > 0) || !std::isfinite(r)) return false;
    const f64 tol = shape == kCornerAroundPoint ? 0.01 : 0.02;
    if (CornerNear(a, b, tol) || CornerNear(b, c, tol) || CornerNear(a, c, tol)) return false;
    const f64 d1x = f64(b.x) - a.x, d1y = f64(b.y) - a.y, d2x = f64(c.x) - b.x, d2y = f64(c.y) - b.y;
    const f64 l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    const f64 u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
    if (shape == kCornerAroundPoint) {
        const f64 p1x = b.x - r * u1x, p1y = b.y - r * u1y, p2x = b.x + r * u2x, p2y = b.y + r * u2y;
        const f64 s = CornerAngle0To2Pi(p1y - b.y, p1x - b.x), e = CornerAngle0To2Pi(p2y - b.y, p2x - b.x);
        const f64 cross = (b.x - p1x) * (p2y - p1y) - (b.y - p1y) * (p2x - p1x);
        f64 w = cross > 0 ? e - s - kTwoPi : e - s + kTwoPi;
        if (w > kTwoPi) w -= kTwoPi;
        if (w < -kTwoPi) w += kTwoPi;
        points.push_back(CornerRec(10, p1x, p1y));
        CornerAppendArc(p1x, p1y, r, s, w, points);
        return true;
    }
    const f64 cross = d1x * (f64(c.y) - a.y) - d1y * (f64(c.x) - a.x);
    const f64 o = cross > 0 ? kPi / 2 : -kPi / 2;
    const f64 s = std::atan2(d1y, d1x) - o, e = std::atan2(d2y, d2x) - o;
    const f64 w = CornerWrap(e - s);
    if (std::fabs(w) > kPi - 0.01) return false;
    const f64 d = std::fabs(std::tan(w / 2) * r);
    if (d > l1 || d > l2) return false;
    const f64 t1x = b.x - d * u1x, t1y = b.y - d * u1y;
    points.push_back(CornerRec(10, t1x, t1y));
    if (shape == kCornerArc) {
        CornerAppendArc(t1x, t1y, r, s, w, points);
    } else {
        f32 x = 0, y = 0;
        ArcPointFromStart(x, y, t1x, t1y, r, s, w);
        points.push_back(MakeRecord(10, x, y));
    }
    return true;
}

bool RoundContourCorner(const TCornerRecords& contour, i32 k, f64 r, u8 shape, TCornerRecords& out) {
    out.clear();
    const i32 n = i32(contour.size());
    if (n < 2 || k < 0 || k > n - 1) return false;
    if (k == n - 1) k = 0;
    TCornerRecords points;
    if (k > 0) {
        if (k + 1 >= n || contour[std::size_t(k + 1)].kind == 11) return false;
        if (!CornerShapePoints(contour[std::size_t(k - 1)], contour[std::size_t(k)], contour[std::size_t(k + 1)], r,
                               shape, points))
            return false;
        out.assign(contour.begin(), contour.begin() + k);
        out.insert(out.end(), points.begin(), points.end());
        out.insert(out.end(), contour.begin() + k + 1, contour.end());
        return true;
    }
    if (n < 3 || !ContourIsClosed(contour) || contour[1].kind == 11) return false;
    if (!CornerShapePoints(contour[std::size_t(n - 2)], contour[0], contour[1], r, shape, points)) return false;
    TVectorRecord first = points.front();
    first.kind = 11;
    first.value = contour[0].value;
    out.push_back(first);
    out.insert(out.end(), points.begin() + 1, points.end());
    out.insert(out.end(), contour.begin() + 1, contour.end() - 1);
    out.push_back(points.front());
    return true;
}

void FootOnLine(f64 e1x, f64 e1y, f64 e2x, f64 e2y, f32& x, f32& y) {
    const f64 dx = e2x - e1x, dy = e2y - e1y, len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return;
    const f64 t = ((f64(x) - e1x) * dx + (f64(y) - e1y) * dy) / len2;
    x = f32(e1x + t * dx);
    y = f32(e1y + t * dy);
}

void AlignmentLineEnds(f64 ax, f64 ay, f64 bx, f64 by, f64 extend, f64& e1x, f64& e1y, f64& e2x, f64& e2y) {
    if (std::fabs(bx - ax) + std::fabs(by - ay) < 0.01) {
        if (std::fabs(bx - ax) < 0.01) bx = ax + 0.01;
        if (std::fabs(by - ay) < 0.01) by = ay + 0.01;
    }
    const f64 len = std::hypot(bx - ax, by - ay);
    const f64 ux = (bx - ax) / len, uy = (by - ay) / len;
    e1x = ax - extend * ux;
    e1y = ay - extend * uy;
    e2x = bx + extend * ux;
    e2y = by + extend * uy;
}

void AlignRecordToLine(std::vector<TVectorRecord>& layer, i32 k, f64 e1x, f64 e1y, f64 e2x, f64 e2y) {
    const i32 n = i32(layer.size());
    if (k < 0 || k >= n) return;
    TVectorRecord& r = layer[std::size_t(k)];
    const f32 oldX = r.x, oldY = r.y;
    f32 x = oldX, y = oldY;  // the records are packed: no references into them
    FootOnLine(e1x, e1y, e2x, e2y, x, y);
    r.x = x;
    r.y = y;
    if (r.kind != 11) return;
    i32 last = k + 1;
    while (last < n && layer[std::size_t(last)].kind != 11) ++last;
    --last;
    TVectorRecord& end = layer[std::size_t(std::max(last, 0))];
    if (last > k && end.x == oldX && end.y == oldY) {
        FootOnLine(e1x, e1y, e2x, e2y, x = oldX, y = oldY);
        end.x = x;
        end.y = y;
    }
}

}  // namespace quor
