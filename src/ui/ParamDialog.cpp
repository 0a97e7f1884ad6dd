/*
 * Runs a window of up to 127 typed fields and writes the answers back into the caller's records.
 * ParamDialogLayout works out size and place, TParamDialog holds them with a snapshot of the entry
 * values, and ParamDialog loops: one pass edits the focused field, turns the editor's result or a
 * mouse click into a result code, then moves the focus or ends. A cancel copies the snapshot back.
 * The outcome also goes into an output record in the same span. The functions after ParamDialog
 * fill in picture, placement and dimming and run the same loop.
 */
#include "ui/ParamDialog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

// EditNumber, ChooseTool and DrawPictureArea call these hooks without testing for an unset one, so
// each must be callable before a dialog needs it.
QUOR_SEAM(Toolkit, PickLayerHook, PickLayerProc);
QUOR_SEAM(Toolkit, ToolChoiceHook, ToolChoiceProc);
QUOR_SEAM(Toolkit, DrawToolPreviewHook, ToolPreviewProc);
QUOR_SEAM(Toolkit, DrawPictureByNameHook, PictureByNameProc);

// Takes the arguments DrawToolPreviewHook is called with, but ignores tool and labels and leaves
// an empty sunken box. DrawSunkenBox takes the bottom edge as its fifth argument, after the 0.
void DrawBlankToolPreview(i16 left, i16 top, i16 right, i16 bottom, const TToolRecord&, u8) {
    DrawSunkenBox(left, top, right, 0, bottom);
}

namespace {

// The count argument packs the number of fields into its low seven bits and options above them:
// 132 is four fields with 128 added.
constexpr i32 kFieldCountMask = 0x7F;
constexpr i32 kOutsideClickEnds = 128;
// Since the outside-click test is count >= 128, this flag turns that behaviour on as well: 260
// means four fields, end on a change of field 1 and end on a click outside.
constexpr i32 kEndOnFirstChange = 256;
constexpr u8 kToolPreviewLabels = 0;

// The four kinds edit alike. C shows yes in colour 2 and no in 4, c the other way round, and D
// ends the dialog once it is left with a yes.
bool ParamIsYesNo(char k) { return k == 'B' || k == 'C' || k == 'c' || k == 'D'; }
bool IsNumber(char k) { return k == 'I' || k == 'R' || k == 'S' || k == 'L' || k == 'W'; }

// Edges do not count, so a click on the line shared by two neighbouring buttons hits neither of
// them.
bool ParamStrictlyInside(i32 x, i32 y, i32 l, i32 t, i32 r, i32 b) { return x > l && x < r && y > t && y < b; }

// Rounds down to a multiple of step for negative values too, where plain division would round
// towards zero: FloorTo(-5, 8) is -8, not 0.
i32 FloorTo(i32 v, i32 step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }

// Rounds up for v >= 0: 100 pixels in rows of 16 give 115 / 16 = 7 rows.
i32 CeilDiv(i32 v, i32 d) { return (v + d - 1) / d; }

// The state of one dialog run. Field numbers start at 1 and 0 means none. The span refers to the
// caller's records, so the editors change these directly and a cancel needs the snapshot below.
struct TParamDialog {
    std::string title;
    std::span<TParamField> fields;
    int n = 0;
    i16 placement = 5, arrowMode = 0;
    int lw = 15, vw = 8, pictureRows = 0;
    int toolField = 0;  // 0: no tool preview
    TScreenWindow win;
    TButtonRec ok{}, cancel{};
    // Text and value of each field as Layout found them, used to undo on cancel and to tell
    // whether anything changed.
    std::vector<ShortString<16>> entryText;
    std::vector<f32> entryValue;
    int focus = 1;

    TParamField& F(int i) { return fields[std::size_t(i - 1)]; }

