/*
 * Runs the interactive stamp workspace: the drawing view is put aside, the source is loaded and
 * shown, and a loop reads one command per pass, sorts it into dispatch, ignore, leave or quit, and
 * reports and clears CamError before the next. The commands work on the source file and the work
 * layer files; those that export first gather the layers into VekAR1.TMP. The normal end and a
 * program halt share the same exit steps, which erase the source and give back the view kind saved
 * on entry.
 */
#include "pictures/stamp/StampWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commands/LayerArrayCommands.h"
#include "drawing/DepthLevelsDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/PositionReadoutCommands.h"
#include "drawing/ProjectCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/VectorExtents.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "pictures/stamp/DeepCutDialog.h"
#include "pictures/stamp/ProfilePathCommand.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampRunCommand.h"
#include "pictures/stamp/StampSource.h"
#include "pictures/stamp/WLayerChoiceDialog.h"
#include "platform/Backend.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefPictureCommands.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "shell/ShellServices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "ui/ButtonBox.h"
#include "ui/PromptStrip.h"

namespace quor {

i16 ActiveWorkspaceKind = 0;

namespace {

constexpr u8 kStampGreyFlags = 72;
constexpr i32 kStampCountBlock = 5000;
constexpr TCommandCode kStampMenuLeave = 9998, kStampQuit = 9999;
// The view kind the workspace draws (restored at the exit).
constexpr u8 kStampViewKind = 3;
constexpr TCommandCode kStampView3DCurrent = 1201, kStampView3DAll = 1202;

std::string StampWsMsg(u16 n, i16 length = 39) { return MessageText(i16(n), i16(-length)); }

// An extent that spans something: not the empty extent of an empty file
// (the minimum above the maximum, or all zero) and finite.
bool StampExtentUsable(const TExtent2D& e) {
    const f32 x0 = e.min.x, y0 = e.min.y, x1 = e.max.x, y1 = e.max.y;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    if (x1 < x0 || y1 < y0) return false;
    // One spanning direction is enough: a level line from (0,5) to (10,5) passes, a single point
    // at (5,5) does not.
    return x1 > x0 || y1 > y0;
}

void StampRedraw() { Redraw(kStampSourceFile, kStampRedrawMode); }

// The work layer files into VekAR1.TMP (work layer 10 last when record 7
// says so); false, with text 42 and nothing written, without data.
bool StampGatherWorkLayers() {
    // Nothing is shown here; each caller reports the missing data in its own way.
    if (!AnyLayerFileUsed(1)) return false;
    WriteLayersToFile(kCamInputFile, u16(TextLayerLastFlag() + 1));
    return true;
}

// The exit steps: the source gone, VekAR1.TMP empty, the view kind back,
// the lamp's flag noted, no special workspace.
void LeaveStampWorkspace(u8 savedViewKind) {
    EraseIfExists(kStampSourceFile);
    // The gathered file stays behind as an empty file, while the source is removed altogether.
    CreateEmptyFile(kCamInputFile);
    ViewKind = savedViewKind;
    WLayerDataPresent = AnyLayerHasData(1) ? 1 : 0;
    ActiveWorkspaceKind = 0;
}

// The program ends on the quit message (a signal, the end of a script)
// wherever it waits: the exit steps run before the program's own exit
// procedure, so no source file is left behind.
ExitProcedure gStampOuterExit = nullptr;
// Kept at file level because the exit procedure takes no arguments and cannot see the loop's own
// copy.
u8 gStampSavedViewKind = 0;

void StampExitOnHalt() {
    LeaveStampWorkspace(gStampSavedViewKind);
    const ExitProcedure outer = gStampOuterExit;
    // The link is cleared before the outer procedure is called, so it is followed only once.
    gStampOuterExit = nullptr;
    if (outer) outer();
}

}  // namespace

void InitStampWorkspace() {
    ActiveWorkspaceKind = 0;
    gStampOuterExit = nullptr;
    gStampSavedViewKind = 0;
}

void ShowLayerMarks(u8 mode) { WLayerLevelsDisplay(mode); }

void ArrayLayerPaths(u8 mode, u8 family) { LayerArray(mode, family); }

void ArrayMenu(u8 family) { LayerArrayList(family); }

void DrawWLayerIndicator() {
    WLayerDataPresent = AnyLayerFileUsed(1) ? 1 : 0;
    DrawWLayerLamp();
}

void LoadStampSourceView(TExtent2D& extent) {
    DrawViewBackground();
    LoadStampSource(extent);
    const TExtent2D source = extent;
    // The background is already drawn and extent already filled by now; only the zoom and the
    // drawing of the source are skipped.
    if (!StampExtentUsable(source)) return;
    TExtent2D window = ViewBox;
    // The zoom never cuts off what the view showed before: a view from 0 to 100 and a source from
    // 50 to 150 give a window from 0 to 150. Without a usable view box the source alone sets the
    // window.
    if (StampExtentUsable(window)) UnionExtent2D(window, source, window);
    else window = source;
    ZoomToBox(window);
    DrawWorkAreaFrame();
    DrawWorkArea(false);
    DrawVectorFile(kStampSourceFile, kRopCopy, i16(ContrastGreyColor(ViewBackColor)), kStampGreyFlags);
}

// Counts points and contours in one pass over the file. A kind-11 record starts a contour and
// thereby ends the one before, so the kinds 11, 10, 10, 11, 10 give five points and two contours,
// each judged open or closed by comparing its first and last point.
TStampLayerCounts CountStampLayer(const std::string& file) {
    TStampLayerCounts c;
    TFile f;
    Assign(f, file);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) {
        // A layer file that cannot be opened counts as empty: the counts stay zero and the error
        // is not passed on.
        CamError = 0;
        return c;
    }
    std::vector<TVectorRecord> block(kStampCountBlock);
    // The contour state lives outside the block loop because a contour may run across a block
    // boundary. A file of 12000 records is read as 5000, 5000 and 2000.
    bool inContour = false;
    TVectorRecord first{}, last{};
    auto closeContour = [&] {
        // Points ahead of the first kind-11 record belong to no contour; they add to the point
        // count only.
        if (!inContour) return;
        if (SameRecordPoint(first, last)) ++c.closed;
        else ++c.open;
    };
    i32 left = FileSize(f);
    while (left > 0) {
        i32 got = 0;
        BlockRdL(f, block.data(), std::min(left, kStampCountBlock), got);
        // A read that delivers nothing ends the count, as left would otherwise never reach zero.
        if (got <= 0) break;
        left -= got;
        for (i32 i = 0; i < got; ++i) {
            const TVectorRecord r = block[std::size_t(i)];
            // Records of other kinds are passed over without ending the contour they stand in.
            if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
            ++c.points;
            if (r.kind == 11) {
                closeContour();
                inContour = true;
                first = r;
            }
            last = r;
        }
    }
    // No further kind-11 record follows the last contour, so it is judged here.
    closeContour();
    Close(f);
    return c;
}

