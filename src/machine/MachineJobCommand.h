// The machine window's job commands: run the job from its beginning, from a
// chosen start, draw it as graphic output, change the spindle tool. Before a
// real run the checks refuse a job that does not fit the machine, so nothing
// moves; a refused check leaves machine, job and setup untouched.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Texts of the job commands.
enum : i16 {
    kMsgJobCmdHead = 609,
    kMsgJobCmdNoReference1 = 1240,  // 1240, 1241, 1593..1596: the reference-tool box
    kMsgJobCmdNoReference2 = 1241,
    kMsgJobCmdNoPath = 1243,
    kMsgJobCmdNoReference3 = 1593,
    kMsgJobCmdToolChanges = 1683,
    kMsgJobCmdToolChangesHand = 2716,
    kMsgJobCmdSecondSpindle = 2325,
};

// Command kinds.
enum : i16 {
    kJobCmdRun = 1,
    kJobCmdRunFromStart = 2,
    kJobCmdGraphic = 3,
    kJobCmdGraphicFromStart = 4,
    kJobCmdToolChange = 5,
};

// The job command of the given kind on the window's setup and job. Errors
// are reported inside the run. Returns false when the kind is not one this
// build runs (the caller says "not available").
bool MachineJobCommand(TMachineSetup& setup, TMachineJob& job, i16 kind);

// The checks; each returns true when the run may go on.
bool CheckSecondSpindleJob(const TMachineSetup& setup, const TMachineJob& job, i32 tools);
bool CheckSecondSpindlePaths(const TMachineSetup& setup, const TMachineJob& job);
bool ConfirmVhfToolChanges(const TMachineSetup& setup, i32 tools);
bool CheckJobFitsMachine(const TMachineSetup& setup, const TMachineJob& job);
// The tools the run will use: station changes from path to path between
// the start path and the end record, starting from station 0.
i32 CountJobTools(const TMachineJob& job);

}  // namespace quor
