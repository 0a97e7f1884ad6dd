// Sections: state, texts and sending; reply readers; moves; connect;
// probing and the point read-out; the operations and their table.
#include "machine/KuhlmannDriver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/SorFormat.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"

namespace quor {

namespace {

// Turns machine operations into controller texts and back, with all state between calls held in
// this one pointer. KuhlOpenOp creates the state, and abort, close and release free it; the
// table's other operations do nothing while it is null or MachineErrorState is set. A move goes to
// KuhlStraightMove at once or, with an arc tolerance, into the collector, whose sinks call
// KuhlStraightMove and KuhlArcMove later. An operation that depends on collected moves having left
// therefore calls KuhlStateFor, then KuhlForceOutRun, before its own text. Texts go out through
// KuhlSend, which falls silent after the first error; KuhlSendAlways serves the shutdown paths.
KuhlState* gKuhlState = nullptr;

// Upper limits in rpm of the speed codes 0..126; above the last, 127.
constexpr std::array<i32, 127> kKuhlSpeedLimits = {
    7200,  7250,  7300,  7350,  7400,  7450,  7500,  7550,  7600,  7650,  7700,  7760,  7820,  7880,  7940,
    8000,  8100,  8200,  8300,  8400,  8500,  8560,  8620,  8680,  8740,  8800,  8880,  8960,  9040,  9120,
    9200,  9240,  9280,  9320,  9360,  9400,  9480,  9560,  9640,  9720,  9800,  9900,  10000, 10120, 10260,
    10300, 10460, 10620, 10780, 10940, 11100, 11220, 11340, 11460, 11580, 11700, 11840, 11980, 12120, 12260,
    12400, 12560, 12720, 12880, 13040, 13200, 13380, 13560, 13740, 13920, 14100, 14320, 14540, 14760, 14980,
    15200, 15520, 15840, 16180, 16500, 16800, 17080, 17360, 17640, 17920, 18200, 18540, 18880, 19220, 19560,
    19900, 20320, 20740, 21160, 21580, 22000, 22200, 22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160,
    25700, 26420, 27140, 27860, 28580, 29300, 30900, 32500, 33550, 34600, 35800, 37000, 38350, 39700, 41200,
    43000, 44700, 16600, 48700, 51300, 53800, 58500,
};
// Spot checks at three indexes: an entry added or dropped before one of them shifts the table and
// stops the build.
static_assert(kKuhlSpeedLimits[85] == 18200 && kKuhlSpeedLimits[122] == 16600 && kKuhlSpeedLimits[126] == 58500);

const std::string kKuhlSpindleOnText = "FKT 11 E 3.00 0.00 FKSE\r\n";
const std::string kKuhlSpindleOffText = "FKSA\r\n";

// The result is always finite and positive, so callers may divide by it; a zero, negative or
// non-finite setting counts as 0.01 mm.
f32 KuhlStepOf(const TMachineSetup& setup, int axis) {
    const f32 f = setup.MmPerStep[axis];
    return std::isfinite(f) && f > 0.0f ? f : 0.01f;
}

// The arc tolerance: f32 at byte 27 of parameter record 0.
f32 KuhlArcTolerance() {
    // 31 bytes are just enough, since the f32 at 27 ends at byte 30. It is copied out with memcpy
    // because that offset is not aligned for a float. A result of 0 turns arc fitting off:
    // KuhlMoveToOp then sends each point directly.
    u8 general[31] = {};
    ReadParamRecord(0, general, 31);
    f32 t = 0;
    std::memcpy(&t, general + 27, sizeof t);
    return std::isfinite(t) && t > 0 ? t : 0.0f;
}

// A real with width w and d decimals, leading blanks removed.
std::string KuhlFixed(f64 v, int decimals) {
    if (!std::isfinite(v)) v = 0;
    // snprintf cuts a huge value at 63 characters instead of writing past the buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

bool KuhlIsReplyText(u8 b) { return b == '\r' || b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F); }

// Reads one byte of a reply: within the time left of the line's limit, or
// within perByteMs. False when nothing came (ComError set).
bool KuhlReplyByte(u32 start, i32 perByteMs, u8& b) {
    if (perByteMs > 0) {
        b = u8(ComReadByteWithin(perByteMs));
    } else {
        // The unsigned difference stays right when the millisecond clock wraps past its maximum.
        // With 12000 ms used, the next byte may take 18000 ms; once 30000 are used, it gets 0.
        const u32 used = u32(ComClockNow() - start);
        const i32 left = used < u32(kKuhlReplyLimitMs) ? i32(u32(kKuhlReplyLimitMs) - used) : 0;
        b = u8(ComReadByteWithinUntilKey(left));
    }
    return ComError == 0;
}

// A reply that breaks off: the error, the rest of the input dropped.
bool KuhlReplyFailed() {
    // A byte that arrived but is no text leaves ComError at 0, so an error is supplied here.
    // MachineErrorFromCom must run before ComError is cleared, or the cause would be lost.
    // kComNotOpen alone is kept. The constant false lets readers return this call directly.
    if (ComError == 0) ComError = kComNoReply;
    MachineErrorFromCom();
    if (ComError != kComNotOpen) ComError = 0;
    ComPurgeInput();
    ComPortServices.clearWaitNotice();
    return false;
}

// The safe end's texts: sent whatever MachineErrorState holds, while the
// port works.
void KuhlSendAlways(std::string_view text) {
    if (!ComPortWorks()) return;
    // An error left from an earlier transfer would end the loop below before the first byte.
    // MachineErrorState is neither read nor changed, so the caller's original error stays on
    // record.
    ComError = 0;
    ComBeginCommand();
    for (char ch : text) {
        if (ComError != 0) break;
        ComWriteByteWaitKey(u8(ch));
    }
    if (ComError != kComNotOpen) ComError = 0;
}

// Sends the moves still held by the collector. The sinks use the setup pointer in the state, so
// KuhlStateFor has to come first when the caller passes a setup. With tolerance 0 nothing was ever
// collected.
void KuhlForceOutRun() {
    if (gKuhlState && gKuhlState->collector.tolerance > 0 && MachineErrorState == 0) VhfForceOut(gKuhlState->collector);
}

void KuhlSendFeedIfNeeded() {
    KuhlState& st = *gKuhlState;
    if (st.requestedFeed != st.lastFeedSent) {
        // The feed counts as sent only when the whole text left; after a failure the two values
        // still differ and the next move tries again.
        if (KuhlSend("V " + KuhlNumberText(st.requestedFeed) + "\r\n")) st.lastFeedSent = st.requestedFeed;
    }
}

// Expects a state to exist, so callers test gKuhlState first. Only the address of the setup is
// kept, and moves sent later from the collector read the step sizes and rapid speed through it.
KuhlState& KuhlStateFor(const TMachineSetup& setup) {
    gKuhlState->setup = &setup;
    return *gKuhlState;
}

// One probing step: a feed move to depth z and the probe input.
char KuhlProbeStep(const TMachineSetup& setup, f32 x, f32 y, f64 z) {
    // A failed move needs no test of its own: it sets MachineErrorState, KuhlSend then refuses,
    // and the step returns 0 like any other failure.
    KuhlStraightMove(setup, 12, x, y, f32(z));
    if (!KuhlSend("LI 5 ")) return 0;
    return KuhlReadProbeInput();
}

// ---- Operations -------------------------------------------------------------------

void KuhlOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    if (!gKuhlState) gKuhlState = new KuhlState;
    KuhlState& st = *gKuhlState;
    // A state left from an earlier open is reset, which puts the last position back to -10000 so
    // that the first real move is not taken for a repeat.
    st = KuhlState{};
    st.setup = &setup;
    // The sinks capture nothing and look up gKuhlState when called, so they do not hold a pointer
    // to a freed state.
    st.collector.sink.straight = [](u8 kind, f32 x, f32 y, f32 depth) {
        if (gKuhlState) KuhlStraightMove(*gKuhlState->setup, kind, x, y, depth);
    };
    st.collector.sink.arc = [](const TArcParams& arc, const TVectorRecord& end) {
        if (gKuhlState) KuhlArcMove(*gKuhlState->setup, arc, end);
    };
    VhfResetCollector(st.collector, TArcPolicy::Kuhlmann, KuhlArcTolerance());
    MachineDriverState = &st;
    ComError = 0;
    MachineErrorState = 0;
    OpenComPort(setup.Com);
    MachineErrorFromCom();
    // The state stays allocated after a failed open, so KuhlCloseOp still takes its full path and
    // frees it.
    if (MachineErrorState != 0) return;
    KuhlConnect(setup);
    if (MachineErrorState != 0) return;
    // This has to follow KuhlConnect, which switches outputs 8 and 9 off at its end.
    if (setup.SprayAtOpen == 'J') KuhlSwitchOutput(8, true);
    if (setup.SuctionAtOpen == 'J') KuhlSwitchOutput(9, true);
}

void KuhlCloseOp(TMachineSetup& setup) {
    if (!gKuhlState) {
        // After an abort: the outputs off, the port closed.
        KuhlSendAlways(KuhlOutputText(8, false) + KuhlOutputText(9, false));
        CloseComPort();
        return;
    }
    KuhlStateFor(setup);
    // The collected run goes out before the outputs are switched off, so the last contour is still
    // cut with them on.
    if (MachineErrorState == 0) {
        KuhlForceOutRun();
        KuhlSwitchOutput(8, false);
        KuhlSwitchOutput(9, false);
        if (setup.KuhlStopAtClose == 'J') KuhlSend("STOP");
    }
    // Tested again rather than as an else branch, because the sends just above can themselves fail
    // and then need the shutdown texts too.
    if (MachineErrorState != 0) {
        // The safe end: spindle and outputs off while the line works.
        KuhlSendAlways(kKuhlSpindleOffText + KuhlOutputText(8, false) + KuhlOutputText(9, false));
    }
    CloseComPort();
    KuhlFreeState();
}

// The state is freed but the port stays open. Later operations see no state and return, the last
// text needs none, and KuhlCloseOp then takes its branch without state to close the port.
void KuhlAbortOp(TMachineSetup&) {
    // The run collected is dropped: an abort stops, it does not finish.
    KuhlSendAlways("\x1b O*H\n");
    KuhlSendAlways(KuhlOutputText(8, false) + KuhlOutputText(9, false));
    KuhlFreeState();
    KuhlSendAlways("\x1b O*A\n");
}

// Kind 11 is a rapid and 12 a feed move. With a tolerance set, the point may only be stored here,
// so a transport error can show up at a later call instead of this one.
void KuhlMoveToOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlState& st = KuhlStateFor(setup);
    const u8 kind = rapid ? 11 : 12;
    if (st.collector.tolerance > 0) {
        TVectorRecord p{};
        p.kind = kind;
        p.x = x;
        p.y = y;
        p.value = depth;
        VhfCollectPoint(st.collector, p);
    } else {
        KuhlStraightMove(setup, kind, x, y, depth);
    }
}

