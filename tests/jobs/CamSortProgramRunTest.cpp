// The CAM-sort workspace in scripted runs of the whole program: entered
// from the Workspaces menu, a save with no objects refused, an arrangement
// of three objects loaded, its object list shown, stations assigned from
// the station menu, two entries swapped in the tool-list text, and the job
// exported as DIN/ISO dialect 0 and read by LinuxCNC's interpreter in the
// order the tool list settles; the settings record stored on leaving. A
// damaged arrangement is refused and leaves the loaded one as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "CamSortFixture.h"
#include "../nc/DinIsoJob.h"
#include "../nc/NcSafety.h"
#include "../nc/Record14.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/CamSortSettings.h"
#include "jobs/CamSortToolListCommands.h"
#include "jobs/CamSortToolListEditor.h"
#include "jobs/CamSortWorkspace.h"
#include "platform/PascalFile.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::CsRecs;
using test::TCsBlock;

// Mill 3 twice (blocks A and C, C still at station 7), the engraver (B)
// and the drill (D), numbered 1-4 in that order, all but C at station 0.
TCsBlock CsrBlock(const char* tool, f32 frs, u16 station, f32 seq, f32 x, f32 y, f32 side) {
    TCsBlock b;
    b.tool = tool;
    b.frs = frs;
    b.station = station;
    b.sequence = seq;
    b.path = test::CsSquare(x, y, side);
    return b;
}

CsRecs CsrArrangement() {
    CsRecs r = {MakeRecord(1, 0, 0, 0), MakeRecord(5, 200, 150, 0)};
    for (const CsRecs& o : {test::CsObject("Bracket", 20, 20, {CsrBlock("Mill 3", 1.5f, 0, 1, 0, 0, 10)}),
                            test::CsObject("Disc", 80, 20,
                                           {CsrBlock("Engraver", 0.1f, 0, 2, 0, 0, 10),
                                            CsrBlock("Mill 3", 1.5f, 7, 3, 15, 0, 8)}),
                            test::CsObject("Plate", 20, 80, {CsrBlock("Drill 2", 1.0f, 0, 4, 0, 0, 10)})})
        r.insert(r.end(), o.begin(), o.end());
    return r;
}

std::string gCsrShots;
TCamSortSettings gCsrSettings{0x4203, 3, 0, 1, 5000, 15.0f};

std::string CsrOpen(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    std::string s = test::TapCentre(f) + "key End\n";
    for (int k = 0; k < 40; ++k) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

// The point a menu-list entry of set 18 is tapped at.
void CsrEntryPoint(TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(kCamSortMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
        }
}

void CsrPrepare() {
    ShortString<255> folder(WorkDir);
    WriteParamRecord(kCamSortLoadFolderRecord, &folder, 256);
    WriteParamRecord(kCamSortSaveFolderRecord, &folder, 256);
    WriteCamSortSettings(gCsrSettings);
    TDinIsoSettings s = test::StoredRecord14();
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    test::StoreRecord14(s);
    test::SetArcTolerance(0.0f);
}

class CamSortRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCsrShots = RunDir();
        WriteAll(RunPath("JOB3.FPR"), test::CsBytes(CsrArrangement()));
    }
    TCamSortSettings SavedSettings() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        TCamSortSettings s{};
        const std::size_t at = std::size_t(ParamRecordOffset(kCamSortSettingsRecord));
        if (par.size() >= at + sizeof s) std::memcpy(&s, par.data() + at, sizeof s);
        return s;
    }
};

