// The band and spiral tools against independent models: the weave's
// crossings against shapely's noding (a figure-of-eight, a trefoil, two
// overlapping loops; the over/under kinds of the four crossing orders), the
// grid search against the test of every pair, the band's heights at a
// crossing on a 64 x 64 grid, the weave's edge cases and mends, the wave's
// transitions against numpy's Bezier, the spiral's records against a
// transcription of its rules and its stamped relief against a brute force
// per grid point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/SpiralPattern.h"
#include "relief_tools/WaveTool.h"
#include "relief_tools/WeaveTool.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

constexpr i32 kBtSide = 64;
constexpr f32 kBtDx = 0.25f, kBtDz = 0.01f;

test::ReliefSpec BtSpec() {
    test::ReliefSpec s;
    s.rows = s.columns = kBtSide;
    s.dx = s.dy = kBtDx;
    s.dz = kBtDz;
    return s;
}

// A closed polyline through the points of f(t), t from t0 over one period.
template <class F>
std::vector<TVectorRecord> BtCurve(F f, i32 n, f64 t0 = 0) {
    std::vector<TVectorRecord> r;
    for (i32 k = 0; k <= n; ++k) {
        const f64 t = t0 + 2 * M_PI * k / n;
        f64 x = 0, y = 0;
        f(t, x, y);
        r.push_back(test::Rec(r.empty() ? 11 : 10, f32(x), f32(y)));
    }
    r.back().x = r.front().x;
    r.back().y = r.front().y;
    return r;
}

// (An odd count keeps the vertices off the crossing.)
std::vector<TVectorRecord> BtFigureEight(f64 cx, f64 cy, f64 a, f64 b, i32 n = 241) {
    return BtCurve([&](f64 t, f64& x, f64& y) { x = cx + a * std::sin(t); y = cy + b * std::sin(2 * t); }, n,
                   M_PI / 2);
}
std::vector<TVectorRecord> BtTrefoil() {
    return BtCurve([](f64 t, f64& x, f64& y) {
        x = 20 + 3 * (std::sin(t) + 2 * std::sin(2 * t));
        y = 20 + 3 * (std::cos(t) - 2 * std::cos(2 * t));
    }, 301);
}
std::vector<TVectorRecord> BtTwoLoops() {
    std::vector<TVectorRecord> r = BtCurve([](f64 t, f64& x, f64& y) { x = 10 + 5 * std::cos(t); y = 10 + 5 * std::sin(t); }, 90);
    for (const TVectorRecord& q : BtCurve([](f64 t, f64& x, f64& y) { x = 16 + 4 * std::cos(t); y = 11 + 4 * std::sin(t); }, 72))
        r.push_back(q);
    return r;
}

// The point at a path position (the values hold the positions).
void BtPointAt(const std::vector<TVectorRecord>& path, f32 p, f64& x, f64& y) {
    for (std::size_t k = 1; k < path.size(); ++k) {
        if (path[k].value < p || path[k].kind == 11) continue;
        const f64 len = f64(path[k].value) - path[k - 1].value;
        const f64 t = len > 0 ? (f64(p) - path[k - 1].value) / len : 1;
        x = path[k - 1].x + t * (f64(path[k].x) - path[k - 1].x);
        y = path[k - 1].y + t * (f64(path[k].y) - path[k - 1].y);
        return;
    }
    x = path.back().x;
    y = path.back().y;
}

class BandTools : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(BtSpec(), std::vector<i16>(kBtSide * kBtSide, 0)));
    }
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    bool Oracle(const std::string& args) { return test::RunReliefOracle("../../relief_tools/oracles/bands.py", args); }
    std::vector<std::pair<f64, f64>> ShapelyCrossings(const std::vector<TVectorRecord>& path) {
        WriteAll(RunPath("path.bin"), test::RecordBytes(path));
        EXPECT_TRUE(Oracle("crossings '" + RunPath("path.bin") + "' '" + RunPath("cross.txt") + "'"));
        std::vector<std::pair<f64, f64>> out;
        std::istringstream in(ReadAll(RunPath("cross.txt")));
        f64 x = 0, y = 0;
        while (in >> x >> y) out.emplace_back(x, y);
        return out;
    }
    // A profile file of points (x, height): a flat top to `flat`, falling to
    // 0 at `reach`.
    std::string FlatTopProfile(f32 height, f32 flat, f32 reach) {
        const std::string name = RunPath("band.TMP");
        WriteAll(name, test::RecordBytes({test::Rec(11, 0, height), test::Rec(10, flat, height),
                                          test::Rec(10, reach, 0)}));
        return name;
    }
};

