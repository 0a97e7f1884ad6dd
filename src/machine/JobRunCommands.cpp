/*
 * Turns a job file into machine moves, feeds, tool changes and a preview drawing. RunMachineJob
 * prepares one TJobRunState, opens the machine and calls WalkJobFile once per part. That reads the
 * file record by record, and JobRunRecord makes the moves, mostly through JobMoveTo, which
 * converts job points to machine coordinates. The global MachineErrorState steers the whole flow:
 * once it is set, the loops end. JobRunSafeStop is the common way out and sends its lift, spindle
 * stop and abort at most once per run. While a run sends, hooks between two commands watch for the
 * user's stop and for a quit.
 */
#include "machine/JobRunCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/base/CamState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "machine/ComPort.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// Example: a feed of 1.2 m/min is 1.2 / 0.06 = 20 mm/s; multiplying by it turns the speed back
// into m/min for the run window.
constexpr f32 kJobRunPerMin = 0.06f;  // m/min to mm/s: divide by it
// A machine target further than this from the zero is taken for damaged
// data: no machine travels 10 km.
constexpr f32 kJobRunFarTarget = 1.0e7f;
// Upper limit for repeats, columns and rows alike. An array of 1000 by 1000 still exceeds i16, so
// part numbers and the part count are capped at 32767 separately.
constexpr i16 kJobRunMaxCount = 1000;

bool JobRunTypeIn(u8 type, std::initializer_list<u8> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Types whose Z is lowered by the tool length and which park and change
// tools themselves (0, 2, 4, 5, 8, 9, 10).
bool JobRunSubtractsLength(u8 type) { return JobRunTypeIn(type, {0, 2, 4, 5, 8, 9, 10}); }

u8 JobRunType(const TJobRunState& run) { return EffectiveMachineType(*run.setup); }

// The index counts from 1, so 3 means entry 2 of the array. An index of 0 or above 20 falls back
// to the first zero point instead of reading outside the table.
const TZeroPoint& JobRunZero(const TJobRunState& run) {
    const u8 k = run.setup->ZeroPointIndex;
    return run.setup->ClampingEntries[(k >= 1 && k <= 20) ? k - 1 : 0];
}

bool JobRunSpindleControl(const TJobRunState& run) { return run.setup->SendSpindleSpeeds == 'J'; }

// A station outside 1 to 99 takes the length of station 1, so a stored station number can be
// passed in unchecked.
f32 JobRunLengthOf(const TMachineSetup& s, i16 station) {
    if (station < 1 || station > 99) station = 1;
    return s.Stations[station - 1].Length;
}

// The machine coordinate of one axis letter for a job point.
f32 JobRunAxis(char letter, f32 x, f32 y, f32 z, f32 unchanged) {
    switch (letter) {
    case 'X': return x;
    case 'Y': return y;
    case 'Z': return z;
    case 'x': return -x;
    case 'y': return -y;
    case 'z': return -z;
    // The caller decides what an unknown letter means: JobRunToMachine passes the axis's own
    // coordinate, AxisValue passes 0.
    default: return unchanged;
    }
}

// A job point (offsets and centre shifts already added) in machine
// coordinates: axis letters, zero point, tool length.
void JobRunToMachine(const TJobRunState& run, f32 x, f32 y, f32 z, f32& mx, f32& my, f32& mz) {
    const TMachineSetup& s = *run.setup;
    // With the letters Y, x and z the job point (10, 20, 3) becomes (20, -10, -3) before the zero
    // point is added. The job's x, y and z are read by all three lines, so the results go into
    // separate variables.
    mx = JobRunAxis(s.AxisAssign[0], x, y, z, x);
    my = JobRunAxis(s.AxisAssign[1], x, y, z, y);
    mz = JobRunAxis(s.AxisAssign[2], x, y, z, z);
    const TZeroPoint& zero = JobRunZero(run);
    // X takes the run's own copy of the zero, not zero.X, because a change to the second spindle
    // shifts it during a part.
    mx += run.zeroX;
    my += zero.Y;
    mz += zero.Z;
    // Example: z 5 with zero Z 100 and tool length 40 gives 65 on these types and 105 on the
    // others. The length must therefore be known before the first move with a new tool.
    if (JobRunSubtractsLength(JobRunType(run))) mz -= run.toolLength;
}

void JobRunWindowUpdate(TJobRunState& run, bool force) {
    run.window.counter = i16(std::clamp<i32>(run.contour, 0, 32767));
    run.window.partNumber = std::max<i16>(run.window.partNumber, 1);
    UpdateRunWindow(run.window, force);
}

// The flag makes a second call harmless; several ways out of the walk and the quit's end close the
// file independently.
void JobRunCloseFile(TJobRunState& run) {
    if (run.fileOpen) Close(run.file);
    run.fileOpen = false;
}

// The Z of a record that carries its own depth, at the current cut level. Example: path depth 10,
// level 4 (ratio 0.4), record depth 6. With clamp set the result is cut off at 4, otherwise it is
// scaled to 2.4; the approach height is added in both cases.
f32 JobRunDepth(const TJobRunState& run, f32 z) {
    if (run.clamp && run.ratio < 1.0f) return run.approach + (z < run.depthL ? z : run.depthL);
    return run.approach + z * run.ratio;
}

void JobRunContourUp(TJobRunState& run) {
    ++run.contour;
    run.window.counter = i16(std::clamp<i32>(run.contour, 0, 32767));
}

// Sets the three heights the walk uses: travel, start of the plunge, and bottom of the cut. With
// FEt 6, Off 2, SafetyDistance 5 and ratio 0.5, a fixed safety height gives -5, 0 and 3, otherwise
// 0, 2 and 5. The cut depends on the ratio, so this must run again after each change of level, as
// NextCutDepth does.
void JobRunHeights(TJobRunState& run) {
    if (run.setup->FixedSafetyHeight == 'J') {
        run.safety = -run.setup->SafetyDistance;
        run.approach = 0;
        run.cut = run.FEt * run.ratio;
    } else {
        run.safety = 0;
        run.approach = run.Off;
        run.cut = run.FEt * run.ratio + run.Off;
    }
}

void JobRunSpindleOffAtEnd(TJobRunState& run) {
    if (run.send && JobRunSpindleControl(run)) MachineSpindleOff(*run.setup);
}

std::string JobRunText(i16 n) { return MessageText(n, -kMessageTextLength); }

bool JobRunAsk(i16 first, const std::string& extra, i16 second) {
    bool yes = true;  // quiet runs go on as chosen
    AskTwoLines(JobRunText(first) + extra, JobRunText(second), yes);
    return yes;
}

// After every move handed to the line.
void JobRunNoteSent(TJobRunState& run, f32 x, f32 y, f32 z) {
    constexpr std::size_t kKept = 32768;  // more than any output queue holds
    // The byte count after the move's commands marks where the move ends in the output stream.
    // JobRunDiscardUnsent compares it with the count that really left.
    run.sentMoves.push_back(TJobRunSentMove{ComBytesWritten(), x, y, z});
    if (run.sentMoves.size() > kKept) run.sentMoves.pop_front();
}

// A move handed to the machine at the run's machine position. One held back
// (the user stopped the run, or a quit came, between two commands) never
// left: the machine stays where the moves before it (from) took it, and the
// safe stop lifts there.
void JobRunSendMove(TJobRunState& run, bool rapid, const std::array<f32, 3>& from) {
    MachineMoveTo(*run.setup, rapid, run.machineX, run.machineY, run.machineZ);
    // The flag is set by JobRunMayOperate while the machine operation was being asked for.
    if (run.heldBack) {
        run.machineX = from[0], run.machineY = from[1], run.machineZ = from[2];
    } else {
        JobRunNoteSent(run, run.machineX, run.machineY, run.machineZ);
    }
    // State 0 keeps the error already set, so callers need not take the safe stop again after a
    // failed move.
    if (MachineErrorState != 0) JobRunSafeStop(run, 0);
}

// Drops what the line has not sent; the machine position becomes the target
// of the last move that left.
void JobRunDiscardUnsent(TJobRunState& run) {
    const u64 left = ComDiscardUnsent();
    bool dropped = false;
    // A move counts as done only if its last byte left. With moves ending at bytes 100, 150 and
    // 210 and 160 bytes gone, the last one is dropped and the position becomes the target of the
    // one ending at 150.
    while (!run.sentMoves.empty() && run.sentMoves.back().end > left) {
        run.sentMoves.pop_back();
        dropped = true;
    }
    if (dropped && !run.sentMoves.empty()) {
        const TJobRunSentMove& m = run.sentMoves.back();
        run.machineX = m.x, run.machineY = m.y, run.machineZ = m.z;
    }
}

// Waits during the quit's end neither ask nor pump messages (the quit is
// under way); they end as on Esc once kJobRunQuitWaitMs have passed.
u32 gJobRunQuitStart = 0;
// The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32.
bool JobRunQuitEsc() { return u32(ComClockNow() - gJobRunQuitStart) > kJobRunQuitWaitMs; }

void JobRunQuitEndOf(void* run) { JobRunQuitEnd(*static_cast<TJobRunState*>(run)); }

// A wait of the serial layer clears the key buffer when it shows its
// notice; during a run an Esc typed before it stays, so that the wait (or
// the run window after it) still asks the abort question.
void (*gJobRunClearKeys)() = nullptr;

void JobRunClearKeysKeepingEsc() {
    bool esc = false;
    for (int k = 0; k < KeyBuffer.count; ++k) esc = esc || KeyBuffer.keys[k] == 27;
    if (gJobRunClearKeys) gJobRunClearKeys();
    // Pushed back only when the clearing really emptied the buffer, so the Esc is not entered
    // twice.
    if (esc && KeyBuffer.count == 0) PushKey(27);
}

// Between two commands of the walk: the input the run window takes (Esc, a
// click, the close box) and a quit are looked at here, while the line
// carries what was written and nothing more is handed to it; the abort
// question is asked here too. A quit waits, from here until the run's
// next safe stop (JobRunSafeStop): the exit procedure must not end the job
// in the middle of a driver's operation.
void JobRunLookBetweenCommands(void* context) {
    TJobRunState& run = *static_cast<TJobRunState*>(context);
    // Nothing is looked at outside the walk, after the safe stop has begun, or once a stop or quit
    // is already known; the question is then not asked a second time.
    if (!run.walking || run.safeStopSent || run.window.abort || run.quitSeen) return;
    // Holds a quit back while messages are pumped, so that it can only be noticed here and not act
    // in the middle of the pump.
    const TQuitHold hold;
    PumpMessagesNow();
    // A pending quit goes first: the abort question is no longer asked then.
    if (!QuitSignalPending() && RunWindowStopWaiting(run.window)) UpdateRunWindow(run.window, false);
    run.quitSeen = QuitSignalPending();
    // This hold outlasts the local one above. It must be released again, which JobRunSafeStop and
    // JobRunQuitEnd do when they take back quitSeen.
    if (run.quitSeen) HoldQuit(true);
}

// Once the user stopped the run there (the question answered yes) or a quit
// came, the operation under way ends whole and no further one starts: the
// run stops (state 5) and takes its safe stop as soon as the operation has
// returned (JobRunSafeStop), a quit's in the exit procedure.
bool JobRunMayOperate(void* context) {
    TJobRunState& run = *static_cast<TJobRunState*>(context);
    // The commands of the safe stop itself must pass although abort is still set, hence the test
    // of safeStopSent.
    if (!run.walking || run.safeStopSent || !(run.window.abort || run.quitSeen)) return true;
    run.heldBack = true;
    // An error that is already there is kept, since it tells more than the plain stop.
    if (MachineErrorState == 0) MachineErrorState = kJobRunStopped;
    return false;
}

// Registers the run's quit end and its look between two commands for as
// long as it sends, and keeps its Esc.
struct TJobRunQuitGuard {
    // A null run means preview only: no job is registered and the serial layer's hooks stay
    // untouched.
    explicit TJobRunQuitGuard(TJobRunState* run) : active(run != nullptr) {
        if (!active) return;
        SetRunningMachineJob(JobRunQuitEndOf, run, JobRunMayOperate);
        SetComBetweenCommands(JobRunLookBetweenCommands, run);
        // The old handler is saved before it is replaced, because the replacement calls it and the
        // destructor puts it back.
        gJobRunClearKeys = ComPortServices.clearKeyBuffer;
        ComPortServices.clearKeyBuffer = JobRunClearKeysKeepingEsc;
    }
    ~TJobRunQuitGuard() {
        SetRunningMachineJob(nullptr, nullptr);
        if (!active) return;
        SetComBetweenCommands(nullptr, nullptr);
        ComPortServices.clearKeyBuffer = gJobRunClearKeys;
        gJobRunClearKeys = nullptr;
    }
    bool active;
    TJobRunQuitGuard(const TJobRunQuitGuard&) = delete;
    TJobRunQuitGuard& operator=(const TJobRunQuitGuard&) = delete;
};

}  // namespace

