/*
 * Runs the command loop of a machine window on a private setup copy and a job prepared from a
 * file. A dispatcher turns the codes read into redraws, menu panels, tool edits or calls through a
 * table of handlers that other modules register. Handlers get the window by reference and may
 * change its setup, so after a command the loop compares the machine type with the last one shown
 * and refreshes the menu if they differ. Handlers must be registered before their command arrives,
 * as a null slot only reports it unavailable.
 */
#include "machine/MachineWindow.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "machine/MachineJobDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/RunWindow.h"
#include "machine/ToolStationsDialog.h"
#include "shell/HelpWindow.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ReadCommand.h"
#include "shell/ShellToolServices.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonPanel.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// The view kind of the job file in the window, and of a running job.
constexpr u8 kMachineJobView = 20, kMachineRunView = 97;
// Codes from this value on are not dispatched and end the loop; 9899 would still reach the
// dispatcher, 9900 does not.
constexpr i16 kMachineLoopEnd = 9900;

// Indexed by the action's enum value. The empty braces start every slot as null, which is how an
// unregistered action is recognised.
std::array<TMachineActionHandler, std::size_t(TMachineAction::Count)> gMachineActions{};
// Points at a local variable of MachineWindow, so it is valid only while that function's loop runs
// and must not be kept by callers.
TMachineWindow* gOpenMachineWindow = nullptr;

// Types whose drivers write files or plot: no tool lengths, no fixtures.
bool MachineWithoutLengths(u8 type) {
    return type == kMachineVhf || type == kMachineGravograph || type == kMachineRoland3D ||
           type == kMachineRoland2D;
}

// The types with tool-changer stations.
bool MachineHasStations(u8 type) { return type != kMachineNone && type != kMachineDinIso; }

std::string MachineWindowText(i16 n) { return MessageText(n, -kMessageTextLength); }

// An action nobody registered says so, under the entry's caption or, for
// a panel button, under the button's.
void RunMachineAction(TMachineWindow& w, TMachineAction action, i16 argument, const std::string& button = "") {
    const TMachineActionHandler h = gMachineActions[std::size_t(action)];
    if (h == nullptr) {
        if (button.empty()) CommandNotAvailable();
        else ShowNotAvailable(CurrentCommand, button);
        return;
    }
    h(w, argument);
}

// Sets each entry on or off explicitly, so an entry disabled for the previous type comes back when
// the new type allows it.
void ShowMachineEntryStates(u8 type) {
    for (int entry : {2, 4, 10, 14}) SetMenuEntryEnabled(entry, MachineMenuEntryEnabled(entry, type));
}

// Copying the type into w.type is what settles a change: the window loop compares the two and
// would otherwise refresh again after every command.
void ShowMachineType(TMachineWindow& w) {
    w.type = w.setup.MachineType;
    SetMenuEntryValue(0, MachineTypeName(w.type));
    ShowMachineEntryStates(w.type);
}

void ShowNoToolLengths() {
    ShowInfo(MachineWindowText(kMsgNoToolLengths1) + "\r\n" + MachineWindowText(kMsgNoToolLengths2));
}

void ShowNoToolPlaces() {
    ShowInfo(MachineWindowText(kMsgNoToolPlaces1) + "\r\n" + MachineWindowText(kMsgNoToolPlaces2) + "\r\n" +
             MachineWindowText(kMsgNoToolPlaces3));
}

// Wraps a job run in the running view kind. The handler is looked up first, so an unregistered
// command leaves the view kind and confirmEnd alone and triggers no redraw.
void RunJobCommand(TMachineWindow& w, i16 kind, bool redraw) {
    if (gMachineActions[std::size_t(TMachineAction::JobCommand)] == nullptr) {
        CommandNotAvailable();
        return;
    }
    ViewKind = kMachineRunView;
    // A job run from here ends with its end confirmed over the run window.
    w.job.confirmEnd = true;
    RunMachineAction(w, TMachineAction::JobCommand, kind);
    w.job.confirmEnd = false;
    // Must be set back before the redraw and before the next command is read, because the run kind
    // belongs to the handler call only.
    ViewKind = kMachineJobView;
    if (redraw) RedrawView(w.viewFile, LayoutLimits, kMachineJobView);
}

}  // namespace

