// The hidden utility menus in a scripted run of the whole program, the
// gateway's folders in a temporary tree and the clock fixed on 2025-12-16:
// command 7946 (Workspaces menu, "Sensor data") shows no values before any
// sensor file is loaded (the user's drawing is none), reads yesterday's
// daily export and charts every sensor with the time axis; the COP curve and the
// mean it shows against Python; the group views and the day-line toggle by pixels;
// the scale changed in the settings dialog; undo brings the drawing back;
// command 7944 comes back after Esc and ends on the right button.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "drawing/LayerCount.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/PromptStrip.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilityMenus.h"
#include "utilities/UtilitySettings.h"
#include "SensorTestFiles.h"

namespace quor {
namespace {

// What a probe (command 3011) saw.
struct TSensorRunProbe {
    std::array<u8, kMaxLayers> visible{};
    std::array<size_t, kMaxLayers> records{};
    f32 scale = 0;
    TExtent2D limits{};
    i16 textLines = 0;
    int axisPixels = 0, copPixels = 0, layer1Pixels = 0, layer14Pixels = 0;
    std::string layer35Name;  // in the tool table
    size_t copPoints = 0;     // Python's count of the COP curve's points
    bool meanShown = false;   // the top strip holds Python's mean as the program words it
};
std::vector<TSensorRunProbe> gSensorProbes;
std::string gSensorRunDir;

int ViewPixels(int layer) {
    const Image& img = test::RunningBackend->Screen();
    return test::CountColour(img, test::Rgb(ColorCodeToRgb(LayerColor(i16(layer)))), ViewLeft + 1, ViewTop + 1,
                             ViewRight - 1, ViewBottom - 1);
}

void SensorRunProbe() {
    TSensorRunProbe p;
    for (int n = 0; n < kMaxLayers; ++n) {
        p.visible[size_t(n)] = LayerVisible[n];
        p.records[size_t(n)] = test::LayerRecords(gSensorRunDir + "Layer" + std::to_string(n) + ".TMP").size();
    }
    p.scale = SensorScale;
    p.limits = LayoutLimits;
    const std::string store = test::FileBytes(gSensorRunDir + kTextStoreName);
    if (store.size() >= 37) std::memcpy(&p.textLines, store.data() + 35, 2);
    p.axisPixels = ViewPixels(37);
    p.copPixels = ViewPixels(33);
    p.layer1Pixels = ViewPixels(1);
    p.layer14Pixels = ViewPixels(14);
    TToolRecord tool{};
    GetTool(tool, 35);
    p.layer35Name = tool.Nam.Str();
    const int k = int(gSensorProbes.size());
    SavePng(gSensorRunDir + "sensors" + std::to_string(k) + ".png", test::RunningBackend->Screen());
    // The COP curve's inputs, for the Python side after the run.
    if (p.records[33] > 0 && !std::filesystem::exists(gSensorRunDir + "copcheck/Layer33.TMP")) {
        std::filesystem::create_directories(gSensorRunDir + "copcheck");
        for (int n : {5, 9, 33})
            std::filesystem::copy_file(gSensorRunDir + "Layer" + std::to_string(n) + ".TMP",
                                       gSensorRunDir + "copcheck/Layer" + std::to_string(n) + ".TMP");
        // The mean as Python computes it from layers 5 and 9, written into
        // the strip's line: the same pixels as the strip showed right after
        // the command (cop.png).
        std::istringstream cop(test::RunSensorOracle("copmean '" + gSensorRunDir + "copcheck'",
                                                     gSensorRunDir + "copmean.txt"));
        double mean = 0;
        cop >> p.copPoints >> mean;
        char number[32];
        std::snprintf(number, sizeof number, "%6.3f", mean);
        // The line's left part: the tool bar's buttons reach into the strip
        // further right.
        auto strip = [](const Image& screen) {
            std::vector<u32> px;
            for (i32 y = 19; y < 40 && y < screen.h; ++y)
                for (i32 x = 0; x < 480 && x < screen.w; ++x)
                    px.push_back(screen.px[size_t(y * screen.w + x)] & 0xFFFFFF);
            return px;
        };
        Image afterCommand;
        LoadPng(gSensorRunDir + "cop.png", afterCommand);
        ShowInfoLine(0, MessageText(i16(11408), -39) + " " + number, 261, 12);
        p.meanShown = !afterCommand.px.empty() && strip(test::RunningBackend->Screen()) == strip(afterCommand);
    }
    gSensorProbes.push_back(p);
}

std::string Centre(const TButtonRec& r) { return test::ScriptClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

std::string SensorEntry(int k) {
    TMenuList m;
    BuildSensorDataMenu(m);
    return test::BarMenuEntry('K', 37, kSensorDataCommand) + "wait 200\n" +
           Centre(LayoutMenuList(m, 21, 2, 0).entries[size_t(k - 1)]) + "wait 2000\n" + test::kRest;
}

std::string SpecialEntry(int k) {
    TMenuList m;
    BuildSpecialToolsMenu(m);
    return Centre(LayoutMenuList(m, 21, 2, 0).entries[size_t(k - 1)]) + "wait 300\n";
}

const std::string kUserLayer = [] {
    std::string s;
    const TVectorRecord line[] = {MakeRecord(11, 11150, 0), MakeRecord(10, 11250, 0), MakeRecord(10, 11250, 50)};
    s.append(reinterpret_cast<const char*>(line), sizeof line);
    return s;
}();

class UtilityMenusRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        SetFixedClock(2025, 12, 16, 10, 0, 0);
        gSensorProbes.clear();
        gSensorRunDir = RunDir();
        test::WriteSensorFolders(RunDir());
        test::RunSensorOracle("files '" + RunPath("nubo") + "' all", RunPath("files.out"));
        // Yesterday's export: one more day of the first sensor, an unknown
        // sensor's block.
        std::string exportText = "Name: T01_St2_DurchgZi Ger\xE4t 1\r\n";
        for (int h = 0; h < 24; ++h)
            exportText += std::to_string(1765753200 + 3600 * h) + ";15.12.2025;00:00:00;a;b;c;d;e;19,5\r\n";
        exportText += "Name: Nobody 1\r\n1765753200;15.12.2025;00:00:00;a;b;c;d;e;1\r\n";
        WriteAll(RunPath("export/SensAkt251215.txt"), exportText);
        RegisterCommandHandler(3011, 3011, SensorRunProbe);
        ShellServices.startWindow = [] {
            ExtendLayerCount(kMaxLayers);
            TUtilitySettings s = ReadUtilitySettings();
            s.LastDailyExport = UtilityFolder(kDailyExportFolderSetting) + "SensAkt251214.txt";
            s.MmPerDay = 0;  // a damaged record: the settings take 2 mm a day
            WriteUtilitySettings(s);
            // The user's drawing: a line in layer 3 and one text line.
            WriteAll(gSensorRunDir + "Layer3.TMP", kUserLayer);
            TTextLine line;
            InitTextLine(line);
            line.text = "Hello";
            WriteTextLine(1, line);
            CountAllLayerRecords();
            LayoutLimits = MakeBox(11140, -20, 11290, 110);
            ShellServices.redrawWithView(LayoutLimits, 2);
            const std::string settings = test::TypedField("4") + "key Enter\nwait 2000\n" + test::kRest;
            std::string script = "wait 2500\n" + test::kProbe;                          // 0 the user's drawing
            // Show all values before any sensor file is loaded: the user's
            // line in layer 3 is no sensor data, the box says so.
            script += SensorEntry(8) + "answer ok\nwait 300\n";
            script += SensorEntry(1) + test::kProbe;                                   // 1 export read, charts
            script += SensorEntry(3) + "png cop.png\n" + test::kProbe;                 // 2 COP
            for (int k : {9, 10, 11, 12, 8, 13}) script += SensorEntry(k) + test::kProbe;  // 3-8 views
            script += SensorEntry(13) + test::kProbe;                                  // 9 toggled back
            // Entry 4 says that the meter log's folder is not set.
            script += SensorEntry(4) + "answer ok\nwait 300\n" + SensorEntry(2) + test::kProbe;  // 10 loaded again
            script += SensorEntry(7) + settings + test::kProbe;                        // 11 4 mm a day
            script += test::kUndo + "wait 1000\n" + test::kUndo + "wait 1000\n" + test::kUndo + "wait 1000\n" +
                      test::kUndo + "wait 1000\n" + test::kUndo + "wait 1000\n" + test::kProbe;  // 12 the drawing back
            script += test::BarMenuEntry('K', 37, kSpecialToolsCommand) + "wait 200\nkey Esc\nwait 300\n" +
                      SpecialEntry(2) + "key Esc\nwait 300\nclick right 600 500\nwait 300\n" + test::kRest +
                      test::kProbe;  // 13
            ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ClearFixedClock();
        ProgramRun::TearDown();
    }
};

TEST_F(UtilityMenusRun, SensorChartsViewsScaleUndoAndTheSpecialMenu) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSensorProbes.size(), 14u) << ReadAll(RunPath("MENUREC.TXT"));
    const auto& p = gSensorProbes;