// ---- Setup fields ---------------------------------------------------------------

TJobRepeatFields ReadJobRepeatFields(const TMachineSetup& s) {
    // The settings are packed bytes with fields at odd offsets (pitchX starts at byte 1), so they
    // are copied with memcpy instead of being read through a pointer. Byte 16 is skipped.
    TJobRepeatFields f;
    const u8* b = s.RepeatSettings;
    f.arrayMode = char(b[0]);
    std::memcpy(&f.pitchX, b + 1, 4);
    std::memcpy(&f.pitchY, b + 5, 4);
    std::memcpy(&f.columns, b + 9, 2);
    std::memcpy(&f.rows, b + 11, 2);
    f.markMode = b[13];
    std::memcpy(&f.markTool, b + 14, 2);
    std::memcpy(&f.repeatCount, b + 17, 2);
    return f;
}

// The offsets must stay the same as in ReadJobRepeatFields. RunMachineJob uses this to switch the
// array mode off in the setup itself, because JobMoveTo and WalkJobFile read the fields from there
// again.
void WriteJobRepeatFields(TMachineSetup& s, const TJobRepeatFields& f) {
    u8* b = s.RepeatSettings;
    b[0] = u8(f.arrayMode);
    std::memcpy(b + 1, &f.pitchX, 4);
    std::memcpy(b + 5, &f.pitchY, 4);
    std::memcpy(b + 9, &f.columns, 2);
    std::memcpy(b + 11, &f.rows, 2);
    b[13] = f.markMode;
    std::memcpy(b + 14, &f.markTool, 2);
    std::memcpy(b + 17, &f.repeatCount, 2);
}

// A result of 0 stands for no second spindle: ChangerSwapTools then has the tool changed by hand.
// Values that are not finite count as 0 too, so they cannot get into the X zero.
f32 SecondSpindleOffset(const TMachineSetup& s) {
    const f32 v = s.ProbingValues[0];
    return std::isfinite(v) ? v : 0.0f;
}

// ---- Moves -----------------------------------------------------------------------

f32 AxisValue(const TVectorRecord& point, char letter) {
    const f32 x = point.x, y = point.y, z = point.value;
    return JobRunAxis(letter, x, y, z, 0.0f);
}

// Ends the run on the machine: drop what is unsent, lift, spindle off, abort. An error already set
// wins over the given state, and callers pass 0 to keep it. Later calls send nothing more and only
// settle the error state.
void JobRunSafeStop(TJobRunState& run, u16 state) {
    // A quit seen between two commands ends the program here, where no
    // operation is under way: the exit procedure ends the job on the machine.
    if (std::exchange(run.quitSeen, false)) {
        HoldQuit(false);
        PumpMessages();
    }
    const u16 held = MachineErrorState;
    if (run.send && !run.safeStopSent && ComPortWorks()) {
        // Set before the first command, so that JobRunMayOperate lets the following ones through
        // and a failure among them does not start a second stop.
        run.safeStopSent = true;
        // The position must be corrected first, because the lift below goes straight up from where
        // the machine will really stand.
        JobRunDiscardUnsent(run);
        // Cleared for the moment because the drivers send nothing while an error is set; the error
        // saved above comes back at the end.
        MachineErrorState = 0;
        ComError = 0;
        // The lift comes before the spindle stop, so the tool is out of the material while it
        // still turns.
        if (run.machineZ != 0.0f) MachineMoveTo(*run.setup, true, run.machineX, run.machineY, 0.0f);
        run.machineZ = 0.0f;
        if (MachineErrorState == 0) MachineSpindleOff(*run.setup);
        run.spindleOn = false;
        if (MachineErrorState == 0) MachineAbort(*run.setup);
        // When nothing else was wrong, a failure of the stop itself becomes the run's error.
        if (held == 0 && state == 0) state = MachineErrorState;
        MachineErrorState = 0;
    }
    MachineErrorState = held != 0 ? held : state;
}

