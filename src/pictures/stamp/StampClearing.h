// Clearing of a stamp job: after the contour paths of a group (or of a
// deep-cut level) are built, the area around raised shapes (or inside
// recessed ones) is cleared by one of eight methods into WLayer10.TMP, and
// optionally merged with the finishing tool's layer. Beside it the two
// clearing engines the methods use that no other module offers: the band
// of offset passes and the clearing between contours and frame.
//
// Work files: VekAR1.TMP (the prepared contours, corrected by the caller at
// the tolerance), VekAR4.TMP and VekAR10.TMP (scratch), WLayer10.TMP
// (result), WLayer<n>.TMP of the finishing entry. Failures in CamError.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionToolRecord.h"
#include "toolpath/PathParams.h"

namespace quor {

// One tool entry of a stamp job: the correction dialog's tool row.
using TStampTool = TCorrectionToolRow;
constexpr int kStampTools = 10;

// The clearing methods, one letter each.
enum TStampClearMethod : char {
    kClearOutline = 'A',      // the contours offset by the full width
    kClearBand = 'B',         // a band of offset passes
    kClearPocket = 'C',       // contour-parallel pocket, linked
    kClearByOffsets = 'D',    // contour-parallel by offsets, linked
    kClearNone = 'K',         // the clearing layer is emptied
    kClearPasses = 'S',       // passes between contours and frame
    kClearLinesInBoundary = 'Y',
    kClearLines = 'Z',        // line clearing, linked
};
bool StampClearMethodKnown(char method);

constexpr int kStampClearingLayer = 10;
constexpr const char* kStampContours = "VekAR1.TMP";
constexpr const char* kStampBandCopy = "VekAR4.TMP";
constexpr const char* kStampClearScratch = "VekAR10.TMP";
constexpr i32 kCamErrorBandTooNarrow = 105;
constexpr i32 kCamErrorUnknownMethod = 9999;
constexpr i16 kStampBandColour = 12;

// The spacing of clearing lines for a tip width: (2 - line overlap / 50) x
// tip, so 0 % overlap leaves two tips between lines and 50 % one.
f32 StampLineSpacing(const TPathParams& settings, f32 tip);
// The step of offset clearing: (1 - offset overlap / 100) x tip.
f32 StampOffsetStep(const TPathParams& settings, f32 tip);

// How a band of width band splits into passes of at most step a: passes =
// trunc(band / a), at least 1, each band / passes wide. False when the band
// is not above 0 or a is below 0.01 (nothing to do); error 105 when the
// band is narrower than a.
struct TBandSplit {
    i32 passes = 0;
    f32 step = 0.0f;
    i32 error = 0;
};
bool SplitStampBand(f32 band, f32 a, TBandSplit& split);

// Clears the area of the prepared contours (arguments in the order the
// stamp run and the deep cut pass them). view is the view window for the
// line clearing, frame the frame file (empty for none), raised 'E' or 'V'.
void ClearStampArea(const TStampTool (&tools)[kStampTools], const TPathParams& settings, const TExtent2D& source,
                    const TExtent2D& view, const std::string& frame, char raised, char method, i16 colour,
                    f32 angle, f32 tolerance, f32 offset, f32 band, u8 finishing);

// Appends the point records (kinds 10, 11, 12) of source to target, in
// order; a missing source appends nothing, a missing target is created.
void AppendPointRecords(const std::string& source, const std::string& target);

// count passes of step from the contours of source, appended to target:
// pass i at offset + i x step on the correction side of the settings, with
// the rounding angle at byte 0 held within 10..30 degrees.
void OffsetBandPasses(const std::string& source, const std::string& target, const TPathParams& settings,
                      char raised, i16 colour, i32 count, f32 step, f32 offset, f32 tolerance);

// The area between the contours of source and the frame (the frame file,
// or the layout limits without one) cleared with contour-parallel passes of
// the width, appended to target.
void ClearWithPasses(const std::string& source, const std::string& target, const std::string& frame, i16 colour,
                     f32 width);

}  // namespace quor
