// The scale menu's commands that make the working relief coarser: by a
// percentage of its grid points per axis or to a larger grid step. Both
// run a one-number dialog, then resample the relief (ReliefGridReduction)
// with an undo level. Beside them the absolute Z mode switched on with its
// notice, which the zero point and other relief commands share.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefGridReduction.h"

namespace quor {

// Texts: the dialog title, its lines, the step line; the Z mode notice.
constexpr i16 kMsgReduceTitle = 3940, kMsgReduceLine1 = 461, kMsgReduceLine2 = 462, kMsgReducePercentLine = 463,
              kMsgReduceStepLine = 2146, kMsgZSignNotice1 = 2045, kMsgZSignNotice2 = 2331;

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

// Scale menu entries 3 and 4: by percent (1..100, 100 changes nothing) and
// to a step (dx..100 dx; the new step must be at least 0.5 % larger).
void ReduceByPercentCommand();
void ReduceToStepCommand();
// The factors the two dialogs' values give, and whether they reduce.
inline f32 PercentFactor(f32 value) { return value < 0 ? -value / 100.0f : value / 100.0f; }
inline bool PercentReduces(f32 f) { return f > 0 && f < 1; }
inline bool StepReduces(f32 f) { return f > 0 && f < 0.995f; }

// Switches the absolute Z mode on with a notice; nothing when it is on.
void EnsureZSignMode();

}  // namespace quor
