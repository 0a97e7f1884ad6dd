// Edge treatments and inlays after their forms: the chamfer and round-over
// geometry, the inlay's double offset held against shapely, and the parts
// of the shoulder and clearing inlays written into their layers, their
// distances from the drawn contour measured independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/EdgeTreatmentCommands.h"
#include "cycles/EdgeTreatments.h"
#include "cycles/InlayDialog.h"
#include "cycles/InlayCommands.h"
#include "cycles/Inlays.h"
#include "drawing/CamEditData.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using InlayRecs = std::vector<TVectorRecord>;
using InlayRing = std::vector<std::pair<double, double>>;

// ---- Chamfer and round-over geometry ------------------------------------------

TToolRecord EdgeTool(f32 flank, f32 corner, f32 depth) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FWi = flank;
    t.FrK = corner;
    t.FEt = depth;
    return t;
}

TEST(EdgeTreatmentGeometry, ChamferDepthOffsetAndRefusal) {
    struct Case {
        const char* name;
        f32 flank, size, extra, toolDepth;
        bool byWidth;
        f32 depth, offset;
        i16 refusal;
    };
    const Case cases[] = {
        {"45 by width", 45, 1.0f, 0.2f, 3.0f, true, 1.2f, 0.2f, 0},
        {"45 by depth", 45, 1.0f, 0.2f, 3.0f, false, 1.2f, 0.2f, 0},
        {"30 by width too deep", 30, 1.0f, 0.2f, 1.5f, true, 1.932f, 0.115f, kMsgCutTooDeep},
        {"flank below 5", 4.9f, 1.0f, 0.2f, 50.0f, false, 1.2f, 0.017f, kMsgFlankTooSmall},
        {"exactly the tool's depth", 45, 1.0f, 0.5f, 1.5f, true, 1.5f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEdgeCut cut = ChamferCut(c.flank, c.size, c.extra, c.byWidth);
        EXPECT_NEAR(cut.depth, c.depth, 0.001);
        EXPECT_NEAR(cut.offset, c.offset, 0.001);
        EXPECT_EQ(cut.side, 1);
        EXPECT_EQ(ChamferRefusal(EdgeTool(c.flank, 0, c.toolDepth), cut.depth), c.refusal);
    }
}

TEST(EdgeTreatmentGeometry, RoundOverPassesAlongTheQuarterCircle) {
    const std::vector<TEdgeCut> two = RoundOverPasses(2.0f, 1.0f, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].side, 2);
    EXPECT_NEAR(two[0].offset, 0.852, 0.001);
    EXPECT_NEAR(two[0].depth, 0.228, 0.001);
    EXPECT_EQ(two[1].side, 1);
    EXPECT_NEAR(two[1].offset, 0.121, 0.001);
    EXPECT_NEAR(two[1].depth, 0.879, 0.001);
    // Thirty passes: each deeper than the one before, the deepest at
    // 84.375 degrees; no offset below 0.01.
    const std::vector<TEdgeCut> thirty = RoundOverPasses(2.0f, 1.0f, 30);
    ASSERT_EQ(thirty.size(), 30u);
    for (std::size_t k = 1; k < thirty.size(); ++k) EXPECT_GT(thirty[k].depth, thirty[k - 1].depth);
    for (const TEdgeCut& c : thirty) EXPECT_GE(c.offset, 0.01f);
    EXPECT_NEAR(thirty.back().depth, (1.0 - std::cos(84.375 * kDegToRad)) * 3.0, 0.0005);
    EXPECT_NEAR(thirty.back().depth / 3.0, 0.902, 0.0005);

    struct Case {
        const char* name;
        f32 flank, corner, depth;
        i32 passes;
        i16 refusal;
    };
    const Case cases[] = {
        {"deep enough", 0, 1.0f, 0.879f, 2, 0},
        {"too shallow", 0, 1.0f, 0.878f, 2, kMsgCutTooDeep},
        {"no corner radius", 0, 0.09f, 10.0f, 2, kMsgNoCornerRadius},
        {"flank angle", 10, 1.0f, 10.0f, 2, kMsgFlankOnRoundOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundOverRefusal(EdgeTool(c.flank, c.corner, c.depth), 2.0f, c.passes), c.refusal);
    }
}

