#include "cycles/ContourStretch.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

// A circle this large is a straight segment for every drawing: its points
// would only carry the rounding of a near-zero determinant.
constexpr f64 kStretchRadiusLimit = 100000.0;
constexpr f64 kStretchSame = 0.001;

f64 StretchDist(f64 ax, f64 ay, f64 bx, f64 by) { return std::hypot(bx - ax, by - ay); }

// A record turned into a line of the contour: a start that no longer
// starts anything keeps no property link.
TVectorRecord StretchAsLine(const TVectorRecord& r) {
    if (r.kind != 11) return r;
    return MakeRecord(10, r.x, r.y, 0.0f);
}

// The start of the new contour at a record: the move-to with the start
// value, followed by the record itself when it carries a height.
void StretchPutStart(TStretchRecords& out, const TVectorRecord& r, f32 startValue, bool threeD) {
    out.push_back(MakeRecord(11, r.x, r.y, startValue));
    if (threeD && r.kind == 12) out.push_back(r);
}

// The new points as records: lines, or on a 3D stretch points with the
// height walked along the path from start to end.
TStretchRecords StretchNewRecords(const TStretchRecords& points, const TVectorRecord& start, const TVectorRecord& end,
                                  bool threeD) {
    TStretchRecords out;
    out.reserve(points.size());
    for (const TVectorRecord& p : points) out.push_back(MakeRecord(10, p.x, p.y, 0.0f));
    if (!threeD || out.empty()) return out;
    f64 length = 0;
    f64 px = start.x, py = start.y;
    for (const TVectorRecord& p : out) {
        length += StretchDist(px, py, p.x, p.y);
        px = p.x;
        py = p.y;
    }
    length += StretchDist(px, py, end.x, end.y);
    const f64 z0 = start.value, z1 = end.value;
    f64 walked = 0;
    px = start.x;
    py = start.y;
    for (TVectorRecord& p : out) {
        walked += StretchDist(px, py, p.x, p.y);
        px = p.x;
        py = p.y;
        p.kind = 12;
        p.value = f32(length > 0 ? z0 + (z1 - z0) / length * walked : z0);
    }
    return out;
}

TVectorRecord StretchTowards(const TVectorRecord& from, f64 nx, f64 ny, f64 d) {
    const f64 l = StretchDist(from.x, from.y, nx, ny);
    return MakeRecord(10, f32(from.x + (nx - from.x) / l * d), f32(from.y + (ny - from.y) / l * d), 0.0f);
}

}  // namespace

TStretchPick MakeStretchPick(i32 first, i32 second, i32 third) {
    TStretchPick p;
    p.i1 = std::min(first, second);
    p.i2 = std::max(first, second);
    p.inner = p.i1 <= third && third < p.i2;
    return p;
}

bool StretchContourClosed(const TStretchRecords& contour) {
    return contour.size() > 1 && SameRecordPoint(contour.front(), contour.back());
}

bool StretchIs3D(const TStretchRecords& contour, const TStretchPick& pick) {
    const i32 n = i32(contour.size());
    if (pick.i1 < 0 || pick.i2 >= n) return false;
    return contour[std::size_t(pick.i1)].kind == 12 && contour[std::size_t(pick.i2)].kind == 12;
}

bool StretchAllowed(const TStretchRecords& contour, const TStretchPick& pick) {
    const i32 n = i32(contour.size());
    if (pick.i1 < 0 || pick.i2 >= n || pick.i1 >= pick.i2) return false;
    if (pick.inner) return pick.i2 - pick.i1 >= 2;
    if (!StretchContourClosed(contour)) return false;
    return n - pick.i2 + pick.i1 >= 3;
}

void StretchEnds(const TStretchRecords& contour, const TStretchPick& pick, TVectorRecord& start, TVectorRecord& end) {
    const TVectorRecord& p1 = contour[std::size_t(pick.i1)];
    const TVectorRecord& p2 = contour[std::size_t(pick.i2)];
    start = pick.inner ? p1 : p2;
    end = pick.inner ? p2 : p1;
}

