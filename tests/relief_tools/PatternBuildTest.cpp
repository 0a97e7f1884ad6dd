// The pattern build into the working relief: the forms only inside the
// contours (outside them with the invert switch), the tool's contour file
// untouched by gradient forms, and a seeded pattern byte for byte the same
// on two builds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "foundation/view/View.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief_tools/PatternCopiesTestSupport.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/ReliefObjectTestSupport.h"

namespace quor {
namespace {

class PatternBuild : public test::FormToolTest {
protected:
    // The square 5..15 as the tool's contours.
    void Contours() { WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(5, 5, 10))); }
    static TPatternFillProps Solid(i16 form) {
        TPatternFillProps p = PatternDefaults();
        p.form = form;
        p.spacingX = p.spacingY = 3;
        p.mode = cmMax;
        return p;
    }
    // Raised cells inside and outside the square (a cell on its edge counts
    // for neither).
    void Count(i32& inside, i32& outside) {
        const std::vector<i16> h = test::ReliefHeights(Relief());
        inside = outside = 0;
        for (i32 row = 0; row < 40; ++row)
            for (i32 col = 0; col < 40; ++col) {
                const f32 x = f32(col) * 0.5f, y = f32(39 - row) * 0.5f;
                if (h[std::size_t(row * 40 + col)] <= 0) continue;
                const bool in = x > 5.2f && x < 14.8f && y > 5.2f && y < 14.8f;
                const bool out = x < 4.8f || x > 15.2f || y < 4.8f || y > 15.2f;
                inside += in;
                outside += out;
            }
    }
};

TEST_F(PatternBuild, FormsStayInsideTheContoursOrOutsideWithInvert) {
    Contours();
    GeneratePattern(Solid(46), "", 0.0, 0);
    EXPECT_EQ(CamError, 0);
    i32 inside = 0, outside = 0;
    Count(inside, outside);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 0)));
    TPatternFillProps p = Solid(46);
    p.invert = 1;
    GeneratePattern(p, "", 0.0, 0);
    Count(inside, outside);
    EXPECT_EQ(inside, 0);
    EXPECT_GT(outside, 20);
}

TEST_F(PatternBuild, SeededBuildsAreByteIdenticalAndLeaveTheContourFile) {
    Contours();
    const std::string contours = ReadAll(RunPath("VekAR1.TMP"));
    const std::string flat = Relief();
    TPatternFillProps p = Solid(47);
    p.seed = 7;
    p.stepX = p.stepY = 2;
    GeneratePattern(p, "", 0.0, 0);
    const std::string first = Relief();
    EXPECT_NE(first, flat);
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GeneratePattern(p, "", 0.0, 0);
    EXPECT_EQ(Relief(), first);
    // A gradient form hands its outlines over in memory.
    WriteAll(RunPath("Grad.TMP"), test::RecordBytes({test::Rec(11, 0, 0), test::Rec(10, 1, 1)}));
    GeneratePattern(Solid(55), RunPath("Grad.TMP"), 0.0, 0);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), contours);
}

// Fewer than four contour records build nothing.
TEST_F(PatternBuild, TooFewContourRecordsBuildNothing) {
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({test::Rec(11, 1, 1), test::Rec(10, 5, 5)}));
    const std::string before = Relief();
    GeneratePattern(Solid(46), "", 0.0, 0);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(Relief(), before);
}

