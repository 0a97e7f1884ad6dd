/*
 * Routes each machine operation to the driver registered for the setup's effective machine type. A
 * bit mask per operation names the types that take part; MachineServedBy combines it with the
 * running job's permission and the driver table, and the wrapper then calls the routine if the
 * driver has one. MachineOpen clears the shared error word at the start, and MachineConfirmIdle
 * looks at it at the end of a job. Drivers must be registered before MachineOpen, which otherwise
 * reports a transport error for a type that needs one. On exit, CloseMachineDriver ends the
 * running job while drivers and port are still there.
 */
#include "machine/MachineOps.h"

#include <initializer_list>
#include <string>

#include "foundation/base/StandIns.h"
#include "machine/ComPort.h"

namespace quor {

u16 MachineErrorState = 0;
void* MachineDriverState = nullptr;

namespace {

// Borrowed pointers indexed by machine type; a driver record must live as long as it is
// registered.
const TMachineDriver* gMachineDrivers[kMachineTypeCount] = {};
// These three are set and cleared together. A null end function means that no job is registered.
void (*gRunningJobEnd)(void*) = nullptr;
void* gRunningJobContext = nullptr;
bool (*gRunningJobMayOperate)(void*) = nullptr;

// The types whose driver does an operation, one bit per type.
constexpr u16 MachineTypes(std::initializer_list<int> types) {
    // Types 2, 5 and 6 give 4 + 32 + 64 = 0x64. The u16 has room for types 0 to 15.
    u16 m = 0;
    for (int t : types) m = u16(m | (1u << t));
    return m;
}
// Types 1 and 7 are in none of these masks, so no masked operation reaches a driver for them.
constexpr u16 kDispatchMoving = MachineTypes({0, 2, 3, 4, 5, 6, 8, 9, 10});  // open, moves, feeds, close
// Type 3 is missing here and in the pausing mask, though it takes speeds and tool changes.
constexpr u16 kDispatchSpindle = MachineTypes({0, 2, 4, 5, 6, 8, 9, 10});
constexpr u16 kDispatchSpeed = MachineTypes({2, 3, 4, 5, 6, 8, 9, 10});
constexpr u16 kDispatchToolChange = MachineTypes({3, 4, 5, 6, 8, 9, 10});
constexpr u16 kDispatchPausing = MachineTypes({0, 2, 4, 5, 6, 8, 9, 10});  // 8-10: the spindle stops
constexpr u16 kDispatchToolHolder = MachineTypes({2, 5, 6});  // outputs, tool holder, probe input, joystick on
constexpr u16 kDispatchStreamed = MachineTypes({3});
constexpr u16 kDispatchZrk = MachineTypes({2});
constexpr u16 kDispatchAborting = MachineTypes({5, 6});
constexpr u16 kDispatchJoystickOff = MachineTypes({2, 6});
constexpr u16 kDispatchPointReader = MachineTypes({5});
// A probe input for tool lengths: PC-NC (6) has no probing command.
constexpr u16 kProbeInputTypes = MachineTypes({2, 5});

// The driver that serves the operation for the setup's type, or null. A
// type that should have one but has none registered notes it once.
const TMachineDriver* MachineServedBy(const TMachineSetup& setup, u16 types) {
    // Tested first, so a job that may not operate gets null before the type or the table is looked
    // at. Without a registered test every operation may start.
    if (gRunningJobMayOperate && !gRunningJobMayOperate(gRunningJobContext)) return nullptr;
    const u8 type = EffectiveMachineType(setup);
    if (!(types & (1u << type))) return nullptr;
    const TMachineDriver* d = gMachineDrivers[type];
    if (!d) {
        const std::string name = "MachineDriver." + std::to_string(type);
        NoteStandInCall(name.c_str());
    }
    return d;
}

}  // namespace

void MachineErrorFromCom() {
    // A ComError of 8 becomes 0x0803. With ComError 0 an error noted earlier stays in place.
    if (ComError != 0) MachineErrorState = u16(((ComError & 0x7F) << 8) + kMachineErrorTransport);
}

// A type beyond the table is ignored without a message.
void SetMachineDriver(u8 type, const TMachineDriver* driver) {
    if (type < kMachineTypeCount) gMachineDrivers[type] = driver;
}

const TMachineDriver* MachineDriverOf(u8 type) { return type < kMachineTypeCount ? gMachineDrivers[type] : nullptr; }

// Only forgets the pointers and does not call release. CloseMachineDriver finds drivers through
// this table, so clearing it first would leave them unreleased.
void ClearMachineDrivers() {
    for (auto& d : gMachineDrivers) d = nullptr;
}

// Drops a registered job without calling its end function, and leaves the driver table as it is.
void InitMachineOps() {
    MachineErrorState = 0;
    MachineDriverState = nullptr;
    gRunningJobEnd = nullptr;
    gRunningJobContext = nullptr;
    gRunningJobMayOperate = nullptr;
}

void MachineOpen(TMachineSetup& setup, const TToolRecord* tools, i32 toolCount) {
    MachineErrorState = 0;
    const u8 type = EffectiveMachineType(setup);
    // A type outside the mask returns with the error word at 0, so the caller sees no error
    // although nothing was opened.
    if (!(kDispatchMoving & (1u << type))) return;
    // A running job that may not operate also yields null here and therefore ends as "port not
    // open".
    const TMachineDriver* d = MachineServedBy(setup, kDispatchMoving);
    if (!d || !d->open) {
        // Nothing can be connected: the caller must not run the job as if.
        MachineErrorState = u16((kComNotOpen << 8) + kMachineErrorTransport);
        return;
    }
    TMachineOpenArgs args;
    if (type == kMachineZrk) {
        args.suctionAtOpen = setup.SuctionAtOpen == 'J';
        args.sprayAtOpen = setup.SprayAtOpen == 'J';
    } else {
        args.tools = tools;
        // A null list forces the count to 0, so a driver never sees a count without tools.
        args.toolCount = tools ? toolCount : 0;
    }
    // args lives only until this call returns and the tool list belongs to the caller, so a driver
    // has to copy what it needs later.
    d->open(setup, args);
}

void MachineProgramStop(TMachineSetup& setup) {
    // The pattern of the wrappers below: no serving driver, or a null entry in its record, makes
    // the call do nothing.
    if (auto d = MachineServedBy(setup, kDispatchStreamed); d && d->programStop) d->programStop(setup);
}

void MachineSetOutput(TMachineSetup& setup, f32 mode, f32 output) {
    if (auto d = MachineServedBy(setup, kDispatchToolHolder); d && d->setOutput) d->setOutput(setup, mode, output);
}

void MachinePause(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchPausing); d && d->pause) d->pause(setup);
}

