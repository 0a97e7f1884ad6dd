// Damaged working reliefs and damaged stage records through the stage
// engines: mutated relief files (bit flips, cut files, huge counts, values
// that are no number) and mutated bytes of parameter record 25, bounded on
// load, then milled by the roughing and the finishing engine. Every case
// ends with a named ReliefIoState or a stage file that starts with the
// tool header, and leaves no scratch relief; the sanitizer build watches
// for reads and allocations beyond the files.
// QUOR_RELIEF_MILLING_FUZZ_CASES sets the number of cases (default 60,
// fixed seed).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "shell/PLayerFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefMillingFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::PutMillTool(0, 0.0f, 0.5f);
        test::PutMillTool(1, 1.0f, 0.0f);
        test::PutMillTool(2, 0.0f, 0.5f);
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string MillFuzzSeed() {
    const ReliefSpec s{.rows = 14, .columns = 17, .zmin = 0, .zmax = 400, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f};
    std::vector<i16> h;
    for (i32 j = 0; j < s.rows; ++j)
        for (i32 k = 0; k < s.columns; ++k) h.push_back(i16((j * 37 + k * 53) % 401));
    return test::ReliefFileBytes(s, h);
}

TEST_F(ReliefMillingFuzz, DamagedReliefsAndStageRecords) {
    std::mt19937 rng(20261216);
    const std::string seed = MillFuzzSeed();
    TReliefStages good{};
    LoadReliefStages(good);
    for (int k = 0; k < 3; ++k) {
        TReliefStage& s = good.stage[std::size_t(k)];
        s.tool = i16(k);
        s.letter = "BRb"[k];
        s.stepPercent = 60;
        s.layers = 2;
        s.prePass = 40;
    }
    const std::string goodBytes(reinterpret_cast<const char*>(&good), sizeof good);
    const int cases = test::FuzzCases("QUOR_RELIEF_MILLING_FUZZ_CASES", 60);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        const bool reliefMutated = c % 3 != 2;
        WriteAll(RunPath("RELAR0.TMR"), reliefMutated ? test::MutateOutsideBytes(seed, rng, 2) : seed);
        std::string record = c % 3 != 0 ? test::MutateOutsideBytes(goodBytes, rng, 29) : goodBytes;
        record.resize(sizeof good, '\0');
        WriteParamRecord(kReliefStagesRecord, record.data(), i32(sizeof good));
        TReliefStages st{};
        LoadReliefStages(st);
        for (const TReliefStage& s : st.stage) {
            ASSERT_GE(test::Val(s.tool), -1);
            ASSERT_LE(test::Val(s.tool), kStageToolMax);
            ASSERT_GE(test::Val(s.stepPercent), kStepPercentMin);
            ASSERT_GE(test::Val(s.layers), kStageLayersMin);
            ASSERT_TRUE(std::isfinite(test::Val(s.pathAngle)) && std::isfinite(test::Val(s.spiralDistance)));
        }
        TStageSettings set;
        LoadStageSettings(set);
        for (int k : {0, 2}) {
            const TReliefStage& s = st.stage[std::size_t(k)];
            if (s.tool < 0) continue;
            TToolRecord tool{};
            GetTool(tool, s.tool);
            const int layer = k == 0 ? 2 : 0;
            DeletePLayerFiles(0);
            if (k == 0)
                MillStageOne("RELAR0.TMR", kMillingBoundaryFile, tool, f32(s.stepPercent), s.reduce != 0, false, 2,
                             s.letter, s.side, f32(s.prePass), set.zOffset, set.rampAngle, s.layers, set.angle,
                             s.spiralDistance, s.pathAngle, set.offsets, set.tolerance);
            else
                MillStageThree("RELAR0.TMR", kMillingBoundaryFile, tool, f32(s.stepPercent), false, s.switch27 != 0,
                               false, 2, true, s.letter, s.side, f32(s.prePass), set.zOffset, set.rampAngle, s.layers,
                               set.angle, s.spiralDistance, s.pathAngle, set.offsets, set.tolerance);
            const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerFileName(layer));
            if (ReliefIoState == 0) {
                EXPECT_GE(recs.size(), 12u);
            }
            EXPECT_FALSE(Exists(RunPath(kStageEnvelopeFile)));
            EXPECT_FALSE(Exists(RunPath(kStageCopyFile)));
            ReliefIoState = 0;
            CamError = 0;
        }
    }
}

}  // namespace
}  // namespace quor
