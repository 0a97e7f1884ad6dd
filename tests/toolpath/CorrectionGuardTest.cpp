// The gouge guard of the radius correction: paths moved 0.01 mm into the
// material and chains on the wrong side are caught and named by their
// contour, spikes out of a path and stretches left out by the other half of
// the band; a failing path (or a refusal of the core) gives way to the
// buffered offset, and where that fails too the correction ends with
// CamError 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionInterface.h"

namespace quor::test {
namespace {

using GuardRecs = std::vector<TVectorRecord>;

class CorrectionGuardTest : public RunDirTest {
protected:
    void TearDown() override {
        CorrectionGuardOn = true;
        RunDirTest::TearDown();
    }
    void Write(const std::string& name, const GuardRecs& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    GuardRecs Read(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        GuardRecs recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        return recs;
    }
    // The contours corrected at tool radius r on a side and built into
    // DST.TMP, as the cycles do it.
    GuardRecs Corrected(const std::vector<Ring>& rings, u8 side, f32 r) {
        Write("SRC.TMP", RingsToRecords(rings));
        Write("DST.TMP", {});
        CamError = 0;
        const f32 d = CorrectionToleranceOf(r);
        RadiusCorrectFile("SRC.TMP", side, d, kRound20, kPiF);
        if (CamError == 0) BuildPathRetry("VekAR9", "DST.TMP", side, d, r, -1, 0);
        return CamError == 0 ? Read("DST.TMP") : GuardRecs{};
    }
};

// The chains of a path, each from its move-to.
std::vector<GuardRecs> GuardChains(const GuardRecs& recs) {
    std::vector<GuardRecs> cs;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11 || cs.empty()) cs.emplace_back();
        cs.back().push_back(r);
    }
    return cs;
}

GuardRecs GuardJoined(const std::vector<GuardRecs>& chains) {
    GuardRecs all;
    for (const GuardRecs& c : chains) all.insert(all.end(), c.begin(), c.end());
    return all;
}

double GuardChainArea(const GuardRecs& c) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
    return a / 2;
}

double GuardChainLength(const GuardRecs& c) {
    double l = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) l += std::hypot(double(c[i + 1].x) - c[i].x, double(c[i + 1].y) - c[i].y);
    return l;
}

// A chain moved by (dx, dy): 0.01 mm toward a contour is a gouge of 0.01.
GuardRecs GuardMoved(GuardRecs c, double dx, double dy) {
    for (TVectorRecord& r : c) {
        r.x = f32(r.x + dx);
        r.y = f32(r.y + dy);
    }
    return c;
}

// The chain whose box is smallest (round a hole) or largest.
std::size_t GuardChainBySize(const std::vector<GuardRecs>& chains, bool smallest) {
    std::size_t pick = 0;
    double best = smallest ? 1e300 : -1;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        float x0 = 1e30f, x1 = -1e30f;
        for (const TVectorRecord& r : chains[i]) {
            x0 = std::min(x0, f32(r.x));
            x1 = std::max(x1, f32(r.x));
        }
        const double w = double(x1) - x0;
        if (smallest ? w < best : w > best) {
            best = w;
            pick = i;
        }
    }
    return pick;
}

struct GuardPlantCase {
    const char* name;
    std::vector<Ring> rings;
    u8 side;
    f32 r;
    bool holeChain;  // the gouge goes into the chain round the hole
    double dx, dy;
    i32 contour;     // the contour the guard must name
};

