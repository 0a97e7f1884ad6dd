// Commands 865 and 864 in scripted runs of the whole program: a 60 x 40
// rectangle with a round island of radius 8 in layer 1, whose tool is a
// 6 mm cutter 2 mm deep. 865 (Machining menu) sets criterion 5 in the
// criteria menu; 864 with the automat clears into layer 17; 865 entry 7
// shows the report (five columns); "Export paths" (3198, dialect 0) writes
// layer 17, which LinuxCNC's interpreter reads: the cuts at Z -2 stay in
// the rectangle minus the island grown by the tool radius and their swept
// area covers it. A second run: the criteria menu toggles "no pendulum"
// twice, the tool-load dialog refuses crossed angles and comes again, and
// Esc there leaves record 80 byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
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
#include "clearing/ClearingLayerSettings.h"
#include "clearing/ClearingReport.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "../nc/DinIsoJob.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using MillRunRecs = std::vector<TVectorRecord>;

std::vector<MillRunRecs> gMillRunLayers;
std::vector<std::string> gMillRunRecord80;

std::string MillRunRecord80() {
    std::string bytes(std::size_t(kLayerCamEntries) * sizeof(TLayerCamSettings), '\0');
    ReadParamRecord(kClearingSettingsRecord, bytes.data(), i32(bytes.size()));
    return bytes;
}

MillRunRecs MillRunPocket(double island) {
    MillRunRecs r;
    test::AddClearPolyline(r, {{10, 10}, {70, 10}, {70, 50}, {10, 50}, {10, 10}});
    std::vector<std::pair<double, double>> c;
    for (int i = 0; i <= 144; ++i) c.push_back({40 + island * std::cos(kTwoPi * i / 144), 30 + island * std::sin(kTwoPi * i / 144)});
    test::AddClearPolyline(r, c);
    return r;
}

// The tool-centre area: the rectangle shrunk by 3, the island grown by 3.
MillRunRecs MillRunCentreArea() {
    MillRunRecs r;
    test::AddClearPolyline(r, {{13, 13}, {67, 13}, {67, 47}, {13, 47}, {13, 13}});
    MillRunRecs island = MillRunPocket(11.0);
    r.insert(r.end(), island.begin() + 5, island.end());
    return r;
}

void MillRunProbe() {
    gMillRunLayers.push_back(test::ReadRecordFile("Layer17.TMP"));
    gMillRunRecord80.push_back(MillRunRecord80());
}

TToolRecord MillRunTool() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 3.0f;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.FEt = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 1;
    return t;
}

// Keys of a list menu: the pointer off the menu, Down k times, Enter.
std::string MillRunMenuEntry(int k) {
    std::string s = "move 5 5\nwait 100\n";
    for (int i = 0; i < k; ++i) s += "key Down\nwait 30\n";
    return s + "key Enter\nwait 300\n";
}

std::string MillRunOpen(TCommandCode code) {
    return "key Alt+M\nwait 300\n" + test::MenuListEntry(8, code) + "wait 500\n";
}

std::string gMillRunPng;

std::string MillRunWholeScript() {
    // 865: criteria (entry 3), criterion 5, closed twice.
    return "wait 2500\n" + MillRunOpen(865) + MillRunMenuEntry(3) + MillRunMenuEntry(5) + "key Esc\nwait 300\n" +
           "key Esc\nwait 300\n" + test::kProbe +
           // 864: target layer 17, OK.
           MillRunOpen(864) + "key Tab\nwait 50\ntext 17\nwait 50\nkey F1\nwait 6000\n" + test::kProbe +
           "png " + gMillRunPng + "\n" +
           // 865 entry 7: the report in the viewer, closed; the menu closed.
           MillRunOpen(865) + MillRunMenuEntry(6) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 300\n" +
           test::ExportPathsScript("PROG", "17") + "quit\n";
}

