// The profile stamper against a brute-force oracle written here: each
// cell's height is worked out on its own from the geometry (distance to the
// stamp point or to the segment, z along it), with the sampling rules of the
// stamper (point stamps measure from the scan line 0.1 dy above the row and
// take the sample below the distance; sweeps measure from the row and
// interpolate). Cells on a rounding border (distance within a cell of the
// stamp's edge) are left out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefShapesTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::TestGrid;

class ProfileStamper : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

const TestGrid kStampGrid{64, 64, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.01f};

// A dome edge of radius r: height sqrt(r^2 - x^2), falling from r to 0.
std::unique_ptr<TProfileCurve> StampBall(f32 r) {
    auto c = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(3, *c, r, 0, 1, 1);
    return c;
}

f64 OracleSample(const TProfileCurve& p, f64 d) {
    const i32 k = std::min(i32(d / p.step), 1999);
    return p.samples[k];
}

f64 OracleInterp(const TProfileCurve& p, f64 d) {
    if (d >= p.length) return p.endHeight;
    const i32 k = std::min(i32(d / p.step), 1998);
    return p.samples[k] + (d - k * f64(p.step)) / p.step * (f64(p.samples[k + 1]) - p.samples[k]);
}

// An oracle cell: a height in mm, or none; uncertain cells are not compared.
struct OracleCell {
    bool set = false;
    f64 mm = 0;
    bool uncertain = false;
    void Take(f64 h, bool minMode) {
        if (!set || (minMode ? h < mm : h > mm)) mm = h;
        set = true;
    }
};

using OracleFn = std::function<void(f64 x, f64 yRow, OracleCell& cell)>;

// A point stamp's contribution to a cell (z the axis height).
void OraclePoint(const TProfileCurve& p, f64 px, f64 py, f64 z, f64 x, f64 yRow, OracleCell& cell, bool minMode,
                 bool above) {
    const f64 ys = yRow + 0.1 * kStampGrid.dy;
    const f64 d = std::hypot(x - px, ys - py);
    if (std::fabs(d - p.length) < 1.5 * kStampGrid.dx) cell.uncertain = true;
    if (d > p.length) return;
    const f64 h = OracleSample(p, d) + z;
    if (above && h <= 0.0005) return;
    cell.Take(h, minMode);
}

// A segment sweep's contribution (measured from the row itself).
void OracleSegment(const TProfileCurve& p, const TVectorRecord& a, const TVectorRecord& b, f64 x, f64 y,
                   OracleCell& cell, bool minMode, bool above, f64 reference) {
    const f64 ex = f64(b.x) - a.x, ey = f64(b.y) - a.y, l2 = ex * ex + ey * ey;
    const f64 t = ((x - a.x) * ex + (y - a.y) * ey) / l2;
    const f64 l = std::sqrt(l2);
    if (t * l < -1.5 * kStampGrid.dx || t * l > l + 1.5 * kStampGrid.dx) return;
    const f64 tc = std::clamp(t, 0.0, 1.0);
    const f64 d = std::hypot(x - (a.x + tc * ex), y - (a.y + tc * ey));
    if (t * l < 1.5 * kStampGrid.dx || t * l > l - 1.5 * kStampGrid.dx) cell.uncertain = true;
    if (std::fabs(d - p.length) < 1.5 * kStampGrid.dx) cell.uncertain = true;
    if (d > p.length || t < 0 || t > 1) return;
    f64 z = a.value + tc * (f64(b.value) - a.value);
    if (above) z -= reference;
    const f64 h = z + OracleInterp(p, d);
    if (above && h <= 0.0005) return;
    cell.Take(h, minMode);
}

