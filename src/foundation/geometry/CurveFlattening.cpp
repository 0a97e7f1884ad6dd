#include "foundation/geometry/CurveFlattening.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/geometry/Geometry2D.h"
#include "platform/Pascal.h"

namespace quor {

i16 ArcPrecision = 26;
u8 CurveSteps = 10;
f32 ArcMinStepsPerRad = f32(12.0 / std::numbers::pi);
f32 ArcMaxStepsPerRad = 80.0f;

void SetArcStepLimits() {
    ArcMinStepsPerRad = f32(12.0 / std::numbers::pi);
    ArcMaxStepsPerRad = 80.0f;
}

void InitCurveFlattening() {
    ArcPrecision = 26;
    CurveSteps = 10;
    SetArcStepLimits();
}

namespace {

// Intermediate points come from a rotation recurrence, re-anchored on the
// exact angle every kAnchorEvery steps so the drift stays far below f32.
constexpr int kAnchorEvery = 32;

template <class Count>
void ArcCore(TVectorRecord* out, Count& count, double sx, double sy, double z, double rx, double ry,
             double startAngle, double sweep, bool fine) {
    count = 0;
    const double h = std::fabs(rx) + std::fabs(ry);
    const double l = h / ArcSizeDivisor * ArcPrecision;
    double g;
    if (l > ArcMaxStepsPerRad) {
        g = h > 500 ? double(ArcBigStepsPerRad) : double(ArcMaxStepsPerRad);
    } else {
        g = std::fmax(l, double(ArcMinStepsPerRad));
        if (fine && sweep != 0.0 && std::fabs(sweep * g) < 10.0) g = std::fabs(10.0 / sweep);
    }
    double m = sweep * g;
    if (m < 0) {
        g = -g;
        m = -m;
    }
    const double cx = sx - rx * std::cos(startAngle);
    const double cy = sy - ry * std::sin(startAngle);
    const f32 zf = f32(z);
    double lastX = sx, lastY = sy;  // the last point emitted (fine mode)
    auto emit = [&](double x, double y) {
        if (count >= kCurveRecordsMax) return;
        out[count++] = MakeRecord(10, f32(x), f32(y), zf);
        lastX = x;
        lastY = y;
    };
    if (m > 2) {
        const i64 inner = Round64(m) - 1;
        // Points past the array's end are dropped, so the loop stops there;
        // skipping crowded points (fine) gets a generous but finite bound.
        const i64 room = fine ? i64(1000000) : i64(kCurveRecordsMax);
        const i64 last = inner < room ? inner : room;
        const double step = 1.0 / g;
        const double cd = std::cos(step), sd = std::sin(step);
        double c = 0, s = 0;
        for (i64 k = 1; k <= last; ++k) {
            if ((k - 1) % kAnchorEvery == 0) {
                const double a = startAngle + double(k) * step;
                c = std::cos(a);
                s = std::sin(a);
            } else {
                const double nc = c * cd - s * sd;
                s = s * cd + c * sd;
                c = nc;
            }
            const double x = c * rx + cx, y = s * ry + cy;
            if (fine && (x - lastX) * (x - lastX) + (y - lastY) * (y - lastY) < 0.000001) continue;
            if (count >= kCurveRecordsMax) break;
            emit(x, y);
        }
    } else if (m > 1.5) {
        const double a = startAngle + sweep / 2;
        const double x = std::cos(a) * rx + cx, y = std::sin(a) * ry + cy;
        if (!(fine && std::hypot(x - lastX, y - lastY) < 0.001)) emit(x, y);
    }
    const double a = startAngle + sweep;
    emit(std::cos(a) * rx + cx, std::sin(a) * ry + cy);
}

// Bezier sampling with the Bernstein weights of degree D.
template <int D, bool ThreeD, bool KeepValue, class Count>
void BezierCore(const TVectorRecord* const* p, i64 n, TVectorRecord* out, Count& count) {
    count = 0;
    if (n <= 0) return;
    const i64 last = n < kCurveRecordsMax ? n : kCurveRecordsMax;
    double px[D + 1], py[D + 1], pz[D + 1];
    for (int i = 0; i <= D; ++i) {
        px[i] = p[i]->x;
        py[i] = p[i]->y;
        pz[i] = p[i]->value;
    }
    for (i64 k = 1; k <= last; ++k) {
        const double t = double(k) / double(n), u = 1.0 - t;
        double w[D + 1];
        if constexpr (D == 2) {
            w[0] = u * u;
            w[1] = 2 * t * u;
            w[2] = t * t;
        } else if constexpr (D == 3) {
            w[0] = u * u * u;
            w[1] = 3 * t * u * u;
            w[2] = 3 * t * t * u;
            w[3] = t * t * t;
        } else {
            w[0] = u * u * u * u;
            w[1] = 4 * t * u * u * u;
            w[2] = 6 * t * t * u * u;
            w[3] = 4 * t * t * t * u;
            w[4] = t * t * t * t;
        }
        double x = 0, y = 0, z = 0;
        for (int i = 0; i <= D; ++i) {
            x += w[i] * px[i];
            y += w[i] * py[i];
            if constexpr (ThreeD) z += w[i] * pz[i];
        }
        TVectorRecord& r = out[count++];
        r.kind = ThreeD ? 12 : 10;
        r.x = f32(x);
        r.y = f32(y);
        if constexpr (ThreeD)
            r.value = f32(z);
        else if constexpr (!KeepValue)
            r.value = 0.0f;
    }
}

TVectorRecord PlainPoint(const TVectorRecord& p) { return MakeRecord(10, p.x, p.y, 0.0f); }

}  // namespace

void ArcToRecords(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                  f32 startAngle, f32 sweep) {
    ArcCore(out, count, startX, startY, z, rx, ry, startAngle, sweep, false);
}

void ArcToRecordsB(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                   f32 startAngle, f32 sweep) {
    ArcCore(out, count, startX, startY, z, rx, ry, startAngle, sweep, false);
}

void ArcToRecordsWide(TVectorRecord* out, i32& count, double startX, double startY, double z, double rx,
                      double ry, double startAngle, double sweep) {
    ArcCore(out, count, startX, startY, z, rx, ry, startAngle, sweep, false);
}

void ArcToRecordsFine(TVectorRecord* out, i16& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                      f32 startAngle, f32 sweep) {
    ArcCore(out, count, startX, startY, z, rx, ry, startAngle, sweep, true);
}

void EllipseInBox(const TExtent2D& extent, TVectorRecord* out, i16& count) {
    const double rx = (double(extent.max.x) - extent.min.x) / 2;
    const double ry = (double(extent.max.y) - extent.min.y) / 2;
    const double my = (double(extent.min.y) + extent.max.y) / 2;
    ArcToRecords(out, count, extent.max.x, f32(my), 0.0f, f32(rx), f32(ry), 0.0f,
                 f32(2 * std::numbers::pi));
    if (count <= 0) return;
    if (count < kCurveRecordsMax) out[count++] = out[0];
    out[0].kind = 11;
}

f64 ArcStepsForTolerance(f64 r, f64 sweep, f64 tol) {
    if (!(r > tol / 2)) return 1;
    const f64 step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / r));
    if (!(step > 0)) return 1e30;
    return std::ceil(std::fabs(sweep) / step);
}

