// The dental workspace in scripted runs of the whole program: entered from
// the Workspaces menu, a blank set (3503), a packed three-object project
// opened (3501), listed (3509), its second object deleted by a click into
// it (3508), saved (3502) and the workspace left (9900); the next entry
// finds the project again, and the working relief of the relief workspace
// is the one from before the visit. An entry without a blank and without a
// project goes straight into the blank dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalProjectListing.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/MenuBar.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

// Typed into a file dialog: the name field cleared, the name, Enter.
std::string DwDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = test::ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

std::string DwEntry(TCommandCode code) { return test::MenuListEntry(kDentalMenuSet, code) + "wait 200\n"; }

// The blank dialog answered: an ellipse of 40 x 30, 16 thick.
const std::string kEllipseBlank =
    "polls 20\nkey Down\nkey Enter\ntext 40\nkey Enter\ntext 30\nkey Enter\ntext 16\nkey Enter\nkey Enter\nwait 300\n";

struct DwSeen {
    std::string runDir;
    int entries = 0;
    i16 editionInside = 0, editionAfter = 0;
    bool activeInside = false, activeAfter = true;
    i32 countAfterOpen = -1, countAfterDelete = -1, countAtSecondEntry = -1;
    i32 numbersAfterDelete[2] = {};
    std::string listing;
    i16 blankAfterDialog = 0;
    i32 blankRecordsAfterDialog = 0;
    i16 menuSetInside = 0;
    TCommandHandler enter = nullptr;
};
DwSeen Seen;