    // Entry 1: yesterday's export appended, every sensor charted, the axis.
    EXPECT_NE(ReadAll(RunPath("nubo/Temp1_St2DurchgZi.txt")).find("1765753200;15.12.2025"), std::string::npos);
    EXPECT_EQ(p[1].records[1], p[0].records[1] + 540 + 24 + 3);  // the damaged lines: 3 read as 0
    for (int n : {1, 2, 9, 11, 19, 27, 31, 35, 36, 43}) EXPECT_GT(p[1].records[size_t(n)], 0u) << n;
    EXPECT_EQ(p[1].records[37], 2u * 2501 + 26) << "day lines from 2018-09-01, capped at 2500 days";
    EXPECT_EQ(p[1].textLines, 13);
    EXPECT_LT(p[0].layer1Pixels * 10, p[1].layer1Pixels);
    EXPECT_GT(p[1].layer1Pixels, 50);
    EXPECT_GT(p[1].axisPixels, 50);
    EXPECT_EQ(p[1].layer35Name, "Wirkleistung Keller [kW]");

    // Entry 3: the COP curve, its mean as Python reads it from layers 5 and 9.
    EXPECT_GT(p[2].records[33], 100u);
    EXPECT_GT(p[2].copPixels, p[1].copPixels + 50);
    EXPECT_EQ(p[2].records[33], p[2].copPoints);
    EXPECT_TRUE(p[2].meanShown) << "the mean in the top strip is Python's, to 3 decimals";