// The factor 0.06 turns mm/s into m/min: 50 becomes 3.0. Nothing is sent here; the next move sends
// the "V" text. Collected moves read requestedFeed only when they leave, which is why the run is
// forced out before a new feed is stored.
void KuhlSetFeedOp(TMachineSetup& setup, f32 speed) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlState& st = KuhlStateFor(setup);
    const f32 feed = std::isfinite(speed) ? f32(f64(speed) * 0.06) : 1.0f;
    if (feed != st.lastFeedSent) KuhlForceOutRun();
    st.requestedFeed = feed;
}

void KuhlSpindleSpeedOp(TMachineSetup& setup, f32 s) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();
    const f64 r = std::isfinite(s) ? std::round(f64(s)) : 0.0;
    // Values up to 127 are taken as speed codes already, larger ones as rpm: 90 sends "FD 90",
    // 12000 sends "FD 58" because 12120 is the first limit that reaches it. Negative and
    // non-finite values give code 0.
    const int code = s <= 127.0f ? int(std::clamp(r, 0.0, 127.0)) : KuhlSpeedCode(r);
    KuhlSend("FD " + std::to_string(code) + "\r\n");
}

void KuhlSpindleOnOp(TMachineSetup&) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlSend(kKuhlSpindleOnText);
}

void KuhlSpindleOffOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();  // the contour is finished with the spindle running
    KuhlSend(kKuhlSpindleOffText);
}

