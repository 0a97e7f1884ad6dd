/*
 * Runs a dialog that sets a turn and a tilt angle in steps of 5, either with its own preview plate
 * or live beside the drawing. In the live variant TurnViewDialog returns after each change with
 * its window still open, so that the caller can redraw and call again. ViewRotationState carries
 * the window, the variant and the repeat timing from call to call. The angles instead travel
 * through the settings record, which is read at each entry, so they must be stored before such a
 * return. TurnDialogRun does the drawing and hit testing within one call.
 */
#include "drawing/TurnViewDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/ViewPads.h"

namespace quor {

// Owned here: TurnViewDialog creates it on demand, and closing or initialising the dialog deletes
// it. References into it do not survive that.
TViewRotationState* ViewRotationState = nullptr;

namespace {

constexpr i16 kMsgTurnGraf = 6410, kMsgTurnNorm = 6411, kMsgTurnOk = 6408, kMsgTurnEsc = 6409;
constexpr i32 kTurnPad = 40;

const char* const kTurnKindIcons[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

std::string TurnText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Record 5's fields of the dialog.
struct TurnSettings {
    f32 tilt = 0, turn = 0;
    i16 variant = 1;
    u8 option = 0;
};

// Without a parameter block the defaults stand: both angles 0 and variant 1, the one with the
// plate.
TurnSettings LoadTurnSettings() {
    TurnSettings s;
    if (!ParamBlock) return s;
    const u8* r = ParamBlock + ParamRecordOffset(kViewSettingsRecord);
    // Copied bytewise, so the offsets in the record need no alignment.
    std::memcpy(&s.tilt, r + kTurnTiltOffset, 4);
    std::memcpy(&s.turn, r + kTurnTurnOffset, 4);
    std::memcpy(&s.variant, r + kTurnVariantOffset, 2);
    s.option = r[kTurnOptionOffset];
    return s;
}

void StoreTurnSettings(const TurnSettings& s) {
    if (!ParamBlock) return;
    u8* r = ParamBlock + ParamRecordOffset(kViewSettingsRecord);
    std::memcpy(r + kTurnTiltOffset, &s.tilt, 4);
    std::memcpy(r + kTurnTurnOffset, &s.turn, 4);
    std::memcpy(r + kTurnVariantOffset, &s.variant, 2);
    r[kTurnOptionOffset] = s.option;
}

// The dialog's buttons: 0 variant, 1 zoom, 2..10 the pad (6 the "PosA"
// toggle), 11 OK, 12 cancel, 13..16 the projection kinds.
struct TurnLayout {
    TButtonRec b[17] = {};
    i32 readoutX = 0, readoutY = 0;
    i32 plateL = 0, plateT = 0, plateR = 0, plateB = 0;
};

// Fills in the window's rectangle as well as the buttons, but draws nothing. It depends only on
// the screen measures and the two flags, so a later call can recompute the layout of a window that
// is already open.
TurnLayout LayOutTurnWindow(TScreenWindow& w, bool live, bool kinds) {
    TurnLayout L;
    i32 top0 = 0, px = 0;
    if (!live) {
        const i32 cx = (ScreenWidth + 1) / 2, cy = (ScreenHeight + 1) / 2;
        // Rounds the left edge down to a multiple of 8. On a screen 1024 wide, cx is 512 and 343
        // becomes 336; the right edge is then 674 and the pad starts at 551.
        w.left = i16((cx - 169) / 8 * 8);
        w.right = i16(w.left + 338);
        top0 = cy - 146;
        // The projection kinds need 62 pixels above top0. Only the top edge moves, so the pad and
        // the lower buttons keep their places.
        w.top = i16(kinds ? cy - 208 : top0);
        w.bottom = i16(cy + 98);
        px = w.right - 123;
    } else {
        w.left = i16(RightColumnLeft + 2);
        w.right = i16(ScreenWidth - 2);
        top0 = ViewTop + 160;
        w.top = i16(kinds ? top0 - 104 : top0);
        w.bottom = i16(ViewTop + 412);
        px = (w.left + w.right) / 2 - 60;
    }
    w.rows = i16((w.bottom - w.top) / 16 + 1);
    L.readoutX = px;
    L.readoutY = top0 + 6;
    const i32 py = top0 + 44;
    for (int k = 0; k < 9; ++k) {
        const i32 x = px + kTurnPad * (k % 3), y = py + kTurnPad * (k / 3);
        L.b[2 + k] = ButtonRec(1, x, y, x + kTurnPad, y + kTurnPad);
    }
    L.b[11] = ButtonRec(1, px, py + 120, px + 60, py + 156);
    L.b[12] = ButtonRec(1, px + 60, py + 120, px + 120, py + 156);
    L.b[0] = ButtonRec(1, px, py + 160, px + 60, py + 196);
    L.b[1] = ButtonRec(1, px + 60, py + 160, px + 120, py + 196);
    if (kinds) {
        if (!live) {
            // Four buttons with gaps of 6 fill the width of 338: (338 - 30) / 4 = 77 each, and the
            // last one ends 6 before the right edge.
            const i32 width = (w.right - w.left - 30) / 4;
            for (int k = 0; k < 4; ++k) {
                const i32 x = w.left + 6 + k * (width + 6);
                L.b[13 + k] = ButtonRec(1, x, w.top + 4, x + width, w.top + 58);
            }
        } else {
            // Two rows of two above the pad in the narrow column.
            for (int k = 0; k < 4; ++k) {
                const i32 x = w.left + 4 + (k % 2) * 76, y = w.top + 4 + (k / 2) * 50;
                L.b[13 + k] = ButtonRec(1, x, y, x + 72, y + 48);
            }
        }
    }
    L.plateL = w.left + 4;
    L.plateT = top0 + 4;
    L.plateR = live ? w.left + 4 : px - 8;  // the live variant shows no plate
    L.plateB = w.bottom - 4;
    return L;
}

// The references are bound to the caller's variables, so a change made in the loop is what the
// next draw shows and what the caller gets back.
struct TurnDialogRun {
    f32& turn;
    f32& tilt;
    i16& kind;
    u8& option;
    TViewRotationState& st;
    bool kinds;
    TurnLayout L;
    // The angles last drawn in the readout. The loop compares against them to skip redraws that
    // would show nothing new.
    f32 shownTurn = 0, shownTilt = 0;

    void DrawVariantButton(bool pressed) const {
        const TButtonRec& r = L.b[0];
        DrawButton(TurnText(st.live ? kMsgTurnNorm : kMsgTurnGraf), st.live ? "_ProjNorm1" : "ProjNormZoom", r, kFace,
                   kBlack, pressed ? 1 : 0);
    }
    void DrawButtonNumber(int n, bool pressed) const {
        const TButtonRec& r = L.b[n];
        if (n == 0) DrawVariantButton(pressed);
        else if (n == 1) DrawIconButtonCentred("ProjNZoom", r, kFace, pressed);
        else if (n <= 10) DrawRotationPadButton(r, n - 2, pressed, option);
        else if (n == 11) DrawButton(TurnText(kMsgTurnOk), "OK", r, kFace, kBlack, pressed ? 1 : 0);
        else if (n == 12) DrawButton(TurnText(kMsgTurnEsc), "Abbruch", r, kFace, kBlack, pressed ? 1 : 0);
        else if (kinds) DrawRotationModeButton(r, n - 13, pressed || kind == n - 12);
    }
    void DrawReadout() {
        DrawRotationReadout(L.readoutX, L.readoutY, turn, tilt);
        shownTurn = turn;
        shownTilt = tilt;
    }
    void DrawPreview() const {
        if (!st.live) DrawRotationPlate(L.plateL, L.plateT, L.plateR, L.plateB, turn, tilt);
    }
    void OpenWindow() {
        L = LayOutTurnWindow(st.window, st.live != 0, kinds);
        OpenScreenWindow(st.window);
        st.windowOpen = 1;
        // A press still held when the window opens (the click that opened it,
        // or the variant button) is no click into it, whatever lies under it.
        st.awaitRelease = ButtonCode != 0 ? 1 : 0;
        DrawFace();
    }
    void DrawFace() {
        HideMouseCursor();
        DrawPlainButton(st.window.left, st.window.top, st.window.right, "", st.window.bottom);
        if (kinds) {
            // Button 15 is the first of the second row in the live layout, while the plate layout
            // has a single row, whose bottom button 13 gives.
            const i32 y = st.live ? L.b[15].bottom + 2 : L.b[13].bottom + 2;
            DrawEtchedHLine(st.window.left + 4, y, st.window.right - 4);
        }
        for (int n = 0; n < 13; ++n) DrawButtonNumber(n, false);
        if (kinds)
            for (int n = 13; n < 17; ++n) DrawButtonNumber(n, false);
        DrawReadout();
    }
    // Closes the window but keeps the state object, so that the variant can be switched and the
    // window opened again.
    void CloseWindow() {
        HideMouseCursor();
        if (st.windowOpen) CloseScreenWindow(st.window);
        st.windowOpen = 0;
    }
    void Store() const {
        TurnSettings s = LoadTurnSettings();
        s.turn = turn;
        s.tilt = tilt;
        // The record holds the inverse of live: 0 means live, and loading treats any other value
        // as the plate variant.
        s.variant = st.live ? 0 : 1;
        s.option = option;
        StoreTurnSettings(s);
    }
    int HitButton() const {
        for (int n = 0; n < 17; ++n) {
            // Without kinds the last four rectangles are all zeros and must not be tested.
            // Neighbouring pad buttons share an edge coordinate; where two match, the lower number
            // wins.
            if (n >= 13 && !kinds) break;
            if (PointInRect(L.b[n], CursorPosX, CursorPosY)) return n;
        }
        return -1;
    }
};

}  // namespace

// Counts buttons from 1, one more than the numbers used inside the dialog. Numbers out of range,
// and 14 to 17 without kinds, give an empty rectangle.
TButtonRec TurnViewButtonRect(int n, bool live, bool kinds) {
    TScreenWindow w;
    const TurnLayout L = LayOutTurnWindow(w, live, kinds);
    return n >= 1 && n <= 17 ? L.b[n - 1] : TButtonRec{};
}

// Drops the state without touching the screen, unlike CloseTurnViewDialog, which closes an open
// window first.
void InitTurnViewDialog() {
    delete ViewRotationState;
    ViewRotationState = nullptr;
}

// Rounds to whole degrees, then limits. Turn may go either way, but tilt stops at 0: a tilt of 3
// lowered by 5 gives -2 and ends as 0.
void ClampTurnAngles(f32& turn, f32& tilt) {
    turn = std::clamp(f32(Round(turn)), -kTurnMaxAngle, kTurnMaxAngle);
    tilt = std::clamp(f32(Round(tilt)), 0.0f, kTurnMaxAngle);
}

void CloseTurnViewDialog() {
    if (!ViewRotationState) return;
    if (ViewRotationState->windowOpen) {
        HideMouseCursor();
        CloseScreenWindow(ViewRotationState->window);
    }
    delete ViewRotationState;
    ViewRotationState = nullptr;
}

void TurnViewDialog(f32& turn, f32& tilt, i16& projectionKind, u8& result, u8& displayOption) {
    result = 0;
    HideMouseCursor();
    // Put back at the end. The loop is left by break or by its condition, never by return, so that
    // the restore is reached.
    const u8 cursorMode = CursorMode;
    CursorMode = 4;
    const TurnSettings loaded = LoadTurnSettings();
    turn = loaded.turn;
    tilt = loaded.tilt;
    // Only the values 0 to 3 are valid; the mask brings any other stored byte into that range.
    displayOption = u8(loaded.option & 3);
    // False when an earlier call returned with the window open; this call then carries on in it
    // without drawing it anew.
    const bool fresh = !ViewRotationState || !ViewRotationState->windowOpen;
    if (!ViewRotationState) ViewRotationState = new TViewRotationState();
    TViewRotationState& st = *ViewRotationState;
    TurnDialogRun d{turn, tilt, projectionKind, displayOption, st, projectionKind > 0, TurnLayout{}};
    if (fresh) {
        st.live = loaded.variant == 0 ? 1 : 0;
        st.firstRepeat = 1;
        d.OpenWindow();
    } else {
        // The run object is new in each call, so its layout is computed again. Taking the loaded
        // angles as shown keeps the first pass from redrawing an unchanged readout.
        d.L = LayOutTurnWindow(st.window, st.live != 0, d.kinds);
        d.shownTurn = turn;
        d.shownTilt = tilt;
    }
    if (!st.live) {
        d.DrawPreview();
        // The click that opened the dialog does not act in it.
        if (fresh) WaitMouseRelease();
    } else if (fresh) {
        // A freshly opened live dialog lets the caller draw its view first.
        result = kTurnViewChanged;
        d.Store();
    }
    while (result == 0) {
        // Without a backend no input could end the loop, so it counts as a cancel.
        if (!ActiveBackend()) {
            result = kTurnViewCancelled;
            break;
        }
        MouseButtonState();
        if (ButtonCode == 0) st.awaitRelease = 0;
        // A release ends a long first wait, so it does not carry over to a later press.
        if (ButtonCode == 0) st.repeatInterval = std::min(st.repeatInterval, kTurnRepeatMs);
        // Auto-repeat: while the button stays held since the last step, the
        // next step waits for the interval (a new press acts at once).
        while (!st.firstRepeat && ButtonCode == 2 && i32(TickCount() - st.lastStep) < st.repeatInterval) {
            Delay(1);
            MouseButtonState();
        }
        TrackViewCursorPlain();
        if (ButtonCode == 4) {
            result = kTurnViewCancelled;
            break;
        }
        // Button code 2 acts on the buttons, but not while the press that was held as the window
        // opened is still down.
        if (ButtonCode == 2 && !st.awaitRelease) {
            const int n = d.HitButton();
            if (n >= 0) {
                d.DrawButtonNumber(n, true);
                const f32 turn0 = turn, tilt0 = tilt;
                bool raise = true;
                switch (n) {
                case 0:
                    // The two variants have different rectangles, so the window is closed, laid
                    // out and opened again. That draws all buttons raised, which is why raise is
                    // cleared. Going live also returns, so that the caller can draw its view;
                    // going back to the plate stays in the loop.
                    d.CloseWindow();
                    st.live = st.live ? 0 : 1;
                    d.OpenWindow();
                    d.DrawPreview();
                    raise = false;
                    if (st.live) {
                        result = kTurnViewGoneLive;
                        d.Store();
                    }
                    break;
                case 1:
                    result = kTurnViewZoom;
                    // Zooming from the plate variant first moves the dialog to the live column,
                    // and the store then records the live variant.
                    if (!st.live) {
                        d.CloseWindow();
                        st.live = 1;
                        d.OpenWindow();
                        raise = false;
                    }
                    d.Store();
                    break;
                case 2: turn -= 5; tilt += 5; break;
                case 3: tilt += 5; break;
                case 4: turn += 5; tilt += 5; break;
                case 5: turn -= 5; break;
                case 6:
                    // Cycles through 0 to 3: 3 + 1 = 4, and 4 & 3 is 0 again.
                    displayOption = u8((displayOption + 1) & 3);
                    break;
                case 7: turn += 5; break;
                case 8: turn -= 5; tilt -= 5; break;
                case 9: tilt -= 5; break;
                case 10: turn += 5; tilt -= 5; break;
                case 11:
                    d.Store();
                    result = st.live ? kTurnViewLiveOk : kTurnViewConfirmed;
                    break;
                case 12: result = kTurnViewCancelled; break;
                default:
                    if (projectionKind >= 1 && projectionKind <= 4 && projectionKind != n - 12) {
                        const i16 old = projectionKind;
                        // Cleared for the moment so that the old button is drawn raised, since
                        // drawing looks at this variable. Going from kind 1 to 2 redraws button 13
                        // this way; button 14 was already drawn pressed above and stays so.
                        projectionKind = 0;
                        d.DrawButtonNumber(old + 12, false);
                    }
                    projectionKind = i16(n - 12);
                    raise = false;
                    break;
                }
                if (turn != turn0 || tilt != tilt0) {
                    ClampTurnAngles(turn, tilt);
                    // At a limit the clamped angle equals the one shown, so a further click
                    // neither redraws nor returns to the caller.
                    if (turn != d.shownTurn || tilt != d.shownTilt) {
                        d.DrawReadout();
                        if (st.live) {
                            result = kTurnViewChanged;
                            d.Store();
                        } else {
                            d.DrawPreview();
                        }
                    }
                }
                if (!st.live) st.lastStep = TickCount();
                // The first step of a press sets the longer wait and the following ones the repeat
                // wait. It must be chosen before firstRepeat is renewed at the end of the pass.
                st.repeatInterval = st.firstRepeat ? kTurnFirstRepeatMs : kTurnRepeatMs;
                // After OK or cancel the window is about to close, so the button is not raised
                // again.
                if (raise && st.windowOpen && result != kTurnViewCancelled && result != kTurnViewConfirmed &&
                    result != kTurnViewLiveOk)
                    d.DrawButtonNumber(n, false);
            }
        }
        st.firstRepeat = ButtonCode == 0 ? 1 : 0;
    }
    // Zoom keeps the window only when no projection kinds are offered; with them it ends the
    // dialog.
    const bool staysOpen =
        result == kTurnViewChanged || result == kTurnViewGoneLive || (result == kTurnViewZoom && !d.kinds);
    if (staysOpen) {
        // Stamped on the way out, so the time the caller spends drawing counts towards the repeat
        // wait of the next call.
        st.lastStep = TickCount();
    } else {
        // Deletes the state that st and d refer to, so neither may be used after this.
        CloseTurnViewDialog();
    }
    HideMouseCursor();
    CursorMode = cursorMode;
}

}  // namespace quor
