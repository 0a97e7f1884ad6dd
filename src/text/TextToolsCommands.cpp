// The interactive side of the text tools: the sub-workspace's loop and its
// commands that ask the user (marking by mouse, the menus at the cursor,
// moving, the attribute editors and the fonts-by-height dialog).
#include <algorithm>
#include <cmath>
#include <string>

#include "cycles/HelpLineCommands.h"
#include "drawing/FontChooserDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "fonts/TextOptionDialog.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/MillingTrackCommands.h"
#include "platform/Backend.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "text/TextBlocks.h"
#include "text/TextPlacingCommands.h"
#include "text/TextToolsWorkspace.h"
#include "text/TextWorkspace.h"
#include "toolpath/CamErrors.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMsgToolsNoLines = 78, kMsgToolsNoMark = 1249, kMsgToolsMovePrompt = 32;
constexpr i16 kMsgToolsAlignX = 74, kMsgToolsAlignY = 75;
constexpr i16 kMsgToolsMarkMenu = 1555, kMsgToolsUnmarkAll = 1556, kMsgToolsMarkAll = 1557;
constexpr i16 kMsgConvertTitle = 2035, kMsgConvertKeep = 2036, kMsgConvertDelete = 2037, kMsgConvertOwnLayer = 2038,
              kMsgConvertTarget = 2039, kMsgConvertOk = 2040;
constexpr i16 kMsgConvertDup1 = 1505, kMsgConvertDup2 = 2306, kMsgConvertDup3 = 2307, kMsgConvertDup4 = 15;
constexpr i16 kMsgFontsTitle = 677, kMsgFontsRows = 678, kMsgFontsOrder1 = 679, kMsgFontsOrder2 = 680;
constexpr i16 kMsgCentrePoint = 1167, kMsgCentreAxis = 1304;
constexpr i16 kMsgToolsCase = 1302, kMsgToolsDirection = 1303, kMsgToolsAlignment = 245;
constexpr i16 kToolsRubberColour = 12;

std::string ToolsText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Called before a command saves an undo state or asks for input, so that without marks nothing has
// begun yet. infoBox chooses between the message box and the numbered error.
bool ToolsNeedMark(bool infoBox) {
    if (!TextTools.marks.empty()) return true;
    if (infoBox) ShowInfo(ToolsText(kMsgToolsNoMark));
    else ShowErrorNumber(u16(kMsgToolsNoMark));
    return false;
}

// The text workspace's view commands write its live line back first: it
// must hold what the tools (or an undo) left in the store, not the line as
// it was when the tools began.
void ToolsViewCommand(TCommandCode code) {
    // Read into a local line first: a short read, as for a line that is not in the store, must not
    // spoil the live line.
    TTextLine stored{};
    if (CurrentTextLineNo >= 1 && ReadStoredTextLine(kTextStoreName, CurrentTextLineNo, stored) >= kTextLineSize)
        CurrentTextLine = stored;
    TextViewCommand(code);
}

void ToolsRedraw() {
    ToolsViewCommand(1102);
    // The marks lie on top of the picture, so they are drawn after the redraw.
    DrawTextMarks();
}

// Drawn in XOR, so a second call with the same corners takes the band away again. The corners may
// come in any order. The pen mode is set back at the end, because later drawing would otherwise be
// XORed too.
void ToolsBand(f32 x1, f32 y1, f32 x2, f32 y2) {
    HideMouseCursor();
    SetDrawMode(kRopXor, kToolsRubberColour);
    SetLineStyle(0, 0xFFFF, 1);
    ViewDrawBox(MakeBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    CopyPenMode();
}

// The caption of the menu entry of a code up to its ":".
std::string ToolsEntryCaption(TCommandCode code) {
    for (const TMenuListEntry& e : MenuListEntries) {
        if (e.code != code) continue;
        std::string s = e.caption.Str();
        const std::size_t colon = s.find(':');
        if (colon != std::string::npos) s.resize(colon);
        return s;
    }
    return std::string();
}

// Used as a divisor to turn pixels into drawing units, hence the 1 for a scale that is not
// positive.
f32 ToolsScale() { return ViewScaleX > 0 ? ViewScaleX : 1.0f; }

// A value of the template edited in a stepper; true when it changed.
bool ToolsStep(TCommandCode code, f32& value, f32 lo, f32 hi, f32 step) {
    const f32 before = value;
    u8 result = 0;
    std::string caption = ToolsEntryCaption(code);
    StepperDialog(caption, 10, value, lo, hi, step, result);
    // Result 3 is the abort. The comparison below is with the starting value, so stepping away and
    // back again counts as no change.
    if (result == 3) value = before;
    value = std::clamp(value, lo, hi);
    return value != before;
}

// The step grows with the size of the value, whatever its sign. With limit 10, a height of 12
// steps by 0.5 and one of 8 by 0.1; exactly 10 still takes the small step.
f32 StepAbove(f32 v, f32 limit, f32 big, f32 small) { return std::fabs(v) > limit ? big : small; }

}  // namespace