TEST_F(CorrectionGuardTest, PathsMovedIntoTheMaterialAreCaughtWithTheirContour) {
    const std::vector<Ring> plate = {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)};
    const std::vector<GuardPlantCase> cases = {
        {"square, tool outside", {Rect(0, 0, 10, 10)}, 1, 1.0f, false, 0.01, 0, 1},
        {"square, tool inside", {Rect(0, 0, 10, 10)}, 0, 1.0f, false, 0, -0.01, 1},
        {"plate, round the hole", plate, 0, 1.5f, true, 0.01, 0.0, 2},
        {"plate, along the outline", plate, 0, 1.5f, false, -0.01, 0.0, 1},
        {"thin radius", {Rect(0, 0, 10, 10)}, 1, 0.05f, false, 0.0, 0.01, 1},
    };
    for (const GuardPlantCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GuardRecs path = Corrected(c.rings, c.side, c.r);
        ASSERT_EQ(CamError, 0);
        // As built, the path passes.
        const TGuardVerdict good = CheckCorrectedPath(path.data(), i32(path.size()), c.r);
        EXPECT_TRUE(good.ok) << good.contour << " at " << good.x << " " << good.y << ": " << good.distance;
        std::vector<GuardRecs> chains = GuardChains(path);
        ASSERT_EQ(chains.size(), c.rings.size());
        const std::size_t k = GuardChainBySize(chains, c.holeChain);
        chains[k] = GuardMoved(chains[k], c.dx, c.dy);
        const GuardRecs planted = GuardJoined(chains);
        const TGuardVerdict v = CheckCorrectedPath(planted.data(), i32(planted.size()), c.r);
        EXPECT_FALSE(v.ok);
        EXPECT_FALSE(v.wrongSide);
        EXPECT_EQ(v.contour, c.contour);
        EXPECT_LT(v.distance, GuardDistance(c.r));
        EXPECT_GE(v.distance, c.r - 0.0102);
        // The place named lies on the path, as near the contour it names.
        const double there = DistToRings({v.x, v.y}, {c.rings[std::size_t(c.contour - 1)]});
        EXPECT_LE(there, v.distance + 1e-9);
        EXPECT_GE(there, c.r - 0.0102);
    }
}

TEST_F(CorrectionGuardTest, ChainsOnTheWrongSideAreCaught) {
    // A square corrected on its inside: the loop round its outside keeps the
    // distance but lies in the material.
    const std::vector<Ring> square = {Rect(0, 0, 10, 10)};
    Corrected(square, 0, 1.0f);
    ASSERT_EQ(CamError, 0);
    const GuardRecs outside = RingsToRecords({Rect(-1, -1, 11, 11)});
    const TGuardVerdict v = CheckCorrectedPath(outside.data(), i32(outside.size()), 1.0f);
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.wrongSide);
    EXPECT_EQ(v.contour, 1);
    const GuardRecs inside = RingsToRecords({Rect(1, 1, 9, 9)});
    EXPECT_TRUE(CheckCorrectedPath(inside.data(), i32(inside.size()), 1.0f).ok);
    // A loop inside the square run the wrong way round is still on the
    // inside: the guard tests sides, not directions.
    const GuardRecs reversed = RingsToRecords({Rect(1, 1, 9, 9, true)});
    EXPECT_TRUE(CheckCorrectedPath(reversed.data(), i32(reversed.size()), 1.0f).ok);
    // At a corner the side is the corner's wedge: a point beyond the corner
    // of a square corrected outside is outside.
    Corrected(square, 1, 1.0f);
    ASSERT_EQ(CamError, 0);
    const GuardRecs corner = RingsToRecords({Rect(10.8, 10.8, 12, 12)});
    EXPECT_TRUE(CheckCorrectedPath(corner.data(), i32(corner.size()), 1.0f).ok);
    const GuardRecs within = RingsToRecords({Rect(2, 2, 8, 8)});
    EXPECT_TRUE(CheckCorrectedPath(within.data(), i32(within.size()), 1.0f).wrongSide);
}

