// A relief opened from a file is the relief that Tools › Relief rebuilds on,
// in scripted runs of the whole program through the menus: Work › Relief;
// File › Import picture (a grey picture PIL made, the size dialog's OK);
// Milling › Add border of 2 mm; File › Save relief › whole area as
// iso.QRP; File › Open relief iso.QRP; Tools › Relief; File › Export menu ›
// closed STL, which admesh and numpy-stl (beside the saved relief) read.
// Checked: after the open and the rebuild the working relief is the saved
// one, every cell, its header holds the saved height range (the info
// panel's z), the STL's surface lies on the saved heights, and its
// progress bar is gone afterwards. A restart keeps the base: the next
// run's Relief keeps the picture, and File › New relief still starts flat.
// The base follows the relief: Undo after an open brings back the base of
// the relief it shows (a border, an open, Undo, Relief: the relief undone,
// not the one opened), and a border added under an object borders the base
// alike (a picture, an object of the test's disc tool, a border, Relief:
// the picture's heights under the object, every cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "drawing/ParkedSelection.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "relief/ProfileSweepMenu.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// What each step left, taken inside the run, and the steps' own routines.
struct TOrbSteps {
    std::string runDir;
    std::string imported, bordered, saved, opened, undone, rebuilt, renewed;
    bool exported = false;
    std::map<TCommandCode, TCommandHandler> original;
};
TOrbSteps OrbNow;

std::string OrbWorking() {
    std::ifstream f(OrbNow.runDir + "RELAR0.TMR", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TReliefHeader OrbHeader(const std::string& bytes) {
    TReliefHeader h{};
    if (bytes.size() >= 128) std::memcpy(&h, bytes.data(), 128);
    return h;
}

void OrbScript(const std::string& s) { ASSERT_TRUE(test::RunningBackend->AddScript(s)); }

// Runs the workspace's own routine of code.
void OrbOriginal(TCommandCode code) {
    const TCommandHandler run = OrbNow.original[code];
    ASSERT_NE(run, nullptr) << code;
    run();
}

// The folders of pictures and reliefs, the grey relief view (the lit one
// polls Esc on every row, which takes the keys typed into the dialogs), and
// each step's routine kept under its code.
void OrbArrange(std::initializer_list<TCommandCode> codes) {
    ShortString<255> folder(WorkDir);
    WriteParamRecord(10, &folder, 256);
    WriteParamRecord(kReliefFolderRecord, &folder, 256);
    for (const TCommandCode code : codes) OrbNow.original[code] = ReliefWorkspaceHandlerOf(code);
}

std::string OrbEnter() { return "wait 2500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n"; }

// File › Import picture: the picture, OK in the size dialog.
void OrbImport() {
    OrbScript(test::FileDialogName("iso.BMP") + "wait 300\nkey F1\nwait 600\n");
    OrbOriginal(3306);
    OrbNow.imported = OrbWorking();
}

// Milling › Add border: the borders list at the pointer, its add entry,
// 2 mm typed, OK; then the script next.
void OrbBorder(const std::string& next) {
    TMenuList m;
    ReliefBordersMenuList(m);
    std::string s = "wait 300\n" + test::TapCentre(LayoutMenuList(m, 21, 2, 0).entries[1]) + "wait 300\nkey End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    OrbScript(s + "text 2\nkey Enter\nwait 50\nkey F1\nwait 600\n");
    OrbOriginal(1762);
    OrbNow.bordered = OrbWorking();
    OrbScript(next);
}

void OrbFirstRoad() {
    OrbArrange({3306, 1762, 1752, 1751, 1731, kReliefExportMenuCode});
    RegisterReliefWorkspaceCommand(3306, 3306, [] {
        OrbImport();
        OrbScript(test::BarMenuEntry('M', 47, 1762));
    });
    // Milling › Add border (the grid grows).
    RegisterReliefWorkspaceCommand(1762, 1762, [] { OrbBorder(test::BarMenuEntry('F', 45, 1752)); });
    // File › Save relief, the whole area, named iso (packed: .QRP).
    RegisterReliefWorkspaceCommand(1752, 1752, [] {
        OrbNow.saved = OrbWorking();
        OrbScript(test::WorkspaceEntry(1) + test::FileDialogName("iso"));
        OrbOriginal(1752);
        OrbScript(test::BarMenuEntry('F', 45, 1751));
    });
    RegisterReliefWorkspaceCommand(1751, 1751, [] {
        OrbScript(test::FileDialogName("iso.QRP"));
        OrbOriginal(1751);
        OrbNow.opened = OrbWorking();
        OrbScript(test::BarMenuEntry('T', 48, 1731));
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        OrbOriginal(1731);
        OrbNow.rebuilt = OrbWorking();
        OrbScript(test::BarMenuEntry('F', 45, kReliefExportMenuCode));
    });
    // The export menu opens at the pointer: its closed STL row, the name,
    // the tolerance as offered.
    RegisterReliefWorkspaceCommand(kReliefExportMenuCode, kReliefExportMenuCode, [] {
        TMenuList m;
        BuildReliefExportMenu(m, false);
        OrbScript("wait 300\n" + test::TapCentre(LayoutMenuList(m, 21, 2, 0).entries[2]) +
                  test::FileDialogName("iso.stl") + "wait 300\nkey Enter\nwait 1500\n");
        OrbOriginal(kReliefExportMenuCode);
        OrbNow.exported = true;
        OrbScript("move 10 1000\nwait 500\npng " + OrbNow.runDir + "after-export.png\nwait 200\nquit\n");
    });
    OrbScript(OrbEnter() + test::BarMenuEntry('F', 45, 3306));
}

// The next start: Tools › Relief, then File › New relief with the short
// dialog's values.
void OrbSecondRoad() {
    OrbArrange({1731, 1715});
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        OrbOriginal(1731);
        OrbNow.rebuilt = OrbWorking();
        OrbScript(test::BarMenuEntry('F', 45, 1715));
    });
    RegisterReliefWorkspaceCommand(1715, 1715, [] {
        OrbScript("wait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 600\n");
        OrbOriginal(1715);
        OrbNow.renewed = OrbWorking();
        OrbScript("wait 500\nquit\n");
    });
    OrbScript(OrbEnter() + test::BarMenuEntry('T', 48, 1731));
}

