/*
 * Asks for the sizes of slots, shaped rectangles, ellipses and rhombuses and turns them into
 * contour records for the caller. Each dialog loads a stored parameter record, lets the user edit
 * a copy, checks the sizes where a check applies, stores the copy and then has the contour built
 * into records and count. The straight slot and the shapes use the general field dialog. The arc
 * slot runs its own window, whose loop hands one row at a time to an editor and chooses the next
 * step from the editor's result and the global ButtonCode. Sizes that fail the check bring the
 * dialog back with the typed values.
 */
#include "cycles/SlotCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cycles/SnapInputCommands.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "shell/DialogFields.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kMsgSlotMenuTitle = 2554, kMsgSlotMenuLinear = 2555, kMsgSlotMenuArc = 2556;
constexpr i16 kMsgLinearSlotTitle = 2553, kMsgSlotLength = 2552, kMsgSlotWidth = 2550, kMsgSlotAngle = 706;
constexpr i16 kMsgSlotCentreX = 2530, kMsgSlotCentreY = 2531, kMsgSlotMiddleX = 2532, kMsgSlotMiddleY = 2533;
constexpr i16 kMsgArcSlotTitle = 2547, kMsgArcSlotReference = 2548, kMsgArcSlotRadius = 2549,
              kMsgArcSlotExtent = 2551, kMsgArcSlotMiddleAngle = 2534, kMsgArcSlotStartAngle = 2535,
              kMsgArcSlotSweep = 2536, kMsgArcSlotArcLength = 2537, kMsgArcSlotEndAngle = 2538;
constexpr i16 kMsgArcSlotCentreRef = 2529, kMsgArcSlotMiddleRef = 361;
// Each number is a list title, and the choices follow it directly: 2540 and 2541 are the two
// references, 2543 to 2546 the four modes. EditArcSlotChoice counts up from here, so the texts
// must stay consecutive.
constexpr i16 kMsgArcSlotReferenceList = 2539, kMsgArcSlotModeList = 2542;
constexpr i16 kMsgShapeWidth = 2740, kMsgShapeHeight = 2741, kMsgShapeCorner = 2742, kMsgShapePosition = 2743,
              kMsgShapeX = 2744, kMsgShapeY = 2745, kMsgShapeAngle = 2746, kMsgShapePick = 113;
// Ordered by the stored position, which counts from 1: position 4 shows text 647. Reordering the
// entries would change the meaning of records already stored.
constexpr i16 kShapePositionTexts[9] = {650, 651, 652, 647, 648, 649, 351, 352, 353};
constexpr f32 kSlotCoordLimit = 9999.999f;
// Reaches the code in two ways: as a row's result in the arc slot window, and in the Decimals of
// the X or Y field in the shape dialog.
constexpr u8 kPickRequest = 9;
constexpr i32 kArcSlotWhite = 0xFFFFFF;

// Indexed by the mode 1 to 4, hence the empty first entry. The texts are padded to the 8 cells of
// the value box, so a new one fully covers the old.
const char* const kArcSlotModeTexts[5] = {"", "   LW/UW", "    LW/B", "   AW/UW", "   AW/EW"};

// Sizes that give no outline: the box of the straight slot's length check.
void SlotRefused() {
    ShowInfo(MessageText(kMsgSlotNotUsable, -kMessageTextLength) + "\r\n" +
             MessageText(kMsgSlotTooNarrow, -kMessageTextLength));
}

// ---- The arc slot window --------------------------------------------------------

// The record's values as the window edits them: aligned, so that a row can
// hand its number to the field editor by reference.
struct TArcSlotValues {
    // The angle has no row in the arc slot window. It is carried only so that storing an arc slot
    // does not lose the angle the straight slot uses, since both share one record.
    u8 reference = 1;
    f32 x = 0, y = 0, length = 0, width = 0, angle = 0, radius = 0;
    u8 extentMode = 1;
    f32 middleAngle = 0, sweep = 0, startAngle = 0, endAngle = 0;