    // Kinds not named here, such as F, are only displayed, and so is a list without entries. Focus
    // moves pass over them.
    bool Editable(int i) {
        const TParamField& p = F(i);
        return IsNumber(p.Kind) || ParamIsYesNo(p.Kind) || p.Kind == 'T' || (p.Kind == 'A' && ListShowsEntries(p));
    }
    // The pop-up list runs only with an entry to show; an empty one would
    // give back at once and be run again without end.
    static bool ListShowsEntries(const TParamField& p) {
        return p.List != nullptr && p.Width > 0 && !p.List->Entries[0].Empty();
    }
    // The next field with an editor from i on in direction dir; 0 when none.
    int NextEditable(int i, int dir) {
        // A start outside 1..n gives 0 at once, so callers may pass focus + 1 or focus - 1 without
        // checking the ends.
        for (; i >= 1 && i <= n; i += dir)
            if (Editable(i)) return i;
        return 0;
    }

    // Character cells and pixels of the layout.
    i32 LabelColumn() const { return win.left / 8 + 1; }
    i32 ValueColumn() const { return LabelColumn() + lw + 1; }
    // Relies on win.top being a multiple of 16, which the layout provides. With top 160 and no
    // picture, field 1 is on row 10 + 1 + 0 + 1 = 12, pixel 192, the same as FirstRowTop.
    i32 Row(int i) const { return win.top / 16 + 1 + pictureRows + i; }
    i32 FirstRowTop() const { return win.top + 32 + 16 * pictureRows; }
    i32 AreaBottom() const { return win.top + 29 + 16 * pictureRows; }
    // Right-aligns narrow fields: a width of 5 in a value column of 8 starts three cells in. A
    // field wider than the column starts at its left edge.
    i32 ValueStart(int i) { return ValueColumn() + vw - std::min<int>(F(i).Width, vw); }

    void Layout();
    std::string ValueText(int i);
    void ValueColours(int i, i16& box, i16& text);
    void DrawLabel(int i);
    void DrawField(int i, bool inverted = false);
    void DrawPictureArea();
    void DrawAll();

