/*
 * Runs the full-screen editor for a table of tools: a five-row list, the fields of the selected
 * tool, a profile picture and a row of buttons. RunToolDialog fills one ToolDialogState and loops:
 * Refresh repaints what changed, EditField edits the current field in place, and the code it
 * returns, or the mouse button then held, decides the next field, tool or menu. Edits go straight
 * into the caller's table, so accepting or cancelling only settles the returned index and result.
 * EditToolTable works on a copy read from the parameter store and writes it back only on
 * acceptance. ChooseToolFrom runs the same dialog on a table the caller holds.
 */
#include "toolpath/ToolDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/Backend.h"
#include "shell/ShellServices.h"
#include "toolpath/ToolFields.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTypeWindow.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"
#include "ui/TextInputBox.h"

namespace quor {

namespace {

constexpr i16 kMsgToolTitle = 540, kMsgToolNo = 541, kMsgDepthOff = 798, kMsgDepthOn = 799, kMsgRange = 8002,
              kMsgDialogAttention = 8001, kMsgDepthWarn1 = 2887, kMsgDepthWarn2 = 2888, kMsgDiameters = 4170,
              kMsgRadii = 4171, kMsgWholeTool = 3635, kMsgFieldOf = 3633, kMsgOfTool = 3634, kMsgToolCopy = 3636,
              kMsgPaste = 3637, kMsgToAll = 3638, kMsgToRange = 3639, kMsgRangeCancelled = 3640,
              kMsgToolTypeButton = 31050;

constexpr i16 kDialogBlack = 274, kDialogWhite = 261, kToolGreyText = 7;
// Columns count text cells 8 pixels wide and rows are 16 pixels high, so value column 40 starts at
// pixel 320; the button and profile limits are pixels already.
constexpr i32 kToolDialogWidth = 640, kValueColumn = 40, kLabelColumn = 6, kSwitchColumn = 52, kListColumn = 1;
constexpr i32 kButtonLeft = 432, kButtonRight = 472, kToolButtonHeight = 24;
constexpr i32 kToolProfileLeft = 487, kToolProfileTop = 144, kProfileRight = 635, kToolProfileBottom = 378;

// Result codes shared by the field editors, Click and the main loop. Only cancel and accept end
// the loop; 0 means nothing is left to do. EditSwitch also passes codes from ReadKeyCode through
// unchanged, so the numbers must agree with that routine.
enum : u8 { kCodeEnter = 2, kCodeCancel = 3, kCodeUp = 4, kCodeDown = 5, kCodePgDn = 6, kCodePgUp = 7,
            kCodeAccept = 8, kCodeF2 = 9 };

// Areas of the left click.
enum TToolArea : int { kToolAreaOk = 0, kToolAreaCancel = 1, kAreaRow0 = 2, kAreaLineUp = 7, kAreaLineDown = 8,
                  // Areas 9 to 23 carry the number of the field they select, which lets Layout
                  // index by field and Click assign the area to the field directly. The page
                  // buttons begin at 24, so a further clickable field would collide with them.
                  kAreaField0 = 9, kAreaPageUp = 24, kAreaPageDown = 25, kAreaType = 26, kAreaHelp = 27,
                  kAreaOpen = 28, kAreaSaveAs = 29, kAreaUnits = 30, kAreas = 31, kAreaNone = -1 };

// Message number of a field's label. Fields 10, 11 and 13 have a second wording for diameters. In
// mode 1 the odd fields from 21 on count up from 800, so 23 gives 801 and 25 gives 802, while the
// even ones give 0.
i16 FieldLabel(int field, u8 mode, bool diameters) {
    switch (field) {
    case 9: return 542;
    case 10: return diameters ? 4172 : 543;
    case 11: return diameters ? 4173 : 544;
    case 13: return diameters ? 4174 : 546;
    default: break;
    }
    // Consecutive labels: field 12 gives 545 and field 20 gives 553.
    if (field >= 12 && field <= 20) return i16(545 + field - 12 + (field >= 14 ? 0 : 0));
    if (mode == 1) return field % 2 == 1 ? i16(800 + (field - 21) / 2) : 0;
    if (field == 21) return 1286;
    if (field == 22) return mode == 3 ? 3529 : 1287;
    if (field == 23) return 1288;
    return 0;
}

// The name a copy/insert menu gives a field.
i16 FieldName(int field, u8 mode) {
    // Indexed by field minus 9, so the order must follow the field numbers and not the message
    // numbers; field 21 takes the last entry. Field 22 depends on the mode and is handled below.
    static constexpr i16 kNames[] = {542, 2901, 2902, 2904, 2903, 2906, 2905, 2907, 2908, 2909, 2910, 1608, 3630};
    if (field >= 9 && field <= 21) return kNames[field - 9];
    if (field == 22) return mode == 3 ? 2854 : 3631;
    if (field == 23) return 3632;
    return 0;
}

// The empty name for even fields in mode 1 goes with DrawDetails, which draws neither icon nor
// label for a depth switch.
const char* FieldIcon(int field, u8 mode) {
    static constexpr const char* kIcons[] = {"WerkzNam", "WERKZSNR", "WerkzFrS", "WerkzFWi", "WerkzFrK",
                                             "WerkzFEt", "WerkzOff", "WerkzVXY", "WerkzEVZ", "WerkzSpd",
                                             "WerkzStZ", "WerkzWSt"};
    if (field >= 9 && field <= 20) return kIcons[field - 9];
    if (mode == 1) return field % 2 == 1 ? "WerkzSMX" : "";
    if (field == 21) return "WerkzSMX";
    if (field == 22) return mode == 3 ? "SpanEintWi" : "WerkzSbh";
    return "WerkzSof";
}


// Everything the dialog keeps while it is open. The table is borrowed from the caller and must
// outlive this object; the tool copies in drawn and clipboard are its own.
struct ToolDialogState {
    std::string title;
    TToolTable* table = nullptr;
    TToolListPos pos;
    u8 mode = 0;
    bool stored = false;
    bool diameters = false;
    int field = kFirstToolField;
    int lastField = 20;
    // Index the list and details were last painted for; -1 matches no tool and so forces Refresh
    // to paint both.
    int shownIndex = -1;
    TToolRecord drawn{};  // the tool as the profile shows it
    bool profileShown = false;
    // Holds a whole tool even when a single field was copied; clipField remembers which part to
    // paste. A version of 0 marks the clipboard as empty.
    TToolRecord clipboard{};
    int clipField = 0;
    TScreenWindow win;
    TButtonRec ok{}, cancel{}, saveAs{}, open{}, help{};
    TButtonRec areas[kAreas]{};

