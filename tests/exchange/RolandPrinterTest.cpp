// The Roland printer export: the menu as it is built, the printer route it
// stores (and the dialect list sets back), the queued job equal to the
// Roland 3D dialect's file; and in a scripted run of the whole program the
// export menu's Roland entry, its menu's output entry and the job in the
// printer's queue.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "PlotterOutputSupport.h"
#include "PrintSupport.h"
#include "exchange/RolandPrinterCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/PlotterSettingsDialog.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

class RolandPrinterTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
    }
};

TEST_F(RolandPrinterTest, MenuRouteAndQueue) {
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    TMenuList m;
    BuildRolandMenu(m, s);
    EXPECT_EQ(std::string(m.Title.Str()), "Roland EGX-350");
    const char* keywords[] = {"Printer16", "Parameter", "_ROLANDDG", "HILFE_W"};
    const i16 texts[] = {3883, 1456, 193, 1154};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(std::string(m.Keywords[k].Str()), keywords[k]);
        EXPECT_EQ(std::string(m.Captions[k].Str()), MessageText(texts[k], 49));
        EXPECT_FALSE(std::string(m.Captions[k].Str()).empty()) << k;
    }
    // The output entry's route: ',' and 'D'; the dialect list sets 'J'.
    test::EditPlotterSettings([](TPlotterSettings& p) {
        p.Separator = ' ';
        p.Route = 'J';
    });
    SetPrinterRoute();
    ReadPlotterSettings(s);
    EXPECT_EQ(s.Separator, ',');
    EXPECT_EQ(s.Route, 'D');
    NormalisePlotterFlag();
    ReadPlotterSettings(s);
    EXPECT_EQ(s.Route, 'J');
    // The queued job is the Roland 3D file byte for byte.
    const test::PrintQueueFolder queue(RunDir(), {"Roland EGX-350"});
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    SetPrinterRoute();
    ASSERT_TRUE(WritePlotterJobToFile("VekAR1.TMP", RunPath("ROLAND.PLT"), kRolandDialect));
    ASSERT_TRUE(WritePlotterJob("VekAR1.TMP", "", kRolandDialect));
    ASSERT_EQ(queue.JobCount(), 1);
    EXPECT_EQ(ReadAll(queue.Job(1, "raw")), ReadAll(RunPath("ROLAND.PLT")));
}

void StartRolandRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.Separator = ' ';
    s.Route = 'J';
    WritePlotterSettings(s);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    const std::string entry = test::ExportMenuEntry(kRolandExportCommand, ax, ay);
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + entry + "wait 800\n";
    // The Roland menu opens where the export menu's entry was tapped.
    const std::size_t last = entry.rfind("down left ") + 10;
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(std::atoi(entry.c_str() + last));
    MouseY = i16(std::atoi(entry.c_str() + entry.find(' ', last) + 1));
    TMenuList m;
    BuildRolandMenu(m, s);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    MouseX = savedX;
    MouseY = savedY;
    script += test::TapCentre(lay.entries[2]) + "wait 1500\nkey Esc\nwait 500\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class RolandRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(RolandRun, ExportMenuSendsTheJobToTheQueue) {
    const test::PrintQueueFolder queue(RunDir(), {"Roland EGX-350"});
    ShellServices.startWindow = StartRolandRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3119", "not available")) << log;
    ASSERT_EQ(queue.JobCount(), 1) << log;
    const std::string job = ReadAll(queue.Job(1, "raw"));
    // The Roland 3D start and the square in steps of 0.025 mm at its depth,
    // separated by ',' (the output entry stored it).
    EXPECT_NE(job.find("!RC 20000"), std::string::npos) << job << log;
    for (const char* corner : {"Z 800,0,-80", "Z 800,800,-80", "Z 0,800,-80", "Z 0,0,-80"})
        EXPECT_NE(job.find(corner), std::string::npos) << corner;
    EXPECT_FALSE(Exists(RunPath("PlthDat.prn")));
}

}  // namespace
}  // namespace quor
