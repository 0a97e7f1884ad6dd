// Damaged relief files through the whole-relief operations: the row
// transform, the crop, the border, the spike filter, the rotation, the
// median and ball filters and the extraction, on mutated seeds (bit flips,
// cut files, huge or zero counts, steps that are no number, kinds changed,
// bytes appended). Every case ends either with ReliefIoState 0 and a target
// that holds exactly the grid its header announces, or with a named state
// and the target as it was; the sanitizer build watches reads and
// allocations beyond the file. QUOR_RELIEF_RESHAPE_FUZZ_CASES sets the
// number of cases (default 240, fixed seed).
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefTransforms.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefReshapeFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string ReshapeMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 0.0f};
    const u16 counts[] = {0, 1, 65535, 32769, 3};
    switch (rng() % 4) {
        case 0:
            if (bytes.size() >= 6) {
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 5]);
            }
            break;
        case 1:
            if (bytes.size() >= 42) {
                const std::size_t at = 10 + 4 * (rng() % 8);
                test::PutLe<f32>(bytes, at, odd[rng() % 4]);
            }
            break;
        case 2:
            if (bytes.size() >= 2) bytes[rng() % 2] = char(rng() % 3 == 0 ? 10 : (rng() % 2 ? 2 : 255));
            break;
        default: return test::MutateOutsideBytes(bytes, rng, 2);
    }
    return bytes;
}

TEST_F(ReliefReshapeFuzz, MutatedReliefFiles) {
    std::vector<i16> grid(9 * 11);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16((k * 733) % 4000 - 1000);
    grid[17] = kReliefUnset;
    const std::string seed = test::ReliefFileBytes(
        ReliefSpec{.rows = 9, .columns = 11, .zmin = -1000, .zmax = 2999, .dx = 0.1f, .dy = 0.2f, .dz = 0.001f}, grid);
    const TVectorRecord square[5] = {{11, 0.2f, 0.3f, 0}, {10, 0.8f, 0.3f, 0}, {10, 0.8f, 1.4f, 0}, {10, 0.2f, 1.4f, 0},
                                     {10, 0.2f, 0.3f, 0}};
    TExtent3D extent{};
    extent.min = TVectorRecord{1, 0.2f, 0.3f, 0};
    extent.max = TVectorRecord{5, 0.8f, 1.4f, 0};
    const int cases = test::FuzzCases("QUOR_RELIEF_RESHAPE_FUZZ_CASES", 240);
    std::mt19937 rng(1738);
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(n);
        WriteAll(RunPath("SRC.TMR"), ReshapeMutate(seed, rng));
        WriteAll(RunPath("OUT.TMR"), "before");
        i32 changed = 0;
        switch (n % 8) {
            case 0: TransformReliefRows("SRC.TMR", "OUT.TMR", TTransformMode(1 + rng() % 4)); break;
            case 1:
                CropReliefFile("SRC.TMR", "OUT.TMR",
                               TRasterWindow{i32(rng() % 13) - 2, i32(rng() % 13) - 2, i32(rng() % 40), i32(rng() % 40)},
                               1, true);
                break;
            case 2: {
                const char mode = rng() % 2 ? 'J' : 'F';
                AddReliefBorder("SRC.TMR", "OUT.TMR", mode, f32(rng() % 30) * 0.1f, 1.0f);
                break;
            }
            case 3: SpikeFilterFile("SRC.TMR", "OUT.TMR", changed, 0.05f); break;
            case 4: RotateReliefFile("SRC.TMR", "OUT.TMR", rng() % 2 == 0); break;
            case 5: MedianFilterFile("SRC.TMR", "OUT.TMR", changed); break;
            case 6: BallFilterFile("SRC.TMR", "OUT.TMR", 0.7f); break;
            default: ExtractReliefUnderContours("SRC.TMR", "OUT.TMR", square, 5, extent, rng() % 2 == 0); break;
        }
        const i16 state = ReliefIoState;
        ReliefIoState = 0;
        CamError = 0;
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_FALSE(Exists(RunPath("OUT.TMR.part")));
        if (state != 0) {
            EXPECT_EQ(out, "before") << "state " << state;
            continue;
        }
        ASSERT_GE(out.size(), 128u);
        const u16 rows = test::GetLe<u16>(out, 2), columns = test::GetLe<u16>(out, 4);
        const std::size_t cell = u8(out[1]) == 10 ? 4 : 2;
        EXPECT_EQ(out.size(), 128 + cell * std::size_t(rows) * columns);
    }
}

}  // namespace
}  // namespace quor
