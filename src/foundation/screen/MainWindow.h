// The main window and the system's own input model: the message pump, the
// 16-key FIFO in the DOS code page and the mouse globals that every waiting
// loop polls.
#pragma once

#include "platform/Backend.h"

namespace quor {

struct TKeyBuffer {
    u8 keys[16] = {};
    i16 count = 0;
};

using PaintHook = void (*)();
// Takes a message before the main window does (a modal own-drawn window);
// true when it was used up.
using MessageFilter = bool (*)(const Message& m);

extern i32 MainWnd;  // 0 while there is no window
extern TKeyBuffer KeyBuffer;
extern u8 ButtonCode;   // 0 none, 1 middle (or Shift + right), 2 left, 4 right, 6 both
extern u8 MouseFlags;   // 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle; 128 middle message
extern i16 MouseX, MouseY;
extern i16 WheelDelta;
extern PaintHook BeforePaintHook;  // closes pop-ups whose saved backgrounds would be stale
extern PaintHook PaintRedrawHook;  // redraws the current view
extern PaintHook ResizeLayoutHook;  // lays the screen out for a new client size
extern bool MainWindowReactivated;  // the window got the focus back since last cleared
// The paints of the view so far: a window that stands over the view (and
// runs menus or dialogs of its own, which take the redraw flag) sees by it
// that the view was drawn anew under it.
extern u32 ViewPaints;
extern MessageFilter ModalMessageFilter;  // nullptr while no modal window runs
// The show mode the window was created with (the program starts with 0,
// maximised); 10 asks the 2D path player for a screen capture at its end.
extern i16 MainWindowShowMode;

void InitMainWindow();

void CreateMainWindow(u32 extraStyle, i16 showMode);
[[noreturn]] void DestroyMainWindow();
i32 MainWndProc(i32 window, u32 message, u32 wParam, i32 lParam);
void PumpMessages();
// PumpMessages with the window polled now, however recently it was (a real
// window is polled at most every 2 ms otherwise): for a caller that must
// see input the moment it looks, before it goes on (the job run between two
// commands).
void PumpMessagesNow();
// The size change waiting since the last idle poll: resizes the framebuffer
// and paints. The menu loop calls it when idle, never a kernel or modal loop.
void ApplyPendingResize();
// True once after the window's close box was pressed: the menu loop then
// asks the quit question.
bool TakeCloseRequest();
// Whether a close request waits, without taking it.
bool CloseRequested();
// Queues a message to be handled by the next PumpMessages.
void PostMainMessage(const Message& m);
// A box was answered by the press of key vk: the character that press
// types (it follows the press) is dropped, so that the answer is not also
// read as a key by the loop after the box (Y starting a command again).
void ConsumeAnsweringKey(u32 vk);

void PushKey(u8 ch);
bool KeyPressed();
u8 ReadKey();
void ClearKeyBuffer();
// Takes a waiting key; true when it was Esc (other keys are dropped).
bool TakeEscKey();

void ReadMouse(i16& x, i16& y);
void MouseButtonState();
u8 MouseButtons();
bool IsShiftUp();
bool IsCtrlUp();
void SetMousePos(i16 x, i16 y);
void CaptureMouse();
void ReleaseMouse();

void SetWindowTitle(const std::string& text);
void GetClientExtent(i16& right, i16& bottom);
void GetWindowOrigin(i16& left, i16& top);
void Delay(i32 ms);
u32 TickCount();
bool AlwaysTrue(i32 a, i32 b, i32 c, i32 d);

// Presents the framebuffer when it changed (at most 60 times a second).
void PresentIfChanged(bool force = false);
// Routes a SIGTERM, SIGHUP or SIGINT to the quit message.
void InstallQuitSignals();
// A quit signal arrived (loops with a poll of their own, such as the boxes',
// close on it; the next PumpMessages ends the program).
bool QuitSignalPending();
// While held (calls nest), the quit message and quit signals wait: work
// that writes what it read into the drawing ends first. Boxes opened
// meanwhile close with "no" (QuitSignalPending is true); when the last hold
// ends the quit message is posted and the next pump ends the program.
void HoldQuit(bool on);
struct TQuitHold {
    TQuitHold() { HoldQuit(true); }
    ~TQuitHold() { HoldQuit(false); }
    TQuitHold(const TQuitHold&) = delete;
    TQuitHold& operator=(const TQuitHold&) = delete;
};

}  // namespace quor
