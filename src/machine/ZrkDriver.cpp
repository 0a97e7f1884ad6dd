// Sections: state and sending; the small commands (outputs, speed,
// potentiometer, wait); connect and disconnect with the safe end; moves;
// status and position; pause and resume; probing; the operation table.
#include "machine/ZrkDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/MachineReport.h"

namespace quor {

TZrkScreen ZrkScreen;

namespace {

ZrkState* gZrkState = nullptr;

std::string ZrkText(i16 n) { return MessageText(n, -kMessageTextLength); }

ZrkState& ZrkStateRef() {
    if (!gZrkState) gZrkState = new ZrkState;
    return *gZrkState;
}

// After a transport failure: when it took the line while transmission was
// on, the panel keeps the state last known and says the line is lost.
void ZrkNoteLostLine() {
    if (!gZrkState || !(gZrkState->flags & kZrkTransmission) || ComPortWorks()) return;
    if (gZrkState->flags & kZrkLineLost) return;
    gZrkState->flags |= kZrkLineLost;
    ZrkDrawStatus();
}

// A command goes out whole or not at all: nothing starts after an error;
// the data bytes follow only while the line takes them.
bool ZrkSend(std::initializer_list<u8> bytes) {
    if (MachineErrorState != 0 || ComError != 0) return false;
    ComBeginCommand(bytes.size());
    for (u8 b : bytes) {
        if (ComError != 0) break;
        ComWriteByteWaitKey(b);
    }
    MachineErrorFromCom();
    if (MachineErrorState != 0) ZrkNoteLostLine();
    return MachineErrorState == 0;
}

bool ZrkOutput(bool on, u8 output) {
    return ZrkSend({on ? kZrkCmdOutputOn : kZrkCmdOutputOff, u8(output | 0x30)});
}

// An output pair or single output with the status flag it stands for; the
// flag follows only what the controller received.
void ZrkSwitch(bool on, std::initializer_list<u8> outputs, u16 flag) {
    for (u8 o : outputs)
        if (!ZrkOutput(on, o)) return;
    ZrkState& st = ZrkStateRef();
    st.flags = on ? u16(st.flags | flag) : u16(st.flags & ~flag);
}

// Commands the line dropped unsent (a stop) may have changed the speed or
// potentiometer the caches hold: both are sent again.
void ZrkForgetDropped(ZrkState& st) {
    if (st.discards == ComDiscards()) return;
    st.discards = ComDiscards();
    st.potSelection = 255;
    st.speedByte = 255;
}

void ZrkSelectPot(u8 selection) {
    ZrkState& st = ZrkStateRef();
    ZrkForgetDropped(st);
    if (st.potSelection == selection) return;
    if (ZrkSend({kZrkCmdPot, u8(selection | 0x30)})) {
        st.potSelection = selection;
        st.flags = u16((st.flags & ~kZrkPotMask) | (selection & kZrkPotMask));
    }
}

void ZrkSetSpeed(u8 speed) {
    ZrkState& st = ZrkStateRef();
    ZrkForgetDropped(st);
    if (st.speedByte == speed) return;
    if (ZrkSend({kZrkCmdSpeed, u8(speed & 0x7F)})) st.speedByte = speed;
}

void ZrkSendSpindleRpm(f32 rpm) {
    const f32 r = std::clamp(std::isfinite(rpm) ? rpm : 0.0f, 0.0f, 50000.0f);
    const u16 v = u16(std::lround(r) / 100);
    ZrkSend({kZrkCmdSpindleSpeed, u8(v >> 8), u8(v & 0xFF)});
}

bool ZrkSendsSpindleSpeeds(const TMachineSetup& setup) {
    return setup.SpindleSpeedChannel > 0 && setup.SendSpindleSpeeds == 'J';
}

f32 ZrkFactor(const TMachineSetup& setup, int axis) {
    const f32 f = setup.MmPerStep[axis];
    return std::isfinite(f) && f > 0.0f ? f : 0.01f;
}

// The safe end: spindle, spray and suction off and the end of transmission,
// sent while the port works, whatever error came before. False when the
// line was lost, so the machine's state is unknown.
bool ZrkSafeEnd() {
    if (!ComPortWorks()) return false;
    ZrkState& st = ZrkStateRef();
    ComError = 0;
    // The safe end waits for no answer.
    ComEndReceipts();
    const u8 outputs[4] = {kZrkOutSpindleA, kZrkOutSpindleB, kZrkOutSpray, kZrkOutSuction};
    for (u8 o : outputs) {
        ComBeginCommand();
        ComWriteByteWaitKey(kZrkCmdOutputOff);
        if (ComError == 0) ComWriteByteWaitKey(u8(o | 0x30));
        if (ComError != 0) return false;
    }
    st.flags = u16(st.flags & ~(kZrkSpindleOn | kZrkSprayOn | kZrkSuctionOn));
    ComBeginCommand();
    ComWriteByte(kZrkCmdDisconnect);
    if (ComError != 0) return false;
    st.flags = u16(st.flags & ~kZrkTransmission);
    return true;
}

// Reads one reply byte within ms; false (with the transport kind) when none came.
bool ZrkReadReply(u32 ms, u8& b) {
    b = u8(ComReadByteWithinUntilKey(i32(std::min<u32>(ms, 0x7FFFFFFF))));
    if (ComError != 0) {
        MachineErrorFromCom();
        ZrkNoteLostLine();
        return false;
    }
    return true;
}

i32 ZrkClampSteps(f64 v) {
    if (!std::isfinite(v)) return 0;
    const f64 r = std::round(v);
    return i32(std::clamp<f64>(r, -kZrkMaxSteps, kZrkMaxSteps));
}

// The time a probing move may take: the Z travel at the probing speed, plus 10 s.
u32 ZrkProbeLimitMs(const TMachineSetup& setup) {
    const f64 speed = f64(setup.ProbingSpeed) / 0.06;  // m/min -> mm/s
    const f32 zTravel = setup.Travel[2];
    const f64 travel = std::isfinite(zTravel) ? std::fabs(f64(zTravel)) : 0.0;
    f64 ms = kZrkProbeExtraMs;
    if (std::isfinite(speed) && speed > 0.0) ms += travel / speed * 1000.0;
    else ms += 3600000.0;
    return u32(std::min(ms, 3600000.0));
}

// Sends '7' and reads the count; the count in mm, or -1 on failure or when
// the count lies beyond the Z travel.
f32 ZrkProbeCount(const TMachineSetup& setup) {
    if (!ZrkSend({kZrkCmdProbe})) return -1.0f;
    u8 hi = 0, lo = 0;
    const u32 limit = ZrkProbeLimitMs(setup);
    const bool ok = ZrkReadReply(limit, hi) && ZrkReadReply(limit, lo);
    ComPurgeInput();
    if (!ok) return -1.0f;
    ZrkSend({kZrkCmdProbeDone});
    if (MachineErrorState != 0) return -1.0f;
    const f32 mm = f32((u32(hi) << 8) | lo) * ZrkFactor(setup, 2);
    const f32 travel = setup.Travel[2];
    if (std::isfinite(travel) && mm > std::fabs(travel)) return -1.0f;
    return mm;
}

// The spindle's run-up and run-down time in ms (the controller counts 16 bits).
u32 ZrkRampMs(const TMachineSetup& setup) {
    const f32 seconds = setup.SpindleRampTime;
    if (!std::isfinite(seconds) || seconds <= 0.0f) return 0;
    return u32(std::lround(std::min(seconds, 65.0f) * 1000.0f));
}

void ZrkSpindleOnOp(TMachineSetup&) {
    if (ZrkStateRef().flags & kZrkToolReleased) return;
    ZrkSwitch(true, {kZrkOutSpindleA, kZrkOutSpindleB}, kZrkSpindleOn);
    ZrkDrawStatus();
}

void ZrkSpindleOffOp(TMachineSetup& setup) {
    if (!ZrkOutput(false, kZrkOutSpindleA) || !ZrkOutput(false, kZrkOutSpindleB)) return;
    ZrkWait(ZrkRampMs(setup));
    ZrkState& st = ZrkStateRef();
    st.flags = u16(st.flags & ~kZrkSpindleOn);
    ZrkDrawStatus();
}

u32 ZrkClampWaitMs(const TMachineSetup& setup) {
    const f32 w = setup.ToolClampWaitMs;
    return std::isfinite(w) ? u32(std::clamp(std::lround(w), 0L, 65535L)) : 0;
}

// ---- The operations -----------------------------------------------------------

void ZrkOpenOp(TMachineSetup& setup, const TMachineOpenArgs& args) {
    ZrkConnect(setup, args.suctionAtOpen, args.sprayAtOpen);
}

void ZrkCloseOp(TMachineSetup& setup) { ZrkDisconnect(setup); }

void ZrkMoveToOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    const f64 sx = f64(x) / ZrkFactor(setup, 0), sy = f64(y) / ZrkFactor(setup, 1), sz = f64(depth) / ZrkFactor(setup, 2);
    if (rapid) ZrkAbsoluteMove(sx, sy, sz);
    else ZrkRelativeMove(sx, sy, sz);
}

void ZrkFeedXYOp(TMachineSetup& setup, f32 speed) {
    ZrkSelectPot(2);
    ZrkSetSpeed(ZrkSpeedByte(speed, ZrkFactor(setup, 0)));
}

void ZrkFeedZOp(TMachineSetup& setup, f32 speed) {
    ZrkSelectPot(0);
    ZrkSetSpeed(ZrkSpeedByte(speed, ZrkFactor(setup, 2)));
}

void ZrkSpindleSpeedOp(TMachineSetup& setup, f32 rpm) {
    f32 r = std::isfinite(rpm) ? rpm : 0.0f;
    const f32 highest = setup.SpindleMaxRpm, lowest = setup.SpindleMinRpm;
    if (r > highest) r = highest;
    if (r < lowest) r = lowest;
    if (setup.SpindleSpeedChannel > 0) ZrkSendSpindleRpm(setup.SendSpindleSpeeds == 'J' ? r : 0.0f);
    ZrkWait(ZrkRampMs(setup));
}

void ZrkReleaseToolOp(TMachineSetup& setup) {
    if (ZrkStateRef().flags & kZrkSpindleOn) ZrkSpindleOffOp(setup);
    ZrkSwitch(true, {kZrkOutRelease}, kZrkToolReleased);
    ZrkWait(ZrkClampWaitMs(setup));
    ZrkDrawStatus();
}

void ZrkClampToolOp(TMachineSetup& setup) {
    ZrkSwitch(false, {kZrkOutRelease}, kZrkToolReleased);
    ZrkWait(ZrkClampWaitMs(setup));
    ZrkDrawStatus();
}

void ZrkPauseOp(TMachineSetup& setup) { ZrkPause(setup, setup.ZrkFlapOnPause == 'J'); }

void ZrkSetOutputOp(TMachineSetup&, f32 mode, f32 output) {
    if (!std::isfinite(output)) return;
    const long n = std::lround(output);
    if (n < 0 || n > 16) return;
    const u8 o = u8(n + 2);
    if (mode == 1.0f) ZrkOutput(true, o);
    else if (mode == 2.0f) ZrkOutput(false, o);
    else if (mode == 3.0f && o <= 7) ZrkSend({kZrkCmdOutputMode3, o});
}

f32 ZrkProbeZOp(TMachineSetup& setup) {
    const f64 sx = f64(setup.SensorX) / ZrkFactor(setup, 0), sy = f64(setup.SensorY) / ZrkFactor(setup, 1);
    ZrkAbsoluteMove(sx, sy, 0.0);
    ZrkRelativeMove(sx, sy, f64(setup.SensorDepth) / ZrkFactor(setup, 2));
    ZrkSelectPot(3);
    ZrkSetSpeed(ZrkSpeedByte(setup.ProbingSpeed / 0.06f, ZrkFactor(setup, 2)));
    ComHostSleep(100);
    ComPurgeInput();
    if (MachineErrorState != 0 || !ZrkWaitReady()) return -1.0f;
    ZrkState& st = ZrkStateRef();
    st.flags |= kZrkMeasuring;
    ZrkDrawStatus();
    ComHostSleep(100);
    ComPurgeInput();
    const f32 mm = ZrkProbeCount(setup);
    st.flags = u16(st.flags & ~kZrkMeasuring);
    ZrkDrawStatus();
    if (MachineErrorState == 0) ZrkAbsoluteMove(sx, sy, 0.0);
    return MachineErrorState == 0 ? mm : -1.0f;
}

f32 ZrkProbeAtOp(TMachineSetup& setup, f32 x, f32 y, f32 depth) {
    ZrkAbsoluteMove(f64(x) / ZrkFactor(setup, 0), f64(y) / ZrkFactor(setup, 1), f64(depth) / ZrkFactor(setup, 2));
    ZrkSelectPot(3);
    if (MachineErrorState != 0) return -1.0f;
    return ZrkProbeCount(setup);
}

void ZrkJoystickOnOp(TMachineSetup& setup) {
    ZrkConnect(setup, false, false);
    if (MachineErrorState != 0 || !ZrkWaitReady()) return;
    ComHostSleep(100);
    ComPurgeInput();
    if (!ZrkSend({kZrkCmdJoystickOn})) return;
    ComHostSleep(100);
    ComPurgeInput();
    if (!ZrkSend({kZrkCmdPosition})) return;
    // The first two bytes of the position are read and dropped, the rest
    // purged: the controller's habit after 'D'. A short reply is no fault.
    ComReadByteWithin500ms();
    if (ComError == 0) ComReadByteWithin500ms();
    if (ComPortWorks()) ComError = 0;
    else ZrkNoteLostLine();
    for (int i = 0; i < 5; ++i) {
        ComHostSleep(50);
        ComPurgeInput();
    }
    ComPurgeInput();
    ZrkStateRef().flags |= kZrkJoystick;
    ZrkDrawStatus();
}

bool ZrkReadPositionOp(TMachineSetup& setup, f32& x, f32& y, i16& failures) {
    i32 sx = 0, sy = 0, sz = 0;
    if (ZrkReadPositionSteps(sx, sy, sz)) {
        x = f32(sx * f64(ZrkFactor(setup, 0)));
        y = f32(sy * f64(ZrkFactor(setup, 1)));
        if (failures > 0) --failures;
        return true;
    }
    x = 0;
    y = 0;
    if (failures < 32767) ++failures;
    return false;
}

void ZrkJoystickOffOp(TMachineSetup&) {
    if (MachineErrorState == 0) ZrkSend({kZrkCmdJoystickOff});
    ZrkState& st = ZrkStateRef();
    st.flags = u16(st.flags & ~kZrkJoystick);
    ZrkDrawStatus();
}

void ZrkHidePanelOp(TMachineSetup&) {
    if (gZrkState) gZrkState->panelOpen = false;
    ZrkScreen.closePanel();
}

// The exit procedure: a connection still open gets the safe end, then the
// state goes.
void ZrkReleaseDriver() {
    if (gZrkState && (gZrkState->flags & kZrkTransmission)) ZrkSafeEnd();
    CloseComPort();
    ZrkFreeState();
}

// The end of a job: the ready query the pauses use, answered.
bool ZrkConfirmIdleOp(TMachineSetup&) { return ZrkWaitReady(); }

const TMachineDriver kZrkDriverTable = [] {
    TMachineDriver d;
    d.open = ZrkOpenOp;
    d.setOutput = ZrkSetOutputOp;
    d.pause = ZrkPauseOp;
    d.probeZ = ZrkProbeZOp;
    d.resume = ZrkResume;
    d.probeAt = ZrkProbeAtOp;
    d.moveTo = ZrkMoveToOp;
    d.setSpindleSpeed = ZrkSpindleSpeedOp;
    d.releaseTool = ZrkReleaseToolOp;
    d.clampTool = ZrkClampToolOp;
    d.spindleOn = ZrkSpindleOnOp;
    d.spindleOff = ZrkSpindleOffOp;
    d.setFeedXY = ZrkFeedXYOp;
    d.setFeedZ = ZrkFeedZOp;
    d.close = ZrkCloseOp;
    d.joystickOn = ZrkJoystickOnOp;
    d.readPosition = ZrkReadPositionOp;
    d.joystickOff = ZrkJoystickOffOp;
    d.hideStatusPanel = ZrkHidePanelOp;
    d.release = ZrkReleaseDriver;
    d.confirmIdle = ZrkConfirmIdleOp;
    return d;
}();

}  // namespace