void KuhlToolChangeOp(u16 tool, TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();
    // With a tool changer present only the collected run is sent, and no "WZ" text.
    if (setup.ToolChangerPresent == 'J') return;
    KuhlSend("WZ " + std::to_string(tool) + "\n");
}

// Milliseconds to seconds: 1500 gives 1.5. A negative or non-finite setting means no wait.
f64 KuhlToolWaitSeconds(const TMachineSetup& setup) {
    const f64 ms = setup.ToolClampWaitMs;
    return std::isfinite(ms) && ms > 0 ? ms / 1000.0 : 0.0;
}

// Never below one second: a ramp time of 0.4 gives 1.0, while 3.5 stays 3.5.
f64 KuhlPauseSeconds(const TMachineSetup& setup) {
    const f64 s = setup.SpindleRampTime;
    return std::isfinite(s) ? std::max(1.0, s) : 1.0;
}

void KuhlReleaseToolOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();
    // The spindle is switched off before output 6 opens the clamp. The wait that follows is a text
    // for the controller, not a sleep in this program.
    KuhlSend(kKuhlSpindleOffText);
    KuhlSwitchOutput(6, true);
    KuhlWait(KuhlToolWaitSeconds(setup));
}

void KuhlClampToolOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlSwitchOutput(6, false);
    KuhlWait(KuhlToolWaitSeconds(setup));
}

