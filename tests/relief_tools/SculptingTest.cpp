// Sculpting along contours against independent models on 64 x 64 grids:
// the path points against shapely's interpolate (the 10 mm / step 3 case
// with its last point 0.002 short, a polyline, a contour shorter than half
// a step, a repeated first point), the point bump and the cushion against
// numpy transcriptions cell for cell, the cushion's crest at 0.5 d for X
// position 0.5, height mode 1 at z = 0 (1 %, not nothing), the smoothing
// cushion against the edge run with the cubic kernel, heights saturating
// short of the unset value, and stored lines that are damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/LevelEdgeRun.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/Sculpting.h"
#include "relief_tools/SculptingMenu.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Points 0.25 apart give a side of 63 x 0.25 = 15.75 mm; the paths sculpted below keep their
// coordinates between 3 and 13.7. A smaller side would cut the forms off at the border and shrink
// the cell counts the tests ask for.
constexpr i32 kSgtSide = 64;
// With a step of 0.01 a stored height is the millimetre value times 100, so a form 0.8 high peaks
// near 80.
constexpr f32 kSgtDx = 0.25f, kSgtDz = 0.01f;

test::ReliefSpec SgtSpec() {
    test::ReliefSpec s;
    s.rows = s.columns = kSgtSide;
    s.dx = s.dy = kSgtDx;
    s.dz = kSgtDz;
    return s;
}

// The grid as one quoted argument of the model script: rows, columns, the two point distances, the
// height step, then two zeros. Nine significant digits carry an f32 through text without loss,
// which the exact cell comparisons rely on.
std::string SgtGridText() {
    char b[120];
    std::snprintf(b, sizeof b, "%d %d %.9g %.9g %.9g 0 0", kSgtSide, kSgtSide, kSgtDx, kSgtDx, kSgtDz);
    return b;
}

// Fixture that starts each test from a flat relief in the run directory and passes data to the
// Python model through text and raw files there. A sculpting test runs SculptLayer, rebuilds the
// path points and the profile with the same parameters, lets the model stamp them and compares the
// cells.
class Sculpting : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        // Must come after the base SetUp, whose run directory it writes into. The smoothing test
        // overwrites this file with a bumpy relief.
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(SgtSpec(), std::vector<i16>(kSgtSide * kSgtSide, 0)));
    }
    void TearDown() override {
        // Some tests end with CamError at 1 on purpose, and the variable outlives the fixture, so
        // it is cleared here for the next test.
        CamError = 0;
        test::HeadlessTest::TearDown();
    }
    bool Oracle(const std::string& args) {
        return test::RunReliefOracle("../../relief_tools/oracles/sculpt.py", args);
    }
    // Writes a header line with length, step and end height, then one sample a line. The curve
    // comes from SculptProfile itself, so the model comparisons check how a profile is stamped and
    // not the shape of the profile.
    void WriteProfile(const std::string& name, const TProfileCurve& c) {
        std::ofstream f(RunPath(name));
        char b[64];
        std::snprintf(b, sizeof b, "%.9g %.9g %.9g\n", c.length, c.step, c.endHeight);
        f << b;
        for (f32 v : c.samples) {
            std::snprintf(b, sizeof b, "%.9g\n", v);
            f << b;
        }
    }
    // The path points of the model for the records.
    std::vector<TSculptPathPoint> ModelPath(const std::vector<TVectorRecord>& records, f32 step) {
        // The records go out as bytes, so the model starts from exactly the same coordinates; only
        // the step travels as text.
        WriteAll(RunPath("path.bin"), test::RecordBytes(records));
        char s[32];
        std::snprintf(s, sizeof s, "%.9g", step);
        // An ASSERT needs a void function and this one returns a vector, so a failed script is
        // only recorded here. The caller's size check then stops the test if no points could be
        // read.
        EXPECT_TRUE(Oracle("path '" + RunPath("path.bin") + "' " + s + " '" + RunPath("path.txt") + "'"));
        std::vector<TSculptPathPoint> out;
        std::istringstream in(ReadAll(RunPath("path.txt")));
        TSculptPathPoint p;
        while (in >> p.x >> p.y >> p.z >> p.direction) out.push_back(p);
        return out;
    }
    // A void helper so that ASSERT_EQ can be used, but a failure leaves only this helper and not
    // the calling test. The row set up here has to be handed on to SculptLayer together with the
    // layer.
    static void OpenGrid(TReliefRaster& layer, i32& row) {
        OpenLayer(layer, row);
        ASSERT_EQ(layer.Rows(), kSgtSide);
    }
};