const TMachineDriver& ZrkDriver() { return kZrkDriverTable; }

ZrkState* ZrkCurrentState() { return gZrkState; }

void ZrkFreeState() {
    if (gZrkState && gZrkState->panelOpen) ZrkScreen.closePanel();
    if (MachineDriverState == gZrkState) MachineDriverState = nullptr;
    delete gZrkState;
    gZrkState = nullptr;
}

void ZrkShowStatusPanel() {
    ZrkState& st = ZrkStateRef();
    const bool created = ZrkScreen.showPanel();
    st.panelOpen = true;
    if (created) {
        st.flags = 0;
        st.drawnFlags = 0xFFFF;
    }
}

void ZrkDrawStatus() {
    if (gZrkState && gZrkState->panelOpen) ZrkScreen.drawStatus();
}

u8 ZrkSpeedByte(f32 speed, f32 mmPerStep) {
    if (!std::isfinite(speed) || !std::isfinite(mmPerStep) || mmPerStep <= 0.0f) return 1;
    f64 s = f64(speed) / (f64(mmPerStep) * 28000.0);
    if (s > 1.0) s = 1.0;
    f64 b = s * 127.0;
    if (b < 1.0) b = 1.0;
    return u8(std::lround(b));
}

void ZrkWait(u32 ms) {
    const u16 n = u16(ms);
    for (u16 i = 0; i < n / 255; ++i)
        if (!ZrkSend({kZrkCmdWait, 255})) return;
    if (n % 255 != 0) ZrkSend({kZrkCmdWait, u8(n % 255)});
}

