// Toolkit tests: a headless screen of 800 x 600 with the graphic view over
// all of it and a right column 176 pixels wide.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/OwnButtons.h"

namespace quor::test {

class UiTest : public HeadlessTest {
protected:
    UiTest() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = ScreenWidth;
        ViewBottom = ScreenHeight;
        RightColumnLeft = i16(ScreenWidth - 176);
    }
    // A press and a release a few polls apart, so the loops see the button.
    // Scripts start with a few idle polls: the widgets first wait until no
    // button is held.
    static std::string Click(const std::string& button, int x, int y) {
        const std::string at = button + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return "down " + at + "polls 3\nup " + at;
    }
    // A screen of stripes, so a restore that is off by one pixel shows.
    Image StripedScreen() {
        Image& s = Screen();
        for (i32 y = 0; y < s.h; ++y)
            for (i32 x = 0; x < s.w; ++x) s.Row(y)[x] = u32((x * 7 + y * 13) & 0xFF) * 0x010101u ^ 0x00305070u;
        ++s.version;
        return s;
    }
    bool SameScreen(const Image& before) { return Screen().px == before.px; }
    // Whether the pixels of [x1, x2] x [y1, y2] equal those of before.
    bool SameRegion(const Image& before, i32 x1, i32 y1, i32 x2, i32 y2) {
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x)
                if (Screen().At(x, y) != before.At(x, y)) return false;
        return true;
    }
    // Runs an own window's loop and gives the screen as it was when the
    // script pressed F9 in it (the view's help key, while a command runs).
    template <class F>
    Image WhileOpen(F run) {
        Image shot;
        Shot() = &shot;
        const auto keptHook = HelpHook;
        const u8 keptChosen = CommandChosen;
        HelpHook = [] { *Shot() = ActiveBackend()->Screen(); };
        CommandChosen = 1;
        run();
        HelpHook = keptHook;
        CommandChosen = keptChosen;
        Shot() = nullptr;
        return shot;
    }
    static Image*& Shot() { return shotTarget; }
    static inline Image* shotTarget = nullptr;
    // The centre of a button, for a click.
    static std::string At(const TButtonRec& r) {
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    static std::string ClickOn(const TButtonRec& r) {
        return "down left " + At(r) + "\npolls 3\nup left " + At(r) + "\n";
    }
};

// The program's screen areas on the 800 x 600 screen: the top strip (51
// pixels) with the prompt strip up to the right column (176 pixels), the
// menu list at the top of the column, and the graphic view below the strip
// at 4 pixels per mm with world (0, 0) at its lower left corner.
class InputTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        TopStripHeight = 51;
        RightColumnLeft = 624;
        PromptStripRight = 623;
        PlaceView(TestView{0, 51, 623, 599, 155.75f, 137.0f, 150.0f, 130.0f});
        MenuListRect = TButtonRec{1, 624, 51, 800, 400};
        DisplayMode = 1;
        MenuGroups = 1;
        LoadTestPalette();
    }
    // Screen pixel of a world point.
    static std::string ScreenAt(f32 x, f32 y) {
        return std::to_string(Round(4 * x)) + " " + std::to_string(Round(599 - 4 * y));
    }
};

}  // namespace quor::test
