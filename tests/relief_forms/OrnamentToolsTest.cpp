// The cord, the ball surface and the point pattern on 64 x 64 grids: the
// ball surface's fit, height rule and width table, its cells against the
// closed-form cap with the edge profile read back (numpy and shapely), and
// the stored values that compute nothing; the cord's sizes and beads on a
// line and a circle, its bead cells against the capsule model of ridge and
// bead, the relief between the beads under every combine mode, an empty
// cross profile and sums kept in range; the point forms through the work
// profile, the stroke figures against the transcription of their table,
// and the point pattern tool's cancel, Esc and stored values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/OrnamentPointsForm.h"
#include "relief_forms/OrnamentPointsFormMenu.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_forms/BallSurfaceForm.h"
#include "relief_forms/BallSurfaceFormMenu.h"
#include "relief_forms/TwistedCordForm.h"
#include "relief_forms/TwistedCordFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

constexpr f64 kOrnPi = std::numbers::pi;

std::vector<TVectorRecord> OrnPolygon(f64 cx, f64 cy, f64 rx, f64 ry, int n) {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= n; ++k) {
        const f64 a = 2 * kOrnPi * (k % n) / n;
        r.push_back(Rec(k == 0 ? 11 : 10, f32(cx + rx * std::cos(a)), f32(cy + ry * std::sin(a))));
    }
    return r;
}

std::string OrnPoints(const std::vector<TVectorRecord>& r, bool dropLast) {
    std::string s;
    for (std::size_t k = 0; k + (dropLast ? 1 : 0) < r.size(); ++k)
        s += ExactReal(r[k].x) + " " + ExactReal(r[k].y) + " ";
    return s;
}

TExtent2D OrnExtent(const std::vector<TVectorRecord>& r) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 1e9f, 1e9f};
    e.max = TQ2RRecord{5, -1e9f, -1e9f};
    for (const TVectorRecord& q : r) {
        const f32 x = q.x, y = q.y;
        if (x < e.min.x) e.min.x = x;
        if (y < e.min.y) e.min.y = y;
        if (x > e.max.x) e.max.x = x;
        if (y > e.max.y) e.max.y = y;
    }
    return e;
}

// ---- The ball surface's rules -----------------------------------------------------------

TEST(BallSurfaceRules, TheFitTheHeightRuleAndTheWidthTable) {
    // A circle of radius a: RX = RY = (a^2 + h^2) / (2 h), its centre the
    // middle (the fit's quarter ellipse of 30 segments holds the polygon).
    const f64 a = 10, h = 3;
    const std::vector<TVectorRecord> circle = OrnPolygon(16, 16, a, a, 72);
    TBallSurface s;
    s.h = f32(h);
    ASSERT_TRUE(FitBallEllipse(circle, OrnExtent(circle), s));
    const f64 r = (a * a + h * h) / (2 * h);
    EXPECT_NEAR(s.rx, r, r * 0.005);
    EXPECT_NEAR(s.ry, r, r * 0.005);
    EXPECT_FLOAT_EQ(s.rx, s.ry);
    EXPECT_NEAR(s.cx, 16, 1e-4);
    EXPECT_NEAR(s.cy, 16, 1e-4);
    EXPECT_FLOAT_EQ(s.w, 1.3f);  // min(RX, RY) = 18.2

    // An extent twice as wide as high: RX = 2 RY, and the base ellipse
    // passes through the rectangle's corners.
    const std::vector<TVectorRecord> rect = {Rec(11, 4, 10), Rec(10, 24, 10), Rec(10, 24, 20), Rec(10, 4, 20),
                                             Rec(10, 4, 10)};
    s = TBallSurface{};
    s.h = 1;
    ASSERT_TRUE(FitBallEllipse(rect, OrnExtent(rect), s));
    EXPECT_NEAR(s.rx, 2 * s.ry, 1e-3 * s.rx);
    f64 ax = 0, ay = 0;
    BallBaseAxes(s, ax, ay);
    EXPECT_NEAR(100 / (ax * ax) + 25 / (ay * ay), 1.0, 0.01);

    // A new height keeps the base ellipse; only RX and RY change.
    const TBallSurface before = s;
    BallSetHeight(s, 4);
    f64 ax2 = 0, ay2 = 0;
    BallBaseAxes(s, ax2, ay2);
    EXPECT_NEAR(ax2, ax, 1e-3);
    EXPECT_NEAR(ay2, ay, 1e-3);
    EXPECT_NE(s.ry, before.ry);
    BallSetHeight(s, 5000);  // clamped to 1000
    EXPECT_FLOAT_EQ(s.h, 1000.0f);

    // The width table at every bound and just past it.
    const struct {
        f64 m;
        f32 w;
    } table[] = {{0.5, 0.2f},  {1, 0.2f},     {1.001, 0.3f}, {2, 0.3f},  {2.001, 0.5f}, {5, 0.5f},  {5.001, 0.8f},
                 {10, 0.8f},   {10.001, 1.3f}, {20, 1.3f},   {20.01, 2}, {50, 2},       {50.01, 3}, {1e6, 3}};
    for (const auto& t : table) EXPECT_FLOAT_EQ(BallEdgeWidth(t.m), t.w) << t.m;

    // Contours whose extent has no width or no height are refused.
    const std::vector<TVectorRecord> upright = {Rec(11, 5, 2), Rec(10, 5, 12), Rec(10, 5, 2)};
    s = TBallSurface{};
    EXPECT_FALSE(FitBallEllipse(upright, OrnExtent(upright), s));
    EXPECT_FLOAT_EQ(s.rx, 0.0f);
}

