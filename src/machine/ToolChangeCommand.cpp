/*
 * Swaps the spindle tool by changer, by hand or through the vhf's own command, measures its length
 * and guards the probing commands. The connecting routines follow one order: ask for the station,
 * switch the auxiliary output letters off, open, set the feed, pause, work, resume, close, report.
 * Moves run through ToolChgMove, which sends nothing while MachineErrorState is set, so a chain of
 * steps stops at its first error and x, y keep the last position reached. That position ends in
 * LastX/LastY, where the next command starts from. The error is held while resume and close run,
 * then put back.
 */
#include "machine/ToolChangeCommand.h"

#include <array>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JobRunCommands.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

std::string ToolChgText(i16 n) { return MessageText(n, -kMessageTextLength); }

// The two auxiliary outputs the ZRK switches on at connect stay off while
// a tool is changed; they are put back afterwards.
struct TToolChgOutputs {
    // Takes its copies before the letters are overwritten, so it has to be constructed ahead of
    // MachineOpen. The destructor puts them back on every return, after the close, and the caller
    // never stores the temporary 'N'.
    explicit TToolChgOutputs(TMachineSetup& s) : setup(s), suction(s.SuctionAtOpen), spray(s.SprayAtOpen) {
        s.SuctionAtOpen = 'N';
        s.SprayAtOpen = 'N';
    }
    ~TToolChgOutputs() {
        setup.SuctionAtOpen = suction;
        setup.SprayAtOpen = spray;
    }
    TToolChgOutputs(const TToolChgOutputs&) = delete;
    TToolChgOutputs& operator=(const TToolChgOutputs&) = delete;
    TMachineSetup& setup;
    char suction, spray;
};

bool ToolChgValidStation(i16 s) { return s >= 1 && s <= 99; }

// A rapid move; x, y follow when it was sent without error.
bool ToolChgMove(TMachineSetup& setup, f32 tx, f32 ty, f32 z, f32& x, f32& y) {
    // An error left by an earlier step blocks the move. ToolChgVisit relies on this: it does not
    // test the clamp or release itself, the next move refuses instead.
    if (MachineErrorState != 0) return false;
    MachineMoveTo(setup, true, tx, ty, z);
    if (MachineErrorState != 0) return false;
    x = tx;
    y = ty;
    return true;
}

// To the station's approach point and its place at the changer's height,
// down to the place, release or clamp, and back the same way.
bool ToolChgVisit(TMachineSetup& setup, i16 station, bool clamp, f32& x, f32& y) {
    // Stations count from 1, the table from 0. The caller must have checked the station with
    // ToolChgValidStation, since 0 would index before the table.
    const TToolStation& t = setup.Stations[station - 1];
    const f32 h = setup.ToolChangerLength;
    if (!ToolChgMove(setup, t.X2, t.Y2, h, x, y) || !ToolChgMove(setup, t.X, t.Y, h, x, y) ||
        !ToolChgMove(setup, t.X, t.Y, t.Z, x, y))
        return false;
    if (clamp) MachineClampTool(setup);
    else MachineReleaseTool(setup);
    return ToolChgMove(setup, t.X, t.Y, h, x, y) && ToolChgMove(setup, t.X2, t.Y2, h, x, y);
}

void ToolChgPark(TMachineSetup& setup, bool park, f32& x, f32& y) {
    // The result of the move is not used here; a failed park shows in MachineErrorState, and x, y
    // then stay at the position before it.
    if (park && setup.Option344 == 'J') ToolChgMove(setup, setup.ParkX, setup.ParkY, 0, x, y);
}

}  // namespace

u8 AskToolStation(i16& station, i16 minimum, const TMachineSetup& setup) {
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], ToolChgText(kMsgToolChgStation), f32(station), 'I', f32(minimum), 99, 2, 0);
    const std::string title = ToolChgText(kMsgToolChgTitle) + " (" + std::to_string(setup.SpindleStation) + ")";
    const u8 result = ParamDialogPlain(title, fields, 1);
    if (result != kToolChgDialogCancelled) {
        const f32 v = fields[0].Value;
        // The entry is limited before it is rounded: with minimum 1, an entry of 0.4 gives 1, 7.6
        // gives 8 and 120 gives 99. A value that is not finite keeps the preset station.
        station = std::isfinite(v) ? i16(std::lround(std::fmin(std::fmax(v, f32(minimum)), 99.0f))) : station;
    }
    return result;
}