// A polyline of records (a move, then line-tos) with z.
std::vector<TVectorRecord> SgtLine(std::initializer_list<std::array<f32, 3>> points) {
    std::vector<TVectorRecord> r;
    // The first point gets code 11 (move) and the later ones 10 (line-to), so each call yields
    // exactly one contour.
    for (const auto& p : points) r.push_back(test::Rec(r.empty() ? 11 : 10, p[0], p[1], p[2]));
    return r;
}

TEST_F(Sculpting, PathPointsFollowShapelyAlongTheContours) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        f32 step;
        std::size_t count;  // 0: not checked
    };
    std::vector<TVectorRecord> two = SgtLine({{{1, 1, 0}}, {{1, 9, 2}}, {{7, 9, 4}}});
    const std::vector<TVectorRecord> more = SgtLine({{{12, 2, 1}}, {{14, 3, 1}}});
    // The appended list starts with its own move, so the result is two contours and no line joins
    // (7, 9) to (12, 2).
    two.insert(two.end(), more.begin(), more.end());
    // The fixed counts follow from length over step: 10 / 3 gives 3 intervals and 4 points, 8 / 2
    // gives 4 and 5. The 0.4 mm line at step 2 still gets one interval, so both its ends, and the
    // repeated point adds no length, leaving 5 / 1 and 6 points.
    const Case cases[] = {
        {"ten mm at step 3", SgtLine({{{0, 0, 0}}, {{10, 0, 0}}}), 3.0f, 4},
        {"polyline with z", SgtLine({{{2, 2, 0.5f}}, {{8, 3, 1.5f}}, {{8, 11, -1}}, {{3, 13, 0}}}), 0.7f, 0},
        {"shorter than half a step", SgtLine({{{5, 5, 0}}, {{5.4f, 5, 0}}}), 2.0f, 2},
        {"first point repeated", SgtLine({{{4, 4, 0}}, {{4, 4, 0}}, {{9, 4, 0}}}), 1.0f, 6},
        {"two contours", two, 0.9f, 0},
        {"going left", SgtLine({{{9, 3, 0}}, {{1, 3, 0}}}), 2.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TSculptPathPoint> got;
        CamError = 0;
        ResamplePathPoints(c.records.data(), i32(c.records.size()), c.step, got);
        const std::vector<TSculptPathPoint> want = ModelPath(c.records, c.step);
        // Has to stop the test on a mismatch, as the loop below indexes both lists with the same
        // k.
        ASSERT_EQ(got.size(), want.size());
        if (c.count != 0) {
            EXPECT_EQ(got.size(), c.count);
        }
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, want[k].x, 2e-4) << k;
            EXPECT_NEAR(got[k].y, want[k].y, 2e-4) << k;
            EXPECT_NEAR(got[k].z, want[k].z, 2e-4) << k;
            EXPECT_NEAR(got[k].direction, want[k].direction, 1e-5) << k;
            EXPECT_TRUE(std::isfinite(got[k].x) && std::isfinite(got[k].y)) << k;
        }
    }
    // The edge case by number: the last point 0.002 short of the end, +x
    // gives 2 pi.
    std::vector<TSculptPathPoint> p;
    const std::vector<TVectorRecord> ten = SgtLine({{{0, 0, 0}}, {{10, 0, 0}}});
    ResamplePathPoints(ten.data(), 2, 3.0f, p);
    ASSERT_EQ(p.size(), 4u);
    // The spacing is scaled by 10 / 10.002: the second point lies at 3.3327 instead of 3.3333 and
    // the last at 9.998. The tolerance of 1e-4 is fine enough to tell these from an even split of
    // the full length.
    EXPECT_NEAR(p[1].x, 10.0 / 3 * 10 / 10.002, 1e-4);
    EXPECT_NEAR(p[3].x, 10.0 * 10 / 10.002, 1e-4);
    EXPECT_FLOAT_EQ(p[0].direction, f32(2 * 3.14159265358979323846));
    // Fewer than two records: CamError 1 and nothing.
    CamError = 0;
    // p still holds the four points of the call before, so the check for empty also shows that a
    // refused call clears its output.
    ResamplePathPoints(ten.data(), 1, 3.0f, p);
    EXPECT_EQ(CamError, 1);
    EXPECT_TRUE(p.empty());
}

