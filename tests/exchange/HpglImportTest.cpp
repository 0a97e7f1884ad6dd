// HP-GL files read into the layers: the reader's cases as one table (pens
// to layers, relative moves, circles, arcs, rectangles, labels, encoded
// polylines, device control and the malformed ends), the strokes against
// hp2xx's rendering of the same files, and our own export read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "DxfImportSupport.h"
#include "HpglImportSupport.h"
#include "PlotterOutputSupport.h"
#include "SorSupport.h"
#include "exchange/HpglExport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/base/KernelSignals.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReadHpglText;

struct HpglPoint {
    u8 kind;
    f32 x, y;
};

void ExpectHpglRecords(const std::vector<TVectorRecord>& got, const std::vector<HpglPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].kind, want[k].kind) << k;
        EXPECT_NEAR(got[k].x, want[k].x, 1e-4) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-4) << k;
    }
}

TEST(HpglImportTest, CommandTable) {
    const struct {
        const char* name;
        std::string text;
        i32 output;  // -1 the target, else the layer
        std::vector<HpglPoint> records;
        bool stopped;
        const char* listed;  // the ignored list, "" for none
    } cases[] = {
        {"pen 1 is layer 0", "IN;SP1;PU0,0;PD400,0,400,400;", 0, {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}}, false, ""},
        {"relative after absolute", "PU400,0;PR;PD100,0;", -1, {{11, 10, 0}, {10, 12.5f, 0}}, false, ""},
        {"one-letter set", "U 400,0;D 800,0;", -1, {{11, 10, 0}, {10, 20, 0}}, false, ""},
        {"collinear AT draws nothing", "PU0,0;PD;AT100,100,200,200;PD40,40;", -1, {{11, 0, 0}, {10, 1, 1}}, false,
         ""},
        {"EA with the pen up", "PU0,0;EA400,400;", -1, {}, false, ""},
        {"a closing move makes no contour", "IN;SP1;PU0,0;PD400,0;PU0,0;SP0;", 0, {{11, 0, 0}, {10, 10, 0}}, false,
         ""},
        {"moves without a stroke between", "PU0,0;PU400,400;PR;PU40,0;PD40,0;PU;PA;PU0,0;", -1,
         {{11, 11, 10}, {10, 12, 10}}, false, ""},
        {"rectangle with the pen down", "PU0,0;PD;PR;ER40,80;",
         -1, {{11, 0, 0}, {10, 1, 0}, {10, 1, 2}, {10, 0, 2}, {10, 0, 0}}, false, ""},
        {"SP0 and SP4 keep the target", "SP0;SP4;PU0,0;PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}}, false, ""},
        {"label text makes no strokes", "PU0,0;PD;LBPD400,400 AA0,0,90\x03;PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}},
         false, "LB;"},
        {"label terminator set by DT", "DT*;PU0,0;PD;LBTEXT 12,34;*PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}}, false,
         "DT;LB;"},
        {"encoded polyline skipped", "PU0,0;PD;PE<=5AB;PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}}, false, "PE;"},
        {"line type and fill numbers", "PU0,0;PD;UL1,0,5,5;FP0;LT2,4;PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}}, false,
         "UL;FP;LT;"},
        {"IP and SC with four numbers", "IN;IP0,0,4000,4000;SC0,4000,0,4000;PU0,0;PD40,0;", -1,
         {{11, 0, 0}, {10, 1, 0}}, false, "SC;"},
        {"IP without numbers", "IN;IP;SP1;PU0,0;PD40,0;", 0, {{11, 0, 0}, {10, 1, 0}}, false, ""},
        {"device control", "\x1b.(;\x1b.I81;;17:\x1b.N;19:\x1b%1BIN;PU0,0;PD40,0;\x1b.)", -1,
         {{11, 0, 0}, {10, 1, 0}}, false, ""},
        {"second number missing", "PU0,0;PD40,0;PD400,", -1, {{11, 0, 0}, {10, 1, 0}}, true, ""},
        {"label cut by the end", "PU0,0;PD40,0;LBTEXT", -1, {{11, 0, 0}, {10, 1, 0}}, true, "LB;"},
        {"device control cut short", "PU0,0;PD40,0;\x1b.I81;", -1, {{11, 0, 0}, {10, 1, 0}}, true, ""},
        {"a number of 39 digits", "PU0,0;PD40,0;PD" + std::string(39, '9') + ",0;", -1, {{11, 0, 0}, {10, 1, 0}},
         true, ""},
        {"beyond a million mm", "PU0,0;PR;PD40000000,0;PD40000000,0;", -1, {{11, 0, 0}, {10, 1000000, 0}}, true,
         ""},
        {"unknown pair to the next ';'", "PU0,0;XX12,13;PD40,0;", -1, {{11, 0, 0}, {10, 1, 0}}, false, "XX;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::HpglReadBack b = ReadHpglText(c.text);
        EXPECT_EQ(b.result.stopped, c.stopped);
        EXPECT_EQ(b.outputs.size(), c.records.empty() ? 0u : 1u);
        ExpectHpglRecords(b.outputs.count(c.output) ? b.outputs.at(c.output) : std::vector<TVectorRecord>{},
                          c.records);
        EXPECT_EQ(b.result.ignored, c.listed);
    }
}

TEST(HpglImportTest, CirclesAndArcs) {
    // CI40 at (10, 10): a move onto the ring, a closed ring, the centre stays
    // the current point; no move is left at the centre (a lone point).
    {
        const auto b = ReadHpglText("PU400,400;PD;CI40;PR;PD40,0;");
        const auto& r = b.outputs.at(-1);
        ASSERT_GE(r.size(), 4u);
        EXPECT_EQ(r[0].kind, 11);
        EXPECT_NEAR(r[0].x, 11, 1e-5);
        EXPECT_NEAR(r[0].y, 10, 1e-5);
        for (const TVectorRecord& p : r) EXPECT_GT(std::hypot(p.x - 10, p.y - 10), 0.5) << "a point at the centre";
        for (std::size_t k = 1; k + 1 < r.size(); ++k) {
            EXPECT_EQ(r[k].kind, 10);
            EXPECT_NEAR(std::hypot(r[k].x - 10, r[k].y - 10), 1, 1e-5);
        }
        EXPECT_NEAR(r[r.size() - 2].x, 11, 1e-5);
        EXPECT_NEAR(r.back().x, 11, 1e-5);  // the draw after: from the centre
        EXPECT_NEAR(r.back().y, 10, 1e-5);
    }
    // AA0,0,90 from (10, 0): round(pi/2 x 12) - 1 points between, then (0, 10).
    {
        const auto b = ReadHpglText("PU400,0;PD;AA0,0,90;", 3, 12);
        const auto& r = b.outputs.at(-1);
        ASSERT_EQ(r.size(), 1u + 18 + 1);
        EXPECT_NEAR(r.back().x, 0, 1e-5);
        EXPECT_NEAR(r.back().y, 10, 1e-5);
        for (const TVectorRecord& p : r) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-5);
    }
    // A chord angle of 5 degrees: 52 / 5 rounded, 10 steps per radian.
    EXPECT_EQ(ReadHpglText("PU400,0;PD;AA0,0,90,5;").outputs.at(-1).size(), 1u + 15 + 1);
    // A sweep of 1e9 degrees is one turn; far from the origin the arc
    // through three points still ends (the centre is not searched for).
    const auto wide = ReadHpglText("PU400,0;PD;AA0,0,1000000000;", 3, 12);
    EXPECT_FALSE(wide.result.stopped);
    EXPECT_EQ(wide.outputs.at(-1).size(), 1u + 74 + 1);
    const auto far = ReadHpglText("PU0,36000000;PD;AT400,36000400,800,36000000;");
    EXPECT_FALSE(far.result.stopped);
    const auto& f = far.outputs.at(-1);
    EXPECT_NEAR(f.back().x, 20, 0.1);
    EXPECT_NEAR(f.back().y, 900000, 0.1);
    const auto at = ReadHpglText("PU0,0;PD;AT400,400,800,0;");
    for (const TVectorRecord& p : at.outputs.at(-1)) EXPECT_NEAR(std::hypot(p.x - 10, p.y), 10, 1e-4);
    EXPECT_NEAR(at.outputs.at(-1).back().x, 20, 1e-4);
}

TEST(HpglImportTest, PenChangesStartWithAMove) {
    const auto b = ReadHpglText("PU0,0;PD40,0;SP2;PD80,0;SP2;SP3;PU0,0;SP1;PD0,40;");
    ExpectHpglRecords(b.outputs.at(-1), {{11, 0, 0}, {10, 1, 0}});
    ExpectHpglRecords(b.outputs.at(1), {{11, 1, 0}, {10, 2, 0}});
    EXPECT_EQ(b.outputs.count(2), 0u);  // pen 3 only moved: no contour
    ExpectHpglRecords(b.outputs.at(0), {{11, 0, 0}, {10, 0, 1}});
}

TEST(HpglImportTest, LongRunsAndCutFiles) {
    // Parameters, labels and digits of 100 kB without an end: the named
    // error, what came before stays.
    for (const std::string& tail : {"VS" + std::string(100000, '1'), "LB" + std::string(100000, 'x'),
                                    std::string(100000, '7'), "PE" + std::string(100000, '?')}) {
        const auto b = ReadHpglText("PU0,0;PD40,0;" + tail);
        EXPECT_TRUE(b.result.stopped) << tail.substr(0, 3);
        ExpectHpglRecords(b.outputs.at(-1), {{11, 0, 0}, {10, 1, 0}});
    }
    // A long label that ends: reading goes on after it, across buffer fills.
    const auto label = ReadHpglText("PU0,0;LB" + std::string(7000, 'x') + "\x03PD40,0;");
    EXPECT_FALSE(label.result.stopped);
    ExpectHpglRecords(label.outputs.at(-1), {{11, 0, 0}, {10, 1, 0}});
    // A file of many blocks: every point, in order.
    std::string many = "SP1;PU0,0;PD";
    for (int k = 1; k <= 3000; ++k) many += std::to_string(k) + "," + std::to_string(k % 7) + ",";
    many += "0,0;";
    const auto big = ReadHpglText(many);
    EXPECT_FALSE(big.result.stopped);
    ASSERT_EQ(big.outputs.at(0).size(), 3002u);
    EXPECT_NEAR(big.outputs.at(0)[2999].x, 2999 * 0.025, 1e-3);
    // Cut at every byte: never more than the whole file gave, never a crash.
    const std::string whole = "IN;SP1;PU0,0;PD400,0;\x1b.I81;;17:LBAB\x03;AA0,0,45;CI40;SP2;EA40,40;";
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        const auto b = ReadHpglText(whole.substr(0, n));
        for (const auto& [layer, recs] : b.outputs)
            for (const TVectorRecord& r : recs) ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << n;
    }
}

