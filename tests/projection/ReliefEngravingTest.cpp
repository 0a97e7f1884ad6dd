// Paths laid onto a relief and unrolled over it, without a window. Reliefs
// written by numpy (a hemisphere, a 30 degree ramp, a sine ridge and the
// ramp with a hole of unset cells) are sampled by both kernels, the whole
// raster and the row cache, and every written depth is held against
// numpy's bilinear model through the depth rule of both Z sign modes. The
// unrolling tables are held against the arc length of the relief profile.
// The edge cases: the correction record of a "STL #ZKORR" relief, a first
// point without a move, flat stretches, points just beside the grid, unset
// cells, the moves of the source over the relief and the point reduction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ReliefBodyCommands.h"
#include "projection/ReliefPathProjection.h"
#include "projection/ReliefSampler.h"
#include "projection/Unrolling.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class ReliefEngraving : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
};

// A relief file of rows x columns values given bottom row first.
void WriteRelief(const std::string& path, i32 rows, i32 columns, f32 dx, f32 dz, f32 x0, f32 y0, f32 z0,
                 const std::vector<i16>& bottomFirst, const std::string& name = "T") {
    test::ReliefSpec spec;
    spec.rows = rows;
    spec.columns = columns;
    spec.zmin = 32767;
    spec.zmax = -32767;
    for (i16 v : bottomFirst)
        if (v > kReliefUnset) {
            spec.zmin = std::min(spec.zmin, v);
            spec.zmax = std::max(spec.zmax, v);
        }
    spec.dx = spec.dy = dx;
    spec.dz = dz;
    spec.x0 = x0;
    spec.y0 = y0;
    spec.z0 = z0;
    spec.name = name;
    std::vector<i16> topFirst;
    for (i32 r = rows - 1; r >= 0; --r)
        topFirst.insert(topFirst.end(), bottomFirst.begin() + r * columns, bottomFirst.begin() + (r + 1) * columns);
    const std::string bytes = test::ReliefFileBytes(spec, topFirst);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

TReliefHeader HeaderOf(const std::string& path) {
    TReliefHeader h{};
    ReadReliefHeaderFile(path, h);
    return h;
}

// The source of the oracle runs: a diagonal that leaves the relief, a
// polygon round the middle, a short segment and one along x.
// The whole raster passes the source's own points over; the relief body
// adds their depth, so its source has none.
std::vector<TVectorRecord> OracleSource(bool withPoint) {
    std::vector<TVectorRecord> s = {Rec(150, 0, 0),       Rec(11, -25, -18), Rec(10, 22, 16), Rec(11, -8, -6),
                                    Rec(10, 7, -6),       Rec(10, 9, 5),     Rec(10, -6, 9),  Rec(10, -8, -6),
                                    Rec(11, 1, 1),        Rec(10, 1.2f, 1.1f)};
    if (withPoint) s.push_back(Rec(12, 3, 3, 9));
    for (const TVectorRecord& r : {Rec(11, -18, 0.3f), Rec(10, 18, 0.3f)}) s.push_back(r);
    return s;
}

TEST_F(ReliefEngraving, EveryWrittenDepthIsTheBilinearDepthOfTheRelief) {
    const std::vector<std::string> kinds = {"hemisphere", "ramp", "sine", "hole"};
    std::vector<std::string> make;
    for (const std::string& k : kinds) make.push_back("relief:" + k + ":" + k + ".TMR");
    ASSERT_EQ(test::AskRecordOracle(RunDir(), make, "relief_engraving.py").size(), make.size());
    PutRecords(RunPath("SRC.TMP"), OracleSource(true));
    PutRecords(RunPath("BODY.TMP"), OracleSource(false));
    std::vector<std::string> checks;
    struct Run {
        std::string kind, out;
        int zSign;
        f32 offset;
    };
    std::vector<Run> runs;
    for (const std::string& k : kinds) {
        for (int zSign = 0; zSign <= 1; ++zSign) {
            // The whole raster, with an offset (drawn) and without (not drawn).
            const f32 offset = zSign ? -1.0f : 0.25f;
            const std::string a = k + std::to_string(zSign) + "A.TMP";
            TReliefPathRun run;
            ProjectPathsOntoRelief("SRC.TMP", a, k + ".TMR", 0.0f, offset, zSign != 0, run);
            ASSERT_FALSE(run.refused) << k;
            EXPECT_EQ(run.state, 0);
            EXPECT_EQ(run.unsetPoints > 0, k == "hole") << k;
            runs.push_back({k, a, zSign, std::max(offset, 0.0f)});
            // The row cache of the relief body, its steps those of the grid.
            const std::string b = k + std::to_string(zSign) + "B.TMP";
            TReliefBodyRun body;
            ProjectOntoRelief("BODY.TMP", b, k + ".TMR", HeaderOf(k + ".TMR"), zSign != 0, 0.5f, 0.5f, 0.0f, body);
            EXPECT_FALSE(body.failed || body.stop) << k;
            runs.push_back({k, b, zSign, 0.0f});
        }
    }
    for (const Run& r : runs)
        checks.push_back("depths:" + r.kind + ".TMR:" + r.out + ":" + std::to_string(r.zSign) + ":" +
                         std::to_string(r.offset));
    const auto answers = test::AskRecordOracle(RunDir(), checks, "relief_engraving.py");
    ASSERT_EQ(answers.size(), checks.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checks[i]);
        ASSERT_EQ(answers[i].size(), 1u);
        std::istringstream in(answers[i][0]);
        f64 worst = 0, hole = 0;
        int count = 0;
        in >> worst >> count >> hole;
        EXPECT_GT(count, 40);
        EXPECT_LE(worst, 1e-4 + 0.001 / 2);
        // Over the hole nothing deeper than a point beside the relief.
        if (runs[i].kind == "hole") {
            EXPECT_GE(hole, -runs[i].offset - 1e-6);
            EXPECT_LE(hole, -runs[i].offset + 1e-6);
        }
    }
    // The whole raster walks every segment in steps of at most one cell
    // where the depth changes: along the sine ridge every point is written.
    const std::vector<TVectorRecord> sine = GetRecords(RunPath("sine0A.TMP"));
    ASSERT_FALSE(sine.empty());
    f64 widest = 0;
    for (std::size_t i = 1; i < sine.size(); ++i)
        if (sine[i].kind == 12 && sine[i - 1].kind == 12 && sine[i].y == 0.3f && sine[i - 1].y == 0.3f)
            widest = std::max(widest, f64(sine[i].x) - sine[i - 1].x);
    EXPECT_GT(widest, 0.0);
    EXPECT_LE(widest, 0.5 + 1e-5);
    // Only moves and points: the header and the source's own point are gone.
    for (const TVectorRecord& r : sine) EXPECT_TRUE(r.kind == 11 || r.kind == 12);
}

