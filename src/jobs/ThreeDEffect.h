// The 3D effect of a selection of 2D contours: the contours extruded into
// walls of a height (the extrusion model), the model turned about the
// centre of the selection's extent by an angle about the vertical axis and
// one about the x axis, and the turned model as a path whose points carry
// depths below its highest point.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The model: first the base (line-tos become points at z 0, a move-to a
// move-to and a point at z 0, points keep their z; other kinds dropped; a
// closed last contour gets a line-to back to its start), then six wall
// records for every segment ending in a line-to or point: move-to and
// point at the segment's start (z 0), point at its end (z 0), point at its
// end (z = height), point at its start (z = height), point at its start
// (z 0). Points count at z 0 for the walls.
std::vector<TVectorRecord> ExtrudeContours(const std::vector<TVectorRecord>& selection, f32 height);
// The start height: the y extent / 8 to one decimal, at least 0.1.
f32 EffectStartHeight(const TExtent3D& extent);
// The middle of the extent in x, y and z (z 0 for an extent without z).
TVectorRecord EffectCentre(const TExtent3D& extent);
// One point turned about the centre: by angleA (degrees) in the xy plane,
// then by angleB in the yz plane.
void RotateEffectPoint(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleA, f32 angleB);
// The model turned: line-tos and move-tos as points at z 0 (their own z
// kept), every other record with its z; then move-tos get z 0 and points
// the depth largest z - z, so the model's highest point lies at depth 0.
std::vector<TVectorRecord> ApplyRotation(const std::vector<TVectorRecord>& model, const TVectorRecord& centre,
                                         f32 angleA, f32 angleB);
// The extent of the eight corners of extent turned (the preview's box).
TExtent3D RotatedCornersExtent(const TExtent3D& extent, const TVectorRecord& centre, f32 angleA, f32 angleB);
// The preview's view box: the turned extent widened by 1 % of its width in
// x and of its height in y, x and y limited to -9999..9999, joined with
// the selection's 2D extent.
TExtent2D EffectPreviewBox(const TExtent3D& rotated, const TExtent2D& selection);

}  // namespace quor
