// The engraved line: record 28 and the depth rules of the input, the writer
// of the entered line, the spline through the nodes, freehand strokes, the
// sweep of a line against a brute-force numpy model, the store back and the
// editor's point edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/SplineSamples.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "relief/ProfileSweep.h"
#include "relief_forms/EngravedLineRecord.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_forms/EngravedLineEditor.h"
#include "relief_forms/EngravedLineFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {
namespace {

using test::ExactReal;

class EngravedLine : public test::FormToolTest {
protected:
    std::vector<TVectorRecord> Selection() { return test::RecordsOf(ReadAll(RunPath("VekAR1.TMP"))); }
    void SetSelection(const std::vector<TVectorRecord>& r) { WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(r)); }
};

TEST_F(EngravedLine, RecordIsReplacedByTheDefaultsWhenInvalid) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const struct Case {
        const char* what;
        void (*spoil)(TEngravedLineParams&);
        bool valid;
    } cases[] = {
        {"the defaults", [](TEngravedLineParams&) {}, true},
        {"ZMax 150", [](TEngravedLineParams& p) { p.ZMax = 150; }, false},
        {"ZMax below ZMin", [](TEngravedLineParams& p) { p.ZMax = -1; }, false},
        {"ZCurrent below 0", [](TEngravedLineParams& p) { p.ZCurrent = -0.1f; }, false},
        {"ZStep 0.005", [](TEngravedLineParams& p) { p.ZStep = 0.005f; }, false},
        {"input mode 7", [](TEngravedLineParams& p) { p.InputMode = 7; }, false},
        {"ZCurrent not a number", [](TEngravedLineParams& p) { p.ZCurrent = std::numeric_limits<f32>::quiet_NaN(); },
         false},
        {"ramp end infinite", [](TEngravedLineParams& p) { p.RampEndZ = std::numeric_limits<f32>::infinity(); },
         false},
    };
    (void)nan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEngravedLineParams p = DefaultEngravedLineParams();
        p.ZCurrent = 3;  // a value of the user's, kept when the record is valid
        c.spoil(p);
        WriteEngravedLineParams(p);
        const TEngravedLineParams got = ReadValidEngravedLineParams();
        const TEngravedLineParams stored = ReadEngravedLineParams();
        EXPECT_EQ(f32(got.ZCurrent), c.valid ? 3.0f : 0.2f);
        EXPECT_EQ(std::memcmp(&got, &stored, sizeof got), 0);
        EXPECT_EQ(EngravedLineProfile(got), "#Rad003.000");
    }
    // The factory record 28 is the same record.
    DefaultAllParams();
    const TEngravedLineParams factory = ReadEngravedLineParams();
    const TEngravedLineParams ours = DefaultEngravedLineParams();
    EXPECT_EQ(std::memcmp(&factory, &ours, sizeof ours), 0);
}

TEST_F(EngravedLine, DepthKeysWheelAndGaugeKeepWithinTheLimits) {
    TEngravedLineParams p = DefaultEngravedLineParams();
    p.ZCurrent = 10;
    StepEngravedLineDepth(p, true);
    EXPECT_EQ(f32(p.ZCurrent), 10.0f);  // F3 at ZMax
    p.ZCurrent = 0.05f;
    StepEngravedLineDepth(p, false);
    EXPECT_EQ(f32(p.ZCurrent), 0.0f);  // F4 with a step beyond ZMin
    // One wheel notch from 0.23 by 0.1: 0.3 up, 0.1 down.
    for (const auto& [delta, want] : {std::pair{1, 0.3f}, std::pair{-1, 0.1f}}) {
        f32 z = 0.23f;
        WheelDelta = i16(delta);
        ASSERT_TRUE(WheelStep(z, 0.1f));
        p.ZCurrent = z;
        ClampEngravedLineDepth(p);
        EXPECT_NEAR(f32(p.ZCurrent), want, 1e-6);
    }
    p.ZCurrent = 0.05f;
    WheelDelta = -1;
    f32 z = p.ZCurrent;
    WheelStep(z, 0.1f);
    p.ZCurrent = z;
    ClampEngravedLineDepth(p);
    EXPECT_EQ(f32(p.ZCurrent), 0.0f);
    // The gauge's bar: 14 pixels at most, nothing for a ZMax of 0.
    const struct {
        f32 zCurrent, zMax;
        i32 bar;
    } gauges[] = {{5, 10, 7}, {10, 10, 14}, {30, 10, 14}, {1, 0, 0}, {1, -5, 0}, {0, 10, 0}};
    for (const auto& g : gauges) {
        p.ZCurrent = g.zCurrent;
        p.ZMax = g.zMax;
        EXPECT_EQ(EngravedLineGaugeBar(p), g.bar) << g.zCurrent << " " << g.zMax;
    }
    // The dialog's ZMax field: from ZMin + ZStep to 100.
    p = DefaultEngravedLineParams();
    f32 low = 0, high = 0;
    EngravedLineZMaxRange(p, low, high);
    EXPECT_NEAR(low, 0.1f, 1e-6);
    EXPECT_EQ(high, 100.0f);
    EXPECT_EQ(NextLineInputMode(1), 2);
    EXPECT_EQ(NextLineInputMode(3), 1);
    EXPECT_EQ(NextLineInputMode(0), 1);
}

