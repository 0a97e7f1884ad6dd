// The freehand sketch: a contour drawn with a held mouse button into a
// vector file, closed exactly on its start when the pointer comes back to
// it after having left it, and optionally fitted with arcs.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr u8 kSketchDrawStrokes = 1;
constexpr u8 kSketchFitArcs = 2;

// Pixels of the catch circle around the start when the snap square is
// smaller.
constexpr i16 kSketchMinCatchPixels = 8;

// Records the sketch into fileName (a move-to and line-tos, value 0);
// true when it closed on its start. With kSketchFitArcs the file is
// replaced by its fitted form, unless the fitting was stopped with Esc.
bool FreehandSketch(const std::string& fileName, u8 flags);

}  // namespace quor
