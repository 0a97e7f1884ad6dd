// Z-level slicing: a hemisphere path cut into levels keeps exactly the
// points of each band, clamped to its floor; the level layout (counts,
// bounds, first depth, the sign of the range); ramps no steeper than their
// angle and none where the angle or length rules them out; unsampled
// line-tos; a missing output file; Esc; golden bytes of a small sliced path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ClearingFiles.h"
#include "clearing/PathSampling.h"
#include "clearing/ZLevelSlicing.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "relief/ReliefGuardedIo.h"

namespace quor::test {
namespace {

class ZLevelSlicingTest : public ClearingFileTest {
protected:
    void TearDown() override {
        KernelSignals.escPressed = nullptr;
        PathZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
        ClearingFileTest::TearDown();
    }
};

TExtent3D ZExtent(f32 lo, f32 hi) {
    TExtent3D e{};
    e.min = MakeRecord(1, 0, 0, lo);
    e.max = MakeRecord(5, 100, 100, hi);
    return e;
}

// Lines across a hemisphere of radius 10 (depth sqrt(100 - r^2)), points
// every 0.25 mm, each line behind a move-to.
ClearRecords HemispherePath() {
    ClearRecords p;
    for (f32 y = -9; y <= 9; y += 1.5f) {
        p.push_back(MakeRecord(11, -10, y, 0));
        for (f32 x = -10; x <= 10; x += 0.25f) {
            const f32 r2 = x * x + y * y;
            p.push_back(MakeRecord(12, x, y, r2 < 100 ? std::sqrt(100 - r2) : 0.0f));
        }
    }
    return p;
}

int ZMoveCount(const ClearRecords& r) {
    int n = 0;
    for (const TVectorRecord& x : r) n += x.kind == 11;
    return n;
}

// Distance of a point from the drawn 3D stretches of a level (point to
// point, not across a move-to).
f64 ZDistanceToLevel(const ClearRecords& lvl, f64 x, f64 y, f64 z) {
    f64 best = 1e30;
    for (const TVectorRecord& r : lvl)
        if (r.kind == 12) best = std::min(best, std::hypot(r.x - x, r.y - y, r.value - z));
    for (std::size_t i = 1; i < lvl.size(); ++i) {
        const TVectorRecord &a = lvl[i - 1], &b = lvl[i];
        if (a.kind != 12 || b.kind != 12) continue;
        const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y, dz = f64(b.value) - a.value;
        const f64 l2 = dx * dx + dy * dy + dz * dz;
        f64 t = l2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy + (z - a.value) * dz) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y, a.value + t * dz - z));
    }
    return best;
}

TEST_F(ZLevelSlicingTest, HemisphereLevelsHoldExactlyTheirBands) {
    const ClearRecords path = HemispherePath();
    Put("IN.TMP", path);
    const TExtent3D e = ZExtent(0, 10);
    std::string joined;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const f32 lower = f32(2.5 * (k - 1)), upper = f32(2.5 * k + 0.01);
        ClipPathToLevel("IN.TMP", "LVL.TMP", e, lower, upper);
        const ClearRecords lvl = Get("LVL.TMP");
        joined += ReadAll(RunPath("LVL.TMP"));
        // Nothing deeper than the floor; every point of the band (clamped)
        // lies on the level's stretches.
        for (const TVectorRecord& r : lvl) {
            if (r.kind == 12) {
                EXPECT_LE(+r.value, upper);
            } else {
                EXPECT_EQ(+r.kind, 11);
            }
        }
        int inBand = 0;
        for (const TVectorRecord& r : path) {
            if (r.kind != 12 || r.value < lower) continue;
            ++inBand;
            ASSERT_LT(ZDistanceToLevel(lvl, +r.x, +r.y, std::min(+r.value, upper)), 1e-4) << +r.x << " " << +r.y;
        }
        EXPECT_GT(inBand, 0);
        // Points above the band appear only as the entry of a piece, right
        // after its move-to.
        for (std::size_t i = 0; i < lvl.size(); ++i)
            if (lvl[i].kind == 12 && lvl[i].value < lower) {
                EXPECT_TRUE(i > 0 && lvl[i - 1].kind == 11) << i;
            }
        // Clamped flat stretches shrink to their ends.
        EXPECT_LT(lvl.size(), path.size() / 2);
    }
    // The equal-step slicer without ramps appends exactly these levels,
    // each clipped straight onto the output (no work file in between).
    std::remove(RunPath("VekAR3.TMP").c_str());
    SliceByZLevels("IN.TMP", "OUT.TMP", e, 4, 90, false, 0);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), joined);
    EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
}

// One flat stretch at depth z: each level gives one piece.
ClearRecords ZFlat(f32 z, f32 length = 10) {
    return {MakeRecord(11, 0, 0, 0), MakeRecord(12, 0, 0, z), MakeRecord(12, length / 2, 0, z),
            MakeRecord(12, length, 0, z)};
}

