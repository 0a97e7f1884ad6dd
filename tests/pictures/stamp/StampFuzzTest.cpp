// Damaged stamp sources and settings: the stamp source VekARH0.TMP with
// bit flips, cuts, coordinates that are no number or far away, repeated
// records and stray kinds, and records 7 and 17 with random bytes, through
// the stamp run and the deep cut; damaged profiles through the profile
// path. Nothing may crash, hang or read past a
// table; errors end as reported CamError codes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "pictures/stamp/DeepCut.h"
#include "pictures/stamp/ProfilePathCommand.h"
#include "pictures/stamp/StampEngraving.h"
#include "pictures/stamp/StampTestSupport.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

class StampFuzz : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        PutTool(StampTool(0.2f, 20.0f, 0.0f, 0.5f), 1);
        PutTool(StampTool(0.5f, 0.0f, 0.1f, 0.5f), 2);
    }
};

std::string StampFuzzBytes(const std::vector<TVectorRecord>& recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
}

TEST_F(StampFuzz, DamagedSourcesAndRecordsNeitherCrashNorHang) {
    std::vector<TVectorRecord> small;
    AddPolygon(small, {{0, 0}, {6, 0}, {6, 4}, {0, 4}});
    AddCircle(small, 10, 2, 1.5f, 12, false);
    const std::string good = StampFuzzBytes(small);
    std::mt19937 rng(20261217);
    BoxRecorder boxes;
    for (int round = 0, n = FuzzCases("QUOR_FUZZ_CASES", 24); round < n; ++round) {
        SCOPED_TRACE(round);
        WriteAll(RunPath("VekARH0.TMP"), MutateOutsideBytes(good, rng));
        // Records 7 and 17: the defaults, with random bytes in every third
        // round.
        TPathParams p = StampPathParams();
        TCorrectionSettings c = DefaultCorrectionSettings();
        c.rows[0] = {1, '3'};
        c.rows[1] = {2, '3'};
        c.method = "ZYCDKBSA"[round % 8];
        if (round % 3 == 2) {
            auto* pb = reinterpret_cast<u8*>(&p);
            auto* cb = reinterpret_cast<u8*>(&c);
            for (int k = 0; k < 12; ++k) pb[rng() % sizeof p] = u8(rng());
            for (int k = 0; k < 6; ++k) cb[rng() % sizeof c] = u8(rng());
        }
        p.PN = u8(1 + p.PN % 6);
        StorePathParams(p);
        WriteCorrectionSettings(c);
        TStampTools tools;
        BuildStampTools(c, tools);
        char raised = c.direction, vMode = c.groundMode, method = c.method;
        f32 allowance = c.tipOffset, band = c.clearingWidth;
        TExtent2D extent{};
        CamError = 0;
        CorrIoState = 0;
        StampRun(tools, 0.1f, extent, raised, vMode, method, allowance, band);
        EXPECT_EQ(CamError, 0);  // a failure is reported and cleared
        CamError = 0;
        CorrIoState = 0;
        DeepCutRun(p, extent);
        CamError = 0;
        CorrIoState = 0;
        // The profile path over a damaged profile, each method in turn.
        std::vector<TVectorRecord> profile;
        for (int k = 0; k < 6; ++k) profile.push_back(MakeRecord(k == 0 ? 11 : 10, f32(k - 2) * 0.3f, f32(k) * 0.2f));
        WriteAll(RunPath("VekAR12.TMP"), MutateOutsideBytes(StampFuzzBytes(profile), rng));
        p.value38 = round % 8;
        StorePathParams(p);
        ProfilePathRun(round % 5 == 4 ? 0.0f : 0.7f);
        CamError = 0;
        CorrIoState = 0;
    }
}

}  // namespace
}  // namespace quor::test