// Each case stamps an elliptic bump at every path point and must match the model in every cell
// without tolerance. The cases vary the gradient, the two extents, the flat share and a base
// height above, at and below zero.
TEST_F(Sculpting, PointBumpEqualsTheMaxOfProfilesAtEllipticRadius) {
    const std::vector<TVectorRecord> path =
        SgtLine({{{3.1f, 4.2f, 0}}, {{12.6f, 7.9f, 0}}, {{8.3f, 13.7f, 0}}});
    const struct {
        i32 gradient;
        f32 ex, ey, flat, base;
    } cases[] = {
        {1, 2.5f, 1.5f, 0.0f, 0.0f}, {2, 1.2f, 2.3f, 0.3f, 0.2f}, {5, 3.0f, 3.0f, 0.5f, 0.0f},
        {4, 0.6f, 1.1f, 0.0f, -0.1f}, {0, 2.0f, 1.0f, 0.2f, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gradient);
        TSculptParams p;
        p.procedure = spPointBump;
        p.gradient = c.gradient;
        p.extentX = c.ex;
        p.extentY = c.ey;
        p.flatShare = c.flat;
        p.baseHeight = c.base;
        p.height = 0.8f;
        p.angle = 40;  // ignored by the point bump
        TReliefRaster layer;
        i32 row = 0;
        OpenGrid(layer, row);
        // The step 0.6 must be the same in the ResamplePathPoints call below, otherwise the model
        // would stamp other points than the layer got.
        SculptLayer(p, path.data(), i32(path.size()), 0.6f, layer, row);
        ASSERT_EQ(CamError, 0);
        const std::vector<i16> got = test::LayerValues(layer);
        FreeLayer(layer);
        // The model stamps the same path points with the same profile.
        std::vector<TSculptPathPoint> points;
        ResamplePathPoints(path.data(), i32(path.size()), 0.6f, points);
        std::ostringstream stamps;
        // The default of six digits would round the coordinates, and a cell near a rounding limit
        // could then differ by one height step.
        stamps.precision(9);
        for (const TSculptPathPoint& q : points)
            stamps << q.x << " " << q.y << " " << c.ex << " " << c.ey << " " << c.base << "\n";
        WriteAll(RunPath("stamps.txt"), stamps.str());
        TProfileCurve profile;
        // The bump takes its profile with 128 added to the gradient and the Y extent as third
        // argument, while the cushion test passes the plain gradient and 1.0. The two calls are
        // not interchangeable.
        SculptProfile(profile, c.gradient + 128, c.ey, c.flat, 0.8f);
        WriteProfile("profile.txt", profile);
        ASSERT_TRUE(Oracle("bump '" + SgtGridText() + "' '" + RunPath("stamps.txt") + "' '" + RunPath("profile.txt") +
                           "' '" + RunPath("model.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("model.raw")));
        ASSERT_EQ(got.size(), want.size());
        i32 set = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k], want[k]) << "row " << k / kSgtSide << " column " << k % kSgtSide;
            set += got[k] != kReliefUnset;
        }
        // Guards against an empty success: two layers with nothing set would also be equal.
        EXPECT_GT(set, 50);
    }
}

