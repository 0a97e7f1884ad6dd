// Making the working relief coarser from the scale menu: by a percentage
// of its grid points per axis or to a larger grid step. Both run a one-
// number dialog, then resample the relief into fewer rows and columns
// (width and depth in mm kept) with an undo level. Beside them two small
// routines other relief commands share: the header of the working relief
// replaced (a backup copy first) and the absolute Z mode switched on with
// its notice.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Texts: the dialog title, its lines, the step line; the Z mode notice.
constexpr i16 kMsgReduceTitle = 3940, kMsgReduceLine1 = 461, kMsgReduceLine2 = 462, kMsgReducePercentLine = 463,
              kMsgReduceStepLine = 2146, kMsgZSignNotice1 = 2045, kMsgZSignNotice2 = 2331;
// A resampled relief needs at least this many rows and columns.
constexpr i32 kResampleMinPoints = 2;

// One-number dialog state: result 0 running, 2 OK, 3 cancelled.
struct TValueDialog {
    std::string title, line1, line2, line3;
    f32* value = nullptr;
    f32 lower = 0, upper = 0;
    u8* result = nullptr;
};
// The one-number dialog: the title, the three lines and the value, kept
// within lower..upper.
void RunValueDialog(const std::string& title, const std::string& line1, const std::string& line2,
                    const std::string& line3, f32& value, f32 lower, f32 upper, u8& result);

// The size a relief of rows x columns takes at factor f: Round(rows f) and
// Round(columns f). False when either falls below two points or f is not
// within 0 < f <= 1.
bool ResampledSize(i32 rows, i32 columns, f32 f, i32& newRows, i32& newColumns);
// Reads the 16-bit relief file, resamples it by f (ResampleFloatRelief:
// width and depth in mm kept), writes the target beside and in its place
// when whole. ReliefIoState 0 done, 1 a factor or a result size refused,
// the load's and the write's codes otherwise; the target then stays.
void ResampleReliefFile(std::string_view from, std::string_view to, f32 f);
// The working relief resampled by f with an undo level: the relief is moved
// to "RELAR0.BAK" first, so the backup always holds the relief being
// reduced; a refusal or failure puts it back. True when resampled.
bool ResampleWorkRelief(f32 f);

// Scale menu entries 3 and 4: by percent (1..100, 100 changes nothing) and
// to a step (dx..100 dx; the new step must be at least 0.5 % larger).
void ReduceByPercentCommand();
void ReduceToStepCommand();
// The factors the two dialogs' values give, and whether they reduce.
inline f32 PercentFactor(f32 value) { return value < 0 ? -value / 100.0f : value / 100.0f; }
inline bool PercentReduces(f32 f) { return f > 0 && f < 1; }
inline bool StepReduces(f32 f) { return f > 0 && f < 0.995f; }

// Copies the working relief to "RELAR0.BAK", then writes the header over
// the old one. A failed copy shows message 8 and changes nothing.
bool ReplaceReliefHeader(const TReliefHeader& header);
// Switches the absolute Z mode on with a notice; nothing when it is on.
void EnsureZSignMode();

}  // namespace quor
