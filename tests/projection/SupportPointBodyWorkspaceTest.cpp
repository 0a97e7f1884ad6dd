// The support-point body: paths projected onto a grid of a tilted plane get
// the plane's depth added to their own, the result header carries body
// code 31, a tool correction never reaches the grid or its work file, a
// grid spanning 0.005 mm projects nothing, a result of a header alone is
// projected again; .SPT files load only whole (a refused one and an Esc in
// the new-grid window keep the grid); the new-grid window and the node
// editor typed by script, the editor's moves as a table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SupportGrid.h"
#include "projection/SupportPointBodyWorkspace.h"
#include "support/Headless.h"
#include "support/MenuScript.h"

namespace quor {
namespace {

f64 SpbtPlane(f64 x, f64 y) { return 0.3 * x - 0.2 * y + 10; }

class SupportPointBodyTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
        LayoutLimits.min.x = 0;
        LayoutLimits.min.y = 0;
        LayoutLimits.max.x = 40;
        LayoutLimits.max.y = 30;
    }
    void TearDown() override {
        FreeSupportGrid(SupportBodyGrid());
        HeadlessTest::TearDown();
    }
    // A 5 x 4 grid (10 mm steps) of the plane as the module's grid and
    // work file.
    void PlaneGrid(char mode) {
        TSupportSurface& s = SupportBodyGrid();
        InitSupportGrid(s);
        s.grid.nx = 5;
        s.grid.ny = 4;
        s.grid.heightMode = mode;
        UpdateGridGeometry(s.grid);
        ASSERT_TRUE(AllocSupportGrid(s));
        for (std::vector<f32>* a : {&s.rowTx, &s.rowTz, &s.colTy, &s.colTz}) a->assign(s.heights.size(), 0.0f);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                s.heights[std::size_t(SupportCell(s.grid, c + 1, r + 1))] = f32(SpbtPlane(c * 10, r * 10));
        CompleteGridBorder(s);
        WriteSupportGridFile(s);
    }
    TProjectionSettings Settings(char source) {
        TProjectionSettings s{};
        SetProjectionFieldF32(s, kProjStepXAt, 0.5f);
        SetProjectionFieldF32(s, kProjStepYAt, 0.5f);
        SetProjectionFieldF32(s, kProjCornerRadiusAt, 2);
        s.source = TProjectionSource(source);
        return s;
    }
    void WritePath() {
        const std::vector<TVectorRecord> recs{
            {155, 7, 0, 0}, {156, 1, 0.25f, 0}, {11, 5, 5, 0}, {10, 35, 25, 0}, {10, 35, 5, 0}};
        std::string bytes;
        for (const TVectorRecord& r : recs) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        WriteAll(RunPath("IN.TMP"), bytes);
    }
};

TEST_F(SupportPointBodyTest, PlaneDepthIsAddedToThePathDepth) {
    for (char mode : {'N', 'K'}) {
        SCOPED_TRACE(mode);
        PlaneGrid(mode);
        WritePath();
        std::remove(RunPath("OUT.TMP").c_str());
        TProjectionSettings s = Settings('W');
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoSupportSurface(RunPath("IN.TMP"), RunPath("OUT.TMP"), 0.25f, s, run));
        const auto out = test::GetRecords(RunPath("OUT.TMP"));
        ASSERT_GT(out.size(), 10u);
        const f32 code = out[0].x;
        EXPECT_EQ(int(out[0].kind), 155);
        EXPECT_EQ(code, 31);
        const f64 lo = SpbtPlane(0, 30), hi = SpbtPlane(40, 0);
        int points = 0;
        for (const TVectorRecord& r : out) {
            if (r.kind != 12) continue;
            const f32 x = r.x, y = r.y, v = r.value;
            const f64 body = mode == 'N' ? SpbtPlane(x, y) - lo : hi - SpbtPlane(x, y);
            EXPECT_NEAR(v, 0.25 + body, 1e-3) << x << " " << y;
            ++points;
        }
        EXPECT_GT(points, 40);
    }
}

