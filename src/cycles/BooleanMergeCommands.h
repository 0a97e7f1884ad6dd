// The commands on the clipping kernels: command 84 merges two selections of
// closed contours (union, intersection, differences, punch-out), the split
// of picked contours at picked boundary contours, the trim of the current
// layer to the contours of another layer; and the spiral over the layout
// limits that keeps out of a picture's contours.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The trim of the current layer to another layer's contours is the last
// entry of the layer clip menu.

// Command 84. The result replaces both operands in the current layer. When
// the merge cannot finish (Esc during the split, an operand too large) both
// operands go back unchanged and nothing else changes but the undo level.
void BooleanMergeCommand();
void SplitAtBoundaryCommand();
void TrimLayerToBoundaryLayer();

// Appends to the output file a spiral of the pitch over the layout limits
// (about their centre, out to the larger half size) cut to the area between
// the frame (or the limits' rectangle) and the contours of the file, drawn
// in the colour. Scratch files VekAR8.TMP, VekAR9.TMP, VekAR11.TMP.
void SpiralAroundContours(const std::string& contourFile, const std::string& outputFile, i16 colour, f32 pitch);

}  // namespace quor
