// From a contour file to closed tool paths: the extraction at a tool radius,
// the chain builder and the correction interface, held against GEOS.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/ChainBuilder.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/RadiusExtract.h"

namespace quor::test {
namespace {

class CorrectionInterfaceTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<TVectorRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    std::vector<TVectorRecord> Read(const std::string& name) {
        std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        return recs;
    }
    // The chains of a path file: each opened by a move-to.
    std::vector<std::vector<TVectorRecord>> Chains(const std::string& name) {
        std::vector<std::vector<TVectorRecord>> cs;
        for (const TVectorRecord& r : Read(name)) {
            if (r.kind == 11 || cs.empty()) cs.emplace_back();
            cs.back().push_back(r);
        }
        return cs;
    }
};

TPathParams CorrectionParams(u8 side, f32 angle = 20.0f) {
    TPathParams p;
    std::memset(&p, 0, sizeof p);
    p.A2 = angle;
    p.GL = side;
    p.PN = 6;
    return p;
}

Loop ChainLoop(const std::vector<TVectorRecord>& c) {
    Loop l;
    for (const TVectorRecord& r : c)
        if (l.empty() || std::hypot(r.x - l.back().x, r.y - l.back().y) > 1e-6) l.push_back({r.x, r.y});
    if (l.size() > 1 && std::hypot(l.front().x - l.back().x, l.front().y - l.back().y) < 1e-3) l.pop_back();
    return l;
}

// --- end to end -------------------------------------------------------------

struct EndToEnd {
    const char* name;
    std::vector<Ring> rings;
    u8 side;
    float r;
    bool inward;
};

std::vector<EndToEnd> EndToEndCases() {
    std::vector<EndToEnd> out;
    for (const Fixture& f : Fixtures())
        if (f.midRatio < 0) out.push_back({f.name, f.rings, f.side, f.r, f.inward});
    out.push_back({"40-hole plate", HolePlate(8, 5, 100.0, 60.0), 0, 1.0f, true});
    return out;
}

// Every fixture: closed, simple chains at the tool radius, as many as the
// oracle's rings, no vertex nearer to the contours than the radius.
TEST_F(CorrectionInterfaceTest, ContoursToClosedPathsAgainstOracle) {
    Geos g;
    for (const EndToEnd& fx : EndToEndCases()) {
        SCOPED_TRACE(fx.name);
        CamError = 0;
        Write("SRC.TMP", RingsToRecords(fx.rings));
        CorrectAndBuildPath("SRC.TMP", "DST.TMP", -1, fx.r, fx.r, CorrectionParams(fx.side));
        GEOSGeometry* poly = fx.inward ? g.Polygon(fx.rings) : g.Polygon({fx.rings[0]});
        GEOSGeometry* buf = GEOSBuffer_r(g.h, poly, fx.inward ? -fx.r : fx.r, 64);
        int rings = 0;
        for (int i = 0; i < GEOSGetNumGeometries_r(g.h, buf); ++i)
            rings += 1 + GEOSGetNumInteriorRings_r(g.h, GEOSGetGeometryN_r(g.h, buf, i));
        if (GEOSisEmpty_r(g.h, buf)) rings = 0;
        if (rings == 0) {
            EXPECT_EQ(CamError, 100);
        } else {
            ASSERT_EQ(CamError, 0);
            auto chains = Chains("DST.TMP");
            EXPECT_EQ(int(chains.size()), rings);
            std::vector<Loop> loops;
            std::vector<Pt> vertices;
            for (const auto& c : chains) {
                ASSERT_GE(c.size(), 4u);
                EXPECT_EQ(c.front().kind, 11);
                EXPECT_LT(std::fabs(f32(c.front().x) - f32(c.back().x)), 1e-3);
                EXPECT_LT(std::fabs(c.front().y - c.back().y), 1e-3);
                for (const TVectorRecord& r : c) {
                    EXPECT_EQ(f32(r.value), 0.0f);
                    vertices.push_back({r.x, r.y});
                }
                loops.push_back(ChainLoop(c));
            }
            GEOSGeometry* contours = g.Lines(fx.rings);
            const NearestPoint nearest = NearestOf(g, vertices, contours);
            GEOSGeom_destroy_r(g.h, contours);
            EXPECT_GE(nearest.distance, fx.r - 0.004)
                << f32(vertices[nearest.index].x) << "," << f32(vertices[nearest.index].y);
            GEOSGeometry* ours = g.Lines(loops);
            for (int i = 0; i < GEOSGetNumGeometries_r(g.h, ours); ++i)
                EXPECT_TRUE(GEOSisSimple_r(g.h, GEOSGetGeometryN_r(g.h, ours, i))) << "chain " << i;
            GEOSGeometry* bnd = GEOSBoundary_r(g.h, buf);
            EXPECT_LE(Hausdorff(g, ours, bnd, 4), fx.r * (1 - std::cos(kRound20 / 2)) + 0.005);
            GEOSGeom_destroy_r(g.h, bnd);
            GEOSGeom_destroy_r(g.h, ours);
        }
        GEOSGeom_destroy_r(g.h, buf);
        GEOSGeom_destroy_r(g.h, poly);
    }
}

// Convex corners are rounded round their own vertex: no point or segment
// of the path comes nearer to the outline than the tool radius, give or
// take the 1e-4 a stretch may fall short and still count as fitting (the
// fans of radius 0.001 with their centre up to 0.0017 from the vertex once
// put the corner 1.4996 from it at 1.5), and the corners lie no farther than
// the polygon round the arc allows: 4e-4 where steps of 5 degrees are split,
// the fan's own steps of 18 degrees where they are not. An L (five convex corners outside, one
// inside) on both sides at two rounding angles, and a spike of 8.5 degrees
// whose fan is pulled toward its tip.
TEST_F(CorrectionInterfaceTest, ConvexCornersRoundTheirOwnVertex) {
    const Ring ell = {{0, 0}, {30, 0}, {30, 10}, {12, 10}, {12, 25}, {0, 25}};
    const Ring spike = {{0, 0}, {40, 0}, {0, 6}};
    struct Case {
        const char* name;
        const Ring* ring;
        u8 side;
        float r, angle;
        double far;  // the farthest a point may lie
    } cases[] = {
        // Steps of 5 degrees at 1.5 become 34 a quarter turn, 4e-4 outside.
        {"L side 0 at 1.5, 5 degrees", &ell, 0, 1.5f, 5.0f, 1.5 + 4e-4},
        {"L side 1 at 1.5, 5 degrees", &ell, 1, 1.5f, 5.0f, 1.5 + 4e-4},
        // Five steps a quarter turn, meeting 0.01 outside: not split.
        {"L side 0 at 0.8, 20 degrees", &ell, 0, 0.8f, 20.0f, 0.8 / std::cos(M_PI / 20)},
        {"L side 1 at 0.8, 20 degrees", &ell, 1, 0.8f, 20.0f, 0.8 / std::cos(M_PI / 20)},
        {"spike side 0 at 1, 5 degrees", &spike, 0, 1.0f, 5.0f, 1.0 + 4e-4},
        {"spike side 1 at 1, 5 degrees", &spike, 1, 1.0f, 5.0f, 1.0 + 4e-4},
    };
    auto distance = [](const Ring& ring, double x, double y) {
        double best = 1e300;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Pt& a = ring[i];
            const Pt& b = ring[(i + 1) % ring.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
        return best;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamError = 0;
        Write("SRC.TMP", RingsToRecords({*c.ring}));
        CorrectAndBuildPath("SRC.TMP", "DST.TMP", -1, c.r, c.r, CorrectionParams(c.side, c.angle));
        ASSERT_EQ(CamError, 0);
        const auto chains = Chains("DST.TMP");
        ASSERT_FALSE(chains.empty());
        double nearest = 1e300, farthest = 0;
        Pt atNearest{}, atFarthest{};
        for (const auto& chain : chains)
            for (std::size_t i = 0; i < chain.size(); ++i) {
                const double x = chain[i].x, y = chain[i].y;
                const double d = distance(*c.ring, x, y);
                if (d > farthest) farthest = d, atFarthest = {x, y};
                if (d < nearest) nearest = d, atNearest = {x, y};
                if (i == 0) continue;
                // The segment's middle: a chord round a corner touches the arc there.
                const double mx = (x + chain[i - 1].x) / 2, my = (y + chain[i - 1].y) / 2;
                const double m = distance(*c.ring, mx, my);
                if (m < nearest) nearest = m, atNearest = {mx, my};
            }
        // The points are floats of up to 45 mm.
        EXPECT_GE(nearest, c.r - 1e-4) << atNearest.x << " " << atNearest.y;
        EXPECT_LE(farthest, c.far + 2e-5) << atFarthest.x << " " << atFarthest.y;
    }
}

// --- the extraction ---------------------------------------------------------

// A slot whose sides are 1.5 apart, corrected at 1.0: the midline has ratio
// 0.75. A tool of 0.8 does not fit: its points carry 0.75 / 0.8. A tool of
// 0.5 fits: its path is the offset at 0.5 with full depth everywhere.
TEST_F(CorrectionInterfaceTest, VCarveRatiosOnTheSlot) {
    Write("SLOT.TMP", RingsToRecords({Rect(0, 0, 20, 1.5)}));
    RadiusCorrectFile("SLOT.TMP", 0, 1.0f, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    struct Case {
        float b;
        double midValue;
    };
    for (const Case& c : {Case{0.8f, 0.75 / 0.8}, Case{0.5f, -1.0}}) {
        SCOPED_TRACE(c.b);
        RadiusCorrectToFile("UNUSED", "OUT.TMP", 0, 1.0f, c.b, 0.0f, 0, -1, 1);
        ASSERT_EQ(CamError, 0);
        auto recs = Read("OUT.TMP");
        ASSERT_FALSE(recs.empty());
        int mid = 0;
        for (const TVectorRecord& r : recs) {
            double d = DistToRings({r.x, r.y}, {Rect(0, 0, 20, 1.5)});
            EXPECT_NEAR(d, std::min<double>(c.b * r.value, 0.75), 2e-3) << f32(r.x) << "," << f32(r.y);
            if (c.midValue > 0 && std::fabs(r.y - 0.75) < 1e-4) {
                ++mid;
                EXPECT_NEAR(f32(r.value), c.midValue, 1e-4);
            }
            if (c.midValue < 0) {
                EXPECT_EQ(f32(r.value), 1.0f);
            }
        }
        if (c.midValue > 0) {
            EXPECT_GT(mid, 0);
        }
        EXPECT_FALSE(Exists(RunPath("UNUSED")));
        // With the skip flag the stretch where the tool does not fit is left out.
        RadiusCorrectToFile("UNUSED", "SKIP.TMP", 0, 1.0f, c.b, 0.0f, 1, -1, 1);
        for (const TVectorRecord& r : Read("SKIP.TMP")) EXPECT_EQ(f32(r.value), 1.0f);
        if (c.midValue > 0) {
            EXPECT_LT(Read("SKIP.TMP").size(), recs.size());
        }
    }
}

// A pocket with a neck 1.5 wide: a tool of radius 1 stops at the neck, one
// of 0.5 fits there. The rest pieces lie at 0.5 from the walls, inside the
// neck, on both sides; the main output is created empty.
TEST_F(CorrectionInterfaceTest, RestPiecesAtTheSecondRadius) {
    const std::vector<Ring> rings{Dumbbell()};
    Write("DB.TMP", RingsToRecords(rings));
    const f32 d = CorrectionToleranceOf(1.0f);
    RadiusCorrectFile("DB.TMP", 0, d, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    BuildRestPieces(0, -1, 1, d, 1.0f, 0.5f);
    ASSERT_EQ(CamError, 0);
    EXPECT_TRUE(Exists(RunPath("VekAR2.TMP")));
    EXPECT_TRUE(Read("VekAR2.TMP").empty());
    auto rest = Read("VekAR1.ECK");
    ASSERT_FALSE(rest.empty());
    bool lower = false, upper = false;
    for (const TVectorRecord& r : rest) {
        // At the rounded corners the pieces are chords of the arc.
        double dist = DistToRings({r.x, r.y}, rings);
        EXPECT_GE(dist, 0.5 - 3e-3) << f32(r.x) << "," << f32(r.y);
        EXPECT_LE(dist, 0.5 + 0.5 * (1 - std::cos(kRound20 / 2)) + 2e-3) << f32(r.x) << "," << f32(r.y);
        EXPECT_GT(f32(r.x), 8.0);
        EXPECT_LT(f32(r.x), 18.0);
        if (std::fabs(r.y - 4.75) < 1e-3) lower = true;
        if (std::fabs(r.y - 5.25) < 1e-3) upper = true;
    }
    EXPECT_TRUE(lower);
    EXPECT_TRUE(upper);
    auto chains = Chains("VekAR12.TMP");
    EXPECT_FALSE(chains.empty());
    for (const auto& c : chains) EXPECT_EQ(c.front().kind, 11);
}

// A failing read of the core's results is reported, not taken for a short
// path.
TEST_F(CorrectionInterfaceTest, ExtractionReportsFileFailures) {
    Write("SQ.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    struct Case {
        const char* file;
        faults::Op op;
        i32 code;
    };
    const Case cases[] = {
        {"VekAR6.TMP", faults::Op::Read, 1011},
        {"VekAR5.TMP", faults::Op::Open, 1001},
        {"OUT.TMP", faults::Op::Open, 1008},
        {"OUT.TMP", faults::Op::Write, 1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CamError = 0;
        RadiusCorrectFile("SQ.TMP", 0, 1.05f, kRound20, kPiF);
        ASSERT_EQ(CamError, 0);
        faults::FailOperation(c.file, 1, 5, c.op);
        RadiusCorrectToFile("", "OUT.TMP", 0, 1.05f, 1.0f, 0.0f, 1, -1, 1);
        EXPECT_EQ(CamError, c.code);
        faults::ClearFaults();
    }
    // Work files that do not fit together: an index past the points.
    CamError = 0;
    RadiusCorrectFile("SQ.TMP", 0, 1.05f, kRound20, kPiF);
    std::string pts = ReadAll(RunPath("VekAR6.TMP"));
    WriteAll(RunPath("VekAR6.TMP"), pts.substr(0, pts.size() / 2 / 25 * 25));
    RadiusCorrectToFile("", "OUT.TMP", 0, 1.05f, 1.0f, 0.0f, 1, -1, 1);
    EXPECT_EQ(CamError, 1011);
}

// --- the chain builder ------------------------------------------------------

std::vector<TVectorRecord> Piece(std::initializer_list<Pt> pts, float value = 7.0f) {
    std::vector<TVectorRecord> r;
    for (Pt p : pts) r.push_back(MakeRecord(r.empty() ? 11 : 10, float(p.x), float(p.y), value));
    return r;
}

void Append(std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) { a.insert(a.end(), b.begin(), b.end()); }

TEST_F(CorrectionInterfaceTest, ChainsJoinNearestStartsAndClose) {
    struct Case {
        const char* name;
        std::vector<std::vector<TVectorRecord>> pieces;
        float gap;
        std::vector<std::vector<Pt>> chains;  // expected, in order
    };
    const Case cases[] = {
        {"pieces meeting exactly",
         {Piece({{0, 0}, {10, 0}, {10, 10}}), Piece({{10, 10}, {0, 10}, {0, 0}})},
         1.0f,
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}},
        {"closed in itself first",
         {Piece({{50, 0}, {60, 0}, {60, 5}}), Piece({{0, 0}, {5, 0}, {5, 5}, {0, 0.0005}})},
         1.0f,
         {{{0, 0}, {5, 0}, {5, 5}, {0, 0.0005}}, {{50, 0}, {60, 0}, {60, 5}, {50, 0}}}},
        // Its end runs on over its first segment: that spike goes and the
        // chain ends at its start.
        {"closed in itself over its start",
         {Piece({{0, 0}, {5, 0}, {5, 5}, {0.0005, 0}})},
         1.0f,
         {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}}},
        {"no reversal: a start is the candidate",
         {Piece({{0, 0}, {10, 0}}), Piece({{0, 5}, {10, 5}}), Piece({{10, 0}, {0, 5}})},
         1.0f,
         {{{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 0}}}},
        {"gap above the limit joined in the second pass",
         {Piece({{0, 0}, {10, 0}}), Piece({{12, 0}, {12, 5}, {0, 0.5}})},
         1.0f,
         {{{0, 0}, {10, 0}, {12, 5}, {0, 0.5}, {0, 0}}}},
        {"equal distances: the lower index wins",
         {Piece({{0, 0}, {10, 0}}), Piece({{10, 1}, {5, 5}, {0, 0.2}}), Piece({{10, -1}, {5, -5}, {0, -0.2}})},
         3.0f,
         {{{0, 0}, {10, 0}, {5, 5}, {0, 0.2}, {0, 0}}, {{10, -1}, {5, -5}, {0, -0.2}, {10, -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamError = 0;
        std::vector<TVectorRecord> in;
        for (const auto& p : c.pieces) Append(in, p);
        Write("PCS.TMP", in);
        BuildCorrectedChains("PCS.TMP", "CH.TMP", 0, c.gap);
        ASSERT_EQ(CamError, 0);
        auto chains = Chains("CH.TMP");
        ASSERT_EQ(chains.size(), c.chains.size());
        for (std::size_t i = 0; i < chains.size(); ++i) {
            ASSERT_EQ(chains[i].size(), c.chains[i].size()) << "chain " << i;
            for (std::size_t k = 0; k < chains[i].size(); ++k) {
                EXPECT_EQ(chains[i][k].kind, k == 0 ? 11 : 10);
                EXPECT_FLOAT_EQ(f32(chains[i][k].x), float(c.chains[i][k].x));
                EXPECT_FLOAT_EQ(f32(chains[i][k].y), float(c.chains[i][k].y));
                EXPECT_EQ(f32(chains[i][k].value), 0.0f);
            }
        }
    }
}

// A spike is cut where one of its two steps is at most a tiny loop
// (0.02 mm) long, on either side of that length: the builder passes over
// the steps it knows to be longer without measuring them exactly.
TEST_F(CorrectionInterfaceTest, SpikesAtTheTinyLoopLength) {
    struct Case {
        const char* name;
        Pt tip, back;  // the spike runs from (5, 0) to its tip and back
        bool cut;
    };
    const Case cases[] = {
        {"both steps just under a tiny loop", {5.0199, 0}, {5.0002, 0.00001}, true},
        {"the step out under, the step back far over", {5.0199, 0}, {4.9, 0.00001}, true},
        {"both steps over a tiny loop", {5.025, 0}, {5.004, 0.00001}, false},
        {"the back step just under", {5.025, 0}, {5.0051, 0.00001}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamError = 0;
        Write("PCS.TMP", Piece({{0, 0}, {5, 0}, c.tip, c.back, {5, 5}}));
        BuildCorrectedChains("PCS.TMP", "CH.TMP", 0, 1.0f);
        ASSERT_EQ(CamError, 0);
        bool tip = false;
        for (const auto& chain : Chains("CH.TMP"))
            for (const TVectorRecord& r : chain) tip = tip || (f32(r.x) == float(c.tip.x) && f32(r.y) == 0.0f);
        EXPECT_EQ(tip, !c.cut);
    }
}

TEST_F(CorrectionInterfaceTest, ChainBuilderErrorsAndLimits) {
    // Fewer than 4 records: 100 before anything is written.
    Write("IN.TMP", Piece({{0, 0}, {1, 0}, {1, 1}}));
    CamError = 0;
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 100);
    EXPECT_FALSE(Exists(RunPath("OUT.TMP")));

    // A trailing lone move-to is no piece; without it the chain closes alone.
    std::vector<TVectorRecord> in = Piece({{0, 0}, {4, 0}, {4, 4}, {0, 0}});
    in.push_back(MakeRecord(11, 100, 100));
    Write("IN.TMP", in);
    CamError = 0;
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 0);
    auto out = Read("OUT.TMP");
    EXPECT_EQ(out.size(), 4u);
    for (const TVectorRecord& r : out) EXPECT_LT(f32(r.x), 50.0f);

    // 70000 pieces of two records: more than the table holds.
    in.clear();
    for (int i = 0; i < 70000; ++i) Append(in, Piece({{double(i), 0}, {double(i), 1}}));
    Write("IN.TMP", in);
    CamError = 0;
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 101);

    // 65535 pieces completed when a block ends, then a 65536th: reported,
    // not cut off silently.
    in.clear();
    for (int i = 0; i < 65535; ++i) Append(in, Piece({{i * 0.5, 0}, {i * 0.5, 1}}));
    Append(in, Piece({{-10, 0}, {-10, 1}}));
    Append(in, Piece({{-20, 0}, {-20, 1}}));
    Write("IN.TMP", in);
    CamError = 0;
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 101);

    // 65535 pieces and a last piece that runs on past a block end: all of
    // it is used.
    in.clear();
    for (int i = 0; i < 65535; ++i) Append(in, Piece({{i * 0.5, 0}, {i * 0.5, 1}}));
    std::vector<Pt> tail;
    for (int k = 0; k < 6000; ++k) tail.push_back({-1.0 - k * 0.001, double(k % 2)});
    std::vector<TVectorRecord> last;
    for (Pt p : tail) last.push_back(MakeRecord(last.empty() ? 11 : 10, float(p.x), float(p.y)));
    Append(in, last);
    Write("IN.TMP", in);
    CamError = 0;
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 0);
    out = Read("OUT.TMP");
    bool found = false;
    for (const TVectorRecord& r : out) found = found || (r.x == last.back().x && r.y == last.back().y);
    EXPECT_TRUE(found);

    // A failing write of the output is reported.
    Write("IN.TMP", Piece({{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
    CamError = 0;
    faults::FailOperation("OUT.TMP", 1, 28, faults::Op::Write);
    BuildCorrectedChains("IN.TMP", "OUT.TMP", 0, 1.0f);
    EXPECT_EQ(CamError, 1011);
}

// --- the interface ----------------------------------------------------------

TEST_F(CorrectionInterfaceTest, CorrectionTolerance) {
    TExtent2D small;
    InitExtent2D(small);
    small.min.x = small.min.y = 0;
    small.max.x = small.max.y = 10;
    TExtent2D wide = small;
    wide.max.x = 10000;
    EXPECT_FLOAT_EQ(CorrectionTolerance(small, 0.01f), 0.03f);
    EXPECT_FLOAT_EQ(CorrectionTolerance(small, 2.0f), 2.1f);
    EXPECT_FLOAT_EQ(CorrectionTolerance(wide, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(CorrectionToleranceOf(0.1f), 0.11f);
    EXPECT_FLOAT_EQ(CorrectionToleranceOf(0.5f), 0.525f);
}

// The retry rule around a builder that keeps reporting unwritten pieces.
TEST_F(CorrectionInterfaceTest, RetrySequence) {
    struct Case {
        const char* name;
        float d, c;
        int failures;  // runs that report 102
        std::vector<float> runs;
        i32 result;
    };
    const Case cases[] = {
        {"small margin", 1.004f, 1.0f, 99, {1.0f, 1.002f, 0.999f * 1.004f}, 103},
        {"wide margin", 2.0f, 1.0f, 99, {1.0f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f}, 103},
        {"builds on the third run", 2.0f, 1.0f, 2, {1.0f, 1.01f, 1.02f}, 0},
        {"other errors end it", 2.0f, 1.0f, 0, {1.0f}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> runs;
        CamError = 0;
        RunPathRetries(c.d, c.c, [&](f32 cc) {
            runs.push_back(cc);
            CamError = int(runs.size()) <= c.failures ? 102 : (c.result == 13 ? 13 : 0);
        });
        EXPECT_EQ(CamError, c.result);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(runs[i], c.runs[i], 1e-5) << i;
    }
    // On real input the builder runs once.
    Write("SQ.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    CamError = 0;
    RadiusCorrectFile("SQ.TMP", 0, 1.05f, kRound20, kPiF);
    BuildPathRetry("VekAR9", "P.TMP", 0, 1.05f, 1.0f, -1, 0);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Chains("P.TMP").size(), 1u);
}

TEST_F(CorrectionInterfaceTest, CorrectAndBuildPathKeepsTheCallersRecord) {
    EXPECT_FLOAT_EQ(ReducedRoundingAngle(60.0f), 45.0f);
    EXPECT_FLOAT_EQ(ReducedRoundingAngle(30.0f), 29.0f);
    Write("SQ.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    TPathParams p = CorrectionParams(0, 60.0f);
    TPathParams before = p;
    CamError = 0;
    CorrectAndBuildPath("SQ.TMP", "P.TMP", -1, 1.0f, 1.0f, p);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
    // Too little input.
    Write("TINY.TMP", Piece({{0, 0}, {1, 0}, {0, 0}}));
    CorrectAndBuildPath("TINY.TMP", "P.TMP", -1, 1.0f, 1.0f, p);
    EXPECT_EQ(CamError, 100);
}

TEST_F(CorrectionInterfaceTest, LeftmostContourRotation) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        bool ccw;
    };
    const Case cases[] = {
        {"square", {Rect(0, 0, 10, 10)}, true},
        {"square cw", {Rect(0, 0, 10, 10, true)}, false},
        {"circle", {Circle(0, 0, 5, 36)}, true},
        {"circle cw from its leftmost point", {Circle(0, 0, 5, 36, true, M_PI)}, false},
        {"L", {LShape()}, true},
        {"L cw", {LShape(true)}, false},
        {"leftmost is the second", {Rect(0, 0, 10, 10), Rect(-5, 2, -1, 4, true)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ROT.TMP", RingsToRecords(c.rings));
        EXPECT_EQ(LeftmostContourIsCcw("ROT.TMP"), c.ccw);
    }
    Write("ROT.TMP", Piece({{0, 0}, {1, 0}, {0, 0}}));
    EXPECT_TRUE(LeftmostContourIsCcw("ROT.TMP"));
}

// Passes until the pocket is used up: nested squares 1 apart; a run whose
// offsets grow instead ends after the passes its extent allows.
TEST_F(CorrectionInterfaceTest, OffsetUntilEmpty) {
    TExtent2D bounds;
    InitExtent2D(bounds);
    Write("POCKET.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    WriteAll(RunPath("RINGS.TMP"), "");
    TPathParams p = CorrectionParams(0);
    CamError = 0;
    OffsetUntilEmpty("POCKET.TMP", "RINGS.TMP", "", p, 1.05f, 1.0f, 1.0f, 0, bounds, -1);
    EXPECT_EQ(CamError, 0);
    auto chains = Chains("RINGS.TMP");
    ASSERT_GE(chains.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (const TVectorRecord& r : chains[i])
            EXPECT_GE(DistToRings({r.x, r.y}, {Rect(0, 0, 10, 10)}), double(i + 1) - 0.01);
    }

    // A step of 0 never shrinks the pocket: the passes end with 103.
    WriteAll(RunPath("RINGS.TMP"), "");
    CamError = 0;
    OffsetUntilEmpty("POCKET.TMP", "RINGS.TMP", "", p, 1.05f, 1.0f, 0.0f, 0, bounds, -1);
    EXPECT_EQ(CamError, 103);
    EXPECT_EQ(OffsetPassLimit(10, 10, 0.0f), 4);
    EXPECT_LE(Chains("RINGS.TMP").size(), 4u);
    EXPECT_EQ(OffsetPassLimit(10, 10, 1.0f), 9);

    // Correcting the input first leaves nothing of a pocket narrower than
    // the tool: the run ends like an empty pass, without an error.
    Write("TINY.TMP", RingsToRecords({Rect(0, 0, 1, 1)}));
    WriteAll(RunPath("RINGS.TMP"), "");
    CamError = 0;
    RadiusCorrectFile("TINY.TMP", 0, 1.05f, 0.34906584f, f32(M_PI));
    ASSERT_EQ(CamError, 0);
    OffsetUntilEmpty("TINY.TMP", "RINGS.TMP", "", p, 1.05f, 1.0f, 1.0f, 1, bounds, -1);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(Chains("RINGS.TMP").empty());
}

}  // namespace
}  // namespace quor::test
