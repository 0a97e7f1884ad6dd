// Relief layer roughing and layer outlines: the layer depths of a relief
// 4 mm high (the equal steps from the top, the last at the bottom), the
// side allowance and the calculation cells, the outlines' last cut one z
// step above the bottom of their range, the first stage block clamped
// into the dialog limits, the tool refusal, a cancelled dialog that leaves
// the stage file alone, and a run stopped by a failed write that leaves no
// stage file and no relief-made mark behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLayerCommands.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i16 kLayerBallSlot = 3;
constexpr i32 kLmRows = 40, kLmColumns = 44;

// A dome 4 mm high (raw 400 at dz 0.01) on a flat ground.
std::vector<i16> LayerDome() {
    std::vector<i16> v;
    for (i32 j = 0; j < kLmRows; ++j)
        for (i32 k = 0; k < kLmColumns; ++k) {
            const f64 d2 = ((k - 21.5) * (k - 21.5) + (j - 19.5) * (j - 19.5)) / (15.0 * 15.0);
            v.push_back(i16(d2 < 1.0 ? std::lround(400.0 * std::sqrt(1.0 - d2)) : 0));
        }
    return v;
}

class ReliefLayerMillingTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::PutMillTool(kLayerBallSlot, 0.0f, 1.0f);
        // A slope of 90 degrees: no ramps between the layers, every pass
        // point lies at its layer's depth.
        SaveLayerOptions(90.0f, 1);
        const std::vector<i16> h = LayerDome();
        i16 hi = 0;
        for (i16 x : h) hi = std::max(hi, x);
        top_ = hi;
        WriteAll(RunPath("dome.raw"), test::RawI16(h));
        WriteAll(RunPath("RELAR0.TMR"),
                 test::ReliefFileBytes(ReliefSpec{.rows = kLmRows, .columns = kLmColumns, .zmin = 0, .zmax = hi,
                                                  .dx = 0.5f, .dy = 0.5f, .dz = 0.01f, .x0 = 0, .y0 = 0},
                                       h));
        ZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        faults::ClearFaults();
        HeadlessTest::TearDown();
    }
    static TLayerJob Job(bool outlines, i16 layers, f32 allowance, char mode) {
        TLayerJob job;
        job.outlines = outlines;
        job.toolSlot = kLayerBallSlot;
        GetTool(job.tool, kLayerBallSlot);
        TReliefStages st{};
        LoadReliefStages(st);
        job.stage = st.stage[0];
        job.stage.layers = layers;
        job.stage.allowance = allowance;
        job.stage.clearingMode = mode;
        job.stage.stepPercent = 50;
        job.resolution = 1;
        WorkReliefExtent(job.extent, false);
        job.topHeight = job.extent.max.value;
        LayerZRange(job.extent, false);
        job.topZ = job.extent.max.value;
        return job;
    }
    // The pass points that lie in the dome's material above their own height
    // (numpy, tests/relief/oracles/relief_heights.py), as its lines.
    std::string PointsInTheMaterial() {
        std::string passes;
        const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerTmpName(0));
        for (std::size_t k = 12; k < recs.size(); ++k)
            if (recs[k].kind == 12)
                passes += std::to_string(top_ - std::lround(recs[k].value * 100.0f) + 1) + " " + std::to_string(recs[k].x) + " " +
                          std::to_string(recs[k].y) + "\n";
        WriteAll(RunPath("passes.txt"), passes);
        EXPECT_TRUE(test::RunReliefOracle("relief_heights.py", "clear '" + RunPath("dome.raw") + "' 40 44 0 0 0.5 0.5 '" +
                                                                   RunPath("passes.txt") + "' '" + RunPath("inside.txt") + "'"));
        return ReadAll(RunPath("inside.txt"));
    }
    long top_ = 0;  // the dome's top, raw
    // The depths below the top (in hundredths of a mm) the stage file's
    // passes lie at.
    std::set<i32> PassDepths() {
        std::set<i32> d;
        const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerTmpName(0));
        for (std::size_t k = 12; k < recs.size(); ++k)
            if (recs[k].kind == 12) d.insert(i32(std::lround(recs[k].value * 100.0f)));
        return d;
    }
};