// Our export of a job on three layers reads back into the same contours on
// the same layers; the dot comes back as a stroke of one plotter unit.
TEST(HpglImportTest, OwnExportReadsBack) {
    using test::PlotterRec;
    std::vector<TVectorRecord> job = {PlotterRec(128, 0, 0),   PlotterRec(11, 10, 10), PlotterRec(10, 30, 10),
                                      PlotterRec(10, 30, 30),  PlotterRec(10, 10, 10), PlotterRec(128, 1, 0),
                                      PlotterRec(11, 50, 50),  PlotterRec(10, 50, 50), PlotterRec(128, 2, 0),
                                      PlotterRec(11, -5, 2.5f), PlotterRec(10, 7.5f, -2.5f)};
    HpglEscPressed = [] { return false; };
    for (const char sep : {' ', ','}) {
        THpglWriter w;
        std::string text;
        w.sink = &text;
        w.settings.StepSize = 0.025f;
        w.settings.Separator = sep;
        w.settings.HpglSpeed = 38.1f;
        ASSERT_TRUE(WriteHpglRecords(w, job.data(), job.size()));
        FlushHpglBuffer(w);
        const auto b = ReadHpglText(text);
        EXPECT_FALSE(b.result.stopped) << text;
        ExpectHpglRecords(b.outputs.at(0), {{11, 10, 10}, {10, 30, 10}, {10, 30, 30}, {10, 10, 10}});
        ExpectHpglRecords(b.outputs.at(1), {{11, 50, 50}, {10, 50, 50}, {10, 49.975f, 50}});
        // The end lines "PU0 0;" and "SP0;" move the pen home: no contour.
        ExpectHpglRecords(b.outputs.at(2), {{11, -5, 2.5f}, {10, 7.5f, -2.5f}});
        EXPECT_EQ(b.outputs.count(-1), 0u);
    }
    HpglEscPressed = KernelEscPressed;
}

class HpglFileTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
        savedLayers_ = LayerCount;
        LayerCount = 10;
    }
    void TearDown() override {
        LayerCount = savedLayers_;
        RunDirTest::TearDown();
    }
    u8 savedLayers_ = 0;
};

// Through the files: the target keeps its drawing and gets what came
// before the first pen, the layers get theirs at their ends, and a cut file
// ends with CamError 1 keeping what was read.
TEST_F(HpglFileTest, AppendsToTargetAndLayers) {
    const TVectorRecord old = test::PlotterRec(11, 7, 7);
    WriteAll(RunPath("TARGET.TMP"), std::string(reinterpret_cast<const char*>(&old), 13));
    WriteAll(RunPath("Layer1.TMP"), std::string(reinterpret_cast<const char*>(&old), 13));
    WriteAll(RunPath("IN.PLT"), "IN;PU0,0;PD40,0;SP2;PU0,0;PD0,40;SP1;PU0,0;PD400,");
    EXPECT_FALSE(ReadPlotterFile(RunPath("TARGET.TMP"), RunPath("IN.PLT")));
    EXPECT_EQ(CamError, 1);
    ExpectHpglRecords(test::ReadRecordFile(RunPath("TARGET.TMP")), {{11, 7, 7}, {11, 0, 0}, {10, 1, 0}});
    ExpectHpglRecords(test::ReadRecordFile(RunPath("Layer1.TMP")), {{11, 7, 7}, {11, 0, 0}, {10, 0, 1}});
    EXPECT_TRUE(test::ReadRecordFile(RunPath("Layer0.TMP")).empty());  // a move cut before its stroke
    WriteAll(RunPath("OK.PLT"), "IN;PU0,0;PD40,0;");
    EXPECT_TRUE(ReadPlotterFile(RunPath("TARGET.TMP"), RunPath("OK.PLT")));
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(test::ReadRecordFile(RunPath("TARGET.TMP")).size(), 5u);
}

