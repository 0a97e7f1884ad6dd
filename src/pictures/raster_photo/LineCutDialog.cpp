/*
 * Lets the user edit the line cut's settings in a menu, with an information panel beside it.
 * LineCutDialog loads the stored record into a local state and then loops: write the pattern, open
 * the panel, run the menu, close the panel, and let LineCutAct apply the chosen entry to the
 * state. Only OK stores the record, so leaving the menu discards the changed settings. The panel
 * reaches the state through LineShown, which is set only while the dialog runs.
 */
#include "pictures/raster_photo/LineCutDialog.h"

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "pictures/raster_photo/HatchEngraveDialog.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/LineCutCommand.h"
#include "pictures/raster_photo/LinePatternDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "shell/HelpWindow.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kLinePanelWidth = 248, kLinePanelRows = 8;
constexpr i32 kLinePanelFill = 0xDCDCDC;  // RGB 220, 220, 220
constexpr i16 kLinePatternEntries = 14;
// Pattern kind for each entry of the pattern menu: entry 1 is kind 2 and entry 6 jumps to kind 10.
// The icons below and the captions in BuildLinePatternMenu follow the same order, so an entry has
// to be added in all three places. Kind 1 has a name but no entry here.
constexpr i16 kLinePatternKindsOfEntry[kLinePatternEntries] = {2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr const char* kLinePatternKeywords[kLinePatternEntries] = {
    "_LCWSPITZ",    "_LCWTRAPEZ",   "_LCWKREISBOG", "_LCWSPLINE",   "_LCWSPLINE",   "_LCKREISLIOB", "_LCKREISMIOB",
    "_LCKREISREOB", "_LCKREISLIMI", "_LCKREISMIMI", "_LCKREISREMI", "_LCKREISLIUN", "_LCKREISMIUN", "_LCKREISREUN"};

struct TLineCutState {
    TRasterPhotoParams p{};
    TToolRecord tool{};
    TReliefHeader header{};
    f32 depthRange = 0;
};
// Points at the local state of the running LineCutDialog and is null otherwise; it owns nothing.
TLineCutState* LineShown = nullptr;
TScreenWindow LinePanel;
bool LinePanelOpen = false;

std::string LineCutMsg(i16 n, i16 length) { return MessageText(n, i16(-length)); }
std::string LineYesNo(bool yes) { return MessageText(i16(yes ? kMsgYes : kMsgNo), -10); }


void LinePanelRow(i32 y, const std::string& label, const std::string& value) {
    TextOutSmall(LinePanel.left + 8, y, label);
    // Right-aligns the value so that it ends 240 pixels from the panel's left edge, 8 short of its
    // right edge.
    TextOutSmall(LinePanel.left + 240 - TextWidthSmall(value), y, value);
}

// Uses the same formula as HatchLineSpacing: the width at the full depth range, so 2 mm at 50 per
// cent shows as 1 mm. The depth goes into FEt of a copy, which leaves the state's tool unchanged.
f32 LineScaledToolWidth(const TLineCutState& s) {
    TToolRecord t = s.tool;
    t.FEt = s.depthRange;
    return ToolWidthAtDepth(t) * s.p.WidthPercent / 100.0f;
}

// Acts on a chosen entry; true when the menu ends with OK.
bool LineCutAct(TLineCutState& s, i16 entry, bool& invert) {
    TRasterPhotoParams& p = s.p;
    // Circle patterns ignore entries 3, 5, 6 and 7, and the other patterns ignore entry 8.
    // BuildLineCutMenu marks the same entries, so the two must change together.
    const bool circle = LinePatternIsCircle(p.PatternKind);
    switch (entry) {
        case 1: {
            // The slot is edited in a local variable, because a packed record field cannot be
            // bound to the reference the tool dialog takes.
            i16 slot = p.ToolSlot;
            if (EditToolTable(slot, 199, 0)) p.ToolSlot = slot;
            if (p.ToolSlot >= 0 && p.ToolSlot <= 199) {
                // The tool is read again even when the table was left without a choice, so the
                // panel follows a tool edited there. The check only informs at this point;
                // LineCutRun repeats it and stops the run.
                GetTool(s.tool, p.ToolSlot);
                CheckLineCutTool(s.tool);
            }
            return false;
        }
        case 2: {
            const i16 n = LinePatternMenu(0, kLinePatternMenuDown);
            const i16 kind = LinePatternKindOfEntry(n);
            // Leaving the pattern menu without a valid entry gives kind 0, which keeps the current
            // pattern.
            if (kind != 0) p.PatternKind = kind;
            return false;
        }
        case 3:
            if (!circle) p.LineAngle = StepRasterValue(LineCutMsg(kMsgLineCutAngle, 29), p.LineAngle, -90, 90, 5);
            return false;
        case 4: p.LineSpacing = StepRasterValue(LineCutMsg(kMsgLineCutSpacing, 29), p.LineSpacing, 0.1f, 1000, 0.2f); return false;
        case 5:
            if (!circle) p.WaveLength = StepRasterValue(LineCutMsg(kMsgLineCutWaveLength, 29), p.WaveLength, 0.1f, 1000, 0.2f);
            return false;
        case 6:
            if (!circle) p.Amplitude = StepRasterValue(LineCutMsg(kMsgLineCutAmplitude, 29), p.Amplitude, 0, 1000, 10);
            return false;
        case 7:
            if (!circle) p.XOffset = StepRasterValue(LineCutMsg(kMsgLineCutXOffset, 29), p.XOffset, 0, 100, 5);
            return false;
        case 8:
            if (circle)
                p.CornerDistance = StepRasterValue(LineCutMsg(kMsgLineCutCorner, 29), p.CornerDistance, -9999, 9999, 1);
            return false;
        case 9: p.Alternate = p.Alternate != 0 ? 0 : 1; return false;
        case 10: p.CrossHatch = p.CrossHatch != 0 ? 0 : 1; return false;
        case 11: p.ZStep = StepRasterValue(LineCutMsg(kMsgLineCutZStepCaption, 29), p.ZStep, 0.1f, 10, 0.2f); return false;
        case 12:
            p.Gradation = StepRasterValue(LineCutMsg(kMsgLineCutGradation, 16) + " " +
                                              LineCutMsg(kMsgHalfRangeStepper, 39),
                                          p.Gradation, -0.5f, 0.5f, 0.05f);
            return false;
        case 13: p.InvertPicture = p.InvertPicture != 0 ? 0 : 1; return false;
        case 14:
            CurrentCommand = kLineCutCommand;
            ShowHelpNumber(kLineCutCommand);
            return false;
        case 15:
            // The toggle is handed back through invert and cleared before the record is stored, so
            // the negative applies to this run only and the next dialog starts with it off.
            invert = p.InvertPicture != 0;
            p.InvertPicture = 0;
            StoreRasterPhotoParams(p);
            return true;
        default: return false;
    }
}

}  // namespace

