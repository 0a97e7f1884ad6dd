// The cycles of the trochoidal and spiral pockets on work files: the inside
// cut, pocket and spiral pocket keep the cutter inside the contour, the
// outside cut outside it, each on a table of cases; the selection file is
// as it was afterwards; path headers and layer switches in the selection
// change nothing; an open polyline gives a slot 2 (F + r) wide (shapely);
// a selection too large for the buffers is refused with 124.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "VectorFileTest.h"
#include "cycles/TrochoidalCycles.h"
#include "cycles/TrochoidalPaths.h"
#include "cycles/TrochoidalPocketCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

constexpr f32 kTrCycR = 1.0f, kTrCycDepth = 2.0f;

// Signed distance of a point from the square 10..30 (positive inside).
double TrCycSquareDepth(const TVectorRecord& r) {
    const double x = r.x, y = r.y;
    const double dx = std::max(10 - x, x - 30), dy = std::max(10 - y, y - 30);
    if (dx <= 0 && dy <= 0) return -std::max(dx, dy);
    return -std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

Records TrCycSquare() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10), MakeRecord(10, 30, 30), MakeRecord(10, 10, 30),
            MakeRecord(10, 10, 10)};
}

class TrochoidalCyclesTest : public VectorFileTest {
protected:
    void SetUp() override {
        VectorFileTest::SetUp();
        CamError = 0;
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 100, 100};
    }
    void TearDown() override {
        CamError = 0;
        VectorFileTest::TearDown();
    }
    // Tool radius 1, depth 2; loop radius r, advance r / 2, helix r / 2 per
    // turn, no finishing offset: o = 2.
    static TTrochoidCycleValues Values(char helix, char outline) {
        TToolRecord tool{};
        tool.FrS = kTrCycR;
        tool.FEt = kTrCycDepth;
        TCycleExtraSettings extra{};
        extra.loopDirection = 1;
        extra.loopRadiusFactor = 1;
        extra.horizontalPitch = 50;
        extra.verticalPitch = 50;
        extra.finishOffset = 0;
        extra.startHelix = helix;
        extra.contourPass = outline;
        return TrochoidCycleValues(tool, extra);
    }
    static TCamCycleParams Params(i16 method) {
        TCamCycleParams p{};
        p.sideCode = 1;
        p.areaClearing = method;
        p.overlap = 20;
        p.roundingAngle = 20;
        p.storeWithTool = 'J';
        return p;
    }
    Records Run(TTrochoidCycle cycle, const Records& selection, i16 method, char helix, char outline,
                TExtent2D& extent) {
        Write("VekAR1.TMP", selection);
        Write("Layer5.TMP", {});
        RunTrochoidCycle(cycle, Params(method), Values(helix, outline), "Layer5.TMP", -1, "", extent);
        return Read("Layer5.TMP");
    }
};

TEST_F(TrochoidalCyclesTest, CuttersStayOnTheirSideOfTheContour) {
    const double F = kTrCycR, o = 2 * kTrCycR;
    struct Case {
        TTrochoidCycle cycle;
        i16 method;
        char helix, outline;
        double nearest;  // the least depth inside the square of any cutting point
    };
    const Case cases[] = {
        {TTrochoidCycle::InsideCut, 1, 'N', 'J', kTrCycR},
        {TTrochoidCycle::InsideCut, 1, 'J', 'N', o - F},
        {TTrochoidCycle::OutsideCut, 1, 'N', 'J', -1e9},
        {TTrochoidCycle::Pocket, 3, 'N', 'N', o - F},
        {TTrochoidCycle::Pocket, 1, 'J', 'J', kTrCycR},
        {TTrochoidCycle::SpiralPocket, 4, 'N', 'J', kTrCycR},
        {TTrochoidCycle::SpiralPocket, 4, 'J', 'N', kTrCycR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.cycle) << " method " << c.method << " helix " << c.helix
                                          << " outline " << c.outline);
        TExtent2D e{};
        const Records out = Run(c.cycle, TrCycSquare(), c.method, c.helix, c.outline, e);
        ASSERT_EQ(CamError, 0);
        ASSERT_GT(out.size(), 50u);
        // The selection file is the user's selection again.
        const Records sel = Read("VekAR1.TMP");
        ASSERT_EQ(sel.size(), 5u);
        EXPECT_EQ(std::memcmp(sel.data(), TrCycSquare().data(), 5 * 13), 0);
        int deep = 0;
        double least = 1e9, most = -1e9;
        for (const TVectorRecord& r : out) {
            ASSERT_TRUE(r.kind == 10 || r.kind == 11 || r.kind == 12) << int(r.kind);
            const double depth = TrCycSquareDepth(r);
            least = std::min(least, depth);
            most = std::max(most, depth);
            if (r.kind == 12 && std::fabs(r.value - kTrCycDepth) < 1e-6) ++deep;
        }
        EXPECT_GT(deep, 40);
        if (c.cycle == TTrochoidCycle::OutsideCut) {
            // Every cutting point outside the square grown by the tool.
            EXPECT_LE(most, -kTrCycR + 0.02);
        } else {
            EXPECT_GE(least, c.nearest - 0.02);
            // A cut stays near the wall; the pocket's clearing lies beyond
            // the loops; the spiral starts near the middle.
            if (c.cycle == TTrochoidCycle::InsideCut) {
                EXPECT_LE(most, o + F + 0.02);
            } else if (c.cycle == TTrochoidCycle::Pocket) {
                EXPECT_GE(most, o + F + 0.5);
            } else {
                EXPECT_GE(most, 8.0);
            }
        }
        if (c.helix == 'J') {
            // The helix starts at the surface on a move-to and goes down.
            const TVectorRecord first = out.front();
            EXPECT_EQ(+first.kind, 11);
            EXPECT_NEAR(+first.value, 0, 1e-6);
        }
        if (c.cycle != TTrochoidCycle::SpiralPocket) {
            EXPECT_LE(+e.min.x, 10 + 1e-4);
            EXPECT_GE(+e.max.y, 30 - 1e-4);
        }
    }
}

