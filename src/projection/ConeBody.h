// The lying cone: a trough or a raised segment along an axis parallel to X
// or to Y whose radius and height parameter change linearly from the
// layout's minimum along the axis (the first end) to its maximum (the
// second end). Its depth function, the constants a run prepares, the start
// depth of a ball cutter on the sloping crest and the sign rule of the two
// height parameters.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The body's fields in the settings record.
constexpr i32 kConeAxisPosAt = 2687;  // f32 P: y of an X axis, x of a Y axis
constexpr i32 kConeHeight1At = 2691;  // f32 h1: > 0 trough, <= 0 raised
constexpr i32 kConeHeight2At = 2695;  // f32 h2
constexpr i32 kConeRadius1At = 2699;  // f32 R1
constexpr i32 kConeRadius2At = 2703;  // f32 R2
constexpr i32 kConeAxisAt = 2707;     // byte 1: axis parallel to X, else Y
constexpr f32 kConeBodyCode = 28;
constexpr i32 kConeCoreBlock = 300;
// An axis shorter than this leaves the cone without a defined slope.
constexpr f64 kConeMinAxisLength = 0.001;

struct TConeBody {
    bool axisX = true;
    f64 P = 0;            // the axis position across
    f64 start = 0;        // the layout's minimum along the axis (t = 0)
    f64 L = 0;            // the axis length
    f64 R1 = 0, dR = 0;   // the effective radius at the first end and its change
    f64 h1 = 0, dh = 0;   // the height parameter at the first end and its change
    f64 M = 0;            // max(abs(h1), abs(h2)): the foot of a raised cone
    bool radiusCut = false;  // a corrected radius came out below 0 and is 0
};

// The constants over the layout's limits along X (xMin..xMax) and Y;
// correct: the record's corner radius taken off a trough's radii, added to
// a raised cone's. False when the axis is shorter than kConeMinAxisLength.
bool PrepareConeBody(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TConeBody& b);
// The depth at a along the axis (from the first end) and b across it.
f64 ConeTroughDepth(const TConeBody& c, f64 a, f64 b);
f64 ConeRaisedDepth(const TConeBody& c, f64 a, f64 b);
f64 ConeBodyDepth(const TConeBody& c, f64 x, f64 y);
// The start depth of the graphic source: on a raised cone the record's
// depth less the ball correction on the crest's slope; tooDeep when that
// correction exceeds the first tool value.
f32 SetConeStartDepth(const TProjectionSettings& s, const TConeBody& c, bool& tooDeep);
// A new height parameter for one end (first: h1): the other end's takes its
// sign, its absolute value kept.
void SetConeEndHeight(TProjectionSettings& s, bool first, f32 value);
// The core's description: the depth, the step across the axis (step Y for
// an X axis), body code 28, blocks of 300.
TBodyCore ConeBodyCore(const TProjectionSettings& s, const TConeBody& c);
bool ProjectOntoConeBody(const std::string& input, const std::string& output, f32 startDepth,
                         const TProjectionSettings& s, const TConeBody& c, const TBodyRunHooks& hooks,
                         TBodyRunState& run);
// ProjBKegXE/XV/YE/YV by the axis and the sign of h1.
const char* ConeBodyPicture(const TProjectionSettings& s);

}  // namespace quor
