/*
 * Runs the edge treatment command: it prepares the milling input, shows a menu and sends the
 * choice to a chamfer or a round-over form. The treatments share one working copy of parameter
 * record 32. Each loops over its form until the values pass the tool checks or the user cancels,
 * then stores the record before it overrides fields for this run. The undo state is saved before
 * the first pass, and the source contours are treated after the last one. Each exit of the command
 * goes through the same closing step.
 */
#include "cycles/EdgeTreatmentCommands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cycles/EdgeTreatments.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kEdgeRedrawMode = 2;
constexpr i16 kEdgeFormPlacement = 5;
constexpr u8 kEdgeFormAccepted = 8;
constexpr u8 kEdgeFormCancelled = 3;
constexpr TUndoParts kEdgeUndoParts = kUndoSelection | kUndoAllLayers | kUndoTextStore;
constexpr i16 kMsgEdgeTool = 2155;
constexpr i16 kMsgEdgeDirection = 1481;
constexpr i16 kMsgEdgeClimb = 1472, kMsgEdgeConventional = 1473;
constexpr i16 kMsgEdgeBevel = 32653, kMsgEdgeRounding = 32654;

void EndEdgeCommand() {
    CamError = 0;
    RedrawScreen(kEdgeRedrawMode);
}

// Strips the trailing blanks and pads on the left to 8 characters, so that the popup entries end
// flush right: a text of 5 letters gets 3 blanks in front. The size test keeps the unsigned
// difference from wrapping on a longer text.
std::string EdgeEntry8(i16 n) {
    std::string t = MessageText(n, 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return std::string(t.size() < 8 ? 8 - t.size() : 0, ' ') + t;
}

void EdgePicture(TParamField& f, const char* name, i16 w, i16 h) {
    f.PictureName = name;
    f.PictureWidth = w;
    f.PictureHeight = h;
}

using TEdgeFields = std::array<TParamField, kParamOutputRecord>;

// Fields 1 to 3, common to both forms: the tool slot, the target layer and
// the cutting direction.
void FillCommonFields(TEdgeFields& f, i16 toolSlot, const TCamCycleParams& work) {
    // The slot comes in as an argument because chamfer and round-over each remember a tool of
    // their own, while layer and direction are shared through work.
    SetParamField(f[0], MessageText(kMsgEdgeTool, 39), toolSlot, 'W', 0, 199, 8, 0);
    f[0].ToolFlags = 1;
    EdgePicture(f[0], "CAM_Werkzeug.GIF", 200, 120);
    SetParamField(f[1], MessageText(kMsgTargetLayer, 29), work.targetLayer, 'L', 0, f32(LayerCount), 8, 0);
    EdgePicture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
    // The clamp makes a stored direction fit the two list entries; a stored 0 is shown as 1.
    SetParamField(f[2], MessageText(kMsgEdgeDirection, 39), std::clamp<f32>(work.sideCode, 1, 2), 'A', 1, 2, 8, 0);
    NewPopupList(f[2].List);
    f[2].List->Entries[0] = EdgeEntry8(kMsgEdgeClimb);
    f[2].List->Entries[1] = EdgeEntry8(kMsgEdgeConventional);
    EdgePicture(f[2], "CAM_MitlGegenl_200x93.GIF", 200, 93);
}

// The form returns floats, so a plain cast could turn 2.9999 into 2; rounding gives 3.
i16 EdgeWhole(f32 v) { return i16(std::lround(v)); }

// One showing of a form; the values come back on acceptance.
u8 RunEdgeForm(const std::string& title, TEdgeFields& f) {
    // Starting at 0, which is neither accepted nor cancelled, makes the callers show the form
    // again if the dialog sets no result.
    u8 result = 0;
    ParamDialog(title, f, 5, kEdgeFormPlacement, 0, result);
    return result;
}

// Record 32 as the user left it, then the overrides of the working copy.
void ApplyEdgeOverrides(TCamCycleParams& work, i16 toolSlot) {
    // The record has to be written first: the assignments below hold for this run and must not
    // become the user's stored settings.
    WriteParamRecord(32, &work, i32(sizeof work));
    work.toolSlot = toolSlot;
    work.orientation = 1;
    work.machiningKind = 1;
    work.areaClearing = 4;
    work.deleteSource = 'N';
    work.storeWithTool = 'J';
}

// Both chamfer commands end here and differ only in byWidth, which selects the label, the picture
// and the depth formula. A cancel returns before the record is written, so values typed in a
// refused round are not stored.
void RunChamfer(TCamCycleParams& work, const TMillingSource& source, bool byWidth) {
    const std::string title =
        MessageText(kMsgEdgeBevel, -kMessageTextLength) + " " + MessageTextIndented(kMsgSettings, 29);
    TToolRecord tool{};
    TEdgeCut cut;
    for (;;) {
        // The fields are rebuilt from work in each round, so values that were accepted but then
        // refused by the tool check appear again for correction.
        TEdgeFields f{};
        FillCommonFields(f, work.chamferTool, work);
        const char* picture = byWidth ? "Fase_B1.GIF" : "Fase_B2.GIF";
        SetParamField(f[3], MessageText(byWidth ? kMsgChamferWidth : kMsgChamferDepth, 39), work.chamferSize, 'S',
                      0.1f, 10, 8, 3);
        EdgePicture(f[3], picture, 203, 123);
        SetParamField(f[4], MessageText(kMsgChamferExtra, 39), work.chamferExtra, 'S', 0.1f, 10, 8, 3);
        EdgePicture(f[4], picture, 203, 123);
        const u8 result = RunEdgeForm(title, f);
        if (result == kEdgeFormCancelled) return;
        if (result != kEdgeFormAccepted) continue;
        work.chamferTool = EdgeWhole(f[0].Value);
        work.targetLayer = EdgeWhole(f[1].Value);
        work.sideCode = EdgeWhole(f[2].Value);
        work.chamferSize = f[3].Value;
        work.chamferExtra = f[4].Value;
        GetTool(tool, std::clamp<int>(work.chamferTool, 0, 199));
        // The cut is worked out before the check because the check needs the resulting depth, not
        // the typed size. By width, size 1 with extra 0.2 and a flank of 45 degrees gives depth
        // 1.2 and offset 0.2.
        cut = ChamferCut(tool.FWi, work.chamferSize, work.chamferExtra, byWidth);
        // The refusal is itself the number of the text to show, and 0 lets the loop end.
        if (const i16 refusal = ChamferRefusal(tool, cut.depth)) {
            ShowError(MessageText(refusal, 39));
            continue;
        }
        break;
    }
    // Changes only the local copy of the tool. It has to follow the check, which compares the cut
    // with the tool's own FEt.
    tool.FEt = cut.depth;
    ApplyEdgeOverrides(work, work.chamferTool);
    work.fixedOffset = cut.offset;
    // Saved after the last chance to cancel and before the milling, so a cancelled form leaves no
    // undo step.
    SaveUndoState(kEdgeUndoParts);
    MillEdgePass(work, tool);
    TreatSourceContours(source, 'N', true);
}

}  // namespace