    // Views 9-12, 8 and the toggle.
    auto shown = [&](const TSensorRunProbe& q, std::initializer_list<int> on) {
        for (int n = 1; n <= 49; ++n) {
            const bool want = n == 37 || std::find(on.begin(), on.end(), n) != on.end();
            if (q.visible[size_t(n)] != (want ? 1 : 0)) return n;
        }
        return 0;
    };
    EXPECT_EQ(shown(p[3], {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 33, 35,
                           36, 38, 39, 40}), 0);
    EXPECT_EQ(shown(p[4], {11, 12, 13, 14, 15, 41, 42, 43}), 0);
    EXPECT_EQ(shown(p[5], {14, 15, 19, 22, 35, 36, 38, 39, 40, 41, 42, 43}), 0);
    EXPECT_EQ(shown(p[6], {5, 7, 9, 17, 18, 20, 33}), 0);
    // Layers n and n + 27 share a colour: 1 and 28 are temperatures, 14
    // and 41 humidities.
    EXPECT_LT(p[4].layer1Pixels * 10, p[1].layer1Pixels) << "temperatures hidden";
    EXPECT_GT(p[4].layer14Pixels, 50);
    EXPECT_LT(p[3].layer14Pixels * 10, p[4].layer14Pixels) << "humidity hidden";
    for (int n = 1; n <= 49; ++n) EXPECT_EQ(p[7].visible[size_t(n)], 1) << n;
    EXPECT_EQ(p[8].visible[37], 0);
    EXPECT_LT(p[8].axisPixels * 10, p[7].axisPixels);
    EXPECT_EQ(p[9].visible[37], 1);
    EXPECT_EQ(p[9].axisPixels, p[7].axisPixels);
    EXPECT_EQ(p[10].records[18], 0u) << "entry 4 without the meter log's folder draws nothing";

    // Entry 7: 4 mm a day, limits scaled by 4 / 2 (the stored 0 counts as
    // 2), every layer loaded again.
    EXPECT_FLOAT_EQ(p[11].scale, 21600.0f);
    EXPECT_FLOAT_EQ(+p[11].limits.max.x, +p[10].limits.max.x * 2);
    EXPECT_EQ(p[11].records[37], p[10].records[37]);

    // Undo, five times (entries 1, 3, 4, 2 and 7): the user's drawing.
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), kUserLayer);
    EXPECT_EQ(p[12].textLines, 1);
    EXPECT_FLOAT_EQ(+p[12].limits.max.x, 11290.0f);
    EXPECT_EQ(p[12].records[1], p[0].records[1]);

    // 7944: Esc showed the menu again, entry 2's file dialog was cancelled, the
    // right button ended it.
    EXPECT_TRUE(LogHas("#7944", "Special tools"));
    EXPECT_TRUE(Exists(RunPath("sensors1.png")));
}

}  // namespace
}  // namespace quor