// Compares the values as bytes. They are first copied into plain arrays because the record is
// packed. A bytewise test counts 0.0 and -0.0 as different, and equal NaN patterns as unchanged.
bool JobToolChanged(const TToolRecord& a, const TToolRecord& b) {
    if (!(a.Nam == b.Nam) || a.WSt != b.WSt) return true;
    const f32 av[] = {a.FEt, a.Off, a.FrS, a.FWi, a.FrK, a.SnR, a.VXY, a.EVZ, a.Spd, a.StZ};
    const f32 bv[] = {b.FEt, b.Off, b.FrS, b.FWi, b.FrK, b.SnR, b.VXY, b.EVZ, b.Spd, b.StZ};
    return std::memcmp(av, bv, sizeof av) != 0;
}

void RegisterMachineAction(TMachineAction action, TMachineActionHandler handler) {
    // The range check keeps Count and anything above it from writing past the table. A later
    // registration replaces the earlier one, and a null handler unregisters the action.
    if (action < TMachineAction::Count) gMachineActions[std::size_t(action)] = handler;
}

TMachineActionHandler MachineActionOf(TMachineAction action) {
    return action < TMachineAction::Count ? gMachineActions[std::size_t(action)] : nullptr;
}

void ClearMachineActions() { gMachineActions.fill(nullptr); }

TMachineWindow* OpenMachineWindow() { return gOpenMachineWindow; }

std::string MachineTypeName(i16 type) {
    switch (type) {
    case kMachineMimaki: return "MIMAKI";
    case kMachineZrk: return "TARM ZRK";
    case kMachineDinIso: return "DIN/ISO";
    case kMachineVhf: return "vhf cnc750";
    case kMachineKuhlmann: return "Kuhlmann";
    case kMachinePcNc: return "PC - NC";
    case kMachineIsel: return "isel CPM";
    case kMachineGravograph: return "Gravograph";
    case kMachineRoland3D: return "Roland 3D";
    case kMachineRoland2D: return "Roland 2D";
    default: return "undef";
    }
}

bool MachineMenuEntryEnabled(int entry, u8 type) {
    // The settings (entry 2) stay open for every type: the set-up dialogs
    // serve the plotting types too, whose port and travel are set there.
    if (entry == 4 || entry == 10) return !MachineWithoutLengths(type);
    // Entry 14 belongs to the ZRK type alone; entries not named here stay enabled for every type.
    if (entry == 14) return type == kMachineZrk;
    return true;
}

// Refuses types without tool lengths before any panel exists, then loops over the panel's buttons
// until a negative step closes it. The type is read again from the setup at each station button,
// since the probing handler gets the window and may change it.
void MachineToolLengthMenu(TMachineWindow& w) {
    const u8 type = w.setup.MachineType;
    if (MachineWithoutLengths(type)) {
        ShowNoToolLengths();
        return;
    }
    TButtonPanel panel;
    OpenButtonPanel(panel, MachineWindowText(kMsgToolMenuTitle),
                    {MachineWindowText(kMsgToolMenuProbing), MachineWindowText(kMsgToolMenuLengths),
                     MachineWindowText(kMsgToolMenuChanger), "", "", ""});
    // The panel is already open here, so this early return has to close it as well.
    if (w.setup.ToolPlaces == 0) {
        ShowNoToolPlaces();
        CloseButtonPanel(panel);
        return;
    }
    for (;;) {
        const i16 k = ButtonPanelStep(panel);
        if (k < 0) break;
        if (k == 0) {
            RunMachineAction(w, TMachineAction::ToolProbeSettings, 0, panel.captions[0]);
            // For the types without and for DIN/ISO the station test fails, and the lengths and
            // changer buttons do nothing.
            MachineHideStatusPanel(w.setup);
        } else if (k == 1 && MachineHasStations(w.setup.MachineType)) {
            ToolLengthTable(w.setup);
        } else if (k == 2 && MachineHasStations(w.setup.MachineType)) {
            ToolChangerSetup(w.setup);
            MachineHideStatusPanel(w.setup);
        }
    }
    CloseButtonPanel(panel);
}