// Called through the job registration while the program is ending. It does in one go what
// RunMachineJob would do after the walk: safe stop, file, machine, port and last position.
void JobRunQuitEnd(TJobRunState& run) {
    if (!run.send) return;
    auto esc = ComPortServices.escPressed;
    // Swapped only for this function: waits of the serial layer now end by time, as no key can be
    // typed any more.
    ComPortServices.escPressed = JobRunQuitEsc;
    gJobRunQuitStart = ComClockNow();
    // The quit is under way: nothing more is held back, nothing pumped.
    run.walking = false;
    if (std::exchange(run.quitSeen, false)) HoldQuit(false);
    JobRunSafeStop(run, kJobRunStopped);
    JobRunCloseFile(run);
    MachineCloseDefault(*run.setup);
    // The queue gets its time to drain before the port closes, otherwise the lift and the spindle
    // stop could be lost in it.
    ComDrainOutput(kJobRunQuitWaitMs);
    CloseComPort();
    run.setup->LastX = run.machineX;
    run.setup->LastY = run.machineY;
    // From here on the run counts as not sending, so a second call returns at once and the code
    // that called into the quit sends nothing more.
    run.send = false;
    ComPortServices.escPressed = esc;
}

// A rapid move to a point already in machine coordinates, for stations, park position and lifts:
// no offsets, zero point or tool length are added. The run's position follows even when nothing is
// sent, so that the preview of the machine's path stays continuous.
void MoveInMachineCoords(TJobRunState& run, bool send, f32 x, f32 y, f32 z) {
    const std::array<f32, 3> from = {run.machineX, run.machineY, run.machineZ};
    run.machineX = x;
    run.machineY = y;
    run.machineZ = z;
    if (run.previewOpen && run.setup->JobOption3914 == 'J') IsoPenTo(run.pen, x, y, z);
    if (send && MachineErrorState == 0) JobRunSendMove(run, true, from);
}

// The way of a job point to the machine: check, count the cut length, draw, shift, convert, check
// again, send. With zeroZ the machine Z becomes 0 whatever z says.
void JobMoveTo(TJobRunState& run, bool rapid, bool zeroZ, f32 x, f32 y, f32 z) {
    if (MachineErrorState != 0) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        JobRunSafeStop(run, kJobRunReadError);
        return;
    }
    if (!rapid) {
        const f64 dx = f64(x) - run.lastX, dy = f64(y) - run.lastY, dz = f64(z) - run.lastZ;
        // The feed length is measured in space, so a plunge counts too: from (0,0,0) to (3,4,0)
        // adds 5. Rapid moves do not wear the tool and are left out.
        run.window.done = f32(f64(run.window.done) + std::sqrt(dx * dx + dy * dy + dz * dz));
        // Only a request: the change itself waits until the current record is finished, where
        // WalkJobFile looks at it. An infinite tool life never asks for one.
        if (std::isfinite(run.toolLife) && run.window.done >= run.toolLife && run.setup->ToolChangerCount > 0)
            run.toolChangeRequest = true;
    }
    // Kept in job coordinates without any shift, so the callers can pass lastX and lastY back in
    // to move straight up or down.
    run.lastX = x, run.lastY = y, run.lastZ = z;
    const bool array = ReadJobRepeatFields(*run.setup).arrayMode == 'J';
    const bool drawJob = run.previewOpen && run.setup->JobOption3914 != 'J';
    auto draw = [&](f32 px, f32 py, f32 pz) {
        if (!drawJob) return;
        if (rapid) IsoPenTo(run.pen, px, py, pz);
        else IsoLineToShaded(run.pen, px, py, pz);
    };
    if (!array) {
        // Drawn before the centre shift, as the preview covers the job's own extent. In array mode
        // the offset comes first instead, so that the parts appear side by side.
        draw(x, y, z);
        x += run.centreX;
        y += run.centreY;
    } else {
        x += run.offsetX;
        y += run.offsetY;
        draw(x, y, z);
    }
    f32 mx = 0, my = 0, mz = 0;
    JobRunToMachine(run, x, y, z, mx, my, mz);
    if (zeroZ) mz = 0;
    // Written as a negated comparison so that a value that is not a number is refused as well.
    if (!(std::fabs(mx) < kJobRunFarTarget && std::fabs(my) < kJobRunFarTarget && std::fabs(mz) < kJobRunFarTarget)) {
        JobRunSafeStop(run, kJobRunReadError);
        return;
    }
    // Taken before the position is overwritten; JobRunSendMove returns to it when the move is held
    // back.
    const std::array<f32, 3> from = {run.machineX, run.machineY, run.machineZ};
    run.machineX = mx, run.machineY = my, run.machineZ = mz;
    if (run.previewOpen && run.setup->JobOption3914 == 'J') {
        if (rapid) IsoPenTo(run.pen, mx, my, mz);
        else IsoLineToShaded(run.pen, mx, my, mz);
    }
    if (!run.send) return;
    // On these types with tool places a negative machine Z ends the run before anything is sent.
    if (JobRunTypeIn(JobRunType(run), {0, 2, 4, 5}) && run.setup->ToolPlaces >= 1 && mz < 0) {
        JobRunSafeStop(run, kJobRunBelowZero);
        return;
    }
    JobRunSendMove(run, rapid, from);
}

// Lifts to machine Z 0 first and only then travels to the park position, so the tool does not
// cross the part at depth.
void ParkMachine(TJobRunState& run) {
    const bool sends = run.send && JobRunSubtractsLength(JobRunType(run));
    MoveInMachineCoords(run, sends, run.machineX, run.machineY, 0);
    MoveInMachineCoords(run, sends, run.setup->ParkX, run.setup->ParkY, 0);
    run.walkState = 0;
}

// ---- Feeds -----------------------------------------------------------------------

void SetRapidFeeds(TJobRunState& run) {
    if (run.feedState == 1) return;
    // The run window keeps showing the path's working feeds during rapid moves, in m/min: 20 mm/s
    // appears as 1.2.
    run.window.feedXY = run.cutFeed * kJobRunPerMin;
    run.window.feedZ = run.plungeFeed * kJobRunPerMin;
    if (run.send) {
        MachineSetFeedXY(*run.setup, run.rapidSpeed);
        MachineSetFeedZ(*run.setup, run.rapidSpeed);
    }
    run.feedState = 1;
}

void SetPlungeFeed(TJobRunState& run) {
    if (run.feedState == 3) return;
    run.window.feedZ = run.plungeFeed * kJobRunPerMin;
    if (run.send) MachineSetFeedZ(*run.setup, run.plungeFeed);
    run.feedState = 3;
}

void SetCutFeed(TJobRunState& run) {
    // The state alone is not enough: a record of kind 156 can change cutFeed within a path, and
    // the comparison with the shown feed notices that.
    if (run.feedState == 2 && run.window.feedXY == run.cutFeed * kJobRunPerMin) return;
    run.window.feedXY = run.cutFeed * kJobRunPerMin;
    if (run.send) MachineSetFeedXY(*run.setup, run.cutFeed);
    run.feedState = 2;
}

// ---- Preview ---------------------------------------------------------------------

void BeginRunPreview(TJobRunState& run) {
    const TMachineSetup& s = *run.setup;
    if (s.JobOption3913 != 'J') return;
    // Repeats call this once per part, so a drawing still open is finished before the next begins.
    if (run.previewOpen) IsoFinish(run.pen);
    run.pen.belowColour = 7;
    run.pen.aboveColour = 8;
    IsoBegin(run.preview, run.pen, s.JobValue3916, s.JobValue3920, 'J', true, s.JobOption3915 != 0 && s.JobOption3915 != 'N');
    switch (s.JobValue3924) {
    case 1: run.pen.belowColour = 7; break;
    case 2: run.pen.belowColour = 3; break;
    case 3: run.pen.belowColour = 12; break;
    // Other values draw both sides of the level in one colour.
    default: run.pen.aboveColour = run.pen.belowColour; break;
    }
    run.previewOpen = true;
}

// ---- Tool change -----------------------------------------------------------------

