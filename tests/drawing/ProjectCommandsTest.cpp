// The project commands with the file selection answered by the test: a
// save into PROJECT itself is refused and deletes nothing, a save that
// fails on the way leaves the earlier .PRO byte for byte and says so, the
// box before the project folder is replaced answers save, go on and
// cancel, a damaged or unknown project shows its message and changes
// nothing; and the suspend and resume of the drawing view around another
// workspace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/DocumentCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/ProjectCommands.h"
#include "drawing/ProjectFiles.h"
#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "shell/MenuBar.h"
#include "shell/PictureStore.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::Contour;
using test::Msg;
using test::operator+;
using test::Pack;
using test::ReadRecords;
using test::WriteRecords;

struct ProjectAsked {
    std::string folder, extension;
    u8 kind, mode;
};
std::vector<ProjectAsked> gProjectAsked;
std::vector<std::string> gProjectAnswers;

void AnswerProjectFile(const std::string& folder, const std::string& extension, u8 kind, u8 mode, std::string& name) {
    gProjectAsked.push_back({folder, extension, kind, mode});
    name = gProjectAnswers.empty() ? std::string() : gProjectAnswers.front();
    if (!gProjectAnswers.empty()) gProjectAnswers.erase(gProjectAnswers.begin());
}

class ProjectCommandsTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {});
        CountAllLayerRecords();
        ResetTextStore();
        CurrentLayer = 0;
        gProjectAsked.clear();
        gProjectAnswers.clear();
        SelectFileHook = AnswerProjectFile;
        fs::create_directories(RunPath("PROJECT"));
        fs::create_directories(RunPath("out"));
    }
    void Drawing() {
        WriteRecords(RunPath("Layer0.TMP"), Contour(3, 0));
        CountAllLayerRecords();
    }
    std::vector<std::string> ProjectNames() {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(RunPath("PROJECT"))) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // A click on button k (0..2) of the box before the folder is replaced.
    void AnswerBox(std::size_t k) {
        const BoxSpec spec =
            ButtonMessageBoxSpec(Msg(kMsgProjectCaption), Msg(kMsgProjectFilesPresent) + " PROJECT \r\n" + Msg(40),
                                 MessageText(100, -16), "SpeichUnter", MessageText(101, -16), "LOESCHEN",
                                 MessageText(609, -16), "Abbruch");
        i32 l, t, r, b;
        BoxButtonRect(spec, k, l, t, r, b);
        const std::string at = std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2);
        Script("polls 5\nmove " + at + "\ndown left " + at + "\npolls 3\nup left " + at + "\n");
    }
};

TEST_F(ProjectCommandsTest, SaveIntoTheProjectFolderIsRefusedAndDeletesNothing) {
    Drawing();
    WriteAll(RunPath("PROJECT/mine.PRO"), "the user's file");
    test::BoxRecorder boxes;
    gProjectAnswers = {WorkDir + "PROJECT\\mine.PRO"};
    SaveProject();
    ASSERT_EQ(gProjectAsked.size(), 1u);
    EXPECT_EQ(gProjectAsked[0].mode, 1);
    EXPECT_EQ(ReadAll(RunPath("PROJECT/mine.PRO")), "the user's file");
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Msg(kMsgSaveIntoProject1) + "\r\n" + Msg(kMsgSaveIntoProject2)}));
    // The drawing went into the folder under the project's name; no archive.
    EXPECT_EQ(DocumentName(), WorkDir + "PROJECT\\_Project.SLD");
    EXPECT_EQ(ProjectNames(), (std::vector<std::string>{"_Project.SLD", "mine.PRO"}));
}

TEST_F(ProjectCommandsTest, EmptyFolderAndNoDrawingChangeNothing) {
    SaveProject();
    NewProject();
    EXPECT_TRUE(gProjectAsked.empty());
    EXPECT_TRUE(ProjectNames().empty());
}

