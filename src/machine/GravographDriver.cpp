// Sections: the shared link (port or command file) and number texts; the
// Gravograph state, moves and operations.
#include "machine/GravographDriver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"

namespace quor {

// Turns the moves, feeds, spindle switches and tool changes of a job into short text commands and
// sends them to a serial port or, when the setup's port is 0, into a command file in the work
// directory. Open creates the one shared state and picks the target, the other operations work on
// that state, and close or release frees it. Feeds are only remembered; the next move that is not
// skipped sends a changed speed ahead of its target. MachineErrorState is the common stop: once it
// is set, GravoSend drops everything, and only GravoSendAlways still tries to get a line out.
TGravoScreen GravoScreen;

namespace {

// Owned here and null outside a job; MachineDriverState points to the same object, so both must be
// cleared together, as GravoFreeState does.
GravoState* gGravoState = nullptr;

std::string GravoText(i16 n) {
    std::string s = MessageText(n, -kMessageTextLength);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The low byte holds the error kind and the high byte its detail. File failures use this code too,
// so a job stops in the same way on either target.
constexpr u16 kGravoLinkLost = u16((kComNotOpen << 8) + kMachineErrorTransport);

// A line of the command file; a failure is reported by the file layer and
// stops the job like a lost line.
void GravoWriteLine(TGravoLink& link, std::string_view text) {
    if (!link.fileOpen) {
        MachineErrorState = kGravoLinkLost;
        return;
    }
    std::string line(text);
    line += "\r\n";
    sys::Write(link.file, line);
    if (CheckIOResult() != 0) MachineErrorState = kGravoLinkLost;
}

// The port is told the command's length before the first byte. The loop ends at the first
// ComError, so the rest of a broken command is not sent, and the error is then carried into
// MachineErrorState.
void GravoWritePort(std::string_view text) {
    ComPurgeInput();
    ComBeginCommand(text.size());
    for (char ch : text) {
        if (ComError != 0) break;
        ComWriteByteWaitKey(u8(ch));
    }
    MachineErrorFromCom();
}

f64 GravoFinite(f32 v) { return std::isfinite(v) ? f64(v) : 0.0; }

// ---- Gravograph operations ---------------------------------------------------------

void GravoSpindleOnOp(TMachineSetup& setup) {
    if (!gGravoState || MachineErrorState != 0) return;
    GravoState& st = *gGravoState;
    if (setup.SendSpindleSpeeds == 'J' && !st.spindleOn) GravoSend(st.link, "! 1");
    // The flag is set even when the setup sends no spindle command, so it records that the job
    // wants the spindle on. After a failed send it keeps its old value.
    if (MachineErrorState == 0) st.spindleOn = true;
}

void GravoSpindleOffOp(TMachineSetup&) {
    if (!gGravoState || MachineErrorState != 0) return;
    GravoState& st = *gGravoState;
    if (st.spindleOn) GravoSend(st.link, "! 0");
    if (MachineErrorState == 0) st.spindleOn = false;
}

void GravoOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    // A state left from an earlier job is freed first, which also closes its command file if that
    // is still open.
    GravoFreeState();
    gGravoState = new GravoState;
    GravoState& st = *gGravoState;
    // Published before the checks below, so after a failed open the state still exists and close
    // or release can clean up.
    MachineDriverState = &st;
    // Both speeds start equal, so the first move sends no second V command unless a feed was set
    // in between. A rapid speed of 3 gives 3 / 0.06 = 50.
    st.lastSpeedSent = st.requestedSpeed = f32(GravoFinite(setup.RapidSpeedText) / 0.06);
    if (!GravoSetupUsable(setup, true)) return;
    if (!GravoLinkOpen(st.link, setup, kGravoCommandFile)) return;
    GravoSend(st.link, "^DF");
    st.referenceSent = setup.ReferenceAtOpen == 'J';
    if (st.referenceSent) GravoSend(st.link, "!NR");
    GravoSend(st.link, "V " + GravoIntText(st.requestedSpeed));
}

void GravoCloseOp(TMachineSetup& setup) {
    if (!gGravoState) {
        // Without a state there is no link to close, but a port that the setup does not keep open
        // is still shut.
        if (setup.Com.Port != 0 && setup.KeepPortOpen == 'N') CloseComPort();
        return;
    }
    GravoState& st = *gGravoState;
    if (MachineErrorState == 0) {
        GravoSend(st.link, "H");
    } else {
        // The safe end: the spindle stops while the line works.
        GravoSendAlways(st.link, "! 0");
    }
    // Must come before the state is freed, because the link is part of it.
    GravoLinkClose(st.link, setup);
    GravoFreeState();
}

void GravoMoveOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) { GravoMoveTo(setup, rapid, x, y, depth); }

// The requested speed follows every feed given (a feed equal to the last
// speed sent must replace a different one requested since, or the next move
// would run at the wrong speed).
void GravoSetFeedXYOp(TMachineSetup&, f32 speed) {
    if (!gGravoState || !std::isfinite(speed)) return;
    gGravoState->requestedSpeed = speed;
}

void GravoSetFeedZOp(TMachineSetup&, f32 speed) {
    if (!gGravoState || !std::isfinite(speed)) return;
    // Both feed setters write the same requested speed, so the last call before a move wins; here
    // it is limited to kGravoFeedZCap.
    gGravoState->requestedSpeed = std::min(speed, kGravoFeedZCap);
}

void GravoToolChangeOp(u16, TMachineSetup& setup) {
    if (!gGravoState || MachineErrorState != 0) return;
    GravoState& st = *gGravoState;
    // A reference run already made at open is not repeated at the first tool change; the flag is
    // cleared below, so later changes make their own.
    if (setup.ReferenceAtToolChange == 'J' && !st.referenceSent) {
        GravoSpindleOffOp(setup);
        GravoSend(st.link, "!NR");
        GravoSpindleOnOp(setup);
    }
    st.referenceSent = false;
    // The old position is dropped so that the next move is not measured against a place from
    // before the change.
    st.lastX = st.lastY = st.lastDepth = kGravoUndefined;
}

// Before the operator's manual action the spindle stops; the resume starts
// it again when it ran.
void GravoPauseOp(TMachineSetup& setup) {
    if (!gGravoState || MachineErrorState != 0) return;
    gGravoState->spindleOnAtPause = gGravoState->spindleOn;
    GravoSpindleOffOp(setup);
}

void GravoResumeOp(TMachineSetup& setup) {
    if (!gGravoState || MachineErrorState != 0) return;
    if (gGravoState->spindleOnAtPause) GravoSpindleOnOp(setup);
    // Cleared so that a second resume without a pause does not start the spindle.
    gGravoState->spindleOnAtPause = false;
}

f32 GravoProbeZOp(TMachineSetup&) { return -1.0f; }

// Ends the job without the H command, the prompt or the question of a normal close. On a port the
// spindle stop is tried even after an error; a command file is just closed.
void GravoReleaseDriver() {
    if (gGravoState) {
        if (!gGravoState->link.exportMode) GravoSendAlways(gGravoState->link, "! 0");
        if (gGravoState->link.fileOpen) {
            sys::Close(gGravoState->link.file);
            IOResult();
            gGravoState->link.fileOpen = false;
        }
    }
    GravoFreeState();
}

const TMachineDriver kGravoDriverTable = [] {
    TMachineDriver d;
    d.open = GravoOpenOp;
    d.close = GravoCloseOp;
    d.moveTo = GravoMoveOp;
    d.setFeedXY = GravoSetFeedXYOp;
    d.setFeedZ = GravoSetFeedZOp;
    d.spindleOn = GravoSpindleOnOp;
    d.spindleOff = GravoSpindleOffOp;
    d.toolChange = GravoToolChangeOp;
    d.pause = GravoPauseOp;
    d.resume = GravoResumeOp;
    d.probeZ = GravoProbeZOp;
    d.release = GravoReleaseDriver;
    return d;
}();

}  // namespace