// First the stamped layer is compared with the model cell for cell over turned, shifted and
// flattened cushions; then CushionHeightAt is sampled directly to find where the crest lies.
TEST_F(Sculpting, CushionEqualsTheModelAndItsCrestFollowsThePosition) {
    const std::vector<TVectorRecord> path = SgtLine({{{4.0f, 5.0f, 0}}, {{11.0f, 9.5f, 0}}});
    const struct {
        i32 gradient;
        f32 angle, flat, px, py, base;
        i32 rotate;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0}, {2, 25, 0.3f, 0.5f, -0.4f, 0.1f, 1}, {5, -60, 0.6f, -0.7f, 0.2f, 0, 0},
        {0, 10, 0, 0.3f, 0.3f, 0.05f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gradient);
        TSculptParams p;
        p.procedure = spCushion;
        p.gradient = c.gradient;
        // The extents 3 and 1.8 are repeated as numbers in the stamp and in the text line for the
        // model, so the three places have to change together.
        p.extentX = 3.0f;
        p.extentY = 1.8f;
        p.flatShare = c.flat;
        p.angle = c.angle;
        p.rotateWithPath = c.rotate;
        p.positionX = c.px;
        p.positionY = c.py;
        p.baseHeight = c.base;
        p.height = 1.3f;
        TReliefRaster layer;
        i32 row = 0;
        OpenGrid(layer, row);
        SculptLayer(p, path.data(), i32(path.size()), 1.5f, layer, row);
        ASSERT_EQ(CamError, 0);
        const std::vector<i16> got = test::LayerValues(layer);
        FreeLayer(layer);
        std::vector<TSculptPathPoint> points;
        ResamplePathPoints(path.data(), i32(path.size()), 1.5f, points);
        TProfileCurve profile;
        SculptProfile(profile, c.gradient, 1.0f, c.flat, 1.3f);
        std::ostringstream stamps;
        stamps.precision(9);
        for (const TSculptPathPoint& q : points) {
            TSculptStamp s;
            s.x = q.x;
            s.y = q.y;
            s.ex = 3.0;
            s.ey = 1.8;
            // The parameter is in degrees and the stamp in radians: 25 becomes 0.436, and the path
            // direction is added only when rotateWithPath is set. The case with -60 leaves it out
            // and stays at -1.047.
            s.angle = c.angle * 3.14159265358979323846 / 180.0 + (c.rotate ? q.direction : 0.0f);
            std::vector<TVectorRecord> outline;
            EllipseOutline(s, outline);
            // One line per stamp: centre, extents, angle, base height, position, then the number
            // of outline points. The count goes before the coordinates because the length of the
            // outline is not fixed.
            stamps << q.x << " " << q.y << " 3 1.8 " << s.angle << " " << c.base << " " << c.px << " " << c.py << " "
                   << outline.size();
            for (const TVectorRecord& r : outline) stamps << " " << r.x << " " << r.y;
            stamps << "\n";
        }
        WriteAll(RunPath("stamps.txt"), stamps.str());
        WriteProfile("profile.txt", profile);
        ASSERT_TRUE(Oracle("cushion '" + SgtGridText() + "' '" + RunPath("stamps.txt") + "' '" +
                           RunPath("profile.txt") + "' '" + RunPath("model.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("model.raw")));
        ASSERT_EQ(got.size(), want.size());
        i32 set = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k], want[k]) << "row " << k / kSgtSide << " column " << k % kSgtSide;
            set += got[k] != kReliefUnset;
        }
        EXPECT_GT(set, 100);
    }
    // The crest along the x axis lies at u = p d (0.5 d for X position 0.5).
    TProfileCurve profile;
    SculptProfile(profile, 1, 1.0f, 0.0f, 1.0f);
    TSculptStamp s;
    s.ex = 4;
    s.ey = 2;
    s.profile = &profile;
    for (const f64 position : {0.5, -0.3, 0.0}) {
        s.positionX = position;
        f64 best = -1, at = 0;
        // Samples u from -4 to 4 in steps of 0.01, the full X extent on both sides of the centre.
        // Position 0.5 must put the crest at u = 2, and the tolerance of 0.03 allows three
        // samples.
        for (i32 k = -400; k <= 400; ++k) {
            const f64 u = 4 * k / 400.0;
            const f64 h = CushionHeightAt(s, u, 0);
            // The small margin keeps the first of several equal heights, so rounding noise on a
            // level stretch cannot move the crest found.
            if (h > best + 1e-12) {
                best = h;
                at = u;
            }
        }
        EXPECT_NEAR(at, position * 4, 0.03) << position;
        EXPECT_NEAR(best, 1.0, 0.01) << position;
    }
}

