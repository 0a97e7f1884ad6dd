// Outlines and cleared outlines of whole contour files for the commands
// that turn drawings into engraving strokes (the font conversion by tool
// among them): each entry runs the correction core, the pocket passes and
// the crossing checks of this subsystem in a fixed order. Errors stay
// pending in CamError. Work files besides those of the correction and the
// pocket passes: VekAR4.TMP (scratch), VekAR11.TMP (the outline of the
// clearing entries).
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/PathParams.h"
#include "toolpath/PointCleanup.h"

namespace quor {

// Smallest distance OffsetOutline works at.
constexpr f32 kOffsetOutlineMin = 0.001f;
// Smallest outline distance of the clearing entries, and the pass width
// from which they clear the inside.
constexpr f32 kOutlineClearMin = 0.01f;
// CamError of an outline that keeps crossing itself.
constexpr i32 kOutlineCrossesItself = 2;
// The tolerance the crossing check optimises at.
constexpr f32 kCrossingOptimiseTolerance = 0.00127f;

// Offsets the contours of VekAR1.TMP by the distance on the side (1 right
// of the direction of travel) through the correction core, thinned first
// by the thinning choice of the path settings, and replaces VekAR1.TMP by
// the result. cornerValue is the correction's corner limit (pi: every
// corner on the path's side blunt). Nothing happens below 0.001; on an
// error VekAR1.TMP stays as it was.
void OffsetOutline(u8 side, f32 distance, f32 cornerValue);

// Optimises the file forward and reversed (tolerance 0.00127, specks below
// the width go) and tells whether it still crosses itself.
bool CrossingsAfterOptimising(const std::string& file, f32 width);

// The contours offset by the distance into VekAR11.TMP (nothing below
// 0.01; CamError 2 when they cross even after optimising), appended to the
// output, then, for a pass width above 0.01, the inside cleared with
// contour-parallel passes of that width until nothing is left.
void OutlineAndClearParallel(const std::string& contours, const std::string& output, const TPathParams& params,
                             f32 cornerValue, f32 passWidth, f32 distance);
// The same with the rings of the stepwise offset loop: step 1.1 x the pass
// width, the rounding angle of the settings kept within 10-30 degrees.
void OutlineAndClearStepwise(const std::string& contours, const std::string& output, const TPathParams& params,
                             f32 cornerValue, f32 passWidth, f32 distance);

}  // namespace quor