// ---- The shared link -----------------------------------------------------------------

bool GravoLinkOpen(TGravoLink& link, const TMachineSetup& setup, const char* fileName) {
    link.fileName = fileName;
    link.exportMode = setup.Com.Port == 0;
    link.fileOpen = false;
    ComError = 0;
    if (link.exportMode) {
        GravoScreen.promptLine(GravoText(kMsgGravoExportPrompt));
        // CamError is set aside so that a value from earlier work is not taken for a failure of
        // RewriteT. It is put back on success; on failure the new error stays.
        const i32 camError = CamError;
        CamError = 0;
        Assign(link.file, WorkDir + fileName);
        RewriteT(link.file);
        if (CamError != 0) {
            MachineErrorState = kGravoLinkLost;
            return false;
        }
        CamError = camError;
        link.fileOpen = true;
        return true;
    }
    OpenComPort(setup.Com);
    MachineErrorFromCom();
    return MachineErrorState == 0;
}

void GravoSend(TGravoLink& link, std::string_view text) {
    if (MachineErrorState != 0 || text.empty()) return;
    if (link.exportMode) {
        GravoWriteLine(link, text);
    } else {
        GravoWritePort(text);
    }
}

void GravoSendAlways(TGravoLink& link, std::string_view text) {
    // The held error is lifted for this one line, because the write would otherwise be judged by
    // it, and is restored at the end. With no error held, a failure of this write remains set.
    const u16 held = MachineErrorState;
    MachineErrorState = 0;
    if (link.exportMode) {
        if (link.fileOpen) GravoWriteLine(link, text);
    } else if (ComPortWorks()) {
        ComError = 0;
        GravoWritePort(text);
        if (ComError != kComNotOpen) ComError = 0;
    }
    if (held != 0) MachineErrorState = held;
}