    // The reference belongs to the current index, so fetch it again after a move. pos.index must
    // lie within the table; RunToolDialog and SetIndex clamp it.
    TToolRecord& Tool() { return table->slots[std::size_t(pos.index)]; }

    std::string Caption() const {
        return title + "  (" + std::to_string(pos.highest) + ")   [" +
               MessageText(diameters ? kMsgDiameters : kMsgRadii, -kMessageTextLength) + "]";
    }

    // Rebuilds the click rectangles. It copies the title-bar buttons, so these must be placed
    // first, as DrawFrame does.
    void Layout() {
        areas[kToolAreaOk] = ok;
        areas[kToolAreaCancel] = cancel;
        for (int k = 0; k < 5; ++k) areas[kAreaRow0 + k] = ButtonRec(1, 8, 16 * (3 + k), kToolDialogWidth - 8, 16 * (4 + k) - 1);
        // Buttons stand 24 pixels apart with a small gap below each: k = 1 spans 216 to 238.
        auto column = [](int k) { return ButtonRec(1, kButtonLeft, 192 + kToolButtonHeight * k, kButtonRight,
                                                   192 + kToolButtonHeight * (k + 1) - 2); };
        areas[kAreaPageUp] = column(0);
        areas[kAreaLineUp] = column(1);
        areas[kAreaLineDown] = column(2);
        areas[kAreaPageDown] = column(3);
        areas[kAreaType] = column(4);
        for (int f = 9; f <= 23; ++f) {
            const int row = ToolFieldRow(f, mode);
            // Fields above 20 take clicks only in modes 2 and 3; elsewhere they are reached by
            // stepping through the fields with the keys. Other fields without a row, or past the
            // last one, get an empty rectangle, which clears any earlier one.
            const bool clickable = f <= 20 || mode == 2 || mode == 3;
            areas[f] = row != 0 && clickable && f <= lastField
                           ? ButtonRec(1, 8, 16 * row, kButtonLeft - 8, 16 * row + 15)
                           : TButtonRec{};
        }
        areas[kAreaHelp] = help;
        areas[kAreaOpen] = open;
        areas[kAreaSaveAs] = saveAs;
        areas[kAreaUnits] = ButtonRec(1, 392, 352, 483, 376);
    }

