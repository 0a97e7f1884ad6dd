// The tool envelope relief: the cutter surface and its reach as tables of
// cases, every kind against scipy's grey dilation with the negated cutter
// table (tests/relief/oracles/envelope_dilation.py) on random reliefs, the
// pass split of large balls, the result header and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ToolEnvelope.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

// The tool under test takes its callbacks and leaves its status in globals, so the fixture has to
// restore them after each test. Its two helpers turn a relief spec plus heights into a file in the
// run directory and read the heights back out of such a file.
class ToolEnvelope : public test::RunDirTest {
protected:
    // Runs after a failed assertion too. Without the reset, a callback installed by one test would
    // stay active in the next one, and a leftover error state would be taken for that test's own.
    // The base class goes last.
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    void WriteRelief(const std::string& name, const ReliefSpec& spec, const std::vector<i16>& heights) {
        WriteAll(RunPath(name), test::ReliefFileBytes(spec, heights));
    }
    std::vector<i16> Heights(const std::string& name) { return test::ReliefHeights(ReadAll(RunPath(name))); }
};

// One cutter, its four numbers in the order in which the envelope functions take them. By the
// cases below, FrS is the half width of the flat tip, FWi the flank angle from the axis in
// degrees, FrK the corner or ball radius and SnR the radius at which the cutter ends.
struct EnvTool {
    const char* what;
    f32 FrS, FWi, FrK, SnR;
};