TEST_F(ZLevelSlicingTest, LevelCountsAndBounds) {
    Put("IN.TMP", ZFlat(10));
    const struct {
        i32 count;
        int levels;
    } counts[] = {{0, 1}, {-3, 1}, {4, 4}, {250, 100}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.count);
        std::remove(RunPath("OUT.TMP").c_str());
        SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), c.count, 90, false, 0);
        const ClearRecords out = Get("OUT.TMP");
        EXPECT_EQ(ZMoveCount(out), c.levels);
        // A flat copy at each floor reduced to its ends.
        EXPECT_EQ(out.size(), std::size_t(3 * c.levels));
    }
    // A range from 2 to 10 in 4 levels: steps of 2.5 from 0.
    std::remove(RunPath("OUT.TMP").c_str());
    SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(2, 10), 4, 90, false, 0);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_EQ(out.size(), 12u);
    const f32 floors[] = {2.51f, 5.01f, 7.51f, 10.0f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(+out[std::size_t(3 * k + 2)].value, floors[k], 1e-5);
}

TEST_F(ZLevelSlicingTest, FirstDepthAndStepwiseChooseTheLowerBounds) {
    const ClearRecords path{MakeRecord(11, 0, 0), MakeRecord(12, 0, 0, 0.0001f), MakeRecord(12, 1, 0, 0.0001f),
                            MakeRecord(12, 2, 0, 0.0003f), MakeRecord(12, 3, 1, 0.0003f)};
    Put("IN.TMP", path);
    for (const bool flag : {false, true}) {
        std::remove(RunPath("OUT.TMP").c_str());
        SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 1), 1, 90, flag, 0);
        const ClearRecords out = Get("OUT.TMP");
        bool hasOrigin = false;
        for (const TVectorRecord& r : out) hasOrigin |= r.kind == 12 && r.x == 0;
        EXPECT_EQ(hasOrigin, !flag) << "points shallower than 0.0002 leave the first level";
    }
    // Stepwise clear: every level keeps the whole path below the first top.
    Put("IN.TMP", ZFlat(10));
    SliceByZLevelsEx("IN.TMP", "EX.TMP", ZExtent(0, 10), 4, 90, false, false, 0);
    SliceByZLevelsEx("IN.TMP", "STEP.TMP", ZExtent(0, 10), 4, 90, false, true, 0);
    EXPECT_EQ(Get("EX.TMP").size(), 12u);
    EXPECT_EQ(ReadAll(RunPath("STEP.TMP")), ReadAll(RunPath("EX.TMP")));  // a flat path enters each band alike
    // Fractions: levels at 50 % and 100 % of the range.
    const f32 fractions[] = {0.5f, 1.0f};
    SliceByDepthFractions("IN.TMP", "FR.TMP", ZExtent(0, 10), fractions, 5, 90, false, true, 0);
    const ClearRecords fr = Get("FR.TMP");
    ASSERT_EQ(fr.size(), 6u);
    EXPECT_NEAR(+fr[2].value, 5.01f, 1e-5);
    EXPECT_NEAR(+fr[5].value, 10.0f, 1e-5);
}

TEST_F(ZLevelSlicingTest, CollinearPointsAndUnsampledLines) {
    Put("IN.TMP", {MakeRecord(11, 0, 0), MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 1, 2), MakeRecord(12, 2, 2, 3)});
    ClipPathToLevel("IN.TMP", "LVL.TMP", ZExtent(0, 3), 0, 3.01f);
    const ClearRecords lvl = Get("LVL.TMP");
    ASSERT_EQ(lvl.size(), 3u);
    EXPECT_EQ(+lvl[1].x, 0.0f);
    EXPECT_EQ(+lvl[2].x, 2.0f);
    // Line-tos are cut at the floor of every level.
    Put("IN.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)});
    SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), 4, 90, false, 0);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_EQ(ZMoveCount(out), 4);
    int level = 0;
    for (const TVectorRecord& r : out) {
        if (r.kind == 11) {
            ++level;
        } else {
            EXPECT_NEAR(+r.value, std::min(10.0, 2.5 * level + 0.01), 1e-5);
        }
    }
}

TEST_F(ZLevelSlicingTest, AdjustExtentForZSignNegatesOrShifts) {
    TExtent3D e = ZExtent(2, 10);
    AdjustExtentForZSign(e);
    EXPECT_EQ(+e.min.value, 0.0f);
    EXPECT_EQ(+e.max.value, 8.0f);
    PathZSignMode = 1;
    e = ZExtent(-3, 7);
    AdjustExtentForZSign(e);
    EXPECT_EQ(+e.min.value, -7.0f);
    EXPECT_EQ(+e.max.value, 3.0f);
}