    u8 EditNumber(int i);
    u8 EditText(int i);
    u8 EditYesNo(int i, bool& answeredYes);
    u8 EditList(int i, bool closed);
    void ChooseTool();
};

void TParamDialog::Layout() {
    const TParamDialogLayout l = ParamDialogLayout(title, fields, n, placement);
    lw = l.labelWidth;
    vw = l.valueWidth;
    pictureRows = l.pictureRows;
    toolField = l.toolField;
    win = TScreenWindow{};
    win.left = l.left;
    win.top = l.top;
    win.right = l.right;
    win.bottom = l.bottom;
    win.rows = l.rows;
    win.rowSized = 1;

    entryText.assign(std::size_t(n), {});
    entryValue.assign(std::size_t(n), 0.0f);
    for (int i = 1; i <= n; ++i) {
        TParamField& p = F(i);
        // Cut before the snapshot is taken, so a cancel gives back the shortened text, not the
        // caller's longer one.
        if (p.Text.Length() > vw) p.Text = p.Text.Str().substr(0, std::size_t(vw));
        entryText[std::size_t(i - 1)] = p.Text;
        entryValue[std::size_t(i - 1)] = p.Value;
    }
}

// The text shown in the value box, at most vw characters. List values count from 1, and a value
// without an entry shows as blank.
std::string TParamDialog::ValueText(int i) {
    const TParamField& p = F(i);
    std::string s;
    switch (p.Kind) {
    case 'A':
        if (p.List) {
            const i32 k = Round(p.Value);
            if (k >= 1 && k <= kPopupEntries) s = p.List->Entries[std::size_t(k - 1)].Str();
        }
        break;
    case 'B': case 'C': case 'c': case 'D': s = MessageText(p.Value == 1.0f ? kMsgYes : kMsgNo, 5); break;
    case 'I': s = FormatReal(p.Width, 0, p.Value); break;
    case 'R': case 'S': s = FormatReal(p.Width, p.Decimals, p.Value); break;
    case 'L': case 'W':
        s = FormatReal(p.Width, 0, p.Value);
        // The sign replaces the first character instead of being added, which keeps the width.
        // EditNumber therefore starts from the bare number for these kinds.
        if (!s.empty()) s[0] = '#';
        break;
    case 'T':
        s = p.Text.Str();
        if (s.size() < p.Width) s.append(p.Width - s.size(), ' ');
        break;
    case 'F': s = p.Text.Str(); break;
    default: break;
    }
    if (int(s.size()) > vw) s.resize(std::size_t(vw));
    return s;
}

void TParamDialog::ValueColours(int i, i16& box, i16& text) {
    const TParamField& p = F(i);
    box = 261;
    text = 274;
    switch (p.Kind) {
    case 'C': text = p.Value == 1.0f ? 2 : 4; break;
    case 'c': text = p.Value == 1.0f ? 4 : 2; break;
    case 'R': text = 9; break;
    case 'L': case 'W': {
        // Layer fields take both colours from the layer their value names, so the box changes as
        // soon as the field is redrawn with another number.
        const i16 layer = ClampI16(Round(p.Value));
        box = LayerColor(layer);
        text = LayerLabelColor(layer);
        break;
    }
    default: break;
    }
}

void TParamDialog::DrawLabel(int i) {
    const std::string label = F(i).Label.Str();
    const i32 x = 8 * LabelColumn(), y = 16 * Row(i) + 5;
    SetDrawColor(274);
    SetBkOpaque(false);
    // A square bracket wins over a round one, so in a label such as "Depth (max) [mm]:" only
    // "[mm]" is set apart as the unit.
    std::size_t bracket = label.find('[');
    if (bracket == std::string::npos) bracket = label.find('(');
    if (bracket != std::string::npos) {
        // "Level Z   [mm]:": the name at the label column, the unit (without
        // the last character) right-aligned before the value box.
        TextOutSmall(x, y, label.substr(0, bracket));
        const std::string unit = label.substr(bracket, label.size() - 1 - bracket);
        TextOutSmall(8 * ValueColumn() - 8 - TextWidthSmall(unit), y, unit);
    } else {
        TextOutSmall(x, y, label.substr(0, label.find(':')));
    }
}

void TParamDialog::DrawField(int i, bool inverted) {
    const i32 top = 16 * Row(i);
    DrawSunkenBox(8 * ValueColumn() - 2, top + 2, win.right - 6, 0, top + 17);
    i16 box, text;
    ValueColours(i, box, text);
    CellText(ValueStart(i), Row(i), ValueText(i), box, text, inverted);
    CopyPenMode();
}

// Shows the picture of the focused field standing on the line at the bottom of the area, and the
// tool preview at the right. ParamDialog calls it at the start of each pass, so both follow the
// focus and the latest tool number.
void TParamDialog::DrawPictureArea() {
    if (pictureRows <= 0) return;
    HideMouseCursor();
    const i32 x1 = win.left + 6, y1 = win.top + 29, x2 = win.right - 6, y2 = AreaBottom();
    // Clears the picture of the field focused before; the new field may have a smaller one or
    // none.
    GdiFillRect(x1, y1, x2, y2, ColorCodeToRgb(510));
    CodeLine(274, x1, y2, x2 + 1, y2);
    const TParamField& p = F(focus);
    if (!p.PictureName.Empty() && p.PictureWidth > 1 && p.PictureHeight > 1)
        DrawPictureByNameHook(p.PictureName.Str(), x1, y2 - p.PictureHeight, p.PictureWidth, p.PictureHeight, -1);
    if (toolField) {
        // The box is 104 by 142 pixels. The hit test in ParamDialog repeats these offsets, so the
        // two must change together.
        const i16 l = ClampI16(win.right - 110), t = ClampI16(y2 - 143), r = ClampI16(win.right - 6),
                  b = ClampI16(y2 - 1);
        TToolRecord tool{};
        GetTool(tool, Round(F(toolField).Value));
        DrawToolPreviewHook(l, t, r, b, tool, kToolPreviewLabels);
    }
    CopyPenMode();
}

void TParamDialog::DrawAll() {
    HideMouseCursor();
    DrawDialogFrame(win, title, false, cancel, ok);
    if (arrowMode == 1 || arrowMode == 2) {
        const TButtonRec arrow = ButtonRec(1, win.right - 70, win.top + 4, win.right - 48, win.top + 26);
        DrawTextButton("", arrow, 260, 274, false);
        DrawNamedBitmap(arrow.left + 3, arrow.top + 3, 16, 16, arrowMode == 1 ? "_BUPFEILAB" : "_BUPFEILAUF", kSrcCopy);
    }
    for (int i = 1; i <= n; ++i) {
        DrawLabel(i);
        DrawField(i);
    }
    DrawPictureArea();
    CopyPenMode();
    // Clears the request this drawing has answered. Callers that must pass it on have to copy it
    // first, as ParamDialog does with remembered.
    RedrawRequest = 0;
}

// I, R, S, L and W. A text that does not parse or lies outside the limits
// is edited again. Result 3 (Esc, right button, a view redraw) takes nothing:
// the cancel restores the fields, and a redraw keeps the value it had.
u8 TParamDialog::EditNumber(int i) {
    TParamField& p = F(i);
    ShortStr text(p.Kind == 'L' || p.Kind == 'W' ? FormatReal(p.Width, 0, p.Value) : ValueText(i));
    for (;;) {
        TFieldResult r = 0;
        EditTextField(i16(ValueStart(i)), i16(Row(i)), p.Width, 2, text, 274, 261, r);
        if (r == 3) return r;
        // The layer picker replaces the typed text, and returning 0 keeps the focus here, so the
        // next pass shows the chosen layer. Kind W returns 11 instead, which makes ParamDialog
        // call ChooseTool.
        if (r == 9 && p.Kind == 'L') {
            i16 layer = ClampI16(Round(p.Value));
            if (layer < 0) layer = 0;
            if (PickLayerHook(layer)) p.Value = layer;
            return 0;
        }
        if (r == 9 && p.Kind == 'W') return 11;
        i32 error = 0;
        const f32 v = EvalNumberExpr(text.View(), error);
        if (error != 0) continue;
        // Any other number is edited again as typed, while a W value is first moved to the nearer
        // limit and shown that way. With limits 1..99, 120 becomes 99 and still has to be
        // confirmed.
        if (v > p.Max || v < p.Min) {
            if (p.Kind == 'W') {
                p.Value = std::clamp(v, p.Min, p.Max);
                text = FormatReal(p.Width, 0, p.Value);
            }
            continue;
        }
        p.Value = v;
        return r;
    }
}

u8 TParamDialog::EditText(int i) {
    TParamField& p = F(i);
    ShortStr text = p.Text;
    TFieldResult r = 0;
    EditTextField(i16(ValueStart(i)), i16(Row(i)), p.Width, p.Width == 1 ? 1 : 0, text, 274, 261, r);
    if (r != 3) p.Text = text;
    return r;
}

u8 TParamDialog::EditYesNo(int i, bool& answeredYes) {
    TParamField& p = F(i);
    answeredYes = false;
    // Without this wait, the click that brought the focus here would be read at once as the answer
    // that leaves the field.
    WaitMouseRelease();
    DrawField(i, true);
    // With no backend there is no input to wait for, so the field cancels instead of looping
    // without end.
    u8 r = ActiveBackend() ? 0 : 3;
    while (r == 0 && !RedrawRequest) {
        MouseButtonState();
        if (ButtonCode == 2) r = 2;
        else if (ButtonCode == 1) r = 9;
        else if (ButtonCode > 3) r = 3;
        else if (KeyBuffer.count > 0) {
            const u8 key = UpperKey(ReadKey());
            switch (key) {
            case 'J': case 'O': case 'Y':
                // Y, J or O only sets the value; the loop runs on until a key or button gives r a
                // result. A later N takes back answeredYes, so a D field ends the dialog on the
                // last answer.
                p.Value = 1.0f;
                answeredYes = true;
                break;
            case 'N':
                p.Value = 0.0f;
                answeredYes = false;
                break;
            case 9: r = 5; break;
            case 13: r = 2; break;
            case 27: r = 3; break;
            case 0: ReadKeyCode(r); break;
            default: break;
            }
            DrawField(i, true);
        }
    }
    return r;
}

u8 TParamDialog::EditList(int i, bool closed) {
    TParamField& p = F(i);
    TPopupList& list = *p.List;
    list.Column = ClampI16(ValueStart(i));
    list.Row = ClampI16(Row(i));
    list.Width = p.Width;
    // The list works on its own 1-based selection. It is loaded from the field here and copied
    // back within Min..Max afterwards, whatever way the list was left.
    list.Selected = ClampI16(Round(p.Value));
    RunPopupList(list, !closed);
    p.Value = std::clamp(f32(list.Selected), p.Min, p.Max);
    return list.Result;
}

void TParamDialog::ChooseTool() {
    if (!toolField) return;
    TParamField& p = F(toolField);
    i16 tool = ClampI16(Round(p.Value));
    // ToolFlags holds two things: low four bits of 1 mark the tool field, the high four go to the
    // chooser. 0x21 marks the field and passes 2.
    ToolChoiceHook(tool, u8(p.ToolFlags >> 4));
    p.Value = tool;
    DrawField(toolField);
}

}  // namespace

