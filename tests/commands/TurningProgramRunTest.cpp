// "Turning path" (code 796, menu "Paths") in scripted runs of the whole
// program: a stepped shaft drawn above the axis is selected, moved to the
// axis behind one undo level, hatched for roughing into the path block and
// written as the lathe controller's NC program, which LinuxCNC's reader
// follows along the profile; a selection of two contours is refused and
// stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands/LatheProfile.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "TurningFixtures.h"

namespace quor {
namespace {

using test::Records;
using test::operator+;

const Records kRunShaft = {MakeRecord(11, 40, 5), MakeRecord(10, 30, 5),  MakeRecord(10, 30, 1),
                           MakeRecord(10, 15, 1), MakeRecord(10, 10, -3), MakeRecord(10, 0, -3)};

struct TTurningLook {
    Records selection, path, layer;
    int undoLevels = 0;
};
std::vector<TTurningLook> gTurningLooks;
struct TTurningRun {
    Records layer;
    int mode = 0;  // 0 refused (the box answered), 1 no NC program, 2 the NC program written
};
TTurningRun gTurningRun;
std::string gTurningPng;

void TurningLook() {
    TTurningLook l;
    l.selection = test::ReadRecords("VekAR1.TMP");
    l.path = test::ReadRecords("VekAR2.TMP");
    l.layer = test::ReadRecords("Layer0.TMP");
    for (const TUndoLevel& level : UndoStack) l.undoLevels += UndoLevelEmpty(level) ? 0 : 1;
    gTurningLooks.push_back(l);
}

void ArrangeTurning() {
    test::WriteRecords("Layer0.TMP", gTurningRun.layer);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    TToolRecord t{};
    GetTool(t, 1);
    t.FEt = 0.5f;
    t.FrS = 0.4f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.WSt = 1;
    t.Spd = 1500;
    t.StZ = 100000;
    PutTool(t, 1);
    const TLatheSettings s{1, kLatheMoveToAxis, kLatheHatched, 1.0f};
    WriteParamRecord(kLatheRecord, &s, i32(sizeof s));
    ShellServices.redrawScreen(2);
    std::string script = "key Alt+S\nwait 50\nkey A\nwait 200\n" + test::BarMenuEntry('P', 7, 796) + "wait 300\n" +
                         "png " + gTurningPng + "turning-dialog.png\nkey F1\nwait 1500\n";
    if (gTurningRun.mode == 2) {
        script += "answer yes\nwait 500\n" + test::TapCentre(FileDialogLayout().nameField) +
                  "text LATHE\nwait 20\nkey Enter\nwait 1500\npng " + gTurningPng + "turning-path.png\n";
    } else {
        script += gTurningRun.mode == 1 ? "answer no\nwait 300\n" : "answer ok\nwait 300\n";
    }
    script += "key Alt+F\nwait 50\nkey O\nwait 200\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "quit\n"));
}

class TurningSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTurningLooks.clear();
        gTurningPng = RunDir();
        RegisterCommandHandler(3011, 3011, TurningLook);
        ShellServices.startWindow = ArrangeTurning;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "LATHE") return e.path().string();
        return std::string();
    }
};

TEST_F(TurningSession, ShaftIsMovedHatchedAndWrittenForTheLathe) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    // First without the program: the block stays in its work file.
    gTurningRun = {kRunShaft, 1};
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTurningLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0796"));
    const TTurningLook l = gTurningLooks[0];
    // The selection moved down by 5 behind one undo level.
    ASSERT_EQ(l.selection.size(), kRunShaft.size());
    for (std::size_t k = 0; k < kRunShaft.size(); ++k) EXPECT_FLOAT_EQ(+l.selection[k].y, kRunShaft[k].y - 5);
    EXPECT_EQ(l.undoLevels, 1);
    // The block: header, hatch lines, the profile, the end record.
    ASSERT_GT(l.path.size(), kPathBlockRecords + kRunShaft.size());
    EXPECT_TRUE(RecordsHaveToolHeader(l.path.data(), int(l.path.size())));
    EXPECT_EQ(test::Pack(Records(l.path.end() - 1 - long(kRunShaft.size()), l.path.end() - 1)),
              test::Pack(l.selection));
    EXPECT_TRUE(Exists(RunPath("turning-dialog.png")));
    TearDown();
    SetUp();

    // Then with the program (the writer empties the job file after it).
    gTurningRun = {kRunShaft, 2};
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTurningLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::istringstream nc(ReadAll(path));
    std::string program, line;
    while (std::getline(nc, line))
        if (line.rfind("%", 0) != 0) program += line + "\n";
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.8 Z0 ;turning tool\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    // Every feed move ends inside the roughing region or on the profile:
    // x 0..40 and z between the profile's depth and the axis, the tool
    // centre on the drawing's lines (no radius offset).
    std::size_t feeds = 0;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind != 'F') continue;
        ++feeds;
        EXPECT_GE(m.to.x, -0.3);
        EXPECT_LE(m.to.x, 40.3);
        EXPECT_GE(m.to.z, -8.0 - 1e-3);
        EXPECT_LE(m.to.z, 0.001 + 1e-3);
    }
    EXPECT_GT(feeds, 10u) << program;
    // The last feeds trace the profile itself.
    const Records& p = l.selection;
    std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    std::size_t checked = 0;
    for (auto it = moves.rbegin(); it != moves.rend() && checked < p.size() - 1; ++it) {
        if (it->kind != 'F') continue;
        ++checked;
        double best = 1e9;
        for (std::size_t k = 1; k < p.size(); ++k)
            best = std::min(best, test::SegmentDistance(it->to.x, it->to.z, p[k - 1].x, p[k - 1].y, p[k].x, p[k].y));
        EXPECT_LE(best, 0.002) << program;
    }
}

TEST_F(TurningSession, TwoContoursAreRefusedUnchanged) {
    Records two = kRunShaft + kRunShaft;
    for (std::size_t k = kRunShaft.size(); k < two.size(); ++k) two[k].x += 50;
    gTurningRun = {two, 0};
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTurningLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gTurningLooks[0].selection), test::Pack(two));
    EXPECT_EQ(gTurningLooks[0].undoLevels, 0);
    EXPECT_TRUE(gTurningLooks[0].path.empty());
}

}  // namespace
}  // namespace quor
