// Small clean-up operations on vector data: cutting small loops out of
// closed contours, snapping points to a grid, thinning points by distance,
// merging short segments of a 3D path, and smoothing the points of paths
// within a tolerance.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Cuts bow-tie loops of up to three points out of every closed contour (end
// within 0.001 of the start): the path then runs through the crossing
// point and the start follows the last point. Open contours pass
// unchanged; records other than 10, 11 and 12 are dropped.
void RemoveContourLoops(const std::string& name);

// SnapPointsToGrid flag: drop layer records (kind 128).
constexpr u8 kSnapDropLayers = 0x40;

// Rounds the points to multiples of step and drops the repeats this makes;
// a contour of a single point keeps it.
void SnapPointsToGrid(const std::string& name, u8 flags, f32 step);

// Keeps the points of kinds 10, 11, 12 and 27 that lie farther than the
// distance from the last kept one (a line-to after a move always stays);
// the buffer's final point is kept.
void ThinPathPoints(TRecordBuffer& buffer, f32 distance);

// Merges segments shorter than the length (in x, y and depth) of a path
// file. The file is written aside and replaced when all was written.
void MergeShortSegments(const std::string& name, f32 length);

// Smooths the points of a path file in place: the line and 3D points
// (kinds 10, 12) of every run of points are pulled towards a smooth course
// (alternating shrinking and inflating neighbour averages, so that a
// curve keeps its size), none farther than the tolerance from where it
// was, in x and y; depths stay. The first and last point of an open run
// stay put, a run that closes on itself stays closed, and a point that an
// arc or curve record (or any other non-point record) follows stays put,
// so that whatever is measured from it keeps its place. Records, kinds and
// counts are kept; a tolerance not above 0 changes nothing.
void SmoothPathPoints(const std::string& name, f32 tolerance);

}  // namespace quor
