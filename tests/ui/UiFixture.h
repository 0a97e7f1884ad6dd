// Toolkit tests: a headless screen of 800 x 600 with the graphic view over
// all of it and a right column 176 pixels wide.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "foundation/base/CamState.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "support/Headless.h"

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
};

}  // namespace quor::test