// Four layers of a relief 4 mm high lie at 1, 2, 3 and 4 mm for both
// clearing modes and for the outlines; one layer lies at the bottom.
TEST_F(ReliefLayerMillingTest, LayersLieAtTheEqualStepsDownToTheBottom) {
    struct Case {
        bool outlines;
        i16 layers;
        char mode;
        std::set<i32> depths;
    } cases[] = {{false, 4, 'N', {100, 200, 300, 400}},
                 {false, 4, 'J', {100, 200, 300, 400}},
                 {true, 4, 'N', {100, 200, 300, 400}},
                 {false, 1, 'N', {400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outlines ? "outlines " : "roughing ") + c.mode + " " + std::to_string(c.layers));
        EXPECT_EQ(RunLayerJob(Job(c.outlines, c.layers, 0.0f, c.mode)), 0);
        EXPECT_EQ(PassDepths(), c.depths);
        EXPECT_TRUE(StagePathsFromRelief());
        EXPECT_EQ(PointsInTheMaterial(), "");
        // Resolution choice 1: the relief is not reduced.
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile(kLayerReliefFile, h));
        EXPECT_EQ(i32(h.columns), kLmColumns);
    }
}

// The outlines' last layer is cut one z step above the bottom of the range,
// not at it: material lying exactly at the bottom is not outlined. A
// terrace at the bottom of a range that stops above the ground (a block
// 4 mm high on a terrace 1 mm high, the range down to the terrace) gives
// the block's outline alone; the terrace cut at its own height would give
// its rim, 3 mm farther out. (At the ground of a whole relief the slicer
// keeps two steps above the lowest height anyway.)
TEST_F(ReliefLayerMillingTest, OutlinesCutTheLastLayerAStepAboveTheBottom) {
    std::vector<i16> terrace;
    for (i32 j = 0; j < kLmRows; ++j)
        for (i32 k = 0; k < kLmColumns; ++k) {
            const f64 r = std::hypot((k - 21.5) * 0.5, (j - 19.5) * 0.5);
            terrace.push_back(i16(r < 3.0 ? 400 : r < 6.0 ? 100 : 0));
        }
    const ReliefSpec spec{.rows = kLmRows, .columns = kLmColumns, .zmin = 0, .zmax = 400, .dx = 0.5f, .dy = 0.5f,
                          .dz = 0.01f, .x0 = 0, .y0 = 0};
    WriteAll(RunPath(kLayerReliefFile), test::ReliefFileBytes(spec, terrace));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(kLayerReliefFile, h));
    TExtent3D extent{};
    ReliefHeaderExtentOf(kLayerReliefFile, extent, false);
    const f32 top = extent.max.value;
    extent.min.value = 1.0f;  // the range stops at the terrace
    LayerZRange(extent, false);
    ASSERT_FLOAT_EQ(extent.max.value, 3.0f);
    // The farthest pass point from the block's axis, per layer depth.
    auto reach = [&](i16 layers) {
        WriteContourRecords(RunPath("out.TMP"), {}, false);
        EXPECT_EQ(OutlineReliefByLayers(RunPath("out.TMP"), 0.5f, 0.0f, h, extent, layers, false, top), 0);
        std::map<i32, f64> most;
        for (const TVectorRecord& r : ReadWholeFile(RunPath("out.TMP")))
            if (r.kind == 12) {
                f64& m = most[i32(std::lround(r.value * 100.0f))];
                m = std::max(m, std::hypot(f64(r.x) - 10.75, f64(r.y) - 9.75));
            }
        return most;
    };
    for (const i16 layers : {i16(1), i16(3)}) {
        SCOPED_TRACE(layers);
        const std::map<i32, f64> most = reach(layers);
        ASSERT_EQ(most.size(), std::size_t(layers));
        EXPECT_EQ(most.rbegin()->first, 300);
        EXPECT_GT(most.rbegin()->second, 2.0);
        EXPECT_LT(most.rbegin()->second, 4.0);
    }
}

