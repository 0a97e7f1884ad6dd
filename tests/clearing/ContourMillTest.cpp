// Clearing inside contours (command 864) without a window: strategies 1-7
// on a rectangle, a circle, an L with a round hole and two regions, read by
// shapely (cut points inside the contour pass, discs of the tool radius
// along the passes covering it, no point farther from a pass than half the
// stated spacing, the contour pass last); the automat's table (three or
// five columns, the no-pendulum rule, the criteria, the report golden
// against a hand-measured path); the clamped record 80; a fuzz run of the
// path measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClearingFiles.h"
#include "clearing/ClearingLayerSettings.h"
#include "clearing/ClearingReport.h"
#include "clearing/ContourMill.h"
#include "clearing/SideEngagement.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ContourDirection.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/FuzzMutation.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using MillXY = std::vector<std::pair<double, double>>;

ClearRecords MillRing(MillXY pts) {
    pts.push_back(pts.front());
    ClearRecords r;
    AddClearPolyline(r, pts);
    return r;
}

MillXY MillCircle(double cx, double cy, double r, int n) {
    MillXY c;
    for (int i = 0; i < n; ++i) c.push_back({cx + r * std::cos(kTwoPi * i / n), cy + r * std::sin(kTwoPi * i / n)});
    return c;
}

struct TMillShape {
    const char* name;
    ClearRecords records;
    bool holes;  // a region with a hole (no contour spiral)
};

