// The computations of the probing cycles, apart from the dialog: the
// direction angle turned into the machine's axes, the limits a probing move
// must keep before anything moves, and the centres formed from touch points
// (the rectangle's edges, the special three-edge rectangle, the circle from
// three points).
//
// Only real touches count: a direction or point is probed after a contact
// of the controller or a confirmed jog. A failed attempt clears its flag and
// the centre it feeds, so a start value, an old touch or 0 never becomes a
// centre.
#pragma once

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// A result not measured yet; a result counts when it is greater.
constexpr f32 NotMeasured = -9999.999f;
inline bool IsMeasured(f32 v) { return v > NotMeasured; }

// Field limits of the probing dialogs.
constexpr f32 kProbeStartLimit = 10000.0f;  // start X, Y, Z: -10000..10000
constexpr f32 kProbeAngleLimit = 360.0f;    // point angles: -360..360
constexpr f32 kProbeTravelMax = 1000.0f;    // ProbeTravel: 0..1000
constexpr f32 kProbeTipMax = 100.0f;        // ProbeTipDiameter: 0..100
constexpr f32 kEdgeOffsetLimit = 9999.0f;   // EdgeOffsetY: -9999..9999

// The direction angle (degrees) turned by the machine's axis letters and
// brought into -180..180. recognised is false when a letter is none of
// 'X', 'Y', 'x', 'y' (that letter's turn is then left out).
struct TProbeAngle {
    f64 degrees = 0.0;
    bool recognised = true;
};
TProbeAngle TurnProbeAngle(f64 degrees, char axisLetterX, char axisLetterY);

// Whether a probing move may start: travel, angle and start position finite
// and inside the dialog's limits. A setup record read from disk may hold
// anything.
bool ProbeMoveValuesValid(f32 travel, f32 angle, f32 startX, f32 startY, f32 startZ);

enum class TProbeCycleKind : u8 { Rectangle, RectangleSpecial, CircleOutside, CircleInside };

// The directions of the rectangle cycles and their angles.
enum : i16 { kProbePlusX = 1, kProbePlusY = 2, kProbeMinusX = 3, kProbeMinusY = 4 };
f64 RectangleDirectionAngle(i16 direction);
// 4 for the rectangle, 3 for the special rectangle and the circles.
int ProbeDirectionCount(TProbeCycleKind kind);

// Why the last attempt at a direction or point gave no touch.
enum class TProbeFailure : u8 { None, LimitPassed, MachineFault, Escaped, Refused, Declined, JogCancelled, Degenerate };

// The working state of one cycle dialog.
struct TProbeCycleState {
    TProbeCycleKind kind = TProbeCycleKind::Rectangle;
    i16 ProbeDirection = 1;  // 1..4 (rectangles) or 1..3 (circles)
    u8 probed = 0;           // bit d-1: direction or point d touched
    f32 TouchPlusX = 0.0f, TouchPlusY = 0.0f, TouchMinusX = 0.0f, TouchMinusY = 0.0f;
    f32 touchX[3] = {0.0f, 0.0f, 0.0f}, touchY[3] = {0.0f, 0.0f, 0.0f};
    f32 centreX = NotMeasured, centreY = NotMeasured, radius = NotMeasured;
    TProbeFailure failure = TProbeFailure::None;  // of the last attempt
};
TProbeCycleState NewProbeCycleState(TProbeCycleKind kind);

// A touch of a rectangle direction at (x, y): X of a +X or -X touch, Y of a
// +Y or -Y touch; the centre of that axis is formed anew. The special cycle
// gives centre Y from the +Y edge and EdgeOffsetY (added for the letters
// 'X' and 'Y', subtracted for 'x' and 'y', unchanged for any other).
void RectangleTouch(TProbeCycleState& s, i16 direction, f32 x, f32 y, const TMachineSetup& setup);
// A failed attempt: the direction is unprobed and its axis' centre gone.
void RectangleTouchFailed(TProbeCycleState& s, i16 direction, TProbeFailure why);

// A touch of circle point p (1..3); with all three the centre is formed.
void CircleTouch(TProbeCycleState& s, i16 point, f32 x, f32 y, f32 tipDiameter);
// A failed attempt at point p: unprobed, centre and radius gone.
void CircleTouchFailed(TProbeCycleState& s, i16 point, TProbeFailure why);

// Centre and radius through the three touch points. Refuses points whose
// triangle is degenerate (area below 0.001 x the square of its longest
// side): centre and radius stay NotMeasured and false comes back. The
// outside radius is the distance less half the tip diameter (0 at least);
// the inside radius adds it, since the touches are the tip centre's
// positions and the wall lies further out.
bool CircleFromTouchPoints(TProbeCycleState& s, f32 tipDiameter);

}  // namespace quor
