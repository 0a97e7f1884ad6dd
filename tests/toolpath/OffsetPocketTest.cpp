// Offset-ring pockets held against GEOS: each ring on the inset boundary at
// its distance, the rings nested, no material left that the tool could
// reach; the step and loop settings that used to hang are refused or
// bounded.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "PathRecordFiles.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"

namespace quor::test {
namespace {

using Chain = std::vector<Pt>;

TPathParams PocketParams(u8 side = 0) {
    TPathParams p{};
    p.A2 = 20.0f;
    p.A3 = 20.0f;
    p.GL = side;
    p.PN = 5;
    return p;
}

// The chains of a path file (each opened by a move-to; markers skipped).
std::vector<Chain> ChainsOf(const std::vector<TVectorRecord>& recs) {
    std::vector<Chain> cs;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) cs.emplace_back();
        if ((r.kind == 10 || r.kind == 11) && !cs.empty()) cs.back().push_back({r.x, r.y});
    }
    return cs;
}

double MeanDist(const Chain& c, const std::vector<Ring>& rings) {
    double s = 0;
    for (const Pt& p : c) s += DistToRings(p, rings);
    return s / double(c.size());
}

class OffsetPocketTest : public RunDirTest {
protected:
    void Contours(const std::vector<Ring>& rings) { WriteRecordFile(RunPath("POCKET.TMP"), RingsToRecords(rings)); }
    std::vector<TVectorRecord> Out() { return ReadRecordFile(RunPath("VekAR10.TMP")); }
    // The correction run the pocket's caller makes, the first ring (which
    // the caller writes as the contour path) into FIRST.TMP, then the rings.
    void Pocket(const std::vector<Ring>& rings, f32 d, f32 c, i32 perRound, const TPathParams& params) {
        Contours(rings);
        WriteRecordFile(RunPath("VekAR10.TMP"), {});
        const f32 e = RingLimit(d);
        TExtent2D box;
        InitExtent2D(box);
        CamError = 0;
        RadiusCorrectFile("POCKET.TMP", params.GL, e, f32(params.A3 * kPiF / 180.0f), kPiF);
        ASSERT_EQ(CamError, 0);
        OffsetRingWithRetry("FIRST.TMP", params.GL, -1, d, e);
        ASSERT_EQ(CamError, 0);
        OffsetPocket("VekAR10.TMP", "", 1, -1, box, params, f32(perRound) * c, c, d, e);
    }
};

TEST_F(OffsetPocketTest, TablesOfTheRingSettings) {
    const std::pair<f32, f32> tol[] = {{0.1f, 0.001f}, {0.25f, 0.001f}, {0.26f, 0.002f}, {0.5f, 0.002f},
                                       {0.7f, 0.003f}, {1.0f, 0.004f},  {2.0f, 0.008f},  {2.5f, 0.01f}};
    for (auto [step, t] : tol) EXPECT_FLOAT_EQ(ThinningTolerance(step), t) << step;
    EXPECT_EQ(RingsPerRound(0.3f, 0.2f), 2);
    EXPECT_EQ(RingsPerRound(0.29f, 0.2f), 1);
    EXPECT_EQ(RingsPerRound(5.0f, 2.0f), 2);
    EXPECT_EQ(RingsPerRound(7.0f, 2.0f), 4);
    EXPECT_EQ(RingsPerRound(0.1f, 0.2f), 1);
    EXPECT_EQ(RingsPerRound(50.0f, 0.2f), 100);
    EXPECT_EQ(RingsPerRound(std::nanf(""), 0.2f), 1);
    EXPECT_FLOAT_EQ(RingLimit(0.01f), 0.03f);
    EXPECT_FLOAT_EQ(RingLimit(1.0f), 1.05f);
    EXPECT_FLOAT_EQ(RingLimit(0.1f), 0.11f);
}

struct OffsetPocketCase {
    const char* name;
    std::vector<Ring> rings;
    f32 r;  // tool radius = first distance
    i32 perRound;
};

