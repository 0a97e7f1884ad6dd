#include "commands/SplineEdit.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/CubicSmoothing.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

TVectorRecord SplineRec(const TSplinePoint& p) { return MakeRecord(p.kind, p.x, p.y, p.depth); }

f64 SplineDist(f64 ax, f64 ay, f64 bx, f64 by) { return std::hypot(ax - bx, ay - by); }

f64 SplineSegDist(const TSplinePoint& a, const TSplinePoint& b, f64 x, f64 y) {
    const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y, d2 = dx * dx + dy * dy;
    f64 t = d2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / d2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return SplineDist(x, y, a.x + t * dx, a.y + t * dy);
}

TSplinePoint SplineAt(const TSplinePoint& a, const TSplinePoint& b, f64 t) {
    TSplinePoint p;
    p.kind = a.kind == 12 || b.kind == 12 ? 12 : 10;
    p.x = f32(a.x + (f64(b.x) - a.x) * t);
    p.y = f32(a.y + (f64(b.y) - a.y) * t);
    p.depth = f32(a.depth + (f64(b.depth) - a.depth) * t);
    return p;
}

// A handle at 2 mm from the end point e towards (dx, dy); at e itself when
// the direction has no length.
TSplinePoint SplineHandle(const TSplinePoint& e, f64 dx, f64 dy) {
    TSplinePoint h = e;
    h.kind = 10;
    const f64 n = std::hypot(dx, dy);
    if (n > 0 && std::isfinite(n)) {
        h.x = f32(e.x + kSplineHandleLength * dx / n);
        h.y = f32(e.y + kSplineHandleLength * dy / n);
    }
    return h;
}

// The open end's direction: p1 the end, p2 and p3 the next points inwards.
void SplineOpenDirection(const TSplinePoint& p1, const TSplinePoint& p2, const TSplinePoint& p3, f64& dx, f64& dy) {
    const f64 rx = 2.0 * p2.x - p3.x, ry = 2.0 * p2.y - p3.y;
    const f64 ux = f64(p2.x) - p1.x, uy = f64(p2.y) - p1.y, u2 = ux * ux + uy * uy;
    const f64 u = u2 > 0 ? ((rx - p1.x) * ux + (ry - p1.y) * uy) / u2 : 0;
    f64 vx, vy;
    if (u > 1) {
        vx = p3.x;
        vy = p3.y;
    } else {
        const f64 ix = p1.x + u * ux, iy = p1.y + u * uy;
        vx = ix + (ix - rx) / 4;
        vy = iy + (iy - ry) / 4;
    }
    dx = vx - p2.x;
    dy = vy - p2.y;
}

f64 SplineArea2(const TSplinePoint& h, const TSplinePoint& m, const TSplinePoint& i) {
    return std::fabs((f64(m.x) - h.x) * (f64(i.y) - h.y) - (f64(m.y) - h.y) * (f64(i.x) - h.x));
}

}  // namespace

bool LoadSplinePoints(const std::vector<TVectorRecord>& records, TSplinePoints& s) {
    s = TSplinePoints{};
    s.p.push_back(TSplinePoint{});
    bool started = false;
    for (const TVectorRecord& r : records) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (r.kind == 11) {
            if (started) return false;
            started = true;
            s.startValue = r.value;
        }
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > 1e7f || std::fabs(r.y) > 1e7f) return false;
        if (int(s.p.size()) > kSplineLoadMax) return false;
        TSplinePoint p;
        p.kind = r.kind;
        p.x = r.x;
        p.y = r.y;
        if (r.kind == 12) {
            if (!std::isfinite(r.value)) return false;
            p.depth = r.value;
            s.depths = true;
        }
        s.p.push_back(p);
    }
    s.p.push_back(TSplinePoint{});
    const int n = s.N();
    if (n < 3) return false;
    if (SameRecordPoint(SplineRec(s.p[1]), SplineRec(s.p[2])) ||
        SameRecordPoint(SplineRec(s.p[std::size_t(n)]), SplineRec(s.p[std::size_t(n - 1)])))
        return false;
    SetSplineHandles(s);
    return true;
}