// The relief the run starts from and the one File › Open relief opens:
// the same grid, other heights.
std::string OrbReliefOfGrid(i32 slope) {
    test::ReliefSpec spec{.rows = 30, .columns = 40, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f};
    std::vector<i16> h(30 * 40);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(20 + slope * i32(k % 40) + i32(k / 40));
    spec.zmin = *std::min_element(h.begin(), h.end());
    spec.zmax = *std::max_element(h.begin(), h.end());
    return test::ReliefFileBytes(spec, h);
}

// Milling › Add border; File › Open relief other.QRL; File › Undo;
// Tools › Relief: the relief undone holds heights no object made, and the
// question before it sets them to 0 is answered No.
void OrbUndoRoad() {
    OrbArrange({1762, 1751, 1702, 1731});
    RegisterReliefWorkspaceCommand(1762, 1762, [] { OrbBorder(test::BarMenuEntry('F', 45, 1751)); });
    RegisterReliefWorkspaceCommand(1751, 1751, [] {
        OrbScript(test::FileDialogName("other.QRL"));
        OrbOriginal(1751);
        OrbNow.opened = OrbWorking();
        OrbScript(test::BarMenuEntry('F', 45, 1702));
    });
    RegisterReliefWorkspaceCommand(1702, 1702, [] {
        OrbOriginal(1702);
        OrbNow.undone = OrbWorking();
        OrbScript(test::BarMenuEntry('T', 48, 1731) + "answer no\n");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        OrbOriginal(1731);
        OrbNow.rebuilt = OrbWorking();
        OrbScript("wait 500\nquit\n");
    });
    OrbScript(OrbEnter() + test::BarMenuEntry('M', 47, 1762));
}

// File › Import picture; an object of the relief line tool (1724) on a
// line across the middle of the picture (framed from the pool, applied);
// Milling › Add border; Tools › Relief.
std::pair<f32, f32> OrbAt(f32 u, f32 v) {
    const TReliefHeader h = OrbHeader(OrbNow.imported);
    return {h.x0 + u * f32(h.columns - 1) * h.dx, h.y0 + v * f32(h.rows - 1) * h.dy};
}

