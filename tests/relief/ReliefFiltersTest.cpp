// The correction filters: spike, median and ball filter against Python
// transcriptions of their steps (in-place order kept) on random reliefs
// with holes; the first row's median against scipy.signal.medfilt; the
// small cases (a spike on a flat, a ramp kept, too few rows copied, a flat
// relief unchanged); holes that stay holes and make no pits; the ball
// filter's single spike pulled onto the ball through its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;
constexpr i16 kRfU = kReliefUnset;

class ReliefFilters : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string Dims(i32 rows, i32 columns) { return " " + std::to_string(rows) + " " + std::to_string(columns); }

// Random rough reliefs with spikes and holes.
std::vector<i16> RoughRelief(std::mt19937& rng, i32 rows, i32 columns, bool holes) {
    std::uniform_int_distribution<int> noise(-30, 30), spike(0, 9), hole(0, 19);
    std::vector<i16> v(std::size_t(rows) * std::size_t(columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) {
            i32 x = 1000 + 20 * r - 15 * c + noise(rng);
            if (spike(rng) == 0) x += spike(rng) < 5 ? 400 : -400;
            v[std::size_t(r * columns + c)] = holes && hole(rng) == 0 ? kRfU : i16(x);
        }
    return v;
}

TEST_F(ReliefFilters, FiltersEqualTranscriptions) {
    std::mt19937 rng(157);
    struct Shape {
        i32 rows, columns;
        bool holes;
    } shapes[] = {{12, 15, true}, {9, 7, false}, {5, 3, true}, {6, 1, false}};
    test::ReshapeOracle oracle(RunPath(""));
    std::vector<std::vector<i16>> grids;
    for (std::size_t k = 0; k < std::size(shapes); ++k) {
        const Shape& s = shapes[k];
        grids.push_back(RoughRelief(rng, s.rows, s.columns, s.holes));
        const std::string g = oracle.Grid("g" + std::to_string(k), grids.back());
        const std::string n = std::to_string(k);
        oracle.Job("spike " + g + Dims(s.rows, s.columns) + " 10 " + oracle.Path("s" + n));
        oracle.Job("median " + g + Dims(s.rows, s.columns) + " " + oracle.Path("m" + n));
        oracle.Job("ball " + g + Dims(s.rows, s.columns) + " 0.01 0.5 1.2 " + oracle.Path("b" + n));
    }
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(shapes); ++k) {
        const Shape& s = shapes[k];
        const std::string n = std::to_string(k);
        SCOPED_TRACE("relief " + n);
        i16 zmin = 0, zmax = 0;
        test::SetRange(grids[k], zmin, zmax);
        const ReliefSpec spec{.rows = s.rows, .columns = s.columns, .zmin = zmin, .zmax = zmax, .dx = 0.5f,
                              .dy = 0.8f, .dz = 0.01f};
        const std::string src = test::ReliefFileBytes(spec, grids[k]);
        WriteAll(RunPath("RELAR0.BAK"), src);
        i32 changed = -1;
        SpikeFilterFile("RELAR0.BAK", "RELAR0.TMR", changed, 0.1f);
        ASSERT_EQ(ReliefIoState, 0);
        std::string out = ReadAll(RunPath("RELAR0.TMR"));
        EXPECT_EQ(out.substr(0, 128), src.substr(0, 128));
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("s" + n)) << "spike";
        EXPECT_EQ(std::to_string(changed), oracle.Text("s" + n + ".txt")) << "spike";
        MedianFilterFile("RELAR0.BAK", "RELAR0.TMR", changed);
        ASSERT_EQ(ReliefIoState, 0);
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), oracle.Result("m" + n)) << "median";
        EXPECT_EQ(std::to_string(changed), oracle.Text("m" + n + ".txt")) << "median";
        BallFilterFile("RELAR0.BAK", "RELAR0.TMR", 1.2f);
        ASSERT_EQ(ReliefIoState, 0);
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), oracle.Result("b" + n)) << "ball";
        // Holes stay holes; no new ones.
        for (const char* f : {"s", "m", "b"}) {
            const std::vector<i16> r = oracle.Result(f + n);
            for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i] == kRfU, grids[k][i] == kRfU) << f << " " << i;
        }
    }
}

TEST_F(ReliefFilters, FirstRowMedianEqualsMedfilt) {
    std::mt19937 rng(3);
    const i32 rows = 6, columns = 41;
    const std::vector<i16> v = RoughRelief(rng, rows, columns, false);
    TReliefRaster r;
    ASSERT_TRUE(test::MakeLayer(r, rows, columns, v));
    i32 changed = 0;
    MedianFilterRaster(r, changed, false);
    test::ReshapeOracle oracle(RunPath(""));
    oracle.Job("medfilt " + oracle.Grid("row.raw", std::vector<i16>(v.begin(), v.begin() + columns)) + " 41 " +
               oracle.Path("row.out"));
    ASSERT_TRUE(oracle.Run());
    EXPECT_EQ(std::vector<i16>(r.Row(0), r.Row(0) + columns), oracle.Result("row.out"));
}