void GravoLinkClose(TGravoLink& link, const TMachineSetup& setup) {
    if (!link.exportMode) {
        // After an error the port is closed even if the setup keeps it open, so the next job has
        // to open it anew.
        if (setup.KeepPortOpen == 'N' || MachineErrorState != 0) CloseComPort();
        return;
    }
    if (link.fileOpen) {
        Close(link.file);
        link.fileOpen = false;
    }
    GravoScreen.clearPrompt();
    GravoScreen.errorSound();
    ComHostSleep(500);
    const std::string name = link.fileName;
    const std::string question =
        GravoText(kMsgGravoFileWord) + " \"" + name + "\"\r\n" + GravoText(kMsgGravoOpenQuestion);
    if (AskQuestion(question)) GravoScreen.showTextFile(WorkDir + name);
}

std::string GravoIntText(f64 v) {
    const f64 r = std::round(v);
    if (!std::isfinite(r)) return "0";
    // The clamp keeps the value inside the range of long long, where llround is defined;
    // non-finite values have already become "0".
    const long long n = std::llround(std::clamp(r, -9.0e15, 9.0e15));
    return std::to_string(n);
}

std::string GravoStepText(f64 mm, f64 step) { return GravoIntText(mm / step); }

// Depth counts positive downwards in the job but is sent negative: depth 2 at 0.01 mm per step
// gives "-200".
std::string GravoDepthText(f64 depth, f64 step) { return depth == 0 ? std::string("0") : GravoIntText(-depth / step); }

void GravoShowBadSetup() {
    ShowError(GravoText(kMsgGravoBadSetup) + "\r\n" + GravoText(kMsgGravoBadSetup2));
    MachineErrorState = 5;  // stopped; the message is said
}

bool GravoSetupUsable(const TMachineSetup& setup, bool withZ) {
    bool ok = std::isfinite(setup.RapidSpeedText) && setup.RapidSpeedText > 0;
    // Moves divide by these step sizes without a further check, so zero, negative and non-finite
    // values must be stopped here. Without withZ the third axis is not looked at.
    for (int a = 0; a < (withZ ? 3 : 2); ++a) ok = ok && std::isfinite(setup.MmPerStep[a]) && setup.MmPerStep[a] > 0;
    if (ok) return true;
    GravoShowBadSetup();  // stopped; the message is said
    return false;
}

// ---- Gravograph ------------------------------------------------------------------------

GravoState* GravoCurrentState() { return gGravoState; }

// Can be called at any time, also twice. MachineDriverState is cleared only if it points to this
// state, so another driver's pointer is left alone.
void GravoFreeState() {
    if (gGravoState && MachineDriverState == gGravoState) MachineDriverState = nullptr;
    if (gGravoState && gGravoState->link.fileOpen) {
        sys::Close(gGravoState->link.file);
        IOResult();
    }
    delete gGravoState;
    gGravoState = nullptr;
}

void InitGravographDriver() { GravoFreeState(); }

const TMachineDriver& GravographDriver() { return kGravoDriverTable; }

void GravoMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gGravoState || MachineErrorState != 0) return;
    GravoState& st = *gGravoState;
    if (st.lastMoveKind != 0) {
        const f64 minMove = GravoFinite(setup.MinimumMove);
        // A move is skipped only if all three axes change by less than the minimum. The last
        // position then stays, so small steps add up: with a minimum of 0.05, targets 0.02 and
        // 0.04 are skipped and 0.06 is sent. A minimum of 0 skips nothing.
        if (std::fabs(f64(x) - st.lastX) < minMove && std::fabs(f64(y) - st.lastY) < minMove &&
            std::fabs(f64(depth) - st.lastDepth) < minMove)
            return;
    }
    const std::string sx = GravoStepText(x, setup.MmPerStep[0]);
    const std::string sy = GravoStepText(y, setup.MmPerStep[1]);
    const std::string sz = GravoDepthText(depth, setup.MmPerStep[2]);
    if (rapid) {
        st.lastMoveKind = 11;
        // This replaces the requested feed, so the caller must set the feed again before the next
        // feed move, or that move runs at rapid speed.
        st.requestedSpeed = f32(GravoFinite(setup.RapidSpeedText) / 0.06);
    } else {
        st.lastMoveKind = 12;
    }
    if (st.requestedSpeed != st.lastSpeedSent) {
        GravoSend(st.link, "V " + GravoIntText(st.requestedSpeed));
        st.lastSpeedSent = st.requestedSpeed;
    }
    // The speed has to go out first, as it applies to this move. With 0.01 mm per step, x 10, y 5
    // and depth 1 give "Z 1000 500 -100".
    GravoSend(st.link, "Z " + sx + " " + sy + " " + sz);
    st.lastX = x;
    st.lastY = y;
    st.lastDepth = depth;
}

}  // namespace quor