void ShowStampLayerStatistics() {
    const TStampLayerCounts c = CountStampLayer(CurrentLayerFile());
    std::array<std::string, 7> labels{}, values{};
    labels[0] = StampWsMsg(kMsgStampLayerLabel);
    values[0] = std::to_string(CurrentLayer);
    labels[1] = StampWsMsg(kMsgStampPointsLabel);
    values[1] = std::to_string(c.points);
    labels[2] = StampWsMsg(kMsgStampClosedLabel);
    values[2] = std::to_string(c.closed);
    labels[3] = StampWsMsg(kMsgStampOpenLabel);
    values[3] = std::to_string(c.open) + (c.open > 0 ? "!" : "");
    ShowInfoPanel(labels, values);
    if (c.open > 0) ErrorSound();
}

void BuildStampViewMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(MouseY - 80);
    m.Title = StampWsMsg(kMsgStampViewTitle);
    // The order of the entries is tied to the case numbers in StampViewMenu: the first entry
    // answers as 1, the last as 6. Moving or adding an entry means changing the switch and its
    // range check as well.
    const std::array<std::pair<std::string, const char*>, 6> entries = {{
        {StampWsMsg(kMsgStampViewChoice), "Auswahl"},
        {StampWsMsg(kMsgStampViewTracks), "FrSpur"},
        {StampWsMsg(kMsgStampViewMarks), "MarkAussp"},
        {StampWsMsg(kMsgStampViewLevel), "MarkLevel"},
        {StampWsMsg(kMsgStampView3D), "ZeigePos3DZ"},
        {"WLayer 3D Path", "_RCGRAFGRIDK"},
    }};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m.Captions[i] = entries[i].first;
        m.Keywords[i] = entries[i].second;
    }
    m.Result = 1;
}