TStretchRecords ReplaceStretchRecords(const TStretchRecords& c, const TStretchPick& pick, u8 mode,
                                      const TStretchRecords& points) {
    const i32 n = i32(c.size());
    const std::size_t i1 = std::size_t(pick.i1), i2 = std::size_t(pick.i2);
    const f32 startValue = c[0].value;
    const bool closed = StretchContourClosed(c);
    const bool threeD = StretchIs3D(c, pick);
    TStretchRecords out;
    if (mode == kStretchDelete) {
        if (pick.inner) {
            const bool tail = n - pick.i2 > 1, head = pick.i1 > 0;
            if (tail) {
                StretchPutStart(out, c[i2], startValue, threeD);
                for (std::size_t k = i2 + 1; k < c.size(); ++k) out.push_back(c[k]);
            }
            if (head) {
                if (closed && tail) {
                    // The head goes on from the former start: one open
                    // contour from P2 round to P1.
                    for (std::size_t k = 0; k <= i1; ++k) {
                        if (k == 0 && SameRecordPoint(c[0], out.back())) continue;
                        out.push_back(StretchAsLine(c[k]));
                    }
                } else {
                    out.push_back(MakeRecord(11, c[0].x, c[0].y, startValue));
                    for (std::size_t k = 1; k <= i1; ++k) out.push_back(c[k]);
                }
            }
        } else {
            StretchPutStart(out, c[i1], startValue, threeD);
            for (std::size_t k = i1 + 1; k <= i2; ++k) out.push_back(c[k]);
        }
        return out;
    }
    TVectorRecord s, e;
    StretchEnds(c, pick, s, e);
    TStretchRecords fresh = StretchNewRecords(points, s, e, threeD);
    if (pick.inner) {
        out.assign(c.begin(), c.begin() + std::ptrdiff_t(i1) + 1);
        out.insert(out.end(), fresh.begin(), fresh.end());
        for (std::size_t k = i2; k < c.size(); ++k) out.push_back(k == i2 ? StretchAsLine(c[k]) : c[k]);
        return out;
    }
    // The outer stretch: the contour starts with the new points (or with
    // P1 when there are none), runs over the kept records P1 .. P2 and is
    // closed again at its new start.
    TVectorRecord first;
    if (!fresh.empty()) {
        first = fresh.front();
        StretchPutStart(out, fresh.front(), startValue, threeD);
        out.insert(out.end(), fresh.begin() + 1, fresh.end());
        for (std::size_t k = i1; k <= i2; ++k) out.push_back(k == i1 ? StretchAsLine(c[k]) : c[k]);
    } else {
        first = c[i1];
        StretchPutStart(out, c[i1], startValue, threeD);
        for (std::size_t k = i1 + 1; k <= i2; ++k) out.push_back(c[k]);
    }
    if (first.kind == 12) out.push_back(first);
    else out.push_back(MakeRecord(10, first.x, first.y, 0.0f));
    return out;
}

TStretchCircle CircleThroughThree(f64 sx, f64 sy, f64 mx, f64 my, f64 ex, f64 ey) {
    TStretchCircle c;
    const f64 ax = mx - sx, ay = my - sy, bx = ex - sx, by = ey - sy;
    const f64 cross = ax * by - ay * bx;
    const f64 la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la < kStretchSame || lb < kStretchSame || StretchDist(mx, my, ex, ey) < kStretchSame) return c;
    if (std::fabs(cross) <= 1e-9 * la * lb) return c;
    // The crossing of the perpendicular bisectors of S-M and S-E, relative
    // to S.
    const f64 a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const f64 ux = (by * a2 - ay * b2) / (2 * cross);
    const f64 uy = (ax * b2 - bx * a2) / (2 * cross);
    const f64 r = std::hypot(ux, uy);
    if (!std::isfinite(r) || r > kStretchRadiusLimit) return c;
    c.cx = sx + ux;
    c.cy = sy + uy;
    c.r = r;
    f64 a = std::atan2(sy - c.cy, sx - c.cx), b = std::atan2(ey - c.cy, ex - c.cx);
    if (a < 0) a += kTwoPi;
    if (b < 0) b += kTwoPi;
    f64 w = cross > 0 ? b - a + kTwoPi : b - a - kTwoPi;
    if (w > kTwoPi) w -= kTwoPi;
    if (w < -kTwoPi) w += kTwoPi;
    c.start = a;
    c.sweep = w;
    return c;
}