// The factor acts on the extents and the height alike: 100 becomes 1 and 50 becomes 0.5. The model
// is therefore given a form of that size with no height mode at all.
TEST_F(Sculpting, HeightModeOneAtZeroShrinksTheFormToOnePercent) {
    // z = 0 everywhere: z' = 0.01, a 100 mm form becomes 1 mm.
    const std::vector<TVectorRecord> path = SgtLine({{{8, 8, 0}}, {{8.5f, 8, 0}}});
    TSculptParams p;
    p.procedure = spPointBump;
    p.heightMode = shExtent;
    p.extentX = p.extentY = 100;
    p.height = 50;
    TReliefRaster layer;
    i32 row = 0;
    OpenGrid(layer, row);
    SculptLayer(p, path.data(), 2, 0.25f, layer, row);
    ASSERT_EQ(CamError, 0);
    const std::vector<i16> got = test::LayerValues(layer);
    FreeLayer(layer);
    std::vector<TSculptPathPoint> points;
    ResamplePathPoints(path.data(), 2, 0.25f, points);
    std::ostringstream stamps;
    stamps.precision(9);
    for (const TSculptPathPoint& q : points) stamps << q.x << " " << q.y << " 1 1 0\n";
    WriteAll(RunPath("stamps.txt"), stamps.str());
    TProfileCurve profile;
    SculptProfile(profile, 129, 1.0f, 0.0f, 0.5f);
    WriteProfile("profile.txt", profile);
    ASSERT_TRUE(Oracle("bump '" + SgtGridText() + "' '" + RunPath("stamps.txt") + "' '" + RunPath("profile.txt") +
                       "' '" + RunPath("model.raw") + "'"));
    const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("model.raw")));
    EXPECT_EQ(got, want);
    i32 set = 0, highest = kReliefUnset;
    for (i16 v : got) {
        set += v != kReliefUnset;
        highest = std::max<i32>(highest, v);
    }
    EXPECT_GT(set, 8);
    // A radius of 1 mm moved along 0.5 mm covers about 4.14 square mm, some 66 cells of 0.0625.
    // Without the factor the form would reach over the whole grid of 4096 cells.
    EXPECT_LT(set, 80);
    // The reduced height of 0.5 mm is 50 steps of 0.01.
    EXPECT_NEAR(highest, 50, 2);
}

TEST_F(Sculpting, SmoothingCushionIsTheEdgeRunOfTheStampedCushion) {
    // A bumpy working relief.
    std::vector<i16> heights;
    // A slope with a repeating jump on top: one column further changes the height by +183 or -117
    // steps, so the smoothing has real differences to even out. The largest value is 744, far
    // inside the range of i16.
    for (i32 r = 0; r < kSgtSide; ++r)
        for (i32 c = 0; c < kSgtSide; ++c) heights.push_back(i16(5 * r + 3 * c + 60 * ((r * 7 + c * 13) % 5)));
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(SgtSpec(), heights));
    const std::vector<TVectorRecord> path = SgtLine({{{3, 3, 0}}, {{12, 12, 0}}});
    TSculptParams p;
    p.procedure = spSmoothCushion;
    p.extentX = 2;
    p.extentY = 1.5f;
    p.height = 0.5f;
    p.smoothRadius = 1.2f;
    p.gradient = 2;
    TReliefRaster smoothed;
    i32 row = 0;
    OpenGrid(smoothed, row);
    SculptLayer(p, path.data(), 2, 1.0f, smoothed, row);
    ASSERT_EQ(CamError, 0);
    // The same stamps as a plain cushion, then the edge run (cubic, R, 1).
    p.procedure = spCushion;
    TReliefRaster cushion;
    OpenGrid(cushion, row);
    SculptLayer(p, path.data(), 2, 1.0f, cushion, row);
    TReliefRaster relief;
    ReadReliefRecordFlipped("RELAR0.TMR", relief);
    // Works on the cushion layer in place. The radius has to equal smoothRadius above, since the
    // cells are compared exactly.
    EdgeRunLayer(cushion, relief, gtCubic, 1.2f, 1.0f);
    EXPECT_EQ(test::LayerValues(smoothed), test::LayerValues(cushion));
    i32 set = 0;
    for (i16 v : test::LayerValues(smoothed)) set += v != kReliefUnset;
    EXPECT_GT(set, 100);
    // A radius below 0.01 stops the run: CamError 1.
    p.procedure = spSmoothCushion;
    p.smoothRadius = 0.005f;
    TReliefRaster none;
    OpenGrid(none, row);
    SculptLayer(p, path.data(), 2, 1.0f, none, row);
    EXPECT_EQ(CamError, 1);
}