TEST_F(EngravedLine, WriterWritesLoadsOfTwoHundredAndNeverEndsOnAMove) {
    TLineRecordWriter w("VekAR1.TMP");
    ASSERT_TRUE(w.Start());
    w.Add(MakeRecord(11, 0, 0));
    for (int k = 1; k < 450; ++k) w.Add(MakeRecord(12, f32(k), 0, 0.5f));
    w.Add(MakeRecord(11, 9, 9));  // a trailing move
    ASSERT_TRUE(w.Finish());
    EXPECT_EQ(w.Loads(), (std::vector<i32>{200, 200, 50}));
    const std::vector<TVectorRecord> r = Selection();
    ASSERT_EQ(r.size(), 450u);
    EXPECT_EQ(r[0].kind, 11);
    EXPECT_EQ(r[449].kind, 12);
}

TEST_F(EngravedLine, FreehandStrokesKeepOneMoveAndAPenUpLink) {
    TLineRecordWriter w("VekAR1.TMP");
    ASSERT_TRUE(w.Start());
    AppendFreehandStroke({MakeRecord(11, 0, 0), MakeRecord(12, 0, 0, 1), MakeRecord(12, 4, 0, 2)}, true, w);
    AppendFreehandStroke({MakeRecord(11, 0, 5), MakeRecord(12, 0, 5, 3), MakeRecord(10, 4, 5, 5)}, false, w);
    ASSERT_TRUE(w.Finish());
    const std::vector<TVectorRecord> r = Selection();
    const u8 kinds[] = {11, 12, 12, 10, 12, 12};
    ASSERT_EQ(r.size(), std::size(kinds));
    for (std::size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].kind, kinds[k]) << k;
    EXPECT_EQ(f32(r[0].value), 0.0f);
    EXPECT_EQ(f32(r[3].value), -10000.0f);
    EXPECT_EQ(f32(r[4].value), 3.0f);
    EXPECT_EQ(f32(r[5].value), 5.0f);
}