class OrnamentCells : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteRelief(std::vector<i16>(64 * 64, 0));
    }
    void WriteRelief(const std::vector<i16>& h) {
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, h));
    }
    void Selection(const std::vector<TVectorRecord>& r) {
        WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(r));
    }
    template <typename Fill>
    std::vector<i16> Layer(Fill fill) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        fill(layer, row);
        return test::LayerValues(layer);
    }
    std::string Grid() const {
        return std::to_string(spec_.rows) + " " + std::to_string(spec_.columns) + " " + ExactReal(spec_.dx) + " " +
               ExactReal(spec_.dy) + " " + ExactReal(spec_.dz) + " " + ExactReal(spec_.x0) + " " + ExactReal(spec_.y0);
    }
    // A profile file of (distance, height) points (13-byte records for a
    // ".TMP" file).
    void ProfileFile(const std::string& name, const std::vector<std::pair<f32, f32>>& points) {
        const bool wide = name.size() > 4 && name.substr(name.size() - 4) == ".TMP";
        std::string bytes;
        for (const auto& [x, z] : points) {
            const TVectorRecord r{12, x, z, 0};
            bytes.append(reinterpret_cast<const char*>(&r), wide ? sizeof r : sizeof(TQ2RRecord));
        }
        WriteAll(RunPath(name), bytes);
    }
    // The points of a profile file as "x z x z ...".
    std::string ProfilePoints(const std::string& name) {
        std::vector<TProfilePoint> p(kProfileSampleCount + 1);
        i32 n = 0;
        LoadProfilePoints(name, p.data(), n);
        std::string s;
        for (i32 k = 0; k < n; ++k) s += ExactReal(p[std::size_t(k)].x) + " " + ExactReal(p[std::size_t(k)].y) + " ";
        return s;
    }
    static int Col(f32 x) { return int(std::lround(x / 0.5f)); }
    test::ReliefSpec spec_;
};

// ---- The ball surface's cells -----------------------------------------------------------