    // From and Record fill their targets by position, not by name. A field moved or inserted in
    // either struct must be followed in both lists, or values of the same type change places
    // without a compile error.
    static TArcSlotValues From(const TSlotParams& r) {
        return TArcSlotValues{r.reference, r.x,          r.y,     r.length,     r.width,   r.angle,
                              r.radius,    r.extentMode, r.middleAngle, r.sweep, r.startAngle, r.endAngle};
    }
    TSlotParams Record() const {
        return TSlotParams{reference, x, y, length, width, angle, radius, extentMode, middleAngle, sweep, startAngle,
                           endAngle};
    }
};

struct TArcSlotWindow {
    TScreenWindow win;
    TArcSlotValues p{};
    TButtonRec ok{}, cancel{};
    i16 firstRow = 0, labelColumn = 0, valueColumn = 0;

    i16 RowOf(int k) const { return i16(firstRow + k - 1); }
    // A stored mode outside 1 to 4 counts as 1, which keeps the index into the mode texts valid.
    u8 Mode() const { return p.extentMode >= 1 && p.extentMode <= 4 ? p.extentMode : 1; }
    u8 Reference() const { return p.reference == 2 ? 2 : 1; }

    // Rows 2, 3, 7 and 8 change their label with the reference or the mode. Cutting or padding to
    // the full room makes a short label wipe out a longer one drawn before: with columns 31 and 61
    // the room is 29 characters, and one cell stays free before the value.
    std::string Label(int k) const {
        i16 n = 0;
        switch (k) {
        case 1: n = kMsgArcSlotReference; break;
        case 2: n = Reference() == 2 ? kMsgSlotMiddleX : kMsgSlotCentreX; break;
        case 3: n = Reference() == 2 ? kMsgSlotMiddleY : kMsgSlotCentreY; break;
        case 4: n = kMsgArcSlotRadius; break;
        case 5: n = kMsgSlotWidth; break;
        case 6: n = kMsgArcSlotExtent; break;
        case 7: n = Mode() <= 2 ? kMsgArcSlotMiddleAngle : kMsgArcSlotStartAngle; break;
        default:
            n = Mode() == 2 ? kMsgArcSlotArcLength : Mode() == 4 ? kMsgArcSlotEndAngle : kMsgArcSlotSweep;
            break;
        }
        const i32 room = valueColumn - labelColumn - 1;
        std::string s = MessageText(n, -kMessageTextLength);
        if (i32(s.size()) > room) s.resize(std::size_t(room));
        return s + std::string(std::size_t(room - i32(s.size())), ' ');
    }

    // The number of row k (2-5, 7, 8) and its limits.
    f32* Number(int k, f32& min, f32& max) {
        // These limits stand unless a row narrows them below, so min and max are set even for a
        // row without a number.
        min = -kSlotCoordLimit;
        max = kSlotCoordLimit;
        switch (k) {
        case 2: return &p.x;
        case 3: return &p.y;
        case 4: min = 0.001f; return &p.radius;
        case 5: min = 0.001f; return &p.width;
        case 7:
            min = -360;
            max = 360;
            return Mode() <= 2 ? &p.middleAngle : &p.startAngle;
        case 8:
            // Row 8 edits a different field in each case: the arc length in mode 2, the end angle
            // in mode 4, the sweep in modes 1 and 3. Label has to make the same distinction,
            // otherwise the caption names another value than the one edited.
            if (Mode() == 2) {
                min = 0.001f;
                return &p.length;
            }
            if (Mode() == 4) {
                min = -360;
                max = 360;
                return &p.endAngle;
            }
            min = 0.01f;
            max = 360;
            return &p.sweep;
        // Rows 1 and 6 are choices. Value and EditArcSlotNumber use the pointer without a test, so
        // they must branch off those rows before calling this.
        default: return nullptr;
        }
    }

    std::string Value(int k) {
        if (k == 1) {
            std::string s = MessageText(Reference() == 2 ? kMsgArcSlotMiddleRef : kMsgArcSlotCentreRef, -kMessageTextLength);
            s.resize(8, ' ');
            return s;
        }
        if (k == 6) return kArcSlotModeTexts[Mode()];
        f32 lo = 0, hi = 0;
        return FormatReal(8, 3, *Number(k, lo, hi));
    }

    void DrawRow(int k) {
        CellText(labelColumn, RowOf(k), Label(k), kWhite, kBlack, false);
        DrawCellBox(valueColumn, RowOf(k), 8);
        CellText(valueColumn, RowOf(k), Value(k), kWhite, kBlack, false);
    }