class HpglHp2xxTest : public test::RunDirTest {};

// Our strokes against hp2xx's of the same file (labels and encoded
// polylines against the file without them: they leave no stroke here).
// hp2xx's dots (PD without a point) are no strokes. Its arcs through three
// points (AT, RT) miss the points they are given, so those are checked
// against the circle in CirclesAndArcs instead.
TEST_F(HpglHp2xxTest, StrokesMatchHp2xx) {
    const struct {
        const char* name;
        std::string file;
        std::string forHp2xx;  // empty: the same file
    } cases[] = {
        {"AA", "IN;SP1;PU800,400;PD;AA400,400,90;PU;", ""},
        {"AR", "IN;SP1;PU800,400;PD;AR-400,0,-135;PU;", ""},
        {"CI", "IN;SP1;PU400,400;PD;CI200;PU;", ""},
        {"EA ER", "IN;SP1;PU0,0;PD;EA400,200;PU600,0;PD;ER400,200;PU;", ""},
        {"PR", "IN;SP1;PU100,100;PR;PD400,0,0,400,-400,0;PA;PU;", ""},
        {"SP", "IN;SP1;PU0,0;PD400,0;SP2;PU400,0;PD400,400;PU;", ""},
        {"IP SC", "IN;IP0,0,4000,4000;SC0,4000,0,4000;SP1;PU0,0;PD400,0,400,400;PU;", ""},
        {"LB", "IN;SP1;PU0,0;PD400,0;PU0,200;LBTEXT 12,34\x03;PU0,400;PD400,400;PU;",
         "IN;SP1;PU0,0;PD400,0;PU0,200;PU0,400;PD400,400;PU;"},
        {"PE", "IN;SP1;PU0,0;PD400,0;PE<=5AB;PU0,400;PD400,400;PU;", "IN;SP1;PU0,0;PD400,0;PU0,400;PD400,400;PU;"},
        {"ESC", "\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;SP1;PU0,0;PD400,0,400,400;PU;\x1b.)", ""},
    };
    const f64 pt = 25.4 / 72.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("F.PLT"), (c.forHp2xx.empty() ? c.file : c.forHp2xx) + "\n");
        std::string error;
        if (!test::RunHp2xx(RunDir(), {"-t", "-m", "svg", "-f", "f.svg", "F.PLT"}, error)) {
            if (error.find("127") != std::string::npos) GTEST_SKIP() << "hp2xx not installed";
            FAIL() << error;
        }
        std::vector<TVectorRecord> theirs, ours;
        for (const auto& path : test::Hp2xxSvgStrokes(ReadAll(RunPath("f.svg")))) {
            f64 length = 0;
            for (std::size_t k = 1; k < path.size(); ++k)
                length += std::hypot(path[k].first - path[k - 1].first, path[k].second - path[k - 1].second) * pt;
            if (length < 0.01) continue;
            for (std::size_t k = 0; k < path.size(); ++k)
                theirs.push_back(MakeRecord(k == 0 ? 11 : 10, f32(path[k].first * pt), f32(-path[k].second * pt)));
        }
        const auto b = ReadHpglText(c.file, 3, 12);
        ASSERT_FALSE(b.result.stopped);
        for (const auto& [layer, recs] : b.outputs) ours.insert(ours.end(), recs.begin(), recs.end());
        // Moves without a draw after them are not strokes.
        std::vector<TVectorRecord> strokes;
        for (std::size_t k = 0; k < ours.size(); ++k)
            if (ours[k].kind == 10 || (k + 1 < ours.size() && ours[k + 1].kind == 10)) strokes.push_back(ours[k]);
        // hp2xx draws from its own corner: both put at their lower left.
        auto corner = [](const std::vector<TVectorRecord>& v, f32& x, f32& y) {
            x = y = 1e30f;
            for (const TVectorRecord& r : v) x = std::min(x, f32(r.x)), y = std::min(y, f32(r.y));
        };
        f32 ax = 0, ay = 0, bx = 0, by = 0;
        corner(theirs, ax, ay);
        corner(strokes, bx, by);
        for (TVectorRecord& r : theirs) r.x += bx - ax, r.y += by - ay;
        const double d = test::SorHausdorff(RunDir(), theirs, strokes);
        ASSERT_GE(d, 0) << "shapely did not run";
        EXPECT_LE(d, 0.05);
    }
}

}  // namespace
}  // namespace quor