// A path that fails is replaced by the buffered offset: every chain clear
// of the contours, running as its contour, as long as GEOS's buffer.
TEST_F(CorrectionGuardTest, AFailingPathGivesWayToTheBufferedOffset) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        u8 side;
        f32 r;
        int error;
    };
    const std::vector<Case> cases = {
        {"square outside", {Rect(0, 0, 10, 10)}, 1, 1.0f, 0},
        {"square inside", {Rect(0, 0, 10, 10)}, 0, 1.0f, 0},
        {"square clockwise, outside", {Rect(0, 0, 10, 10, true)}, 0, 2.0f, 0},
        {"plate with a hole, material shrunk", {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)}, 0, 1.5f, 0},
        {"plate with a hole, material grown", {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)}, 1, 1.5f, 0},
        {"nothing fits", {Rect(0, 0, 10, 1)}, 0, 1.0f, 100},
    };
    Geos g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Corrected(c.rings, c.side, c.r);
        // The core's path where there is one, or a loop of its own: planted
        // 0.01 into the material.
        GuardRecs planted = Read("DST.TMP");
        if (planted.empty()) planted = RingsToRecords({c.rings[0]});
        planted = GuardMoved(planted, 0.01, 0.0);
        Write("DST.TMP", planted);
        CamError = 0;
        GuardCorrectedPath("DST.TMP", c.r);
        EXPECT_EQ(CamError, c.error);
        const GuardRecs built = Read("DST.TMP");
        if (c.error != 0) {
            EXPECT_TRUE(built.empty());
            continue;
        }
        EXPECT_TRUE(CheckCorrectedPath(built.data(), i32(built.size()), c.r).ok);
        const bool inward = (c.side == 0) == (SignedArea(c.rings[0]) > 0);
        const BufferAnswer oracle = BufferRings(g, c.rings, inward ? -c.r : c.r);
        const std::vector<GuardRecs> chains = GuardChains(built);
        EXPECT_EQ(int(chains.size()), oracle.rings);
        double length = 0;
        std::vector<Loop> loops;
        for (const GuardRecs& ch : chains) {
            ASSERT_GE(ch.size(), 4u);
            EXPECT_EQ(+ch.front().x, +ch.back().x);
            EXPECT_EQ(+ch.front().y, +ch.back().y);
            length += GuardChainLength(ch);
            Loop l;
            for (const TVectorRecord& r : ch) l.push_back({r.x, r.y});
            loops.push_back(l);
        }
        EXPECT_NEAR(length, oracle.length, 0.002 * oracle.length);
        EXPECT_GE(MinDistance(g, loops, c.rings), c.r - 1e-3);
        // The loop beside the first contour runs as it does.
        const std::size_t outer = GuardChainBySize(chains, false);
        EXPECT_EQ(GuardChainArea(chains[outer]) > 0, SignedArea(c.rings[0]) > 0);
    }
}

// Where the buffered offset fails the guard too (a clockwise square beside
// a counterclockwise one, both offset to the right: the buffer of their
// region cannot go inside one and round the other), the correction ends
// with error 20 naming the contour, and the path file is emptied.
TEST_F(CorrectionGuardTest, WhereBothRoutesFailTheErrorNamesTheContour) {
    const std::vector<Ring> rings = {Rect(0, 0, 10, 10), Rect(20, 0, 24, 4, true)};
    const GuardRecs path = Corrected(rings, 1, 1.0f);
    ASSERT_EQ(CamError, 0);
    EXPECT_TRUE(CheckCorrectedPath(path.data(), i32(path.size()), 1.0f).ok);
    std::vector<GuardRecs> chains = GuardChains(path);
    ASSERT_EQ(chains.size(), 2u);
    const std::size_t k = GuardChainBySize(chains, true);
    chains[k] = GuardMoved(chains[k], 0.01, 0.0);
    Write("DST.TMP", GuardJoined(chains));
    CamError = 0;
    CamErrorContour = 0;
    GuardCorrectedPath("DST.TMP", 1.0f);
    EXPECT_EQ(CamError, ceCorrectionGouge);
    EXPECT_EQ(CamErrorContour, 2);
    EXPECT_GT(CamErrorX, 19.0);
    EXPECT_TRUE(Read("DST.TMP").empty());
    // Off, the guard leaves the path as it is.
    CorrectionGuardOn = false;
    Write("DST.TMP", GuardJoined(chains));
    CamError = 0;
    GuardCorrectedPath("DST.TMP", 1.0f);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Read("DST.TMP").size(), GuardJoined(chains).size());
}

