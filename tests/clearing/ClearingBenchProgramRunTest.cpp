// Commands 665 and 664 in a scripted run of the whole program: a 40 x 30
// rectangle with a 10 x 10 square hole in layer 0; 665 from the Machining
// menu, entry 5 (L18, path-parallel by the radius rule, reordered) clears
// it into layer 18; with layer 18 current, 664 from the same menu (the
// settings confirmed as they stand: target layer 16) writes the block with
// feed records into layer 16; "Export paths" (3198) writes layer 16 as a
// DIN/ISO program (dialect 0). LinuxCNC's interpreter reads it; the cuts it
// rebuilds stay in the pocket, cover it shrunk by the tool radius, and run
// at 600, 1000 and 1500 mm/min only. The user's working relief is byte for
// byte what it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClearingFiles.h"
#include "clearing/ClearingBench.h"
#include "clearing/ClearingBenchCommands.h"
#include "clearing/ToolLoad.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "../nc/DinIsoJob.h"
#include "../toolpath/PathRecordFiles.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using BenchRunRecs = std::vector<TVectorRecord>;

const std::string kBenchRunRelief = std::string("user relief\0\x02\x03 kept", 19);
std::vector<BenchRunRecs> gBenchRunLayers;
std::vector<std::string> gBenchRunReliefs;
std::vector<TToolLoadSettings> gBenchRunSettings;

std::string BenchRunRead(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void BenchRunWrite(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

BenchRunRecs BenchRunPocket() {
    BenchRunRecs r;
    test::AddClearPolyline(r, {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}});
    test::AddClearPolyline(r, {{25, 20}, {35, 20}, {35, 30}, {25, 30}, {25, 20}});
    return r;
}

// The probe: after 665 it makes layer 18 current (as the layer buttons
// do); after 664 it keeps layer 16 and the relief.
void BenchRunProbe() {
    gBenchRunLayers.push_back(test::ReadRecordFile(gBenchRunLayers.empty() ? "Layer18.TMP" : "Layer16.TMP"));
    gBenchRunReliefs.push_back(BenchRunRead(CurrentReliefFile));
    gBenchRunSettings.push_back(ReadToolLoadSettings());
    CurrentLayer = 18;
}

// The 6 mm cylindrical cutter, 2 mm deep, 1 m/min, station 18.
TToolRecord BenchRunTool() {
    TToolRecord t{};
    InitToolRecord(t, 18);
    t.FrS = 3.0f;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.FEt = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 18;
    return t;
}

// The whole road: 665 entry 5, 664 confirmed, the export.
std::string BenchRunWholeScript() {
    TMenuList list;
    BuildClearingStrategyList(list);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    return "wait 2500\nkey Alt+M\nwait 300\n" + test::MenuListEntry(8, 665) + "wait 800\n" +
           test::TapCentre(lay.entries[4]) + "wait 3000\n" + test::kProbe + "key Alt+M\nwait 300\n" +
           test::MenuListEntry(8, 664) + "wait 500\nkey F1\nwait 3000\n" + test::kProbe +
           test::ExportPathsScript("PROG", "16") + "quit\n";
}

// 664 on layer 0 with a lower angle above the upper one: the error, the
// dialog again, then Esc.
std::string BenchRunRefusedScript() {
    return "wait 2500\nkey Alt+M\nwait 300\n" + test::MenuListEntry(8, 664) +
           "wait 500\nkey Tab\nwait 50\ntext 100\nwait 50\nkey F1\nwait 300\nanswer ok\nwait 500\nkey Esc\nwait 500\n" +
           test::kProbe + "quit\n";
}

std::string (*gBenchRunScript)() = BenchRunWholeScript;

class ClearingBenchSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gBenchRunLayers.clear();
        gBenchRunReliefs.clear();
        gBenchRunSettings.clear();
        RegisterCommandHandler(3011, 3011, BenchRunProbe);
        ShellServices.startWindow = [] {
            LayerCount = 30;
            CurrentLayer = 0;
            test::WriteRecordFile("Layer0.TMP", BenchRunPocket());
            test::WriteRecordFile("POCKET.TMP", BenchRunPocket());
            BenchRunWrite(CurrentReliefFile, kBenchRunRelief);
            PutTool(BenchRunTool(), 18);
            PutTool(BenchRunTool(), 16);
            CountAllLayerRecords();
            std::array<u8, 51> layers{};
            layers[16] = 1;
            WriteParamRecord(19, layers.data(), 51);
            TDinIsoSettings s{};
            ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            s.CurrentDialect = 0;
            s.NumberingMode = 1;
            WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            test::SetArcTolerance(0.0f);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript(gBenchRunScript()));
        };
    }
    void TearDown() override {
        gBenchRunScript = BenchRunWholeScript;
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
};