int CubicStepsForTolerance(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 tol) {
    const f64 ax = x0 - 2.0 * x1 + x2, ay = y0 - 2.0 * y1 + y2;
    const f64 bx = x1 - 2.0 * x2 + x3, by = y1 - 2.0 * y2 + y3;
    const f64 m = std::max(std::hypot(ax, ay), std::hypot(bx, by));
    if (!std::isfinite(m) || !(tol > 0)) return 1;
    // |B''| <= 6 m, and a piece of parameter length h lies within h^2 |B''| / 8.
    const f64 n = std::ceil(std::sqrt(6.0 * m / (8.0 * tol)));
    return int(std::clamp(n, 1.0, f64(kCurveRecordsMax)));
}

void QuadBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                         TVectorRecord* out, i16& count) {
    const TVectorRecord* p[] = {&p0, &p1, &p2};
    BezierCore<2, false, false>(p, n, out, count);
}

void QuadBezierToRecordsB(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                          TVectorRecord* out, i16& count) {
    QuadBezierToRecords(p0, p1, p2, n, out, count);
}

void CubicBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, int n, TVectorRecord* out, i16& count) {
    const TVectorRecord* p[] = {&p0, &p1, &p2, &p3};
    BezierCore<3, false, false>(p, n, out, count);
}

