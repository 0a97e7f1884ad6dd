// Damaged relief files through the slope map, the height band and the
// contours of a slice: mutated seeds (bit flips, cuts, huge or zero counts,
// non-finite steps, other kinds, appended bytes). A refused relief leaves no
// target (the band, the slope map) or an empty one (the contours); a target
// that was written holds exactly the grid its header announces. The
// sanitizer build watches for reads and allocations beyond the file.
// QUOR_RELIEF_HEIGHTS_FUZZ_CASES sets the number of cases (default 240,
// fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/HeightBands.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefHeightsFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST_F(ReliefHeightsFuzz, MutatedReliefFiles) {
    std::vector<i16> grid(8 * 13);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16((k * 911) % 3000 - 500);
    grid[21] = kReliefUnset;
    const ReliefSpec spec{.rows = 8, .columns = 13, .zmin = -500, .zmax = 2499, .dx = 0.2f, .dy = 0.2f, .dz = 0.01f};
    const std::string seed = test::ReliefFileBytes(spec, grid);
    TReliefHeader header{};
    std::memcpy(&header, seed.data(), sizeof header);
    const char* env = std::getenv("QUOR_RELIEF_HEIGHTS_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 240;
    std::mt19937 rng(1720);
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(n);
        std::string bytes = test::MutateOutsideBytes(seed, rng, 2);
        if (rng() % 3 == 0 && bytes.size() >= 6) {
            const std::size_t at = 2 + 2 * (rng() % 2);
            test::PutLe<u16>(bytes, at, u16(rng()));
        }
        WriteAll(RunPath("SRC.TMR"), bytes);
        GuardedDeleteFile(RunPath("OUT.TMR"));
        TReliefCheck check = TReliefCheck::Ok;
        const int what = n % 3;
        if (what == 0) {
            check = SlopeRelief(RunPath("SRC.TMR"), RunPath("OUT.TMR"), i16(rng() % 3));
        } else if (what == 1) {
            const i32 low = i32(rng() % 4000) - 2000;
            const i32 high = i32(rng() % 70000) - 2000;
            check = CopyHeightBand(RunPath("SRC.TMR"), RunPath("OUT.TMR"), low, high, rng() % 2 == 0);
        } else {
            check = SliceToContours(RunPath("SRC.TMR"), RunPath("OUT.TMR"), header, f32(rng() % 30) * 0.1f);
        }
        ReliefIoState = 0;
        CamError = 0;
        const std::string out = Exists(RunPath("OUT.TMR")) ? ReadAll(RunPath("OUT.TMR")) : std::string();
        if (check != TReliefCheck::Ok) {
            if (what == 2) {
                EXPECT_EQ(out, "");
            } else {
                EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
            }
            continue;
        }
        if (what == 2) {
            EXPECT_EQ(out.size() % 13, 0u);
        } else if (!out.empty()) {
            ASSERT_GE(out.size(), 128u);
            EXPECT_EQ(out.size(), 128 + 2 * std::size_t(test::GetLe<u16>(out, 2)) * test::GetLe<u16>(out, 4));
        }
    }
}

}  // namespace
}  // namespace quor