void ChangerStationVisit(TJobRunState& run, i16 station, bool clamp) {
    if (station < 1 || station > 99) return;
    const TToolStation& t = run.setup->Stations[station - 1];
    const f32 h = run.setup->ToolChangerLength;
    const f32 steps[5][3] = {{t.X2, t.Y2, h}, {t.X, t.Y, h}, {t.X, t.Y, t.Z}, {t.X, t.Y, h}, {t.X2, t.Y2, h}};
    for (int k = 0; k < 5 && MachineErrorState == 0; ++k) {
        MoveInMachineCoords(run, run.send, steps[k][0], steps[k][1], steps[k][2]);
        // Step 2 is the lowest point, the one place where the tool may be gripped or let go.
        if (k == 2 && MachineErrorState == 0 && run.send) {
            if (clamp) MachineClampTool(*run.setup);
            else MachineReleaseTool(*run.setup);
            // The safe stop sets the state the loop tests, so the way back out is not travelled
            // after a failed grip.
            if (MachineErrorState != 0) JobRunSafeStop(run, 0);
        }
    }
}

void ShowManualToolChange(TJobRunState& run, i16 station) {
    std::string text = JobRunText(kMsgJobRunManualFirst) + "\r\n" + JobRunText(kMsgJobRunManualFirst + 1) + " " +
                       std::to_string(station) + "\r\n" + JobRunText(kMsgJobRunManualFirst + 2);
    const TToolRecord* tool = nullptr;
    // The tool is found through the path number, not the station; without a matching record the
    // window stays without a profile.
    if (run.job && run.pathNumber >= 1 && std::size_t(run.pathNumber - 1) < run.job->tools.size())
        tool = &run.job->tools[std::size_t(run.pathNumber - 1)];
    TScreenWindow w{};
    w.left = i16(ScreenWidth - 260);
    w.right = ScreenWidth;
    w.top = 52;
    w.rows = 13;
    w.bottom = i16(w.top + 13 * 16);  // the 13 text rows the window saves
    OpenScreenWindow(w);
    DrawPlainButton(w.left, w.top, w.right, JobRunText(kMsgJobRunManualTitle), i16(w.top + 24));
    if (tool) DrawToolProfile(w.left + 10, w.top + 30, w.right - 10, 0, *tool, w.bottom - 10);
    // The Kuhlmann type gets no message here, as MachineToolChangeStep has already passed the
    // station to its driver.
    if (JobRunType(run) != kMachineKuhlmann) ShowInfo(text);
    CloseScreenWindow(w);
}

// Brings the tool for pathStation into use in one of three ways: by the changer, by hand, or by
// switching to the second spindle. An error ends it early, and the caller must test
// MachineErrorState.
void ChangerSwapTools(TJobRunState& run) {
    TMachineSetup& s = *run.setup;
    SetRapidFeeds(run);
    if (s.ToolChangerPresent == 'J') {
        MoveInMachineCoords(run, run.send, run.machineX, run.machineY, 0);
        const i16 from = run.spindleStation;
        // The old tool is put back only if it came from a real station; otherwise the new one is
        // fetched straight away.
        if (MachineErrorState == 0 && from >= 1 && from <= 99) {
            MoveInMachineCoords(run, run.send, s.Stations[from - 1].X2, s.Stations[from - 1].Y2, 0);
            if (MachineErrorState == 0) ChangerStationVisit(run, from, false);
        }
        if (MachineErrorState == 0) ChangerStationVisit(run, run.pathStation, true);
        if (MachineErrorState == 0 && run.pathStation >= 1 && run.pathStation <= 99)
            MoveInMachineCoords(run, run.send, s.Stations[run.pathStation - 1].X2, s.Stations[run.pathStation - 1].Y2, 0);
        return;
    }
    const f32 second = SecondSpindleOffset(s);
    if (second == 0.0f) {
        MoveInMachineCoords(run, run.send, run.machineX, run.machineY, 0);
        // The travel to the park position gives room for the hand change and is made only if
        // parking is switched on.
        if (s.Option344 == 'J' && JobRunType(run) != kMachineKuhlmann)
            MoveInMachineCoords(run, run.send, s.ParkX, s.ParkY, 0);
        if (MachineErrorState != 0) return;
        ShowManualToolChange(run, run.pathStation);
    }
    // The first path of a part runs on the first spindle; a change in a later path moves the X
    // zero by the offset. JobRunPartSetUp takes the plain zero again for the next part.
    if (run.pathsInPart > 1) run.zeroX += second;
    MoveInMachineCoords(run, run.send, run.machineX, run.machineY, 0);
}

// Makes the tool of pathStation ready: change, length and spindle. Types 0, 2 and 5 pause while
// the run leads the change and finds the length, and the other types do it all in
// MachineToolChange. Afterwards the counters that belong to one tool start again.
void MachineToolChangeStep(TJobRunState& run) {
    TMachineSetup& s = *run.setup;
    if (run.pathStation == 0) run.pathStation = 1;
    const u8 type = JobRunType(run);
    if (run.send) {
        // The way to the stations or the sensor changes the position, so the place before the
        // change is remembered for the return.
        const f32 keepX = run.machineX, keepY = run.machineY;
        const bool same = run.pathStation == run.spindleStation;
        const bool noPlaces = type == kMachineVhf && s.ToolPlaces == 0;
        if (!same && !noPlaces) {
            if (JobRunTypeIn(type, {0, 2, 5})) {
                MachinePause(s);
                if (type == kMachineKuhlmann) MachineToolChange(u16(run.pathStation), s);
                run.spindleOn = false;
                // No speed counts as sent any more, so the block further down switches the spindle
                // on again after the change.
                run.shownRpm = 0;
                if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
                // A stop or quit seen while the pause waited ends the run
                // here, as the next operation would be refused: no station
                // question and no jog dialog after it.
                if (!JobRunMayOperate(&run)) return JobRunSafeStop(run, 0);
                // The pause waited for the machine: it stands where it was sent.
                run.ackX = run.machineX, run.ackY = run.machineY;
                // Stations above 99 have no table entry, so the user confirms the tool. Setting
                // spindleStation then makes the comparisons below skip the changer.
                if (run.pathStation > 99) {
                    if (!JobRunAsk(kMsgJobRunManualStation, " " + std::to_string(run.pathStation), kMsgJobRunContinue)) {
                        return JobRunSafeStop(run, kJobRunStopped);
                    }
                    run.spindleStation = run.pathStation;
                }
                const u8 mode = s.ToolLengthMode;
                if (mode == 1 || mode == 2) {
                    // Must come before the measuring, which needs the new tool in the spindle.
                    if (run.pathStation != run.spindleStation) ChangerSwapTools(run);
                    if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
                    f32 measured = 0;
                    // Mode 1 probes by itself if the driver has the feature; mode 2, or a driver
                    // without it, leaves the measuring to the user in the dialog.
                    if (mode == 1 && MachineHasFeature(s, 2)) {
                        measured = MachineProbeZ(s);
                        // -1: no contact, Esc, an error or no probe: no length.
                        if (!(measured >= 0.0f)) return JobRunSafeStop(run, kJobRunNoLength);
                    } else {
                        f32 x = s.SensorX, y = s.SensorY, z = s.SensorDepth, a = 0;
                        const std::string caption = JobRunText(kMsgJobRunMeasureCaption) + " " +
                                                    std::to_string(run.pathStation) + " " +
                                                    JobRunText(kMsgJobRunMeasureTool);
                        CamError = 0;
                        // The dialog takes its own input (Esc, the right
                        // button) between its commands.
                        run.walking = false;
                        JogPositionDialog(caption, run.toolName, x, y, z, a, s, MachineHasFeature(s, 2) ? 2 : 0, 15);
                        run.walking = run.send;
                        if (CamError != 0) {
                            CamError = 0;
                            return JobRunSafeStop(run, kJobRunStopped);
                        }
                        // The dialog moved the machine by its own commands, so the run takes over
                        // the dialog's X and Y and lifts there.
                        MoveInMachineCoords(run, true, x, y, 0);
                        measured = z;
                    }
                    if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
                    // A reading different from the sensor's set depth is a new measurement: with
                    // ProbeHeight 120 and a reading of 75 the length is 45, and it is stored for
                    // the station. An equal reading keeps the stored length.
                    if (measured != s.SensorDepth) {
                        run.toolLength = s.ProbeHeight - measured;
                        if (run.pathStation >= 1 && run.pathStation <= 99 && run.toolLength > 0)
                            s.Stations[run.pathStation - 1].Length = run.toolLength;
                    } else if (run.pathStation >= 1 && run.pathStation <= 99) {
                        run.toolLength = s.Stations[run.pathStation - 1].Length;
                    }
                    // The length is subtracted from each machine Z on these types, so the run does
                    // not go on without a positive one.
                    if (!(run.toolLength > 0)) return JobRunSafeStop(run, kJobRunNoLength);
                } else if (mode == 3) {
                    if (run.pathStation != run.spindleStation) ChangerSwapTools(run);
                    if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
                    if (run.pathStation >= 1 && run.pathStation <= 99)
                        run.toolLength = s.Stations[run.pathStation - 1].Length;
                } else {
                    return JobRunSafeStop(run, kJobRunBadMode);
                }
                // Back over the old place at machine Z 0 before the resume, since the walk goes on
                // from there.
                MoveInMachineCoords(run, true, keepX, keepY, 0);
                // A plain return is enough, because a failed move has already taken the safe stop.
                if (MachineErrorState != 0) return;
                MachineResume(s);
                s.SpindleStation = run.pathStation;
            } else {
                MachineToolChange(u16(run.pathStation), s);
                s.SpindleStation = run.pathStation;
            }
            if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
        }
        // Speeds are compared in whole revolutions: 18000.3 after 18000 sends nothing.
        if (JobRunSpindleControl(run) && (!run.spindleOn || run.shownRpm != i32(std::lround(run.spindleSpeed)))) {
            MachineSpindleOn(s);
            MachineSetSpindleSpeed(s, run.spindleSpeed);
            run.shownRpm = i32(std::lround(run.spindleSpeed));
            run.spindleOn = true;
            if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
        }
    } else if (run.pathStation != run.spindleStation && s.ToolChangerPresent != 'J' && run.pathsInPart > 1) {
        // The preview draws the second spindle's shift as the machine runs it.
        run.zeroX += SecondSpindleOffset(s);
    }
    run.toolChangeRequest = false;
    run.window.done = 0;
    run.window.tool = run.pathStation;  // the run window's tool line
    run.contour = 0;
    // Set last, as the comparisons above still need the station of the old tool.
    run.spindleStation = run.pathStation;
}

