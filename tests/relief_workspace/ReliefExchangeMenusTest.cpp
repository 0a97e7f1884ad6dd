// The relief import and export menus: every row runs its action (the
// support-point rows and the short menu's move to Z = 0 through their
// service entries, which answer "not available yet" while unfilled; the
// exported files other programs read name the picture with slashes), Esc in
// an import menu empties the scratch relief, the export menus refuse a
// missing relief, the tolerance is kept in 0.001..100 mm and Esc keeps the
// stored one, and a user goes through the menus: an STL made with numpy
// (binary, header beginning "solid") imported through 3308, turned 90
// degrees, moved to Z = 0, exported through 3310 as closed STL (admesh finds
// no open edge inside) and as a scanner file that reads back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/StandIns.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "relief_workspace/StlImportCommands.h"
#include "relief_workspace/StlReliefImport.h"
#include "support/Headless.h"
#include "ReliefDialogScripts.h"
#include "support/OraclePython.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

std::vector<int> gMenuProbed;

template <int N>
void MenuProbe() {
    gMenuProbed.push_back(N);
}

class ReliefExchangeMenus : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        ReliefIoState = 0;
        zSign_ = ZSignMode;
        rightColumn_ = RightColumnLeft;
        menuTop_ = MenuListRect.top;
        flags_ = StlPreviewDisplayFlags;
        limits_ = LayoutLimits;
        ZSignMode = 1;
        // The right column as the program lays it out.
        RightColumnLeft = i16(ScreenWidth - 180);
        MenuListRect.top = 60;
        // The wire preview: quick to draw between the turns of the wheel.
        StlPreviewDisplayFlags = 1;
        saved_ = ReliefExchangeServices;
        gMenuProbed.clear();
        ClearStandInCalls();
        std::vector<i16> h;
        for (i32 r = 0; r < 20; ++r)
            for (i32 c = 0; c < 30; ++c) h.push_back(i16(100 + 10 * c + 5 * r));
        WriteAll(RunPath("RELAR0.TMR"),
                 ReliefFileBytes(ReliefSpec{.rows = 20, .columns = 30, .zmin = 100, .zmax = 485, .dx = 0.5f, .dy = 0.5f}, h));
        MouseX = 400;
        MouseY = 300;
    }
    void TearDown() override {
        ReliefExchangeServices = saved_;
        ZSignMode = zSign_;
        RightColumnLeft = rightColumn_;
        MenuListRect.top = menuTop_;
        StlPreviewDisplayFlags = flags_;
        LayoutLimits = limits_;
        HeadlessTest::TearDown();
    }
    u8 zSign_ = 0, flags_ = 5;
    i16 rightColumn_ = 0, menuTop_ = 0;
    TExtent2D limits_{};
    // The entry of a menu as the run lays it out at the mouse position.
    static TButtonRec Entry(bool import, bool shortMenu, int k) {
        TMenuList m;
        if (import) BuildReliefImportMenu(m, shortMenu);
        else BuildReliefExportMenu(m, shortMenu);
        return LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
    }
    TReliefExchangeServices saved_;
};

