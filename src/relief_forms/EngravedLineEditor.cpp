/*
 * Edits an engraved line: its points, their depths, and the profile, end shape, base height and
 * combine mode it is swept with. The points live in the tool selection file, which the helpers
 * read afresh and write back whole, while the other values are kept in LedState.
 * EngravedLineEditor fills that state from the parameter record and then from the stored object,
 * runs the menu loop and restores the relief after any previews. Only an accept with changes
 * writes the values and the line back.
 */
#include "relief_forms/EngravedLineEditor.h"

#include <cmath>
#include <string>

#include "commands/SelectionCopies.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileSweep.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/EngravedLineRecord.h"
#include "relief_forms/Line3DForm.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_forms/EngravedLineFormMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kLedNodeColour = 13, kLedPickedColour = 12, kLedHeightRow = 12, kLedPreviewSamples = 40;
constexpr i32 kLedBoxWidth = 66, kLedBoxHeight = 16;
constexpr const char* kLedPreviewCopy = "VekAR2.TMP";

// The values the editor works on.
struct LedState {
    std::string profile;
    u8 ends = 1, inputMode = kLineInputSpline;
    TCombineMode mode = cmSub;
    f32 base = 0;
    // Decides whether accept stores anything: the point tools set it when a write succeeded, the
    // menu entries when a value changes.
    bool modified = false;
};

// Points are addressed by their index in this file. An index stays valid between reads because the
// point tools replace records and neither add, remove nor reorder them.
bool LedRead(std::vector<TVectorRecord>& records) { return ReadVectorRecords(kToolSelectionFile, records); }

// Compares the last four characters without regard to ASCII case, so "a.pli" counts as well as
// "A.PLI".
bool LedIsPreviewProfile(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".PLI") == 0;
}

void LedShowProfile(const std::string& name, const TScreenWindow& panel) {
    // Resolved on a copy, so that the state keeps the name as chosen and not the resolved one.
    std::string shown = name;
    if (LedIsPreviewProfile(shown)) ResolveProjectFile(shown, 255);
    else ResolveStandardProfile(shown, 255, kLedPreviewSamples);
    DrawProfilePreview(shown, panel);
}

void LedMark(const TVectorRecord& r, i16 colour) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(r.x, r.y, sx, sy);
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    // Two nested frames make a square two pixels thick. Drawn in copy mode, a second call at the
    // same place simply replaces the colour, which is how a picked node turns back into a normal
    // one.
    GdiFrameRect(sx - 3, sy - 3, sx + 3, sy + 3);
    GdiFrameRect(sx - 4, sy - 4, sx + 4, sy + 4);
    CopyPenMode();
}

// Picks a point of the line; -1 when nothing was picked.
i32 LedPick(i16 prompt, TVectorRecord& found, TPointInput& clicked) {
    // The button press that chose the menu entry must be over before the pick starts, or it could
    // count as the click.
    WaitMouseRelease();
    clicked = TPointInput{};
    InputPoint(MessageText(prompt, -39), clicked);
    if (clicked.kind == 0) return -1;
    std::vector<TVectorRecord> records;
    if (!LedRead(records)) return -1;
    return FindNearestLinePoint(records, clicked.x, clicked.y, found);
}

// The depth box of StepPointDepth.
struct LedDepthBox {
    // Kept at file level because the idle callback has no arguments: StepPointDepth fills the box
    // before it waits, LedBoxIdle changes the depth, and StepPointDepth reads it back.
    i32 x = 0, y = 0;
    f32 depth = 0, step = 0.1f;
} LedBox;

void LedDrawBox() {
    HideMouseCursor();
    // The filled background wipes the previous number before the new one is written.
    GdiFillRect(LedBox.x, LedBox.y, LedBox.x + kLedBoxWidth, LedBox.y + kLedBoxHeight, ColorCodeToRgb(14));
    DrawSunkenFrame(LedBox.x, LedBox.y, LedBox.x + kLedBoxWidth, LedBox.y + kLedBoxHeight);
    SetDrawMode(kRopCopy, 274);
    TextOutSmall(LedBox.x + 4, LedBox.y + 3, FormatReal(8, 3, LedBox.depth));
    CopyPenMode();
}

void LedBoxIdle() {
    if (WheelDelta == 0) return;
    // The step is tried on a copy, and the box is redrawn only when WheelStep reports success.
    f32 d = LedBox.depth;
    if (WheelStep(d, LedBox.step)) {
        LedBox.depth = d;
        LedDrawBox();
    }
}