    void Draw() {
        const TScreenWindow& w = win;
        DrawStyledButton(w.left, w.top, w.right, 3, MessageText(kMsgArcSlotTitle, -kMessageTextLength), w.bottom);
        GdiFillRect(w.left + 4, w.top + 28, w.right - 4, w.bottom - 4, kArcSlotWhite);
        DrawSunkenFrame(w.left + 4, w.top + 28, w.right - 4, w.bottom - 4);
        DrawPictureByName("LANGLOCHKREISB", w.left + 12, w.top + 32, w.right - w.left - 24, 56, -1);
        DrawEtchedHLine(w.left + 8, w.top + 92, w.right - 8);
        PlaceCancelButton(w.right - 25, w.top + 4, cancel);
        PlaceOkButton(w.right - 47, w.top + 4, ok);
        for (int k = 1; k <= 8; ++k) DrawRow(k);
    }

    // The row whose line the pointer is on, 0 for none.
    int RowAtMouse() const {
        // Text rows are 16 pixels high. With firstRow 17, a pointer at y 290 is in text row 18 and
        // gives row 2.
        if (MouseX <= win.left + 4 || MouseX >= win.right - 4) return 0;
        const int row = MouseY / 16;
        return row >= firstRow && row < firstRow + 8 ? row - firstRow + 1 : 0;
    }
};

// A choice row: its keys set the value (the row stays); Enter, Tab and the
// cursor keys leave it as a number row does; the middle button opens the
// row's list.
TFieldResult EditArcSlotChoice(TArcSlotWindow& d, int k) {
    auto set = [&](u8 v) {
        // The key functions return 0 for a key that is no choice, and such a key leaves the value
        // alone.
        if (v == 0) return;
        if (k == 1) d.p.reference = v;
        else d.p.extentMode = v;
        d.DrawRow(k);
        // The labels and values that follow the reference or the mode.
        if (k == 1) {
            d.DrawRow(2);
            d.DrawRow(3);
        } else {
            d.DrawRow(7);
            d.DrawRow(8);
        }
    };
    CellText(d.valueColumn, d.RowOf(k), d.Value(k), kWhite, kBlack, true);
    WaitMouseRelease();
    TFieldResult r = 0;
    while (r == 0) {
        // With no backend there is no input to wait for, so the loop ends as if Esc had been
        // pressed.
        if (!ActiveBackend()) {
            r = 3;
            break;
        }
        r = FieldMouseResult();
        if (r == kPickRequest) {
            // The list of the row's choices under the pointer.
            TMenuList list;
            InitMenuList(list);
            list.X = MouseX;
            list.Y = MouseY;
            const i16 first = k == 1 ? kMsgArcSlotReferenceList : kMsgArcSlotModeList;
            const int entries = k == 1 ? 2 : 4;
            list.Title = MessageText(first, -kMessageTextLength);
            for (int e = 1; e <= entries; ++e) list.Captions[std::size_t(e - 1)] = MessageText(i16(first + e), -kMessageTextLength);
            list.Result = k == 1 ? d.Reference() : d.Mode();
            RunMenuList(list);
            if (list.Result >= 1 && list.Result <= entries) set(u8(list.Result));
            WaitMouseRelease();
            // The list has dealt with the request; clearing the result keeps the row active
            // instead of passing 9 to the window loop.
            r = 0;
            continue;
        }
        if (r != 0) break;
        if (KeyBuffer.count == 0) continue;
        const u8 key = ReadKey();
        if (key == kKeyEnter || key == kKeyTab) r = 2;
        else if (key == kKeyEsc) r = 3;
        else if (key == 0) ReadKeyCode(r);
        else set(k == 1 ? ArcSlotReferenceKey(char(UpperKey(key))) : ArcSlotModeKey(char(UpperKey(key))));
    }
    CellText(d.valueColumn, d.RowOf(k), d.Value(k), kWhite, kBlack, false);
    return r;
}