// Compares the layer with the oracle on every certain cell (one height step).
void ExpectStampOracle(const TReliefRaster& layer, const OracleFn& oracle, f64 base, const std::string& what) {
    i32 compared = 0;
    for (i32 r = 0; r < layer.Rows(); ++r)
        for (i32 c = 0; c < layer.Columns(); ++c) {
            OracleCell cell;
            oracle(kStampGrid.x0 + c * kStampGrid.dx, kStampGrid.y0 + r * kStampGrid.dy, cell);
            if (cell.uncertain) continue;
            ++compared;
            const i16 got = layer.Row(r)[c];
            if (!cell.set) {
                EXPECT_EQ(got, kReliefUnset) << what << " row " << r << " column " << c;
                continue;
            }
            const f64 want = std::nearbyint((cell.mm + base) / kStampGrid.dz);
            EXPECT_NEAR(got, want, 1.0) << what << " row " << r << " column " << c;
        }
    EXPECT_GT(compared, layer.Rows() * layer.Columns() / 2) << what;
}

TEST_F(ProfileStamper, StampsMatchTheBruteForceOracle) {
    const auto ball = StampBall(6.0f);
    const TProfileCurve& p = *ball;
    struct Case {
        const char* what;
        std::vector<TVectorRecord> records;
        u8 minMode, above, roundEnds;
        f32 base, reference;
    };
    const Case cases[] = {
        {"one point", {MakeRecord(11, 15.2f, 16.1f), MakeRecord(12, 15.2f, 16.1f, 2.0f)}, 0, 0, 1, 0, 0},
        {"one segment", {MakeRecord(11, 6, 9), MakeRecord(10, 25, 21)}, 0, 0, 1, 0.5f, 0},
        {"rising z", {MakeRecord(11, 5, 20), MakeRecord(12, 7, 20, 0.5f), MakeRecord(12, 27, 12, 3.0f)}, 0, 0, 1, 0, 0},
        {"min mode on a fresh layer", {MakeRecord(11, 8, 8), MakeRecord(10, 24, 24)}, 1, 0, 1, 0, 0},
        {"above a reference", {MakeRecord(11, 8, 22), MakeRecord(12, 9, 22, 4.0f), MakeRecord(12, 26, 8, 1.0f)}, 0,
         1, 1, 0, 3.0f},
    };
    for (const Case& c : cases) {
        TReliefRaster layer;
        ASSERT_TRUE(test::BlankLayer(layer, kStampGrid));
        std::vector<TVectorRecord> recs = c.records;
        StampToolAlongRecords(recs.data(), i32(recs.size()), layer, p, c.minMode, c.above, c.roundEnds, c.base,
                              c.reference);
        const OracleFn oracle = [&](f64 x, f64 y, OracleCell& cell) {
            // Kind-10 records are walked at z 0; moves start at z 0.
            std::vector<TVectorRecord> pts = c.records;
            for (TVectorRecord& r : pts)
                if (r.kind == 10 || r.kind == 11) r.value = 0;
            const bool minMode = c.minMode == 1, above = c.above == 1;
            const f64 ref = above ? c.reference : 0.0;
            for (std::size_t k = 1; k < pts.size(); ++k) {
                const TVectorRecord &a = pts[k - 1], &b = pts[k];
                const f64 len = std::hypot(f64(b.x) - a.x, f64(b.y) - a.y);
                if (k == 1 && len >= 0.001 && c.roundEnds)
                    OraclePoint(p, a.x, a.y, a.value - ref, x, y, cell, minMode, above);
                if (len > kStampGrid.dx) {
                    OracleSegment(p, a, b, x, y, cell, minMode, above, ref);
                    OraclePoint(p, b.x, b.y, b.value - ref, x, y, cell, minMode, above);
                } else {
                    OraclePoint(p, a.x, a.y, std::max(f32(a.value), f32(b.value)) - ref, x, y, cell, minMode, above);
                }
            }
        };
        ExpectStampOracle(layer, oracle, c.base, c.what);
    }
}

TEST_F(ProfileStamper, AboveModeDeepBelowTheReferenceWritesNothing) {
    const auto ball = StampBall(4.0f);
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, kStampGrid));
    std::vector<TVectorRecord> recs = {MakeRecord(11, 5, 5), MakeRecord(12, 6, 5, 1.0f), MakeRecord(12, 25, 20, 1.0f)};
    StampToolAlongRecords(recs.data(), 3, layer, *ball, 0, 1, 1, 0, 5.5f);
    StampToolAtPointAbove(MakeRecord(12, 20, 20, 1.0f), *ball, layer, 5.5f);
    StampToolAlongSegmentAbove(recs[1], recs[2], layer, 5.5f, *ball);
    for (i32 r = 0; r < layer.Rows(); ++r)
        for (i32 k = 0; k < layer.Columns(); ++k) ASSERT_EQ(layer.Row(r)[k], kReliefUnset);
}

