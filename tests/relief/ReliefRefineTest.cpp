// Resolution doubling and smoothing: the doubled rows of small cases, the
// header that keeps every source point in place, the smoothing against
// scipy's correlate with the weight table (masked and renormalised around
// unset cells, tests/relief/oracles/smooth_correlate.py), and refining with
// holes and with Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;
// Tests doubling a relief's resolution, smoothing it, and the refine that does both on a file.
// Small grids pin down exact values and header fields, random ones are compared with an outside
// oracle, and the in-place runs check that holes and source points stay where they were.
// Throughout, unset cells must neither be filled nor leak their marker value into neighbouring
// heights. Failures are read from the global ReliefIoState, and the target file must then still
// hold its old bytes.
constexpr i16 kRefU = kReliefUnset;

// Besides the error globals, TearDown resets KernelSignals, since the Esc hook installed by the
// refine test would otherwise stay active in later tests.
class ReliefRefine : public test::RunDirTest {
protected:
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST_F(ReliefRefine, DoubledRowsAndHeader) {
    struct Case {
        const char* what;
        i32 rows, columns;
        std::vector<i16> source, want;
    };
    // Source point (k, i) lands on target (2k + 1, 2i + 1), and the points between are means: 15
    // lies between 10 and 20. The first target row and column have no source point before them and
    // repeat the next one. Beside the hole a straight mean has only one end and stays unset, while
    // a centre point takes the diagonal that is set: (20 + 40) / 2 = 30 and (20 + 60) / 2 = 40.
    const std::vector<Case> cases = {
        {"the row (10, 20)", 1, 2, {10, 20}, {10, 10, 15, 20, 10, 10, 15, 20}},
        {"an unset point in the lower row",
         2,
         3,
         {10, 20, 30, 40, kRefU, 60},
         {10, 10, 15, 20, 25, 30, 10, 10, 15, 20, 25, 30, 25, 25, 30, kRefU, 40, 45, 40, 40, kRefU, kRefU, kRefU, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReliefSpec spec{.rows = c.rows, .columns = c.columns, .zmax = 60, .dx = 0.4f, .dy = 0.2f, .x0 = 10,
                              .y0 = 20, .name = "KEEP"};
        WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, c.source));
        DoubleReliefResolution("SRC.TMR", "OUT.TMR");
        ASSERT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), c.want);
        EXPECT_EQ(test::GetLe<u16>(out, 2), 2 * c.rows);
        EXPECT_EQ(test::GetLe<u16>(out, 4), 2 * c.columns);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 10), 0.2f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 14), 0.1f);
        // Source column i lies at x0 + 0.4 i; target column 2i + 1 at x0' + 0.2 (2i + 1).
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 9.8f);
        // y0 does not move: the last source row lands on the last target row, so the bottom edge
        // is the same in both grids. Columns do shift, as target column 0 lies half a source step
        // to the left.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 20.0f);
        EXPECT_EQ(out.substr(65, 4), "KEEP");
        EXPECT_FALSE(Exists(RunPath("OUT.TMR.part")));
    }
    // Wider than 16384 columns: refused, the target stays.
    WriteAll(RunPath("WIDE.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 16385}, std::vector<i16>(16385)));
    WriteAll(RunPath("OUT.TMR"), "before");
    DoubleReliefResolution("WIDE.TMR", "OUT.TMR");
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), "before");
}