std::vector<TMillShape> MillShapes() {
    ClearRecords l = MillRing({{0, 0}, {60, 0}, {60, 25}, {25, 25}, {25, 60}, {0, 60}});
    const ClearRecords hole = MillRing(MillCircle(12, 12, 4, 72));
    l.insert(l.end(), hole.begin(), hole.end());
    ClearRecords two = MillRing({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    const ClearRecords second = MillRing({{50, 0}, {80, 0}, {80, 30}, {50, 30}});
    two.insert(two.end(), second.begin(), second.end());
    return {{"rectangle 50 x 30", MillRing({{10, 10}, {60, 10}, {60, 40}, {10, 40}}), false},
            {"circle r 20", MillRing(MillCircle(30, 30, 20, 144)), false},
            {"L with a round hole", l, true},
            {"two regions", two, false}};
}

// The 6 mm cutter, 2 mm deep, 1 m/min.
TToolRecord MillTool() {
    TToolRecord t{};
    t.FrS = 3.0f;
    t.SnR = 3.0f;
    t.FEt = 2.0f;
    t.Off = 5.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.WSt = 1;
    return t;
}

class ContourMillTest : public ClearingFileTest {
protected:
    void SetUp() override {
        ClearingFileTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
        QuietMode = true;
    }
    void TearDown() override {
        CamError = 0;
        QuietMode = false;
        ClearingFileTest::TearDown();
    }
    TClearingLayerSettings Settings(i16 strategy, i16 mode = 2) {
        TClearingLayerSettings s = ReadClearingEntry(0);
        s.strategy = strategy;
        s.orientation = mode;
        return s;
    }
    // Runs the paths on the shape into OUT.TMP; the contour pass is kept in
    // PASS.TMP. CamError after the run.
    i32 Run(const ClearRecords& shape, const TClearingLayerSettings& s, TContourMillContext* keep = nullptr,
            const TToolRecord& tool = MillTool()) {
        Put("VekAR1.TMP", shape);
        Put("SHAPE.TMP", shape);
        Put("OUT.TMP", {});
        MakeEmptyFile(kMillOrientedInput);
        AppendContoursOriented("VekAR1.TMP", kMillOrientedInput, 0, 0, 0);
        TContourMillContext ctx = ContourMillContextFor(s, tool);
        TExtent2D extent{};
        CamError = 0;
        ContourMillPaths(ctx, extent, 1, "OUT.TMP");
        const i32 error = CamError;
        Put("PASS.TMP", ctx.contourPass);
        if (keep) *keep = ctx;
        CamError = 0;
        return error;
    }
    // outside, farthest, uncovered, area, gap of each path against its
    // contour pass (pairs of file names), all from one oracle process.
    std::vector<std::vector<double>> Check(const std::vector<std::pair<std::string, std::string>>& runs, double radius) {
        std::ostringstream args;
        args << "check";
        for (const auto& [pass, out] : runs) args << " " << RunPath(pass) << " " << RunPath(out) << " 0.002 " << radius << " 0";
        std::vector<std::vector<double>> all = ClearingOracleReadings("clearing_bench_oracle.py", args.str());
        all.resize(runs.size());
        return all;
    }
    // The report as the platform names it on disk (UTF-8).
    std::string ReportFile() { return RunPath("UmekR\xC3\xA4umErg.txt"); }
    std::vector<std::string> ReportLines() {
        std::vector<std::string> lines;
        std::istringstream in(Exists(ReportFile()) ? ReadAll(ReportFile()) : std::string());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ContourMillTest, StrategiesStayInsideCoverAndEndWithTheContourPass) {
    // s1 = 2 - 20 / 50 = 1.6: lines 4.8 apart, spirals 4.8, rings 2.4 (the
    // diameter rule steps twice that).
    const double spacing[8] = {0, 4.8, 4.8, 2.4, 4.8, 4.8, 4.8, 4.8};
    // Each run's path and contour pass are kept under their own names and
    // read by shapely together once every shape has run.
    struct TMillRun {
        std::string shape;
        bool holes;
        i16 strategy;
    };
    std::vector<TMillRun> runs;
    std::vector<std::pair<std::string, std::string>> kept;
    for (const TMillShape& shape : MillShapes()) {
        for (i16 strategy = 1; strategy <= 7; ++strategy) {
            SCOPED_TRACE(std::string(shape.name) + " strategy " + std::to_string(strategy));
            const i32 error = Run(shape.records, Settings(strategy));
            if (strategy == 5 && shape.holes) {
                EXPECT_EQ(error, kCamErrRegionHasHoles);
                continue;
            }
            ASSERT_EQ(error, 0);
            const ClearRecords out = Get("OUT.TMP"), pass = Get("PASS.TMP");
            ASSERT_GT(pass.size(), 4u);
            ASSERT_GT(out.size(), pass.size() + 4);
            // The contour pass closes the block.
            for (std::size_t k = 0; k < pass.size(); ++k) {
                const TVectorRecord& a = out[out.size() - pass.size() + k];
                EXPECT_EQ(a.kind, pass[k].kind);
                EXPECT_EQ(f32(a.x), f32(pass[k].x));
                EXPECT_EQ(f32(a.y), f32(pass[k].y));
            }
            const std::string n = std::to_string(runs.size());
            runs.push_back({shape.name, shape.holes, strategy});
            kept.emplace_back("PASS" + n + ".TMP", "OUT" + n + ".TMP");
            ASSERT_EQ(std::rename(RunPath("PASS.TMP").c_str(), RunPath(kept.back().first).c_str()), 0);
            ASSERT_EQ(std::rename(RunPath("OUT.TMP").c_str(), RunPath(kept.back().second).c_str()), 0);
        }
    }
    const std::vector<std::vector<double>> readings = Check(kept, 3.0 + 0.005);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const TMillRun& run = runs[k];
        const i16 strategy = run.strategy;
        SCOPED_TRACE(run.shape + " strategy " + std::to_string(strategy));
        const std::vector<double>& r = readings[k];
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[0], 0) << "points outside, the farthest " << r[1];
        EXPECT_LE(r[2], 0.002 * r[3]) << "uncovered " << r[2] << " of " << r[3];
        // No point farther from a pass than half the spacing (lines
        // inset a quarter of it at their ends) or, beyond the innermost
        // ring, than one ring step.
        if (strategy <= 2) {
            EXPECT_LE(r[4], spacing[strategy] / 2 + 0.2) << "gap";
        } else if (strategy <= 4) {
            EXPECT_LE(r[4], spacing[strategy] + 0.05) << "gap";
        }
    }
}

// Every strategy (lines, offsets by both rules, the contour and the circle
// spiral, the morph swirl's trochoid loops, the automat) on a table of
// regions, read by shapely against the region shrunk by the tool radius r:
// no stretch of a path farther than 0.001 outside it, and the discs of r
// along the paths leave at most 0.01 mm^2 of it uncut. A strategy may
// refuse a region only for a reason of its own: the contour spiral one with
// holes (311) or not star-shaped about its seed (310, 130), the circle
// spiral one where its helix finds no room (312, or 100 where the contour
// cannot even be moved 0.1 inwards: no circle of 0.3 pitch fits 0.1 inside
// the contour pass), and every strategy a box with no room beside its
// middle line (twice r wide).
struct TPropertyRegion {
    std::string name;
    ClearRecords records;
    TToolRecord tool;
};

class ContourMillProperty : public ContourMillTest {
protected:
    // automatEvery: the automat runs on every n-th region (it writes one of
    // the other strategies' passes, which every region checks).
    void CheckEveryStrategy(const std::vector<TPropertyRegion>& regions, std::size_t automatEvery = 1) {
        struct TPropertyRun {
            std::size_t region;
            i16 strategy;
            i32 error;
            f32 helix;  // the circle spiral's start radius
        };
        std::vector<TPropertyRun> runs;
        std::ostringstream manifest;
        // The regions and paths are kept in a folder of their own for the
        // oracle (the run directory's own names stay few).
        const std::string kept = RunPath("kept") + "/";
        std::filesystem::create_directory(kept);
        for (std::size_t g = 0; g < regions.size(); ++g) {
            const TPropertyRegion& region = regions[g];
            const std::string regionFile = kept + "REGION" + std::to_string(g) + ".TMP";
            WriteAll(regionFile,
                     std::string(reinterpret_cast<const char*>(region.records.data()), region.records.size() * 13));
            for (i16 strategy = 1; strategy <= 8; ++strategy) {
                if (strategy == 8 && g % automatEvery != 0) continue;
                SCOPED_TRACE(region.name + " strategy " + std::to_string(strategy));
                const i32 error = Run(region.records, Settings(strategy), nullptr, region.tool);
                const std::string out = kept + "PROP" + std::to_string(runs.size()) + ".TMP";
                ASSERT_EQ(std::rename(RunPath("OUT.TMP").c_str(), out.c_str()), 0);
                const TContourMillContext ctx = ContourMillContextFor(Settings(strategy), region.tool);
                runs.push_back({g, strategy, error, 0.3f * ctx.s1 * ctx.e});
                manifest << regionFile << " " << out << " " << region.tool.FrS << "\n";
            }
        }
        WriteAll(RunPath("MANIFEST.TXT"), manifest.str());
        const std::vector<std::vector<double>> readings =
            ClearingOracleReadings("clearing_property_oracle.py", "check " + RunPath("MANIFEST.TXT"));
        ASSERT_EQ(readings.size(), runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const TPropertyRun& run = runs[k];
            const TPropertyRegion& region = regions[run.region];
            SCOPED_TRACE(region.name + " strategy " + std::to_string(run.strategy));
            const std::vector<double>& r = readings[k];
            ASSERT_EQ(r.size(), 5u);
            EXPECT_EQ(r[0], 0) << "outside, the farthest " << r[1];
            const double inscribed = r[4];
            if (run.error == 0) {
                EXPECT_LE(r[2], 0.01) << "uncut of " << r[3];
            } else if (inscribed < 0.01) {
                // No room beside the middle line of a box twice r wide:
                // nothing to clear there.
            } else if (run.strategy == 5) {
                EXPECT_TRUE(run.error == kCamErrRegionHasHoles || run.error == kCamErrSpiralSpokeCrosses ||
                            run.error == kCamErrSpiralSeedOutside)
                    << run.error;
                EXPECT_TRUE(region.name == "L with a round hole" || region.name == "U" || region.name == "thin neck");
            } else {
                EXPECT_TRUE(run.error == 312 || run.error == 100) << run.error;
                EXPECT_EQ(run.strategy, 6);
                EXPECT_LT(inscribed, run.helix + 0.1 + 0.02) << "the helix had room";
            }
        }
    }
};

// Convex, an L with a hole, a U, a thin neck and a circle with the 6 mm
// cutter.
TEST_F(ContourMillProperty, EveryStrategyStaysInsideAndLeavesNothingStandingInShapes) {
    const ClearRecords convex = MillRing({{0, 0}, {50, 0}, {62, 24}, {32, 46}, {0, 34}});
    const ClearRecords u = MillRing({{0, 0}, {60, 0}, {60, 50}, {42, 50}, {42, 16}, {18, 16}, {18, 50}, {0, 50}});
    // Two pockets joined by a neck 0.8 wider than the cutter.
    const ClearRecords neck = MillRing({{0, 0}, {25, 0}, {25, 10}, {35, 10}, {35, 0}, {60, 0}, {60, 26}, {35, 26},
                                        {35, 16.8}, {25, 16.8}, {25, 26}, {0, 26}});
    CheckEveryStrategy({{"convex", convex, MillTool()},
                        {"L with a round hole", MillShapes()[2].records, MillTool()},
                        {"U", u, MillTool()},
                        {"thin neck", neck, MillTool()},
                        {"circle r 20", MillShapes()[1].records, MillTool()}});
}

// Boxes of every width from 2r to 20r in steps of 0.05, 1.5 mm long, with
// a 0.5 mm cutter (r 0.25: widths 0.5 to 5); the automat on every fifth.
TEST_F(ContourMillProperty, EveryStrategyStaysInsideAndLeavesNothingStandingInBoxes) {
    TToolRecord small = MillTool();
    small.FrS = small.SnR = 0.25f;
    std::vector<TPropertyRegion> boxes;
    for (int k = 0; k <= 90; ++k) {
        const double w = 0.5 + 0.05 * k;
        boxes.push_back({"box " + std::to_string(w), MillRing({{0, 0}, {w, 0}, {w, 1.5}, {0, 1.5}}), small});
    }
    CheckEveryStrategy(boxes, 5);
}

TEST_F(ContourMillTest, ConventionalStretchesGetFeedRecordsAtCuttingDepth) {
    TClearingLayerSettings s = Settings(1);
    s.conventionalFeed = 50.0f;
    ASSERT_EQ(Run(MillShapes()[0].records, s), 0);
    int feeds = 0;
    for (const TVectorRecord& r : Get("OUT.TMP"))
        if (r.kind == kFeedChangeKind) {
            ++feeds;
            EXPECT_TRUE(f32(r.x) == 0.5f || f32(r.x) == 1.0f) << r.x;
            EXPECT_EQ(f32(r.y), 2.0f);
        }
    EXPECT_GT(feeds, 1);
}

// Tool-load control of the offsets: the clearing passes come back with
// feed records of the entry's percentages (raised below the lower angle,
// lowered above the upper one), the contour pass still last and unchanged.
TEST_F(ContourMillTest, ToolLoadControlsTheClearingPasses) {
    TClearingLayerSettings s = Settings(3);
    s.toolLoad = 'J';
    s.loadFeedAbove = 50.0f;
    s.loadFeedBelow = 150.0f;
    ASSERT_EQ(Run(MillRing({{0, 0}, {24, 0}, {24, 16}, {0, 16}}), s), 0);
    const ClearRecords out = Get("OUT.TMP"), pass = Get("PASS.TMP");
    ASSERT_GT(out.size(), pass.size());
    std::set<float> feeds;
    for (std::size_t k = 0; k + pass.size() < out.size(); ++k)
        if (out[k].kind == kFeedChangeKind) feeds.insert(f32(out[k].x));
    EXPECT_GE(feeds.size(), 2u);
    for (float f : feeds) EXPECT_TRUE(f == 0.5f || f == 1.0f || f == 1.5f) << f;
    EXPECT_EQ(f32(out.back().x), f32(pass.back().x));
    EXPECT_FALSE(Exists(RunPath(kMillStaging)));
}

TEST_F(ContourMillTest, AutomatTableHasThreeColumnsRaisedAndFiveRecessed) {
    for (i16 mode : {1, 2}) {
        SCOPED_TRACE(mode);
        std::remove(ReportFile().c_str());
        ASSERT_EQ(Run(MillShapes()[0].records, Settings(8, mode)), 0);
        const std::vector<std::string> lines = ReportLines();
        ASSERT_GE(lines.size(), 17u);
        const std::size_t columns = (lines[1].size() - 25) / 13;
        EXPECT_EQ(columns, mode == 1 ? 3u : 5u) << lines[1];
        for (int row = 1; row <= 16; ++row) EXPECT_EQ(lines[std::size_t(row)].size(), 25 + 13 * columns);
        EXPECT_EQ(lines[1].substr(25), mode == 1 ? "     iZeilen  iBahnParRad iMorphWirbel "
                                                 : "     iZeilen  iBahnParRad iKonturParal  iKreisspir. iMorphWirbel ");
        EXPECT_EQ(lines[12].substr(25, 13), std::string(kClearingPendulumYes) + " ");
        EXPECT_EQ(lines[1].find("nan"), std::string::npos);
    }
}

// Criterion 0 never prefers a later candidate; the no-pendulum flag still
// makes the offsets (candidate 2) the best, and leaves the lines empty.
TEST_F(ContourMillTest, NoPendulumMakesTheOffsetsTheBest) {
    const ClearRecords shape = MillShapes()[0].records;
    TClearingLayerSettings s = Settings(3);
    ASSERT_EQ(Run(shape, s), 0);
    const ClearRecords offsets = Get("OUT.TMP");
    s = Settings(1);
    ASSERT_EQ(Run(shape, s), 0);
    const ClearRecords lines = Get("OUT.TMP");
    s = Settings(8);
    s.criterion = 0;
    ASSERT_EQ(Run(shape, s), 0);
    EXPECT_EQ(Get("OUT.TMP").size(), lines.size());
    s.criterion = kClearingNoPendulum;
    ASSERT_EQ(Run(shape, s), 0);
    EXPECT_EQ(Get("OUT.TMP").size(), offsets.size());
    const std::vector<std::string> rows = ReportLines();
    ASSERT_GE(rows.size(), 17u);
    // The lines column: an empty path, pendulum "Yes".
    EXPECT_EQ(rows[2].substr(25, 13), "       0.000 ");
    EXPECT_EQ(rows[7].substr(25, 13), "           0 ");
    EXPECT_EQ(rows[12].substr(25, 13), std::string(kClearingPendulumYes) + " ");
}

TEST_F(ContourMillTest, CriteriaCompareStrictlySoATieKeepsTheEarlier) {
    TClearingResult a, b;
    a.plungedLength = b.plungedLength = 100;
    a.liftedLength = 10, b.liftedLength = 9;
    a.plungedTime = 5, b.plungedTime = 6;
    a.liftedTime = 1, b.liftedTime = 0.5f;
    a.totalTime = 6, b.totalTime = 6.5f;
    a.plunges = 3, b.plunges = 2;
    const bool wins[8] = {false, false, true, false, true, false, true, false};
    for (i16 c = 0; c <= 7; ++c) EXPECT_EQ(BetterResult(a, b, c), wins[c]) << c;
    EXPECT_FALSE(BetterResult(a, a, 1));
    EXPECT_TRUE(BetterResult(a, b, i16(kClearingNoPendulum | 2)));
}

// A 3-segment path measured by hand: 30 mm at the tool's 1 m/min (1.8 s),
// 40 mm at 0.5 m/min (4.8 s), a 30 mm lift at 5 m/min (0.36 s) and 40 mm at
// 0.5 (4.8 s).
TEST_F(ContourMillTest, ReportRowsAgainstAHandMeasuredPath) {
    Put("PATH.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 30, 0), MakeRecord(156, 0.5f, 2, 5),
                     MakeRecord(10, 30, 40), MakeRecord(11, 0, 40), MakeRecord(10, 0, 0)});
    TClearingResult r;
    MeasurePath("PATH.TMP", kClearingNameOffsets, MillTool(), 5.0f, r);
    EXPECT_NEAR(r.plungedTime, 11.4, 1e-4);
    EXPECT_NEAR(r.liftedTime, 0.36, 1e-5);
    r.minSpacing = 2.4f;
    r.maxSpacing = 4.8f;
    TClearingTable table;
    StartClearingTable(table);
    AppendResultColumn(r, table, false, MillTool());
    SetFixedClock(2026, 12, 15, 8, 30, 0);
    ASSERT_TRUE(SaveClearingReport(table));
    const std::string stamp = DateText() + TimeText();
    ClearFixedClock();
    const std::string golden = stamp + "\r\n" +
        "Verfahren                 iBahnParRad \r\n"
        "Weg Eingetaucht     [mm]      110.000 \r\n"
        "Weg Aausgetaucht    [mm]       30.000 \r\n"
        "Fr\xE4szeit Einget.     [s]           11 \r\n"
        "Zeit Ausgetaucht     [s]            0 \r\n"
        "Gesamt Arbeitszeit   [s]           12 \r\n"
        "Anz. Eintauchbewegungen             2 \r\n"
        "Anzahl Positionen                   6 \r\n"
        "Vorschub Ausget. [m/min]        5.000 \r\n"
        "Vorsch.Einget.min[m/min]        0.500 \r\n"
        "Vorsch.Einget.max[m/min]        1.000 \r\n"
        "Pendelfr\xE4sen       [J/N]           No \r\n"
        "Kleinst.Bahnabstand [mm]        2.400 \r\n"
        "Gr\xF6\xDFter Bahnabstand [mm]        4.800 \r\n"
        "Kleinst.Schnittwinkel[\xB0]           76 \r\n"
        "Gr\xF6\xDFter Schnittwinkel[\xB0]          158 \r\n";
    EXPECT_EQ(ReadAll(ReportFile()), golden);
}