// The .PRO goes through job.PRO.part: whichever step of the new file fails,
// the earlier job.PRO stays as it was, the failure is shown with its I/O
// result and the part written is gone.
TEST_F(ProjectCommandsTest, AFailedSaveLeavesTheEarlierProjectFileWhole) {
    Drawing();
    // More than two copy blocks, so the archive goes out in several writes.
    std::string relief;
    for (int i = 0; i < 150000; ++i) relief += char((i * 7919) >> 5);
    WriteAll(RunPath("PROJECT/RELAR0.TMR"), relief);
    gProjectAnswers = {WorkDir + "out\\job.PRO"};
    SaveProject();
    const std::string earlier = ReadAll(RunPath("out/job.PRO"));
    ASSERT_GT(earlier.size(), 150000u);
    // A complete save now would give other bytes.
    WriteAll(RunPath("PROJECT/RELAR0.TMR"), relief.substr(1000) + "changed");
    const struct {
        const char* what;
        faults::Op op;
        int k, err;
        i32 code;
    } cases[] = {
        {"the open", faults::Op::Open, 1, EACCES, kIoDenied},
        {"the head's write", faults::Op::Write, 1, ENOSPC, kIoDiskFull},
        {"a later block's write", faults::Op::Write, 3, ENOSPC, kIoDiskFull},
        {"the close", faults::Op::Close, 1, EIO, kIoDenied},
        {"the rename over job.PRO", faults::Op::Rename, 1, EACCES, kIoDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::BoxRecorder boxes;
        faults::FailOperation("job.PRO.part", c.k, c.err, c.op);
        gProjectAnswers = {WorkDir + "out\\job.PRO"};
        SaveProject();
        faults::ClearFaults();
        // Compared as a whole: the bytes are too many to print.
        EXPECT_TRUE(ReadAll(RunPath("out/job.PRO")) == earlier);
        EXPECT_FALSE(Exists(RunPath("out/job.PRO.part")));
        EXPECT_FALSE(Exists(RunPath("PROJECT/ERG.LZH")));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Msg(kMsgArchiveError) + " " + std::to_string(c.code) + "!"});
    }
    // Without a fault the same save replaces it.
    test::BoxRecorder boxes;
    gProjectAnswers = {WorkDir + "out\\job.PRO"};
    SaveProject();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(ReadAll(RunPath("out/job.PRO")) == earlier);
    EXPECT_FALSE(Exists(RunPath("out/job.PRO.part")));
}

TEST_F(ProjectCommandsTest, SavedProjectReopensAndTheBoxAnswers) {
    Drawing();
    TextBlockHeader.FileNote[0] = "Door sign";
    TextBlockHeader.FileNote[2] = "brass";
    WriteTextBlockHeader(TextBlockHeader, 0);
    WriteAll(RunPath("PROJECT/RELAR0.TMR"), std::string("\0\1\2\3relief", 10));
    gProjectAnswers = {WorkDir + "out\\job.PRO"};
    SaveProject();
    ASSERT_TRUE(Exists(RunPath("out/job.PRO")));
    EXPECT_FALSE(Exists(RunPath("PROJECT/ERG.LZH")));
    const std::string sld = ReadAll(RunPath("PROJECT/_Project.SLD"));
    EXPECT_EQ(ReadAll(RunPath("out/job.PRO")).substr(80, 20), "Door sign\r\n\r\nbrass\r\n");

    // Cancel: nothing asked, nothing changed.
    gProjectAsked.clear();
    AnswerBox(2);
    OpenProject();
    EXPECT_TRUE(gProjectAsked.empty());

    // Go on without saving: the other files give way to the project's.
    WriteRecords(RunPath("Layer0.TMP"), {});
    CountAllLayerRecords();
    ResetTextStore();
    TextBlockHeader.FileNote[3] = "stale";
    WriteAll(RunPath("PROJECT/other.SLD"), "other");
    fs::remove(RunPath("PROJECT/RELAR0.TMR"));
    AnswerBox(1);
    gProjectAnswers = {WorkDir + "out\\job.PRO"};
    OpenProject();
    ASSERT_EQ(gProjectAsked.size(), 1u);
    EXPECT_EQ(gProjectAsked[0].kind, 14);
    EXPECT_EQ(gProjectAsked[0].mode, 0);
    EXPECT_EQ(ProjectNames(), (std::vector<std::string>{"RELAR0.TMR", "_Project.SLD"}));
    EXPECT_EQ(ReadAll(RunPath("PROJECT/_Project.SLD")), sld);
    EXPECT_EQ(ReadAll(RunPath("PROJECT/RELAR0.TMR")), std::string("\0\1\2\3relief", 10));
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack(Contour(3, 0)));
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), "Door sign");
    EXPECT_EQ(TextBlockHeader.FileNote[3].Str(), "");
    EXPECT_EQ(DocumentName(), WorkDir + "PROJECT\\_Project.SLD");

    // Save first: the save dialog comes before the open dialog.
    gProjectAsked.clear();
    AnswerBox(0);
    gProjectAnswers = {WorkDir + "out\\second.PRO", ""};
    OpenProject();
    ASSERT_EQ(gProjectAsked.size(), 2u);
    EXPECT_EQ(gProjectAsked[0].mode, 1);
    EXPECT_EQ(gProjectAsked[1].mode, 0);
    EXPECT_TRUE(Exists(RunPath("out/second.PRO")));
}

