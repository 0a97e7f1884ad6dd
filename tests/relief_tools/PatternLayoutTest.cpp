// The pattern tool's grid layouts against a Python transcription of the row
// and column loops (oracles/pattern_layout.py): library-form points, own
// relief-file copies and line forms, regular, growing, seeded and turned;
// the generator's draws after a seed; the least step of a seeded grid; the
// stored values' ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/RandomGenerator.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief_tools/PatternTool.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Packed record fields by value.
f32 PltX(const TVectorRecord& r) { return r.x; }
f32 PltY(const TVectorRecord& r) { return r.y; }
int PltKind(const TVectorRecord& r) { return r.kind; }

struct PltCase {
    const char* mode;
    i32 form;
    f32 xd, yd, xo, yo, fx, fy;
    i16 seed;
    f64 rotation;
};

class PatternLayout : public test::RunDirTest {
protected:
    void TearDown() override {
        ReleaseRandomSeed();
        test::RunDirTest::TearDown();
    }
    static TExtent2D Extent(f32 x0, f32 y0, f32 x1, f32 y1) {
        TExtent2D e{};
        e.min = TQ2RRecord{1, x0, y0};
        e.max = TQ2RRecord{5, x1, y1};
        return e;
    }
    static TPatternFillProps Props(const PltCase& c) {
        TPatternFillProps p = PatternDefaults();
        p.form = i16(c.form);
        p.spacingX = c.xd;
        p.spacingY = c.yd;
        p.offsetX = c.xo;
        p.offsetY = c.yo;
        p.stepX = c.fx;
        p.stepY = c.fy;
        p.seed = c.seed;
        return p;
    }
    std::vector<TVectorRecord> Oracle(const PltCase& c, const TExtent2D& e) {
        const std::string out = RunPath("layout.txt");
        char args[512];
        std::snprintf(args, sizeof args, "%s %d %g %g %g %g %g %g %d %.17g %g %g %g %g '%s'", c.mode, c.form,
                      f64(c.xd), f64(c.yd), f64(c.xo), f64(c.yo), f64(c.fx), f64(c.fy), int(c.seed), c.rotation,
                      f64(e.min.x), f64(e.min.y), f64(e.max.x), f64(e.max.y), out.c_str());
        EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/pattern_layout.py", args));
        std::vector<TVectorRecord> recs;
        std::ifstream in(out);
        int kind = 0;
        f64 x = 0, y = 0;
        while (in >> kind >> x >> y) recs.push_back(MakeRecord(u8(kind), f32(x), f32(y)));
        return recs;
    }
    std::vector<TVectorRecord> Built(const PltCase& c, const TExtent2D& e) {
        const TPatternFillProps p = Props(c);
        std::vector<TVectorRecord> recs;
        const std::string mode = c.mode;
        bool ok = false;
        if (mode == "forms") ok = PatternFormPoints(p, c.rotation, e, recs);
        else if (mode == "file") ok = PatternFileGridPoints(p, c.rotation, e, recs);
        else ok = PatternLineRecords(p, c.rotation, e, 0.0f, recs);
        EXPECT_TRUE(ok);
        return recs;
    }
};

TEST_F(PatternLayout, LayoutsEqualTheModel) {
    const PltCase cases[] = {
        {"forms", 12, 10, 10, 0, 0, 1, 1, 0, 0.0},
        {"forms", 34, 10, 8, 0, 0, 1, 1, 0, 0.0},   // half a row and column shifted
        {"forms", 37, 7, 9, 2, -3, 1, 1, 0, 0.0},
        {"forms", 12, 5, 6, 0, 0, 2, 1.5f, 0, 0.0},  // steps grow
        {"forms", 12, 10, 10, 0, 0, 2, 2, 7, 0.0},   // seeded spread
        {"forms", 50, 10, 10, 3, 4, 1, 1, 0, 0.5},   // turned: extent grown by X + Y distance
        {"file", -1, 10, 10, 15, 0, 1, 1, 0, 0.0},   // offset 15 -> 0
        {"file", -1, 10, 10, -4, 0, 1, 1, 0, 0.0},   // first column at minx + 1
        {"file", -1, 8, 10, 0, 22, 2, 1, 0, 0.0},    // copies' steps double
        {"file", -1, 10, 10, 0, 0, 1, 1, 0, -0.7},
        {"lines", 1, 10, 5, 0, 0, 1, 1, 0, 0.0},
        {"lines", 3, 6, 5, 1, 2, 1.5f, 1.2f, 0, 0.0},
        {"lines", 7, 10, 10, 0, 0, 1, 1, 0, 0.0},
        {"lines", 8, 10, 10, 0, 0, 1, 1, 7, 0.0},
        {"lines", 2, 4, 10, 0, 0, 3, 1, 0, 0.3},
        {"lines", 3, 10, 10, 0, 0, 4, 4, 7, 0.0},
    };
    const TExtent2D e = Extent(-5, 2, 47, 38);
    for (const PltCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " form " + std::to_string(c.form) + " seed " + std::to_string(c.seed));
        const std::vector<TVectorRecord> want = Oracle(c, e);
        const std::vector<TVectorRecord> got = Built(c, e);
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(PltKind(got[k]), PltKind(want[k])) << k;
            EXPECT_NEAR(PltX(got[k]), PltX(want[k]), 2e-3) << k;
            EXPECT_NEAR(PltY(got[k]), PltY(want[k]), 2e-3) << k;
        }
    }
}