// The order matters: first the collected contour, then spindle off, then the outputs. KuhlResumeOp
// undoes this, but takes outputs 8 and 9 from the setup's 'J' settings and not from what was on
// before the pause.
void KuhlPauseOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();
    KuhlSend(kKuhlSpindleOffText);
    KuhlSwitchOutput(8, false);
    KuhlSwitchOutput(9, false);
    KuhlSwitchOutput(7, true);
    KuhlWait(KuhlPauseSeconds(setup));
    if (setup.KuhlPauseWaitsForInput == 'J') KuhlSend("LW 1 0 3 ");
}

void KuhlResumeOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlSend(kKuhlSpindleOnText);
    KuhlSwitchOutput(7, false);
    if (setup.SprayAtOpen == 'J') KuhlSwitchOutput(8, true);
    if (setup.SuctionAtOpen == 'J') KuhlSwitchOutput(9, true);
    KuhlWait(KuhlPauseSeconds(setup));
    if (setup.KuhlPauseWaitsForInput == 'J') KuhlSend("LW 2 0 3 ");
}

// Stands in the table as setOutput, yet switches nothing: both numbers are ignored and only the
// collected run is sent.
void KuhlRunOutOp(TMachineSetup& setup, f32, f32) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    KuhlForceOutRun();
}

void KuhlJoystickOnOp(TMachineSetup& setup) { KuhlRunOutOp(setup, 0, 0); }

