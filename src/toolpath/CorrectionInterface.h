// The operations through which the system corrects contours for the cutter
// radius and turns them into tool paths: the core run, the extraction at a
// tool radius, the correction distance rule, the path builders with their
// retry rules, the rest pieces and the contour-parallel passes. They work on
// 13-byte vector files in the work directory and report in CamError.
#pragma once

#include <functional>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

// Corrects the contours of a file at distance d; results in VekAR7.TMP,
// VekAR6.TMP and VekAR5.TMP. Side 1 right of the direction of travel.
void RadiusCorrectFile(const std::string& name, u8 side, f32 d, f32 roundAngle, f32 cornerLimit);

// Extracts the path at tool radius b from the last RadiusCorrectFile run
// (same side, core distance c as its d). Contours too small to hold a disc
// of radius room give no path; room < 0 means the tool radius, 0 keeps all
// (centre lines extracted at a radius larger than the shapes).
void RadiusCorrectToFile(const std::string& secondName, const std::string& outName, u8 side, f32 c, f32 b, f32 a,
                         u8 skip, i16 colour, i16 toleranceIndex, f32 room = -1.0f);

// The correction distance for a radius: the largest of 1.05 x, 0.03,
// 0.0002 of the extent's width and height, and x + 0.01.
f32 CorrectionTolerance(const TExtent2D& extent, f32 x);
f32 CorrectionToleranceOf(f32 x);

// The path at tool radius c from the last core run, chained into dest.
void BuildPathFromCorrection(const std::string& source, const std::string& dest, u8 side, f32 d, f32 c, u8 passOn,
                             i16 colour);
// Rest pieces at the second radius a into VekAR1.ECK, chained into
// VekAR12.TMP.
void BuildRestPieces(u8 side, i16 colour, i16 toleranceIndex, f32 d, f32 c, f32 a);

// The retry rule: builds at c, and while the builder reports 102 raises c
// toward d and builds again; 103 after five retries.
void RunPathRetries(f32 d, f32 c, const std::function<void(f32 c)>& build);
void BuildPathRetry(const std::string& source, const std::string& dest, u8 side, f32 d, f32 c, i16 colour,
                    u8 ignored);

// Thins, corrects and builds the path at tool radius x with up to three
// attempts. The caller's parameters are only read. cornerLimit is the
// correction's corner limit (pi: every corner on the path's side blunt).
void CorrectAndBuildPath(const std::string& source, const std::string& dest, i16 colour, f32 x, f32 thinning,
                         const TPathParams& params, f32 cornerLimit = 3.14159265f);
// The rounding angle of the next attempt (degrees).
f32 ReducedRoundingAngle(f32 degrees);

// Contour-parallel passes of step b appended to the output until no contour
// is left. Flags: bit 0 correct the input first, bit 1 force side 1 (into
// params.GL). A run that does not shrink ends after the passes the extent
// allows, with CamError 103.
void OffsetUntilEmpty(const std::string& input, const std::string& output, const std::string& boundary,
                      TPathParams& params, f32 d, f32 c, f32 b, u16 flags, const TExtent2D& bounds, i16 colour);
// Passes OffsetUntilEmpty allows for a file's extent and a step.
i32 OffsetPassLimit(f64 width, f64 height, f32 step);

// The rotation test of the leftmost contour: true for counterclockwise
// (y up), for files of 3 records or fewer and when no point qualifies.
bool LeftmostContourIsCcw(const std::string& name);

}  // namespace quor
