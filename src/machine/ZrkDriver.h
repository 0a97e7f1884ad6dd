// The driver of machine type 2, the ZRK stepper controller: one-byte
// commands with fixed data bytes over the serial line. It keeps the
// controller's last position in motor steps (feed moves go out as relative
// step counts), mirrors the controller's state in TControllerStatus for the
// status panel, and offers the input test, the probing run and the release
// of its state to other parts of machine control.
//
// Every command is sent whole or not at all: nothing starts while
// MachineErrorState or ComError is set, and a transport failure becomes
// MachineErrorState kind 3. The safe end (spindle, spray and suction off,
// end of transmission) is sent at disconnect whenever the port still works,
// whatever went wrong before. Waits for the controller have limits: 30 s
// for the ready state, the Z travel at the probing speed plus 10 s for a
// probing move.
//
// The screen (status panel, prompt lines, messages) is reached through
// ZrkScreen, filled by machine/ZrkStatusPanel.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// TControllerStatus: bits 0-1 the potentiometer selection, then the flags.
using TControllerStatus = u16;
constexpr u16 kZrkPotMask = 0x3;
constexpr u16 kZrkTransmission = 0x4;
constexpr u16 kZrkSpindleOn = 0x8;
constexpr u16 kZrkToolReleased = 0x10;
constexpr u16 kZrkFlapOpen = 0x20;
constexpr u16 kZrkJoystick = 0x40;
constexpr u16 kZrkSprayOn = 0x80;
constexpr u16 kZrkSuctionOn = 0x100;
constexpr u16 kZrkMeasuring = 0x200;
constexpr u16 kZrkWaiting = 0x400;
// The line went while transmission was on: the other flags are the state
// last known, not what the controller does now.
constexpr u16 kZrkLineLost = 0x800;

// Controller commands.
enum : u8 {
    kZrkCmdConnect = 'U',
    kZrkCmdDisconnect = 'T',
    kZrkCmdA = 'a',
    kZrkCmdB = 'b',
    kZrkCmdSpeed = 0x60,
    kZrkCmdPot = 'f',
    kZrkCmdOutputOn = 'h',
    kZrkCmdOutputOff = 'g',
    kZrkCmdOutputMode3 = '{',
    kZrkCmdSpindleSpeed = 0x80,
    kZrkCmdWait = 't',
    kZrkCmdZero = 'A',
    kZrkCmdAbsolute = '0',
    kZrkCmdStatus = 'l',
    kZrkCmdPosition = '5',
    kZrkCmdProbe = '7',
    kZrkCmdProbeDone = '3',
    kZrkCmdJoystickOn = 'D',
    kZrkCmdJoystickOff = 'E',
    kZrkCmdInputs = 0x8E,
};

// Controller outputs the driver uses.
enum : u8 {
    kZrkOutSpray = 0,
    kZrkOutRelease = 1,
    kZrkOutFlapA = 2,
    kZrkOutFlapB = 7,
    kZrkOutSuction = 8,
    kZrkOutSpindleA = 12,
    kZrkOutSpindleB = 13,
};

constexpr i32 kZrkMaxSteps = 8388607;        // 24-bit two's complement
constexpr u32 kZrkStatusLimitMs = 30000;     // ready wait
constexpr u32 kZrkStatusPollMs = 10;         // between two status queries
constexpr u32 kZrkProbeExtraMs = 10000;      // probing: travel time plus this

struct ZrkState {
    u8 machineType = kMachineZrk;
    i32 position[3] = {0, 0, 0};  // last position the controller was sent whole, steps
    i32 fourth = 0;
    u8 potSelection = 255;  // 255: unknown
    u8 speedByte = 255;     // 255: unknown
    u8 zeroPending = 1;     // send the zero command at the next connect
    u32 discards = 0;       // ComDiscards() when the caches were last right
    bool panelOpen = false;
    TControllerStatus flags = 0;
    TControllerStatus drawnFlags = 0xFFFF;
    TControllerStatus savedFlags = 0;
};