void SetSplineHandles(TSplinePoints& s) {
    const int n = s.N();
    if (n < 3) return;
    const TSplinePoint &p1 = s.p[1], &pn = s.p[std::size_t(n)];
    f64 sx, sy, ex, ey;
    if (std::fabs(p1.x - pn.x) <= kSplineClosedTolerance && std::fabs(p1.y - pn.y) <= kSplineClosedTolerance) {
        sx = f64(s.p[std::size_t(n - 1)].x) - p1.x;
        sy = f64(s.p[std::size_t(n - 1)].y) - p1.y;
        ex = f64(s.p[2].x) - pn.x;
        ey = f64(s.p[2].y) - pn.y;
    } else {
        SplineOpenDirection(p1, s.p[2], s.p[3], sx, sy);
        SplineOpenDirection(pn, s.p[std::size_t(n - 1)], s.p[std::size_t(n - 2)], ex, ey);
    }
    s.p[0] = SplineHandle(p1, sx, sy);
    s.p[std::size_t(n + 1)] = SplineHandle(pn, ex, ey);
}

std::vector<TSplinePoint> SplineCurve(const TSplinePoints& s, int segments) {
    std::vector<TSplinePoint> out;
    const int l = s.L();
    if (s.N() < 3) return out;
    TSmoothState st{};
    st.pointsPerPiece = i16(std::clamp(segments, kSplineSegmentsMin, kSplineSegmentsMax));
    for (int k = 0; k < 4; ++k) st.window[k] = MakeRecord(10, s.p[std::size_t(k)].x, s.p[std::size_t(k)].y);
    TVectorRecord buf[2 * kSmoothPointsMax + 2];
    SmoothCurveStep(st, buf, 4, 0.0f, false);
    // The span that ends at support point a runs between a - 1 and a; its
    // samples take the depth between theirs.
    int spanEnd = 2;
    for (int j = 4; j <= l; ++j) {
        if (j >= 5)
            for (int k = 0; k < 4; ++k) st.window[k] = st.window[k + 1];
        st.window[4] = MakeRecord(10, s.p[std::size_t(j)].x, s.p[std::size_t(j)].y);
        const i16 n = SmoothCurveStep(st, buf, 5, 0.0f, j == l);
        const int per = st.pointsPerPiece;
        for (int i = 0; i < n; ++i) {
            const int a = std::min(spanEnd + i / per, s.N());
            const f64 t = f64(i % per + 1) / per;
            TSplinePoint q = SplineAt(s.p[std::size_t(a - 1)], s.p[std::size_t(a)], t);
            q.x = buf[i].x;
            q.y = buf[i].y;
            out.push_back(q);
        }
        spanEnd += (n + per - 1) / per;
    }
    return out;
}

int NearestSplineEntry(const TSplinePoints& s, f32 x, f32 y) {
    int best = -1;
    f64 bd = 10000.0;
    for (int k = 0; k <= s.L(); ++k) {
        const f64 d = SplineDist(x, y, s.p[std::size_t(k)].x, s.p[std::size_t(k)].y);
        if (d < bd) {
            bd = d;
            best = k;
        }
    }
    return best;
}

int NearestSplineSpan(const TSplinePoints& s, f32 x, f32 y) {
    int best = -1;
    f64 bd = 1e300;
    for (int a = 2; a <= s.N(); ++a) {
        const f64 d = SplineSegDist(s.p[std::size_t(a - 1)], s.p[std::size_t(a)], x, y);
        if (d < bd) {
            bd = d;
            best = a;
        }
    }
    return best;
}

bool DeleteSplinePoint(TSplinePoints& s, int i) {
    if (s.N() <= 3 || i < 2 || i > s.N() - 1) return false;
    s.p.erase(s.p.begin() + i);
    return true;
}

bool InsertSplinePoint(TSplinePoints& s, int a, f32 x, f32 y) {
    if (s.L() > 4999 || a < 2 || a > s.N()) return false;
    TSplinePoint q = SplineAt(s.p[std::size_t(a - 1)], s.p[std::size_t(a)], 0.5);
    q.x = x;
    q.y = y;
    s.p.insert(s.p.begin() + a, q);
    return true;
}

bool DoubleSplinePoints(TSplinePoints& s) {
    const int n = s.N(), l = s.L();
    if (2 * (l - 3) + 3 >= 5000 || n < 3) return false;
    std::vector<TSplinePoint> q;
    q.reserve(std::size_t(2 * n + 1));
    q.push_back(s.p[0]);
    q.push_back(s.p[1]);
    q.push_back(SplineAt(s.p[1], s.p[2], 2.0 / 3.0));
    for (int k = 3; k <= n - 1; ++k) {
        q.push_back(SplineAt(s.p[std::size_t(k - 1)], s.p[std::size_t(k)], 1.0 / 3.0));
        q.push_back(SplineAt(s.p[std::size_t(k - 1)], s.p[std::size_t(k)], 2.0 / 3.0));
    }
    q.push_back(SplineAt(s.p[std::size_t(n - 1)], s.p[std::size_t(n)], 1.0 / 3.0));
    q.push_back(s.p[std::size_t(n)]);
    q.push_back(s.p[std::size_t(n + 1)]);
    s.p = std::move(q);
    return true;
}

