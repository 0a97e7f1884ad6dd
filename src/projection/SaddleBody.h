// The saddle body: two cylinder bodies crossing at right angles whose
// depths add up, cylinder A with its axis parallel to X (its section varies
// across y) and cylinder B with its axis parallel to Y. Each is a trough
// (height parameter > 0) or a raised segment (<= 0), so the body is a
// saddle, a cross of troughs, a double ridge or a mixed form.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"
#include "projection/VToolProjection.h"

namespace quor {

constexpr f32 kSaddleBodyCode = 25;
constexpr i32 kSaddleCoreBlock = 500;

struct TSaddleBody {
    f64 PA = 0, PB = 0;    // the axis of A (a y) and of B (an x)
    f64 hA = 0, hB = 0;    // height parameters
    f64 RA = 0, RB = 0;    // the effective radii R'
    // A corrected radius came out below 0 and was taken as 0.
    bool radiusCut = false;
    f64 range = 0;         // the depth range of the side-view scale
};

// The depth of one cylinder at a distance d from its axis, c = R' - h:
// a trough (h > 0) s - c where s = sqrt(R'^2 - d^2) > c, else 0; a raised
// segment R' - sqrt(R'^2 - d^2) (R' beyond the radius), at most abs(h).
f64 SaddleArcDepth(f64 h, f64 radius, f64 d);
f64 SaddleBodyDepth(const TSaddleBody& b, f64 x, f64 y);
// The constants of a run (correct: the corner radius taken off a trough's
// radius, added to a segment's) or a preview, with the depth range over
// the layout's x range xMin..xMax and y range yMin..yMax.
void PrepareSaddleBody(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                       TSaddleBody& b);
// The core's description: the depth, the mean of the two steps, body
// code 25, blocks of 500.
TBodyCore SaddleBodyCore(const TProjectionSettings& s, const TSaddleBody& b);
bool ProjectOntoSaddleBody(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TSaddleBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run);
// The picture: the first letter follows hB (E below 0), the second hA (E
// at 0 or below).
const char* SaddleBodyPicture(const TProjectionSettings& s);

}  // namespace quor
