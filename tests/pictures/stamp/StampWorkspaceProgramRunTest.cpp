// The stamp workspace in scripted runs of the whole program. With the
// contours of a stamp in the current layer, a user enters the workspace
// from the photo menu (9929), runs the stamp run (2010) with two tools and
// the special deep cut (2023) with a 3 mm conical tool from their dialogs, views the marks
// of the work layers (1108), exports each result (9926) as a DIN/ISO
// program of dialect 0 and leaves with 9900: the programs read in rs274, VekAR1.TMP is
// empty and VekARH0.TMP gone afterwards. A script that ends inside the
// workspace ends the program with code 255 and leaves no source behind;
// the window's close box inside it leaves through the exit steps and ends
// the program through the main loop; Esc leaves it as Back does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "nc/NcFileNames.h"
#include "pictures/stamp/DeepCutDialog.h"
#include "pictures/stamp/StampTestSupport.h"
#include "pictures/stamp/StampWorkspace.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "pictures/WorkspaceRunSupport.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gSwRunDir;

using test::WorkspaceListClick;

// The tap on the entry of code in the workspace's list (set 29).
std::string SwEntry(TCommandCode code, i32* x = nullptr, i32* y = nullptr) {
    return test::WorkspaceEntry(kStampWorkspace, code, x, y);
}

// Out through the export menu as a DIN/ISO program named name.
std::string SwExport(const std::string& name) {
    i32 x = 0, y = 0;
    std::string s = SwEntry(kStampOutputCommand, &x, &y);
    return s + "wait 300\n" + test::ExportMenuEntry(3107, x, y) + "wait 500\n" + test::DinIsoSettingsOk() +
           test::TapCentre(FileDialogLayout().nameField) + "text " + name + "\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
}

// The stamp: an "E" and a ring in the current layer; a conical tool (slot
// 1, 30 degrees) for the deep cut of 3 mm, two engravers (slots 2 and 3)
// for the stamp run.
void SwStamp() {
    test::PutStampRecords(gSwRunDir + "/Layer" + std::to_string(CurrentLayer) + ".TMP", test::StampShapes());
    PutTool(test::StampTool(0.1f, 30.0f, 0.0f, 3.0f), 1);
    PutTool(test::StampTool(0.5f, 0.0f, 0.0f, 0.5f), 2);
    PutTool(test::StampTool(1.0f, 0.0f, 0.0f, 0.5f), 3);
    TPathParams p = test::StampPathParams();
    TDeepCutSettings s = DeepCutSettingsOf(p);
    s.slot = 1;
    s.height = 3.0f;
    s.zStep = 1.0f;
    s.angle = 30.0f;
    s.method = 'K';
    s.raised = 'V';
    PutDeepCutSettings(p, s);
    test::StorePathParams(p);
    TCorrectionSettings c = DefaultCorrectionSettings();
    c.rows[0] = {2, '3'};
    c.rows[1] = {3, '3'};
    c.method = 'K';
    WriteCorrectionSettings(c);
}

std::string SwEnter() { return "wait 2500\n" + test::BarMenuEntry('H', 30, kStampWorkspaceCommand) + "wait 800\n"; }