TEST_F(ReliefExchangeMenus, SupportPointRowsRunTheirServiceOrAnswerNotAvailable) {
    const int seamRows[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    // Unfilled (the stand-ins, as before the projection's wiring fills
    // them): no stand-in runs, the row says it is not available.
    ReliefExchangeServices = TReliefExchangeServices{};
    for (const int k : seamRows) RunReliefImportEntry(false, k);
    EXPECT_TRUE(StandInsCalled().empty());
    ReliefExchangeServices.importPointsTm1Lines = MenuProbe<2>;
    ReliefExchangeServices.importPointsAnyFile = MenuProbe<3>;
    ReliefExchangeServices.importPointsAscii = MenuProbe<5>;
    ReliefExchangeServices.importPointsDxf = MenuProbe<6>;
    ReliefExchangeServices.importPointsWinPcNc = MenuProbe<7>;
    ReliefExchangeServices.importPointsAcsys = MenuProbe<8>;
    ReliefExchangeServices.importPointsMach3 = MenuProbe<9>;
    ReliefExchangeServices.importPointsNcGraf = MenuProbe<10>;
    ReliefExchangeServices.importPointsKuhlmann = MenuProbe<11>;
    ReliefExchangeServices.importPointsGaussKrueger = MenuProbe<12>;
    for (const int k : seamRows) RunReliefImportEntry(false, k);
    EXPECT_EQ(gMenuProbed, std::vector<int>(std::begin(seamRows), std::end(seamRows)));
}

// The rows in order, with the captions and icons the menus show.
TEST_F(ReliefExchangeMenus, MenusShowTheirRows) {
    TMenuList m;
    BuildReliefImportMenu(m, false);
    EXPECT_EQ(m.Captions[0].Str(), "TARM (*.RLF)");
    EXPECT_EQ(m.Captions[12].Str(), "STL (*.STL)");
    EXPECT_EQ(m.Keywords[12].Str(), "STL3DSystems");
    EXPECT_EQ(m.Captions[15].Str(), "Orvanto (*.DAT)");
    EXPECT_TRUE(m.Captions[16].Str().empty());
    EXPECT_EQ(m.PictureName.Str(), "ReliefImport.gif");
    BuildReliefImportMenu(m, true);
    EXPECT_EQ(m.Captions[0].Str(), "STL (*.STL)");
    EXPECT_TRUE(m.Captions[3].Str().empty());
    BuildReliefExportMenu(m, false);
    EXPECT_EQ(m.Captions[2].Str(), "STL (closed)");
    EXPECT_EQ(m.Captions[5].Str(), "ISO points");
    EXPECT_EQ(m.Captions[10].Str(), "VDA");
    EXPECT_EQ(m.Keywords[11].Str(), "_ORVANTO");
    EXPECT_EQ(m.PictureName.Str(), "ReliefExport.gif");
    BuildReliefExportMenu(m, true);
    EXPECT_EQ(m.Captions[0].Str(), "STL (connected)");
}

// Every export row writes its file under the name typed (mesh rows after
// the tolerance is confirmed), through the menus as the workspace opens
// them; the files other programs read name the relief's picture with
// slashes.
TEST_F(ReliefExchangeMenus, EveryExportRowWritesItsFileNamingThePictureWithSlashes) {
    const struct {
        bool shortMenu;
        int entry;
        const char* name;
        bool tolerance;
    } rows[] = {
        {false, 1, "e1.RLF", false},  {false, 2, "e2.STL", true},   {false, 3, "e3.STL", true},
        {false, 4, "e4.STL", true},   {false, 5, "e5.DXF", true},   {false, 6, "e6.ISO", false},
        {false, 7, "e7.PCX", false},  {false, 8, "e8.BMP", false},  {false, 9, "e9.JPG", false},
        {false, 10, "e10.TIF", false}, {false, 11, "e11.VDA", true}, {false, 12, "e12.DAT", false},
        {true, 1, "s1.STL", true},    {true, 2, "s2.DXF", true},    {true, 3, "s3.BMP", false},
    };
    // The VDA row takes the sender from the user's address file.
    WriteAll(RunPath("ADRESSE.TXT"), "Gravur Meier GmbH\r\nHauptstrasse 1\r\n12345 Musterstadt\r\n");
    // The working relief is named after the picture it was made of: a path
    // of this system.
    const std::string picture = "\\work\\in\\photo400.PNG", named = "/work/in/photo400.PNG";
    std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    relief[64] = char(picture.size());
    relief.replace(65, picture.size(), picture);
    WriteAll(RunPath("RELAR0.TMR"), relief);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MouseX = 400;
        MouseY = 300;
        std::string s = "wait 300\n" + ClickButton(Entry(false, r.shortMenu, r.entry)) + TypeFileName(RunPath(r.name));
        if (r.tolerance) s += "wait 300\nkey Enter\nwait 300\n";
        Script(s + "wait 1000\n");
        if (r.shortMenu) ReliefExportMenuShort();
        else ReliefExportMenu();
        Drain(Backend());
        EXPECT_TRUE(Exists(RunPath(r.name)));
    }
    const std::string vda = ReadAll(RunPath("e11.VDA"));
    ASSERT_GT(vda.size(), 13u * 82u);
    EXPECT_EQ(vda.substr(0, 23), "VDADAT    = HEADER / 12");
    EXPECT_EQ(vda.substr(4 * 82, 38), "Sendefirma         : Gravur Meier GmbH");
    EXPECT_EQ(vda.substr(5 * 82, 35), "  Adresse          : Hauptstrasse 1");
    EXPECT_EQ(vda.substr(6 * 82, 38), "  Adresse          : 12345 Musterstadt");
    // Files that other programs read name the picture in the operating
    // system's form: the STL headers as numpy-stl reads them (it gives the
    // header in lower case), the DXF, VDA and DIN/ISO comments.
    for (const char* stl : {"e2.STL", "e3.STL", "e4.STL", "s1.STL"}) {
        const ArgvResult header =
            RunArgv({OraclePython(), "-c",
                     "import sys, warnings\nwarnings.simplefilter('ignore')\nfrom stl import mesh\n"
                     "m = mesh.Mesh.from_file(sys.argv[1])\nprint(bytes(m.name).rstrip(b'\\0').decode())",
                     RunPath(stl)});
        ASSERT_EQ(header.code, 0) << header.err;
        EXPECT_EQ(header.out, "tks: /work/in/photo400.png\n") << stl;
    }
    EXPECT_NE(vda.find("Sende-Filename     : " + named), std::string::npos);
    for (const char* file : {"e5.DXF", "s2.DXF", "e6.ISO"}) {
        const std::string text = ReadAll(RunPath(file));
        EXPECT_NE(text.find(named), std::string::npos) << file;
        EXPECT_EQ(text.find(picture), std::string::npos) << file;
    }
}

