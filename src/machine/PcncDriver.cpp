// Sections: sending and the reply; the moves; the operations and their
// tables (PC-NC and the empty isel table).
#include "machine/PcncDriver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/GravographDriver.h"

namespace quor {

namespace {

PcncState* gPcncState = nullptr;

constexpr u8 kPcncCr = 0x0D;

// A pending ComError becomes the transport kind and is cleared.
bool PcncTakeComError() {
    if (ComError == 0) return false;
    MachineErrorFromCom();
    if (ComError != kComNotOpen) ComError = 0;
    return true;
}

// Only unread input is dropped: commands already written must reach the
// controller whole.
void PcncPurge() { ComPurgeInput(); }

void PcncMarkBlockStart() {
    if (gPcncState) gPcncState->blockStart = true;
}

// The close's command of the safe end: sent whatever MachineErrorState
// holds while the line works.
void PcncSendAlways(std::string_view text) {
    if (!ComPortWorks()) return;
    const u16 held = MachineErrorState;
    MachineErrorState = 0;
    ComError = 0;
    PcncSend(text);
    if (ComError != kComNotOpen) ComError = 0;
    if (held != 0) MachineErrorState = held;
}

// The homing answered with something other than its success reply: the
// reply is shown (CR dropped, unreadable bytes as '?') and no move follows.
void PcncRefuseHoming(const std::string& reply) {
    std::string shown;
    for (char c : reply)
        if (c != '\r') shown += (u8(c) >= 0x20 && u8(c) < 0x7F) ? c : '?';
    ShowError(MessageText(kMsgPcncHomingRefused, -kMessageTextLength) + "\r\n\"" + shown.substr(0, 60) + "\"");
    MachineErrorState = 5;  // stopped; the message is said
}

// ---- Operations -------------------------------------------------------------------

void PcncOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    PcncFreeState();
    gPcncState = new PcncState;
    MachineDriverState = gPcncState;
    const f32 rapid = setup.RapidSpeedKuhlPcNc;
    if (!(std::isfinite(rapid) && rapid > 0)) {
        GravoShowBadSetup();
        return;
    }
    ComError = 0;
    OpenComPort(setup.Com);
    if (PcncTakeComError()) return;
    PcncSend("@M0");
    PcncSend("#G0," + PcncIntText(f64(rapid) / 0.06));
    PcncSend("#G9,17");
    PcncSend("#C7,1");
    PcncPurge();
    PcncSend("@M1");
    // The homing run: the reply comes when the machine is at its reference.
    if (MachineErrorState == 0) {
        PcncPurge();
        std::string reply;
        if (PcncSend("$Hzxy") && PcncReadReply(reply) && reply != kPcncHomingDone) PcncRefuseHoming(reply);
    }
    PcncSend("@M2");
    PcncPurge();
}

void PcncCloseOp(TMachineSetup&) {
    if (MachineErrorState == 0) PcncSend("@M0");
    else PcncSendAlways("@M0");
    CloseComPort();
    PcncFreeState();
}

void PcncMoveOp(TMachineSetup&, bool rapid, f32 x, f32 y, f32 depth) { PcncMoveTo(rapid, x, y, depth); }

void PcncSetFeedOp(TMachineSetup&, f32 speed) {
    if (!gPcncState) return;
    if (std::isfinite(speed)) PcncSend("G9," + PcncIntText(f64(speed) * 1000.0));
    PcncMarkBlockStart();
    PcncPurge();
}

// No probing command is defined for this controller: no length.
f32 PcncProbeZOp(TMachineSetup&) {
    PcncMarkBlockStart();
    return -1.0f;
}

void PcncPurgingOp(TMachineSetup&) {
    PcncMarkBlockStart();
    PcncPurge();
}

void PcncNothingOp(TMachineSetup&) { PcncMarkBlockStart(); }
void PcncOutputOp(TMachineSetup&, f32, f32) { PcncMarkBlockStart(); }
void PcncSpeedOp(TMachineSetup&, f32) { PcncMarkBlockStart(); }
void PcncToolChangeOp(u16, TMachineSetup&) { PcncMarkBlockStart(); }

bool PcncReadPositionOp(TMachineSetup&, f32&, f32&, i16&) {
    PcncMarkBlockStart();
    PcncPurge();
    return false;
}

void PcncReleaseDriver() {
    if (gPcncState) {
        PcncSendAlways("@M0");
        CloseComPort();
    }
    PcncFreeState();
}

const TMachineDriver kPcncDriverTable = [] {
    TMachineDriver d;
    d.open = PcncOpenOp;
    d.close = PcncCloseOp;
    d.moveTo = PcncMoveOp;
    d.setFeedXY = PcncSetFeedOp;
    d.setFeedZ = PcncSetFeedOp;
    d.probeZ = PcncProbeZOp;
    d.readPosition = PcncReadPositionOp;
    d.joystickOn = PcncPurgingOp;
    d.joystickOff = PcncPurgingOp;
    d.abort = PcncPurgingOp;
    d.setOutput = PcncOutputOp;
    d.pause = PcncNothingOp;
    d.resume = PcncNothingOp;
    d.setSpindleSpeed = PcncSpeedOp;
    d.toolChange = PcncToolChangeOp;
    d.releaseTool = PcncNothingOp;
    d.clampTool = PcncNothingOp;
    d.spindleOn = PcncNothingOp;
    d.spindleOff = PcncNothingOp;
    d.release = PcncReleaseDriver;
    return d;
}();

// isel CPM: every routine does nothing; the table stays empty.
const TMachineDriver kIselDriverTable{};

}  // namespace