// A base of 500 mm is 50000 steps and -500 is -50000, both outside i16, and the 50 steps of form
// height cannot bring them back. Clamping must end at 32767 and -32766; the lower limit keeps a
// set cell distinct from kReliefUnset.
TEST_F(Sculpting, HeightsSaturateShortOfTheUnsetValue) {
    const std::vector<TVectorRecord> path = SgtLine({{{8, 8, 0}}, {{9, 8, 0}}});
    for (const f32 base : {500.0f, -500.0f}) {
        TSculptParams p;
        p.procedure = spCushion;
        p.extentX = p.extentY = 2;
        p.height = 0.5f;
        p.baseHeight = base;
        TReliefRaster layer;
        i32 row = 0;
        OpenGrid(layer, row);
        SculptLayer(p, path.data(), 2, 0.5f, layer, row);
        i32 set = 0;
        for (i16 v : test::LayerValues(layer)) {
            // Cells outside the cushion stay unset and say nothing about the clamping.
            if (v == kReliefUnset) continue;
            ++set;
            EXPECT_EQ(v, base > 0 ? 32767 : -32766);
        }
        EXPECT_GT(set, 20) << base;
    }
}

// Each line takes the whole way: written to the property store, read back as tool values, turned
// into parameters and used for a run. The bounds on extent, position and flat share are checked
// even where the exact result is left open.
TEST_F(Sculpting, DamagedStoredLinesReadAsSafeValues) {
    // (Letters are no number: the reader takes the next run of digits, so
    // the line with "nan" is checked for safe values only.)
    const struct {
        const char* line;
        TSculptProcedure procedure;
        // Expected X extent: 5 when the line gives no readable value, 100 for the stored 5000 and
        // 0.01 for the stored -4. An unterminated quote swallows the numbers after it, so that
        // line gives 5 as well.
        f32 extentX;
        bool exact;
    } cases[] = {
        {"SCULPT", 0, 5, true},
        {"SCULPT 2", 2, 5, true},
        {"SCULPT 1 \"unterminated 1 0 4", 1, 5, true},
        {"SCULPT 0 \"\" nan 0 nan 3 1 0 0 1 1 0 0 0 1", 0, 5, false},
        {"SCULPT 9 \"\" 1 7 5000 3 1 0.95 0 1 1 5 -5 0 1 99 99", 0, 100, true},
        {"SCULPT x y z", 0, 5, true},
        {"SCULPT 3 \"a\" 1 0 -4 3 1 0 0 1 1 0 0 0 1", 3, 0.01f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TPropertyLines lines;
        lines[0] = c.line;
        ASSERT_TRUE(WritePropertyBlock(5, lines));
        TReliefToolValues v;
        ReadSCULPTObject(5, v);
        const TSculptParams p = SculptParamsOf(v);
        if (c.exact) {
            EXPECT_EQ(p.procedure, c.procedure);
            EXPECT_FLOAT_EQ(p.extentX, c.extentX);
        }
        EXPECT_GE(p.extentX, 0.01f);
        EXPECT_LE(p.extentX, 100.0f);
        for (f32 x : v.numbers) EXPECT_TRUE(std::isfinite(x));
        EXPECT_GE(p.positionX, -0.9f);
        EXPECT_LE(p.positionX, 0.9f);
        EXPECT_LE(p.flatShare, 0.9f);
        // A run on them does no harm.
        const std::vector<TVectorRecord> path = SgtLine({{{4, 4, 0}}, {{6, 5, 0}}});
        TReliefRaster layer;
        i32 row = 0;
        OpenGrid(layer, row);
        // The step is negative as well. The cells are not compared; the run only has to come back,
        // and CamError is cleared afterwards for the next line.
        SculptLayer(p, path.data(), 2, -1.0f, layer, row);
        FreeLayer(layer);
        CamError = 0;
    }
}

TEST_F(Sculpting, CaptionsAndTheGradientCycle) {
    // The cycle runs 0, 1, 2, 4, 5 and back to 0. Gradient 3 is passed over but still leads on to
    // 4 if it is given, and numbers outside the range start again at 0.
    const i32 next[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 5}, {5, 0}, {9, 0}, {-1, 0}};
    for (const auto& n : next) EXPECT_EQ(NextSculptGradient(n[0]), n[1]) << n[0];
    EXPECT_EQ(SculptGradientIcon(4), "RelLParab");
    EXPECT_EQ(SculptGradientCaption(3), SculptHeightModeCaption(7));  // both "Error"
    EXPECT_NE(SculptProcedureCaption(2), SculptProcedureCaption(3));
    std::string name = "nowhere.QRL";
    test::BoxRecorder boxes;
    EXPECT_FALSE(CheckSculptReliefFile(spReliefFile, name));
    // A relief file that cannot be found is refused and its name emptied. The next check passes
    // that empty name on purpose: the point bump accepts it.
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(CheckSculptReliefFile(spPointBump, name));
}