TEST_F(CamSortRun, ArrangementSortedStationedAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = [] {
        CsrPrepare();
        i32 sx = 0, sy = 0, ex = 0, ey = 0;
        CsrEntryPoint(3418, sx, sy);
        CsrEntryPoint(3417, ex, ey);
        TMenuList stations = StationMenuList(i16(sx), i16(sy));
        const TMenuListLayout lay = LayoutMenuList(stations, 21, 2, 0);
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\npng " + gCsrShots +
                        "camsort-empty.png\n";
        // Saving nothing: error 42, no dialog.
        s += test::MenuListEntry(kCamSortMenuSet, 3414) + "answer ok\nwait 200\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "wait 500\n" + CsrOpen("JOB3.FPR") + test::kRest + "png " +
             gCsrShots + "camsort-loaded.png\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3416) + "wait 500\npng " + gCsrShots + "camsort-objects.png\nkey Esc\nwait 300\n";
        // Stations assigned: the tool table is shown, then closed.
        s += test::MenuListEntry(kCamSortMenuSet, 3418) + "wait 300\n" + test::TapCentre(lay.entries[0]) + "wait 500\npng " +
             gCsrShots + "camsort-stations.png\nkey Esc\nwait 300\n";
        // The first two lines of the tool list become "  2" and "  1": the
        // number changed and the 45 characters of the columns after it
        // deleted ("  1 FEt= 0.500 WSt=   1 Nam=" and a name of 20).
        std::string rest;
        for (int k = 0; k < 45; ++k) rest += "key Del\n";
        // The list as text from the tool-list editor's text button; the
        // editor closed with OK.
        const TToolListEditorLayout ed = ToolListEditorLayout();
        s += test::MenuListEntry(kCamSortMenuSet, 3415) + "wait 500\n" + test::TapCentre(ed.buttons[6]) +
             "wait 500\nkey Right\nkey Right\nkey Del\ntext 2\n" + rest + "key Down\nkey Back\ntext 1\n" + rest +
             "wait 100\nkey Esc\nanswer yes\nwait 500\n" + test::TapCentre(ed.buttons[9]) + "wait 800\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3417) + "wait 800\n" + test::ExportMenuEntry(3107, ex, ey) + "wait 500\n" +
             test::DinIsoSettingsOk() + test::TapCentre(FileDialogLayout().nameField) +
             "text CSJOB\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    int stored = 0;  // the save with no objects wrote nothing
    for (const auto& f : fs::directory_iterator(RunDir())) stored += f.path().extension() == ".FPR";
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(LogHas("#3413", "Arrangement loaded")) << log;
    EXPECT_FALSE(LogHas("#34", "not available")) << log;
    for (const char* png : {"camsort-empty.png", "camsort-loaded.png", "camsort-objects.png", "camsort-stations.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;

    // The work file: stations 1 (mill), 2 (engraver), 3 (drill), the
    // engraver's block first after the swap.
    TToolList l;
    ASSERT_TRUE(ReadToolList(RunPath("CAMSortDat.TM1"), l));
    ASSERT_EQ(l.size(), 4u);
    NumberToolList(l);
    std::string order;
    for (const TToolListEntry& e : l) order += e.tool.Nam.Str().substr(0, 1) + std::to_string(+e.tool.WSt);
    EXPECT_EQ(order, "E2M1M1D3") << ReadAll(RunPath("CAMSortWZ.TXT"));
    EXPECT_TRUE(StationsConsistent(l));

    // The program: read by rs274 without error, its cuts in the order of
    // the list, its tools changed to 2, 1, 3.
    std::string program;
    for (const auto& f : fs::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "CSJOB") program = ReadAll(f.path().string());
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D3.0 Z0 ;m\nT2 P2 D0.2 Z0 ;e\nT3 P3 D2.0 Z0 ;d\n",
                                         calls, test::Rs274MachineParams()))
        << program << ReadAll(RunPath("rs274.log"));
    struct TBox {
        char name;
        f32 x0, y0, x1, y1;
    };
    const TBox boxes[] = {{'A', 20, 20, 30, 30}, {'B', 80, 20, 90, 30}, {'C', 95, 20, 103, 28}, {'D', 20, 80, 30, 90}};
    std::string cuts;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind == 'T') continue;
        for (const TBox& b : boxes)
            if (m.to.x >= b.x0 - 0.01 && m.to.x <= b.x1 + 0.01 && m.to.y >= b.y0 - 0.01 && m.to.y <= b.y1 + 0.01 &&
                (cuts.empty() || cuts.back() != b.name))
                cuts += b.name;
    }
    EXPECT_EQ(cuts, "BACD") << program;
    std::string tools;
    const std::regex select("SELECT_TOOL\\((\\d+)\\)");
    for (auto it = std::sregex_iterator(calls.begin(), calls.end(), select); it != std::sregex_iterator(); ++it)
        if (tools.empty() || tools.back() != (*it)[1].str().back()) tools += (*it)[1].str();
    EXPECT_EQ(tools, "213") << calls;

    // The settings record stored on leaving.
    const TCamSortSettings saved = SavedSettings();
    EXPECT_EQ(std::memcmp(&saved, &gCsrSettings, sizeof saved), 0);
}