// ---- Connect and disconnect -----------------------------------------------------

void ZrkConnect(TMachineSetup& setup, bool suction, bool spray) {
    ComError = 0;
    ZrkState& st = ZrkStateRef();
    MachineDriverState = &st;
    if (!(st.flags & kZrkTransmission)) {
        OpenComPort(setup.Com);
        if (ComError > 0) MachineErrorFromCom();
    }
    ZrkShowStatusPanel();
    if (MachineErrorState != 0) {
        CloseComPort();
        ZrkDrawStatus();
        return;
    }
    ComBeginCommand();
    ComWriteByte(kZrkCmdConnect);
    if (ComError != 0) {
        MachineErrorFromCom();
        CloseComPort();
        // After a lost line the panel keeps the state last known.
        if (st.flags & kZrkLineLost) {
            ZrkDrawStatus();
            return;
        }
        // Not connected: nothing was switched on, so nothing needs an end.
        ZrkHidePanelOp(setup);
        st.flags = 0;
        return;
    }
    st.flags = u16((st.flags | kZrkTransmission) & ~kZrkLineLost);
    // The controller answers its status query once it has read what came
    // before: the answers hold the stream within half a second of line
    // time of what it has taken, whatever the port reports.
    ComStartReceipts(std::string(1, char(kZrkCmdStatus)), -1);
    ZrkSend({kZrkCmdA, 1});
    ZrkSend({kZrkCmdB, u8(setup.ZrkConnectByte & 0xFF)});
    st.speedByte = 255;
    ZrkSetSpeed(127);
    st.potSelection = 255;
    ZrkSelectPot(1);
    if (setup.ZeroAtConnect == 'J' || st.zeroPending == 1) {
        if (ZrkSend({kZrkCmdZero, '0'})) {
            st.position[0] = st.position[1] = st.position[2] = 0;
            st.zeroPending = 0;
            ComHostSleep(500);
        }
    }
    ZrkWait(100);
    if (spray) ZrkSwitch(true, {kZrkOutSpray}, kZrkSprayOn);
    if (suction) ZrkSwitch(true, {kZrkOutSuction}, kZrkSuctionOn);
    if (ZrkSendsSpindleSpeeds(setup)) ZrkSendSpindleRpm(0.0f);
    ZrkWait(255);
    ZrkDrawStatus();
}