TWeaveParams BtWeave(i16 form, i16 order) {
    TWeaveParams p = WeaveDefaults();
    p.crossForm = form;
    p.crossOrder = order;
    p.runOutEnds = 0;
    return p;
}

// ---- The crossings ----------------------------------------------------------------

TEST_F(BandTools, CrossingsEqualShapelysNodesWithTheKindsOfEachOrder) {
    const struct {
        const char* name;
        std::vector<TVectorRecord> path;
        std::size_t crossings;
    } cases[] = {{"figure-of-eight", BtFigureEight(20, 20, 12, 6), 1},
                 {"trefoil", BtTrefoil(), 3},
                 {"two loops", BtTwoLoops(), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::pair<f64, f64>> want = ShapelyCrossings(c.path);
        ASSERT_EQ(want.size(), c.crossings);
        for (i16 order = 0; order <= 3; ++order) {
            SCOPED_TRACE(order);
            std::vector<TVectorRecord> path = c.path;
            f32 total = 0;
            bool several = false;
            AccumulatePathLength(path.data(), i32(path.size()), total, several);
            std::vector<TWeaveEvent> events, reference;
            bool over = order == 0 || order == 2, overRef = over;
            ASSERT_TRUE(FindPathCrossings(path.data(), i32(path.size()), events, order, over));
            FindPathCrossingsAllPairs(path.data(), i32(path.size()), reference, order, overRef);
            ASSERT_EQ(events.size(), 2 * want.size());
            ASSERT_EQ(events.size(), reference.size());
            for (std::size_t k = 0; k < events.size(); ++k) {
                EXPECT_EQ(events[k].kind, reference[k].kind);
                EXPECT_EQ(events[k].position, reference[k].position);
            }
            for (std::size_t k = 0; k < events.size(); k += 2) {
                // The first strand in path order: over for orders 0 and 2,
                // under for 1 and 3; 2 and 3 alternate from crossing to
                // crossing.
                const bool alternate = order >= 2;
                const bool firstOver = (order == 0 || order == 2) != (alternate && (k / 2) % 2 == 1);
                EXPECT_EQ(events[k].kind, firstOver ? wekOver : wekUnder);
                EXPECT_EQ(events[k + 1].kind, firstOver ? wekUnder : wekOver);
                f64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                BtPointAt(path, events[k].position, x0, y0);
                BtPointAt(path, events[k + 1].position, x1, y1);
                f64 best = 1e9;
                for (const auto& w : want) best = std::min(best, std::hypot(w.first - x0, w.second - y0));
                EXPECT_LT(best, 1e-4);
                EXPECT_LT(std::hypot(x1 - x0, y1 - y0), 2e-3);  // both strands at one point (f32 positions)
            }
        }
    }
}

TEST_F(BandTools, TheGridFindsWhatTestingEveryPairFinds) {
    std::mt19937 rng(7);
    for (i32 round = 0; round < 12; ++round) {
        std::uniform_real_distribution<f32> pos(0, 50);
        std::vector<TVectorRecord> path;
        const i32 n = 50 + 40 * round;
        for (i32 k = 0; k < n; ++k) {
            const u8 kind = k == 0 ? 11 : (rng() % 17 == 0 ? (rng() % 2 ? 11 : 27) : 10);
            // Some repeated points and axis-parallel runs.
            const f32 x = k > 0 && rng() % 9 == 0 ? path.back().x : pos(rng);
            const f32 y = k > 0 && rng() % 11 == 0 ? path.back().y : pos(rng);
            path.push_back(test::Rec(kind, x, y));
        }
        f32 total = 0;
        bool several = false;
        AccumulatePathLength(path.data(), n, total, several);
        std::vector<TWeaveEvent> a, b;
        bool overA = true, overB = true;
        ASSERT_TRUE(FindPathCrossings(path.data(), n, a, 2, overA));
        FindPathCrossingsAllPairs(path.data(), n, b, 2, overB);
        ASSERT_EQ(a.size(), b.size()) << round;
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].kind, b[k].kind);
            ASSERT_EQ(a[k].position, b[k].position);
        }
        EXPECT_EQ(overA, overB);
    }
}

// ---- The band's heights ----------------------------------------------------------------

