// The pocket calculator in its own window, opened with Alt+R from a number
// field of the wired program: the keys and buttons, OK and Esc, and the
// screen put back.
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/screen/MainWindow.h"
#include "ui/PocketCalculatorWindow.h"
#include "ui/TextFieldEditor.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using CalculatorWindowTest = InputTest;

// The centre of calculator button n.
std::string CalcButton(int n) {
    CalcState st;
    CalcInit(st);
    const TCalcButton& b = st.buttons[n - 1];
    return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
}

std::string ClickCalc(int n) {
    return "polls 20\ndown left " + CalcButton(n) + "\npolls 3\nup left " + CalcButton(n) + "\npolls 20\n";
}

TEST_F(CalculatorWindowTest, AltRInANumberFieldOpensItAndOkTakesTheResult) {
    // The wiring installs the window and the module resets leave it there.
    ASSERT_EQ(CalcWindowHook, &ProgramCalcWindow);
    struct Case {
        std::string keys;
        const char* text;
        i32 camError;
    } cases[] = {
        {"text 2+3*4=\nkey F1\n", "20.00000", 0},  // left to right
        {"text 007\nkey F1\n", "7.000000", 0},
        {"text 9\nkey Alt+Q\ntext 5\nkey F1\n", "5.000000", 0},  // a new calculation after the square
        {"text 30\n" + ClickCalc(kCalcSin) + "key F1\n", "0.5000000", 0},  // degrees
        {"text 45T\nkey F1\n", "1.000000", 0},
        {"text 2\nkey Alt+S\nkey F1\n", "0.00000000", 0},
        {"text 123S\nkey F1\n", "12.00000", 0},  // S deletes
        {"text 6*7=\n" + ClickCalc(kCalcOk), "42.00000", 0},
        {"text 42\nkey Esc\n", "8.5", 1},  // nothing taken, the cancel pending
        {"text 42\n" + ClickCalc(kCalcEsc), "8.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CamError = 0;
        HideMouseCursor();
        const Image before = Screen();
        ShortStr text = "8.5";
        TFieldResult result = 0;
        Script("move 600 500\npolls 10\nkey Alt+R\n" + c.keys + "wait 50\nkey Enter\n");
        EditTextField(60, 25, 10, 2, text, 261, 274, result);
        EXPECT_EQ(text.Str(), c.text);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(CamError, c.camError);
        HideMouseCursor();
        EXPECT_TRUE(SameRegion(before, 0, 0, 430, 170));  // the screen under the calculator is back
        // A click on OK also ends the field: the Enter behind it stays unread.
        while (!Backend().ScriptEmpty()) MouseButtonState();
        ClearKeyBuffer();
    }
}

TEST_F(CalculatorWindowTest, DrawsItsDisplayAndButtons) {
    PocketCalculatorWindow w;
    CalcState st;
    CalcInit(st);
    const Image before = Screen();
    w.Open(st);
    // White display box with a black frame, a face around it.
    EXPECT_EQ(Pixel(6, 14), 0x000000u);
    EXPECT_EQ(Pixel(200, 16), 0xFFFFFFu);
    EXPECT_GT(CountPixels(0x000000, 40, 15, 409, 33), 30);  // the start text and its 0
    for (const TCalcButton& b : st.buttons) EXPECT_NE(Pixel(b.left, b.top), before.At(b.left, b.top));
    w.Close();
    EXPECT_TRUE(SameScreen(before));
}

}  // namespace
}  // namespace quor::test