TStretchRecords StretchArcPoints(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e) {
    const TStretchCircle c = CircleThroughThree(s.x, s.y, m.x, m.y, e.x, e.y);
    if (c.sweep == 0.0) return {};
    TStretchRecords out(static_cast<std::size_t>(kCurveRecordsMax));
    i32 count = 0;
    ArcToRecordsWide(out.data(), count, s.x, s.y, 0.0, c.r, c.r, c.start, c.sweep);
    // The last point is E, which the kept records give.
    out.resize(std::size_t(std::max(count - 1, 0)));
    return out;
}

TStretchRecords StretchArcPreview(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e,
                                  f64 xScale) {
    const TStretchCircle c = CircleThroughThree(s.x, s.y, m.x, m.y, e.x, e.y);
    if (c.sweep == 0.0) return {MakeRecord(10, e.x, e.y)};
    const f64 k = std::min(c.r * xScale / 10.0, 80.0);
    TStretchRecords out;
    auto at = [&](f64 angle) {
        out.push_back(MakeRecord(10, f32(c.cx + c.r * std::cos(angle)), f32(c.cy + c.r * std::sin(angle))));
    };
    const f64 steps = std::fabs(c.sweep * k);
    if (k > 0 && steps > 2) {
        const i32 inner = std::min<i32>(i32(std::lround(steps)) - 1, kStretchPointsMax);
        const f64 step = (c.sweep < 0 ? -1.0 : 1.0) / k;
        for (i32 j = 1; j <= inner; ++j) at(c.start + j * step);
    } else {
        at(c.start + c.sweep / 2);
    }
    at(c.start + c.sweep);
    return out;
}

bool StretchCurveTangents(const TStretchRecords& c, const TStretchPick& pick, TVectorRecord& cs, TVectorRecord& ce) {
    const i32 n = i32(c.size());
    const TVectorRecord& p1 = c[std::size_t(pick.i1)];
    const TVectorRecord& p2 = c[std::size_t(pick.i2)];
    f64 n1x, n1y, n2x, n2y;
    if (pick.inner) {
        n1x = c[std::size_t(pick.i1 + 1)].x;
        n1y = c[std::size_t(pick.i1 + 1)].y;
        n2x = c[std::size_t(pick.i2 - 1)].x;
        n2y = c[std::size_t(pick.i2 - 1)].y;
    } else {
        if (pick.i1 == 0) {
            n1x = 2.0 * p1.x - c[1].x;
            n1y = 2.0 * p1.y - c[1].y;
        } else {
            n1x = c[std::size_t(pick.i1 - 1)].x;
            n1y = c[std::size_t(pick.i1 - 1)].y;
        }
        if (pick.i2 == n - 1) {
            n2x = 2.0 * p2.x - c[std::size_t(n - 2)].x;
            n2y = 2.0 * p2.y - c[std::size_t(n - 2)].y;
        } else {
            n2x = c[std::size_t(pick.i2 + 1)].x;
            n2y = c[std::size_t(pick.i2 + 1)].y;
        }
    }
    if (StretchDist(p1.x, p1.y, n1x, n1y) == 0.0 || StretchDist(p2.x, p2.y, n2x, n2y) == 0.0) return false;
    const f64 d = StretchDist(p1.x, p1.y, p2.x, p2.y) / 3.0;
    const TVectorRecord c1 = StretchTowards(p1, n1x, n1y, d), c2 = StretchTowards(p2, n2x, n2y, d);
    cs = pick.inner ? c1 : c2;
    ce = pick.inner ? c2 : c1;
    return true;
}

TStretchRecords StretchCurvePoints(const TVectorRecord& s, const TVectorRecord& cs, const TVectorRecord& m,
                                   const TVectorRecord& ce, const TVectorRecord& e, bool quartic, int n) {
    n = std::clamp(n, 1, kCurveRecordsMax);
    TStretchRecords out(static_cast<std::size_t>(kCurveRecordsMax));
    i16 count = 0;
    if (quartic) QuarticBezierToRecords(s, cs, m, ce, e, n, out.data(), count);
    else QuadBezierToRecords(s, m, e, n, out.data(), count);
    out.resize(std::size_t(std::max<i16>(count, 0)));
    return out;
}

}  // namespace quor