TEST_F(ReliefRefine, SmoothingCases) {
    TReliefRaster r;
    ASSERT_TRUE(test::MakeLayer(r, 9, 9, std::vector<i16>(81, 100)));
    SmoothRaster(r, 5);
    // A constant layer must come out unchanged right up to the border, which holds only if the
    // weights are normalised by their sum wherever the kernel is cut off.
    EXPECT_EQ(test::LayerValues(r), std::vector<i16>(81, 100));
    EXPECT_EQ(r.header.zmin, 100);
    EXPECT_EQ(r.header.zmax, 100);
    // A spike of 7188 becomes 1000 w around its place; kernel 6 is kernel 5.
    std::vector<i16> spike(121, 0);
    // Index 60 is the centre, row 5 and column 5 of 11 x 11. The kernel's weights add up to 7.188:
    // 1 + 4 * 0.7 + 4 * 0.487 + 4 * 0.213 + 8 * 0.07 + 4 * 0.007. A spike of 7188 divided by that
    // sum leaves 1000 times each weight.
    spike[60] = 7188;
    for (u8 kernel : {u8(5), u8(6)}) {
        SCOPED_TRACE(int(kernel));
        TReliefRaster s;
        ASSERT_TRUE(test::MakeLayer(s, 11, 11, spike));
        SmoothRaster(s, kernel);
        EXPECT_EQ(s.Row(5)[5], 1000);
        EXPECT_EQ(s.Row(5)[6], 700);
        EXPECT_EQ(s.Row(4)[6], 487);
        EXPECT_EQ(s.Row(3)[6], 70);
        EXPECT_EQ(s.Row(3)[7], 7);
        EXPECT_EQ(s.Row(7)[5], 213);
        // Three columns away is outside a 5 x 5 kernel, which reaches two cells to each side. A
        // kernel of 6 must not reach further.
        EXPECT_EQ(s.Row(5)[8], 0);
    }
    // Too small for the kernel: unchanged.
    std::vector<i16> small(6 * 7);
    for (std::size_t k = 0; k < small.size(); ++k) small[k] = i16(k * 13 % 50);
    TReliefRaster a, b;
    ASSERT_TRUE(test::MakeLayer(a, 6, 7, small));
    SmoothRaster(a, 7);
    EXPECT_EQ(test::LayerValues(a), small);
    // Five rows are as many as the kernel has, and that still counts as too small. The layer takes
    // the first 35 of the 42 values.
    ASSERT_TRUE(test::MakeLayer(b, 5, 7, small));
    SmoothRaster(b, 5);
    EXPECT_EQ(test::LayerValues(b), std::vector<i16>(small.begin(), small.begin() + 35));
}

TEST_F(ReliefRefine, SmoothingEqualsCorrelate) {
    std::mt19937 rng(1156);
    std::uniform_int_distribution<int> h(-2000, 2000), hole(0, 7);
    const i32 rows = 40, columns = 37;
    for (bool holes : {false, true}) {
        for (u8 kernel : {u8(5), u8(7)}) {
            SCOPED_TRACE(std::string(holes ? "holes" : "whole") + " kernel " + std::to_string(kernel));
            std::vector<i16> values(std::size_t(rows * columns));
            // About one cell in eight is a hole. In the runs without holes the short circuit skips
            // that draw, so they use up fewer random numbers.
            for (i16& v : values) v = holes && hole(rng) == 0 ? kRefU : i16(h(rng));
            TReliefRaster r;
            ASSERT_TRUE(test::MakeLayer(r, rows, columns, values));
            SmoothRaster(r, kernel);
            // The oracle gets the untouched vector, because SmoothRaster has already overwritten
            // the layer in place.
            WriteAll(RunPath("src.raw"), test::RawI16(values));
            ASSERT_TRUE(test::RunReliefOracle("smooth_correlate.py", "'" + RunPath("src.raw") + "' 40 37 " +
                                                                         std::to_string(kernel) + " '" +
                                                                         RunPath("want.raw") + "'"));
            // The comparison is exact, so the oracle has to round to whole units just as the
            // smoothing does.
            EXPECT_EQ(test::LayerValues(r), test::FromRawI16(ReadAll(RunPath("want.raw"))));
        }
    }
}

