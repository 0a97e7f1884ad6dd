/*
 * Runs the projection workspace as a loop that waits for a command, looks up its routine, runs it
 * and tidies up, until a leaving code arrives. The routines share ProjectionSettings, whose source
 * decides whether the current layer's graphic or the corrected W-layer files are drawn. Start-up
 * reads the settings and prepares the source before the first drawing, then checks the source and
 * shows the information panel. gPlanShown records whether the plan view is on screen, because the
 * height extremes are laid over it. ProjectionWorkspaceCommand puts the drawing view aside around
 * the loop and passes on a quit.
 */
#include "projection/ProjectionWorkspace.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/ProjectCommands.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ScanViewCommands.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "exchange/TextPathExportCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettingsDialog.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/HtmlHelp.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/SettingsMenu.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

TProjectionSettings ProjectionSettings{};
i16 ProjectionWorkspaceNumber = 0;

namespace {

constexpr u8 kProjectionCursor = 5;  // the system cross
constexpr u8 kProjectionLayoutMode = 2;
constexpr i16 kSourceFrameColour = 12;
constexpr u8 kMultiAxisStartMode = 7;
constexpr i32 kZMaxColumn = 1, kZMaxRow = 2;
constexpr i16 kZMaxBox = 274, kZMaxText = 260;

// Set while the plan view of the source is what the graphic view shows (a
// 3D view leaves another picture).
bool gPlanShown = false;

std::string ProjMsg(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TProjectionSettings& Ps() { return ProjectionSettings; }
// Worked out from the settings at each call, so a redraw follows a source changed in between.
u8 SourceRedrawMode() { return ProjectionRedrawMode(Ps()); }

void SelectWorkspaceSet() { SelectMenuWithPicture(ProjectionWorkspaceNumber, kProjectionPicture); }

void RedrawProjectionSource() {
    Redraw(kGraphicSourceFile, SourceRedrawMode());
    gPlanShown = true;
}

// 16: the deepest and the highest point of the results over the plan view.
void ShowResultZExtremes() {
    // After a 3D view the plan has to be drawn first, or the extremes would land on the wrong
    // picture.
    if (!gPlanShown) {
        Redraw(kGraphicSourceFile, Ps().source == kSourceCorrected ? 10 : 11);
        gPlanShown = true;
    }
    ShowPathZExtremes();
}

// Runs a view routine with the current source's redraw mode and then marks the plan as shown. It
// takes a plain function pointer, so the lambdas in the table must not capture anything.
void ProjectionViewCommand(void (*run)(u8 mode)) {
    run(SourceRedrawMode());
    gPlanShown = true;
}

// 1201: the shaded relief with the results; the menu comes back and the
// record is read again (the view may have stored it).
void ReliefViewWithResults() {
    // The menu set is remembered before the 3D view runs, so the same set can be selected again
    // afterwards, be it the workspace's or a body's.
    const i16 set = CurrentMenuSet;
    ProjectionServices.reliefView3D();
    MenusDirty = 1;
    SelectMenuWithPicture(set, kProjectionPicture);
    RedrawView(kGraphicSourceFile, CurrentViewWindow(), SourceRedrawMode());
    ReadProjectionSettings(Ps());
    gPlanShown = true;
}

void ExportTextPathsCommand() {
    SetOutputMode(1);
    ExportTextPaths(0x47);
    SetMenuGroups(0);
    MenusDirty = 1;
    SelectWorkspaceSet();
}

void ChangeLayerCommand() {
    ChangeCurrentLayer(false);
    // Corrected paths come from the W-layer files and not from the current layer, so changing the
    // layer calls for a reload with a graphic source only.
    if (Ps().source != kSourceGraphic) return;
    ReloadGraphicSource(Ps());
    CheckProjectionSource(Ps());
}

void MultiAxisOutput() {
    // Does nothing unless the multi-axis mode is on, which StartMultiAxisMode switches on.
    if (Ps().multiAxis == 0) return;
    ProjectionServices.multiAxisOutputMenu(Ps());
}

void ExportResults() {
    // The results have to be gathered first, since the export below works on the gathered file.
    // The multi-axis mode then has its own menu, output mode 2 goes straight to command 3113, and
    // the other modes offer the export menu.
    if (!GatherResultFiles()) {
        ShowInfo(ProjMsg(kMsgProjNoResults));
        return;
    }
    if (Ps().multiAxis != 0) {
        ProjectionServices.multiAxisExportMenu(Ps());
        return;
    }
    if (GetOutputMode() == 2) {
        CurrentCommand = 3113;
        ExportImportDispatch(kProjectionExportFile, false);
    } else {
        ExportMenu(kProjectionExportFile);
    }
}

// One routine serves all body codes and tells them apart by CurrentCommand. A code without a body
// does nothing. The body's menu stands while it runs; the loop brings the workspace's menu back
// afterwards.
void RunProjectionBody() {
    const TCommandCode code = CurrentCommand;
    const TProjectionBody* body = ProjectionBodyOf(code);
    if (body == nullptr) return;
    SelectMenuWithPicture(ProjectionBodyMenuSet(code), kProjectionPicture);
    if (body->paletteStrip) DrawPaletteStrip();
    if (TProjectionCommand run = ProjectionBodyCommand(code)) run(Ps());
}

struct TProjectionRow {
    TCommandCode code;
    TCommandHandler handler;
};

// Codes handled inside the workspace, searched from the top by ProjectionCommandFor. Handlers take
// no arguments, so the lambdas pass the shared settings on.
const TProjectionRow kProjectionRows[] = {
    {15, [] { ProjectionSettingsDialog(Ps()); }},
    {16, ShowResultZExtremes},
    {945, ToolCommand},
    {1092, ColourSettingsMenu},
    {1102, RedrawProjectionSource},
    {1105, [] {
         RedrawView(kGraphicSourceFile, CurrentViewWindow(), SourceRedrawMode());
         gPlanShown = true;
     }},
    {1106, [] { ProjectionViewCommand([](u8 m) { ZoomOutView(kGraphicSourceFile, m); }); }},
    {1107, [] { ProjectionViewCommand(ZoomWindowCommand); }},
    {1111, [] { ProjectionViewCommand([](u8 m) { ZoomToExtents(kGraphicSourceFile, m); }); }},
    {1114, [] { ProjectionViewCommand([](u8 m) { ZoomMenu(kGraphicSourceFile, m, 255); }); }},
    {1201, ReliefViewWithResults},
    {1202, [] {
         ProjectionServices.view3DPaths(Ps(), 3);
         // The picture is now a 3D view, so command 16 will redraw the plan before it marks the
         // extremes.
         gPlanShown = false;
     }},
    {1714, [] { ProjectionServices.showReliefCursorHeight(); }},
    {1758, ZSignModeDialog},
    {3123, CopyResultsToLayer},
    {3198, ExportTextPathsCommand},
    {7926, ChangeLayerCommand},
    {7942, OpenMultiAxisHelp},
    {8729, [] { ProjectionServices.multiAxisProjection(Ps()); }},
    {8730, [] { ProjectionServices.multiAxisParameters(Ps()); }},
    {8798, [] { ProjectionServices.unrollingMenu(Ps()); }},
    {8850, MultiAxisOutput},
    {9926, ExportResults},
    {9932, RunProjectionBody},  // 9932..9943: the bodies, by the code
};

// The largest tool depth of the path headers of a file.
f32 LargestHeaderDepth(const std::string& file) {
    // A file that can't be read or holds no records gives depth 0.
    std::vector<TVectorRecord> recs;
    if (!ReadVectorRecords(file, recs) || recs.empty()) return 0.0f;
    std::vector<TToolRecord> tools(static_cast<std::size_t>(kToolSlots));
    std::vector<i32> positions(static_cast<std::size_t>(kToolSlots));
    int count = 0;
    ReadArrayTools(recs.data(), int(recs.size()), tools.data(), positions.data(), count);
    f32 depth = 0.0f;
    // The bound keeps the index inside the two vectors even if count comes back larger than
    // kToolSlots.
    for (int k = 0; k < std::min(count, kToolSlots); ++k) {
        const f32 d = tools[std::size_t(k)].FEt;
        // Starting from 0, the result can't be negative: depths of 2 and 5 give 5, and a lone
        // negative depth gives 0.
        depth = std::max(depth, d);
    }
    return depth;
}

// Workspace 15 needs the working relief: the multi-axis mode starts over
// it. False when there is none.
bool StartMultiAxisMode(TProjectionSettings& s) {
    // The relief is checked before anything is drawn or switched on, so on failure multiAxis stays
    // as it was and the caller only has to leave.
    std::string relief;
    WorkReliefName(relief);
    if (!ReliefFileUsable(relief)) {
        ShowErrorNumber(kMsgProjNoData);
        ShowInfo(ProjMsg(kMsgProjNoRelief));
        return false;
    }
    RedrawView(kGraphicSourceFile, CurrentViewWindow(), kMultiAxisStartMode);
    // Drawn after the view, so that the source lies on top of it.
    DrawProjectionSource(s.source);
    s.multiAxis = 1;
    gPlanShown = true;
    return true;
}

// Runs after each command of the loop. An error is reported once and cleared, so it isn't reported
// again after the next command.
void ProjectionAfterCommand() {
    ReportCamError();
    CamError = 0;
    WaitMouseRelease();
    PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
    DrawPLayerLamp();
    // A command can ask for a new plan by setting RedrawRequest; the request is met here and then
    // withdrawn.
    if (RedrawRequest) {
        RedrawProjectionSource();
        RedrawRequest = 0;
    }
}

// The steps every way out of the workspace runs.
void CloseProjectionWorkspace() {
    // Emptied on leaving, so the paths gathered for export don't outlast the workspace.
    CreateEmptyFile(kProjectionExportFile);
    PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
    ViewWorkspaceMode = 0;
    ProjectionWorkspaceNumber = 0;
}

}  // namespace

TCommandHandler ProjectionCommandFor(TCommandCode code) {
    // Tested ahead of the table, so every code in the body range reaches RunProjectionBody, and
    // that routine decides whether a body exists.
    if (code >= kFirstBodyCommand && code <= kLastBodyCommand) return RunProjectionBody;
    for (const TProjectionRow& r : kProjectionRows)
        if (r.code == code && r.handler != nullptr) return r.handler;
    // Null is a normal answer: the loop skips the call but still runs its closing steps for the
    // command.
    return nullptr;
}

void PrepareProjectionSource(char kind) {
    ZoomToBox(CurrentViewWindow());
    DrawWorkAreaFrame();
    DrawWorkArea(false);
    if (kind == kSourceGraphic) {
        LayerWithTextsToFile(kGraphicSourceFile, CurrentLayer);
    } else {
        DrawWLayerFiles();
        // With corrected paths the graphic file must hold nothing, or later redraws, which are
        // given this file, could show an earlier layer's graphic.
        CreateEmptyFile(kGraphicSourceFile);
    }
}

void DrawProjectionSource(char kind) {
    if (kind == kSourceGraphic) DrawVectorFile(kGraphicSourceFile, kRopCopy, CurrentLayerColor(), 0);
    else DrawWLayerFiles();
    SetDrawMode(kRopCopy, kSourceFrameColour);
    SetLineStyle(0, 0xFFFF, 1);
    ViewDrawBox(LayoutLimits);
}

void InitProjectionSettings(TProjectionSettings& s) {
    // The record is read first because its source kind decides what PrepareProjectionSource does
    // in the last step.
    ReadProjectionSettings(s);
    ClearProjectionRunState(s);
    CreateMissingWLayerFiles();
    LoadZSignMode();
    PrepareProjectionSource(s.source);
}

void ReloadGraphicSource(const TProjectionSettings& s) {
    DrawViewBackground();
    LayerWithTextsToFile(kGraphicSourceFile, CurrentLayer);
    // Cleared after the layer is written, so an error from that step is not reported by the loop.
    CamError = 0;
    RedrawView(kGraphicSourceFile, CurrentViewWindow(), ProjectionRedrawMode(s));
    gPlanShown = true;
}

void CheckProjectionSource(TProjectionSettings& s) {
    if (s.source == kSourceCorrected) {
        // The question comes up only with fewer than 13 W-layer records and more than one record
        // in the current layer's file. With 12 and 40 records it is asked; with 13 and 40, or 12
        // and 1, it is not.
        if (CountLayerRecords(kFamilyWLayers) >= 13 || FileRecordCount(CurrentLayerFile()) <= 1) return;
        if (!AskQuestion(ProjMsg(kMsgProjNoCorrectedPaths) + "\r\n" + ProjMsg(kMsgProjTakeGraphic))) return;
        s.source = kSourceGraphic;
        // The switch to the graphic is stored at once, so it also holds the next time the settings
        // are read. Answering no leaves the source unchanged.
        StoreProjectionSettings(s);
        ReloadGraphicSource(s);
        return;
    }
    if (FileRecordCount(kGraphicSourceFile) <= 1) ShowInfo(ProjMsg(kMsgProjNoData) + "\r\n" + ProjMsg(kMsgProjLayerHoldsNoGraphic));
}

void ShowProjectionInfo(const TProjectionSettings& s) {
    std::array<std::string, 7> labels{}, values{};
    const std::string layer = CurrentLayerFile();
    const bool graphic = s.source == kSourceGraphic;
    // Headers are looked for only with a graphic source. They decide both the tool text and the
    // place the depth is read from.
    const bool headers = graphic && HasSpecialRecords(layer);
    labels[0] = ProjMsg(kMsgProjInfoSource);
    values[0] = graphic ? ProjMsg(kMsgProjInfoLayer) + " " + std::to_string(CurrentLayer) : ProjMsg(kMsgProjInfoPaths);
    labels[1] = ProjMsg(kMsgProjInfoTool);
    if (!graphic) values[1] = ProjMsg(kMsgProjInfoCorrectedTools);
    else if (headers) values[1] = ProjMsg(kMsgProjInfoPathTools);
    else values[1] = ProjMsg(kMsgProjInfoTool) + " #" + std::to_string(CurrentLayer);
    f32 depth = 0.0f;
    if (!graphic) {
        for (int n = 0; n <= kLastProjectionLayer; ++n) {
            // A fresh record for each file, so no depth carries over from the file before. The
            // largest depth of all the files is shown.
            TToolRecord tool{};
            ReadToolFromPathFile(WLayerTmpName(n), tool);
            const f32 d = tool.FEt;
            depth = std::max(depth, d);
        }
    } else if (headers) {
        depth = LargestHeaderDepth(layer);
    } else {
        TToolRecord tool{};
        GetTool(tool, CurrentLayer);
        depth = tool.FEt;
    }
    labels[2] = ProjMsg(kMsgProjInfoDepth);
    values[2] = FormatReal(0, 3, depth);
    ShowInfoPanel(labels, values);
}

void ShowZMax(f32 z) {
    // Redrawing the strip first wipes an earlier value, which might have been longer than the new
    // one.
    RedrawToolBarStrip();
    CellText(kZMaxColumn, kZMaxRow, "ZMax=" + FormatReal(0, 3, z), kZMaxBox, kZMaxText, false);
}

// Sets up the screen, files and source in a fixed order, then serves commands until a leaving code
// stands in CurrentCommand. The closing steps also run when the multi-axis mode can't start.
void ProjectionWorkspaceLoop(i16 n) {
    ProjectionWorkspaceNumber = n;
    gPlanShown = false;
    // 1: the workspace's layout, menu and cursor.
    CamError = 0;
    ViewWorkspaceMode = kProjectionLayoutMode;
    RestoreToolBar();
    SelectWorkspaceSet();
    HideMouseCursor();
    CursorMode = kProjectionCursor;
    DefaultCursorMode = kProjectionCursor;
    // 2, 3: the body profiles, the settings and the source.
    CreateFileIfMissing(kProjectionResultFile);
    CreateFileIfMissing(kProjectionSecondFile);
    InitProjectionSettings(Ps());
    // Drops errors left over from the preparation, so they aren't reported after the user's first
    // command.
    CamError = 0;
    ApplyConfiguredPalette();
    RedrawProjectionSource();
    // 4, 5: the source check and the information panel.
    CheckProjectionSource(Ps());
    ShowProjectionInfo(Ps());
    // 6: the multi-axis projection works over the working relief; without
    // one the workspace is left again, through its closing steps.
    if (n == kMultiAxisWorkspace && !StartMultiAxisMode(Ps())) {
        // Stands in for the user's own leaving command, so the caller sees an ordinary end.
        CurrentCommand = kLeaveWorkspace;
        CloseProjectionWorkspace();
        return;
    }

    // Bounded only by the user: every pass waits in ReadCommand.
    while (u16(CurrentCommand) < u16(kLeaveWorkspace)) {
        HideMouseCursor();
        CursorMode = kProjectionCursor;
        ReadCommand();
        RestoreToolBar();
        // Kept in a local because a handler may change CurrentCommand: ExportResults can set 3113,
        // yet the range test below must still see 9926.
        const TCommandCode code = CurrentCommand;
        if (TCommandHandler h = ProjectionCommandFor(code)) h();
        // These commands may leave another menu behind, so the workspace's own is selected again
        // and the code is used up. The leaving codes lie above the range and stay pending, which
        // ends the loop.
        if (code >= 9901 && code <= 9997) {
            SelectWorkspaceSet();
            CurrentCommand = 0;
        }
        ProjectionAfterCommand();
    }
    CloseProjectionWorkspace();
}

void InitProjectionWorkspace() {
    ProjectionSettings = TProjectionSettings{};
    ProjectionWorkspaceNumber = 0;
    gPlanShown = false;
}

void ProjectionWorkspaceCommand() {
    // Any command other than the multi-axis one starts the ordinary workspace 31.
    const i16 n = CurrentCommand == kMultiAxisWorkspaceCommand ? kMultiAxisWorkspace : kProjectionWorkspace;
    CurrentCommand = 0;
    SuspendDrawingView();
    {
        // The workspace's list stands in the icon panel's place while it
        // runs; Esc goes back as the shown list's Back entry does (a body's
        // list to the workspace's, the workspace's out of it).
        const TOwnMenuListScope ownList(kLeaveWorkspace, kEscChoosesListBack);
        ProjectionWorkspaceLoop(n);
    }
    // Only a quit is passed on to the main loop; a plain return becomes 0. The code is taken
    // before the drawing view resumes and written back after it, so whatever that step leaves in
    // CurrentCommand doesn't count.
    const TCommandCode leaving = CurrentCommand == kQuitCommand ? kQuitCommand : TCommandCode(0);
    ResumeDrawingView(0);
    CurrentCommand = leaving;
}

}  // namespace quor
