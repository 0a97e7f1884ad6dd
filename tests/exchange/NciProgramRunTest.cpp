// Mastercam NCI from the menus in a scripted run of the whole program: a job
// of three tools goes out through "Export paths" and the export menu's NCI
// entry (file named, the end position typed), comes back through the import
// menu's "Mastercam" entry and "*.NCI (3D)" into an empty layer as three path
// blocks, and a .FIA point list with a word the format lacks is read through
// the same menu.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "NciSupport.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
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

std::string gNciRunDir;
constexpr u8 kNciRunLayer = 5;

// The import menu's entry of code, then entry (1..4) of the Mastercam menu
// that opens where the entry was tapped.
std::string NciImportEntry(int entry) {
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
    while (fav < 3 && f[std::size_t(fav)] != kNciImportCommand) ++fav;
    TButtonRec tapped{};
    if (fav < 3) {
        tapped = lay.entries[std::size_t(fav)];
    } else {
        const TButtonRec all = lay.entries[3];
        s += test::TapCentre(all) + "wait 300\n";
        MouseX = i16((all.left + all.right) / 2);
        MouseY = i16((all.top + all.bottom) / 2);
        BuildImportMenuAll(m);
        lay = LayoutMenuList(m, 21, 2, 0);
        int row = 1;
        while (row < kImportRows && FormatEntryCode(ImportRow(row)) != kNciImportCommand) ++row;
        tapped = lay.entries[std::size_t(row - 1)];
    }
    s += test::TapCentre(tapped) + "wait 500\n";
    MouseX = i16((tapped.left + tapped.right) / 2);
    MouseY = i16((tapped.top + tapped.bottom) / 2);
    TMenuList nci;
    BuildMastercamMenu(nci);
    const TMenuListLayout nciLay = LayoutMenuList(nci, 21, 2, 0);
    s += test::TapCentre(nciLay.entries[std::size_t(entry - 1)]) + "wait 500\n";
    MouseX = savedX;
    MouseY = savedY;
    return s;
}

std::string NciOpenFile(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gNciRunDir + name) +
           "\nwait 20\nkey Enter\nwait 1500\n";
}

void StartNciRun() {
    test::WriteRecordFile("Layer0.TMP", test::NciThreeToolJob());
    CurrentLayer = kNciRunLayer;
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kNciExportCommand, ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text JOB\nwait 20\nkey Enter\nwait 800\n";
    // The end position: x typed, the others kept.
    script += "png " + gNciRunDir + "nci-end.png\nkey Ctrl+Y\nwait 20\ntext 12\nwait 20\nkey F1\nwait 1500\n";
    script += "key Esc\nwait 500\nkey Esc\nwait 500\n";
    script += NciImportEntry(1) + NciOpenFile("JOB.NCI") + "png " + gNciRunDir + "nci-imported.png\n";
    script += NciImportEntry(4) + NciOpenFile("POINTS.FIA") + "png " + gNciRunDir + "fia-imported.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class NciRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(NciRun, ThreeToolsOutAndBackAndAPointListFromTheMenus) {
    gNciRunDir = RunDir();
    WriteAll(RunPath("POINTS.FIA"), "M01\r\nX200 Y100 Z-1 F500\r\nS1000 X210\r\n");
    ShellServices.startWindow = StartNciRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3125", "not available")) << log;
    EXPECT_FALSE(LogHas("#3019", "not available")) << log;
    const std::string nci = ReadAll(RunPath("JOB.NCI"));
    ASSERT_FALSE(nci.empty()) << log;
    test::ExpectGolden(nci, "nci/three-tools.nci");
    // Back in the empty layer: three blocks (the end record of the last one
    // closes the NCI part), the job's contours (arcs fitted on the way out,
    // flattened on the way in) at the tools' depths.
    const auto back = test::ReadRecordFile(RunPath("Layer" + std::to_string(kNciRunLayer) + ".TMP"));
    std::size_t nciEnd = 0;
    int blocks = 0;
    for (std::size_t k = 0; k < back.size(); ++k) {
        if (back[k].kind == kKindToolLast) ++blocks;
        if (back[k].kind == kKindBlockEnd) nciEnd = k;
    }
    EXPECT_EQ(blocks, 3);
    std::vector<TVectorRecord> feeds;
    for (std::size_t k = 0; k < nciEnd; ++k)
        if (back[k].kind == 12) feeds.push_back(back[k]);
    const double d = test::SorHausdorff(RunDir(), test::NciAsContours(test::NciThreeToolJob()), feeds);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 0.01) << log;
    // The point list after them: a move and two points, the unknown words skipped.
    ASSERT_EQ(back.size(), nciEnd + 4) << log;
    EXPECT_EQ(back[nciEnd + 1].kind, 11);
    EXPECT_NEAR(back[nciEnd + 2].x, 200.0, 1e-4);
    EXPECT_NEAR(back[nciEnd + 3].x, 210.0, 1e-4);
    EXPECT_NEAR(back[nciEnd + 3].y, 100.0, 1e-4);
    EXPECT_NEAR(back[nciEnd + 3].value, -1.0, 1e-4);
}

}  // namespace
}  // namespace quor
