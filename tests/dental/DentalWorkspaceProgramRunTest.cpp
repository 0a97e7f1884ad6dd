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

#include "DentalMenuSupport.h"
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
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/Image.h"
#include "platform/PascalFile.h"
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
std::string DwEntry(TCommandCode code) { return test::DentalMenuEntry(code); }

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
    // Three objects in the work files.
    test::LeaveProjectInWorkFiles("three.QPR");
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
        TDentalJobParams job = test::FactoryDentalJob();
        job.BLANKNR = blank;
        WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, true));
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

// The whole visit as a user makes it: a new blank typed into the blank
// dialog (3503), the packed three-object project opened through the file
// dialog (3501), listed (3509), the size of its first object shown (3511),
// its second object deleted by a click into it (3508), the project saved under a new name (3502), the workspace left
// (9900) and entered again. The real handlers run; the wrappers only look.
struct DwVisit {
    TDentalJobParams afterBlank{};
    i32 countOpened = -1, countAfterDelete = -1, countAtReentry = -1;
    int blankPixels = 0, outlinePixels = 0, sizesShown = 0;
};
DwVisit Visit;

i32 DwCount() { return DentalProjectTable ? DentalProjectTable->Count() : -1; }

// The name of a file in the run folder typed into the file dialog's name
// field (the whole path: the dialog starts beside the program in the
// documents folder) and confirmed.
std::string DwFileName(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(Seen.runDir + name) +
           "\nwait 20\nkey Enter\nwait 800\n";
}