void LedMovePoints(LedState& s) {
    for (;;) {
        TVectorRecord found{};
        TPointInput clicked{};
        const i32 index = LedPick(kMsgLineEditMovePrompt, found, clicked);
        if (index < 0) return;
        LedMark(found, kLedPickedColour);
        TPointInput to{};
        InputPoint(MessageText(kMsgLineEditMovePrompt, -39), to);
        if (to.kind == 0) return;
        // The first click goes along with the target, as MoveLinePoint measures the move from
        // where the user clicked and not from the node.
        if (MoveLinePoint(index, to.x, to.y, clicked.x, clicked.y)) {
            s.modified = true;
            RedrawDefault();
        }
        // Runs after a refused move too, because the picked node still has to lose its highlight
        // colour.
        DrawLineNodes();
    }
}

void LedStepDepths(LedState& s, f32 step) {
    // Wheel turns made before the tool started must not change the first point.
    WheelDelta = 0;
    i32 last = -1;
    for (;;) {
        TVectorRecord found{};
        TPointInput clicked{};
        const i32 index = LedPick(kMsgLineEditStepPrompt, found, clicked);
        if (index < 0) break;
        last = index;
        if (StepPointDepth(index, step)) s.modified = true;
        // F1 pressed while a depth is being stepped switches to typed entry for the same point and
        // then ends the tool. The key is cleared first so that the next input does not see it
        // again.
        if (PendingKey == kScanF1) {
            PendingKey = 255;
            ExtendedKeyFlag = 0;
            if (EnterPointDepth(last)) s.modified = true;
            break;
        }
    }
}

void LedEnterDepths(LedState& s) {
    for (;;) {
        TVectorRecord found{};
        TPointInput clicked{};
        const std::string prompt = MessageText(kMsgLingraNextPoint, -39) + " " +
                                   MessageText(kMsgLineEditEnterPrompt, -39);
        WaitMouseRelease();
        InputPoint(prompt, clicked);
        if (clicked.kind == 0) return;
        std::vector<TVectorRecord> records;
        if (!LedRead(records)) return;
        const i32 index = FindNearestLinePoint(records, clicked.x, clicked.y, found);
        if (index < 0) return;
        if (EnterPointDepth(index)) s.modified = true;
    }
}

// The preview sweeps the line as the rebuild of the object will: at the
// stored base height, the nodes removed only from a spline line.
void LedPreview(const LedState& s) {
    if (CombineModeInactive(s.mode)) ShowInfo(MessageText(kMsgToolInactivePreview, -39));
    ZeroWorkRelief();
    std::string profile = s.profile;
    ResolveLineProfile(profile, 255);
    // The sweep gets no records as arguments, so the line prepared for it is put into the tool
    // selection file for the duration of the call. The edited points wait in the copy and must be
    // brought back before the view is redrawn or another tool reads the file.
    CopyVectorFile(kToolSelectionFile, kLedPreviewCopy);
    std::vector<TVectorRecord> records;
    if (LedRead(records)) ReplaceVectorFileWhole(kToolSelectionFile, LineSweptRecords(records, s.inputMode));
    SweepProfileCommand(profile, 0, s.ends, s.mode, s.base, 1, 1);
    CopyVectorFile(kLedPreviewCopy, kToolSelectionFile);
    RedrawDefault();
}

void LedFillMenu(TMenuList& menu, const LedState& s) {
    std::string modeCaption, modeIcon;
    CombineModeCaption(s.mode, modeCaption);
    CombineModeIcon(s.mode, modeIcon);
    // Only 1 means round; the menu shows every other value as flat.
    const bool round = s.ends == 1;
    const std::pair<std::string, std::string> entries[] = {
        {MessageText(kMsgLingraProfile, -29), "1_VTRSVERLAUF32"},
        {MessageText(kMsgLineEditEnds, -29) + ":" + MessageText(round ? kMsgLineEditRound : kMsgLineEditFlat, -29),
         round ? "1_RELENDRUND32" : "1_RELENDGLATT32"},
        {MessageText(kMsgLineEditBase, -29) + ":" + FormatReal(0, 3, s.base), "1_VTRGRUNDH32"},
        {MessageText(kMsgLineEditMove, -29), "1_POSVERSCH32"},
        {MessageText(kMsgLineEditStep, -29), "1_PSCROLLZ32"},
        {MessageText(kMsgLineEditEnter, -29), "1_PSCHIEBZ32"},
        {MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon},
        {MessageText(kMsgToolPreview, -29), "1_VTRANSICHT32"},
        {MessageText(kMsgLineEditAccept, -29), "1_EINGABE32"},
    };
    // Entry numbers count from 1 and the arrays from 0, so the order of the table must follow the
    // kLineEdit constants.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        menu.Captions[k] = entries[k].first;
        menu.Keywords[k] = entries[k].second;
        menu.States[k] = kEntryNormal;
    }
    menu.States[std::size_t(kLineEditAccept - 1)] = kEntryApply;
    menu.Title = MessageText(kMsgLingraTitle, -39);
}

