// Damaged relief files through the measures and the apex relief: mutated
// files (bit flips, cut files, huge counts, values that are no number).
// Every case is either measured (finite, not negative) or refused with 0
// and 0; the apex relief is either written whole with exactly the rows of
// its source or not written at all. The sanitizer build watches for reads
// beyond the files. QUOR_RELIEF_REPAIR_FUZZ_CASES sets the number of cases
// (default 60, fixed seed).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefRepairs.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class ReliefRepairsFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string RepairFuzzSeed() {
    const test::ReliefSpec s{.rows = 16, .columns = 15, .zmin = 0, .zmax = 400, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f};
    std::vector<i16> h;
    for (i32 j = 0; j < s.rows; ++j)
        for (i32 k = 0; k < s.columns; ++k) h.push_back(i16((j * 41 + k * 29) % 401 - (k == 3 ? 32767 : 0)));
    return test::ReliefFileBytes(s, h);
}

TEST_F(ReliefRepairsFuzz, DamagedReliefsMeasuredOrRefused) {
    std::mt19937 rng(20261217);
    const std::string seed = RepairFuzzSeed();
    const int cases = test::FuzzCases("QUOR_RELIEF_REPAIR_FUZZ_CASES", 60);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        WriteAll(RunPath("F.TMR"), test::MutateOutsideBytes(seed, rng, 2));
        const TReliefCheck check = CheckReliefFile(RunPath("F.TMR"));
        const TReliefVolumeArea m = ReliefVolumeArea(RunPath("F.TMR"));
        if (check == TReliefCheck::Ok) {
            EXPECT_TRUE(std::isfinite(m.volume) && m.volume >= 0) << m.volume;
            EXPECT_TRUE(std::isfinite(m.area) && m.area >= 0) << m.area;
        } else {
            EXPECT_EQ(m.volume, 0);
            EXPECT_EQ(m.area, 0);
        }
        std::filesystem::remove(RunPath("A.TMR"));
        const bool written = BuildApexRelief(RunPath("F.TMR"), RunPath("A.TMR"), c % 6);
        EXPECT_EQ(written, Exists(RunPath("A.TMR")));
        if (written) {
            TReliefHeader src{}, apex{};
            ASSERT_TRUE(ReadReliefHeaderFile(RunPath("F.TMR"), src));
            ASSERT_TRUE(ReadReliefHeaderFile(RunPath("A.TMR"), apex));
            EXPECT_EQ(apex.rows, src.rows);
            EXPECT_EQ(CheckReliefFile(RunPath("A.TMR")), TReliefCheck::Ok);
        } else {
            EXPECT_NE(check, TReliefCheck::Ok);
        }
        ReliefIoState = 0;
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