    // Gives the lowest-numbered area that contains the point. The width test skips entries left
    // empty by Layout.
    int AreaAt(i32 x, i32 y) const {
        for (int a = 0; a < kAreas; ++a)
            if (areas[a].visible && areas[a].right > areas[a].left && PointInRect(areas[a], x, y)) return a;
        return kAreaNone;
    }

    void DrawCaption(bool warn) {
        std::string caption = Caption();
        if (warn)
            caption = MessageText(kMsgDialogAttention, -kMessageTextLength) + " " +
                      MessageText(kMsgDepthWarn1, -kMessageTextLength) + MessageText(kMsgDepthWarn2, -kMessageTextLength);
        // The bar stops 120 pixels short of the right edge, because the leftmost title button
        // starts at 114.
        DrawCaptionBar(win.left, win.top, win.right - 120, caption, warn ? 3 : 1, win.top + 25);
    }

    void DrawFrame() {
        DrawStyledButton(win.left, win.top, win.right, 3, "", win.bottom);
        DrawCaption(false);
        PlaceCancelButton(win.right - 26, win.top + 4, cancel);
        PlaceOkButton(win.right - 48, win.top + 4, ok);
        // Cleared first, so that a dialog on an unstored table passes empty rectangles to Layout
        // and these three buttons cannot be clicked.
        saveAs = open = help = TButtonRec{};
        if (stored) {
            saveAs.visible = open.visible = help.visible = 1;
            PlaceIconButton(saveAs, win.right - 70, win.top + 4, "SpeichUnter");
            PlaceIconButton(open, win.right - 92, win.top + 4, "OEFFNEN");
            PlaceIconButton(help, win.right - 114, win.top + 4, "KHilfe");
        }
        // Column headings over the list rows, aligned with their values.
        CellText(kListColumn, 2, ToolListHeading(), kDialogWhite, kDialogBlack, false);
        const char* names[4][2] = {{"-", "DPfeilAuf"}, {"-", "PfeilAuf"}, {"+", "PfeilAb"}, {"+", "DPfeilAb"}};
        Layout();
        const int order[4] = {kAreaPageUp, kAreaLineUp, kAreaLineDown, kAreaPageDown};
        for (int k = 0; k < 4; ++k) DrawButton(names[k][0], names[k][1], areas[order[k]], 0, kDialogBlack, 0);
        // The type button says what it opens: its word alone (the button has
        // no room for an icon beside it).
        DrawButton(MessageText(kMsgToolTypeButton, -kMessageTextLength), "", areas[kAreaType], 0, kDialogBlack, 0);
        DrawButton(MessageText(diameters ? kMsgDiameters : kMsgRadii, -kMessageTextLength), "", areas[kAreaUnits], 0,
                   kDialogBlack, 0);
        if (mode == 2) DrawMakerLogo(kToolProfileLeft, 382, kProfileRight, win.bottom - 4, 1.4);
    }

    void DrawList() {
        for (int k = 0; k < 5; ++k) {
            const int i = pos.top + k;
            const i32 row = 3 + k;
            if (i > pos.highest || i >= kToolSlots) {
                // Blanks overwrite whatever a longer list showed in this row.
                CellText(kListColumn, row, std::string(78, ' '), kDialogWhite, kDialogBlack, false);
                continue;
            }
            const TToolRecord& t = table->slots[std::size_t(i)];
            CellText(kListColumn, row, ToolListRow(i, t), kDialogWhite, kDialogBlack, i == pos.index);
            // The colour patch goes on after the row text, which is drawn over the same cells and
            // would cover it.
            GdiFillRect(40, 16 * row + 2, 72, 16 * row + 13, ColorCodeToRgb(t.colour));
        }
    }

