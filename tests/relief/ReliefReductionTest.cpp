// Block-maximum reduction: random grids against numpy's reshape-max
// (tests/relief/oracles/reduce_max.py), the factors for a step width, the
// copy without reduction, the header of the reduced file, float files and
// refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

// Checks the block-maximum reduction of height grids. Each test writes relief files into the run
// directory, calls a reduction that takes file names, and reads the result back from the 128-byte
// header and the heights behind it. Random grids are compared with an outside oracle, small grids
// with values that can be worked out by hand. Errors come back in the global ReliefIoState, and a
// state left set makes the next reduction do nothing, so the fixture clears it together with
// CamError after each test.
class ReliefReduction : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST_F(ReliefReduction, BlocksEqualReshapeMax) {
    // The fixed seed gives the same grid on every run with the same standard library, so a failing
    // factor pair can be repeated.
    std::mt19937 rng(1167);
    const i32 rows = 61, columns = 107;
    std::vector<i16> heights(std::size_t(rows * columns));
    std::uniform_int_distribution<int> h(-30000, 30000), hole(0, 9);
    // About one cell in ten is unset. The others stay within -30000..30000, clear of the unset
    // marker.
    for (i16& v : heights) v = hole(rng) == 0 ? kReliefUnset : i16(h(rng));
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmin = -30000,
                                                                  .zmax = 30000, .dx = 0.1f, .dy = 0.2f},
                                                       heights));
    WriteAll(RunPath("src.raw"), test::RawI16(heights));
    const i32 factors[] = {1, 2, 3, 7, 50};
    // The oracle's reductions, all of them from one start of numpy.
    std::string groups;
    // Each group is six arguments: source, rows, columns, rx, ry and target. The literal 61 and
    // 107 must follow the constants rows and columns above, because the raw file carries no size
    // of its own.
    for (i32 rx : factors)
        for (i32 ry : factors)
            groups += " '" + RunPath("src.raw") + "' 61 107 " + std::to_string(rx) + " " + std::to_string(ry) + " '" +
                      RunPath("want-" + std::to_string(rx) + "-" + std::to_string(ry) + ".raw") + "'";
    ASSERT_TRUE(test::RunReliefOracle("reduce_max.py", groups));
    for (i32 rx : factors) {
        for (i32 ry : factors) {
            SCOPED_TRACE("rx " + std::to_string(rx) + " ry " + std::to_string(ry));
            ReduceReliefMax("SRC.TMR", "OUT.TMR", rx, ry);
            ASSERT_EQ(ReliefIoState, 0);
            const std::string out = ReadAll(RunPath("OUT.TMR"));
            const std::vector<i16> want =
                test::FromRawI16(ReadAll(RunPath("want-" + std::to_string(rx) + "-" + std::to_string(ry) + ".raw")));
            EXPECT_EQ(test::ReliefHeights(out), want);
            // The counts round up, so a partial block at the edge still gives a cell: ry = 7 makes
            // (61 + 6) / 7 = 9 rows, and rx = 50 makes (107 + 49) / 50 = 3 columns.
            EXPECT_EQ(test::GetLe<u16>(out, 2), (rows + ry - 1) / ry);
            EXPECT_EQ(test::GetLe<u16>(out, 4), (columns + rx - 1) / rx);
            EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 10), 0.1f * f32(rx));
            EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 14), 0.2f * f32(ry));
            // The header's range must describe the reduced heights, not the source. Unset cells
            // are kept out of the minimum, which they would otherwise drag down; the maximum needs
            // no such test, as the marker lies below every real height here.
            i16 lo = 32767, hi = -32767;
            for (i16 v : want) {
                hi = std::max(hi, v);
                if (v >= kReliefUnsetBelow) lo = std::min(lo, v);
            }
            EXPECT_EQ(test::GetLe<i16>(out, 6), lo);
            EXPECT_EQ(test::GetLe<i16>(out, 8), hi);
        }
    }
}