// A spacing below half the diameter value leaves the formula's domain: the
// angle is 0, never "nan". A feed of 0 is timed with the tool's feed and
// noted below the table.
TEST_F(ContourMillTest, SmallSpacingAndZeroFeedStayFinite) {
    EXPECT_EQ(ClearingCuttingAngle(3.0, 1.0), 0.0f);
    EXPECT_EQ(ClearingCuttingAngle(3.0, 3.0), 90.0f);
    EXPECT_EQ(ClearingCuttingAngle(3.0, 0.0), 0.0f);
    Put("PATH.TMP", {MakeRecord(11, 0, 0), MakeRecord(156, 0.0f, 2, 5), MakeRecord(10, 60, 0)});
    TToolRecord tool = MillTool();
    TClearingResult r;
    MeasurePath("PATH.TMP", kClearingNameLines, tool, 5.0f, r);
    EXPECT_TRUE(r.feedReplaced);
    EXPECT_NEAR(r.plungedTime, 3.6, 1e-4);
    EXPECT_EQ(r.minFeed, 1.0f);
    r.minSpacing = 1.0f;
    r.maxSpacing = 1.2f;
    TClearingTable table;
    StartClearingTable(table);
    AppendResultColumn(r, table, true, tool);
    ASSERT_TRUE(SaveClearingReport(table));
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[15].substr(25), "           0 ");
    EXPECT_NE(lines[17].find("iZeilen"), std::string::npos);
    EXPECT_EQ(ReadAll(ReportFile()).find("nan"), std::string::npos);
    // A tool without a feed: nothing divides by zero.
    tool.VXY = 0;
    MeasurePath("PATH.TMP", kClearingNameLines, tool, 5.0f, r);
    EXPECT_TRUE(std::isfinite(r.totalTime));
}

