// Command 642 ("Smooth path" in the Tidy menu) and command 852 (the spiral
// in the Draw more menu) in scripted runs of the whole program: a traced
// square whose corners were cut by one-pixel steps and a turned staircase
// come out clean in all four modes (shapely on the layer file, a PNG of
// each result); a layer with a point of height stops the run with its
// message and keeps the layer byte for byte; the spiral is written round
// the centre of the layout limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/TracedFixtures.h"
#include "commands/TracedSmoothingCommand.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "drawing/SpiralCommand.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::Records;
using test::operator+;

constexpr double kRunP = 25.4 / 300.0;
constexpr double kRunSide = 60 * kRunP;
constexpr double kRunAt = 20.0;  // the square's corner in the layout

struct TTracedRun {
    Records layer;
    u8 mode = 0;
    std::string script;
    char cleanup = 'N';
};
TTracedRun gTracedRun;
std::vector<Records> gTracedLooks;
std::vector<f32> gTracedResolutions;
std::string gTracedPngDir;

void TracedLook() {
    gTracedLooks.push_back(test::ReadRecords("Layer0.TMP"));
    u8 rec[28] = {};
    ReadParamRecord(kTracedRecord, rec, sizeof rec);
    f32 dpi = 0;
    std::memcpy(&dpi, rec + kTracedResolutionAt, 4);
    gTracedResolutions.push_back(dpi);
}

// The square with each corner cut by a one-pixel step.
Records CutSquare() {
    const double p = kRunP, s = kRunSide, o = kRunAt;
    const double pts[][2] = {{p, 0}, {s - p, 0}, {s - p, p}, {s, p}, {s, s - p}, {s - p, s - p}, {s - p, s},
                             {p, s}, {p, s - p}, {0, s - p}, {0, p},     {p, p},     {p, 0}};
    Records r;
    for (const auto& q : pts) r.push_back(MakeRecord(r.empty() ? 11 : 10, f32(o + q[0]), f32(o + q[1])));
    return r;
}

std::vector<test::TTruePoint> CutSquareTruth() {
    const double s = kRunSide, o = kRunAt;
    return {{o, o}, {o + s, o}, {o + s, o + s}, {o, o + s}};
}

void ArrangeTraced() {
    test::WriteRecords("Layer0.TMP", gTracedRun.layer);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    u8 rec[28] = {};
    ReadParamRecord(kTracedRecord, rec, sizeof rec);
    const f32 dpi = 300.0f;
    std::memcpy(rec + kTracedResolutionAt, &dpi, 4);
    rec[kTracedModeAt] = gTracedRun.mode;
    rec[kTracedCleanupAt] = u8(gTracedRun.cleanup);
    WriteParamRecord(kTracedRecord, rec, sizeof rec);
    ShellServices.redrawScreen(2);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gTracedRun.script + "quit\n"));
}

const std::string kTracedLook = "key Alt+F\nwait 50\nkey O\nwait 200\n";

class TracedSmoothingSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTracedLooks.clear();
        gTracedResolutions.clear();
        gTracedPngDir = RunDir();
        RegisterCommandHandler(3011, 3011, TracedLook);
        ShellServices.startWindow = ArrangeTraced;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    void Session(const TTracedRun& r) {
        gTracedRun = r;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gTracedLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    }
};

std::string SmoothPath(const std::string& png) {
    return "key Alt+Y\nwait 100\nkey P\nwait 300\nkey F1\nwait 3000\npng " + gTracedPngDir + png + "\n" + kTracedLook;
}

// Modes 1-3 take steps of a pixel; mode 0 only steps below half a pixel
// (its run is the turned staircase below).
TEST_F(TracedSmoothingSession, CutCornersComeOutExact) {
    for (u8 mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        Session({CutSquare(), mode, SmoothPath("traced-mode" + std::to_string(mode) + ".png")});
        EXPECT_TRUE(LogHas("#0642"));
        test::WriteRecords("RESULT.TMP", gTracedLooks[0]);
        const test::TTracedReading r = test::CompareWithTruth(RunPath("RESULT.TMP"), CutSquareTruth());
        EXPECT_EQ(r.contours, 1);
        EXPECT_LE(r.hausdorff, kRunP);
        // Modes 2 and 3 keep the rebuilt corners; mode 1 rounds them by
        // half a pixel afterwards.
        EXPECT_LE(r.corner, mode >= 2 ? kRunP / 4 : kRunP);
        EXPECT_TRUE(Exists(RunPath("traced-mode" + std::to_string(mode) + ".png")));
        TearDown();
        SetUp();
    }
}

