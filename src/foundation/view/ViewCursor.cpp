/*
 * Turns mouse, keyboard and an optional input device into the shared ButtonCode, PendingKey and
 * CursorRec. A tracking step reads the input, converts the pixel to a world point, snaps it to the
 * grid if that is on and finally draws the cursor there; TrackViewCursor also handles wheel zoom,
 * edge panning and the coordinate panel, which the plain form leaves out. The waiting helpers poll
 * MouseButtonState until a key, a button or a redraw request ends the wait, and return early when
 * there is no backend.
 */
#include "foundation/view/ViewCursor.h"

#include <algorithm>
#include <cstdio>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/Sounds.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"

namespace quor {

TVectorRecord CursorRec = {};
u8 PendingKey = 255;
u8 ExtendedKeyFlag = 0;
i16 HoverTipIndex = -1;
TInputDevice* InputDeviceHook = nullptr;
HelpKeyHook HelpHook = nullptr;

namespace {

u8 ViewCursorUpper(u8 c) { return (c >= 'a' && c <= 'z') ? u8(c - 32) : c; }

// Alt+letter scan codes along the keyboard rows.
u8 AltLetterCode(u8 scan) {
    static constexpr char kRow1[] = "QWERTYUIOP";  // 16..25
    static constexpr char kRow2[] = "ASDFGHJKL";   // 30..38
    static constexpr char kRow3[] = "ZXCVBNM";     // 44..50
    char letter = 0;
    if (scan >= 16 && scan <= 25) letter = kRow1[scan - 16];
    else if (scan >= 30 && scan <= 38) letter = kRow2[scan - 30];
    else if (scan >= 44 && scan <= 50) letter = kRow3[scan - 44];
    return letter ? u8(192 + (letter - 'A' + 1)) : 0;
}

// A scan code has one of three results: it is passed on in PendingKey, turned into a ButtonCode,
// or carried out at once as a zoom or help call. In the last two cases PendingKey becomes 255 so
// the caller does not handle the key again.
void TranslateScanCode(u8 scan) {
    switch (scan) {
    case 59: case 61: case 62: case 64: case 71: case 72: case 73: case 75:
    case 77: case 79: case 80: case 81: case 83: case 8:
        PendingKey = scan;
        return;
    case 60:
        ButtonCode = 1;
        PendingKey = 255;
        return;
    case 63:
        ButtonCode = 8;
        PendingKey = 255;
        return;
    case 65:
        ZoomAtCursor(true);
        PendingKey = 255;
        return;
    case 66:
        ZoomAtCursor(false);
        PendingKey = 255;
        return;
    case 67:
        // While a command runs F9 shows its help; between commands the menu
        // loop takes it as the switch to help mode.
        PendingKey = CommandChosen ? 255 : 67;
        if (CommandChosen) CallHelpHook();
        return;
    default:
        break;
    }
    if (u8 alt = AltLetterCode(scan)) {
        PendingKey = alt;
    } else if (scan >= 120 && scan <= 128) {
        // Maps 120..128 to 177..185; code 129 below takes 176, just before them.
        PendingKey = u8(177 + (scan - 120));
    } else if (scan == 129) {
        PendingKey = 176;
    } else {
        PendingKey = 255;
    }
}

// Grid snap of the cursor world point; moves the screen point with it.
void SnapToGrid(i16& sx, i16& sy) {
    // With a step of 10, x = 23.7 becomes 2.37 steps, rounds to 2 and snaps to 20. The steps must
    // not be zero.
    CursorRec.x = f32(Round(CursorRec.x / GridStepX)) * GridStepX;
    CursorRec.y = f32(Round(CursorRec.y / GridStepY)) * GridStepY;
    i32 x, y;
    // The drawn cursor has to sit on the snapped point, so its pixel is worked out again from the
    // world position.
    WorldToScreenPlain(CursorRec.x, CursorRec.y, x, y);
    sx = ClampI16(x);
    sy = ClampI16(y);
}

void SetCursorRec(i16 sx, i16 sy) {
    f32 x, y;
    ScreenToWorld(sx, sy, x, y);
    CursorRec = MakeRecord(0, x, y);
}

// Reads the mouse and the key, as the first steps of both tracking forms.
void ReadInputStep(i16& sx, i16& sy, bool wheel) {
    ReadMouse(sx, sy);
    if (InputDeviceHook) PollInputDevice();
    // Placed after the device poll so that a redraw request overrides the device's button; a key
    // read below can still replace it.
    if (RedrawRequest == 1) ButtonCode = 4;
    ExtendedKeyFlag = 0;
    // ReadViewKey may also change sx and sy, so the key is read before the callers turn them into
    // a world point.
    if (KeyBuffer.count > 0) ReadViewKey(sx, sy);
    else PendingKey = 255;
    if (wheel) WheelZoom();
}

void MoveDrawnCursor(i16 sx, i16 sy) {
    // Nothing is redrawn while the cursor is shown and has not moved. CursorPosX and CursorPosY
    // are updated here, so TrackViewCursor must compare against them before this call.
    if (sx == CursorPosX && sy == CursorPosY && CursorShown) return;
    HideMouseCursor();
    DrawMouseCursor(sx, sy);
    CursorPosX = sx;
    CursorPosY = sy;
}

i32 ViewCursorLightPanel() { return i32(ShadeRgb(u32(PanelColor), 10)); }

}  // namespace

void InitViewCursor() {
    CursorRec = {};
    PendingKey = 255;
    ExtendedKeyFlag = 0;
    HoverTipIndex = -1;
}

// Enter, J, O and Y act as button 2, Esc and N as button 4 with CamError set; the key itself also
// stays in PendingKey. A zero byte announces an extended key whose scan code follows. Afterwards a
// position too far outside is pulled back and the real pointer is moved with it.
void ReadViewKey(i16& x, i16& y) {
    ExtendedKeyFlag = 0;
    const u8 key = ViewCursorUpper(ReadKey());
    PendingKey = key;
    switch (key) {
    case 13: case 'J': case 'O': case 'Y':
        ButtonCode = 2;
        break;
    case 27: case 'N':
        ButtonCode = 4;
        CamError = 1;
        break;
    case 2:
        LogCommand(0, "***MARKE*** " + DateText() + TimeText());
        break;
    case 0:
        ExtendedKeyFlag = 1;
        // A lone 0 (its scan code lost to a full buffer) reads as no key.
        if (KeyBuffer.count > 0) TranslateScanCode(ReadKey());
        else PendingKey = 255;
        break;
    default:
        break;
    }
    const i16 cx = std::clamp<i16>(x, -5, ScreenWidth);
    const i16 cy = std::clamp<i16>(y, -5, i16(ViewBottom + 5));
    if (cx != x || cy != y) {
        x = cx;
        y = cy;
        i16 left, top;
        GetWindowOrigin(left, top);
        SetMousePos(i16(x + left + 2), i16(y + top - 2));
    }
}

namespace {

// One value of the coordinate panel (x at 16, y at 88 from the column's left).
void ViewCursorCoordValue(i32 dx, f32 v) {
    HideMouseCursor();
    TextOutNarrowBox(RightColumnLeft + dx, MenuListRect.top + 4, FormatCoordinate(v));
}

}  // namespace

void TrackViewCursor() {
    i16 sx, sy;
    ReadInputStep(sx, sy, true);
    SetCursorRec(sx, sy);
    if (GridShown && CursorMode != 4 && sx < ViewRight && sy >= ViewTop) SnapToGrid(sx, sy);
    // Edge panning needs IsShiftUp() to return false. Each edge then checks that the layout still
    // reaches past the opposite side: with x from 100 to 200 visible, the left edge pans for a
    // layout starting at 0 but not for one starting at 250.
    if (!IsShiftUp()) {
        const TExtent2D& l = LayoutLimits;
        if ((sx <= ViewLeft + 2 && l.min.x < ViewMaxX) || (sx >= ViewRight - 2 && l.max.x > ViewOriginX) ||
            (sy >= ViewBottom - 2 && l.min.y < ViewMaxY) || (sy <= ViewTop + 2 && l.max.y > ViewOriginY))
            PanToCursor();
    }
    if (HoverTipIndex < 0 && CursorMode != 4) {
        // Saved first, because drawing the panel and its values hides the cursor. If it was not
        // shown, both values are written; otherwise only the coordinate whose pixel changed.
        const bool shown = CursorShown;
        if (!shown) DrawCoordPanel(true);
        SetDrawColor(274);
        if (sx != CursorPosX || !shown) ViewCursorCoordValue(16, CursorRec.x);
        if (sy != CursorPosY || !shown) ViewCursorCoordValue(88, CursorRec.y);
        CopyPenMode();
    }
    MoveDrawnCursor(sx, sy);
}

void TrackViewCursorPlain() {
    i16 sx, sy;
    ReadInputStep(sx, sy, false);
    SetCursorRec(sx, sy);
    // The mask ignores the top bit of CursorMode, so 0x84 suppresses the snap just as 4 does.
    if (GridShown && (CursorMode & 0x7F) != 4 && sx < RightColumnLeft && sy >= TopStripHeight) SnapToGrid(sx, sy);
    MoveDrawnCursor(sx, sy);
}

void RedrawCoordPanel() {
    DrawCoordPanel(true);
    SetDrawColor(274);
    ViewCursorCoordValue(16, CursorRec.x);
    ViewCursorCoordValue(88, CursorRec.y);
    CopyPenMode();
}

void DrawCoordPanel(bool withLabels) {
    HideMouseCursor();
    const i32 top = MenuListRect.top, left = RightColumnLeft, right = ScreenWidth;
    GdiFillRect(left, top, right, top + 16, ViewCursorLightPanel());
    SetDrawMode(kRopCopy, 261);
    GdiMoveTo(left + 1, top + 15);
    GdiLineTo(left + 1, top);
    GdiLineTo(right - 1, top);
    SetDrawColor(274);
    GdiMoveTo(left + 2, top + 17);
    GdiLineTo(right, top + 17);
    GdiLineTo(right, top + 1);
    if (withLabels) {
        TextOutNarrowBox(left + 8, top + 4, "X");
        TextOutNarrowBox(left + 80, top + 4, "Y");
    }
    // The border lines moved the device pen, so the next view line has to set its start again.
    ViewPenMoved = true;
}

// Uses fewer decimals as the number grows: 3.14159 gets five, 123.456 gets three. The choice
// follows the rounded value, so 9.7 counts as 10 and gets four. Negative numbers get five, and
// text over ten characters is cut, turning -1234.50000 into -1234.5000.
std::string FormatCoordinate(f32 v) {
    const i32 r = Round(v);
    const int decimals = r < 10 ? 5 : r < 100 ? 4 : r < 1000 ? 3 : 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.*f", decimals, f64(v));
    std::string s = buf;
    if (s.size() > 10) s.resize(10);
    return s;
}

// Outside the rectangles chosen by DisplayMode the code is cleared. Inside, 0 becomes 2 and
// another code is kept. The leftmost ten pixels of a rectangle count as outside.
void MouseInViewArea(i16& code) {
    const i32 x = CursorPosX, y = CursorPosY;
    auto inside = [&](const TButtonRec& r) {
        return x >= r.left + 10 && x <= r.right && y >= r.top && y <= r.bottom;
    };
    bool hit = false;
    switch (DisplayMode) {
    case 1: hit = inside(MenuListRect); break;
    case 2: hit = inside(IconPanelRect); break;
    case 3: hit = inside(MenuListRect) || inside(IconPanelRect); break;
    default: break;
    }
    if (!hit) code = 0;
    else if (code == 0) code = 2;
}

void CallHelpHook() {
    if (HelpHook) HelpHook();
    PendingKey = 255;
}

void PollInputDevice() {
    if (!InputDeviceHook) return;
    if (InputDeviceHook->poll) InputDeviceHook->poll(InputDeviceHook);
    // Keeps only bits 2 and 4, so a device value of 3 arrives as button 2. Values 0 and 1 leave
    // ButtonCode alone.
    if (InputDeviceHook->button > 1) ButtonCode = u8(InputDeviceHook->button & 6);
}

void WaitForInput() {
    // Without a window no input can ever arrive.
    if (!ActiveBackend()) return;
    for (;;) {
        MouseButtonState();
        if (KeyBuffer.count > 0 || ButtonCode != 0 || RedrawRequest == 1) break;
    }
    // The key that ended the wait is discarded with the rest of the buffer; ButtonCode stays for
    // the caller.
    ClearKeyBuffer();
}

void WaitInputOrTimeout(i32 ms) {
    const u32 start = TickCount();
    if (ActiveBackend()) {
        for (;;) {
            MouseButtonState();
            if (KeyBuffer.count > 0 || ButtonCode != 0 || RedrawRequest == 1) break;
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32. A negative ms counts as 0, which still allows one poll.
            if (TickCount() - start >= u32(std::max(ms, 0))) break;
        }
    }
    if (KeyBuffer.count > 0) ReadKey();
}

void WaitMouseRelease() {
    if (!ActiveBackend()) return;
    do {
        Delay(1);
        MouseButtonState();
    } while (ButtonCode != 0);
}

bool AskYesNoKey() {
    // Keys typed before the question must not answer it.
    ClearKeyBuffer();
    if (!ActiveBackend()) return false;
    u8 key = 0;
    for (;;) {
        MouseButtonState();
        if (KeyBuffer.count > 0) {
            key = ViewCursorUpper(ReadKey());
            break;
        }
        if (ButtonCode == 2) {
            key = 'J';
            break;
        }
        if (ButtonCode == 4) {
            key = 'N';
            break;
        }
    }
    // Any key outside this list, not just N or Esc, counts as no.
    return key == 13 || key == 'J' || key == 'O' || key == 'Y';
}

i16 PollMouseButtons() {
    MouseButtonState();
    return ButtonCode;
}

// Modes other than 1 and 2 stay silent.
void BeepBySetting() {
    if (SoundMode == 1) BeepKind(0);
    else if (SoundMode == 2) BeepKind(4);
}

void ErrorSound() {
    if (SoundMode != 3) BeepBySetting();
}

}  // namespace quor
