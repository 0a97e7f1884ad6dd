// The library of point-pattern forms: outlines and strokes against the
// coordinates of their table; the filled outlines (a triangle, the ring with
// its hole) against shapely's polygon and distance; the stroke forms 24 and
// 34 against a per-cell brute force of profile(distance) + base; the ball
// and the solid form against the ellipse cap's numpy model; the petals as
// the larger of their single fills; the entries of the pattern tools
// (turned and scaled forms, figures 35 and 36 and bad sizes placing
// nothing); and no form touching the tool's contour file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "relief_forms/PointPatternForms.h"
#include "relief_forms/EllipseForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "foundation/files/MessageTexts.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ExactReal;

struct Xy {
    f64 x, y;
};

void ExpectPoints(const std::vector<TVectorRecord>& got, const std::vector<Xy>& want, const std::string& kinds) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(f32(got[k].x), want[k].x, 2e-5);
        EXPECT_NEAR(f32(got[k].y), want[k].y, 2e-5);
        EXPECT_EQ(got[k].kind, kinds[k] == 'm' ? 11 : 10);
    }
}

TEST(PatternFormGeometry, OutlinesAndStrokesFollowTheirTable) {
    const f64 c60 = 0.5, s60 = std::sqrt(3.0) / 2;
    // Form 6, a triangle of size 3 about (10, 10), a corner on the x axis.
    ExpectPoints(PatternFormOutline(1, 10, 10, 3, 3),
                 {{13, 10}, {10 - 3 * c60, 10 + 3 * s60}, {10 - 3 * c60, 10 - 3 * s60}, {13, 10}}, "mddd");
    // Form 14, a three-pointed star: outer corners on 3, inner ones on 1.
    ExpectPoints(PatternFormOutline(9, 10, 10, 3, 3),
                 {{13, 10}, {10 + c60, 10 + s60}, {10 - 3 * c60, 10 + 3 * s60}, {9, 10}, {10 - 3 * c60, 10 - 3 * s60},
                  {10 + c60, 10 - s60}, {13, 10}},
                 "mdddddd");
    // Form 13, ten corners; the rectangle of the half sizes (form 0).
    const std::vector<TVectorRecord> ten = PatternFormOutline(8, 0, 0, 2, 2);
    ASSERT_EQ(ten.size(), 11u);
    EXPECT_NEAR(f32(ten[1].x), 2 * std::cos(std::numbers::pi / 5), 1e-5);
    ExpectPoints(PatternFormOutline(0, 1, 1, 2, 1), {{3, 2}, {-1, 2}, {-1, 0}, {3, 0}, {3, 2}}, "mdddd");
    // Form 22 a circle, form 23 the ring: a second figure of 2/3 the radius.
    for (const i32 k : {17, 18}) {
        const std::vector<TVectorRecord> c = PatternFormOutline(k, 5, 5, 3, 3);
        int moves = 0;
        for (const TVectorRecord& r : c) {
            moves += r.kind == 11 ? 1 : 0;
            const f64 radius = std::hypot(f32(r.x) - 5.0, f32(r.y) - 5.0);
            EXPECT_TRUE(std::fabs(radius - 3) < 1e-4 || (k == 18 && std::fabs(radius - 2) < 1e-4)) << radius;
        }
        EXPECT_EQ(moves, k == 17 ? 1 : 2);
        EXPECT_EQ(f32(c.front().x), 8.0f);
        EXPECT_EQ(f32(c.back().y), 5.0f);
    }
    // Form 24 of size 5: a line 10 mm long; form 34: a T whose bar is 2/3
    // of the box side of 10 mm.
    ExpectPoints(PatternFormStrokes(1, 0, 0, 5), {{5, 0}, {-5, 0}}, "md");
    const f64 t = 10.0 / 3;
    ExpectPoints(PatternFormStrokes(11, 0, 0, 5), {{-t, t}, {t, t}, {0, t}, {0, -t}}, "mdmd");
    // Form 47, the hexagon; form 54, eight dots on 0.3 a.
    ExpectPoints(PatternFormStrokes(24, 0, 0, 4.5f),
                 {{-2, 3.6}, {2, 3.6}, {4, 0}, {2, -3.6}, {-2, -3.6}, {-4, 0}, {-2, 3.6}}, "mdddddd");
    const std::vector<TVectorRecord> dots = PatternFormStrokes(31, 0, 0, 5);
    ASSERT_EQ(dots.size(), 16u);
    for (std::size_t k = 0; k < 16; k += 2) {
        EXPECT_EQ(f32(dots[k].x), f32(dots[k + 1].x));
        EXPECT_NEAR(std::hypot(f32(dots[k].x), f32(dots[k].y)), 3.0, 1e-5);
    }
    // Petal 0: the kite with its tip at distance s above the point; the
    // cushion's 17 points.
    ExpectPoints(PetalOutline(0, 0, 2, 0), {{0.8, -0.64}, {0, 2}, {-0.8, -0.64}, {0.8, -0.64}}, "mddd");
    EXPECT_EQ(CushionOutline(0, 0, 1).size(), 17u);
    // Nothing outside the library or below the smallest size.
    EXPECT_TRUE(PatternFormOutline(19, 0, 0, 1, 1).empty());
    EXPECT_TRUE(PatternFormOutline(3, 0, 0, 0.005f, 1).empty());
    EXPECT_TRUE(PatternFormStrokes(35, 0, 0, 1).empty());
    EXPECT_TRUE(PatternFormStrokes(0, 0, 0, 1).empty());
}