std::string DwFile(const std::string& name) {
    std::ifstream f(Seen.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void DwEnter() {
    ++Seen.entries;
    if (Seen.entries == 1) {
        // New blank (no project: no questions), then the project opened.
        test::RunningBackend->AddScript("wait 800\n" + DwEntry(3503) + kEllipseBlank + DwEntry(3501) +
                                        DwDialogName("three.QPR"));
    } else {
        test::RunningBackend->AddScript("wait 800\npng dental-second-entry.png\n" + DwEntry(9900) + "answer no\nwait 300\nquit\n");
    }
    Seen.enter();
    Seen.editionAfter = EditionNumber;
    Seen.activeAfter = DentalWorkspaceActive;
}

void DwSession() {
    Seen.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, DwEnter);
    RegisterDentalCommand(3503, [] {
        NewBlankCommand();
        Seen.blankAfterDialog = DentalLoop.job.BLANKNR;
        Seen.blankRecordsAfterDialog = DentalLoop.blankOutline.count;
        Seen.editionInside = EditionNumber;
        Seen.activeInside = DentalWorkspaceActive;
        Seen.menuSetInside = CurrentMenuSet;
        test::RunningBackend->DumpPng("dental-blank.png");
    });
    RegisterDentalCommand(3501, [] {
        OpenProjectCommand();
        Seen.countAfterOpen = DentalProjectTable ? DentalProjectTable->Count() : -1;
        test::RunningBackend->DumpPng("dental-open.png");
        // The second object lies at the origin, turned by 45 degrees.
        i16 x = 0, y = 0;
        WorldToScreen(0.5f, 0.5f, x, y);
        test::RunningBackend->AddScript(DwEntry(3509) + "wait 300\nkey Esc\nwait 300\n" + DwEntry(3508) +
                                        test::ScriptClick(x, y) + "answer yes\nwait 300\n" + DwEntry(3502) +
                                        DwDialogName("saved.QPR") + DwEntry(9900) + "answer no\nwait 500\n" +
                                        test::BarMenuEntry('K', 37, 3498));
    });
    RegisterDentalCommand(3509, [] {
        WriteProjectListing();
        Seen.listing = DwFile(kProjectListingFile);
    });
    RegisterDentalCommand(3508, [] {
        DeleteObjectCommand();
        Seen.countAfterDelete = DentalProjectTable->Count();
        for (int k = 0; k < 2 && k < Seen.countAfterDelete; ++k)
            Seen.numbersAfterDelete[k] = DentalProjectTable->objects[std::size_t(k)].number;
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalWorkspaceRun : public test::ProgramRun {
protected:
    void Arrange(i16 blank) {
        WriteParams(2, 0);
        Seen = DwSeen{};
        Seen.runDir = RunDir();
        std::filesystem::create_directories(RunPath("QDental"));
        ASSERT_TRUE(test::PackQpr(RunDir(), test::ThreeObjects(), "three.QPR"));
        test::QprSpec kept = test::ThreeObjects();
        kept.objects.erase(kept.objects.begin() + 1);
        ASSERT_TRUE(test::PackQpr(RunDir(), kept, "expected.QPR"));
        WriteAll(RunPath("RELAR0.TMR"), relief_);
        // Record 75 with the blank number, record 9 the run folder.
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        TDentalJobParams job = test::FactoryDentalJob();
        job.BLANKNR = blank;
        par.replace(std::size_t(ParamRecordOffset(kDentalJobParamRecord)), sizeof job, test::JobBytes(job));
        ShortString<255> folder(WorkDir);
        par.replace(std::size_t(ParamRecordOffset(9)), 256, std::string(reinterpret_cast<const char*>(&folder), 256));
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    const std::string relief_ = std::string(128, 'R') + std::string(40, '\x07');
};

TEST_F(DentalWorkspaceRun, EnteredFromTheWorkspacesMenuAProjectIsOpenedListedEditedSavedAndFoundAgain) {
    Arrange(1);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DwSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Seen.entries, 2) << log;
    EXPECT_EQ(Seen.editionInside, kDentalEdition);
    EXPECT_TRUE(Seen.activeInside);
    EXPECT_EQ(Seen.menuSetInside, kDentalMenuSet);
    // The blank: an ellipse, its outline drawn (PNG).
    EXPECT_EQ(Seen.blankAfterDialog, 1);
    EXPECT_GT(Seen.blankRecordsAfterDialog, 5);
    EXPECT_TRUE(Exists(RunPath("dental-blank.png")));
    // Opened: three objects (PNG of blank, rim and outlines); the listing.
    EXPECT_EQ(Seen.countAfterOpen, 3) << log;
    EXPECT_TRUE(Exists(RunPath("dental-open.png")));
    test::ExpectGolden(Seen.listing, "dental-listing-three.txt");
    // The second object deleted by the click into it.
    EXPECT_EQ(Seen.countAfterDelete, 2) << log;
    EXPECT_EQ(Seen.numbersAfterDelete[0], 1);
    EXPECT_EQ(Seen.numbersAfterDelete[1], -3);
    // Saved: the file the packer writes for the two objects left.
    EXPECT_EQ(ReadAll(RunPath("saved.QPR")), ReadAll(RunPath("expected.QPR")));
    // Found again at the second entry; the drawing workspace back after each.
    EXPECT_TRUE(Exists(RunPath("dental-second-entry.png")));
    EXPECT_EQ(ReadAll(RunPath(kProjectTableFile)).size(), 261u + 2 * 263);
    EXPECT_EQ(Seen.editionAfter, 1);
    EXPECT_FALSE(Seen.activeAfter);
    // The working relief as it was before the visits.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief_);
}

// Without a blank and without a project the entry opens the blank dialog
// at once; cancelled, the workspace runs on and Back leaves it.
void DwDialogSession() {
    Seen.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        ++Seen.entries;
        test::RunningBackend->AddScript("polls 20\npng dental-blank-at-entry.png\nkey Esc\nwait 500\n" + DwEntry(9900) +
                                        "wait 300\nquit\n");
        Seen.enter();
        Seen.activeAfter = DentalWorkspaceActive;
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

TEST_F(DentalWorkspaceRun, WithoutABlankTheEntryGoesStraightIntoTheBlankDialog) {
    Arrange(-1);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DwDialogSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(Seen.entries, 1) << log;
    EXPECT_TRUE(Exists(RunPath("dental-blank-at-entry.png")));
    EXPECT_FALSE(Seen.activeAfter);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief_);
}

// The workspace's table: the codes built here reach their handlers, the
// codes of the commands still to come the not-available line.
class DentalWorkspaceTable : public test::RunDirTest {};

TEST_F(DentalWorkspaceTable, BuiltCodesRunTheirHandlersTheOthersAnswerNotAvailable) {
    for (TCommandCode code : {1091, 1102, 1105, 1106, 1107, 1111, 1114, 3501, 3502, 3503, 3508, 3509, 3510, 3512,
                              3515, 3519, 7901})
        EXPECT_NE(DentalHandlerOf(code), CommandNotAvailable) << code;
    for (TCommandCode code : {1097, 3504, 3505, 3506, 3507, 3511, 3513, 3514, 3516, 3517, 3518, 3520})
        EXPECT_EQ(DentalHandlerOf(code), CommandNotAvailable) << code;
    EXPECT_NE(CommandHandlerOf(3498), CommandNotAvailable);
}

}  // namespace
}  // namespace quor