TEST_F(ClearingBenchSession, BenchEntryFiveThenToolLoadThenExport) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gBenchRunLayers.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    // 665 entry 5 filled layer 18 with bare paths.
    ASSERT_GT(gBenchRunLayers[0].size(), 50u);
    // 664: layer 16 holds the block with feed records of 0.6, 1.0 or 1.5.
    const BenchRunRecs& adjusted = gBenchRunLayers[1];
    int feedRecords = 0;
    for (const TVectorRecord& r : adjusted)
        if (r.kind == kToolLoadFeedKind) {
            ++feedRecords;
            const f32 f = r.x;
            EXPECT_TRUE(f == 0.6f || f == 1.0f || f == 1.5f) << f;
        }
    EXPECT_GT(feedRecords, 2);
    // The working relief came back byte for byte after 664.
    ASSERT_EQ(gBenchRunReliefs.size(), 2u);
    EXPECT_EQ(gBenchRunReliefs[1], kBenchRunRelief);

    // The exported program, read by LinuxCNC.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T18 P18 D6.0 Z0 ;cutter\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    std::set<long> feeds;
    std::ostringstream cuts;
    for (const test::TCanonMove& m : moves) {
        if (m.kind == 'T' || (m.from.z >= 0 && m.to.z >= 0)) continue;
        const bool plunge = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) < 1e-6;
        if (plunge) continue;
        feeds.insert(std::lround(m.feed));
        cuts << m.from.x << " " << m.from.y << " " << m.to.x << " " << m.to.y << "\n";
    }
    EXPECT_EQ(feeds, (std::set<long>{600, 1000, 1500}));
    BenchRunWrite(RunPath("CUTS.TXT"), cuts.str());
    // shapely: the cut segments inside the pocket (0.01), and discs of the
    // tool radius along them covering the pocket shrunk by it.
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/clearing/clearing_bench_oracle.py segments " + RunPath("POCKET.TMP") + " " +
                            RunPath("CUTS.TXT") + " 0.01 3.0 3.0";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
    EXPECT_EQ(pclose(pipe), 0);
    std::istringstream in(line);
    double outside = -1, farthest = 0, uncovered = -1, area = 0, gap = 0;
    in >> outside >> farthest >> uncovered >> area >> gap;
    EXPECT_EQ(outside, 0) << farthest;
    EXPECT_LE(uncovered, 0.001 * area) << uncovered << " of " << area;
}

// The settings dialog refuses a lower angle that is not below the upper one
// (texts 4211 and 4212) and comes again; Esc then leaves record 83, the
// target layer and the relief as they were.
TEST_F(ClearingBenchSession, ToolLoadDialogRefusesCrossedAngles) {
    gBenchRunScript = BenchRunRefusedScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gBenchRunLayers.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(gBenchRunLayers[0].empty());
    EXPECT_EQ(gBenchRunReliefs[0], kBenchRunRelief);
    ASSERT_EQ(gBenchRunSettings.size(), 1u);
    const TToolLoadSettings s = gBenchRunSettings[0];
    const f32 lower = s.lowerAngle, upper = s.upperAngle;
    EXPECT_FLOAT_EQ(lower, 45.0f);
    EXPECT_FLOAT_EQ(upper, 95.0f);
    EXPECT_TRUE(!Exists(RunPath("Layer16.TMP")) || ReadAll(RunPath("Layer16.TMP")).empty());
}

}  // namespace
}  // namespace quor
