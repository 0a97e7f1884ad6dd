// The pattern build into the working relief: the forms only inside the
// contours (outside them with the invert switch), the tool's contour file
// untouched by gradient forms, and a seeded pattern byte for byte the same
// on two builds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief/HeightProfiles.h"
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

}  // namespace
}  // namespace quor