    std::string ValueText(int f) {
        const TToolRecord& t = Tool();
        if (f == 9) return PadRightText(t.Nam.View().substr(0, 20), 20);
        // Fields 22, 24 and so on map to bits 0, 1 and up of depthFlags: field 24 tests bit 1.
        if (IsDepthSwitchField(f, mode))
            return MessageText((t.depthFlags >> ((f - 22) / 2) & 1) ? kMsgDepthOn : kMsgDepthOff, -kMessageTextLength);
        const TFieldLimits l = ToolFieldLimits(t, f, mode, diameters);
        const f32 v = ToolFieldValue(t, f, mode, diameters);
        return l.whole ? LongToText(Round(v), 8) : FormatReal(8, 3, v);
    }

    // Pads only and never cuts, so ValueText trims the name to 20 characters first. The fixed
    // width makes a short name wipe out a longer one drawn before it.
    static std::string PadRightText(std::string_view s, std::size_t n) {
        std::string r(s);
        if (r.size() < n) r.append(n - r.size(), ' ');
        return r;
    }

    void DrawValue(int f, bool inverted = false) {
        const int row = ToolFieldRow(f, mode);
        const int column = IsDepthSwitchField(f, mode) ? kSwitchColumn : kValueColumn;
        CellText(column, row, ValueText(f), kDialogWhite, kDialogBlack, inverted);
    }

    // Paints the tool number, colour and all field rows of the current tool. Each label's
    // background is cleared up to just before the value column, and DrawValue then paints the
    // value itself.
    void DrawDetails() {
        const TToolRecord& t = Tool();
        const i32 r9 = 16 * 9;
        GdiFillRect(8, r9, kButtonLeft - 4, r9 + 15, FaceColor);
        SetTextJustify(0, 2);
        SetBkOpaque(false);
        SetDrawColor(kDialogBlack);
        DrawNamedBitmap(8, r9, 16, 16, "WerkzFar", kSrcCopy);
        TextOutSmall(8 * kLabelColumn, r9 + 2, MessageText(kMsgToolNo, -kMessageTextLength) + " " +
                                                   std::to_string(pos.index));
        GdiFillRect(8 * kValueColumn, r9 + 2, 8 * kValueColumn + 62, r9 + 13, ColorCodeToRgb(t.colour));
        for (int f = 9; f <= lastField; ++f) {
            const int row = ToolFieldRow(f, mode);
            if (!IsDepthSwitchField(f, mode)) {
                GdiFillRect(8, 16 * row, 8 * kValueColumn - 2, 16 * row + 15, FaceColor);
                DrawNamedBitmap(8, 16 * row, 16, 16, FieldIcon(f, mode), kSrcCopy);
                SetDrawColor(kDialogBlack);
                SetBkOpaque(false);
                TextOutSmall(8 * kLabelColumn, 16 * row + 2, MessageText(FieldLabel(f, mode, diameters), -kMessageTextLength));
            }
            DrawValue(f);
        }
        if ((mode == 0 || mode == 1) && t.shownCount > 0) {
            SetDrawColor(kToolGreyText);
            TextOutSmall(8 * kSwitchColumn, 16 * 21 + 2, std::to_string(Round(t.shownCount)));
        }
        CopyPenMode();
    }

    void DrawPathIcons() {
        const TToolRecord& t = Tool();
        GdiFillRect(440, 320, 483, 337, FaceColor);
        if (t.pathKind != 0) DrawNamedBitmap(464, 320, 16, 16, PathKindIconName(t.pathKind), kSrcCopy);
        if (t.pathOption != 0) DrawNamedBitmap(440, 320, 16, 16, PathOptionIconName(t.pathOption), kSrcCopy);
    }

    // Keeps a copy of the tool just drawn, against which ProfileStale compares later edits.
    void DrawProfile() {
        drawn = Tool();
        profileShown = true;
        DrawToolProfileOfDialog(kToolProfileLeft, kToolProfileTop, kProfileRight, mode, drawn, kToolProfileBottom);
    }

