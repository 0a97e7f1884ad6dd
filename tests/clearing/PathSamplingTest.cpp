// Path sampling: flat paths draped over analytic reliefs of both kinds lie
// on the true surface (numpy), and so do the straight stretches between the
// points the reduction keeps; the edge cases of the walk; the reduction's
// degenerate window; the meander, its long passes and a failed rewrite;
// damaged reliefs and a fuzz run over mutated relief and path files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "ReliefPaths.h"
#include "clearing/LetterStrategies.h"
#include "clearing/PathSampling.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

// Drives the path sampler, its writer, its point reduction and the pass linker through files in
// the fixture's run directory, then checks the records read back. Sample() stores the flat path as
// FLAT.TMP, drapes it over REL.QRL and returns DRAPED.TMP, so a relief must be put under that name
// first and its matching header passed in. Results are reported through the global ReliefIoState,
// and a float run or a relink does nothing while that is nonzero. Pen hooks, sign mode and
// injected faults are global as well and are put back in TearDown.
struct TSampleDraws {
    int moves = 0, lines = 0;
};
// The pen hooks receive only two coordinates and no context pointer, so the counts have to live at
// namespace scope; a test zeroes them before each run it counts.
TSampleDraws gSampleDraws;

void SampleTestMoveHook(f64, f64) { ++gSampleDraws.moves; }
void SampleTestLineHook(f64, f64) { ++gSampleDraws.lines; }

class PathSamplingTest : public ReliefPathTest {
protected:
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so hooks,
    // faults and the sign mode cannot leak into the next test.
    void TearDown() override {
        SetCorrectionPenHooks(nullptr, nullptr);
        faults::ClearFaults();
        PathZSignMode = 0;
        ReliefPathTest::TearDown();
    }
    // The header travels as an argument beside the relief file, so a test that patches one must
    // patch the other. maxDepth, when given, receives whatever the sampler left in depth, which
    // starts at -1 here.
    ClearRecords Sample(const ClearRecords& path, const TReliefHeader& h, f32 offset, f32 step, f32 tol,
                        f32* maxDepth = nullptr) {
        Put("FLAT.TMP", path);
        f32 depth = -1;
        SamplePathFile("FLAT.TMP", "DRAPED.TMP", "REL.QRL", h, offset, step, depth, tol);
        if (maxDepth) *maxDepth = depth;
        return Get("DRAPED.TMP");
    }
};

// After the name come the constant, the x and the y coefficient of the height, then the curvature
// term that is zero for planes. Tests pick entries by index, so the order matters: 1 must stay
// straight along any line, and 2 is the curved one.
const TReliefSurface kSampleSurfaces[] = {
    {"plane", 5.0, 0, 0, 0},
    {"tilted plane", 2.0, 0.1, 0.05, 0},
    {"paraboloid", 5.5, 0.16, 0.12, -0.004},
};

TEST_F(PathSamplingTest, DrapedPathLiesOnTheSurfaceOfBothKinds) {
    // A zig-zag and a diagonal contour over the 40 x 30 mm grid.
    ClearRectangleByLetter('H', ' ', "ZIG.TMP", 1, 1, 39, 29, 2, 0);
    ClearRecords path = Get("ZIG.TMP");
    AddClearPolyline(path, {{2, 3}, {37, 27}, {30, 4}, {2, 3}});
    const f32 tol = 0.01f;
    for (const TReliefSurface& s : kSampleSurfaces) {
        for (const bool isFloat : {false, true}) {
            for (const f32 offset : {0.0f, 0.5f}) {
                SCOPED_TRACE(std::string(s.name) + (isFloat ? " float" : " int16") + " offset " +
                             std::to_string(offset));
                const TReliefHeader h = isFloat ? PutFloatRelief("REL.QRL", s) : PutInt16Relief("REL.QRL", s);
                // The highest point in mm, from which depths count down. The float header holds it
                // directly; the int16 header holds a count that has to be scaled by dz.
                const f64 top = isFloat ? f64(h.zmaxMm) : f64(h.zmax) * f64(h.dz);
                f32 maxDepth = -1;
                const ClearRecords out = Sample(path, h, offset, 0.4f, tol, &maxDepth);
                ASSERT_EQ(ReliefIoState, 0);
                f64 deepest = 0;
                for (const TVectorRecord& r : out) {
                    ASSERT_TRUE(r.kind == 11 || r.kind == 12);
                    if (+r.kind == 11) {
                        // A move-to carries no depth. The unary plus hands the macro a temporary
                        // value instead of binding a reference to the record's member.
                        EXPECT_EQ(+r.value, 0.0f);
                    } else deepest = std::max(deepest, f64(r.value) + offset);
                }
                EXPECT_NEAR(maxDepth, deepest, 0.002);
                // The oracle computes the surface on its own from the coefficients. Passing top -
                // offset as the reference level makes it expect top - offset - height, which is
                // what the records store.
                const std::vector<double> o = OracleNumbers("surface " + RunPath("DRAPED.TMP") + " " +
                                                            std::to_string(top - offset) + " " + std::to_string(s.a) +
                                                            " " + std::to_string(s.b) + " " + std::to_string(s.c) +
                                                            " " + std::to_string(s.d) + " 0 0 40 30");
                ASSERT_EQ(o.size(), 3u);
                // Grid points are quantised to 0.001 (int16) and the bilinear
                // cells bend by less than 0.001 on the paraboloid.
                EXPECT_LE(o[0], 0.0015) << "a written point off the surface";
                // With tol 0.01 the limit is 0.0105 + 0.0015 = 0.012: the reduction's tolerance
                // with five percent slack, on top of the error allowed for a written point.
                EXPECT_LE(o[1], tol * 1.05 + 0.0015) << "a dropped stretch off the surface";
                EXPECT_GT(o[2], 20);
            }
        }
    }
}

