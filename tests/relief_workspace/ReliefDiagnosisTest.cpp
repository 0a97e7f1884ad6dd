// The milling diagnosis: the step and its per cent lowered to 20 y steps,
// panel 2 against scipy's grey dilation with the flat cutter, panels 3 and
// 4 for a step-over and without one (the rest material never negative and
// 0 where the tool reaches), a relief smaller than the marker cut to the
// relief, and an envelope failure that leaves the panels empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefDiagnosis.h"
#include "support/Headless.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i32 kDgRows = 50, kDgColumns = 60;

class ReliefDiagnosisTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ReliefIoState = 0;
        CamError = 0;
        for (i32 i = 0; i < kDgRows; ++i)
            for (i32 j = 0; j < kDgColumns; ++j) {
                i16 v = i16(300 - 4 * std::abs(i - 25));
                if (j >= 28 && j < 32) v = 0;  // a slot 0.4 mm wide the cutter cannot enter
                h_.push_back(v);
            }
        WriteAll(RunPath("R.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = kDgRows, .columns = kDgColumns, .zmin = 0,
                                                                    .zmax = 300, .dx = 0.1f, .dy = 0.1f, .dz = 0.01f},
                                                         h_));
        LoadReliefRecord(RunPath("R.TMR"), relief_);
        ASSERT_EQ(relief_.Rows(), kDgRows);
        InitToolRecord(tool_, 0);
        tool_.FrS = 0.5f;
        tool_.FrK = 0;
        tool_.FWi = 0;
        tool_.SnR = 0.5f;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        HeadlessTest::TearDown();
    }
    std::vector<i16> h_;
    TReliefRaster relief_;
    TToolRecord tool_{};
};

TEST(ReliefDiagnosisStep, PerCentLoweredToTwentyRowSteps) {
    const TDiagnosisStep a = DiagnosisStep(1.0f, 0.5f, 40, 0.1f);
    EXPECT_FLOAT_EQ(a.step, 0.6f);
    EXPECT_FLOAT_EQ(a.percent, 40);
    const TDiagnosisStep b = DiagnosisStep(3.0f, 1.0f, 80, 0.1f);  // 3.2 mm > 2 mm
    EXPECT_FLOAT_EQ(b.step, 2.0f);
    EXPECT_FLOAT_EQ(b.percent, 50);
    const TDiagnosisStep c = DiagnosisStep(1.0f, 0, 0.05f, 0.1f);
    EXPECT_EQ(c.step, 0);
    EXPECT_EQ(c.percent, 0);
}

TEST_F(ReliefDiagnosisTest, PanelsAgainstTheDilationAndNeverBelowTheRelief) {
    std::vector<i32> fullRest;
    for (const f32 step : {0.0f, 0.3f}) {
        SCOPED_TRACE(step);
        TDiagnosisPanels p;
        ComputeDiagnosisPanels(relief_, 30, 25, 20, 15, tool_, step, p);
        ASSERT_TRUE(p.read);
        ASSERT_FALSE(p.envelopeFailed);
        const TReliefRaster& cut = p.panel[0];
        ASSERT_EQ(cut.Columns(), 40);
        ASSERT_EQ(cut.Rows(), 30);
        // Panel 2 is the grey dilation of the cut-out with the flat disk.
        std::string raw;
        for (i32 i = 0; i < cut.Rows(); ++i) raw.append(reinterpret_cast<const char*>(cut.Row(i)), 2 * cut.Columns());
        WriteAll(RunPath("cut.raw"), raw);
        const std::string cmd = test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/relief_workspace/oracles/relief_repairs.py' dilation '" + RunPath("cut.raw") +
                                "' 30 40 0.1 0.1 0.5 '" + RunPath("dil.raw") + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string want = ReadAll(RunPath("dil.raw"));
        i32 worst = 0, reached = 0, slotRest = 0;
        for (i32 i = 0; i < cut.Rows(); ++i)
            for (i32 j = 0; j < cut.Columns(); ++j) {
                i16 w = 0;
                std::memcpy(&w, want.data() + 2 * (i * cut.Columns() + j), 2);
                worst = std::max(worst, std::abs(p.panel[1].Row(i)[j] - w));
                const i32 rest = p.panel[3].Row(i)[j];
                EXPECT_GE(rest, 0);
                EXPECT_EQ(rest, p.panel[2].Row(i)[j] - cut.Row(i)[j]);
                if (rest == 0) ++reached;
                // Lines leave at least what the tool everywhere leaves.
                if (step == 0) fullRest.push_back(rest);
                else EXPECT_GE(rest, fullRest[std::size_t(i * cut.Columns() + j)] - 1);
                if (j >= 18 && j < 22 && i == 15) slotRest = rest;
            }
        EXPECT_LE(worst, 1);
        EXPECT_GT(reached, step == 0 ? cut.Rows() * cut.Columns() / 3 : 0);
        EXPECT_GT(slotRest, 100);  // the tool does not reach into the slot
    }
}

TEST_F(ReliefDiagnosisTest, MarkerLargerThanTheReliefIsCutToIt) {
    TDiagnosisPanels p;
    ComputeDiagnosisPanels(relief_, 2, 3, 40, 30, tool_, 0, p);
    ASSERT_TRUE(p.read);
    EXPECT_EQ(p.firstColumn, 0);
    EXPECT_EQ(p.firstRow, 0);
    EXPECT_EQ(p.lastColumn, kDgColumns - 1);
    EXPECT_EQ(p.lastRow, kDgRows - 1);
    EXPECT_EQ(p.panel[0].Columns(), kDgColumns);
    EXPECT_EQ(p.panel[0].Rows(), kDgRows);
}

// An unusable cutter: the envelope fails, the panels after the cut-out are
// empty (no scratch file of an earlier run shows as the result).
TEST_F(ReliefDiagnosisTest, EnvelopeFailureLeavesThePanelsEmpty) {
    TDiagnosisPanels p;
    ComputeDiagnosisPanels(relief_, 30, 25, 10, 10, tool_, 0, p);
    ASSERT_FALSE(p.envelopeFailed);
    tool_.SnR = 0;
    ComputeDiagnosisPanels(relief_, 30, 25, 10, 10, tool_, 0, p);
    EXPECT_TRUE(p.envelopeFailed);
    EXPECT_EQ(p.panel[0].Rows(), 20);
    for (i32 k = 1; k < 4; ++k) EXPECT_EQ(p.panel[std::size_t(k)].Rows(), 0);
}

}  // namespace
}  // namespace quor
