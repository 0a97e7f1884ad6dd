// Trochoidal toolpaths: a chain of small loops that travels along a path,
// so that the cutter never engages its full width; and the outline of the
// area a cutter of a given radius sweeps along a path (the union of the
// stadiums of its segments). The trochoidal milling and tool-load
// strategies call them.
//
// Loop output: kind 11 at the start of each path, kind 10 for every loop
// point, value 0. Output arrays grow up to kTrochoidOutputLimit records;
// a call whose loops would pass it stops there with CamError 2 (too many
// path vectors), never past the array. A step that is not a positive number
// is refused (no loops); a segment too short for one step gets no loops.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The unit loop placed at each step (low 4 bits of the shape argument).
enum TTrochoidShape : u8 {
    tsNone = 0,
    tsCircle = 1,      // n + 1 points of radius 1 from -180 degrees
    tsArc = 2,         // round(240 n / 360) + 2 points from -120 degrees
    tsArcUpper = 3,    // the same number from 60 degrees
    tsTwoArcs = 4,     // two arcs of round(60 n / 360) + 2 points, from 60 and -120 degrees
    tsEllipse = 5,     // n + 1 points (0.6 cos a, sin a) from -180 degrees
};

constexpr i32 kTrochoidOutputLimit = 200001;
// Side modes (high byte of the shape argument): loops shifted by one loop
// radius to the left or the right of the travel direction.
constexpr i32 kTrochoidSideLeft = 1;
constexpr i32 kTrochoidSideRight = 2;

struct TTrochoidPoint {
    f64 x, y;
};

// The unit shape with n points per full turn, counter-clockwise when ccw
// (angle step +2 pi / n), else clockwise. Other codes give no points.
std::vector<TTrochoidPoint> TrochoidUnitShape(i32 shape, i32 pointsPerTurn, bool ccw);

// Loops of one segment (unit shapes of 100 points per turn): from a kind-11
// start a move-to and a circle of radius start value x scale about it, then
// round(length / step) loops along the segment, the last on its end, the
// radius going from the start's value to the end's value (x scale). Drawn
// in the colour (copy pen; below 0 nothing).
void TrochoidLoopsAlongSegment(const TVectorRecord& start, const TVectorRecord& end, bool ccw, f32 radiusScale,
                               f32 step, i32 shapeArg, std::vector<TVectorRecord>& output, i32& outputCount,
                               i32 colour);

// Loops every base step along every path of the records, the distance
// carried across joints; a point's value x scale is its loop radius, and
// the step narrows where the radius grows (0.68 of the slope) and widens
// where it shrinks (1.9 of the slope), never below a tenth of the base step.
void TrochoidLoopsAlongPaths(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                             i32& outputCount, f32 radiusScale, f32 baseStep, i32 pointsPerTurn, bool ccw,
                             i32 shapeArg, i32 colour);

// The walk above sizes the loop at a stretch's start by the stretch's next
// record. Where the sizes change along the paths (centre lines marked with
// their room), a start whose own size is smaller would get the next
// record's larger loop and leave the area: this copy of the records puts a
// record a hair's breadth (0.001) along every stretch's first segment, sized
// as the start by interpolation, so the first loop keeps the start's size.
// Stretches whose first segment is 0.002 or shorter are copied as they are.
std::vector<TVectorRecord> WithTrochoidStartSizes(const std::vector<TVectorRecord>& records);

// As TrochoidLoopsAlongPaths with the radius scale as every loop's radius,
// the base step throughout and a loop at every path start.
void TrochoidLoopsFixedRadius(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                              i32& outputCount, f32 radiusScale, f32 baseStep, i32 pointsPerTurn, bool ccw,
                              i32 shapeArg, i32 colour);

// Fixed-radius loops appended to the end of the output file (which must
// exist); extent receives the extent of the loop records.
void AppendTrochoidLoops(const TVectorRecord* records, i32 count, i32 pointsPerTurn, f32 loopRadius, f32 step,
                         bool ccw, i32 shapeArg, const std::string& outputFile, TExtent2D& extent, i32 colour);

// The 56-record stadium of a segment (counter-clockwise, closed).
void SegmentStadium(const TVectorRecord& a, const TVectorRecord& b, f64 radius, std::vector<TVectorRecord>& out);

// Appends to the output file the outline swept by a cutter of the radius
// along every path of the path file, one closed outline per path (the union
// of its segments' stadiums). Scratch files VekAR3.TMP, VekAR4.TMP,
// VekAR5.TMP. Zero-length segments add nothing; a radius that is not a
// positive number gives no outline. A colour of 0 or more draws it.
void SweptOutlineOfPaths(const std::string& pathFile, const std::string& outputFile, i32 colour, f32 radius);

}  // namespace quor