TEST_F(TrochoidalCyclesTest, PathHeadersAndLayerSwitchesInTheSelectionChangeNothing) {
    TExtent2D e{};
    const Records clean = Run(TTrochoidCycle::Pocket, TrCycSquare(), 3, 'N', 'J', e);
    ASSERT_EQ(CamError, 0);
    Records dirty = {MakeRecord(150, 3, 4, 70), MakeRecord(128, 0, 0, 2), MakeRecord(151, 0, 0, 7)};
    for (const TVectorRecord& r : TrCycSquare()) dirty.push_back(r);
    dirty.push_back(MakeRecord(149, 0, 0, 0));
    const Records out = Run(TTrochoidCycle::Pocket, dirty, 3, 'N', 'J', e);
    ASSERT_EQ(CamError, 0);
    ASSERT_EQ(out.size(), clean.size());
    EXPECT_EQ(std::memcmp(out.data(), clean.data(), out.size() * 13), 0);
    // And the user's selection comes back with its headers.
    EXPECT_EQ(Read("VekAR1.TMP").size(), dirty.size());
}

TEST_F(TrochoidalCyclesTest, OpenPolylineGivesASlotTwiceLoopAndToolRadiusWide) {
    TExtent2D e{};
    const Records line = {MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(128, 0, 0, 1)};
    const Records out = Run(TTrochoidCycle::AlongContours, line, 1, 'J', 'N', e);
    ASSERT_EQ(CamError, 0);
    ASSERT_GT(out.size(), 100u);
    EXPECT_NEAR(+e.max.y, kTrCycR, 1e-4);
    EXPECT_NEAR(+e.min.y, -kTrCycR, 1e-4);
    const std::string outFile = RunPath("slot.out");
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/cycles/trochoid_slot_oracle.py' '" + RunPath("Layer5.TMP") + "' 1 10 30 > '" +
                            outFile + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(outFile);
    double miny = 0, maxy = 0, gap = -1;
    std::istringstream(ReadAll(outFile)) >> miny >> maxy >> gap;
    EXPECT_NEAR(maxy - miny, 2 * (kTrCycR + kTrCycR), 0.01) << ReadAll(outFile);
    EXPECT_NEAR(gap, 0, 1e-6);
}

TEST_F(TrochoidalCyclesTest, SelectionTooLargeForTheBuffersIsRefused) {
    i32 n = 0;
    EXPECT_TRUE(TrochoidBufferSize(47500, n));
    EXPECT_EQ(n, 200000);
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(TrochoidBufferSize(47501, n));
    EXPECT_EQ(CamError, kTrochoidSelectionLarge);
    CamError = 0;
    // One closed contour of 47501 records: nothing is written for any of
    // the pocket cycles and the selection stays.
    Records big;
    for (int k = 0; k < 47500; ++k) {
        const double a = 2 * 3.14159265358979 * k / 47500;
        big.push_back(MakeRecord(k == 0 ? 11 : 10, f32(50 + 20 * std::cos(a)), f32(50 + 20 * std::sin(a))));
    }
    big.push_back(big.front());
    big.back().kind = 10;
    for (TTrochoidCycle c : {TTrochoidCycle::InsideCut, TTrochoidCycle::Pocket, TTrochoidCycle::SpiralPocket}) {
        TExtent2D e{};
        CamError = 0;
        EXPECT_TRUE(Run(c, big, 1, 'N', 'J', e).empty());
        EXPECT_EQ(CamError, kTrochoidSelectionLarge);
        EXPECT_EQ(Read("VekAR1.TMP").size(), big.size());
    }
}

TEST(TrochoidalPocketMenu, EntryStatesFollowTheSelection) {
    // flags: 1 closed, 2 points, 4 open; single: 1 one contour.
    struct Case {
        i32 flags, single;
        std::array<i16, kTrochoidalPocketEntries> states;
    };
    const Case cases[] = {
        {1, 1, {1, 1, 1, 1, 1, 1}},  // one closed contour
        {4, 1, {1, 3, 3, 3, 3, 1}},  // one open contour: loops along it only
        {1, 0, {1, 3, 3, 3, 3, 1}},  // two closed contours
        {5, 0, {1, 3, 3, 3, 3, 1}},  // closed and open
        {2, 0, {3, 3, 3, 3, 3, 1}},  // points only
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrochoidalPocketStates(c.flags, c.single), c.states) << c.flags << " " << c.single;
}

}  // namespace
}  // namespace quor::test
