/*
 * Turns a stream of moves into straight and arc commands, point by point. VhfCollectPoint appends
 * each feed point at the current depth to c.points and tests the grown run; once the test fails,
 * the points before the newest leave through c.sink and the last two become the next run.
 * points[0] has already been sent when a run starts, so emission begins at points[1]. A run left
 * with three or more points has passed its last arc test, and fittedMiddle belongs to exactly
 * those points. VhfResetCollector comes first, and VhfForceOut must follow the last move, or the
 * pending run stays unsent.
 */
#include "machine/MachineArcFitting.h"

#include <algorithm>
#include <cmath>

#include "drawing/ArcFitting.h"
#include "foundation/base/MathConstants.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

TVectorRecord ArcFitPoint(u8 kind, f64 x, f64 y, f32 depth) {
    TVectorRecord r{};
    r.kind = kind;
    r.x = f32(x);
    r.y = f32(y);
    r.value = depth;
    return r;
}

// The circle through three points, or (collinear points) the line through
// the first and the last: the distance of a point from it.
struct TArcFitCircle {
    bool circle = false;
    f64 cx = 0, cy = 0, r = 0;
    f64 ax = 0, ay = 0, ux = 0, uy = 0, len = 0;  // the line: a point and the unit direction
};

TArcFitCircle ArcFitCircleOf(const TVectorRecord& a, const TVectorRecord& m, const TVectorRecord& e) {
    TArcFitCircle c;
    TVectorRecord centre{};
    CircleThrough3(a, m, e, centre);
    // Only a kind-10 result with a finite radius counts as a circle; everything else falls through
    // to the line.
    if (centre.kind == 10 && std::isfinite(centre.value)) {
        c.circle = true;
        c.cx = centre.x;
        c.cy = centre.y;
        c.r = centre.value;
        return c;
    }
    // Collinear: the limit of a circle of infinite radius is the line.
    c.ax = a.x;
    c.ay = a.y;
    const f64 dx = f64(e.x) - a.x, dy = f64(e.y) - a.y;
    // When first and last coincide, len and the direction stay 0, and ArcFitDeviation measures
    // from the point a instead.
    c.len = std::hypot(dx, dy);
    if (c.len > 0) {
        c.ux = dx / c.len;
        c.uy = dy / c.len;
    }
    return c;
}

f64 ArcFitDeviation(const TArcFitCircle& c, f64 x, f64 y) {
    if (c.circle) return std::fabs(std::hypot(x - c.cx, y - c.cy) - c.r);
    // With a zero direction the cross product below would be 0 for every point, and any run would
    // seem to fit.
    if (c.len == 0) return std::hypot(x - c.ax, y - c.ay);
    // Cross product with the unit direction, the distance from the endless line: from (0,0) along
    // (1,0), the point (5,2) gives |5*0 - 2*1| = 2.
    return std::fabs((x - c.ax) * c.uy - (y - c.ay) * c.ux);
}

void ArcFitStraight(TArcCollector& c, u8 kind, const TVectorRecord& p) {
    if (c.sink.straight) c.sink.straight(kind, p.x, p.y, p.value);
}

// Keeps the points from index first on as the new run.
void ArcFitKeepFrom(TArcCollector& c, int first) {
    // The target lies before the source, so a forward std::copy is right for the overlapping
    // ranges. The chord of the old run means nothing for the new one, hence lastChord 0; runHeight
    // stays, as the depth has not changed.
    const int n = c.runLength;
    std::copy(c.points.begin() + first, c.points.begin() + n, c.points.begin());
    c.runLength = u16(n - first);
    c.lastChord = 0;
}

}  // namespace

void VhfResetCollector(TArcCollector& c, TArcPolicy policy, f32 tolerance) {
    // The driver's routines are taken out first, since the assignment of a fresh collector would
    // drop them.
    TArcSink sink = std::move(c.sink);
    c = TArcCollector{};
    c.sink = std::move(sink);
    c.policy = policy;
    // With tolerance 0 no run fits, because the deviation tests are strict and even a deviation of
    // 0 fails.
    c.tolerance = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0.0f;
}

TVectorRecord VhfRunMiddlePoint(const TVectorRecord* pts, int n) {
    const TVectorRecord& a = pts[0];
    const TVectorRecord& e = pts[n - 1];
    const f64 ux = f64(e.x) - a.x, uy = f64(e.y) - a.y;
    if (ux != 0 || uy != 0) {
        const f64 mx = (f64(a.x) + e.x) / 2, my = (f64(a.y) + e.y) / 2;
        for (int i = 0; i + 1 < n; ++i) {
            const f64 sx = f64(pts[i + 1].x) - pts[i].x, sy = f64(pts[i + 1].y) - pts[i].y;
            // Solves (p[i] + t*s - m) * u = 0 for t. For (0,0), (4,3), (10,0) the chord middle is
            // (5,0): the first segment gives t = 50/40, outside it, the second t = 10/60 and so
            // the point (5, 2.5). A zero den is a segment square to the chord or without length.
            const f64 den = sx * ux + sy * uy;
            if (den == 0) continue;
            const f64 t = ((mx - pts[i].x) * ux + (my - pts[i].y) * uy) / den;
            if (t >= 0 && t <= 1) return ArcFitPoint(12, pts[i].x + t * sx, pts[i].y + t * sy, pts[i].value);
        }
    }
    return pts[n / 2];
}

