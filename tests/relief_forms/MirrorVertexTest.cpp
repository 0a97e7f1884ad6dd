// The mirror-vertex roof against the numpy/shapely model: a rectangle with
// a straight vertex curve through its middle, search mode 2 and the radius
// profile (every column, then every fourth with the rest interpolated), a
// factor course 1 -> 0 along the curve, a base height; modes 1 and 3 where
// they agree with mode 2; a radius of 0; the curve file a pick gives; the
// object's line and its curve behind the join mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/MirrorVertexForm.h"
#include "relief_forms/MirrorVertexFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

// Each check runs the form through Rasterised and compares the cells with the script's answer from
// Model. Both take their outline from Area and their profile from the caller, and the grid in
// spec_ ties their cells together.
class MirrorVertex : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        // Model passes spec_ to the script, so the relief file has to be written from the same
        // spec_. Otherwise equal indices would mean different places.
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
    }
    // The rectangle 3.2..28.7 x 8.2..19.7, the curve along y = 13.95.
    std::vector<TVectorRecord> Area() {
        // The outline is closed, its last record repeating the first. Model relies on this when it
        // drops the last one.
        return {Rec(11, 3.2f, 8.2f), Rec(10, 28.7f, 8.2f), Rec(10, 28.7f, 19.7f), Rec(10, 3.2f, 19.7f),
                Rec(10, 3.2f, 8.2f)};
    }
    std::vector<TVectorRecord> Curve(f32 fa, f32 fb) {
        // The move carries no factor of its own, so a point of kind 12 follows at the same place
        // to hold fa. Model spells out these coordinates again, and the two must change together.
        return {Rec(11, 3.2f, 13.95f), Rec(12, 3.2f, 13.95f, fa), Rec(12, 28.7f, 13.95f, fb)};
    }
    TProfileCurve Profile(f32 radius) {
        TMirrorVertex m;
        m.radius = radius;
        return MirrorVertexProfile(m);
    }
    std::vector<i16> Rasterised(u8 mode, u8 step, f64 base, f32 fa, f32 fb, const TProfileCurve& p) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        RasteriseMirrorVertex(Area(), Curve(fa, fb), p, mode, step, base, layer, row);
        return test::LayerValues(layer);
    }
    std::vector<i16> Model(u8 step, f64 base, f32 fa, f32 fb, const TProfileCurve& p) {
        // The script gets the profile as raw floats in a fixed order: length, step, end height,
        // then all samples.
        std::vector<f32> v = {p.length, p.step, p.endHeight};
        v.insert(v.end(), std::begin(p.samples), std::end(p.samples));
        WriteAll(RunPath("p.f32"), std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4));
        const std::string grid = std::to_string(spec_.rows) + " " + std::to_string(spec_.columns) + " " +
                                 ExactReal(spec_.dx) + " " + ExactReal(spec_.dy) + " " + ExactReal(spec_.dz) + " " +
                                 ExactReal(spec_.x0) + " " + ExactReal(spec_.y0);
        std::string pts;
        const std::vector<TVectorRecord> a = Area();
        // Leaves out the closing record: five records give four corners.
        for (std::size_t k = 0; k + 1 < a.size(); ++k) pts += ExactReal(a[k].x) + " " + ExactReal(a[k].y) + " ";
        // These are the exact values of 3.2f, 13.95f and 28.7f. The plain decimals would give the
        // model a slightly different curve from the one the form reads out of f32 records.
        const std::string curve = "3.2000000476837158 13.949999809265137 " + ExactReal(fa) +
                                  " 28.700000762939453 13.949999809265137 " + ExactReal(fb);
        // An ASSERT cannot stand here, because gtest allows it only in functions that return void.
        // A failed script is therefore recorded and the function goes on to read the result.
        EXPECT_TRUE(test::RunFormOracle("mirror_vertex.py", "'" + grid + "' '" + ExactReal(base) + " " +
                                                                std::to_string(step) + "' '" + RunPath("p.f32") +
                                                                "' '" + pts + "' '" + curve + "' '" +
                                                                RunPath("model.raw") + "'"));
        return test::FromRawI16(ReadAll(RunPath("model.raw")));
    }
    static int Differences(const std::vector<i16>& got, const std::vector<i16>& want, std::string& where) {
        // A size mismatch gives -1, so it also fails the caller's comparison with 0.
        if (got.size() != want.size()) return -1;
        int bad = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const bool a = got[k] != kFormUnsetValue, b = want[k] != kFormUnsetValue;
            // A cell is bad when only one side is unset, or when both are set and differ by more
            // than one height step: 198 against 199 passes, 198 against 200 counts. All bad cells
            // are counted, but only the first five are described.
            if (a != b || (a && std::abs(got[k] - want[k]) > 1))
                if (++bad <= 5)
                    where +=
                        " cell " + std::to_string(k) + ": " + std::to_string(got[k]) + " vs " + std::to_string(want[k]);
        }
        return bad;
    }
    test::ReliefSpec spec_;
};