PcncState* PcncCurrentState() { return gPcncState; }

void PcncFreeState() {
    if (gPcncState && MachineDriverState == gPcncState) MachineDriverState = nullptr;
    delete gPcncState;
    gPcncState = nullptr;
}

void InitPcncDriver() { PcncFreeState(); }

const TMachineDriver& PcncDriver() { return kPcncDriverTable; }
const TMachineDriver& IselDriver() { return kIselDriverTable; }

std::string PcncIntText(f64 v) { return GravoIntText(v); }

bool PcncSend(std::string_view text) {
    if (MachineErrorState != 0 || text.empty()) return false;
    ComBeginCommand(text.size() + 1);
    for (char ch : text) {
        if (PcncTakeComError()) return false;
        ComWriteByteWaitKey(u8(ch));
    }
    if (PcncTakeComError()) return false;
    ComWriteByteWaitKey(kPcncCr);
    return !PcncTakeComError();
}

bool PcncReadReply(std::string& reply) {
    reply.clear();
    if (MachineErrorState != 0) return false;
    while (reply.size() < std::size_t(kPcncReplyMax)) {
        const u8 b = u8(ComReadByteWithinUntilKey(kPcncReplyByteMs));
        if (PcncTakeComError()) {
            PcncPurge();
            return false;
        }
        reply += char(b);
        if (b == kPcncCr) return true;
    }
    // A reply that never ends: the controller is not answering sensibly.
    ComError = kComNoReply;
    PcncTakeComError();
    PcncPurge();
    return false;
}

void PcncMoveTo(bool rapid, f32 x, f32 y, f32 depth) {
    if (!gPcncState || MachineErrorState != 0) return;
    PcncState& st = *gPcncState;
    const f64 target[3] = {x, y, depth};
    const std::string abs[3] = {PcncIntText(target[0] * 1000.0), PcncIntText(target[1] * 1000.0),
                                PcncIntText(target[2] * 1000.0)};
    const std::string absolute = "X" + abs[0] + "Y" + abs[1] + "Z" + abs[2];
    if (rapid || st.firstFeedMove) {
        PcncSend((rapid ? "V0," : "V9,") + absolute);
        st.lastX = target[0];
        st.lastY = target[1];
        st.lastDepth = target[2];
        if (rapid) {
            st.blockStart = true;
        } else {
            st.firstFeedMove = false;
            st.blockStart = false;
        }
        return;
    }
    f64* last[3] = {&st.lastX, &st.lastY, &st.lastDepth};
    static constexpr char kLower[3] = {'x', 'y', 'z'}, kUpper[3] = {'X', 'Y', 'Z'};
    std::string pieces;
    for (int a = 0; a < 3; ++a) {
        const f64 d = std::round((target[a] - *last[a]) * 1000.0);
        if (!std::isfinite(d) || d == 0) continue;
        const std::string rel = PcncIntText(d);
        pieces += rel.size() < abs[a].size() ? kLower[a] + rel : kUpper[a] + abs[a];
        *last[a] += d / 1000.0;
    }
    if (pieces.empty()) return;
    if (st.blockStart) {
        pieces = "V9," + pieces;
        st.blockStart = false;
    }
    PcncSend(pieces);
}

}  // namespace quor
