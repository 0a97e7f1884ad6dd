/*
 * Works out the depth of an elliptic trough or dome at any point, by squeezing x so that the
 * ellipse becomes a circle of radius RY and then using the sphere formula. PrepareEllipseBody
 * turns the settings into constants and must succeed before the depth functions are used. The sign
 * of the height picks the trough or the dome branch, and the resulting core passes the depth
 * function to the common projection.
 */
#include "projection/EllipseBody.h"

#include <algorithm>
#include <cmath>

namespace quor {

bool EllipseBodyDefined(const TProjectionSettings& s) {
    const f32 rx = ProjectionFieldF32(s, kEllipseRadiusXAt), ry = ProjectionFieldF32(s, kEllipseRadiusYAt);
    const f32 h = ProjectionFieldF32(s, kEllipseHeightAt);
    const f32 xc = ProjectionFieldF32(s, kEllipseCentreXAt), yc = ProjectionFieldF32(s, kEllipseCentreYAt);
    return std::isfinite(rx) && std::isfinite(ry) && rx > 0 && ry > 0 && rx <= kEllipseRadiusMax &&
           ry <= kEllipseRadiusMax && std::isfinite(h) && std::isfinite(xc) && std::isfinite(yc);
}

bool PrepareEllipseBody(const TProjectionSettings& s, bool correct, TEllipseBody& b) {
    b = TEllipseBody{};
    if (!EllipseBodyDefined(s)) return false;
    b.xc = ProjectionFieldF32(s, kEllipseCentreXAt);
    b.yc = ProjectionFieldF32(s, kEllipseCentreYAt);
    b.h = ProjectionFieldF32(s, kEllipseHeightAt);
    b.RX = ProjectionFieldF32(s, kEllipseRadiusXAt);
    b.RY = ProjectionFieldF32(s, kEllipseRadiusYAt);
    b.limit = std::fabs(b.h);
    b.k = b.RY / b.RX;
    // The sign follows the body: with a corner radius of 3, a trough radius of 50 becomes 47 and a
    // dome radius 53.
    if (correct) {
        const f64 r = s.cornerRadius;
        b.RX += b.h > 0 ? -r : r;
        b.RY += b.h > 0 ? -r : r;
        // The negated tests also catch NaN. Setting k to 1 avoids 0 / 0, and an RX of exactly 0
        // keeps the earlier k for the same reason.
        if (!(b.RX >= 0) || !(b.RY >= 0)) {
            b.RX = b.RY = 0;
            b.k = 1;
            b.radiusCut = true;
        } else if (b.RX > 0) {
            b.k = b.RY / b.RX;
        }
    }
    b.RY2 = b.RY * b.RY;
    b.c = b.RY - b.h;
    return true;
}

// q is the squared distance from the centre after the squeeze. With RY 50 and h 10, c is 40: q 0
// gives 50 - 40 = 10, and q 900 gives 40 - 40 = 0, the rim.
f64 EllipseTroughDepth(const TEllipseBody& b, f64 q) {
    if (q >= b.RY2) return 0.0;
    const f64 s = std::sqrt(b.RY2 - q);
    return s > b.c ? s - b.c : 0.0;
}

// Depth grows from 0 at the top and stops at abs(h), the level of the ground around the dome. With
// RY 50 and h -10 that is reached at q 900.
f64 EllipseRaisedDepth(const TEllipseBody& b, f64 q) {
    const f64 z = q < b.RY2 ? b.RY - std::sqrt(b.RY2 - q) : b.RY;
    return std::min(z, b.limit);
}

f64 EllipseBodyDepth(const TEllipseBody& b, f64 x, f64 y) {
    // With RX 100 and RY 50, k is 0.5, so a point 100 from the centre along x counts as 50.
    const f64 dx = (x - b.xc) * b.k, dy = y - b.yc;
    const f64 q = dx * dx + dy * dy;
    return b.h > 0 ? EllipseTroughDepth(b, q) : EllipseRaisedDepth(b, q);
}

f64 EllipseOutlineHalfY(f64 ry, f64 h) {
    const f64 a = ry - std::fabs(h);
    // The max keeps the root real when abs(h) is more than twice the radius.
    return std::sqrt(std::max(ry * ry - a * a, 0.0));
}

TBodyCore EllipseBodyCore(const TProjectionSettings& s, const TEllipseBody& b) {
    TBodyCore core;
    // The body is captured by value, so the core doesn't depend on the caller's copy.
    core.depth = [b](f64 x, f64 y) { return EllipseBodyDepth(b, x, y); };
    core.step = (s.stepX + s.stepY) / 2;
    core.bodyCode = kEllipseBodyCode;
    core.block = kEllipseCoreBlock;
    return core;
}

bool ProjectOntoEllipseBody(const std::string& input, const std::string& output, f32 startDepth,
                            const TProjectionSettings& s, const TEllipseBody& b, const TBodyRunHooks& hooks,
                            TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, EllipseBodyCore(s, b), hooks, run);
}

const char* EllipseBodyPicture(const TProjectionSettings& s) {
    return ProjectionFieldF32(s, kEllipseHeightAt) < 0 ? "ProjBEllipE" : "ProjBEllipV";
}

void EllipseStepperLimits(int kind, f32 rx, f32 ry, f32 h, f32& minimum, f32& maximum) {
    const f32 a = std::fabs(h);
    maximum = kEllipseRadiusMax;
    switch (kind) {
    case 0:
        minimum = 0.01f - ry;
        maximum = ry - 0.01f;
        return;
    case 3:
        // Both radii move together, so the smaller one sets the limit: RX 80, RY 50 and h 10 give
        // 40.01, where RY has come down to 10.01.
        minimum = a + 0.01f + (ry < rx ? rx - ry : 0.0f);
        return;
    default: minimum = a + 0.01f; return;
    }
}

void ApplyEllipseStepper(int kind, f32 value, f32& rx, f32& ry, f32& h) {
    switch (kind) {
    case 0: h = value; return;
    case 1: rx = value; return;
    case 2: ry = value; return;
    default: {
        // Taken before rx is overwritten: RX 80 set to 85 moves RY from 50 to 55.
        const f32 d = value - rx;
        rx = value;
        ry += d;
        return;
    }
    }
}

}  // namespace quor