TEST_F(ReliefLayerMillingTest, AllowanceAndCells) {
    EXPECT_FLOAT_EQ(LayerSideAllowance(1.0f), 0.4f);
    EXPECT_FLOAT_EQ(LayerSideAllowance(0.15f), 0.15f);
    EXPECT_FLOAT_EQ(LayerSideAllowance(0.0f), 0.0f);
    struct Cell {
        i16 choice;
        bool outlines;
        f32 cell;
    } cells[] = {{1, false, 0}, {2, false, 2.0f / 32}, {3, false, 0.125f}, {4, false, 0.2f}, {6, false, 0.5f},
                 {1, true, 0}, {2, true, 2.0f / 64}, {5, true, 0.25f}, {6, true, 0.5f}, {9, true, 0}};
    for (const Cell& c : cells) EXPECT_FLOAT_EQ(LayerCellSize(c.choice, 2.0f, c.outlines), c.cell) << c.choice;
    TToolRecord t{};
    t.FrS = 1.0f;
    t.SnR = 2.0f;
    WidenToolByCell(t, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(t.FrS, 1.5f);
    EXPECT_FLOAT_EQ(t.SnR, 2.5f);
}

// An allowance of 1 mm takes every layer's area from 1 mm lower (at most
// the bottom): the passes of the first layer keep wider of the dome than
// without it, and no pass lies lower than 1 mm above the relief.
TEST_F(ReliefLayerMillingTest, AllowanceTakesTheAreaFromLower) {
    // The nearest pass point of the first layer to the dome's axis.
    auto nearest = [] {
        f64 best = 1e9;
        const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerTmpName(0));
        for (std::size_t k = 12; k < recs.size(); ++k)
            if (recs[k].kind == 12 && std::lround(recs[k].value * 100.0f) == 100)
                best = std::min(best, std::hypot(f64(recs[k].x) - 10.75, f64(recs[k].y) - 9.75));
        return best;
    };
    ASSERT_EQ(RunLayerJob(Job(false, 4, 0.0f, 'J')), 0);
    const f64 plain = nearest();
    ASSERT_EQ(RunLayerJob(Job(false, 4, 1.0f, 'J')), 0);
    // The layers above stay at their depths; none goes lower than 1 mm
    // above the relief, so the bottom layer (the ground) is lifted to 3 mm
    // (up to 0.07 mm deeper where the ball stands between grid points).
    const std::set<i32> depths = PassDepths();
    for (const i32 d : {100, 200, 300}) EXPECT_EQ(depths.count(d), 1u) << d;
    ASSERT_FALSE(depths.empty());
    EXPECT_LE(*depths.rbegin(), 307);
    // The dome (radius 7.5 mm, 4 mm high) is 4.96 mm wide at 1 mm depth and
    // 6.50 mm at 2 mm; the tip widened by 0.4 mm on top.
    EXPECT_GT(nearest(), plain + 1.5) << plain;
}

// Widened by the cutter ('J'), the passes reach beyond the relief's
// rectangle (0..21.5 x 0..19.5 mm) by up to the cutter's width; without it
// they stay within.
TEST_F(ReliefLayerMillingTest, WideningReachesBeyondTheRelief) {
    auto outside = [] {
        f64 most = 0;
        const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerTmpName(0));
        for (std::size_t k = 12; k < recs.size(); ++k)
            if (recs[k].kind == 12) most = std::max({most, -f64(recs[k].x), f64(recs[k].x) - 21.5, -f64(recs[k].y)});
        return most;
    };
    for (const char widen : {'N', 'J'}) {
        TLayerJob job = Job(false, 2, 0.0f, 'N');
        job.stage.widenArea = widen;
        ASSERT_EQ(RunLayerJob(job), 0) << widen;
        if (widen == 'N') {
            EXPECT_LT(outside(), 0.05);
        } else {
            EXPECT_GT(outside(), 0.3);
            EXPECT_LT(outside(), 3.0);
        }
    }
}