TEST_F(ReliefFilters, SmallCases) {
    // Spike filter, tolerance 0.1 mm with dz 0.01 (t = 10): a point 50 above
    // a flat surface becomes the flat height; a point on a ramp stays.
    std::vector<i16> flat(7 * 7, 300);
    flat[3 * 7 + 3] = 350;
    std::vector<i16> ramp(7 * 7);
    for (i32 r = 0; r < 7; ++r)
        for (i32 c = 0; c < 7; ++c) ramp[std::size_t(r * 7 + c)] = i16(100 * c);
    const ReliefSpec spec{.rows = 7, .columns = 7, .zmax = 600, .dz = 0.01f};
    struct Case {
        const char* what;
        std::vector<i16> in;
        i32 changed;
        i16 centre;
    } cases[] = {{"spike on a flat", flat, 1, 300}, {"ramp", ramp, 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, c.in));
        i32 changed = -1;
        SpikeFilterFile("SRC.TMR", "OUT.TMR", changed, 0.1f);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR")))[3 * 7 + 3], c.centre);
    }
    // A hole beside a point makes no pit: the point is left, the hole stays.
    std::vector<i16> holed(7 * 7, 300);
    holed[3 * 7 + 3] = kRfU;
    holed[3 * 7 + 4] = 500;
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, holed));
    i32 changed = -1;
    SpikeFilterFile("SRC.TMR", "OUT.TMR", changed, 0.1f);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR"))), holed);
    TReliefRaster hr;
    ASSERT_TRUE(test::MakeLayer(hr, 7, 7, holed));
    MedianFilterRaster(hr, changed, false);
    EXPECT_EQ(test::LayerValues(hr)[3 * 7 + 3], kRfU);
    EXPECT_EQ(test::LayerValues(hr)[3 * 7 + 2], 300);

    // Too few rows: the source is copied unchanged (the target holds it).
    const std::vector<i16> four(4 * 5, 77);
    const std::string src4 = test::ReliefFileBytes(ReliefSpec{.rows = 4, .columns = 5, .zmin = 77, .zmax = 77}, four);
    WriteAll(RunPath("SRC.TMR"), src4);
    SpikeFilterFile("SRC.TMR", "OUT.TMR", changed, 0.1f);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), src4);
    const std::string src2 = test::ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 5, .zmin = 77, .zmax = 77},
                                                   std::vector<i16>(10, 77));
    WriteAll(RunPath("SRC.TMR"), src2);
    std::remove(RunPath("OUT.TMR").c_str());
    BallFilterFile("SRC.TMR", "OUT.TMR", 1.0f);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), src2);
    // A ball value that is no positive number: a copy too.
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, flat));
    for (f32 bad : {0.0f, -1.0f, std::nanf("")}) {
        std::remove(RunPath("OUT.TMR").c_str());
        BallFilterFile("SRC.TMR", "OUT.TMR", bad);
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR"))), flat) << bad;
    }

    // Median: a flat relief changes nothing; 100 between 0s becomes 0, and
    // stays when its column neighbours are 100 too.
    TReliefRaster m;
    ASSERT_TRUE(test::MakeLayer(m, 6, 6, std::vector<i16>(36, 40)));
    MedianFilterRaster(m, changed, false);
    EXPECT_EQ(changed, 0);
    std::vector<i16> lone(5 * 5, 0), column(5 * 5, 0);
    lone[2 * 5 + 2] = 100;
    for (i32 r = 1; r <= 3; ++r) column[std::size_t(r * 5 + 2)] = 100;
    TReliefRaster m1, m2;
    ASSERT_TRUE(test::MakeLayer(m1, 5, 5, lone));
    MedianFilterRaster(m1, changed, false);
    EXPECT_EQ(test::LayerValues(m1)[2 * 5 + 2], 0);
    ASSERT_TRUE(test::MakeLayer(m2, 5, 5, column));
    MedianFilterRaster(m2, changed, false);
    EXPECT_EQ(test::LayerValues(m2)[2 * 5 + 2], 100);

    // A damaged source: state 2 and no target.
    WriteAll(RunPath("CUT.TMR"), test::ReliefFileBytes(spec, flat).substr(0, 140));
    std::remove(RunPath("OUT.TMR").c_str());
    SpikeFilterFile("CUT.TMR", "OUT.TMR", changed, 0.1f);
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
}

// Ball of radius 1 mm on a 0.1 mm grid: a spike of 1 mm is pulled down onto
// the ball through its neighbours above and below; it lies within dz / 2 of
// the circle of radius 1 through the pair, its centre computed here on its
// own.
TEST_F(ReliefFilters, BallPullsASpikeOntoTheBall) {
    const f64 dz = 0.001, s = 0.1, radius = 1.0;
    std::vector<i16> v(3 * 5, 0);
    v[1 * 5 + 2] = 1000;  // 1 mm
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 5, .zmax = 1000, .dx = 0.1f,
                                                                  .dy = 0.1f, .dz = 0.001f}, v));
    BallFilterFile("SRC.TMR", "OUT.TMR", 1.0f);
    ASSERT_EQ(ReliefIoState, 0);
    const std::vector<i16> out = test::ReliefHeights(ReadAll(RunPath("OUT.TMR")));
    // The first pass pairs the spike with the points above and below (both 0):
    // the ball below through (0, 0) and (2s, 0) has its top at x = s; the
    // passes along the row leave it there.
    const f64 cz = -std::sqrt(radius * radius - s * s);
    const f64 top = cz + radius;
    EXPECT_NEAR(out[1 * 5 + 2] * dz, top, dz / 2 + 1e-9);
    EXPECT_LT(out[1 * 5 + 2], 1000);
    // A radius smaller than half the pair's distance: the middle of the pair.
    BallFilterFile("SRC.TMR", "OUT.TMR", 0.2f);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR")))[1 * 5 + 2], 0);
}

}  // namespace
}  // namespace quor
