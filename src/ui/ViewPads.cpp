/*
 * Shows two pop-up pads for the drawing view: one to pick a zoom or move command, one to turn and
 * tilt the view with a small preview. Both set CursorMode for their own time, open a window, draw
 * their buttons and loop on NextClick, comparing the click with the button rectangles. The zoom
 * pad only returns the number of the button. The rotation dialog changes the caller's values at
 * each click, through the references in RotationDialog. Its parts are drawn by functions that take
 * what they show as parameters, so they can also be used without the dialog.
 */
#include "ui/ViewPads.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgViewPad = 6402, kMsgZoomIn = 6403, kMsgZoomOut = 6404, kMsgAll = 6405, kMsgNormal = 6406,
              kMsgPosition = 6407, kMsgViewPadsOk = 6408, kMsgEsc = 6409;

std::string ViewPadsText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Runs the tracking steps until a left click or a cancel (right button,
// Esc, N, a redraw request); without a window it cancels.
u8 NextClick() {
    for (;;) {
        // The same code as the right button, so callers need no separate case for a missing
        // window.
        if (!ActiveBackend()) return 4;
        TrackViewCursorPlain();
        if (ButtonCode == 2 || ButtonCode == 4) return ButtonCode;
    }
}

bool ViewPadsHit(const TButtonRec& r) { return PointInRect(r, CursorPosX, CursorPosY); }

}  // namespace