TEST_F(ReliefEngraving, FlatStretchesShortSegmentsAndPointsBesideTheGrid) {
    // 5 x 5 cells of 1 mm, flat at 100 except a bump in the middle column.
    std::vector<i16> v(25, 100);
    v[2 * 5 + 2] = 600;
    WriteRelief(RunPath("R.TMR"), 5, 5, 1.0f, 0.01f, 0, 0, 0, v);
    struct Case {
        const char* what;
        std::vector<TVectorRecord> source;
        f32 offset;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"flat stretch: a move, the start, the end", {Rec(11, 0, 0.5f), Rec(10, 3.5f, 0.5f)}, 0.0f,
         {Rec(11, 0, 0.5f), Rec(12, 0, 0.5f, 5), Rec(12, 3.5f, 0.5f, 5)}},
        {"a segment shorter than the step: its end only", {Rec(11, 1, 1), Rec(10, 1.4f, 1)}, 0.0f,
         {Rec(11, 1, 1), Rec(12, 1, 1, 5), Rec(12, 1.4f, 1, 5)}},
        // Just left of the grid: outside (depth 0 less the offset), not the
        // edge slope carried on.
        {"beside the grid", {Rec(11, -0.5f, 1), Rec(10, -0.4f, 1)}, 1.0f,
         {Rec(11, -0.5f, 1), Rec(12, -0.5f, 1, -1), Rec(12, -0.4f, 1, -1)}},
        {"a negative offset counts as 0", {Rec(11, 3, 3), Rec(10, 5.5f, 3)}, -2.0f,
         {Rec(11, 3, 3), Rec(12, 3, 3, 5), Rec(12, 3 + 2.5f / 3, 3, 5), Rec(12, 3 + 5.0f / 3, 3, 0),
          Rec(12, 5.5f, 3, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRecords(RunPath("S.TMP"), c.source);
        TReliefPathRun run;
        ProjectPathsOntoRelief("S.TMP", "O.TMP", "R.TMR", 0.0f, c.offset, false, run);
        const std::vector<TVectorRecord> got = GetRecords(RunPath("O.TMP"));
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.want[i].kind) << i;
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-5) << i;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-5) << i;
            EXPECT_NEAR(got[i].value, c.want[i].value, 1e-4) << i;
        }
    }
}

