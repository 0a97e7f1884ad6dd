// Damaged working reliefs and damaged first stage blocks through the layer
// engine: mutated relief files (bit flips, cut files, huge counts, values
// that are no number) and mutated bytes of record 25's first block,
// clamped into the dialog limits, then roughed or outlined in layers. Every
// case ends either done, with a stage file that starts with the tool's
// header, or refused, with no stage file and the relief-made mark clear;
// the sanitizer build watches for reads and allocations beyond the files.
// QUOR_RELIEF_LAYER_FUZZ_CASES sets the number of cases (default 40, fixed
// seed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

class ReliefLayerFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::PutMillTool(0, 0.0f, 0.5f);
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string LayerFuzzSeed() {
    const test::ReliefSpec s{.rows = 14, .columns = 17, .zmin = 0, .zmax = 400, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f};
    std::vector<i16> h;
    for (i32 j = 0; j < s.rows; ++j)
        for (i32 k = 0; k < s.columns; ++k) h.push_back(i16((j * 37 + k * 53) % 401));
    return test::ReliefFileBytes(s, h);
}

TEST_F(ReliefLayerFuzz, DamagedReliefsAndStageBlocks) {
    std::mt19937 rng(20261217);
    const std::string seed = LayerFuzzSeed();
    TReliefStage good{};
    good.tool = 0;
    good.stepPercent = 50;
    good.layers = 5;
    good.addOutline = 'J';
    good.clearingMode = 'N';
    good.allowance = 0.3f;
    const std::string goodBytes(reinterpret_cast<const char*>(&good), sizeof good);
    const int cases = test::FuzzCases("QUOR_RELIEF_LAYER_FUZZ_CASES", 40);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        WriteAll(RunPath("RELAR0.TMR"), c % 3 != 2 ? test::MutateOutsideBytes(seed, rng, 2) : seed);
        std::string block = c % 3 != 0 ? test::MutateOutsideBytes(goodBytes, rng, 2) : goodBytes;
        block.resize(sizeof good, '\0');
        TLayerJob job;
        job.outlines = c % 2 == 1;
        job.toolSlot = 0;
        GetTool(job.tool, 0);
        std::memcpy(&job.stage, block.data(), sizeof good);
        BoundLayerStage(job.stage);
        ASSERT_GE(test::Val(job.stage.layers), kLayerCountMin);
        ASSERT_LE(test::Val(job.stage.layers), kLayerCountMax);
        ASSERT_GE(test::Val(job.stage.stepPercent), kLayerStepMin);
        ASSERT_TRUE(std::isfinite(test::Val(job.stage.pathAngle)) && std::isfinite(test::Val(job.stage.allowance)));
        job.resolution = i16(1 + c % 6);
        WorkReliefExtent(job.extent, false);
        job.topHeight = job.extent.max.value;
        LayerZRange(job.extent, false);
        job.topZ = job.extent.max.value;
        ClearMillingMark();
        const i32 result = RunLayerJob(job);
        if (result == 0) {
            EXPECT_GE(ReadWholeFile(PLayerTmpName(0)).size(), 12u);
        } else {
            EXPECT_FALSE(Exists(RunPath(PLayerTmpName(0))));
            EXPECT_FALSE(StagePathsFromRelief());
        }
        ReliefIoState = 0;
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
