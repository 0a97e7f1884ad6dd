/*
 * Keeps the working state of a probing cycle consistent and forms centres from its touch
 * positions. A touch stores its coordinate, sets its bit in probed and clears the last failure; a
 * failed attempt takes the bit back together with the centre that depended on it. A rectangle axis
 * is worked out anew after each touch, whereas the circle waits until all three bits are set and
 * is then solved from the stored points. Results pass only through the state, where NotMeasured
 * stands for no result. The angle and limit checks are independent of that state and serve the
 * move that comes before a touch.
 */
#include "machine/ProbeCycles.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

// Both limits belong to the range; NaN and infinities are refused.
bool ProbeValueWithin(f32 v, f32 low, f32 high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

// The X letter's turn comes first and the Y letter's works on its result; the order matters
// because 'x' and 'y' can mirror the angle. With 'Y' and 'X' 90 becomes 0 and then 90 again; with
// 'x' and 'y' it becomes -270, then 270, and leaves as -90.
TProbeAngle TurnProbeAngle(f64 degrees, char axisLetterX, char axisLetterY) {
    TProbeAngle r;
    f64 a = degrees;
    switch (axisLetterX) {
    case 'X': break;
    case 'Y': a -= 90.0; break;
    case 'x': a = -180.0 - a; break;
    case 'y': a += 90.0; break;
    default: r.recognised = false; break;
    }
    switch (axisLetterY) {
    case 'X': a += 90.0; break;
    case 'Y': break;
    case 'x': a -= 90.0; break;
    case 'y': a = -a; break;
    default: r.recognised = false; break;
    }
    // A value that is not finite skips the reduction and is returned as it is. 180 and -180 both
    // stay, since only values beyond them are moved.
    if (std::isfinite(a)) {
        // The same as subtracting or adding 360 while outside -180..180, in
        // a bounded number of steps for any value.
        a = std::fmod(a, 360.0);
        while (a > 180.0) a -= 360.0;
        while (a < -180.0) a += 360.0;
    }
    r.degrees = a;
    return r;
}

// Travel has no negative half, so 0 passes and -1 does not; the sense of a move lies in its angle.
bool ProbeMoveValuesValid(f32 travel, f32 angle, f32 startX, f32 startY, f32 startZ) {
    return ProbeValueWithin(travel, 0.0f, kProbeTravelMax) && ProbeValueWithin(angle, -kProbeAngleLimit, kProbeAngleLimit) &&
           ProbeValueWithin(startX, -kProbeStartLimit, kProbeStartLimit) &&
           ProbeValueWithin(startY, -kProbeStartLimit, kProbeStartLimit) &&
           ProbeValueWithin(startZ, -kProbeStartLimit, kProbeStartLimit);
}

// Any number outside the four directions also answers 0, the same as +X, so the caller has to
// check the direction itself.
f64 RectangleDirectionAngle(i16 direction) {
    switch (direction) {
    case kProbePlusY: return 90.0;
    case kProbeMinusX: return 180.0;
    case kProbeMinusY: return 270.0;
    default: return 0.0;
    }
}

int ProbeDirectionCount(TProbeCycleKind kind) { return kind == TProbeCycleKind::Rectangle ? 4 : 3; }

TProbeCycleState NewProbeCycleState(TProbeCycleKind kind) {
    TProbeCycleState s;
    s.kind = kind;
    return s;
}

namespace {

// Directions and points count from 1, so 3 gives the bit value 4. A 0 would shift by -1, which is
// why the callers test the range first.
u8 ProbeBit(i16 d) { return u8(1u << (d - 1)); }

// The centre of the axis of a direction from the flags and touch values.
void RectangleCentreOfAxis(TProbeCycleState& s, i16 direction, const TMachineSetup& setup) {
    const bool xAxis = direction == kProbePlusX || direction == kProbeMinusX;
    if (xAxis) {
        // The mean needs both opposite edges. Touches at 10 and 50 give 30, and a tip radius that
        // shifts the two in opposite senses cancels out.
        const u8 both = ProbeBit(kProbePlusX) | ProbeBit(kProbeMinusX);
        s.centreX = (s.probed & both) == both ? (s.TouchPlusX + s.TouchMinusX) / 2.0f : NotMeasured;
        return;
    }
    // Without a -Y edge there is no opposite touch to average, so the centre is the +Y edge moved
    // by the entered offset: an edge at 40 with offset 5 gives 45 for 'Y' and 35 for 'y'.
    if (s.kind == TProbeCycleKind::RectangleSpecial) {
        if (direction != kProbePlusY) return;
        if (!(s.probed & ProbeBit(kProbePlusY))) {
            s.centreY = NotMeasured;
            return;
        }
        switch (setup.AxisLetterY) {
        case 'X': case 'Y': s.centreY = s.TouchPlusY + setup.EdgeOffsetY; break;
        case 'x': case 'y': s.centreY = s.TouchPlusY - setup.EdgeOffsetY; break;
        default: break;  // any other letter leaves centre Y as it was
        }
        return;
    }
    const u8 both = ProbeBit(kProbePlusY) | ProbeBit(kProbeMinusY);
    s.centreY = (s.probed & both) == both ? (s.TouchPlusY + s.TouchMinusY) / 2.0f : NotMeasured;
}

}  // namespace

// The coordinate and the bit must be set before the centre is formed, because
// RectangleCentreOfAxis reads both. The range test also keeps direction 4 out of the special
// cycle, so the default branch is reached by -Y of the full rectangle only.
void RectangleTouch(TProbeCycleState& s, i16 direction, f32 x, f32 y, const TMachineSetup& setup) {
    if (direction < 1 || direction > ProbeDirectionCount(s.kind)) return;
    switch (direction) {
    case kProbePlusX: s.TouchPlusX = x; break;
    case kProbePlusY: s.TouchPlusY = y; break;
    case kProbeMinusX: s.TouchMinusX = x; break;
    default: s.TouchMinusY = y; break;
    }
    s.probed = u8(s.probed | ProbeBit(direction));
    s.failure = TProbeFailure::None;
    RectangleCentreOfAxis(s, direction, setup);
}

// The old coordinate stays in its field, but without its bit it no longer enters a centre. The
// opposite edge keeps its touch, so probing just this direction again brings the centre back.
void RectangleTouchFailed(TProbeCycleState& s, i16 direction, TProbeFailure why) {
    if (direction < 1 || direction > ProbeDirectionCount(s.kind)) return;
    s.probed = u8(s.probed & ~ProbeBit(direction));
    s.failure = why;
    if (direction == kProbePlusX || direction == kProbeMinusX) s.centreX = NotMeasured;
    else s.centreY = NotMeasured;
}

void CircleTouch(TProbeCycleState& s, i16 point, f32 x, f32 y, f32 tipDiameter) {
    if (point < 1 || point > 3) return;
    s.touchX[point - 1] = x;
    s.touchY[point - 1] = y;
    s.probed = u8(s.probed | ProbeBit(point));
    // Cleared before the solve, which may set Degenerate itself. Touching a point again while all
    // bits are set replaces it and solves at once.
    s.failure = TProbeFailure::None;
    if ((s.probed & 7) == 7) CircleFromTouchPoints(s, tipDiameter);
}

void CircleTouchFailed(TProbeCycleState& s, i16 point, TProbeFailure why) {
    if (point < 1 || point > 3) return;
    s.probed = u8(s.probed & ~ProbeBit(point));
    s.failure = why;
    // Every point feeds the whole circle, so losing one takes centre and radius together.
    s.centreX = s.centreY = s.radius = NotMeasured;
}

bool CircleFromTouchPoints(TProbeCycleState& s, f32 tipDiameter) {
    // Cleared first, so that each early return leaves no result of an earlier solve.
    s.centreX = s.centreY = s.radius = NotMeasured;
    const f64 x1 = s.touchX[0], y1 = s.touchY[0], x2 = s.touchX[1], y2 = s.touchY[1], x3 = s.touchX[2],
              y3 = s.touchY[2];
    // Twice the signed area of the triangle; the sign only tells the order of the points and is
    // dropped below.
    const f64 cross = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
    const f64 longest = std::max({std::hypot(x2 - x1, y2 - y1), std::hypot(x3 - x2, y3 - y2),
                                  std::hypot(x1 - x3, y1 - y3)});
    const f64 area = std::fabs(cross) / 2.0;
    // The limit grows with the size of the triangle. With (0,0), (10,0) and (5,0.01) the area 0.05
    // is below 0.1 and is refused; with (5,1) it is 5 and passes. Three equal points fail on the
    // longest side of 0.
    if (!std::isfinite(area) || !(longest > 0.0) || area < 0.001 * longest * longest) {
        s.failure = TProbeFailure::Degenerate;
        return false;
    }
    TVectorRecord centre{};
    CircleThrough3(MakeRecord(0, s.touchX[0], s.touchY[0], 0.0f), MakeRecord(0, s.touchX[1], s.touchY[1], 0.0f),
                   MakeRecord(0, s.touchX[2], s.touchY[2], 0.0f), centre);
    // The record starts as zeros, so it holds kind 10 only if CircleThrough3 has put it there.
    if (centre.kind != 10) {
        s.failure = TProbeFailure::Degenerate;
        return false;
    }
    s.centreX = centre.x;
    s.centreY = centre.y;
    const f64 distance = std::hypot(x1 - f64(centre.x), y1 - f64(centre.y));
    const f64 tip = std::isfinite(tipDiameter) ? f64(tipDiameter) : 0.0;
    // At a distance of 25 and a tip of 4 the inside radius is 27 and the outside radius 23.
    const f64 r = s.kind == TProbeCycleKind::CircleInside ? distance + tip / 2.0 : distance - tip / 2.0;
    // No radius an f32 cannot hold, and no centre the NotMeasured mark
    // would hide.
    if (!(r < 1e30) || !IsMeasured(centre.x) || !IsMeasured(centre.y)) {
        s.centreX = s.centreY = NotMeasured;
        s.failure = TProbeFailure::Degenerate;
        return false;
    }
    s.radius = f32(std::max(r, 0.0));
    return true;
}

}  // namespace quor