bool VhfArcDeviationTest(TArcCollector& c, const TVectorRecord& middle) {
    const int n = c.runLength;
    const TVectorRecord* p = c.points.data();
    const TArcFitCircle circle = ArcFitCircleOf(p[0], middle, p[n - 1]);
    const f64 tol = c.tolerance;
    f64 largest = 0;
    bool fits = true;
    // With three points only the segment midpoints are tested. The first point needs no test, as
    // the circle or line is laid through it.
    if (n >= 4) {
        for (int i = 1; i < n; ++i) {
            const f64 d = ArcFitDeviation(circle, p[i].x, p[i].y);
            largest = std::max(largest, d);
            // Written as a negation so that a NaN deviation fails too.
            if (!(d < tol)) fits = false;
        }
    }
    // A line has no radius, so 1e9 stands for it here. The divisor only eases the comparison;
    // largestDeviation keeps the undivided distance.
    const f64 factor = c.policy == TArcPolicy::Vhf ? ArcDeviationDivisor(circle.circle ? circle.r : 1e9) : 1.0;
    for (int i = 0; i + 1 < n; ++i) {
        // The middle of a segment between two points of a circle lies inside it: at radius 10 and
        // segment length 2 by 10 - sqrt(99), about 0.05.
        const f64 d = ArcFitDeviation(circle, (f64(p[i].x) + p[i + 1].x) / 2, (f64(p[i].y) + p[i + 1].y) / 2);
        largest = std::max(largest, d);
        if (!(d / factor < tol)) fits = false;
    }
    c.largestDeviation = f32(largest);
    c.lastTest = fits;
    return fits;
}

bool KuhlRefineMiddlePoint(TArcCollector& c) {
    bool fits = VhfArcDeviationTest(c, c.middle);
    f32 largest = c.largestDeviation;
    for (int k = 0; k < 2; ++k) {
        const int n = c.runLength;
        const TArcFitCircle circle = ArcFitCircleOf(c.points[0], c.middle, c.points[n - 1]);
        // A line has no centre to move towards, and a radius of 0 would divide by zero below.
        if (!circle.circle || !(circle.r > 0)) break;
        const TVectorRecord before = c.middle;
        // The middle point lies about one radius from the centre, so the step is about 0.6 of the
        // tolerance: tolerance 0.01 and radius 5 give f = 0.0012 and a step of 0.006.
        const f64 f = 0.6 * c.tolerance / circle.r;
        c.middle.x = f32(c.middle.x + (circle.cx - c.middle.x) * f);
        c.middle.y = f32(c.middle.y + (circle.cy - c.middle.y) * f);
        const bool moved = VhfArcDeviationTest(c, c.middle);
        if (c.largestDeviation > largest) {
            // Worse: the middle point from before the move stays, with its result.
            c.middle = before;
            c.largestDeviation = largest;
            c.lastTest = fits;
            break;
        }
        fits = moved;
        largest = c.largestDeviation;
    }
    return fits;
}

bool VhfArcTest(TArcCollector& c) {
    const int n = c.runLength;
    // Needs at least two points. On a circle this chord grows up to a half turn and then shrinks,
    // so a run ends soon after passing 180 degrees.
    const f32 d = RecordDistance(c.points[0], c.points[n - 2]);
    bool fits = false;
    if (!(d < c.lastChord)) {
        c.middle = VhfRunMiddlePoint(c.points.data(), n);
        fits = c.policy == TArcPolicy::Kuhlmann ? KuhlRefineMiddlePoint(c) : VhfArcDeviationTest(c, c.middle);
    }
    c.lastChord = d;
    c.runFits = fits;
    // Kept apart from middle because a run is emitted after a longer one has failed, when middle
    // may already belong to the failed points.
    if (fits) c.fittedMiddle = c.middle;
    return fits;
}

