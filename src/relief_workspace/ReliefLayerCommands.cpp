/*
 * Asks for the settings of two layer commands on the working relief, clearing and outlines only,
 * and starts their job. Both go through LayerCommandRun: it loads relief extent and stage block,
 * lets a dialog edit stage 0, checks the tool, stores the block and hands a TLayerJob to
 * RunLayerJob. The dialogs edit the caller's stage in place and report 8 for OK, so a cancelled
 * edit is lost simply because nothing is saved. Slope angle and resolution are stored apart from
 * the stage block, through SaveLayerOptions.
 */
#include "relief_workspace/ReliefLayerCommands.h"

#include <algorithm>
#include <array>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/files/MessageTexts.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "shell/PLayerFiles.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefRowWindow.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/Pictures.h"

namespace quor {

namespace {

using TLayerFields = std::array<TParamField, kParamOutputRecord>;

std::string LayerLabel(i16 n) { return MessageText(n, 39); }

// The resolution as the list of its choices (full resolution .. very
// coarse); the dialog frees the list.
void LayerResolutionField(TParamField& f, i16 resolution) {
    // The field's value is the choice itself, while the list entries count from 0, so entry k
    // belongs to choice kLayerResolutionMin + k.
    SetParamField(f, LayerLabel(kMsgLayerResolution), resolution, 'A', kLayerResolutionMin, kLayerResolutionMax, 16,
                  0);
    NewPopupList(f.List);
    for (i16 k = 0; k <= kLayerResolutionMax - kLayerResolutionMin; ++k)
        f.List->Entries[std::size_t(k)] = MessageText(i16(kMsgLayerResolutionFirst + k), 20);
}

// The command's common start: the relief, its Z range and the stage block.
bool LayerCommandStart(TLayerJob& job, TReliefStages& stages) {
    // Cleared first, so that an error of an earlier command does not count for this one.
    CamError = 0;
    if (!CheckReliefPresent()) return false;
    WorkReliefExtent(job.extent, ZSignMode != 0);
    if (!ReliefZRangeWarning(job.extent)) return false;
    // Taken before LayerZRange works on the extent, while topZ is taken after it; swapping these
    // steps would make both the same value.
    job.topHeight = job.extent.max.value;
    LayerZRange(job.extent, ZSignMode != 0);
    job.absolute = ZSignMode != 0;
    job.topZ = job.extent.max.value;
    LoadReliefStages(stages);
    // The stored stage is bounded before the dialog shows it.
    BoundLayerStage(stages.stage[0]);
    return true;
}

// OK: the tool checked (message on an unusable one), the block stored.
bool LayerCommandConfirm(TLayerJob& job, TReliefStages& stages) {
    TReliefStage& s = stages.stage[0];
    job.toolSlot = s.tool;
    // The tool row also accepts -1 for no tool; the table is read only for a slot within its
    // range, and LayerToolUsable then decides on the slot and the record together.
    if (s.tool >= 0 && s.tool <= kLayerToolMax) GetTool(job.tool, s.tool);
    if (!LayerToolUsable(s.tool, job.tool)) {
        ShowError(MessageText(kMsgLayerToolUnusable, 39));
        CamError = 1;
        return false;
    }
    s.toolKind = 2;
    SaveReliefStages(stages);
    // Copied last, so the job runs with exactly the stage that was stored.
    job.stage = s;
    return true;
}

// The flag selects the dialog, whether the resolution is saved from it, and whether the elapsed
// time is shown; the rest of the way is common to both commands.
void LayerCommandRun(bool outlines) {
    TLayerJob job;
    job.outlines = outlines;
    TReliefStages stages{};
    if (!LayerCommandStart(job, stages)) return;
    job.resolution = LayerResolutionChoice();
    // The dialog stands over the dimmed screen beside the raster info.
    HideMouseCursor();
    DimBackground(80);
    ShowReliefRasterInfo(false);
    const u8 result = outlines ? LayerOutlineDialog(stages.stage[0], job.resolution)
                               : LayerRoughingDialog(stages.stage[0]);
    // The screen is put back before the result is looked at, so cancelling restores it too.
    RestoreBackground();
    CloseReliefRasterInfo();
    if (result != 8) {
        CamError = 1;
        return;
    }
    if (!LayerCommandConfirm(job, stages)) return;
    // The outline dialog has no slope row, so the stored angle is written back unchanged beside
    // the new resolution.
    if (outlines) SaveLayerOptions(LayerSlopeAngle(), job.resolution);
    // Read again because the roughing dialog can open the options dialog, which stores a new
    // resolution while this command is waiting.
    job.resolution = LayerResolutionChoice();
    RedrawDefault();
    // Old path files go only now, after OK and a usable tool; a cancelled command leaves them
    // alone.
    DeletePLayerFiles(0);
    StartStopwatch();
    RunLayerJob(job);
    if (outlines) ShowElapsedTime();
}

}  // namespace

void LayerRoughingOptionsDialog() {
    TLayerFields f{};
    SetParamField(f[0], LayerLabel(kMsgLayerSlope), LayerSlopeAngle(), 'S', kLayerSlopeMin, kLayerSlopeMax, 8, 3);
    LayerResolutionField(f[1], LayerResolutionChoice());
    // Cancelling leaves both stored options as they were.
    if (ParamDialogPlain(LayerLabel(kMsgLayerOptionsTitle), f, 2) != 8) return;
    SaveLayerOptions(f[0].Value, i16(f[1].Value));
}

namespace {

// The tool's side profile at the right of the picture.
const TButtonRec kLayerProfile = ButtonRec(1, 224, 190, 440, 262);

// The relief's height range in mm, for the computed lines.
f32 LayerReliefRange() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return 0.0f;
    // The header holds the heights as whole steps of dz: zmin -100, zmax 400 and dz 0.01 give 5
    // mm. An unreadable header gives 0.
    return f32(i32(h.zmax) - i32(h.zmin)) * h.dz;
}

// The computed lines of both dialogs in colour 5: the layer depth, the
// depth in per cent of the tool's FrS + FrK and (roughing) the step-over in mm.
void LayerComputedLines(const TReliefRowWindow& d, i16 firstLine, const TReliefStage& s, f32 depth, bool withStep) {
    TToolRecord t{};
    // Stays 0 without a valid tool, and the percentage is then shown as 0 instead of dividing by
    // it.
    f32 size = 0.0f;
    if (s.tool >= 0 && s.tool <= kLayerToolMax) {
        GetTool(t, s.tool);
        size = t.FrS + t.FrK;
    }
    // With FrS + FrK = 6 and a depth of 1.5 this shows 25 per cent; a step of 50 per cent gives 3
    // mm in the third line.
    const f32 percent = size > 0.0f ? depth / size * 100.0f : 0.0f;
    d.Line(firstLine, LayerLabel(kMsgLayerDepthLine) + " " + FormatReal(10, 3, depth), kLayerLineColour);
    d.Line(i16(firstLine + 1), LayerLabel(kMsgLayerPercentLine) + " " + FormatReal(10, 3, percent), kLayerLineColour);
    if (withStep)
        d.Line(i16(firstLine + 2),
               LayerLabel(kMsgLayerStepLine) + " " + FormatReal(10, 3, size * f32(s.stepPercent) / 100.0f),
               kLayerLineColour);
}

// The dialog's picture from the program's picture archive; one the archive
// does not hold leaves its place empty.
void LayerPicture(const std::string& name, i32 width, i32 height) {
    DrawArchivePictureSized(ProgramDir + kProgramPictureArchive, name + ".GIF", 8, 190, width, height);
}

// A click on the tool's box ended a row: the tool table.
bool LayerToolBoxClicked(TFieldResult res) {
    // Result 2 alone does not prove a click, so the click flag or button 2 must confirm it before
    // the mouse position means anything.
    if (res != 2 || !(TextFieldEndedByClick || ButtonCode == 2) || !PointInRect(kLayerProfile, MouseX, MouseY))
        return false;
    // Waits for the release, so that the same press does not reach the tool table opened next.
    WaitMouseRelease();
    return true;
}

}  // namespace