void DwWholeVisit() {
    Seen.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        ++Seen.entries;
        std::string script = "wait 800\n";
        if (Seen.entries == 1) {
            // The blank: the form kept, 50 x 35 mm, 18 mm thick, the
            // scaling kept; Enter past the last field accepts.
            script += DwEntry(3503) + "wait 300\npng dental-blank-dialog.png\nkey Enter\nwait 20\n" +
                      test::TypedField("50") + test::TypedField("35") + test::TypedField("18") +
                      "key Enter\nwait 500\n";
            script += DwEntry(3501) + "wait 300\n" + DwFileName("three.QPR") + test::kRest +
                      "png dental-project.png\n";
            script += DwEntry(3509) + "wait 500\npng dental-listing.png\nkey Esc\nwait 300\n";
            // 3511's wrapper clicks into the first object, shows its size
            // and goes on with 3508, whose wrapper clicks into the second.
            script += DwEntry(3511);
        } else {
            script += DwEntry(1105) + DwEntry(9900) + "answer no\nwait 400\nquit\n";
        }
        test::RunningBackend->AddScript(script);
        Seen.enter();
        Seen.editionAfter = EditionNumber;
        Seen.activeAfter = DentalWorkspaceActive;
    });
    RegisterDentalCommand(3503, [] {
        NewBlankCommand();
        Visit.afterBlank = DentalLoop.job;
    });
    RegisterDentalCommand(3501, [] {
        OpenProjectCommand();
        Visit.countOpened = DwCount();
        const Image& screen = test::RunningBackend->Screen();
        const u32 blank = ColorRefToPixel(u32(kDentalBlankOutlineFill));
        const u32 outline = ColorRefToPixel(u32(ColorCodeToRgb(274)));
        for (i32 y = ViewTop; y <= ViewBottom; ++y)
            for (i32 x = ViewLeft; x <= ViewRight; ++x) {
                if (!screen.Inside(x, y)) continue;
                const u32 p = screen.px[std::size_t(y) * std::size_t(screen.w) + std::size_t(x)];
                Visit.blankPixels += p == blank;
                Visit.outlinePixels += p == outline;
            }
    });
    RegisterDentalCommand(3511, [] {
        i16 sx = 0, sy = 0;
        WorldToScreen(-10.0f, 0.5f, sx, sy);
        test::RunningBackend->AddScript("wait 300\n" + test::MoveTap(sx, sy) +
                                        "wait 300\npng dental-object-size.png\nanswer ok\nwait 300\n" + DwEntry(3508));
        ObjectSizeCommand();
        ++Visit.sizesShown;
    });
    RegisterDentalCommand(3508, [] {
        // A click into the second object (a diamond around the blank's
        // centre), the question answered yes; then save, leave, come back.
        i16 sx = 0, sy = 0;
        WorldToScreen(0.5f, 0.0f, sx, sy);
        test::RunningBackend->AddScript("wait 300\n" + test::MoveTap(sx, sy) + "answer yes\nwait 300\n" + DwEntry(3502) +
                                        DwFileName("saved.QPR") + DwEntry(9900) + "answer no\nwait 400\n" +
                                        test::BarMenuEntry('K', 37, 3498));
        DeleteDentalObjectCommand();
        Visit.countAfterDelete = DwCount();
    });
    RegisterDentalCommand(1105, [] {
        DentalRedraw(true);
        Visit.countAtReentry = DwCount();
        Seen.editionInside = EditionNumber;
        Seen.menuSetInside = CurrentMenuSet;
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

TEST_F(DentalWorkspaceRun, ABlankIsSetAProjectOpenedListedEditedSavedAndFoundAgain) {
    Arrange(1);
    Visit = DwVisit{};
    // No project in the work files at the start.
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DwWholeVisit; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(Seen.entries, 2) << log;
    // 3503: the typed blank.
    EXPECT_EQ(Visit.afterBlank.BLANKNR, 1) << log;
    EXPECT_FLOAT_EQ(Visit.afterBlank.MATX, 50.0f);
    EXPECT_FLOAT_EQ(Visit.afterBlank.MATY, 35.0f);
    EXPECT_FLOAT_EQ(Visit.afterBlank.MATZ, 18.0f);
    EXPECT_TRUE(Exists(RunPath("dental-blank-dialog.png")));
    // 3501: three objects, the blank and the outlines in the view.
    EXPECT_EQ(Visit.countOpened, 3) << log;
    EXPECT_GT(Visit.blankPixels, 1000);
    EXPECT_GT(Visit.outlinePixels, 20);
    EXPECT_TRUE(Exists(RunPath("dental-project.png")));
    // 3509: the listing file as the golden text says.
    test::ExpectGolden(ReadAll(RunPath(kProjectListingFile)), "dental-listing-three.txt");
    // 3511: the size box of the first object.
    EXPECT_EQ(Visit.sizesShown, 1) << log;
    EXPECT_TRUE(Exists(RunPath("dental-object-size.png")));
    // 3508 by a click: the second object gone.
    EXPECT_EQ(Visit.countAfterDelete, 2) << log;
    // 3502: the saved file is the packer's file of objects 1 and 3 with
    // their meshes.
    test::QprSpec kept = test::ThreeObjects();
    const std::vector<TVectorRecord> all = test::QprMeshes(kept);
    const i32 secondStart = kept.objects[0].crown + kept.objects[0].connectors + kept.objects[0].margin + 5;
    const i32 secondEnd = secondStart + kept.objects[1].crown + kept.objects[1].connectors + kept.objects[1].margin + 5;
    std::vector<TVectorRecord> meshes(all.begin(), all.begin() + secondStart);
    meshes.insert(meshes.end(), all.begin() + secondEnd, all.end());
    kept.objects.erase(kept.objects.begin() + 1);
    ASSERT_TRUE(test::PackQpr(RunDir(), kept, "expected.QPR", &meshes));
    const std::string saved = ReadAll(RunPath("saved.QPR"));
    EXPECT_FALSE(saved.empty()) << log;
    EXPECT_TRUE(saved == ReadAll(RunPath("expected.QPR")));
    // 9900 and the next entry: the project of two objects is there again.
    EXPECT_EQ(Visit.countAtReentry, 2) << log;
    EXPECT_EQ(Seen.editionInside, kDentalEdition);
    EXPECT_EQ(Seen.menuSetInside, kDentalMenuSet);
    EXPECT_EQ(Seen.editionAfter, 1);
    EXPECT_FALSE(Seen.activeAfter);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief_);
}

// The workspace's table: the codes built here reach their handlers, the
// codes of the commands still to come the not-available line.
class DentalWorkspaceTable : public test::RunDirTest {};

TEST_F(DentalWorkspaceTable, EveryCodeOfTheWorkspaceRunsItsHandler) {
    for (TCommandCode code : {1091, 1097, 1102, 1105, 1106, 1107, 1111, 1114, 3501, 3502, 3503, 3504, 3505, 3506,
                              3507, 3508, 3509, 3510, 3511, 3512, 3513, 3514, 3515, 3516, 3517, 3518, 3519, 3520,
                              7901})
        EXPECT_NE(DentalHandlerOf(code), CommandNotAvailable) << code;
    EXPECT_NE(CommandHandlerOf(3498), CommandNotAvailable);
}

}  // namespace
}  // namespace quor