TEST_F(ReliefExchangeMenus, ExportMenusRefuseAMissingRelief) {
    WriteAll(RunPath("RELAR0.TMR"), "");
    // Message 42 in a box that waits for its OK, and no menu.
    Script("wait 200\nkey Enter\nwait 200\nwait 200\nkey Enter\nwait 200\n");
    ReliefExportMenu();
    ReliefExportMenuShort();
    Drain(Backend());
    EXPECT_FALSE(Exists(RunPath("RELAR1.TMR")));
}

TEST_F(ReliefExchangeMenus, EscInAnImportMenuEmptiesTheScratchRelief) {
    for (const bool shortMenu : {false, true}) {
        WriteAll(RunPath("RELAR1.TMR"), "some scratch relief");
        Script("wait 300\nkey Esc\nwait 200\n");
        if (shortMenu) ReliefImportMenuShort();
        else ReliefImportMenu();
        EXPECT_EQ(ReadAll(RunPath("RELAR1.TMR")), "");
    }
}

TEST_F(ReliefExchangeMenus, ToleranceIsKeptInRangeAndEscKeepsTheStoredOne) {
    auto store = [](f32 v) {
        u8 rec[8]{};
        std::memcpy(rec + 4, &v, 4);
        WriteParamRecord(kMeshToleranceRecord, rec, 8);
    };
    const struct {
        const char* typed;
        bool esc;
        f32 expected;
    } cases[] = {{"0", false, 0.001f}, {"150", false, 100}, {"0.25", false, 0.25f}, {"7", true, 0.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        store(0.05f);
        std::string s = "wait 300\n";
        for (int k = 0; k < 12; ++k) s += "key Back\n";
        s += std::string("text ") + c.typed + "\nwait 50\n";
        s += c.esc ? "key Esc\nwait 200\n" : "key Enter\nwait 200\nkey Enter\nwait 200\n";
        Script(s);
        EXPECT_EQ(AskExportTolerance(), !c.esc);
        Drain(Backend());
        EXPECT_FLOAT_EQ(StoredExportTolerance(), c.expected);
    }
    EXPECT_FLOAT_EQ(ClampExportTolerance(std::nanf("")), 0.001f);
}

// The whole road: 3308 row 13 imports the STL, the dialog turns it by 90
// degrees, the zero shift is answered yes; 3310 exports it as closed STL
// and as a scanner file, which reads back within the height step.
TEST_F(ReliefExchangeMenus, StlThroughTheImportMenuOutAsClosedStlAndScannerFile) {
    const ArgvResult made = RunArgv({OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/stl_oracle.py",
                                     "make", "steps", RunPath("model.stl"), "solid"});
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_EQ(ReadAll(RunPath("model.stl")).substr(0, 5), "solid");
    std::string s = "wait 300\n" + ClickButton(Entry(true, false, 13)) + TypeFileName(RunPath("model.stl"));
    // The prisms touch along edges: the warning on them is answered first.
    s += "wait 200\nkey Enter\nwait 200\n";
    s += "wait 400\npng " + RunPath("dialog-0.png") + "\n";
    for (int k = 0; k < 18; ++k) s += "wheel 120\nwait 1000\n";
    s += "wait 300\npng " + RunPath("dialog-90.png") + "\n" + ClickButton(StlOrientationButtons().ok) + AcceptGridAtStep005();
    s += "wait 300\nanswer yes\nwait 300\n";
    Script(s);
    CurrentCommand = kReliefImportMenuCode;
    ASSERT_NE(ReliefWorkspaceHandlerOf(kReliefImportMenuCode), nullptr);
    RunReliefCommand(44);
    Drain(Backend());
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    EXPECT_EQ(h.name.Str().rfind("STL #ZKORR ", 0), 0u);
    EXPECT_NE(h.name.Str(), "STL #ZKORR 0.0");
    EXPECT_NEAR(f64(h.zmax) * h.dz + h.z0, 0, 1e-3);
    EXPECT_LT(f64(h.columns - 1) * h.dx, f64(h.rows - 1) * h.dy);
    EXPECT_TRUE(Exists(RunPath("dialog-90.png")));

    // Out as closed STL (row 3) and as a scanner file (row 12).
    MouseX = 400;
    MouseY = 300;
    Script("wait 300\n" + ClickButton(Entry(false, false, 3)) + TypeFileName(RunPath("closed.stl")) +
           "wait 300\nkey Enter\nwait 1000\n");
    CurrentCommand = kReliefExportMenuCode;
    RunReliefCommand(44);
    Drain(Backend());
    ASSERT_TRUE(Exists(RunPath("closed.STL")));
    const ArgvResult admesh = RunArgv({"admesh", RunPath("closed.STL")});
    ASSERT_EQ(admesh.code, 0) << admesh.err;
    // The closed mesh leaves no crack: every corner inside another facet's
    // edge lies at that edge's height (numpy-stl beside the relief).
    const ArgvResult mesh = RunArgv({OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/mesh_oracle.py",
                                     RunPath("closed.STL"), RunPath("RELAR0.TMR")});
    ASSERT_EQ(mesh.code, 0) << mesh.err;
    EXPECT_NE(mesh.out.find("\ncracks 0\n"), std::string::npos) << mesh.out;

    MouseX = 400;
    MouseY = 300;
    const std::vector<i16> before = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    Script("wait 300\n" + ClickButton(Entry(false, false, 12)) + TypeFileName(RunPath("scan.dat")) + "wait 1000\n");
    RunReliefCommand(44);
    Drain(Backend());
    ASSERT_TRUE(Exists(RunPath("scan.DAT")));
    ASSERT_TRUE(ScanPointFileToRelief(RunPath("scan.DAT")));
    TReliefHeader b{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), b));
    const std::vector<i16> after = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    ASSERT_EQ(after.size(), before.size());
    // Set points come back relative to the relief's lowest height, within
    // the two height steps and the micrometre of the full range.
    for (std::size_t k = 0; k < before.size(); k += 37) {
        if (before[k] < kReliefUnsetBelow) continue;
        EXPECT_NEAR(f64(after[k]) * b.dz, f64(before[k] - h.zmin) * h.dz, f64(b.dz) + f64(h.dz) + 0.0011) << k;
    }
}

}  // namespace
}  // namespace quor::test
