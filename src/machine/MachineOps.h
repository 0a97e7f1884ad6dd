// The 26 machine operations: every direct control of a connected machine
// goes through them. Each reads the machine type (byte 0 of the setup) and
// hands the call to that type's driver, or does nothing and gives the
// table's constant result where the type has no such routine. The module
// keeps no state of its own beyond the outcome word MachineErrorState and
// the pointer to the open driver's state record.
//
// Drivers are registered per type (SetMachineDriver, from the machine
// wiring). A type that should have a driver for an operation but has none
// registered yet does nothing; its MachineOpen fails as "port not open"
// (transport kind, detail 8), so a job run never looks as if it had run.
//
// MachineProbeZ gives -1 for every failure and for every type that cannot
// probe; 0 and above is a measured length.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Low byte kind, high byte detail; 0 no error.
extern u16 MachineErrorState;
// The state record of the open driver; null when none exists.
extern void* MachineDriverState;

// Kinds of MachineErrorState.
constexpr u16 kMachineErrorTransport = 3;
// The probe reached no surface: the driver's -1 without a transport error
// (nothing touched within the Z travel, or a count beyond it).
constexpr u16 kMachineErrorProbe = 21;

// After a command: a non-zero ComError becomes the transport kind with
// (ComError and 0x7F) as detail (Esc, 1000, becomes detail 104).
void MachineErrorFromCom();

// What MachineOpen hands the driver: the tool list for the DIN/ISO driver,
// the suction and spray flags of the setup (3925, 3926) for the ZRK driver.
struct TMachineOpenArgs {
    const TToolRecord* tools = nullptr;
    i32 toolCount = 0;
    bool suctionAtOpen = false;
    bool sprayAtOpen = false;
};

// One driver's routines; an entry a driver does not have stays null.
struct TMachineDriver {
    void (*open)(TMachineSetup& setup, const TMachineOpenArgs& args) = nullptr;
    void (*programStop)(TMachineSetup& setup) = nullptr;
    void (*setOutput)(TMachineSetup& setup, f32 mode, f32 output) = nullptr;
    void (*pause)(TMachineSetup& setup) = nullptr;
    f32 (*probeZ)(TMachineSetup& setup) = nullptr;
    void (*resume)(TMachineSetup& setup) = nullptr;
    f32 (*probeAt)(TMachineSetup& setup, f32 x, f32 y, f32 depth) = nullptr;
    void (*moveTo)(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) = nullptr;
    void (*setSpindleSpeed)(TMachineSetup& setup, f32 rpm) = nullptr;
    void (*toolChange)(u16 tool, TMachineSetup& setup) = nullptr;
    void (*releaseTool)(TMachineSetup& setup) = nullptr;
    void (*clampTool)(TMachineSetup& setup) = nullptr;
    void (*spindleOn)(TMachineSetup& setup) = nullptr;
    void (*spindleOff)(TMachineSetup& setup) = nullptr;
    void (*nextLineNumber)(TMachineSetup& setup) = nullptr;
    void (*setFeedXY)(TMachineSetup& setup, f32 speed) = nullptr;
    void (*setFeedZ)(TMachineSetup& setup, f32 speed) = nullptr;
    void (*close)(TMachineSetup& setup) = nullptr;
    void (*abort)(TMachineSetup& setup) = nullptr;
    void (*joystickOn)(TMachineSetup& setup) = nullptr;
    bool (*readPosition)(TMachineSetup& setup, f32& x, f32& y, i16& failures) = nullptr;
    void (*joystickOff)(TMachineSetup& setup) = nullptr;
    void (*hideStatusPanel)(TMachineSetup& setup) = nullptr;
    void (*readPoint)(TVectorRecord& destination, TMachineSetup& setup) = nullptr;
    // Not an operation: frees what the driver holds when the program ends.
    void (*release)() = nullptr;
    // Not an operation: waits until the controller reports that it has done
    // every command it received (the end of a job); false, with the
    // transport kind, when it does not say so in time.
    bool (*confirmIdle)(TMachineSetup& setup) = nullptr;
};

// Wiring: the driver of type 0..10 (null: none).
void SetMachineDriver(u8 type, const TMachineDriver* driver);
const TMachineDriver* MachineDriverOf(u8 type);
void ClearMachineDrivers();

void InitMachineOps();

// Positions in mm (x, y, a depth growing into the work); speeds in mm/s.
void MachineOpen(TMachineSetup& setup, const TToolRecord* tools = nullptr, i32 toolCount = 0);
void MachineProgramStop(TMachineSetup& setup);
void MachineSetOutput(TMachineSetup& setup, f32 mode, f32 output);
void MachinePause(TMachineSetup& setup);
f32 MachineProbeZ(TMachineSetup& setup);
void MachineResume(TMachineSetup& setup);
f32 MachineProbeAt(TMachineSetup& setup, f32 x, f32 y, f32 depth);
void MachineMoveTo(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth);
void MachineSetSpindleSpeed(TMachineSetup& setup, f32 rpm);
void MachineToolChange(u16 tool, TMachineSetup& setup);
void MachineReleaseTool(TMachineSetup& setup);
void MachineClampTool(TMachineSetup& setup);
void MachineSpindleOn(TMachineSetup& setup);
void MachineSpindleOff(TMachineSetup& setup);
void MachineNextLineNumber(TMachineSetup& setup);
void MachineSetFeedXY(TMachineSetup& setup, f32 speed);
void MachineSetFeedZ(TMachineSetup& setup, f32 speed);
void MachineClose(TMachineSetup& setup);
void MachineCloseDefault(TMachineSetup& setup);
void MachineAbort(TMachineSetup& setup);
// Feature 1: position read-out and probing through the driver (ZRK);
// feature 2: a probe input for tool-length probing (ZRK, Kuhlmann).
bool MachineHasFeature(TMachineSetup& setup, i16 feature);
void MachineJoystickOn(TMachineSetup& setup);
// On success the failure counter goes down when above 0; on failure x and
// y become 0 and the counter goes up. Types without read-out touch nothing.
bool MachineReadPosition(TMachineSetup& setup, f32& x, f32& y, i16& failures);
void MachineJoystickOff(TMachineSetup& setup);
void MachineHideStatusPanel(TMachineSetup& setup);
void MachineReadPoint(TVectorRecord& destination, TMachineSetup& setup);

// The end of a job: the driver's confirmation that the controller did
// every command (confirmIdle); true for a driver without one.
bool MachineConfirmIdle(TMachineSetup& setup);

// The job that runs on the machine: its orderly end (stop handing moves to
// the line, drop what the line has not sent, the driver's safe end, a
// bounded drain, the port closed) for a program that quits meanwhile. The
// job run registers it for as long as it sends (null: none), and with it
// whether an operation may start (null: always): one that may not reaches
// no driver and does nothing, so that none begins once the user stopped
// the run or a quit came, while the operation under way ends whole.
void SetRunningMachineJob(void (*end)(void* context), void* context, bool (*mayOperate)(void* context) = nullptr);
// Ends the running job as above, once; nothing when none runs.
void EndRunningMachineJob();

// The exit procedure: a running job ends first (EndRunningMachineJob), then
// every registered driver releases what it holds and the port is closed.
void CloseMachineDriver();

}  // namespace quor
