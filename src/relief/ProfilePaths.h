// Path and parameter helpers of the stamp flank editor and the projection
// onto bodies: the parked contours as flat lines, the tool-centre path of a
// profile for a corner radius, whether a profile rises above its start, a
// polyline offset by a distance along its left normal with sharp peaks cut
// flat, the projection's result files, the slope lift of a ball over a
// float height grid, and the projection's step values kept no finer than
// the working relief. Files of any length are read whole: the containers
// grow with them.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kFlankFrameFile = "VekAR10.TMP";
constexpr const char* kFlankCorrectedFile = "VekAR3.TMP";
constexpr const char* kFlankToolPathFile = "VekAR11.TMP";
constexpr const char* kProjectionResultFile = "ProjAr08.TMP";
constexpr const char* kProjectionSecondFile = "ProjAr07.TMP";
// The tool angle of the flank path's first correction (20 degrees).
constexpr f32 kFlankToolAngle = 0.34906584f;
// Parameter record 5: the projection's two steps, the flag that raises them
// without asking, and the mark the relief milling sets.
constexpr i16 kProjectionParamRecord = 5;
constexpr i32 kProjectionParamBytes = 2862;
constexpr i32 kProjectionStepX = 17, kProjectionStepY = 21, kProjectionRaiseSilently = 2708,
              kViewRecordMark = 2723;
// 1505 holds another text: 30701 opens the step question in its place.
constexpr i16 kMsgProjectionFilesMissing = 1679, kMsgViewRecordMissing = 1254, kMsgStepsFiner1 = 30701,
              kMsgStepsFiner2 = 2878, kMsgStepsFiner3 = 2879;
constexpr u16 kRawMsgProblemCorners = 27;

// The lift of a ball of the radius over a slope s: r / cos(arctan s) - r.
f32 BallSlopeLift(f32 radius, f32 s);

// VekAR1.TMP from the parked selection: line-to and point records as
// line-to records with value 0, moves unchanged, every other kind dropped.
void ParkedContoursToSelection();
// The tool-centre path of a profile contour at the distance into target.
// A distance not above 0 copies the source. An empty source gives an empty
// target. risesWidens keeps the path down to d left of the profile when
// the profile rises above its first point.
void FlankToToolPath(const std::string& source, const std::string& target, u8 risesWidens, f32 distance);
// FlankToToolPath into VekAR11.TMP and its records loaded (all of them).
void LoadFlankToolPath(const std::string& source, std::vector<TVectorRecord>& records, f32 distance);
// True when a drawn point lies more than 0.002 above the first record.
bool ProfileFileRises(const std::string& name);
// Offsets the records in place (their count may change either way); the
// extent of the result. The number of problem corners (segments of length
// 0, left turns whose offset lines do not meet).
i32 OffsetPolylinePoints(std::vector<TVectorRecord>& records, TExtent2D& extent, f32 distance);
// OffsetPolylinePoints, and a box that names the problem corners.
void OffsetPolyline(std::vector<TVectorRecord>& records, TExtent2D& extent, f32 distance);
// The projection's result file (and with both its second file) present
// with more than one record; else the error box.
bool ProjectionFilesReady(u8 both);
// Adds (add 1) or subtracts the slope lift of a ball to every cell of a
// grid of rowLength x rowCount f32 heights; slopes by central differences
// inside, one-sided at the edges, 0 along an axis of one cell.
void AddSlopeLift(f32* grid, i32 rowLength, i32 rowCount, f32 stepAlongRow, f32 stepAcrossRows, u8 add,
                  f32 radius);
// Byte 2723 of parameter record 5 equals the value.
bool ViewRecordMarked(u8 value);
// The projection's steps raised to the working relief's dx and dy (both,
// when one of them is finer), silently or after the question; the settings
// copy then written as parameter record 5.
void RaiseProjectionSteps(u8* settings);

}  // namespace quor