TEST_F(CamSortRun, DamagedArrangementLeavesTheLoadedOne) {
    CsRecs bad = CsrArrangement();
    const i32 past = 100000;
    std::memcpy(reinterpret_cast<char*>(&bad[2 + 2]) + 1, &past, 4);
    WriteAll(RunPath("BAD.FPR"), test::CsBytes(bad));
    ShellServices.startWindow = [] {
        CsrPrepare();
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "wait 500\n" + CsrOpen("JOB3.FPR");
        s += test::MenuListEntry(kCamSortMenuSet, 3416) + "wait 500\nkey Esc\nwait 300\n";
        // Saving the loaded objects first: no. The damaged file: its box.
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "answer no\nwait 500\n" + CsrOpen("BAD.FPR") +
             "answer ok\nwait 300\n";
        // Saved again, then saved on a full disk: the failure is reported.
        s += test::MenuListEntry(kCamSortMenuSet, 3414) + "wait 500\n" + CsrOpen("AGAIN") +
             test::MenuListEntry(kCamSortMenuSet, 3414) + "wait 500\n" + CsrOpen("FULL") + "answer ok\nwait 300\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        faults::FailOperation("FULL.FPR.part", 1, ENOSPC, faults::Op::Write);
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(LogHas("#3413", "Arrangement refused")) << ReadAll(RunPath("MENUREC.TXT"));
    test::ExpectGolden(ReadAll(RunPath("CAMSortWZ.TXT")), "camsort/CAMSortWZ.TXT");
    const std::string good = test::CsBytes(CsrArrangement());
    EXPECT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), good.substr(26));
    EXPECT_EQ(ReadAll(RunPath("AGAIN.FPR")), good);
    EXPECT_TRUE(LogHas("#0000", "IOFehler 1011")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(Exists(RunPath("FULL.FPR")));
    EXPECT_FALSE(Exists(RunPath("FULL.FPR.part")));
}

// More distinct tools than the tool dialog holds: refused with a box, the
// work file untouched.
TEST_F(CamSortRun, StationDialogRefusesMoreThan200Tools) {
    std::vector<TCsBlock> blocks;
    for (int k = 0; k < 201; ++k) {
        TCsBlock b = CsrBlock("T", 0.1f + 0.05f * f32(k), 0, f32(k + 1), 0, 0, 5);
        b.path.resize(2);
        blocks.push_back(b);
    }
    CsRecs many = {MakeRecord(1, 0, 0, 0), MakeRecord(5, 200, 150, 0)};
    const CsRecs o = test::CsObject("Many", 10, 10, blocks);
    many.insert(many.end(), o.begin(), o.end());
    WriteAll(RunPath("MANY.FPR"), test::CsBytes(many));
    ShellServices.startWindow = [] {
        CsrPrepare();
        i32 sx = 0, sy = 0;
        CsrEntryPoint(3418, sx, sy);
        TMenuList stations = StationMenuList(i16(sx), i16(sy));
        const TMenuListLayout lay = LayoutMenuList(stations, 21, 2, 0);
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "wait 500\n" + CsrOpen("MANY.FPR");
        s += test::MenuListEntry(kCamSortMenuSet, 3418) + "wait 300\n" + test::TapCentre(lay.entries[2]) +
             "answer ok\nwait 300\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), ReadAll(RunPath("MANY.FPR")).substr(26));
}

}  // namespace
}  // namespace quor