TEST_F(ReliefReduction, FactorsForAStepAndTheCopy) {
    struct Case {
        const char* what;
        i32 rows, columns;
        f32 dx, step;
        i32 rx, ry;
    };
    // The expected factor is the smaller of Trunc(step / dx) and Round(cells / 600), taken per
    // direction. 0.5 / 0.125 = 4 is capped by 1000 / 600 = 1.67, rounded to 2; 899 / 600 = 1.498
    // rounds to 1, although the step would allow about 50. In the last case 0.35 / 0.1 truncates
    // to 3, below the caps of 10 and 5.
    const std::vector<Case> cases = {
        {"Round(1000 / 600) caps Trunc(4)", 1000, 1000, 0.125f, 0.5f, 2, 2},
        {"a step below the grid step", 1000, 1000, 1.0f, 0.5f, 0, 0},
        {"fewer than 900 cells", 899, 899, 0.1f, 5.0f, 1, 1},
        {"Trunc below the cap", 6000, 3000, 0.1f, 0.35f, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReliefHeader h{};
        h.rows = u16(c.rows);
        h.columns = u16(c.columns);
        h.dx = h.dy = c.dx;
        // Starting at -1, which no case expects, shows that both factors are written even when the
        // answer is 0.
        i32 rx = -1, ry = -1;
        ReductionFactorsForStep(h, c.step, rx, ry);
        EXPECT_EQ(rx, c.rx);
        EXPECT_EQ(ry, c.ry);
    }
    // No reduction: the file arrives byte for byte.
    std::vector<i16> heights(1000 * 2);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16(k % 977);
    const std::string bytes = test::ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 1000, .zmax = 976, .dx = 1}, heights);
    WriteAll(RunPath("SRC.TMR"), bytes);
    // With dx = 1 the step of 0.5 truncates to factor 0, which means a plain copy; the step of 0
    // below must end the same way.
    ReduceReliefForStep("SRC.TMR", "OUT.TMR", 0.5f);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), bytes);
    ReduceReliefForStep("SRC.TMR", "OUT2.TMR", 0.0f);
    EXPECT_EQ(ReadAll(RunPath("OUT2.TMR")), bytes);
    // 1000 columns at 0.125 mm with a 0.5 mm step: 500 columns.
    WriteAll(RunPath("FINE.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 1000, .zmax = 976, .dx = 0.125f,
                                                                   .dy = 0.125f},
                                                        heights));
    // ReduceWorkReliefForStep takes no source name; it works on the file named by this global.
    CurrentReliefFile = "FINE.TMR";
    ReduceWorkReliefForStep(0.5f);
    EXPECT_EQ(ReliefIoState, 0);
    TReliefHeader reduced{};
    ASSERT_TRUE(ReadReducedReliefHeader(reduced));
    // Columns get min(4, 2) = 2. For the 2 rows the cap is Round(2 / 600) = 0, which must leave
    // them as they are instead of emptying the grid.
    EXPECT_EQ(reduced.columns, 500);
    EXPECT_EQ(reduced.rows, 2);
    // The global outlives the test and TearDown does not restore it.
    CurrentReliefFile = "RELAR0.TMR";
}