TEST_F(OrnamentCells, BallSurfaceCellsFollowTheClosedFormCapAndTheEdgeProfile) {
    const struct Case {
        const char* what;
        std::vector<TVectorRecord> contour;
        f32 h, b;
        u8 t;
    } cases[] = {
        {"a circle, the radius profile", OrnPolygon(15.7, 16.2, 11, 11, 60), 3, 0, gtRadius},
        {"an ellipse, the linear profile and a base", OrnPolygon(16, 15, 13, 7, 48), 2, 0.5f, gtLinear},
        {"a pentagon, the cubic profile", OrnPolygon(16, 16, 12, 12, 5), 4, -0.25f, gtCubic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBallSurface s;
        s.h = c.h;
        s.b = c.b;
        s.t = c.t;
        ASSERT_TRUE(FitBallEllipse(c.contour, OrnExtent(c.contour), s));
        Selection(c.contour);
        const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& r) { FillBallSurfaceLayer(s, l, r); });
        // The edge profile as the compute wrote it, read back.
        TProfileCurve edge;
        LoadProfileCurve(kProfileEditorFile, edge.samples, edge.length, edge.step, edge.endHeight);
        std::vector<f32> raw = {edge.length, edge.step, edge.endHeight};
        raw.insert(raw.end(), std::begin(edge.samples), std::end(edge.samples));
        WriteAll(RunPath("edge.f32"), std::string(reinterpret_cast<const char*>(raw.data()), raw.size() * 4));
        const std::string values = ExactReal(s.h) + " " + ExactReal(s.w) + " " + ExactReal(s.b) + " " +
                                   ExactReal(s.cx) + " " + ExactReal(s.cy) + " " + ExactReal(s.rx) + " " +
                                   ExactReal(s.ry);
        ASSERT_TRUE(test::RunFormOracle("ball_surface.py", "'" + Grid() + "' '" + values + "' '" +
                                                               RunPath("edge.f32") + "' '" +
                                                               OrnPoints(c.contour, true) + "' '" +
                                                               RunPath("want.raw") + "' '" + RunPath("care.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string care = ReadAll(RunPath("care.raw"));
        ASSERT_EQ(want.size(), got.size());
        int computed = 0, between = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (care[k] == 0) continue;
            ASSERT_EQ(got[k] == kFormUnsetValue, want[k] == kFormUnsetValue) << "cell " << k;
            if (got[k] == kFormUnsetValue) continue;
            const std::size_t col = k % 64;
            if (col % 2 == 0) {
                ++computed;
                EXPECT_NEAR(got[k], want[k], 1) << "cell " << k;
            } else if (col >= 2 && col < 62 && got[k - 2] != kFormUnsetValue && got[k + 2] != kFormUnsetValue) {
                // An odd column inside its span (the two cells at each
                // end are computed) lies on the line between its
                // neighbours.
                ++between;
                EXPECT_NEAR(got[k], (got[k - 1] + got[k + 1]) / 2.0, 1.0) << "cell " << k;
            }
        }
        EXPECT_GT(computed, 300);
        EXPECT_GT(between, 300);
        // The top of the dome lies h (and the base) above the ground.
        EXPECT_NEAR(*std::max_element(got.begin(), got.end()), std::lround((c.h + c.b) / 0.01), 40);
    }
}

TEST_F(OrnamentCells, BallSurfaceValuesThatComputeNothingLeaveTheRelief) {
    // Record 62 with reals that are not numbers and a type outside the
    // menu: the defaults instead.
    TBallSurfaceDefaults bad{std::nanf(""), -std::numeric_limits<f32>::infinity(), std::nanf(""), 9, 0, 3};
    WriteParamRecord(kBallSurfaceRecord, &bad, i32(sizeof bad));
    const TBallSurfaceDefaults d = ReadBallSurfaceDefaults();
    EXPECT_FLOAT_EQ(d.height, 1.0f);
    EXPECT_FLOAT_EQ(d.width, 1.0f);
    EXPECT_FLOAT_EQ(d.baseHeight, 0.0f);
    EXPECT_EQ(d.gradientType, gtRadius);
    EXPECT_EQ(d.mode, 3);
    bad = {0.0f, 1.0f, 0.0f, 4, 1, 4};
    WriteParamRecord(kBallSurfaceRecord, &bad, i32(sizeof bad));
    EXPECT_FLOAT_EQ(ReadBallSurfaceDefaults().height, 1.0f);
    EXPECT_EQ(ReadBallSurfaceDefaults().gradientType, gtParabola);
    // A stored type of any byte becomes one of the menu's.
    for (const i32 t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 200, 255}) {
        const u8 g = BallGradientType(t);
        const std::vector<TGradientType> menu = GradientTypeMenuEntries();
        EXPECT_NE(std::find(menu.begin(), menu.end(), g), menu.end()) << t;
    }
    // Heights and radii that are no finite numbers or below 0.001.
    std::vector<i16> h(64 * 64);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 97);
    WriteRelief(h);
    const std::string before = Relief();
    Selection(OrnPolygon(16, 16, 10, 10, 36));
    const f32 nan = std::nanf(""), inf = std::numeric_limits<f32>::infinity();
    const f32 bad_values[][3] = {{nan, 20, 20}, {1, inf, 20}, {1, 20, nan}, {0.0005f, 20, 20}, {1, 20, 0.0005f},
                                 {0, 0, 0}};
    for (const auto& v : bad_values) {
        ComputeBallSurface(gtRadius, 1, cmAdd, v[0], 1, 0, 16, 16, v[1], v[2], 0);
        EXPECT_EQ(Relief(), before) << v[0] << " " << v[1] << " " << v[2];
    }
}