void OrbObjectRoad() {
    OrbArrange({3306, 1724, 1762, 1731});
    SwitchCurrentLayer(3, false);
    RegisterReliefWorkspaceCommand(3306, 3306, [] {
        OrbImport();
        const auto [x1, y] = OrbAt(0.25f, 0.5f);
        const f32 x2 = OrbAt(0.75f, 0.5f).first;
        const TVectorRecord line[2] = {{11, x1, y, 0}, {10, x2, y, 0}};
        // Into the workspace's contour pool, where the tool's frame picks it.
        std::ofstream(OrbNow.runDir + kParkedFile, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(line), sizeof line);
        OrbScript(test::BarMenuEntry('E', 46, 1724));
    });
    RegisterReliefWorkspaceCommand(1724, 1724, [] {
        const auto [x1, y1] = OrbAt(0.15f, 0.35f);
        const auto [x2, y2] = OrbAt(0.85f, 0.65f);
        OrbScript(test::WorkspaceFrame(x1, y1, x2, y2) + test::WorkspaceEntry(kSweepEntryApply) + "wait 300\n" +
                  test::BarMenuEntry('M', 47, 1762));
        OrbOriginal(1724);
        OrbNow.opened = OrbWorking();  // the picture with its object
    });
    RegisterReliefWorkspaceCommand(1762, 1762, [] { OrbBorder(test::BarMenuEntry('T', 48, 1731)); });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        OrbOriginal(1731);
        OrbNow.rebuilt = OrbWorking();
        OrbScript("wait 500\nquit\n");
    });
    OrbScript(OrbEnter() + test::BarMenuEntry('F', 45, 3306));
}

class ReliefOpenRebuildRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(58) + 10)] = 1;
        // The mesh export's tolerance at its least: the fewest cells merged
        // into blocks, the most grid points corners of the surface.
        std::memcpy(par.data() + ParamRecordOffset(kMeshToleranceRecord) + 4, &kMeshToleranceMin, 4);
        WriteAll(RunPath("QUOR.PAR"), par);
        const std::string make =
            "from PIL import Image\nimport math,sys\nw,h=47,33\nim=Image.new('L',(w,h))\n"
            "im.putdata([int(100+60*math.sin(x/6.0)*math.cos(y/4.0)+x) for y in range(h) for x in range(w)])\n"
            "im.save(sys.argv[1])\n";
        const test::ArgvResult made = test::RunArgv({test::OraclePython(), "-c", make, RunPath("iso.BMP")});
        ASSERT_EQ(made.code, 0) << made.err;
        OrbNow = TOrbSteps{};
        OrbNow.runDir = RunDir();
    }
    // The oracle's "key value" lines.
    static std::map<std::string, std::string> Keys(const std::string& out) {
        std::map<std::string, std::string> m;
        std::istringstream in(out);
        std::string key, value;
        while (in >> key && std::getline(in, value)) m[key] = value.substr(value.find_first_not_of(' '));
        return m;
    }
};

TEST_F(ReliefOpenRebuildRun, TheReliefOpenedIsTheOneReliefRebuildsEveryCell) {
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OrbFirstRoad; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_GT(OrbNow.imported.size(), 128u) << log;
    ASSERT_GT(OrbHeader(OrbNow.bordered).columns, OrbHeader(OrbNow.imported).columns) << log;
    ASSERT_EQ(OrbNow.saved, OrbNow.bordered) << log;
    ASSERT_TRUE(Exists(RunPath("iso.QRP"))) << log;
    const std::vector<i16> saved = test::ReliefHeights(OrbNow.saved);
    const TReliefHeader s = OrbHeader(OrbNow.saved);
    ASSERT_GT(s.zmax, s.zmin);
    EXPECT_EQ(test::ReliefHeights(OrbNow.opened), saved) << log;
    // Relief rebuilds on the relief opened: every cell as saved, and the
    // header's range (what the info panel shows) the one it holds.
    ASSERT_GT(OrbNow.rebuilt.size(), 128u) << log;
    EXPECT_EQ(test::ReliefHeights(OrbNow.rebuilt), saved);
    const TReliefHeader r = OrbHeader(OrbNow.rebuilt);
    EXPECT_EQ(r.zmin, s.zmin);
    EXPECT_EQ(r.zmax, s.zmax);
    EXPECT_FLOAT_EQ(r.zmaxMm - r.zminMm, s.zmaxMm - s.zminMm);

    // The closed STL read by admesh, and by numpy-stl beside the saved
    // relief: every corner of its surface on a grid point, at the saved
    // height there.
    ASSERT_TRUE(OrbNow.exported) << log;
    ASSERT_TRUE(Exists(RunPath("iso.STL"))) << log;
    WriteAll(RunPath("saved.TMR"), OrbNow.saved);
    const test::ArgvResult admesh = test::RunArgv({"admesh", RunPath("iso.STL")});
    ASSERT_EQ(admesh.code, 0) << admesh.err;
    const auto field = [&](const std::string& name) {
        const std::size_t at = admesh.out.find(name);
        return at == std::string::npos ? std::nan("") : std::atof(admesh.out.c_str() + at + name.size());
    };
    const f64 top = f64(s.z0) + f64(s.zmax) * f64(s.dz);
    EXPECT_NEAR(field("Max Z ="), top, 1e-3) << admesh.out;
    EXPECT_GT(field("Max Z =") - field("Min Z ="), 0.5 * (f64(s.zmax) - s.zmin) * s.dz) << admesh.out;
    const test::ArgvResult mesh =
        test::RunArgv({test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/mesh_oracle.py",
                       RunPath("iso.STL"), RunPath("saved.TMR"), "solid"});
    ASSERT_EQ(mesh.code, 0) << mesh.err;
    const auto m = Keys(mesh.out);
    EXPECT_EQ(m.at("offgrid"), "0") << mesh.out;
    EXPECT_EQ(m.at("offheight"), "0") << mesh.out;
    // Once the export ended its progress bar is gone: none of the bar in
    // the coordinate panel's place.
    Image after;
    ASSERT_TRUE(LoadPng(RunPath("after-export.png"), after));
    EXPECT_EQ(test::ProgressBarPixels(after), 0);
}

