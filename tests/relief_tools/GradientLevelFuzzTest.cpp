// Damaged stored lines of the profile gradient and the level tool through
// the tools' readers, and damaged profile files through the gradient: the
// values always land inside the tools' ranges, and a profile that is no
// profile (missing, empty, one record, garbage) gives no crash and no
// height that is not a number. QUOR_RELIEF_FUZZ_CASES sets the number of
// cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/LevelToolMenu.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Feeds damaged input to two relief tools from fixed random seeds, so a failing case comes back on
// the next run. The first test damages the values of stored lines, writes them to the property
// store and checks the parameters that the readers and converters make of them. The second puts
// damaged profile files through the transfer and the gradient computation and checks every height
// of the layer. Both take their number of cases from the same variable, with defaults of 300 and
// 60.
class GradientLevelFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        // CamError is global; it is cleared so that an error left by the last case does not reach
        // the next test.
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST_F(GradientLevelFuzz, MutatedLinesReadInsideTheToolsRanges) {
    CreatePropertyStore();
    std::mt19937 rng(20261216);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    const std::string seeds[2] = {"\"prof.PLI\" 4 7 -1.25 3 50 0.5 2.5 1", "2 3 1.5 0 2 0.5 3"};
    for (int k = 0; k < cases; ++k) {
        const bool gradient = k % 2 == 0;
        std::string value = seeds[gradient ? 0 : 1];
        // One to three mutations, each applied to the result of the one before; n is drawn once,
        // when the loop starts.
        for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) value = test::MutateOutsideBytes(value, rng, 1);
        TPropertyLines lines;
        // The type word is added after the mutation, so the damage stays in the values and the
        // line still goes to the intended reader.
        lines[0] = std::string(gradient ? "SPIEGF " : "RSSKAL ") + value;
        if (!WritePropertyBlock(1, lines)) continue;  // refused as a whole: nothing to read
        TReliefToolValues v;
        if (gradient) {
            ReadSPIEGFObject(1, v);
            const TProfileGradientParams p = ProfileGradientParamsOf(v);
            ASSERT_GE(p.step, 1) << value;
            ASSERT_LE(p.step, 9) << value;
            ASSERT_LE(p.smoothing, 5) << value;
            ASSERT_LE(p.frame, 1) << value;
            ASSERT_TRUE(std::isfinite(p.base)) << value;
            // These two bounds also catch a value that is not a number, since it fails every such
            // comparison.
            for (const f32 s : {p.zScale, p.xScale}) {
                ASSERT_GE(s, 0.01f) << value;
                ASSERT_LE(s, 100.0f) << value;
            }
        } else {
            ReadRSSKALObject(1, v);
            const TLevelParams p = LevelParamsOf(v);
            ASSERT_GE(p.level, 0.1f) << value;
            ASSERT_LE(p.level, 10.0f) << value;
            ASSERT_LE(p.type, 5) << value;
            ASSERT_GE(p.radius, 0.01f) << value;
            ASSERT_TRUE(std::isfinite(p.radius)) << value;
            ASSERT_GE(p.runOut, 0.0f) << value;
            // Infinity would pass the lower bound above, so finiteness needs its own check.
            ASSERT_TRUE(std::isfinite(p.runOut)) << value;
            ASSERT_LE(p.band, 5) << value;
            ASSERT_EQ(p.frame, 0) << value;
        }
    }
}

TEST_F(GradientLevelFuzz, DamagedProfilesGiveHeightsOrNothing) {
    NewParamBlock();
    DefaultAllParams();
    test::ReliefSpec spec;
    spec.rows = spec.columns = 24;
    spec.dx = spec.dy = 0.5f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(576, 0)));
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 7)));
    // A ramp of three points as the seed (9-byte records).
    std::string seed;
    const f32 points[3][2] = {{0, 0}, {1, 0.5f}, {2, 1}};
    for (const auto& p : points) {
        // One type byte and two raw 4-byte floats make a record, so the seed is 27 bytes long.
        seed.push_back(char(10));
        seed.append(reinterpret_cast<const char*>(&p[0]), 4);
        seed.append(reinterpret_cast<const char*>(&p[1]), 4);
    }
    std::mt19937 rng(7);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        std::string profile;
        // Out of six cases one is empty, one holds a single record and three are written mutated.
        // The sixth is also mutated, but its file is removed below instead of written.
        switch (k % 6) {
        case 0: profile = ""; break;
        case 1: profile = seed.substr(0, 9); break;  // one record
        default: profile = test::MutateOutsideBytes(seed, rng, 9); break;
        }
        // Emptied for each case, so that nothing from the previous profile is left in it when the
        // transfer brings nothing.
        WriteAll(RunPath("SPVERL.TMP"), "");
        if (k % 6 != 5) WriteAll(RunPath("P.PLI"), profile);
        else std::remove(RunPath("P.PLI").c_str());
        TransferVectorFile(WorkDir + "P.PLI", kProfileWorkFile, kTransferReplace, -1);
        // Cleared after the transfer, so an error from a missing or damaged file does not carry
        // over into the computation.
        CamError = 0;
        TProfileGradientParams p;
        // The method changes with every case while the damage repeats every six, so the pairs
        // repeat after 30 cases. Empty files, for example, meet the methods at 0, 6, 2, 8 and 4.
        p.method = kProfileMethods[std::size_t(k) % 10];
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        ComputeProfileGradientLayer(p, layer, row);
        for (i32 i = 0; i < layer.Rows(); ++i)
            for (i32 j = 0; j < layer.Columns(); ++j) ASSERT_NE(layer.Row(i)[j], -32768) << "case " << k;
        // The layer is opened anew in each case and has to be released before the next one.
        FreeLayer(layer);
    }
}

}  // namespace
}  // namespace quor