// The rings of GEOS's buffer of the contours, each closed by its first point.
std::vector<Loop> GuardBufferLoops(Geos& g, const std::vector<Ring>& rings, double offset) {
    GEOSGeometry* poly = g.Polygon(rings);
    GEOSGeometry* buf = GEOSBuffer_r(g.h, poly, offset, 32);
    std::vector<Loop> loops;
    auto take = [&](const GEOSGeometry* ring) {
        const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g.h, ring);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(g.h, cs, &n);
        Loop l(n);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(g.h, cs, i, &l[i].x, &l[i].y);
        if (n >= 4) loops.push_back(l);
    };
    for (int i = 0; i < GEOSGetNumGeometries_r(g.h, buf); ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(g.h, buf, i);
        if (GEOSGeomTypeId_r(g.h, part) != GEOS_POLYGON || GEOSisEmpty_r(g.h, part)) continue;
        take(GEOSGetExteriorRing_r(g.h, part));
        for (int k = 0; k < GEOSGetNumInteriorRings_r(g.h, part); ++k) take(GEOSGetInteriorRingN_r(g.h, part, k));
    }
    GEOSGeom_destroy_r(g.h, buf);
    GEOSGeom_destroy_r(g.h, poly);
    return loops;
}

// The point of the contours nearest to p.
Pt GuardNearestOn(Pt p, const std::vector<Ring>& rings) {
    Pt best{p};
    double least = 1e300;
    for (const Ring& r : rings)
        for (std::size_t i = 0; i < r.size(); ++i) {
            const Pt a = r[i], b = r[(i + 1) % r.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
            const Pt f{a.x + t * dx, a.y + t * dy};
            const double d = std::hypot(p.x - f.x, p.y - f.y);
            if (d < least) {
                least = d;
                best = f;
            }
        }
    return best;
}

// Loops as the path file holds them (32-bit points), and back.
GuardRecs GuardLoopRecords(const std::vector<Loop>& loops) {
    GuardRecs recs;
    for (const Loop& l : loops)
        for (std::size_t i = 0; i < l.size(); ++i) recs.push_back(MakeRecord(i == 0 ? 11 : 10, f32(l[i].x), f32(l[i].y)));
    return recs;
}
std::vector<Loop> GuardRecordLoops(const GuardRecs& recs) {
    std::vector<Loop> loops;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11 || loops.empty()) loops.emplace_back();
        loops.back().push_back({r.x, r.y});
    }
    return loops;
}