TEST_F(ReliefEngraving, UnsetCellsAndPointsBelowTheGridGiveNoDepth) {
    // A ramp 0..400 in x with the cells of column 2 unset.
    std::vector<i16> v(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v[std::size_t(r * 4 + c)] = c == 2 ? kReliefUnset : i16(100 * c);
    WriteRelief(RunPath("H.TMR"), 4, 4, 1.0f, 0.01f, 10, 10, -5, v);
    TReliefRaster raster;
    LoadReliefRecord("H.TMR", raster);
    ASSERT_GT(raster.Rows(), 0);
    TReliefDepthSampler s;
    StartReliefDepthSampler(s, raster, false);
    struct Case {
        f64 x, y, want;
    } cases[] = {
        {10.5, 10.5, 2.5},  // (zmax 300 - 50) * 0.01
        {10.0, 11.5, 3.0},
        {11.5, 11.5, 0.0},  // a cell of column 2: unset
        {12.5, 12.5, 0.0},
        {9.5, 10.5, 0.0},   // half a cell left of the grid: outside
        {10.5, 9.6, 0.0},   // below it
    };
    // dz is an f32: depths within 1e-6.
    for (const Case& c : cases) EXPECT_NEAR(ReliefDepthAt(s, c.x, c.y), c.want, 1e-6) << c.x << " " << c.y;
    EXPECT_EQ(s.unsetPoints, 2);
    // The row cache agrees and counts alike; the Z sign mode: -z0 - v dz.
    TReliefRowCache cache;
    ASSERT_TRUE(cache.Open("H.TMR", raster.header, true));
    EXPECT_NEAR(cache.DepthAt(10.5, 10.5), 5 - 0.5, 1e-6);
    EXPECT_NEAR(cache.DepthAt(12.5, 10.5), 0.0, 1e-9);
    EXPECT_NEAR(cache.DepthAt(9.9, 10.5), 0.0, 1e-9);
    EXPECT_EQ(cache.UnsetPoints(), 1);
}

TEST_F(ReliefEngraving, TheReliefBodyCopiesHeadersAndMarksCorrectedReliefs) {
    std::vector<i16> v(25, 200);
    WriteRelief(RunPath("Z.TMR"), 5, 5, 1.0f, 0.01f, 0, 0, -3, v, "STL #ZKORR2.5");
    WriteRelief(RunPath("P.TMR"), 5, 5, 1.0f, 0.01f, 0, 0, -3, v, "PLAIN");
    // A first point without a move, the header, a depth record and a flat
    // stretch along x: only its first and last subdivided point.
    PutRecords(RunPath("S.TMP"), {Rec(12, 1, 1, 0.5f), Rec(155, 7, 0), Rec(156, 0, 0.25f), Rec(11, 0, 1),
                                  Rec(10, 3.5f, 1), Rec(11, 1, 3), Rec(10, 2, 3)});
    struct Case {
        const char* relief;
        bool zSign;
        bool correction;
    } cases[] = {{"Z.TMR", true, true}, {"Z.TMR", false, false}, {"P.TMR", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.relief) + (c.zSign ? " sign" : ""));
        std::remove(RunPath("O.TMP").c_str());
        TReliefBodyRun run;
        ProjectOntoRelief("S.TMP", "O.TMP", c.relief, HeaderOf(c.relief), c.zSign, 1.0f, 1.0f, 1.0f, run);
        const std::vector<TVectorRecord> got = GetRecords(RunPath("O.TMP"));
        const f32 relief = c.zSign ? 3.0f - 2.0f : 0.0f;
        std::vector<TVectorRecord> want = {Rec(155, 33, 0), Rec(156, 0, 0.25f)};
        if (c.correction) want.push_back(Rec(158, 0, 0, 2.5f));
        for (const TVectorRecord& r : {Rec(11, 0, 1), Rec(12, 0, 1, relief + 0.25f), Rec(12, 3.5f, 1, relief + 0.25f),
                                       Rec(11, 1, 3), Rec(12, 1, 3, relief + 0.25f), Rec(12, 2, 3, relief + 0.25f)})
            want.push_back(r);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, want[i].kind) << i;
            EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
            EXPECT_NEAR(got[i].value, want[i].value, 1e-5) << i;
        }
        EXPECT_NEAR(run.maxDepth, relief + 0.25f, 1e-5);
    }
    // Appended: a second run adds to the result.
    TReliefBodyRun run;
    ProjectOntoRelief("S.TMP", "O.TMP", "P.TMR", HeaderOf("P.TMR"), false, 1.0f, 1.0f, 1.0f, run);
    EXPECT_EQ(GetRecords(RunPath("O.TMP")).size(), 16u);
    f32 value = 0;
    for (const char* bad : {"STL #ZKORR", "STL #ZKORRx1", "STL #ZKOR 2"}) EXPECT_FALSE(ReliefCorrectionValue(bad, value));
}