class PatternFormCells : public test::FormToolTest {
protected:
    // A profile of (distance, height) points, resampled with scales 1.
    static TProfileCurve Profile(const std::vector<Xy>& points) {
        std::vector<TProfilePoint> p;
        for (const Xy& q : points) p.push_back(TProfilePoint{10, f32(q.x), f32(q.y)});
        p.push_back(TProfilePoint{});
        TProfileCurve curve;
        ResampleProfile(p.data(), i32(points.size()), curve, 1, 1);
        return curve;
    }
    template <typename Place>
    std::vector<i16> Placed(Place place) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        place(layer, row);
        return test::LayerValues(layer);
    }
    static std::string Grid() {
        const test::ReliefSpec s = test::FormReliefSpec();
        return std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) + " " +
               ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " + ExactReal(s.y0);
    }
    static std::string PointsText(const std::vector<Xy>& p) {
        std::string s;
        for (const Xy& q : p) s += ExactReal(f32(q.x)) + " " + ExactReal(f32(q.y)) + " ";
        return s;
    }
    // The cells against the model; how many were compared.
    int Compare(const std::vector<i16>& got, const std::string& mode, f32 base, const std::vector<Xy>& profile,
                const std::string& geometry, int tolerance = 1) {
        EXPECT_TRUE(test::RunFormOracle("form_cells.py", mode + " '" + Grid() + "' " + ExactReal(base) + " '" +
                                                             PointsText(profile) + "' '" + geometry + "' '" +
                                                             RunPath("want.raw") + "' '" + RunPath("care.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string care = ReadAll(RunPath("care.raw"));
        EXPECT_EQ(want.size(), got.size());
        int compared = 0;
        for (std::size_t k = 0; k < std::min(want.size(), got.size()); ++k) {
            if (care[k] == 0) continue;
            ++compared;
            if (want[k] == -32767 || got[k] == -32767) {
                EXPECT_EQ(got[k], want[k]) << "cell " << k;
            } else {
                EXPECT_NEAR(got[k], want[k], tolerance) << "cell " << k;
            }
        }
        return compared;
    }
    static std::string Rings(const std::vector<TVectorRecord>& outline) {
        std::string s;
        for (const TVectorRecord& r : outline) {
            if (r.kind == 11 && !s.empty()) s += "|";
            s += ExactReal(f32(r.x)) + " " + ExactReal(f32(r.y)) + " ";
        }
        return s;
    }
    static std::string Segments(const std::vector<TVectorRecord>& strokes) {
        std::string s;
        for (std::size_t k = 1; k < strokes.size(); ++k)
            if (strokes[k].kind == 10)
                s += ExactReal(f32(strokes[k - 1].x)) + " " + ExactReal(f32(strokes[k - 1].y)) + " " +
                     ExactReal(f32(strokes[k].x)) + " " + ExactReal(f32(strokes[k].y)) + ";";
        return s;
    }
};

TEST_F(PatternFormCells, FilledOutlinesFollowShapelyDistanceInside) {
    const std::vector<Xy> ramp = {{0, 0}, {5, 5}};
    const TProfileCurve profile = Profile(ramp);
    const struct Case {
        i32 form;
        f32 x, y, s, base;
    } cases[] = {
        {6, 10, 9, 8, 0},     // the triangle
        {23, 10, 10, 9, 0.5f},  // the ring: its inner disc stays outside
        {17, 9.5f, 10, 8, 0},  // a star
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const std::vector<i16> got =
            Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(c.form, c.x, c.y, c.s, c.base, l, r, profile); });
        const std::string rings = Rings(PatternFormOutline(c.form - 5, c.x, c.y, c.s, c.s));
        EXPECT_GT(Compare(got, "fill", c.base, ramp, rings), 1000);
    }
    // The hole of the ring: its centre cell is unset.
    const std::vector<i16> ring =
        Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(23, 10, 10, 9, 0.5f, l, r, profile); });
    EXPECT_EQ(ring[20 * 40 + 20], -32767);
}