// Every ring k on the GEOS inset boundary at d + k c within the facet error
// of its rounding, the thinning and 0.002; ring k + 1 inside ring k; at 20 %
// overlap no area the tool reaches (the opening of the pocket) left uncut.
TEST_F(OffsetPocketTest, RingsFollowTheGeosInsetsAndLeaveNothingUncut) {
    const std::vector<OffsetPocketCase> cases = {
        {"square", {Rect(0, 0, 10, 10)}, 1.0f, 1},
        {"L", {LShape()}, 1.0f, 2},
        {"letter O", {Circle(0, 0, 10, 180), Circle(0, 0, 6, 120, true)}, 0.5f, 1},
        {"two islands", {Rect(0, 0, 30, 20), Rect(5, 5, 10, 15, true), Rect(18, 4, 25, 12, true)}, 1.0f, 3},
        // r 0.45: the last ring must not fall exactly on the middle of the
        // base strip (half width 2.5), see the note in docs/area-clearing.md.
        {"comb", {Comb()}, 0.45f, 1},
        {"40-hole plate", {HolePlate(8, 5, 100.0, 61.0)}, 1.5f, 1},
    };
    const double facet = 1.0 - std::cos(10.0 * M_PI / 180.0);
    Geos g;
    for (const OffsetPocketCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        const std::vector<Ring>& rings = pc.rings;
        const f32 d = pc.r, c = 0.8f * pc.r;
        Pocket(rings, d, c, pc.perRound, PocketParams());
        ASSERT_EQ(CamError, 0);
        const auto out = Out();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].kind, kPassMarkerKind);
        EXPECT_FLOAT_EQ(out[0].value, 2.0f * d);
        std::vector<Chain> chains = ChainsOf(ReadRecordFile(RunPath("FIRST.TMP")));
        const std::size_t firstChains = chains.size();
        for (const Chain& ch : ChainsOf(out)) chains.push_back(ch);
        ASSERT_GT(chains.size(), firstChains);

        GEOSGeometry* poly = g.Polygon(rings);
        // The GEOS insets by ring number: the boundary and the area.
        struct Inset {
            GEOSGeometry* area = nullptr;
            GEOSGeometry* edge = nullptr;
            const GEOSPreparedGeometry* prepArea = nullptr;
            const GEOSPreparedGeometry* prepEdge = nullptr;
        };
        std::map<int, Inset> insets;
        auto insetOf = [&](int k) -> Inset& {
            Inset& in = insets[k];
            if (!in.area) {
                in.area = GEOSBuffer_r(g.h, poly, -(d + k * c), 64);
                in.edge = GEOSBoundary_r(g.h, in.area);
                in.prepArea = GEOSPrepare_r(g.h, in.area);
                in.prepEdge = GEOSPrepare_r(g.h, in.edge);
            }
            return in;
        };
        GEOSGeometry* walls = g.Lines(rings);
        const GEOSPreparedGeometry* prepWalls = GEOSPrepare_r(g.h, walls);
        auto meanDist = [&](const Chain& ch) {
            double sum = 0;
            for (const Pt& p : ch) {
                GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g.h, p.x, p.y);
                double e = 0;
                GEOSPreparedDistance_r(g.h, prepWalls, pt, &e);
                GEOSGeom_destroy_r(g.h, pt);
                sum += e;
            }
            return sum / double(ch.size());
        };
        int maxK = 0;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            const Chain& ch = chains[i];
            ASSERT_GE(ch.size(), 4u);
            EXPECT_LT(std::hypot(ch.front().x - ch.back().x, ch.front().y - ch.back().y), 1e-4) << "chain " << i;
            const int k = int(std::lround((meanDist(ch) - d) / c));
            ASSERT_GE(k, 0);
            EXPECT_EQ(k == 0, i < firstChains) << "chain " << i;
            maxK = std::max(maxK, k);
            const double tol = (d + k * c) * facet + k * ThinningTolerance(c) + 0.002;
            const Inset& own = insetOf(k);
            // Nested: inside the inset of the ring before (less a hair).
            const Inset* before = k > 0 ? &insetOf(k - 1) : nullptr;
            double worst = 0;
            for (const Pt& p : ch) {
                GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g.h, p.x, p.y);
                double e = 0;
                GEOSPreparedDistance_r(g.h, own.prepEdge, pt, &e);
                worst = std::max(worst, e);
                if (before && GEOSPreparedContains_r(g.h, before->prepArea, pt) != 1) {
                    double out = 0;
                    GEOSPreparedDistance_r(g.h, before->prepEdge, pt, &out);
                    EXPECT_LE(out, 1e-3) << "chain " << i << " leaves ring " << k - 1;
                }
                GEOSGeom_destroy_r(g.h, pt);
            }
            EXPECT_LE(worst, tol) << "chain " << i << " ring " << k;
        }
        GEOSPreparedGeom_destroy_r(g.h, prepWalls);
        GEOSGeom_destroy_r(g.h, walls);
        for (auto& [k, in] : insets) {
            GEOSPreparedGeom_destroy_r(g.h, in.prepArea);
            GEOSPreparedGeom_destroy_r(g.h, in.prepEdge);
            GEOSGeom_destroy_r(g.h, in.edge);
            GEOSGeom_destroy_r(g.h, in.area);
        }
        EXPECT_GE(maxK, 1);

        // What the tool can reach, minus what the paths cut.
        GEOSGeometry* shrunk = GEOSBuffer_r(g.h, poly, -pc.r, 32);
        GEOSGeometry* reach = GEOSBuffer_r(g.h, shrunk, pc.r, 32);
        std::vector<Loop> loops;
        for (const Chain& ch : chains) loops.push_back(Loop(ch.begin(), ch.end() - 1));
        GEOSGeometry* paths = g.Lines(loops);
        GEOSGeometry* cut = GEOSBuffer_r(g.h, paths, pc.r, 32);
        GEOSGeometry* left = GEOSDifference_r(g.h, reach, cut);
        EXPECT_LE(g.LargestPartArea(left), 0.01);
        for (GEOSGeometry* x : {shrunk, reach, paths, cut, left, poly}) GEOSGeom_destroy_r(g.h, x);
    }
}