// The guard's verdict is the exact distance's (GEOS): paths whose points
// are pushed to just inside or just outside the limit at places along
// lines, arcs small and large, fillets on both sides, a wavy outline and
// micron jitter must fail or pass as their distance says; so must long
// path segments across or beside a thin part whose ends keep clear.
TEST_F(CorrectionGuardTest, VerdictsFollowTheExactDistance) {
    std::mt19937 rng(7);
    Ring jitter = Circle(0, 0, 4, 400);
    for (Pt& p : jitter) {
        const double k = 1.0 + std::uniform_real_distribution<double>(-0.0005, 0.0005)(rng);
        p = {p.x * k, p.y * k};
    }
    Ring wave;
    for (int i = 0; i < 900; ++i) {
        const double t = 2 * M_PI * i / 900, rad = 6 + 0.9 * std::sin(5 * t);
        wave.push_back({rad * std::cos(t), rad * std::sin(t)});
    }
    const double fillets[4] = {2, 0, 5, 0.5};
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        bool inward;
    };
    const std::vector<Case> cases = {
        {"720-gon outside", {Circle(3, 2, 3, 720)}, false},
        {"720-gon inside", {Circle(3, 2, 3, 720)}, true},
        {"fillets outside", {RoundedRect(0, 0, 30, 20, fillets, 1.0)}, false},
        {"fillets inside", {RoundedRect(0, 0, 30, 20, fillets, 1.0)}, true},
        {"large arc", {Circle(0, 0, 200, 3000)}, true},
        {"wave", {wave}, false},
        {"micron jitter", {jitter}, false},
    };
    Geos g;
    for (const Case& c : cases)
        for (const f32 r : {0.05f, 0.5f, 1.5f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(r));
            const GuardRecs input = RingsToRecords(c.rings);
            KeepCorrectionInput(input.data(), i32(input.size()), c.inward ? 0 : 1, kRound20);
            const double limit = GuardDistance(r);
            const std::vector<Loop> base = GuardRecordLoops(GuardLoopRecords(GuardBufferLoops(g, c.rings, c.inward ? -r : r)));
            ASSERT_FALSE(base.empty());
            int checked = 0;
            for (const double at : {0.13, 0.5, 0.77})
                for (const double off : {-2e-4, -2e-5, 2e-5, 2e-4}) {
                    std::vector<Loop> loops = base;
                    Loop& l = loops[0];
                    const std::size_t k = std::size_t(at * double(l.size() - 1));
                    const Pt n = GuardNearestOn(l[k], c.rings);
                    const double d = std::hypot(l[k].x - n.x, l[k].y - n.y), want = limit + off;
                    l[k] = {n.x + (l[k].x - n.x) * want / d, n.y + (l[k].y - n.y) * want / d};
                    if (k == 0) l.back() = l[0];
                    const GuardRecs path = GuardLoopRecords(loops);
                    const double exact = MinDistance(g, GuardRecordLoops(path), c.rings);
                    if (std::fabs(exact - limit) < 1e-7) continue;
                    ++checked;
                    const TGuardVerdict v = CheckCorrectedPath(path.data(), i32(path.size()), r);
                    EXPECT_EQ(v.ok, exact >= limit) << "at " << at << ", pushed to " << off << ": " << exact;
                    EXPECT_FALSE(v.wrongSide);
                    if (!v.ok) {
                        EXPECT_LT(v.distance, limit);
                        EXPECT_GE(v.distance, exact - 1e-6);
                    }
                }
            EXPECT_GT(checked, 8);
        }
    // Long segments beside and across a thin part and past a round hole:
    // their ends keep well clear, their middles do not.
    const double limit = GuardDistance(1.0f);
    const std::vector<Ring> thin = {Rect(0, 0, 20, 0.1)}, round = {Circle(3, 2, 3, 720)};
    struct Line {
        const char* name;
        const std::vector<Ring>* rings;
        Loop points;
    };
    const std::vector<Line> lines = {
        {"across", &thin, {{10, -3}, {10.5, 3}}},
        {"over, just inside the limit", &thin, {{-5, 0.1 + limit - 1e-5}, {25, 0.1 + limit - 1e-5}}},
        {"over, just clear", &thin, {{-5, 0.1 + limit + 1e-5}, {25, 0.1 + limit + 1e-5}}},
        {"past the end, slanting", &thin, {{21.2, -6}, {20.2, 6}}},
        {"over the hole, just inside the limit", &round, {{-10, 5 + limit - 1e-5}, {16, 5 + limit - 1e-5}}},
        {"over the hole, just clear", &round, {{-10, 5 + limit + 1e-5}, {16, 5 + limit + 1e-5}}},
        {"through the hole", &round, {{3, -10}, {3.1, 14}}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        const GuardRecs input = RingsToRecords(*line.rings);
        KeepCorrectionInput(input.data(), i32(input.size()), 1, kRound20);
        const GuardRecs path = GuardLoopRecords({line.points});
        const double exact = MinDistance(g, GuardRecordLoops(path), *line.rings);
        const TGuardVerdict v = CheckCorrectedPath(path.data(), i32(path.size()), 1.0f);
        EXPECT_EQ(v.ok, exact >= limit) << exact;
    }
}