// ---- The cord ------------------------------------------------------------------------------

TEST(CordRules, SizesAndBeadsOnALineAndACircle) {
    // Share 100: beads of the full profile size with a half-length of 0.01.
    const TCordSizes full = CordSizes(2, 100, 0);
    EXPECT_DOUBLE_EQ(full.halfLength, 0.01);
    EXPECT_DOUBLE_EQ(full.beadSize, 2);
    EXPECT_DOUBLE_EQ(full.spacing, 4.01);
    // Every gap of 0 or below gives twice the bead size plus 0.01.
    for (const f64 gap : {0.0, -25.0, -90.0}) EXPECT_DOUBLE_EQ(CordSizes(2, 30, gap).spacing, 1.2 + 0.01) << gap;
    const TCordSizes wide = CordSizes(2, 30, 50);
    EXPECT_DOUBLE_EQ(wide.gapTerm, 0.6);
    EXPECT_DOUBLE_EQ(wide.spacing, 1.8);
    EXPECT_DOUBLE_EQ(wide.halfLength + wide.beadSize, 2);
    // A short share keeps the spacing at L / 10 at least.
    EXPECT_DOUBLE_EQ(CordSizes(1, 1, -90).spacing, 0.1);

    // A line of 10 with spacing 2: the ends of the drawn pieces at 1, 3, 5
    // and 7, and the last point of the output (9) by the 0.9 sp rule.
    const std::vector<TVectorRecord> line = {Rec(11, 0, 5), Rec(10, 10, 5)};
    std::vector<TCordBead> b = CordBeads(line, 2, 0);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t k = 0; k < b.size(); ++k) {
        EXPECT_NEAR(b[k].x, 1 + 2.0 * k, 1e-5);
        EXPECT_NEAR(b[k].y, 5, 1e-6);
        EXPECT_NEAR(b[k].axis, kOrnPi / 2, 1e-9);  // perpendicular at angle 0
    }
    // The angle turns the beads; a line of 10.5 ends inside a drawn piece
    // 1.5 from the last bead: no bead at its end (below 0.9 sp).
    b = CordBeads({Rec(11, 0, 5), Rec(10, 10.5f, 5)}, 2, 30);
    EXPECT_EQ(b.size(), 5u);
    EXPECT_NEAR(b.front().axis, kOrnPi / 2 + kOrnPi / 6, 1e-9);
    // Two contours: the first one's end inside a drawn piece gets a bead.
    b = CordBeads({Rec(11, 0, 5), Rec(10, 4.5f, 5), Rec(11, 0, 9), Rec(10, 3, 9)}, 2, 0);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_NEAR(b[2].x, 4.5, 1e-5);
    EXPECT_NEAR(b[3].x, 1, 1e-5);
    EXPECT_NEAR(b[4].x, 3, 1e-5);  // the last point, 2 from the bead before
    // No bead before the last point: it is measured from the output's
    // first point, at most sp / 2 along a single contour: no bead.
    EXPECT_EQ(CordBeads({Rec(11, 0, 0), Rec(10, 0.9f, 0)}, 2, 0).size(), 0u);
    EXPECT_EQ(CordBeads({Rec(11, 0, 0), Rec(10, 1.9f, 0)}, 2, 0).size(), 0u);

    // A circle of perimeter 20.25 (200 vertices) with spacing 2.25: beads
    // every 2.25 of arc from 1.125, nine of them, the tenth piece's end the
    // last point of the output; the beads stand across the circle.
    const f64 r = 20.25 / (2 * kOrnPi);
    std::vector<TVectorRecord> circle;
    for (int k = 0; k <= 200; ++k)
        circle.push_back(Rec(k == 0 ? 11 : 10, f32(10 + r * std::cos(2 * kOrnPi * (k % 200) / 200)),
                             f32(10 + r * std::sin(2 * kOrnPi * (k % 200) / 200))));
    b = CordBeads(circle, 2.25, 0);
    ASSERT_EQ(b.size(), 9u);
    for (std::size_t k = 0; k < b.size(); ++k) {
        const f64 arc = std::atan2(b[k].y - 10, b[k].x - 10);
        const f64 expected = (1.125 + 2.25 * k) / r;
        EXPECT_NEAR(std::remainder(arc - expected, 2 * kOrnPi), 0, 0.002) << k;
        // The axis points to the centre or away from it.
        EXPECT_NEAR(std::fabs(std::sin(b[k].axis - arc)), 0, 0.05) << k;
    }
}

