// The run window on the headless screen and its virtual clock: values drawn
// again only every 2 s unless forced, the abort question on a click; the
// bar gauge; the job placed on the machine table.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "machine/RunWindow.h"
#include "ui/OwnButtons.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "support/Pixels.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

class RunWindowScreen : public HeadlessTest {
protected:
    RunWindowScreen() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadTestPalette();
        NewParamBlock();
        DefaultMachineSetupParams();
        setup = ReadMachineSetup();
    }
    // Calls the update until it asked its question or polls ran out.
    void UpdateFor(TRunProgress& p, int polls) {
        for (int k = 0; k < polls && !p.abort; ++k) UpdateRunWindow(p, false);
    }
    TMachineSetup setup;
};

TEST_F(RunWindowScreen, ValuesFollowEveryTwoSecondsUnlessForced) {
    // Start just after a 2 s boundary of the clock.
    Delay(i32(2000 - TickCount() % 2000 + 10));
    TRunProgress p;
    p.total = 1000;
    p.feedXY = 20;
    p.feedZ = 5;
    p.tool = 3;
    OpenRunWindow(p);
    EXPECT_EQ(p.window.right - p.window.left, 175);
    EXPECT_EQ(p.window.top, 4);  // a screen up to 550 pixels high

    p.done = 100;
    p.counter = 4;
    UpdateRunWindow(p, false);
    EXPECT_EQ(p.shown.done, 0.0f);  // the same 2 s slot: nothing drawn
    EXPECT_EQ(p.shown.counter, 0);
    Delay(2000);
    UpdateRunWindow(p, false);
    EXPECT_EQ(p.shown.done, 100.0f);
    EXPECT_EQ(p.shown.percent, 10);
    EXPECT_EQ(p.shown.counter, 4);
    p.done = 250;
    p.tool = 7;
    UpdateRunWindow(p, true);  // forced: at once
    EXPECT_EQ(p.shown.done, 250.0f);
    EXPECT_EQ(p.shown.percent, 25);
    EXPECT_EQ(p.shown.tool, 7);
    // More done than the total: 100 % and no broken time.
    p.done = 1100;
    UpdateRunWindow(p, true);
    EXPECT_EQ(p.shown.percent, 110);
    EXPECT_TRUE(SavePng(RunPath("run-window.png"), Screen()));
    CloseRunWindow(p);
    EXPECT_FALSE(p.abort);
}

TEST_F(RunWindowScreen, AClickAsksWhetherToAbort) {
    TRunProgress p;
    p.total = 500;
    OpenRunWindow(p);
    {
        // A left click outside the window asks nothing.
        BoxRecorder boxes(kIdYes);
        Script("click left 100 200\n");
        UpdateFor(p, 200);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_FALSE(p.abort);
    }
    {
        // Inside it, answered no: the run goes on and the click is used up.
        BoxRecorder boxes(kIdNo);
        Script("click left " + std::to_string(p.window.left + 40) + " 200\n");
        UpdateFor(p, 200);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, MessageText(29, -kMessageTextLength));
        EXPECT_FALSE(p.abort);
    }
    {
        // The right button anywhere, answered yes.
        BoxRecorder boxes(kIdYes);
        Script("click right 100 200\n");
        UpdateFor(p, 200);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(p.abort);
    }
    CloseRunWindow(p);
}

TEST_F(RunWindowScreen, BarGauge) {
    const TButtonRec r = ButtonRec(1, 100, 100, 202, 120);
    const u32 filled = Rgb(ColorCodeToRgb(15)) & 0xFFFFFF;
    DrawBarGauge(r, 200, 100);  // half of the inner 100 pixels
    EXPECT_EQ(Pixel(101, 110) & 0xFFFFFF, filled);
    EXPECT_EQ(Pixel(150, 104) & 0xFFFFFF, filled);
    EXPECT_NE(Pixel(152, 104) & 0xFFFFFF, filled);
    EXPECT_NE(Pixel(198, 110) & 0xFFFFFF, filled);
    // No maximum: an empty gauge, no division.
    DrawBarGauge(r, 0, 5);
    EXPECT_EQ(CountColour(Screen(), filled, 101, 102, 201, 118), 0);
}

