// The ellipse body: a trough or dome with an elliptic outline, a spherical
// bowl or cap whose section across y is a circle of radius RY and whose
// section across x is the same shape stretched to the radius RX (with
// RX = RY a sphere cap or bowl).
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i32 kEllipseCentreYAt = 2667, kEllipseCentreXAt = 2671, kEllipseHeightAt = 2675, kEllipseRadiusXAt = 2679,
              kEllipseRadiusYAt = 2683;
constexpr f32 kEllipseBodyCode = 26;
constexpr i32 kEllipseCoreBlock = 300;
constexpr f32 kEllipseRadiusMax = 9999.999f;

struct TEllipseBody {
    f64 xc = 0, yc = 0, h = 0;
    f64 RX = 0, RY = 0;  // the effective radii
    f64 k = 1;           // RY' / RX'
    f64 RY2 = 0, c = 0;  // RY'^2 and RY' - h
    f64 limit = 0;       // abs(h)
    bool radiusCut = false;  // a corrected radius below 0: both taken as 0
};

// The body is defined when both radii are finite numbers above 0 (a fresh
// record has RX 0, which would divide by 0).
bool EllipseBodyDefined(const TProjectionSettings& s);
// The constants (correct: the corner radius taken off a trough's radii,
// added to a dome's); k from the current radii. False when the body is
// not defined.
bool PrepareEllipseBody(const TProjectionSettings& s, bool correct, TEllipseBody& b);
f64 EllipseTroughDepth(const TEllipseBody& b, f64 q);
f64 EllipseRaisedDepth(const TEllipseBody& b, f64 q);
f64 EllipseBodyDepth(const TEllipseBody& b, f64 x, f64 y);
// The half axes of the outline (of the trough, or the dome's foot): m RX/RY
// along x and m along y, m = sqrt(RY^2 - (RY - abs(h))^2).
f64 EllipseOutlineHalfY(f64 ry, f64 h);
TBodyCore EllipseBodyCore(const TProjectionSettings& s, const TEllipseBody& b);
bool ProjectOntoEllipseBody(const std::string& input, const std::string& output, f32 startDepth,
                            const TProjectionSettings& s, const TEllipseBody& b, const TBodyRunHooks& hooks,
                            TBodyRunState& run);
const char* EllipseBodyPicture(const TProjectionSettings& s);

// The limits of the four steppers (0 h, 1 RX, 2 RY, 3 both radii, whose
// value is RX) for the current values.
void EllipseStepperLimits(int kind, f32 rx, f32 ry, f32 h, f32& minimum, f32& maximum);
// The value of a stepper taken: kind 3 moves both radii by the change.
void ApplyEllipseStepper(int kind, f32 value, f32& rx, f32& ry, f32& h);

}  // namespace quor