TEST_F(OrnamentCells, CordBeadCellsAreRidgePlusBeadOfTheCapsuleModel) {
    // A cone of 1 mm on a radius of 4 mm as the cross profile, a straight
    // contour, share 40 (beads of 1.6 mm), gap 100 (a bead every 6.4 mm),
    // angle 20.
    ProfileFile("CONE.PLI", {{0, 1}, {4, 0}});
    const std::vector<TVectorRecord> line = {Rec(11, 4, 14), Rec(10, 27, 18)};
    Selection(line);
    const f32 base = 0.25f;
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& r) { FillCordLayer(RunPath("CONE.PLI"), base, 40, 100, 20, l, r); });
    const TCordSizes s = CordSizes(4, 40, 100);
    std::string beads;
    for (const TCordBead& b : CordBeads(line, s.spacing, 20)) {
        const f64 c = std::cos(b.axis) * s.halfLength, n = std::sin(b.axis) * s.halfLength;
        beads += ExactReal(f32(b.x - c)) + " " + ExactReal(f32(b.y - n)) + " " + ExactReal(f32(b.x + c)) + " " +
                 ExactReal(f32(b.y + n)) + ";";
    }
    const std::string ridgeArgs = "strokes '" + Grid() + "' " + ExactReal(base) + " '" + ProfilePoints(RunPath("CONE.PLI")) +
                                  "' '4 14 27 18;' '" + RunPath("ridge.raw") + "' '" + RunPath("ridge.care") + "'";
    ASSERT_TRUE(test::RunFormOracle("form_cells.py", ridgeArgs));
    // The bead profile as the compute wrote it.
    const std::string beadArgs = "strokes '" + Grid() + "' 0 '" + ProfilePoints(kProfileEditorFile) + "' '" + beads +
                                 "' '" + RunPath("bead.raw") + "' '" + RunPath("bead.care") + "'";
    ASSERT_TRUE(test::RunFormOracle("form_cells.py", beadArgs));
    const std::vector<i16> ridge = test::FromRawI16(ReadAll(RunPath("ridge.raw")));
    const std::vector<i16> bead = test::FromRawI16(ReadAll(RunPath("bead.raw")));
    const std::string care1 = ReadAll(RunPath("ridge.care")), care2 = ReadAll(RunPath("bead.care"));
    ASSERT_EQ(ridge.size(), got.size());
    int sums = 0, gaps = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        if (care1[k] == 0 || care2[k] == 0) continue;
        const bool set = ridge[k] != kFormUnsetValue && bead[k] != kFormUnsetValue;
        ASSERT_EQ(got[k] != kFormUnsetValue, set) << "cell " << k;
        if (!set) {
            gaps += ridge[k] != kFormUnsetValue ? 1 : 0;
            continue;
        }
        ++sums;
        // Two rounded layers added: a step from each.
        EXPECT_NEAR(got[k], ridge[k] + bead[k], 2) << "cell " << k;
    }
    EXPECT_GT(sums, 100);
    EXPECT_GT(gaps, 50);  // the ridge between the beads stays out
}

TEST_F(OrnamentCells, BetweenTheBeadsTheReliefStaysWithEveryCombineMode) {
    ProfileFile("CONE.PLI", {{0, 1}, {2, 0}});
    const std::vector<TVectorRecord> line = {Rec(11, 3, 16), Rec(10, 28, 16)};
    const TCordSizes s = CordSizes(2, 30, 100);
    const std::vector<TCordBead> beads = CordBeads(line, s.spacing, 0);
    std::vector<i16> h(64 * 64);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(50 + k % 13);
    for (const TCombineMode mode : CombineModeMenuEntries(0)) {
        if (CombineModeInactive(mode)) continue;
        SCOPED_TRACE(int(mode));
        WriteRelief(h);
        Selection(line);
        ComputeCord(RunPath("CONE.PLI"), mode, 0, 0, 30, 100, 0);
        const std::vector<i16> after = test::ReliefHeights(Relief());
        int changed = 0;
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                const std::size_t k = std::size_t((63 - j) * 64 + i);
                const f64 x = i * 0.5, y = j * 0.5;
                f64 nearest = 1e9;
                for (const TCordBead& b : beads) {
                    // The distance to the bead's segment.
                    const f64 ux = std::cos(b.axis), uy = std::sin(b.axis);
                    const f64 t = std::clamp((x - b.x) * ux + (y - b.y) * uy, -s.halfLength, s.halfLength);
                    nearest = std::min(nearest, std::hypot(x - b.x - t * ux, y - b.y - t * uy));
                }
                if (after[k] != h[k]) ++changed;
                if (nearest > s.beadSize + 0.6) {
                    EXPECT_EQ(after[k], h[k]) << "cell " << i << " " << j;
                }
            }
        if (mode == cmAdd) {
            EXPECT_GT(changed, 100);  // the beads themselves
        }
    }
}

