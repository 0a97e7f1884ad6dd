/*
 * Runs the engraved line tool: a side menu sets the profile, depths, input mode and combine mode,
 * then the line is entered on the screen and swept into the relief. The menu hands its settings
 * over through the stored parameters, which the input reads again at its start. During point
 * input, module variables hold the current depth, the gauge and the rubber line, and an idle
 * routine keeps both drawings at the cursor. The three input modes feed the same record writer;
 * the resulting selection file gets the object's properties, is copied to the object layer and is
 * then swept.
 */
#include "relief_forms/EngravedLineFormMenu.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/BandCommands.h"
#include "drawing/FreehandSketchCommand.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/PascalFile.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileSweep.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kElmLineColour = 12, kElmGaugeFill = 14, kElmGaugeText = 274, kElmGaugeBarBack = 261;
constexpr i32 kElmGaugeWidth = 74, kElmGaugeHeight = 15, kElmGaugeOffset = 16, kElmGaugeBarWidth = 10;
constexpr i16 kElmDialogWidth = 8, kElmDialogDecimals = 3;
constexpr const char* kElmStrokeFile = "VekAR3.TMP";

// The depth settings while a line is entered, and the gauge that follows the
// cursor.
TEngravedLineParams ElmParams{};
// Place and depth of the gauge as last drawn, with the pixels it covers. The bitmap in saved is
// held only while shown is true, so a gauge has to be hidden before another is saved over it.
struct ElmGaugeState {
    HBitmap saved{};
    i32 x = 0, y = 0;
    bool shown = false;
    f32 z = -1;
} ElmGauge;

// A mode that is neither position nor freehand counts as spline, here, in the icon below and in
// the switch of EngravedLineInput.
std::string ElmModeCaption(u8 mode) {
    const i16 text = mode == kLineInputPosition  ? kMsgLingraPosition
                     : mode == kLineInputFreehand ? kMsgLingraFreehand
                                                  : kMsgLingraSpline;
    return " " + MessageText(text, -29);
}

const char* ElmModeIcon(u8 mode) {
    return mode == kLineInputPosition ? "1_POSITION32" : mode == kLineInputFreehand ? "1_FREIHAND32" : "1_SPLINE32";
}

void ElmShowReadout() {
    const f32 z = ElmParams.ZCurrent, step = ElmParams.ZStep;
    ShowStatusInfo("", MessageText(kMsgLingraZCur, -29) + FormatReal(5, 2, z) + " " +
                           MessageText(kMsgLingraZStepShort, -29) + FormatReal(5, 2, step));
}

// Puts the covered pixels back and releases their bitmap. Without a gauge on the screen it does
// nothing, so it can be called at the end of every input. The mouse cursor is hidden first so that
// the restore does not run into its image.
void ElmGaugeHide() {
    if (!ElmGauge.shown) return;
    HideMouseCursor();
    RestoreScreenRect(ElmGauge.x, ElmGauge.y, ElmGauge.saved);
    DeleteSavedBitmap(ElmGauge.saved);
    ElmGauge.shown = false;
}

void ElmGaugeShow() {
    i32 sx = 0, sy = 0;
    WorldToScreen32(CursorRec.x, CursorRec.y, sx, sy);
    const i32 x = sx + kElmGaugeOffset, y = sy;
    const f32 z = ElmParams.ZCurrent;
    // This runs at every idle step, so an unchanged place and depth leave the gauge alone instead
    // of redrawing it.
    if (ElmGauge.shown && x == ElmGauge.x && y == ElmGauge.y && z == ElmGauge.z) return;
    // The old gauge has to go before the new area is saved; where the two overlap, its pixels
    // would otherwise be saved as background and stay on the screen.
    ElmGaugeHide();
    HideMouseCursor();
    SaveScreenRect(x, y, x + kElmGaugeWidth, y + kElmGaugeHeight, ElmGauge.saved);
    ElmGauge.x = x;
    ElmGauge.y = y;
    ElmGauge.z = z;
    ElmGauge.shown = true;
    GdiFillRect(x, y, x + kElmGaugeWidth, y + kElmGaugeHeight, ColorCodeToRgb(kElmGaugeFill));
    DrawSunkenFrame(x, y, x + kElmGaugeWidth, y + kElmGaugeHeight);
    GdiFillRect(x + 1, y + 1, x + kElmGaugeBarWidth, y + kElmGaugeHeight - 1, ColorCodeToRgb(kElmGaugeBarBack));
    const i32 bar = EngravedLineGaugeBar(ElmParams);
    // The bar grows downwards from the top of the gauge, and a height of 0 draws nothing.
    if (bar > 0) GdiFillRect(x + 1, y + 1, x + kElmGaugeBarWidth, y + bar, ColorCodeToRgb(kElmLineColour));
    SetDrawMode(kRopCopy, kElmGaugeText);
    TextOutSmall(x + 14, y + 4, FormatReal(8, 3, z));
    CopyPenMode();
}

