// The computations of the layout functions that change a whole drawing at
// once: the mode and log globals of the layout-functions menu, the extents
// they work on, contour reversal of a layer file, scaling of a file by one
// factor or by separate x, y and z factors, mirroring of a file, and the
// angle that brings two picked points onto a horizontal or vertical line.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// 1: the layout functions act on all layers, else on the current layer.
extern u8 AllLayersMode;
// The command number and caption under which the layout functions log.
extern i16 TransformLogNumber;
extern std::string TransformLogText;  // at most 39 characters

void InitLayoutTransforms();

// `TransformLogText`, " . " and the detail, as the log line of a command.
std::string TransformLogLine(const std::string& detail);
// A number of a log line: width 8, 3 decimals.
std::string LogNumber(f64 value);

// The extents: the current layer file (united with its text lines when
// withTexts), the selection work file, and the visible layers (with their
// text lines), the layout limits when that is still empty.
void CurrentLayerExtent(bool withTexts, TExtent2D& extent);
void SelectionExtent(TExtent2D& extent);
void AllLayersExtent(bool withTexts, TExtent2D& extent);

// Result of ReverseLayerContours.
struct TReverseResult {
    bool ok = true;     // read and written whole
    bool arcs = false;  // kind-12 records found
};
// ReverseContoursInPlace over a whole vector file; every record is kept.
TReverseResult ReverseLayerContours(const std::string& fileName);

// The file opens with an extent pair (kinds 1 and 5) that is not the start
// of a path block.
bool LeadingExtentPair(const std::vector<TVectorRecord>& records);
// x and y of every point record and of extent records times f, the depth
// of 3D points and contour starts (12, 27) times f, and the z of a leading
// extent pair; false when a file failed.
bool ScaleFileByFactor(const std::string& fileName, f64 f);
// x times fx, y times fy of every point record, the depth of 3D points
// (kind 12) times fz; a leading extent pair follows. Links and marks in the
// values of other kinds are kept.
bool ScaleFileXYZ(const std::string& fileName, f64 fx, f64 fy, f64 fz);
// Mirrors the file: mode 2 x := s - x, mode 3 y := s - y.
void MirrorVectorFile(const std::string& fileName, f32 s, int mode);

// The angle in radians that turns p2 about p1 onto the horizontal (mode 2)
// or vertical (mode 3) line through p1; the points are ordered first (by x,
// by y). Equal points give 0.
f64 AlignAngle(int mode, const TQ2RRecord& p1, const TQ2RRecord& p2);
// The order of the points for the alignment: the left or the lower first.
void OrderAlignPoints(int mode, TQ2RRecord& p1, TQ2RRecord& p2);

// The mirror image 2F - P of every point record, F the foot of the
// perpendicular from P onto the line through a and b; records that hold no
// point stay as they are. False when a file failed.
void MirrorPointAboutLine(f64 ax, f64 ay, f64 bx, f64 by, f32& x, f32& y);
// The point records mirrored in place; other records stay as they are.
void MirrorRecordsAboutLine(std::vector<TVectorRecord>& records, f64 ax, f64 ay, f64 bx, f64 by);
bool MirrorFileAboutLine(const std::string& fileName, f64 ax, f64 ay, f64 bx, f64 by);
// The reference record of an imported part (a leading move-to of value -3)
// of the file: true with its point.
bool PartReferencePoint(const std::string& fileName, f32& x, f32& y);

}  // namespace quor