TEST_F(RunWindowScreen, JobOnTheMachineTable) {
    PlaceView(kView640);
    setup.Travel[0] = 300;
    setup.Travel[1] = 200;
    setup.ZeroPointIndex = 2;
    setup.ClampingEntries[1] = TZeroPoint{};
    setup.ClampingEntries[1].X = 50;
    setup.ClampingEntries[1].Y = 30;
    setup.ClampingEntries[1].CentreOnX = setup.ClampingEntries[1].CentreOnY = 'N';
    // A job of one square contour inside its extent.
    const std::vector<TVectorRecord> records = {M(20, 15), L(40, 15), L(40, 35), L(20, 35), L(20, 15)};
    std::string bytes(records.size() * sizeof(TVectorRecord), '\0');
    std::memcpy(bytes.data(), records.data(), bytes.size());
    WriteAll(RunPath("JOB.TMP"), bytes);
    TJobHeader job;
    job.jobFile = "JOB.TMP";
    job.extent.min = TQ2RRecord{1, 10, 10};
    job.extent.max = TQ2RRecord{5, 60, 40};
    ClearScreen(kBackPixel);
    ShowJobPlacement(job, setup);
    EXPECT_TRUE(SavePng(RunPath("placement.png"), Screen()));

    auto at = [&](f32 x, f32 y) {
        i32 sx = 0, sy = 0;
        WorldToScreen32(x, y, sx, sy);
        return Pixel(sx, sy) & 0xFFFFFF;
    };
    // The whole table is in view; the table in colour 12, the job (shifted
    // to 60..110 x 40..70) in colour 10, its contour in black.
    EXPECT_LE(ViewOriginX, 0.0f);
    EXPECT_GE(ViewMaxX, 300.0f);
    EXPECT_EQ(at(250, 150), TestPaletteColour(12));
    EXPECT_EQ(at(5, 5), TestPaletteColour(12));
    EXPECT_EQ(at(65, 45), TestPaletteColour(10));
    EXPECT_EQ(at(100, 65), TestPaletteColour(10));
    EXPECT_EQ(at(80, 55), TestPaletteColour(10));  // inside the contour
    EXPECT_NE(at(90, 55), TestPaletteColour(10));  // on its right edge
    // Labels at both corners: dark pixels near them.
    auto inkNear = [&](f32 x, f32 y) {
        i32 sx = 0, sy = 0;
        WorldToScreen32(x, y, sx, sy);
        return CountColour(Screen(), 0x000000, sx - 80, sy - 20, sx + 80, sy + 20);
    };
    EXPECT_GT(inkNear(60, 40), 20);
    EXPECT_GT(inkNear(110, 70), 20);

    // A broken extent draws nothing and leaves the view alone.
    const f32 scale = ViewScaleX;
    job.extent.max.x = std::numeric_limits<f32>::quiet_NaN();
    const Image before = ClearScreen(kBackPixel);
    ShowJobPlacement(job, setup);
    EXPECT_EQ(Screen().px, before.px);
    EXPECT_EQ(ViewScaleX, scale);
}

TEST_F(RunWindowScreen, SummaryOnlyForMachinesThatHaveIt) {
    TJobToolData job;
    job.toolCount = 2;
    job.figures = {120.5f, 80.25f};
    setup.MachineType = kMachineVhf;
    const Image before = ClearScreen(kBackPixel);
    ShowJobSummary(setup, job);
    EXPECT_EQ(Screen().px, before.px);
    setup.MachineType = kMachineZrk;
    ShowJobSummary(setup, job);
    EXPECT_NE(Screen().px, before.px);
}

}  // namespace
}  // namespace quor::test
