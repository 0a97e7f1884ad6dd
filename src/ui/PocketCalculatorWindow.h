// The pocket calculator's window: an own screen window at the top-left
// corner of the screen with the display line and the 36 buttons, drawn with
// the toolkit, and its input through the view cursor's tracking step (keys
// as typed, Enter, J, O and Y as a left click, Esc and N as the right
// button). The program's wiring installs it as CalcWindowHook.
#pragma once

#include "foundation/calculator/PocketCalculator.h"
#include "ui/ScreenWindows.h"

namespace quor {

class PocketCalculatorWindow : public CalcWindow {
public:
    void Open(const CalcState& state) override;
    void ShowDisplay(const CalcState& state) override;
    CalcInput Track() override;
    void WaitButtonsUp() override;
    void Close() override;

private:
    TScreenWindow window_;
    u8 cursorMode_ = 0;  // DefaultCursorMode when the calculator opened
};

// The program's calculator window (one at a time: the calculator is modal).
CalcWindow* ProgramCalcWindow();

}  // namespace quor
