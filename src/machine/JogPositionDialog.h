// Position input by hand: the jog dialog that drives the machine with a
// direction pad for X/Y and a pad for Z and the fourth axis A in adjustable
// steps, shows the live position and takes X, Y, Z or A as the user says;
// where the machine allows it a joystick (read-out) mode or a tool-length
// probe button. MachinePositionInput wraps the dialog in a whole machine
// connection (open, optional pause, close, report) for the probing cycles;
// EnterPositionXYZ edits a point record with it while the caller holds the
// connection.
//
// A machine error during the dialog stops jogging: the dialog says so, take
// and accept are refused until a jog succeeds again, and leaving it asks
// nothing. The machine is never left moving: every move is one rapid
// MachineMoveTo, and the dialog ends lifted to depth 0 when it can.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Position flags.
enum : u8 {
    kPositionX = 0x01,
    kPositionY = 0x02,
    kPositionZ = 0x04,
    kPositionA = 0x08,
    kPositionEnabled = 0x10,      // must be set, else nothing happens
    kPositionNoParkQuestion = 0x20,
    kPositionStationCheck = 0x40,  // refuse when the spindle station is not the measuring station
    kPositionLiftAtPause = 0x80,
};

// Dialog mode: bits 0-1 the extra button, bit 2 no lift moves.
enum : u8 { kJogModePlain = 0, kJogModeJoystick = 1, kJogModeProbe = 2, kJogModeNoLift = 0x04 };

// Texts of the dialog and the position input.
enum : i16 {
    kMsgJogContinue = 15,
    kMsgJogCancelQuestion = 29,
    kMsgJogNoReadout = 42,
    kMsgJogTakeRead = 44,
    kMsgJogModeFailed = 58,
    kMsgJogNothingTaken = 855,
    kMsgJogParkQuestion = 1209,
    kMsgJogStationFirst = 1517,
    kMsgJogStationSecond = 1518,
    kMsgJogJoystick = 1519,
    kMsgJogProbe = 1520,
    kMsgJogReadPoint = 2715,
    kMsgJogMachineError = 27130,
    kMsgJogNoTravel = 27131,
    kMsgJogWrongType = 27363,
    kMsgJogEnterPosition = 32651,
};

// Buttons 1..27 as the dialog hit-tests them.
constexpr int kJogButtons = 27;
// Where button k (1..27) of the dialog lies on the current screen.
TButtonRec JogButtonRect(int k);

// Updated on accept; on cancel CamError becomes 1 and the values stay.
void JogPositionDialog(const std::string& caption, const std::string& title, f32& x, f32& y, f32& z, f32& a,
                       TMachineSetup& setup, u8 mode, u8 flags);
// The requested coordinates are updated when the user accepted.
void MachinePositionInput(const std::string& caption, const std::string& title, u8 flags, u8 mode, f32& x, f32& y,
                          f32& z, f32& a, TMachineSetup& setup, const TToolRecord* tools, i32 toolCount, bool pause);
// The same for the park position of the setup (X, Y, the safety height and
// the value at 357 as the four axes), written into the setup's own fields
// before the closing park question, which then visits the position taken.
void MachineParkPositionInput(const std::string& caption, u8 flags, u8 mode, TMachineSetup& setup);
// x, y and the depth (value) of the record edited with the dialog.
void EnterPositionXYZ(TMachineSetup& setup, TVectorRecord& point);

}  // namespace quor
