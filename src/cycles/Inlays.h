// Inlays: two matching parts milled from one set of contours, so that one
// can be set into the other. The shoulder inlay mills a first part with
// tool A and, when asked, a second shallower part with tool B together with
// a clearing of the ring between them; the clearing inlay mills one part
// with one tool, its contour path and a clearing of the area inside. Every
// offset of an inlay is a double offset: the contours offset by a signed
// distance, the result offset back by twice the tool width on the other
// side, so that the corners of each part follow the cutter of the other.
#pragma once

#include <string>

#include "cycles/ContourMilling.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathParams.h"

namespace quor {

// Texts of the inlays.
constexpr i16 kMsgInlayTitle = 2099;
constexpr i16 kMsgClearingInlayTitle = 2952;
constexpr i16 kMsgShoulderInlayTitle = 2953;
constexpr i16 kMsgInlayFlankUnused = 22802;
constexpr i16 kMsgInlayAsCylinder = 1263;
constexpr i16 kMsgInlayTooThin = 22803;

// The colour code in which intermediate results are drawn.
constexpr i16 kInlayMarkColour = 511;

// The run an inlay works in: record 32 as the form left it and the tip
// width of the first tool (the thinning's reserved value).
struct TInlayRun {
    TCamCycleParams params{};
    f32 tipWidthA = 0;
};
extern TInlayRun InlayRun;

// The shoulder inlay after its form: both parts milled from the selection
// in VekAR1.TMP; the selection goes back into the current layer as taken.
void MillShoulderInlay(const TCamCycleParams& params, TToolRecord& toolA, TToolRecord& toolB,
                       const TMillingSource& source);
// The clearing inlay after its form, on the input PrepareCamInput left in
// VekAR1.TMP; the source contours are kept or deleted as the record says
// (kept whenever nothing was milled).
void MillClearingInlay(const TCamCycleParams& params, TToolRecord& tool, const TMillingSource& source,
                       bool hadSelection);

// One offset step: the source thinned into VekAR9.TMP, corrected at the
// side and rounding angle of the record-7 copy and built at distance d into
// the destination, with up to three attempts that loosen the correction
// (the copy's angle is lowered on the way). Errors stay in CamError.
void InlayCorrectAndBuild(const std::string& source, const std::string& dest, TPathParams& rec7, f32 d);
// The double offset of VekAR1.TMP (width b, offset c) appended to the file,
// drawn in the colour; its inner path stays in VekAR11.TMP, which is empty
// when the double offset made none. |b| <= 0.01 appends the input itself.
void InlayDoubleOffsetToFile(const std::string& file, i16 colour, f32 b, f32 c);
// The clearing of the ring between the paths collected in VekAR4.TMP with
// step x, into the layer's file.
void InlayShoulderClearing(int layer, f32 x);
// The path header around one part (only with store-with-tool 'J' and a
// tool slot of 0 or more).
void InlayBeginBlock(const std::string& file, const TToolRecord& tool, i16 slot);
void InlayEndBlock(const std::string& file, i16 slot);
// The double offset of the clearing inlay: the result stays in VekAR3.TMP.
void InlayDoubleOffset(f32 b, f32 c);
// The clearing of the chosen method inside the contour path of VekAR3.TMP
// (v: the distance of that path from the input), lines and rings into
// VekAR10.TMP or, for method 2, straight into the target layer's file.
void InlayClearingStep(const TToolRecord& tool, f32 v);
// Method 3 of InlayClearingStep: contour-parallel rings inside the contour
// path, the first one ring step from it, into VekAR10.TMP.
void InlayOffsetClearing(const TToolRecord& tool, f32 v);
// The extent grown by g on every side and widened to the layout limits.
void GrowExtentToLimits(const TExtent2D& extent, TExtent2D& result, f32 g);

// The offsets of the two parts of a shoulder inlay (first part with tool
// width wa, second with wb) for the variant.
f32 ShoulderFirstOffset(u8 variant, f32 allowance, f32 shoulder, f32 wa);
f32 ShoulderSecondOffset(u8 variant, f32 allowance, f32 shoulder, f32 wa, f32 wb);

}  // namespace quor