// The rubber line from the last point to the cursor (XOR).
struct ElmRubberState {
    bool from = false, drawn = false;
    TVectorRecord start{}, end{};
} ElmRubber;

// Drawing with XOR makes the second call with the same points restore the pixels, so this one
// routine both draws and erases.
void ElmRubberLine(const TVectorRecord& a, const TVectorRecord& b) {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen32(a.x, a.y, x1, y1);
    WorldToScreen32(b.x, b.y, x2, y2);
    HideMouseCursor();
    SetDrawMode(kRopXor, kElmLineColour);
    GdiLine(x1, y1, x2, y2);
    CopyPenMode();
}

void ElmRubberErase() {
    if (ElmRubber.drawn) ElmRubberLine(ElmRubber.start, ElmRubber.end);
    ElmRubber.drawn = false;
}

void ElmRubberFollow() {
    if (!ElmRubber.from) return;
    const f32 cx = CursorRec.x, cy = CursorRec.y, ex = ElmRubber.end.x, ey = ElmRubber.end.y;
    if (ElmRubber.drawn && cx == ex && cy == ey) return;
    // The gauge keeps the pixels under it: it goes first and comes back last.
    ElmGaugeHide();
    ElmRubberErase();
    ElmRubber.end = MakeRecord(10, cx, cy);
    ElmRubberLine(ElmRubber.start, ElmRubber.end);
    ElmRubber.drawn = true;
}

// At every step of a point input: a wheel notch steps the depth, the rubber
// line and the gauge follow the cursor.
void ElmIdle() {
    ElmRubberFollow();
    if (WheelDelta != 0) {
        f32 z = ElmParams.ZCurrent;
        // The step works on a copy, which is taken over only when WheelStep reports a change, and
        // is then limited to the depth range before it is shown.
        if (WheelStep(z, ElmParams.ZStep)) {
            ElmParams.ZCurrent = z;
            ClampEngravedLineDepth(ElmParams);
            ElmShowReadout();
        }
    }
    ElmGaugeShow();
}

// One point of the line: F3 and F4 step the depth and ask again. kind 10 a
// point taken, 0 the input ended (right click or Esc, the point under the
// cursor in point).
TPointInput ElmAskPoint(i16 prompt) {
    for (;;) {
        ElmShowReadout();
        TPointInput point{};
        InputPointOrKey(MessageText(prompt, -39), point, ElmIdle);
        // These kinds are the numbering of the point input, where 10 and 11 are the step keys.
        // They have nothing to do with the record kinds, nor with the 10 this function returns for
        // a point.
        if (point.kind == 10 || point.kind == 11) {
            StepEngravedLineDepth(ElmParams, point.kind == 10);
            // The key has been used, so it is cleared before the prompt comes back.
            PendingKey = 255;
            ExtendedKeyFlag = 0;
            continue;
        }
        // An input of kind 8 is not taken as a point: its key is cleared and the question is asked
        // again.
        if (point.kind == 8) {
            PendingKey = 255;
            ExtendedKeyFlag = 0;
            continue;
        }
        // The gauge goes before the rubber line. Its saved pixels may contain part of that line,
        // and restoring them after the XOR erase would bring that part back.
        ElmGaugeHide();
        ElmRubberErase();
        TPointInput out = point;
        // Every kind other than 0 becomes 10, so the callers need to test only for 0.
        out.kind = point.kind == 0 ? 0 : 10;
        return out;
    }
}

