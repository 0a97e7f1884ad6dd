// The cylinder contour and the line gradient against numpy models of their
// cells (tests/relief_forms/oracles/line_forms.py) on a 64 x 64 grid: the
// half cylinder along an axis inside a rectangle, an island left empty, the
// dome of an axis of length 0, profile values of 0.0005 or less leaving
// cells alone; the ridge blending two profiles of lengths 2 and 6 with
// square ends; profiles of length 0 read without a division by their
// length; a re-apply that computes nothing leaves no layer as the object's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "relief/ReliefGrid.h"
#include "relief_forms/CylinderContourForm.h"
#include "relief_forms/LineGradientForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

struct LfPoint {
    f64 d, z;
};

// A quarter circle of radius r as (distance, height) points.
std::vector<LfPoint> LfRadius(f64 r, int n = 60) {
    std::vector<LfPoint> p;
    for (int k = 0; k <= n; ++k) {
        const f64 d = r * k / n;
        p.push_back({d, std::sqrt(std::max(0.0, r * r - d * d))});
    }
    return p;
}

class LineFormCells : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
    }
    std::string Grid() const {
        return std::to_string(spec_.rows) + " " + std::to_string(spec_.columns) + " " + ExactReal(spec_.dx) + " " +
               ExactReal(spec_.dy) + " " + ExactReal(spec_.dz) + " " + ExactReal(spec_.x0) + " " +
               ExactReal(spec_.y0);
    }
    void WriteProfile(const std::string& name, const std::vector<LfPoint>& p) {
        std::vector<TVectorRecord> r;
        for (const LfPoint& q : p) r.push_back(Rec(10, f32(q.d), f32(q.z)));
        WriteAll(RunPath(name), test::RecordBytes(r));
    }
    static std::string PointsText(const std::vector<LfPoint>& p) {
        std::string s;
        for (const LfPoint& q : p) s += ExactReal(f32(q.d)) + " " + ExactReal(f32(q.z)) + " ";
        return s;
    }
    static std::string Rings(const std::vector<TVectorRecord>& outline) {
        std::string s;
        for (const TVectorRecord& r : outline) {
            if (r.kind == 11 && !s.empty()) s += "|";
            s += ExactReal(f32(r.x)) + " " + ExactReal(f32(r.y)) + " ";
        }
        return s;
    }
    template <typename Fill>
    std::vector<i16> Layer(Fill fill) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        fill(layer, row);
        return test::LayerValues(layer);
    }
    // The cells against the model; how many were compared.
    int Compare(const std::vector<i16>& got, const std::string& args) {
        EXPECT_TRUE(test::RunFormOracle("line_forms.py",
                                        args + " '" + RunPath("want.raw") + "' '" + RunPath("care.raw") + "'"));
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
                EXPECT_NEAR(got[k], want[k], 1) << "cell " << k;
            }
        }
        return compared;
    }
    test::ReliefSpec spec_;
};

