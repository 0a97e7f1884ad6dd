#include "foundation/screen/MainWindow.h"

#include <cctype>
#include <csignal>
#include <deque>

#include "foundation/base/DisplayText.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "platform/Cp1252.h"

namespace quor {

i32 MainWnd = 0;
TKeyBuffer KeyBuffer;
u8 ButtonCode = 0;
u8 MouseFlags = 0;
i16 MouseX = 0, MouseY = 0;
i16 WheelDelta = 0;
PaintHook BeforePaintHook = nullptr;
PaintHook PaintRedrawHook = nullptr;
PaintHook ResizeLayoutHook = nullptr;
bool MainWindowReactivated = false;
u32 ViewPaints = 0;
MessageFilter ModalMessageFilter = nullptr;
i16 MainWindowShowMode = 0;

namespace {

// Messages posted by the key translation, handled before the backend's.
std::deque<Message> gPosted;
bool gResizePending = false;
bool gCloseRequested = false;
// The key that answered a box: the character it types comes after its
// press and is not input for what follows the box (0: none).
u32 gAnsweringKey = 0;

// The character the press of key vk types: its letter or digit in either
// case, Return, Esc and Space their control characters.
bool MwAnsweringChar(u32 vk, u32 ch) {
    if (vk == kVkReturn || vk == kVkEscape || vk == kVkSpace) return ch == vk;
    return ch < 256 && u32(std::toupper(int(ch))) == vk;
}
i32 gPendingW = 0, gPendingH = 0;
u64 gPresentedVersion = ~u64(0);
u32 gLastPresent = 0;
u32 gLastPoll = 0;
bool gPolledOnce = false;
volatile std::sig_atomic_t gQuitSignal = 0;
// An import writing what it read holds the quit off; one that came meanwhile waits.
int gQuitHold = 0;
bool gQuitWaiting = false;
// Idle detection of input loops: messages dispatched so far, the count at
// the last input read, and whether that read found nothing new.
u64 gDispatched = 0;
u64 gDispatchedAtRead = 0;
u64 gScreenAtRead = ~u64(0);
bool gLastReadIdle = false;
bool gSleptSinceRead = false;
constexpr u32 kIdleWaitMs = 10;
// A click shorter than the time between two reads of the buttons would
// vanish: the press and its release arrive in one pump. Such a press stays
// reported held for a few reads after it came, so the loop that reads the
// buttons sees the click; a press a read saw held is left as it is.
// Every pump and every read of the buttons counts, so that a loop that only
// pumps cannot see the press forever; a read through MouseButtonState counts
// twice.
constexpr int kPressLatchReads = 6;
u8 gLatchedFlags = 0;
// Held buttons in MouseFlags: left, right, and the middle button's 128.
constexpr u8 kHeldButtonBits = u8(kMkLeft | kMkRight | 128);
int gLatchReads = kPressLatchReads;

u64 ScreenVersion() {
    Backend* b = ActiveBackend();
    return b ? b->Screen().version : 0;
}

// The pump of input loops (mouse, buttons, keys). Loops read round after
// round; when two reads in a row find no message, nothing was drawn and no
// Delay came between, the loop is waiting for the user: it sleeps in the
// backend's event wait instead of spinning.
void PumpForInput() {
    PumpMessages();
    const bool idle = gDispatched == gDispatchedAtRead && ScreenVersion() == gScreenAtRead && !gSleptSinceRead;
    // Scripted input of the headless backend comes by poll counts and virtual
    // time; there the loop spins on its clock as before.
    Backend* b = ActiveBackend();
    if (idle && gLastReadIdle && b && !b->IsHeadless()) {
        b->WaitMessage(kIdleWaitMs, false);
        gPolledOnce = false;  // the poll after the wait is never skipped
        PumpMessages();
    }
    gLastReadIdle = idle;
    gDispatchedAtRead = gDispatched;
    gScreenAtRead = ScreenVersion();
    gSleptSinceRead = false;
}

void OnQuitSignal(int) { gQuitSignal = 1; }

// A script hands over all its due events in one poll, faster than anyone
// types: while the key buffer has no room for a special key the script's
// further events wait, as a user's would, instead of being dropped.
bool HeadlessKeysWait(const Backend* b) { return b->IsHeadless() && KeyBuffer.count >= 15; }

// Keys that type a control character: Enter, Esc, Backspace, Tab, Ctrl+letter.
void TranslateKey(const Message& m) {
    if (m.msg != kWmKeyDown) return;
    i32 ch = -1;
    if (m.wParam == kVkReturn || m.wParam == kVkEscape || m.wParam == kVkBack || m.wParam == kVkTab)
        ch = i32(m.wParam);
    else if ((m.mods & kModCtrl) && !(m.mods & kModAlt) && m.wParam >= 'A' && m.wParam <= 'Z')
        ch = i32(m.wParam - 'A' + 1);
    if (ch < 0) return;
    Message c;
    c.msg = kWmChar;
    c.wParam = u32(ch);
    c.lParam = m.lParam;
    c.mods = m.mods;
    gPosted.push_back(c);
}

void QueueSpecial(u8 code) {
    PushKey(0);
    PushKey(code);
}

void SpecialKeyDown(u32 vk, i32 lParam) {
    if ((u32(lParam) & 0xFFFF) != 1) return;
    // With Alt held a key is a system key: only its character counts.
    if (u32(lParam) & (1u << 29)) return;
    u8 scan = u8((u32(lParam) >> 16) & 0xFF);
    if (vk == kVkControl) {
        MouseFlags = 8;
        return;
    }
    if (vk >= kVkPrior && vk <= kVkDown) {
        if (!IsCtrlUp() && vk == kVkHome) QueueSpecial(254);
        else if (!IsCtrlUp() && vk == kVkEnd) QueueSpecial(255);
        else QueueSpecial(scan);
    } else if (vk == kVkDelete) {
        QueueSpecial(0x53);
    } else if (vk >= kVkF1 && vk <= kVkF1 + 8) {
        QueueSpecial(scan);
    }
}

// Alt+character: letters by their PC keyboard scan code, digits 120..129.
constexpr char kAltRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

void AltChar(u8 ch) {
    if (ch >= 'a' && ch <= 'z') ch = u8(ch - 32);
    if (ch >= '1' && ch <= '9') {
        QueueSpecial(u8(120 + (ch - '1')));
        return;
    }
    if (ch == '0') {
        QueueSpecial(129);
        return;
    }
    for (u32 k = 0; k < sizeof kAltRows - 1; ++k)
        if (kAltRows[k] && u8(kAltRows[k]) == ch) {
            QueueSpecial(u8(16 + k));
            return;
        }
}

bool IsButtonDown(u32 msg) { return msg == kWmLeftDown || msg == kWmRightDown || msg == kWmMiddleDown; }

// The flags the buttons are read with: the latched press while it lasts.
u8 ReadButtonFlags() {
    if (gLatchReads >= kPressLatchReads) return MouseFlags;
    // A press seen held by a read is no lost click: its release counts as is.
    if ((MouseFlags & kHeldButtonBits) != 0) {
        gLatchReads = kPressLatchReads;
        return MouseFlags;
    }
    ++gLatchReads;
    return gLatchedFlags;
}

void ButtonCodeOf(u8 flags) {
    switch (flags) {
    case 0: ButtonCode = 0; break;
    case 1: ButtonCode = 2; break;
    case 2: ButtonCode = 4; break;
    case 128: ButtonCode = 1; break;
    default: break;
    }
    if (ButtonCode == 4 && (flags & 4) != 0) ButtonCode = 1;
}

void RefreshButtonCode() { ButtonCodeOf(ReadButtonFlags()); }

void MainWindowPaint() {
    if (DrawDCState == 0) return;
    if (ViewKind < 254 && BeforePaintHook) BeforePaintHook();
    if (ViewKind < 254) {
        gfx::Context* saved = DrawDC;
        gfx::Context paint;
        paint.target = MainDrawContext().target;
        DrawDC = paint.target ? &paint : nullptr;
        SetBkColorCode(260);
        SetBkOpaque(false);
        RedrawRequest = 0;
        ++ViewPaints;
        if (PaintRedrawHook) PaintRedrawHook();
        DrawDC = saved;
        ResetViewPort();
    }
    PresentIfChanged(true);
}

}  // namespace

void InitMainWindow() {
    MainWnd = 0;
    KeyBuffer = TKeyBuffer();
    ButtonCode = 0;
    MouseFlags = 0;
    MouseX = MouseY = 0;
    WheelDelta = 0;
    MainWindowReactivated = false;
    ViewPaints = 0;
    ModalMessageFilter = nullptr;
    MainWindowShowMode = 0;
    gPosted.clear();
    gResizePending = false;
    gCloseRequested = false;
    gAnsweringKey = 0;
    gPendingW = gPendingH = 0;
    gPresentedVersion = ~u64(0);
    gLastPresent = 0;
    gLastPoll = 0;
    gPolledOnce = false;
    gQuitSignal = 0;
    gQuitHold = 0;
    gQuitWaiting = false;
    gDispatched = gDispatchedAtRead = 0;
    gScreenAtRead = ~u64(0);
    gLastReadIdle = false;
    gSleptSinceRead = false;
    gLatchedFlags = 0;
    gLatchReads = kPressLatchReads;
}

void InstallQuitSignals() {
    // Ctrl+C in a terminal ends the program as the quit message does, after
    // the exit procedure has saved the settings.
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGHUP, OnQuitSignal);
    std::signal(SIGINT, OnQuitSignal);
}

