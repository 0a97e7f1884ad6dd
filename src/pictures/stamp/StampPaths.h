// Path services of the stamp jobs that sit between the contour files and the
// work layers: reading the groups of a sorted contour file, linking the
// clearing to the finishing layer, refining contours, appending a depth
// level with or without ramps, and writing flat contours as 3D points at a
// depth. Files are 13-byte vector files; failures in CamError or
// CorrIoState as the guarded files leave them.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The stamp source VekARH0.TMP thinned into VekAR1.TMP (tolerance t, the
// thinning mode of the path settings), every contour oriented (through
// VekAR10.TMP); crossings with the check on give CamError 53; the contours
// reversed when (side xor 1 xor recessed); VekAR2.TMP emptied. 3 records or
// fewer after thinning: CamError 100 and CorrIoState 1103.
constexpr const char* kStampSourceFile = "VekARH0.TMP";
constexpr i32 kCamErrorCrossingContours = 53;
void PrepareStampSource(f32 tolerance, u8 thinningMode, u8 crossingCheck, u8 side, bool recessed);

// Copies the next group of a file sorted into groups (each closed by a
// kind-128 record) into the work file, point records only; position is the
// record position in the sorted file (in and out). enclosing tells whether
// the group's enclosing (last) contour turns the same way as the first
// group's, i.e. whether it is an outer shape of the job. False when no
// group is left.
bool NextContourGroup(const std::string& sorted, const std::string& work, i32& position, bool& enclosing);

// When WLayer10.TMP holds path records, its pieces are ordered and linked
// against the layer file of the tool entry (WLayer<entry>.TMP) with the
// step as link distance, behind its header: the drawing's work-layer order
// (OrderWLayerContours) under the name the stamp run uses.
void LinkClearingToLayer(u8 entry, i16 slot, f32 step);

// Refinement of the contours of a file: level 1 (or less) leaves the file
// unchanged; a higher level divides every segment into level equal parts.
// side and mode are accepted as the callers pass them.
void RefineContours(const std::string& name, u8 side, i32 level, i32 mode);

// Appends the records of a level file (a contour path at depth depth) to a
// path file. With a ramp angle above 89 degrees the records are copied as
// they are (line records become points at the depth); otherwise every
// contour is entered on a ramp of that angle from the previous depth down
// along the contour, and a closed contour is then run once more at the
// depth up to where the ramp reached it.
void AppendLevelWithRamps(const std::string& level, const std::string& path, f32 previous, f32 depth,
                          f32 rampAngle);
// The records of one level as AppendLevelWithRamps writes them.
std::vector<TVectorRecord> LevelWithRamps(const std::vector<TVectorRecord>& level, f32 previous, f32 depth,
                                          f32 rampAngle);

// The contours of a file appended to a path file as 3D points: each contour
// opens with a move to its first point at z 0 and a point at the depth;
// later points at the depth, repeats (within 0.001) left out.
void AppendAtDepth(const std::string& contours, const std::string& path, f32 depth);
std::vector<TVectorRecord> ContoursAtDepth(const std::vector<TVectorRecord>& contours, f32 depth);

}  // namespace quor
