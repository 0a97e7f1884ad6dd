// The clearing automat's measures: a candidate path walked for its cutting
// and lifted lengths, times, plunges and feeds; the comparison table of the
// candidates (16 rows, one column per candidate); the criterion that picks
// the better candidate; and the report file "UmekRäumErg.txt" in the work
// directory (Windows-1252, CR LF), which command 865 shows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kClearingTableRows = 16;
// The report in the work directory.
inline const char* const kClearingReportFile = "UmekR\xE4umErg.txt";
// Pendulum cells of the table (12 characters).
inline const char* const kClearingPendulumYes = "         Yes";
inline const char* const kClearingPendulumNo = "          No";
// Candidate names (12 characters).
inline const char* const kClearingNameLines = "     iZeilen";
inline const char* const kClearingNameOffsets = " iBahnParRad";
inline const char* const kClearingNameContourSpiral = "iKonturParal";
inline const char* const kClearingNameCircleSpiral = " iKreisspir.";
inline const char* const kClearingNameMorph = "iMorphWirbel";

// Criterion codes (low byte of the record-80 field) and the flag bit.
constexpr i16 kClearingCriterionMask = 0xFF;
constexpr i16 kClearingNoPendulum = 0x100;
constexpr i16 kClearingCriterionCount = 6;

struct TClearingResult {
    std::string name;
    f32 plungedLength = 0, liftedLength = 0;  // mm
    f32 plungedTime = 0, liftedTime = 0, totalTime = 0;  // s
    i32 plunges = 0, positions = 0;
    f32 rapidFeed = 0, minFeed = 0, maxFeed = 0;  // m/min
    std::string pendulum = kClearingPendulumNo;
    f32 minSpacing = 0, maxSpacing = 0;  // mm
    f32 minAngle = 0, maxAngle = 0;      // degrees
    // A feed record of 0 (or not a number) was timed with the tool's feed.
    bool feedReplaced = false;
};

// Rows 0..15: the label (25 characters) and the columns appended so far;
// notes go below the rows in the report.
struct TClearingTable {
    std::array<std::string, kClearingTableRows> rows;
    std::vector<std::string> notes;
};

// The step ratio of the last region contour spiral (0 while none).
extern f32 SpiralStepRatio;

// The table with its 16 row labels and no column.
void StartClearingTable(TClearingTable& table);
// The row label (25 characters, Windows-1252).
const char* ClearingRowLabel(int row);

// Measures the records of a path: kinds 10 and 12 cut from the point
// before, kind 11 lifts to its point and counts a plunge, kind 156 sets the
// feed (m/min) of the stretches after it. Every stretch is timed with the
// feed in force; a feed of 0 or one that is not a number is taken as the
// tool's feed VXY (feedReplaced). Lifted stretches run at the rapid feed.
// Points that are not finite numbers are passed over.
void MeasureRecords(const std::vector<TVectorRecord>& records, const std::string& name, const TToolRecord& tool,
                    f32 rapidFeed, TClearingResult& result);
// The same for a path file (a missing file measures as an empty path).
void MeasurePath(const std::string& pathFile, const std::string& name, const TToolRecord& tool, f32 rapidFeed,
                 TClearingResult& result);
// The cutting angle of a spacing c for the diameter value d (FrS + FrK):
// arctan(sqrt(1 - x^2) / x) in degrees with x = (d - c) / c clamped into
// -1..1, 0 for x = 1, 90 for x = 0, 90 - a for a negative a; 0 for c <= 0.
f32 ClearingCuttingAngle(f64 d, f64 c);
// Sets the pendulum cell and the two cutting angles of the result and
// appends its column (each value right-aligned in 12 characters and a
// blank) to every row.
void AppendResultColumn(TClearingResult& result, TClearingTable& table, bool pendulum, const TToolRecord& tool);
// True when the candidate is strictly smaller than the best by the
// criterion (low byte 1..6); other codes never win.
bool BetterResult(const TClearingResult& best, const TClearingResult& candidate, i16 criterion);
// Rewrites the report: the date and time line, the 16 rows, the notes.
// False when the file could not be written.
bool SaveClearingReport(const TClearingTable& table);
std::string ClearingReportPath();

}  // namespace quor