TEST_F(BandTools, AtTheCrossingTheUpperStrandStandsBPlusLAndTheLowerBMinusL) {
    // The figure-of-eight through (8, 8), starting at its right tip: the
    // first strand through the crossing runs up and to the left. Order 1
    // lowers it and lifts the later one. B = 1, factor 1.5: L = 0.5; base
    // 0.2; the flat top of the profile reaches 0.5 mm, its foot 1 mm; the
    // inner part of the crossing is 6 mm long.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(BtFigureEight(8, 8, 6, 3)));
    TWeaveParams p = BtWeave(wcfAll, 1);
    p.name = FlatTopProfile(1, 0.5f, 1);
    p.heightFactor = 1.5f;
    p.crossWidth = 12;
    p.innerWidth = 6;
    p.baseHeight = 0.2f;
    p.crossShape = rsLinear;
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    ASSERT_EQ(layer.Rows(), kBtSide);
    WeaveIntoLayer(p, 1, layer, row);
    ASSERT_EQ(ReliefIoState, 0);
    const std::vector<i16> h = test::LayerValues(layer);
    FreeLayer(layer);
    auto at = [&](f32 x, f32 y) { return h[std::size_t(std::lround(y / kBtDx)) * kBtSide + std::lround(x / kBtDx)]; };
    EXPECT_EQ(at(8, 8), 170);         // B + L + base over both
    EXPECT_EQ(at(9.25f, 9.25f), 170);  // the later strand, up and right
    EXPECT_EQ(at(6.75f, 6.75f), 170);
    EXPECT_EQ(at(6.75f, 9.25f), 70);  // the first strand, lowered: B - L + base
    EXPECT_EQ(at(9.25f, 6.75f), 70);
    // Far from the crossing the band stands at its own height.
    EXPECT_EQ(at(14, 8), 120);
    EXPECT_EQ(at(2, 8), 120);
}

// The offsets of the output records at their x along a straight strand
// (y = y0), in path order.
std::vector<std::pair<f32, f32>> BtOffsetsOn(const std::vector<TVectorRecord>& out, f32 y0, i32 first, i32 last) {
    std::vector<std::pair<f32, f32>> r;
    for (i32 k = first; k < last && k < i32(out.size()); ++k)
        if (std::fabs(out[std::size_t(k)].y - y0) < 1e-4f) r.emplace_back(f32(out[std::size_t(k)].x), f32(out[std::size_t(k)].value));
    return r;
}

TEST_F(BandTools, NeighbouringCrossingsClampTheirZonesAtEachOther) {
    // The first strand (y = 0, x 0..40) is crossed at x 10 and 15, 5 mm
    // apart; with a crossing width of 20 and no alternation it stays up
    // between them, with a width of 2 it comes down to 0 between them.
    const std::vector<TVectorRecord> in = {
        test::Rec(11, 0, 0),   test::Rec(10, 40, 0), test::Rec(10, 40, 20), test::Rec(10, 10, 20),
        test::Rec(10, 10, -5), test::Rec(10, 15, -5), test::Rec(10, 15, 30)};
    for (const f32 width : {20.0f, 2.0f}) {
        SCOPED_TRACE(width);
        std::vector<TVectorRecord> input = in, out;
        TWeaveParams p = BtWeave(wcfAll, 0);
        p.crossWidth = width;
        p.innerWidth = 0.5f;
        i32 n = 0;
        BuildWeavePath(input, i32(input.size()), out, 40, p, 1.5f, 1.0f, n);
        ASSERT_EQ(ReliefIoState, 0);
        // The first strand's records before the first corner (x = 40).
        i32 corner = 0;
        while (corner < n && !(out[std::size_t(corner)].x == 40 && out[std::size_t(corner)].y == 0)) ++corner;
        bool downBetween = false, endsAtNext = false;
        for (const auto& [x, off] : BtOffsetsOn(out, 0, 0, corner + 1)) {
            if (x > 10.3f && x < 14.7f && off == 0) downBetween = true;
            if (x == 15 && off > 0 && off < 0.5f) endsAtNext = true;  // the first zone's exit ramp, cut at 15
            if (x >= 9.9f && x <= 10.1f) {
                EXPECT_NEAR(off, 0.5f, 1e-4f);
            }
            if (x >= 15.1f && x <= 15.2f) {
                EXPECT_NEAR(off, 0.5f, 1e-4f);
            }
            EXPECT_GE(off, 0);
            if (width == 20 && x >= 10 && x <= 15) {
                EXPECT_GT(off, 0) << x;
            }
        }
        EXPECT_EQ(endsAtNext, width == 20);
        EXPECT_EQ(downBetween, width == 2);
    }
}