TEST_F(LineFormCells, CylinderContourFollowsTheAxisDistanceInsideTheContours) {
    std::vector<TVectorRecord> ring = test::Square(2, 2, 28);
    for (const TVectorRecord& r : test::Square(12, 12, 8)) ring.push_back(r);
    const struct Case {
        const char* name;
        std::vector<TVectorRecord> contours;
        TCylinderAxis axis;
        std::vector<LfPoint> profile;
        f32 base;
    } cases[] = {
        // A half cylinder of radius 6 along x, with round caps inside.
        {"rectangle", {Rec(11, 4, 4), Rec(10, 28, 4), Rec(10, 28, 20), Rec(10, 4, 20), Rec(10, 4, 4)},
         {8, 12, 24, 12}, LfRadius(6), 0.5f},
        // An island inside a square stays empty, the ring is filled.
        {"island", ring, {4, 16, 28, 16}, LfRadius(12), 0},
        // An axis of length 0: a dome around its point.
        {"dome", test::Square(4, 4, 24), {16, 16, 16, 16}, LfRadius(9), 0.25f},
        // A profile that is 0 from 3 to 8 leaves those cells alone; beyond
        // its end the end height (at least 0.001) counts.
        {"zero part", test::Square(2, 2, 28), {6, 16, 26, 16}, {{0, 2}, {2, 2}, {3, 0}, {8, 0}}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(c.contours));
        WriteProfile("SPVERL.TMP", c.profile);
        const std::vector<i16> got =
            Layer([&](TReliefRaster& l, i32& row) { RasteriseCylinderContour(c.axis, c.base, l, row); });
        const std::string axis = ExactReal(c.axis.x1) + " " + ExactReal(c.axis.y1) + " " + ExactReal(c.axis.x2) + " " +
                                 ExactReal(c.axis.y2);
        EXPECT_GT(Compare(got, "cylinder '" + Grid() + "' " + ExactReal(c.base) + " '" + PointsText(c.profile) +
                                   "' '" + axis + "' '" + Rings(c.contours) + "'"),
                  1000);
    }
    // The island's middle (16, 16): unset; the ring beside it is raised.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(ring));
    WriteProfile("SPVERL.TMP", LfRadius(12));
    const std::vector<i16> island =
        Layer([&](TReliefRaster& l, i32& row) { RasteriseCylinderContour({4, 16, 28, 16}, 0, l, row); });
    EXPECT_EQ(island[32 * 64 + 32], -32767);
    EXPECT_EQ(island[32 * 64 + 14], 1200);  // on the axis at x = 7
}

TEST_F(LineFormCells, CylinderCellsOnTheAxisAndBeyondItsEnds) {
    const std::vector<LfPoint> r6 = LfRadius(6);
    WriteProfile("SPVERL.TMP", r6);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(1, 1, 30)));
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& row) { RasteriseCylinderContour({10, 16, 20, 16}, 1, l, row); });
    // On the axis: the first sample plus the base; 3 beyond the end at
    // x = 23: the profile at 3 (sqrt 27) plus the base, a round cap.
    EXPECT_EQ(got[32 * 64 + 30], 700);
    EXPECT_NEAR(got[32 * 64 + 46], std::lround((std::sqrt(27.0) + 1) / 0.01), 1);
    EXPECT_NEAR(CylinderAxisDistance({10, 16, 20, 16}, 23, 20), 5.0, 1e-9);
    EXPECT_NEAR(CylinderAxisDistance({10, 16, 10, 16}, 13, 20), 5.0, 1e-9);
}

TEST_F(LineFormCells, LineGradientBlendsTwoProfilesAlongTheSegment) {
    // 64 x 64 points of 1 mm: a 40 mm segment from (10, 30) to (50, 30).
    spec_.dx = spec_.dy = 1.0f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
    const std::vector<LfPoint> p1 = LfRadius(2), p2 = LfRadius(6);
    WriteProfile("p1.TMP", p1);
    WriteProfile("p2.TMP", p2);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({Rec(11, 10, 30), Rec(10, 50, 30)}));
    for (const f32 base : {0.0f, 0.75f}) {
        SCOPED_TRACE(base);
        const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& row) {
            RasteriseLineGradient(RunPath("p1.TMP"), RunPath("p2.TMP"), base, l, row);
        });
        EXPECT_GT(Compare(got, "linegrad '" + Grid() + "' " + ExactReal(base) + " '" + PointsText(p1) + "' '" +
                                   PointsText(p2) + "' '10 30 50 30'"),
                  300);
        // At the middle a cell 2 from the axis reads both profiles at 0.5 of
        // their lengths and takes their mean: (sqrt 3 + sqrt 27) / 2.
        const f64 mean = (std::sqrt(3.0) + std::sqrt(27.0)) / 2 + base;
        EXPECT_NEAR(got[32 * 64 + 30], std::lround(mean / 0.01), 1);
        // Square ends: nothing before A or beyond B; 4 wide at A, 12 at B.
        for (int y = 20; y <= 40; ++y) {
            EXPECT_EQ(got[std::size_t(y * 64 + 9)], -32767);
            EXPECT_EQ(got[std::size_t(y * 64 + 51)], -32767);
        }
        EXPECT_EQ(got[33 * 64 + 10], -32767);  // 3 from the axis at A
        EXPECT_NE(got[35 * 64 + 50], -32767);  // 5 from the axis at B
    }
}