// Record 80 as a drawing may store it: every value comes back in its
// dialog range, and an unset target becomes (L + 16) mod (LayerCount + 1).
TEST_F(ContourMillTest, StoredEntriesAreClampedWhenRead) {
    TLayerCamSettings entries[kLayerCamEntries];
    ReadClearingRecord(entries);
    TLayerCamSettings& e = entries[3];
    e.strategy = 9;
    e.criterion = 7 | 0x100;
    e.overlap = -20;
    e.rapidFeed = 0;
    e.conventionalFeed = std::nanf("");
    e.targetLayer = -1;
    entries[4] = e;
    entries[4].strategy = 0;
    entries[4].targetLayer = 99;
    WriteParamRecord(kClearingSettingsRecord, entries, i32(sizeof(entries)));
    const u8 count = LayerCount;
    LayerCount = 15;
    const TClearingLayerSettings s = ReadClearingEntry(3);
    const TClearingLayerSettings t = ReadClearingEntry(4);
    LayerCount = count;
    EXPECT_EQ(i32(s.strategy), 8);
    EXPECT_EQ(i32(t.strategy), 1);
    EXPECT_EQ(i32(s.criterion), 6 | 0x100);
    EXPECT_EQ(f32(s.overlap), 0.0f);
    EXPECT_EQ(f32(s.rapidFeed), 1.0f);
    EXPECT_EQ(f32(s.conventionalFeed), 0.0f);
    EXPECT_EQ(i32(s.targetLayer), 3);  // (3 + 16) mod 16: the dialog refuses it
    EXPECT_EQ(i32(t.targetLayer), 4);
}

