// The plotter output from the menus in a scripted run of the whole program:
// "Export paths", the export menu's "HP-GL 2D/3D", the dialect list (saved
// as a picture), "Roland 2D" and the file named; then the direct export
// repeats the stored dialect asking only the file name.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportSettings.h"
#include "exchange/PlotterOutputCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gPlotterShots;

std::string PlotterNameField(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + name + "\nwait 20\nkey Enter\nwait 800\n";
}

void StartPlotterRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.Separator = ',';
    s.Route = 'J';
    WritePlotterSettings(s);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    // The dialect list opens where the export menu's entry was tapped.
    std::array<ShortString<39>, 11> lines{};
    TMenuList m;
    BuildPlotterDialectList(m, lines.data());
    const std::string entry = test::ExportMenuEntry(3109, ax, ay);
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::Tap(ax, ay) + "wait 800\n" + entry + "wait 800\n";
    script += "png " + gPlotterShots + "dialect-list.png\n";
    // The list's "Roland 2D" entry (17th), laid out as the run lays it.
    const std::size_t last = entry.rfind("down left ") + 10;
    const i32 tx = std::atoi(entry.c_str() + last);
    const i32 ty = std::atoi(entry.c_str() + entry.find(' ', last) + 1);
    MouseX = i16(tx);
    MouseY = i16(ty);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    script += test::TapCentre(lay.entries[16]) + "wait 500\n" + PlotterNameField("ROLAND") + "key Esc\nwait 500\nkey Esc\nwait 500\n";
    // The direct export: the stored dialect, only the name asked.
    script += "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 3196) + "wait 800\n" + PlotterNameField("AGAIN") +
              "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The tap on the dialect list's entry k (0-based) as the list opens after
// the last tap of script.
std::string PlotterListEntryAfter(const std::string& script, int k) {
    std::array<ShortString<39>, 11> lines{};
    TMenuList m;
    BuildPlotterDialectList(m, lines.data());
    const std::size_t last = script.rfind("down left ") + 10;
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(std::atoi(script.c_str() + last));
    MouseY = i16(std::atoi(script.c_str() + script.find(' ', last) + 1));
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    MouseX = savedX;
    MouseY = savedY;
    return test::TapCentre(lay.entries[std::size_t(k)]);
}

// A damaged stored dialect and a stored printer route: the direct export
// opens the list and writes to a file.
void StartDamagedDialectRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {20, 0}, {20, 20}}));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.Separator = ',';
    s.Route = 'D';
    s.Dialect = 50;
    WritePlotterSettings(s);
    TFormatFavourites f = ReadExportFavourites();
    MoveExportFavourite(f, 3109);
    WriteExportFavourites(f);
    const std::string open = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3196) + "wait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(open + PlotterListEntryAfter(open, 16) + "wait 500\n" +
                                                PlotterNameField("DAMAGED") + "quit\n"));
}

class PlotterRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(PlotterRun, RolandFromTheExportMenuAndAgainDirect) {
    gPlotterShots = RunDir();
    ShellServices.startWindow = StartPlotterRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("dialect-list.png")));
    std::string first, second;
    for (const char* name : {"ROLAND.PLT", "ROLAND.plt"})
        if (Exists(RunPath(name))) first = ReadAll(RunPath(name));
    for (const char* name : {"AGAIN.PLT", "AGAIN.plt"})
        if (Exists(RunPath(name))) second = ReadAll(RunPath(name));
    ASSERT_FALSE(first.empty()) << log;
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.rfind("^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;\r\n!RC20000;!MC1;\r\n!PZ0,4250;\r\n", 0), 0u);
    // The square, corner by corner, in steps of 0.025 mm.
    for (const char* corner : {"^PD800,0;", "^PD800,800;", "^PD0,800;", "^PD0,0;"})
        EXPECT_NE(first.find(corner), std::string::npos) << corner;
    EXPECT_NE(first.find("!PZ0,4250;^PU;\r\n"), std::string::npos);
}

TEST_F(PlotterRun, DamagedStoredDialectOpensTheList) {
    ShellServices.startWindow = StartDamagedDialectRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::string got;
    for (const char* name : {"DAMAGED.PLT", "DAMAGED.plt"})
        if (Exists(RunPath(name))) got = ReadAll(RunPath(name));
    ASSERT_FALSE(got.empty()) << log;
    EXPECT_EQ(got.rfind("^IN;", 0), 0u);
    EXPECT_NE(got.find("^PD800,800;"), std::string::npos);
    // The list stored its dialect, and the printer route became the file.
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(kPlotterSettingsRecord));
    ASSERT_GE(par.size(), at + 54);
    EXPECT_EQ(par[at + 39], 'J');
    i16 dialect = 0;
    std::memcpy(&dialect, par.data() + at + 52, 2);
    EXPECT_EQ(dialect, 16);
}

}  // namespace
}  // namespace quor