void StampViewMenu() {
    // The menu set is noted before any entry runs, because the 3D view entry has to select it
    // again afterwards.
    const i16 set = CurrentMenuSet;
    ActiveWorkspaceKind = kStampViewMenuKind;
    // Bounded by the user: the menu stays until it is left without a choice.
    for (;;) {
        // The list is built afresh for each round, which resets the preselected entry to 1 and
        // places the menu by the current mouse height.
        TMenuList m;
        BuildStampViewMenu(m);
        RunMenuList(m);
        if (m.Result < 1 || m.Result > 6) break;
        switch (m.Result) {
            case 1: WLayerChoiceDialog(); break;
            case 2: RunViewCommand(kStampSourceFile, 36); break;
            case 3: ShowLayerMarks(0); break;
            case 4: ShowLayerMarks(1); break;
            case 5: WLayerPositionReadout(0); break;
            default:
                ReliefView3DServices.reliefView3D("WLayer");
                // The 3D view may resume the drawing view on its way out.
                DrawingWorkspaceActive = 0;
                // The workspace's own menu and picture come first, then the set that was active
                // when the view menu opened, and last the work layers over the source are drawn
                // again.
                SelectMenuWithPicture(kStampWorkspace, kStampPicture);
                SelectMenu(set);
                StampRedraw();
                break;
        }
        // An error or cancel in one entry ends with that entry; it neither closes the menu nor
        // reaches the loop's error report.
        CamError = 0;
    }
    ActiveWorkspaceKind = kStampWorkspaceKind;
}

void DeleteWorkLayerPaths() {
    if (!AnyLayerFileUsed(1)) {
        ShowErrorNumber(kMsgStampNoSource);
        return;
    }
    bool yes = false;
    // Both the answer of the call and yes must hold; otherwise the files stay as they are.
    if (AskMessage(i16(kMsgStampDeleteQuestion), yes) && yes) {
        ClearWLayerFiles();
        StampRedraw();
    }
}

void ChangeStampLayer() {
    const i16 before = i16(CurrentLayer);
    ChangeCurrentLayer(false);
    // Choosing the same layer again, or cancelling so that it stays the same, skips the reload and
    // leaves the source and view alone.
    if (i16(CurrentLayer) == before) return;
    CountCurrentLayerRecords();
    UpdateLayerKindLamp();
    TExtent2D extent{};
    LoadStampSourceView(extent);
    ResetPromptStrip();
}

// Gathers the work layers first and then follows the output mode: 0 and 1 open the export menu, 2
// hands the file over directly. With another mode the gathered file is written and nothing more
// happens. CurrentCommand is 0 on every way out.
void StampOutputCommand() {
    if (!StampGatherWorkLayers()) {
        ShowErrorNumber(kMsgStampNoSource);
        CurrentCommand = 0;
        return;
    }
    const i16 set = CurrentMenuSet;
    const u8 route = GetOutputMode();
    if (route == 0 || route == 1) {
        ExportMenu(kCamInputFile);
        SelectMenuWithPicture(set, kStampPicture);
    } else if (route == 2) {
        // ExportImportDispatch gets only the file and a flag as arguments, so the command code is
        // put into CurrentCommand beforehand.
        CurrentCommand = kHandOffCommand;
        ExportImportDispatch(kCamInputFile, false);
        SelectMenuWithPicture(set, kStampPicture);
    }
    CurrentCommand = 0;
}

// The result is true with or without data, so a caller learns of missing data from CamError alone.
bool CorrectWorkLayersForExport() {
    if (!StampGatherWorkLayers()) {
        ShowInfo(StampWsMsg(kMsgStampNoSource));
        CamError = ceCancelled;
        return true;
    }
    ExportMenu(kCamInputFile);
    return true;
}

// On success the gathered VekAR1.TMP is itself the result; no menu is opened.
bool GatherWorkLayerExportData() {
    if (!StampGatherWorkLayers()) {
        ShowInfo(StampWsMsg(kMsgStampNoSource));
        CamError = ceCancelled;
    }
    return true;
}

// Maps a command code to its action. The result tells only whether the code is in the table, not
// whether the action succeeded; failures show in CamError, which the loop reports after the call.
bool StampDispatch(TCommandCode code) {
    switch (code) {
        case 944:
        case 945: ToolTableCommand(0, 0); return true;
        case 1002: WorkFrameMenu(); return true;
        case 1092: ColourSettingsMenu(); return true;
        case 1102: Redraw(kStampSourceFile, kStampRedrawMode); return true;
        case 1105: RedrawView(kStampSourceFile, ViewBox, kStampRedrawMode); return true;
        case 1106: ZoomOutView(kStampSourceFile, kStampRedrawMode); return true;
        case 1107: ZoomWindow(kStampSourceFile, kStampRedrawMode); return true;
        case kStampViewMenuCommand: StampViewMenu(); return true;
        case 1111: ZoomToExtents(kStampSourceFile, kStampRedrawMode); return true;
        case 1114: ZoomMenu(kStampSourceFile, kStampRedrawMode, 255); return true;
        // The 3D path view: the current layer's paths or the work layers'.
        case kStampView3DCurrent: ExportAidsServices.view3DPaths(6); return true;
        case kStampView3DAll: ExportAidsServices.view3DPaths(0); return true;
        case 2004: EditPathParameters(0, 0); return true;
        case 2005: WLayerChoiceDialog(); return true;
        // The depth passes of the work layer paths, as the main loop runs them.
        case 2006: CommandHandlerOf(2006)(); return true;
        case kStampRunCommand: StampRunCommand(); return true;
        case kProfilePathCommand:
        case 2013: ProfilePathCommand(); return true;
        case kStampDeletePaths: DeleteWorkLayerPaths(); return true;
        case 2020: ArrayLayerPaths(0, 1); return true;
        case 2021: ArrayLayerPaths(1, 1); return true;
        case 2022: ArrayMenu(1); return true;
        case kDeepCutCommand: DeepCutCommand(); return true;
        case 3095: SaveToolLibrary(); return true;
        case 3096: LoadToolLibrary(); return true;
        case 3123:
            // Without used work layer files the command does nothing but still counts as handled.
            if (AnyLayerFileUsed(1)) TakeOverWorkLayers(1);
            return true;
        case kStampLayerChange: ChangeStampLayer(); return true;
        case kStampOutputCommand: StampOutputCommand(); return true;
        default: return false;
    }
}