// Edits a copy of the number, so that Esc, a value that is not finite or one outside the limits
// falls back to the value before. Note that InputRealField takes the upper limit first.
TFieldResult EditArcSlotNumber(TArcSlotWindow& d, int k) {
    f32 lo = 0, hi = 0;
    f32* v = d.Number(k, lo, hi);
    const f32 before = *v;
    f32 value = before;
    TFieldResult r = 0;
    InputRealField(value, d.valueColumn, d.RowOf(k), hi, lo, 3, r);
    if (r == 3 || !std::isfinite(value) || value < lo || value > hi) value = before;
    // Applied on leaving the length row, even if nothing was typed. Changing the width in row 5
    // does not raise the length by itself.
    if (k == 8 && d.Mode() == 2) value = ArcSlotLengthAtLeast(value, d.p.width);
    *v = value;
    d.DrawRow(k);
    return r;
}

// Runs the window once: true when accepted (the record holds the values).
bool RunArcSlotWindow(TSlotParams& p) {
    TArcSlotWindow d;
    d.p = TArcSlotValues::From(p);
    // Out-of-range choices are replaced in the copy itself, not just read as 1, so an accepted
    // window returns a valid reference and mode.
    if (d.p.reference != 2) d.p.reference = 1;
    d.p.extentMode = d.Mode();
    i16 cx = 0, cy = 0;
    ScreenCentre(cx, cy);
    d.win.left = i16(cx - 160);
    d.win.right = i16(cx + 160);
    d.win.top = i16(cy - 112);
    d.win.bottom = i16(cy + 123);
    d.win.rows = 15;
    // From here on the layout is in text cells, 8 pixels wide and 16 high, while the window's
    // edges are in pixels.
    d.firstRow = i16(d.win.top / 16 + 6);
    d.labelColumn = i16(d.win.left / 8 + 1);
    d.valueColumn = i16(d.win.right / 8 - 9);
    HideMouseCursor();
    OpenScreenWindow(d.win);
    d.Draw();
    ShowArrowCursor();
    int row = 1;
    int outcome = 0;  // 1 accepted, 2 cancelled
    while (outcome == 0) {
        const TFieldResult r = row == 1 || row == 6 ? EditArcSlotChoice(d, row) : EditArcSlotNumber(d, row);
        MouseButtonState();
        // A click takes precedence over the editor's result. The editor has already stored its
        // number by now, so OK includes the row being edited unless the editor returned 3. A click
        // that hits neither a button nor a row reopens the same row.
        if (ButtonCode == 2) {
            if (MouseInRect(d.ok)) outcome = 1;
            else if (MouseInRect(d.cancel)) outcome = 2;
            else if (const int hit = d.RowAtMouse(); hit != 0) row = hit;
            WaitMouseRelease();
            continue;
        }
        // Results 2 and 5 go down a row and 4 goes up. The movement stops at rows 8 and 1 and does
        // not wrap round.
        if (r == 3 || ButtonCode == 4 || !ActiveBackend()) outcome = 2;
        else if (r == 8) outcome = 1;
        else if (r == 2 || r == 5) row = std::min(row + 1, 8);
        else if (r == 4) row = std::max(row - 1, 1);
    }
    WaitMouseRelease();
    CloseScreenWindow(d.win);
    if (outcome != 1) return false;
    // The caller's record is changed only here, so a cancelled window leaves it as it was.
    p = d.p.Record();
    return true;
}

// ---- The shaped rectangles, the ellipse and the rhombus ------------------------------

struct TShapeDialogSpec {
    const char* picture;
    i16 title;
};