bool ReduceSplinePoints(TSplinePoints& s, f32 t) {
    if (s.L() <= 6) return false;
    const f64 t2 = f64(t) * t;
    // Points 1, 3, N-1 and N of the array as it came in are kept through
    // both passes.
    const int n0 = s.N();
    std::vector<char> keep(s.p.size(), 0);
    for (int k : {0, 1, 3, n0 - 1, n0, n0 + 1}) keep[std::size_t(k)] = 1;
    std::vector<char> removed(s.p.size(), 0);
    // Every point dropped between h and i (and m, about to go) stays within
    // t of the chord h-i: the result never runs farther than t from a
    // point it dropped.
    auto holds = [&](int h, int m, int i) {
        for (int k = h + 1; k < i; ++k)
            if ((removed[std::size_t(k)] || k == m) &&
                SplineSegDist(s.p[std::size_t(h)], s.p[std::size_t(i)], s.p[std::size_t(k)].x, s.p[std::size_t(k)].y) > t)
                return false;
        return true;
    };
    auto drop = [&] {
        std::vector<TSplinePoint> kept;
        std::vector<char> keepKept;
        for (std::size_t k = 0; k < s.p.size(); ++k)
            if (!removed[k]) {
                kept.push_back(s.p[k]);
                keepKept.push_back(keep[k]);
            }
        s.p = std::move(kept);
        keep = std::move(keepKept);
        removed.assign(s.p.size(), 0);
    };
    {
        int h = 1, m = 2;
        for (int i = 4; i <= s.L() - 2; ++i) {
            if (!keep[std::size_t(m)] && m > h && SplineArea2(s.p[std::size_t(h)], s.p[std::size_t(m)], s.p[std::size_t(i)]) <= t2 &&
                holds(h, m, i)) {
                removed[std::size_t(m)] = 1;
                if (i - h < 3) {
                    m = h;
                } else {
                    const int mid = (h + i) / 2;
                    const bool was = removed[std::size_t(mid)] != 0;
                    removed[std::size_t(mid)] = 0;
                    if (SplineArea2(s.p[std::size_t(h)], s.p[std::size_t(mid)], s.p[std::size_t(i)]) > t2 &&
                        holds(h, -1, mid) && holds(mid, -1, i)) {
                        m = mid;
                    } else {
                        removed[std::size_t(mid)] = was ? 1 : 0;
                        m = h;
                    }
                }
            }
            h = m;
            m = i;
        }
    }
    drop();
    {
        int h = 1, m = 2;
        for (int i = 4; i <= s.L() - 2; ++i) {
            if (!keep[std::size_t(m)] && m > h) {
                const TSplinePoint &ph = s.p[std::size_t(h)], &pm = s.p[std::size_t(m)], &pi = s.p[std::size_t(i)];
                const bool nearI = std::fabs(pm.x - pi.x) <= t && std::fabs(pm.y - pi.y) <= t;
                if ((nearI || SplineSegDist(ph, pi, pm.x, pm.y) <= t) && holds(h, m, i)) {
                    removed[std::size_t(m)] = 1;
                    m = h;
                }
            }
            h = m;
            m = i;
        }
    }
    drop();
    return true;
}

std::vector<TVectorRecord> SplineSupportRecords(const TSplinePoints& s) {
    std::vector<TVectorRecord> out;
    for (int k = 1; k <= s.N(); ++k) {
        const TSplinePoint& p = s.p[std::size_t(k)];
        if (k == 1) {
            out.push_back(MakeRecord(p.kind, p.x, p.y, p.kind == 12 ? f32(p.depth) : f32(s.startValue)));
        } else if (s.depths) {
            out.push_back(MakeRecord(12, p.x, p.y, p.depth));
        } else {
            out.push_back(MakeRecord(10, p.x, p.y, 0.0f));
        }
    }
    return out;
}

std::vector<TVectorRecord> SplineCurveRecords(const TSplinePoints& s, int segments) {
    std::vector<TVectorRecord> out;
    if (s.N() < 3) return out;
    const TSplinePoint& p1 = s.p[1];
    out.push_back(MakeRecord(p1.kind, p1.x, p1.y, p1.kind == 12 ? f32(p1.depth) : f32(s.startValue)));
    for (const TSplinePoint& q : SplineCurve(s, segments))
        out.push_back(s.depths ? MakeRecord(12, q.x, q.y, q.depth) : MakeRecord(10, q.x, q.y, 0.0f));
    return out;
}

}  // namespace quor
