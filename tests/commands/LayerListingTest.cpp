// The layer contents listing and the job tool listing: golden reports of a
// small drawing (flat contours, 3D points, texts only, an empty layer, two
// path blocks of two tools) for several option sets; the statistics of one
// file, section by section as the layer listing gives its layers; the time estimate
// against a computation of its own in Python; durations; and damaged layer
// files and text stores, which must give a report and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/LayerListing.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::Records;
using test::WriteRecords;
using test::operator+;

TToolRecord ListingTool(const char* name, f32 fet, f32 tip, f32 angle, f32 shank, f32 feed, f32 plungeFeed,
                        f32 speed, u16 station) {
    TToolRecord t;
    InitToolRecord(t, 0);
    t.Nam = name;
    t.FEt = fet;
    t.FrS = tip;
    t.FWi = angle;
    t.SnR = shank;
    t.FrK = 0;
    t.VXY = feed;
    t.EVZ = plungeFeed;
    t.Spd = speed;
    t.StZ = 0;
    t.WSt = station;
    t.Off = 2;
    return t;
}

// A path block: the 12 header records of the tool, the path, the end record.
Records ListingBlock(u16 number, const TToolRecord& tool, const Records& path) {
    TPathHeader h;
    BuildPathHeader(number, tool, h, kPathKindMilling);
    TExtent2D e = EmptyPathExtent();
    for (const TVectorRecord& r : path) WidenExtent(e, r.x, r.y);
    CompletePathHeader(h, e, 0, i32(kPathHeaderRecords + path.size()));
    Records out(h.rec, h.rec + kPathHeaderRecords);
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(h.rec[kPathHeaderRecords]);
    return out;
}

void ListingTextLine(int n, int layer, const char* text) {
    TTextLine line;
    InitTextLine(line);
    line.text = text;
    line.layer = u16(layer);
    line.x = 10.0f * f32(n);
    line.y = 50;
    WriteTextLine(n, line);
}

class LayerListingTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        LayoutLimits.min.x = 0;
        LayoutLimits.min.y = 0;
        LayoutLimits.max.x = 300;
        LayoutLimits.max.y = 200;
        heading_.title = "QUOR";
        heading_.version = "Ver.: test";
        heading_.document = "C:\\QUOR\\SCHILD.SLD";
        heading_.date = "15.12.2026 ";
        heading_.time = "07:00:00";
    }

    // Layer 0: a square and a line after two moves (two contours), with a
    // complete tool; layer 1: 3D points, an incomplete named tool; layer 2:
    // two text lines only; layer 3: empty; layer 4: two path blocks.
    void BuildDrawing() {
        LayerCount = 4;
        WriteRecords("Layer0.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10),
                                    MakeRecord(10, 0, 10), MakeRecord(10, 0, 0), MakeRecord(11, 20, 0),
                                    MakeRecord(11, 30, 0), MakeRecord(10, 40, 0)});
        WriteRecords("Layer1.TMP", {MakeRecord(11, 0, 0), MakeRecord(12, 5, 0, -1), MakeRecord(12, 5, 5, -2),
                                    MakeRecord(12, 0, 5, -1)});
        PutTool(ListingTool("V-Stichel 60", 0.2f, 0.1f, 60, 1.5f, 1.2f, 0.3f, 18000, 1), 0);
        TToolRecord ball = ListingTool("Kugel 2mm", 0, 0, 0, 1, 0, 0, 12000, 0);
        PutTool(ball, 1);
        ResetTextStore();
        ListingTextLine(1, 2, "ABC");
        ListingTextLine(2, 2, "D E");
        const TToolRecord a = ListingTool("Schaft 3", 1.0f, 1.5f, 0, 1.5f, 0.6f, 0.06f, 20000, 2);
        const TToolRecord b = ListingTool("Fase 90", 0.5f, 0.05f, 90, 3, 3.0f, 0.6f, 15000, 3);
        WriteRecords("Layer4.TMP",
                     ListingBlock(1, a, {MakeRecord(11, 0, 0), MakeRecord(10, 30, 0), MakeRecord(10, 30, 40)}) +
                         ListingBlock(2, b, {MakeRecord(11, 100, 0), MakeRecord(10, 100, 60)}));
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    }

    TListingHeading heading_;
};

ListingOptions ListingFlags(std::initializer_list<int> on) {
    ListingOptions o;
    for (int k : on) o.flags[std::size_t(k)] = 1;
    return o;
}