f32 MachineProbeZ(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchToolHolder); d && d->probeZ) return d->probeZ(setup);
    return -1.0f;
}

void MachineResume(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchPausing); d && d->resume) d->resume(setup);
}

f32 MachineProbeAt(TMachineSetup& setup, f32 x, f32 y, f32 depth) {
    if (auto d = MachineServedBy(setup, kDispatchZrk); d && d->probeAt) return d->probeAt(setup, x, y, depth);
    // Unlike the -1 of MachineProbeZ, this 0 cannot be told from a measured 0; MachineHasFeature
    // with feature 1 tells beforehand whether the type can probe this way.
    return 0.0f;
}

void MachineMoveTo(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (auto d = MachineServedBy(setup, kDispatchMoving); d && d->moveTo) d->moveTo(setup, rapid, x, y, depth);
}

void MachineSetSpindleSpeed(TMachineSetup& setup, f32 rpm) {
    if (auto d = MachineServedBy(setup, kDispatchSpeed); d && d->setSpindleSpeed) d->setSpindleSpeed(setup, rpm);
}

void MachineToolChange(u16 tool, TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchToolChange); d && d->toolChange) d->toolChange(tool, setup);
}

void MachineReleaseTool(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchToolHolder); d && d->releaseTool) d->releaseTool(setup);
}