// Computes the window from the fields alone, in cells of 8 by 16 pixels, and changes nothing.
// Trailing blanks of the title do not count towards the width.
TParamDialogLayout ParamDialogLayout(const std::string& title, std::span<const TParamField> fields, int n,
                                     i16 placement) {
    TParamDialogLayout l;
    std::string caption = title;
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    n = std::clamp<int>(n, 0, int(fields.size()));
    auto field = [&](int i) -> const TParamField& { return fields[std::size_t(i - 1)]; };
    int longestLabel = 0, widest = 0;
    for (int i = 1; i <= n; ++i) {
        longestLabel = std::max(longestLabel, field(i).Label.Length());
        widest = std::max<int>(widest, field(i).Width);
    }
    int lw = std::max(longestLabel, 15);
    const int vw = std::clamp(widest, 8, 16);
    // A long title widens the label column, not the value column: 30 characters with lw 15 and vw
    // 8 give lw = 22.
    if (int(caption.size()) > lw + vw) lw = int(caption.size()) - vw;

    int toolField = 0;
    for (int i = 1; i <= n && toolField == 0; ++i)
        if ((field(i).ToolFlags & 0x0F) == 1) toolField = i;

    i32 pw = 0, ph = 0;
    for (int i = 1; i <= n; ++i)
        if (!field(i).PictureName.Empty()) {
            pw = std::max<i32>(pw, field(i).PictureWidth);
            ph = std::max<i32>(ph, field(i).PictureHeight);
        }
    int pictureRows = 0;
    if (pw >= 2 && ph >= 2) {
        // The tool preview takes 13 columns, 104 pixels, beside the picture, and at least 9 rows,
        // 144 pixels. A 200 by 100 picture with a tool needs 25 + 13 = 38 columns, so lw grows
        // from 15 to 28 at vw 8, and its 7 rows become 9.
        const int need = CeilDiv(pw, 8) + (toolField ? 13 : 0);
        if (lw + vw + 2 < need) lw = need - vw - 2;
        pictureRows = CeilDiv(ph, 16);
        if (toolField) pictureRows = std::max(pictureRows, 9);
    }

    // The three extra columns are the left margin, the gap before the values and the right margin.
    // Four fields without a picture at lw 15 and vw 8 give 208 by 104 pixels.
    const i32 w = (lw + vw + 3) * 8, rows = n + 3 + pictureRows, h = 16 * rows - 8;
    i16 cx = 0, cy = 0;
    ScreenCentre(cx, cy);
    const int p = placement >= 1 && placement <= 9 ? placement : 5;
    const int column = (p - 1) % 3, line = (p - 1) / 3;
    i32 x = column == 0 ? ViewLeft : column == 1 ? cx - w / 2 : ScreenWidth - w;
    i32 y = line == 0 ? ViewTop : line == 1 ? (cy / 16 - rows / 2) * 16 : ScreenHeight - h;
    // Cell positions are found by dividing left by 8 and top by 16, so both must be exact
    // multiples or text and boxes would drift apart.
    x = FloorTo(x, 8);
    y = FloorTo(y, 16);
    l.left = ClampI16(x);
    l.top = ClampI16(y);
    l.right = ClampI16(x + w);
    l.bottom = ClampI16(y + h);
    l.rows = ClampI16(rows);
    l.labelWidth = i16(lw);
    l.valueWidth = i16(vw);
    l.pictureRows = i16(pictureRows);
    l.toolField = i16(toolField);
    l.labelColumn = i16(l.left / 8 + 1);
    l.valueColumn = i16(l.labelColumn + lw + 1);
    l.firstRow = i16(l.top / 16 + 2 + pictureRows);
    return l;
}