// A first distance below 0.01 writes nothing; a step below 0.001 (100 %
// overlap, a tip width of 0) is refused before anything is written, where
// it used to divide by zero and make rings that never shrink.
TEST_F(OffsetPocketTest, TinyFirstDistanceAndStepsThatCannotShrink) {
    Contours({Rect(0, 0, 10, 10)});
    TExtent2D box;
    InitExtent2D(box);
    const TPathParams p = PocketParams();
    CamError = 0;
    RadiusCorrectFile("POCKET.TMP", 0, 1.05f, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    WriteRecordFile(RunPath("VekAR10.TMP"), {});
    OffsetPocket("VekAR10.TMP", "", 1, -1, box, p, 1.0f, 0.8f, 0.005f, 1.05f);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(Out().empty());

    const std::vector<std::function<void(f32)>> runs = {
        [&](f32 s) { OffsetPocket("VekAR10.TMP", "", 1, -1, box, p, 1.0f, s, 1.0f, 1.05f); },
        [&](f32 s) { ClearAreaByOffsets("VekAR10.TMP", "", 1, -1, box, p, 0.0f, s / 2, 1.0f, 1.05f); },
        [&](f32 s) { OffsetPassLoop("VekAR10.TMP", 1, -1, p, s); },
        [&](f32 s) { DepthRingLoop("VekAR10.TMP", 1, -1, p, s); },
        [&](f32 s) { SingleRingRound("VekAR10.TMP", 1, -1, p, s); },
        [&](f32 s) { OffsetRingsFromContours("POCKET.TMP", "VekAR10.TMP", p, -1, 1.0f, s); },
        [&](f32 s) { OffsetRingsDrawn("", "VekAR10.TMP", p, -1, 2, s, 1.0f, 1.05f, 'V'); },
    };
    for (f32 step : {0.0f, -0.5f, 0.0009f, std::nanf("")}) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << step << " routine " << i);
            WriteRecordFile(RunPath("VekAR10.TMP"), {});
            CamError = 0;
            runs[i](step);
            EXPECT_EQ(CamError, 103);
            EXPECT_TRUE(Out().empty());
        }
    }
}

// Rings that grow instead of shrinking (the side points out of a clockwise
// outline) escape their box: the retries end with 103, and the caller's
// rounding angle is left as it was.
TEST_F(OffsetPocketTest, GrowingRingsEndWith103) {
    TPathParams p = PocketParams(0);
    p.A2 = 25.0f;
    Pocket({Rect(0, 0, 10, 10, true)}, 1.0f, 0.8f, 1, p);
    EXPECT_EQ(CamError, 103);
    EXPECT_EQ(CountKind(Out(), 10), 0);

    CamError = 0;
    WriteRecordFile(RunPath("VekAR10.TMP"), {});
    OffsetRingsDrawn("", "VekAR10.TMP", p, -1, 2, 0.8f, 1.0f, RingLimit(1.0f), 'V');
    EXPECT_EQ(CamError, 103);
    EXPECT_FLOAT_EQ(p.A2, 25.0f);
}

