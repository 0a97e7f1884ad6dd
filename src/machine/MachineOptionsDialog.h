// The machine's further set-up dialogs behind the tool-length menu (3210,
// button 1: the tool-length probe) and the fixture and options menu (3211,
// buttons 2-4: job repeats and part arrays, display options, further
// options). Each edits the machine window's setup copy through the per-type
// field masks of the set-up dialogs and writes record 22 itself.
#pragma once

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TMachineWindow;

enum : i16 {
    kMsgToolProbeTitle = 944,
    kMsgToolProbeHeightCaption = 932,
    kMsgNoReferenceLength = 1238,
    kMsgNoReferenceLength2 = 1239,
    kMsgProbeContinueAnyway = 15,
    kMsgReferenceStationRange = 27364,
    kMsgJobRepeatTitle = 913,
    kMsgArrayAndRepeats = 914,
    kMsgArrayAndRepeats2 = 915,
    kMsgDisplayOptionsTitle = 920,
    kMsgFurtherOptionsTitle = 931,
};

// The picture of the tool-probe dialog and its size.
constexpr const char* kToolProbePicture = "WerkzeugAntast";
constexpr i16 kToolProbePictureWidth = 79, kToolProbePictureHeight = 208;

// The reference tool's station from the setup: 1..99, or 0 when the stored
// number lies outside the station table (its length would be some other
// field of the record).
int ReferenceStation(const TMachineSetup& s);
// Shows that the reference station is outside 1..99; true when it is.
bool RefuseReferenceStation(const TMachineSetup& s);

// Types whose position fields can be taught by jogging.
bool MachineTeachesByJogging(u8 type);

// The dialogs. Types without a mask for a dialog get no dialog.
void ToolProbeSettings(TMachineWindow& w);
void JobRepeatSettings(TMachineWindow& w);
void DisplayOptions(TMachineWindow& w);
void FurtherOptions(TMachineWindow& w);

// Job repeats after the dialog: an array and repeats exclude each other.
// True when the array was switched off (the caller tells the user).
bool ResolveArrayAndRepeats(TMachineSetup& s);

}  // namespace quor
