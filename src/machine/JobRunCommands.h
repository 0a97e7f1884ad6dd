// The job run: a prepared job (machine/MachineJob) driven on the connected
// machine through the machine operations, or drawn as the same moves into
// the isometric preview without touching the machine. Once, repeated, or as
// an array of parts; per path the tool change step (changer, by hand or the
// machine's own command, measured by probe or jogging) and up to five
// cut-depth passes.
//
// Safe end: whatever stops a run (the user, a read error, a refused move, a
// failed tool change, a transport error), the lift to Z 0 at the current XY,
// the spindle off and the abort are sent while the port still works, with
// the error held aside; only then is the error set. After ComError 8 nothing
// more is sent.
#pragma once

#include <deque>
#include <string>

#include "drawing/IsoViewCommands.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "machine/RunWindow.h"
#include "platform/Pascal.h"

namespace quor {

// Texts of the run.
enum : i16 {
    kMsgJobRunContinue = 15,
    kMsgJobRunManualFirst = 821,   // 821..823 the change-by-hand box
    kMsgJobRunMeasureCaption = 824,
    kMsgJobRunMeasureTool = 825,
    kMsgJobRunManualStation = 1103,
    kMsgJobRunNextRepeat = 1104,
    kMsgJobRunManualTitle = 1784,
    kMsgJobRunCountRefused = 27140,
    kMsgJobRunFinished = 9340,     // the end-of-job box over the run window
};

// States of MachineErrorState the run sets itself.
enum : u16 {
    kJobRunReadError = 1,
    kJobRunNotUsable = 2,
    kJobRunStopped = 5,
    kJobRunNoLength = 8,
    kJobRunBelowZero = 10,
    kJobRunBadMode = 20,
};

// The repeat and array fields of the setup (3894..3912), by name.
struct TJobRepeatFields {
    char arrayMode = 'N';
    f32 pitchX = 0, pitchY = 0;
    i16 columns = 1, rows = 1;
    u8 markMode = 0;
    i16 markTool = 0;
    i16 repeatCount = 0;
};
TJobRepeatFields ReadJobRepeatFields(const TMachineSetup& setup);
void WriteJobRepeatFields(TMachineSetup& setup, const TJobRepeatFields& fields);
// Second spindle offset (3946), mm.
f32 SecondSpindleOffset(const TMachineSetup& setup);

// A move handed to the line: where it ends in the line's byte stream
// (ComBytesWritten after it) and its target in machine coordinates.
struct TJobRunSentMove {
    u64 end = 0;
    f32 x = 0, y = 0, z = 0;
};

// Everything one run keeps.
struct TJobRunState {
    TMachineJob* job = nullptr;
    TMachineSetup* setup = nullptr;
    bool send = false;
    f32 machineX = 0, machineY = 0, machineZ = 0;  // last commanded, machine coordinates
    f32 ackX = 0, ackY = 0;                        // where the machine last confirmed it stood
    f32 lastX = 0, lastY = 0, lastZ = 0;           // last job point
    f32 mapMin[3] = {}, mapMax[3] = {};            // mapped extent
    f32 partMin[3] = {}, partMax[3] = {};          // part extent
    f32 centreX = 0, centreY = 0;
    f32 zeroX = 0;
    f32 offsetX = 0, offsetY = 0;                  // of the part
    f32 toolLength = 0;
    i16 spindleStation = 1, pathStation = 1;
    i32 record = 0;
    i16 pathNumber = 1, startCutDepth = 1, cutDepthNumber = 1;
    i32 contour = 0;
    i32 pathsInPart = 0;                           // paths begun in the part
    f32 safety = 0, approach = 0, cut = 0;
    f32 depthL = 0, ratio = 1;
    bool clamp = false;
    i32 pathStartRecord = 0;
    u8 walkState = 0;
    f32 rapidSpeed = 0, cutFeed = 0, plungeFeed = 0, spindleSpeed = 0;
    f32 FEt = 0, Off = 0;
    u8 feedState = 0;
    bool spindleOn = false, toolChangeRequest = false, refreshNow = false, first = false;
    bool safeStopSent = false;  // the safe stop goes out once per run
    // While the walk sends, the run looks at the user's input between two
    // commands (machine/ComPort); once the user stopped it there or a quit
    // came (quitSeen), no further operation starts (heldBack: one was held
    // back, so it never reached the line).
    bool walking = false, quitSeen = false, heldBack = false;
    // The moves the line may still hold, oldest first: after a discard the
    // machine's position is the target of the last one that left.
    std::deque<TJobRunSentMove> sentMoves;
    // The run window's values.
    TRunProgress window;
    i16 partCount = 1;
    f32 toolLife = 0;      // +infinity = none
    i32 contourCount = 0;
    f32 pathDepth = 0;
    i32 shownRpm = 0;
    std::string toolName;
    // The preview.
    TIsoPen pen;
    TExtent3D preview{};
    bool previewOpen = false;
    // The job file.
    TFile file;
    bool fileOpen = false;
};

// The run's steps, reachable for the run commands and the tests.
void RunMachineJob(TMachineJob& job, bool send, TMachineSetup& setup);
void WalkJobFile(TJobRunState& run, bool park, bool first, f32 offsetX, f32 offsetY);
void JobMoveTo(TJobRunState& run, bool rapid, bool zeroZ, f32 x, f32 y, f32 z);
void MoveInMachineCoords(TJobRunState& run, bool send, f32 x, f32 y, f32 z);
void ParkMachine(TJobRunState& run);
f32 AxisValue(const TVectorRecord& point, char letter);
void BeginRunPreview(TJobRunState& run);
void MarkArrayPart(TJobRunState& run);
void BeginJobPath(TJobRunState& run);
bool NextCutDepth(TJobRunState& run);
void LevelEntryPoint(const TJobRunState& run, f32 x, f32 y, f32 z, f32& px, f32& py);
void SetRapidFeeds(TJobRunState& run);
void SetPlungeFeed(TJobRunState& run);
void SetCutFeed(TJobRunState& run);
void MachineToolChangeStep(TJobRunState& run);
void ChangerSwapTools(TJobRunState& run);
void ChangerStationVisit(TJobRunState& run, i16 station, bool clamp);
void ShowManualToolChange(TJobRunState& run, i16 station);

// The safe stop: what the line has not sent yet is dropped (the machine
// position becomes the last move that left), then the lift to Z 0 at that
// XY, spindle off (with spindle control), abort; sent while the port works,
// the error state held aside and set to the larger of the held state and
// `state` afterwards.
void JobRunSafeStop(TJobRunState& run, u16 state);
// The end of a run the program's quit cuts short (registered with
// SetRunningMachineJob while the run sends): the safe stop, the driver's
// close, a bounded drain and the port closed. Waits in it show no
// question and end after kJobRunQuitWaitMs.
void JobRunQuitEnd(TJobRunState& run);
constexpr u32 kJobRunQuitWaitMs = 5000;

}  // namespace quor