// The tool-length probing run at the probing position: the contact depth in
// mm at 0.005 mm resolution, -1 for no contact within the travel (kind 8)
// and for any failure.
f32 KuhlProbeZOp(TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return -1.0f;
    KuhlState& st = KuhlStateFor(setup);
    // The probing moves below bypass the collector, so anything still in it must leave first or it
    // would be sent after them, out of order.
    KuhlForceOutRun();
    const f32 px = setup.SensorX, py = setup.SensorY;
    const f64 start = std::isfinite(setup.SensorDepth) ? setup.SensorDepth : 0.0;
    const f64 travel = std::isfinite(setup.ProbeValue397) && setup.ProbeValue397 > 0 ? setup.ProbeValue397 : 50.0;
    KuhlStraightMove(setup, 11, px, py, 0.0f);
    const f32 keep = st.lastFeedSent;
    // Set after the rapid approach, because a kind 11 move overwrites requestedFeed with the rapid
    // speed.
    st.requestedFeed = std::isfinite(setup.ProbingSpeed) && setup.ProbingSpeed > 0 ? setup.ProbingSpeed : 1.0f;
    KuhlStraightMove(setup, 12, px, py, f32(start));
    f64 z = start, t = 0;
    bool contact = false;
    int i = 0;
    // Each contact takes back the last step and goes on with the next finer one. With start 0 and
    // contact at 13.253: 14 touches, back to 12; 13.5 touches, back to 13; 13.3, back to 13.2;
    // 13.26, back to 13.24; 13.255 touches, back to 13.25. The final 0.005 is added again at the
    // end, giving 13.255.
    while (MachineErrorState == 0) {
        z += KuhlProbeSteps[i];
        t += KuhlProbeSteps[i];
        // The small allowance keeps rounding in the summed steps from refusing a step that ends
        // exactly at the travel limit. Leaving here means no contact, which becomes error 8 below.
        if (t > travel + 1e-9) break;
        const char input = KuhlProbeStep(setup, px, py, z);
        if (input == '1') continue;
        // Only 0 is left at this point: the move, the query or the reply failed and the error is
        // already set.
        if (input != '0') break;
        z -= KuhlProbeSteps[i];
        t -= KuhlProbeSteps[i];
        if (++i > 4) {
            contact = true;
            break;
        }
    }
    if (MachineErrorState != 0 && ComPortWorks()) {
        // The safe end of a failed probe: the tool leaves the sensor while
        // the line works (the caller does not know it went down).
        const u16 held = MachineErrorState;
        // KuhlStraightMove sends nothing while an error is set, so it is lifted for this one
        // retreat and put back afterwards. The caller sees the first error even if the retreat
        // fails as well.
        MachineErrorState = 0;
        ComError = 0;
        KuhlStraightMove(setup, 11, px, py, 0.0f);
        MachineErrorState = held;
    } else {
        KuhlStraightMove(setup, 11, px, py, 0.0f);
    }
    st.requestedFeed = keep;
    if (MachineErrorState != 0) return -1.0f;
    if (!contact) {
        // No contact within the travel: no length.
        MachineErrorState = 8;
        return -1.0f;
    }
    return f32(z + KuhlProbeSteps[4]);
}

void KuhlReadPointOp(TVectorRecord& destination, TMachineSetup& setup) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlStateFor(setup);
    std::string line;
    bool got = false;
    for (int k = 0; k < kKuhlReadPointTries && MachineErrorState == 0; ++k) {
        if (!KuhlSend("OT")) return;
        if (!KuhlReadReply(line)) return;
        // A line with another beginning is dropped and the position asked again, up to 1001 times.
        // A reply that fails outright ends the function at once, and Esc is checked between tries
        // so the user can leave the loop.
        if (line.rfind("OT", 0) == 0) {
            got = true;
            break;
        }
        if (ComPortServices.escPressed()) {
            ComError = kComEscape;
            MachineErrorFromCom();
            ComError = 0;
            return;
        }
    }
    if (!got) {
        if (MachineErrorState == 0) MachineErrorState = u16((kComNoReply << 8) + kMachineErrorTransport);
        return;
    }
    // The numbers are gathered here first, so the caller's record stays untouched unless all three
    // could be read. Reading starts at 2, behind the "OT".
    f64 v[3] = {0, 0, 0};
    std::size_t pos = 2;
    for (f64& c : v) {
        if (!KuhlTakeNumber(line, pos, c) || !std::isfinite(c)) {
            // A reply without three numbers gives no point.
            MachineErrorState = u16((kComNoReply << 8) + kMachineErrorTransport);
            return;
        }
    }
    destination.kind = 10;
    destination.x = f32(v[0]);
    destination.y = f32(v[1]);
    destination.value = f32(v[2]);
}

