// Sections: state and sending; moves and arcs; the initialisation file and
// the setup notes; the operations and their table.
#include "machine/VhfDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"
#include "platform/PascalFile.h"

namespace quor {

// Drives a machine with short text commands, which go to the serial port or, when the setup's port
// is 0, line by line into a command file. VhfOpenOp sets up the one driver state that the other
// operations need; without it they do next to nothing. With an arc tolerance above 0, moves gather
// in a collector that hands them back as straight moves or arcs, so feed changes, spindle stops
// and the close must first force the gathered run out. MachineErrorState is the gate: once it is
// set, normal commands are dropped and only the safe end still sends. The flag here stays 1 until
// the initialisation has gone out.
u8 VhfInitPending = 1;
TVhfScreen VhfScreen;

namespace {

// Null until VhfOpenOp and again after VhfFreeState. The driver owns the object;
// MachineDriverState only points to the same one.
VhfState* gVhfState = nullptr;

std::string VhfText(i16 n) { return MessageText(n, -kMessageTextLength); }

std::string VhfCommandFilePath() { return WorkDir + kVhfCommandFile; }

// The arc tolerance: f32 at byte 27 of parameter record 0.
f32 VhfArcTolerance() {
    // 31 bytes just cover the f32 at offset 27, which is copied out because it is not aligned
    // there. A result of 0 turns collecting off, and each move is then handled at once as a
    // straight one.
    u8 general[31] = {};
    ReadParamRecord(0, general, 31);
    f32 t = 0;
    std::memcpy(&t, general + 27, sizeof t);
    return std::isfinite(t) && t > 0 ? t : 0.0f;
}

// The fallback of 0.01 keeps the divisor in VhfSteps above zero when the setup holds no usable
// step.
f32 VhfStepOf(const TMachineSetup& setup, int axis) {
    const f32 f = setup.MmPerStep[axis];
    return std::isfinite(f) && f > 0.0f ? f : 0.01f;
}

// Millimetres to whole machine steps: 12.34 mm at 0.01 mm per step gives 1234. A result that is
// not finite becomes 0, and the clamp keeps the number within 32 bits.
i64 VhfSteps(f64 mm, f64 step) {
    const f64 v = std::round(mm / step);
    if (!std::isfinite(v)) return 0;
    return i64(std::clamp(v, -2147483647.0, 2147483647.0));
}

std::string VhfInt(i64 v) { return std::to_string(v); }

// Appends one line to the command file; a failure is reported by the file
// layer and stops the job like a lost line.
void VhfAppendLine(std::string_view text) {
    TFile f;
    sys::Assign(f, VhfCommandFilePath());
    sys::AppendText(f);
    if (IOResult() == 0) {
        sys::Write(f, text);
        sys::Write(f, "\r\n");
        sys::Close(f);
    }
    if (CheckIOResult() != 0) MachineErrorState = u16((kComNotOpen << 8) + kMachineErrorTransport);
}

// The bytes of a command to the port; before each byte a pending ComError
// stops it.
void VhfWriteToPort(std::string_view text) {
    ComPurgeInput();
    ComBeginCommand(text.size());
    for (char ch : text) {
        // Leaving here cuts the command off in the middle; MachineErrorFromCom below then passes
        // the error on, so that no further normal command follows the fragment.
        if (ComError != 0) break;
        ComWriteByteWaitKey(u8(ch));
    }
    MachineErrorFromCom();
}

// A command of the safe end: sent whatever MachineErrorState holds.
void VhfSendAlways(std::string_view text) {
    // Passes over MachineErrorState only. VhfWriteToPort still stops at a pending ComError, so
    // callers must clear that first.
    if (!gVhfState) return;
    if (gVhfState->exportMode) {
        VhfAppendLine(text);
    } else if (ComPortWorks()) {
        VhfWriteToPort(text);
    }
}

// A feed is sent only just before a move that needs it, so several feed changes in a row cost one
// command. It counts as sent only if no error came up.
void VhfSendFeedIfPending() {
    VhfState& st = *gVhfState;
    if (st.requestedFeed != st.lastFeedSent) {
        VhfSendCommand("VS" + VhfInt(st.requestedFeed) + ";");
        if (MachineErrorState == 0) st.lastFeedSent = st.requestedFeed;
    }
}

// With a tolerance of 0 VhfMoveToOp bypasses the collector, so there is nothing to force out.
void VhfForceOutRun() {
    if (gVhfState && gVhfState->collector.tolerance > 0 && MachineErrorState == 0) VhfForceOut(gVhfState->collector);
}

// The outputs of the setup: spray 3, suction 1.
void VhfSetupOutputs(const TMachineSetup& setup, bool on, bool always) {
    // Builds for example "!O3,1;" for spray on. The always form is for the safe end, where
    // VhfSwitchOutput would be blocked by the error being handled.
    const auto send = [&](u8 output) {
        if (always) {
            VhfSendAlways("!O" + VhfInt(output) + "," + (on ? "1" : "0") + ";");
        } else {
            VhfSwitchOutput(output, on);
        }
    };
    if (setup.SprayAtOpen == 'J') send(kVhfOutputSpray);
    if (setup.SuctionAtOpen == 'J') send(kVhfOutputSuction);
}

// ---- Operations -------------------------------------------------------------------

void VhfOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    if (!gVhfState) gVhfState = new VhfState;
    VhfState& st = *gVhfState;
    TArcSink sink;
    // Both sinks read the global state when called, not when built, so a run forced out later uses
    // the setup of the latest operation that stored one.
    sink.straight = [](u8 kind, f32 x, f32 y, f32 depth) {
        if (gVhfState) VhfStraightMove(*gVhfState->setup, kind, x, y, depth);
    };
    sink.arc = [](const TArcParams& arc, const TVectorRecord& end) {
        if (gVhfState) VhfArcMove(*gVhfState->setup, arc, end);
    };
    // Clears position, feed and spindle memory of an earlier job. It must come before the sink is
    // moved in, which it would otherwise wipe out.
    st = VhfState{};
    st.setup = &setup;
    st.collector.sink = std::move(sink);
    VhfResetCollector(st.collector, TArcPolicy::Vhf, VhfArcTolerance());
    MachineDriverState = &st;
    ComError = 0;
    st.exportMode = setup.Com.Port == 0;
    if (st.exportMode) {
        VhfScreen.promptLine(VhfText(kMsgVhfExportPrompt));
        // An older CamError is set aside so that the test below sees only this file's result. It
        // comes back on success; on failure the new one stays.
        const i32 camError = CamError;
        CamError = 0;
        TFile f;
        Assign(f, VhfCommandFilePath());
        // Leaves an empty file, so the lines appended later belong to this job alone.
        Rewrite(f, 1);
        Close(f);
        if (CamError != 0) {
            MachineErrorState = u16((kComNotOpen << 8) + kMachineErrorTransport);
        } else {
            CamError = camError;
        }
    } else {
        OpenComPort(setup.Com);
        MachineErrorFromCom();
    }
    // The state is kept after a failed open; VhfCloseOp does the cleaning up.
    if (MachineErrorState != 0) return;
    // With ZeroAtConnect at 'J' the initialisation goes out at every successful open, otherwise
    // only while it is pending.
    if (setup.ZeroAtConnect == 'J' || VhfInitPending == 1) VhfSendInitFile(setup);
    VhfSetupOutputs(setup, true, false);
}

void VhfCloseOp(TMachineSetup& setup) {
    if (!gVhfState) {
        if (setup.Com.Port != 0 && setup.KeepPortOpen == 'N') CloseComPort();
        return;
    }
    VhfState& st = *gVhfState;
    st.setup = &setup;
    // The gathered run leaves before the outputs go off, so the last contour still has spray and
    // suction.
    if (MachineErrorState == 0) {
        VhfForceOutRun();
        VhfSetupOutputs(setup, false, false);
    }
    // Tested afresh, not as an else: forcing out the run above may itself have raised the error.
    if (MachineErrorState != 0 && !st.exportMode && ComPortWorks()) {
        // The safe end: spindle and outputs off while the line works.
        const u16 held = MachineErrorState;
        // Without this the pending error would stop the safe end before its first byte.
        ComError = 0;
        VhfSendAlways("RM0;");
        VhfSetupOutputs(setup, false, true);
        ComError = 0;
        // Sending sets the error state anew; the caller must still see the error that ended the
        // job.
        MachineErrorState = held;
    }
    if (!st.exportMode && (setup.KeepPortOpen == 'N' || MachineErrorState != 0)) CloseComPort();
    if (st.exportMode) {
        VhfScreen.errorSound();
        ComHostSleep(500);
        VhfScreen.clearPrompt();
    }
    VhfFreeState();
}

void VhfMoveToOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gVhfState || MachineErrorState != 0) return;
    // Needed even when the point is only collected, since the sink takes the setup from here
    // later.
    gVhfState->setup = &setup;
    // Kind 11 is a rapid move, 12 a move at feed; VhfStraightMove picks the speed command by it.
    const u8 kind = rapid ? 11 : 12;
    if (gVhfState->collector.tolerance > 0) {
        TVectorRecord p{};
        p.kind = kind;
        p.x = x;
        p.y = y;
        p.value = depth;
        VhfCollectPoint(gVhfState->collector, p);
    } else {
        VhfStraightMove(setup, kind, x, y, depth);
    }
}

