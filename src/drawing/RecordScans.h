// Scans of vector files and record buffers that commands run before they
// start: which record kinds a file holds (path-block records, 3D points,
// property links, ...), and small shape tests (closed contours, a single
// contour, point files, circles, ellipses and rectangles). Files are read
// through a buffer of the scan's own, never through the shared channel
// buffers; a missing file holds nothing.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"

namespace quor {

// The two data-check settings (parameter record 3, bytes 83 and 82): look
// for path-block records, look for 3D points (kind 12). Loaded at start
// with the other start-up settings; one copy, named here.
inline u8& CheckPathRecords = StartupSettings.DataCheck2;
inline u8& Check3DRecords = StartupSettings.DataCheck1;

// ScanRecordKinds mask bits and results.
constexpr u8 kScanPathTools = 1;  // kinds 150-157 (with CheckPathRecords)
constexpr u8 kScan3DPoints = 2;   // kind 12 (with Check3DRecords)
constexpr u8 kScanPathFrame = 8;  // kinds 1, 5, 6, 7, 9 (with CheckPathRecords)

// The result bit of the first enabled record kind found; 0 when none is
// found or nothing is enabled (then the file is not read).
u8 ScanRecordKinds(const std::string& file, u8 mask);
// One of the first 500 records has kind 150, 151, 155, 156 or 157.
bool HasSpecialRecords(const std::string& file);
// One of the first 500 records is a contour start (kind 11) below -1000.
bool HasPropertyLinks(const std::string& file);
// The file holds kind-12 records and Check3DRecords is set.
bool HasArcRecords(const std::string& file);
// One of the first 5000 records has kind 131.
bool HasKind131Records(const std::string& file);
// Bit 1: kind 12 or 27 records; bit 2: kinds 150-157.
u8 PathAndPointKinds(const std::string& file);
// The smallest value of the kind-12 records (0 when there are none) minus
// the offset.
void LowestPointZ(const std::string& file, f32& z, f32 offset);
// The deepest cut of the path blocks: the depth of the path header
// (kind-156 y) for line records, the value of point records. Returns the
// number of kind-157 records.
i32 MaxPathDepth(const std::string& file, f32& depth);
// The number of kind-155 records whose y is positive.
i32 CountPositiveKind155(const std::string& file);
// True when the file holds a pen-up link (kind 10, value -10000 or less);
// mode 2 turns each into a move (kind 11, value 0).
bool ConvertPenUpDraws(const std::string& file, u8 mode);

// Every contour ends within 0.001 of its start and has more than two point
// records; a buffer without point records is closed.
bool ContoursClosed(const TRecordBuffer& buffer);
bool AllContoursClosed(const std::string& file);
// The first 1000 records hold only single points: moves, each followed at
// most by a line to the same point.
bool IsPointFile(const std::string& file);
// No second contour starts after the first has drawn.
bool IsSingleContour(const TRecordBuffer& buffer);
bool IsSingleContourFile(const std::string& file);
// 1 circle, 2 ellipse (axis-parallel), 0 neither.
int IsCircleOrEllipse(const TRecordBuffer& buffer);
// Five records over the four corners of an axis-parallel box.
bool IsRectangle(const TRecordBuffer& buffer);
// The names the clearing strategies use for the two shape tests.
inline bool IsAxisRectangle(const TRecordBuffer& buffer) { return IsRectangle(buffer); }
inline int RoundShapeKind(const TRecordBuffer& buffer) { return IsCircleOrEllipse(buffer); }

}  // namespace quor