void ElmDrawSegment(const TVectorRecord& from, const TVectorRecord& to) {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen32(from.x, from.y, x1, y1);
    WorldToScreen32(to.x, to.y, x2, y2);
    HideMouseCursor();
    SetDrawMode(kRopCopy, kElmLineColour);
    GdiLine(x1, y1, x2, y2);
    CopyPenMode();
}

void ElmAdd(TLineRecordWriter& writer, const TVectorRecord& r) {
    // The last record is copied before Add replaces it. Kind 0 means that nothing has been added
    // yet, so there is no place to draw from.
    const TVectorRecord before = writer.Last();
    if (r.kind == 12 && before.kind != 0) ElmDrawSegment(before, r);
    writer.Add(r);
    // From here on the rubber line hangs on the record just added.
    ElmRubber.from = true;
    ElmRubber.start = r;
}

// Position mode: a move and a point at the first point, then a point per
// click; the last (right click) point ends it. False when nothing was given.
bool ElmPositions(TLineRecordWriter& writer) {
    TPointInput first = ElmAskPoint(kMsgLingraFirstPoint);
    if (first.kind == 0) return false;
    ElmAdd(writer, MakeRecord(11, first.x, first.y, 0.0f));
    ElmAdd(writer, MakeRecord(12, first.x, first.y, ElmParams.ZCurrent));
    for (;;) {
        const TPointInput p = ElmAskPoint(kMsgLingraNextPoint);
        // The point is added before its kind is tested, so the place of the ending click belongs
        // to the line. Two clicks and a right click give one move and three points.
        ElmAdd(writer, MakeRecord(12, p.x, p.y, ElmParams.ZCurrent));
        if (p.kind == 0) return true;
    }
}

// Spline mode: nodes with their depths; the line's records when it ends.
bool ElmSpline(TLineRecordWriter& writer) {
    TPointInput first = ElmAskPoint(kMsgLingraFirstPoint);
    if (first.kind == 0) return false;
    // The nodes are collected in memory, as a span's shape depends on the nodes around it; the
    // writer gets its records only when the input is over.
    std::vector<TVectorRecord> nodes{MakeRecord(10, first.x, first.y, ElmParams.ZCurrent)};
    // Nodes do not pass through ElmAdd, so the start of the rubber line is set here by hand.
    ElmRubber.from = true;
    ElmRubber.start = nodes.front();
    for (;;) {
        const TPointInput p = ElmAskPoint(kMsgLingraNextPoint);
        const TVectorRecord node = MakeRecord(10, p.x, p.y, ElmParams.ZCurrent);
        // This refers into nodes and is no longer valid once a node has been pushed.
        const TVectorRecord& last = nodes.back();
        const bool same = std::fabs(f64(node.x) - last.x) < 0.001 && std::fabs(f64(node.y) - last.y) < 0.001;
        if (p.kind == 0) {
            // Ending at the fourth node or later takes the point as the last.
            if (nodes.size() >= 3) nodes.push_back(node);
            break;
        }
        // A click within 0.001 of the last node in both x and y is ignored, since it would make a
        // span without length.
        if (!same) {
            ElmDrawSegment(last, node);
            nodes.push_back(node);
            ElmRubber.start = node;
        }
    }
    // The minimum of 4 matches the rule above: three clicked nodes and the ending point just reach
    // it. After two clicks the ending point is not taken, and only the move and the first node are
    // written.
    for (const TVectorRecord& r : SplineLineRecords(nodes, LineInputSamples(), 4)) writer.Add(r);
    return true;
}

// Freehand mode: strokes, each with its own linear depth ramp.
void ElmFreehand(TLineRecordWriter& writer) {
    // The settings are stored before the ramp editing and read again after the loop. Only the two
    // ramp heights are taken over then; the other fields of ElmParams stay as they are.
    WriteEngravedLineParams(ElmParams);
    bool first = true;
    for (;;) {
        FreehandSketch(kElmStrokeFile, 0);
        // A sketch of fewer than two records ends the input. Leaving the ramp editing ends it too
        // and drops that stroke, while the strokes before it remain in the line.
        if (FileRecordCount(kElmStrokeFile) < 2) break;
        if (!Edit3DLinearRamp(kElmStrokeFile)) break;
        std::vector<TVectorRecord> stroke;
        if (!ReadVectorRecords(kElmStrokeFile, stroke)) break;
        // Only the first stroke opens the line with a move; the later ones are joined by pen-up
        // links, so all strokes form one object.
        AppendFreehandStroke(stroke, first, writer);
        first = false;
    }
    const TEngravedLineParams ramp = ReadEngravedLineParams();
    ElmParams.RampStartZ = ramp.RampStartZ;
    ElmParams.RampEndZ = ramp.RampEndZ;
}

