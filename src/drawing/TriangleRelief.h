// Relief from a triangle file: a mesh (the 39-byte triangle records the
// STL reader writes) seen from above becomes a relief grid over its extent.
// The target relief file is named by the caller: the STL preview builds its
// own small relief and never touches the working relief.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kStlPreviewGrid = 186;       // rows and columns of the preview relief
constexpr f32 kStlPreviewMargin = 1.08f;   // the preview square around the model

// Builds a relief of rows x columns over the extent (min first; heights
// from its z range) in reliefFile: a flat grid at the lowest height, then
// the triangles rotated about the extent's middle by the angles (degrees;
// angle x turns y towards z, angle y x towards z, angle z x towards y)
// merged with COPY. CamError 1 (and the file left as the flat grid, or not
// written) when the extent has no area or the relief could not be written.
void BuildReliefFromTriangles(std::string_view triangleFile, const TExtent3D& extent, i32 rows, i32 columns,
                              f32 angleX, f32 angleY, f32 angleZ, std::string_view reliefFile);
// The 186 x 186 preview relief of a triangle file in a square 8 % wider
// than the larger side of the model extent, centred on it.
void StlPreviewRelief(const TExtent3D& modelExtent, std::string_view triangleFile, std::string_view reliefFile);
// The extent of the finite corners of a triangle file; false when it holds
// no triangle with finite corners.
bool TriangleFileExtent(std::string_view triangleFile, TExtent3D& extent);
// The preview service: extent, StlPreviewRelief; true when the relief was
// written.
bool TrianglesToPreviewRelief(const std::string& triangleFile, const std::string& reliefFile);

}  // namespace quor