// Runs until the dialog is left or confirmed without a pick request. A pick request is treated
// like a confirmation first, with values stored and the contour built; then the point is asked for
// and the dialog opens again showing it.
void RunShapeDialog(u8 kind, TVectorRecord* records, i16& count) {
    // kind 1-4 the corner shapes, 5 the rhombus, 6 the ellipse.
    static constexpr TShapeDialogSpec kSpecs[7] = {
        {"", 0},
        {"_GRECKRAUSSEN", 2747},  {"_GRECKRInnen", 2748}, {"_GRECKRSchraeg", 2749},
        {"_GRECKRInnenEc", 2793}, {"_GRECKRAUTE", 2794},  {"_GRECKRELLIPSE", 1279},
    };
    const TShapeDialogSpec& spec = kSpecs[kind];
    const bool corners = kind <= 4;
    TRectShapeParams p = ReadRectShapeParams();
    count = 0;
    for (;;) {
        DialogFields f;
        const int fw = f.Real(kMsgShapeWidth, p.width, 0.01f, kSlotCoordLimit);
        const int fh = f.Real(kMsgShapeHeight, p.height, 0.01f, kSlotCoordLimit);
        // The rhombus and the ellipse have no corner field. The -1 must not reach f.Value, which
        // is why the corner is read back under the same condition.
        const int fc = corners ? f.Real(kMsgShapeCorner, p.corner, 0.01f, 999.999f) : -1;
        // The stored position is clamped because the list has exactly nine entries, counted from
        // 1.
        const int fp = f.List(kMsgShapePosition, std::clamp<int>(p.position, 1, 9),
                              {MsgCut(kShapePositionTexts[0], 20), MsgCut(kShapePositionTexts[1], 20),
                               MsgCut(kShapePositionTexts[2], 20), MsgCut(kShapePositionTexts[3], 20),
                               MsgCut(kShapePositionTexts[4], 20), MsgCut(kShapePositionTexts[5], 20),
                               MsgCut(kShapePositionTexts[6], 20), MsgCut(kShapePositionTexts[7], 20),
                               MsgCut(kShapePositionTexts[8], 20)});
        const int fx = f.Real(kMsgShapeX, p.x, -kSlotCoordLimit, kSlotCoordLimit);
        const int fy = f.Real(kMsgShapeY, p.y, -kSlotCoordLimit, kSlotCoordLimit);
        const int fa = f.Real(kMsgShapeAngle, p.angle, -3599.999f, 360.0f);
        const u8 result = ParamDialogHelp(MessageText(spec.title, -kMessageTextLength), f.All(), f.Count(),
                                          spec.picture, 114, 58);
        const bool pick = f.All()[std::size_t(fx)].Decimals == kPickRequest ||
                          f.All()[std::size_t(fy)].Decimals == kPickRequest;
        if (result != 8 && !pick) return;
        p.width = f.Value(fw);
        p.height = f.Value(fh);
        if (corners) p.corner = f.Value(fc);
        p.position = u8(std::clamp<i32>(f.IntValue(fp), 1, 9));
        p.x = f.Value(fx);
        p.y = f.Value(fy);
        p.angle = f.Value(fa);
        // p already holds the typed values, so the next round shows them for correction. The
        // stored record is still the old one, and a pick request made together with a corner that
        // does not fit is dropped.
        if (corners && !CornerShapeFits(p)) {
            ShowInfo(MessageText(kMsgCornerTooLarge, -kMessageTextLength));
            continue;
        }
        WriteRectShapeParams(p);
        if (corners) CornerShapeContour(p, kind, records, count);
        else if (kind == 5) RhombusContour(p, records, count);
        else EllipseContour(p, records, count);
        if (!pick) return;
        // The picked point goes into p only. It reaches the stored record when a later round gets
        // as far as the write above.
        PickReferencePoint(p.x, p.y);
    }
}

}  // namespace

// Expects an upper-case key; the caller converts it. 0 means the key selects nothing.
u8 ArcSlotReferenceKey(char key) {
    switch (key) {
    case 'Z': return 1;
    case 'M': return 2;
    default: return 0;
    }
}

// Takes the digit of the mode or its letter, in upper case; 0 means the key selects nothing.
u8 ArcSlotModeKey(char key) {
    switch (key) {
    case '1': case 'L': return 1;
    case '2': case 'B': return 2;
    case '3': case 'A': return 3;
    case '4': case 'E': return 4;
    default: return 0;
    }
}

// The arc length is held to at least twice the width: length 7 at width 5 becomes 10, while 12
// stays 12.
f32 ArcSlotLengthAtLeast(f32 length, f32 width) { return length < 2 * width ? 2 * width : length; }

void BuildSlotMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgSlotMenuTitle, -kMessageTextLength);
    list.PictureName = "LangLochAusw";
    list.PictureWidth = 50;
    list.PictureHeight = 70;
    list.Captions[0] = MessageText(kMsgSlotMenuLinear, -kMessageTextLength);
    list.Keywords[0] = "LangLochLinear";
    list.Captions[1] = MessageText(kMsgSlotMenuArc, -kMessageTextLength);
    list.Keywords[1] = "LangLochKreisf";
    // Preselects the straight slot. Results count from 1 in caption order, and SlotMenu relies on
    // that order to choose the dialog.
    list.Result = 1;
}