TEST_F(PathSamplingTest, ReductionDropsAllButTheEndsOfAStraightRun) {
    const TReliefHeader h = PutFloatRelief("REL.QRL", kSampleSurfaces[1]);
    ClearRecords path;
    // 36 mm at a step of 0.4 makes 90 steps, and none of the points between the ends may survive
    // the reduction.
    AddClearPolyline(path, {{2, 5}, {38, 5}});
    const ClearRecords out = Sample(path, h, 0, 0.4f, 0.01f);
    // A tilted plane is straight along the line: the move-to and both ends.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(+out[1].x, 2.0f);
    EXPECT_EQ(+out[2].x, 38.0f);
}

// One walk and the exact records it must give. Input paths use kind 11 to move and 10 to draw;
// output uses 11 with value 0, then 12 with the depth in value. An empty expected list demands an
// empty result.
struct TSampleEdgeCase {
    const char* name;
    ClearRecords path;
    f32 offset;
    ClearRecords expected;
};

TEST_F(PathSamplingTest, EdgeCasesOfTheWalk) {
    // h = x + 2 y over 0..10: depth 30 - h (the top of the float grid is 30).
    TReliefGridSpec g;
    // Eleven points 1 mm apart span 0 to 10, so the highest corner is 10 + 2 * 10 = 30. All
    // expected depths below count down from that, hence the ASSERT on it.
    g.columns = 11;
    g.rows = 11;
    g.dx = 1;
    const TReliefHeader h = PutFloatRelief("REL.QRL", {"ramp", 0, 1, 2, 0}, g);
    ASSERT_EQ(+h.zmaxMm, 30.0f);
    const f32 nan = std::nanf("");
    // At (2, 2) the ramp is 6 high, so the depth is 30 - 6 = 24; at (2.5, 2) it is 23.5. Half a
    // cell before the first column the slope is continued: 30 - 5.5 = 24.5. Farther out, and on
    // the last column, which has no cell to its right, the depth is 0 less the offset. A move-to
    // is written only once a line follows it, and after a skipped record the line runs on from the
    // last good position.
    const TSampleEdgeCase cases[] = {
        {"empty file", {}, 0, {}},
        {"move-to alone", {MakeRecord(11, 2, 2)}, 0, {}},
        {"zero-length segment", {MakeRecord(11, 2, 2), MakeRecord(10, 2, 2)}, 0,
         {MakeRecord(11, 2, 2, 0), MakeRecord(12, 2, 2, 24)}},
        {"segment shorter than a step", {MakeRecord(11, 2, 2), MakeRecord(10, 2.5f, 2)}, 0,
         {MakeRecord(11, 2, 2, 0), MakeRecord(12, 2, 2, 24), MakeRecord(12, 2.5f, 2, 23.5f)}},
        {"first cell extrapolated", {MakeRecord(11, -0.5f, 3), MakeRecord(10, -0.5f, 3.5f)}, 0,
         {MakeRecord(11, -0.5f, 3, 0), MakeRecord(12, -0.5f, 3, 24.5f), MakeRecord(12, -0.5f, 3.5f, 23.5f)}},
        {"outside the grid", {MakeRecord(11, -1.5f, 3), MakeRecord(10, -1.5f, 3.5f)}, 0.25f,
         {MakeRecord(11, -1.5f, 3, 0), MakeRecord(12, -1.5f, 3, -0.25f), MakeRecord(12, -1.5f, 3.5f, -0.25f)}},
        {"past the last column", {MakeRecord(11, 10, 3), MakeRecord(10, 10, 3.5f)}, 0,
         {MakeRecord(11, 10, 3, 0), MakeRecord(12, 10, 3, 0), MakeRecord(12, 10, 3.5f, 0)}},
        {"not-a-number skipped", {MakeRecord(11, 2, 2), MakeRecord(10, nan, 3), MakeRecord(10, 3, 2)}, 0,
         {MakeRecord(11, 2, 2, 0), MakeRecord(12, 2, 2, 24), MakeRecord(12, 3, 2, 23)}},
        {"offset -1 is none", {MakeRecord(11, 2, 2), MakeRecord(10, 2.5f, 2)}, -1,
         {MakeRecord(11, 2, 2, 0), MakeRecord(12, 2, 2, 24), MakeRecord(12, 2.5f, 2, 23.5f)}},
    };
    for (const TSampleEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case passes a step of 0, which the walk has to accept without looping forever. The
        // ramp is straight along each segment, so points in between would be reduced away and the
        // counts stay exact.
        const ClearRecords out = Sample(c.path, h, c.offset, 0, 0.01f);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(+out[i].kind, c.expected[i].kind) << i;
            EXPECT_FLOAT_EQ(+out[i].x, c.expected[i].x) << i;
            EXPECT_FLOAT_EQ(+out[i].y, c.expected[i].y) << i;
            EXPECT_NEAR(+out[i].value, c.expected[i].value, 1e-4) << i;
        }
    }
}