// ---- The walk --------------------------------------------------------------------

bool NextCutDepth(TJobRunState& run) {
    if (MachineErrorState != 0) return false;
    run.clamp = false;
    const TMachineJob& job = *run.job;
    const std::size_t p = std::size_t(std::clamp<i32>(run.pathNumber - 1, 0, i32(job.tools.size()) - 1));
    const TToolRecord& tool = job.tools[p];
    const f32 pathDepth = p < job.paths.size() ? job.paths[p].pathDepth : 0.0f;
    f32 b = run.depthL;
    bool found = false;
    for (int i = 1; i <= 5 && !found; ++i) {
        const f32 c = tool.depth[i - 1];
        // Rounded to thousandths with a small margin, so the level just cut does not count as
        // deeper through rounding.
        if (std::round(f64(c) * 1000.0) / 1000.0 - 0.001 > b) {
            run.cutDepthNumber = i16(i);
            // Each of the five depths has its own bit that decides whether JobRunDepth cuts off or
            // scales at this level.
            run.clamp = (tool.depthFlags >> (i - 1)) & 1;
            b = c;
            found = true;
        }
    }
    if (!found && std::round(f64(pathDepth) * 1000.0) / 1000.0 - 0.001 > b) {
        b = pathDepth;
        found = true;
    }
    // A tool depth beyond the path's own depth is cut back to it: 10 with a path depth of 8 gives
    // 8. If 8 was already cut, the next test ends the path.
    if (pathDepth < b) b = pathDepth;
    if (b > run.depthL) run.depthL = b;
    else found = false;
    if (pathDepth > 0) {
        // The share of the full depth reached at this level, 3 / 8 = 0.375 in the first pass of
        // the example.
        run.ratio = run.depthL / pathDepth;
    } else {
        // A path without depth gets no further level and keeps its heights unscaled.
        run.ratio = 1;
        found = false;
    }
    if (found) {
        // The same records are read again for the new level, so the walk's loop must test
        // run.record afresh in each round.
        run.record = run.pathStartRecord;
        if (run.fileOpen) Seek(run.file, run.record);
        run.contour = 0;
    }
    JobRunHeights(run);
    return found;
}

// The point on the line from the last position to (x, y, z) where the depth reaches the current
// level, taking the line to start at depth 0. From (0,0) to (10,0) with z 8 and level 4 the share
// is 0.5 and the point (5,0). The caller makes sure that z is not less than the level, so the
// point lies between the two ends.
void LevelEntryPoint(const TJobRunState& run, f32 x, f32 y, f32 z, f32& px, f32& py) {
    // Also keeps the division below from meeting a zero.
    if (z == 0) {
        px = x, py = y;
        return;
    }
    const f32 t = run.depthL / z;
    px = run.lastX + t * (x - run.lastX);
    py = y == run.lastY ? y : run.lastY + t * (y - run.lastY);
}

// Starts the path in pathNumber: lift, take over the tool's values, change the tool, choose the
// first cut level. It must run with run.record on the path's first record, which is remembered for
// the later levels.
void BeginJobPath(TJobRunState& run) {
    TMachineJob& job = *run.job;
    if (run.first) {
        if (run.send) {
            // The stored last position is only the starting value; MachineReadPoint may replace it
            // with the machine's own, from which the run then counts.
            TVectorRecord here = MakeRecord(11, run.setup->LastX, run.setup->LastY, 0);
            MachineReadPoint(here, *run.setup);
            run.machineX = here.x, run.machineY = here.y, run.machineZ = 0;
            MachineMoveTo(*run.setup, true, here.x, here.y, 0);
            if (MachineErrorState != 0) return JobRunSafeStop(run, 0);
        }
        run.first = false;
    } else {
        // Between two paths the tool goes up to machine Z 0 at the last point before anything else
        // happens.
        JobMoveTo(run, true, true, run.lastX, run.lastY, run.lastZ);
    }
    if (MachineErrorState != 0) return;
    run.walkState = 3;
    run.pathNumber = i16(std::clamp<i32>(run.pathNumber, 1, std::max(job.pathCount, 1)));
    ++run.pathsInPart;
    const std::size_t p = std::size_t(std::min<i32>(run.pathNumber - 1, i32(job.tools.size()) - 1));
    const TToolRecord& tool = job.tools[p];
    run.pen.belowColour = tool.colour;
    run.toolName = tool.Nam.Str().substr(0, 21);
    auto finite = [](f32 v) { return std::isfinite(v) ? v : 0.0f; };
    run.spindleSpeed = finite(tool.Spd);
    run.FEt = finite(tool.FEt);
    run.Off = finite(tool.Off);
    run.pathStation = i16(tool.WSt);
    // A tool life of 1 or less means no limit; infinity then never meets the test in JobMoveTo.
    run.toolLife = tool.StZ > 1.0f ? tool.StZ : std::numeric_limits<f32>::infinity();
    run.window.total = JobMilledLength(tool);
    run.window.done = 0;
    run.contourCount = p < job.paths.size() ? job.paths[p].contourCount : 0;
    run.pathDepth = p < job.paths.size() ? job.paths[p].pathDepth : 0;
    run.contour = 0;
    const f32 maxFeed = run.setup->RapidSpeedText;
    run.rapidSpeed = finite(run.setup->RapidSpeedKuhlPcNc) / kJobRunPerMin;
    // The tool's feed is capped by the setup's maximum: 1.5 with a maximum of 1.2 gives 1.2 / 0.06
    // = 20 mm/s.
    run.cutFeed = std::min(finite(tool.VXY), finite(maxFeed)) / kJobRunPerMin;
    run.plungeFeed = std::min(finite(tool.EVZ), finite(maxFeed)) / kJobRunPerMin;
    MachineToolChangeStep(run);
    if (MachineErrorState != 0) return;
    if (run.startCutDepth > 1 && run.startCutDepth <= 6) {
        // To begin at level 3 the second depth counts as already cut, and NextCutDepth then finds
        // the next deeper one. The reset makes this hold for the first path only.
        run.depthL = tool.depth[run.startCutDepth - 2];
        run.startCutDepth = 1;
    } else {
        run.depthL = 0;
    }
    run.pathStartRecord = run.record;
    // The result is not needed: a path without depth is still walked once, and the call also sets
    // the heights.
    NextCutDepth(run);
    run.window.counter = i16(std::clamp<i32>(run.contour, 0, 32767));
}