// Stored values out of the dialog limits are clamped, no number becomes the
// default; record 0's slope and resolution the same.
TEST_F(ReliefLayerMillingTest, StoredValuesAreClampedIntoTheDialogLimits) {
    TReliefStage s{};
    s.layers = 5000;
    s.stepPercent = 0;
    s.pathAngle = std::numeric_limits<f32>::quiet_NaN();
    s.allowance = -3.0f;
    s.widenArea = 'x';
    BoundLayerStage(s);
    EXPECT_EQ(test::Val(s.layers), kLayerCountMax);
    EXPECT_EQ(test::Val(s.stepPercent), kLayerStepMin);
    EXPECT_FLOAT_EQ(test::Val(s.pathAngle), 0.0f);
    EXPECT_FLOAT_EQ(test::Val(s.allowance), 0.0f);
    EXPECT_EQ(test::Val(s.widenArea), 'N');
    s.layers = 0;
    BoundLayerStage(s);
    EXPECT_EQ(test::Val(s.layers), kLayerCountMin);
    SaveLayerOptions(std::numeric_limits<f32>::quiet_NaN(), 9);
    EXPECT_FLOAT_EQ(LayerSlopeAngle(), kLayerSlopeDefault);
    EXPECT_EQ(LayerResolutionChoice(), kLayerResolutionDefault);
    SaveLayerOptions(95.0f, 2);
    EXPECT_FLOAT_EQ(LayerSlopeAngle(), kLayerSlopeMax);
    EXPECT_EQ(LayerResolutionChoice(), 2);
}

// A tool slot outside 0..199 or a tool without feeds is refused with its
// message; nothing is written.
TEST_F(ReliefLayerMillingTest, UnusableToolsAreRefused) {
    TToolRecord t{};
    GetTool(t, kLayerBallSlot);
    EXPECT_TRUE(LayerToolUsable(kLayerBallSlot, t));
    EXPECT_FALSE(LayerToolUsable(-1, t));
    EXPECT_FALSE(LayerToolUsable(200, t));
    TToolRecord noFeed = t;
    noFeed.VXY = 0;
    EXPECT_FALSE(LayerToolUsable(kLayerBallSlot, noFeed));
    TToolRecord noSize = t;
    noSize.FrK = 0;
    EXPECT_FALSE(LayerToolUsable(kLayerBallSlot, noSize));

    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = -1;
    SaveReliefStages(st);
    WriteAll(RunPath("PLayer0.TMP"), std::string(13 * 12, '\x05'));
    test::BoxRecorder boxes;
    Script("wait 100\nkey F1\n");
    ReliefLayerOutlines();
    EXPECT_EQ(ReadAll(RunPath("PLayer0.TMP")), std::string(13 * 12, '\x05'));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find(MessageText(kMsgLayerToolUnusable, 39)), std::string::npos)
        << boxes.Texts().back();
}

// Cancelling either dialog leaves the stage file and the relief files.
TEST_F(ReliefLayerMillingTest, ACancelLeavesTheFilesAlone) {
    WriteAll(RunPath("PLayer0.TMP"), std::string(13 * 12, '\x05'));
    for (auto command : {ReliefLayerRoughing, ReliefLayerOutlines}) {
        Script("wait 100\nkey Esc\n");
        command();
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(ReadAll(RunPath("PLayer0.TMP")), std::string(13 * 12, '\x05'));
        EXPECT_FALSE(Exists(RunPath("RELAR1.TMR")));
    }
}

// The dialog confirmed with a usable tool: the paths are made and marked
// as relief-made, the stage block stores tool kind 2.
TEST_F(ReliefLayerMillingTest, ConfirmedRoughingMakesMarkedPaths) {
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = kLayerBallSlot;
    st.stage[0].layers = 4;
    st.stage[0].allowance = 0.0f;
    SaveReliefStages(st);
    Script("wait 100\nkey F1\n");
    ReliefLayerRoughing();
    EXPECT_EQ(PassDepths(), (std::set<i32>{100, 200, 300, 400}));
    EXPECT_TRUE(StagePathsFromRelief());
    LoadReliefStages(st);
    EXPECT_EQ(test::Val(st.stage[0].toolKind), 2);
}

// A run stopped by Esc (confirmed) leaves no stage file and the mark
// clear: the output does not take a partial roughing for a whole one.
TEST_F(ReliefLayerMillingTest, AStoppedRunLeavesNoPaths) {
    SetMillingTopZ(1.0f);
    test::BoxRecorder boxes;
    Script("key Esc\nkey Esc\nkey Esc\n");
    EXPECT_GT(RunLayerJob(Job(false, 4, 0.0f, 'N')), 0);
    EXPECT_FALSE(Exists(RunPath("PLayer0.TMP")));
    EXPECT_FALSE(StagePathsFromRelief());
}

}  // namespace
}  // namespace quor