// The path measure over mutated path files: finite measures, no crash.
// QUOR_FUZZ_CASES sets the number of cases (300 by default).
TEST_F(ContourMillTest, MeasurePathFuzz) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    ClearRecords seed;
    AddClearPolyline(seed, {{0, 0}, {30, 0}, {30, 20}, {0, 20}, {0, 0}});
    seed.push_back(MakeRecord(156, 0.5f, 2, 5));
    AddClearPolyline(seed, {{5, 5}, {25, 5}, {25, 15}});
    const std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
    std::mt19937 rng(8645);
    for (int k = 0; k < cases; ++k) {
        const std::string m = MutateOutsideBytes(bytes, rng);
        WriteAll(RunPath("FUZZ.TMP"), m);
        TClearingResult r;
        MeasurePath("FUZZ.TMP", kClearingNameLines, MillTool(), 5.0f, r);
        TClearingTable table;
        StartClearingTable(table);
        r.minSpacing = r.maxSpacing = 4.8f;
        AppendResultColumn(r, table, false, MillTool());
        EXPECT_FALSE(std::isnan(r.totalTime)) << k;
        EXPECT_GE(r.plungedTime, 0.0f) << k;
        EXPECT_GE(r.minFeed, 0.0f) << k;
        for (const std::string& row : table.rows) ASSERT_EQ(row.find("nan"), std::string::npos) << k;
    }
}

}  // namespace
}  // namespace quor::test