std::string MillRunSettingsScript() {
    // Criteria: "no pendulum" (entry 7), both menus closed; again; then the
    // tool-load dialog (entry 5) with the second angle above the first: the
    // error, the dialog again, Esc.
    const std::string toggle =
        MillRunOpen(865) + MillRunMenuEntry(3) + MillRunMenuEntry(7) + "key Esc\nwait 300\nkey Esc\nwait 300\n";
    return "wait 2500\n" + toggle + test::kProbe + toggle + test::kProbe + MillRunOpen(865) + MillRunMenuEntry(5) +
           "key Tab\nwait 50\ntext 60\nwait 50\nkey Tab\nwait 50\ntext 80\nwait 50\nkey F1\nwait 300\nanswer ok\n"
           "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 300\n" + test::kProbe + "quit\n";
}

// 864 with the contour spiral (strategy 5) on the island pocket: a region
// with a hole, the spiral refuses it (texts 28646/28647, error 311).
std::string MillRunRefusedScript() {
    return "wait 2500\n" + MillRunOpen(864) + "key Tab\nwait 50\ntext 17\nwait 50\nkey F1\nwait 3000\nanswer ok\n" +
           "wait 1000\n" + test::kProbe + "quit\n";
}

// 864 with the lines and depth passes: the target typed as the current
// layer is refused (text 1921) and the dialog comes again; then 17.
std::string MillRunDepthScript() {
    return "wait 2500\n" + MillRunOpen(864) + "key Tab\nwait 50\ntext 1\nwait 50\nkey F1\nwait 300\nanswer ok\n" +
           "wait 500\nkey Tab\nwait 50\ntext 17\nwait 50\nkey F1\nwait 4000\n" + test::kProbe + "quit\n";
}

std::string (*gMillRunScript)() = MillRunWholeScript;
bool gMillRunDepthPasses = false;
i16 gMillRunStrategy = 8;

class ContourMillSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gMillRunLayers.clear();
        gMillRunRecord80.clear();
        gMillRunPng = RunPath("review-clear-area.png");
        RegisterCommandHandler(3011, 3011, MillRunProbe);
        ShellServices.startWindow = [] {
            LayerCount = 30;
            CurrentLayer = 1;
            test::WriteRecordFile("Layer1.TMP", MillRunPocket(8.0));
            test::WriteRecordFile("CENTRE.TMP", MillRunCentreArea());
            PutTool(MillRunTool(), 1);
            CountAllLayerRecords();
            // Layer 1 clears by the automat.
            TLayerCamSettings entries[kLayerCamEntries];
            ReadClearingRecord(entries);
            entries[1].strategy = gMillRunStrategy;
            if (gMillRunDepthPasses) {
                entries[1].depthPasses = 'J';
                entries[1].passDepth = 1.0f;
            }
            WriteParamRecord(kClearingSettingsRecord, entries, i32(sizeof(entries)));
            gMillRunRecord80.push_back(MillRunRecord80());
            std::array<u8, 51> layers{};
            layers[17] = 1;
            WriteParamRecord(19, layers.data(), 51);
            TDinIsoSettings s{};
            ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            s.CurrentDialect = 0;
            s.NumberingMode = 1;
            WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            test::SetArcTolerance(0.0f);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript(gMillRunScript()));
        };
    }
    void TearDown() override {
        gMillRunScript = MillRunWholeScript;
        gMillRunStrategy = 8;
        gMillRunDepthPasses = false;
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
    static TLayerCamSettings Entry(const std::string& record, int layer) {
        TLayerCamSettings e{};
        std::memcpy(&e, record.data() + std::size_t(layer) * sizeof(TLayerCamSettings), sizeof e);
        return e;
    }
};