    // Only these six values trigger a new picture. A change to anything else in the record needs
    // profileShown reset, as Click does after a type choice or a library load.
    bool ProfileStale() const {
        const TToolRecord& t = table->slots[std::size_t(pos.index)];
        return !profileShown || t.SnR != drawn.SnR || t.FrS != drawn.FrS || t.FWi != drawn.FWi || t.FrK != drawn.FrK ||
               t.FEt != drawn.FEt || t.Smx != drawn.Smx;
    }

    // Full repaint. The frame comes first because it fills the window and sets up the click areas;
    // the request flag is cleared last, once everything is on screen.
    void DrawAll() {
        HideMouseCursor();
        DrawFrame();
        DrawList();
        DrawDetails();
        DrawProfile();
        DrawPathIcons();
        shownIndex = pos.index;
        RedrawRequest = 0;
    }

    // Cheap repaint before each field edit: list and details only after a change of tool, the
    // profile only when stale, the path icons every time.
    void Refresh() {
        if (shownIndex != pos.index) {
            DrawList();
            DrawDetails();
            shownIndex = pos.index;
        }
        if (ProfileStale()) DrawProfile();
        DrawPathIcons();
    }

    // Follows each step to another tool; ok is the step's result, and false beeps. The caption is
    // redrawn even without a warning, so one raised by the previous tool disappears.
    void Moved(bool ok) {
        if (!ok) BeepBySetting();
        const bool warn = ToolDepthWarning(Tool());
        DrawCaption(warn);
        if (warn) ErrorSound();
    }

    // On/off field of a chip depth.
    u8 EditSwitch(int f) {
        const int bit = (f - 22) / 2;
        TToolRecord& t = Tool();
        // Without this wait, the click that selected the field would still be down and end the
        // editing at once.
        WaitMouseRelease();
        for (;;) {
            DrawValue(f, true);
            i16 x = 0, y = 0;
            ReadMouse(x, y);
            // A click leaves as Enter, but the main loop looks at the mouse first. Only a click
            // outside every area really acts as Enter and steps on.
            if (ButtonCode == 2) return kCodeEnter;
            if (ButtonCode == 4) return kCodeCancel;
            // Cancel here does not close the dialog: the main loop tests RedrawRequest before the
            // code, repaints and resets the code to 0.
            if (RedrawRequest) return kCodeCancel;
            if (!ActiveBackend()) return kCodeCancel;
            if (KeyBuffer.count == 0) continue;
            const u8 k = UpperKey(ReadKey());
            TFieldResult r = 0;
            switch (k) {
            // C sets the bit and S clears it, directly in the tool, so leaving with Escape does
            // not restore the former state.
            case 'C': t.depthFlags = u8(t.depthFlags | (1u << bit)); break;
            case 'S': t.depthFlags = u8(t.depthFlags & ~(1u << bit)); break;
            case 13: return kCodeEnter;
            case 27: return kCodeCancel;
            // A zero key announces a special key, whose code ReadKeyCode supplies; one it maps to
            // 0 is ignored and the loop goes on.
            case 0:
                ReadKeyCode(r);
                if (r != 0) return r;
                break;
            default: break;
            }
        }
    }

    // Edits one field in place and returns the code that ended the input. Name and numbers are
    // stored unless that code is cancel; the depth switch stores on its own in EditSwitch.
    u8 EditField(int f) {
        TToolRecord& t = Tool();
        const int row = ToolFieldRow(f, mode);
        TFieldResult r = 0;
        if (f == 9) {
            ShortStr text(t.Nam.View().substr(0, 20));
            EditTextField(kValueColumn, i16(row), 20, 0, text, kDialogBlack, kDialogWhite, r);
            if (r != kCodeCancel) t.Nam = text.View().substr(0, 20);
        } else if (IsDepthSwitchField(f, mode)) {
            r = EditSwitch(f);
        } else {
            const TFieldLimits l = ToolFieldLimits(t, f, mode, diameters);
            if (l.whole) {
                i32 v = Round(ToolFieldValue(t, f, mode, diameters));
                InputLongField(v, Round(l.max), Round(l.min), kValueColumn, i16(row), r);
                // The limits are tested again after the input, so an out-of-range entry leaves the
                // stored value alone, and the DrawValue below shows the old one again.
                if (r != kCodeCancel && v >= l.min && v <= l.max) SetToolFieldValue(t, f, mode, diameters, f32(v));
            } else {
                f32 v = ToolFieldValue(t, f, mode, diameters);
                InputRealField(v, kValueColumn, i16(row), l.max, l.min, 3, r);
                if (r != kCodeCancel && v >= l.min && v <= l.max) SetToolFieldValue(t, f, mode, diameters, v);
            }
        }
        DrawValue(f);
        return r;
    }