TArcParams VhfArcParameters(const TVectorRecord& first, const TVectorRecord& middle, const TVectorRecord& last) {
    TArcParams a;
    TVectorRecord centre{};
    CircleThrough3(first, middle, last, centre);
    if (centre.kind != 10 || !std::isfinite(centre.value)) {
        a.collinear = true;
        // This radius is below the 10000 limit of VhfEmitRun, so the collinear flag is what makes
        // such a run straight.
        a.radius = kArcCollinearRadius;
        a.fullRadius = kArcCollinearRadius;
        a.centreX = first.x;
        a.centreY = first.y;
        return a;
    }
    const f64 r = centre.value;
    a.fullRadius = r;
    a.radius = f32(std::min<f64>(r, kArcRadiusCap));
    a.centreX = centre.x;
    a.centreY = centre.y;
    f32 start = 0, end = 0;
    CircleAngle(start, first.x, first.y, centre.x, r, centre.y);
    CircleAngle(end, last.x, last.y, centre.x, r, centre.y);
    // Positive when first, middle, last turn counter-clockwise.
    const f64 cross = (f64(middle.x) - first.x) * (f64(last.y) - first.y) -
                      (f64(middle.y) - first.y) * (f64(last.x) - first.x);
    f64 sweep;
    if (cross > 0) {
        a.sense = 1;
        // Adding a full turn and taking it off again when too much gives the sweep its sign: from
        // 350 to 10 degrees -340 + 360 = 20, from 10 to 100 degrees 450 - 360 = 90.
        sweep = f64(end) - start + kTwoPi;
    } else {
        a.sense = 0;
        sweep = f64(end) - start - kTwoPi;
    }
    if (sweep > kTwoPi)
        sweep -= kTwoPi;
    else if (sweep < -kTwoPi)
        sweep += kTwoPi;
    a.startAngle = start;
    a.sweep = f32(sweep);
    return a;
}

// Leaves runLength and the points alone; the caller must then drop or shift them, or they would be
// sent again.
void VhfEmitRun(TArcCollector& c, int n) {
    const TVectorRecord* p = c.points.data();
    // The middle point of the last test that held for these points.
    const TVectorRecord middle = c.fittedMiddle;
    c.arc = VhfArcParameters(p[0], middle, p[n - 1]);
    if (!c.arc.collinear && c.arc.fullRadius < kArcMinRadius) {
        for (int i = 1; i < n; ++i) ArcFitStraight(c, 12, p[i]);
    } else if (c.arc.collinear || std::fabs(f64(c.arc.sweep)) <= kArcRadPerDegree || c.arc.fullRadius >= 10000.0) {
        // The points between are dropped. An arc 20 mm long at radius 2000 sweeps 0.01 rad, less
        // than one degree, and leaves as one straight move. The uncapped radius is compared, since
        // the capped one never reaches 10000.
        ArcFitStraight(c, 12, p[n - 1]);
    } else if (c.sink.arc) {
        c.sink.arc(c.arc, p[n - 1]);
    }
    c.lastChord = 0;
}

// A single point was sent when it arrived, so nothing is due for it. The run itself is not
// cleared; callers set runLength afterwards.
void VhfFlushRun(TArcCollector& c) {
    const int n = c.runLength;
    if (n == 2) {
        ArcFitStraight(c, 12, c.points[1]);
    } else if (n > 2) {
        VhfEmitRun(c, n);
    }
}

void VhfCollectPoint(TArcCollector& c, const TVectorRecord& point) {
    if (point.kind == 11) {
        VhfFlushRun(c);
        ArcFitStraight(c, 11, point);
        c.points[0] = point;
        c.runLength = 1;
        c.lastChord = 0;
        // No ordinary depth equals this value, so the first feed move after a rapid goes out
        // straight, as the plunge, and starts its own run.
        c.runHeight = kArcNoRunHeight;
        return;
    }
    if (point.kind != 12) {
        VhfFlushRun(c);
        c.runLength = 0;
        c.lastChord = 0;
        c.runHeight = kArcNoRunHeight;
        return;
    }
    // A new depth ends the run, since an arc is cut at one depth. The pending run must leave
    // before this point is sent.
    if (point.value != c.runHeight || c.runLength == 0) {
        VhfFlushRun(c);
        ArcFitStraight(c, 12, point);
        c.points[0] = point;
        c.runLength = 1;
        c.lastChord = 0;
        c.runHeight = point.value;
        return;
    }
    // The index stays in range because a run reaching kArcRunCapacity is cut to two points below.
    c.points[c.runLength++] = point;
    const int n = c.runLength;
    if (n < 3) return;
    const TVectorRecord* p = c.points.data();
    if (n == kArcRunCapacity) {
        // The buffer is full: the first 999 points leave as a run.
        VhfEmitRun(c, n - 1);
        ArcFitKeepFrom(c, n - 2);
        return;
    }
    // A cusp ends the run without an arc test.
    if (!IsCuspJoint(p[n - 3], p[n - 2], p[n - 1], kArcCuspLimit) && VhfArcTest(c)) return;
    if (n == 3) {
        // No arc over three points: only the first segment leaves, and the second may still begin
        // an arc.
        ArcFitStraight(c, 12, p[1]);
    } else {
        VhfEmitRun(c, n - 1);
    }
    // Must follow the emission, which still reads the points overwritten here. The last point sent
    // becomes the start of the new run.
    ArcFitKeepFrom(c, n - 2);
}

void VhfForceOut(TArcCollector& c) {
    TVectorRecord force{};
    // Any kind but 11 and 12 flushes and empties the run without sending the record itself.
    force.kind = 0;
    VhfCollectPoint(c, force);
}

}  // namespace quor