void ArrangeStampRun() {
    test::NoteWorkspaceRunBoxes();
    SwStamp();
    const std::string png = "png " + gSwRunDir;
    std::string s = SwEnter() + png + "entered.png\n";
    // The stamp run after the correction dialog's OK (its first tool's
    // paths in WLayer0.TMP, the second's in WLayer1.TMP).
    s += SwEntry(2010) + "wait 300\nkey F1\nwait 20000\n" + png + "stamp-run.png\n" + SwExport("STAMPRUN");
    // The deep cut into WLayer0.TMP: its menu opens 32 pixels above the
    // entry; OK.
    i32 x = 0, y = 0;
    s += SwEntry(kDeepCutCommand, &x, &y);
    const TDeepCutSettings shown = DeepCutSettingsOf(test::StampPathParams());
    const i16 savedY = MouseY;
    MouseY = i16(y);
    TMenuList deep;
    BuildDeepCutMenu(deep, shown);
    MouseY = savedY;
    s += WorkspaceListClick(LayoutMenuList(deep, 21, 0, 2).entries[10]) + "wait 5000\n" + png + "deep-cut.png\n";
    // The view menu: the marks of the milling depth, then left.
    s += SwEntry(kStampViewMenuCommand, &x, &y);
    TMenuList view;
    MouseY = i16(y);
    BuildStampViewMenu(view);
    MouseY = savedY;
    s += WorkspaceListClick(LayoutMenuList(view, 21, 0, 0).entries[2]) + "wait 1000\n" + png + "marks.png\nkey Esc\nwait 300\n";
    s += SwExport("DEEPCUT");
    s += SwEntry(kStampLeave) + "wait 800\n" + png + "left.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

void ArrangeEndInside() {
    test::NoteWorkspaceRunBoxes();
    SwStamp();
    ASSERT_TRUE(test::RunningBackend->AddScript(SwEnter() + "png " + gSwRunDir + "inside.png\nquit\n"));
}

void ArrangeEscInside() {
    test::NoteWorkspaceRunBoxes();
    SwStamp();
    ASSERT_TRUE(test::RunningBackend->AddScript(SwEnter() + "key Esc\nwait 800\npng " + gSwRunDir + "esc.png\nquit\n"));
}

void ArrangeCloseInside() {
    test::NoteWorkspaceRunBoxes();
    SwStamp();
    ASSERT_TRUE(test::RunningBackend->AddScript(SwEnter() + "close\nwait 500\n"));
}

class StampWorkspaceRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSwRunDir = RunDir();
    }
    void TearDown() override {
        test::ForgetWorkspaceRunBoxes();
        ProgramRun::TearDown();
    }
    std::string Program(const std::string& stem) {
        const std::string path = test::WorkspaceRunProgramPath(RunDir(), stem);
        return path.empty() ? std::string() : ReadAll(path);
    }
    // rs274 reads the program; the deepest Z of its feed moves (more than
    // ten of them below Z 0).
    double Deepest(const std::string& program, const std::string& log) {
        EXPECT_FALSE(program.empty()) << log << test::WorkspaceRunBoxTexts();
        if (program.empty()) return 0;
        std::string calls;
        EXPECT_TRUE(test::InterpretWithRs274(RunDir(), test::ProgramForRs274(program),
                                             "T1 P1 D0.1 Z0 ;cone\nT2 P2 D0.5 Z0 ;e1\nT3 P3 D1 Z0 ;e2\n", calls))
            << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
        double deepest = 0;
        int cuts = 0;
        for (const test::TCanonMove& m : test::CanonMoves(calls)) {
            deepest = std::min(deepest, m.to.z);
            if (m.kind == 'F' && m.to.z < 0) ++cuts;
        }
        EXPECT_GT(cuts, 10) << program.substr(0, 2000);
        return deepest;
    }
};

TEST_F(StampWorkspaceRun, DeepCutAndStampRunViewedAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    ShellServices.startWindow = ArrangeStampRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* png : {"entered.png", "deep-cut.png", "stamp-run.png", "marks.png", "left.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    for (const char* code : {"#9929 : ", "#2023 : ", "#2010 : ", "#1108 : ", "#9926 : ", "#9900 : "})
        EXPECT_NE(log.find(code), std::string::npos) << code << "\n" << log;
    // The exit steps: the source gone, the job file empty.
    EXPECT_FALSE(Exists(RunPath("VekARH0.TMP")));
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")).size(), 0u);
    // Each run replaces the work layers: the stamp run's program cuts at
    // its engravers' 0.5 mm, the deep cut's reaches its 3 mm.
    const double stampDeepest = Deepest(Program("STAMPRUN"), log);
    EXPECT_NEAR(stampDeepest, -0.5, 0.001);
    EXPECT_NEAR(Deepest(Program("DEEPCUT"), log), -3.0, 0.001);
}

TEST_F(StampWorkspaceRun, ScriptEndingInsideEndsWithCode255) {
    ShellServices.startWindow = ArrangeEndInside;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(RunPath("inside.png")));
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("#9929 : "), std::string::npos);
    EXPECT_FALSE(Exists(RunPath("VekARH0.TMP")));
}

// Esc in the workspace's list leaves it as Back does: the exit steps, back
// in the main loop, which the quit message then ends.
TEST_F(StampWorkspaceRun, EscLeavesTheListAsBackDoes) {
    ShellServices.startWindow = ArrangeEscInside;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#9929 : "), std::string::npos) << log;
    EXPECT_NE(log.find("#9900 : "), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("esc.png")));
    EXPECT_FALSE(Exists(RunPath("VekARH0.TMP")));
    EXPECT_EQ(ActiveWorkspaceKind, 0);
}

TEST_F(StampWorkspaceRun, CloseBoxInsideEndsTheProgramThroughTheMainLoop) {
    ShellServices.startWindow = ArrangeCloseInside;
    EXPECT_EQ(Run("", nullptr, false), kExitNormal);
    int quits = 0;
    for (const std::string& l : LogLines()) quits += l.rfind("#9999 : ", 0) == 0;
    EXPECT_EQ(quits, 1) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0000 : Ende: "));
    EXPECT_FALSE(Exists(RunPath("VekARH0.TMP")));
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")).size(), 0u);
}

}  // namespace
}  // namespace quor
