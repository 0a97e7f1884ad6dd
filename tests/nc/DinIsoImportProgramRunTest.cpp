// DIN/ISO programs back into the drawing from the menus, in a scripted run
// of the whole program: the import menu's "DIN/ISO program" entry, the file typed
// into the file dialog, the options dialog confirmed; the empty layer then
// holds the program's contours as rs274 reads them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include <cmath>

#include "DinIsoJob.h"
#include "DinIsoReadGeometry.h"
#include "Record14.h"
#include "exchange/FormatMenus.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoImport.h"
#include "shell/DialogFields.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "shell/MainLoop.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "toolpath/ToolTable.h"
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

// The probe between export and import: layer 2 (empty) becomes current.
void GImportToLayer2() { CurrentLayer = 2; }

// A drawing with a rectangle and a circle is exported in dialect 0 from the
// menu, then read back with "DIN/ISO program" into an empty layer: the layer
// equals rs274's reading of the exported file.
TEST_F(GImportRun, ExportedDrawingReadBackIntoAnEmptyLayer) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    gGImportRunDir = RunDir();
    std::vector<TVectorRecord> drawing = {MakeRecord(11, 10, 10), MakeRecord(10, 50, 10), MakeRecord(10, 50, 30),
                                          MakeRecord(10, 10, 30), MakeRecord(10, 10, 10)};
    for (int k = 0; k <= 360; ++k) {
        const double a = k * 3.14159265358979323846 / 180.0;
        drawing.push_back(MakeRecord(k == 0 ? 11 : 10, f32(80 + 10 * std::cos(a)), f32(20 + 10 * std::sin(a))));
    }
    test::WriteRecordFile(RunPath("Layer1.TMP"), drawing);
    test::WriteRecordFile(RunPath("Layer2.TMP"), {});
    RegisterCommandHandler(3011, 3011, GImportToLayer2);
    ShellServices.startWindow = [] {
        CurrentLayer = 1;
        CountAllLayerRecords();
        test::SetArcTolerance(0.005f);
        TToolRecord t{};
        GetTool(t, 1);
        t.WSt = 3;
        t.FEt = 0.2f;
        t.VXY = 1.2f;
        t.EVZ = 0.3f;
        PutTool(t, 1);
        std::array<u8, 51> layers{};
        layers[1] = 1;
        WriteParamRecord(19, layers.data(), 51);
        TDinIsoSettings st = test::StoredRecord14();
        st.CurrentDialect = 0;
        test::StoreRecord14(st);
        // The import dialog opens on automatic centres, 3D off.
        ParamPut<u8>(0, kDinIsoOptionsAt, kDinIsoCentreAuto);
        std::string s = "wait 2500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::ExportRouteScript("ROUND") + test::kProbe + "wait 300\n";
        s += GImportMenuEntry(3027) + "wait 800\n" + test::TapCentre(FileDialogLayout().nameField) + "text ROUND.TXT" +
             "\nwait 20\nkey Enter\nwait 800\nkey Enter\nwait 300\nkey F1\nwait 1500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    RegisterCommandHandler(3011, 3011, nullptr);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(RunPath("ROUND.TXT"));
    ASSERT_FALSE(program.empty()) << log;
    EXPECT_NE(program.find("G3"), std::string::npos) << "the circle as arcs";
    const std::vector<TVectorRecord> back = test::ReadRecordFile(RunPath("Layer2.TMP"));
    ASSERT_FALSE(back.empty()) << log;
    EXPECT_EQ(test::CountKind(back, 12), 0) << "3D off: plain contours";
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T3 P3 D1 Z0\n", calls)) << ReadAll(RunPath("rs274.log"));
    const double d = test::GHausdorff(RunDir(), test::RecordsGeometry(back), test::Rs274Geometry(calls, 1.0));
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 0.002);
    // The drawing itself is where it was: the program's cuts run along it.
    const double onDrawing = test::GHausdorff(RunDir(), test::RecordsGeometry(drawing), test::RecordsGeometry(back));
    EXPECT_LT(onDrawing, 0.01);
}

}  // namespace
}  // namespace quor