TEST_F(ProjectCommandsTest, UnknownOrDamagedProjectsShowTheirMessageAndChangeNothing) {
    WriteAll(RunPath("PROJECT/keep.txt"), "keep");
    std::string unknown(300, ' ');
    unknown[0] = 3;
    unknown[1] = 0;
    WriteAll(RunPath("out/unknown.PRO"), unknown);
    std::string damaged = unknown;
    damaged[0] = 2;
    damaged += "garbage that is no archive";
    WriteAll(RunPath("out/damaged.PRO"), damaged);
    const struct {
        const char* file;
        std::string box;
    } cases[] = {
        {"out\\unknown.PRO", Msg(kMsgUnknownProjectFormat)},
        {"out\\damaged.PRO", Msg(kMsgArchiveError) + " 32793!"},
        {"PROJECT\\keep.PRO", Msg(kMsgProjectInProject1) + "\r\n" + Msg(kMsgProjectInProject2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::BoxRecorder boxes;
        AnswerBox(1);
        gProjectAnswers = {WorkDir + c.file};
        OpenProject();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(ProjectNames(), std::vector<std::string>{"keep.txt"});
    }
}

TEST_F(ProjectCommandsTest, SuspendThenResumeKeepsGridMenuSetAndGroups) {
    SelectMenu(2);
    SetMenuGroups(7);
    GridStepX = 2.5f;
    GridStepY = 4.0f;
    WriteRecords(RunPath("Layer0.TMP"), Contour(2, 0));
    WriteRecords(RunPath(kSelectionFile), Contour(2, 10));
    SelectionPresent = 1;
    SuspendDrawingView();
    EXPECT_EQ(GridStepX, 0.0f);
    EXPECT_EQ(GridStepY, 0.0f);
    EXPECT_EQ(MenuGroups, 0);
    EXPECT_EQ(ToolBarKind, 2);
    EXPECT_EQ(DrawingWorkspaceActive, 0);
    EXPECT_EQ(Pack(ReadRecords(RunPath("Layer0.TMP"))), Pack(Contour(2, 0) + Contour(2, 10)));
    EXPECT_EQ(SelectionPresent, 0);
    SelectMenu(5);  // the other workspace's menus
    ResumeDrawingView(-1);
    EXPECT_EQ(GridStepX, 2.5f);
    EXPECT_EQ(GridStepY, 4.0f);
    EXPECT_EQ(CurrentMenuSet, 2);
    EXPECT_EQ(MenuGroups, 7);
    EXPECT_EQ(ToolBarKind, 1);
    EXPECT_EQ(DrawingWorkspaceActive, 1);
    EXPECT_EQ(ViewKind, 2);
}

}  // namespace
}  // namespace quor
