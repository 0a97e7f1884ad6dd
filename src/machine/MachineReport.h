// The one reporter of machine failures and the small computations of the
// run window and the jog dialog: the message for MachineErrorState, the jog
// step table, the time estimate of a run and the offset that places a job on
// its zero point. No drawing here; the boxes are the standard ones of the
// message texts (silent in quiet mode).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Texts of the report.
enum : i16 {
    kMsgMachineDataError = 28,
    kMsgMachineNoData = 42,
    kMsgMachineOtherError = 58,
    kMsgMachineTransport = 835,
    kMsgMachineTravel = 836,
    kMsgMachineStopped = 839,
    kMsgMachineTravelOf = 877,
    kMsgMachineRefused = 1102,
    kMsgMachineProbeMissed = 27254,
};

// The Esc detail of the transport kind (ComError 1000 and 0x7F): the user
// stopped the wait and needs no message.
constexpr u8 kMachineEscDetail = 104;

// Shows the message for MachineErrorState and sets it to 0. Side effect:
// MachineErrorState.
void ReportMachineError();
// The state the last report showed (kept after the state was cleared), for
// a caller that must end its own loop on a failure a machine call already
// reported; the caller sets it to 0 before the call.
extern u16 LastReportedMachineError;
// What ReportMachineError shows for a state: the text ("" for none) and
// whether it is an information box rather than an error box.
std::string MachineErrorText(u16 state, bool& infoBox);

// Jog steps in mm by index 0..14; any other index gives 1000.
f32 JogStepSize(u8 index);

// The time estimate of a run from the path done and the total: elapsed,
// remaining and total time in ms. False (nothing to show) while the part
// done is at most 0.001 or the total is not above 0.
struct TRunTimes {
    u32 elapsedMs = 0, remainingMs = 0, totalMs = 0;
};
bool EstimateRunTimes(f32 done, f32 total, u32 elapsedMs, TRunTimes& times);
// "hh:mm:ss" of whole seconds (hours keep growing past 99).
std::string FormatRunTime(u32 ms);

// The zero point entry of the setup (index outside 1..20 acts as 1).
const TZeroPoint& CurrentZeroPoint(const TMachineSetup& setup);
// The shift that puts a job of the extent on the current zero point: its X
// and Y, or with the centre options 'J' the middle of the extent on them.
void JobPlacementOffset(const TMachineSetup& setup, const TExtent2D& jobExtent, f32& dx, f32& dy);

}  // namespace quor
