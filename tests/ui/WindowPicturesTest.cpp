// Pictures of the input windows for review: each is written as a PNG into
// the test's run directory while the window is open. Keep them with
//   QUOR_KEEP_RUN_DIRS=1 build/dev/tests/test_ui --gtest_filter='WindowPictures*'
// (the run directory is printed).
#include <filesystem>
#include <string>

#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "platform/ImageFiles.h"
#include "ui/PocketCalculatorWindow.h"
#include "ui/Slider.h"
#include "ui/StepperGroup.h"
#include "ui/Steppers.h"
#include "ui/TextInputBox.h"
#include "ui/ViewPads.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

class WindowPictures : public InputTest {
protected:
    void Save(const std::string& name, const Image& shot) {
        const std::string path = RunPath("review-" + name + ".png");
        ASSERT_TRUE(SavePng(path, shot)) << path;
        // The window is in the picture: it differs from the empty screen.
        EXPECT_NE(shot.px, empty_.px) << name;
    }
    void SetUp() override {
        InputTest::SetUp();
        // An icon library without drawings: every icon shows its placeholder tile.
        std::filesystem::create_directory(RunPath("icons"));
        InitIcons();
        empty_ = Screen();
    }
    // F9 takes the picture, Esc closes the window.
    void Open() { Script("move 5 5\npolls 10\nkey F9\npolls 5\nkey Esc\n"); }
    Image empty_;
};

TEST_F(WindowPictures, ZoomPadAndRotationDialog) {
    Open();
    i16 choice = 0;
    Save("zoom-pad", WhileOpen([&] { ShowZoomPad(choice); }));
    Open();
    f32 xy = 20, yz = 35;
    i16 mode = 2;
    u8 toggle = 2, result = 0;
    Save("view-rotation", WhileOpen([&] { ViewRotationDialog(xy, yz, mode, toggle, result); }));
}

TEST_F(WindowPictures, SteppersAndSlider) {
    TStepperGroupItem items[3];
    const char* captions[3] = {"Width", "Height", "Depth"};
    for (int k = 0; k < 3; ++k) {
        items[k].value = 10.0f * f32(k + 1);
        items[k].maximum = 100;
        items[k].step = 0.5f;
        items[k].decimals = 2;
        items[k].caption = captions[k];
    }
    TScreenWindow w;
    LayoutStepperGroup(i16(RightColumnLeft / 8), i16(RightColumnLeft / 8), 5, 3, items, w, "Relief tool");
    DrawStepperGroup(3, items, w, "Relief tool");
    Save("stepper-group", Screen());
    CloseScreenWindow(w);

    Open();
    f32 value = 12.5f;
    u8 result = 0;
    Save("stepper-window", WhileOpen([&] { StepperDialog("Depth [mm]", 2, value, 0, 50, 0.5f, result); }));
    Open();
    value = 3.2f;
    Save("slider", WhileOpen([&] { SliderDialogEx(2, "Strength", value, 0, 10, 0, 10, result); }));
    Open();
    ShortStr text = "1,3,5-8";
    Save("text-box", WhileOpen([&] { TextInputBox("Layers", "Numbers and ranges", text, 5, 5, 30, result); }));
}

TEST_F(WindowPictures, PocketCalculator) {
    CalcState st;
    CalcInit(st);
    ShortStr result;
    for (const char k : std::string("2+3*4=")) {
        CalcInput in;
        in.key = u8(k);
        CalcHandleInput(st, in, result);
    }
    PocketCalculatorWindow w;
    w.Open(st);
    Save("calculator", Screen());
    w.Close();
}

}  // namespace
}  // namespace quor::test