TEST_F(OrnamentCells, AnEmptyCrossProfileComputesNothingAndSumsStayInRange) {
    // A profile of one point has no length: no ridge, no beads, at once,
    // even along 100 km of contour.
    ProfileFile("DOT.PLI", {{0, 1}});
    Selection({Rec(11, 0, 0), Rec(10, 1e8f, 0)});
    const std::string before = Relief();
    ComputeCord(RunPath("DOT.PLI"), cmAdd, 0, 0, 10, -90, 0);
    EXPECT_EQ(Relief(), before);
    ComputeCord("", cmAdd, 0, 0, 30, 0, 0);
    EXPECT_EQ(Relief(), before);

    // The bead added to the ridge saturates; a ridge cell without a bead
    // becomes unset; an unset ridge cell stays unset.
    TReliefRaster ridge, beads;
    ASSERT_TRUE(test::MakeLayer(ridge, 1, 5, {30000, -30000, 100, kFormUnsetValue, 32767}));
    ASSERT_TRUE(test::MakeLayer(beads, 1, 5, {30000, -30000, kFormUnsetValue, 5, -32766}));
    CombineCordLayers(ridge, beads);
    EXPECT_EQ(test::LayerValues(ridge), (std::vector<i16>{32767, -32766, kFormUnsetValue, kFormUnsetValue, 1}));
}

// ---- The point forms ------------------------------------------------------------------------

TEST_F(OrnamentCells, PointFormsTakeTheWorkProfileAndRefuseWhatPlacesNothing) {
    // Form 1: a cap of height s - 0.001 on a base of 0.5.
    ComputePointForm(1, 16, 16, cmAdd, 5, 0.5f, 0);
    std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_NEAR(*std::max_element(h.begin(), h.end()), std::lround((5 - 0.001 + 0.5) / 0.01), 1);
    EXPECT_EQ(h[std::size_t((63 - 32) * 64 + 32)], *std::max_element(h.begin(), h.end()));

    // Form 22 with a linear profile (0 at the edge, 1 at 2 mm in): a cone
    // of the profile inside the circle; the profile does not grow with the
    // size.
    WriteRelief(std::vector<i16>(64 * 64, 0));
    ProfileFile(kPointFormProfileFile, {{0, 0}, {2, 1}});
    ComputePointForm(22, 16, 16, cmAdd, 6, 0, 0);
    h = test::ReliefHeights(Relief());
    const auto at = [&h](int i, int j) { return h[std::size_t((63 - j) * 64 + i)]; };
    EXPECT_EQ(at(32, 32), 100);          // 6 mm inside: the profile's end
    EXPECT_NEAR(at(32 + 10, 32), 50, 6);  // 5 mm from the centre: 1 mm in
    EXPECT_EQ(at(32 + 14, 32), 0);        // outside the circle the relief stays
    EXPECT_NEAR(at(32 + 8, 32), 100, 3);  // 2 mm in: the end height already

    // Form 24 with a ball profile of radius 1: a bar 2 s long with round
    // caps, the full height along it, nothing past its caps.
    WriteRelief(std::vector<i16>(64 * 64, 0));
    ProfileFile(kPointFormProfileFile, {{0, 1}, {0.5f, 0.866f}, {0.8f, 0.6f}, {0.95f, 0.312f}, {1, 0}});
    ComputePointForm(24, 16, 16, cmAdd, 5, 0, 0);
    h = test::ReliefHeights(Relief());
    for (int i = 32 - 10; i <= 32 + 10; ++i) EXPECT_EQ(at(i, 32), 100) << i;  // x 11..21 on the bar
    EXPECT_NEAR(at(32 + 11, 32), 87, 3);   // 0.5 past the end: the cap
    EXPECT_NEAR(at(32, 32 + 1), 87, 3);    // 0.5 beside the bar
    EXPECT_EQ(at(32 + 13, 32), 0);         // 1.5 past the end
    EXPECT_EQ(at(32, 32 + 3), 0);          // 1.5 beside

    // Sizes below 0.01, forms outside 1..57, values that are no numbers.
    const std::string before = Relief();
    const struct {
        i32 form;
        f32 size, x;
    } none[] = {{1, 0.005f, 16}, {0, 5, 16}, {900, 5, 16}, {-3, 5, 16}, {1, std::nanf(""), 16}, {22, 5, std::nanf("")}};
    for (const auto& c : none) {
        ComputePointForm(c.form, c.x, 16, cmAdd, c.size, 0, 0);
        EXPECT_EQ(Relief(), before) << c.form << " " << c.size;
    }
}