i16 LinePatternKindOfEntry(i16 n) {
    // Entries outside 1..14 give 0, which LineCutAct takes as no choice; entry 6 gives kind 10.
    if (n < 1 || n > kLinePatternEntries) return 0;
    return kLinePatternKindsOfEntry[n - 1];
}

// Waves and circles take their texts from two consecutive number ranges, so kind 4 reads the first
// pattern text + 2 and kind 12 the first circle text + 2. Unknown kinds give an empty name.
std::string LinePatternName(i16 kind) {
    if (kind == 1) return LineCutMsg(kMsgLineCutStraight, 39);
    if (kind >= 2 && kind <= 6) return LineCutMsg(i16(kMsgLineCutFirstPattern + kind - 2), 39);
    if (LinePatternIsCircle(kind)) return LineCutMsg(i16(kMsgLineCutFirstCircle + kind - 10), 39);
    return std::string();
}

void BuildLinePatternMenu(TMenuList& list, i16 x, i16 y) {
    InitMenuList(list);
    list.X = x;
    list.Y = y;
    list.Result = 1;
    // The captions are texts 4135 to 4148, in the order of the kind table.
    for (int n = 1; n <= kLinePatternEntries; ++n)
        SetRasterMenuEntry(list, n, LineCutMsg(i16(4134 + n), 39), kLinePatternKeywords[n - 1], 129);
}