TEST_F(ProfileStamper, ShortSegmentStampsOnceWithTheHigherZ) {
    const auto ball = StampBall(3.0f);
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, kStampGrid));
    // 0.3 mm long (dx is 0.5) rising from 1 to 2 mm: one stamp at the start at 2 mm.
    StampToolAlongSegment(MakeRecord(12, 16, 16, 1.0f), MakeRecord(12, 16.3f, 16, 2.0f), layer, *ball, 0, 0, 0, 0, 1);
    TReliefRaster want;
    ASSERT_TRUE(test::BlankLayer(want, kStampGrid));
    StampToolAtPoint(MakeRecord(12, 16, 16, 2.0f), 0, 0, want, *ball, 0, 0);
    EXPECT_EQ(test::LayerValues(layer), test::LayerValues(want));
    EXPECT_EQ(test::LayerAt(layer, 32, 32), 500);  // 2 mm + the ball's 3 mm
}

TEST_F(ProfileStamper, EmptyProfileAndDamagedRecordsStampNothing) {
    TProfileCurve empty;
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, kStampGrid));
    StampToolAtPoint(MakeRecord(12, 10, 10, 1.0f), 0, 0, layer, empty, 0, 0);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const auto ball = StampBall(2.0f);
    std::vector<TVectorRecord> recs = {MakeRecord(11, nan, 3), MakeRecord(10, 10, inf), MakeRecord(12, 5, 5, nan)};
    EXPECT_EQ(StampToolAlongRecords(recs.data(), 3, layer, *ball, 0, 0, 1, 0, 0), 3);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    EXPECT_EQ(SweepProfileOneSide(recs.data(), 3, 0, layer, *ball, 1, 0), 2);
    for (i32 r = 0; r < layer.Rows(); ++r)
        for (i32 k = 0; k < layer.Columns(); ++k) ASSERT_EQ(layer.Row(r)[k], kReliefUnset);
}

// A stamp whose distance rounds to the radius reads the last sample, not
// one beyond the 2000 (the sanitizer build watches the reads).
TEST_F(ProfileStamper, DistanceAtTheRadiusStaysInTheSamples) {
    auto flat = std::make_unique<TProfileCurve>();
    const TProfilePoint pts[] = {{11, 0, 1}, {10, 1.0f, 1}};
    ResampleProfile(pts, 2, *flat, 1, 1);
    const TestGrid g{8, 8, 0, 0, 0.25f, 0.25f, 0, 0.01f};
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, g));
    StampToolAtPoint(MakeRecord(12, 0.0f, 0.0f - 0.025f, 0.0f), 0, 0, layer, *flat, 0, 0);
    StampToolAlongSegment(MakeRecord(12, 0, 1.0f), MakeRecord(12, 2.0f, 1.0f), layer, *flat, 0, 0, 0, 0, 0);
    EXPECT_EQ(test::LayerAt(layer, 0, 4), 100);  // exactly 1 mm from the axis
}

