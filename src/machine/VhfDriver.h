// The driver of machine type 4, the vhf controller: short ASCII commands
// ended by ";", sent byte by byte, nothing read back. Feed moves pass
// through the arc fitting (machine/MachineArcFitting), so a flattened
// contour leaves as "AA" arc commands. With serial port 0 in the setup every
// command becomes a line of the command file MKontr_vhf.DAT in the work
// directory instead (export mode). At connect the controller initialisation
// file VHF.DEV can be sent ({comments} and blanks stripped).
//
// Nothing starts while MachineErrorState is set; a transport failure becomes
// the transport kind. The safe end (spindle and outputs off) still goes out
// at close while the port works. A run still collected leaves before a feed
// change, a spindle stop, a pause, a tool change and the close, so the last
// contour is cut whole with the spindle running.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "machine/MachineArcFitting.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr f32 kVhfUndefined = -10000.0f;
constexpr i32 kVhfFeedAtOpen = 16667;
constexpr const char* kVhfCommandFile = "MKontr_vhf.DAT";
constexpr const char* kVhfInitFile = "VHF.DEV";
// An initialisation file above this size is refused (a controller's file
// is a few kilobytes).
constexpr i32 kVhfInitFileLimit = 1 << 20;
constexpr u8 kVhfOutputSpray = 3;
constexpr u8 kVhfOutputSuction = 1;

struct VhfState {
    i32 lastFeedSent = kVhfFeedAtOpen;  // feed x 1000 of the last "VS"
    i32 lastSpindleSpeed = 0;           // rpm of the last "RV"
    i32 requestedFeed = kVhfFeedAtOpen;
    u8 lastMoveKind = 0;                // 0 none, 11 rapid, 12 feed
    f32 lastX = kVhfUndefined, lastY = kVhfUndefined, lastDepth = kVhfUndefined;
    bool lastWasStraight = true;
    bool exportMode = false;
    bool spindleOn = false;             // "RM1;" sent last
    bool spindleOnAtPause = false;
    const TMachineSetup* setup = nullptr;  // of the operation in progress
    TArcCollector collector;
};

// 1 when VHF.DEV must be sent at the next connect: set at program start,
// when the machine type is chosen and when machine parameters are loaded
// (MarkVhfInit); cleared after sending.
extern u8 VhfInitPending;
void MarkVhfInit();

// What the driver needs of the screen.
struct TVhfScreen {
    QUOR_SEAM(VhfScreen, promptLine, void (*)(const std::string& text));
    QUOR_SEAM(VhfScreen, clearPrompt, void (*)());
    QUOR_SEAM(VhfScreen, errorSound, void (*)());
};
extern TVhfScreen VhfScreen;

void InitVhfDriver();

// The driver's state (null when no connection is open).
VhfState* VhfCurrentState();
void VhfFreeState();

// One command: appended as a line to the command file in export mode,
// else written to the port. Nothing while MachineErrorState is set or for
// an empty text.
void VhfSendCommand(std::string_view text);
void VhfStraightMove(const TMachineSetup& setup, u8 kind, f32 x, f32 y, f32 depth);
void VhfArcMove(const TMachineSetup& setup, const TArcParams& arc, const TVectorRecord& end);
void VhfSwitchOutput(u8 output, bool on);
void VhfSendInitFile(const TMachineSetup& setup);
// The angle text of "AA": -sweep in degrees, 4 decimals, zeros cut.
std::string VhfAngleText(f64 sweep);

// The notes shown when the user chooses this machine type (message texts
// 3159..3176 in an information box); gives the text shown.
std::string VhfSetupNotes();

// The type-4 routines of the machine operations.
const TMachineDriver& VhfDriver();

// Texts.
enum : i16 {
    kMsgVhfNotesFirst = 3159,
    kMsgVhfNotesLast = 3176,
    kMsgVhfInitMissing = 1809,
    kMsgVhfExportPrompt = 27150,   // "Export in Datei!"
    kMsgVhfInitPrompt = 27151,     // "Steuerungs-Initialisierung"
    kMsgVhfInitFileName = 27152,   // "Ini-Datei VHF.DEV "
    kMsgVhfInitTooLarge = 27153,
};

}  // namespace quor