TEST_F(ToolEnvelope, CutterSurfaceAndReach) {
    // A negative want stands for outside the cutter. Since 0 is a true height on the tip or flat,
    // code using the result has to test the sign before it subtracts anything.
    struct Case {
        EnvTool tool;
        f32 rho, want;
    };
    // Circle of radius 3 seen 2 from the axis: 3 - sqrt(9 - 4), about 0.764.
    const f32 ball3At2 = 3.0f - std::sqrt(5.0f);
    // The V rows show that FWi is half the included angle: at 1.1 with a tip of 0.1 and 45 degrees
    // the flank has risen (1.1 - 0.1) / tan 45 = 1. The bull-nose arc is centred at FrS, so 1.3
    // lies 0.3 out on it and gives 0.5 - sqrt(0.25 - 0.09) = 0.1.
    const std::vector<Case> cases = {
        {{"ball r 3 at the tip", 0, 0, 3, 3}, 0.0f, 0.0f},
        {{"ball r 3 at 2", 0, 0, 3, 3}, 2.0f, ball3At2},
        {{"ball r 3 at its rim", 0, 0, 3, 3}, 3.0f, 3.0f},
        {{"ball r 3 beyond SnR", 0, 0, 3, 3}, 3.01f, -1.0f},
        {{"flat r 2 inside", 2, 0, 0, 2}, 1.5f, 0.0f},
        {{"flat r 2 outside", 2, 0, 0, 2}, 2.5f, -1.0f},
        {{"V 90 deg tip 0.1", 0.1f, 45, 0, 5}, 1.1f, 1.0f},
        {{"V 60 deg", 0, 30, 0, 5}, 1.0f, f32(1.0 / std::tan(M_PI / 6))},
        {{"bull-nose on its flat", 1, 0, 0.5f, 1.5f}, 0.8f, 0.0f},
        {{"bull-nose on its corner", 1, 0, 0.5f, 1.5f}, 1.3f, 0.5f - std::sqrt(0.25f - 0.09f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.what);
        EXPECT_NEAR(ToolProfileHeight(c.rho, c.tool.FrS, c.tool.FWi, c.tool.FrK, c.tool.SnR), c.want, 1e-5);
    }
    // The flank of a ball is vertical: beyond the arc lies outside.
    EXPECT_LT(ToolProfileHeight(1.5f, 0, 0, 1, 2), 0.0f);

    // The reach is the largest radius at which the cutter can still touch a relief of the given
    // depth; a smaller reach means a smaller table to work through.
    struct Reach {
        const char* what;
        f32 D;
        EnvTool tool;
        f32 want;
    };
    // At depth 1 the 3 mm ball reaches sqrt(9 - (3 - 1)^2) = 2.236. The V reaches 0.1 + 1 * tan 45
    // = 1.1, and at depth 10 it would reach 10.1, which SnR cuts to 5. The flat tool stays at FrS
    // 2 although SnR is 4, because its flank is vertical.
    const std::vector<Reach> reaches = {
        {"ball deeper than its radius", 10, {"", 0, 0, 3, 3}, 3.0f},
        {"ball 1 deep", 1, {"", 0, 0, 3, 3}, std::sqrt(9.0f - 4.0f)},
        {"flat", 5, {"", 2, 0, 0, 4}, 2.0f},
        {"V 90 deg", 1, {"", 0.1f, 45, 0, 5}, 1.1f},
        {"V capped by SnR", 10, {"", 0.1f, 45, 0, 5}, 5.0f},
        {"flat relief: the tip only", 0, {"", 0, 0, 3, 3}, 0.0f},
    };
    for (const Reach& r : reaches) {
        SCOPED_TRACE(r.what);
        EXPECT_NEAR(ToolReachRadius(r.D, r.tool.FrS, r.tool.FWi, r.tool.FrK, r.tool.SnR), r.want, 1e-5);
    }
}

// Every kind equals scipy's grey dilation, restricted to the cross and the
// star for kinds 0 and 1; random reliefs with a few unset cells.
TEST_F(ToolEnvelope, KindsEqualGreyDilation) {
    // The radii are 5 to 9 cells at the 0.1 mm step used below, and the five shapes cover arc,
    // flat and sloping flank alone and combined.
    const std::vector<EnvTool> tools = {
        {"ball", 0, 0, 0.8f, 0.8f},
        {"flat", 0.5f, 0, 0, 0.5f},
        {"V 60 deg", 0.05f, 30, 0, 0.9f},
        {"bull-nose", 0.3f, 0, 0.4f, 0.7f},
        {"tapered bull-nose", 0.2f, 15, 0.3f, 0.9f},
    };
    // The fixed seed makes a failure repeatable. One generator feeds all the cases, so adding or
    // reordering a tool changes the reliefs of those after it.
    std::mt19937 rng(1543);
    const i32 rows = 64, columns = 64;
    // Every case run first, the oracle then answers all of them from one
    // start of scipy, and each result is held against its answer.
    struct EnvCase {
        // The position in runs is also the number in the names of the src, table and want files;
        // the two must stay in step.
        std::string what;
        std::vector<i16> got;
    };
    std::vector<EnvCase> runs;
    std::string groups;
    for (const EnvTool& tool : tools) {
        for (TEnvelopeKind kind = 0; kind <= 3; ++kind) {
            const std::string what = std::string(tool.what) + " kind " + std::to_string(kind);
            SCOPED_TRACE(what);
            std::vector<i16> heights(std::size_t(rows * columns));
            // One cell in 61 is unset on average, about 67 of the 4096. Heights up to 3000 steps
            // of 0.001 mm make a relief 3 mm deep.
            std::uniform_int_distribution<int> h(0, 3000), hole(0, 60);
            for (i16& v : heights) v = hole(rng) == 0 ? kReliefUnset : i16(h(rng));
            const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 3000, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
            WriteRelief("SRC.TMR", spec, heights);
            ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kind, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
            ASSERT_EQ(TakeReliefResult(), 0);
            TReliefHeader header{};
            // The header is read back from the file, so the table is built from the same values
            // the tool was given. The string returned by ReadAll lives until the end of the
            // statement, long enough for the copy.
            std::memcpy(&header, ReadAll(RunPath("SRC.TMR")).data(), sizeof header);
            TToolFootprint fp;
            // The oracle is handed this table instead of working out its own, so the comparison
            // checks the dilation and not the entries. The cutter surface itself is checked in
            // CutterSurfaceAndReach.
            ASSERT_TRUE(BuildToolFootprint(header, tool.FrS, tool.FWi, tool.FrK, tool.SnR, fp));
            // Guards against a table so small that agreement with the oracle would prove little.
            ASSERT_GT(fp.nx, 3);
            // Taken before the push_back below, so the first case gets 0 and the number matches
            // its later index.
            const std::string n = std::to_string(runs.size());
            WriteAll(RunPath("src" + n + ".raw"), test::RawI16(heights));
            WriteAll(RunPath("table" + n + ".raw"),
                     std::string(reinterpret_cast<const char*>(fp.entries.data()), fp.entries.size() * 4));
            // One group of eight arguments per case: source, rows, columns, table, its ny and nx,
            // the kind and the file for the answer. The 64 64 is written out and has to follow
            // rows and columns if these change. The leading space separates the groups.
            groups += " '" + RunPath("src" + n + ".raw") + "' 64 64 '" + RunPath("table" + n + ".raw") + "' " +
                      std::to_string(fp.ny) + " " + std::to_string(fp.nx) + " " + std::to_string(kind) + " '" +
                      RunPath("want" + n + ".raw") + "'";
            // The heights are read now because the next case overwrites OUT.TMR.
            runs.push_back({what, Heights("OUT.TMR")});
        }
    }
    ASSERT_TRUE(test::RunReliefOracle("envelope_dilation.py", groups));
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(runs[k].what);
        EXPECT_EQ(runs[k].got, test::FromRawI16(ReadAll(RunPath("want" + std::to_string(k) + ".raw"))));
    }
}