void ZrkDisconnect(TMachineSetup& setup) {
    ZrkState& st = ZrkStateRef();
    if (MachineErrorState == 0) {
        ZrkSwitch(false, {kZrkOutSpray}, kZrkSprayOn);
        ZrkSwitch(false, {kZrkOutRelease}, kZrkToolReleased);
        ZrkSwitch(false, {kZrkOutSuction}, kZrkSuctionOn);
        ZrkSwitch(false, {kZrkOutSpindleA, kZrkOutSpindleB}, kZrkSpindleOn);
        if (ZrkSendsSpindleSpeeds(setup)) ZrkSendSpindleRpm(0.0f);
        if (MachineErrorState == 0) {
            ComEndReceipts();
            ComBeginCommand();
            ComWriteByte(kZrkCmdDisconnect);
            MachineErrorFromCom();
            if (MachineErrorState == 0) st.flags = u16(st.flags & ~kZrkTransmission);
        }
    }
    if (MachineErrorState != 0 && (st.flags & kZrkTransmission) && !ZrkSafeEnd()) {
        // The line is gone: what the controller still does is unknown, and
        // the panel keeps showing the last known state with the lost line.
        CloseComPort();
        st.flags = u16((st.flags & ~kZrkTransmission) | kZrkLineLost);
        ZrkDrawStatus();
        return;
    }
    CloseComPort();
    st.flags = 0;
    ZrkDrawStatus();
    ZrkHidePanelOp(setup);
}