bool LedWriteRecord(i32 index, const TVectorRecord& r, bool alsoStart) {
    std::vector<TVectorRecord> records;
    // The index is checked against the file as it is now, so a file that has become shorter leads
    // to false and not to a write past the end.
    if (!LedRead(records) || index < 0 || std::size_t(index) >= records.size()) return false;
    records[std::size_t(index)] = r;
    // When the first record is of kind 11, a move of record 1 takes record 0 along: moving record
    // 1 to (5, 7) puts both there. Record 0 keeps its own value.
    if (alsoStart && index == 1 && records[0].kind == 11) {
        records[0].x = r.x;
        records[0].y = r.y;
    }
    return ReplaceVectorFileWhole(kToolSelectionFile, records);
}

bool LedRecordAt(i32 index, TVectorRecord& r) {
    std::vector<TVectorRecord> records;
    if (!LedRead(records) || index < 0 || std::size_t(index) >= records.size()) return false;
    r = records[std::size_t(index)];
    return true;
}

}  // namespace

bool MoveLinePoint(i32 index, f32 x, f32 y, f32 clickedX, f32 clickedY) {
    // A target within 0.001 of the first click in both x and y is no move. With a node at 10.2 and
    // both clicks at 10, the node stays at 10.2.
    if (std::fabs(f64(x) - clickedX) < 0.001 && std::fabs(f64(y) - clickedY) < 0.001) return false;
    TVectorRecord r{};
    if (!LedRecordAt(index, r)) return false;
    r.x = x;
    r.y = y;
    return LedWriteRecord(index, r, true);
}

bool SetLinePointDepth(i32 index, f32 depth) {
    TVectorRecord r{};
    // A depth that is not finite is refused, and the file stays as it was.
    if (!LedRecordAt(index, r) || !std::isfinite(depth)) return false;
    r.value = depth;
    // Only a change of place is passed on to record 0, so a new depth stays with this one record.
    return LedWriteRecord(index, r, false);
}

bool StepPointDepth(i32 index, f32 step) {
    TVectorRecord r{};
    if (!LedRecordAt(index, r)) return false;
    LedMark(r, kLedPickedColour);
    i32 sx = 0, sy = 0;
    WorldToScreen32(r.x, r.y, sx, sy);
    LedBox.x = sx + 3;
    // The box stands 20 pixels above the point, or 4 below it where it would leave the top of the
    // view: with ViewTop 50 and sy 60, 40 is too high and the box goes to 64.
    LedBox.y = sy - 20 < ViewTop ? sy + 4 : sy - 20;
    LedBox.depth = r.value;
    LedBox.step = step;
    LedDrawBox();
    TPointInput end{};
    // The wheel is served by LedBoxIdle during this wait. How the wait ended is not examined here:
    // the depth in the box is written in any case, and LedStepDepths looks at the pending key
    // itself.
    InputPointOrKey(MessageText(kMsgLineEditStepPrompt, -39), end, LedBoxIdle);
    const bool written = SetLinePointDepth(index, LedBox.depth);
    // The redraw removes the box from the screen, after which the node is marked again. The old
    // record serves for that, since a depth change does not move the point.
    RedrawDefault();
    LedMark(r, kLedNodeColour);
    return written;
}

bool EnterPointDepth(i32 index) {
    TVectorRecord r{};
    if (!LedRecordAt(index, r)) return false;
    LedMark(r, kLedPickedColour);
    f32 depth = r.value;
    InputReliefHeight(kLedHeightRow, MessageText(kMsgLineEditDepth, -39), depth);
    const bool written = SetLinePointDepth(index, depth);
    LedMark(r, kLedNodeColour);
    return written;
}

void DrawLineNodes() {
    std::vector<TVectorRecord> records;
    if (!LedRead(records)) return;
    // Records without finite coordinates have no place on the screen and get no mark; they still
    // count in the indices.
    for (const TVectorRecord& r : records)
        if (std::isfinite(r.x) && std::isfinite(r.y)) LedMark(r, kLedNodeColour);
}