// On a level relief the tip, with height 0, decides each cell, so the output must equal the input.
// A single high cell instead prints the upturned cutter into the output, which can be worked out
// cell by cell.
TEST_F(ToolEnvelope, SingleRaisedCellAndFlatRelief) {
    const i32 n = 21;
    // The header promises a range of 500 steps although the first relief holds zeros throughout.
    // The raised cell sits at row and column 10, so offsets up to 8 stay inside the 21 cells.
    const ReliefSpec spec{.rows = n, .columns = n, .zmin = 0, .zmax = 500, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
    std::vector<i16> heights(std::size_t(n * n), 0);
    WriteRelief("FLAT.TMR", spec, heights);
    for (TEnvelopeKind kind = 0; kind <= 3; ++kind) {
        ToolEnvelopeRelief("FLAT.TMR", "OUT.TMR", kind, 0, 0, 0.6f, 0.6f);
        ASSERT_EQ(TakeReliefResult(), 0);
        EXPECT_EQ(Heights("OUT.TMR"), heights) << "kind " << int(kind);
    }
    heights[std::size_t(10 * n + 10)] = 500;
    WriteRelief("SPIKE.TMR", spec, heights);
    // The star kind covers the row, the column and both diagonals through a cell, which are the
    // four lines checked below.
    ToolEnvelopeRelief("SPIKE.TMR", "OUT.TMR", kEnvelopeStar, 0, 0, 0.6f, 0.6f);
    ASSERT_EQ(TakeReliefResult(), 0);
    const std::vector<i16> out = Heights("OUT.TMR");
    // The 0.6 mm ball spans 6 cells, so going to 8 also checks cells beyond its rim.
    for (i32 d = -8; d <= 8; ++d) {
        // Three cells along the row is 0.3 mm: 0.6 - sqrt(0.36 - 0.09) = 0.0804, or 80 steps,
        // leaving 420. Three cells along the diagonal is 0.424 mm, 176 steps, leaving 324.
        const f32 straight = ToolProfileHeight(0.1f * f32(std::abs(d)), 0, 0, 0.6f, 0.6f);
        const f32 diagonal = ToolProfileHeight(f32(std::hypot(0.1 * d, 0.1 * d)), 0, 0, 0.6f, 0.6f);
        // Outside the cutter, or where the cutter is higher than the spike, the cell keeps its own
        // 0, hence the two ways to reach 0.
        const i32 wantStraight = straight < 0 ? 0 : std::max(0, 500 - Round(f64(straight) / 0.001));
        const i32 wantDiagonal = diagonal < 0 ? 0 : std::max(0, 500 - Round(f64(diagonal) / 0.001));
        SCOPED_TRACE(d);
        EXPECT_EQ(out[std::size_t(10 * n + 10 + d)], wantStraight);
        EXPECT_EQ(out[std::size_t((10 + d) * n + 10)], wantStraight);
        EXPECT_EQ(out[std::size_t((10 + d) * n + 10 + d)], wantDiagonal);
        EXPECT_EQ(out[std::size_t((10 + d) * n + 10 - d)], wantDiagonal);
    }
}

// Outside entries of the table are no heights: the diagonal cell five
// steps from a high one lies beyond the ball and stays unset in every kind.
TEST_F(ToolEnvelope, OutsideMarkIsNeverSubtracted) {
    // From row and column 6 to 1 is five diagonal steps, 0.707 mm and so past the 0.6 mm ball. All
    // the other cells are unset, so a value there could have come from the high cell alone.
    const i32 n = 13;
    const ReliefSpec spec{.rows = n, .columns = n, .zmin = 0, .zmax = 30000, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
    std::vector<i16> heights(std::size_t(n * n), kReliefUnset);
    heights[std::size_t(6 * n + 6)] = 30000;
    WriteRelief("SRC.TMR", spec, heights);
    // Three diagonal steps lie inside the ball and cost 176 steps, so that cell must read 29824.
    // This shows that the diagonal is worked on at all, and that the unset corners are no
    // accident.
    const f32 near = ToolProfileHeight(f32(std::hypot(0.3, 0.3)), 0, 0, 0.6f, 0.6f);
    // Kind 0 is left out because the cross does not reach diagonal cells, so the check three steps
    // away could not hold for it.
    for (TEnvelopeKind kind = 1; kind <= 3; ++kind) {
        ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kind, 0, 0, 0.6f, 0.6f);
        ASSERT_EQ(TakeReliefResult(), 0);
        const std::vector<i16> out = Heights("OUT.TMR");
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(out[std::size_t(1 * n + 1)], kReliefUnset);
        EXPECT_EQ(out[std::size_t(11 * n + 11)], kReliefUnset);
        EXPECT_EQ(out[std::size_t(9 * n + 3)], 30000 - Round(f64(near) / 0.001));
    }
}

// The pass split, the lowered SnR and the name, with the progress total.
TEST_F(ToolEnvelope, PassesHeaderAndName) {
    // Static, so that the lambda can write to it without a capture.
    static i32 progressTotal;
    KernelSignals.progressBeginPart = [](i32 total) { progressTotal = total; };
    // In the rows below, the balls with FrS 0 and FWi 0 are split, and the name then carries the
    // radius of one pass: 3.00 / 2 = 1.50 and 8.00 / 4 = 2.00. A tip or a flank keeps one pass and
    // the full SnR.
    struct Case {
        const char* what;
        f32 FrS, FWi, FrK, SnR;
        i32 passes;
        std::string name;
    };
    // dx 0.1, 20 rows; the height range 100 mm never lowers SnR of these.
    const std::vector<Case> cases = {
        {"ball 30 dx: 2 passes of 15 dx", 0, 0, 3.0f, 3.0f, 2, "WZ: FrS=0.00mm FrK=3.00mm FWi=0.00\xB0 Snr=1.50mm"},
        {"ball 80 dx: 4 passes of 20 dx", 0, 0, 8.0f, 8.0f, 4, "WZ: FrS=0.00mm FrK=8.00mm FWi=0.00\xB0 Snr=2.00mm"},
        {"tip 0.1: one pass", 0.1f, 0, 8.0f, 8.0f, 1, "WZ: FrS=0.10mm FrK=8.00mm FWi=0.00\xB0 Snr=8.00mm"},
        {"flank 10: one pass", 0, 10, 8.0f, 8.0f, 1, "WZ: FrS=0.00mm FrK=8.00mm FWi=10.00\xB0 Snr=8.00mm"},
    };
    const ReliefSpec spec{.rows = 20, .columns = 30, .zmin = 0, .zmax = 10000, .dx = 0.1f, .dy = 0.1f, .dz = 0.01f};
    std::vector<i16> heights(600);
    // A fixed scatter of heights below 10000, which fits i16 and stays within the range the header
    // gives.
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16((k * 37) % 10000);
    WriteRelief("SRC.TMR", spec, heights);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is asked for the disk while the run below uses the cross; the progress total
        // shows that the cross is split in the same way.
        EXPECT_EQ(EnvelopePassCount(kEnvelopeDisk, c.FrS, c.FWi, c.FrK, 0.1f), c.passes);
        progressTotal = 0;
        ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kEnvelopeCross, c.FrS, c.FWi, c.FrK, c.SnR);
        ASSERT_EQ(TakeReliefResult(), 0);
        // Progress counts every row once per pass, so two passes over 20 rows announce 40.
        EXPECT_EQ(progressTotal, c.passes * 20);
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        // A 128 byte header, then 20 * 30 heights of two bytes.
        ASSERT_EQ(out.size(), 128u + 1200u);
        EXPECT_EQ(u8(out[0]), 255);
        // The name is stored with its length in byte 64 and its characters from byte 65.
        EXPECT_EQ(out.substr(65, u8(out[64])), c.name);
        EXPECT_EQ(test::GetLe<f32>(out, 34), 0.0f);
        EXPECT_EQ(test::GetLe<f32>(out, 38), 100.0f);
    }
    // The exact bytes of a one-pass name, SnR not lowered (1 mm steps).
    const ReliefSpec coarse{.rows = 3, .columns = 3, .zmin = 0, .zmax = 400, .dx = 1, .dy = 1, .dz = 0.01f};
    // The header range of 400 steps of 0.01 mm is 4 mm, deeper than the 3 mm ball, so SnR stays
    // 3.00. The cells are all 0, so the depth comes from the header and not from the heights.
    WriteRelief("C.TMR", coarse, std::vector<i16>(9, 0));
    ToolEnvelopeRelief("C.TMR", "OUT.TMR", kEnvelopeDisk, 0, 0, 3, 3);
    ASSERT_EQ(TakeReliefResult(), 0);
    const std::string out = ReadAll(RunPath("OUT.TMR"));
    // 0x2E is 46, the number of characters in the name; with the length byte in front that makes
    // 47. The degree sign is the single byte 0xB0.
    EXPECT_EQ(out.substr(64, 47), std::string("\x2E") + "WZ: FrS=0.00mm FrK=3.00mm FWi=0.00\xB0 Snr=3.00mm");
    // A shallow relief lowers SnR to the reach radius: 1 mm deep under a
    // 3 mm ball reaches sqrt(5).
    WriteRelief("S.TMR", ReliefSpec{.rows = 3, .columns = 3, .zmin = 0, .zmax = 100, .dx = 1, .dy = 1, .dz = 0.01f},
                std::vector<i16>(9, 0));
    ToolEnvelopeRelief("S.TMR", "OUT.TMR", kEnvelopeDisk, 0, 0, 3, 3);
    ASSERT_EQ(TakeReliefResult(), 0);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")).substr(65, 46), "WZ: FrS=0.00mm FrK=3.00mm FWi=0.00\xB0 Snr=2.24mm");
}

