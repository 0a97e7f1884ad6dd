// New relief definition: the default steps, the grids of the full and the
// short dialog as one table of the cases users meet, the flat relief
// written over the work area, and the switch of the relief object layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "shell/MainLoop.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetLe;

// Each test starts from a fresh parameter block reset to its defaults, so settings stored by one
// test don't carry into the next.
class NewRelief : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
};

TEST_F(NewRelief, DefaultStepsAndGrids) {
    EXPECT_FLOAT_EQ(DefaultReliefStep(1500, 840), 1.0f);
    // A square area takes its step from the 840 side: 100 / 840 = 0.119 is coarser than 100 / 1500
    // = 0.067.
    EXPECT_NEAR(DefaultReliefStep(100, 100), 100.0 / 840.0, 1e-6);
    EXPECT_NEAR(DefaultReliefStep(100, 100) / 4, 0.029762, 1e-6);
    struct Case {
        const char* what;
        TNewReliefPlan got;
        i32 rows, columns;
        i16 fill, zmax;
        f32 z0;
    };
    const f32 dz10 = HeightStepForRange(10.0f);
    // Each grid has one point more than it has steps, as both edges carry points: 1500 / 1 + 1 =
    // 1501 columns. Without mid-height the height step is taken for 1.5 times the depth (75 for
    // 50, 15 for 10). With it, depth 10 at 0.0004 is 25000 steps, split into 12500 above and a
    // fill of -12501, and z0 is half the depth. In the last case only the columns are held at
    // 21845; the rows still follow the step of 1, giving 1001.
    const Case cases[] = {
        {"1500 x 840 at the default step", PlanNewRelief(1500, 840, 1, 1, 50, 0, false), 841, 1501, 0,
         i16(std::trunc(50 / HeightStepForRange(75))), 0},
        {"mid-height, depth 10", PlanNewRelief(100, 100, 1, 1, 10, 0, true), 101, 101, -12501, 12500, 5},
        {"width 99.9 at step 0.3 (answer 2)", PlanNewRelief(f32(Round(100 / 0.3f)) * 0.3f, 100, 0.3f, 1, 10, 2, false),
         101, 334, 0, i16(std::trunc(10 / HeightStepForRange(15))), 2},
        {"short dialog on 100000 x 1000 at the smallest step",
         PlanQuickRelief(100000, 1000, 100000.0f / 21844, 50, 0), 219, 21845, 0, i16(std::trunc(50 / HeightStepForRange(75))), 0},
        {"short dialog, a step below the smallest", PlanQuickRelief(100000, 1000, 1.0f, 50, 0), 1001, 21845, 0,
         i16(std::trunc(50 / HeightStepForRange(75))), 0},
    };
    EXPECT_FLOAT_EQ(dz10, 0.0004f);
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.rows, c.rows) << c.what;
        EXPECT_EQ(c.got.columns, c.columns) << c.what;
        EXPECT_EQ(c.got.fill, c.fill) << c.what;
        EXPECT_EQ(c.got.zmax, c.zmax) << c.what;
        EXPECT_FLOAT_EQ(c.got.z0, c.z0) << c.what;
    }
    // The adjusted step of the question: 100 / 333.
    EXPECT_EQ(Round(100 / 0.3f), 333);
    EXPECT_FLOAT_EQ(RoundTo3Decimals(0.30030f), 0.3f);
    // Tells rounding to nearest from cutting off, which would give -1.234.
    EXPECT_FLOAT_EQ(RoundTo3Decimals(-1.23456f), -1.235f);
}

TEST_F(NewRelief, DefinedReliefIsFlatAndDropsTheObjectLayers) {
    WriteAll(RunPath("RO3.TMR"), "object layer");
    WriteAll(RunPath("Layer3.TMP"), "");
    // Three rows of four points at height -7; the fill also lands in the header as the lowest
    // height, at byte 6, with the highest at byte 8.
    DefineNewRelief(3, 4, -7, 20, 0.5f, 0.25f, 0.001f, 10, 20, 1.5f);
    const std::string got = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
    EXPECT_EQ(test::ReliefHeights(got), std::vector<i16>(12, -7));
    EXPECT_EQ(GetLe<i16>(got, 6), -7);
    EXPECT_EQ(GetLe<i16>(got, 8), 20);
    EXPECT_FLOAT_EQ(GetLe<f32>(got, 30), 1.5f);
    EXPECT_EQ(got.substr(65, 6), "DEFREL");
    EXPECT_FALSE(Exists(RunPath("RO3.TMR")));
    // Over the drawing: LayoutLimits 0..10 x 0..5 at 0.5 mm.
    LayoutLimits.min.x = LayoutLimits.min.y = 0;
    LayoutLimits.max.x = 10;
    LayoutLimits.max.y = 5;
    // Cleared first, so that the 1 expected further down can only come from the refused call.
    CamError = 0;
    NewReliefOverDrawing(2.0f, 4.0f, 0.5f, 0.5f);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    // 5 / 0.5 + 1 rows and 10 / 0.5 + 1 columns.
    EXPECT_EQ(h.rows, 11);
    EXPECT_EQ(h.columns, 21);
    EXPECT_FLOAT_EQ(h.z0, 2.0f);
    // More than 65534 columns is refused and changes nothing.
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    // 70000 at a step of 1 asks for 70001 columns.
    LayoutLimits.max.x = 70000;
    NewReliefOverDrawing(0, 4.0f, 1.0f, 1.0f);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

TEST_F(NewRelief, SwitchCurrentLayerStoresTheLayer) {
    LayerCount = 31;
    // Must differ from 7, since a switch to the layer already set does nothing.
    ReliefObjectLayer = 15;
    LayerVisible[7] = 0;
    SwitchCurrentLayer(7, false);
    EXPECT_EQ(ReliefObjectLayer, 7);
    EXPECT_EQ(StoredReliefObjectLayer(), 7);
    EXPECT_EQ(ReliefObjectLayerVisible, 0);
    EXPECT_EQ(ReliefObjectLayerFile, LayerTmpName(7));
    // The same layer again changes nothing.
    ReliefObjectLayerFile = "kept";
    // The marker name would be replaced by the layer's file name if the call did its work again.
    SwitchCurrentLayer(7, false);
    EXPECT_EQ(ReliefObjectLayerFile, "kept");
    LayerVisible[7] = 1;
    ReliefObjectLayer = 15;
}

}  // namespace
}  // namespace quor