TEST_F(ContourMillSession, AutomatClearsTheIslandPocketIntoLayer17AndExports) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMillRunLayers.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    // 865 stored criterion 5 for layer 1.
    const i32 criterion = Entry(gMillRunRecord80[1], 1).criterion;
    EXPECT_EQ(criterion, 5);
    // 864: one path block in layer 17 (header kinds, end record), target
    // stored.
    const MillRunRecs& block = gMillRunLayers[1];
    ASSERT_GT(block.size(), 50u);
    EXPECT_EQ(block.front().kind, kKindExtentMin);
    EXPECT_EQ(block.back().kind, kKindBlockEnd);
    const i32 target = Entry(gMillRunRecord80[2], 1).targetLayer;
    EXPECT_EQ(target, 17);
    // The report: five columns.
    const std::string report = ReadAll(RunPath("UmekR\xC3\xA4umErg.txt"));
    std::istringstream lines(report);
    std::string date, names;
    std::getline(lines, date);
    std::getline(lines, names);
    EXPECT_EQ(names, "Verfahren                     iZeilen  iBahnParRad iKonturParal  iKreisspir. iMorphWirbel \r");
    EXPECT_TRUE(Exists(gMillRunPng));

    // The exported program, read by LinuxCNC.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D6.0 Z0 ;cutter\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    std::ostringstream cuts;
    int cutMoves = 0;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind == 'T' || std::fabs(m.from.z + 2) > 1e-3 || std::fabs(m.to.z + 2) > 1e-3) continue;
        ++cutMoves;
        cuts << m.from.x << " " << m.from.y << " " << m.to.x << " " << m.to.y << "\n";
    }
    EXPECT_GT(cutMoves, 50);
    std::ofstream(RunPath("CUTS.TXT")) << cuts.str();
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/clearing/clearing_bench_oracle.py segments " + RunPath("CENTRE.TMP") + " " +
                            RunPath("CUTS.TXT") + " 0.01 3.0 0";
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

TEST_F(ContourMillSession, CriteriaToggleAndToolLoadDialogKeepRecord80) {
    gMillRunScript = MillRunSettingsScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMillRunRecord80.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    // Entry 7 once: the no-pendulum bit beside criterion 1; twice: off again.
    const i32 once = Entry(gMillRunRecord80[1], 1).criterion;
    const i32 twice = Entry(gMillRunRecord80[2], 1).criterion;
    EXPECT_EQ(once, 0x101);
    EXPECT_EQ(twice, 1);
    // The refused and then cancelled tool-load dialog wrote nothing.
    EXPECT_EQ(gMillRunRecord80[3], gMillRunRecord80[2]);
    const i32 upper = i32(Entry(gMillRunRecord80[3], 1).loadUpperAngle);
    EXPECT_EQ(upper, 95);
}

// A clearing that fails writes no block: the error is logged once and the
// target layer stays empty.
TEST_F(ContourMillSession, FailedClearingWritesNoBlock) {
    gMillRunScript = MillRunRefusedScript;
    gMillRunStrategy = 5;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMillRunLayers.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(gMillRunLayers[0].empty());
    int reported = 0;
    for (const std::string& l : LogLines()) reported += l.find("Fehler 311") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reported, 1) << ReadAll(RunPath("MENUREC.TXT"));
}

// The same target as the current layer is refused and asked again; the
// block with depth passes of 1 mm (two levels of the 2 mm tool depth) goes
// to layer 17.
TEST_F(ContourMillSession, SameLayerRefusedThenDepthPassesIntoLayer17) {
    gMillRunScript = MillRunDepthScript;
    gMillRunStrategy = 1;
    gMillRunDepthPasses = true;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMillRunLayers.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    const MillRunRecs& block = gMillRunLayers[0];
    ASSERT_GT(block.size(), 50u);
    bool passed = false;
    for (const TVectorRecord& r : block) passed = passed || (r.kind == kKindToolFeedKind && r.y > 0);
    EXPECT_TRUE(passed) << "no depth-passed block";
    std::set<long> depths;
    for (const TVectorRecord& r : block)
        if (r.kind == 12) depths.insert(std::lround(f64(r.value) * 1000));
    EXPECT_TRUE(depths.count(1000) && depths.count(2000)) << depths.size();
}

}  // namespace
}  // namespace quor
