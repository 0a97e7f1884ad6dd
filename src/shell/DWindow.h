#pragma once
// The D window: a small own-drawn modal window over the dimmed main window.
// Keys become the system's key codes in the key queue (Page Up and Page Down
// swapped against the main window), clicks and the wheel the system's mouse
// state; the content's handler answers -1 (close), 1 (repaint) or 0.
//   kind 0: a text list with a scroll bar (DTextList, the help text window)
//   kind 1: input fields in the shared field record (DFields)
//   kind 2: the caller's content (DPaintCallback, DInputCallback)
#include <string>
#include <vector>
#include "platform/Pascal.h"

namespace quor {

// Kind 0: placed and painted by its owner; one scroll step is `step` pixels.
struct TDTextList {
    i16 clientWidth = 0, clientHeight = 0, left = 0, top = 0;
    std::string caption;
    i32 iconFlag = 0;
    i32 scrollRange = 0;  // pixels beyond the client height; 0 no scroll bar
    i32 scrollPos = 0;
    i32 step = 14;
    void (*paint)(const TDTextList& w, i32 x, i32 y) = nullptr;  // client origin
};

// Kind 1. Field kinds: 1 upper-case text, 2 to 4 numbers (3 and 4 also
// report Left, Right and Del with exit codes). Cells are 8 by 16 pixels.
struct TDField {
    u8 kind = 1;
    std::string text;
    f32 max = 0, min = 0;
    i16 col = 0, row = 0, width = 1, decimals = 0;
};

struct TDFieldRecord {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    std::string caption;  // at most 40 characters
    i32 iconFlag = 0;
    i8 answer = 0;  // of kind 2 callbacks: -1 close, 1 repaint, 0 nothing
    i16 current = 0;
    // The current field's copy.
    u8 kind = 1;
    i16 col = 0, row = 0, width = 1;
    std::string text;
    i16 cursor = 0;
    i16 colour = 0;
    u8 exitCode = 0;
    bool replaceOnFirstKey = false;
    f32 max = 0, min = 0;
    i16 decimals = 0;
    std::vector<TDField> fields;
};

extern TDTextList* DTextList;
extern TDFieldRecord* DFields;
// Kind 2: the paint callback draws the client at (x, y); the input callback
// reads the key queue or the mouse state and leaves its answer in
// DFields->answer.
extern void (*DPaintCallback)(i32 x, i32 y);
extern void (*DInputCallback)(bool mouse);

void InitDWindow();
// Runs the window of `kind` modally; the main window is dimmed meanwhile.
void ShowDWindow(i16 kind);

// Kind 1: loads field n into the current copy, stores the copy back
// (numbers evaluated, clamped and written with their decimals).
void LoadDField(i16 n);
void StoreDField();
// One field editor step over the key queue, or for a mouse button (2 left,
// 4 right, 1 middle); leaves the exit code and returns the answer.
i8 EditDField(u8 button = 0);

}  // namespace quor