TEST_F(ZLevelSlicingTest, RampsAreNoSteeperThanTheirAngle) {
    Put("IN.TMP", ZFlat(10, 100));
    const f64 step = 2.5;
    for (const f32 angle : {3.0f, 5.0f, 20.0f, 45.0f, 80.0f, 88.0f}) {
        SCOPED_TRACE(angle);
        std::remove(RunPath("OUT.TMP").c_str());
        SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), 4, angle, false, 0);
        const ClearRecords out = Get("OUT.TMP");
        const f64 bound = std::tan(std::max(5.0, f64(angle)) * kDegToRad) * (1 + 0.01 / step) + 1e-3;
        int descents = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i - 1].kind == 11 || out[i].kind == 11) continue;
            const f64 dz = f64(out[i].value) - out[i - 1].value;
            const f64 dxy = std::hypot(f64(out[i].x) - out[i - 1].x, f64(out[i].y) - out[i - 1].y);
            if (dz > 1e-6) {
                ++descents;
                ASSERT_GT(dxy, 0) << i;
                EXPECT_LE(dz / dxy, bound) << i;
            }
        }
        EXPECT_GE(descents, 4) << "every level ramps down";
        // Each level reaches its floor.
        EXPECT_NEAR(+out.back().value, 10.0f, 1e-5);
    }
    // No ramps at 89 and 90 degrees, nor when the ramp would be 0.05 mm or less.
    for (const auto& [angle, hi] : {std::pair{89.0f, 10.0f}, {90.0f, 10.0f}, {45.0f, 0.16f}}) {
        Put("IN.TMP", ZFlat(hi, 100));
        std::string clipped;
        for (int k = 1; k <= 4; ++k) {
            ClipPathToLevel("IN.TMP", "LVL.TMP", ZExtent(0, hi), f32(f64(hi) / 4 * (k - 1)),
                            f32(f64(hi) / 4 * k + 0.01));
            clipped += ReadAll(RunPath("LVL.TMP"));
        }
        std::remove(RunPath("OUT.TMP").c_str());
        SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, hi), 4, angle, false, 0);
        EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), clipped) << angle << " " << hi;
    }
}

TEST_F(ZLevelSlicingTest, MissingOutputIsCreatedWithAndWithoutRamps) {
    Put("IN.TMP", ZFlat(10, 50));
    for (const f32 angle : {30.0f, 90.0f}) {
        std::remove(RunPath("OUT.TMP").c_str());
        SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), 2, angle, false, 0);
        EXPECT_EQ(ZMoveCount(Get("OUT.TMP")), 2) << angle;
    }
    // Appending keeps what the caller wrote first (the stage's header).
    Put("OUT.TMP", {MakeRecord(150, 1, 2, 3)});
    Put("LVL.TMP", ZFlat(10, 50));
    AddLevelRamps("LVL.TMP", "OUT.TMP", 4, 10.01f, 7.5f);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_GT(out.size(), 3u);
    EXPECT_EQ(+out[0].kind, 150);
    EXPECT_EQ(+out[1].kind, 11);
}

TEST_F(ZLevelSlicingTest, EscCutsTheLevelShortAndStopsTheRest) {
    ClearRecords path;
    for (int i = 0; i < 3000; ++i) {
        const ClearRecords f = ZFlat(10, f32(1 + i % 7));
        path.insert(path.end(), f.begin(), f.end());
    }
    Put("IN.TMP", path);
    KernelSignals.escPressed = [] { return true; };
    SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), 4, 90, false, 0);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    // The first block of 2000 records (500 pieces) of the first level only.
    EXPECT_EQ(ZMoveCount(Get("OUT.TMP")), 500);
    // A pending state: nothing at all.
    std::remove(RunPath("OUT.TMP").c_str());
    SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 10), 4, 90, false, 0);
    EXPECT_FALSE(Exists(RunPath("OUT.TMP")));
}

TEST_F(ZLevelSlicingTest, SmallSlicedPathWithRampsMatchesItsGoldenBytes) {
    ClearRecords path{MakeRecord(11, 0, 0)};
    for (int i = 0; i <= 20; ++i) path.push_back(MakeRecord(12, f32(i), f32(i % 3), f32(6 - std::abs(10 - i) * 0.5)));
    path.push_back(MakeRecord(11, 0, 5));
    path.push_back(MakeRecord(10, 12, 5));
    Put("IN.TMP", path);
    Put("OUT.TMP", {});
    SliceByZLevels("IN.TMP", "OUT.TMP", ZExtent(0, 6), 3, 30, true, 0);
    ExpectGolden(ReadAll(RunPath("OUT.TMP")), "clearing/zlevels-with-ramps.bin");
}

}  // namespace
}  // namespace quor::test