void EngravedLineEditor() {
    CurrentCommand = kEngravedLineCommand;
    const TEngravedLineParams params = ReadEngravedLineParams();
    LedState s;
    s.profile = EngravedLineProfile(params);
    s.ends = params.EndShape;
    s.inputMode = params.InputMode;
    s.mode = params.CombineMode;
    const TContourKinds kinds = ScanContourKinds(kToolSelectionFile, 1);
    // A line that belongs to a stored object takes that object's values over those of the
    // parameter record. For other lines the values of the record stay, with a base of 0.
    if (kinds.link > 0) ReadLingraProps(kinds.link, s.profile, s.ends, s.mode, s.base, s.inputMode);
    if (!std::isfinite(s.base)) s.base = 0;
    // Done before the nodes are drawn or picked, so that marks and indices refer to the records
    // left by this call. RebuildLineSpline at accept is its counterpart, under the same condition.
    if (s.inputMode == kLineInputSpline) KeepLineNodes();
    DrawLineNodes();
    // The wheel steps the point depths while the editor runs.
    WheelZoomEnabled = 0;
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 160);
    // SaveUndoRelief reports failure with a nonzero result. Without the copy the preview is
    // refused, because it zeroes the working relief.
    const bool undoTaken = !SaveUndoRelief();
    TScreenWindow panel{};
    OpenSidePanel(kProfilePanelRow, panel);
    LedShowProfile(s.profile, panel);
    i16 result = 0;
    const f32 step = params.ZStep;
    for (;;) {
        LedFillMenu(menu, s);
        menu.Result = 1;
        RunSideMenu(menu);
        result = menu.Result;
        if (result <= 0 || result == kLineEditAccept) break;
        switch (result) {
        case kLineEditProfile: {
            const std::string before = s.profile;
            ChooseProfileFile(s.profile, 255, panel, 1);
            // Choosing the same profile again is not a change, but an earlier change stays noted.
            s.modified = s.modified || s.profile != before;
            break;
        }
        case kLineEditEnds:
            s.ends = s.ends == 1 ? 0 : 1;
            s.modified = true;
            break;
        case kLineEditBase: {
            const f32 before = s.base;
            InputReliefHeight(kLedHeightRow, MessageText(kMsgLineEditBase, -39), s.base);
            s.modified = s.modified || s.base != before;
            break;
        }
        case kLineEditMove: LedMovePoints(s); break;
        case kLineEditStep: LedStepDepths(s, step); break;
        case kLineEditEnter: LedEnterDepths(s); break;
        case kLineEditMode:
            CombineModeMenu(0, s.mode);
            s.modified = true;
            break;
        case kLineEditPreview:
            if (undoTaken) LedPreview(s);
            else ShowError(MessageText(kMsgReliefWriteFailed, -39));
            break;
        default: break;
        }
    }
    EraseIfExists(kLedPreviewCopy);
    CloseScreenWindow(panel);
    // Takes back what the previews did to the relief, on accept as well as on cancel.
    if (undoTaken) RestoreUndoRelief();
    // A preview's layer is no layer of the stored object.
    EraseIfExists(WorkDir + kReliefLayerFile);
    // Up to here the point edits are only in the tool selection file; leaving without accept skips
    // all the steps that store them.
    if (result == kLineEditAccept && s.modified) {
        // Read anew so that the fields the editor does not handle keep their present values. The
        // base height and the input mode do not go into this record, only into the object's line
        // below.
        TEngravedLineParams record = ReadEngravedLineParams();
        SetEngravedLineProfile(record, s.profile);
        record.EndShape = s.ends;
        record.CombineMode = s.mode;
        WriteEngravedLineParams(record);
        // Has to precede StoreLineBack, so that the line stored is the rebuilt one.
        if (s.inputMode == kLineInputSpline) RebuildLineSpline();
        StoreLineBack();
        // The object's line gets the name made relative to the project, whereas the parameter
        // record above keeps it as chosen.
        std::string relative = s.profile;
        ProjectRelativeName(relative, 255);
        WriteLingraProps(kToolSelectionFile, relative, s.ends, s.mode, s.base, s.inputMode);
    }
    DrawSelection();
    ClearSelection();
    // Undoes the switch made before the loop. The function has no early return in between, so the
    // wheel zoom comes back on every way out, with leftover wheel turns dropped.
    WheelZoomEnabled = 1;
    WheelDelta = 0;
}

void EngravedLineTool(u8 flag) {
    if (flag != 0) ReliefToolEngravedLine();
    else EngravedLineEditor();
}

}  // namespace quor