TEST_F(PathSamplingTest, LineBeforeAnyMoveStartsFromTheInitialPosition) {
    TReliefGridSpec g;
    g.columns = 11;
    g.rows = 11;
    g.dx = 1;
    for (const bool isFloat : {true, false}) {
        SCOPED_TRACE(isFloat ? "float" : "int16");
        const TReliefSurface s{"ramp", 0, 1, 2, 0};
        const TReliefHeader h = isFloat ? PutFloatRelief("REL.QRL", s, g) : PutInt16Relief("REL.QRL", s, g);
        // The coarse step keeps the int16 walk short: from (-10000, -10000) to (1, 1) is about
        // 14143 mm, some 1770 steps of 8 mm.
        const ClearRecords out = Sample({MakeRecord(10, 1, 1)}, h, 0, 8, 0.01f);
        // Each relief kind has its own start position, the same number for x and y. It lies far
        // outside the grid, so the first line point has depth 0; the end point has 30 - 3 = 27.
        const f32 start = isFloat ? -10.0f : -10000.0f;
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(+out[0].kind, 11);
        EXPECT_EQ(+out[0].x, start);
        EXPECT_EQ(+out[1].kind, 12);
        EXPECT_EQ(+out[1].y, start);
        EXPECT_EQ(+out[1].value, 0.0f);
        EXPECT_FLOAT_EQ(+out.back().x, 1.0f);
        EXPECT_NEAR(+out.back().value, 27.0, 0.002);
    }
}

TEST_F(PathSamplingTest, SignModeGivesHeightsBelowTheZeroPlane) {
    // h = x + 2 y; with the sign mode set a depth is max(0, -z0) - h for
    // both kinds (the z range AdjustExtentForZSign negates).
    TReliefGridSpec g;
    g.columns = 11;
    g.rows = 11;
    g.dx = 1;
    PathZSignMode = 1;
    const ClearRecords path{MakeRecord(11, 2, 2), MakeRecord(10, 2.5f, 2)};
    for (const bool isFloat : {true, false}) {
        SCOPED_TRACE(isFloat ? "float" : "int16");
        const TReliefSurface s{"ramp", 0, 1, 2, 0};
        TReliefHeader h = isFloat ? PutFloatRelief("REL.QRL", s, g) : PutInt16Relief("REL.QRL", s, g);
        // A zero plane 2 mm below the relief's origin: z0 = -2.
        std::string bytes = ReadAll(RunPath("REL.QRL"));
        const f32 z0 = -2;
        // z0 sits at byte 30 of the file header, which need not be aligned for a float, so it is
        // copied bytewise.
        std::memcpy(&bytes[30], &z0, 4);
        WriteAll(RunPath("REL.QRL"), bytes);
        // The sampler gets the header and the file separately; both must carry the same z0.
        h.z0 = z0;
        const ClearRecords out = Sample(path, h, 0, 0, 0.01f);
        ASSERT_EQ(out.size(), 3u);
        // The zero plane gives max(0, 2) = 2 and the ramp is 6 high at (2, 2), so the value is -4;
        // half a millimetre further along x it is -4.5.
        EXPECT_NEAR(+out[1].value, 2 - 6.0, 1e-3);
        EXPECT_NEAR(+out[2].value, 2 - 6.5, 1e-3);
    }
}