i16 LinePatternMenu(i16 x, i16 y) {
    TMenuList list;
    BuildLinePatternMenu(list, x, y);
    RunMenuListEx(list, 22, 1, 0, 4);
    return list.Result;
}

// The entry numbers are the case labels of LineCutAct, so inserting or moving an entry here means
// renumbering there.
void BuildLineCutMenu(TMenuList& list, const TRasterPhotoParams& p) {
    InitMenuList(list);
    list.X = 0;
    list.Y = kLineCutMenuDown;
    list.Title = LineCutMsg(kMsgLineCutTitle, 19);
    const i16 kind = p.PatternKind;
    const bool circle = LinePatternIsCircle(kind);
    // Entries without effect on the current kind get state 19 in place of 1: this value serves the
    // wave settings, and entry 8 uses the reverse choice.
    const i16 wave = circle ? 19 : 1;
    // The hint of the yes/no entries.
    const std::string yesNo = " " + LineCutMsg(kMsgLineCutYesNoHint, 39) + ":  ";
    SetRasterMenuEntry(list, 1, LineCutMsg(kMsgLineCutTool, 39) + ":  " + PadLeft(std::to_string(p.ToolSlot), 3), "Werkzeug", 1);
    SetRasterMenuEntry(list, 2, LineCutMsg(kMsgLineCutPattern, 39) + ":  " + LinePatternName(kind),
              kind >= 1 && kind <= 6 ? "_LCWELLEN" : "_LCKREISE", 1);
    // The byte B0 is the degree sign in the single-byte character set. The escape ends only
    // because a character that is no hex digit follows; a digit or a letter from A to F right
    // after it would be read as part of it.
    SetRasterMenuEntry(list, 3, LineCutMsg(kMsgLineCutAngle, 39) + " [-90\xB0..+90\xB0]:  " + FormatReal(0, 2, p.LineAngle),
              "DreheWagger", wave);
    SetRasterMenuEntry(list, 4, LineCutMsg(kMsgLineCutSpacing, 39) + " [mm]:  " + FormatReal(0, 3, p.LineSpacing), "_FORMABSTX",
              1);
    SetRasterMenuEntry(list, 5, LineCutMsg(kMsgLineCutWaveLength, 39) + " [mm]:  " + FormatReal(0, 3, p.WaveLength),
              "_LCWELLENLAENGE", wave);
    SetRasterMenuEntry(list, 6, LineCutMsg(kMsgLineCutAmplitude, 39) + " [%]:  " + FormatReal(0, 3, p.Amplitude), "_LCAMPLITUDE",
              wave);
    SetRasterMenuEntry(list, 7, LineCutMsg(kMsgLineCutXOffset, 39) + " [%]:  " + FormatReal(0, 3, p.XOffset), "_LCXOFFSET", wave);
    SetRasterMenuEntry(list, 8, LineCutMsg(kMsgLineCutCorner, 39) + " [mm]:  " + FormatReal(0, 3, p.CornerDistance), "_LCECKABST",
              circle ? 1 : 19);
    SetRasterMenuEntry(list, 9, LineCutMsg(kMsgLineCutAlternate, 39) + yesNo + LineYesNo(p.Alternate != 0), "AbrRecht", 1);
    SetRasterMenuEntry(list, 10, LineCutMsg(kMsgLineCutCross, 39) + yesNo + LineYesNo(p.CrossHatch != 0),
              "_KREUZSCHRAFFUR", 1);
    SetRasterMenuEntry(list, 11, LineCutMsg(kMsgLineCutZStep, 39) + ":  " + FormatReal(0, 3, p.ZStep), "RelLLevel", 1);
    SetRasterMenuEntry(list, 12,
              LineCutMsg(kMsgLineCutGradation, 39) + " " + LineCutMsg(kMsgHalfRangeList, 39) + ":  " +
                  FormatReal(0, 2, p.Gradation),
              "RelDZGraf", 1);
    SetRasterMenuEntry(list, 13, LineCutMsg(kMsgLineCutInvert, 39) + ":  " + LineYesNo(p.InvertPicture != 0), "_GRAFINVERS", 1);
    SetRasterMenuEntry(list, 14, LineCutMsg(kMsgLineCutHelp, 39), "HILFE_W", 2);
    SetRasterMenuEntry(list, 15, LineCutMsg(kMsgLineCutOk, 39), "OK", 33);
}