namespace {

// Carries out one record, depending on walkState: 3 a path just begun at machine Z 0, 0 lifted
// between contours, 1 cutting at the fixed depth, 2 cutting with the depths of the records.
void JobRunRecord(TJobRunState& run, const TVectorRecord& r) {
    const f32 x = r.x, y = r.y, z = r.value;
    const f32 lx = run.lastX, ly = run.lastY;
    switch (r.kind) {
    case 10:
        switch (run.walkState) {
        case 3:
            if (run.send) MachineNextLineNumber(*run.setup);
            // Down in stages: over the point at machine Z 0, then travel height, then approach,
            // and only the last piece at plunge feed.
            JobMoveTo(run, true, true, x, y, 0);
            JobMoveTo(run, true, false, x, y, run.safety);
            JobMoveTo(run, true, false, x, y, run.approach);
            SetPlungeFeed(run);
            JobMoveTo(run, false, false, x, y, run.cut);
            run.walkState = 1;
            JobRunContourUp(run);
            break;
        case 0:
            if (run.send) MachineNextLineNumber(*run.setup);
            // In the lifted state the contour starts at the last point, where the tool stands, so
            // the plunge happens there and the record's point is the first cut.
            JobMoveTo(run, true, false, lx, ly, run.approach);
            SetPlungeFeed(run);
            JobMoveTo(run, false, false, lx, ly, run.cut);
            SetCutFeed(run);
            JobMoveTo(run, false, false, x, y, run.cut);
            run.walkState = 1;
            JobRunContourUp(run);
            break;
        case 1:
            SetCutFeed(run);
            JobMoveTo(run, false, false, x, y, run.cut);
            break;
        default:
            SetCutFeed(run);
            // After a cut with varying depth the tool first goes to the fixed depth in place, so
            // that the next line is not a ramp.
            JobMoveTo(run, false, false, lx, ly, run.cut);
            JobMoveTo(run, false, false, x, y, run.cut);
            break;
        }
        break;
    case 11:
    case 13:
    case 27:
        if (run.walkState == 3) {
            JobMoveTo(run, true, true, x, y, 0);
            JobMoveTo(run, true, false, x, y, run.safety);
            run.walkState = 0;
        } else if (run.walkState == 0) {
            JobMoveTo(run, true, false, x, y, run.safety);
        } else {
            // Up at the last point before travelling, so the tool does not cross the material
            // sideways.
            SetRapidFeeds(run);
            JobMoveTo(run, true, false, lx, ly, run.safety);
            JobMoveTo(run, true, false, x, y, run.safety);
            run.walkState = 0;
        }
        break;
    case 12:
        // Tested here because JobRunDepth with clamp set would turn a depth that is not a number
        // into the level's depth, and JobMoveTo would not notice.
        if (!std::isfinite(z)) {
            JobRunSafeStop(run, kJobRunReadError);
            break;
        }
        if (run.walkState == 3) {
            if (run.send) MachineNextLineNumber(*run.setup);
            JobMoveTo(run, true, true, x, y, 0);
            JobMoveTo(run, true, false, x, y, run.safety);
            JobMoveTo(run, true, false, x, y, run.approach);
            SetPlungeFeed(run);
            JobMoveTo(run, false, false, x, y, JobRunDepth(run, z));
            run.walkState = 2;
            JobRunContourUp(run);
        } else if (run.walkState == 0) {
            if (run.send) MachineNextLineNumber(*run.setup);
            // At a clamped level the record may reach deeper than this pass cuts, so the entry
            // begins where the line meets the level and not at the contour's start.
            if (run.clamp && run.ratio < 1.0f && z >= run.depthL) {
                f32 px = 0, py = 0;
                LevelEntryPoint(run, x, y, z, px, py);
                JobMoveTo(run, true, false, px, py, run.safety);
                JobMoveTo(run, true, false, px, py, run.approach);
                // An entry with sideways travel is a cut and gets the cut feed; straight down it
                // is a plunge.
                if (x != px || y != py) SetCutFeed(run);
                else SetPlungeFeed(run);
                JobMoveTo(run, false, false, x, y, run.approach + run.depthL);
            } else {
                JobMoveTo(run, true, false, lx, ly, run.safety);
                JobMoveTo(run, true, false, lx, ly, run.approach);
                if (x != lx || y != ly) SetCutFeed(run);
                else SetPlungeFeed(run);
                JobMoveTo(run, false, false, x, y, JobRunDepth(run, z));
            }
            run.walkState = 2;
            JobRunContourUp(run);
        } else {
            SetCutFeed(run);
            JobMoveTo(run, false, false, x, y, JobRunDepth(run, z));
            run.walkState = 2;
        }
        break;
    case 133:
        if (run.send && MachineErrorState == 0) MachineSetOutput(*run.setup, x, y);
        break;
    case 156:
        // Takes effect at the next SetCutFeed, which sees that the shown feed no longer fits.
        if (std::isfinite(x)) run.cutFeed = x / kJobRunPerMin;
        break;
    case 157:
        // The end record of a path. Clearing the feed state makes the next path send its feeds
        // anew, even if the tool stays the same.
        run.feedState = 0;
        // With a deeper level left the file is already rewound and the same path runs again;
        // otherwise the next path begins.
        if (!NextCutDepth(run) && MachineErrorState == 0) {
            ++run.pathNumber;
            BeginJobPath(run);
        }
        run.refreshNow = true;
        break;
    default: break;
    }
}

// Part set-up: zero point, part extent, travel check, centre shifts. False
// when the part may not run.
bool JobRunPartSetUp(TJobRunState& run, f32 offsetX, f32 offsetY) {
    TMachineSetup& s = *run.setup;
    const TZeroPoint& zero = JobRunZero(run);
    run.feedState = 0;
    run.spindleOn = run.spindleOn && run.send;
    run.toolName.clear();
    // Undoes a shift by the second spindle from the part before.
    run.zeroX = zero.X;
    run.offsetX = offsetX;
    run.offsetY = offsetY;
    run.pathsInPart = 0;
    const f32 zeroXYZ[3] = {zero.X, zero.Y, zero.Z};
    const f32 off[3] = {offsetX, offsetY, 0};
    for (int a = 0; a < 3; ++a) {
        run.partMin[a] = run.mapMin[a] + zeroXYZ[a] + off[a];
        run.partMax[a] = run.mapMax[a] + zeroXYZ[a] + off[a];
    }
    // The shift that brings the middle of the part onto the zero point: with zero X 100 and a part
    // from 100 to 300 it is 100 - 200 = -100.
    run.centreX = zero.CentreOnX == 'J' ? zero.X - (run.partMin[0] + run.partMax[0]) / 2 : 0.0f;
    run.centreY = zero.CentreOnY == 'J' ? zero.Y - (run.partMin[1] + run.partMax[1]) / 2 : 0.0f;
    if (s.JobOption335 != 'J') {
        MachineErrorState = 0;
        return true;
    }
    // The job's corners where the moves put them: offsets or centre shift,
    // axis letters, zero point, tool length.
    const bool array = ReadJobRepeatFields(s).arrayMode == 'J';
    const TVectorRecord& lo = run.job->extentMin;
    const TVectorRecord& hi = run.job->extentMax;
    f32 mn[3] = {std::numeric_limits<f32>::max(), std::numeric_limits<f32>::max(), std::numeric_limits<f32>::max()};
    f32 mx[3] = {-mn[0], -mn[0], -mn[0]};
    // The three bits of k choose low or high for X, Y and Z, which gives the eight corners. All
    // are converted, because negated or exchanged axes can make any of them the outermost.
    for (int k = 0; k < 8; ++k) {
        f32 x = (k & 1) ? hi.x : lo.x, y = (k & 2) ? hi.y : lo.y;
        const f32 z = (k & 4) ? hi.value : lo.value;
        x += array ? offsetX : run.centreX;
        y += array ? offsetY : run.centreY;
        f32 m[3];
        JobRunToMachine(run, x, y, z, m[0], m[1], m[2]);
        for (int a = 0; a < 3; ++a) mn[a] = std::min(mn[a], m[a]), mx[a] = std::max(mx[a], m[a]);
    }
    u16 state = 0;
    for (int a = 0; a < 3; ++a)
        if (!(mn[a] >= 0)) state = u16(((a + 1) << 8) | 4);
    for (int a = 0; a < 3; ++a)
        if (!(mx[a] <= s.Travel[a])) state = u16(((a + 4) << 8) | 4);
    MachineErrorState = state;
    return state == 0;
}

}  // namespace