// Serves both XY and Z, so the last call wins for all axes. A speed of 20 becomes 20000; the clamp
// keeps it at 1 or more and within an i32. Nothing is sent here except a waiting run.
void VhfSetFeedOp(TMachineSetup& setup, f32 speed) {
    if (!gVhfState || MachineErrorState != 0) return;
    gVhfState->setup = &setup;
    const f64 v = std::round(f64(speed) * 1000.0);
    const i32 feed = std::isfinite(v) ? i32(std::clamp(v, 1.0, 2.0e9)) : kVhfFeedAtOpen;
    if (feed != gVhfState->lastFeedSent) VhfForceOutRun();  // the run leaves with the old feed
    gVhfState->requestedFeed = feed;
}

void VhfSpindleSpeedOp(TMachineSetup&, f32 rpm) {
    if (!gVhfState || MachineErrorState != 0) return;
    const f64 v = std::round(f64(rpm));
    const i32 r = std::isfinite(v) ? i32(std::clamp(v, 0.0, 1.0e6)) : 0;
    // A repeated speed is not sent again. The stored value also lets VhfToolChangeOp restore the
    // speed.
    if (r == gVhfState->lastSpindleSpeed) return;
    VhfSendCommand("RV" + VhfInt(r) + ";");
    if (MachineErrorState == 0) gVhfState->lastSpindleSpeed = r;
}

