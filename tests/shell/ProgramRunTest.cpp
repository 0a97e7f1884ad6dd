// Whole program runs in the headless backend: start-up on a fresh run
// directory, scripted sessions through the menus, the quit question and the
// exit procedure with its verified parameter save.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Modules.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/HeadlessBackend.h"
#include "platform/PascalFile.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "shell/ProgramRunFixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {


class ProgramRun : public test::ProgramRunTest {};

TEST_F(ProgramRun, FreshDirectoryStartsAndTheScriptEndSavesTheParameters) {
    ASSERT_FALSE(Exists(RunPath("QUOR.PAR")));
    const int code = Run(std::string() + "wait 3000\nmove 600 400\n");
    EXPECT_EQ(code, kExitQuitMessage);

    for (const char* f : {"VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR", "EIGENSCH.TMP", "RAHMEN.TMP", "HS01.TMP",
                          "HS07.TMP", "VekArZw.TMP", "VekArZwC.TMP", "Layer0.TMP", "RELAR0.BAK"})
        EXPECT_TRUE(Exists(RunPath(f))) << f;
    for (int n = 0; n <= LayerCount; ++n) EXPECT_TRUE(Exists(RunPath("Layer" + std::to_string(n) + ".TMP"))) << n;
    EXPECT_TRUE(std::filesystem::is_directory(RunPath("PROJECT")));
    EXPECT_FALSE(Exists(RunPath("QR-TestNam.bak")));

    // The start block, in its order, then the end line of the exit procedure.
    const std::vector<std::string> expected{"#0000 : ----------", "#0000 : Start Ver.: 8.204.6", "#0000 : AktVerz=\\",
                                            "#9800 : EPar KA=", "#9801 : EPar FR=", "#9802 : FPar LF=",
                                            "#1090 : ", "#0000 : Comp: ", "#0000 : Ende: "};
    const std::vector<std::string> log = LogLines();
    std::size_t at = 0;
    for (const std::string& l : log)
        if (at < expected.size() && l.rfind(expected[at], 0) == 0) ++at;
    EXPECT_EQ(at, expected.size()) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0000 : Comp: ", ";  Mail: -;"));

    // The verified save: a full QUOR.PAR, no backup left over.
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
    EXPECT_FALSE(Exists(RunPath("QUORBak.PAR")));
    EXPECT_EQ(ParamBlock, nullptr);
}