// Refusals leave the target as it was and say why.
TEST_F(ToolEnvelope, RefusalsLeaveTheTarget) {
    const ReliefSpec spec{.rows = 4, .columns = 4, .zmin = 0, .zmax = 1000, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
    WriteRelief("SRC.TMR", spec, std::vector<i16>(16, 7));
    // Not a relief at all, so any write to the target would show.
    WriteAll(RunPath("OUT.TMR"), "before");
    // A 4 x 4 relief needs 32 bytes of heights and gets two.
    WriteAll(RunPath("BAD.TMR"), test::ReliefHeaderBytes(spec) + "xx");
    // With a step of 1e-6 mm a flat tool of radius 300 would need about 6e8 table cells each way.
    // The refusal has to come from the computed size, before any memory is asked for.
    const ReliefSpec fine{.rows = 2, .columns = 2, .zmin = 0, .zmax = 30000, .dx = 1e-6f, .dy = 1e-6f, .dz = 0.01f};
    WriteRelief("FINE.TMR", fine, std::vector<i16>(4, 0));
    // Both ways of learning about a refusal are checked: state is the value left in ReliefIoState,
    // taken the code handed out by TakeReliefResult.
    struct Case {
        const char* what;
        const char* source;
        TEnvelopeKind kind;
        f32 FrS, FWi, FrK, SnR;
        i16 state;
        u8 taken;
    };
    // Comparisons with a NaN are false, so a range check that merely asks whether FWi is too large
    // would let it through.
    const f32 nan = std::nanf("");
    const std::vector<Case> cases = {
        {"kind 5", "SRC.TMR", 5, 0, 0, 0.3f, 0.3f, kReliefIoToolKind, 3},
        {"source missing", "NONE.TMR", 2, 0, 0, 0.3f, 0.3f, 1102, 4},
        {"damaged source", "BAD.TMR", 2, 0, 0, 0.3f, 0.3f, 2, 4},
        {"SnR 0", "SRC.TMR", 2, 0, 0, 0.3f, 0, 1, 4},
        {"negative FrK", "SRC.TMR", 2, 0, 0, -0.3f, 0.3f, 1, 4},
        {"negative FrS", "SRC.TMR", 2, -0.1f, 0, 0, 0.3f, 1, 4},
        {"FWi 90", "SRC.TMR", 2, 0, 90, 0, 0.3f, 1, 4},
        {"FWi not a number", "SRC.TMR", 2, 0, nan, 0, 0.3f, 1, 4},
        {"table above 256 MiB", "FINE.TMR", 2, 300, 0, 0, 300, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolEnvelopeRelief(c.source, "OUT.TMR", c.kind, c.FrS, c.FWi, c.FrK, c.SnR);
        EXPECT_EQ(ReliefIoState, c.state);
        EXPECT_EQ(TakeReliefResult(), c.taken);
        // Taking the result clears it, so a refusal is reported once and the next case starts with
        // nothing pending.
        EXPECT_EQ(TakeReliefResult(), 0);
        EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), "before");
    }
}

TEST_F(ToolEnvelope, EscStopsTheRunAndWritesNothing) {
    const ReliefSpec spec{.rows = 400, .columns = 400, .zmin = 0, .zmax = 1000, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
    WriteRelief("SRC.TMR", spec, std::vector<i16>(160000, 3));
    // Both kinds write to the same name, so the second round also relies on the first having left
    // no file.
    for (TEnvelopeKind kind : {kEnvelopeCross, kEnvelopeDisk}) {
        static int polls;
        // The static is initialised once for the whole loop, so each kind has to set it back by
        // hand.
        polls = 0;
        // Esc is reported on the first poll and no longer on later ones. The run therefore has to
        // act on that one answer, or remember it, instead of asking again.
        KernelSignals.escPressed = [] { return ++polls == 1; };
        SCOPED_TRACE(int(kind));
        ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kind, 0, 0, 0.5f, 0.5f);
        EXPECT_EQ(ReliefIoState, kReliefIoAborted);
        EXPECT_EQ(TakeReliefResult(), 4);
        EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
    }
}

}  // namespace
}  // namespace quor