TEST_F(BandTools, ATwentyMillimetreContourGetsRunOutsOfTenEach) {
    // Each run-out is cut to half the contour: the start's rises along the
    // ramp of the full run-out length (15 mm) for 10 mm, the end's falls from
    // 0 at 10 mm along the same ramp (the ramp keeps its length; the cut
    // run-out ends where it is cut).
    for (const i16 shape : {i16(rsLinear), i16(rsCubic), i16(0)}) {
        SCOPED_TRACE(shape);
        std::vector<TVectorRecord> input = {test::Rec(11, 0, 0), test::Rec(10, 20, 0)}, out;
        TWeaveParams p = BtWeave(wcfNone, 0);
        p.runOutEnds = 3;
        p.runOutLength = 15;
        p.runOutShape = shape;
        SanitizeWeaveParams(p);  // a stored 0 is linear
        EXPECT_EQ(p.runOutShape, shape == rsCubic ? rsCubic : rsLinear);
        i32 n = 0;
        BuildWeavePath(input, 2, out, 40, p, 1.7f, 2.0f, n);
        ASSERT_EQ(ReliefIoState, 0);
        ASSERT_GT(n, 40);
        EXPECT_EQ(out[1].kind, 27);
        EXPECT_FLOAT_EQ(f32(out[1].value), -2.0f);  // the stretch starts sunk by B
        for (i32 k = 2; k < n; ++k) {
            const f32 x = out[std::size_t(k)].x, off = out[std::size_t(k)].value;
            ASSERT_TRUE(std::isfinite(off));
            EXPECT_LE(off, 0.0f);
            EXPECT_GE(off, -2.0f);
            // The start's ramp from -B at 0, the end's from 0 at 10.
            const f32 want = x < 10 ? -2 * (15 - x) / 15 : -2 * (x - 10) / 15;
            if (shape != rsCubic && std::fabs(x - 10) > 0.4f) {
                EXPECT_NEAR(off, want, 0.11f) << x;
            }
        }
        EXPECT_FLOAT_EQ(f32(out[std::size_t(n - 1)].x), 20.0f);
    }
}

TEST_F(BandTools, EdgeCasesOfTheCrossingHeightShapeAndForm) {
    // A factor of 1.01 on a profile of centre height 0 still lifts 0.001.
    std::vector<TVectorRecord> eight = BtFigureEight(20, 20, 12, 6), out;
    i32 n = 0;
    {
        std::vector<TVectorRecord> input = eight;
        TWeaveParams p = BtWeave(wcfAll, 0);
        p.heightFactor = 1.01f;
        BuildWeavePath(input, i32(input.size()), out, 40, p, 0.0f, 0.0f, n);
        ASSERT_EQ(ReliefIoState, 0);
        f32 top = -1, bottom = 1;
        for (const TVectorRecord& r : out) {
            top = std::max(top, f32(r.value));
            bottom = std::min(bottom, f32(r.value));
        }
        EXPECT_FLOAT_EQ(top, 0.001f);
        EXPECT_FLOAT_EQ(bottom, -0.001f);
    }
    // The step shape leaves the inner width without effect.
    {
        std::vector<TVectorRecord> a = eight, b = eight, outA, outB;
        TWeaveParams p = BtWeave(wcfAll, 0);
        p.crossShape = rsStep;
        p.innerWidth = 1;
        i32 na = 0, nb = 0;
        BuildWeavePath(a, i32(a.size()), outA, 40, p, 1.7f, 1.0f, na);
        p.innerWidth = 9;
        BuildWeavePath(b, i32(b.size()), outB, 40, p, 1.7f, 1.0f, nb);
        ASSERT_EQ(na, nb);
        EXPECT_EQ(test::RecordBytes(outA), test::RecordBytes(outB));
        // It changes height at once: a move, then the point at the new offset.
        bool stepped = false;
        for (i32 k = 1; k < na; ++k)
            stepped |= outA[std::size_t(k - 1)].kind == 11 && outA[std::size_t(k)].kind == 12 &&
                       std::fabs(outA[std::size_t(k)].value - 0.7f) < 1e-5f;
        EXPECT_TRUE(stepped);
    }
    // Form 1: one crossing at the foot of the crossing point on the path.
    {
        std::vector<TVectorRecord> line = {test::Rec(11, 0, 0), test::Rec(10, 20, 0)};
        f32 at = -1;
        std::vector<TVectorRecord> measured = line;
        f32 total = 0;
        bool several = false;
        AccumulatePathLength(measured.data(), 2, total, several);
        ASSERT_TRUE(NearestPathPosition(measured.data(), 2, MakeRecord(10, 7, 3), at));
        EXPECT_FLOAT_EQ(at, 7.0f);
        TWeaveParams p = BtWeave(wcfAtPoint, 0);
        p.crossPoint = MakeRecord(10, 7, 3);
        p.crossWidth = 4;
        p.innerWidth = 1;
        BuildWeavePath(line, 2, out, 40, p, 1.5f, 1.0f, n);
        ASSERT_EQ(ReliefIoState, 0);
        for (const auto& [x, off] : BtOffsetsOn(out, 0, 0, n)) {
            if (x >= 6.5f && x <= 7.5f) {
                EXPECT_NEAR(off, 0.5f, 1e-4f) << x;
            }
            if (x < 5 || x > 9) {
                EXPECT_EQ(off, 0) << x;
            }
        }
    }
    // Form 0 on two contours: nothing, state 3.
    {
        std::vector<TVectorRecord> two = BtTwoLoops();
        BuildWeavePath(two, i32(two.size()), out, 40, BtWeave(wcfMiddle, 0), 1.7f, 1.0f, n);
        EXPECT_EQ(ReliefIoState, kWeaveSeveral);
        EXPECT_EQ(n, 0);
    }
    // No crossing form and no run-outs: no event.
    {
        std::vector<TVectorRecord> one = {test::Rec(11, 0, 0)};
        BuildWeavePath(one, 1, out, 40, BtWeave(wcfAll, 0), 1.7f, 1.0f, n);
        EXPECT_EQ(ReliefIoState, kWeaveTooFew);
    }
}

