// DIN/ISO programs back into the drawing from the menus, in a scripted run
// of the whole program: the import menu's "Import NC" entry, the file typed
// into the file dialog, the options dialog confirmed; the empty layer then
// holds the program's contours as rs274 reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "DinIsoJob.h"
#include "DinIsoReadGeometry.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gGImportRunDir;

constexpr const char* kGImportProgram =
    "%\nN10 G21 G17 G90\nN20 G0 X0 Y0 Z2\nN30 G1 Z-1 F200\nN40 G1 X40 Y0\nN50 G1 X40 Y20\nN60 G1 X0 Y20\n"
    "N70 G1 X0 Y0\nN80 G0 Z2\nN90 G0 X70 Y10\nN100 G1 Z-1\nN110 G2 X50.001 Y10 R10\nN120 G2 X70 Y10 R10\n"
    "N130 G0 Z2\nM30\n";

// The import menu's entry of a code (from the Import / Export list).
std::string GImportMenuEntry(i16 code) {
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

void StartGImportRun() {
    std::string script = "wait 500\n" + GImportMenuEntry(3027) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " +
              sys::FromOsPath(gGImportRunDir + "PART.NC") + "\nwait 20\nkey Enter\nwait 800\npng " + gGImportRunDir +
              "gimport-dialog.png\nkey Enter\nwait 300\nkey F1\nwait 1500\npng " + gGImportRunDir + "gimport-done.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class GImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(GImportRun, ProgramReadIntoTheEmptyLayerFromTheMenu) {
    gGImportRunDir = RunDir();
    WriteAll(RunPath("PART.NC"), kGImportProgram);
    ShellServices.startWindow = StartGImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3027", "not available")) << log;
    EXPECT_TRUE(Exists(RunPath("gimport-dialog.png")));
    const std::vector<TVectorRecord> back = test::ReadRecordFile(RunPath("Layer0.TMP"));
    ASSERT_FALSE(back.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), kGImportProgram, "T1 P1 D1 Z0\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const double d = test::GHausdorff(RunDir(), test::RecordsGeometry(back), test::Rs274Geometry(calls, 1.0));
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 0.002);
}

}  // namespace
}  // namespace quor