void VhfSpindleOnOp(TMachineSetup&) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfSendCommand("RM1;");
    if (MachineErrorState == 0) gVhfState->spindleOn = true;
}

void VhfSpindleOffOp(TMachineSetup& setup) {
    if (!gVhfState || MachineErrorState != 0) return;
    gVhfState->setup = &setup;
    VhfForceOutRun();  // the contour is finished with the spindle running
    VhfSendCommand("RM0;");
    if (MachineErrorState == 0) gVhfState->spindleOn = false;
}

void VhfToolChangeOp(u16 tool, TMachineSetup& setup) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfState& st = *gVhfState;
    st.setup = &setup;
    VhfForceOutRun();
    VhfSendCommand("RM0;");
    st.spindleOn = false;
    // Tools count from 1 here but from 0 in the command: tool 1 gives "SP0,1;". Tool 0 gives the
    // bare "SP;".
    VhfSendCommand(tool >= 1 ? "SP" + VhfInt(tool - 1) + ",1;" : std::string("SP;"));
    VhfSendCommand("!H0;");
    VhfSendCommand("!H0;");
    // The position is unknown after a change, so the next move must not be dropped as too small.
    st.lastX = st.lastY = st.lastDepth = kVhfUndefined;
    // The spindle restarts only if a speed other than 0 was set before.
    if (st.lastSpindleSpeed != 0) {
        VhfSendCommand("RM1;");
        VhfSendCommand("RV" + VhfInt(st.lastSpindleSpeed) + ";");
        if (MachineErrorState == 0) st.spindleOn = true;
    }
}