TEST_F(OrnamentCells, TheThirtyFourStrokeFiguresFollowTheTranscriptionOfTheirTable) {
    const f32 xc = 10, yc = -4, s = 5;
    const std::string out = RunPath("stroke_table.txt");
    ASSERT_TRUE(test::RunFormOracle("stroke_table.py", ExactReal(xc) + " " + ExactReal(yc) + " " + ExactReal(s) +
                                                           " '" + out + "'"));
    std::ifstream f(out);
    std::vector<std::vector<std::vector<f64>>> want(35);
    std::vector<std::vector<f64>> circles(35);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        char kind = 0;
        int t = 0;
        in >> kind >> t;
        std::vector<f64> v;
        for (f64 x = 0; in >> x;) v.push_back(x);
        if (kind == 'C') circles[std::size_t(t)].push_back(v[0]);
        else want[std::size_t(t)].push_back(v);
    }
    for (int t = 1; t <= 34; ++t) {
        SCOPED_TRACE(t);
        const std::vector<TVectorRecord> got = PatternFormStrokes(t, xc, yc, s);
        ASSERT_FALSE(got.empty());
        // Split into polylines; a circle is the polyline whose points all lie
        // on a radius of the table.
        std::vector<std::vector<f64>> lines;
        for (const TVectorRecord& r : got) {
            if (r.kind == 11) lines.emplace_back();
            ASSERT_FALSE(lines.empty());
            lines.back().push_back(r.x);
            lines.back().push_back(r.y);
        }
        std::vector<std::vector<f64>> open;
        std::size_t circleCount = 0;
        for (const std::vector<f64>& p : lines) {
            bool round = false;
            for (const f64 radius : circles[std::size_t(t)]) {
                bool all = p.size() > 8;
                for (std::size_t k = 0; k + 1 < p.size() && all; k += 2)
                    all = std::fabs(std::hypot(p[k] - xc, p[k + 1] - yc) - radius) < 2e-3;
                if (all) {
                    EXPECT_NEAR(p[0], xc + radius, 2e-3);
                    EXPECT_NEAR(p[1], yc, 2e-3);
                    ++circleCount;
                    round = true;
                    break;
                }
            }
            if (!round) open.push_back(p);
        }
        EXPECT_EQ(circleCount, circles[std::size_t(t)].size());
        // The other polylines: the table's, point by point, in any order.
        ASSERT_EQ(open.size(), want[std::size_t(t)].size());
        for (const std::vector<f64>& w : want[std::size_t(t)]) {
            const auto same = [&w](const std::vector<f64>& p) {
                if (p.size() != w.size()) return false;
                for (std::size_t k = 0; k < p.size(); ++k)
                    if (std::fabs(p[k] - w[k]) > 1e-4) return false;
                return true;
            };
            EXPECT_NE(std::find_if(open.begin(), open.end(), same), open.end()) << w[0] << " " << w[1];
        }
    }
}

// ---- The point pattern tool --------------------------------------------------------------

class PointPatternTool : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        RegisterReliefObjectType(ptOrnpkt, {.tool = ReliefToolPointPattern, .reEdit = nullptr,
                                            .reapply = ReapplyPointPatternObject});
    }
    void Run(u8 flag, const std::string& script) {
        Script(script);
        ReliefToolPointPattern(flag);
        test::Drain(Backend());
    }
    static std::string Typed(int entry, const char* value) {
        return Entry(entry) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
    }
    void PlaceOne() {
        Run(1, Typed(kPointEntrySize, "3") + Entry(kPointEntryApply) +
                   "wait 100\ntext 10 10\nkey Enter\nwait 300\nkey Esc\nwait 200\n");
    }
};

