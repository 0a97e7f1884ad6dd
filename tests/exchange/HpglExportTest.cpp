// The plain HP-GL export: the line sequence of the writer's edge cases (pen
// by layer and station, the dot mark, the coordinate limit, Esc, the
// one-record job) and a round trip of a job on three layers through hp2xx.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PlotterOutputSupport.h"
#include "exchange/HpglExport.h"
#include "platform/Process.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// These tests turn small jobs of records in millimetres into HP-GL and check the resulting text.
// Apart from Coordinates, which calls HpglCoord directly, a job goes into VekAR1.TMP in the run
// directory, WritePlainHpgl turns it into OUT.PLT, and the test reads that file back. The fixture
// sets the step, separator, offsets and speed that the expected lines rely on, and holds the
// global Esc hook at "not pressed". The last test also has hp2xx draw the file and compares its
// SVG with the contours that went in.
class HpglExportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
        HpglEscPressed = [] { return false; };
        test::EditPlotterSettings([](TPlotterSettings& s) {
            // One step is 0.025 mm, so 1 mm becomes 40 plotter units and a record at (10, 10) is
            // expected as "400 400".
            s.StepSize = 0.025f;
            s.Separator = ' ';
            s.OffsetX = 0;
            s.OffsetY = 0;
            // The speed is written without its fraction: 38.1 shows up as "VS38;".
            s.HpglSpeed = 38.1f;
        });
    }
    // A test may leave its own lambda in HpglEscPressed, so the kernel's poll goes back in here.
    // The base class is torn down last, in the reverse order of SetUp.
    void TearDown() override {
        test::RestorePlotterHooks();
        HpglEscPressed = KernelEscPressed;
        RunDirTest::TearDown();
    }
    // Writes the job, exports it and returns what OUT.PLT holds afterwards. With expectWhole false
    // the export has to report failure, and the text is still returned so that the caller can
    // check what stayed in the file.
    std::string Written(const std::vector<TVectorRecord>& job, bool expectWhole = true) {
        test::WritePlotterJobFile(RunPath("VekAR1.TMP"), job);
        EXPECT_EQ(WritePlainHpgl("VekAR1.TMP", "OUT.PLT", 1), expectWhole);
        return ReadAll(RunPath("OUT.PLT"));
    }
};

using test::PlotterRec;

// A tie goes to the even neighbour (2.5 gives 2, 3.5 gives 4). Values beyond 1000000 either way
// are held at the limit and counted, while exactly 1e6 is not counted. NaN becomes 0 and leaves
// the count alone.
TEST_F(HpglExportTest, Coordinates) {
    const struct {
        f64 v;
        const char* text;
        i32 clamped;
    } cases[] = {{2.5, "2", 0},           {3.5, "4", 0},           {-2.5, "-2", 0},
                 {400.4, "400", 0},       {-0.6, "-1", 0},         {1e6, "1000000", 0},
                 {1e6 + 1, "1000000", 1}, {-5e9, "-1000000", 1},   {NAN, "0", 0}};
    for (const auto& c : cases) {
        i32 clamped = 0;
        EXPECT_EQ(HpglCoord(c.v, &clamped), c.text) << c.v;
        EXPECT_EQ(clamped, c.clamped) << c.v;
    }
}