// ---- Inlays -----------------------------------------------------------------------

// A 30 x 20 rectangle with corners of radius 3 (5-degree steps) and a
// rectangular hole, both counter-clockwise as drawn.
InlayRing InlayRoundedRectangle() {
    InlayRing ring;
    const double c[4][3] = {{37, 13, -90}, {37, 27, 0}, {13, 27, 90}, {13, 13, 180}};
    for (const auto& k : c)
        for (int s = 0; s <= 18; ++s) {
            const double a = (k[2] + 5.0 * s) * kDegToRad;
            ring.emplace_back(k[0] + 3.0 * std::cos(a), k[1] + 3.0 * std::sin(a));
        }
    return ring;
}
const InlayRing kInlayHole = {{20, 16}, {28, 16}, {28, 23}, {20, 23}};

InlayRecs InlayRecords(const std::vector<InlayRing>& rings) {
    InlayRecs r;
    for (const InlayRing& ring : rings)
        for (std::size_t i = 0; i <= ring.size(); ++i)
            r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(ring[i % ring.size()].first), f32(ring[i % ring.size()].second)));
    return r;
}

double InlaySegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
    double t = l > 0 ? ((px - ax) * dx + (py - ay) * dy) / l : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

double InlayDistance(const std::vector<InlayRing>& rings, double x, double y) {
    double best = 1e300;
    for (const InlayRing& r : rings)
        for (std::size_t i = 0; i < r.size(); ++i) {
            const auto& a = r[i];
            const auto& b = r[(i + 1) % r.size()];
            best = std::min(best, InlaySegmentDistance(x, y, a.first, a.second, b.first, b.second));
        }
    return best;
}

// Even-odd test of a point against a closed ring.
bool InlayInside(const InlayRing& ring, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto& a = ring[i];
        const auto& b = ring[j];
        if ((a.second > y) != (b.second > y) &&
            x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// The runs of a layer's records (a move-to and the points after it).
std::vector<InlayRecs> InlayRuns(const InlayRecs& recs) {
    std::vector<InlayRecs> runs;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) runs.push_back({r});
        else if ((r.kind == 10 || r.kind == 12) && !runs.empty()) runs.back().push_back(r);
    }
    return runs;
}

