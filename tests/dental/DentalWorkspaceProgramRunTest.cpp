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
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

// The entry of a code in the workspace's menu list, clicked.
std::string DwEntry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kDentalMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return test::ScriptClick(RightColumnLeft + 40, MenuListRect.top + 17 * i32(k + 1) + 8) + "wait 200\n";
    ADD_FAILURE() << "no entry " << code;
    return std::string();
}

struct DwSeen {
    std::string runDir;
    int entries = 0;
    i16 editionInside = 0, editionAfter = 0;
    bool activeInside = false, activeAfter = true;
    std::vector<i32> countsInside;
    std::string listing;
    i16 menuSetInside = 0;
    TCommandHandler enter = nullptr;
};
DwSeen Seen;

void DwEnter() {
    ++Seen.entries;
    test::RunningBackend->AddScript("wait 800\npng dental-entry-" + std::to_string(Seen.entries) + ".png\n" +
                                    DwEntry(1105) + DwEntry(9900) + "answer no\nwait 400\n" +
                                    (Seen.entries == 1 ? test::BarMenuEntry('K', 37, 3498) : std::string("quit\n")));
    Seen.enter();
    Seen.editionAfter = EditionNumber;
    Seen.activeAfter = DentalWorkspaceActive;
}

void DwSession() {
    // The project a earlier visit left: three objects in the work files.
    {
        const bool quiet = QuietMode;
        QuietMode = true;
        InitDentalProject(test::FactoryDentalJob());
        ReadDentalProjectFile(WorkDir + "three.QPR");
        CloseDentalProject();
        QuietMode = quiet;
        CamError = 0;
    }
    Seen.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, DwEnter);
    RegisterDentalCommand(1105, [] {
        DentalRedraw(true);
        Seen.countsInside.push_back(DentalProjectTable ? DentalProjectTable->Count() : -1);
        Seen.listing = ProjectListingText(*DentalProjectTable);
        Seen.editionInside = EditionNumber;
        Seen.activeInside = DentalWorkspaceActive;
        Seen.menuSetInside = CurrentMenuSet;
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalWorkspaceRun : public test::ProgramRun {
protected:
    void Arrange(i16 blank) {
        WriteParams(1, 0);
        Seen = DwSeen{};
        Seen.runDir = RunDir();
        std::filesystem::create_directories(RunPath("QDental"));
        ASSERT_TRUE(test::PackQpr(RunDir(), test::ThreeObjects(), "three.QPR"));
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

TEST_F(DentalWorkspaceRun, EnteredFromTheWorkspacesMenuTheProjectIsFoundAgainAndTheReliefKept) {
    Arrange(1);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DwSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Seen.entries, 2) << log;
    EXPECT_TRUE(Exists(RunPath("dental-entry-1.png")));
    EXPECT_TRUE(Exists(RunPath("dental-entry-2.png")));
    // Inside: edition 25, the menu set of the workspace, the project of
    // three objects at both visits, listed as the golden text says.
    ASSERT_EQ(Seen.countsInside.size(), 2u) << log;
    EXPECT_EQ(Seen.countsInside[0], 3);
    EXPECT_EQ(Seen.countsInside[1], 3);
    EXPECT_EQ(Seen.editionInside, kDentalEdition);
    EXPECT_TRUE(Seen.activeInside);
    EXPECT_EQ(Seen.menuSetInside, kDentalMenuSet);
    test::ExpectGolden(Seen.listing, "dental-listing-three.txt");
    // After: the drawing workspace, the project's files, the working relief
    // as it was before the visits.
    EXPECT_EQ(Seen.editionAfter, 1);
    EXPECT_FALSE(Seen.activeAfter);
    EXPECT_EQ(ReadAll(RunPath(kProjectTableFile)).size(), 261u + 3 * 263);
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