// Both values are edited as copies and handed back together, so an abort in the second stepper
// also drops a height changed in the first.
bool LineGapDialog(f32& height, f32& lineGap) {
    f32 h = height, g = lineGap;
    u8 result = 0;
    StepperDialog(ToolsEntryCaption(1322), 10, h, 0.1f, 9999.999f, StepAbove(h, 10, 0.5f, 0.1f), result);
    if (result == 3) return false;
    StepperDialog(ToolsEntryCaption(1332), 10, g, -9999.999f, 9999.999f, 0.1f, result);
    if (result == 3) return false;
    height = std::clamp(h, 0.1f, 9999.999f);
    lineGap = std::clamp(g, -9999.999f, 9999.999f);
    return true;
}

// Waits for a button, then draws a band while button code 2 is held. Its size on release decides
// between marking the lines in a box and marking the nearest line.
void SelectTextLinesByMouse() {
    do {
        if (!ActiveBackend()) return;
        TrackViewCursor();
    } while (ButtonCode == 0);
    if (ButtonCode != 2) return;
    // Without Shift the new marks replace the old ones, with Shift they are added to them.
    if (IsShiftUp()) UnmarkAllTextLines();
    const f32 x1 = CursorRec.x, y1 = CursorRec.y;
    f32 x2 = x1, y2 = y1;
    // From here to the end exactly one band is on the screen: each move erases the old one before
    // drawing the new one, and the call after the loop erases the last. An extra or a missing call
    // would leave a band standing.
    ToolsBand(x1, y1, x2, y2);
    Delay(20);
    for (;;) {
        if (!ActiveBackend()) break;
        TrackViewCursor();
        if (CursorRec.x != x2 || CursorRec.y != y2) {
            ToolsBand(x1, y1, x2, y2);
            x2 = CursorRec.x;
            y2 = CursorRec.y;
            ToolsBand(x1, y1, x2, y2);
        }
        // Tested after the band has followed the cursor, so x2 and y2 hold the point of release.
        if (ButtonCode != 2) break;
    }
    ToolsBand(x1, y1, x2, y2);
    if (RubberBandIsBox(x2 - x1, y2 - y1, ToolsScale())) {
        MarkTextLinesInBox(MakeBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    } else {
        // The reach is fixed in pixels, so it shrinks in drawing units as the view is enlarged: at
        // scale 2 it is half the pixel number.
        MarkNearestTextLine(x1, y1, kTextToolsPickPixels / ToolsScale());
    }
}

// Unmarks or marks all lines by a menu 32 pixels above the cursor; a result other than 1 or 2
// leaves the marks alone.
void MarkMenu() {
    TMenuList list;
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = ToolsText(kMsgToolsMarkMenu).substr(0, 49);
    list.Captions[0] = ToolsText(kMsgToolsUnmarkAll);
    list.Keywords[0] = "EntMarkAlle";
    list.Captions[1] = ToolsText(kMsgToolsMarkAll);
    list.Keywords[1] = "SUCHALLE";
    list.Result = 1;
    RunMenuList(list);
    if (list.Result == 1) UnmarkAllTextLines();
    else if (list.Result == 2) MarkAllTextLines();
}

// Mode 1 moves along x only, mode 2 along y only. Mode 0 follows the larger part of the shift, or
// both parts with Shift held.
void MoveMarkedTextLines(u8 mode) {
    if (!ToolsNeedMark(false)) return;
    SaveUndoState(kUndoTextStore);
    // The start: the marked line nearest to the cursor.
    TrackViewCursor();
    f32 sx = 0, sy = 0;
    // -1 stands for no line found yet. It is still there after the loop when none of the marked
    // lines has a valid frame, and the command then ends.
    f64 best = -1;
    for (i16 n : TextTools.marks) {
        // Marks are line numbers from 1, the table counts from 0.
        const TTextFrameEntry& e = TextTools.table[std::size_t(n - 1)];
        if (!e.valid) continue;
        const f64 d = std::hypot(f64(e.refX) - CursorRec.x, f64(e.refY) - CursorRec.y);
        if (best < 0 || d < best) {
            best = d;
            sx = e.refX;
            sy = e.refY;
        }
    }
    if (best < 0) return;
    TPointInput target{};
    InputPoint(ToolsText(kMsgToolsMovePrompt), target);
    ClearPromptArea();
    if (target.kind != 10) return;  // right click or Esc: nothing changes
    // The shift runs from the reference point of the nearest marked line to the given point, so
    // that line lands on the point and the others keep their places relative to it.
    f32 dx = target.x - sx, dy = target.y - sy;
    // Shift is read after the point has been given, so it has to be held at that moment. Without
    // it a shift of 30, 4 becomes 30, 0; with equal parts, as 5, 5, the y part is kept.
    const bool limitToAxis = mode == 0 && !IsShiftUp();
    if (mode == 1 || (limitToAxis && std::fabs(dx) > std::fabs(dy))) dy = 0;
    else if (mode == 2 || limitToAxis) dx = 0;
    MoveMarkedEntries(dx, dy);
    // The shifted positions have to be in the store before the redraw, which takes the live line
    // from there.
    StoreMarkedPositions();
    ToolsRedraw();
}

// Gives all marked lines the same x (xAxis) or y, taken from one clicked point; the other
// coordinate of that point is not used.
void AlignMarkedTextLines(bool xAxis) {
    if (!ToolsNeedMark(false)) return;
    TPointInput p{};
    InputPoint(ToolsText(xAxis ? kMsgToolsAlignX : kMsgToolsAlignY), p);
    ClearPromptArea();
    if (p.kind != 10) return;
    SetMarkedCoordinate(xAxis, xAxis ? p.x : p.y);
    ToolsRedraw();
}

// Edits one attribute on a template and applies it to the marked lines. The template is the first
// marked line, so the dialogs start from its values. The flags name the fields that were set, and
// the other fields of the template are not meant for the marked lines.
void ChangeMarkedTextLines(TCommandCode code) {
    if (TextTools.marks.empty()) return;
    SaveUndoState(kUndoTextStore);
    TTextLine tpl;
    if (ReadStoredTextLine(kTextStoreName, TextTools.marks.front(), tpl) < kTextLineSize) return;
    // Only code 1323 changes the factor. It sets no flag, so 1 is what tells the template call
    // that there is nothing to scale.
    f32 factor = 1.0f;
    u16 flags = 0;
    f32 v = 0;
    switch (code) {
    case 1320: {
        std::string font = TextLineFontName(tpl);
        const std::string before = font;
        ChooseFont(font, "ABC");
        // An empty name or the same font sets no flag.
        if (!font.empty() && font != before) {
            tpl.font = font.substr(0, 12);
            flags |= kTplFont;
        }
        break;
    }
    case 1321: {
        u8 c = u8(tpl.caseMode);
        // Edited as u8 for the dialog and compared as char, so confirming the present setting
        // changes nothing.
        if (BoolButtEin(2, ToolsText(kMsgToolsCase), c) && char(c) != tpl.caseMode) {
            tpl.caseMode = char(c);
            flags |= kTplCase;
        }
        break;
    }
    case 1322:
        v = tpl.height;
        if (ToolsStep(code, v, 0.1f, 9999.999f, StepAbove(v, 10, 0.5f, 0.1f))) {
            tpl.height = v;
            flags |= kTplHeight;
        }
        break;
    case 1323:
        ToolsStep(code, factor, 0.001f, 1000.0f, 0.05f);
        break;
    case 1324:
        // The mode is flagged ahead of the stepper, so the choice of this entry alone passes on
        // 'V', even if the factor stays the same. Code 1325 does likewise with 'B'.
        tpl.widthMode = 'V';
        flags |= kTplWidthMode;
        v = tpl.widthFactor;
        if (ToolsStep(code, v, -100.0f, 100.0f, StepAbove(v, 2, 0.1f, 0.05f))) {
            tpl.widthFactor = v;
            flags |= kTplWidthFactor;
        }
        break;
    case 1325:
        tpl.widthMode = 'B';
        flags |= kTplWidthMode;
        v = tpl.lineWidth;
        // Three step sizes: a width of 150 steps by 5, one of 40 by 1 and one of 8 by 0.2.
        if (ToolsStep(code, v, -9999.999f, 9999.999f, std::fabs(v) > 100 ? 5.0f : std::fabs(v) > 10 ? 1.0f : 0.2f)) {
            tpl.lineWidth = v;
            flags |= kTplLineWidth;
        }
        break;
    case 1326:
        v = tpl.slant;
        if (ToolsStep(code, v, -50.0f, 50.0f, 1.0f)) {
            tpl.slant = v;
            flags |= kTplSlant;
        }
        break;
    case 1327:
        v = tpl.spacing;
        if (ToolsStep(code, v, -100.0f, 100.0f, StepAbove(v, 5, 0.1f, 0.05f))) {
            tpl.spacing = v;
            flags |= kTplSpacing;
        }
        break;
    case 1328: {
        const u8 before = tpl.alignment;
        u8 a = before;
        ChooseAlignmentAtCursor(ToolsText(kMsgToolsAlignment), a);
        if (a != before) {
            tpl.alignment = a;
            flags |= kTplAlignment;
        }
        break;
    }
    case 1329:
        v = tpl.radius;
        if (ToolsStep(code, v, -9999.999f, 9999.999f, StepAbove(v, 50, 1.0f, 0.5f))) {
            tpl.radius = v;
            flags |= kTplRadius;
        }
        break;
    case 1330:
        v = tpl.angle;
        if (ToolsStep(code, v, -359.999f, 359.999f, 1.0f)) {
            tpl.angle = v;
            flags |= kTplAngle;
        }
        break;
    case 1331: {
        u8 d = u8(tpl.direction);
        if (BoolButtEin(1, ToolsText(kMsgToolsDirection), d) && char(d) != tpl.direction) {
            tpl.direction = char(d);
            flags |= kTplDirection;
        }
        break;
    }
    case 1332: {
        f32 h = tpl.height, g = tpl.lineGap;
        if (LineGapDialog(h, g) && (h != tpl.height || g != tpl.lineGap)) {
            tpl.height = h;
            tpl.lineGap = g;
            // Both fields are flagged even if only one was changed, so the marked lines get the
            // template's height together with its gap.
            flags |= kTplHeight | kTplLineGap;
        }
        break;
    }
    default: return;
    }
    // Redraws only when the call reports success.
    if (ApplyTextTemplate(tpl, flags, factor)) ToolsRedraw();
}

// Shows the menu again after each choice until OK or an abort. targetLayer -1 means that each text
// goes to its own layer. After an abort the two outputs may already be changed, so they count only
// when true is returned.
bool ConvertOptionsMenu(bool& deleteTexts, int& targetLayer) {
    deleteTexts = false;
    targetLayer = -1;
    // Keeps the last picked layer for the caption, also when the choice has gone back to the
    // texts' own layers.
    i16 remembered = i16(CurrentLayer);
    for (;;) {
        TMenuList list;
        InitMenuList(list);
        list.X = CursorPosX;
        list.Y = i16(CursorPosY - 32);
        list.Title = ToolsText(kMsgConvertTitle).substr(0, 49);
        list.Captions[0] = ToolsText(kMsgConvertKeep);
        list.Keywords[0] = "TextZeile";
        list.Captions[1] = ToolsText(kMsgConvertDelete);
        list.Keywords[1] = "LOESCHEN";
        list.Captions[2] = ToolsText(kMsgConvertOwnLayer);
        list.Keywords[2] = "TextLayer";
        list.Captions[3] = (ToolsText(kMsgConvertTarget) + " " + std::to_string(remembered)).substr(0, 49);
        list.Keywords[3] = "ZielLayer";
        list.Captions[4] = ToolsText(kMsgConvertOk);
        list.Keywords[4] = "OK";
        // Entries 1 and 2 form one pair of alternatives, 3 and 4 the other; one of each pair is
        // shown as chosen. At the start these are entries 1 and 3.
        list.States[deleteTexts ? 1 : 0] = 2;
        list.States[targetLayer < 0 ? 2 : 3] = 2;
        list.Result = 5;
        RunMenuList(list);
        switch (list.Result) {
        case 1: deleteTexts = false; break;
        case 2: deleteTexts = true; break;
        case 3: targetLayer = -1; break;
        case 4: {
            i16 layer = remembered;
            // An aborted layer choice leaves the former target standing.
            if (PickLayer(layer)) {
                remembered = layer;
                targetLayer = layer;
            }
            break;
        }
        case 5:
            // Duplicates can only matter when the texts stay. Answering no brings the menu back
            // with its settings kept.
            if (deleteTexts || CheckConvertDuplicates(targetLayer)) return true;
            break;
        default: return false;
        }
    }
}

// True means that the conversion may go on, either because nothing would be doubled or because the
// user agreed.
bool CheckConvertDuplicates(int targetLayer) {
    if (!ConvertWouldDuplicate(targetLayer)) return true;
    const std::string q = ToolsText(kMsgConvertDup1) + "\n" + ToolsText(kMsgConvertDup2) + "\n" +
                          ToolsText(kMsgConvertDup3) + "\n" + ToolsText(kMsgConvertDup4);
    return AskQuestion(q);
}

void ConvertMarkedTextsToVectors() {
    if (!ToolsNeedMark(false)) return;
    bool deleteTexts = false;
    int target = -1;
    if (!ConvertOptionsMenu(deleteTexts, target)) return;
    ConvertMarkedLines(target, deleteTexts);
    ToolsRedraw();
}

// Asks for two thresholds and three fonts, repeating the whole round while the thresholds are out
// of order and the user wants to correct them.
void AssignFontsByHeight() {
    if (!ToolsNeedMark(false)) return;
    TFontsByHeight s = LoadFontsByHeight();
    bool cancelled = false;
    for (;;) {
        // The five cells in their order: threshold 1, font 1, threshold 2,
        // font 2, font 3; the rows are captioned by their labels.
        const std::string title = ToolsText(kMsgFontsTitle);
        u8 result = 0;
        // The thresholds are edited as copies and reach s only at the end of a round, while a
        // chosen font goes into s at once.
        f32 t1 = s.threshold1, t2 = s.threshold2;
        StepperDialog(title + " 1", 3, t1, 0.1f, 9999.999f, 0.5f, result);
        if (result == 3) {
            cancelled = true;
            break;
        }
        std::string f1 = s.font1;
        ChooseFont(f1, ToolsText(kMsgFontsRows));
        // An empty name keeps the former font.
        if (!f1.empty()) s.font1 = f1;
        StepperDialog(title + " 2", 3, t2, 0.1f, 9999.999f, 0.5f, result);
        if (result == 3) {
            cancelled = true;
            break;
        }
        std::string f2 = s.font2, f3 = s.font3;
        ChooseFont(f2, ToolsText(kMsgFontsRows));
        if (!f2.empty()) s.font2 = f2;
        ChooseFont(f3, ToolsText(kMsgFontsRows));
        if (!f3.empty()) s.font3 = f3;
        s.threshold1 = t1;
        s.threshold2 = t2;
        // The thresholds must rise and the second must stay below the stepper's top value: 5 and
        // 10 pass, 10 and 10 do not.
        if (s.threshold1 < s.threshold2 && s.threshold2 < 9999.999f) break;
        bool yes = false;
        AskTwoLines(ToolsText(kMsgFontsOrder1), ToolsText(kMsgFontsOrder2), yes);
        if (!yes) {
            cancelled = true;
            break;
        }
    }
    // Stored after a cancel as well, so what s has taken up by then is there the next time; only
    // the applying is skipped.
    StoreFontsByHeight(s);
    if (cancelled) return;
    ApplyFontsByHeight(s);
    ToolsRedraw();
}

int CentreAxisMenu() {
    TMenuList list;
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = ToolsText(kMsgCentreAxis).substr(0, 49);
    list.Captions[0] = "X + Y";
    list.Keywords[0] = "TeModMiZe";
    list.Captions[1] = "X";
    list.Keywords[1] = "TeModZe";
    list.Captions[2] = "Y";
    list.Keywords[2] = "TeModMi";
    list.Result = 1;
    RunMenuList(list);
    // Turns the menu's result into 0 for both axes, 1 for x, 2 for y and -1 for an abort.
    return list.Result >= 1 && list.Result <= 3 ? list.Result - 1 : -1;
}

// Without marks, a line near a clicked point is marked for this one command and unmarked at the
// end.
void CentreMarkedTextsOnObject() {
    bool temporary = false;
    if (TextTools.marks.empty()) {
        TPointInput p{};
        InputPoint(ToolsText(kMsgCentrePoint), p);
        ClearPromptArea();
        if (p.kind == 10) temporary = MarkNearestTextLine(p.x, p.y, kTextToolsPickPixels / ToolsScale()) != 0;
    }
    if (TextTools.marks.empty()) return;
    SaveUndoState(kUndoTextStore);
    TExtent2D object{};
    if (PickContourExtent(object)) {
        // The middle of the object's extent: from 10 to 50 it is 30.
        const f32 cx = (object.min.x + object.max.x) / 2, cy = (object.min.y + object.max.y) / 2;
        SetDrawMode(kRopXor, kToolsRubberColour);
        DrawPointMark(2, cx, cy);
        CopyPenMode();
        f32 dx = 0, dy = 0;
        if (MarkedTextsCentreOffset(cx, cy, dx, dy)) {
            // -2 means that the menu was not needed. It must differ from -1, the abort, which
            // cancels the shift below.
            int axis = -2;
            // For a line picked just now the clearly larger part of the shift is dropped, so a
            // line beside the object stays beside it. With 30, 10 the test is 30 >= 15 and only
            // the 10 in y remains. With 12, 10 neither part is 1.5 times the other, and the menu
            // asks.
            if (temporary && std::fabs(dx) >= 1.5f * std::fabs(dy)) dx = 0;
            else if (temporary && std::fabs(dy) >= 1.5f * std::fabs(dx)) dy = 0;
            else axis = CentreAxisMenu();
            if (axis == -1) dx = dy = 0;
            else if (axis == 1) dy = 0;
            else if (axis == 2) dx = 0;
            if (dx != 0 || dy != 0) CentreMarkedLines(cx, cy, dx, dy);
        }
    }
    SelectionPresent = 0;
    if (temporary) UnmarkAllTextLines();
    // Also runs when nothing was moved, since the centre mark drawn above has to go.
    ToolsRedraw();
}

void MoveMarkedTextsToCurrentLayer() {
    // The layer is chosen first, and the marked lines then go to whatever layer is current. The
    // choice stays in force afterwards.
    ChangeCurrentLayer(false);
    if (MoveMarkedToLayer(u16(CurrentLayer)) > 0) ToolsRedraw();
}

// Carries out CurrentCommand. Codes it does not know, among them the 0 of the first pass, do
// nothing.
void TextToolsCommand() {
    const TCommandCode code = CurrentCommand;
    switch (code) {
    case 40: ShowContourDirections(CurrentLayerFile(), false); break;
    case 41: SelectTextLinesByMouse(); break;
    case 45: MarkMenu(); break;
    case 632:
    case 636:
        // A restore replaces the store, so the live line and picture are renewed first and the
        // frames are then loaded again; otherwise the table would still describe the lines from
        // before.
        if (RestoreUndoState(code == 632 ? 0 : 1)) {
            ToolsViewCommand(1102);
            LoadTextFrames();
        }
        break;
    case 944: ToolTableCommand(CurrentLayer, 2); break;
    case 1092: ColourSettingsMenu(); DrawTextMarks(); break;
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
        ToolsViewCommand(code);
        DrawTextMarks();
        break;
    case 1306: DrawMillingTracks(); break;
    case 1353: MarkAllTextLines(); break;
    case 1354: UnmarkAllTextLines(); break;
    case 1355: CentreMarkedTextsOnObject(); break;
    case 1356:
        if (ToolsNeedMark(true)) {
            DeleteMarkedTextLines();
            ToolsRedraw();
        }
        break;
    case 1357:
        if (ToolsNeedMark(true)) {
            MirrorMarkedTextLines();
            ToolsRedraw();
        }
        break;
    case 1358: MoveMarkedTextLines(0); break;
    case 1359: MoveMarkedTextLines(1); break;
    case 1360: MoveMarkedTextLines(2); break;
    case 1367: ConvertMarkedTextsToVectors(); break;
    case 1368: AlignMarkedTextLines(true); break;
    case 1369: AlignMarkedTextLines(false); break;
    case 1370: AssignFontsByHeight(); break;
    case 1698: HelpLineCommand(0); break;
    case 7926: MoveMarkedTextsToCurrentLayer(); break;
    default:
        if (code >= 1320 && code <= 1332) ChangeMarkedTextLines(code);
        break;
    }
}

// Runs the command loop of the text tools and leaves the way out in CurrentCommand: 9998 leads
// back to the text workspace, and 9900 is left for the caller to act on.
void TextToolsWorkspace(int lineNumber) {
    ToolBarKind = 6;
    RestoreToolBar();
    SetMenuGroups(2);
    SelectMenuWithPicture(kTextToolsMenuSet, kTextWorkspacePicture);
    LoadTextFrames();
    if (lineNumber != 0) MarkTextLine(lineNumber);
    if (!TextTools.noText) {
        CurrentCommand = 0;
        for (;;) {
            TextToolsCommand();
            // A command may itself ask to leave, so the codes are tested here as well as after
            // reading.
            if (CurrentCommand == 9900 || CurrentCommand == 9998) break;
            RequestSelectCommand();
            ReportCamError();
            // Cleared after the report, so the same error is not reported again on the next pass.
            CamError = 0;
            // Keeps the click that ended one command from being read as the start of the next.
            WaitMouseRelease();
            ReadCommand();
            if (CurrentCommand == 9900 || CurrentCommand == 9998) break;
        }
    } else {
        // Without any text line the loop is skipped and the way back to the text workspace is
        // taken.
        CurrentCommand = 9998;
    }
    CompactIfDeleted();
    // Copied because the frames are freed before the message is shown.
    const bool noText = TextTools.noText;
    FreeTextFrames();
    if (noText) ShowErrorNumber(u16(kMsgToolsNoLines));
    ToolBarKind = CurrentCommand == 9900 ? 0 : 5;
    RestoreToolBar();
    SetMenuGroups(2);
}

void EnterTextTools() {
    EraseTextMarks();
    // The live line has to be in the store before the undo state is saved and the frames are
    // loaded, or both would lack the latest edits.
    WriteCurrentTextLine();
    SaveUndoState(kUndoTextStore);
    TextToolsWorkspace(CurrentTextLineNo);
    // The store may have been compacted or changed: the text workspace
    // takes its line again.
    LoadTextBlockHeader();
    if (CurrentTextLineNo < 1 || CurrentTextLineNo > std::max<int>(1, TextBlockHeader.lineCount)) CurrentTextLineNo = 1;
    LoadOrCreateTextLine(CurrentTextLineNo);
    // Only the way back to the text workspace restores its menu and view; any other code stays in
    // CurrentCommand.
    if (CurrentCommand == 9998) {
        CurrentCommand = 0;
        SelectMenuWithPicture(kTextMenuSet, kTextWorkspacePicture);
        TextViewCommand(1102);
        RedrawTextMarks();
    }
}

}  // namespace quor