TEST_F(ReliefEngraving, TheSourceMovesByEachWayOfTheMenu) {
    TVectorShiftInput in;
    in.refX = 10;
    in.refY = 20;
    in.sourceCx = 15;
    in.sourceCy = 30;
    in.reliefCx = 50;
    in.reliefCy = 60;
    in.cursorX = 13;
    in.cursorY = 27;
    struct Case {
        i16 entry, typed;
        f64 a, b, dx, dy;
    } cases[] = {
        {1, 2, 40, 40, 30, 20},  // the lower-left corner to the typed point
        {1, 0, 0, 0, 3, 7},      // to the cursor
        {2, 2, 4, -2, 4, -2},    {2, 0, 0, 0, 3, 7},
        {3, 1, 5, 0, 5, 0},      // typed 5: along x only
        {3, 0, 0, 0, 3, 0},      // the cursor's x offset
        {4, 1, -1, 0, 0, -1},    {4, 0, 0, 0, 0, 7},
        {5, 0, 0, 0, 50, 60},    // by the relief's centre
        {6, 0, 0, 0, 35, 30},    // centre onto centre
    };
    for (const Case& c : cases) {
        in.typed = c.typed;
        in.a = c.a;
        in.b = c.b;
        f64 dx = 0, dy = 0;
        VectorShift(c.entry, in, dx, dy);
        EXPECT_DOUBLE_EQ(dx, c.dx) << c.entry << " " << c.typed;
        EXPECT_DOUBLE_EQ(dy, c.dy) << c.entry << " " << c.typed;
    }
}

// ---- Unrolling ----------------------------------------------------------------------------