// ---- Moves ---------------------------------------------------------------------

void ZrkAbsoluteMove(f64 x, f64 y, f64 z) {
    if (MachineErrorState != 0) return;
    ZrkSelectPot(1);
    ZrkSetSpeed(127);
    const i32 t[3] = {ZrkClampSteps(x), ZrkClampSteps(y), ZrkClampSteps(z)};
    auto b = [&](int axis, int shift) { return u8((u32(t[axis]) >> shift) & 0xFF); };
    ZrkState& st = ZrkStateRef();
    if (ZrkSend({kZrkCmdAbsolute, b(0, 16), b(0, 8), b(0, 0), b(1, 16), b(1, 8), b(1, 0), b(2, 16), b(2, 8), b(2, 0)})) {
        for (int i = 0; i < 3; ++i) st.position[i] = t[i];
    } else {
        st.zeroPending = 1;  // where the controller stands is not known
    }
}

void ZrkRelativeMove(f64 x, f64 y, f64 z) {
    if (MachineErrorState != 0) return;
    ZrkState& st = ZrkStateRef();
    const i32 t[3] = {ZrkClampSteps(x), ZrkClampSteps(y), ZrkClampSteps(z)};
    i64 mag[3];
    i32 sign[3];
    u8 dir = 0;
    for (int i = 0; i < 3; ++i) {
        const i64 d = i64(t[i]) - st.position[i];
        sign[i] = d < 0 ? -1 : 1;
        mag[i] = std::llabs(d);
        if (d < 0) dir = u8(dir | (4 >> i));
    }
    while (mag[0] > 0 || mag[1] > 0 || mag[2] > 0) {
        const i64 m = std::max({mag[0], mag[1], mag[2]});
        const i64 k = (m + 65534) / 65535;
        i64 c[3];
        for (int i = 0; i < 3; ++i) c[i] = mag[i] / k;
        bool sent;
        if (c[0] <= 255 && c[1] <= 255 && c[2] <= 255) {
            sent = ZrkSend({u8(0x18 | dir), u8(c[0]), u8(c[1]), u8(c[2])});
        } else {
            sent = ZrkSend({u8(0x28 | dir), u8(c[0] >> 8), u8(c[0] & 0xFF), u8(c[1] >> 8), u8(c[1] & 0xFF),
                            u8(c[2] >> 8), u8(c[2] & 0xFF)});
        }
        if (!sent) {
            st.zeroPending = 1;  // where the controller stands is not known
            return;
        }
        for (int i = 0; i < 3; ++i) {
            mag[i] -= c[i];
            st.position[i] = i32(st.position[i] + sign[i] * c[i]);
        }
    }
}