TEST_F(SupportPointBodyTest, ToolCorrectionLeavesGridAndWorkFile) {
    PlaneGrid('N');
    // A bump on the plane: slopes that differ from place to place.
    TSupportSurface& g = SupportBodyGrid();
    g.heights[std::size_t(SupportCell(g.grid, 3, 2))] += 6;
    WriteSupportGridFile(g);
    const std::string before = ReadAll(RunPath(kSupportGridWorkFile));
    const std::vector<f32> heights = SupportBodyGrid().heights;
    TProjectionSettings s = Settings('H');
    TBodyCore corrected, plain;
    ASSERT_TRUE(PrepareSupportBody(s, true, corrected));
    ASSERT_TRUE(PrepareSupportBody(s, false, plain));
    // The slope lift moves the surface by its slope: the depths differ.
    f64 most = 0;
    for (f64 x = 5; x <= 35; x += 2.5) most = std::max(most, std::fabs(corrected.depth(x, 10) - plain.depth(x, 10)));
    EXPECT_GT(most, 1e-3);
    EXPECT_EQ(SupportBodyGrid().heights, heights);
    ReloadSupportGrid();
    EXPECT_EQ(SupportBodyGrid().heights, heights);
    EXPECT_EQ(ReadAll(RunPath(kSupportGridWorkFile)), before);
}

TEST_F(SupportPointBodyTest, NearlyFlatGridProjectsNothing) {
    PlaneGrid('N');
    TSupportSurface& g = SupportBodyGrid();
    for (f32& h : g.heights) h = 1;
    g.heights[std::size_t(SupportCell(g.grid, 2, 2))] = 1.005f;
    WritePath();
    TProjectionSettings s = Settings('W');
    TBodyCore core;
    EXPECT_FALSE(PrepareSupportBody(s, false, core));
    TBodyRunState run;
    EXPECT_TRUE(ProjectOntoSupportSurface(RunPath("IN.TMP"), RunPath("OUT.TMP"), 0.25f, s, run));
    EXPECT_FALSE(Exists(RunPath("OUT.TMP")));
}

TEST_F(SupportPointBodyTest, SptFilesLoadWholeOrNotAtAll) {
    PlaneGrid('K');
    ASSERT_TRUE(SaveSptFileTo(RunPath("PLANE.SPT")));
    const std::string image = ReadAll(RunPath("PLANE.SPT"));
    const std::vector<f32> heights = SupportBodyGrid().heights;
    // A cut file: the message, then the grid as it was.
    WriteAll(RunPath("CUT.SPT"), image.substr(0, image.size() - 3));
    Script("wait 200\nkey Enter\nwait 100\n");
    EXPECT_FALSE(LoadSptFileFrom(RunPath("CUT.SPT")));
    test::Drain(Backend());
    EXPECT_EQ(SupportBodyGrid().heights, heights);
    // Esc in the new-grid dialog keeps the grid and its work file.
    const std::string work = ReadAll(RunPath(kSupportGridWorkFile));
    Script("wait 200\nkey Esc\nwait 100\n");
    EXPECT_FALSE(NewGridDialog());
    test::Drain(Backend());
    EXPECT_EQ(SupportBodyGrid().heights, heights);
    EXPECT_EQ(ReadAll(RunPath(kSupportGridWorkFile)), work);
    // A whole file for the same work area loads without a question.
    FreeSupportGrid(SupportBodyGrid());
    SupportBodyGrid().grid.count = 0;
    std::remove(RunPath(kSupportGridWorkFile).c_str());
    EXPECT_TRUE(LoadSptFileFrom(RunPath("PLANE.SPT")));
    EXPECT_EQ(SupportBodyGrid().heights, heights);
    EXPECT_EQ(ReadAll(RunPath(kSupportGridWorkFile)), image);
}