// The pen number is the layer plus one, and a pen line appears only when the pen changes: the
// repeated layer 11 record gives no second "SP12;". A contour of one draw onto its own start gets
// a mark one unit to the left, 40 to 39, once another move follows. The mark goes out before a pen
// change, so it keeps the pen of its dot.
TEST_F(HpglExportTest, EdgeCases) {
    const std::string start = "IN;\r\nVS38;\r\n";
    const std::string end = "PU0 0;\r\nSP0;\r\n";
    const struct {
        const char* name;
        std::vector<TVectorRecord> job;
        std::string body;  // between the start and the end lines
        bool endLines;
    } cases[] = {
        {"first move selects pen 1",
         {PlotterRec(11, 10, 10), PlotterRec(10, 20, 10)},
         "SP1;\r\nPU400 400;\r\nPD800 400;\r\n",
         true},
        {"layer 11 is pen 12",
         {PlotterRec(128, 11, 0), PlotterRec(11, 0, 0), PlotterRec(128, 11, 0), PlotterRec(12, 1, 0, -0.5f)},
         "SP12;\r\nPU0 0;\r\nPD40 0;\r\n",
         true},
        {"station of the path header",
         {PlotterRec(157, 18000, 0, 3.0f), PlotterRec(11, 0, 0)},
         "SP3;\r\nPU0 0;\r\n",
         true},
        {"dot before the next move",
         {PlotterRec(11, 1, 1), PlotterRec(10, 1, 1), PlotterRec(11, 2, 2)},
         "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD39 40;\r\nPU80 80;\r\n",
         true},
        {"two draws onto the move's point make no mark",
         {PlotterRec(11, 1, 1), PlotterRec(10, 1, 1), PlotterRec(10, 1, 1), PlotterRec(11, 2, 2)},
         "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD40 40;\r\nPU80 80;\r\n",
         true},
        {"dot mark with the dot's pen",
         {PlotterRec(11, 1, 1), PlotterRec(10, 1, 1), PlotterRec(128, 4, 0), PlotterRec(11, 2, 2)},
         "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD39 40;\r\nSP5;\r\nPU80 80;\r\n",
         true},
        {"dot as the last contour",
         {PlotterRec(11, 1, 1), PlotterRec(10, 1, 1)},
         "SP1;\r\nPU40 40;\r\nPD40 40;\r\n",
         true},
        {"limited coordinates",
         {PlotterRec(11, 1e5f, -1e5f), PlotterRec(10, 1, 1)},
         "SP1;\r\nPU1000000 -1000000;\r\nPD40 40;\r\n",
         true},
        {"one record", {PlotterRec(11, 1, 1)}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.job), start + c.body + (c.endLines ? end : ""));
    }
    // 1e5 mm would be 4000000 units. The move is limited in x and y and the draw only in x, as its
    // y of 1 mm is 40 units, which makes three.
    Written({PlotterRec(11, 1e5f, -1e5f), PlotterRec(10, 1e5f, 1)});
    EXPECT_EQ(LastHpglClamped(), 3);
}

TEST_F(HpglExportTest, SeparatorOffsetsAndBufferFlushes) {
    test::EditPlotterSettings([](TPlotterSettings& s) {
        s.Separator = ',';
        s.OffsetX = 100;
        s.OffsetY = -50;
        s.HpglSpeed = 10;
    });
    // The first draw falls on the move's point, but more draws follow it, so no dot mark adds to
    // the line count below.
    std::vector<TVectorRecord> job = {PlotterRec(11, 0, 0)};
    for (int k = 0; k < 3000; ++k) job.push_back(PlotterRec(10, f32(k % 100), f32(k / 100)));
    const std::string out = Written(job);
    EXPECT_EQ(out.substr(0, 27), "IN;\r\nVS10;\r\nSP1;\r\nPU100,-50");
    // The offsets are plotter units added after scaling: 99 x 40 + 100 = 4060 and 29 x 40 - 50 =
    // 1110.
    EXPECT_NE(out.find("PD4060,1110;\r\n"), std::string::npos);  // (99, 29)
    // The closing move goes to plain 0,0, without the offsets. Its line and "SP0;" are 8 and 6
    // characters long with their line ends.
    EXPECT_EQ(out.substr(out.size() - 14), "PU0,0;\r\nSP0;\r\n");
    std::size_t lines = 0;
    for (char ch : out) lines += ch == '\n';
    // Four lines up to the first move, 3000 draws and two end lines. A line lost or doubled where
    // the buffer is emptied would change the sum.
    EXPECT_EQ(lines, 3006u);
}