void MachineClampTool(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchToolHolder); d && d->clampTool) d->clampTool(setup);
}

void MachineSpindleOn(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchSpindle); d && d->spindleOn) d->spindleOn(setup);
}

void MachineSpindleOff(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchSpindle); d && d->spindleOff) d->spindleOff(setup);
}

void MachineNextLineNumber(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchStreamed); d && d->nextLineNumber) d->nextLineNumber(setup);
}

void MachineSetFeedXY(TMachineSetup& setup, f32 speed) {
    if (auto d = MachineServedBy(setup, kDispatchMoving); d && d->setFeedXY) d->setFeedXY(setup, speed);
}

void MachineSetFeedZ(TMachineSetup& setup, f32 speed) {
    if (auto d = MachineServedBy(setup, kDispatchMoving); d && d->setFeedZ) d->setFeedZ(setup, speed);
}

void MachineClose(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchMoving); d && d->close) d->close(setup);
}

void MachineCloseDefault(TMachineSetup& setup) { MachineClose(setup); }

void MachineAbort(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchAborting); d && d->abort) d->abort(setup);
}

// Judges by type alone: true does not mean that a driver is registered or that the running job may
// operate. Unknown feature numbers give false.
bool MachineHasFeature(TMachineSetup& setup, i16 feature) {
    const u8 type = EffectiveMachineType(setup);
    if (feature == 1) return type == kMachineZrk;
    if (feature == 2) return (kProbeInputTypes & (1u << type)) != 0;
    return false;
}

void MachineJoystickOn(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchToolHolder); d && d->joystickOn) d->joystickOn(setup);
}

bool MachineReadPosition(TMachineSetup& setup, f32& x, f32& y, i16& failures) {
    if (auto d = MachineServedBy(setup, kDispatchZrk); d && d->readPosition) return d->readPosition(setup, x, y, failures);
    return false;
}

void MachineJoystickOff(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchJoystickOff); d && d->joystickOff) d->joystickOff(setup);
}

void MachineHideStatusPanel(TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchZrk); d && d->hideStatusPanel) d->hideStatusPanel(setup);
}

void MachineReadPoint(TVectorRecord& destination, TMachineSetup& setup) {
    if (auto d = MachineServedBy(setup, kDispatchPointReader); d && d->readPoint) d->readPoint(destination, setup);
}

bool MachineConfirmIdle(TMachineSetup& setup) {
    const u8 type = EffectiveMachineType(setup);
    // Reads the table directly instead of through MachineServedBy, so neither a mask nor the
    // running job's permission can block the question.
    const TMachineDriver* d = type < kMachineTypeCount ? gMachineDrivers[type] : nullptr;
    // An error already noted gives false without asking the controller; without a confirmIdle
    // routine the error word alone decides.
    if (!d || !d->confirmIdle || MachineErrorState != 0) return MachineErrorState == 0;
    return d->confirmIdle(setup);
}

void SetRunningMachineJob(void (*end)(void* context), void* context, bool (*mayOperate)(void* context)) {
    gRunningJobEnd = end;
    // Without an end function the context and the permission test are dropped too, so a null end
    // unregisters the job completely.
    gRunningJobContext = end ? context : nullptr;
    gRunningJobMayOperate = end ? mayOperate : nullptr;
}

void EndRunningMachineJob() {
    // The pointers are copied and cleared before the call. A nested call then finds no job and
    // cannot end it twice, and with the permission test gone the end function's own operations can
    // still reach the driver.
    void (*end)(void*) = gRunningJobEnd;
    void* context = gRunningJobContext;
    gRunningJobEnd = nullptr;
    gRunningJobContext = nullptr;
    gRunningJobMayOperate = nullptr;
    if (end) end(context);
}

void CloseMachineDriver() {
    // Must come first, because the job's end may still need driver and port. The port closes last,
    // after the drivers have released what they hold.
    EndRunningMachineJob();
    for (const TMachineDriver* d : gMachineDrivers)
        if (d && d->release) d->release();
    MachineDriverState = nullptr;
    CloseComPort();
}

}  // namespace quor