// Called before each run of the menu, so the captions and icons follow a mode changed in the round
// before.
void ElmFillMenu(TMenuList& menu, const TEngravedLineParams& p) {
    std::string modeCaption, modeIcon;
    CombineModeCaption(p.CombineMode, modeCaption);
    CombineModeIcon(p.CombineMode, modeIcon);
    const std::array<std::pair<std::string, std::string>, 5> entries = {{
        {MessageText(kMsgLingraProfile, -29), "1_VTRSVERLAUF32"},
        {MessageText(kMsgLingraDepths, -29), "1_VTRPARAMETER32"},
        {MessageText(kMsgLingraInputMode, -29) + ":" + ElmModeCaption(p.InputMode), ElmModeIcon(p.InputMode)},
        {MessageText(kMsgLingraLogic, -29) + modeCaption, modeIcon},
        {MessageText(kMsgLingraLineInput, -29), "1_EINGABE32"},
    }};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        menu.Captions[k] = entries[k].first;
        menu.Keywords[k] = entries[k].second;
        menu.States[k] = kEntryNormal;
    }
    // Entry numbers start at 1 and the arrays at 0. This has to follow the loop, which sets every
    // entry to normal.
    menu.States[std::size_t(kLingraEntryInput - 1)] = kEntryApply;
    menu.Title = MessageText(kMsgLingraTitle, -39);
}

}  // namespace

// Moves on to the next mode; spline and any value outside the range lead to 1.
u8 NextLineInputMode(u8 mode) { return mode >= kLineInputPosition && mode < kLineInputSpline ? u8(mode + 1) : 1; }

// Changes p only when the dialog is confirmed; on result 3 every field keeps its value.
bool EngravedLineZDialog(TEngravedLineParams& p) {
    TReliefHeader header{};
    ReadWorkReliefHeader(header);
    f32 low = 0, high = 0;
    EngravedLineZMaxRange(p, low, high);
    const f32 zMin = p.ZMin, zMax = p.ZMax, zCurrent = p.ZCurrent, zStep = p.ZStep;
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], MessageText(kMsgLingraZMax, -29), zMax, 'S', low, high, kElmDialogWidth,
                  kElmDialogDecimals);
    SetParamField(fields[1], MessageText(kMsgLingraZCurrent, -29), zCurrent, 'S', zMin, zMax, kElmDialogWidth,
                  kElmDialogDecimals);
    SetParamField(fields[2], MessageText(kMsgLingraZStep, -29), zStep, 'S', 0.001f, 10.0f, kElmDialogWidth,
                  kElmDialogDecimals);
    if (ParamDialogNoDim(MessageText(kMsgLingraDepths, -39), fields, 3, "", 0, 0, 0) == 3) return false;
    // The fields' limits hold for typed values too.
    const f32 newMax = std::clamp(f32(fields[0].Value), low, high);
    p.ZMax = newMax;
    // The dialog limits the current depth by the old maximum, so it is limited again by the new
    // one. With a minimum of 0, a maximum lowered from 10 to 6 takes a depth of 8 down to 6. The
    // inner max keeps the upper limit from falling below the lower one, which std::clamp requires.
    p.ZCurrent = std::clamp(f32(fields[1].Value), zMin, std::max(zMin, newMax));
    p.ZStep = std::clamp(f32(fields[2].Value), 0.001f, 10.0f);
    // One of 256 equal steps of the depth range: a minimum of 0 and a maximum of 6.4 give 0.025.
    p.ZScale = (newMax - zMin) / 256.0f;
    return true;
}