bool QuitSignalPending() {
    if (gQuitSignal != 0 || gQuitWaiting) return true;
    // A box that took the quit message posted it back: while held, it waits there.
    if (gQuitHold > 0)
        for (const Message& m : gPosted)
            if (m.msg == kWmQuit) return true;
    return false;
}

void HoldQuit(bool on) {
    if (on) {
        ++gQuitHold;
        return;
    }
    if (gQuitHold > 0 && --gQuitHold == 0 && gQuitWaiting) {
        // The quit taken now: the next pump ends the program.
        gQuitWaiting = false;
        Message q;
        q.msg = kWmQuit;
        gPosted.push_back(q);
    }
}

void CreateMainWindow(u32, i16 showMode) {
    MainWindowShowMode = showMode;
    DrawDCState = 0;
    DrawDC = nullptr;
    Backend* b = ActiveBackend();
    if (!b) Halt(2);  // no window can be made
    MainWnd = 1;
    PaletteBuffer.assign(std::size_t(PaletteEntryCount > 0 ? PaletteEntryCount : 0) + 1, TPaletteEntry());
    CurrentColorCode = 0;
    ButtonCode = 0;
    b->SetCursor(SysCursor::Arrow);
    b->SetTitle("");  // the title routine sets it during start-up
}

void DestroyMainWindow() {
    if (Backend* b = ActiveBackend()) b->SetCursor(SysCursor::Arrow);
    ReleaseDrawDC();
    PaletteBuffer.clear();
    MainWnd = 0;
    Halt(0);
}

