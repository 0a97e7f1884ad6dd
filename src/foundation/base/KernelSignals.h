// What a long computation tells the user and asks of them without knowing
// the window: whether Esc was pressed, how far it has come, and a line of
// information in the top strip. Without a window nothing is shown and Esc is
// never pressed, so kernels run headless; the program connects the signals
// to the screen.
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

struct TKernelSignals {
    // Takes a waiting key; Esc asks whether to abort (true: abort).
    bool (*escPressed)() = nullptr;
    // Takes a waiting key; true when it was Esc (no question asked).
    bool (*escKeyTaken)() = nullptr;
    // Progress of a part of the run: its item count, then positions in it.
    void (*progressBeginPart)(i32 total) = nullptr;
    void (*progressShow)(i32 position) = nullptr;
    // Information line n (0 clears) of the top strip, in colour codes.
    void (*infoLine)(int n, std::string_view text, int background, int textColour) = nullptr;
};

// The signals in use; TKernelSignals{} (all empty) is the headless default.
extern TKernelSignals KernelSignals;

bool KernelEscPressed();
bool KernelEscKeyTaken();
void KernelProgressBeginPart(i32 total);
void KernelProgressShow(i32 position);
void KernelInfoLine(int n, std::string_view text, int background, int textColour);

}  // namespace quor