TEST_F(ReliefEngraving, UnrolledDistancesAreArcLengthsOverTheRelief) {
    ASSERT_EQ(test::AskRecordOracle(RunDir(), {"relief:ramp:ramp.TMR", "relief:sine:sine.TMR"},
                                    "relief_engraving.py")
                  .size(),
              2u);
    std::vector<std::string> checks;
    f64 step = 0;
    for (const char* kind : {"ramp", "sine"}) {
        TReliefRaster relief;
        LoadReliefRecord(std::string(kind) + ".TMR", relief);
        ASSERT_GT(relief.Rows(), 0);
        const f64 x0 = -3.0, y0 = 2.0;
        // Along the line: points ahead of the start and behind it.
        TUnrollTable forward, backward;
        i32 unset = 0;
        BuildUnrollTables(relief, x0, y0, 0.0, 0.05, forward, backward, unset);
        step = forward.step;
        EXPECT_EQ(unset, 0);
        std::ofstream pairs(RunPath(std::string(kind) + "-line.txt"));
        for (f64 f = -14.0; f <= 12.0; f += 0.7) pairs << f << " " << UnrollRemap(forward, backward, x0, x0 + f) << "\n";
        pairs << 0.0 << " " << UnrollRemap(forward, backward, x0, x0) << "\n";
        pairs.close();
        checks.push_back(std::string("arcs:") + kind + ".TMR:" + kind + "-line.txt:-3:2");
        // Over the area about the centre (3, 1): x by the profile along x at
        // the point's y; y stays on reliefs that do not vary along y.
        TAreaUnroll a;
        a.relief = &relief;
        a.cx = 3;
        a.cy = 1;
        a.sx = relief.header.dx;
        a.sy = relief.header.dy;
        std::ofstream area(RunPath(std::string(kind) + "-area.txt"));
        for (f64 f = -15.0; f <= 12.0; f += 0.9) {
            f64 nx = 0, ny = 0;
            UnrollPointOverArea(a, 3 + f, 1, nx, ny);
            area << f << " " << nx << "\n";
            EXPECT_NEAR(ny, 1.0, 1e-9);
        }
        area.close();
        checks.push_back(std::string("arcs:") + kind + ".TMR:" + kind + "-area.txt:3:1");
        // A point exactly at the centre keeps its place (no division by 0).
        f64 nx = 0, ny = 0;
        UnrollPointOverArea(a, 3, 1, nx, ny);
        EXPECT_EQ(nx, 3.0);
        EXPECT_EQ(ny, 1.0);
        // Beyond the grid the edge continues flat: the table's steps there
        // are plain steps.
        TUnrollTable beyond;
        BuildUnrollTable(relief, 15.0, 0.0, 0.0, 0.5, 40.0, 0.0, beyond, unset);
        ASSERT_GE(beyond.n, 40);
        const std::size_t n = std::size_t(beyond.n);
        EXPECT_NEAR(beyond.arc[n] - beyond.arc[n - 20], 20 * 0.5, 1e-9);
    }
    const auto answers = test::AskRecordOracle(RunDir(), checks, "relief_engraving.py");
    ASSERT_EQ(answers.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        ASSERT_EQ(answers[i].size(), 1u) << checks[i];
        EXPECT_LE(std::stod(answers[i][0]), step) << checks[i];
    }
}

TEST_F(ReliefEngraving, UnrollingOnAFlatReliefKeepsCoordinatesAndDropsMiddlePoints) {
    WriteRelief(RunPath("F.TMR"), 11, 11, 1.0f, 0.01f, 0, 0, 0, std::vector<i16>(121, 300));
    TReliefRaster relief;
    LoadReliefRecord("F.TMR", relief);
    TUnrollTable forward, backward;
    i32 unset = 0;
    BuildUnrollTables(relief, 5, 5, 30.0, 0.2, forward, backward, unset);
    for (f64 r : forward.ratio) EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_NEAR(UnrollRemap(forward, backward, 5, 5), 5.0, 1e-12);
    // Beyond the end of the table: its last interval.
    EXPECT_NEAR(UnrollRemap(forward, backward, 5, 40), 40.0, 1e-9);
    // A line of collinear points, a duplicate and a corner: the middle
    // points go, the corner and both moves stay.
    const std::vector<TVectorRecord> in = {Rec(1, 0, 0),      Rec(11, 1, 1),  Rec(12, 2, 1), Rec(12, 2, 1),
                                           Rec(10, 3, 1, 4),  Rec(12, 4, 1),  Rec(12, 4, 3), Rec(27, 6, 6),
                                           Rec(12, 7, 6)};
    std::vector<TVectorRecord> out;
    UnrollRecordsAlongLine(in, forward, backward, 5, 0.3, out);
    // After a move the chain starts anew with the first point cut.
    const std::vector<TVectorRecord> want = {Rec(1, 0, 0),  Rec(11, 1, 1), Rec(12, 1.25f, 1),   Rec(12, 4, 1),
                                             Rec(12, 4, 3), Rec(27, 6, 6), Rec(12, 6.25f, 6), Rec(12, 7, 6)};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, want[i].kind) << i;
        EXPECT_NEAR(out[i].x, want[i].x, 1e-5) << i;
        EXPECT_NEAR(out[i].y, want[i].y, 1e-5) << i;
    }
    // The area variant: a step within one cell writes the end point only.
    TAreaUnroll a;
    a.relief = &relief;
    a.cx = 5;
    a.cy = 5;
    a.sx = 1;
    a.sy = 1;
    out.clear();
    UnrollRecordsOverArea(a, {Rec(27, 2, 2), Rec(12, 2.5f, 2.5f), Rec(12, 5, 2.5f)}, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_NEAR(out[1].x, 2.5, 1e-5);
    EXPECT_NEAR(out[4].x, 5.0, 1e-5);
}

}  // namespace
}  // namespace quor