i32 MainWndProc(i32, u32 message, u32 wParam, i32 lParam) {
    switch (message) {
    case kWmDestroy: {
        Message q;
        q.msg = kWmQuit;
        gPosted.push_back(q);
        return 0;
    }
    case kWmPaint: MainWindowPaint(); return 0;
    case kWmClose:
        // The close box asks the quit question, as the quit command does.
        gCloseRequested = true;
        return 0;
    case kWmKeyDown: SpecialKeyDown(wParam, lParam); return 0;
    case kWmKeyUp:
        if (wParam == kVkControl && (u32(lParam) & 0xFFFF) == 1) MouseFlags = 0;
        return 0;
    case kWmChar: PushKey(KeyByteOf(u8(wParam))); return 0;
    case kWmSysChar:
        if (u32(lParam) & (1u << 29)) AltChar(u8(wParam));
        return 0;
    case kWmMouseMove: case kWmLeftDown: case kWmLeftUp: case kWmRightDown: case kWmRightUp:
        ButtonCode = u8((wParam & 3) * 2);
        MouseFlags = u8(wParam);
        MouseX = i16(lParam & 0xFFFF);
        MouseY = i16(u32(lParam) >> 16);
        return 0;
    case kWmMiddleDown: case kWmMiddleUp:
        if (wParam & kMkMiddle) {
            ButtonCode = 1;
            MouseFlags = 128;
            MouseX = i16(lParam & 0xFFFF);
            MouseY = i16(u32(lParam) >> 16);
        }
        return 0;
    case kWmWheel: WheelDelta = i16(wParam >> 16); return 0;
    case kWmActivate: MainWindowReactivated = true; return 0;
    case kWmSize:
        gResizePending = true;
        gPendingW = i32(wParam);
        gPendingH = lParam;
        return 0;
    default: return 0;
    }
}

void PumpMessages() {
    if (gQuitSignal && gQuitHold > 0) gQuitWaiting = true;
    else if (gQuitSignal) Halt(255);
    Backend* b = ActiveBackend();
    // A real window is polled at most every 2 ms, so hot loops stay cheap.
    bool poll = b != nullptr;
    if (b && !b->IsHeadless()) {
        u32 now = b->Ticks();
        if (gPolledOnce && now - gLastPoll < 2) poll = false;
        else {
            gLastPoll = now;
            gPolledOnce = true;
        }
    }
    for (int guard = 0; guard < 100000; ++guard) {
        Message m;
        if (!gPosted.empty()) {
            m = gPosted.front();
            gPosted.pop_front();
        } else if (!poll || HeadlessKeysWait(b) || !b->PollMessage(m, false)) {
            break;
        }
        if (m.msg == kWmQuit) {
            if (gQuitHold == 0) Halt(255);
            gQuitWaiting = true;
            continue;
        }
        if (gAnsweringKey != 0) {
            // Its character comes before its release and before any other
            // key; only that character is dropped: other typing (and a
            // release read by another loop) ends the wait as well.
            if (m.msg == kWmChar || m.msg == kWmSysChar) {
                const u32 key = gAnsweringKey;
                gAnsweringKey = 0;
                if (MwAnsweringChar(key, m.wParam)) continue;
            } else if (m.msg == kWmKeyUp || m.msg == kWmKeyDown) {
                gAnsweringKey = 0;
            }
        }
        ++gDispatched;
        TranslateKey(m);
        if (ModalMessageFilter && ModalMessageFilter(m)) continue;
        MainWndProc(MainWnd, m.msg, m.wParam, m.lParam);
        if (IsButtonDown(m.msg)) {
            gLatchedFlags = MouseFlags;
            gLatchReads = 0;
        }
    }
    // A release that came in the same pump as its press leaves the press.
    if (gLatchReads < kPressLatchReads && (MouseFlags & kHeldButtonBits) == 0)
        ButtonCodeOf(ReadButtonFlags());
    if (gQuitSignal && gQuitHold == 0) Halt(255);
    PresentIfChanged();
}