// Ends a connection still open without sending the collected run: its moves are dropped with the
// state.
void KuhlReleaseDriver() {
    if (gKuhlState) {
        KuhlSendAlways(kKuhlSpindleOffText + KuhlOutputText(8, false) + KuhlOutputText(9, false));
        CloseComPort();
    }
    KuhlFreeState();
}

const TMachineDriver kKuhlDriverTable = [] {
    TMachineDriver d;
    d.open = KuhlOpenOp;
    d.close = KuhlCloseOp;
    d.abort = KuhlAbortOp;
    d.moveTo = KuhlMoveToOp;
    // Both feeds share one routine because the driver keeps a single feed for all axes; whichever
    // is set last applies to the next move.
    d.setFeedXY = KuhlSetFeedOp;
    d.setFeedZ = KuhlSetFeedOp;
    d.setSpindleSpeed = KuhlSpindleSpeedOp;
    d.spindleOn = KuhlSpindleOnOp;
    d.spindleOff = KuhlSpindleOffOp;
    d.toolChange = KuhlToolChangeOp;
    d.releaseTool = KuhlReleaseToolOp;
    d.clampTool = KuhlClampToolOp;
    d.pause = KuhlPauseOp;
    d.resume = KuhlResumeOp;
    d.setOutput = KuhlRunOutOp;
    d.joystickOn = KuhlJoystickOnOp;
    d.probeZ = KuhlProbeZOp;
    d.readPoint = KuhlReadPointOp;
    d.release = KuhlReleaseDriver;
    return d;
}();

}  // namespace

KuhlState* KuhlCurrentState() { return gKuhlState; }

void KuhlFreeState() {
    // The shared pointer is cleared only if it points to this state, so another driver's state is
    // left alone. Pointers obtained from KuhlCurrentState are invalid after this call; calling it
    // without a state is harmless.
    if (gKuhlState && MachineDriverState == gKuhlState) MachineDriverState = nullptr;
    delete gKuhlState;
    gKuhlState = nullptr;
}

void InitKuhlmannDriver() { KuhlFreeState(); }

const TMachineDriver& KuhlmannDriver() { return kKuhlDriverTable; }

// ---- Texts and sending -------------------------------------------------------------

u8 KuhlSpeedCode(f64 rpm) {
    // The first limit not below the speed decides: 10000 gives code 42, 10001 gives 43, anything
    // up to 7200 gives 0 and anything above 58500 gives 127.
    for (std::size_t k = 0; k < kKuhlSpeedLimits.size(); ++k)
        if (f64(kKuhlSpeedLimits[k]) >= rpm) return u8(k);
    return 127;
}

std::string KuhlNumberText(f64 v) {
    // The number text of the Kuhlmann controllers' programs; -0 is 0.
    if (!std::isfinite(v)) v = 0;
    v = std::round(v * 1000.0) / 1000.0;
    // True for -0 as well: -0.0004 rounds to -0, and this assignment removes the sign.
    if (v == 0) v = 0;
    return FormatSorNumber(v);
}

std::string KuhlOutputText(u8 output, bool on) { return "FK" + std::to_string(output) + (on ? "E " : "A "); }

std::string KuhlWaitText(f64 seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "FT %4.2f ", seconds);
    return buf;
}

void KuhlSwitchOutput(u8 output, bool on) { KuhlSend(KuhlOutputText(output, on)); }

void KuhlWait(f64 seconds) { KuhlSend(KuhlWaitText(seconds)); }

// Success means the bytes were handed over, not that the controller obeyed. After a failure part
// of the text may already be out, and the error set here silences every later KuhlSend, so callers
// can chain sends without testing each one.
bool KuhlSend(std::string_view text) {
    if (MachineErrorState != 0) return false;
    ComBeginCommand(text.size());
    for (char ch : text) {
        if (ComError != 0) break;
        ComWriteByteWaitKey(u8(ch));
    }
    if (ComError != 0) {
        MachineErrorFromCom();
        if (ComError != kComNotOpen) ComError = 0;
        return false;
    }
    return true;
}