// Runs one part from run.record to the job's end record. The part is checked before the file is
// opened, so a refused one makes no move of its own. On any error the file is closed and
// MachineErrorState tells the reason.
void WalkJobFile(TJobRunState& run, bool park, bool first, f32 offsetX, f32 offsetY) {
    if (!JobRunPartSetUp(run, offsetX, offsetY)) {
        // Refused before any move of this part: lift and stop what runs.
        JobRunSafeStop(run, 0);
        return;
    }
    run.first = first;
    Assign(run.file, run.job->jobFile);
    Reset(run.file, 13, 0);
    if (!run.file.IsOpen()) return JobRunSafeStop(run, kJobRunReadError);
    run.fileOpen = true;
    const i32 size = FileSize(run.file);
    Seek(run.file, run.record);
    BeginJobPath(run);
    if (MachineErrorState != 0) return JobRunCloseFile(run);
    while (run.record < size && run.record < run.job->endRecord) {
        TVectorRecord r{};
        u16 got = 0;
        BlockRead(run.file, &r, 1, got);
        // Advanced before the record is carried out: a path end makes BeginJobPath remember
        // run.record as the start of the next path, and NextCutDepth may set it back.
        ++run.record;
        if (got != 1) {
            JobRunSafeStop(run, kJobRunReadError);
            return JobRunCloseFile(run);
        }
        JobRunRecord(run, r);
        if (run.toolChangeRequest && MachineErrorState == 0) {
            run.toolChangeRequest = false;
            run.window.done = 0;
            // The replacement tool sits a whole set of stations further on: station 3 with a count
            // of 10 becomes 13, and after its life 23.
            run.pathStation = i16(std::clamp<i32>(run.pathStation + run.setup->ToolChangerCount, 0, 32767));
            if (run.walkState == 0) {
                MachineToolChangeStep(run);
            } else {
                // In the middle of a contour the tool lifts, is changed, plunges to the same point
                // and depth, and the old state is restored, so the next record goes on as if
                // nothing had happened.
                const u8 state = run.walkState;
                const f32 x = run.lastX, y = run.lastY, z = run.lastZ;
                SetRapidFeeds(run);
                JobMoveTo(run, true, false, x, y, run.safety);
                MachineToolChangeStep(run);
                JobMoveTo(run, true, false, x, y, run.approach);
                SetPlungeFeed(run);
                JobMoveTo(run, false, false, x, y, z);
                SetCutFeed(run);
                run.walkState = state;
            }
        }
        // The end of the file, or the end record of a one-path run: a
        // further cut depth of the path follows there too.
        if (run.record >= size || run.record >= run.job->endRecord) NextCutDepth(run);
        if (MachineErrorState != 0) return JobRunCloseFile(run);
        // The window is redrawn on every fourth record and at once after a path end; a stop by the
        // user is acted on here too.
        if (run.refreshNow || run.record % 4 == 0) {
            JobRunWindowUpdate(run, run.refreshNow);
            run.refreshNow = false;
            if (run.window.abort) {
                JobRunCloseFile(run);
                return JobRunSafeStop(run, kJobRunStopped);
            }
        }
    }
    SetRapidFeeds(run);
    // The last contour may end in the material, so the tool is lifted before marking, parking or
    // the next part.
    JobMoveTo(run, true, false, run.lastX, run.lastY, run.safety);
    run.walkState = 0;
    if (ReadJobRepeatFields(*run.setup).markMode != 0 && ReadJobRepeatFields(*run.setup).arrayMode == 'J')
        MarkArrayPart(run);
    if (MachineErrorState != 0) {
        JobRunSafeStop(run, 0);
        return JobRunCloseFile(run);
    }
    // Parked before the spindle is switched off, which leaves the spindle running until the tool
    // is away from the part.
    if (park) ParkMachine(run);
    JobRunSpindleOffAtEnd(run);
    if (run.send && JobRunSpindleControl(run)) run.spindleOn = false;
    JobRunCloseFile(run);
    run.pathNumber = 1;
}

// Marks the finished part of an array with the mark tool. It overwrites the run's tool values,
// feeds and station, which the next part's BeginJobPath sets again.
void MarkArrayPart(TJobRunState& run) {
    TMachineSetup& s = *run.setup;
    const TJobRepeatFields f = ReadJobRepeatFields(s);
    SetRapidFeeds(run);
    // Lifted with the heights of the last path, before the values of the mark tool replace them.
    JobMoveTo(run, true, false, run.lastX, run.lastY, run.safety);
    run.walkState = 0;
    if (MachineErrorState != 0) return;
    TToolRecord tool{};
    GetTool(tool, std::clamp<int>(f.markTool, 0, 199));
    auto finite = [](f32 v) { return std::isfinite(v) ? v : 0.0f; };
    run.toolName = tool.Nam.Str().substr(0, 21);
    run.spindleSpeed = finite(tool.Spd);
    run.FEt = finite(tool.FEt);
    run.Off = finite(tool.Off);
    run.pathStation = i16(tool.WSt);
    run.toolLife = tool.StZ > 1.0f ? tool.StZ : std::numeric_limits<f32>::infinity();
    run.rapidSpeed = finite(s.RapidSpeedKuhlPcNc) / kJobRunPerMin;
    run.cutFeed = std::min(finite(tool.VXY), finite(s.RapidSpeedText)) / kJobRunPerMin;
    run.plungeFeed = std::min(finite(tool.EVZ), finite(s.RapidSpeedText)) / kJobRunPerMin;
    // Own heights at full depth: those in the run are scaled by the last path's ratio.
    f32 safety = 0, approach = 0, cut = 0;
    if (s.FixedSafetyHeight == 'J') {
        safety = -s.SafetyDistance, approach = 0, cut = run.FEt;
    } else {
        safety = 0, approach = run.Off, cut = run.Off + run.FEt;
    }
    MachineToolChangeStep(run);
    if (MachineErrorState != 0) return;
    const f32 x0 = run.mapMin[0], y0 = run.mapMin[1], x1 = run.mapMax[0], y1 = run.mapMax[1];
    auto ok = [] { return MachineErrorState == 0; };
    auto enter = [&](f32 x, f32 y) {
        JobMoveTo(run, true, false, x, y, safety);
        JobMoveTo(run, true, false, x, y, approach);
        SetPlungeFeed(run);
        JobMoveTo(run, false, false, x, y, cut);
    };
    auto leave = [&](f32 x, f32 y) {
        SetRapidFeeds(run);
        JobMoveTo(run, true, false, x, y, safety);
    };
    switch (f.markMode) {
    case 1: {
        // Mode 1 cuts the rectangle around the part's extent in one closed line.
        enter(x0, y0);
        SetCutFeed(run);
        const f32 corners[4][2] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (const auto& c : corners)
            if (ok()) JobMoveTo(run, false, false, c[0], c[1], cut);
        leave(x0, y0);
        break;
    }
    case 2: {
        // Mode 2 cuts a corner angle with legs of 5 at each corner; each row holds the start of
        // the first leg, the corner and the end of the second.
        const f32 legs[4][6] = {{x0 + 5, y0, x0, y0, x0, y0 + 5},
                                {x1 - 5, y0, x1, y0, x1, y0 + 5},
                                {x1 - 5, y1, x1, y1, x1, y1 - 5},
                                {x0 + 5, y1, x0, y1, x0, y1 - 5}};
        for (const auto& l : legs) {
            if (!ok()) break;
            enter(l[0], l[1]);
            SetCutFeed(run);
            JobMoveTo(run, false, false, l[2], l[3], cut);
            JobMoveTo(run, false, false, l[4], l[5], cut);
            leave(l[4], l[5]);
        }
        break;
    }
    case 3: {
        // Mode 3 only plunges once at each corner.
        const f32 points[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& p : points) {
            if (!ok()) break;
            enter(p[0], p[1]);
            leave(p[0], p[1]);
        }
        break;
    }
    default: MachineErrorState = kJobRunBadMode; break;
    }
}

// ---- The run ---------------------------------------------------------------------

