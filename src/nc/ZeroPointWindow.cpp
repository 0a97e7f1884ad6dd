/*
 * Runs the modal form on which a point is chosen and, unless it was cancelled, has the data file
 * moved. ChooseZeroPoint lays the form out, activates it and loops: it waits for input, calls a
 * Button handler or edits a text, and repaints. The handlers change the form's fields and the
 * global ZeroPointCode, which SetZeroPoint also turns into the marked button and the range labels.
 * The preview box is placed from Panel1 and the nine point buttons from the preview box, so layout
 * must keep that order.
 */
#include "nc/ZeroPointWindow.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/RecordBlocks.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "shell/OwnForms.h"
#include "ui/Frames.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i32 kZpFormWidth = 515;
constexpr i32 kZpFormHeight = 500;
constexpr i32 kZpCaptionHeight = 22;  // the form's caption strip above the client area
constexpr i32 kZpButtonSide = 36;
constexpr i32 kZpPanelInset = 24;
constexpr i32 kZpEditWidth = 120;
constexpr i32 kZpBlueRgb = 0xFF0000;  // 0x00BBGGRR
constexpr i32 kZpWhiteRgb = 0xFFFFFF;
constexpr i32 kZpBlackRgb = 0;
constexpr i32 kZpFaceRgb = 0xE0E0E0;
// The index is shared with TFrNullp::buttons and kZpHandlers: 0 to 8 the points, 9 "ext", 10 and
// 11 the form's Esc and OK, 12 and 13 the panel's two buttons. Entry 12 is blank because
// ZpDrawButton takes that caption from the message texts.
const char* const kZpCaptions[14] = {"lo", "mo", "ro", "lm", "mm", "rm", "ul", "um", "ur", "ext", "Esc", "OK", "", "OK"};

// Points at a local of ChooseZeroPoint while its loop runs, and is null while no form is open.
TFrNullp* gZpForm = nullptr;

TButtonRec ZpRect(i32 l, i32 t, i32 w, i32 h) { return ButtonRec(1, l, t, l + w, t + h); }