// A base with nothing to thin ends the round at once, without an error.
TEST_F(OffsetPocketTest, NothingLeftToClearIsNoError) {
    WriteRecordFile(RunPath("VekAR11.TMP"), {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0)});
    WriteRecordFile(RunPath("VekAR10.TMP"), {});
    CamError = 0;
    SingleRingRound("VekAR10.TMP", 2, -1, PocketParams(), 0.5f);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(Out().empty());
    CamError = 0;
    OffsetPassLoop("VekAR10.TMP", 2, -1, PocketParams(), 0.5f);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(Out().empty());
}

// The outline clearings: marker, the first ring at c (kept in VekAR3.TMP),
// then rings of step b inward; the done flag set at the end only.
TEST_F(OffsetPocketTest, OutlineClearings) {
    const std::vector<Ring> square{Rect(0, 0, 10, 10)};
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "depth rings" : "rings");
        Contours(square);
        WriteRecordFile(RunPath("VekAR10.TMP"), {});
        CamError = 0;
        OutlineClearingDone = 0;
        if (depth) ClearOutlineByDepthRings("POCKET.TMP", "VekAR10.TMP", PocketParams(), -1, 0.8f, 1.0f);
        else ClearOutlineByRings("POCKET.TMP", "VekAR10.TMP", PocketParams(), -1, 0.8f, 1.0f);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(OutlineClearingDone, 1);
        const auto out = Out();
        ASSERT_GT(out.size(), 1u);
        EXPECT_EQ(out[0].kind, kPassMarkerKind);
        EXPECT_FLOAT_EQ(out[0].value, 2.0f);
        const auto first = ChainsOf(ReadRecordFile(RunPath("VekAR3.TMP")));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_NEAR(MeanDist(first[0], square), 1.0, 1e-3);
        const auto chains = ChainsOf(out);
        ASSERT_GE(chains.size(), 3u);
        double prev = 0;
        for (const Chain& ch : chains) {
            for (const Pt& p : ch) {
                EXPECT_TRUE(p.x > 0.99 && p.x < 9.01 && p.y > 0.99 && p.y < 9.01);
            }
            if (!depth) {
                EXPECT_GT(MeanDist(ch, square), prev);
                prev = MeanDist(ch, square);
            }
        }
    }
    WriteRecordFile(RunPath("VekAR10.TMP"), {});
    CamError = 0;
    OutlineClearingDone = 1;
    ClearOutlineByRings("MISSING.TMP", "VekAR10.TMP", PocketParams(), -1, 0.8f, 1.0f);
    EXPECT_GT(CamError, 0);
    EXPECT_EQ(OutlineClearingDone, 0);
}

// Rings round the contours (outward here): the contours copied over the
// output, then round(b / c) rings of step c; the contours end VekAR8.TMP.
TEST_F(OffsetPocketTest, RingsFromContours) {
    const std::vector<Ring> square{Rect(0, 0, 10, 10)};
    Contours(square);
    WriteRecordFile(RunPath("VekAR10.TMP"), {MakeRecord(11, 50, 50), MakeRecord(10, 51, 50)});
    CamError = 0;
    OffsetRingsFromContours("POCKET.TMP", "VekAR10.TMP", PocketParams(1), -1, 1.0f, 0.5f);
    EXPECT_EQ(CamError, 0);
    const auto chains = ChainsOf(Out());
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_NEAR(MeanDist(chains[0], square), 0.0, 1e-6);
    for (int k = 1; k <= 2; ++k)
        for (const Pt& p : chains[std::size_t(k)]) EXPECT_NEAR(DistToRings(p, square), 0.5 * k, 0.5 * k * 0.016 + 0.002);
    const auto last = ReadRecordFile(RunPath("VekAR8.TMP"));
    ASSERT_GE(last.size(), 5u);
    EXPECT_EQ(BytesOfRecords({last.end() - 5, last.end()}), BytesOfRecords(RingsToRecords(square)));
}

}  // namespace
}  // namespace quor::test