// A square with a square hole: the forms cover the ring between them and
// nothing else, as an even-odd mask of shapely has it (cells within 0.6 mm
// of an edge are not judged).
TEST_F(PatternBuild, ClipFollowsTheEvenOddMaskOfTheContours) {
    std::vector<TVectorRecord> rings = test::Square(2, 2, 16);
    for (const TVectorRecord& r : test::Square(7, 7, 6)) rings.push_back(r);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(rings));
    TPatternFillProps p = Solid(44);
    p.spacingX = p.spacingY = 1;
    GeneratePattern(p, "", 0.0, 0);
    ASSERT_EQ(CamError, 0);
    const std::vector<i16> h = test::ReliefHeights(Relief());
    {
        std::ofstream raised(RunPath("raised.txt"));
        for (i32 row = 0; row < 40; ++row) {
            for (i32 col = 0; col < 40; ++col) raised << (h[std::size_t(row * 40 + col)] > 0 ? '1' : '0');
            raised << "\n";
        }
        std::ofstream c(RunPath("rings.txt"));
        for (const TVectorRecord r : rings) c << int(r.kind) << " " << r.x << " " << r.y << "\n";
    }
    EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/pattern_clip.py",
                                      "'" + RunPath("raised.txt") + "' 0 0 0.5 40 40 0.6 '" + RunPath("rings.txt") +
                                          "'"));
}