void CubicBezierToRecordsB(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                           const TVectorRecord& p3, int n, TVectorRecord* out, i16& count) {
    CubicBezierToRecords(p0, p1, p2, p3, n, out, count);
}

void CubicBezierToRecordsWide(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                              const TVectorRecord& p3, i32 n, TVectorRecord* out, i32& count) {
    const TVectorRecord* p[] = {&p0, &p1, &p2, &p3};
    BezierCore<3, false, true>(p, n, out, count);
}

void CubicBezierToQ2R(const TQ2RRecord& p0, const TQ2RRecord& p1, const TQ2RRecord& p2, i32& count,
                      TQ2RRecord* out, int n, const TQ2RRecord& p3) {
    count = 0;
    if (n <= 0) return;
    const int last = n < kCurveRecordsMax ? n : kCurveRecordsMax;
    for (int k = 1; k <= last; ++k) {
        const f32 t = f32(k) / f32(n), u = 1.0f - t;
        const f32 w0 = u * u * u, w1 = 3.0f * t * u * u, w2 = 3.0f * t * t * u, w3 = t * t * t;
        TQ2RRecord& r = out[count++];
        r.kind = 10;
        r.x = w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x;
        r.y = w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y;
    }
}

void QuarticBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                            const TVectorRecord& p3, const TVectorRecord& p4, int n, TVectorRecord* out,
                            i16& count) {
    const TVectorRecord* p[] = {&p0, &p1, &p2, &p3, &p4};
    BezierCore<4, false, false>(p, n, out, count);
}

void QuadBezierToRecords3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int n,
                           TVectorRecord* out, i16& count) {
    const TVectorRecord* p[] = {&p0, &p1, &p2};
    BezierCore<2, true, false>(p, n, out, count);
}

// B-spline -------------------------------------------------------------------

void SplineInit(TBSpline& spline, int order, int steps) {
    if (order < 1) order = 1;
    if (order > kSplineOrderMax) order = kSplineOrderMax;
    if (steps < 1) steps = 1;
    if (steps > kSplineStepsMax) steps = kSplineStepsMax;
    spline.order = i16(order);
    spline.type = 1;
    spline.outCount = 0;
    spline.pushCount = 0;
    spline.stepCount = i16(steps);
    spline.step = f32(1.0 / steps);
    std::memset(spline.points, 0, sizeof spline.points);
}

namespace {

void ShiftWindowFront(TBSpline& spline) {
    const int last = spline.order + 1;
    for (int i = 0; i < last; ++i) spline.points[i] = spline.points[i + 1];
}

}  // namespace

void SplinePushPoint(const TVectorRecord& point, TBSpline& spline) {
    const int last = spline.order + 1;
    const i16 c = spline.pushCount;
    if (c == 0) {
        spline.points[last] = point;
        ShiftWindowFront(spline);
        spline.pushCount = 1;
    } else if (c >= 1 && c <= 10) {
        ShiftWindowFront(spline);
        spline.points[last] = point;
        spline.pushCount = i16(c + 1);
        if (spline.pushCount == spline.order) spline.pushCount = 254;
    } else {
        spline.pushCount = 255;
        ShiftWindowFront(spline);
        spline.points[last] = point;
        SplineEvaluate(spline);
    }
}

int SplineKnots(int order, double t, double* knots) {
    int s = t >= 2.0 ? 2 : (t >= 1.0 ? 1 : 0);  // t = 3 belongs to the last span
    for (int i = 0; i < 2 * order; ++i) {
        const int g = s + i;  // index into 0 (k times), 1, 2, 3 (k times)
        knots[i] = g < order ? 0.0 : (g == order ? 1.0 : (g == order + 1 ? 2.0 : 3.0));
    }
    return s;
}

void SplineBasis(int order, const double* knots, double t, double* basis) {
    // Cox-de Boor on the span [knots[k-1], knots[k]], computing only the k
    // basis values that can be non-zero there.
    const int j = order - 1;
    double left[kSplineOrderMax + 1], right[kSplineOrderMax + 1];
    basis[0] = 1.0;
    for (int r = 1; r < order; ++r) {
        left[r] = t - knots[j + 1 - r];
        right[r] = knots[j + r] - t;
        double saved = 0.0;
        for (int q = 0; q < r; ++q) {
            const double den = right[q + 1] + left[r - q];
            const double temp = den != 0.0 ? basis[q] / den : 0.0;
            basis[q] = saved + right[q + 1] * temp;
            saved = left[r - q] * temp;
        }
        basis[r] = saved;
    }
}