// The other half of the band. Paths as the core builds them pass it; a
// spike out of a chain (away from the material, so the first half still
// passes) fails it as too far, a chain cut short or left out fails it as a
// gap, and either gives way to the buffered offset. An empty path where the
// buffer has loops (the builder's "no data") gives way to it as well.
TEST_F(CorrectionGuardTest, SpikesAndGapsFailTheOtherHalfAndGiveWayToTheBuffer) {
    const std::vector<Ring> plate = {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)};
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        u8 side;
        f32 r;
    };
    const std::vector<Case> cases = {
        {"square outside", {Rect(0, 0, 10, 10)}, 1, 1.0f},
        {"square inside", {Rect(0, 0, 10, 10)}, 0, 1.0f},
        {"plate, material shrunk", plate, 0, 1.5f},
        {"plate, material grown", plate, 1, 1.5f},
        {"thin radius", {Rect(0, 0, 10, 10)}, 1, 0.05f},
    };
    enum Fault { kSpike, kHalfChain, kChainLeftOut, kNothing };
    Geos g;
    for (const Case& c : cases)
        for (const Fault fault : {kSpike, kHalfChain, kChainLeftOut, kNothing}) {
            SCOPED_TRACE(std::string(c.name) + ", fault " + std::to_string(int(fault)));
            const GuardRecs path = Corrected(c.rings, c.side, c.r);
            ASSERT_EQ(CamError, 0);
            const TGuardVerdict sound = CheckPathNearAndWhole(path.data(), i32(path.size()), c.r);
            EXPECT_TRUE(sound.ok) << sound.x << " " << sound.y << (sound.gap ? " gap" : " far");
            std::vector<GuardRecs> chains = GuardChains(path);
            ASSERT_EQ(chains.size(), c.rings.size());
            if (fault == kChainLeftOut && chains.size() < 2) continue;
            const std::size_t k = GuardChainBySize(chains, true);
            GuardRecs& chain = chains[k];
            const std::size_t at = chain.size() / 3;
            if (fault == kSpike) {
                // Out by ten times the band's width from the middle of a
                // segment of the chain (a corner of a path inside a square
                // lies as near to both edges).
                const Pt p{(double(chain[at].x) + chain[at + 1].x) / 2, (double(chain[at].y) + chain[at + 1].y) / 2};
                const Pt n = GuardNearestOn(p, c.rings);
                const double d = std::hypot(p.x - n.x, p.y - n.y), out = 10 * (GuardFarthestDistance(c.r) - c.r);
                const TVectorRecord mid = MakeRecord(10, f32(p.x), f32(p.y));
                const TVectorRecord tip = MakeRecord(10, f32(p.x + (p.x - n.x) * out / d), f32(p.y + (p.y - n.y) * out / d));
                chain.insert(chain.begin() + std::ptrdiff_t(at) + 1, {mid, tip, mid});
            } else if (fault == kHalfChain) {
                chain.resize(chain.size() / 2);
            } else if (fault == kChainLeftOut) {
                chains.erase(chains.begin() + std::ptrdiff_t(k));
            } else {
                chains.clear();
            }
            const GuardRecs planted = GuardJoined(chains);
            EXPECT_TRUE(CheckCorrectedPath(planted.data(), i32(planted.size()), c.r).ok);
            const TGuardVerdict v = CheckPathNearAndWhole(planted.data(), i32(planted.size()), c.r);
            EXPECT_FALSE(v.ok);
            EXPECT_EQ(v.tooFar, fault == kSpike);
            EXPECT_EQ(v.gap, fault != kSpike);
            // The smallest chain runs round the hole.
            if (fault == kSpike) {
                EXPECT_EQ(v.contour, c.rings.size() > 1 ? 2 : 1);
            }
            // Through the file, the buffered offset takes its place.
            Write("DST.TMP", planted);
            CamError = fault == kNothing ? 100 : 0;
            const TGuardTally before = CorrectionGuardTally;
            GuardCorrectedPath("DST.TMP", c.r);
            EXPECT_EQ(CamError, 0);
            EXPECT_EQ(CorrectionGuardTally.replaced, before.replaced + 1);
            const GuardRecs built = Read("DST.TMP");
            EXPECT_TRUE(CheckCorrectedPath(built.data(), i32(built.size()), c.r).ok);
            EXPECT_TRUE(CheckPathNearAndWhole(built.data(), i32(built.size()), c.r).ok);
            const bool inward = (c.side == 0) == (SignedArea(c.rings[0]) > 0);
            EXPECT_EQ(int(GuardChains(built).size()), BufferRings(g, c.rings, inward ? -c.r : c.r).rings);
        }
}