TEST_F(ReliefOpenRebuildRun, ARestartKeepsTheBaseAndANewReliefStartsFlat) {
    // The first start: the picture imported, then the program ends.
    EXPECT_EQ(Run("", [] {
                  ShellServices.startWindow = [] {
                      OrbArrange({3306});
                      RegisterReliefWorkspaceCommand(3306, 3306, [] {
                          OrbImport();
                          OrbScript("wait 500\nquit\n");
                      });
                      OrbScript(OrbEnter() + test::BarMenuEntry('F', 45, 3306));
                  };
              }, false),
              kExitQuitMessage);
    ASSERT_GT(OrbNow.imported.size(), 128u) << ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<i16> picture = test::ReliefHeights(OrbNow.imported);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath(kReliefBaseFile))), picture);
    // The next start rebuilds on the picture; a new relief is flat and
    // drops the base.
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OrbSecondRoad; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::ReliefHeights(OrbNow.rebuilt), picture) << log;
    ASSERT_GT(OrbNow.renewed.size(), 128u) << log;
    const std::vector<i16> renewed = test::ReliefHeights(OrbNow.renewed);
    EXPECT_EQ(renewed, std::vector<i16>(renewed.size(), 0)) << log;
    EXPECT_FALSE(Exists(RunPath(kReliefBaseFile)));
}

TEST_F(ReliefOpenRebuildRun, AnUndoAfterAnOpenBringsBackTheBaseOfTheReliefItShows) {
    const std::string start = OrbReliefOfGrid(3), other = OrbReliefOfGrid(-2);
    WriteAll(RunPath("RELAR0.TMR"), start);
    WriteAll(RunPath("other.QRL"), other);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OrbUndoRoad; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_GT(OrbHeader(OrbNow.bordered).columns, OrbHeader(start).columns) << log;
    ASSERT_EQ(test::ReliefHeights(OrbNow.opened), test::ReliefHeights(other)) << log;
    // Undo gives the relief the border was added to, and with it its base
    // (none): Relief keeps it as the user said, not the relief opened.
    ASSERT_EQ(test::ReliefHeights(OrbNow.undone), test::ReliefHeights(start)) << log;
    EXPECT_EQ(test::ReliefHeights(OrbNow.rebuilt), test::ReliefHeights(start)) << log;
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath(kReliefBaseFile))), test::ReliefHeights(start));
}

TEST_F(ReliefOpenRebuildRun, ABorderUnderAnObjectBordersTheBaseAlike) {
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OrbObjectRoad; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_GT(OrbNow.imported.size(), 128u) << log;
    // The object raised the picture inside its square.
    const std::vector<i16> picture = test::ReliefHeights(OrbNow.imported), withObject = test::ReliefHeights(OrbNow.opened);
    ASSERT_EQ(withObject.size(), picture.size()) << log;
    ASSERT_NE(withObject, picture) << log;
    ASSERT_GT(OrbHeader(OrbNow.bordered).columns, OrbHeader(OrbNow.imported).columns) << log;
    // Relief rebuilds the bordered picture under the object: every cell as
    // the border left it, nothing flat.
    ASSERT_GT(OrbNow.rebuilt.size(), 128u) << log;
    EXPECT_EQ(test::ReliefHeights(OrbNow.rebuilt), test::ReliefHeights(OrbNow.bordered)) << log;
    EXPECT_EQ(OrbHeader(OrbNow.rebuilt).columns, OrbHeader(OrbNow.bordered).columns);
}

}  // namespace
}  // namespace quor
