// The tool change of the machine window (command 3223) and what the probing
// commands ask before they probe: choose a station, swap the tool with the
// changer or by hand, measure it, store its length and the spindle station.
// Every routine connects and disconnects on its own; the caller stores the
// changed setup. A cancelled station dialog makes no machine contact.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Texts of the tool change.
enum : i16 {
    kMsgToolChgSameTool1 = 1785,  // 1785, 1786: the station is already in the spindle
    kMsgToolChgSameTool2 = 1786,
    kMsgToolChgMeasureAgain = 942,
    kMsgToolChgProbe1 = 1787,  // 1787..1791, 2062: is the probe in the spindle?
    kMsgToolChgProbe2 = 1788,
    kMsgToolChgProbeSpindle = 1789,
    kMsgToolChgProbeJob = 1790,
    kMsgToolChgProbeStation = 2062,
    kMsgToolChgProbe6 = 1791,
    kMsgToolChgNoReference3 = 1242,
    kMsgToolChgTitle = 1257,
    kMsgToolChgStation = 1784,
};

// The measurement failed (negative height, no contact, a length that is
// not positive).
constexpr u16 kToolChgNoLength = 8;
// Cancelled without a further message.
constexpr u16 kToolChgCancelled = 11;
// The result of a cancelled station dialog.
constexpr u8 kToolChgDialogCancelled = 3;

// The station dialog: station is preset and comes back entered (rounded,
// minimum..99); returns the dialog's result (3 cancelled).
u8 AskToolStation(i16& station, i16 minimum, const TMachineSetup& setup);

// Change and measure on machine types 0, 2, 5, 6, 7. Returns true when the
// chosen station is in the spindle afterwards with a valid length (or was
// there already); SpindleStation and the station's length change only
// then. The machine position reached is stored in LastX/LastY.
bool ChangeAndMeasureTool(const TMachineJob& job, TMachineSetup& setup, bool askSame, bool park);
// The vhf's own changer (type 4).
void ToolChangeVhf(const TMachineJob& job, TMachineSetup& setup, bool park);
// Types 8, 9, 10: the station is only recorded, no machine contact.
void SetSpindleStation(TMachineSetup& setup);
// Before probing: unless lengths are not measured (mode 3), asks whether
// the probe is in the spindle and changes to it on yes. Returns true when
// probing may go on; false with MachineErrorState 11 when the reference
// tool is not below the probe height, false when the change failed.
bool CheckProbeInSpindle(const TMachineJob& job, TMachineSetup& setup, bool park);

// Swaps from station `from` to `to` with the changer, all moves rapid; x, y
// follow every move that was sent without error. True when complete.
bool ChangerSwapDirect(TMachineSetup& setup, i16 from, i16 to, f32& x, f32& y);
// The height of the tool of `station` jogged onto the sensor; -1 when the
// dialog was cancelled or the machine failed. x, y become the confirmed
// position when the machine went there.
f32 MeasureToolByJog(TMachineSetup& setup, i16 station, f32& x, f32& y);

}  // namespace quor