TEST_F(PathSamplingTest, DrawsOnlyWithAnOffsetOfZeroOrMore) {
    const TReliefHeader h = PutFloatRelief("REL.QRL", kSampleSurfaces[0]);
    SetCorrectionPenHooks(SampleTestMoveHook, SampleTestLineHook);
    ClearRecords path;
    // Three segments, the middle one without length, and one more in the second polyline: two
    // moves and three lines. The hooks are called per flat segment, since the 4 mm segment alone
    // would give ten calls if each 0.4 step were drawn.
    AddClearPolyline(path, {{1, 1}, {5, 1}, {5, 1}, {5, 6}});
    AddClearPolyline(path, {{8, 8}, {9, 9}});
    // Both offsets sample at the same depths, as the edge cases show; a negative one also turns
    // drawing off.
    for (const f32 offset : {0.0f, -1.0f}) {
        gSampleDraws = {};
        Sample(path, h, offset, 0.4f, 0.01f);
        EXPECT_EQ(gSampleDraws.moves, offset < 0 ? 0 : 2);
        EXPECT_EQ(gSampleDraws.lines, offset < 0 ? 0 : 3);  // the zero-length segment draws nothing
    }
}

TEST_F(PathSamplingTest, WriterDropsARepeatedPositionWhateverItsHeight) {
    TSampleWriter w;
    ASSERT_TRUE(OpenSampleWriter(w, "W.TMP"));
    EmitSampledRecord(w, MakeRecord(12, 1, 1, 5));
    // Dropped although its height differs, so the first height, 5, stands. The move-to after it is
    // kept at the same position, which leaves three records of four.
    EmitSampledRecord(w, MakeRecord(12, 1, 1, 7));
    EmitSampledRecord(w, MakeRecord(11, 1, 1, 0));
    EmitSampledRecord(w, MakeRecord(12, 1, 2, 7));
    CloseSampleWriter(w);
    const ClearRecords out = Get("W.TMP");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(+out[0].value, 5.0f);
}

TEST_F(PathSamplingTest, FullWindowWhoseLineHasNoLengthWritesThePendingPoint) {
    // The reduction keeps its window between calls, so a restart has to come first. The restart
    // point counts as the first entry: 1 + 10 repeats fill the window to 11.
    RestartReduction(MakeRecord(12, 0, 0, 1));
    TVectorRecord written{};
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(ReduceSampledPoint(MakeRecord(12, 0, 0, 1), 0.01f, written));
    ASSERT_EQ(ReductionWindowCount(), 11);
    // The twelfth point forces a decision, but the window's points all coincide and give no
    // direction to measure distances from. The pending point must come out unchanged, and the
    // window starts again with two entries.
    ASSERT_TRUE(ReduceSampledPoint(MakeRecord(12, 1, 0, 1), 0.01f, written));
    EXPECT_EQ(+written.x, 0.0f);
    EXPECT_EQ(+written.value, 1.0f);
    EXPECT_EQ(ReductionWindowCount(), 2);
}