TEST(EngravedLineSpline, SamplesPassThroughTheNodesSmoothlyInValueAndSlope) {
    const std::vector<TVectorRecord> nodes = {MakeRecord(10, 0, 0, 0.5f), MakeRecord(10, 5, 2, 1.5f),
                                              MakeRecord(10, 9, -1, 0.2f), MakeRecord(10, 14, 3, 2),
                                              MakeRecord(10, 18, 0, 1)};
    const i32 s = 50;
    const std::vector<TVectorRecord> r = SplineLineRecords(nodes, s, 4);
    // Move, first node as point and node, then s samples and a node a span.
    ASSERT_EQ(r.size(), 3u + 4u * std::size_t(s + 1));
    EXPECT_EQ(r[0].kind, 11);
    EXPECT_EQ(f32(r[0].value), 0.0f);
    std::vector<TVectorRecord> chain{r[1]};
    for (std::size_t span = 0; span < 4; ++span) {
        const std::size_t at = 3 + span * std::size_t(s + 1);
        for (int k = 0; k < s; ++k) {
            EXPECT_EQ(r[at + std::size_t(k)].kind, 12);
            chain.push_back(r[at + std::size_t(k)]);
        }
        const TVectorRecord& node = r[at + std::size_t(s)];
        const TVectorRecord& want = nodes[span + 1];
        EXPECT_EQ(node.kind, 10);
        EXPECT_EQ(f32(node.x), f32(want.x));
        EXPECT_EQ(f32(node.y), f32(want.y));
        EXPECT_EQ(f32(node.value), f32(want.value));
        // The span's last sample lies exactly on its node.
        EXPECT_EQ(f32(r[at + std::size_t(s) - 1].x), f32(want.x));
    }
    // Continuity: at each inner node the slopes on both sides agree (finite
    // differences of the samples), in x, y and depth.
    for (std::size_t span = 1; span < 4; ++span) {
        const std::size_t n = span * std::size_t(s);
        for (int c = 0; c < 3; ++c) {
            auto v = [&](std::size_t i) {
                const TVectorRecord& q = chain[i];
                return c == 0 ? f64(q.x) : c == 1 ? f64(q.y) : f64(q.value);
            };
            const f64 before = v(n) - v(n - 1), after = v(n + 1) - v(n);
            EXPECT_NEAR(before, after, 0.02) << span << " " << c;
            EXPECT_LT(std::fabs(v(n + 1) - v(n)), 0.5);
        }
    }
    // Any number of samples a span (the span buffer grows).
    EXPECT_EQ(SplineLineRecords(nodes, 255, 4).size(), 3u + 4u * 256u);
    // Ended with the third node: only the move and the first node.
    const std::vector<TVectorRecord> three = SplineLineRecords({nodes[0], nodes[1], nodes[2]}, s, 4);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].kind, 12);
    EXPECT_EQ(three[2].kind, 10);
}

TEST_F(EngravedLine, RebuildTakesTwentyToEightySamplesASpanAndKeepsTheTag) {
    const u8 was = CurveSegmentCount;
    for (const auto& [segments, want] : {std::pair{10, 20}, std::pair{100, 80}, std::pair{50, 50}}) {
        CurveSegmentCount = u8(segments);
        SetSelection({MakeRecord(11, 0, 0, -1004), MakeRecord(10, 0, 0, 1), MakeRecord(12, 1, 1, 1),
                      MakeRecord(10, 5, 0, 2), MakeRecord(10, 9, 4, 1)});
        ASSERT_TRUE(RebuildLineSpline());
        const std::vector<TVectorRecord> r = Selection();
        EXPECT_EQ(r.size(), 3u + 2u * std::size_t(want + 1)) << segments;
        EXPECT_EQ(f32(r[0].value), -1004.0f);
        ASSERT_TRUE(KeepLineNodes());
        EXPECT_EQ(Selection().size(), 4u);
    }
    CurveSegmentCount = was;
}

TEST(EngravedLineRecords, ThePreviewSweepsWhatTheRebuildSweeps) {
    // A freehand line of two strokes keeps its pen-up link: the strokes
    // are not joined by a groove the object will not have.
    const std::vector<TVectorRecord> freehand = {MakeRecord(11, 0, 0, -1001), MakeRecord(12, 0, 0, 1),
                                                 MakeRecord(12, 4, 0, 1), MakeRecord(10, 0, 5, -10000),
                                                 MakeRecord(12, 0, 5, 1), MakeRecord(12, 4, 5, 1)};
    const std::vector<TVectorRecord> swept = LineSweptRecords(freehand, kLineInputFreehand);
    ASSERT_EQ(swept.size(), freehand.size());
    EXPECT_EQ(swept[3].kind, 10);
    EXPECT_EQ(f32(swept[3].value), -10000.0f);
    // A spline line: samples only, its nodes removed.
    const std::vector<TVectorRecord> spline = {MakeRecord(11, 0, 0, -1001), MakeRecord(10, 0, 0, 1),
                                               MakeRecord(10, 5, 0, 2), MakeRecord(10, 9, 4, 1)};
    for (const TVectorRecord& r : LineSweptRecords(spline, kLineInputSpline)) EXPECT_NE(r.kind, 10);
}

