// The support-point body: paths projected onto a grid of a tilted plane get
// the plane's depth added to their own, the result header carries body
// code 31, a tool correction never reaches the grid or its work file, a
// grid spanning 0.005 mm projects nothing; .SPT files load only whole
// (a refused one and an Esc in the new-grid dialog keep the grid).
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

}  // namespace
}  // namespace quor