u8 LayerRoughingDialog(TReliefStage& s) {
    BoundLayerStage(s);
    const f32 range = LayerReliefRange();
    TReliefRowWindow d;
    d.rows = 8;
    d.valueColumn = 30;
    d.firstRow = 17;
    d.Open(0, 160, 448, 478 - 160 + 1);
    d.Frame(LayerLabel(kMsgLayerRoughingTitle));
    LayerPicture("RelSchichtBild", 192, 63);
    TButtonRec parameters{};
    PlaceIconButton(parameters, 16, 16 * 28 + 2, "Parameter");
    CellTextPlain(6, 28, LayerLabel(kMsgLayerParameters), kFace, kBlack);
    const std::array<i16, 8> labels = {kMsgLayerRowTool, kMsgLayerRowCount, kMsgLayerStep, kMsgLayerWiden,
                                       kMsgLayerAngle,   kMsgLayerOutline,  kMsgLayerMode, kMsgLayerAllowance};
    // Draws all values again after every row, because bounding or a tool change can alter more
    // than the edited one.
    const auto paint = [&] {
        for (int r = 0; r < 8; ++r)
            d.Label(r, LayerLabel(labels[std::size_t(r)]), r == 4 && s.clearingMode == 'J' ? kLayerDimColour : 0);
        d.Value(0, IntToText(s.tool, 8), 8);
        d.Value(1, IntToText(s.layers, 8), 8);
        d.Value(2, IntToText(s.stepPercent, 8), 8);
        d.Value(3, std::string(1, s.widenArea), 5);
        d.Value(4, FormatReal(8, 3, s.pathAngle), 8);
        d.Value(5, std::string(1, s.addOutline), 5);
        d.Value(6, std::string(1, s.clearingMode), 5);
        d.Value(7, FormatReal(8, 3, s.allowance), 8);
        // The lines stand below the eight rows, which end at text row 24. A range of 10 mm, an
        // allowance of 0.4 and 4 layers give a depth of 2.4; the lower bound of 1 keeps the
        // divisor from being 0.
        LayerComputedLines(d, 25, s, (range - s.allowance) / f32(std::max(i32(s.layers), 1)), true);
        DrawReliefToolBox(kLayerProfile, s.tool, kLayerToolMax);
    };
    paint();
    u8 end = 0;
    // The direction of the last move, needed to pass over the angle row the right way: coming from
    // below leads to row 3, otherwise to row 5.
    int moved = 1;
    while (end == 0) {
        // The line angle counts only for lines: passed over while the
        // clearing is contour-parallel.
        if (d.row == 4 && s.clearingMode == 'J') d.row = moved < 0 ? 3 : 5;
        TextFieldEndedByClick = false;
        TFieldResult res = 0;
        switch (d.row) {
        case 0: {
            i16 tool = s.tool;
            res = ReliefToolRow(d, tool, -1, kLayerToolMax);
            s.tool = tool;
            break;
        }
        case 1: {
            i32 v = s.layers;
            InputLongField(v, kLayerCountMax, kLayerCountMin, d.valueColumn, d.Row(1), res);
            // Results 6 and 7 step from the stored count and ignore the typed one; a step beyond
            // the limits is caught by BoundLayerStage after the row.
            s.layers = i16(res == 6 ? s.layers - 1 : res == 7 ? s.layers + 1 : v);
            break;
        }
        case 2: {
            i32 v = s.stepPercent;
            InputLongField(v, kLayerStepMax, kLayerStepMin, d.valueColumn, d.Row(2), res);
            s.stepPercent = i16(res == 6 ? s.stepPercent - 1 : res == 7 ? s.stepPercent + 1 : v);
            break;
        }
        case 3:
        case 5:
        case 6: {
            // The J/N rows: widening and outline ask with the widening's
            // text, the clearing mode with its own.
            char c = d.row == 3 ? s.widenArea : d.row == 5 ? s.addOutline : s.clearingMode;
            res = ReliefYesNoRow(d, c, LayerLabel(d.row == 6 ? kMsgLayerModeQuestion : kMsgLayerWiden));
            if (d.row == 3) s.widenArea = c;
            else if (d.row == 5) s.addOutline = c;
            else s.clearingMode = c;
            break;
        }
        default: {
            // The line angle and the allowance.
            const bool angle = d.row == 4;
            f32 v = angle ? s.pathAngle : s.allowance;
            // The angle may be negative down to the same limit, the allowance starts at 0.
            InputRealField3(v, d.valueColumn, d.Row(d.row), angle ? kLayerAngleLimit : kLayerAllowanceMax,
                            angle ? -kLayerAngleLimit : 0.0f, res);
            if (res != 3 && angle) s.pathAngle = v;
            else if (res != 3) s.allowance = v;
            break;
        }
        }
        // Has to come before painting, as the computed lines divide by the layer count.
        BoundLayerStage(s);
        if (LayerToolBoxClicked(res)) {
            i16 tool = s.tool;
            ChooseReliefTool(tool, kLayerToolMax);
            s.tool = tool;
            // The click is used up; with 0 the row window does not take it for a click of its own.
            res = 0;
        } else if (res == 2 && (TextFieldEndedByClick || ButtonCode == 2) && PointInRect(parameters, MouseX, MouseY)) {
            WaitMouseRelease();
            // This dialog stores its options itself, so cancelling the roughing dialog afterwards
            // does not undo them.
            LayerRoughingOptionsDialog();
            res = 0;
        }
        paint();
        const int before = d.row;
        end = d.Next(res);
        moved = d.row - before;
    }
    d.Close();
    // Whatever else ended the loop is reported as a cancel.
    return end == 8 ? 8 : 3;
}