TEST_F(MirrorVertex, TheRoofFollowsTheShapelyModel) {
    const TProfileCurve radius = Profile(2.0f);
    // With a profile of almost no length the form and the model could agree without testing the
    // slope.
    ASSERT_GT(radius.length, 1.9f);
    const struct {
        const char* what;
        u8 step;
        f64 base;
        f32 fa, fb;
    } cases[] = {
        {"every column", 1, 0, 1, 1},
        {"every fourth column, the rest interpolated", 4, 0, 1, 1},
        {"a factor course from 1 to 0", 1, 0, 1, 0},
        {"a base height of 2", 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<i16> got = Rasterised(2, c.step, c.base, c.fa, c.fb, radius);
        std::string where;
        // Differences fills where during the comparison, and gtest streams the message only
        // afterwards, when the check has failed.
        EXPECT_EQ(Differences(got, Model(c.step, c.base, c.fa, c.fb, radius), where), 0) << where;
    }
    // By hand: the long sides start the profile, the curve's cells (row
    // 28, y = 14, 0.05 from the curve) come close to its end height.
    const std::vector<i16> roof = Rasterised(2, 1, 0, 1, 1, radius);
    // Index is row * 64 + column, with rows counted upwards in y and cells 0.5 apart. Row 17 is y
    // = 8.5, 0.3 inside the long side at 8.2; column 30 is x = 15, far from both short sides.
    const i16 edge = roof[std::size_t(17 * 64 + 30)], top = roof[std::size_t(28 * 64 + 30)];
    EXPECT_LE(edge, i16(std::lround(radius.samples[200] / 0.01)));
    EXPECT_GE(top, i16(std::lround(radius.endHeight * 0.9f / 0.01f)));
    // The course flattens the roof towards the curve's end.
    const std::vector<i16> course = Rasterised(2, 1, 0, 1, 0, radius);
    // With a factor falling evenly over the 25.5 of the curve, column 10 (x = 5) has about 0.93
    // and column 50 (x = 25) about 0.15.
    EXPECT_GT(course[std::size_t(28 * 64 + 10)], course[std::size_t(28 * 64 + 50)]);
    // Column 56 is x = 28, where about 0.03 of the factor is left. Of a roof about 2 high that is
    // some 5 or 6 steps of 0.01, within the limit of 10.
    EXPECT_LE(course[std::size_t(28 * 64 + 56)], 10);
}

TEST_F(MirrorVertex, ModesOneAndThreeAgreeWithModeTwoAwayFromTheEnds) {
    const TProfileCurve radius = Profile(2.0f);
    const std::vector<i16> two = Rasterised(2, 1, 0, 1, 1, radius);
    for (u8 mode : {u8(1), u8(3)}) {
        SCOPED_TRACE(int(mode));
        const std::vector<i16> other = Rasterised(mode, 1, 0, 1, 1, radius);
        // These cells cover x 10 to 20 and y 8.5 to 19.5. They lie at least 6.8 from the short
        // sides, more than the 5.75 between curve and long side, so the ends of the rectangle are
        // never the nearest edge.
        for (i32 j = 17; j <= 39; ++j)
            for (i32 i = 20; i <= 40; ++i) EXPECT_NEAR(other[std::size_t(j * 64 + i)], two[std::size_t(j * 64 + i)], 1);
    }
}

TEST_F(MirrorVertex, ARadiusOfZeroGivesTheEndHeightWithoutReadingOutside) {
    const TProfileCurve flat = Profile(0.0f);
    const std::vector<i16> got = Rasterised(2, 1, 0, 1, 1, flat);
    const i16 end = FormHeightValue(flat.endHeight, 0.01);
    int set = 0;
    for (i16 v : got)
        if (v != kFormUnsetValue) {
            ++set;
            EXPECT_EQ(v, end);
        }
    // The loop above would also pass on an empty layer. The rectangle holds 51 columns (7 to 57)
    // by 23 rows (17 to 39), 1173 cells, so the bound leaves some room at the border.
    EXPECT_GT(set, 1000);
}

TEST_F(MirrorVertex, ThePickedCurveBecomesPointsOfFactorOne) {
    const std::vector<TVectorRecord> line = {Rec(11, 1, 2, -1003), Rec(10, 5, 2), Rec(10, 9, 4)};
    const std::vector<TVectorRecord> c = VertexCurveRecords(line);
    // Three records become four: the move stays in front with its value, and its position is
    // repeated as the first point of kind 12, so that the start of the curve has a factor too.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, 11);
    EXPECT_EQ(f32(c[0].value), -1003.0f);
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(c[k].kind, 12);
        EXPECT_EQ(f32(c[k].value), 1.0f);
    }
    EXPECT_EQ(f32(c[1].x), 1.0f);
    EXPECT_EQ(f32(c[3].x), 9.0f);
    // A second record that is a point already: both as they are.
    const std::vector<TVectorRecord> ramp = {Rec(11, 1, 2), Rec(12, 1, 2, 0.5f), Rec(12, 5, 2, 0.2f)};
    // Comparing bytes also covers the factors 0.5 and 0.2, which must not be reset to 1.
    EXPECT_EQ(test::RecordBytes(VertexCurveRecords(ramp)), test::RecordBytes(ramp));
    EXPECT_TRUE(VertexCurveRecords({}).empty());
    // Factors: a move counts with its next point's factor.
    const std::vector<TVertexPoint> p = VertexPointsOf(ramp);
    ASSERT_EQ(p.size(), 3u);
    // The move's own value is not 0.5; the factor comes from the record after it, ramp[1].
    EXPECT_DOUBLE_EQ(p[0].factor, 0.5);
    EXPECT_TRUE(p[0].move);
}