bool ChangerSwapDirect(TMachineSetup& setup, i16 from, i16 to, f32& x, f32& y) {
    // A station outside 1..99 skips its half of the swap: from 0 to 5 only fetches tool 5, from 5
    // to 0 only puts tool 5 away.
    if (ToolChgValidStation(from)) {
        const TToolStation& t = setup.Stations[from - 1];
        // The approach point is reached at depth 0 first, and only there does ToolChgVisit go to
        // the changer's height. The fetch below ends the same way, back at depth 0.
        if (!ToolChgMove(setup, t.X2, t.Y2, 0, x, y) || !ToolChgVisit(setup, from, false, x, y)) return false;
    }
    if (ToolChgValidStation(to)) {
        if (!ToolChgVisit(setup, to, true, x, y)) return false;
        const TToolStation& t = setup.Stations[to - 1];
        if (!ToolChgMove(setup, t.X2, t.Y2, 0, x, y)) return false;
    }
    return MachineErrorState == 0;
}

f32 MeasureToolByJog(TMachineSetup& setup, i16 station, f32& x, f32& y) {
    f32 px = setup.SensorX, py = setup.SensorY, pz = setup.SensorDepth, a = 0;
    const std::string caption =
        ToolChgText(kMsgJobRunMeasureCaption) + " " + std::to_string(station) + " " + ToolChgText(kMsgJobRunMeasureTool);
    CamError = 0;
    // The dialog starts at the stored sensor position and depth and hands back the confirmed
    // values in px, py, pz.
    JogPositionDialog(caption, "", px, py, pz, a, setup, MachineHasFeature(setup, 2) ? 2 : 0, 15);
    if (CamError != 0 || MachineErrorState != 0) {
        // The cancel is passed on as -1, so CamError is cleared to keep it from reaching later
        // code as an error of its own.
        CamError = 0;
        return -1.0f;
    }
    if (!ToolChgMove(setup, px, py, 0, x, y)) return -1.0f;
    return pz;
}

bool ChangeAndMeasureTool(const TMachineJob& job, TMachineSetup& setup, bool askSame, bool park) {
    i16 station = setup.SpindleStation;
    if (AskToolStation(station, 1, setup) == kToolChgDialogCancelled) return false;
    const bool same = station == setup.SpindleStation;
    if (same) {
        // From mode 3 on no length is measured, so with the tool already in the spindle nothing is
        // left to do and the machine is not contacted.
        if (setup.ToolLengthMode >= 3) {
            ShowInfo(ToolChgText(kMsgToolChgSameTool1) + "\r\n" + ToolChgText(kMsgToolChgSameTool2));
            return true;
        }
        if (askSame && !AskQuestion(ToolChgText(kMsgToolChgMeasureAgain) + " J/N?")) return true;
    }
    TToolChgOutputs outputs(setup);
    MachineOpen(setup, job.tools.data(), i32(job.tools.size()));
    MachineSetFeedXY(setup, setup.RapidSpeedKuhlPcNc / 0.06f);
    // The position last commanded: what is remembered afterwards.
    f32 x = setup.LastX, y = setup.LastY;
    MachinePause(setup);
    // A failure of the command itself is held aside so that the machine is
    // still resumed and closed; it is reported at the end.
    u16 failure = 0;
    if (MachineErrorState == 0 && !same) {
        // The result of ChangerSwapDirect is not needed: it fails only with MachineErrorState set,
        // and each later step tests that.
        if (setup.ToolChangerPresent == 'J') {
            ChangerSwapDirect(setup, setup.SpindleStation, station, x, y);
        } else if (ToolChgMove(setup, x, y, 0, x, y) && EffectiveMachineType(setup) != kMachineKuhlmann) {
            ShowInfo(ToolChgText(kMsgJobRunManualFirst) + "\r\n" + ToolChgText(kMsgJobRunManualFirst + 1) + " " +
                     std::to_string(station) + "\r\n" + ToolChgText(kMsgJobRunManualFirst + 2));
        }
    }
    // The stored length is the starting value. It stays when the mode is 3 or above and when the
    // measured height equals SensorDepth.
    f32 length = setup.Stations[station - 1].Length;
    if (MachineErrorState == 0 && setup.ToolLengthMode < 3) {
        f32 height = -1.0f;
        if (setup.ToolLengthMode == 1 && MachineHasFeature(setup, 2)) {
            height = MachineProbeZ(setup);
            // The driver probes at the sensor and lifts there.
            x = setup.SensorX;
            y = setup.SensorY;
        } else {
            height = MeasureToolByJog(setup, station, x, y);
        }
        // -1: no contact within the travel, Esc, an error or no probe.
        if (MachineErrorState == 0 && !(height >= 0.0f)) failure = kToolChgNoLength;
        // The length is what remains of the probe height: ProbeHeight 60 and a measured height of
        // 25 give 35. A height above ProbeHeight gives a negative length, which the next line
        // turns into kToolChgNoLength.
        if (failure == 0 && MachineErrorState == 0 && height != setup.SensorDepth) length = setup.ProbeHeight - height;
        if (failure == 0 && !(length > 0.0f)) failure = kToolChgNoLength;
    }
    const bool done = MachineErrorState == 0 && failure == 0;
    if (done) {
        setup.Stations[station - 1].Length = length;
        setup.SpindleStation = station;
        ToolChgPark(setup, park, x, y);
    }
    // Stored after a failure as well, because the machine has moved and the next command must
    // start from where it really stands.
    setup.LastX = x;
    setup.LastY = y;
    const u16 held = MachineErrorState;
    MachineErrorState = 0;
    MachineResume(setup);
    MachineCloseDefault(setup);
    // The first cause wins: a machine error from the work, then a failed measurement. Only without
    // either does an error from resume or close stay.
    if (held != 0) MachineErrorState = held;
    else if (failure != 0) MachineErrorState = failure;
    const bool ok = done && MachineErrorState == 0;
    ReportMachineError();
    return ok;
}

