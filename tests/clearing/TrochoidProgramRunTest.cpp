// Command 863 in a scripted run of the whole program: a 40 x 30 rectangle
// in layer 0, selected whole; 863 from the Machining menu, each form chosen
// by keys in the command's menu, its dialog filled by keys (tool 3, a
// layer of its own) and confirmed. Every layer then holds one path block
// with the tool header, whose records shapely reads: cutter discs stay
// inside the allowed area and cover the form's area. A cancelled dialog
// brings the menu back; finishing the spiral contour does too. PNGs of the
// menu and of the result stay in the run directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "clearing/TrochoidMillingCommand.h"
#include "clearing/TrochoidSettings.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ClearingFiles.h"

namespace quor {
namespace {

using TrochRunRecs = std::vector<TVectorRecord>;

// Layers of the forms: menu entry k writes into layer 20 + k.
constexpr int kTrochRunFirstLayer = 20;
std::vector<TrochRunRecs> gTrochRunLayers;
TCamCycleParams gTrochRunStored{};
TrochRunRecs gTrochRunLayer15;
// Record 32's store-with-tool switch at the start, and the script.
char gTrochRunStore = 'J';
std::string (*gTrochRunScript)(const std::string&, const std::string&) = nullptr;

TrochRunRecs TrochRunSquare() {
    TrochRunRecs r;
    const double pts[5][2] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}};
    for (int i = 0; i < 5; ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(pts[i][0]), f32(pts[i][1])));
    return r;
}

void TrochRunProbe() {
    gTrochRunLayers.clear();
    gTrochRunLayer15 = test::ReadRecordFile("Layer15.TMP");
    for (int k = 1; k <= 7; ++k) gTrochRunLayers.push_back(test::ReadRecordFile("Layer" + std::to_string(kTrochRunFirstLayer + k) + ".TMP"));
    ReadParamRecord(32, &gTrochRunStored, i32(sizeof gTrochRunStored));
}

// The tool of slot 3: radius 1, 2 mm deep.
TToolRecord TrochRunTool() {
    TToolRecord t{};
    InitToolRecord(t, 3);
    t.FrS = 1.0f;
    t.SnR = 2.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.FEt = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 3;
    return t;
}

// Entry k of the command's menu: the pointer out of the way, the outline
// moved down k times, Enter.
std::string TrochRunEntry(int k) {
    std::string s = "key Alt+M\nwait 300\n" + test::MenuListEntry(8, kTrochoidCommand) + "wait 300\n" + test::kRest;
    for (int i = 0; i < k; ++i) s += "key Down\nwait 30\n";
    return s + "key Enter\nwait 300\n";
}

// The form's dialog: tool 3, its layer, OK.
std::string TrochRunForm(int k) {
    return test::TypedField("3") + test::TypedField(std::to_string(kTrochRunFirstLayer + k)) + "key F1\nwait 2000\n";
}

std::string TrochRunScript(const std::string& menuPng, const std::string& resultPng) {
    std::string s = "wait 2500\nkey Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n";
    // The track's dialog cancelled: the menu comes back, the pocket is
    // chosen from it.
    s += TrochRunEntry(1) + "key Esc\nwait 300\n";
    for (int i = 0; i < 5; ++i) s += "key Down\nwait 30\n";
    s += "png " + menuPng + "\nkey Enter\nwait 300\n" + TrochRunForm(5);
    for (int k : {1, 2, 3, 4, 7}) s += TrochRunEntry(k) + TrochRunForm(k);
    // The spiral contour; the menu comes back, and its settings entry,
    // confirmed as they stand, ends the command.
    s += TrochRunEntry(6) + TrochRunForm(6) + test::kRest;
    for (int i = 0; i < 8; ++i) s += "key Down\nwait 30\n";
    s += "key Enter\nwait 300\nkey F1\nwait 500\n";
    return s + "png " + resultPng + "\n" + test::kProbe + "quit\n";
}

// The track alone, and the channel alone.
std::string TrochRunTrackScript(const std::string&, const std::string&) {
    return "wait 2500\nkey Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n" + TrochRunEntry(1) +
           TrochRunForm(1) + test::kProbe + "quit\n";
}
std::string TrochRunChannelScript(const std::string&, const std::string&) {
    return "wait 2500\nkey Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\n" + TrochRunEntry(2) +
           TrochRunForm(2) + test::kProbe + "quit\n";
}

// Two open centre lines.
TrochRunRecs TrochRunLines() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 60, 10), MakeRecord(10, 60, 30),
            MakeRecord(11, 10, 40), MakeRecord(10, 50, 55)};
}
TrochRunRecs (*gTrochRunDrawing)() = TrochRunSquare;

class TrochoidSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTrochRunLayers.clear();
        gTrochRunScript = TrochRunScript;
        gTrochRunStore = 'J';
        gTrochRunDrawing = TrochRunSquare;
        RegisterCommandHandler(3011, 3011, TrochRunProbe);
        menuPng_ = RunPath("trochoid-menu.png");
        resultPng_ = RunPath("trochoid-result.png");
        static std::string menu, result;
        menu = menuPng_;
        result = resultPng_;
        ShellServices.startWindow = [] {
            LayerCount = 30;
            CurrentLayer = 0;
            test::WriteRecordFile("Layer0.TMP", gTrochRunDrawing());
            test::WriteRecordFile("SHAPE.TMP", gTrochRunDrawing());
            PutTool(TrochRunTool(), 3);
            TCamCycleParams p{};
            ReadParamRecord(32, &p, i32(sizeof p));
            p.sideCode = 1;
            p.storeWithTool = gTrochRunStore;
            WriteParamRecord(32, &p, i32(sizeof p));
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript(gTrochRunScript(menu, result)));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::vector<double> Oracle(const std::string& args) {
        const std::vector<std::vector<double>> all = test::ClearingOracleReadings("trochoid_oracle.py", args);
        return all.empty() ? std::vector<double>() : all[0];
    }
    std::string menuPng_, resultPng_;
};

TEST_F(TrochoidSession, EveryFormFromTheMachiningMenu) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTrochRunLayers.size(), 7u) << ReadAll(RunPath("MENUREC.TXT"));
    // Oracle arguments per entry (w = 1, finishing offset 10 %, loop radius
    // 1.5, contour pass on): the break-out's band, the area outside for
    // contour milling and the spiral contour, the slot of 8 mm about the
    // contour for the channel.
    const char* checks[7] = {nullptr,
                             "slot %S %P 1.0 4.0",
                             "area %S %P 1.0 0 5.0 1.0",
                             "outside %S %P 1.0 0 5.0",
                             "area %S %P 1.0 0 0 1.0",
                             "outside %S %P 1.0 0 1.95",
                             "area %S %P 1.0 0 0 1.0"};
    // The layers are read by shapely together, one line each.
    std::string readings;
    std::vector<int> read;
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        const TrochRunRecs& recs = gTrochRunLayers[std::size_t(k - 1)];
        ASSERT_GT(recs.size(), 50u);
        EXPECT_TRUE(RecordsHaveToolHeader(recs.data(), i32(recs.size())));
        EXPECT_EQ(recs.back().kind, kKindBlockEnd);
        if (checks[k - 1] == nullptr) continue;
        const std::string layer = RunPath("L" + std::to_string(k) + ".TMP");
        test::WriteRecordFile("L" + std::to_string(k) + ".TMP", recs);
        std::string args = checks[k - 1];
        args.replace(args.find("%S"), 2, RunPath("SHAPE.TMP"));
        args.replace(args.find("%P"), 2, layer);
        readings += (readings.empty() ? "" : " ") + args;
        read.push_back(k);
    }
    const std::vector<std::vector<double>> all = test::ClearingOracleReadings("trochoid_oracle.py", readings);
    for (std::size_t j = 0; j < read.size(); ++j) {
        SCOPED_TRACE("entry " + std::to_string(read[j]));
        const std::vector<double> v = j < all.size() ? all[j] : std::vector<double>();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_LE(v[0], 0.02) << "the cutter leaves the allowed area";
        EXPECT_LE(v[1], 1e-3 * v[2]) << "uncovered " << v[1] << " of " << v[2];
    }
    // The track's dialog was cancelled before; entry 1's layer holds its
    // loops all the same (chosen later), and the pocket's settings are stored.
    EXPECT_EQ(gTrochRunStored.toolSlot, 3);
    EXPECT_TRUE(Exists(menuPng_));
    EXPECT_TRUE(Exists(resultPng_));
}

// Store with tool 'N': the loops go into the layer bare, without a path
// header or end record.
TEST_F(TrochoidSession, WithoutStoringTheToolTheLoopsGoInBare) {
    gTrochRunScript = TrochRunTrackScript;
    gTrochRunStore = 'N';
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTrochRunLayers.size(), 7u) << ReadAll(RunPath("MENUREC.TXT"));
    const TrochRunRecs& recs = gTrochRunLayers[0];
    ASSERT_GT(recs.size(), 1000u);
    EXPECT_FALSE(RecordsHaveToolHeader(recs.data(), i32(recs.size())));
    for (const TVectorRecord& r : recs) EXPECT_TRUE(r.kind == 11 || r.kind == 12) << int(r.kind);
}

// A channel over two centre lines: both slots are milled and walled in the
// chosen layer, inside one path block; layer 15 stays empty.
TEST_F(TrochoidSession, ChannelOverTwoLinesStaysInTheChosenLayer) {
    gTrochRunScript = TrochRunChannelScript;
    gTrochRunDrawing = TrochRunLines;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTrochRunLayers.size(), 7u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(gTrochRunLayer15.empty());
    const TrochRunRecs& recs = gTrochRunLayers[1];
    ASSERT_GT(recs.size(), 1000u);
    EXPECT_TRUE(RecordsHaveToolHeader(recs.data(), i32(recs.size())));
    EXPECT_EQ(recs.back().kind, kKindBlockEnd);
    test::WriteRecordFile("L2.TMP", recs);
    const std::vector<double> v =
        Oracle("slot " + RunPath("SHAPE.TMP") + " " + RunPath("L2.TMP") + " 1.0 4.0");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_LE(v[0], 0.02);
    EXPECT_LE(v[1], 1e-3 * v[2]) << "uncovered " << v[1] << " of " << v[2];
}

}  // namespace
}  // namespace quor