TEST_F(SupportPointBodyTest, NewGridWindowBuildsOnF1) {
    PlaneGrid('N');
    // 4 x 3 nodes mirrored in X, heights: F1 builds it over the work area.
    Script("wait 200\n" + test::TypedField("4") + test::TypedField("3") + "key X\nwait 20\nkey Tab\nwait 20\n" +
           "key K\nwait 20\nkey F1\nwait 100\n");
    ASSERT_TRUE(NewGridDialog());
    test::Drain(Backend());
    const TSupportGrid g = SupportBodyGrid().grid;
    const f32 stepX = g.stepX;
    EXPECT_EQ(g.nx, 4);
    EXPECT_EQ(g.ny, 3);
    EXPECT_EQ(g.mirror, 'X');
    EXPECT_EQ(g.heightMode, 'K');
    EXPECT_EQ(g.intervalsX, 6);
    EXPECT_NEAR(stepX, 40.0f / 6, 1e-4);
    for (f32 h : SupportBodyGrid().heights) EXPECT_EQ(h, 0);
    TSupportGrid disk{};
    std::vector<f32> heights;
    ASSERT_EQ(ReadSupportGridImage(RunPath(kSupportGridWorkFile), disk, heights), 0);
    EXPECT_EQ(disk.nx, 4);
    EXPECT_EQ(disk.mirror, 'X');
}

// The editor's moves: (key, column, row, column offset, row offset) before
// and after, on a grid of 10 x 7 nodes (8 x 5 of them visible).
TEST(SupportEditorMoves, ScrollAndWrapAsTheWindowShows) {
    constexpr i32 kNext = 2, kUp = 4, kPgDn = 6, kPgUp = 7;
    const struct {
        i32 key, c, r, co, ro;
        i32 c2, r2, co2, ro2;
        bool scrolled;
    } cases[] = {
        {kNext, 0, 0, 0, 0, 1, 0, 0, 0, false},  // one column right
        {kNext, 7, 0, 0, 0, 8, 0, 1, 0, true},   // the 8th visible column scrolls
        {kNext, 9, 0, 2, 0, 0, 1, 0, 0, true},   // the row's end: next row, offset 0
        {kNext, 9, 4, 2, 0, 0, 5, 0, 1, true},   // ... the rows scroll at the bottom
        {kNext, 9, 6, 2, 2, 9, 6, 2, 2, false},  // the last node stays
        {kUp, 0, 1, 0, 0, 9, 0, 2, 0, true},     // previous row's last column
        {kUp, 2, 0, 2, 0, 1, 0, 1, 0, true},     // scrolling left
        {kUp, 0, 0, 0, 0, 0, 0, 0, 0, false},    // the first node stays
        {kPgDn, 3, 4, 0, 0, 3, 5, 0, 1, true},   // a row down, scrolling
        {kPgDn, 3, 6, 0, 2, 3, 6, 0, 2, false},  // no row below
        {kPgUp, 3, 2, 0, 2, 3, 1, 0, 1, true},   // a row up, scrolling
    };
    for (const auto& k : cases) {
        i32 c = k.c, r = k.r, co = k.co, ro = k.ro;
        const bool scrolled = SupportEditorStep(10, 7, k.key, c, r, co, ro);
        EXPECT_EQ(scrolled, k.scrolled) << k.key << " from " << k.c << "," << k.r;
        EXPECT_EQ(c, k.c2) << k.key << " from " << k.c << "," << k.r;
        EXPECT_EQ(r, k.r2) << k.key << " from " << k.c << "," << k.r;
        EXPECT_EQ(co, k.co2) << k.key << " from " << k.c << "," << k.r;
        EXPECT_EQ(ro, k.ro2) << k.key << " from " << k.c << "," << k.r;
    }
}