void PumpMessagesNow() {
    gPolledOnce = false;
    PumpMessages();
}

void ApplyPendingResize() {
    PumpMessages();
    if (!gResizePending) return;
    gResizePending = false;
    if (Backend* b = ActiveBackend()) b->ResizeScreen(gPendingW, gPendingH);
    GetClientExtent(ScreenWidth, ScreenHeight);
    if (DrawDCState != 0 && ViewKind < 254) {
        ResetViewPort();
        if (ResizeLayoutHook) ResizeLayoutHook();
    }
    MainWndProc(MainWnd, kWmPaint, 0, 0);
}

bool TakeCloseRequest() {
    const bool r = gCloseRequested;
    gCloseRequested = false;
    return r;
}

bool CloseRequested() { return gCloseRequested; }

void PostMainMessage(const Message& m) { gPosted.push_back(m); }

void ConsumeAnsweringKey(u32 vk) { gAnsweringKey = vk; }

void PresentIfChanged(bool force) {
    Backend* b = ActiveBackend();
    if (!b) return;
    u64 v = b->Screen().version;
    if (v == gPresentedVersion) return;
    u32 now = b->Ticks();
    if (!force && now - gLastPresent < 16) return;
    b->Present();
    gPresentedVersion = v;
    gLastPresent = now;
}

void PushKey(u8 ch) {
    if (KeyBuffer.count < 16) {
        KeyBuffer.keys[KeyBuffer.count++] = ch;
        return;
    }
    BeepKind(0);
}

bool KeyPressed() {
    PumpMessages();
    return KeyBuffer.count > 0;
}

u8 ReadKey() {
    // Without a backend no key can ever come: answer Esc rather than hang.
    if (!ActiveBackend() && KeyBuffer.count == 0) return 27;
    for (;;) {
        PumpForInput();
        if (KeyBuffer.count > 0) break;
    }
    u8 ch = KeyBuffer.keys[0];
    for (int k = 1; k < KeyBuffer.count; ++k) KeyBuffer.keys[k - 1] = KeyBuffer.keys[k];
    --KeyBuffer.count;
    return ch;
}

bool TakeEscKey() { return KeyPressed() && ReadKey() == 27; }

void ClearKeyBuffer() { KeyBuffer.count = 0; }

void ReadMouse(i16& x, i16& y) {
    PumpForInput();
    x = MouseX;
    y = MouseY;
    RefreshButtonCode();
}

void MouseButtonState() {
    PumpForInput();
    RefreshButtonCode();
}

u8 MouseButtons() { return ButtonCode; }
bool IsShiftUp() { return (MouseFlags & 4) == 0; }
bool IsCtrlUp() { return (MouseFlags & 8) == 0; }

void SetMousePos(i16 x, i16 y) {
    // Client position: callers already allow for the window's origin.
    if (Backend* b = ActiveBackend()) b->WarpPointer(x, y);
}

void CaptureMouse() {
    if (Backend* b = ActiveBackend()) b->Capture(true);
}

void ReleaseMouse() {
    if (Backend* b = ActiveBackend()) b->Capture(false);
}

void SetWindowTitle(const std::string& text) {
    if (Backend* b = ActiveBackend())
        b->SetTitle(Cp1252ToUtf8(DosConversionOn() ? DisplayBytes(text) : text));
}

void GetClientExtent(i16& right, i16& bottom) {
    Backend* b = ActiveBackend();
    right = b ? i16(b->Screen().w - 1) : 0;
    bottom = b ? i16(b->Screen().h - 1) : 0;
}

void GetWindowOrigin(i16& left, i16& top) {
    // So that the view code's "+ (2, -2)" lands on the client position.
    left = -2;
    top = 2;
}

void Delay(i32 ms) {
    gSleptSinceRead = true;
    PresentIfChanged();
    if (ms > 0) ClockSleep(u32(ms));
}

u32 TickCount() { return ClockTicks(); }

bool AlwaysTrue(i32, i32, i32, i32) { return true; }

}  // namespace quor