TEST_F(ProgramRun, SecondStartKeepsTheWorkOfTheLastSession) {
    ASSERT_EQ(Run(std::string() + "wait 2500\n"), kExitQuitMessage);
    // The text store of the last session, with a note of its own.
    std::string hs01 = ReadAll(RunPath("HS01.TMP"));
    ASSERT_GE(hs01.size(), 379u);
    const std::string note = "last session";
    hs01[175] = char(note.size());
    hs01.replace(176, note.size(), note);
    WriteAll(RunPath("HS01.TMP"), hs01);
    WriteAll(RunPath("EIGENSCH.TMP"), std::string(13, 'x'));
    ASSERT_EQ(Run(std::string() + "wait 2500\n"), kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("HS01.TMP")), hs01);
    EXPECT_EQ(ReadAll(RunPath("EIGENSCH.TMP")), std::string(13, 'x'));
    // Two start blocks, two end lines.
    int starts = 0, ends = 0;
    for (const std::string& l : LogLines()) {
        starts += l.rfind("#0000 : Start ", 0) == 0;
        ends += l.rfind("#0000 : Ende: ", 0) == 0;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(ProgramRun, FailedWriteTestEndsWithCodeThreeAndWritesNoParameters) {
    testing::internal::CaptureStderr();
    const int code = Run("answer ok\n", [] { faults::FailOperation("QR-TestNam.bak", 1, EACCES, faults::Op::Open); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitWriteTestFailed);
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_FALSE(Exists(RunPath("QUOR.PAR")));
    EXPECT_FALSE(Exists(RunPath("Layer0.TMP")));
    EXPECT_FALSE(Exists(RunPath("QR-TestNam.bak")));
}

TEST_F(ProgramRun, ScriptedSessionPicksCommandsSwitchesLayerZoomsAndQuits) {
    WriteParams(1, 1);
    const std::string script = std::string() +
                               "wait 2500\n"
                               // the Draw menu by its bar hot key, then Line XY by its list hot key
                               "key Alt+D\nwait 50\nkey X\nwait 50\n"
                               // zoom in at the cursor
                               "move 600 400\nwait 50\nkey +\nwait 50\n"
                               // layer 3 in the layer column
                               "down left 8 121\nwait 50\nup left 8 121\nwait 50\n"
                               // quit through the File menu: no, then yes
                               "key Alt+F\nwait 50\nkey Q\nanswer no\nwait 50\n"
                               "key Alt+F\nwait 50\nkey Q\nanswer yes\n";
    const int code = Run(script);
    EXPECT_EQ(code, kExitNormal);
    EXPECT_TRUE(LogHas("#0114 : ", "Line XY")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0114 : ", "not available yet"));
    EXPECT_TRUE(LogHas("#7927 : "));
    EXPECT_TRUE(LogHas("#0000 : AktLayer# 3"));
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(CurrentLayer, 3);
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
    EXPECT_FALSE(Exists(RunPath("QUORBak.PAR")));
}

TEST_F(ProgramRun, QuitAnsweredNoKeepsTheProgramRunning) {
    WriteParams(1, 0);
    const std::string script = std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey Q\nanswer no\nwait 50\n";
    const int code = Run(script);
    // The program ran on after "no" until the script ended.
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

// A workspace command that leaves 9998 and then one that leaves 9999: the
// first does not end the main loop, the second ends it without the
// question. The session's run time is taken into whole seconds at exit.
int WorkspaceRuns = 0;
void LeavingWorkspace() {
    ++WorkspaceRuns;
    if (WorkspaceRuns == 1) {
        CurrentCommand = 9998;
        return;
    }
    u8* r0 = ParamBlock + ParamRecordOffset(0);
    const i32 ms = 1999, total = 5;
    std::memcpy(r0 + 48, &ms, 4);
    std::memcpy(r0 + 52, &total, 4);
    CurrentCommand = 9999;
}

TEST_F(ProgramRun, WorkspaceCodesEndTheLoopOnlyWith9999) {
    WriteParams(1, 0);
    WorkspaceRuns = 0;
    RegisterCommandHandler(3011, 3011, LeavingWorkspace);
    const int code = Run(std::string() +
                         "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\nkey O\nwait 50\nkey O\nwait 50\n");
    RegisterCommandHandler(3011, 3011, nullptr);
    EXPECT_EQ(code, kExitNormal);
    EXPECT_EQ(WorkspaceRuns, 2);
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    ASSERT_EQ(par.size(), std::size_t(kParamBlockSize));
    i32 ms, total;
    std::memcpy(&ms, par.data() + ParamRecordOffset(0) + 48, 4);
    std::memcpy(&total, par.data() + ParamRecordOffset(0) + 52, 4);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(total, 6);
}

// In the default display mode (icon panel only) the quit command is the
// File tab's icon: found once the panel is built, then clicked.
void ClickQuitIcon() {
    ASSERT_TRUE(PanelEntries);
    for (int slot = 7; slot <= kPanelSlots; ++slot) {
        if ((*PanelEntries)[slot].code != 9999) continue;
        const TButtonRec& r = PanelSlots[std::size_t(slot - 1)];
        const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
        ASSERT_TRUE(test::ProgramRunTest::Running()->AddScript("wait 2500\nmove " + at + "\nwait 50\ndown left " + at +
                                              "\nwait 50\nup left " + at + "\nwait 50\nanswer yes\nquit\n"));
        return;
    }
    ADD_FAILURE() << "no quit icon in the panel";
}

TEST_F(ProgramRun, DefaultDisplayQuitsThroughTheIconPanel) {
    ShellServices.startWindow = ClickQuitIcon;
    EXPECT_EQ(Run("", nullptr, false), kExitNormal);
    EXPECT_EQ(DisplayMode, 2);
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

std::vector<f32> ScalesSeen;
void RecordScale() { ScalesSeen.push_back(ViewScaleX); }

TEST_F(ProgramRun, ZoomKeyZoomsInAtTheCursor) {
    // The start window runs after the prologue's zoom to the work area.
    ScalesSeen.clear();
    ShellServices.startWindow = RecordScale;
    EXPECT_EQ(Run(std::string() + "wait 2500\nmove 500 500\nwait 50\nkey +\nwait 50\n"),
              kExitQuitMessage);
    ASSERT_EQ(ScalesSeen.size(), 1u);
    EXPECT_GT(ViewScaleX, ScalesSeen[0] * 1.4f);
}

// A command that ends on a failed file operation: the next pass of the main
// loop shows the error's box and logs it before the code is cleared.
void CommandWithFailedFile() { CamError = 1001; }

TEST_F(ProgramRun, PendingFileErrorOfACommandIsShownAndLogged) {
    WriteParams(1, 0);
    RegisterCommandHandler(3011, 3011, CommandWithFailedFile);
    test::BoxRecorder boxes;
    const int code = Run(std::string() + "wait 2500\nkey Alt+F\nwait 50\nkey O\nwait 50\n");
    EXPECT_EQ(code, kExitQuitMessage);
    const std::vector<std::string> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("1001"), std::string::npos) << texts[0];
    EXPECT_TRUE(LogHas("#0000 : ", "IOFehler 1001")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(CamError, 0);
}

// The stored sound mode is the one the beeps follow: a start with a data
// file missing beeps before its box, unless the user chose silence.
TEST_F(ProgramRun, StoredSoundModeSilencesTheBeeps) {
    std::filesystem::remove(RunPath("TKSBiPrg.DAT"));
    for (const u8 mode : {u8(2), u8(3)}) {
        SCOPED_TRACE(int(mode));
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 13)] = char(mode);
        WriteAll(RunPath("QUOR.PAR"), par);
        EXPECT_EQ(Run(std::string() + "answer ok\nwait 2500\n"), kExitQuitMessage);
        EXPECT_EQ(lastBeeps_, mode == 3 ? std::vector<i32>{} : std::vector<i32>{4});
    }
}

}  // namespace
}  // namespace quor