// ---- Reply readers -----------------------------------------------------------------

bool KuhlReadReply(std::string& line, i32 perByteMs) {
    line.clear();
    if (MachineErrorState != 0) return false;
    // Taken once for the whole line, so slow single bytes cannot stretch the 30 s limit. On
    // failure the line may hold the part read so far.
    const u32 start = ComClockNow();
    while (line.size() < std::size_t(kKuhlReplyMax)) {
        u8 b = 0;
        if (!KuhlReplyByte(start, perByteMs, b)) return KuhlReplyFailed();
        if (!KuhlIsReplyText(b)) return KuhlReplyFailed();
        line += char(b);
        if (b == '\n') {
            ComPortServices.clearWaitNotice();
            return true;
        }
    }
    return KuhlReplyFailed();  // a line that never ends
}

// Returns at the first '0' or '1' and leaves what follows unread; a line end left behind is
// skipped by the next call, since other text bytes are passed over.
char KuhlReadProbeInput() {
    if (MachineErrorState != 0) return 0;
    const u32 start = ComClockNow();
    for (int k = 0; k < kKuhlReplyMax; ++k) {
        u8 b = 0;
        if (!KuhlReplyByte(start, 0, b) || !KuhlIsReplyText(b)) return char(KuhlReplyFailed());
        if (b == '0' || b == '1') {
            ComPortServices.clearWaitNotice();
            return char(b);
        }
    }
    return char(KuhlReplyFailed());
}

bool KuhlTakeNumber(std::string_view text, std::size_t& pos, f64& value) {
    value = 0;
    const auto numeric = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
    while (pos < text.size() && !numeric(text[pos])) ++pos;
    const std::size_t first = pos;
    while (pos < text.size() && numeric(text[pos])) ++pos;
    if (first == pos) return false;
    std::string_view run = text.substr(first, pos - first);
    // from_chars accepts a minus sign but no plus.
    if (run.front() == '+') run.remove_prefix(1);
    const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
    // The whole run must be one number: "1-2" stops at the second sign and is refused, with pos
    // already past it. From "OT 12.5 -3 4" at pos 2, three calls give 12.5, -3 and 4.
    if (ec != std::errc() || end != run.data() + run.size() || !std::isfinite(value)) {
        value = 0;
        return false;
    }
    return true;
}

// ---- Moves -------------------------------------------------------------------------

void KuhlStraightMove(const TMachineSetup& setup, u8 kind, f32 x, f32 y, f32 depth) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlState& st = *gKuhlState;
    // A move shorter than one step on all three axes is dropped. The comparison is with the last
    // position sent, not the last asked for, so tiny moves add up until they reach a step.
    if (std::fabs(f64(x) - st.lastX) < KuhlStepOf(setup, 0) && std::fabs(f64(y) - st.lastY) < KuhlStepOf(setup, 1) &&
        std::fabs(f64(depth) - st.lastDepth) < KuhlStepOf(setup, 2))
        return;
    // The rapid speed stays in requestedFeed, so a feed move after a rapid runs at it until a feed
    // is set again.
    if (kind == 11) st.requestedFeed = setup.RapidSpeedKuhlPcNc;
    KuhlSendFeedIfNeeded();
    // Depth counts downward as positive in the program, while the text carries the opposite sign:
    // depth 2.5 is sent as -2.5.
    if (!KuhlSend("Z " + KuhlNumberText(x) + " " + KuhlNumberText(y) + " " + KuhlNumberText(-f64(depth)) + "\r\n"))
        return;
    st.lastX = x;
    st.lastY = y;
    st.lastDepth = depth;
    st.lastMoveKind = kind;
}

