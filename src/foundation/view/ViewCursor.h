// Input in the graphic view: one tracking step per round of a command's
// polling loop (mouse to world, grid snap, edge scrolling, coordinate
// display, the drawn cursor), the keys the view understands, and the small
// waiting helpers and acoustic signals around it.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"

namespace quor {

// The world position of the mouse after the last tracking step (kind 0).
extern TVectorRecord CursorRec;
extern u8 PendingKey;       // the last key taken, upper case; 255 none
extern u8 ExtendedKeyFlag;  // PendingKey holds a translated extended key
extern i16 HoverTipIndex;   // menu tip shown by the menu loop, -1 none

// An external input device polled with the view.
struct TInputDevice {
    void (*poll)(TInputDevice* device) = nullptr;
    u8 button = 0;
};
extern TInputDevice* InputDeviceHook;

// Help for the current command; installed at start-up (a hook, not state).
using HelpKeyHook = void (*)();
extern HelpKeyHook HelpHook;

void InitViewCursor();

void TrackViewCursor();
void TrackViewCursorPlain();
void ReadViewKey(i16& x, i16& y);
void DrawCoordPanel(bool withLabels);
// The panel with its labels and the cursor's coordinates (drawn again over
// what covered it, a progress bar).
void RedrawCoordPanel();
std::string FormatCoordinate(f32 v);
void MouseInViewArea(i16& code);
void CallHelpHook();
void PollInputDevice();
void WaitForInput();
void WaitInputOrTimeout(i32 ms);
void WaitMouseRelease();
bool AskYesNoKey();
i16 PollMouseButtons();
void BeepBySetting();
void ErrorSound();

}  // namespace quor