void LineCutInfoPanel() {
    // Without a running dialog there is no state to show, and nothing is opened.
    if (LineShown == nullptr) return;
    const TLineCutState& s = *LineShown;
    LinePanel = TScreenWindow{};
    LinePanel.left = i16(ScreenWidth - kLinePanelWidth);
    LinePanel.right = ScreenWidth;
    LinePanel.top = 0;
    LinePanel.rows = kLinePanelRows;
    LinePanel.bottom = i16(kLinePanelRows * 16 - 1);
    OpenScreenWindow(LinePanel);
    LinePanelOpen = true;
    DrawStyledButton(LinePanel.left, LinePanel.top, LinePanel.right, 4, LineCutMsg(kMsgLineCutTitle, 39),
                     LinePanel.bottom);
    GdiFillRect(LinePanel.left + 4, LinePanel.top + 32, LinePanel.right - 4, LinePanel.bottom - 4, kLinePanelFill);
    SetBkOpaque(false);
    SetDrawColor(0);
    // The size is the number of grid cells times their step: 400 columns of 0.1 mm show as 40 mm.
    const f32 x = f32(s.header.columns) * s.header.dx, y = f32(s.header.rows) * s.header.dy;
    const i32 top = LinePanel.top;
    LinePanelRow(top + 32, LineCutMsg(kMsgLineCutSize, 30) + " X [mm]:", FormatReal(0, 3, x));
    LinePanelRow(top + 48, LineCutMsg(kMsgLineCutSize, 30) + " Y [mm]:", FormatReal(0, 3, y));
    LinePanelRow(top + 64, LineCutMsg(kMsgLineCutDepth, 39), FormatReal(0, 3, s.depthRange));
    LinePanelRow(top + 80, LineCutMsg(kMsgLineCutToolWidth, 30) + " [mm]:", FormatReal(0, 3, LineScaledToolWidth(s)));
}

void CloseLineCutInfoPanel() {
    // The flag makes a second call, or a call without an open panel, do nothing.
    if (!LinePanelOpen) return;
    CloseScreenWindow(LinePanel);
    LinePanelOpen = false;
}

void LineCutDialog(u8& result, bool& invert) {
    HideMouseCursor();
    result = kLineCutDialogOpen;
    invert = false;
    TLineCutState s;
    LoadRasterPhotoParams(s.p);
    // The hatch engraving shares this record and may have left its built-in tool 1001 in it, which
    // the tool table does not hold. A negative slot stays in the record, but slot 0's tool is
    // loaded for it.
    if (s.p.ToolSlot > 199) s.p.ToolSlot = 0;
    GetTool(s.tool, s.p.ToolSlot >= 0 ? s.p.ToolSlot : 0);
    ReadWorkReliefHeader(s.header);
    s.depthRange = ReliefHeightRange(s.header);
    const f32 xmax = f32(s.header.columns) * s.header.dx, ymax = f32(s.header.rows) * s.header.dy;
    LineShown = &s;
    // Every result but the close (0) and OK shows the menu again.
    for (;;) {
        // Pattern and panel are rebuilt on each round, since the entry just handled may have
        // changed the kind, the spacing or the tool.
        WriteLinePattern(true, s.p, kLineCutPattern, xmax, ymax);
        LineCutInfoPanel();
        TMenuList list;
        BuildLineCutMenu(list, s.p);
        RunMenuListEx(list, 21, -1, 0, 2);
        // The panel is closed before the entry is handled, as that may open the tool table, the
        // pattern menu or the help, and the next round opens a new one.
        CloseLineCutInfoPanel();
        if (list.Result == 0) {
            result = kLineCutDialogCancelled;
            break;
        }
        if (LineCutAct(s, list.Result, invert)) {
            result = kLineCutDialogConfirmed;
            break;
        }
    }
    // The state is a local variable, so the pointer must be cleared before it goes out of scope.
    LineShown = nullptr;
}

}  // namespace quor