// A closed chain that winds once round a convex contour within the band
// covers that contour's whole offset, but only where it keeps the near
// limit all along: the other half takes it so only for the very records
// the first half held. Half the chain round the hole of a plate and back
// again is closed but winds no times, and leaves a stretch out. The chain
// round the hole with 30 degrees
// of it laid on their chord (0.19 into the band, its ends on the path) in
// the same records after the first half held the sound path still leaves a
// stretch out; the sound path passes either way.
TEST_F(CorrectionGuardTest, AChainRoundAConvexContourStandsForItsOffsetOnlyWhereTheFirstHalfHeldIt) {
    const std::vector<Ring> plate = {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)};
    {
        // In the material: the chain round the hole runs outside it.
        GuardRecs path = Corrected(plate, 0, 1.5f);
        ASSERT_EQ(CamError, 0);
        // The guard held the path as it was built: a path of no records
        // is held instead.
        const GuardRecs none;
        ASSERT_TRUE(CheckCorrectedPath(none.data(), 0, 1.5f).ok);
        const TGuardVerdict alone = CheckPathNearAndWhole(path.data(), i32(path.size()), 1.5f);
        ASSERT_TRUE(CheckCorrectedPath(path.data(), i32(path.size()), 1.5f).ok);
        const TGuardVerdict held = CheckPathNearAndWhole(path.data(), i32(path.size()), 1.5f);
        EXPECT_TRUE(alone.ok);
        EXPECT_TRUE(held.ok);
        {
            // Half way round the hole and back: a closed chain within the
            // band that winds round it no times.
            std::vector<GuardRecs> chains = GuardChains(path);
            GuardRecs& c = chains[GuardChainBySize(chains, true)];
            c.resize(c.size() / 2);
            for (std::size_t i = c.size() - 1; i-- > 0;) c.push_back(MakeRecord(10, c[i].x, c[i].y));
            const GuardRecs back = GuardJoined(chains);
            ASSERT_TRUE(CheckCorrectedPath(back.data(), i32(back.size()), 1.5f).ok);
            const TGuardVerdict v = CheckPathNearAndWhole(back.data(), i32(back.size()), 1.5f);
            EXPECT_TRUE(v.gap);
            EXPECT_EQ(v.contour, 2);
        }
        // The hole's chain: its records from its move-to.
        std::size_t first = 0, chain = 0, end = path.size();
        const std::vector<GuardRecs> chains = GuardChains(path);
        const std::size_t hole = GuardChainBySize(chains, true);
        for (std::size_t c = 0; c < hole; ++c) first += chains[c].size();
        end = first + chains[hole].size();
        chain = end - first;
        ASSERT_GT(chain, 24u);
        // The points of 30 degrees of it (the chain turns once) on their chord.
        const std::size_t a = first + chain / 3, b = a + chain / 12;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double t = double(i - a) / double(b - a);
            path[i].x = f32(path[a].x + t * (double(path[b].x) - path[a].x));
            path[i].y = f32(path[a].y + t * (double(path[b].y) - path[a].y));
        }
        const TGuardVerdict chorded = CheckPathNearAndWhole(path.data(), i32(path.size()), 1.5f);
        EXPECT_FALSE(chorded.ok);
        EXPECT_TRUE(chorded.gap);
        EXPECT_EQ(chorded.contour, 2);
        EXPECT_FALSE(CheckCorrectedPath(path.data(), i32(path.size()), 1.5f).ok);
    }
}