// ---- Status and position ---------------------------------------------------------

bool ZrkPollStatus() {
    ComPurgeInput();
    const u32 start = ComClockNow();
    for (;;) {
        if (!ZrkSend({kZrkCmdStatus})) return false;
        const u32 used = u32(ComClockNow() - start);
        const u32 left = used < kZrkStatusLimitMs ? kZrkStatusLimitMs - used : 0;
        u8 b = 0;
        if (!ZrkReadReply(left, b)) return false;
        if (b == ' ' || b == 'E' || b == '$') return true;
        ComPurgeInput();
        if (ComPortServices.escPressed()) {
            ComError = kComEscape;
            MachineErrorFromCom();
            return false;
        }
        if (u32(ComClockNow() - start) >= kZrkStatusLimitMs) {
            ComError = kComNoReply;  // answers, but never ready
            MachineErrorFromCom();
            return false;
        }
        ComHostSleep(kZrkStatusPollMs);
    }
}

bool ZrkWaitReady() {
    ZrkState& st = ZrkStateRef();
    st.flags |= kZrkWaiting;
    ZrkDrawStatus();
    ComHostSleep(10);
    ComPurgeInput();
    if (MachineErrorState == 0) ZrkPollStatus();
    st.flags = u16(st.flags & ~kZrkWaiting);
    ZrkDrawStatus();
    return ComError == 0 && MachineErrorState == 0;
}

bool ZrkReadPositionSteps(i32& x, i32& y, i32& z) {
    x = y = z = 0;
    if (ComError != 0 || !ComPortIsOpen()) return false;
    ComHostSleep(10);
    ComPurgeInput();
    ComBeginCommand();
    ComWriteByteWaitKey(kZrkCmdPosition);
    i32 v[3] = {0, 0, 0};
    for (int i = 0; i < 3 && ComError == 0; ++i) {
        u32 raw = 0;
        for (int k = 0; k < 3 && ComError == 0; ++k) raw = (raw << 8) | ComReadByteWithin500ms();
        v[i] = (raw & 0x800000) ? i32(raw | 0xFF000000u) : i32(raw);
    }
    ComPurgeInput();
    if (ComError != 0) {
        // A failed read-out is counted by the caller, not a machine error;
        // the line stays usable unless it was lost.
        if (ComPortWorks()) ComError = 0;
        else ZrkNoteLostLine();
        return false;
    }
    x = v[0];
    y = v[1];
    z = v[2];
    return true;
}