TEST_F(HpglExportTest, EscStopsWithoutEndLines) {
    // Static, so that the lambda can count without a capture. It is set to 0 on its own line
    // because the initializer runs just once per process, even if the test is repeated.
    static int polls = 0;
    polls = 0;
    HpglEscPressed = [] { return ++polls >= 2; };
    std::vector<TVectorRecord> job = {PlotterRec(11, 0, 0)};
    for (int k = 0; k < 12000; ++k) job.push_back(PlotterRec(10, f32(k % 7), 0));
    // The walk stops after the second block; the file chosen keeps what it
    // held, nothing cut goes under its name or stays beside it.
    WriteAll(RunPath("OUT.PLT"), "old plot\r\n");
    EXPECT_EQ(Written(job, false), "old plot\r\n");
    EXPECT_EQ(polls, 2);
    EXPECT_FALSE(Exists(RunPath("OUT.PLT.part")));
    std::remove(RunPath("OUT.PLT").c_str());
    // From -100 the hook would need 102 polls before it answers yes, more than this job makes, so
    // the same job now runs to its end.
    polls = -100;
    EXPECT_EQ(Written(job, true).substr(0, 12), "IN;\r\nVS38;\r\n");
}

TEST_F(HpglExportTest, NoNameWritesNothing) {
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), {PlotterRec(11, 0, 0), PlotterRec(10, 1, 1)});
    EXPECT_FALSE(WritePlainHpgl("VekAR1.TMP", "", 1));
    EXPECT_FALSE(Exists(RunPath("OUT.PLT")));
}

// The stroked paths of an SVG that hp2xx wrote: points (in points, y down)
// and the stroke colour of each path.
struct HpglSvgPath {
    std::string colour;
    std::vector<std::pair<f64, f64>> pts;
};
// Walks the text by whichever comes first, a group's stroke colour or a path. A colour holds for
// the paths after it until the next group sets another. The offsets 17 and 9 are the lengths of
// the two search texts.
std::vector<HpglSvgPath> HpglSvgPaths(const std::string& svg) {
    std::vector<HpglSvgPath> paths;
    std::string colour;
    std::size_t at = 0;
    for (;;) {
        const std::size_t g = svg.find("<g style=\"stroke:", at), p = svg.find("<path d=\"", at);
        if (p == std::string::npos) break;
        if (g != std::string::npos && g < p) {
            colour = svg.substr(g + 17, svg.find(';', g) - g - 17);
            at = g + 1;
            continue;
        }
        const std::size_t end = svg.find('"', p + 9);
        std::string d = svg.substr(p + 9, end - p - 9);
        at = end;
        // With the letters and commas blanked, the path data is a plain list of numbers for
        // strtod, which leaves next at s when there is none left. An x without a y is dropped.
        for (char& c : d)
            if (c == 'M' || c == 'L' || c == ',') c = ' ';
        HpglSvgPath path{colour, {}};
        const char* s = d.c_str();
        char* next = nullptr;
        for (;;) {
            const f64 x = std::strtod(s, &next);
            if (next == s) break;
            s = next;
            const f64 y = std::strtod(s, &next);
            if (next == s) break;
            s = next;
            path.pts.emplace_back(x, y);
        }
        // The join below reads the front and the back of the points, so a path without points must
        // not get into the list.
        if (path.pts.empty()) continue;
        // hp2xx cuts long polylines into pieces that start where the last ended.
        if (!paths.empty() && paths.back().colour == colour && paths.back().pts.back() == path.pts.front())
            paths.back().pts.insert(paths.back().pts.end(), path.pts.begin() + 1, path.pts.end());
        else
            paths.push_back(path);
    }
    return paths;
}

