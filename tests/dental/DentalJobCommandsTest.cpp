// Saving and loading the dental job through the file selection, as the
// workspace runs them: a name typed in the save dialog, the file picked
// from the dental module folder's list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "DentalTestSupport.h"
#include "dental/DentalJobCommands.h"
#include "dental/DentalJobFile.h"
#include "foundation/base/CommandState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

// Runs the save and load commands against a scripted dialog and compares what lands on disk, in
// the parameter block and in the working job. Each test starts from default parameters, an
// existing QDental folder and CommandChosen at 1, whose earlier value TearDown puts back. A script
// has to be queued before the command is called, because the command runs the dialog itself;
// ScriptEmpty afterwards shows that the dialog used up every step.
class DentalJobCommands : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("QDental"));
        L = FileDialogLayout();
        keptChosen_ = CommandChosen;
        CommandChosen = 1;
    }
    void TearDown() override {
        CommandChosen = keptChosen_;
        UiTest::TearDown();
    }
    static std::string Tap(const TButtonRec& r) { return ClickOn(r) + "wait 50\n"; }
    // Clicks 30 right of the list's left edge and 2 + 8 = 10 below its top, which picks the first
    // entry; the test relies on molar.PAT being that entry.
    std::string FirstFile() {
        return Click("left", L.files.left + 30, L.files.top + 2 + 8) + "wait 50\n";
    }
    TFileDialogLayout L;
    u8 keptChosen_ = 0;
};

TEST_F(DentalJobCommands, SavedThroughTheDialogAndLoadedBack) {
    TDentalJobParams job = test::FactoryDentalJob();
    job.MATX = 44.5f;
    job.VFRWZNR = 3;
    TToolRecord t;
    GetTool(t, 4);
    t.Nam = "saved tool";
    t.WSt = 4;
    PutTool(t, 4);
    // Taken after PutTool, so the snapshot holds "saved tool" and the load must restore exactly
    // these bytes.
    std::string table(std::size_t(kToolTableSize), '\0');
    ReadParamRecord(kToolTableRecord, table.data(), kToolTableSize);

    // The name is typed without an extension; the file is then expected as molar.PAT.
    Script("wait 300\n" + Tap(L.nameField) + "text molar\nwait 20\npng save-job.png\nkey Enter\nwait 50\n");
    SaveDentalJobFile(job);
    EXPECT_TRUE(Backend().ScriptEmpty());
    const std::string file = ReadAll(RunPath("QDental/molar.PAT"));
    ASSERT_EQ(file.size(), DentalJobText(job).size() + std::size_t(kDentalToolBlockSize));

    // Another job and tool in place; loading the file puts them back.
    t.Nam = "other";
    PutTool(t, 4);
    TDentalJobParams working = test::FactoryDentalJob();
    Script("wait 300\n" + FirstFile() + "png load-job.png\n" + Tap(L.ok));
    LoadDentalJobFile(working);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(+working.MATX, 44.5f);
    EXPECT_EQ(+working.VFRWZNR, 3);
    EXPECT_EQ(working.PATNAME.Str(), DentalModuleFolder() + "molar.PAT");
    // The load must also store the job, so record and working copy are compared byte for byte.
    TDentalJobParams stored;
    ReadDentalJobRecord(stored);
    EXPECT_EQ(test::JobBytes(stored), test::JobBytes(working));
    std::string after(std::size_t(kToolTableSize), '\0');
    ReadParamRecord(kToolTableRecord, after.data(), kToolTableSize);
    EXPECT_EQ(after, table);
    EXPECT_TRUE(Exists(RunPath("save-job.png")));

    // Cancelled dialogs write and load nothing.
    Script("wait 300\nkey Esc\nwait 50\n");
    TDentalJobParams untouched = working;
    LoadDentalJobFile(untouched);
    EXPECT_EQ(test::JobBytes(untouched), test::JobBytes(working));
}

}  // namespace
}  // namespace quor
