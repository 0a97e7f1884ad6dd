// The window backend behind the system's own message pump: a real window
// (SDL, in platform_sdl) or the headless backend of tests and scripted runs.
// Backends deliver window messages in the shape the window procedure takes.
#pragma once

#include <string>

#include "platform/Image.h"

namespace quor {

// Window messages (our own numbering).
enum MessageKind : u32 {
    kWmNone = 0,
    kWmDestroy,
    kWmPaint,        // the window needs its contents drawn again
    kWmClose,        // close box (ignored: the close command is disabled)
    kWmKeyDown,      // wParam virtual key; lParam repeat count | scan << 16 | alt << 29
    kWmKeyUp,
    kWmChar,         // wParam Windows-1252 byte
    kWmSysChar,      // wParam Windows-1252 byte of a key typed with Alt (bit 29 set)
    kWmMouseMove,    // wParam mouse flags; lParam x | y << 16
    kWmLeftDown,
    kWmLeftUp,
    kWmRightDown,
    kWmRightUp,
    kWmMiddleDown,
    kWmMiddleUp,
    kWmWheel,        // wParam high word: wheel delta (120 per notch)
    kWmQuit,
    kWmActivate,     // the window got the input focus back
    kWmSize,         // wParam width, lParam height of the new client area
    kWmBoxAnswer,    // scripted answer for a message box: wParam answer code
};

// Mouse flags of mouse messages.
enum : u32 { kMkLeft = 1, kMkRight = 2, kMkShift = 4, kMkControl = 8, kMkMiddle = 16 };

// Modifier state that comes with a key message (our own field).
enum : u32 { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct Message {
    u32 msg = kWmNone;
    u32 wParam = 0;
    i32 lParam = 0;
    u32 mods = 0;
};

inline i32 MakeLParam(i32 lo, i32 hi) { return i32((u32(lo) & 0xFFFF) | (u32(hi) << 16)); }

// Virtual key codes the system distinguishes.
enum : u32 {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
    kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
    kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
    kVkF1 = 0x70, kVkF12 = 0x7B,
};

// PC keyboard scan code of a virtual key (0 when it has none here).
u32 ScanCodeOfVk(u32 vk);

enum class SysCursor : u8 { Arrow, Cross, None, Relief, Help };

// Answers to message boxes.
enum BoxAnswer : u32 { kAnswerNo = 0, kAnswerYes = 1, kAnswerOk = 2, kAnswerCancel = 3 };

class Backend {
public:
    virtual ~Backend() = default;
    virtual Image& Screen() = 0;
    // Gives the framebuffer a new client size (contents undefined).
    virtual void ResizeScreen(i32 w, i32 h) = 0;
    // Takes the next pending message; false when none waits. inBox is true
    // when a message box's own loop asks (scripted box answers wait for it).
    virtual bool PollMessage(Message& m, bool inBox) = 0;
    virtual void Present() = 0;
    virtual u32 Ticks() = 0;  // milliseconds
    virtual void Sleep(u32 ms) = 0;
    // The idle wait of input loops: returns when a message waits or ms have
    // passed, without taking the message. inBox as for PollMessage.
    virtual void WaitMessage(u32 ms, bool inBox) = 0;
    // A byte was taken from a serial line. A virtual clock counts the time
    // it takes on the line (one ms, as at 9600 baud); the real clock has
    // already passed it.
    virtual void LineByteTaken() {}
    // The program waits for a program it started (true when the wait begins,
    // false when it ends). A started program runs in real time: a virtual
    // clock keeps pace with the real one meanwhile and is never ahead of it;
    // the real clock needs nothing.
    virtual void StartedProgramWait(bool) {}
    virtual void WarpPointer(i32 x, i32 y) = 0;  // client position
    virtual void SetCursor(SysCursor c) = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual void Capture(bool on) = 0;
    virtual void Beep(i32 kind) = 0;
    // Plays a WAV file (operating-system path); false when it cannot.
    virtual bool PlayWav(const std::string& path) = 0;
    virtual void StopSound() = 0;
    virtual std::string ClipboardText() = 0;  // UTF-8
    virtual void SetClipboardText(const std::string& utf8) = 0;
    // A picture on the clipboard (pixels 0x00RRGGBB); false when there is none.
    virtual bool ClipboardImage(Image& out) = 0;
    // Mouse buttons held right now (kMkLeft | kMkRight | kMkMiddle).
    virtual u32 ButtonsHeld() = 0;
    virtual bool IsHeadless() const = 0;
};

// The backend in use; null in kernel tests (polls return nothing).
Backend* ActiveBackend();
void SetActiveBackend(Backend* b);

// The clock service: the backend's clock (virtual in headless runs) or the
// real monotonic clock when there is no backend.
u32 ClockTicks();
void ClockSleep(u32 ms);
void ClockLineByte();

// Brackets a wait for a started program on the active backend
// (Backend::StartedProgramWait), however the wait is left.
class TStartedProgramWait {
public:
    TStartedProgramWait();
    ~TStartedProgramWait();
    TStartedProgramWait(const TStartedProgramWait&) = delete;
    TStartedProgramWait& operator=(const TStartedProgramWait&) = delete;

private:
    Backend* backend_;
};

}  // namespace quor