// Smoothing upwards: every point is the plain smoothing's or its own height,
// whichever is higher (a crest keeps its height, a pit fills as before),
// holes stay, and the header's range follows.
TEST_F(ReliefRefine, SmoothingAboveNeverLowersAPoint) {
    const i32 rows = 14, columns = 12;
    std::vector<i16> values(std::size_t(rows * columns));
    // The pattern stays below 900, so the 2000 set at row 6, column 6 is a lone crest that plain
    // smoothing must lower.
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = i16((k * 7919) % 900);
    values[30] = kRefU;
    values[6 * columns + 6] = 2000;
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmax = 2000, .dx = 0.5f, .dy = 0.5f};
    WriteAll(RunPath("plain.TMR"), test::ReliefFileBytes(spec, values));
    WriteAll(RunPath("above.TMR"), test::ReliefFileBytes(spec, values));
    SmoothReliefFile("plain.TMR", "plain.TMR", 5);
    ASSERT_EQ(ReliefIoState, 0);
    SmoothReliefFileAbove("above.TMR", "above.TMR", 5);
    ASSERT_EQ(ReliefIoState, 0);
    const std::string file = ReadAll(RunPath("above.TMR"));
    const std::vector<i16> plain = test::ReliefHeights(ReadAll(RunPath("plain.TMR"))), above = test::ReliefHeights(file);
    // Both files were smoothed onto themselves, so the source heights are rebuilt from the same
    // spec and values.
    const std::vector<i16> source = test::ReliefHeights(test::ReliefFileBytes(spec, values));
    ASSERT_EQ(above.size(), source.size());
    i32 raised = 0, lowered = 0;
    for (std::size_t k = 0; k < above.size(); ++k) {
        EXPECT_EQ(above[k], source[k] < kReliefUnsetBelow ? source[k] : std::max(plain[k], source[k])) << k;
        raised += plain[k] > source[k];
        lowered += plain[k] < source[k] && source[k] >= kReliefUnsetBelow;
    }
    // Both counts must be above zero; otherwise the maximum in the loop would have been tested
    // from one side only.
    EXPECT_GT(raised, 0);
    EXPECT_GT(lowered, 0);
    EXPECT_EQ(*std::max_element(above.begin(), above.end()), 2000);
    EXPECT_EQ(test::GetLe<i16>(file, 8), 2000);
}

// Refining in place keeps the holes unset and every source point in place.
TEST_F(ReliefRefine, RefineKeepsHolesAndPlaces) {
    const i32 rows = 12, columns = 10;
    std::vector<i16> values(std::size_t(rows * columns));
    // Heights run from 500 to 799, a narrow band that makes any mixed-in unset marker stand out.
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = i16(500 + (k * 37) % 300);
    values[25] = kRefU;
    values[77] = kRefU;
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmax = 800, .dx = 0.5f, .dy = 0.5f, .x0 = 3, .y0 = 4};
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, values));
    RefineReliefFile("RELAR0.TMR", "RELAR0.TMR", 5);
    ASSERT_EQ(ReliefIoState, 0);
    EXPECT_FALSE(Exists(RunPath(kRefineScratchFile)));
    const std::string out = ReadAll(RunPath("RELAR0.TMR"));
    ASSERT_EQ(test::GetLe<u16>(out, 2), 2 * rows);
    ASSERT_EQ(test::GetLe<u16>(out, 4), 2 * columns);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 3.0f - 0.25f);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 4.0f);
    const std::vector<i16> heights = test::ReliefHeights(out);
    // Finds source point (k, i) in the doubled grid. For the hole at index 25, which is row 2 and
    // column 5, that is 5 * 20 + 11 = 111.
    auto at = [&](i32 k, i32 i) { return heights[std::size_t((2 * k + 1) * 2 * columns + 2 * i + 1)]; };
    EXPECT_EQ(at(2, 5), kRefU);
    EXPECT_EQ(at(7, 7), kRefU);
    i32 unset = 0;
    for (i16 v : heights) unset += v < kReliefUnsetBelow;
    // The holes and the doubled points beside them; no new pits elsewhere.
    EXPECT_LE(unset, 2 * 6);
    for (i16 v : heights)
        if (v >= kReliefUnsetBelow) {
            // A mean of set heights cannot leave their range, whereas even a small share of the
            // marker -32767 would pull a point far below 500.
            EXPECT_GE(v, 500);
            EXPECT_LE(v, 800);
        }

    // Esc during the doubling ends the refine: the relief stays.
    static int polls;
    // The counter is static so that the lambda can reach it without a capture. Setting it to 0
    // here keeps a repeated run of the test correct.
    polls = 0;
    // Esc is reported at the second poll alone, so the refine has already begun when it is
    // stopped.
    KernelSignals.escPressed = [] { return ++polls == 2; };
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, values));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    RefineReliefFile("RELAR0.TMR", "RELAR0.TMR", 5);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    // Source and target are the same file, so an aborted refine that had written early would have
    // destroyed the only copy.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_FALSE(Exists(RunPath(kRefineScratchFile)));
    EXPECT_FALSE(Exists(RunPath(std::string(kRefineScratchFile) + ".part")));
}

}  // namespace
}  // namespace quor