TEST_F(EngravedLine, StoreBackMovesTheObjectToTheEndAndLeavesTheOthersWhole) {
    const std::vector<TVectorRecord> a = {MakeRecord(11, 0, 0, -1001), MakeRecord(12, 1, 1, 1),
                                          MakeRecord(10, 2, 2, -10000), MakeRecord(12, 3, 3, 1)};
    const std::vector<TVectorRecord> b = {MakeRecord(11, 5, 5, -1002), MakeRecord(10, 6, 6)};
    std::vector<TVectorRecord> stored = a;
    stored.insert(stored.end(), b.begin(), b.end());
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(stored));
    const std::vector<TVectorRecord> line = {MakeRecord(11, 0, 0, -1001), MakeRecord(12, 1, 1, 2),
                                             MakeRecord(12, 7, 1, 2), MakeRecord(12, 9, 1, 3),
                                             MakeRecord(12, 9, 8, 3)};
    SetSelection(line);
    ASSERT_TRUE(StoreLineBack());
    EXPECT_EQ(Objects(), test::RecordBytes(b) + test::RecordBytes(line));
}

TEST_F(EngravedLine, PointEditsWriteOnlyWhatChanged) {
    SetSelection({MakeRecord(11, 0, 0, -1001), MakeRecord(12, 0, 0, 1), MakeRecord(12, 4, 0, 2),
                  MakeRecord(12, 4, 4, 3)});
    TVectorRecord found{};
    EXPECT_EQ(FindNearestLinePoint(Selection(), 3.9f, 0.2f, found), 2);
    EXPECT_EQ(FindNearestLinePoint(Selection(), 500, 500, found), 3);  // far away still picks
    EXPECT_EQ(FindNearestLinePoint(Selection(), 2, 0, found), 1);  // equal distances: the first
    const std::string before = ReadAll(RunPath("VekAR1.TMP"));
    EXPECT_FALSE(MoveLinePoint(2, 3.0f, 0.0f, 3.0005f, 0.0f));
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), before);
    ASSERT_TRUE(MoveLinePoint(1, -1, -2, 0, 0));
    std::vector<TVectorRecord> r = Selection();
    EXPECT_EQ(f32(r[0].x), -1.0f);  // the start move goes with the first point
    EXPECT_EQ(f32(r[1].y), -2.0f);
    EXPECT_EQ(f32(r[1].value), 1.0f);
    ASSERT_TRUE(SetLinePointDepth(3, 0.4f));
    EXPECT_EQ(f32(Selection()[3].value), 0.4f);
    EXPECT_FALSE(SetLinePointDepth(9, 0.4f));
}

// A line entered by positions is swept with the line's own depths: the
// ball's top at every point's depth, SUB on a flat relief.
class EngravedLineSweep : public EngravedLine {
protected:
    // A ball of radius 2 as a profile file: height over distance.
    void WriteBall() {
        std::vector<TVectorRecord> p{MakeRecord(11, 0, 2)};
        for (int k = 1; k <= 400; ++k) {
            const f64 x = 2.0 * k / 400;
            p.push_back(MakeRecord(10, f32(x), f32(std::sqrt(std::max(0.0, 4 - x * x)))));
        }
        WriteAll(RunPath("BALL.TM1"), test::RecordBytes(p));
    }
    std::vector<i16> Model(const std::vector<TVectorRecord>& records, int ends) {
        const test::ReliefSpec s = test::FormReliefSpec();
        const std::string grid = std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) +
                                 " " + ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " +
                                 ExactReal(s.y0);
        std::string lines;
        for (const TVectorRecord& r : records)
            lines += std::to_string(r.kind) + " " + ExactReal(r.x) + " " + ExactReal(r.y) + " " +
                     ExactReal(r.value) + "\n";
        WriteAll(RunPath("records.txt"), lines);
        EXPECT_TRUE(test::RunFormOracle("engraved_sweep.py", "'" + grid + "' '2 " + std::to_string(ends) + "' '" +
                                                                 RunPath("records.txt") + "' '" +
                                                                 RunPath("groove.raw") + "'"));
        std::vector<i16> layer = test::FromRawI16(ReadAll(RunPath("groove.raw")));
        std::vector<i16> relief(layer.size());
        for (i32 j = 0; j < s.rows; ++j)
            for (i32 i = 0; i < s.columns; ++i)
                relief[std::size_t((s.rows - 1 - j) * s.columns + i)] = layer[std::size_t(j * s.columns + i)];
        return relief;
    }
};