TEST_F(BandTools, MendedRampsAndRunOutsAlwaysAdvanceAndStayFinite) {
    // An inner width above the crossing width, crossing form 3 with a side
    // shorter than half the inner width, a profile of centre height 0 with
    // run-outs: the build ends with finite offsets and bounded records.
    const struct {
        i16 form;
        f32 cross, inner, band;
    } cases[] = {{wcfAll, 2, 400, 1}, {wcfAllAuto, 20, 400, 1}, {wcfAll, 20, 1, 0}, {wcfAllAuto, 0.1f, 0.05f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::vector<TVectorRecord> input = BtTrefoil(), out;
        TWeaveParams p = BtWeave(c.form, 2);
        p.crossWidth = c.cross;
        p.innerWidth = c.inner;
        p.runOutEnds = 3;
        SanitizeWeaveParams(p);
        EXPECT_LE(p.innerWidth, p.crossWidth - 2 * kWeaveMinRamp + 1e-6f);
        i32 n = 0;
        BuildWeavePath(input, i32(input.size()), out, 40, p, c.band * 1.7f, c.band, n);
        ASSERT_EQ(ReliefIoState, 0);
        EXPECT_LT(n, 100000);
        for (const TVectorRecord& r : out) ASSERT_TRUE(std::isfinite(f32(r.value)));
    }
    // Crossings beyond 100000 mm along the path are taken like any other.
    std::vector<TVectorRecord> input = {test::Rec(11, 0, 0), test::Rec(10, 60000, 0), test::Rec(10, 0, 0)};
    for (const TVectorRecord& r : BtFigureEight(20, 20, 12, 6)) input.push_back(test::Rec(10, r.x, r.y));
    std::vector<TVectorRecord> out;
    i32 n = 0;
    BuildWeavePath(input, i32(input.size()), out, 40, BtWeave(wcfAll, 0), 1.7f, 1.0f, n);
    ASSERT_EQ(ReliefIoState, 0);
    f32 top = 0;
    for (const TVectorRecord& r : out) top = std::max(top, f32(r.value));
    EXPECT_FLOAT_EQ(top, 0.7f);
}

// ---- The wave -------------------------------------------------------------------------

TEST_F(BandTools, WaveTransitionsFollowNumpysBezierAndTheDefaultsDoubleTheMiddle) {
    // The transition curve against the model's.
    const struct {
        f32 length, fraction, from, to;
    } curves[] = {{47.5f, 0.5f, 0, 1}, {30, 0, 0.5f, -1}, {12, 1, -0.3f, 0.8f}, {5, 0.3f, 2, 0}};
    for (const auto& c : curves) {
        TProfileCurve curve;
        WaveTransitionCurve(c.length, c.fraction, c.from, c.to, 20, curve);
        char args[160];
        std::snprintf(args, sizeof args, "'%.9g %.9g %.9g %.9g 20'", c.length, c.fraction, c.from, c.to);
        ASSERT_TRUE(Oracle(std::string("wave ") + args + " '" + RunPath("wave.txt") + "'"));
        std::istringstream in(ReadAll(RunPath("wave.txt")));
        f64 v = 0;
        // (Sample 0 is a copy of sample 1.)
        for (i32 k = 0; k < kProfileSampleCount && in >> v; ++k)
            if (k > 0) {
                ASSERT_NEAR(curve.samples[k], v, 2e-4) << c.length << " sample " << k;
            }
    }
    // The defaults on a 100 mm contour with B = 1: own height at the start,
    // double from 47.5 to 52.5, own height at the end.
    std::vector<TVectorRecord> input = {test::Rec(11, 0, 0), test::Rec(10, 60, 0), test::Rec(10, 100, 0)}, out;
    i32 n = 0;
    BuildWavePath(input, 3, out, 20, WaveDefaults(), 1.0f, n);
    ASSERT_EQ(ReliefIoState, 0);
    ASSERT_GT(n, 40);
    EXPECT_EQ(out[0].kind, 27);
    EXPECT_FLOAT_EQ(f32(out[0].value), f32(out[1].value));
    EXPECT_FLOAT_EQ(f32(out[1].value), 0.0f);
    TProfileCurve first;
    WaveTransitionCurve(47.5f, 0.5f, 0, 1, 20, first);
    for (const TVectorRecord& r : out) {
        if (f32(r.x) > 47.5f && f32(r.x) <= 52.5f) {
            EXPECT_FLOAT_EQ(f32(r.value), 1.0f) << f32(r.x);
        }
        if (f32(r.x) == 47.5f) {
            EXPECT_NEAR(f32(r.value), 1.0f, 1e-3f);
        }
        if (f32(r.x) > 0 && f32(r.x) < 47.5f) {
            const i32 k = std::min(i32(r.x / first.step), kProfileSampleCount - 1);
            EXPECT_FLOAT_EQ(f32(r.value), first.samples[k]) << f32(r.x);
        }
    }
    EXPECT_NEAR(f32(out.back().value), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(f32(out.back().x), 100.0f);
    // A middle zone at either end, or longer than the contour: state 3.
    for (const auto& [position, length] : {std::pair{0.0f, 5.0f}, std::pair{1.0f, 5.0f}, std::pair{0.5f, 120.0f}}) {
        std::vector<TVectorRecord> again = {test::Rec(11, 0, 0), test::Rec(10, 100, 0)};
        TWaveParams p = WaveDefaults();
        p.middlePosition = position;
        p.middleLength = length;
        BuildWavePath(again, 2, out, 20, p, 1.0f, n);
        EXPECT_EQ(ReliefIoState, kWeaveSeveral);
        EXPECT_EQ(n, 0);
    }
}

// ---- The spiral -----------------------------------------------------------------------

struct BtSpiralCase {
    const char* name;
    f32 r0, r1, pitch, a0, da, z0, z1;
    char circles;
};

TEST_F(BandTools, SpiralRecordsFollowTheRules) {
    const BtSpiralCase cases[] = {
        {"ten turns inward", 10, 0, 1, 0, 2, 0.1f, 4, 'N'},
        {"inner circle at the end", 10, 2, 1, 30, 2, 0.1f, 4, 'E'},
        {"outward, both circles", 1, 6, 0.5f, -45, 3, 0, 2, 'K'},
        {"flat outward, outer circle", 2, 8, 1, 0, 5, 0, 0, 'J'},
        {"start z above the end z", 10, 0, 1, 0, 2, 5, 4, 'N'},
        {"stored angle step 0.05", 10, 0, 1, 0, 0.05f, 0.1f, 4, 'N'},
        {"equal radii", 5, 5, 1, 0, 2, 0.1f, 4, 'E'},
        {"equal radii, pitch 0", 5, 5, 0, 0, 2, 0.1f, 4, 'N'},
    };
    for (const BtSpiralCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpiralPatternParams p;
        p.centre = MakeRecord(10, 7, 8);
        p.startRadius = c.r0;
        p.endRadius = c.r1;
        p.pitch = c.pitch;
        p.startAngle = c.a0;
        p.angleStep = c.da;
        p.startZ = c.z0;
        p.endZ = c.z1;
        p.endCircles = c.circles;
        EXPECT_TRUE(std::isfinite(SpiralRisePerTurn(p)));
        std::vector<TVectorRecord> got;
        i32 count = 0;
        const bool made = SpiralPathRecords(p, got, count);
        char args[200];
        std::snprintf(args, sizeof args, "'7 8 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %c'", c.r0, c.r1, c.pitch, c.a0,
                      c.da, c.z0, c.z1, c.circles);
        ASSERT_TRUE(Oracle(std::string("spiral ") + args + " '" + RunPath("spiral.txt") + "'"));
        const std::string model = ReadAll(RunPath("spiral.txt"));
        if (model == "fail\n") {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        std::istringstream in(model);
        std::vector<TVectorRecord> want;
        i32 kind = 0;
        f32 x = 0, y = 0, z = 0;
        while (in >> kind >> x >> y >> z) want.push_back(test::Rec(u8(kind), x, y, z));
        ASSERT_EQ(count, i32(want.size()));
        for (i32 k = 0; k < count; ++k) {
            const TVectorRecord g = got[std::size_t(k)], w = want[std::size_t(k)];
            ASSERT_EQ(g.kind, w.kind) << k;
            ASSERT_NEAR(f32(g.x), f32(w.x), 1e-3) << k;
            ASSERT_NEAR(f32(g.y), f32(w.y), 1e-3) << k;
            ASSERT_NEAR(f32(g.value), f32(w.value), 1e-3) << k;
        }
    }
    // Ten turns of 180 points, and the inner circle after the last step.
    TSpiralPatternParams p;
    p.centre = MakeRecord(10, 0, 0);
    std::vector<TVectorRecord> r;
    i32 count = 0;
    ASSERT_TRUE(SpiralPathRecords(p, r, count));
    EXPECT_NEAR(count, 1 + 1800, 2);
    p.endRadius = 2;
    p.endCircles = 'E';
    ASSERT_TRUE(SpiralPathRecords(p, r, count));
    const f64 inner = std::hypot(r[std::size_t(count - 1)].x, r[std::size_t(count - 1)].y);
    for (i32 k = count - 180; k < count; ++k)
        EXPECT_NEAR(std::hypot(f32(r[std::size_t(k)].x), f32(r[std::size_t(k)].y)), inner, 1e-4);
    EXPECT_GE(inner, 1.99);
    EXPECT_LE(inner, 2.01);
    // Start z above end z: the first record alone.
    p.endCircles = 'N';
    p.startZ = 5;
    p.endZ = 4;
    ASSERT_TRUE(SpiralPathRecords(p, r, count));
    EXPECT_EQ(count, 1);
}

TEST_F(BandTools, TheStampedSpiralIsTheProfileAtItsDistancePlusItsZ) {
    TSpiralPatternParams p;
    p.centre = MakeRecord(10, 8, 8);
    p.startRadius = 7;
    p.endRadius = 2;
    p.pitch = 1.5f;
    p.angleStep = 6;
    p.startZ = 0.2f;
    p.endZ = 1.2f;
    p.endCircles = 'K';
    p.baseHeight = 0.1f;
    const std::vector<TProfilePoint> points = {{11, 0, 0.5f}, {10, 0.3f, 0.4f}, {10, 0.6f, 0}};
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    ASSERT_EQ(layer.Rows(), kBtSide);
    SpiralToLayer(p, points.data(), i32(points.size()), layer, row);
    const std::vector<i16> got = test::LayerValues(layer);
    FreeLayer(layer);
    std::vector<TVectorRecord> records;
    i32 count = 0;
    ASSERT_TRUE(SpiralPathRecords(p, records, count));
    records.resize(std::size_t(count));
    WriteAll(RunPath("spiral.bin"), test::RecordBytes(records));
    TProfileCurve curve;
    ResampleProfile(points.data(), i32(points.size()), curve, 1, 1);
    std::ostringstream prof;
    prof.precision(9);
    prof << curve.length << " " << curve.step << " " << curve.endHeight << "\n";
    for (f32 s : curve.samples) prof << s << "\n";
    WriteAll(RunPath("profile.txt"), prof.str());
    char grid[120];
    std::snprintf(grid, sizeof grid, "'%d %d %.9g %.9g %.9g 0 0'", kBtSide, kBtSide, kBtDx, kBtDx, kBtDz);
    ASSERT_TRUE(Oracle(std::string("stamp ") + grid + " '" + RunPath("spiral.bin") + "' '" + RunPath("profile.txt") +
                       "' 0.1 '" + RunPath("model.txt") + "'"));
    std::istringstream in(ReadAll(RunPath("model.txt")));
    i32 compared = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        std::string d, h;
        ASSERT_TRUE(bool(in >> d >> h));
        const f64 dist = std::stod(d);
        // The rim of the profile's reach is left to the scan's rounding.
        if (dist > curve.length + 0.05) {
            EXPECT_EQ(got[k], kReliefUnset) << k;
        } else if (dist < curve.length - 0.05) {
            ASSERT_NE(h, "nan");
            EXPECT_NEAR(got[k], std::stod(h) / kBtDz, 5.0) << "row " << k / kBtSide << " column " << k % kBtSide;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
}

TEST_F(BandTools, HeightsSaturateAndASpiralBeyondTheLimitMergesNothing) {
    // A base height far above and far below the relief's range: the band's
    // cells stop at 32767 and -32766, short of the unset value.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({test::Rec(11, 2, 8), test::Rec(10, 14, 8)}));
    for (const f32 base : {90000.0f, -90000.0f}) {
        TWeaveParams p = BtWeave(wcfNone, 0);
        p.runOutEnds = 3;
        p.name = FlatTopProfile(1, 0.5f, 1);
        p.baseHeight = base;
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        WeaveIntoLayer(p, 1, layer, row);
        const std::vector<i16> h = test::LayerValues(layer);
        FreeLayer(layer);
        const i16 want = base > 0 ? 32767 : -32766;
        EXPECT_EQ(h[std::size_t(32) * kBtSide + 32], want);
        for (i16 v : h) ASSERT_TRUE(v == kReliefUnset || v == want);
    }
    // A spiral of more points than the generator holds (10000 mm down to 0
    // at a pitch of 0.1 and steps of 0.1 degrees): text 29400, CamError 1,
    // nothing in the layer.
    TSpiralPatternParams p;
    p.centre = MakeRecord(10, 8, 8);
    p.startRadius = 10000;
    p.endRadius = 0;
    p.pitch = 0.1f;
    p.angleStep = 0.1f;
    const std::vector<TProfilePoint> points = {{11, 0, 0.5f}, {10, 0.6f, 0}};
    test::BoxRecorder boxes;
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    SpiralToLayer(p, points.data(), 2, layer, row);
    EXPECT_EQ(CamError, 1);
    for (i16 v : test::LayerValues(layer)) ASSERT_EQ(v, kReliefUnset);
    FreeLayer(layer);
    bool shown = false;
    for (const std::string& t : boxes.Texts()) shown |= t.find(MessageText(kMsgWeaveTooLarge, -39)) != std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(BandTools, AutomaticRampsReachHalfwayToTheNeighbours) {
    // Crossing form 3 on the strand crossed at x 10 and 15: the first zone
    // rises from the contour's start and falls to 0 at 12.5, the midpoint,
    // where the second zone's ramp begins.
    std::vector<TVectorRecord> input = {
        test::Rec(11, 0, 0),   test::Rec(10, 40, 0), test::Rec(10, 40, 20), test::Rec(10, 10, 20),
        test::Rec(10, 10, -5), test::Rec(10, 15, -5), test::Rec(10, 15, 30)},
                               out;
    TWeaveParams p = BtWeave(wcfAllAuto, 0);
    p.crossShape = rsLinear;
    p.innerWidth = 0.5f;
    i32 n = 0;
    BuildWeavePath(input, i32(input.size()), out, 40, p, 1.5f, 1.0f, n);
    ASSERT_EQ(ReliefIoState, 0);
    i32 corner = 0;
    while (corner < n && !(out[std::size_t(corner)].x == 40 && out[std::size_t(corner)].y == 0)) ++corner;
    bool zeroAtMid = false;
    for (const auto& [x, off] : BtOffsetsOn(out, 0, 1, corner + 1)) {
        if (std::fabs(x - 12.5f) < 1e-4f) zeroAtMid |= std::fabs(off) < 1e-3f;
        if (x > 0.5f && x < 12.3f) {
            EXPECT_GT(off, 0) << x;
        }
        if (x > 12.7f && x < 17) {
            EXPECT_GT(off, 0) << x;
        }
        // Linear ramps: the first rises over 0 .. 9.75, falls over 10.25 .. 12.5.
        if (x > 0.5f && x < 9.5f) {
            EXPECT_NEAR(off, 0.5f * x / 9.75f, 0.03f) << x;
        }
        if (x > 10.5f && x < 12.3f) {
            EXPECT_NEAR(off, 0.5f * (12.5f - x) / 2.25f, 0.03f) << x;
        }
    }
    EXPECT_TRUE(zeroAtMid);
}

}  // namespace
}  // namespace quor