// A path may keep the band and pass within reach of every stretch of the
// exact offset and still leave wall uncut along its way: inside a square of
// side 2 at r 0.5 the exact offset is the square of side 1, and a square
// 0.007 farther in on every side keeps the band (0.0087 wide) and comes
// within 0.0099 of the offset's corners, but is 1.4 % shorter. It fails the
// other half as a gap and gives way to the buffered offset; the exact
// square passes.
TEST_F(CorrectionGuardTest, APathShorterThanTheExactOffsetGivesWayToTheBuffer) {
    Corrected({Rect(0, 0, 2, 2)}, 0, 0.5f);
    for (const double in : {0.0, 0.007}) {
        SCOPED_TRACE(in);
        const f32 lo = f32(0.5 + in), hi = f32(1.5 - in);
        const GuardRecs planted = {MakeRecord(11, lo, lo), MakeRecord(10, hi, lo), MakeRecord(10, hi, hi), MakeRecord(10, lo, hi),
                                   MakeRecord(10, lo, lo)};
        EXPECT_TRUE(CheckCorrectedPath(planted.data(), i32(planted.size()), 0.5f).ok);
        const TGuardVerdict v = CheckPathNearAndWhole(planted.data(), i32(planted.size()), 0.5f);
        EXPECT_EQ(v.ok, in == 0.0);
        EXPECT_EQ(v.gap, in > 0.0);
        EXPECT_FALSE(v.tooFar);
        Write("DST.TMP", planted);
        CamError = 0;
        const TGuardTally before = CorrectionGuardTally;
        GuardCorrectedPath("DST.TMP", 0.5f);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(CorrectionGuardTally.replaced, before.replaced + (in > 0.0 ? 1 : 0));
        const GuardRecs built = Read("DST.TMP");
        double length = 0;
        for (const GuardRecs& c : GuardChains(built)) length += GuardChainLength(c);
        EXPECT_NEAR(length, 4.0, 0.001);
    }
}

// A core run that refused in its walks (CamError 8 or 13) gives its caller
// the buffered offset at the tool radius, held by the guard like any path;
// where the buffer is empty, "no data".
TEST_F(CorrectionGuardTest, ACoreRefusalGivesTheBufferedOffset) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        u8 side;
        f32 r;
        i32 refusal;
        int error;
        int loops;
    };
    const std::vector<Case> cases = {
        {"plate, refused with 13", {Rect(0, 0, 30, 20), Circle(15, 10, 4, 180, true)}, 0, 1.5f, 13, 0, 2},
        {"square outside, refused with 8", {Rect(0, 0, 10, 10)}, 1, 1.0f, 8, 0, 1},
        {"nothing fits, refused with 13", {Rect(0, 0, 10, 1)}, 0, 1.0f, 13, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("SRC.TMP", RingsToRecords(c.rings));
        Write("DST.TMP", {});
        CamError = 0;
        const f32 d = CorrectionToleranceOf(c.r);
        RadiusCorrectFile("SRC.TMP", c.side, d, kRound20, kPiF);
        ASSERT_EQ(CamError, 0);
        EXPECT_EQ(CoreRefusalPending(), 0);
        NoteCoreRefusal(c.refusal);
        const TGuardTally before = CorrectionGuardTally;
        BuildPathRetry("VekAR9", "DST.TMP", c.side, d, c.r, -1, 0);
        EXPECT_EQ(CamError, c.error);
        EXPECT_EQ(CorrectionGuardTally.refusals, before.refusals + 1);
        const GuardRecs built = c.error == 0 ? Read("DST.TMP") : GuardRecs{};
        EXPECT_EQ(int(GuardChains(built).size()), c.loops);
        if (c.error != 0) continue;
        EXPECT_TRUE(CheckCorrectedPath(built.data(), i32(built.size()), c.r).ok);
        EXPECT_TRUE(CheckPathNearAndWhole(built.data(), i32(built.size()), c.r).ok);
        // The next run starts without the refusal.
        RadiusCorrectFile("SRC.TMP", c.side, d, kRound20, kPiF);
        EXPECT_EQ(CoreRefusalPending(), 0);
    }
}

}  // namespace
}  // namespace quor::test