// A result other than 1 or 2 opens no dialog and leaves count at 0.
void SlotMenu(TVectorRecord* records, i16& count) {
    count = 0;
    TMenuList list;
    BuildSlotMenu(list);
    RunMenuList(list);
    WaitMouseRelease();
    if (list.Result == 1) LinearSlotDialog(records, count);
    else if (list.Result == 2) ArcSlotDialog(records, count);
}

void LinearSlotDialog(TVectorRecord* records, i16& count) {
    count = 0;
    TSlotParams p = ReadSlotParams();
    for (;;) {
        DialogFields f;
        const int fx = f.Real(kMsgSlotCentreX, p.x, -kSlotCoordLimit, kSlotCoordLimit);
        const int fy = f.Real(kMsgSlotCentreY, p.y, -kSlotCoordLimit, kSlotCoordLimit);
        const int fl = f.Real(kMsgSlotLength, p.length, 0.001f, kSlotCoordLimit);
        const int fw = f.Real(kMsgSlotWidth, p.width, 0.001f, kSlotCoordLimit);
        const int fa = f.Real(kMsgSlotAngle, p.angle, -360.0f, 360.0f);
        if (ParamDialogHelp(MessageText(kMsgLinearSlotTitle, -kMessageTextLength), f.All(), f.Count(),
                            "LangLochLinearB", 50, 22) == 3)
            return;
        p.x = f.Value(fx);
        p.y = f.Value(fy);
        p.length = f.Value(fl);
        p.width = f.Value(fw);
        p.angle = f.Value(fa);
        // The length must be strictly greater, so 10 by 10 is refused. The negated form also
        // refuses a NaN, which a plain "length <= width" would let through.
        if (!(p.length > p.width)) {
            SlotRefused();
            continue;
        }
        // Stored only after the check, so refused sizes never replace the last usable ones.
        WriteSlotParams(p);
        // The record keeps degrees while the contour takes radians: 90 becomes about 1.5708.
        LinearSlotContour(records, count, p.x, p.y, p.length, p.width, f64(p.angle) * kPi / 180);
        return;
    }
}

void ArcSlotDialog(TVectorRecord* records, i16& count) {
    count = 0;
    TSlotParams p = ReadSlotParams();
    for (;;) {
        // An accepted window writes its values into p before they are checked, so after a refusal
        // it opens with what was typed.
        if (!RunArcSlotWindow(p)) return;
        // A radius not above half the width (or an arc length the radius
        // cannot hold) has no outline: the window comes again.
        if (!ArcSlotFits(p)) {
            SlotRefused();
            continue;
        }
        WriteSlotParams(p);
        ArcSlotContour(p, records, count);
        return;
    }
}

void CornerShapeDialog(u8 shape, TVectorRecord* records, i16& count) {
    // The shape number goes on as an index into the dialog's table of titles and pictures, so
    // other values must stop here; the caller then gets an empty contour.
    if (shape < 1 || shape > 4) {
        count = 0;
        return;
    }
    RunShapeDialog(shape, records, count);
}

void EllipseRhombusDialog(u8 shape, TVectorRecord* records, i16& count) {
    if (shape != 1 && shape != 2) {
        count = 0;
        return;
    }
    // The two numberings differ: shape 2 is the rhombus, kind 5, and shape 1 the ellipse, kind 6.
    RunShapeDialog(shape == 2 ? 5 : 6, records, count);
}

// Starts the prompt from the current x and y and overwrites them with the chosen point. If the
// prompt ends with ButtonCode 4, both stay unchanged.
void PickReferencePoint(f32& x, f32& y) {
    TQ2RRecord point{11, x, y};
    const u8 savedCursor = CursorMode;
    CursorMode = 0;
    PromptPickPoint(MessageText(kMsgShapePick, -kMessageTextLength), point);
    // Restored before the test for a cancelled pick, so both ways out leave the cursor mode as it
    // was.
    CursorMode = savedCursor;
    if (ButtonCode == 4) return;
    x = point.x;
    y = point.y;
}

}  // namespace quor