TEST_F(Sculpting, MenuEntriesGreyWhatTheProcedureDoesNotReadAndOfferNoPreview) {
    // States of the 14 parameter entries, combine mode and apply (the tool
    // has no preview): P plain (the value acts), G greyed, N the tool's
    // normal caption.
    constexpr i16 N = kEntrySecond, P = kEntryPlain, G = kEntryGreyed, A = kEntryApply;
    struct Case {
        TSculptProcedure procedure;
        // Indices 0 to 13 are the parameters, 14 the combine mode and 15 apply. Index 1 acts only
        // for spReliefFile and index 2 only for spSmoothCushion, while the gradient at index 10 is
        // greyed for spReliefFile alone.
        std::array<i16, 16> want;
    } cases[] = {
        {spPointBump, {N, G, G, N, N, N, N, P, G, G, P, G, G, N, N, A}},
        {spReliefFile, {N, P, G, N, N, N, N, G, P, P, G, G, G, N, N, A}},
        {spCushion, {N, G, G, N, N, N, N, P, P, P, P, P, P, N, N, A}},
        {spSmoothCushion, {N, G, P, N, N, N, N, P, P, P, P, P, P, N, N, A}},
    };
    for (const Case& c : cases) {
        TSculptParams p;
        p.procedure = c.procedure;
        TReliefToolValues v;
        // The menu functions read tool values and not TSculptParams, so the procedure has to be
        // converted first.
        SculptValuesOf(p, v);
        const std::vector<i16> got = ReliefToolMenuStates(SculptingDescriptor(), v);
        EXPECT_EQ(got, std::vector<i16>(c.want.begin(), c.want.end())) << c.procedure;
        // The entries: no preview; the gradient's icon follows the gradient.
        const std::vector<TReliefToolMenuEntry> shown = ReliefToolMenuEntries(SculptingDescriptor(), v, 1);
        // Stops the test before the fixed indices 10 and 15 are used on a shorter list. Sixteen
        // entries also means that no preview entry was added.
        ASSERT_EQ(shown.size(), 16u);
        EXPECT_EQ(shown[10].icon, "RelLLin");
        EXPECT_EQ(shown[15].icon, "_SCULPING");
    }
}

}  // namespace
}  // namespace quor
