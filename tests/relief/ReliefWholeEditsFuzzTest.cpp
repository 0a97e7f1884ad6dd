// Damaged relief files through the whole-relief edits that read them: the
// subtraction of the emboss filter (both files mutated), the data bounds of
// the save menu and the border file, on mutated seeds (counts, steps that
// are no number, kinds changed, cut or lengthened files). Every case ends
// with ReliefIoState 0 and a whole result, or with a named state and the
// working relief (the target) as it was. QUOR_RELIEF_EDITS_FUZZ_CASES sets
// the number of cases (default 180, fixed seed).
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::ReliefSpec;

// The commands report through process-wide variables, so SetUp and TearDown set these to known
// values; a state left by the last damaged file must not reach the next test.
class ReliefWholeEditsFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        InitWorkFileNames();
        ZSignMode = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

// Takes the bytes by value, so the seed stays whole for the next case, and damages the copy in one
// of five ways picked by the first draw. The size checks keep the writes inside short input.
std::string EditsMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 0.0f};
    const u16 counts[] = {0, 1, 65535, 32769, 3};
    switch (rng() % 5) {
        case 0:
            if (bytes.size() >= 6) {
                // Offset 2 is the row count and offset 4 the column count; none of the odd counts
                // equals the seed's 8 or 10, so the heights that follow no longer fit.
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 5]);
            }
            break;
        case 1:
            if (bytes.size() >= 42) {
                // Eight 4-byte floats start at offset 10; the last begins at 38 and ends at 42,
                // hence the size asked for above.
                const std::size_t at = 10 + 4 * (rng() % 8);
                test::PutLe<f32>(bytes, at, odd[rng() % 4]);
            }
            break;
        case 2:
            // Puts 10, 2 or 255, each in about a third of the draws, into one of the first two
            // bytes.
            if (bytes.size() >= 2) bytes[rng() % 2] = char(rng() % 3 == 0 ? 10 : (rng() % 2 ? 2 : 255));
            break;
        case 3: break;  // intact: the other file carries the damage
        default: return test::MutateOutsideBytes(bytes, rng, 2);
    }
    return bytes;
}

// True if the length is exactly what the header's counts call for: 128 bytes and two for each
// cell, so 8 by 10 gives 288. The product is taken in std::size_t because 65535 times 65535 does
// not fit an int.
bool WholeRelief(const std::string& bytes) {
    if (bytes.size() < 128) return false;
    const u16 rows = test::GetLe<u16>(bytes, 2), columns = test::GetLe<u16>(bytes, 4);
    return bytes.size() == 128 + 2 * std::size_t(rows) * columns;
}

TEST_F(ReliefWholeEditsFuzz, MutatedReliefFiles) {
    std::vector<i16> grid(8 * 10);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16((k * 811) % 5000 - 2000);
    grid[13] = kReliefUnset;
    grid[0] = 0;
    const std::string seed = test::ReliefFileBytes(
        ReliefSpec{.rows = 8, .columns = 10, .zmin = -2000, .zmax = 2999, .dx = 0.1f, .dy = 0.2f, .dz = 0.001f}, grid);
    const int cases = test::FuzzCases("QUOR_RELIEF_EDITS_FUZZ_CASES", 180);
    std::mt19937 rng(1752);
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(n);
        ReliefIoState = 0;
        switch (n % 3) {
            case 0: {
                const std::string a = EditsMutate(seed, rng), b = EditsMutate(seed, rng);
                WriteAll(RunPath("RELAR0.BAK"), a);
                WriteAll(RunPath("RELAR0.TMR"), b);
                SubtractReliefFiles();
                const std::string out = ReadAll(RunPath("RELAR0.TMR"));
                EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
                if (ReliefIoState != 0) {
                    // b stood under the target name before the subtraction, damaged or not; a
                    // refusal must leave exactly those bytes.
                    EXPECT_EQ(out, b) << "state " << ReliefIoState;
                } else {
                    EXPECT_TRUE(WholeRelief(out));
                }
                break;
            }
            case 1: {
                WriteAll(RunPath("D.TMR"), EditsMutate(seed, rng));
                i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
                const bool read = FindDataBounds("D.TMR", c0, c1, r0, r1);
                EXPECT_EQ(read, ReliefIoState == 0);
                // c0 above c1 is the answer for a relief without data, which has no bounds to
                // check. Otherwise the header is read again, as the mutation may have changed the
                // counts.
                if (read && c0 <= c1) {
                    TReliefHeader h{};
                    ASSERT_TRUE(ReadReliefHeaderFile("D.TMR", h));
                    EXPECT_LT(c1, i32(h.columns));
                    EXPECT_LT(r1, i32(h.rows));
                }
                break;
            }
            default: {
                WriteAll(RunPath("SRC.TMR"), EditsMutate(seed, rng));
                // The output starts as a text that is no relief, so a refused command that wrote
                // to it shows at once.
                WriteAll(RunPath("OUT.TMR"), "before");
                const TBorderFill fill = rng() % 2 ? 'J' : 'N';
                ReliefAddBorderFile(fill, "SRC.TMR", "OUT.TMR", f32(rng() % 20) * 0.1f, 1.0f);
                const std::string out = ReadAll(RunPath("OUT.TMR"));
                if (ReliefIoState != 0) {
                    EXPECT_EQ(out, "before") << "state " << ReliefIoState;
                } else {
                    EXPECT_TRUE(WholeRelief(out));
                }
                break;
            }
        }
    }
}

}  // namespace
}  // namespace quor