namespace {

// The resolution choices as a menu list at the mouse.
void LayerResolutionMenu(i16& resolution) {
    TMenuList m;
    InitMenuList(m);
    m.X = MouseX;
    m.Y = MouseY;
    m.Title = LayerLabel(kMsgLayerResolution);
    for (i16 k = 0; k <= kLayerResolutionMax - kLayerResolutionMin; ++k) {
        m.Captions[std::size_t(k)] = LayerLabel(i16(kMsgLayerResolutionFirst + k));
        // State 2 marks the current choice, 1 the others.
        m.States[std::size_t(k)] = k + kLayerResolutionMin == resolution ? 2 : 1;
    }
    RunMenuList(m);
    // An error value left by the menu is dropped, so that it does not count against the command.
    CamError = 0;
    // A result outside the list leaves the resolution unchanged.
    if (m.Result >= 1 && m.Result <= kLayerResolutionMax - kLayerResolutionMin + 1)
        resolution = i16(kLayerResolutionMin + m.Result - 1);
}

}  // namespace

// The resolution is changed in the caller's variable as well, even when the dialog is cancelled;
// LayerCommandRun saves it only after OK.
u8 LayerOutlineDialog(TReliefStage& s, i16& resolution) {
    BoundLayerStage(s);
    // Bounded before the first paint, which uses it to pick the text of the choice.
    resolution = std::clamp(resolution, kLayerResolutionMin, kLayerResolutionMax);
    const f32 range = LayerReliefRange();
    TReliefRowWindow d;
    d.rows = 3;
    d.valueColumn = 30;
    d.firstRow = 17;
    d.Open(0, 160, 448, 382 - 160 + 1);
    d.Frame(LayerLabel(kMsgLayerOutlineTitle));
    LayerPicture("RelNurSchicht", 80, 63);
    const std::array<i16, 3> labels = {kMsgLayerRowTool, kMsgLayerRowCount, kMsgLayerResolutionRow};
    for (int r = 0; r < 3; ++r) d.Label(r, LayerLabel(labels[std::size_t(r)]));
    const auto paint = [&] {
        d.Value(0, IntToText(s.tool, 8), 8);
        d.Value(1, IntToText(s.layers, 8), 8);
        d.Value(2, IntToText(resolution, 8), 8);
        // The choice's name beside, within the window.
        std::string name = LayerLabel(i16(kMsgLayerResolutionFirst + resolution - 1));
        // Cut or padded to 15 cells, so a short name covers a longer one drawn before.
        name.resize(15, ' ');
        CellTextPlain(d.valueColumn + 9, d.Row(2), name, kFace, kBlack);
        // Here 0.2 mm come off the range in place of the allowance: a range of 10.2 mm and 5
        // layers show a depth of 2. No step-over line is drawn.
        LayerComputedLines(d, 20, s, (range - 0.2f) / f32(std::max(i32(s.layers), 1)), false);
        DrawReliefToolBox(kLayerProfile, s.tool, kLayerToolMax);
    };
    paint();
    u8 end = 0;
    while (end == 0) {
        TextFieldEndedByClick = false;
        TFieldResult res = 0;
        if (d.row == 0) {
            i16 tool = s.tool;
            res = ReliefToolRow(d, tool, -1, kLayerToolMax);
            s.tool = tool;
        } else if (d.row == 1) {
            i32 v = s.layers;
            InputLongField(v, kLayerCountMax, kLayerCountMin, d.valueColumn, d.Row(1), res);
            s.layers = i16(res == 6 ? s.layers - 1 : res == 7 ? s.layers + 1 : v);
        } else {
            i32 v = resolution;
            InputLongField(v, kLayerResolutionMax, kLayerResolutionMin, d.valueColumn, d.Row(2), res);
            // Clamped here because BoundLayerStage sees only the stage and not the resolution.
            resolution = i16(std::clamp<i32>(res == 6 ? resolution - 1 : res == 7 ? resolution + 1 : v,
                                             kLayerResolutionMin, kLayerResolutionMax));
            if (res == 9) {
                LayerResolutionMenu(resolution);
                // The choice has been made in the list, so the dialog stays on this row.
                res = 0;
            }
        }
        BoundLayerStage(s);
        if (LayerToolBoxClicked(res)) {
            i16 tool = s.tool;
            ChooseReliefTool(tool, kLayerToolMax);
            s.tool = tool;
            res = 0;
        }
        paint();
        end = d.Next(res);
    }
    d.Close();
    return end == 8 ? 8 : 3;
}

// Both commands differ only in the flag: false clears the layers, true makes their outlines alone.
void ReliefLayerRoughing() { LayerCommandRun(false); }
void ReliefLayerOutlines() { LayerCommandRun(true); }

}  // namespace quor
