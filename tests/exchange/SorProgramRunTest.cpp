// SOR programs from the menus in a scripted run of the whole program: a
// milled rectangle goes out through "Export paths" and the export menu's
// Kuhlmann entry (file named, the Z factor typed into the dialog, saved as a
// picture), and comes back through the import menu's Kuhlmann entry onto the
// layer of its tool, with the same geometry (shapely).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "SorSupport.h"
#include "exchange/ExportSettings.h"
#include "exchange/FormatMenus.h"
#include "exchange/SorExport.h"
#include "exchange/SorImport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gSorRunDir;

const std::vector<std::pair<f32, f32>> kSorRunSquare = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};

// The import menu opened from the Import / Export list, and the entry of code
// on its page of all formats (or among the favourites).
std::string SorImportMenuEntry(i16 code) {
    const auto lines = ReadMenuRecord(3);
    std::size_t k = 0;
    while (k < lines.size() && lines[k].Number() != 9925) ++k;
    const i32 x = (MenuListRect.left + MenuListRect.right) / 2, y = MenuListRect.top + 17 * i32(k + 1) + 8;
    std::string s = "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 9925) + "wait 500\n";
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    const TFormatFavourites f = ReadImportFavourites();
    TMenuList m;
    BuildImportMenu(f, m);
    TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    int fav = 0;
    while (fav < 3 && f[std::size_t(fav)] != code) ++fav;
    if (fav < 3) {
        s += test::TapCentre(lay.entries[std::size_t(fav)]);
    } else {
        const TButtonRec all = lay.entries[3];
        s += test::TapCentre(all) + "wait 300\n";
        MouseX = i16((all.left + all.right) / 2);
        MouseY = i16((all.top + all.bottom) / 2);
        BuildImportMenuAll(m);
        lay = LayoutMenuList(m, 21, 2, 0);
        int row = 1;
        while (row < kImportRows && FormatEntryCode(ImportRow(row)) != code) ++row;
        s += test::TapCentre(lay.entries[std::size_t(row - 1)]);
    }
    MouseX = savedX;
    MouseY = savedY;
    return s;
}

void StartSorRun() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock(kSorRunSquare));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kSorExportCommand, ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text PROG\nwait 20\nkey Enter\nwait 800\n";
    script += "png " + gSorRunDir + "sor-export.png\n";
    // Z factor 1; then the export menu's page of all formats and its favourites close: two Esc.
    script += "key Ctrl+Y\nwait 20\ntext 1\nwait 20\nkey F1\nwait 1500\npng " + gSorRunDir + "sor-written.png\nkey Esc\nwait 500\nkey Esc\nwait 500\n";
    script += SorImportMenuEntry(kSorImportCommand) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gSorRunDir + "PROG.SOR") +
              "\nwait 20\nkey Enter\nwait 1500\npng " + gSorRunDir +
              "sor-imported.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class SorRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(SorRun, ExportedAndImportedBackFromTheMenus) {
    gSorRunDir = RunDir();
    ShellServices.startWindow = StartSorRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("sor-export.png")));
    EXPECT_FALSE(LogHas("#3118", "not available")) << log;
    EXPECT_FALSE(LogHas("#3022", "not available")) << log;
    const std::string program = ReadAll(RunPath("PROG.SOR"));
    ASSERT_FALSE(program.empty()) << log;
    // 3D mode: the tool's station, the plunge at its depth, the closing retract.
    EXPECT_EQ(program.rfind("PR MAIN\r\nWZ 3\r\nM 0 0\r\nD3A 0 0 ", 0), 0u) << program;
    EXPECT_NE(program.find("\r\nD 40 0\r\nD 40 20\r\nD 0 20\r\nD 0 0\r\n"), std::string::npos) << program;
    EXPECT_NE(program.find("D 0 0\r\nD3A 0 0 0\r\nEND\r\n"), std::string::npos) << program;
    // Back on layer 3 (tool 3), the rectangle as it was drawn.
    const std::vector<TVectorRecord> back = test::ReadRecordFile(RunPath("Layer3.TMP"));
    ASSERT_FALSE(back.empty()) << log;
    std::vector<TVectorRecord> square;
    for (std::size_t k = 0; k < kSorRunSquare.size(); ++k)
        square.push_back(test::SorRec(k == 0 ? 11 : 10, kSorRunSquare[k].first, kSorRunSquare[k].second));
    const double d = test::SorHausdorff(RunDir(), square, back);
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 0.001);
}

}  // namespace
}  // namespace quor
