// The second correction core: turns the depth ratios of the last correction
// run (VekAR7.TMP, VekAR6.TMP, VekAR5.TMP) into a tool path at a smaller
// tool radius b, and optionally into the rest-material pieces at a second
// radius a inside the stretches where the tool of radius b does not fit.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/CorrectionPrep.h"

namespace quor {

// Duplicate and link distance of the second output by tolerance index
// (1-based); an index outside 1..5 takes the first entry.
constexpr f32 kLinkToleranceTable[5] = {0.002f, 0.0025f, 0.001f, 0.0005f, 0.0002f};
f32 LinkTolerance(i16 index);

// Side s as for the correction (1 right of the direction of travel), c the
// core distance, b the tool radius (b <= c), a the second radius (0: none).
// With the skip flag stretches where the tool does not fit are left out;
// otherwise they follow the core's points with their depth fraction. A
// colour not negative draws every written point. With a > 0 the output file
// is created empty and the pieces go to the second output. A failed work
// file operation sets CamError to the guarded code (1001, 1004, 1008, 1011);
// work files that do not fit together (an index past the points) give 1011.
// A contour whose room lies on the path's side and cannot hold a disc of
// radius room gives no path, nor does anything nested in it; a negative
// room means the tool radius (a in the second mode, else b), 0 keeps every
// contour (for callers that extract centre lines at a radius larger than
// the shapes, not tool paths).
void ExtractRadiusPath(const std::string& secondName, const std::string& outName, u8 side, f32 c, f32 b, f32 a,
                       u8 skip, i16 colour, i16 toleranceIndex, f32 room = -1.0f);

// When the point's main coordinate lies before the segment's start it
// becomes the start point, after its end the end point.
CorrPoint ClampToSegment(CorrPoint p, const TCorrVertex& s);
// The point lies within the segment's extent along its main coordinate,
// with a margin of 1e-6.
bool WithinSegmentExtentFine(CorrPoint p, const TCorrVertex& s);

}  // namespace quor