TEST_F(SupportPointBodyTest, NodeEditorWritesEachHeightAndCompletesTheBorder) {
    // 10 x 3 nodes: row 1 typed 0, 1, 2, ... 9 (the columns scroll).
    TSupportSurface& s = SupportBodyGrid();
    InitSupportGrid(s);
    s.grid.nx = 10;
    s.grid.ny = 3;
    UpdateGridGeometry(s.grid);
    ASSERT_TRUE(AllocSupportGrid(s));
    for (std::vector<f32>* a : {&s.rowTx, &s.rowTz, &s.colTy, &s.colTz}) a->assign(s.heights.size(), 0.0f);
    for (f32& h : s.heights) h = 5;
    WriteSupportGridFile(s);
    std::string keys = "wait 200\n";
    for (int c = 0; c < 10; ++c) keys += test::TypedField(std::to_string(c));
    // Now on row 2, column 1: 7.5 there; cursor up back to it, PgDn to
    // row 3 (2+2 typed as a sum), PgUp; cursor up through the row's start
    // to the last node of row 1: 1000 is refused, 9.25 taken on Esc.
    keys += test::TypedField("7.5");
    keys += "key Up\nwait 20\nkey PgDn\nwait 20\nkey Ctrl+Y\nwait 20\ntext 2+2\nwait 20\nkey PgUp\nwait 20\n";
    keys += "key Up\nwait 20\nkey Ctrl+Y\nwait 20\ntext 1000\nwait 20\nkey Enter\nwait 20\n";
    keys += "key Ctrl+Y\nwait 20\ntext 9.25\nwait 20\nkey Esc\nwait 100\n";
    Script(keys);
    EditGridHeights();
    test::Drain(Backend());
    const TSupportGrid& g = s.grid;
    auto node = [&](int c, int r) { return s.heights[std::size_t(SupportCell(g, c + 1, r + 1))]; };
    for (int c = 0; c < 9; ++c) EXPECT_EQ(node(c, 0), f32(c)) << c;
    // 1000 was refused and edited again.
    EXPECT_EQ(node(9, 0), 9.25f);
    EXPECT_EQ(node(0, 1), 7.5f);
    EXPECT_EQ(node(0, 2), 4.0f);
    EXPECT_EQ(node(1, 1), 5.0f);
    const f32 highest = g.highest;
    EXPECT_EQ(highest, 9.25f);
    // Border cells: 2 x the inner neighbour - the next one inwards.
    auto cell = [&](int i, int j) { return s.heights[std::size_t(SupportCell(g, i, j))]; };
    EXPECT_EQ(cell(0, 1), 2 * node(0, 0) - node(1, 0));
    EXPECT_EQ(cell(3, 0), 2 * node(2, 0) - node(2, 1));
    EXPECT_EQ(cell(0, 0), (cell(1, 0) + cell(0, 1)) / 2);
    // The work file holds what the editor holds.
    TSupportGrid disk{};
    std::vector<f32> heights;
    ASSERT_EQ(ReadSupportGridImage(RunPath(kSupportGridWorkFile), disk, heights), 0);
    EXPECT_EQ(heights, s.heights);
}

TEST_F(SupportPointBodyTest, ResultOfAHeaderOnlyIsProjectedAgain) {
    // The body takes a result file whenever it exists: a file of a path
    // header alone comes back with the body code in its header.
    PlaneGrid('N');
    const std::vector<TVectorRecord> header{{155, 7, 0, 0}, {156, 1, 0.25f, 0}};
    const std::string p0 = RunPath("PLayer0.TMP");
    test::PutRecords(p0, header);
    TProjectionSettings s = Settings('W');
    Script("wait 200\nanswer yes\nwait 100\n");
    ProjectSupportSources(s, 1);
    test::Drain(Backend());
    const auto got = test::GetRecords(p0);
    ASSERT_FALSE(got.empty());
    const f32 code = got[0].x;
    EXPECT_EQ(int(got[0].kind), 155);
    EXPECT_EQ(code, 31);
}

}  // namespace
}  // namespace quor