// ---- Pause and resume ----------------------------------------------------------------

void ZrkPause(TMachineSetup& setup, bool flap) {
    ZrkWaitReady();
    ZrkState& st = ZrkStateRef();
    st.savedFlags = st.flags;
    if (st.flags & kZrkSpindleOn) ZrkSpindleOffOp(setup);
    if (st.flags & kZrkSprayOn) ZrkSwitch(false, {kZrkOutSpray}, kZrkSprayOn);
    if (flap && !(st.flags & kZrkFlapOpen)) {
        if (ZrkOutput(true, kZrkOutFlapA) && ZrkOutput(true, kZrkOutFlapB)) {
            ZrkWait(500);
            st.flags |= kZrkFlapOpen;
        }
    }
    if (st.flags & kZrkSuctionOn) ZrkSwitch(false, {kZrkOutSuction}, kZrkSuctionOn);
    ZrkDrawStatus();
    if (st.savedFlags & (kZrkToolReleased | kZrkJoystick)) ZrkScreen.showError(kMsgZrkPauseWarning);
}

void ZrkResume(TMachineSetup& setup) {
    ZrkState& st = ZrkStateRef();
    const u16 saved = st.savedFlags;
    if (saved & kZrkSpindleOn) ZrkSpindleOnOp(setup);
    if (!(saved & kZrkFlapOpen)) ZrkSwitch(false, {kZrkOutFlapA, kZrkOutFlapB}, kZrkFlapOpen);
    if (saved & kZrkSprayOn) ZrkSwitch(true, {kZrkOutSpray}, kZrkSprayOn);
    if (saved & kZrkSuctionOn) ZrkSwitch(true, {kZrkOutSuction}, kZrkSuctionOn);
    ZrkDrawStatus();
}

// ---- Inputs and probing -------------------------------------------------------------

void ZrkInputTest(TMachineSetup& setup) {
    ZrkScreen.promptLine(0, ZrkText(kMsgZrkInputTest) + " " + ZrkText(kMsgZrkInputTestEsc));
    ZrkConnect(setup, false, false);
    if (MachineErrorState == 0) {
        if (ZrkWaitReady()) {
            ComHostSleep(100);
            ComPurgeInput();
            for (;;) {
                if (!ZrkSend({kZrkCmdInputs})) break;
                u8 b = 0;
                if (!ZrkReadReply(kZrkStatusLimitMs, b)) break;
                std::string bits = "(";
                for (int i = 7; i >= 0; --i) bits += (b >> i) & 1 ? '1' : '0';
                bits += ")B";
                std::string state = " " + ZrkText(b == 0xFF ? kMsgZrkNoContact : kMsgZrkContact);
                state.resize(std::max<std::size_t>(state.size(), 13), ' ');
                bits += state;
                ZrkScreen.showInputs(bits);
                if (ZrkScreen.escPressed()) break;
                ComHostSleep(kZrkStatusPollMs);
            }
        }
        ZrkDisconnect(setup);
    } else {
        ZrkDisconnect(setup);
    }
    ZrkScreen.clearPrompt();
}

namespace {
// The switch inputs (0x8E) after a purge; false on a transport error.
bool ZrkQueryInputs(const TMachineSetup& setup, u8& b) {
    ComPurgeInput();
    if (!ZrkSend({kZrkCmdInputs})) return false;
    return ZrkReadReply(ZrkProbeLimitMs(setup), b);
}
}  // namespace

bool ZrkProbeContactMove(TMachineSetup& setup, f32 x, f32 y, f32 depth) {
    ZrkRelativeMove(f64(x) / ZrkFactor(setup, 0), f64(y) / ZrkFactor(setup, 1), f64(depth) / ZrkFactor(setup, 2));
    u8 b = 0;
    if (!ZrkQueryInputs(setup, b)) return false;
    if ((b & 0x20) == 0) return false;
    // The reply is one byte without a frame: noise on the line can read as
    // a contact. The probe stands still, so a real contact answers the
    // same byte again; a different byte means the line carries something
    // else, and the search must not go on.
    u8 again = 0;
    if (!ZrkQueryInputs(setup, again)) return false;
    if (again != b) {
        ComError = kComBadReply;
        MachineErrorFromCom();
        return false;
    }
    return true;
}