// A message text read width characters wide with its trailing blanks cut.
std::string ZpTrimmed(i16 n, i16 width) {
    std::string s = MessageText(n, width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ZpShowRanges(TFrNullp& f) {
    const TExtent2D& e = ZeroPointExtent;
    const TZeroPointRanges r = ZeroPointRanges(ZeroPointCode, e, f.Edit1, f.Edit2);
    f.Label[7] = ZeroPointFormat(f64(e.max.x) - e.min.x);
    f.Label[10] = ZeroPointFormat(f64(e.max.y) - e.min.y);
    f.Label[8] = ZeroPointFormat(r.x0);
    f.Label[9] = ZeroPointFormat(r.x1);
    f.Label[11] = ZeroPointFormat(r.y0);
    f.Label[12] = ZeroPointFormat(r.y1);
}

void ZpPlainFonts(TFrNullp& f) { f.bold.fill(false); }

void ZpText(i32 x, i32 y, const std::string& s, i32 rgb = kZpBlackRgb) { FormText(x, y, s, rgb); }

// Every record of the data file in screen pixels of the paint box.
void ZpDrawData(const TFrNullp& f) {
    if (!f.preview.drawable) return;
    const TExtent2D e = ZeroPointExtent;
    const f64 s = f.preview.scale;
    const i32 ox = f.PaintBox1.left, oy = f.PaintBox1.top, ph = f.PaintBox1.bottom - f.PaintBox1.top;
    SetPenRgbWidth(1, kZpBlackRgb);
    ReadRecordBlocks(ZeroPointFile, 1000, 0, [&](const TVectorRecord* recs, i32 n) {
        for (i32 i = 0; i < n; ++i) {
            const TVectorRecord& r = recs[i];
            if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
            // Screen y grows downwards, so y is measured up from the bottom edge and the box's
            // minimum corner lands at the lower left. At scale 3.6 a point 100 to its right is 360
            // pixels away.
            const i32 x = ox + i32(std::lround((f64(r.x) - e.min.x) * s));
            const i32 y = oy + ph - i32(std::lround((f64(r.y) - e.min.y) * s));
            // Kind 11 starts a new stroke without drawing; the other three kinds draw a straight
            // line from the last point.
            if (r.kind == 11) GdiMoveTo(x, y);
            else GdiLineTo(x, y);
        }
        return true;
    });
}

// Declared ahead because Timer1Timer calls it before its definition; the unnamed namespaces of one
// source file are the same namespace.
void ZpDrawPreview(const TFrNullp& f);

void ZpDrawButton(const TFrNullp& f, int i) {
    const TButtonRec& r = f.buttons[std::size_t(i)];
    if (!r.visible) return;
    const std::string caption = i == 12 ? ZpTrimmed(609, 16) : kZpCaptions[i];
    // The marked point: pressed, its caption in blue.
    const bool marked = i < 10 && f.bold[std::size_t(i)];
    DrawTextButton(caption, r, kFace, marked ? 9 : kBlack, marked);
}

}  // namespace

TFrNullp* OpenZeroPointForm() { return gZpForm; }

void LayoutZeroPointForm(TFrNullp& f) {
    f.left = (ScreenWidth - kZpFormWidth) / 2;
    f.top = (ScreenHeight - kZpFormHeight) / 2 + 80;
    if (f.left < 0) f.left = 0;
    if (f.top < 0) f.top = 0;
    const i32 cx = f.left, cy = f.top + kZpCaptionHeight;
    // Panel1 comes before buttons[9] and the preview box, which are measured from it. The default
    // preview gives a 144 x 144 box for now; FormActivate lays it out again once the data's box is
    // known.
    f.Panel1 = ZpRect(cx + 5, cy + 5, kZpFormWidth - 15, 370);
    const i32 bottom = f.top + kZpFormHeight;
    f.buttons[10] = ZpRect(f.left + kZpFormWidth - 2 * 80 - 20, bottom - 28 - 10, 80, 28);
    f.buttons[11] = ZpRect(f.left + kZpFormWidth - 80 - 10, bottom - 28 - 10, 80, 28);
    f.buttons[9] = ZpRect(f.Panel1.left + 450 - kZpButtonSide / 2, f.Panel1.top + 250 - kZpButtonSide / 2,
                          kZpButtonSide, kZpButtonSide);
    f.preview = TZeroPointPreview{};
    LayoutZeroPointPreviewBox(f);
    f.Label[1] = ZpTrimmed(3334, 10) + " dx";
    f.Label[2] = ZpTrimmed(3335, 10) + " dy";
    const std::string range = ZpTrimmed(4101, 10);
    f.Label[3] = range + " X0";
    f.Label[4] = range + " Y0";
    f.Label[5] = range + " X1";
    f.Label[6] = range + " Y1";
    const std::string at = ZpTrimmed(4102, 10);
    f.Label[13] = at + " X";
    f.Label[14] = at + " Y";
    f.Label[15] = ZpTrimmed(4103, 39);
}

void LayoutZeroPointPreviewBox(TFrNullp& f) {
    const i32 w = f.preview.width, h = f.preview.height;
    const i32 l = f.Panel1.left + kZpPanelInset + (kZeroPreviewAreaWidth - w) / 2;
    const i32 t = f.Panel1.top + kZpPanelInset + (kZeroPreviewAreaHeight - h) / 2;
    f.PaintBox1 = ZpRect(l, t, w, h);
    for (int i = 0; i < 9; ++i) {
        // Multiplying before dividing keeps the last column and row on the edge for an odd size:
        // with w = 181, 2 * 181 / 2 is 181, where 2 * (181 / 2) would be 180.
        const i32 x = l + (i % 3) * w / 2, y = t + (i / 3) * h / 2;
        f.buttons[std::size_t(i)] = ZpRect(x - kZpButtonSide / 2, y - kZpButtonSide / 2, kZpButtonSide, kZpButtonSide);
    }
    // The outside-point panel over the paint box's middle.
    const i32 pl = l + w / 2 - 155, pt = t + h / 2 - 75;
    f.Panel2 = ZpRect(pl, pt, 310, 150);
    // The edit fields lie on the text cells the field editor writes in.
    const i32 column = (pl + 150 + 7) / 8, row1 = (pt + 40 + 15) / 16;
    f.Edit1Box = ZpRect(8 * column, 16 * row1 + 4, kZpEditWidth, 12);
    f.Edit2Box = ZpRect(8 * column, 16 * (row1 + 2) + 4, kZpEditWidth, 12);
    f.buttons[12] = ZpRect(pl + 40, pt + 110, 80, 28);
    f.buttons[13] = ZpRect(pl + 190, pt + 110, 80, 28);
    // ZpRect has just built new records, so their visibility is set again from panelShown.
    f.buttons[12].visible = f.buttons[13].visible = f.panelShown ? 1 : 0;
}

// Stores the code even when no form is open. With a form, a code without a button leaves all marks
// off.
void SetZeroPoint(u8 code) {
    TFrNullp* f = gZpForm;
    ZeroPointCode = code;
    if (!f) return;
    ZpPlainFonts(*f);
    const int b = ZeroPointFormButton(code);
    if (b >= 0) f->bold[std::size_t(b)] = true;
    ZpShowRanges(*f);
}

void TFrNullp::Button1Click() { SetZeroPoint(kZeroPointCodes[0]); }
void TFrNullp::Button2Click() { SetZeroPoint(kZeroPointCodes[1]); }
void TFrNullp::Button3Click() { SetZeroPoint(kZeroPointCodes[2]); }
void TFrNullp::Button4Click() { SetZeroPoint(kZeroPointCodes[3]); }
void TFrNullp::Button5Click() { SetZeroPoint(kZeroPointCodes[4]); }
void TFrNullp::Button6Click() { SetZeroPoint(kZeroPointCodes[5]); }
void TFrNullp::Button7Click() { SetZeroPoint(kZeroPointCodes[6]); }
void TFrNullp::Button8Click() { SetZeroPoint(kZeroPointCodes[7]); }
void TFrNullp::Button9Click() { SetZeroPoint(kZeroPointCodes[8]); }

// Opens the panel without touching ZeroPointCode; the outside point takes effect in Button14Click.
void TFrNullp::Button10Click() {
    ZpPlainFonts(*this);
    bold[kZeroPointExtButton] = true;
    panelShown = true;
    buttons[12].visible = buttons[13].visible = 1;
}

void TFrNullp::Button11Click() {
    // This code is what keeps ChooseZeroPoint from moving the file; done alone would still apply
    // the point.
    ZeroPointCode = kZeroPointCancelled;
    done = true;
}

void TFrNullp::Button12Click() { done = true; }

void TFrNullp::Button13Click() {
    panelShown = false;
    buttons[12].visible = buttons[13].visible = 0;
    // The panel covered part of the preview, which Timer1Timer now redraws on the next pass of the
    // loop.
    timerOn = true;
}

void TFrNullp::Button14Click() {
    panelShown = false;
    buttons[12].visible = buttons[13].visible = 0;
    // Code 0 makes the ranges, and later the shift, use Edit1 and Edit2.
    SetZeroPoint(kZeroPointOutside);
    timerOn = true;
}

void TFrNullp::FormActivate() {
    // The box comes first, as texts, preview size and starting code all derive from it. The result
    // can be ignored: a file without points leaves the zero box, whose preview is not drawable.
    // The texts must be set before SetZeroPoint, which may compute the ranges from them.
    ReadZeroPointExtent(ZeroPointFile, ZeroPointExtent);
    Edit1 = ZeroPointFormat(ZeroPointExtent.min.x);
    Edit2 = ZeroPointFormat(ZeroPointExtent.min.y);
    while (!Edit1.empty() && Edit1.front() == ' ') Edit1.erase(0, 1);
    while (!Edit2.empty() && Edit2.front() == ' ') Edit2.erase(0, 1);
    preview = LayoutZeroPointPreview(ZeroPointExtent);
    LayoutZeroPointPreviewBox(*this);
    SetZeroPoint(ZeroPointCodeOfExtent(ZeroPointExtent));
    Paint();
    timerOn = true;
}

void TFrNullp::Timer1Timer() {
    timerOn = false;
    ZpDrawPreview(*this);
}

namespace {
void ZpDrawPreview(const TFrNullp& f) {
    const TButtonRec& b = f.PaintBox1;
    // right and bottom are exclusive, hence the - 1. The fill wipes what the panel or an earlier
    // drawing left, so it precedes frame and data.
    GdiFillRect(b.left, b.top, b.right - 1, b.bottom - 1, kZpWhiteRgb);
    SetPenRgbWidth(1, kZpBlueRgb);
    GdiLine(b.left, b.top, b.right - 1, b.top);
    GdiLine(b.right - 1, b.top, b.right - 1, b.bottom - 1);
    GdiLine(b.right - 1, b.bottom - 1, b.left, b.bottom - 1);
    GdiLine(b.left, b.bottom - 1, b.left, b.top);
    ZpDrawData(f);
    CopyPenMode();
    // The buttons stand over the preview's corners.
    for (int i = 0; i < 9; ++i) ZpDrawButton(f, i);
}
}  // namespace

void TFrNullp::Paint() {
    const i32 right = left + kZpFormWidth, bottom = top + kZpFormHeight;
    GdiFillRect(left, top + kZpCaptionHeight, right - 1, bottom - 1, kZpFaceRgb);
    GdiFillRect(Panel1.left, Panel1.top, Panel1.right - 1, Panel1.bottom - 1, kZpFaceRgb);
    DrawSunkenFrame(Panel1.left, Panel1.top, Panel1.right - 1, Panel1.bottom - 1);
    // The size beside the preview, the ranges below it.
    const i32 rx = Panel1.left + 396;
    ZpText(rx, Panel1.top + 24, Label[1]);
    ZpText(rx, Panel1.top + 42, Label[7]);
    ZpText(rx, Panel1.top + 70, Label[2]);
    ZpText(rx, Panel1.top + 88, Label[10]);
    const i32 ly = Panel1.bottom + 8;
    ZpText(left + 10, ly, Label[3]);
    ZpText(left + 110, ly, Label[8]);
    ZpText(left + 10, ly + 20, Label[5]);
    ZpText(left + 110, ly + 20, Label[9]);
    ZpText(left + 200, ly, Label[4]);
    ZpText(left + 300, ly, Label[11]);
    ZpText(left + 200, ly + 20, Label[6]);
    ZpText(left + 300, ly + 20, Label[12]);
    for (int i = 0; i < 12; ++i) ZpDrawButton(*this, i);
    // With timerOn set, Timer1Timer draws the preview on the next pass; drawing it here too would
    // do the work twice.
    if (!timerOn) ZpDrawPreview(*this);
    // The panel is painted last because it lies over the preview and its buttons.
    if (!panelShown) return;
    const TButtonRec& p = Panel2;
    GdiFillRect(p.left, p.top, p.right - 1, p.bottom - 1, kZpFaceRgb);
    DrawRaisedFrame(p.left, p.top, p.right - 1, p.bottom - 1);
    ZpText(p.left + 10, p.top + 10, Label[15]);
    ZpText(p.left + 20, Edit1Box.top, Label[13]);
    ZpText(p.left + 20, Edit2Box.top, Label[14]);
    for (const TButtonRec* e : {&Edit1Box, &Edit2Box}) {
        GdiFillRect(e->left, e->top, e->right - 1, e->bottom - 1, kZpWhiteRgb);
        ZpText(e->left + 2, e->top, e == &Edit1Box ? Edit1 : Edit2);
    }
    ZpDrawButton(*this, 12);
    ZpDrawButton(*this, 13);
}

void ChooseZeroPoint(const std::string& dataFile) {
    ZeroPointFile = dataFile;
    TFrNullp f;
    LayoutZeroPointForm(f);
    TOwnForm form;
    DimBackground(80);
    OpenOwnForm(form, f.left, f.top, kZpFormWidth, kZpFormHeight, ZpTrimmed(4100, 39), false);
    TFrNullp* const outer = gZpForm;
    // SetZeroPoint reaches the form through gZpForm, so this must precede FormActivate. The outer
    // pointer is put back after the loop, since f dies with this function.
    gZpForm = &f;
    f.FormActivate();
    using Handler = void (TFrNullp::*)();
    static constexpr Handler kZpHandlers[14] = {
        &TFrNullp::Button1Click,  &TFrNullp::Button2Click,  &TFrNullp::Button3Click,  &TFrNullp::Button4Click,
        &TFrNullp::Button5Click,  &TFrNullp::Button6Click,  &TFrNullp::Button7Click,  &TFrNullp::Button8Click,
        &TFrNullp::Button9Click,  &TFrNullp::Button10Click, &TFrNullp::Button11Click, &TFrNullp::Button12Click,
        &TFrNullp::Button13Click, &TFrNullp::Button14Click};
    while (!f.done) {
        if (f.timerOn) f.Timer1Timer();
        // Copied anew on each pass, so hiding entries here changes what can be hit and not what is
        // drawn. The edit boxes follow the 14 buttons as entries 14 and 15.
        std::vector<TButtonRec> hits(f.buttons.begin(), f.buttons.end());
        // The panel covers the preview's buttons while it is shown.
        for (int i = 0; i < 12 && f.panelShown; ++i) hits[std::size_t(i)].visible = 0;
        hits.push_back(f.Edit1Box);
        hits.push_back(f.Edit2Box);
        hits[14].visible = hits[15].visible = f.panelShown ? 1 : 0;
        u8 key = 255;
        const int hit = WaitFormInput(hits, key);
        PendingKey = 255;
        if (hit == kFormCancelled) {
            // Esc, the right button or the program's close: as "Esc".
            if (f.panelShown) f.Button13Click();
            else f.Button11Click();
        } else if (hit == kFormKey && key == 13) {
            // Enter confirms the panel while it is shown, otherwise the whole form.
            if (f.panelShown) f.Button14Click();
            else f.Button12Click();
        } else if (hit >= 0 && hit < 14) {
            (f.*kZpHandlers[hit])();
        } else if (hit == 14 || hit == 15) {
            const TButtonRec& e = hit == 14 ? f.Edit1Box : f.Edit2Box;
            std::string& text = hit == 14 ? f.Edit1 : f.Edit2;
            ShortStr s(text);
            TFieldResult res = 0;
            // The box goes back from pixels to cells, 120 / 8 = 15 of them wide. The edit works on
            // the copy s, and result 3 discards it.
            EditTextField(i16(e.left / 8), i16(e.top / 16), i16(kZpEditWidth / 8), 5, s, kWhite, kBlack, res);
            if (res != 3) text = s.Str();
        }
        if (!f.done) f.Paint();
    }
    gZpForm = outer;
    CloseOwnForm(form);
    RestoreBackground();
    // The texts matter for the outside point only; for the nine points the shift comes from the
    // box alone.
    if (ZeroPointCode != kZeroPointCancelled) ApplyZeroPoint(f.Edit1, f.Edit2);
}

}  // namespace quor