TEST_F(MirrorVertex, TheShapeEntryShowsTheIconOfItsGradientType) {
    TReliefToolValues v;
    MirrorVertexDescriptor().defaults(v);
    std::vector<std::string> seen;
    for (const TGradientType t : {TGradientType(1), TGradientType(2), TGradientType(3)}) {
        v.numbers[kMirType] = t;
        std::string icon;
        GradientTypeIcon(t, icon);
        // The entry constants count from 1 and the vector from 0, hence the - 1.
        EXPECT_EQ(ReliefToolMenuEntries(MirrorVertexDescriptor(), v, 1)[kMirrorEntryShape - 1].icon, icon) << int(t);
        seen.push_back(icon);
    }
    // Guards the loop above, which would also pass if the types shared one icon.
    EXPECT_NE(seen[0], seen[1]);
}

TEST_F(MirrorVertex, TheLineAndTheCurveBehindTheMarkTravelWithTheObject) {
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(Area()));
    WriteAll(RunPath(kVertexCurveFile), test::RecordBytes(Curve(1, 0.5f)));
    TMirrorVertex m;
    m.radius = 3;
    m.flat = 0.5f;
    m.baseHeight = 0.25f;
    m.searchMode = 3;
    m.columnStep = 2;
    m.mode = cmMax;
    ASSERT_TRUE(WriteSURFA3Object(kObjectSelectionFile, MirrorValuesOf(m)));
    // Column step 2 and search mode 3 stand next to each other in the line. They differ on purpose
    // in this check, so that swapping them on writing would show.
    EXPECT_NE(Store().find("SURFA3 3 0.5 0 0.25 2 3 1"), std::string::npos) << Store();
    TReliefToolValues v;
    ReadSURFA3Object(1, v);
    const TMirrorVertex back = MirrorVertexOf(v);
    EXPECT_EQ(back.radius, 3.0f);
    EXPECT_EQ(back.searchMode, 3);
    EXPECT_EQ(back.columnStep, 2);
    EXPECT_EQ(back.mode, cmMax);
    // Split again: the area stays, the curve comes back record for record.
    SplitSelectionFile(kObjectSelectionFile, kVertexCurveFile);
    // The size of the area alone shows that no curve records were left attached to it.
    EXPECT_EQ(test::RecordsOf(ReadAll(RunPath("VekAR1.TMP"))).size(), Area().size());
    const std::vector<TVectorRecord> curve = test::RecordsOf(ReadAll(RunPath(kVertexCurveFile)));
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_EQ(f32(curve[2].value), 0.5f);
    // No line: the defaults, a stored step of 0 as 1.
    ReadSURFA3Object(8, v);
    EXPECT_EQ(MirrorVertexOf(v).columnStep, 1);
    EXPECT_EQ(MirrorVertexOf(v).searchMode, 2);
}

}  // namespace
}  // namespace quor
