// Rearranging the objects of the CAM-sort workspace in a scripted run of
// the whole program: an arrangement of three objects loaded; from the
// navigator a 2 x 2 grid of the first, a copy of the second placed by
// typed coordinates and then (End, Down: still the last) put first in the
// order; the third deleted by 3406; in the tool-list editor two lines cut,
// one block switched off, the lines pasted back before the first and OK.
// Every object's records are its source moved by its placement, the frames
// lie on the plate apart (shapely), and the job built from the list holds
// the switched-on blocks once each in the edited order. A move given up, a
// move, a part replaced and one object previewed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CamSortFixture.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/CamSortObjectEditCommands.h"
#include "jobs/CamSortSettings.h"
#include "jobs/CamSortToolList.h"
#include "jobs/CamSortToolListEditor.h"
#include "jobs/CamSortWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::CsRecs;
using test::TCsBlock;

std::string gCoeShots;

TCsBlock CoeBlock(const char* tool, f32 frs, u16 station) {
    TCsBlock b;
    b.tool = tool;
    b.frs = frs;
    b.station = station;
    b.path = test::CsSquare(0, 0, 10);
    return b;
}

const TCsBlock kCoeA = CoeBlock("Mill A", 1.0f, 1), kCoeB = CoeBlock("Mill B", 2.0f, 2),
               kCoeC = CoeBlock("Mill C", 3.0f, 3);

CsRecs CoeArrangement() {
    CsRecs r = {MakeRecord(1, 0, 0, 0), MakeRecord(5, 200, 150, 0)};
    for (const CsRecs& o : {test::CsObject("A", 20, 20, {kCoeA}), test::CsObject("B", 80, 20, {kCoeB}),
                            test::CsObject("C", 20, 80, {kCoeC})})
        r.insert(r.end(), o.begin(), o.end());
    return r;
}

std::string CoeOpen(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    std::string s = test::TapCentre(f) + "key End\n";
    for (int k = 0; k < 40; ++k) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

// An entry of a menu list as RunMenuList lays it out (a copy: the layout
// tidies the list it is given).
TButtonRec CoeEntry(TMenuList m, int entry) { return LayoutMenuList(m, 21, 2, 0).entries[std::size_t(entry - 1)]; }

class CamSortObjectEditRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCoeShots = RunDir();
        WriteAll(RunPath("THREE.FPR"), test::CsBytes(CoeArrangement()));
    }
};