// The nearest and farthest point of a run from the contour.
std::pair<double, double> InlayRunDistance(const InlayRecs& run, const std::vector<InlayRing>& rings) {
    double lo = 1e300, hi = 0;
    for (const TVectorRecord& r : run) {
        const double d = InlayDistance(rings, +r.x, +r.y);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

TToolRecord InlayCutter(int slot, f32 radius, f32 depth) {
    TToolRecord t{};
    InitToolRecord(t, slot);
    t.FrS = radius;
    t.FEt = depth;
    t.SnR = 4.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = u16(slot);
    return t;
}

class InlayTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        AllocUndoStacks();
        EnsureCamEditDatabase();
        LayerCount = 20;
        CurrentLayer = 1;
        LayoutLimits.min.x = 0;
        LayoutLimits.min.y = 0;
        LayoutLimits.max.x = 100;
        LayoutLimits.max.y = 80;
        for (int l : {1, 18, 19}) Layer(l, {});
        CamInputServices.setSelectionPresent(false);
    }
    void TearDown() override {
        FreeUndoStacks();
        RunDirTest::TearDown();
    }
    void Layer(int n, const InlayRecs& r) {
        WriteRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP"), r);
        CountLayerRecordsOf(n);
    }
    InlayRecs LayerRecs(int n) { return ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP")); }
    void Select(const InlayRecs& r) {
        WriteRecordFile(RunPath(kCamInputFile), r);
        CamInputServices.setSelectionPresent(true);
    }
    static TCamCycleParams Shoulder() {
        TCamCycleParams p{};
        ReadParamRecord(32, &p, sizeof p);
        p.toolSlot = 3;
        p.inlayTool = 4;
        p.targetLayer = 18;
        p.inlayLayer = 19;
        p.allowance = 0.1f;
        p.inlayShoulder = 0.5f;
        p.inlayDepth = 1.0f;
        p.inlayVariant = 1;
        p.finishPercent = 0;
        p.orientation = 1;
        p.sideCode = 1;
        p.roundingAngle = 5.0f;
        p.storeWithTool = 'J';
        p.areaClearing = 4;
        p.overlap = 0;
        p.deleteSource = 'N';
        return p;
    }
    // VekAR1.TMP as the inlays prepare it from the drawn contours.
    void OrientedInput(const std::vector<InlayRing>& rings, const TCamCycleParams& p) {
        WriteRecordFile(RunPath("raw.TMP"), InlayRecords(rings));
        WriteRecordFile(RunPath(kCamInputFile), {});
        AppendContoursOriented("raw.TMP", kCamInputFile, 0, 0, 1);
        if ((p.sideCode == 1) == (p.orientation == 2)) ReverseContours(kCamInputFile, -1);
    }
};

// The double offset against shapely: the oriented input grown by c, the
// result grown by 2 b (shrunk where the part is recessed), for both sides
// and both cutting directions.
TEST_F(InlayTest, DoubleOffsetIsTheSourceGrownTwiceAsShapelyGrowsIt) {
    ASSERT_EQ(std::system((quor::test::OraclePython() + " -c 'import shapely' 2>/dev/null").c_str()), 0) << "shapely is missing";
    const std::vector<InlayRing> shape = {InlayRoundedRectangle(), kInlayHole};
    struct Case {
        i16 side, direction;
        f32 b, c;
    };
    const Case cases[] = {{1, 1, 1.0f, -0.4f}, {1, 2, 1.0f, -0.4f}, {1, 1, 0.5f, 0.3f},
                          {2, 1, 0.5f, -0.4f}, {2, 2, 0.5f, 0.2f},  {1, 1, 0.75f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " direction " + std::to_string(c.direction) + " b " +
                     std::to_string(c.b) + " c " + std::to_string(c.c));
        TCamCycleParams p = Shoulder();
        p.orientation = c.side;
        p.sideCode = c.direction;
        InlayRun.params = p;
        OrientedInput(shape, p);
        WriteRecordFile(RunPath("result.TMP"), {});
        CamError = 0;
        InlayDoubleOffsetToFile("result.TMP", -1, c.b, c.c);
        EXPECT_EQ(CamError, 0);
        WriteRecordFile(RunPath("source.bin"), InlayRecords(shape));
        const double sign = c.side == 1 ? 1.0 : -1.0;
        std::ostringstream cmd;
        cmd << quor::test::OraclePython() + " " << QUOR_SOURCE_DIR << "/tests/cycles/inlay_oracle.py '" << RunPath("source.bin")
            << "' '" << RunPath("result.TMP") << "' " << sign * c.c << " " << sign * 2.0 * c.b << " > '"
            << RunPath("oracle.out") << "'";
        ASSERT_EQ(std::system(cmd.str().c_str()), 0);
        std::istringstream out(ReadAll(RunPath("oracle.out")));
        std::string w1, w2;
        int runs = 0;
        double h = 0;
        out >> w1 >> runs >> w2 >> h;
        EXPECT_EQ(runs, 2);
        EXPECT_LE(h, 0.012);
        // The inner path stays for the ring clearing.
        EXPECT_EQ(ReadRecordFile(RunPath("VekAR11.TMP")).size(), ReadRecordFile(RunPath("result.TMP")).size());
    }
}

// The milling-path menu's offset: the drawing (counter-clockwise) shrunk by
// x and grown by 2 x into the current layer, against shapely.
TEST_F(InlayTest, OffsetToLayerAppendsTheDoubleOffset) {
    ASSERT_EQ(std::system((quor::test::OraclePython() + " -c 'import shapely' 2>/dev/null").c_str()), 0) << "shapely is missing";
    const std::vector<InlayRing> shape = {InlayRoundedRectangle()};
    WriteRecordFile(RunPath(kCamInputFile), InlayRecords(shape));
    CurrentLayer = 19;
    InlayOffsetToLayer(0.8f);
    CurrentLayer = 1;
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(LayerRecordCounts[19], i64(LayerRecs(19).size()));
    WriteRecordFile(RunPath("source.bin"), InlayRecords(shape));
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/inlay_oracle.py '" +
                            RunPath("source.bin") + "' '" + RunPath("Layer19.TMP") + "' -0.8 1.6 > '" +
                            RunPath("oracle.out") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream out(ReadAll(RunPath("oracle.out")));
    std::string w1, w2;
    int runs = 0;
    double h = 0;
    out >> w1 >> runs >> w2 >> h;
    EXPECT_EQ(runs, 1);
    EXPECT_LE(h, 0.012);
}

// A width of 0.01 or less appends the input itself; the inner path of an
// earlier run does not survive it.
TEST_F(InlayTest, NarrowDoubleOffsetAppendsTheInputAndLeavesNoInnerPath) {
    InlayRun.params = Shoulder();
    OrientedInput({InlayRoundedRectangle()}, InlayRun.params);
    WriteRecordFile(RunPath("VekAR11.TMP"), InlayRecords({{{0, 0}, {90, 0}, {90, 70}, {0, 70}}}));
    WriteRecordFile(RunPath("result.TMP"), {});
    InlayDoubleOffsetToFile("result.TMP", -1, 0.005f, -0.4f);
    EXPECT_EQ(BytesOfRecords(ReadRecordFile(RunPath("result.TMP"))),
              BytesOfRecords(ReadRecordFile(RunPath(kCamInputFile))));
    EXPECT_TRUE(ReadRecordFile(RunPath("VekAR11.TMP")).empty());
}

TEST(InlayForm, VariantAndShoulderLimit) {
    for (u8 v : {0, 3, 255}) EXPECT_EQ(ShownInlayVariant(v), 1) << int(v);
    EXPECT_EQ(ShownInlayVariant(2), 2);
    EXPECT_NEAR(ShoulderWidthLimit(1.0f), 1.999f, 1e-6);
    // Variant 1 mills the shoulder with tool A, variant 2 with tool B.
    EXPECT_NEAR(ShoulderFirstOffset(1, 0.1f, 0.5f, 1.0f), -0.4f, 1e-6);
    EXPECT_NEAR(ShoulderSecondOffset(1, 0.1f, 0.5f, 1.0f, 0.5f), -0.4f, 1e-6);
    EXPECT_NEAR(ShoulderFirstOffset(2, 0.1f, 0.5f, 1.0f), -0.9f, 1e-6);
    EXPECT_NEAR(ShoulderSecondOffset(2, 0.1f, 0.5f, 1.0f, 0.5f), -0.4f, 1e-6);
}

// The shoulder inlay's parts: tool A's centre allowance + shoulder + its
// radius from the contour, tool B's allowance + its radius; the finishing
// pass first and P % of A's width further out; the second part only with a
// shoulder and a depth; headers only when stored with the tool.
TEST_F(InlayTest, ShoulderInlayParts) {
    const std::vector<InlayRing> shape = {InlayRoundedRectangle()};
    struct Case {
        const char* name;
        f32 shoulder, finish;
        char store;
        std::vector<double> firstRuns;   // centre distances of the first part's runs
        std::vector<double> secondRuns;  // of the second part's
    };
    const Case cases[] = {
        {"shoulder 0.5", 0.5f, 0, 'J', {1.6}, {0.6}},
        {"no shoulder", 0.0f, 0, 'J', {1.1}, {}},
        {"P 0.5: no finishing pass", 0.5f, 0.5f, 'J', {1.6}, {0.6}},
        {"P 1: finishing pass first", 0.5f, 1.0f, 'J', {1.61, 1.6}, {0.6}},
        {"stored without tool", 0.5f, 0, 'N', {1.6}, {0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int l : {1, 18, 19}) Layer(l, {});
        // A point element beside the contour: it has no part, but goes back.
        InlayRecs taken = InlayRecords(shape);
        taken.push_back(MakeRecord(11, 60, 60));
        taken.push_back(MakeRecord(10, 60, 60));
        Select(taken);
        TCamCycleParams p = Shoulder();
        p.inlayShoulder = c.shoulder;
        p.finishPercent = c.finish;
        p.storeWithTool = c.store;
        TToolRecord a = InlayCutter(3, 1.0f, 3.0f), b = InlayCutter(4, 0.5f, 2.0f);
        MillShoulderInlay(p, a, b, TakeMillingSource());
        EXPECT_EQ(CamError, 0);
        const InlayRecs first = LayerRecs(18), second = LayerRecs(19);
        for (const auto& [recs, expected] : {std::pair{first, c.firstRuns}, std::pair{second, c.secondRuns}}) {
            const std::vector<InlayRecs> runs = InlayRuns(recs);
            ASSERT_EQ(runs.size(), expected.size());
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const auto [lo, hi] = InlayRunDistance(runs[k], shape);
                EXPECT_NEAR(lo, expected[k], 0.012) << "run " << k;
                EXPECT_NEAR(hi, expected[k], 0.012) << "run " << k;
            }
            if (expected.empty()) {
                EXPECT_TRUE(recs.empty());
            } else if (c.store == 'J') {
                EXPECT_TRUE(RecordsHaveToolHeader(recs.data(), int(recs.size())));
                EXPECT_EQ(recs.back().kind, kKindBlockEnd);
            } else {
                EXPECT_EQ(recs.front().kind, 11);
                EXPECT_NE(recs.back().kind, kKindBlockEnd);
            }
        }
        // The second part's header carries the second depth.
        if (c.shoulder > 0 && c.store == 'J') {
            TToolRecord fromHeader{};
            ToolFromHeaderRecords(second.data(), fromHeader);
            EXPECT_NEAR(fromHeader.FEt, 1.0f, 1e-6);
        }
        // The selection is back in the current layer as it was taken.
        EXPECT_EQ(BytesOfRecords(LayerRecs(1)), BytesOfRecords(taken));
        EXPECT_FALSE(SelectionPresent);
    }
}

// Variant 2 with a narrow tool A and a wide tool B leaves a ring between
// the parts: its clearing lines stay between tool A's path and tool B's,
// away from both by half the mean tool width.
TEST_F(InlayTest, ShoulderRingClearingStaysBetweenTheParts) {
    const std::vector<InlayRing> shape = {InlayRoundedRectangle()};
    Select(InlayRecords(shape));
    TCamCycleParams p = Shoulder();
    p.inlayVariant = 2;
    p.inlayShoulder = 1.9f;
    TToolRecord a = InlayCutter(3, 0.3f, 3.0f), b = InlayCutter(4, 1.0f, 2.0f);
    MillShoulderInlay(p, a, b, TakeMillingSource());
    // Tool A: allowance + its radius; tool B: allowance + S - A + 2 B.
    const std::vector<InlayRecs> first = InlayRuns(LayerRecs(18)), second = InlayRuns(LayerRecs(19));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(InlayRunDistance(first[0], shape).first, 0.4, 0.012);
    ASSERT_GT(second.size(), 1u);
    std::size_t pathsB = 0, clearing = 0;
    for (const InlayRecs& run : second) {
        const auto [lo, hi] = InlayRunDistance(run, shape);
        if (std::fabs(lo - 3.7) < 0.012 && std::fabs(hi - 3.7) < 0.012) {
            ++pathsB;
            continue;
        }
        ++clearing;
        EXPECT_GE(lo, 0.4 + 0.65 - 0.012);
        EXPECT_LE(hi, 3.7 - 0.65 + 0.012);
    }
    EXPECT_EQ(pathsB, 1u);
    EXPECT_GT(clearing, 0u);
}

// A first tool too narrow for an offset: its part is the input itself and
// the ring clearing, lacking its outer edge, mills nothing; the inner path
// an earlier command left in the scratch file is never milled.
TEST_F(InlayTest, ShoulderInlayNeverMillsAnEarlierInnerPath) {
    const std::vector<InlayRing> shape = {InlayRoundedRectangle()};
    Select(InlayRecords(shape));
    WriteRecordFile(RunPath("VekAR11.TMP"), InlayRecords({{{0, 0}, {90, 0}, {90, 70}, {0, 70}}}));
    TCamCycleParams p = Shoulder();
    TToolRecord a = InlayCutter(3, 0.005f, 3.0f), b = InlayCutter(4, 0.5f, 2.0f);
    MillShoulderInlay(p, a, b, TakeMillingSource());
    const std::vector<InlayRecs> first = InlayRuns(LayerRecs(18)), second = InlayRuns(LayerRecs(19));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LE(InlayRunDistance(first[0], shape).second, 0.001);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(InlayRunDistance(second[0], shape).second, 0.6, 0.012);
}

// Tip width plus allowance of 0.001 or less: nothing milled, an error box
// says why, the source is back.
TEST_F(InlayTest, TooThinForAnyOffsetSaysSoAndMillsNothing) {
    Select(InlayRecords({InlayRoundedRectangle()}));
    BoxRecorder boxes;
    TCamCycleParams p = Shoulder();
    p.allowance = -1.0f;
    TToolRecord a = InlayCutter(3, 1.0f, 3.0f), b = InlayCutter(4, 0.5f, 2.0f);
    MillShoulderInlay(p, a, b, TakeMillingSource());
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(LayerRecs(18).empty());
    EXPECT_TRUE(LayerRecs(19).empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(InlayRuns(LayerRecs(1)).size(), 1u);
}

// The clearing inlay's block: the contour path W + allowance from the
// contour, a finishing pass P % of W further out first (only for P above
// 0.99), the clearing lines of method 2 before the linked passes, nothing
// but the contour paths with method 4.
TEST_F(InlayTest, ClearingInlayBlock) {
    const std::vector<InlayRing> shape = {InlayRoundedRectangle()};
    struct Case {
        const char* name;
        f32 finish;
        i16 clearing;
        char store;
        std::vector<double> pathRuns;  // the contour paths, last runs of the block
        bool linesFirst;
        i16 side = 1;
    };
    const Case cases[] = {
        {"method 4", 0, 4, 'J', {2.1}, false},
        {"P 0.99", 0.99f, 4, 'J', {2.1}, false},
        {"P 10", 10.0f, 4, 'J', {2.3, 2.1}, false},
        {"method 2", 0, 2, 'J', {2.1}, true},
        {"method 1", 0, 1, 'J', {2.1}, false},
        {"method 3", 0, 3, 'J', {2.1}, false},
        {"recessed, method 1", 0, 1, 'J', {2.1}, false, 2},
        {"recessed, method 3", 0, 3, 'J', {2.1}, false, 2},
        {"stored without tool", 0, 4, 'N', {2.1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int l : {1, 18}) Layer(l, {});
        Select(InlayRecords(shape));
        CamError = 0;
        PrepareCamInput();
        const TMillingSource source = TakeMillingSource();
        TCamCycleParams p = Shoulder();
        p.toolSlot = 2;
        p.finishPercent = c.finish;
        p.areaClearing = c.clearing;
        p.storeWithTool = c.store;
        p.orientation = c.side;
        TToolRecord tool = InlayCutter(2, 2.0f, 3.0f);
        MillClearingInlay(p, tool, source, true);
        const InlayRecs block = LayerRecs(18);
        const std::vector<InlayRecs> runs = InlayRuns(block);
        ASSERT_GE(runs.size(), c.pathRuns.size());
        const std::size_t firstPath = runs.size() - c.pathRuns.size();
        for (std::size_t k = 0; k < c.pathRuns.size(); ++k) {
            const auto [lo, hi] = InlayRunDistance(runs[firstPath + k], shape);
            EXPECT_NEAR(lo, c.pathRuns[k], 0.012) << "path " << k;
            EXPECT_NEAR(hi, c.pathRuns[k], 0.012) << "path " << k;
        }
        if (c.linesFirst) {
            for (std::size_t k = 0; k < firstPath; ++k) EXPECT_EQ(runs[k].size(), 2u) << "line " << k;
        }
        // The clearing keeps off the part: outside a raised contour, inside
        // a recessed one, no nearer to it than the contour path.
        EXPECT_EQ(firstPath > 0, c.clearing != 4);
        for (std::size_t k = 0; k < firstPath; ++k)
            for (const TVectorRecord& r : runs[k]) {
                EXPECT_EQ(InlayInside(shape[0], +r.x, +r.y), c.side == 2) << "run " << k;
                EXPECT_GE(InlayDistance(shape, +r.x, +r.y), 2.1 - 0.012) << "run " << k;
            }
        EXPECT_EQ(RecordsHaveToolHeader(block.data(), int(block.size())), c.store == 'J');
        // The selection is back in layer 1 as it was taken.
        EXPECT_EQ(BytesOfRecords(LayerRecs(1)), BytesOfRecords(InlayRecords(shape)));
    }
}

}  // namespace
}  // namespace quor::test