TEST_F(LayerListingTest, ReportsOfTheDrawingForEachOptionSet) {
    BuildDrawing();
    Check3DRecords = 0;  // 3D layers are told by their records, not by the data check
    const struct {
        const char* golden;
        ListingOptions options;
    } cases[] = {
        {"layer-listing/all-on.txt", ListingFlags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"layer-listing/all-off.txt", ListingFlags({})},
        {"layer-listing/limits-totals-extent-names-times.txt", ListingFlags({0, 1, 3, 8, 10})},
        {"layer-listing/empty-counts-tool-data.txt", ListingFlags({2, 4, 5, 6, 7, 9})},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = LayerListingLines(c.options, heading_);
        test::ExpectGolden(Joined(lines), c.golden);
    }
    // The file as the command writes it.
    ASSERT_TRUE(WriteListingFile(kListingFile, LayerListingLines(cases[0].options, heading_)));
    EXPECT_EQ(ReadAll(RunPath(kListingFile)), Joined(LayerListingLines(cases[0].options, heading_)));
}

TEST_F(LayerListingTest, OptionsComeFromRecord47AndGoBack) {
    ListingOptions o = ReadListingOptions();
    // The defaults: everything on but the empty layers.
    EXPECT_EQ(o.flags, (std::array<u8, kListingFlagCount>{1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    o.flags = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    WriteListingOptions(o);
    EXPECT_EQ(ReadListingOptions().flags, o.flags);
}

TEST_F(LayerListingTest, JobToolListingNamesTheToolsOfThePathHeaders) {
    ResetTextStore();
    TextBlockHeader.FileNote[0] = "Schild 1";
    TextBlockHeader.FileNote[1] = "zweite Zeile";
    WriteTextBlockHeader(TextBlockHeader, 0);
    const TToolRecord t0 = ListingTool("V-Stichel 60", 0.2f, 0.1f, 60, 1.5f, 1.2f, 0.3f, 18000, 1);
    TToolRecord t3 = ListingTool("Kugel 3", 0.5f, 0, 0, 1.5f, 2.0f, 0.5f, 24000, 4);
    t3.FrK = 1.5f;
    t3.StZ = 50000;
    WriteRecords("JOB.TMP", ListingBlock(1, t0, {MakeRecord(11, 0, 0), MakeRecord(10, 5, 5)}) +
                                ListingBlock(2, t3, {MakeRecord(11, 9, 9), MakeRecord(10, 1, 1)}));
    test::ExpectGolden(Joined(JobToolListingLines("JOB.TMP", heading_)), "layer-listing/job-tools.txt");
    // A file without path headers lists no tool.
    WriteRecords("PLAIN.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)});
    const std::vector<std::string> plain = JobToolListingLines("PLAIN.TMP", heading_);
    EXPECT_EQ(plain.back(), MessageText(1683, -39) + ":");
}

// A job file of layers behind layer markers: each marked section reads as
// the layer listing reads that layer, its path blocks timed over their own
// records wherever they lie in the file; the part before the first marker
// goes by the file's name.
TEST_F(LayerListingTest, FileStatisticsListEachSectionAsTheLayerListingDoes) {
    BuildDrawing();
    Check3DRecords = 0;
    const Records blocks = test::ReadRecords("Layer4.TMP"), points3D = test::ReadRecords("Layer1.TMP");
    WriteRecords("JOB.TMP", blocks + Records{MakeRecord(128, 4, 0)} + blocks + Records{MakeRecord(128, 1, 0)} +
                                points3D + Records{MakeRecord(128, 7, 0)});
    // What a file cannot say: text counts; the tool of a layer without
    // path headers.
    const ListingOptions o = ListingFlags({0, 1, 2, 3, 4, 5, 8, 9, 10});
    const std::vector<std::string> layers = LayerListingLines(o, heading_), file = FileStatisticsLines("JOB.TMP", o, heading_);
    const std::string rule(61, '-');
    const std::string layerWord = MessageText(1511, -39);
    // The lines of a section: from the one that starts with head up to its rule.
    auto section = [&rule](const std::vector<std::string>& lines, const std::string& head) {
        auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        EXPECT_NE(at, lines.end()) << head;
        auto end = std::find(at, lines.end(), rule);
        return std::vector<std::string>(at, end);
    };
    auto tail = [](std::vector<std::string> v) {
        if (!v.empty()) v.erase(v.begin());
        return v;
    };
    const std::vector<std::string> layer4 = section(layers, layerWord + "  4");
    ASSERT_GT(layer4.size(), 10u);
    // The heading is the layer listing's.
    const auto firstRule = std::find(layers.begin(), layers.end(), rule);
    EXPECT_EQ(std::vector<std::string>(file.begin(), file.begin() + (firstRule - layers.begin() + 1)),
              std::vector<std::string>(layers.begin(), firstRule + 1));
    // Before the first marker: the file's name, then what layer 4 holds.
    const std::vector<std::string> unmarked = section(file, "JOB.TMP");
    EXPECT_EQ(unmarked.front(), "JOB.TMP" + layer4.front().substr(layerWord.size() + 3));
    EXPECT_EQ(tail(unmarked), tail(layer4));
    // Behind the marker of layer 4 it is layer 4's section, line for line.
    EXPECT_EQ(section(file, layerWord + "  4"), layer4);
    // Layer 1 (3D points, no path headers): its counts and extent, no tool.
    const std::vector<std::string> layer1 = section(layers, layerWord + "  1"), marked1 = section(file, layerWord + "  1");
    ASSERT_LE(marked1.size(), layer1.size());
    EXPECT_EQ(marked1, std::vector<std::string>(layer1.begin(), layer1.begin() + std::ptrdiff_t(marked1.size())));
    EXPECT_EQ(marked1.back(), "");
    // An empty marked layer shows with option 2.
    EXPECT_EQ(section(file, layerWord + "  7").front(), layerWord + "  7    " + MessageText(1776, -39));
    // The grand totals: twice layer 4's blocks.
    const std::string totalWord = MessageText(1783, -39);
    const auto total = std::find(file.begin(), file.end(), totalWord);
    ASSERT_NE(total, file.end());
    ASSERT_EQ(file.end() - total, 4);
    const std::string sumWord = MessageText(1772, -39);
    const auto layerSum = std::find(layer4.begin(), layer4.end(), "  " + sumWord);
    ASSERT_NE(layerSum, layer4.end());
    auto number = [](const std::string& l) { return std::stod(l.substr(l.find_first_of("0123456789"))); };
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(number(total[k]), 2 * number(layerSum[k]), 0.002) << total[k];
    // A missing file: the heading and the totals only.
    EXPECT_EQ(FileStatisticsLines("NONE.TMP", o, heading_).size(), std::size_t(firstRule - layers.begin() + 2 + 4));
}

TEST_F(LayerListingTest, DurationsAsHoursMinutesSeconds) {
    const struct {
        f32 seconds;
        const char* text;
    } cases[] = {
        {3725, "01:02:05"}, {0, "00:00:00"}, {359999, "99:59:59"}, {59.99f, "00:00:59"},
        {540000, "150:00:00"}, {-4, "00:00:00"}, {std::numeric_limits<f32>::quiet_NaN(), "00:00:00"},
        {std::numeric_limits<f32>::infinity(), "1000000000:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

// The lengths and times computed by a short Python program over the same
// file: kind 10 cuts (plunging after a move), 11 and 27 travel, 12 cuts in
// space from the previous point (z of other kinds 0).
std::vector<double> PythonEstimate(const std::string& dir, const std::string& file, int first, int end, double depth,
                                   double feed, double plungeFeed) {
    const std::string script = dir + "estimate.py", out = dir + "estimate.txt";
    std::ostringstream py;
    py << "import struct, math\n"
       << "data = open('" << dir + file << "', 'rb').read()\n"
       << "recs = [struct.unpack('<Bfff', data[i*13:i*13+13]) for i in range(len(data)//13)][" << first << ":" << end
       << "]\n"
       << "clamp = lambda v: min(max(v, 0.1), 10000.0)\n"
       << "vf, vz = clamp(" << feed << "/0.06), clamp(" << plungeFeed << "/0.06)\n"
       << "cut = plunge = travel = 0.0\nprev = None\n"
       << "for k, x, y, v in recs:\n"
       << "    if k not in (10, 11, 12, 27): continue\n"
       << "    if prev is not None:\n"
       << "        d = math.hypot(x - prev[1], y - prev[2])\n"
       << "        if k == 10:\n"
       << "            cut += d\n"
       << "            if prev[0] in (11, 27): plunge += " << depth << "\n"
       << "        elif k == 12:\n"
       << "            pz = prev[3] if prev[0] == 12 else 0.0\n"
       << "            cut += math.sqrt(d * d + (v - pz) ** 2)\n"
       << "        else: travel += d\n"
       << "    prev = (k, x, y, v)\n"
       << "print(travel / 100.0, cut / vf + plunge / vz, travel, cut + plunge)\n";
    std::ofstream(script) << py.str();
    EXPECT_EQ(std::system((quor::test::OraclePython() + " '" + script + "' > '" + out + "'").c_str()), 0);
    std::ifstream in(out);
    std::vector<double> v(4, -1);
    for (double& x : v) in >> x;
    return v;
}

TEST_F(LayerListingTest, TimesAgreeWithAHandComputation) {
    const Records path = {MakeRecord(5, 1, 1),       MakeRecord(11, 0, 0),        MakeRecord(10, 30, 0),
                          MakeRecord(10, 30, 40),    MakeRecord(11, 100, 0),      MakeRecord(10, 100, 60),
                          MakeRecord(27, 0, 0),      MakeRecord(12, 3, 4, -12),   MakeRecord(12, 3, 4, -2),
                          MakeRecord(13, 9, 9, 9),   MakeRecord(10, 0, 0),        MakeRecord(11, 50, 50)};
    WriteRecords("Layer0.TMP", path);
    const struct {
        int first, end;
        f32 depth, feed, plungeFeed;
    } cases[] = {
        {0, 12, 1.5f, 1.2f, 0.3f},   // every kind
        {4, 9, 0.5f, 3.0f, 0.06f},   // a range from a move
        {0, 12, 2000, 1e6f, 1e6f},   // depth and speeds at their limits
        {0, 12, 1, 0, 0},            // feeds of 0 take 0.1 mm/s
        {0, 12, -3, -1, 0.3f},       // negative depth and feed
    };
    for (const auto& c : cases) {
        const ListingTotals t =
            EstimateMachiningTime(LayerTmpName(0), c.first, c.end, c.depth, c.feed, c.plungeFeed);
        const double depth = std::min(std::max(double(c.depth), 0.0), 999.999);
        const std::vector<double> want =
            PythonEstimate(RunDir(), "Layer0.TMP", c.first, c.end, depth, c.feed, c.plungeFeed);
        const double got[] = {t.travelTime, t.machiningTime, t.travelLength, t.cutLength};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[std::size_t(k)], 1e-4 * std::max(1.0, std::fabs(want[std::size_t(k)])))
                << "case " << c.first << ".." << c.end << " value " << k;
    }
    // The floor by hand: 70 mm cut plus one plunge of 1 mm at 0.1 mm/s.
    WriteRecords("Layer1.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 70, 0)});
    const ListingTotals slow = EstimateMachiningTime(LayerTmpName(1), 0, 2, 1, std::nanf(""), 0);
    EXPECT_FLOAT_EQ(slow.machiningTime, 710.0f);
    EXPECT_FLOAT_EQ(slow.cutLength, 71.0f);
    // A missing file and an empty range give zeros.
    const ListingTotals none = EstimateMachiningTime("MISSING.TMP", 0, 100, 1, 1, 1);
    EXPECT_EQ(none.cutLength + none.travelLength + none.machiningTime + none.travelTime, 0.0f);
}

TEST_F(LayerListingTest, DamagedLayersAndTextStoresGiveAReport) {
    BuildDrawing();
    const std::string seeds[] = {ReadAll(RunPath("Layer0.TMP")), ReadAll(RunPath("Layer1.TMP")),
                                 ReadAll(RunPath("Layer4.TMP"))};
    const std::string store = ReadAll(RunPath("HS01.TMP"));
    std::mt19937 rng(9015);
    const int cases = test::FuzzCases("QUOR_FUZZ_LISTING", 300);
    const ListingOptions all = ListingFlags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (int i = 0; i < cases; ++i) {
        const std::string bytes = test::MutateOutsideBytes(seeds[std::size_t(i) % 3], rng);
        WriteAll(RunPath("Layer4.TMP"), bytes);
        ListingTotals t = EstimateMachiningTime(LayerTmpName(4), 0, i32(bytes.size() / 13), 1, 1, 1);
        for (f32 v : {t.travelTime, t.machiningTime, t.travelLength, t.cutLength}) ASSERT_GE(v, 0.0f) << i;
        if (i % 10 == 0) {
            WriteAll(RunPath("HS01.TMP"), test::MutateOutsideBytes(store, rng, kTextSlotSize));
            const std::vector<std::string> lines = LayerListingLines(all, heading_);
            ASSERT_GE(lines.size(), 5u) << i;
        }
    }
}

}  // namespace
}  // namespace quor
