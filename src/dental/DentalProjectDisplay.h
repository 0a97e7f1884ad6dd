// The project view of the dental workspace: every object's outline filled,
// a shaded preview relief of the object inside it, the outline and the
// object's number; the previews are kept per object number as cache file
// pairs (DentalRenderCaches) and built again when one is missing.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The light of the previews (kind 12).
constexpr f32 kPreviewLightX = -5000, kPreviewLightY = 5000, kPreviewLightZ = 10000;
// A view spanning more than this (mm) shows no previews.
constexpr f32 kPreviewViewSpanMax = 1000;
// The fill of a milled object; the fill of an open one (0x00BBGGRR).
constexpr i32 kMilledObjectFill = 0x00969696;  // RGB(150, 150, 150)
constexpr i32 kOpenObjectFill = 0x00C8FFFF;    // RGB(255, 255, 200)
// Work files of the cache build.
constexpr const char* kPreviewOutlineScratch = "VekAR4.TMP";
constexpr const char* kPreviewMergeScratch = "VekAR5.TMP";

// All objects of the project at their places (called by the view's redraw
// with VIEWOPT: 1 shows the underside).
void DrawProjectObjects(u8 viewFromBelow);
// The cache pair of an object number: the crown and connectors turned by
// the orientation (z negated for the underside) rasterised at the cell
// into the working relief, its outline merged with the object's outline
// turned by the XY angle as the contour file, and the relief lit from the
// preview light as the relief file. A CamError on the way leaves the pair
// incomplete (missing) and is kept.
void BuildRenderCache(TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& outline,
                      u8 viewFromBelow, f32 cell, const TVectorRecord& orientation, i32 number);
// The preview inside its contour moved by the offset, grey (v - zmin) /
// (zmax - zmin) x 255 per screen pixel. Nothing for a view wider or higher
// than 1000 mm or a pair too short; a relief file the relief check refuses
// takes its contour file with it (both erased, built again next time).
void DrawRenderCache(const std::string& reliefName, const std::string& contourName, f32 offsetY, f32 offsetX);

}  // namespace quor