// The pause before an operator's manual action: the run leaves, then the
// spindle stops; the resume starts it again when it ran.
void VhfPauseOp(TMachineSetup& setup) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfState& st = *gVhfState;
    st.setup = &setup;
    VhfForceOutRun();
    // Must be read before the stop below clears spindleOn, or the resume would never restart the
    // spindle.
    st.spindleOnAtPause = st.spindleOn;
    VhfSendCommand("RM0;");
    if (MachineErrorState == 0) st.spindleOn = false;
}

void VhfResumeOp(TMachineSetup&) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfState& st = *gVhfState;
    if (!st.spindleOnAtPause) return;
    VhfSendCommand("RM1;");
    if (MachineErrorState == 0) st.spindleOn = true;
    // Cleared so that a second resume without a new pause does nothing.
    st.spindleOnAtPause = false;
}

// Ends without forcing out the run: points still collected are discarded. The spindle stop is sent
// even after an error, and the port itself is left open.
void VhfReleaseDriver() {
    if (gVhfState && !gVhfState->exportMode && ComPortWorks()) {
        ComError = 0;
        VhfSendAlways("RM0;");
    }
    VhfFreeState();
}

const TMachineDriver kVhfDriverTable = [] {
    TMachineDriver d;
    d.open = VhfOpenOp;
    d.close = VhfCloseOp;
    d.moveTo = VhfMoveToOp;
    d.setFeedXY = VhfSetFeedOp;
    d.setFeedZ = VhfSetFeedOp;
    d.setSpindleSpeed = VhfSpindleSpeedOp;
    d.spindleOn = VhfSpindleOnOp;
    d.spindleOff = VhfSpindleOffOp;
    d.toolChange = VhfToolChangeOp;
    d.pause = VhfPauseOp;
    d.resume = VhfResumeOp;
    d.release = VhfReleaseDriver;
    return d;
}();

}  // namespace

void MarkVhfInit() { VhfInitPending = 1; }

// Drops the state without sending anything; the next open sends the initialisation again.
void InitVhfDriver() {
    VhfFreeState();
    VhfInitPending = 1;
}

VhfState* VhfCurrentState() { return gVhfState; }

void VhfFreeState() {
    // Cleared only if it points to this state, so another driver's state stays in place.
    if (gVhfState && MachineDriverState == gVhfState) MachineDriverState = nullptr;
    delete gVhfState;
    gVhfState = nullptr;
}

const TMachineDriver& VhfDriver() { return kVhfDriverTable; }

void VhfSendCommand(std::string_view text) {
    if (MachineErrorState != 0 || text.empty() || !gVhfState) return;
    if (gVhfState->exportMode) {
        VhfAppendLine(text);
    } else {
        VhfWriteToPort(text);
    }
}

void VhfSwitchOutput(u8 output, bool on) {
    VhfSendCommand("!O" + VhfInt(output) + "," + (on ? "1" : "0") + ";");
}

// ---- Moves -----------------------------------------------------------------------