    // Moves the selection without scrolling: pos.top stays, which suits clicks on rows already
    // visible.
    void SetIndex(int i) { pos.index = std::clamp(i, 0, pos.highest); }

    // The copy/insert menu for the area under the mouse.
    void CopyMenu(i32 x, i32 y) {
        // On a list row the menu handles the whole tool and selects it first; on a field row it
        // handles that field of the current tool. Anywhere else nothing opens.
        const int area = AreaAt(x, y);
        int f = -1;
        if (area >= kAreaRow0 && area < kAreaRow0 + 5) {
            const int i = pos.top + area - kAreaRow0;
            if (i > pos.highest) return;
            SetIndex(i);
            // Repaints now, so the list already marks the chosen tool while the menu is open.
            Refresh();
            f = kFieldWholeTool;
        } else if (area >= kAreaField0 && area <= 23) {
            f = area;
        }
        if (f < 0) return;
        TMenuList m = ToolCopyMenuList(x, y, f, mode, pos.index, clipboard.version == 0);
        RunMenuList(m);
        switch (m.Result) {
        case 1:
            clipboard = Tool();
            clipField = f;
            break;
        case 2:
            // Pastes the field that was copied, not the one the menu was opened on: copy on field
            // 10, paste on field 12, and clipField still passes 10.
            if (clipboard.version != 0) CopyToolField(clipboard, Tool(), clipField, mode);
            break;
        case 3: ApplyFieldToAllTools(*table, pos.index, pos.highest, f, mode); break;
        case 4: {
            TNumberFlags flags{};
            u8 result = 0;
            AskNumberList(MessageText(kMsgToRange, -kMessageTextLength) + " #",
                          "(" + MessageText(kMsgRange, -kMessageTextLength) + ": 1,3,7-11 15)", flags, 5, 35, result);
            // Result 3 means the number list was cancelled, and no tool is changed.
            if (result == 3) ShowInfo(MessageText(kMsgRangeCancelled, -kMessageTextLength) + "!");
            else ApplyFieldToToolRange(*table, pos.index, pos.highest, f, mode, flags);
            break;
        }
        default: break;
        }
        CamError = 0;
    }