TEST_F(ReliefReduction, EdgeBlocksNameAndClamps) {
    // 7 x 7 with factor 3: the last block holds the seventh value and padding.
    std::vector<i16> heights(49);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16(k);
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 7, .columns = 7, .zmax = 48}, heights));
    ReduceReliefMax("SRC.TMR", "OUT.TMR", 3, 3);
    std::string out = ReadAll(RunPath("OUT.TMR"));
    // Cell k holds k, so a block's maximum is its lower right cell: rows 0 to 2 and columns 0 to 2
    // give 2 * 7 + 2 = 16. The last column block holds column 6 alone and gives 20.
    EXPECT_EQ(test::ReliefHeights(out), (std::vector<i16>{16, 19, 20, 37, 40, 41, 44, 47, 48}));
    // A block of unset cells stays unset and leaves the minimum alone.
    std::vector<i16> holes(49, kReliefUnset);
    holes[48] = 5;
    holes[0] = 9;
    WriteAll(RunPath("H.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 7, .columns = 7, .zmax = 9}, holes));
    // A factor of 12 is wider than the 7 columns, so each block row becomes a single cell. The 9
    // lies in the first block row and the 5 in the last, with nothing set between them.
    ReduceReliefMax("H.TMR", "OUT.TMR", 12, 3);
    out = ReadAll(RunPath("OUT.TMR"));
    EXPECT_EQ(test::ReliefHeights(out), (std::vector<i16>{9, kReliefUnset, 5}));
    EXPECT_EQ(test::GetLe<i16>(out, 6), 5);
    EXPECT_EQ(test::GetLe<i16>(out, 8), 9);
    // The name is a length byte, 0x19 = 25, followed by 25 characters. Both factors are padded to
    // two places, which keeps that length constant.
    EXPECT_EQ(out.substr(64, 26), std::string("\x19") + "reduziert mit rx=12 ry= 3");
    // 0 and 60 work as 1 and 50.
    ReduceReliefMax("SRC.TMR", "OUT.TMR", 0, 60);
    out = ReadAll(RunPath("OUT.TMR"));
    // With ry held at 50 all seven rows fall into one block, so the bottom row, 42 to 48, is left.
    EXPECT_EQ(test::ReliefHeights(out), (std::vector<i16>{42, 43, 44, 45, 46, 47, 48}));
    EXPECT_EQ(out.substr(65, 25), "reduziert mit rx= 1 ry=50");
}

TEST_F(ReliefReduction, FloatFilesAndRefusals) {
    // A float file 2 x 5: heights in mm, one unset.
    std::string bytes = test::ReliefHeaderBytes(ReliefSpec{.kind = 10, .subKind = 10, .rows = 2, .columns = 5, .dz = 1});
    test::PutLe<f32>(bytes, 34, -2.0f);
    test::PutLe<f32>(bytes, 38, 7.5f);
    // As 2 x 2 blocks: {1.5, unset, 7.5, unset} gives 7.5, {3, -2, 2, unset} gives 3, and the half
    // block {0, unset} gives 0.
    const f32 values[] = {1.5f, -9999.999f, 3.0f, -2.0f, 0.0f, 7.5f, -9999.999f, 2.0f, -9999.999f, -9999.999f};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    WriteAll(RunPath("F.TMR"), bytes);
    ReduceFloatReliefMax("F.TMR", "OUT.TMR", 2, 2);
    ASSERT_EQ(ReliefIoState, 0);
    const std::string out = ReadAll(RunPath("OUT.TMR"));
    ASSERT_EQ(out.size(), 128u + 12u);
    EXPECT_EQ(test::GetLe<f32>(out, 128), 7.5f);
    EXPECT_EQ(test::GetLe<f32>(out, 132), 3.0f);
    EXPECT_EQ(test::GetLe<f32>(out, 136), 0.0f);
    // The minimum rises from -2 to 0, because -2 loses to 3 in its block and no longer occurs in
    // the result.
    EXPECT_EQ(test::GetLe<f32>(out, 34), 0.0f);
    EXPECT_EQ(test::GetLe<f32>(out, 38), 7.5f);

    // The header announces nine heights, 18 bytes, but only two bytes follow.
    WriteAll(RunPath("BAD.TMR"), test::ReliefHeaderBytes(ReliefSpec{.rows = 3, .columns = 3}) + "xx");
    struct Case {
        const char* what;
        const char* source;
        bool isFloat;
        i16 state;
    };
    const std::vector<Case> cases = {
        {"missing", "NONE.TMR", false, kReliefIoMissing},
        {"damaged 16-bit file", "BAD.TMR", false, kReliefIoRefused},
        {"a 16-bit file as float", "BAD.TMR", true, kReliefIoRefused},
        {"float file cut short", "FCUT.TMR", true, kReliefIoRefused},
    };
    WriteAll(RunPath("FCUT.TMR"), bytes.substr(0, bytes.size() - 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target already has content, so a refusal that truncated or replaced it would show.
        WriteAll(RunPath("T.TMR"), "before");
        if (c.isFloat) ReduceFloatReliefMax(c.source, "T.TMR", 2, 2);
        else ReduceReliefMax(c.source, "T.TMR", 2, 2);
        EXPECT_EQ(ReliefIoState, c.state);
        EXPECT_EQ(ReadAll(RunPath("T.TMR")), "before");
        // A state left set makes the next call do nothing.
        ReduceReliefMax("F.TMR", "T.TMR", 2, 2);
        EXPECT_EQ(ReadAll(RunPath("T.TMR")), "before");
        // Without this the next case would meet the old state and its reduction would not run.
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor
