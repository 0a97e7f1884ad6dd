// Outlines of the selection (VekAR1.TMP) that respect the cutter: the
// outline at the tool's width by cutter-radius correction, the clearing of
// the area around the selection, the outline that keeps the narrow places,
// and the outline of contours all turned to one rotation sense. The results
// go to the end of the current layer file; the callers handle the undo
// level, the selection and the redraw.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Flags of OutlineByCorrection.
constexpr u8 kOutlineAsk = 1;        // the caller asks the distance first
constexpr u8 kOutlineKeepSource = 2; // the source contours go to the layer too
constexpr u8 kOutlineClear = 4;      // clear the surroundings instead

// The width of the current layer's tool at its depth.
f32 CurrentToolWidth();

// Distances below this are no value (a cancelled distance is 0.0001).
constexpr f32 kOutlineMinDistance = 0.001f;

// The outline at distance x (or, with kOutlineClear, the clearing of the
// selection's surroundings up to the layout limits). True when a result
// was stored; always true with kOutlineClear. frame: the frame file that
// bounds the clearing (empty: none).
bool OutlineByCorrection(u8 flags, f32 x, const std::string& frame);
// The outline at x that also runs through the places narrower than the
// tool, as close as the correction gets.
bool OutlineKeepNarrow(f32 x);
// The contours turned to one rotation sense (reversed unless keep), then
// corrected to the right at x with the rounding angle 20 (small) or 160
// degrees; keepSource puts the selection into the layer as well.
bool OutlineOriented(bool keep, bool small, bool keepSource, f32 x);
// The outline at x that leaves out the places narrower than the tool: each
// path ends x before a narrow place and starts again behind it. Asks
// whether to take it (yes: into the layer, the selection erased from the
// view; no: erased from the view). True when taken.
bool OutlineSkipNarrow(f32 x);
// Writes the corrected points (25-byte records) as a path that leaves out
// the narrow places (depth ratio below 0.05), drawn in colour 13 after the
// drawn correction has been erased.
void WritePathSkippingNarrow(const std::string& points, const std::string& output, f32 x);
// The outline of source at x with its contours in one rotation sense into
// destination (emptied first). Without the colour flag nothing is drawn.
// True when the correction ended without an error.
bool OutlineToFile(const std::string& source, const std::string& destination, bool keep, bool colour, bool small,
                   f32 x);
// OutlineToFile from the selection into VekAR10.TMP.
bool OutlineSelectionToFile(bool keep, bool small, bool colour, f32 x);
// The corrected points of the selection at x on a side, with the depth
// ratio as value (the deepest 1), become the new selection (kind 12 points
// behind a move per contour); the old selection goes into the layer.
void DepthRatioOutline(u8 side, f32 x, f32 cornerLimit);
// The corrected points of the last correction run (VekAR6.TMP) into
// VekAR3.TMP as points with their depth ratio as value, scaled so that the
// largest is 1.
void CorrPointsToVectors();

// Copies source to the end of destination drawn in the layer colour: line
// and point records within 1e-4 of the previous one go, the others become
// line records with value 0; moves keep their kind with value 0; other
// kinds go.
void AppendCleanPath(const std::string& source, const std::string& destination);

}  // namespace quor