// Result 3 is a cancel; 2, 8, 9 and 10 accept the fields. On return the output record holds the
// result in Decimals, the last focused field in Min and 1 in Width if something changed.
void ParamDialog(const std::string& title, std::span<TParamField> fields, i32 count, i16 placement, i16 arrowMode,
                 u8& result) {
    result = 3;
    const int n = std::min<int>(count & kFieldCountMask, int(fields.size()));
    if (fields.size() < std::size_t(kParamOutputRecord)) {
        // No output record: nothing is shown, but the lists are still the
        // dialog's to free.
        for (int i = 0; i < n; ++i)
            if (fields[std::size_t(i)].Kind == 'A') DisposePopupList(fields[std::size_t(i)].List);
        return;
    }
    TParamField& out = ParamOutput(fields);
    if (n == 0) {
        out.Decimals = result;
        out.Width = 0;
        return;
    }

    TParamDialog d;
    d.title = title;
    while (!d.title.empty() && d.title.back() == ' ') d.title.pop_back();
    d.fields = fields;
    d.n = n;
    d.placement = placement;
    d.arrowMode = arrowMode;
    d.Layout();

    HideMouseCursor();
    const TCommandCode savedCommand = CurrentCommand;
    if (arrowMode >= 0) DimBackground(80);
    // DrawAll clears RedrawRequest, so a request pending now or raised during the dialog is kept
    // here and handed back to the caller at the end.
    u8 remembered = RedrawRequest;
    auto open = [&]() {
        // The screen under the window must be saved before DrawAll paints over it, as closing puts
        // this copy back.
        SaveWindowArea(d.win.left, d.win.right, d.win.top, d.win.saved, d.win.rows);
        d.DrawAll();
    };
    open();
    d.focus = 1;
    result = 2;
    WaitMouseRelease();

    int closedList = 0;  // the list field whose entry was just clicked
    for (;;) {
        bool ended = false;
        d.focus = d.NextEditable(d.focus, 1);
        if (d.focus == 0) {  // nothing to edit: as Enter through every field
            d.focus = n;
            ended = true;
        }
        while (!ended) {
            const int i = d.focus;
            const char kind = d.F(i).Kind;
            d.DrawPictureArea();
            bool answeredYes = false;
            u8 r = 0;
            if (IsNumber(kind)) r = d.EditNumber(i);
            else if (kind == 'T') r = d.EditText(i);
            else if (ParamIsYesNo(kind)) r = d.EditYesNo(i, answeredYes);
            else r = d.EditList(i, closedList == i);
            closedList = 0;
            d.DrawField(i);
            // A redraw voids the pass: r becomes 0, so the same field is edited again on the
            // freshly drawn window.
            if (RedrawRequest) {
                r = 0;
                remembered = RedrawRequest;
                d.DrawAll();
            }
            result = r;

            // The mouse after the pass (left button, edges excluded).
            i16 mx = 0, my = 0;
            const bool fieldClick = (IsNumber(kind) || kind == 'T') && r == 2 && TextFieldEndedByClick;
            ReadMouse(mx, my);
            // The click that ended a field acts even when its button is up
            // by now: the first click on OK after typing is never lost.
            const u8 buttons = fieldClick ? u8(2) : ButtonCode;
            const TScreenWindow& w = d.win;
            if (buttons == 2) {
                // The buttons reach into the title bar, so they are tested before it; otherwise a
                // click on OK would start dragging the window.
                if (ParamStrictlyInside(mx, my, w.right - 48, w.top + 4, w.right - 26, w.top + 26)) {
                    result = 8;
                } else if (ParamStrictlyInside(mx, my, w.right - 26, w.top + 4, w.right - 4, w.top + 26)) {
                    result = 3;
                } else if ((arrowMode == 1 || arrowMode == 2) &&
                           ParamStrictlyInside(mx, my, w.right - 70, w.top + 4, w.right - 48, w.top + 26)) {
                    result = 10;
                } else if (placement != 0 && ParamStrictlyInside(mx, my, w.left, w.top, w.right, w.top + 22)) {
                    TrackViewCursorPlain();
                    DragScreenWindow(d.win);
                    result = 0;
                } else if (d.toolField && d.pictureRows > 0 &&
                           ParamStrictlyInside(mx, my, w.right - 110, d.AreaBottom() - 143, w.right - 6,
                                          d.AreaBottom() - 1)) {
                    result = 11;
                } else if (ParamStrictlyInside(mx, my, w.left, d.FirstRowTop(), w.right, w.bottom)) {
                    // The window ends 8 pixels below the last row, so a click there would give n +
                    // 1 without the cap. A click 40 pixels below FirstRowTop gives field 1 + 2 =
                    // 3.
                    const int k = std::min(1 + (my - d.FirstRowTop()) / 16, n);
                    if (d.Editable(k)) d.focus = k;
                    result = 0;
                }
            }

            // The editors and hooks may have changed the current command; the caller's is put back
            // after each pass.
            CurrentCommand = savedCommand;
            bool passedLast = false;
            switch (result) {
            case 1:
                // Result 1 comes from a list and does not move on: the same field runs again, this
                // time with its list closed, and waits for the next input.
                result = 2;
                closedList = d.focus;
                break;
            // Result 2 moves to the next editable field and, past the last one, accepts the
            // dialog. Results 5 and 6 also move on but stay on the last field.
            case 2:
                if (int next = d.NextEditable(d.focus + 1, 1)) d.focus = next;
                else passedLast = true;
                break;
            case 4: case 7:
                if (int prev = d.NextEditable(d.focus - 1, -1)) d.focus = prev;
                break;
            case 5: case 6:
                if (int next = d.NextEditable(d.focus + 1, 1)) d.focus = next;
                break;
            case 11:
                d.ChooseTool();
                result = 0;
                break;
            default: break;
            }

            // A cancel stays a cancel: it undoes a change of field 1 made in
            // the same pass rather than reporting it.
            if ((count & kEndOnFirstChange) && result != 3 && d.F(1).Value != d.entryValue[0]) result = 10;
            const bool outside = count >= kOutsideClickEnds && buttons == 2 &&
                                 !(mx >= w.left && mx <= w.right && my >= w.top && my <= w.bottom);
            ended = result == 3 || result == 8 || result == 9 || result == 10 || (kind == 'D' && answeredYes) ||
                    passedLast || outside;
        }
        CloseScreenWindow(d.win);
        if (!RedrawRequest) break;
        // The view was redrawn under the window: open it again on field 1.
        remembered = RedrawRequest;
        open();
        d.focus = 1;
        result = 2;
        closedList = 0;
    }

    RedrawRequest = remembered;
    if (arrowMode >= 0) RestoreBackground();
    // Decimals now turns from a number format into an output. It is cleared first so that only the
    // focused field, for results 9 and 10, and the output record are marked. A caller that shows
    // the same records again must set Decimals anew.
    for (int k = 0; k < kParamOutputRecord; ++k) fields[std::size_t(k)].Decimals = 0;
    for (int i = 1; i <= n; ++i)
        if (d.F(i).Kind == 'A') DisposePopupList(d.F(i).List);
    if (result > 8) d.F(d.focus).Decimals = result;
    out.Min = f32(d.focus);
    out.Decimals = result;
    out.Width = 0;
    if (result == 3) {
        for (int i = 1; i <= n; ++i) {
            d.F(i).Text = d.entryText[std::size_t(i - 1)];
            d.F(i).Value = d.entryValue[std::size_t(i - 1)];
        }
    } else {
        // An exact comparison with the snapshot, so a value typed back to what it was counts as
        // unchanged.
        for (int i = 1; i <= n; ++i)
            if (!(d.F(i).Text == d.entryText[std::size_t(i - 1)]) || d.F(i).Value != d.entryValue[std::size_t(i - 1)])
                out.Width = 1;
    }
    // When clicks outside may end the dialog, the button is not waited for, so the caller can
    // still see that click and act on it.
    if (count < kOutsideClickEnds) WaitMouseRelease();
}