TVectorRecord SplinePoint(const TBSpline& spline, double t) {
    const int k = spline.order;
    double knots[2 * kSplineOrderMax], basis[kSplineOrderMax];
    const int s = SplineKnots(k, t, knots);
    SplineBasis(k, knots, t, basis);
    const int hi = MinInt(s + k - 1, k + 1);
    double x = 0, y = 0;
    for (int i = s; i <= hi; ++i) {
        x += basis[i - s] * spline.points[i].x;
        y += basis[i - s] * spline.points[i].y;
    }
    return MakeRecord(10, f32(x), f32(y), 0.0f);
}

void SplineEvaluate(TBSpline& spline) {
    const int steps = spline.stepCount < 1 ? 1 : spline.stepCount;
    int first, n;  // first parameter in steps, number of points
    switch (spline.type) {
        case 1: first = 1, n = steps; break;
        case 2: first = steps + 1, n = 2 * steps; break;
        case 3: first = 2 * steps + 1, n = steps; break;
        case 4: first = 1, n = 3 * steps; break;
        case 5: first = steps + 1, n = steps; break;
        case 6: first = 1, n = 2 * steps; break;
        default: first = 1, n = 0; break;
    }
    if (n > kSplineOutMax) n = kSplineOutMax;
    for (int i = 0; i < n; ++i) {
        double t = double(first + i) / steps;
        if (t > 3.0) t = 3.0;
        spline.out[i] = SplinePoint(spline, t);
    }
    spline.outCount = i16(n);
}

// Glyph curves -----------------------------------------------------------------

void PushGlyphPoint(TGlyphCurveBuilder& builder, const TVectorRecord& point) {
    if (builder.pointCount < 1) builder.pointCount = 1;
    if (builder.pointCount > kGlyphControlPointsMax) return;  // the list is full
    builder.points[builder.pointCount++] = PlainPoint(point);
}

namespace {

void AppendSplineOutput(TGlyphCurveBuilder& b) {
    for (int i = 0; i < b.spline.outCount && b.outCount < kCurveRecordsMax; ++i) b.out[b.outCount++] = b.spline.out[i];
}

}  // namespace

void AddCurvePoint(TGlyphCurveBuilder& builder, const TVectorRecord& current, const TVectorRecord& end) {
    TGlyphCurveBuilder& b = builder;
    const int n = b.pointCount < 1 ? 0 : b.pointCount - 1;
    const int steps = CurveSteps < 1 ? 1 : CurveSteps;
    const TVectorRecord cur = PlainPoint(current), last = PlainPoint(end);
    b.points[0] = cur;
    b.points[n + 1] = last;
    b.outCount = 0;
    if (n == 1) {
        QuadBezierToRecordsB(cur, b.points[1], last, steps, b.out, b.outCount);
    } else if (n == 2) {
        SplineInit(b.spline, 3, steps);
        const TVectorRecord first[] = {cur, b.points[1], b.points[2], last, last};
        std::memcpy(b.spline.points, first, sizeof first);
        b.spline.type = 1;
        SplineEvaluate(b.spline);
        AppendSplineOutput(b);
        const TVectorRecord second[] = {cur, cur, b.points[1], b.points[2], last};
        std::memcpy(b.spline.points, second, sizeof second);
        b.spline.type = 3;
        SplineEvaluate(b.spline);
        AppendSplineOutput(b);
    } else if (n >= 3 && n <= 8) {
        SplineInit(b.spline, n, steps);
        for (int i = 0; i < n + 2; ++i) b.spline.points[i] = b.points[i];
        b.spline.type = 4;
        SplineEvaluate(b.spline);
        AppendSplineOutput(b);
    } else {
        // No control points, or more than a curve is built for: a straight
        // line keeps the contour connected at the end point.
        b.out[0] = last;
        b.outCount = 1;
    }
    b.pointCount = 1;
}

}  // namespace quor