TEST_F(PatternFormCells, StrokeFormsFollowTheBruteForceOfProfileOfDistance) {
    // A cone 2 mm high and 2 mm in radius.
    const std::vector<Xy> cone = {{0, 2}, {2, 0}};
    const TProfileCurve profile = Profile(cone);
    for (const i32 form : {24, 34, 51}) {
        SCOPED_TRACE(form);
        const std::vector<i16> got =
            Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(form, 10, 10, 5, 0.25f, l, r, profile); });
        // Where a segment's sweep and an end's round stamp meet, the stamper
        // measures the two a tenth of a row apart: half a unit of slope.
        EXPECT_GT(Compare(got, "strokes", 0.25f, cone, Segments(PatternFormStrokes(form - 23, 10, 10, 5)), 5), 1000);
    }
}

TEST_F(PatternFormCells, TheBallAndTheSolidFormAreEllipseCaps) {
    const TProfileCurve none;
    const std::vector<i16> ball =
        Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(1, 9, 11, 6, 0.2f, l, r, none); });
    const std::vector<i16> cap =
        Placed([&](TReliefRaster& l, i32& r) { RasteriseEllipseCap(l, r, 0.2f, 6, 6, 0.001f - 6, 11, 9); });
    EXPECT_EQ(ball, cap);
    EXPECT_EQ(*std::max_element(ball.begin(), ball.end()), 620);  // 6 - 0.001 + 0.2 at the centre
    // Two radii: Q the X size, R the Y size, h = 0.001 - R.
    const std::vector<i16> solid =
        Placed([&](TReliefRaster& l, i32& r) { PlaceSolidForm(1, 10, 10, 7, 4, 0, l, r); });
    const std::vector<i16> wide =
        Placed([&](TReliefRaster& l, i32& r) { RasteriseEllipseCap(l, r, 0, 4, 7, 0.001f - 4, 10, 10); });
    EXPECT_EQ(solid, wide);
}