namespace {

// Gives the same picture to each field shown, so it stays while the focus moves. Clearing
// ToolFlags leaves these dialogs without a tool field, which turns ChooseTool into a no-op.
u8 RunWithPicture(const std::string& title, std::span<TParamField> fields, i32 count, const std::string& pictureName,
                  i16 pictureWidth, i16 pictureHeight, i16 placement, i16 arrowMode) {
    const int n = std::min<int>(count & kFieldCountMask, int(fields.size()));
    for (int i = 0; i < n; ++i) {
        TParamField& p = fields[std::size_t(i)];
        p.PictureName = pictureName;
        p.PictureWidth = pictureWidth;
        p.PictureHeight = pictureHeight;
        p.ToolFlags = 0;
    }
    u8 result = 3;
    // Placement 1 means centred for the wrappers, so the top left corner can only be had by
    // calling ParamDialog itself.
    ParamDialog(title, fields, count, placement == 1 ? 5 : placement, arrowMode, result);
    return result;
}

}  // namespace

u8 ParamDialogEx(const std::string& title, std::span<TParamField> fields, i32 count, const std::string& pictureName,
                 i16 pictureWidth, i16 pictureHeight, i16 placement) {
    return RunWithPicture(title, fields, count, pictureName, pictureWidth, pictureHeight, placement, 0);
}