TEST_F(PathSamplingTest, DamagedReliefsAreRefusedBeforeAnythingIsWritten) {
    const TReliefHeader good = PutInt16Relief("GOOD.QRL", kSampleSurfaces[1]);
    const std::string goodBytes = ReadAll(RunPath("GOOD.QRL"));
    PutFloatRelief("GOODF.QRL", kSampleSurfaces[1]);
    const std::string floatBytes = ReadAll(RunPath("GOODF.QRL"));
    const f32 nan = std::nanf("");
    // One way to spoil a relief: isFloat picks the intact bytes to start from, damage edits a
    // copy, and state is the code the sampler must raise.
    struct TDamage {
        const char* name;
        bool isFloat;
        std::function<void(std::string&)> damage;
        i16 state;
    };
    // The type of v decides how many bytes are overwritten. The u16 casts in the table matter: a
    // plain int 0 at byte 2 would wipe the columns at byte 4 along with the rows.
    auto field = [](std::string& b, std::size_t at, auto v) { std::memcpy(&b[at], &v, sizeof v); };
    // Rows are at byte 2, columns at 4, dx at 10 and dy at 14. Float heights start at byte 128, so
    // 128 + 4 * 17 = 196 hits one height while header and size stay valid; that case has a state
    // of its own, yet must leave no output either.
    const TDamage damages[] = {
        {"rows 0", false, [&](std::string& b) { field(b, 2, u16(0)); }, kReliefIoRefused},
        {"columns 0", false, [&](std::string& b) { field(b, 4, u16(0)); }, kReliefIoRefused},
        {"huge counts", false, [&](std::string& b) { field(b, 2, u16(65535)); field(b, 4, u16(65534)); },
         kReliefIoRefused},
        {"dx 0", false, [&](std::string& b) { field(b, 10, 0.0f); }, kReliefIoRefused},
        {"dy not a number", false, [&](std::string& b) { field(b, 14, nan); }, kReliefIoRefused},
        {"dx negative", false, [&](std::string& b) { field(b, 10, -0.5f); }, kReliefIoRefused},
        {"size short", false, [&](std::string& b) { b.resize(b.size() - 7); }, kReliefIoRefused},
        {"float size short", true, [&](std::string& b) { b.resize(b.size() - 4); }, kReliefIoRefused},
        {"float huge counts", true, [&](std::string& b) { field(b, 2, u16(65535)); field(b, 4, u16(32768)); },
         kReliefIoRefused},
        {"float dx 0", true, [&](std::string& b) { field(b, 10, 0.0f); }, kReliefIoRefused},
        {"float height not a number", true, [&](std::string& b) { field(b, 128 + 4 * 17, nan); },
         kReliefIoHeightsUnset},
    };
    ClearRecords path;
    AddClearPolyline(path, {{1, 1}, {20, 20}});
    Put("FLAT.TMP", path);
    for (const TDamage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = d.isFloat ? floatBytes : goodBytes;
        d.damage(bytes);
        WriteAll(RunPath("REL.QRL"), bytes);
        // A file left by an earlier case would make the check for no output meaningless.
        std::remove(RunPath("DRAPED.TMP").c_str());
        // The header passed in is the undamaged one, so the refusal has to come from what is read
        // out of the file. Setting kind and subKind sends the run down the float branch.
        TReliefHeader h = good;
        if (d.isFloat) h.kind = h.subKind = kReliefKindFloat;
        ReliefIoState = 0;
        // Starts at -1 to show that a refused run sets the depth to 0 and does not merely leave it
        // alone.
        f32 depth = -1;
        SamplePathFile("FLAT.TMP", "DRAPED.TMP", "REL.QRL", h, 0, 0.4f, depth, 0.01f);
        EXPECT_EQ(ReliefIoState, d.state);
        EXPECT_FALSE(Exists(RunPath("DRAPED.TMP")));
        EXPECT_EQ(depth, 0.0f);
    }
    // A float run does nothing at all while a state is pending.
    ReliefIoState = 1011;
    TReliefHeader fh = good;
    fh.kind = fh.subKind = kReliefKindFloat;
    // The relief is intact this time, so only the pending state can keep the output from
    // appearing.
    WriteAll(RunPath("REL.QRL"), floatBytes);
    f32 depth = -1;
    SamplePathFile("FLAT.TMP", "DRAPED.TMP", "REL.QRL", fh, 0, 0.4f, depth, 0.01f);
    EXPECT_FALSE(Exists(RunPath("DRAPED.TMP")));
    EXPECT_EQ(ReliefIoState, 1011);
}