TEST_F(PatternFormCells, PetalsAreTheLargerOfTheirSingleFills) {
    for (const i32 form : {3, 4}) {
        SCOPED_TRACE(form);
        const i32 n = form == 3 ? 3 : 5;
        const TProfileCurve none;
        const std::vector<i16> got =
            Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(form, 10, 10, 6, 0, l, r, none); });
        TProfileCurve petal;
        PetalProfile(6, petal);
        std::vector<i16> want(got.size(), -32767);
        for (i32 i = 0; i < n; ++i) {
            const std::vector<i16> one = Placed([&](TReliefRaster& l, i32& r) {
                FillFormOutline(PetalOutline(10, 10, 6, 2 * std::numbers::pi * i / n), l, r, petal, 0);
            });
            for (std::size_t k = 0; k < want.size(); ++k) want[k] = std::max(want[k], one[k]);
        }
        EXPECT_EQ(got, want);
        EXPECT_GT(std::count_if(got.begin(), got.end(), [](i16 v) { return v > 0; }), 50);
    }
}

TEST_F(PatternFormCells, EntriesOfThePatternToolsTurnScaleAndRefuse) {
    const std::vector<TProfilePoint> ramp = {{10, 0, 0}, {10, 5, 5}};
    // The gradient form turned by 90 degrees at scale 8 is the outline so
    // turned, filled.
    const std::vector<i16> turned = Placed([&](TReliefRaster& l, i32& r) {
        PlaceGradientForm(1, 10, 10, std::numbers::pi / 2, 8, ramp, l, r, 0);
    });
    std::vector<TVectorRecord> outline = PatternFormOutline(1, 10, 10, 8, 8);
    for (TVectorRecord& p : outline) {
        const f32 x = p.x, y = p.y;
        p.x = f32(10 - (f64(y) - 10));
        p.y = f32(10 + (f64(x) - 10));
    }
    EXPECT_GT(Compare(turned, "fill", 0, {{0, 0}, {5, 5}}, Rings(outline)), 500);
    // Figures 35 and 36 are none; sizes below 0.01 and numbers outside the
    // library place nothing.
    const auto empty = [](const std::vector<i16>& v) {
        return std::all_of(v.begin(), v.end(), [](i16 x) { return x == -32767; });
    };
    for (const i32 n : {35, 36, 0, -1})
        EXPECT_TRUE(empty(Placed([&](TReliefRaster& l, i32& r) { PlaceOutlineForm(n, 10, 10, 0, 3, ramp, l, r, 0); })))
            << n;
    EXPECT_FALSE(empty(Placed([&](TReliefRaster& l, i32& r) { PlaceOutlineForm(34, 10, 10, 0, 3, ramp, l, r, 0); })));
    EXPECT_TRUE(empty(Placed([&](TReliefRaster& l, i32& r) { PlaceOutlineForm(5, 10, 10, 0, 0.005f, ramp, l, r, 0); })));
    EXPECT_TRUE(empty(Placed([&](TReliefRaster& l, i32& r) { PlaceGradientForm(19, 10, 10, 0, 3, ramp, l, r, 0); })));
    EXPECT_TRUE(empty(Placed([&](TReliefRaster& l, i32& r) { PlaceSolidForm(1, 10, 10, 0.005f, 3, 0, l, r); })));
}

TEST_F(PatternFormCells, EveryFormPlacesWithoutTouchingTheToolsContours) {
    // The calling tool's contours stay as they are, whatever form is built.
    const std::string contours = test::RecordBytes(test::Square(1, 1, 3, -1004));
    WriteAll(RunPath("VekAR1.TMP"), contours);
    const TProfileCurve profile = Profile({{0, 1}, {1, 0}});
    test::BoxRecorder boxes;
    for (i32 form = 0; form <= kPatternFormCount + 1; ++form) {
        SCOPED_TRACE(form);
        const std::vector<i16> got =
            Placed([&](TReliefRaster& l, i32& r) { PlacePatternForm(form, 10, 10, 3, 0, l, r, profile); });
        const bool placed = std::any_of(got.begin(), got.end(), [](i16 v) { return v != -32767; });
        EXPECT_EQ(placed, form >= 1 && form <= kPatternFormCount);
        EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), contours);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
}  // namespace quor