void ChamferByWidth(TCamCycleParams& work, const TMillingSource& source) { RunChamfer(work, source, true); }

void ChamferByDepth(TCamCycleParams& work, const TMillingSource& source) { RunChamfer(work, source, false); }

void RoundOverEdges(TCamCycleParams& work, const TMillingSource& source) {
    const std::string title =
        MessageText(kMsgEdgeRounding, -kMessageTextLength) + " " + MessageTextIndented(kMsgSettings, 29);
    TToolRecord tool{};
    for (;;) {
        TEdgeFields f{};
        FillCommonFields(f, work.roundOverTool, work);
        SetParamField(f[3], MessageText(kMsgRoundOverRadius, 39), work.roundOverRadius, 'S', 0.1f, 10, 8, 3);
        EdgePicture(f[3], "Fase_B3.GIF", 203, 123);
        // A stored pass count outside the field's range is pulled into it, so 0 is shown as 2.
        SetParamField(f[4], MessageText(kMsgRoundOverPasses, 39), f32(std::clamp<i32>(work.roundOverPasses, 2, 30)),
                      'I', 2, 30, 8, 0);
        EdgePicture(f[4], "Fase_B3.GIF", 203, 123);
        const u8 result = RunEdgeForm(title, f);
        if (result == kEdgeFormCancelled) return;
        if (result != kEdgeFormAccepted) continue;
        work.roundOverTool = EdgeWhole(f[0].Value);
        work.targetLayer = EdgeWhole(f[1].Value);
        work.sideCode = EdgeWhole(f[2].Value);
        work.roundOverRadius = f[3].Value;
        work.roundOverPasses = i32(std::lround(f[4].Value));
        GetTool(tool, std::clamp<int>(work.roundOverTool, 0, 199));
        // The check covers the whole series through its deepest pass, so a series too deep for the
        // tool is refused before its first pass is milled.
        if (const i16 refusal = RoundOverRefusal(tool, work.roundOverRadius, work.roundOverPasses)) {
            ShowError(MessageText(refusal, 39));
            continue;
        }
        break;
    }
    const std::vector<TEdgeCut> passes = RoundOverPasses(work.roundOverRadius, tool.FrK, work.roundOverPasses);
    ApplyEdgeOverrides(work, work.roundOverTool);
    SaveUndoState(kEdgeUndoParts);
    // Every pass works on the same input, each deeper than the one before.
    for (const TEdgeCut& pass : passes) {
        // Replaces the orientation of 1 set by the overrides, because the side can change from
        // recessed to raised within one series. Offset and depth are also set anew for each pass,
        // so nothing carries over from the one before.
        work.orientation = pass.side;
        work.fixedOffset = pass.offset;
        tool.FEt = pass.depth;
        MillEdgePass(work, tool);
    }
    TreatSourceContours(source, 'N', true);
}

void BuildEdgeTreatmentMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = MessageText(kMsgEdgeMenuTitle, 29);
    list.Captions[0] = MessageText(kMsgEdgeByWidth, 39);
    list.Captions[1] = MessageText(kMsgEdgeByDepth, 39);
    list.Captions[2] = MessageText(kMsgEdgeRoundOver, 39);
    list.Keywords[0] = "_FASEA";
    list.Keywords[1] = "_FASEB";
    list.Keywords[2] = "_FASERAD";
    list.Result = 1;
}

void ChamferCommand() {
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) return EndEdgeCommand();
    const TMillingSource source = TakeMillingSource();
    if (!ConfirmDataCleanup(kCamInputFile, kSelectionWorkColour, kCleanupFlagsMilling)) return EndEdgeCommand();
    TCamCycleParams work{};
    // The whole record is read, so fields the chosen form does not show keep their stored values
    // when it is written back.
    ReadParamRecord(32, &work, i32(sizeof work));
    TMenuList list;
    BuildEdgeTreatmentMenu(list);
    RunMenuList(list);
    switch (list.Result) {
    case 1: ChamferByWidth(work, source); break;
    case 2: ChamferByDepth(work, source); break;
    case 3: RoundOverEdges(work, source); break;
    // A menu left without a choice mills nothing, yet the closing redraw still runs.
    default: break;
    }
    EndEdgeCommand();
}

}  // namespace quor