namespace {
TZrkProbeOutcome gZrkLastProbeOutcome = TZrkProbeOutcome::MachineFault;
}  // namespace

TZrkProbeOutcome ZrkLastProbeOutcome() { return gZrkLastProbeOutcome; }

namespace {
// Esc may also end a wait of the serial layer (the Esc detail of the
// transport kind), in the ready test as in the search.
bool ZrkProbeEscapedInWait() { return MachineErrorState == u16((kMachineEscDetail << 8) | 3); }
}  // namespace

bool ZrkProbingRun(i16 mode, i16 liftCode, TMachineSetup& setup, f32 x, f32 y, f32 depth, f32 angleDeg, f32 limit,
                   f32& outX, f32& outY, f32& outDepth) {
    outX = x;
    outY = y;
    outDepth = depth;
    gZrkLastProbeOutcome = TZrkProbeOutcome::MachineFault;
    ZrkConnect(setup, false, false);
    if (MachineErrorState != 0 || !ZrkWaitReady()) {
        if (ZrkProbeEscapedInWait()) gZrkLastProbeOutcome = TZrkProbeOutcome::Escaped;
        ZrkDisconnect(setup);
        return false;
    }
    const f64 fx = ZrkFactor(setup, 0), fy = ZrkFactor(setup, 1), fz = ZrkFactor(setup, 2);
    // Sequence codes: 0 a single run, 2 the first of a series (approach
    // over Z 0), 3 a middle one, 1 the last (retract to Z 0).
    const bool approach = liftCode == 0 || liftCode == 2;
    const bool lift = liftCode == 0 || liftCode == 1;
    if (approach) ZrkAbsoluteMove(x / fx, y / fy, 0.0);
    ZrkAbsoluteMove(x / fx, y / fy, depth / fz);
    ZrkSelectPot(3);
    ComHostSleep(100);
    ComPurgeInput();
    ZrkScreen.promptLine(1, " ");
    static constexpr f64 kZrkProbeSteps[5] = {1.0, 0.2, 0.04, 0.008, 0.001};
    const f64 c = std::cos(f64(angleDeg) * kDegToRad), s = std::sin(f64(angleDeg) * kDegToRad);
    // A search downwards ends at the Z travel whatever path it was given:
    // with no surface below, the probe would be driven past the end of the
    // axis.
    f64 path = f64(limit);
    const f32 zTravel = setup.Travel[2];
    if (mode != 0 && std::isfinite(zTravel) && zTravel > 0.0f && std::isfinite(depth))
        path = std::min(path, f64(zTravel) - f64(depth));
    f64 d = 0.0;
    bool contact = false, esc = false, beyond = false;
    f32 px = x, py = y, pd = depth;
    for (int stage = 0; stage < 5; ++stage) {
        const f64 step = kZrkProbeSteps[stage];
        contact = false;
        beyond = false;
        for (;;) {
            d += step;
            if (mode == 0) {
                px = f32(x + d * c);
                py = f32(y + d * s);
                pd = depth;
            } else {
                px = x;
                py = y;
                pd = f32(depth + d);
            }
            if (ZrkScreen.escPressed()) {
                esc = true;
                break;
            }
            if (!(d <= path)) {
                beyond = true;
                break;
            }
            contact = ZrkProbeContactMove(setup, px, py, pd);
            if (contact || MachineErrorState != 0) break;
        }
        d -= step;
        if (esc || MachineErrorState != 0) break;
    }
    const bool touched = contact && !esc && MachineErrorState == 0 && !beyond;
    const bool escWait = ZrkProbeEscapedInWait();
    gZrkLastProbeOutcome = touched                   ? TZrkProbeOutcome::Touched
                           : esc || escWait          ? TZrkProbeOutcome::Escaped
                           : MachineErrorState != 0  ? TZrkProbeOutcome::MachineFault
                                                     : TZrkProbeOutcome::LimitPassed;
    if (touched) {
        outX = px;
        outY = py;
        outDepth = pd;
    } else {
        ZrkScreen.promptLine(1, ZrkText(esc ? kMsgZrkProbeEsc
                                               : MachineErrorState != 0 ? kMsgZrkProbeFault
                                                                        : kMsgZrkProbeLimit));
    }
    ZrkAbsoluteMove(x / fx, y / fy, depth / fz);
    if (lift) ZrkAbsoluteMove(x / fx, y / fy, 0.0);
    ZrkDisconnect(setup);
    return touched;
}

}  // namespace quor