TEST_F(PathSamplingTest, EscStopsAfterTheBlockAndKeepsWhatWasSampled) {
    const TReliefHeader h = PutFloatRelief("REL.QRL", kSampleSurfaces[1]);
    ClearRecords path;
    // Two records per polyline make 6000 in all, three blocks of 2000, so stopping after the first
    // is clearly visible in the output size.
    for (int i = 0; i < 3000; ++i) AddClearPolyline(path, {{1, 1 + f32(i % 25)}, {30, 1 + f32(i % 25)}});
    // Esc reads as pressed from the first poll on, yet a whole block must still be sampled and
    // kept.
    KernelSignals.escPressed = [] { return true; };
    const ClearRecords out = Sample(path, h, 0, 0.4f, 0.01f);
    // Cleared before the checks so that nothing later sees Esc held.
    KernelSignals.escPressed = nullptr;
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    // The first block of 2000 records: 1000 lines of a move-to and two ends.
    EXPECT_EQ(out.size(), 3000u);
    CamError = 0;
}

// ---- The meander -----------------------------------------------------------------

ClearRecords MeanderPass(f32 y, int n) {
    ClearRecords r{MakeRecord(11, 0, y)};
    // n counts the move-to, so n = 1 gives a move-to alone. x equals the record's index in the
    // pass, which makes a reversed pass easy to recognise.
    for (int i = 1; i < n; ++i) r.push_back(MakeRecord(12, f32(i), y, f32(i) / 10));
    return r;
}

TEST_F(PathSamplingTest, MeanderReversesEverySecondPass) {
    const ClearRecords a = MeanderPass(0, 3), b = MeanderPass(1, 4), c = MeanderPass(2, 3), d = MeanderPass(3, 1);
    ClearRecords in{MakeRecord(150, 7, 7, 7)};
    in.insert(in.end(), a.begin(), a.end());
    in.insert(in.end(), b.begin(), b.end());
    in.push_back(MakeRecord(9, 0, 0));
    in.insert(in.end(), c.begin(), c.end());
    in.insert(in.end(), d.begin(), d.end());
    Put("PASSES.TMP", in);
    LinkPassesAlternating("PASSES.TMP");
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_FALSE(Exists(RunPath("PASSES.BAK")));
    ClearRecords want{MakeRecord(150, 7, 7, 7)};
    want.insert(want.end(), a.begin(), a.end());          // A whole
    // b[0], the move-to at x 0, is left out, so the pass comes back as x 3, 2, 1.
    for (int i = 3; i >= 1; --i) want.push_back(b[std::size_t(i)]);  // B reversed, no move-to
    want.push_back(MakeRecord(9, 0, 0));                  // copied; the alternation runs on
    want.insert(want.end(), c.begin() + 1, c.end());      // C forward, no move-to
    want.push_back(MakeRecord(12, 0, 3));                 // D: one record reversed, a point
    const ClearRecords out = Get("PASSES.TMP");
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(+out[i].kind, +want[i].kind) << i;
        EXPECT_EQ(+out[i].x, +want[i].x) << i;
        EXPECT_EQ(+out[i].y, +want[i].y) << i;
    }
}

TEST_F(PathSamplingTest, MeanderKeepsAPassLongerThanTheBuffer) {
    // One move-to and 250000 line points. Reversed, the pass loses the move-to and must run from x
    // 250000 down to 1 with no gap or swap where buffer loads meet.
    const ClearRecords a = MeanderPass(0, 2), b = MeanderPass(1, 250001);
    ClearRecords in = a;
    in.insert(in.end(), b.begin(), b.end());
    Put("PASSES.TMP", in);
    LinkPassesAlternating("PASSES.TMP");
    const ClearRecords out = Get("PASSES.TMP");
    ASSERT_EQ(out.size(), 2u + 250000u);
    // Whole numbers of this size are exact in a 32-bit float, so plain equality holds. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (std::size_t i = 2; i < out.size(); ++i) ASSERT_EQ(+out[i].x, f32(250000 - (i - 2))) << i;
}

TEST_F(PathSamplingTest, FailedMeanderWriteRestoresThePasses) {
    ClearRecords in = MeanderPass(0, 5);
    const ClearRecords b = MeanderPass(1, 5);
    in.insert(in.end(), b.begin(), b.end());
    Put("PASSES.TMP", in);
    const std::string before = ReadAll(RunPath("PASSES.TMP"));
    // Armed only after Put, which writes the same file name and would otherwise take the failure
    // itself.
    faults::FailOperation("PASSES.TMP", 1, ENOSPC, faults::Op::Write);
    LinkPassesAlternating("PASSES.TMP");
    EXPECT_EQ(ReliefIoState, kReliefIoBlock);
    EXPECT_EQ(ReadAll(RunPath("PASSES.TMP")), before);
    EXPECT_FALSE(Exists(RunPath("PASSES.BAK")));
    // With that failure pending nothing is touched at all.
    faults::ClearFaults();
    // With the fault gone a rewrite could succeed and would reverse the second pass, so unchanged
    // bytes show that the pending state alone holds it back.
    LinkPassesAlternating("PASSES.TMP");
    EXPECT_EQ(ReadAll(RunPath("PASSES.TMP")), before);
    EXPECT_EQ(ReliefIoState, kReliefIoBlock);
}