TEST_F(HpglExportTest, RoundTripThroughHp2xx) {
    // Two squares on layer 0, a circle of 72 segments on layer 1, a dot on
    // layer 2 and a last square on layer 0 again.
    std::vector<std::vector<std::pair<f64, f64>>> contours;
    std::vector<int> layers;
    std::vector<TVectorRecord> job;
    // Adds one contour to the job and notes its points and layer, so that contours, layers and the
    // paths of hp2xx can be compared by index. A contour must not start where the previous one of
    // the same layer ended, or HpglSvgPaths would join the two.
    auto contour = [&](int layer, const std::vector<std::pair<f64, f64>>& pts) {
        job.push_back(PlotterRec(128, f32(layer), 0));
        job.push_back(PlotterRec(11, f32(pts[0].first), f32(pts[0].second)));
        for (std::size_t k = 1; k < pts.size(); ++k)
            job.push_back(PlotterRec(10, f32(pts[k].first), f32(pts[k].second)));
        contours.push_back(pts);
        layers.push_back(layer);
    };
    contour(0, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    contour(0, {{40, 10}, {50, 10}, {50, 20}, {40, 20}, {40, 10}});
    std::vector<std::pair<f64, f64>> circle;
    // 73 points, the last one back at the start to close the ring.
    for (int k = 0; k <= 72; ++k)
        circle.emplace_back(80 + 15 * std::cos(k * 5.0 * 3.14159265358979 / 180),
                            40 + 15 * std::sin(k * 5.0 * 3.14159265358979 / 180));
    contour(1, circle);
    contour(2, {{60, 70}, {60, 70}});
    contour(0, {{5, 60}, {25, 60}, {25, 80}, {5, 80}, {5, 60}});
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), job);
    ASSERT_TRUE(WritePlainHpgl("VekAR1.TMP", "OUT.PLT", 1));
    const std::string out = ReadAll(RunPath("OUT.PLT"));
    for (const char* pen : {"SP1;", "SP2;", "SP3;"}) EXPECT_NE(out.find(pen), std::string::npos) << pen;

    std::string error;
    // The size option -t keeps the drawing at its true size. Scaled to fit a page, the points
    // would not convert back to plotter units.
    const i32 pid = StartProcessIn({"hp2xx", "-q", "-t", "-m", "svg", "-f", "out.svg", "OUT.PLT"}, RunDir(), &error);
    if (pid <= 0) GTEST_SKIP() << "hp2xx not started: " << error;
    i32 code = -1;
    ASSERT_TRUE(WaitProcess(pid, code));
    // Exit code 127 is the usual sign of a command that was not found. It has to be sorted out
    // before the check for 0, so that a machine without hp2xx skips the test.
    if (code == 127) GTEST_SKIP() << "hp2xx not installed";
    ASSERT_EQ(code, 0);
    const auto paths = HpglSvgPaths(ReadAll(RunPath("out.svg")));
    ASSERT_EQ(paths.size(), contours.size());
    // hp2xx draws in points (1/72 inch) from its own corner, y downwards:
    // take the offset from the first point, then compare in plotter units.
    const f64 unit = 0.025, pt = 25.4 / 72.0;
    // One point is about 14.11 plotter units. The y offset is a sum because the SVG axis runs the
    // other way, and so the comparison below subtracts the SVG y from oy.
    const f64 ox = contours[0][0].first / unit - paths[0].pts[0].first * pt / unit;
    const f64 oy = contours[0][0].second / unit + paths[0].pts[0].second * pt / unit;
    std::map<int, std::string> colourOfLayer;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::pair<f64, f64>> want = contours[i];
        // The dot: hp2xx keeps its mark of one unit, not the empty draw.
        if (i == 3) want = {{60, 70}, {60 - unit, 70}};
        ASSERT_EQ(paths[i].pts.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(paths[i].pts[k].first * pt / unit + ox, want[k].first / unit, 1.0) << k;
            EXPECT_NEAR(oy - paths[i].pts[k].second * pt / unit, want[k].second / unit, 1.0) << k;
        }
        // One colour per pen, the same pen for the same layer.
        auto [it, fresh] = colourOfLayer.emplace(layers[i], paths[i].colour);
        // The map keeps the first colour seen for a layer, so the last square, drawn after pens 2
        // and 3, is checked against the first one.
        EXPECT_EQ(it->second, paths[i].colour);
        (void)fresh;
    }
    EXPECT_EQ(colourOfLayer.size(), 3u);
    EXPECT_NE(colourOfLayer[0], colourOfLayer[1]);
    EXPECT_NE(colourOfLayer[1], colourOfLayer[2]);
    EXPECT_NE(colourOfLayer[0], colourOfLayer[2]);
}

}  // namespace
}  // namespace quor
