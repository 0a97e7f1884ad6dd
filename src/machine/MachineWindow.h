// The machine window: the workspace for a connected engraving or milling
// machine, entered from the export dispatcher (code 3200) with the prepared
// job file. It runs its own command loop on menu set 27 until Back or
// another workspace (codes 9900 and above), with the job prepared on entry
// and freed on exit.
//
// The window's own commands are the job-file views (1101, 1105-1107), the
// tool-length menu (3210), the fixture and options menu (3211), the
// tool-length probing entry (3214) and the tools of the job (3218). Every
// other entry and panel button is an action that its own module registers
// (RegisterMachineAction); an action nobody registered answers "not
// available" and does nothing else.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Menu set and texts of the window.
constexpr i16 kMachineMenuSet = 27;
enum : i16 {
    kMsgJobNotPrepared = 840,
    kMsgNoToolsToChange = 42,
    kMsgToolMenuTitle = 1257,
    kMsgToolMenuProbing = 964,
    kMsgToolMenuLengths = 965,
    kMsgToolMenuChanger = 966,
    kMsgFixtureMenuTitle = 1258,
    kMsgFixtureMenuClamping = 968,
    kMsgFixtureMenuRepeats = 969,
    kMsgFixtureMenuDisplay = 970,
    kMsgFixtureMenuOptions = 971,
    kMsgFixtureMenuRecording = 2147,
    kMsgNoToolLengths1 = 2443,
    kMsgNoToolLengths2 = 1605,
    kMsgNoToolPlaces1 = 1995,
    kMsgNoToolPlaces2 = 1996,
    kMsgNoToolPlaces3 = 1997,
    kMsgJobToolsTitle = 1509,
};
// Help shown when the tools of a prepared job were changed.
constexpr i16 kHelpJobToolsChanged = 7801;

// What the window holds while it is open; actions get it whole.
struct TMachineWindow {
    TMachineSetup setup{};  // private copy of record 22; dialogs that change it write record 22
    u8 type = 0;            // the active type, to notice a type change
    i16 forcedType = -1;    // the window's type argument; 0 or more: no type choice
    std::string viewFile;   // the job file for redraws
    std::string runFile;    // the job file handed to the job run
    TMachineJob job;
};

// The window's entries and panel buttons that other modules provide.
enum class TMachineAction : u8 {
    TypeChoice,         // 3208
    SetupMenu,          // 3209
    ToolChange,         // 3223: the job command of kind 5
    JobCommand,         // 3224-3227: the job command of kind 1-4 (the argument)
    ProbeAndMill,       // 3228
    Digitise,           // 3229: gets a copy of the setup with type 2
    ToolProbeWizard,    // 3214
    ToolProbeSettings,  // tool-length menu, button 1
    ClampingTable,      // fixture menu, button 1
    RepeatSettings,     // fixture menu, button 2
    DisplayOptions,     // fixture menu, button 3
    FurtherOptions,     // fixture menu, button 4
    PointRecording,     // fixture menu, button 5 (type 2)
    Count
};
// argument: the job command's kind for JobCommand and ToolChange, else 0.
using TMachineActionHandler = void (*)(TMachineWindow& window, i16 argument);
void RegisterMachineAction(TMachineAction action, TMachineActionHandler handler);
TMachineActionHandler MachineActionOf(TMachineAction action);
void ClearMachineActions();

// Runs the window on the job file. A type of 0 or more replaces the stored
// machine type in the window's copy (-1 keeps it). Returns when the loop
// ends; the caller's redraw follows.
void MachineWindow(const std::string& jobFile, i16 type);
// The exit procedure: a ZRK driver state still held is released (safe end,
// port closed, state freed); other types hold nothing.
void ReleaseMachineOnExit();

// The name entry 0 of the menu shows for a type ("undef" for unknown).
std::string MachineTypeName(i16 type);
// Whether menu entry n (0..25) of the window's menu set is enabled for a type.
bool MachineMenuEntryEnabled(int entry, u8 type);

// The window's own commands, on an open window.
void MachineToolLengthMenu(TMachineWindow& w);   // 3210
void MachineFixtureMenu(TMachineWindow& w);      // 3211
void MachineToolProbeEntry(TMachineWindow& w);   // 3214
void MachineJobTools(TMachineWindow& w);         // 3218
// Whether a tool of the job differs in what the run uses: the name, the ten
// values FEt to StZ or the station (3218 then shows help 7801).
bool JobToolChanged(const TToolRecord& a, const TToolRecord& b);
// Runs one command code of the window's loop.
void RunMachineWindowCommand(TMachineWindow& w, i16 code);

// After a type change of the copy: the copy's type becomes the active one,
// the window's menu is drawn again with the type name in entry 0 and the
// entry states of the type.
void RefreshMachineType(TMachineWindow& w);

// The window open now (null outside it).
TMachineWindow* OpenMachineWindow();

}  // namespace quor