void RunMachineJob(TMachineJob& job, bool send, TMachineSetup& setup) {
    TJobRepeatFields f = ReadJobRepeatFields(setup);
    // Counts come from the stored setup: refuse what no run can mean before
    // anything is opened.
    const bool countsBad = f.repeatCount < 0 || f.repeatCount > kJobRunMaxCount ||
                           (f.repeatCount == 0 && f.arrayMode == 'J' &&
                            (f.columns < 1 || f.columns > kJobRunMaxCount || f.rows < 1 || f.rows > kJobRunMaxCount ||
                             !std::isfinite(f.pitchX) || !std::isfinite(f.pitchY)));
    if (countsBad) {
        ShowError(JobRunText(kMsgJobRunCountRefused));
        return;
    }
    TJobRunState run;
    run.job = &job;
    run.setup = &setup;
    run.send = send;
    MachineErrorState = 0;
    if (job.status != kMachineJobUsable || job.tools.empty()) {
        MachineErrorState = kJobRunNotUsable;
        ReportMachineError();
        return;
    }
    const char letters[3] = {setup.AxisAssign[0], setup.AxisAssign[1], setup.AxisAssign[2]};
    for (int a = 0; a < 3; ++a) {
        run.mapMin[a] = AxisValue(job.extentMin, letters[a]);
        run.mapMax[a] = AxisValue(job.extentMax, letters[a]);
        // A negated axis letter turns the order round: an extent of 0 to 50 becomes 0 and -50 and
        // is put right as -50 to 0.
        if (run.mapMin[a] > run.mapMax[a]) std::swap(run.mapMin[a], run.mapMax[a]);
    }
    run.machineX = setup.LastX, run.machineY = setup.LastY, run.machineZ = 0;
    // The last position known to be reached. It moves on only when the machine has confirmed, and
    // is stored instead of the target if the end is not acknowledged.
    run.ackX = setup.LastX, run.ackY = setup.LastY;
    run.lastX = setup.LastX, run.lastY = setup.LastY, run.lastZ = run.mapMin[2];
    run.record = job.startRecord;
    run.pathNumber = job.startPath;
    run.startCutDepth = job.startCutDepth;
    run.contour = job.startContour;
    job.repetition = 0;
    run.window = TRunProgress{};
    OpenRunWindow(run.window);
    run.refreshNow = true;
    run.toolChangeRequest = false;
    run.spindleStation = setup.SpindleStation;
    run.toolLength = JobRunLengthOf(setup, run.spindleStation);
    // A quit while the run sends ends it on the machine before any port closes.
    TJobRunQuitGuard quitGuard(send ? &run : nullptr);
    if (send) {
        MachineOpen(setup, job.tools.data(), i32(job.tools.size()));
    }
    if (MachineErrorState == 0) {
        run.walking = send;
        if (setup.JobOption3914 == 'J') {
            run.preview.min = MakeRecord(1, 0, 0, 0);
            run.preview.max = MakeRecord(5, setup.Travel[0], setup.Travel[1], setup.Travel[2]);
        } else {
            run.preview.min = job.extentMin;
            run.preview.max = job.extentMax;
            if (setup.FixedSafetyHeight == 'J') {
                run.preview.min.value = run.preview.min.value - setup.SafetyDistance;
                run.preview.max.value = run.preview.max.value - setup.SafetyDistance;
            }
        }
        const bool graphic = setup.JobOption3913 == 'J';
        const bool park = setup.Option344 == 'J';
        // Repeats take precedence over the array. The change goes into the setup because the walk
        // reads the mode from there.
        if (f.repeatCount > 0) {
            f.arrayMode = 'N';
            WriteJobRepeatFields(setup, f);
        }
        if (f.repeatCount > 0 && send) {
            // The count gives the repeats after the first part, so 2 means 3 parts.
            run.partCount = i16(f.repeatCount + 1);
            for (i32 i = 0; i <= f.repeatCount && MachineErrorState == 0; ++i) {
                if (i > 0) {
                    // Only the first part may start in the middle of the job; each repeat begins
                    // at the first path and level.
                    run.record = FirstPathRecord(job);
                    run.pathNumber = 1;
                    run.startCutDepth = 1;
                    const u8 type = EffectiveMachineType(setup);
                    if (setup.ReferenceAtOpen == 'J') {
                        if (JobRunTypeIn(type, {0, 2, 4, 5, 8, 9, 10})) {
                            if (!JobRunAsk(kMsgJobRunNextRepeat, "", kMsgJobRunContinue)) {
                                JobRunSafeStop(run, kJobRunStopped);
                                break;
                            }
                        }
                        MachineProgramStop(setup);
                    }
                }
                job.repetition = i16(i);
                run.window.partNumber = i16(i + 1);
                BeginRunPreview(run);
                if (graphic && run.previewOpen) {
                    if (i > 0 && setup.JobOption3914 == 'J') IsoMoveTo(run.pen, run.machineX, run.machineY, run.machineZ);
                    else IsoMoveTo(run.pen, run.preview.min.x, run.preview.min.y, run.preview.min.value);
                }
                WalkJobFile(run, park, true, 0, 0);
            }
        } else if (f.arrayMode == 'J') {
            if (setup.JobOption3914 != 'J') {
                // The preview grows to hold the whole array: 3 columns with a pitch of 40 add 80
                // in X.
                run.preview.max.x = run.preview.max.x + f32(f.columns - 1) * f.pitchX;
                run.preview.max.y = run.preview.max.y + f32(f.rows - 1) * f.pitchY;
            }
            BeginRunPreview(run);
            if (run.previewOpen) IsoMoveTo(run.pen, run.preview.min.x, run.preview.min.y, run.preview.min.value);
            run.partCount = i16(f.columns * f.rows > 32767 ? 32767 : f.columns * f.rows);
            const i16 startRow = std::clamp<i16>(job.startRow, 1, f.rows);
            for (i16 r = startRow; r <= f.rows && MachineErrorState == 0; ++r) {
                const i16 startColumn = std::clamp<i16>(job.startColumn, 1, f.columns);
                // A chosen start column applies to the first row only; the rows after it begin at
                // column 1.
                job.startColumn = 1;
                for (i16 c = startColumn; c <= f.columns && MachineErrorState == 0; ++c) {
                    // Parts are numbered row by row: row 2, column 3 of 5 columns is part 8.
                    run.window.partNumber = i16(std::min<i32>((r - 1) * f.columns + c, 32767));
                    const f32 ox = f32(c - 1) * f.pitchX, oy = f32(r - 1) * f.pitchY;
                    const bool last = c == f.columns && r == f.rows;
                    // Only the last part of the array may park; the others go straight on to their
                    // neighbour.
                    if (last) WalkJobFile(run, park, false, ox, oy);
                    else WalkJobFile(run, false, c == startColumn && r == startRow, ox, oy);
                    if (MachineErrorState == 0) {
                        run.record = FirstPathRecord(job);
                        run.pathNumber = 1;
                        run.startCutDepth = 1;
                    }
                }
            }
        } else {
            BeginRunPreview(run);
            if (run.previewOpen) IsoMoveTo(run.pen, run.preview.min.x, run.preview.min.y, run.preview.min.value);
            WalkJobFile(run, park, true, 0, 0);
        }
    }
    // A stop or quit seen between two commands, whatever the walk did after
    // it: the safe stop (once).
    run.walking = false;
    if (run.window.abort || run.quitSeen || run.heldBack) JobRunSafeStop(run, kJobRunStopped);
    if (run.previewOpen) IsoFinish(run.pen);
    run.previewOpen = false;
    // Done is what the machine did: the line's queue drains and the
    // controller confirms (where its driver can) before the run counts as
    // done. Otherwise the last position it acknowledged is kept.
    bool acknowledged = true;
    if (send && MachineErrorState == 0) {
        // The waiting time grows with the queue: 500 bytes still queued allow 500 * 20 + 1000 =
        // 11000 ms.
        ComDrainOutput(u32(std::max(ComOutputQueued(), 0)) * 20 + 1000);
        acknowledged = MachineConfirmIdle(setup);
        if (!acknowledged) JobRunSafeStop(run, 0);
    }
    setup.LastX = acknowledged ? run.machineX : run.ackX;
    setup.LastY = acknowledged ? run.machineY : run.ackY;
    JobRunCloseFile(run);
    if (send) MachineCloseDefault(setup);
    // Taken out before the windows below wait for the user, so a quit there no longer tries to end
    // a job that is over.
    SetRunningMachineJob(nullptr, nullptr);
    // A job the machine finished stays in view until the user has seen its
    // end: however short, the run window shows under the box, with the
    // job's whole length done.
    if (send && acknowledged && MachineErrorState == 0) {
        ShowRunFinished(run.window);
        if (job.confirmEnd) ShowInfo(MessageText(kMsgJobRunFinished, -kMessageTextLength));
    }
    CloseRunWindow(run.window);
    // The part did not fit into the travel: its placement is shown before the message.
    if ((MachineErrorState & 0xFF) == 4) {
        TJobHeader header;
        header.jobFile = job.jobFile;
        header.extent.min = TQ2RRecord{1, job.extentMin.x, job.extentMin.y};
        header.extent.max = TQ2RRecord{5, job.extentMax.x, job.extentMax.y};
        ShowJobPlacement(header, setup);
    }
    ReportMachineError();
    if (setup.KeepPortOpen == 'N') CloseComPort();
}

}  // namespace quor