void KuhlArcMove(const TMachineSetup&, const TArcParams& arc, const TVectorRecord& end) {
    if (!gKuhlState || MachineErrorState != 0) return;
    KuhlState& st = *gKuhlState;
    KuhlSendFeedIfNeeded();
    if (!KuhlSend("AB " + KuhlNumberText(arc.startAngle / kArcRadPerDegree) + " " +
                  KuhlNumberText(arc.sweep / kArcRadPerDegree) + " " + KuhlNumberText(arc.radius) + "\r\n"))
        return;
    // The text names no end point, so the arc's end is noted here for the repeat test of the next
    // straight move. The depth is left as it was, since the arc text carries none.
    st.lastX = end.x;
    st.lastY = end.y;
    st.lastMoveKind = 12;
}

// ---- Connect -----------------------------------------------------------------------

void KuhlSendMachineData(const TMachineSetup& setup) {
    std::string a, b;
    // The controller gets steps per mm, the reciprocal of the setting: 0.0125 mm per step is sent
    // as 80.00000.
    for (int axis = 0; axis < 4; ++axis) a += (axis ? " " : "") + KuhlFixed(1.0 / KuhlStepOf(setup, axis), 5);
    // The fourth travel value repeats that of axis 0.
    const int order[4] = {0, 1, 2, 0};
    for (int k = 0; k < 4; ++k) b += (k ? " " : "") + KuhlFixed(setup.Travel[order[k]], 3);
    KuhlSend(a + "\r\n");
    KuhlSend(b + "\r\n");
}

bool KuhlQueryStatus() {
    if (MachineErrorState != 0) return false;
    // Only the input: purging the output could drop command bytes still on
    // their way to the controller.
    ComPurgeInput();
    if (!KuhlSend(" OS")) return false;
    std::string line;
    if (!KuhlReadReply(line)) return false;
    // The letter sits just before the closing CR LF, hence third from the end. False can also mean
    // a failed query, so KuhlConnect checks MachineErrorState besides the result.
    return line.size() >= 3 && line[line.size() - 3] == 'B';
}

void KuhlSendStepData(const TMachineSetup& setup) {
    std::string s = "KD ";
    for (int axis = 0; axis < 4; ++axis) s += (axis ? " " : "") + KuhlFixed(1.0 / KuhlStepOf(setup, axis), 5);
    KuhlSend(s + " 3 1000\r\n");
}

// The steps run in a fixed order with few tests, because after an error each further KuhlSend does
// nothing. There is no early return, so ComNoticeDelay gets its 2000 back on every path.
void KuhlConnect(TMachineSetup& setup) {
    ComNoticeDelay = 20000;
    KuhlSend(std::string(30, '\x04') + " GN ZD ");
    if (MachineErrorState == 0) KuhlSendMachineData(setup);
    KuhlSend("\x03");
    const bool referenced = KuhlQueryStatus();
    if (MachineErrorState == 0 && !referenced) {
        // The reference handshake: the controller's number divided by 3.
        std::string line;
        if (KuhlSend("OX ") && KuhlReadReply(line, 500)) {
            std::size_t pos = 0;
            f64 v = 0;
            if (!KuhlTakeNumber(line, pos, v)) {
                // A reply without its number: no answer to make up.
                ComError = kComNoReply;
                MachineErrorFromCom();
                ComError = 0;
            }
            // A reply of 150 is answered with "50.00". If no number was found, the error set above
            // keeps this text and the reference from being sent.
            KuhlSend(KuhlFixed(v / 3.0, 2) + "\r\n");
            const std::string reference(setup.KuhlReference.View());
            KuhlSend(reference + "  1\r\n");
        }
    }
    // The reply is read only to take it out of the input; its content is not used.
    if (KuhlSend("OE")) {
        std::string line;
        KuhlReadReply(line);
    }
    if (MachineErrorState == 0) KuhlSendStepData(setup);
    KuhlSend("KS ");
    KuhlSwitchOutput(9, false);
    KuhlSwitchOutput(8, false);
    KuhlSend("KB 0 0 R 0\r\n");
    KuhlSend("VV\r\n");
    ComNoticeDelay = 2000;
}

}  // namespace quor