TEST_F(PatternLayout, OwnFileOffsetsAndSeededStepsFollowTheRules) {
    const TExtent2D e = Extent(0, 0, 40, 30);
    std::vector<TVectorRecord> pts;
    TPatternFillProps p = PatternDefaults();
    p.form = -1;
    p.offsetX = 15;
    ASSERT_TRUE(PatternFileGridPoints(p, 0.0, e, pts));
    EXPECT_FLOAT_EQ(PltX(pts.front()), 5.0f);
    p.offsetX = -4;
    ASSERT_TRUE(PatternFileGridPoints(p, 0.0, e, pts));
    EXPECT_FLOAT_EQ(PltX(pts.front()), 1.0f);
    // Seed 7 with factor 2: every column step lies within 0.5..1.5 of the
    // distance, and the same seed gives the same points.
    p.form = 12;
    p.offsetX = 0;
    p.stepX = 2;
    p.seed = 7;
    ASSERT_TRUE(PatternFormPoints(p, 0.0, e, pts));
    std::vector<TVectorRecord> again;
    ASSERT_TRUE(PatternFormPoints(p, 0.0, e, again));
    ASSERT_EQ(pts.size(), again.size());
    for (std::size_t k = 1; k < pts.size(); ++k) {
        EXPECT_EQ(PltX(pts[k]), PltX(again[k]));
        if (PltX(pts[k]) > PltX(pts[k - 1])) {
            EXPECT_GE(PltX(pts[k]) - PltX(pts[k - 1]), 5.0f - 1e-4f);
            EXPECT_LE(PltX(pts[k]) - PltX(pts[k - 1]), 15.0f + 1e-4f);
        }
    }
    // Seed 0 gives the regular grid whatever the clock.
    p.seed = 0;
    p.stepX = 1;
    FixRandomSeed(12345);
    ASSERT_TRUE(PatternFormPoints(p, 0.0, e, pts));
    FixRandomSeed(999);
    ASSERT_TRUE(PatternFormPoints(p, 0.0, e, again));
    ASSERT_EQ(pts.size(), again.size());
    for (std::size_t k = 0; k < pts.size(); ++k) EXPECT_EQ(PltX(pts[k]), PltX(again[k]));
}

// A growing own-file grid ends: its rows and columns end one distance past
// the extent (an end growing with the step was never reached).
TEST_F(PatternLayout, GrowingOwnFileGridEnds) {
    TPatternFillProps p = PatternDefaults();
    p.form = -1;
    p.stepX = p.stepY = 2;
    std::vector<TVectorRecord> pts;
    ASSERT_TRUE(PatternFileGridPoints(p, 0.0, Extent(0, 0, 100, 100), pts));
    // Columns at 5, 15, 35 and 75; rows at 95, 85, 65 and 25.
    EXPECT_EQ(pts.size(), 16u);
}

// A seeded step factor above 3 could make a step zero or negative and walk
// the rows backwards: every step stays at 0.1 mm or more and the layout ends.
TEST_F(PatternLayout, SeededStepsNeverFallBelowTheLeastStep) {
    const TExtent2D e = Extent(0, 0, 60, 60);
    TPatternFillProps p = PatternDefaults();
    p.form = 20;
    p.stepX = p.stepY = 10;
    for (i16 seed : {1, 7, 42, 100}) {
        p.seed = seed;
        std::vector<TVectorRecord> pts;
        ASSERT_TRUE(PatternFormPoints(p, 0.0, e, pts));
        ASSERT_LT(pts.size(), 60u * 600u);
        for (std::size_t k = 1; k < pts.size(); ++k) {
            if (PltX(pts[k]) != PltX(pts.front())) {
                EXPECT_GE(PltX(pts[k]) - PltX(pts[k - 1]), kPatternMinStep - 1e-5f);
            }
        }
        p.form = 6;
        ASSERT_TRUE(PatternLineRecords(p, 0.0, e, 0.0f, pts));
        p.form = 20;
    }
}

TEST_F(PatternLayout, DrawsAfterASeedEqualTheModel) {
    const PltCase c{"draws", 0, 1, 1, 0, 0, 1, 1, 7, 0.0};
    const std::vector<TVectorRecord> want = Oracle(c, Extent(0, 0, 1, 1));
    ASSERT_EQ(want.size(), 5u);
    SetRandomSeed(7);
    for (const TVectorRecord& w : want) EXPECT_NEAR(NextRandomUnit(), f64(PltX(w)), 1e-6);
}

TEST_F(PatternLayout, DamagedValuesFallBackToSafeOnes) {
    TPatternFillProps p = PatternDefaults();
    p.form = 67;
    p.spacingX = std::nanf("");
    p.spacingY = -3;
    p.stepX = 0;
    p.seed = 101;
    p.scaleZ = INFINITY;
    SanitizePatternValues(p);
    EXPECT_EQ(p.form, 0);
    EXPECT_EQ(p.spacingX, 10.0f);
    EXPECT_EQ(p.spacingY, kPatternMinStep);
    EXPECT_EQ(p.stepX, 1.0f);
    EXPECT_EQ(p.seed, 0);
    EXPECT_EQ(p.scaleZ, 1.0f);
    p.form = -1;
    SanitizePatternValues(p);
    EXPECT_EQ(p.form, -1);
}

}  // namespace
}  // namespace quor