void ToolChangeVhf(const TMachineJob& job, TMachineSetup& setup, bool park) {
    i16 station = setup.SpindleStation;
    if (AskToolStation(station, 0, setup) == kToolChgDialogCancelled) return;
    TToolChgOutputs outputs(setup);
    MachineOpen(setup, job.tools.data(), i32(job.tools.size()));
    MachineSetFeedXY(setup, setup.RapidSpeedKuhlPcNc / 0.06f);
    MachinePause(setup);
    // The spindle is set to speed 0 before the changer command is sent.
    MachineSetSpindleSpeed(setup, 0);
    MachineToolChange(u16(station), setup);
    if (MachineErrorState == 0) {
        // The new station is recorded only after a change without error; otherwise the setup keeps
        // naming the old tool.
        setup.SpindleStation = station;
        f32 x = setup.LastX, y = setup.LastY;
        ToolChgPark(setup, park, x, y);
        setup.LastX = x;
        setup.LastY = y;
    }
    const u16 held = MachineErrorState;
    MachineErrorState = 0;
    MachineResume(setup);
    MachineClose(setup);
    if (held != 0) MachineErrorState = held;
    ReportMachineError();
}

void SetSpindleStation(TMachineSetup& setup) {
    i16 station = setup.SpindleStation;
    if (AskToolStation(station, 0, setup) != kToolChgDialogCancelled) setup.SpindleStation = station;
}

bool CheckProbeInSpindle(const TMachineJob& job, TMachineSetup& setup, bool park) {
    if (setup.ToolLengthMode == 3) return true;
    const i16 m = setup.MeasureStation;
    // A measure station outside 1..99 counts as length 0, so a positive ProbeHeight then passes
    // the test below.
    const f32 reference = ToolChgValidStation(m) ? setup.Stations[m - 1].Length : 0.0f;
    // With ProbeHeight 60 and a reference length of 35 the user is asked; with a reference of 60
    // or more the probing is refused.
    if (setup.ProbeHeight > reference) {
        const i32 first = job.tools.empty() ? 0 : i32(job.tools[0].WSt);
        const std::string text = ToolChgText(kMsgToolChgProbe1) + "\r\n" + ToolChgText(kMsgToolChgProbe2) + "\r\n" +
                                 ToolChgText(kMsgToolChgProbeSpindle) + " " + std::to_string(setup.SpindleStation) +
                                 "\r\n" + ToolChgText(kMsgToolChgProbeJob) + " " + std::to_string(first) + "\r\n" +
                                 ToolChgText(kMsgToolChgProbeStation) + " " + std::to_string(m) + " !\r\n" +
                                 ToolChgText(kMsgToolChgProbe6);
        // A no goes on with probing and leaves the tool as it is; only a yes starts the change.
        // There askSame is false, so choosing the station already in the spindle measures it again
        // without a further question.
        if (!AskQuestion(text)) return true;
        return ChangeAndMeasureTool(job, setup, false, park);
    }
    ShowInfo(ToolChgText(1240) + "\r\n" + ToolChgText(1241) + "\r\n" + ToolChgText(kMsgToolChgNoReference3));
    MachineErrorState = kToolChgCancelled;
    return false;
}

}  // namespace quor