// Decides by the code and the quit request alone, without touching any state. Thus 9900 leaves,
// 9999 quits only together with a quit request, 9998, 0 and negative codes are ignored, and 2010
// goes on to the dispatch.
TStampPass StampPassOf(TCommandCode code, bool quitRequest) {
    if (code == kStampLeave) return TStampPass::Leave;
    // The window's close request goes up to the main loop, which ends on
    // it as on the 9999 the other workspaces pass up.
    if (code == kStampQuit) return quitRequest ? TStampPass::Quit : TStampPass::Ignore;
    if (code == kStampMenuLeave || code <= 0) return TStampPass::Ignore;
    return TStampPass::Dispatch;
}

void StampWorkspaceLoop(i16 workspace) {
    ActiveWorkspaceKind = kStampWorkspaceKind;
    RestoreToolBar();
    // The old view kind must be read before the next line overwrites it, since both ways out
    // restore it.
    const u8 savedViewKind = ViewKind;
    ViewKind = kStampViewKind;
    gStampSavedViewKind = savedViewKind;
    // The saved view kind and the outer procedure are stored before the workspace's own procedure
    // is installed, so a halt from then on finds both in place.
    gStampOuterExit = GetExitProcedure();
    SetExitProcedure(StampExitOnHalt);
    SelectMenuWithPicture(workspace, kStampPicture);
    TExtent2D extent{};
    LoadStampSourceView(extent);
    ShowStampLayerStatistics();
    bool quit = false;
    // Bounded only by the user: every pass waits in ReadCommand. Without a
    // window there is nobody to read from, and the loop ends at once.
    for (;;) {
        // Tested on every pass, so the loop also ends when the window goes away while it runs.
        if (ActiveBackend() == nullptr) break;
        HideMouseCursor();
        ReadCommand();
        const TStampPass pass = StampPassOf(CurrentCommand, QuitRequestChosen);
        if (pass == TStampPass::Quit) {
            quit = true;
            // Quitting skips the rest of the pass but not the exit steps after the loop.
            break;
        }
        RestoreToolBar();
        if (pass == TStampPass::Dispatch) StampDispatch(CurrentCommand);
        ReportCamError();
        // Cleared after the report so that the next command starts without the error of this one.
        CamError = 0;
        WaitMouseRelease();
        ClearKeyBuffer();
        // Any command may have filled or emptied the work layers, so the lamp is brought up to
        // date after each pass.
        DrawWLayerIndicator();
        // Leaving is tested last, so the leaving pass still gets its error report, waits for the
        // mouse release and empties the key buffer.
        if (pass == TStampPass::Leave) break;
    }
    // The outer exit procedure goes back in before the exit steps run, so that a later program end
    // does not run them a second time.
    SetExitProcedure(gStampOuterExit);
    gStampOuterExit = nullptr;
    LeaveStampWorkspace(savedViewKind);
    // The quit code is handed up for the main loop to end on; a normal leave hands up 0.
    CurrentCommand = quit ? kStampQuit : 0;
}

void StampWorkspaceCommand() {
    SuspendDrawingView();
    ShellServices.freeMarkerList();
    {
        // The workspace's list stands in the icon panel's place while it
        // runs; Esc goes back as the shown list's Back entry does.
        const TOwnMenuListScope ownList(kStampLeave, kEscChoosesListBack);
        StampWorkspaceLoop(kStampWorkspace);
    }
    // The code left by the loop is carried across ResumeDrawingView, so a quit still reaches the
    // main loop as 9999 whatever that call does to CurrentCommand. The list scope has closed by
    // then, before the drawing view comes back.
    const TCommandCode leaving = CurrentCommand;
    ResumeDrawingView(0);
    CurrentCommand = leaving;
}

}  // namespace quor