void ShowZoomPad(i16& choice) {
    HideMouseCursor();
    const u8 cursorMode = CursorMode;
    CursorMode = 4;
    DrawStatusButton(1, true, 1);
    TScreenWindow w;
    w.left = i16(ScreenWidth - 149);
    w.right = i16(ScreenWidth - 4);
    w.top = 80;
    w.bottom = 404;
    w.rows = i16((w.bottom - w.top) / 16 + 1);
    OpenScreenWindow(w);
    DrawPlainButton(w.left, w.top, w.right, ViewPadsText(kMsgViewPad), w.bottom);
    const TButtonRec close = ButtonRec(1, w.right - 26, w.top + 4, w.right - 3, w.top + 26);
    DrawTextButton("", close, kFace, kBlack, false);
    DrawNamedBitmap(close.left + 4, close.top + 3, 16, 16, "Abbruch", kSrcCopy);
    const i32 c = ScreenWidth - 136;
    // 0 to 8 are the pad, row by row, and 9 to 12 the wide buttons below it. The order matters,
    // because choice is the index plus 1.
    TButtonRec buttons[13];
    // The pad: built-in icons by the first character of the caption.
    const char padIcons[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
    for (int k = 0; k < 9; ++k) {
        const i32 x = c + 40 * (k % 3), y = 114 + 40 * (k / 3);
        buttons[k] = ButtonRec(1, x, y, x + 40, y + 40);
        DrawTextButton(std::string(1, padIcons[k]), buttons[k], kFace, kBlack, false);
    }
    const struct {
        i16 text;
        const char* icon;
    } wide[4] = {{kMsgZoomIn, "GRAFIKZOOMP"}, {kMsgZoomOut, "GRAFIKZOOMM"}, {kMsgAll, "GRAFIKAlles"},
                 {kMsgNormal, "GRAFIKNorm"}};
    for (int k = 0; k < 4; ++k) {
        // The wide buttons start at 234, right under the pad (114 + 3 * 40), and the last one ends
        // at 394, 10 pixels above the bottom of the window.
        buttons[9 + k] = ButtonRec(1, c, 234 + 40 * k, c + 120, 274 + 40 * k);
        DrawButton(ViewPadsText(wide[k].text), wide[k].icon, buttons[9 + k], kFace, kBlack, 0);
    }
    // The click that opened the pad must be over, or NextClick could take it as a choice.
    WaitMouseRelease();
    choice = -1;
    while (choice < 0) {
        if (NextClick() != 2) {
            choice = 0;
            break;
        }
        if (ViewPadsHit(close)) {
            choice = 0;
            break;
        }
        // The search stops at the first hit and gives 1 to 9 for the pad and 10 to 13 for the wide
        // buttons. A click beside them leaves choice at -1, and the loop waits for the next one.
        for (int k = 0; k < 13 && choice < 0; ++k)
            if (ViewPadsHit(buttons[k])) choice = i16(k + 1);
    }
    HideMouseCursor();
    CursorMode = cursorMode;
    CloseScreenWindow(w);
    DrawStatusButton(1, true, 0);
}

namespace {

// The limit Turn sets for both angles. It stays below the 90 at which DrawRotationPlate changes to
// the underside of the box.
constexpr f32 kMaxAngle = 89.99f;
constexpr i32 kPadSize = 40;

// In the order of the pad index, row by row: PadClick casts the index to this type, and kPadIcons
// is indexed the same way.
enum class PadAction : u8 { UpLeft, Up, UpRight, Left, Position, Right, DownLeft, Down, DownRight };

const char* const kPadIcons[9] = {"DrehenLiOb", "DrehenOben",  "DrehenReOb", "DrehenLinks", nullptr,
                                  "DrehenRechts", "DrehenLiUn", "DrehenUnten", "DrehenReUn"};
const char* const kModePictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

i16 RotationToggleColour(u8 toggle) {
    switch (toggle) {
    case 1: return kBlack;
    case 2: return 3;
    case 3: return 12;
    // Toggle 0 writes the caption in the colour of the button face, so it does not stand out.
    default: return kFace;
    }
}

}  // namespace

void DrawRotationPadButton(const TButtonRec& r, int k, bool pressed, u8 option) {
    if (k < 0 || k > 8) return;
    if (kPadIcons[k]) DrawIconButtonCentred(kPadIcons[k], r, kFace, pressed);
    else DrawTextButton(ViewPadsText(kMsgPosition), r, kFace, RotationToggleColour(option), pressed);
}

void DrawRotationModeButton(const TButtonRec& r, int k, bool pressed) {
    if (k < 0 || k > 3) return;
    DrawTextButton("", r, kFace, kBlack, pressed);
    // Centred by half the picture size, 36 and 24. The dialog's mode buttons are 77 x 54, which
    // leaves a narrow border around the 72 x 48 picture.
    DrawNamedBitmap((r.left + r.right) / 2 - 36, (r.top + r.bottom) / 2 - 24, 72, 48, kModePictures[k], kSrcCopy);
}

void DrawRotationReadout(i32 x, i32 y, f32 turn, f32 tilt) {
    HideMouseCursor();
    GdiFillRect(x, y, x + 120, y + 32, ColorCodeToRgb(510));
    DrawNamedBitmap(x + 2, y, 16, 16, "_DrehenWiXY", kSrcCopy);
    DrawNamedBitmap(x + 2, y + 16, 16, 16, "_DrehenWiYZ", kSrcCopy);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    // F8 is the degree sign in the DOS code page.
    TextOutDos(x + 24, y, FormatReal(6, 1, turn) + "\xF8");
    TextOutDos(x + 24, y + 16, FormatReal(6, 1, tilt) + "\xF8");
    CopyPenMode();
}

// Draws a box of 100 x 80 x 28 as seen under the two angles. Only the faces turned towards the
// viewer are drawn, so no sorting by depth is needed.
void DrawRotationPlate(i32 l, i32 t, i32 r, i32 b, f32 turn, f32 tilt) {
    HideMouseCursor();
    GdiFillRect(l, t, r, b, ColorCodeToRgb(261));
    // Screen y grows downwards; with the sign changed, a positive turn runs anticlockwise on the
    // screen.
    const f64 a = -f64(turn) * std::numbers::pi / 180, tl = f64(tilt) * std::numbers::pi / 180;
    auto corner = [&](f64 x, f64 y, f64 z) {
        // The point is turned about the middle of the base, (50, 40), and then tilted. At tilt 0
        // the height drops out and the box is seen from above; towards 90 the depth shrinks and
        // the height shows in full. With both angles 0 the middle of the base lands on (102, 112).
        const f64 dx = x - 50, dy = y - 40;
        const f64 xr = 50 + dx * std::cos(a) - dy * std::sin(a) + 52;
        const f64 yr = 40 + dx * std::sin(a) + dy * std::cos(a) - 28;
        return gfx::Point{Round(xr), Round(yr * std::cos(tl) - z * std::sin(tl)) + 100};
    };
    auto face = [&](i16 colour, std::initializer_list<gfx::Point> pts) {
        SetFillStyle(1, colour);
        SetDrawColor(kBlack);
        const std::vector<gfx::Point> v(pts);
        GdiPolygon(i32(v.size()), v.data());
    };
    // The corners are counted from the top left of the given rectangle, so the view port must be
    // set before the faces and reset after them.
    SetViewPort(i16(l), i16(t), i16(r), i16(b));
    const f64 zTop = 28;
    // Turn stops at 89.99, so only an angle handed in from outside leads here.
    if (tilt >= 90)
        face(9, {corner(0, 0, 0), corner(100, 0, 0), corner(100, 80, 0), corner(0, 80, 0)});
    else
        face(7, {corner(0, 0, zTop), corner(100, 0, zTop), corner(100, 80, zTop), corner(0, 80, zTop)});
    // The side at y = 80 stays in front for turns between -90 and 90.
    face(3, {corner(0, 80, 0), corner(100, 80, 0), corner(100, 80, zTop), corner(0, 80, zTop)});
    // At a turn of 30 the middle of the left side moves 50 * sin 30 = 25 down, towards the viewer,
    // and the right side moves as far away. A negative turn swaps the two.
    if (turn >= 0)
        face(8, {corner(0, 0, 0), corner(0, 80, 0), corner(0, 80, zTop), corner(0, 0, zTop)});
    else
        face(8, {corner(100, 0, 0), corner(100, 80, 0), corner(100, 80, zTop), corner(100, 0, zTop)});
    ResetViewPort();
    CopyPenMode();
}

namespace {

// The first four members refer to the caller's variables. A click changes them at once, and ending
// with Esc does not bring the old values back; a caller that wants them must keep them.
struct RotationDialog {
    f32& angleXY;
    f32& angleYZ;
    i16& displayMode;
    u8& toggle;
    TScreenWindow win;
    i32 top0 = 0;  // the top without the mode buttons
    i32 px = 0, py = 0;
    TButtonRec pad[9] = {}, ok{}, esc{}, modes[4] = {};

    void DrawPadButton(int k, bool pressed) const { DrawRotationPadButton(pad[k], k, pressed, toggle); }

    void DrawMode(int k, bool pressed) const { DrawRotationModeButton(modes[k], k, pressed); }

    void DrawReadout() const { DrawRotationReadout(px, top0 + 6, angleXY, angleYZ); }

    // The box 100 x 80 x 28 turned by the angles, in the left part.
    void DrawPreview() const { DrawRotationPlate(win.left + 4, top0 + 4, px - 8, win.bottom - 4, angleXY, angleYZ); }

    void Open() {
        const i32 cx = (ScreenWidth + 1) / 2, cy = (ScreenHeight + 1) / 2;
        win.left = i16((cx - 169) / 8 * 8);
        win.right = i16(win.left + 338);
        top0 = cy - 125;
        // The row of mode buttons adds 62 pixels above top0. Everything else is measured from top0
        // and so keeps its place with or without the row.
        win.top = i16(displayMode > 0 ? top0 - 62 : top0);
        win.bottom = i16(cy + 77);
        win.rows = i16((win.bottom - win.top) / 16 + 1);
        OpenScreenWindow(win);
        DrawPlainButton(win.left, win.top, win.right, "", win.bottom);
        if (displayMode > 0) {
            // For the width of 338 this is 77: four buttons and five gaps of 6 fill the window
            // exactly.
            const i32 width = (win.right - win.left - 30) / 4;
            for (int k = 0; k < 4; ++k) {
                const i32 x = win.left + 6 + k * (width + 6);
                modes[k] = ButtonRec(1, x, win.top + 4, x + width, win.top + 58);
                DrawMode(k, displayMode == k + 1);
            }
            DrawEtchedHLine(win.left + 4, top0 + 2, win.right - 4);
        }
        // Three pad buttons of 40 pixels and a margin of 3 to the right edge.
        px = win.right - 123;
        py = top0 + 40;
        for (int k = 0; k < 9; ++k) {
            const i32 x = px + kPadSize * (k % 3), y = py + kPadSize * (k / 3);
            pad[k] = ButtonRec(1, x, y, x + kPadSize, y + kPadSize);
            DrawPadButton(k, false);
        }
        ok = ButtonRec(1, px, py + 120, px + 60, py + 160);
        esc = ButtonRec(1, px + 60, py + 120, px + 120, py + 160);
        DrawButton(ViewPadsText(kMsgViewPadsOk), "OK", ok, kFace, kBlack, 0);
        DrawButton(ViewPadsText(kMsgEsc), "Abbruch", esc, kFace, kBlack, 0);
        DrawReadout();
        DrawPreview();
    }

    // A turn of the pad; true when an angle changed.
    bool Turn(PadAction act) {
        f32 xy = angleXY, yz = angleYZ;
        switch (act) {
        case PadAction::UpLeft: xy -= 5; yz += 5; break;
        case PadAction::Up: yz += 5; break;
        case PadAction::UpRight: xy += 5; yz += 5; break;
        case PadAction::Left: xy -= 5; break;
        case PadAction::Right: xy += 5; break;
        case PadAction::DownLeft: xy -= 5; yz -= 5; break;
        case PadAction::Down: yz -= 5; break;
        case PadAction::DownRight: xy += 5; yz -= 5; break;
        case PadAction::Position: return false;
        }
        // Rounding brings the angle back to whole degrees before the limit applies: 85 and a step
        // of 5 gives 90 and then 89.99, and a step back gives 84.99 and then 85. Both angles pass
        // through this, even if only one was turned.
        xy = std::clamp(f32(Round(xy)), -kMaxAngle, kMaxAngle);
        // The tilt does not go below 0, so a step down from 0 changes nothing, and PadClick then
        // skips the redraw.
        yz = std::clamp(f32(Round(yz)), 0.0f, kMaxAngle);
        const bool changed = xy != angleXY || yz != angleYZ;
        angleXY = xy;
        angleYZ = yz;
        return changed;
    }

    // A click on the pad: the button pressed while it acts.
    void PadClick(int k) {
        DrawPadButton(k, true);
        const PadAction act = PadAction(k);
        if (act == PadAction::Position) {
            // Runs 0, 1, 2, 3 and back to 0. The button is drawn again while pressed so that the
            // new caption colour shows at once.
            toggle = u8((toggle + 1) % 4);
            DrawPadButton(k, true);
        } else if (Turn(act)) {
            DrawReadout();
            DrawPreview();
            Delay(200);
        }
        Delay(100);
        DrawPadButton(k, false);
        // Makes one click one step; with the button still held, NextClick could return the same
        // click again.
        WaitMouseRelease();
    }

    void ModeClick(int k) {
        // A click on the current mode does not switch it off.
        if (displayMode == k + 1) return;
        // Releases the old button first, so that just one of the four looks pressed.
        if (displayMode >= 1 && displayMode <= 4) DrawMode(displayMode - 1, false);
        displayMode = i16(k + 1);
        DrawMode(k, true);
        WaitMouseRelease();
    }
};

}  // namespace

void ViewRotationDialog(f32& angleXY, f32& angleYZ, i16& displayMode, u8& positionToggle, u8& result) {
    HideMouseCursor();
    const u8 cursorMode = CursorMode;
    CursorMode = 4;
    RotationDialog d{angleXY, angleYZ, displayMode, positionToggle, TScreenWindow{}};
    d.Open();
    WaitMouseRelease();
    result = 0;
    while (result == 0) {
        // A cancel gives 3, the same as the Esc button.
        if (NextClick() != 2) {
            result = 3;
            break;
        }
        if (ViewPadsHit(d.ok)) {
            result = 2;
        } else if (ViewPadsHit(d.esc)) {
            result = 3;
        } else {
            // Neighbouring buttons share an edge: the first hit counts.
            int pad = 0, mode = 0;
            while (pad < 9 && !ViewPadsHit(d.pad[pad])) ++pad;
            while (mode < 4 && !(d.modes[mode].visible && ViewPadsHit(d.modes[mode]))) ++mode;
            // 9 and 4 stand for no hit, so a click beside the buttons goes round again. Without
            // the mode row its records were not filled in, which is why visible is tested before
            // the hit.
            if (pad < 9) d.PadClick(pad);
            else if (mode < 4) d.ModeClick(mode);
        }
    }
    HideMouseCursor();
    CloseScreenWindow(d.win);
    CursorMode = cursorMode;
}

}  // namespace quor