// ---- Fuzz --------------------------------------------------------------------------

TEST_F(PathSamplingTest, FuzzOverMutatedReliefAndPathFiles) {
    int cases = 300;
    // The environment can lengthen or shorten the run. Text that is not a number gives 0 from atoi
    // and is raised to one case.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    TReliefGridSpec g;
    g.columns = 41;
    g.rows = 31;
    g.dx = 1;
    PutInt16Relief("SEED.QRL", kSampleSurfaces[2], g);
    const std::string seedInt = ReadAll(RunPath("SEED.QRL"));
    PutFloatRelief("SEED.QRL", kSampleSurfaces[2], g);
    const std::string seedFloat = ReadAll(RunPath("SEED.QRL"));
    ClearRectangleByLetter('H', ' ', "SEEDP.TMP", 1, 1, 39, 29, 3, 0);
    const std::string seedPath = ReadAll(RunPath("SEEDP.TMP"));
    // The fixed seed makes every run mutate in the same order, so the case number printed on
    // failure is enough to reproduce it.
    std::mt19937 rng(1139);
    const f32 specials[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, 99999.0f};
    for (int n = 0; n < cases; ++n) {
        const bool isFloat = n % 2 == 1;
        std::string rel = isFloat ? seedFloat : seedInt, path = seedPath;
        // The kind alternates and every third case damages the path instead of the relief, so path
        // damage meets both kinds: n = 0 with int16, n = 3 with float.
        std::string& target = (n % 3 == 0) ? path : rel;
        switch (rng() % 4) {
            case 0:
                for (int k = 0; k < 8; ++k) target[rng() % target.size()] ^= char(1u << (rng() % 8));
                break;
            // The new length is always below the old one and may be 0, so empty files occur too.
            case 1: target.resize(rng() % target.size()); break;
            case 2: {
                const u16 big = u16(rng());
                if (&target == &rel) {
                    // Hits either the row count at byte 2 or the column count at byte 4, which
                    // then no longer fits the file size.
                    std::memcpy(&rel[2 + 2 * (rng() % 2)], &big, 2);
                } else {
                    const std::size_t recs = rng() % 50;
                    const char c = char(rng());
                    // Appends up to 49 whole records of 13 bytes, all filled with one byte, so the
                    // file still divides evenly into records while their contents are junk.
                    target.append(std::string(13 * recs, c));
                }
                break;
            }
            default: {
                const f32 v = specials[rng() % 7];
                // In a relief this picks one of eight floats at bytes 10 to 38; in a path, the
                // first float after the kind byte of one of the first 40 records.
                const std::size_t at = (&target == &rel) ? 10 + 4 * (rng() % 8) : 1 + 13 * (rng() % 40);
                if (at + 4 <= target.size()) std::memcpy(&target[at], &v, 4);
                break;
            }
        }
        WriteAll(RunPath("REL.QRL"), rel);
        WriteAll(RunPath("FLAT.TMP"), path);
        TReliefHeader h{};
        // The header comes from the mutated file, so its damage reaches the sampler through the
        // argument as well.
        ReadReliefFileHeader("REL.QRL", h);
        if (isFloat) h.kind = h.subKind = kReliefKindFloat;
        // Reset after the header read, because a state pending from that read or from the previous
        // case would keep the sampler from running.
        ReliefIoState = 0;
        f32 depth = 0;
        SamplePathFile("FLAT.TMP", "DRAPED.TMP", "REL.QRL", h, 0, 2.0f, depth, 0.05f);
        // Refusing a damaged input is a valid outcome. Only a run that reports success has to
        // deliver well-formed records with finite positions.
        if (ReliefIoState != 0) continue;
        for (const TVectorRecord& r : Get("DRAPED.TMP")) {
            ASSERT_TRUE(r.kind == 11 || r.kind == 12) << n;
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << n;
        }
    }
    ReliefIoState = 0;
}

}  // namespace
}  // namespace quor::test