TEST_F(PointPatternTool, EscAtTheFirstPromptStoresNothingAndLeavesTheRelief) {
    const std::string before = Relief();
    Run(1, Entry(kPointEntryApply) + "wait 200\nkey Esc\nwait 200\n");
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(Store(), "");
}

TEST_F(PointPatternTool, AStampingStoppedWithEscIsNotStoredAndEndsTheInput) {
    // The first point is stored; Esc confirmed while the second is stamped
    // stops it: no object, no layer, and no third prompt.
    const std::string before = Relief();
    Run(1, Entry(kPointEntryApply) + "wait 100\ntext 10 10\nkey Enter\nwait 300\n" +
               "text 12 12\nkey Enter\nkey esc\nanswer yes\nwait 300\n");
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(Store().find("#000002"), std::string::npos) << Store();
    EXPECT_NE(Store().find("#000001"), std::string::npos) << Store();
    EXPECT_FALSE(Exists(Cache(2)));
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    int tagged = 0;
    for (const TVectorRecord& r : test::RecordsOf(Objects())) tagged += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tagged, 1);
    CamError = 0;
    // The rebuild gives the first form alone.
    const std::string placed = Relief();
    EXPECT_NE(placed, before);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), test::ReliefHeights(placed));
}

TEST_F(PointPatternTool, AReEditPreviewLeftWithTheRightButtonKeepsTheLineAndTheRelief) {
    PlaceOne();
    const std::string store = Store(), relief = Relief();
    ASSERT_NE(store.find("ORNPKT 3 1 4 \"\" 0"), std::string::npos) << store;
    PickObject(1);
    Run(0, Typed(kPointEntrySize, "6") + Entry(kPointEntryPreview) + "wait 300\n" + RightClick());
    EXPECT_EQ(Store(), store);
    EXPECT_EQ(Relief(), relief);
    EXPECT_TRUE(Exists(Cache(1)));
    // The apply writes the line; the rebuild computes the new size.
    PickObject(1);
    Run(0, Typed(kPointEntrySize, "6") + Entry(kPointEntryPreview) + "wait 300\n" + Entry(kPointEntryApply));
    EXPECT_NE(Store().find("ORNPKT 6 1 4 \"\" 0"), std::string::npos) << Store();
    EXPECT_FALSE(Exists(Cache(1)));
    RebuildReliefFromObjects(1);
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_NEAR(*std::max_element(h.begin(), h.end()), 600, 1);
}

TEST_F(PointPatternTool, StoredLinesThatNameNoFormOrALostProfileWriteNothing) {
    PlaceOne();
    // Form 900, form 0, a size below 0.01: the rebuild writes nothing.
    for (const char* line : {"ORNPKT 3 900 4 \"\" 0", "ORNPKT 3 0 4 \"\" 0", "ORNPKT 0.005 1 4 \"\" 0"}) {
        SCOPED_TRACE(line);
        PickObject(1);
        std::istringstream in(line);
        std::string code, name;
        f32 size = 0, base = 0;
        i16 form = 0;
        int mode = 0;
        in >> code >> size >> form >> mode >> name >> base;
        WriteOrnpktProps(kObjectSelectionFile, form, TCombineMode(mode), size, "", base);
        EraseIfExists(Cache(1));
        RebuildReliefFromObjects(1);
        for (i16 v : test::ReliefHeights(Relief())) ASSERT_EQ(v, 0);
    }
    // The list of a re-edit shows form 1 for a stored 900.
    PickObject(1);
    WriteOrnpktProps(kObjectSelectionFile, 900, cmAdd, 3, "", 0);
    PickObject(1);
    Run(0, "wait 100\npng stored-900.png\n" + RightClick());
    // A stroke form whose profile has gone: reported at the rebuild, nothing
    // computed.
    PickObject(1);
    WriteOrnpktProps(kObjectSelectionFile, 24, cmAdd, 3, "GONE.PLI", 0);
    EraseIfExists(Cache(1));
    Script("answer ok\nwait 100\n");
    RebuildReliefFromObjects(1);
    test::Drain(Backend());
    for (i16 v : test::ReliefHeights(Relief())) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace quor