u8 ParamDialogNoDim(const std::string& title, std::span<TParamField> fields, i32 count,
                    const std::string& pictureName, i16 pictureWidth, i16 pictureHeight, i16 placement) {
    // Arrow mode -1 skips both dimming and restoring the background, and draws no arrow button.
    return RunWithPicture(title, fields, count, pictureName, pictureWidth, pictureHeight, placement, -1);
}

u8 ParamDialogHelp(const std::string& title, std::span<TParamField> fields, i32 count,
                   const std::string& pictureName, i16 pictureWidth, i16 pictureHeight) {
    return ParamDialogEx(title, fields, count, pictureName, pictureWidth, pictureHeight, 1);
}

u8 ParamDialogPlain(const std::string& title, std::span<TParamField> fields, i32 count) {
    return ParamDialogEx(title, fields, count, "", 0, 0, 1);
}

// The four values are copied back even after a cancel, which does no harm because ParamDialog has
// restored them by then. The array has kParamOutputRecord elements because a shorter one would
// return without showing anything.
void AskFourReals(const std::string& title, const std::string& label1, f32& value1, const std::string& label2,
                  f32& value2, const std::string& label3, f32& value3, const std::string& label4, f32& value4,
                  i32 count, u8& result) {
    std::array<TParamField, kParamOutputRecord> fields{};
    const std::string* labels[4] = {&label1, &label2, &label3, &label4};
    f32* values[4] = {&value1, &value2, &value3, &value4};
    for (int k = 0; k < 4; ++k) {
        TParamField& p = fields[std::size_t(k)];
        p.Label = *labels[k];
        p.Kind = 'S';
        p.Width = 8;
        p.Decimals = 3;
        p.Max = 9999.999f;
        p.Min = -9999.999f;
        p.Value = *values[k];
    }
    ParamDialogEx(title, fields, count, "", 0, 0, 1);
    for (int k = 0; k < 4; ++k) *values[k] = fields[std::size_t(k)].Value;
    result = ParamOutput(fields).Decimals;
}

}  // namespace quor