// The one-sided sweep of a 20 mm square: the band lies on the swept side,
// within R of the sides, at the profile's height of the distance; outer
// corners of a clockwise square are round.
TEST_F(ProfileStamper, OneSidedSweepOfASquare) {
    const auto ball = StampBall(4.0f);
    const TProfileCurve& p = *ball;
    const f64 lo = 22.13, hi = 42.13;  // off the grid rows, inside 0..31.5 mm
    std::vector<TVectorRecord> ccw = {MakeRecord(11, lo, lo), MakeRecord(10, hi, lo), MakeRecord(10, hi, hi),
                                      MakeRecord(10, lo, hi), MakeRecord(10, lo, lo)};
    for (TVectorRecord& r : ccw) r.x -= 16, r.y -= 16;
    std::vector<TVectorRecord> cw(ccw.rbegin(), ccw.rend());
    cw[0].kind = 11;
    cw[cw.size() - 1].kind = 10;
    struct Case {
        const char* what;
        const std::vector<TVectorRecord>* records;
        u8 side;
        bool inside;  // whether the band lies inside the square
    };
    const Case cases[] = {
        {"counter-clockwise, left", &ccw, 0, true},
        {"counter-clockwise, right", &ccw, 1, false},
        {"clockwise, left", &cw, 0, false},
        {"clockwise, right", &cw, 1, true},
    };
    const f64 a = lo - 16, b = hi - 16;
    for (const Case& c : cases) {
        TReliefRaster layer;
        ASSERT_TRUE(test::BlankLayer(layer, kStampGrid));
        SweepProfileOneSide(c.records->data(), 5, c.side, layer, p, 0, 0);
        const OracleFn oracle = [&](f64 x, f64 y, OracleCell& cell) {
            const bool in = x > a && x < b && y > a && y < b;
            const f64 dx = x < a ? a - x : x > b ? x - b : 0, dy = y < a ? a - y : y > b ? y - b : 0;
            const f64 inner = std::min({x - a, b - x, y - a, b - y});
            const f64 edge = in ? inner : std::hypot(dx, dy);
            if (edge < 1.5 * kStampGrid.dx || std::fabs(edge - p.length) < 1.5 * kStampGrid.dx) cell.uncertain = true;
            if (!in && dx > 0 && dy > 0) {
                // The outer corner: a wedge stamp, measured from the scan line.
                const f64 ys = y + 0.1 * kStampGrid.dy;
                const f64 cy = y < a ? a : b, cx = x < a ? a : b;
                const f64 d = std::hypot(x - cx, ys - cy);
                if (std::fabs(d - p.length) < 1.5 * kStampGrid.dx || std::min(dx, dy) < 1.5 * kStampGrid.dx)
                    cell.uncertain = true;
                if (!c.inside && d <= p.length) cell.Take(OracleSample(p, d), false);
                return;
            }
            if (in != c.inside || edge >= p.length) return;
            if (in && std::fabs(std::fabs(x - (a + b) / 2) - std::fabs(y - (a + b) / 2)) < 1.5 * kStampGrid.dx)
                cell.uncertain = true;  // on a diagonal two sides are equally near
            const f64 h = OracleInterp(p, edge);
            if (h > 0) cell.Take(h, false);
        };
        ExpectStampOracle(layer, oracle, 0, c.what);
    }
}

// The stampers of the simulation run on a worker thread while the main
// thread merges another layer into the working relief.
TEST_F(ProfileStamper, WorkerThreadStampsWhileTheMainThreadMerges) {
    test::ReliefSpec spec{.rows = 32, .columns = 32, .dz = 0.01f};
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(32 * 32, 0)));
    const auto ball = StampBall(3.0f);
    TReliefRaster simLayer;
    ASSERT_TRUE(test::BlankLayer(simLayer, kStampGrid));
    std::thread worker([&] {
        for (i32 k = 0; k < 40; ++k) {
            const TVectorRecord a = MakeRecord(12, f32(2 + k % 20), 5, 1.0f), b = MakeRecord(12, f32(8 + k % 20), 25, 2.0f);
            StampToolAlongSegmentAbove(a, b, simLayer, 0.5f, *ball);
            StampToolAtPointAbove(b, *ball, simLayer, 0.5f);
        }
    });
    for (i32 k = 0; k < 5; ++k) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        ASSERT_EQ(CamError, 0);
        i16* r = SelectLayerRow(layer, row, 3.0);
        for (i32 c = 0; c < layer.Columns(); ++c) r[c] = i16(10 * k + c);
        CloseLayer(layer, -1, cmMax);
    }
    worker.join();
    EXPECT_GT(test::LayerAt(simLayer, 15 * 2, 10 * 2), 0);
}

}  // namespace
}  // namespace quor