TEST_F(CamSortObjectEditRun, GridCopyOrderDeleteAndToolListEdited) {
    ShellServices.startWindow = [] {
        ShortString<255> folder(WorkDir);
        WriteParamRecord(kCamSortLoadFolderRecord, &folder, 256);
        WriteCamSortSettings(TCamSortSettings{0x4203, 3, 1, 1, 5000, 10.0f});
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "wait 500\n" + CoeOpen("THREE.FPR") + test::kRest;
        // The navigator on object 1: rows and grids, a grid of 2 x 2 with
        // the proposed distances.
        TMenuList nav;
        BuildObjectNavigatorMenu(nav);
        const TButtonRec grid = CoeEntry(nav, 7);
        s += test::MenuListEntry(kCamSortMenuSet, 3421) + "wait 300\n" + test::TapCentre(grid) + "wait 300\n";
        const i16 savedX = CursorPosX, savedY = CursorPosY;
        CursorPosX = i16((grid.left + grid.right) / 2);
        CursorPosY = i16((grid.top + grid.bottom) / 2);
        TMenuList kind;
        BuildRowArrayMenu(kind);
        CursorPosX = savedX;
        CursorPosY = savedY;
        s += test::TapCentre(CoeEntry(kind, 2)) + "wait 300\n" + test::TypedField("2") + test::TypedField("2") +
             "key F1\nwait 500\n";
        // The next object (2) copied, the copy placed by typed coordinates.
        s += test::TapCentre(CoeEntry(nav, 4)) + "wait 300\n" + test::TapCentre(CoeEntry(nav, 6)) +
             "wait 300\ntext 120 80\nwait 50\nkey Enter\nwait 500\n";
        // End, then Down: still the last object (the copy); to the first
        // place in the order, OK.
        s += "key End\nwait 200\nkey Down\nwait 200\npng " + gCoeShots + "navigator.png\n";
        TMenuList order;
        BuildObjectOrderMenu(order, true);
        s += test::TapCentre(CoeEntry(nav, 9)) + "wait 300\n" + test::TapCentre(CoeEntry(order, 2)) + "wait 300\n" +
             test::TapCentre(CoeEntry(order, 6)) + "wait 500\n";
        const TButtonRec& close = CoeEntry(nav, 1);
        s += test::DownUp((close.left + close.right) / 2, (close.top + close.bottom) / 2, "right") + "wait 300\n";
        // Object C deleted: picked by typed coordinates.
        s += test::MenuListEntry(kCamSortMenuSet, 3406) + "wait 300\ntext 25 85\nwait 50\nkey Enter\nanswer yes\nwait 500\n";
        // The tool-list editor: lines 2 and 3 cut (one after the other),
        // the fourth of the remaining lines switched off, the cut lines pasted before the
        // first, OK.
        const TToolListEditorLayout ed = ToolListEditorLayout();
        auto row = [&](int k) {
            return test::Tap(ed.list.left + 60, ed.list.top + 16 * k + 8);
        };
        s += test::MenuListEntry(kCamSortMenuSet, 3415) + "wait 500\n";
        s += row(1) + test::TapCentre(ed.buttons[0]) + "wait 800\n" + row(1) + test::TapCentre(ed.buttons[0]) +
             "wait 800\n";
        s += row(3) + test::TapCentre(ed.buttons[2]) + "wait 800\n";
        s += row(0) + test::TapCentre(ed.buttons[1]) + "wait 800\npng " + gCoeShots + "editor.png\n" +
             test::TapCentre(ed.buttons[9]) + "wait 800\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* png : {"navigator.png", "editor.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
    EXPECT_FALSE(LogHas("#34", "not available")) << log;

    // The objects: the copy of B first, then A, B and A's three copies.
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(RunPath(kCamSortFile), table);
    ASSERT_EQ(table.size(), 6u) << log;
    struct TWant {
        const char* name;
        TCsBlock block;
        f32 dx, dy;
    };
    const TWant want[6] = {{"B", kCoeB, 120, 80}, {"A", kCoeA, 20, 20}, {"B", kCoeB, 80, 20},
                           {"A", kCoeA, 30, 20},  {"A", kCoeA, 30, 30}, {"A", kCoeA, 20, 30}};
    const CsRecs all = test::CsFromBytes(ReadAll(RunPath(kCamSortFile)));
    for (std::size_t k = 0; k < 6; ++k) {
        const TCamSortObject& e = table[k];
        EXPECT_EQ(e.name, want[k].name) << k;
        const CsRecs source = test::CsPathBlock(want[k].block, want[k].dx, want[k].dy);
        ASSERT_EQ(std::size_t(e.count), 7 + source.size()) << k;
        for (std::size_t i = 0; i < source.size(); ++i) {
            const TVectorRecord& got = all[std::size_t(e.start) + 7 + i];
            if (!((source[i].kind >= 10 && source[i].kind <= 13) || source[i].kind == 27)) continue;
            EXPECT_NEAR(+got.x, +source[i].x, 1e-4) << k << " " << i;
            EXPECT_NEAR(+got.y, +source[i].y, 1e-4) << k << " " << i;
        }
    }
    // Frames on the plate and apart (touching edges allowed), by shapely.
    std::string py = "from shapely.geometry import Polygon, box\nf=[]\n";
    for (const TCamSortObject& e : table) {
        const auto fr = CamSortFrame(e);
        py += "f.append(Polygon([";
        for (int k = 0; k < 4; ++k) py += "(" + std::to_string(fr[k].x) + "," + std::to_string(fr[k].y) + "),";
        py += "]))\n";
    }
    py += "plate=box(0,0,200,150)\n";
    py += "print(int(all(plate.covers(p) for p in f)), "
          "int(all(f[i].intersection(f[j]).area < 1e-6 for i in range(len(f)) for j in range(i))))\n";
    std::ofstream(RunPath("frames.py")) << py;
    ASSERT_EQ(std::system((quor::test::OraclePython() + " '" + RunPath("frames.py") + "' > '" + RunPath("frames.txt") + "'").c_str()),
              0);
    EXPECT_EQ(ReadAll(RunPath("frames.txt")), "1 1\n") << py;

    // The job of the list: A, B, the copy of B, A's first and second copy;
    // the third copy, switched off, is not in it.
    ASSERT_TRUE(BuildCamSortJob(RunPath(kCamSortFile), RunPath("JOB.TMP")));
    const std::vector<std::string> job = test::CsReadJob(RunDir(), RunPath("JOB.TMP"));
    const std::vector<std::string> expected = {
        test::CsExpectedLine(kCoeA, 20, 20), test::CsExpectedLine(kCoeB, 80, 20),
        test::CsExpectedLine(kCoeB, 120, 80), test::CsExpectedLine(kCoeA, 30, 20),
        test::CsExpectedLine(kCoeA, 30, 30)};
    ASSERT_EQ(job.size(), expected.size()) << log;
    for (std::size_t k = 0; k < job.size(); ++k) EXPECT_NE(job[k].find(expected[k]), std::string::npos) << k << job[k];
}

// 3404 on C given up with a right click (C stays byte for byte), 3404 on A
// placed by typed coordinates, 3408 on B with another part file, 3411 on C
// (its paths in the job preview); the tool-list editor left with Abbruch
// after a cut and a switch.
TEST_F(CamSortObjectEditRun, MovedGivenUpReplacedAndPreviewed) {
    TCsBlock c = kCoeC;
    c.path = test::CsSquare(0, 0, 15);
    WriteAll(RunPath("PARTC.TM1"), test::CsBytes(test::CsPathBlock(c, 0, 0)));
    ShellServices.startWindow = [] {
        ShortString<255> folder(WorkDir);
        WriteParamRecord(kCamSortLoadFolderRecord, &folder, 256);
        WriteParamRecord(TParamRecord(9), &folder, 256);
        WriteCamSortSettings(TCamSortSettings{0x4203, 3, 1, 1, 5000, 10.0f});
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3413) + "wait 500\n" + CoeOpen("THREE.FPR") + test::kRest;
        s += test::MenuListEntry(kCamSortMenuSet, 3404) + "wait 300\ntext 25 85\nwait 50\nkey Enter\nwait 300\n" +
             "move 700 500\nwait 100\n" + test::DownUp(700, 500, "right") + "wait 300\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3404) + "wait 300\ntext 25 25\nwait 50\nkey Enter\nwait 300\n" +
             "text 100 100\nwait 50\nkey Enter\nwait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3408) + "wait 300\ntext 85 25\nwait 50\nkey Enter\nanswer yes\n" +
             "wait 300\n" + CoeOpen("PARTC.TM1") + "wait 300\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3411) + "wait 300\ntext 25 85\nwait 50\nkey Enter\nwait 500\npng " +
             gCoeShots + "object-preview.png\nkey Esc\nwait 500\n";
        // The tool-list editor: a line cut, one switched off, Abbruch (the
        // cut line is put back with its information first).
        const TToolListEditorLayout ed = ToolListEditorLayout();
        const auto row = [&](int k) { return test::Tap(ed.list.left + 60, ed.list.top + 16 * k + 8); };
        s += test::MenuListEntry(kCamSortMenuSet, 3415) + "wait 500\n" + row(0) + test::TapCentre(ed.buttons[0]) +
             "wait 800\n" + row(0) + test::TapCentre(ed.buttons[2]) + "wait 800\n" +
             test::TapCentre(ed.buttons[10]) + "wait 800\nanswer ok\nwait 300\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("object-preview.png")));
    EXPECT_FALSE(LogHas("#34", "not available")) << log;
    EXPECT_TRUE(LogHas("#9900", "Back")) << log;
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(RunPath(kCamSortFile), table);
    ASSERT_EQ(table.size(), 3u) << log;
    const CsRecs all = test::CsFromBytes(ReadAll(RunPath(kCamSortFile)));
    // C untouched by the move given up and the editor left with Abbruch
    // (OK would have numbered its path header): its block byte for byte.
    const CsRecs sourceC = test::CsObject("C", 20, 80, {kCoeC});
    EXPECT_EQ(test::CsBytes(CsRecs(all.begin() + table[1].start, all.begin() + table[1].start + table[1].count)),
              test::CsBytes(sourceC));
    // A moved from (20, 20) to (100, 100); B's place taken by the part C
    // file, appended last, its records at B's reference point.
    const CsRecs movedA = test::CsPathBlock(kCoeA, 100, 100), newB = test::CsPathBlock(c, 80, 20);
    EXPECT_EQ(table[0].name, "A");
    EXPECT_NE(table[2].name.find("PARTC.TM1"), std::string::npos) << table[2].name;
    EXPECT_NEAR(+table[2].reference.x, 80, 1e-4);
    for (const auto& [k, want] : {std::pair<int, const CsRecs*>{0, &movedA}, {2, &newB}}) {
        ASSERT_EQ(std::size_t(table[std::size_t(k)].count), 7 + want->size()) << k;
        for (std::size_t i = 0; i < want->size(); ++i) {
            const TVectorRecord& got = all[std::size_t(table[std::size_t(k)].start) + 7 + i];
            if ((*want)[i].kind < 10 || (*want)[i].kind > 13) continue;
            EXPECT_NEAR(+got.x, +(*want)[i].x, 1e-4) << k << " " << i;
            EXPECT_NEAR(+got.y, +(*want)[i].y, 1e-4) << k << " " << i;
        }
    }
}

}  // namespace
}  // namespace quor