    // A left click on an area; returns the result code it gives.
    u8 Click(int area) {
        // Only OK and Cancel return a code that ends the main loop; every other area does its work
        // here and gives 0.
        switch (area) {
        case kToolAreaOk: return kCodeAccept;
        case kToolAreaCancel: return kCodeCancel;
        case kAreaLineUp: Moved(PreviousTool(pos)); break;
        case kAreaLineDown: Moved(NextTool(pos)); break;
        case kAreaPageUp: Moved(PageUpTools(pos)); break;
        case kAreaPageDown: Moved(PageDownTools(pos)); break;
        case kAreaType: {
            TToolRecord& t = Tool();
            // The colour is put back after the choice, so a new type never changes the colour of
            // the tool.
            const i16 colour = t.colour;
            ChooseToolType(154, 8, t);
            t.colour = colour;
            shownIndex = -1;
            profileShown = false;
            break;
        }
        case kAreaHelp: ShellServices.showHelpNumber(kToolTableHelp); DrawAll(); break;
        case kAreaOpen:
            // Replaces the contents of the table being edited, so both the list and the profile
            // are marked as out of date.
            LoadToolLibraryInto(*table);
            shownIndex = -1;
            profileShown = false;
            DrawAll();
            break;
        case kAreaSaveAs: SaveToolLibraryFrom(*table); DrawAll(); break;
        case kAreaUnits:
            diameters = !diameters;
            {
                i32 flag = diameters ? 1 : 0;
                // The units choice is stored at once and survives a cancelled dialog;
                // ToolDiametersShown reads it at the next start.
                WriteParamRecord(kDiameterRecord, &flag, 4);
            }
            DrawAll();
            break;
        default:
            if (area >= kAreaRow0 && area < kAreaRow0 + 5) {
                // Rows past the highest index offered are empty.
                const int i = pos.top + area - kAreaRow0;
                if (i <= pos.highest) SetIndex(i);
            } else if (area >= kAreaField0 && area <= 23) {
                field = area;
            }
            break;
        }
        return 0;
    }
};

}  // namespace

// Builds the menu that CopyMenu runs. The entry order is binding: caption 0 comes back as result
// 1, up to caption 3 as result 4. Paste gets a different state while the clipboard is empty.
TMenuList ToolCopyMenuList(i32 x, i32 y, int field, u8 mode, int toolNumber, bool clipboardEmpty) {
    TMenuList m;
    InitMenuList(m);
    m.X = ClampI16(x);
    m.Y = ClampI16(y - 48);
    const std::string number = " #" + std::to_string(toolNumber);
    if (field == kFieldWholeTool)
        m.Title = MessageText(kMsgWholeTool, -kMessageTextLength) + number;
    else
        m.Title = MessageText(kMsgFieldOf, -kMessageTextLength) + " " +
                  MessageText(FieldName(field, mode), -kMessageTextLength) + " " +
                  MessageText(kMsgOfTool, -kMessageTextLength) + number;
    m.Captions[0] = MessageText(kMsgToolCopy, -kMessageTextLength);
    m.Keywords[0] = "Kopieren_W";
    m.Captions[1] = MessageText(kMsgPaste, -kMessageTextLength);
    m.Keywords[1] = "Einfuegen";
    m.Captions[2] = MessageText(kMsgToAll, -kMessageTextLength);
    m.Keywords[2] = "Werkzeug";
    m.Captions[3] = MessageText(kMsgToRange, -kMessageTextLength) + " #";
    m.Keywords[3] = "WerkzWSt";
    m.States[0] = m.States[2] = m.States[3] = 1;
    m.States[1] = clipboardEmpty ? 3 : 1;
    return m;
}

bool ToolDiametersShown() {
    i32 flag = 0;
    ReadParamRecord(kDiameterRecord, &flag, 4);
    // Only a stored 1 means diameters; any other value shows radii.
    return flag == 1;
}

// The index goes in as the starting tool and comes back changed only on acceptance. Without a
// backend it returns false at once and touches nothing. Field edits stay in the table even after a
// cancel, so a caller that wants to drop them must pass a copy.
bool RunToolDialog(const std::string& title, TToolTable& table, i16& index, int highest, u8 mode, bool storedTable) {
    const i16 startIndex = index;
    if (!ActiveBackend()) return false;
    auto d = std::make_unique<ToolDialogState>();
    d->diameters = ToolDiametersShown();
    DimBackground(80);
    d->title = title;
    d->table = &table;
    d->pos.highest = std::clamp(highest, 0, kToolSlots - 1);
    d->pos.index = std::clamp<int>(index, 0, d->pos.highest);
    // The top bit of the mode starts the dialog on field 14 and the lower seven bits are the mode
    // itself: 0x82 means mode 2, starting on field 14.
    d->field = (mode & 0x80) != 0 ? 14 : kFirstToolField;
    d->mode = u8(mode & 0x7F);
    d->lastField = LastToolField(d->mode);
    d->pos.top = std::min(d->pos.index, 195);
    // Keeps five rows filled where possible: index 10 with highest 12 gives top 8, showing 8 to
    // 12. With highest 2 the difference is -2 and the top becomes 0.
    d->pos.top = std::max(0, std::min(d->pos.top, d->pos.highest - 4));
    d->stored = storedTable;
    d->win.left = 0;
    d->win.top = 0;
    d->win.right = kToolDialogWidth;
    d->win.bottom = ClampI16(16 * ToolDialogRows(d->mode));
    d->win.rows = i16(ToolDialogRows(d->mode) + 1);
    OpenScreenWindow(d->win);
    d->DrawAll();

    u8 code = 0;
    while (code != kCodeCancel && code != kCodeAccept) {
        d->Refresh();
        code = d->EditField(d->field);
        // Must come before the code is looked at, since an editor interrupted by a redraw request
        // may report cancel.
        if (RedrawRequest) {
            d->DrawAll();
            code = 0;
            continue;
        }
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        const u8 buttons = ButtonCode;
        if (buttons == 2) {
            const int area = d->AreaAt(mx, my);
            if (area != kAreaNone) {
                code = d->Click(area);
                WaitMouseRelease();
                // Keeps the code from Click, so OK or Cancel ends the loop here and any other area
                // starts a new pass.
                continue;
            }
        } else if (buttons == 1 || buttons == 4) {
            // F2 is left to the switch below, which opens the same menu; otherwise it could appear
            // twice.
            if (code != kCodeF2) {
                d->CopyMenu(mx, my);
                d->DrawAll();
                WaitMouseRelease();
                // The button press may have ended the editor with cancel, which would close the
                // dialog after the menu.
                code = 0;
                continue;
            }
        }
        ToolDialogState& s = *d;
        switch (code) {
        case kCodeEnter:
            if (s.field < s.lastField) {
                // Enter walks through the fields. On the last one it goes to the next tool only if
                // ToolMissingFields reports no more than 2; otherwise it sounds an error and
                // stays. The down key moves on without this test.
                ++s.field;
            } else if (ToolMissingFields(s.Tool(), 31) > 2) {
                ErrorSound();
            } else {
                s.Moved(NextTool(s.pos));
                s.field = kFirstToolField;
            }
            break;
        case kCodeUp:
            if (s.field > kFirstToolField) {
                --s.field;
            } else if (s.pos.index > 0) {
                // Going up from the first field lands on the last field of the previous tool; at
                // tool 0 it only beeps.
                s.Moved(PreviousTool(s.pos));
                s.field = s.lastField;
            } else {
                BeepBySetting();
            }
            break;
        case kCodeDown:
            if (s.field < s.lastField) {
                ++s.field;
            } else {
                s.Moved(NextTool(s.pos));
                s.field = kFirstToolField;
            }
            break;
        // Page keys change the tool but keep the field, so one value can be compared or edited
        // across tools.
        case kCodePgDn: s.Moved(NextTool(s.pos)); break;
        case kCodePgUp: s.Moved(PreviousTool(s.pos)); break;
        case kCodeF2:
            s.CopyMenu(mx, my);
            s.DrawAll();
            break;
        default: break;
        }
    }
    // Waits until the button is up, so the closing click does not reach the window underneath.
    WaitMouseRelease();
    if (code == kCodeAccept) index = i16(d->pos.index);
    else index = startIndex;
    // Undone in reverse order: the window was opened on top of the dimmed background.
    CloseScreenWindow(d->win);
    RestoreBackground();
    return code == kCodeAccept;
}

// Edits the stored table through a private copy. Cancelling discards the copy with all its edits,
// including a library loaded meanwhile; the window title is refreshed in either case.
bool EditToolTable(i16& index, int highest, u8 mode) {
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    const bool accepted =
        RunToolDialog(MessageText(kMsgToolTitle, -kMessageTextLength), *table, index, highest, mode, true);
    if (accepted) WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    UpdateWindowTitle(kProgramVersion);
    return accepted;
}

// The chosen index is dropped, so this serves only to edit the table, with every slot offered.
bool ToolTableCommand(int n, u8 mode) {
    i16 index = ClampI16(n);
    return EditToolTable(index, kToolSlots - 1, mode);
}

// Nothing is stored here, and the open, save and help buttons are left out; keeping or dropping
// the edited table is up to the caller.
bool ChooseToolFrom(const std::string& title, TToolTable& table, i16& index, int highest, u8 mode) {
    return RunToolDialog(title, table, index, highest, mode, false);
}

// Returns a valid slot even after a cancel: a tool of -5 enters as 0 and comes back as 0.
void ToolTableHook(i16& tool, u8 mode) {
    i16 index = std::clamp<i16>(tool, 0, kToolSlots - 1);
    EditToolTable(index, kToolSlots - 1, mode);
    tool = index;
}

}  // namespace quor