void VhfStraightMove(const TMachineSetup& setup, u8 kind, f32 x, f32 y, f32 depth) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfState& st = *gVhfState;
    const f64 step[3] = {VhfStepOf(setup, 0), VhfStepOf(setup, 1), VhfStepOf(setup, 2)};
    const f64 d[3] = {std::fabs(f64(x) - st.lastX), std::fabs(f64(y) - st.lastY), std::fabs(f64(depth) - st.lastDepth)};
    // False before the first move and after a tool change; the move then goes out whatever its
    // length.
    const bool movedBefore = st.lastMoveKind != 0 && st.lastX != kVhfUndefined;
    if (movedBefore) {
        const f64 minMove = std::isfinite(setup.MinimumMove) && setup.MinimumMove > 0 ? setup.MinimumMove : 0.005;
        bool small = true;
        // After a straight move the limit is the minimum move, after an arc one step of each axis.
        // A dropped move leaves the last position alone, so short ones add up: with a minimum of
        // 0.005 and moves of 0.002 along X, the third, at 0.006, is sent.
        for (int a = 0; a < 3; ++a) small = small && d[a] < (st.lastWasStraight ? minMove : step[a]);
        if (small) return;
    }
    const i64 sx = VhfSteps(x, step[0]), sy = VhfSteps(y, step[1]), sz = VhfSteps(depth, step[2]);
    if (kind == 11) {
        // A RapidSpeedText of 3 gives 3 / 0.06 * 1000 = 50000, sent as "VS-50000;"; the minus sets
        // the rapid speed apart from a feed.
        const f64 v = std::round(f64(setup.RapidSpeedText) / 0.06 * 1000.0);
        st.requestedFeed = std::isfinite(v) ? i32(std::clamp(v, 1.0, 2.0e9)) : kVhfFeedAtOpen;
        if (st.requestedFeed != st.lastFeedSent) {
            VhfSendCommand("VS-" + VhfInt(st.requestedFeed) + ";");
            if (MachineErrorState == 0) st.lastFeedSent = st.requestedFeed;
        }
    } else {
        VhfSendFeedIfPending();
    }
    // Written as "not less than" so that a distance that is not a number counts as moved.
    const bool dx = !(d[0] < step[0]), dy = !(d[1] < step[1]), dz = !(d[2] < step[2]);
    std::string c;
    // Names only the axes that moved by a step or more; depth together with X or Y needs the
    // three-axis form. Targets are absolute: X alone from 0 to 10 at 0.01 per step gives
    // "XA1000;".
    if ((dx || dy) && dz) {
        c = "A3" + VhfInt(sx) + "," + VhfInt(sy) + "," + VhfInt(sz) + ";";
    } else if (dx && dy) {
        c = "PA" + VhfInt(sx) + "," + VhfInt(sy) + ";";
    } else if (dx) {
        c = "XA" + VhfInt(sx) + ";";
    } else if (dy) {
        c = "YA" + VhfInt(sy) + ";";
    } else {
        c = "ZA" + VhfInt(sz) + ";";
    }
    VhfSendCommand(c);
    // Keeps the requested millimetres, not the rounded steps, so rounding does not add up over
    // many moves.
    st.lastX = x;
    st.lastY = y;
    st.lastDepth = depth;
    st.lastMoveKind = kind;
    st.lastWasStraight = true;
}