// Form 9 is the outline shrunk onto the grid point: the profile swept on
// the spot leaves a bump at every point (a size of 0 placed nothing).
TEST_F(PatternBuild, ShrunkOutlineFormLeavesABumpAtEveryPoint) {
    Contours();
    WriteStandardProfile(RunPath("arc.TM1"), 0, kProfileArcTop, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 40);
    TPatternFillProps p = Solid(9);
    p.spacingX = p.spacingY = 5;
    GeneratePattern(p, RunPath("arc.TM1"), 0.0, 0);
    EXPECT_EQ(CamError, 0);
    i32 inside = 0, outside = 0;
    Count(inside, outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// Line forms 1 (rows) and 3 (rows and columns) inside a square:
// every cell well inside it holds the brute-force sweep of the profile
// along the layout's lines (tests/relief/oracles/profile_sweep.py: the
// largest profile(distance) + base per cell), every cell outside it 0.
TEST_F(PatternBuild, LineFormHeightsEqualTheSweepModel) {
    const std::vector<TVectorRecord> square = test::Square(3, 3, 14);
    const std::vector<TVectorRecord> profile = {test::Rec(11, 0, 0.5f), test::Rec(10, 1, 0.45f),
                                                test::Rec(10, 2, 0.3f), test::Rec(10, 3, 0.1f)};
    WriteAll(RunPath("P.TM1"), test::RecordBytes(profile));
    const std::string flat = Relief();
    WriteAll(RunPath("flat.raw"), std::string(1600 * 2, '\0'));
    for (i16 form : {i16(1), i16(3)}) {
        SCOPED_TRACE(form);
        WriteAll(RunPath("RELAR0.TMR"), flat);
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(square));
        TPatternFillProps p = Solid(form);
        p.spacingX = 5;
        p.spacingY = 4;
        p.baseHeight = 0.1f;
        GeneratePattern(p, RunPath("P.TM1"), 0.0, 0);
        ASSERT_EQ(CamError, 0);
        TExtent2D e{};
        e.min = TQ2RRecord{1, 3, 3};
        e.max = TQ2RRecord{5, 17, 17};
        std::vector<TVectorRecord> lines;
        ASSERT_TRUE(PatternLineRecords(p, 0.0, e, 0.5f, lines));
        WriteAll(RunPath("lines.raw"), test::RecordBytes(lines));
        const std::string args = "'" + RunPath("P.TM1") + "' '" + RunPath("lines.raw") +
                                 "' 40 40 0 0 0.5 0.5 0.01 0.1 1 or '" + RunPath("flat.raw") + "' '" +
                                 RunPath("want.raw") + "' '" + RunPath("certain.raw") + "'";
        ASSERT_TRUE(test::RunReliefOracle("profile_sweep.py", args));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string certain = ReadAll(RunPath("certain.raw"));
        const std::vector<i16> got = test::ReliefHeights(Relief());
        ASSERT_EQ(want.size(), got.size());
        i32 compared = 0;
        for (i32 row = 0; row < 40; ++row)
            for (i32 col = 0; col < 40; ++col) {
                const std::size_t k = std::size_t(row * 40 + col);
                const f32 x = f32(col) * 0.5f, y = f32(39 - row) * 0.5f;
                if (x < 2.4f || x > 17.6f || y < 2.4f || y > 17.6f) {
                    EXPECT_EQ(got[k], 0) << row << " " << col;
                } else if (x > 3.6f && x < 16.4f && y > 3.6f && y < 16.4f && certain[k] != 0) {
                    ++compared;
                    EXPECT_NEAR(got[k], want[k], 1) << row << " " << col;
                }
            }
        EXPECT_GT(compared, 60);
    }
}

// A turned grid of turned copies of an own relief file against the raster
// model of the insert (oracles/raster_insert.py) at the grid's points:
// inside the square the relief holds the model's heights, 0 where the model
// set none (cells within 0.3 mm of the square's edge are not judged).
TEST_F(PatternBuild, OwnFileGridHeightsEqualTheRasterModel) {
    WriteAll(RunPath("block.TMR"), test::SlopedBlockBytes());
    Contours();
    TPatternFillProps p = Solid(i16(kPatternOwnFile));
    p.spacingX = 5;
    p.spacingY = 4.5f;
    p.offsetX = 1.5f;
    p.turnCopies = 1;
    p.scaleX = p.scaleY = p.scaleZ = 0.8f;
    p.baseHeight = 0.05f;
    const f64 rotation = 20.0 * kPi / 180.0;
    GeneratePattern(p, RunPath("block.TMR"), rotation, 0);
    ASSERT_EQ(CamError, 0);
    TExtent2D E{};
    E.min = TQ2RRecord{1, 5.0f, 5.0f};
    E.max = TQ2RRecord{5, 15.0f, 15.0f};
    std::vector<TVectorRecord> points;
    ASSERT_TRUE(PatternFileGridPoints(p, rotation, E, points));
    std::vector<test::CopyPlace> places;
    for (const TVectorRecord& q : points) places.push_back({f64(q.x), f64(q.y), rotation});
    const std::vector<i16> model =
        test::RasterModelOfCopies(RunPath("RELAR2.TMR"), places, 0.05, 0.8, RunPath("model.raw"));
    i32 set = 0;
    const i32 compared = test::ExpectModelHeights(
        model, test::ReliefHeights(Relief()),
        [](f32 x, f32 y) { return x > 5.3f && x < 14.7f && y > 5.3f && y < 14.7f; }, set);
    EXPECT_GT(set, 100);
    EXPECT_GT(compared - set, 20);
}

// The zoomed view plays no part: copies of an own relief file over the
// whole square, plain and inverted, build the same under a view of one
// corner and under a view of everything.
TEST_F(PatternBuild, ZoomingTheViewChangesNoBuild) {
    test::ReliefSpec block;
    block.rows = block.columns = 5;
    block.dx = block.dy = 0.5f;
    block.zmax = 80;
    WriteAll(RunPath("block.TMR"), test::ReliefFileBytes(block, std::vector<i16>(25, 80)));
    const std::string flat = Relief();
    const TExtent2D saved = ViewBox;
    for (u8 invert : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(invert));
        TPatternFillProps p = Solid(i16(kPatternOwnFile));
        p.spacingX = p.spacingY = 4;
        p.invert = invert;
        std::string built[2];
        for (int k = 0; k < 2; ++k) {
            ViewBox.min = TQ2RRecord{1, 0.0f, 0.0f};
            ViewBox.max = k == 0 ? TQ2RRecord{5, 4.0f, 4.0f} : TQ2RRecord{5, 200.0f, 200.0f};
            Contours();
            WriteAll(RunPath("RELAR0.TMR"), flat);
            GeneratePattern(p, RunPath("block.TMR"), 0.0, 0);
            ASSERT_EQ(CamError, 0);
            built[k] = Relief();
        }
        EXPECT_EQ(built[0], built[1]);
        i32 inside = 0, outside = 0;
        Count(inside, outside);
        // Copies far from the corner view are there.
        EXPECT_GT(invert ? outside : inside, 20);
    }
    ViewBox = saved;
}

}  // namespace
}  // namespace quor
