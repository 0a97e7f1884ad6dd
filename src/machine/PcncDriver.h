// The drivers of machine types 6 (PC-NC controller) and 7 (isel CPM).
//
// PC-NC: short text commands ended by CR, sent byte by byte; coordinates in
// whole micrometres (the depth without change of sign); feed moves after
// the first become relative lower-case pieces where that gives less text.
// The open runs the homing ("$Hzxy") and reads its reply up to CR: at most
// 255 bytes, each within the serial layer's 30 s, else a transport error;
// a reply other than "0" CR is the controller's refusal and stops the open.
// The controller has no probe command: no probe input, MachineProbeZ -1.
//
// isel CPM: every operation does nothing, no port is opened; a job run
// makes no output.
//
// Nothing is sent while MachineErrorState is set, except the close's
// "@M0" while the port still works (the safe end after a stop).
#pragma once

#include <string>
#include <string_view>

#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kPcncReplyMax = 255;
// The homing's success reply; any other reply is the controller's error and
// stops the open (shown with message text 27174, MachineErrorState 5).
constexpr const char* kPcncHomingDone = "0\r";
constexpr i16 kMsgPcncHomingRefused = 27174;
constexpr i32 kPcncReplyByteMs = 30000;

struct PcncState {
    f64 lastX = 0, lastY = 0, lastDepth = 0;  // mm, advanced by the steps sent
    bool firstFeedMove = true;
    bool blockStart = true;
};

PcncState* PcncCurrentState();
void PcncFreeState();
void InitPcncDriver();

// The value rounded (half away from zero), no blanks, "-" when negative.
std::string PcncIntText(f64 v);
// A command and its CR; false when it did not leave whole (the error is
// set, ComError cleared).
bool PcncSend(std::string_view text);
// One reply up to and including CR (both queues purged before the command
// that asks for it). False, with the transport error, after 255 bytes
// without CR, on a silent line, Esc or a lost line.
bool PcncReadReply(std::string& reply);
void PcncMoveTo(bool rapid, f32 x, f32 y, f32 depth);

const TMachineDriver& PcncDriver();
const TMachineDriver& IselDriver();

}  // namespace quor