// The screen side of the driver.
struct TZrkScreen {
    // Opens the panel when closed; true when it was created now.
    QUOR_SEAM(ZrkScreen, showPanel, bool (*)());
    QUOR_SEAM(ZrkScreen, drawStatus, void (*)());
    QUOR_SEAM(ZrkScreen, closePanel, void (*)());
    // Prompt strip line n (0, 1) with a text, and cleared.
    QUOR_SEAM(ZrkScreen, promptLine, void (*)(int line, const std::string& text));
    QUOR_SEAM(ZrkScreen, clearPrompt, void (*)());
    // The input test's line of switch states.
    QUOR_SEAM(ZrkScreen, showInputs, void (*)(const std::string& text));
    QUOR_SEAM(ZrkScreen, showError, void (*)(u16 message));
    QUOR_SEAM(ZrkScreen, escPressed, bool (*)());
};
extern TZrkScreen ZrkScreen;

// The driver's state (null before the first connect and after ZrkFreeState).
ZrkState* ZrkCurrentState();
void ZrkFreeState();

u8 ZrkSpeedByte(f32 speed, f32 mmPerStep);
void ZrkWait(u32 ms);
void ZrkConnect(TMachineSetup& setup, bool suction, bool spray);
void ZrkDisconnect(TMachineSetup& setup);
void ZrkAbsoluteMove(f64 x, f64 y, f64 z);
void ZrkRelativeMove(f64 x, f64 y, f64 z);
bool ZrkWaitReady();
bool ZrkPollStatus();
void ZrkPause(TMachineSetup& setup, bool flap);
void ZrkResume(TMachineSetup& setup);
bool ZrkReadPositionSteps(i32& x, i32& y, i32& z);
void ZrkInputTest(TMachineSetup& setup);
bool ZrkProbeContactMove(TMachineSetup& setup, f32 x, f32 y, f32 depth);
// Searches a contact from (x, y, depth) along the angle (mode 0) or
// downwards (other modes) up to limit mm, downwards never past the Z
// travel. A contact counts once a second input query repeats the byte; a
// different byte is a line fault (ComError kComBadReply). True only after
// a real contact, whose point is then in the outputs; otherwise they hold
// the start point.
bool ZrkProbingRun(i16 mode, i16 liftCode, TMachineSetup& setup, f32 x, f32 y, f32 depth, f32 angleDeg,
                   f32 limit, f32& outX, f32& outY, f32& outDepth);
// Why the last ZrkProbingRun ended: a contact, the limit passed, a machine
// or interface error (connect and ready test included), or Esc.
enum class TZrkProbeOutcome : u8 { Touched, LimitPassed, MachineFault, Escaped };
TZrkProbeOutcome ZrkLastProbeOutcome();
void ZrkShowStatusPanel();
void ZrkDrawStatus();

// The type-2 routines of the machine operations.
const TMachineDriver& ZrkDriver();

// Texts of the panel and the prompts (data/messages).
enum : i16 {
    kMsgZrkPanelCaption = 27100,
    kMsgZrkLineFirst = 27101,   // 27101 + 2 line: text when set, + 1: when clear (lines 0..8)
    kMsgZrkPotFirst = 27119,    // 27119..27122 "Poti Z " .. "Poti E2"
    kMsgZrkInputTest = 27123,
    kMsgZrkNoContact = 27124,
    kMsgZrkContact = 27125,
    kMsgZrkProbeEsc = 27126,
    kMsgZrkProbeFault = 27127,
    kMsgZrkProbeLimit = 27128,
    kMsgZrkInputTestEsc = 27129,
    kMsgZrkLineLost = 27646,  // line 0 while kZrkLineLost is set
};
constexpr u16 kMsgZrkPauseWarning = 58;

}  // namespace quor
