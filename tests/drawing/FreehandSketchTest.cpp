// The freehand sketch under a scripted mouse path: it closes exactly on its
// start only after having left the catch circle; the arc fitting replaces
// the sketch unless Esc stopped it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cycles/HelpLineFixture.h"
#include "drawing/DrawingFixture.h"
#include "drawing/FreehandSketchCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/settings/ParamStore.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;

std::string Path(std::initializer_list<std::pair<int, int>> pixels) {
    std::string s;
    bool first = true;
    for (const auto& [x, y] : pixels) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        s += "move " + at + "\npolls 3\n";
        if (first) s += "down left " + at + "\npolls 3\n";
        first = false;
    }
    return s;
}

class FreehandSketchTest : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        NewParamBlock();
        StartupSettings.SnapSquare = 0;  // the catch circle is 8 pixels
        test::StoreHelpLines({}, {}, false);
    }
    bool Sketch(const std::string& script, u8 flags) {
        Script(script);
        const bool closed = FreehandSketch("SKETCH.TMP", flags);
        while (!Backend().ScriptEmpty()) MouseButtonState();
        return closed;
    }
};

TEST_F(FreehandSketchTest, ClosesOnItsStartOnlyAfterLeavingIt) {
    // Out to 40 pixels and back to 3 pixels beside the start: closed there,
    // on the start exactly; the rest of the path is not taken.
    const bool closed =
        Sketch(Path({{200, 300}, {240, 300}, {240, 340}, {203, 302}, {150, 150}}) + "up left 150 150\n", 0);
    EXPECT_TRUE(closed);
    const Records r = ReadRecords(RunPath("SKETCH.TMP"));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, 11);
    EXPECT_EQ(r.back().kind, 10);
    EXPECT_EQ(f32(r.back().x), f32(r[0].x));
    EXPECT_EQ(f32(r.back().y), f32(r[0].y));
    EXPECT_EQ(f32(r[0].x), 50.0f);  // pixel 200 at 4 pixels per mm

    // Wandering inside the catch circle never closes.
    EXPECT_FALSE(Sketch(Path({{200, 300}, {205, 300}, {205, 305}, {201, 301}}) + "up left 201 301\n", 0));
    const Records open = ReadRecords(RunPath("SKETCH.TMP"));
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(f32(open.back().x), 201 / 4.0f);
}

TEST_F(FreehandSketchTest, FittingReplacesTheSketchUnlessStopped) {
    // Half a circle of radius 40 pixels, drawn in 10-degree steps.
    std::string script;
    for (int k = 0; k <= 18; ++k) {
        const double a = k * 3.14159265358979 / 18;
        const int x = int(std::lround(300 + 40 * std::cos(a))), y = int(std::lround(300 - 40 * std::sin(a)));
        script += "move " + std::to_string(x) + " " + std::to_string(y) + "\npolls 3\n";
        if (k == 0) script += "down left " + std::to_string(x) + " " + std::to_string(y) + "\npolls 3\n";
    }
    script += "up left 260 300\n";

    KernelSignals.escPressed = [] { return true; };
    Sketch(script, kSketchFitArcs);
    KernelSignals.escPressed = nullptr;
    EXPECT_EQ(CamError, 1);
    const Records raw = ReadRecords(RunPath("SKETCH.TMP"));
    EXPECT_EQ(raw.size(), 19u);

    Sketch(script, kSketchFitArcs);
    EXPECT_EQ(CamError, 0);
    const Records fitted = ReadRecords(RunPath("SKETCH.TMP"));
    ASSERT_FALSE(fitted.empty());
    EXPECT_NE(test::Pack(fitted), test::Pack(raw));
    EXPECT_EQ(f32(fitted.front().x), f32(raw.front().x));
    EXPECT_EQ(f32(fitted.back().x), f32(raw.back().x));
}

}  // namespace
}  // namespace quor