// Same panel loop as the tool-length menu, but with no check on type or tool places. Only the ZRK
// type gets a caption for the fifth button; the captions also name the button when its action is
// not registered.
void MachineFixtureMenu(TMachineWindow& w) {
    const bool zrk = w.setup.MachineType == kMachineZrk;
    TButtonPanel panel;
    OpenButtonPanel(panel, MachineWindowText(kMsgFixtureMenuTitle),
                    {MachineWindowText(kMsgFixtureMenuClamping), MachineWindowText(kMsgFixtureMenuRepeats),
                     MachineWindowText(kMsgFixtureMenuDisplay), MachineWindowText(kMsgFixtureMenuOptions),
                     zrk ? MachineWindowText(kMsgFixtureMenuRecording) : std::string(), ""});
    for (;;) {
        const i16 k = ButtonPanelStep(panel);
        if (k < 0) break;
        switch (k) {
        case 0:
            RunMachineAction(w, TMachineAction::ClampingTable, 0, panel.captions[0]);
            MachineHideStatusPanel(w.setup);
            break;
        case 1: RunMachineAction(w, TMachineAction::RepeatSettings, 0, panel.captions[1]); break;
        case 2: RunMachineAction(w, TMachineAction::DisplayOptions, 0, panel.captions[2]); break;
        case 3: RunMachineAction(w, TMachineAction::FurtherOptions, 0, panel.captions[3]); break;
        case 4: RunMachineAction(w, TMachineAction::PointRecording, 0, panel.captions[4]); break;
        default: break;
        }
    }
    CloseButtonPanel(panel);
}

// Type is tested before tool places, so a type without lengths gets that message even when its
// place count is zero.
void MachineToolProbeEntry(TMachineWindow& w) {
    if (MachineWithoutLengths(w.setup.MachineType)) ShowNoToolLengths();
    else if (w.setup.ToolPlaces != 0) RunMachineAction(w, TMachineAction::ToolProbeWizard, 0);
    else ShowNoToolPlaces();
}

// Edits the job's tools through a temporary table: copy out, run the dialog, copy back, adjust
// path depths, then compare with a snapshot to decide on the help text.
void MachineJobTools(TMachineWindow& w) {
    TMachineJob& job = w.job;
    if (job.status == kMachineJobNotPrepared) {
        ShowErrorNumber(u16(kMsgJobNotPrepared));
        return;
    }
    // Past this test pathCount is at least 1, so the last index handed to the dialog, shown - 1,
    // is never negative.
    if (job.status != kMachineJobUsable || job.pathCount <= 0) {
        ShowErrorNumber(u16(kMsgNoToolsToChange));
        return;
    }
    // The tool dialog holds 200 tools: a longer job shows its first 200.
    const int shown = std::min<int>(job.pathCount, kToolSlots);
    // Snapshot taken before the dialog, because the copy back overwrites the job's own records.
    // With 250 paths, tools 0 to 199 are edited and 200 to 249 stay untouched.
    const std::vector<TToolRecord> before(job.tools.begin(), job.tools.begin() + shown);
    TToolTable table{};
    std::copy_n(job.tools.begin(), shown, table.slots);
    i16 index = 0;
    ChooseToolFrom(MachineWindowText(kMsgJobToolsTitle), table, index, shown - 1, 0);
    std::copy_n(table.slots, shown, job.tools.begin());
    for (int i = 0; i < shown; ++i) {
        TJobPathInfo& path = job.paths[std::size_t(i)];
        const f32 depth = job.tools[std::size_t(i)].FEt;  // a copy: the record is packed
        // The depth is only ever raised: FEt 3.0 lifts a pathDepth of 2.0 to 3.0, while FEt 1.5
        // leaves it at 2.0.
        if (depth > path.pathDepth) path.pathDepth = depth;
    }
    bool changed = false;
    for (int i = 0; i < shown && !changed; ++i)
        changed = JobToolChanged(job.tools[std::size_t(i)], before[std::size_t(i)]);
    if (changed) {
        ErrorSound();
        ShowHelpNumber(kHelpJobToolsChanged);
    }
}

// Unknown codes fall through without effect, so the loop can pass in whatever it read below its
// end code.
void RunMachineWindowCommand(TMachineWindow& w, i16 code) {
    switch (code) {
    case 1101:
    case 1105: RedrawView(w.viewFile, LayoutLimits, kMachineJobView); break;
    case 1106: ZoomOutView(w.viewFile, kMachineJobView); break;
    case 1107: ShellToolServices.redrawPreviousViewOfFile(w.viewFile, kMachineJobView); break;
    case 3208: RunMachineAction(w, TMachineAction::TypeChoice, 0); break;
    case 3209: RunMachineAction(w, TMachineAction::SetupMenu, 0); break;
    case 3210: MachineToolLengthMenu(w); break;
    case 3211: MachineFixtureMenu(w); break;
    case 3214: MachineToolProbeEntry(w); break;
    case 3218: MachineJobTools(w); break;
    // Goes straight to the handler with kind 5, so neither the view kind nor confirmEnd is
    // switched as it is for kinds 1 to 4.
    case 3223: RunMachineAction(w, TMachineAction::ToolChange, 5); break;
    case 3224: RunJobCommand(w, 1, true); break;
    case 3225: RunJobCommand(w, 2, true); break;
    case 3226: RunJobCommand(w, 3, false); break;
    case 3227: RunJobCommand(w, 4, false); break;
    case 3228: RunMachineAction(w, TMachineAction::ProbeAndMill, 0); break;
    case 3229: RunMachineAction(w, TMachineAction::Digitise, 0); break;
    default: break;
    }
}