TEST_F(LineFormCells, ProfilesOfLengthZeroAreReadWithoutDividingByTheirLength) {
    WriteAll(RunPath("one.TMP"), test::RecordBytes({Rec(10, 0, 1.5f)}));
    WriteProfile("p2.TMP", LfRadius(6));
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({Rec(11, 4, 16), Rec(10, 28, 16)}));
    const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& row) {
        RasteriseLineGradient(RunPath("one.TMP"), RunPath("p2.TMP"), 0, l, row);
    });
    int set = 0;
    for (i16 v : got) {
        ASSERT_TRUE(v == -32767 || (v >= 0 && v <= 600)) << v;
        set += v != -32767 ? 1 : 0;
    }
    EXPECT_GT(set, 100);
    TProfileCurve empty;
    EXPECT_EQ(FormProfileAt(empty, 0.3), 0.0);
    EXPECT_TRUE(std::isnan(FormProfileAt(empty, std::numeric_limits<f64>::quiet_NaN())));
    EXPECT_EQ(f32(FormProfileAt(empty, 1.0)), empty.endHeight);
    // The cylinder with a one-point profile: the end height everywhere.
    TProfileCurve one;
    ResampleProfile(std::vector<TProfilePoint>{{10, 0.0f, 1.5f}}.data(), 1, one, 1, 1);
    EXPECT_NEAR(CylinderContourHeight(one, {1, 1, 5, 1}, 0.5, 3, 3), 2.0, 1e-6);
}

TEST_F(LineFormCells, AReapplyThatComputesNothingLeavesNoLayerAsTheObjects) {
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    const struct Case {
        const char* name;
        std::vector<TVectorRecord> contour;
        void (*write)();
        void (*reapply)(i32);
    } cases[] = {
        {"cylinder", test::Square(2, 2, 10),
         [] { WriteKozyliProps(kObjectSelectionFile, "missing.TM1", 0, 3, 3, 9, 9, cmAdd); },
         ReapplyCylinderContourObject},
        {"line gradient", {Rec(11, 2, 2), Rec(10, 12, 12)},
         [] { WriteLinverProps(kObjectSelectionFile, "missing.TM1", "missing2.TM1", 0, cmAdd); },
         ReapplyLineGradientObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreatePropertyStore();
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(c.contour));
        c.write();
        // A layer an earlier computation left, and a stale layer of the
        // object of another grid.
        WriteAll(RunPath("ROSICH.TMR"), before);
        test::ReliefSpec other = spec_;
        other.rows = 10;
        WriteAll(Cache(1), test::ReliefFileBytes(other, std::vector<i16>(640, 7)));
        c.reapply(1);
        EXPECT_FALSE(Exists(Cache(1)));
        EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    }
}

TEST_F(LineFormCells, RecordFiftyTwoKeepsTheLastValuesAndRefusesABaseThatIsNoNumber) {
    StoreLineGradientParams({"a.TM1", "PROJECT/b.TM1", 1.5f, 3});
    TLineGradientParams r{};
    ReadParamRecord(kLineGradientRecord, &r, i32(sizeof r));
    const auto* b = reinterpret_cast<const u8*>(&r);
    EXPECT_EQ(b[4], 5);
    EXPECT_EQ(b[5], 'a');
    EXPECT_EQ(b[260], 13);
    EXPECT_EQ(b[516], 3);
    TLineGradient g = LoadLineGradientParams();
    EXPECT_EQ(g.profile1, "a.TM1");
    EXPECT_EQ(g.profile2, "PROJECT/b.TM1");
    EXPECT_EQ(g.base, 1.5f);
    EXPECT_EQ(g.mode, 3);
    r.baseHeight = std::numeric_limits<f32>::quiet_NaN();
    WriteParamRecord(kLineGradientRecord, &r, i32(sizeof r));
    EXPECT_EQ(LoadLineGradientParams().base, 0.0f);
}

}  // namespace
}  // namespace quor