void ReliefToolEngravedLine() {
    TEngravedLineParams p = ReadValidEngravedLineParams();
    // The menu has no entry for the end shape, so a line entered from here always gets shape 1.
    p.EndShape = 1;
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 160);
    std::string profile = EngravedLineProfile(p);
    if (!profile.empty() && !sys::FileExists(profile)) profile.clear();
    TScreenWindow panel{};
    OpenSidePanel(kProfilePanelRow, panel);
    EnsureProfileFile(profile, 255, panel, 1);
    i16 result = 0;
    for (;;) {
        ElmFillMenu(menu, p);
        menu.Result = 1;
        RunSideMenu(menu);
        result = menu.Result;
        // A result of 0 or less cancels and the input entry goes on to the drawing; the other
        // entries change a setting and show the menu again.
        if (result <= 0 || result == kLingraEntryInput) break;
        switch (result) {
        case kLingraEntryProfile: ChooseProfileFile(profile, 255, panel, 1); break;
        case kLingraEntryDepths: EngravedLineZDialog(p); break;
        case kLingraEntryInputMode: p.InputMode = NextLineInputMode(p.InputMode); break;
        case kLingraEntryMode: {
            TCombineMode mode = p.CombineMode;
            CombineModeMenu(0, mode);
            p.CombineMode = mode;
            break;
        }
        default: break;
        }
    }
    CloseScreenWindow(panel);
    DeleteProjectCopy(1, result, profile);
    // The panel is closed and DeleteProjectCopy called on both ways out. After a cancel the
    // changes in p are dropped without being written.
    if (result <= 0) return;
    SetEngravedLineProfile(p, profile);
    // EngravedLineInput takes no arguments and reads the stored settings, so they have to be
    // written before the call.
    WriteEngravedLineParams(p);
    EngravedLineInput();
}

void EngravedLineInput() {
    if (!CheckReliefPresent()) return;
    ElmParams = ReadEngravedLineParams();
    TReliefHeader header{};
    ReadWorkReliefHeader(header);
    TLineRecordWriter writer(kToolSelectionFile);
    writer.Start();
    ElmGauge = ElmGaugeState{};
    ElmRubber = ElmRubberState{};
    // The wheel steps the depth while the line is entered: the workspace
    // keeps the view's wheel zoom off while its commands run.
    WheelDelta = 0;
    bool entered = true;
    switch (ElmParams.InputMode) {
    case kLineInputPosition: entered = ElmPositions(writer); break;
    case kLineInputFreehand: ElmFreehand(writer); break;
    default: entered = ElmSpline(writer); break;
    }
    ElmGaugeHide();
    ElmRubberErase();
    ElmRubber.from = false;
    // Up to 199 records may still be in the writer's buffer, so this has to come before anything
    // reads the file.
    writer.Finish();
    ClearPromptArea();
    WheelDelta = 0;
    // A position or spline input ended at its first prompt leaves here, before the settings are
    // written or an object is made.
    if (!entered) return;
    WriteEngravedLineParams(ElmParams);
    std::string profile = EngravedLineProfile(ElmParams);
    ProjectRelativeName(profile, 255);
    // The properties get the name relative to the project, while profile itself is resolved below
    // for the sweep.
    const std::string relative = profile;
    const u8 ends = ElmParams.EndShape, inputMode = ElmParams.InputMode;
    const TCombineMode mode = ElmParams.CombineMode;
    WriteLingraProps(kToolSelectionFile, relative, ends, mode, 0.0f, inputMode);
    ResolveLineProfile(profile, 255);
    TransferVectorFile(kToolSelectionFile, ReliefObjectLayerFile, kTransferDraw, 13);
    // The nodes are dropped only after the transfer, so the object layer keeps them for a later
    // rebuild of the spline and the sweep gets the samples alone.
    if (inputMode == kLineInputSpline) DropLineNodes();
    SweepProfileCommand(profile, 0, ends, mode, 0.0f, 1, 1);
    // The object again, now with the layer of this sweep.
    WriteLingraProps(kToolSelectionFile, relative, ends, mode, 0.0f, inputMode);
    ClearSelection();
    RedrawDefault();
    WarnHeightRangeLimit();
    WheelDelta = 0;
}

}  // namespace quor
