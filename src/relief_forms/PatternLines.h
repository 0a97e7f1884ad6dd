// The line patterns of the lattice and wall tools, written as vector
// records into a scratch file for the profile sweep: the woven strands of
// a lattice (kind 11 starts a strand, kind 12 points carry the strand's
// height), the mortar joints of a brick wall (kinds 11 and 10, z 0), the
// rotation helpers both share, and the spiral point generator of the
// spiral pattern.
//
// The generators stream through a buffer of 5001 records. They stop at the
// first write that fails (ReliefIoState raised, CamError 50, reported as
// text 8) and poll Esc once a strand or a row (CamError 1); the caller
// then merges nothing. docs/relief-forms.md gives the rules in full.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The pattern lines' scratch file.
constexpr const char* kPatternLinesFile = "VekAR2.TMP";
// Records a generator buffers before it writes them.
constexpr i32 kPatternBufferRecords = 5001;
// CamError of a failed write of the pattern lines (reported as text 8).
constexpr i32 kPatternWriteFailed = 50;
// A pattern of more records than this is not made (CamError 12): a box
// far larger than its pitch.
constexpr i64 kPatternRecordsMax = 20000000;
constexpr i32 kPatternTooLarge = 12;

// The extent replaced by the bounding box of its rectangle turned by minus
// the angle (degrees) about its centre.
void RotatedBoundingBox(TExtent2D& extent, f64 angleDegrees);
// (x, y) turned about (cx, cy) by the angle (radians): the offset's
// direction by atan(dy / dx) (+ pi for dx < 0, +-pi/2 for dx = 0), plus the
// angle, at the offset's length.
void RotatePatternPoint(f64& x, f64& y, f64 cx, f64 cy, f64 angle);
// Turns the points of the records of kinds 10, 11, 12 and 27 of the file
// about the centre, in place, 5000 records at a time. False when a block
// was not read or written whole (it stops there; ReliefIoState raised).
bool RotateFileRecords(const std::string& file, const TQ2RRecord& centre, f64 angle);

// The woven lattice over the box (grown by the width on every side): pitch
// (at least 0.1), strand width (at most the pitch), strand height at the
// crossings, angle (degrees), smoothing (1: Bezier ramps between the
// nodes, strands one pitch beyond the box). True when written whole.
bool GenerateLatticeStrands(const std::string& file, TExtent2D box, u8 smoothing, f32 width, f32 strandHeight,
                            f32 angle, f32 pitch);
// The joints of a brick wall over the box: rows of the row height from the
// top down, vertical joints every brick length, every second row offset by
// half a brick; angle in degrees. True when written whole.
bool GenerateWallJoints(const std::string& file, TExtent2D box, f32 angle, f32 rowHeight, f32 brickLength);

// The points of a spiral into records (the list grows to hold them, up to
// kSpiralPointsMax) and their count. End mode 'E', 'J' or 'K' adds the
// closing circles; angles in radians. True when the values give no spiral
// (nothing is written).
constexpr i32 kSpiralPointsMax = 4000000;
bool GenerateSpiral(std::vector<TVectorRecord>& records, i32& count, char endMode, f32 z1, f32 z0, f32 risePerTurn,
                    f32 radiusPerTurn, f32 angleStep, f32 startAngle, f32 r1, f32 r0, f32 yc, f32 xc);

// ---- The sweep of the lattice and wall tools ----------------------------------

// The standard profile file's name in the work directory ("Standard.TM1"),
// which a stored name "Standard.TM1" and the names "#Rad..." stand for.
std::string PatternStandardFile();
// The name a stored one stands for: "Standard.TM1" and "#Rad..." names the
// tool's standard profile, generated now (its file in the work
// directory); "leer" no file.
std::string PatternProfileFromStore(const std::string& stored, const char* standardName);
// The name to store: the standard profile's file as "Standard.TM1".
std::string PatternProfileToStore(const std::string& name);
// The profile copied into SPVERL.TMP (the tool's standard generated anew
// for the standard file). False when the file is missing: reported
// (ReportMissingFile) and CamError 1.
bool PreparePatternProfile(const std::string& name, const char* standardName);
// The lines of the scratch file swept with the profile of SPVERL.TMP into
// the open layer (ends 1 round, base zb, the z of the points added), then
// every cell outside the contours set back to unset. Stops on CamError.
void SweepPatternIntoContours(TReliefRaster& layer, i32& rowIndex, std::vector<TVectorRecord>& contours,
                              i32 count, const TExtent2D& extent, u8 ends, f32 zb);

}  // namespace quor
