// The relief workspace: the loop in which every relief command runs, entered
// from the Relief tabs of the icon panel and from the pattern library.
//
// The loop's command table is data: one row per code with the keyword of
// its icon and the steps around its handler. Handlers come from the
// registrations of the subsystems that own them; a row whose handler is not
// registered yet answers with the shell's not-available line, and a code
// without a row runs only the steps after every command.
#pragma once

#include <array>
#include <span>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"

namespace quor {

// Handlers of the workspace's command table. Each subsystem registers its own
// codes from its wiring file; a later registration of the same range
// replaces the earlier one. A code of the table with no handler registered
// shows the shell's not-available line.
void RegisterReliefWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler);
// Forgets every registration (the wiring starts from none).
void ClearReliefWorkspaceCommands();
// The handler registered for a code, or null.
TCommandHandler ReliefWorkspaceHandlerOf(TCommandCode code);

// ---- The command table ---------------------------------------------------------------

// Steps of a row around its handler.
enum : u8 {
    kRowNewObject = 0x01,   // the tool starts a new object (ReliefToolEntryFlag 1)
    kRowRefresh = 0x02,     // RebuildIfAuto afterwards
    kRowRedraw = 0x04,      // Redraw in mode 7 afterwards
    kRowGuarded = 0x08,     // only when the stage paths were made by a relief command
    kRowStagePaths = 0x10,  // StagePathsPresent refreshed afterwards
    kRowContours = 0x20,    // ShowLayerContours taken again from the layer's switch
    kRowLoop = 0x40,        // the loop's own: back and menu switch
    kRowNeedsPaths = 0x80,  // message 42 while no stage path file holds data
};

struct TReliefCommandRow {
    TCommandCode first, last;
    const char* keyword;  // the command table's keyword (its icon); "" none
    u8 steps;
};

// Every row of the workspace's table, in code order.
std::span<const TReliefCommandRow> ReliefCommandRows();
// The row of a code, or null.
const TReliefCommandRow* ReliefCommandRowOf(TCommandCode code);
// What a row runs for its code: the registered handler, or the shell's
// not-available line. Null for the loop's own rows and codes without a row.
TCommandHandler ReliefRowHandler(TCommandCode code);

// The flag with which the loop calls a relief tool: 1 a new object, 0 for
// rows without kRowNewObject.
extern u8 ReliefToolEntryFlag;

// ---- Globals of the workspace --------------------------------------------------------

// WheelZoomEnabled (foundation/view/View.h) is 0 while a command runs, 1
// between commands: the wheel zooms only then.
// Some stage path file PLayer<n>.TMP holds data: the menu bar's lamp.
inline u8& StagePathsPresent = PLayerDataPresent;
// The list position of the relief object browser; 0 at entry.
extern i32 RelObjBrowserPos;
// Byte 126 of parameter record 58: rebuild the relief from its objects
// after every relief tool command.
extern u8 AutoRebuildObjects;
constexpr i32 kAutoRebuildByte = 126;
void LoadAutoRebuildSetting();
// The contours of the relief object layer drawn over the relief: the byte
// the relief view reads, taken from a switch kept per layer.
inline u8& ShowLayerContours = ReliefObjectLayerVisible;
extern u8 LayerContourSwitches[kMaxLayers];
// The switch of a layer; a number past the table (a damaged project) reads
// as on and is never written.
u8 LayerContourSwitch(int layer);
void SetLayerContourSwitch(int layer, u8 on);
// ShowLayerContours := the current layer's switch.
void TakeLayerContourSwitch();

// The rebuilds of the relief from its objects, which the relief tools'
// subsystem registers: without flattening (the relief tools' rebuild hook,
// for callers that prepared the relief) and with it (the working relief
// flattened first). The loop installs both at entry; RebuildIfAuto runs the
// flattening one when AutoRebuildObjects is set.
using TReliefRebuild = void (*)();
void RegisterReliefRebuild(TReliefRebuild quiet, TReliefRebuild full);
extern TReliefRebuild ReliefRebuildHook;
extern TReliefRebuild ReliefAutoRebuildHook;
void RebuildIfAuto();

// Parameter record 5 byte 2723: the stage path files were made by a relief
// command.
constexpr i16 kStagePathRecord = 5;
constexpr i32 kStagePathsFromReliefByte = 2723;
bool StagePathsFromRelief();

// ---- The loop and its entries ----------------------------------------------------------

// Workspace 44 or 45 (relief menus) or 48 (relief tools); runs until
// CurrentCommand is 9998 or 9999.
void ReliefWorkspaceLoop(i16 workspace);
// One command of the loop with its steps (dispatch and the steps after).
void RunReliefCommand(i16 workspace);

// Where the workspace is entered from.
enum class TReliefEntry : u8 { MainLoop, PatternLibrary };
// The steps around the loop: the selection parked, menu bar 44, the loop,
// then selection, menus and view of the drawing back. From the pattern
// library the Z sign mode is reset and the ruler settings are left alone.
void EnterReliefWorkspace(TReliefEntry from, i16 workspace);
// Commands 9944, 9945 and 9948 of the main loop.
void ReliefWorkspaceCommand();

// The entry information of workspace 44: size, Z mode, name and what the
// parked selection holds.
void ShowReliefEntryInfo();
// Its seven label and value pairs.
void ReliefEntryInfoTexts(std::array<std::string, 7>& labels, std::array<std::string, 7>& values);
// Commands 7901 and 7902: the help menu; a change of the program's
// language rebuilds the workspace's menus.
void ReliefHelpCommand();
// The relief workspace's automatic marking (F3/F4 of the menu loop).
void SetReliefAutomark(u8 on);

// Texts.
constexpr i16 kMsgNothingThere = 42, kMsgPathsNotFromRelief = 1254, kMsgEmptyValue = 1409;
constexpr i16 kMsgReliefSize = 1803, kMsgZSign = 2045, kMsgZSignOn = 336, kMsgZSignOff = 337;
constexpr i16 kMsgPoints = 1919, kMsgPointRecords = 1931, kMsgClosedContours = 1812, kMsgOpenContours = 672;

void InitReliefWorkspace();

}  // namespace quor