void MachineWindow(const std::string& jobFile, i16 type) {
    RestoreToolBar();
    // Wheel zoom is off while the window is open; the saved value is put back at the end, also
    // when the job could not be prepared.
    const u8 wheel = WheelZoomOn;
    WheelZoomOn = 0;
    // The window's list stands in the icon panel's place; Esc is Back.
    const TOwnMenuListScope ownList(kMachineLoopEnd, kMachineMenuSet);
    SelectMenu(kMachineMenuSet);

    TMachineWindow w;
    w.setup = ReadMachineSetup();
    // Must precede ShowMachineType and the job preparation, which both work from the setup copy.
    if (type >= 0) w.setup.MachineType = u8(type);
    w.forcedType = type;
    w.viewFile = jobFile;
    w.runFile = jobFile;
    w.job.jobFile = jobFile;
    w.job.secondFile = jobFile;
    ShowMachineType(w);
    PrepareMachineJob(w.job, false, FixedSafetyDistance(w.setup));
    // These two types get fixed values for probe height and first clamping Z, set in the window's
    // copy after the job was prepared.
    if (w.setup.MachineType == kMachineNone || w.setup.MachineType == kMachineDinIso) {
        w.setup.ProbeHeight = 1.0f;
        w.setup.ClampingEntries[0].Z = 0.0f;
    }

    // A negative status skips the loop entirely; control goes on to the release and the restoring
    // of the screen.
    if (w.job.status >= 0) {
        // The previous pointer is kept and restored, so a window opened inside another one hands
        // back the outer window.
        TMachineWindow* const outer = gOpenMachineWindow;
        gOpenMachineWindow = &w;
        TJobToolData tools;
        tools.toolCount = w.job.pathCount;
        for (i32 i = 0; i < w.job.pathCount; ++i) tools.figures.push_back(JobMilledLength(w.job.tools[std::size_t(i)]));
        ShowJobSummary(w.setup, tools);
        ShowMachineEntryStates(w.type);
        do {
            ReadCommand();
            HideMouseCursor();
            CursorMode = 4;
            // The quit (the close box, also the one a job's run window hands
            // on once the job has ended on the machine, or the menus' Quit)
            // asks the program's quit question here: the window is reached
            // through the export menus, which hand no quit on to the main
            // loop. Yes ends the program as the main loop's quit does, no
            // keeps the window.
            if (CurrentCommand == kQuitCommand) {
                ConfirmQuit();
                if (CurrentCommand == kQuitCommand) Halt(kExitNormal);
            }
            // The code is captured before dispatch, while the loop condition reads CurrentCommand
            // afresh. A handler that leaves 9900 or more there therefore ends the window.
            const i16 code = i16(CurrentCommand);
            if (code < kMachineLoopEnd) RunMachineWindowCommand(w, code);
            if (w.setup.MachineType != w.type) ShowMachineType(w);
            MachineHideStatusPanel(w.setup);
            ReportMachineError();
            WaitMouseRelease();
        } while (CurrentCommand < kMachineLoopEnd);
        gOpenMachineWindow = outer;
    }

    ReleaseMachineJob(w.job);
    WheelZoomOn = wheel;
    DrawWorkAreaFrame();
}

// For handlers that change the type themselves: it also updates w.type, so the loop's own
// comparison then finds nothing left to refresh.
void RefreshMachineType(TMachineWindow& w) {
    SelectMenu(kMachineMenuSet);
    ShowMachineType(w);
}

void ReleaseMachineOnExit() {
    // Each driver's release entry frees only what it holds: the ZRK driver
    // sends its safe end, closes the port and frees its state.
    CloseMachineDriver();
}

}  // namespace quor