TEST_F(EngravedLineSweep, APositionLineOfThreeDepthsMatchesTheBruteForceModel) {
    WriteBall();
    const std::vector<TVectorRecord> line = {MakeRecord(11, 4, 5), MakeRecord(12, 4, 5, 1), MakeRecord(12, 14, 8, 2),
                                             MakeRecord(12, 15, 16, 0.5f)};
    const auto sweep = [&](u8 ends) {
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 0)));
        SetSelection(line);
        SweepProfileCommand("BALL.TM1", 0, ends, cmSub, 0.0f, 1, 1);
        return test::ReliefHeights(Relief());
    };
    const std::vector<i16> got = sweep(1);
    const std::vector<i16> want = Model(line, 1);
    ASSERT_EQ(got.size(), want.size());
    // The cells lie within one step of the model but for a few next to the
    // joints and the line's end (within 0.1 mm there).
    i32 deep = 0, grooved = 0, off = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_NEAR(got[k], want[k], 10) << k;
        deep += want[k] < -50 ? 1 : 0;
        grooved += want[k] != 0 ? 1 : 0;
        off += std::abs(got[k] - want[k]) > 1 ? 1 : 0;
    }
    EXPECT_GT(deep, 20);
    EXPECT_LT(off * 10, grooved) << off << " of " << grooved;
    // The line's deepest cell is its middle point's depth, 2 mm.
    EXPECT_EQ(*std::min_element(got.begin(), got.end()), -200);
    // Flat ends stop at the end point: nothing 1 mm beyond it (15, 17).
    const std::size_t beyond = std::size_t((39 - 34) * 40 + 30);
    EXPECT_LT(got[beyond], -10);
    EXPECT_EQ(sweep(0)[beyond], 0);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The editor run headless on a stored line: a change of the ends alone is
// stored (it used to be lost while the menu said accepted); Esc stores
// nothing and gives the relief back.
class EngravedLineEdit : public EngravedLine {
protected:
    void StoreLine(u8 ends) {
        const std::vector<TVectorRecord> line = {MakeRecord(11, 4, 5, -1001), MakeRecord(12, 4, 5, 1),
                                                 MakeRecord(12, 14, 8, 2)};
        WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(line));
        SetSelection(line);
        WriteLingraProps("VekAR1.TMP", "#Rad003.000", ends, cmSub, 0.0f, kLineInputPosition);
        PickObject(1);
    }
};

TEST_F(EngravedLineEdit, AChangedEndShapeAloneIsStoredAndEscStoresNothing) {
    StoreLine(1);
    const std::string before = Store();
    const std::string relief = Relief();
    Script(Entry(kLineEditEnds) + Entry(kLineEditPreview) + Entry(kLineEditAccept));
    EngravedLineEditor();
    test::Drain(Backend());
    EXPECT_NE(Store().find("LINGRA \"#Rad003.000\" 0 5 0 1"), std::string::npos) << Store() << before;
    EXPECT_EQ(Relief(), relief);
    PickObject(1);
    const std::string stored = Store();
    Script(Entry(kLineEditEnds) + "key Esc\nwait 200\n");
    EngravedLineEditor();
    test::Drain(Backend());
    EXPECT_EQ(Store(), stored);
    EXPECT_EQ(Relief(), relief);
    EXPECT_TRUE(WheelZoomEnabled);
}

}  // namespace
}  // namespace quor
