// The pocket calculator behind Alt+R in the input lines: a 46-character
// running tape, the four operations strictly left to right, a few functions,
// pi, one memory. The evaluator works on CalcState alone; the screen and the
// input go through CalcWindow so that the logic runs without a window.
#pragma once

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kCalcDisplayLength = 46;
constexpr int kCalcButtonCount = 36;

// Window layout and colour codes for the drawing side.
constexpr i16 kCalcWindowLeft = 0, kCalcWindowTop = 0, kCalcWindowRight = 416, kCalcWindowBottom = 159;
constexpr i16 kCalcBoxLeft = 6, kCalcBoxTop = 14, kCalcBoxRight = 410, kCalcBoxBottom = 34;
constexpr i16 kCalcLabelX = 8, kCalcTextX = 40, kCalcTextY = 20;
constexpr int kCalcBoxFillColour = 261, kCalcBoxFrameColour = 274;
constexpr int kCalcButtonFaceColour = 260, kCalcButtonTextColour = 274;

// Button numbers.
enum : int {
    kCalcPlus = 13, kCalcMinus = 14, kCalcTimes = 15, kCalcDivide = 16,
    kCalcSign = 12, kCalcSquare = 17, kCalcRoot = 18, kCalcReciprocal = 19, kCalcEquals = 20,
    kCalcSin = 21, kCalcCos = 22, kCalcTan = 23, kCalcDegRad = 24, kCalcAsin = 25, kCalcAcos = 26,
    kCalcAtan = 27, kCalcPi = 28, kCalcStore = 29, kCalcRecall = 30, kCalcBlank = 32, kCalcClear = 34,
    kCalcEsc = 35, kCalcOk = 36,
};

struct TCalcButton {
    i16 left, top, right, bottom;
    ShortString<8> caption;  // DOS code page
};

struct CalcState {
    ShortString<kCalcDisplayLength> display;  // always 46 characters
    ShortString<4> modeLabel;                  // DOS code page
    bool degreeMode;
    f32 accumulator;
    f32 memory;
    f32 operand;
    i16 pendingOp;      // 0 none, 13..16 operations, 12 and 17..27 functions
    bool fresh;         // the next digit clears the start text
    bool firstOperand;  // the next operation takes the display number
    bool resultShown;
    bool pointEntered;
    TCalcButton buttons[kCalcButtonCount];  // button n at index n - 1
};

// One tracking step of the input: the key (255 none) and the button code
// (2 left or accept, 4 right or cancel) at the cursor position.
struct CalcInput {
    u8 key = 255;
    u8 buttonCode = 0;
    i16 x = 0;
    i16 y = 0;
};

// Screen and input of the calculator, implemented by the toolkit.
class CalcWindow {
public:
    virtual ~CalcWindow() = default;
    // Hide the mouse, arrow cursor mode, open the window, draw face, display
    // box, mode label, display and the 36 buttons.
    virtual void Open(const CalcState& state) = 0;
    virtual void ShowDisplay(const CalcState& state) = 0;  // label and text
    virtual CalcInput Track() = 0;                          // one tracking step
    virtual void WaitButtonsUp() = 0;
    // Hide the cursor, restore the cursor mode, close the window (background
    // restored) and empty the key buffer.
    virtual void Close() = 0;
};

// The window PocketCalculator(result) uses, from the toolkit; its stand-in
// gives none.
using CalcWindowSource = CalcWindow* (*)();
extern CalcWindowSource CalcWindowHook;

ShortString<20> FormatCalcNumber(f32 x);

void CalcInit(CalcState& state);   // layout, degree mode, Clear
void CalcClear(CalcState& state);
// The number at the end of the display and the 1-based start of its run;
// false when the display does not end with a number.
bool ReadDisplayNumber(const CalcState& state, f32& x, int& start);
// One round of the input loop after the tracking step. Sets redraw when the
// display changed and done when Esc or OK ended the calculator (result set).
struct CalcRound {
    bool redraw = false;
    bool waitRelease = false;
    bool done = false;
};
CalcRound CalcHandleInput(CalcState& state, const CalcInput& input, ShortStr& result);

// Runs the calculator until OK (result: the display number) or Esc (empty).
void PocketCalculator(ShortStr& result, CalcWindow& window);
void PocketCalculator(ShortStr& result);  // through CalcWindowHook; empty without one

}  // namespace quor
