// The edge and plane tool ("RANDFL", op -993, command 1723): the inside of
// closed contours raised to a plane of height zp, optionally with the
// contours' edge shaped by a profile swept along them; with the surround
// switch the plane fills the rectangle around the contours and the relief
// instead, the contours being holes in it. The pattern tools (sand, wall,
// hammer blows) call the layer step with every value 0 before a preview:
// the inside of their contours at height 0 with COPY. The tool itself is
// EdgePlaneFormMenu.h.
#pragma once

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kEdgePlaneCommand = 1723;
// The values' places in TReliefToolValues: numbers zp, edge flag, surround
// flag; the profile name is text 0.
constexpr i32 kEdgePlaneHeight = 0, kEdgePlaneEdge = 1, kEdgePlaneSurround = 2;

// Side-menu entries: 1 profile, 2 zp, 3 edge, 4 surround, 5 mode, 6
// preview, 7 apply.
constexpr i16 kEdgePlaneEntryProfile = 1, kEdgePlaneEntryHeight = 2, kEdgePlaneEntryEdge = 3,
              kEdgePlaneEntrySurround = 4, kEdgePlaneEntryMode = 5, kEdgePlaneEntryPreview = 6,
              kEdgePlaneEntryApply = 7;

// Fills the open layer: the plane zp (replacing what the layer holds) in
// the closed contours of VekAR1.TMP (fewer than 4 records: no plane); with
// surround a closed rectangle around the contours' extent (widened by
// 0.01) and the relief's (its top one row step higher) is added, so that
// the contours are holes; with edge 1 the profile of SPVERL.TMP swept
// along the contours (an empty profile sweeps nothing).
void FillEdgePlaneLayer(TReliefRaster& layer, i32& rowIndex, u8 edge, u8 surround, f32 zp);
// The compute routine: a layer filled as above and closed with the mode.
// The two options are 0 for this tool.
void ComputeEdgePlane(u8 edge, TCombineMode mode, u8 surround, u8 option, f32 option2, f32 zp);
// The same step under the name the pattern tools call it by.
void RunPlaneToolLayer(u8 edge, TCombineMode mode, u8 surround, u8 option, f32 option2, f32 zp);

}  // namespace quor