TEST_F(TracedSmoothingSession, TurnedStaircaseFollowsItsPolygonInEveryMode) {
    std::vector<test::TTruePoint> poly = test::TurnedPolygon(test::TracedEll(), 20);
    for (auto& q : poly) q = {q.x + 30, q.y + 30};
    // Pixels of Hausdorff distance: mode 0 keeps the most of the outline.
    const double limits[] = {1.5, 4, 4, 4};
    for (u8 mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        Session({test::TraceStaircase(poly, kRunP), mode, SmoothPath("traced-turned" + std::to_string(mode) + ".png")});
        test::WriteRecords("RESULT.TMP", gTracedLooks[0]);
        const test::TTracedReading r = test::CompareWithTruth(RunPath("RESULT.TMP"), poly);
        EXPECT_EQ(r.contours, 1);
        EXPECT_LE(r.hausdorff, limits[mode] * kRunP);
        TearDown();
        SetUp();
    }
}

// With the clean-up switch on, duplicate contours go, the points are
// optimised in both directions before and after, and the stored resolution
// is halved for the next run.
TEST_F(TracedSmoothingSession, CleanUpFirstDropsDuplicatesAndHalvesTheResolution) {
    // The box that counts the removed duplicate is answered.
    TTracedRun run{CutSquare() + CutSquare(), 2,
                   "key Alt+Y\nwait 100\nkey P\nwait 300\nkey F1\nwait 300\nanswer ok\nwait 3000\n" + kTracedLook};
    run.cleanup = 'J';
    Session(run);
    test::WriteRecords("RESULT.TMP", gTracedLooks[0]);
    const test::TTracedReading r = test::CompareWithTruth(RunPath("RESULT.TMP"), CutSquareTruth());
    EXPECT_EQ(r.contours, 1);
    EXPECT_LE(r.hausdorff, kRunP);
    EXPECT_LE(r.corner, 1.5 * kRunP);
    EXPECT_FLOAT_EQ(gTracedResolutions[0], 150.0f);
}

TEST_F(TracedSmoothingSession, AFailingRunKeepsTheLayer) {
    // A point of height stops the corner restoration (message 76) after
    // the square: the layer stays as it was, byte for byte.
    const Records layer = CutSquare() + Records{MakeRecord(11, 70, 70), MakeRecord(12, 71, 70, -1),
                                                MakeRecord(12, 71, 71, -1)};
    Session({layer, 3, "key Alt+Y\nwait 100\nkey P\nwait 300\nkey F1\nwait 300\nanswer ok\nwait 500\n" + kTracedLook});
    EXPECT_EQ(test::Pack(gTracedLooks[0]), test::Pack(layer));
}

TEST_F(TracedSmoothingSession, SpiralRoundTheCentreOfTheLimits) {
    // Centre kept, start 0, end 10, pitch 2, step 10, no circle.
    const std::string s = "key Alt+R\nwait 100\nkey H\nwait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\n"
                          "text 0\nwait 50\nkey Enter\nwait 50\ntext 10\nwait 50\nkey Enter\nwait 50\n"
                          "text 2\nwait 50\nkey Enter\nwait 50\ntext 10\nwait 50\nkey Enter\nwait 50\n"
                          "text N\nwait 50\npng " + gTracedPngDir + "spiral-window.png\nkey Enter\nwait 500\n" +
                          kTracedLook;
    Session({{}, 0, s});
    const Records& r = gTracedLooks[0];
    ASSERT_EQ(r.size(), 180u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0852"));
    for (std::size_t k = 0; k < r.size(); ++k)
        EXPECT_NEAR(std::hypot(r[k].x - 50, r[k].y - 50), 10.0 * 2 / 360 * double(k), 1e-4) << k;
}

}  // namespace
}  // namespace quor