std::string VhfAngleText(f64 sweep) {
    const f64 degrees = -(sweep / kArcRadPerDegree);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.4f", degrees);
    std::string s = buf;
    if (s.size() == 9 && s[8] == '0') {
        s.resize(8);
        if (s[7] == '0') {
            s.resize(7);
            if (s[6] == '0') {
                s.resize(6);
                if (s[5] == '0') s.resize(4);
            }
        }
    }
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

void VhfArcMove(const TMachineSetup& setup, const TArcParams& arc, const TVectorRecord& end) {
    if (!gVhfState || MachineErrorState != 0) return;
    VhfState& st = *gVhfState;
    VhfSendFeedIfPending();
    // The command carries the centre in absolute steps and the angle, but no end point; that is
    // only remembered below as the new position. Depth does not change in an arc.
    VhfSendCommand("AA" + VhfInt(VhfSteps(arc.centreX, VhfStepOf(setup, 0))) + "," +
                   VhfInt(VhfSteps(arc.centreY, VhfStepOf(setup, 1))) + "," + VhfAngleText(arc.sweep) + ";");
    st.lastX = end.x;
    st.lastY = end.y;
    st.lastMoveKind = 12;
    // Makes the next straight move use the one-step limit in place of the minimum move.
    st.lastWasStraight = false;
}

// ---- The initialisation file and the setup notes -----------------------------------

void VhfSendInitFile(const TMachineSetup&) {
    if (!gVhfState || MachineErrorState != 0) return;
    if (gVhfState->exportMode) {
        // In export mode this line of text stands in for the contents of the file.
        VhfSendCommand("Steuerungs-Initialisierung");
        VhfInitPending = 0;
        return;
    }
    const std::string path = WorkDir + kVhfInitFile;
    if (!sys::FileExists(path)) {
        ShowInfo(VhfText(kMsgVhfInitFileName) + " " + VhfText(kMsgVhfInitMissing));
        // VhfInitPending stays set on this and the other early returns below, so the next open
        // tries again.
        return;
    }
    const i32 camError = CamError;
    CamError = 0;
    TFile f;
    Assign(f, path);
    Reset(f, 1, 0);
    if (CamError != 0) return;  // reported by the file layer; the connect goes on
    CamError = camError;
    const i32 size = FileSize(f);
    // Checked before the first byte goes out, so a file that is too large is not sent in part.
    if (size > kVhfInitFileLimit) {
        Close(f);
        ShowInfo(VhfText(kMsgVhfInitFileName) + " " + VhfText(kMsgVhfInitTooLarge));
        return;
    }
    VhfScreen.promptLine(VhfText(kMsgVhfInitPrompt));
    ComPurgeInput();
    std::vector<u8> block(1000);
    // Declared outside the loop because a comment may run across two blocks of 1000 bytes.
    bool comment = false;
    for (;;) {
        u16 got = 0;
        BlockRead(f, block.data(), 1000, got);
        for (u16 i = 0; i < got && ComError == 0; ++i) {
            const u8 b = block[i];
            if (comment) {
                // A comment ends at its brace or at the line end, and that character is dropped
                // too: "A;{x}B 1;" is sent as "A;B1;".
                if (b == '}' || b == '\r' || b == '\n') comment = false;
                continue;
            }
            if (b == '{') {
                comment = true;
                continue;
            }
            if (b == ' ') continue;
            ComWriteByteWaitKey(b);
        }
        if (ComError != 0) {
            MachineErrorFromCom();
            break;
        }
        // A short block is the end of the file; a read error, seen as a changed CamError, ends the
        // loop as well.
        if (got < 1000 || CamError != camError) break;
    }
    Close(f);
    VhfScreen.clearPrompt();
    // After a failed transfer the flag stays 1, so the whole file is sent again at a later open.
    if (MachineErrorState == 0) VhfInitPending = 0;
}

// Joins the numbered messages into one text, each cut of its trailing blanks first so that exactly
// one space or a line break separates them. The text is both shown and returned.
std::string VhfSetupNotes() {
    char buffer[kTextBufferSize] = {};
    i16 length = 0;
    auto text = [](i16 n) {
        std::string s = VhfText(n);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    for (i16 n = kMsgVhfNotesFirst; n <= 3168; ++n) AppendToTextBuffer(buffer, length, text(n) + (n == 3168 ? "\r\n" : " "));
    AppendToTextBuffer(buffer, length, "\r\n");
    AppendToTextBuffer(buffer, length, text(3169) + "\r\n");
    for (i16 n = 3170; n <= 3175; ++n) AppendToTextBuffer(buffer, length, text(n) + " ");
    AppendToTextBuffer(buffer, length, text(kMsgVhfNotesLast));
    const std::string notes(buffer, std::size_t(length));
    ShowInfoLong(notes);
    return notes;
}

}  // namespace quor
