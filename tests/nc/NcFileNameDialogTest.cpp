// The NC file name asked in the scripted save dialog: an accepted name is
// stored as the folder of the next dialog and as the hand-off file; a name
// the dialect's rule refuses, or a cancel, stores nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcFileNameDialog.h"
#include "nc/NcFileNames.h"
#include "support/Recorders.h"
#include "ui/FileDialog.h"
#include "ui/UiFixture.h"

namespace quor::test {
namespace {

// Drives AskNcFileName with scripted clicks and keys and checks the name it returns, the two
// stored records (folder and hand-off file) and the message boxes. SetUp gives both records known
// values, so a test that expects nothing stored compares against those. Ask queues its script
// first and then calls the dialog, since the input has to be waiting when the dialog opens.
class NcFileNameDialog : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NewParamBlock();
        DefaultDinIsoParams();
        MakeDir("cnc");
        // The folder ends with a backslash here because the tests expect it back in that form
        // after a name is accepted.
        SetFolder(WorkDir + "cnc\\");
        SetHandoff("\\OLD\\LAST.NC");
    }
    static void SetFolder(const std::string& f) {
        ShortString<255> s(std::string_view{f});
        WriteParamRecord(kNcFolderRecord, &s, kNcFolderRecordSize);
    }
    static std::string Folder() {
        ShortString<255> s;
        ReadParamRecord(kNcFolderRecord, &s, kNcFolderRecordSize);
        return s.Str();
    }
    // Reads the whole settings record, changes one field and writes it back, so the other settings
    // keep their values.
    static void SetHandoff(const std::string& n) {
        auto s = std::make_unique<TDinIsoSettings>();
        ReadParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
        s->HandoffNcFile = n;
        WriteParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
    }
    static std::string Handoff() {
        auto s = std::make_unique<TDinIsoSettings>();
        ReadParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
        return s->HandoffNcFile.Str();
    }
    // Types the name into the save dialog and confirms it.
    std::string Ask(const std::string& typed, TDinIsoDialect dialect, int maxLength = 255) {
        const TFileDialogLayout L = FileDialogLayout();
        Script("wait 300\n" + ClickOn(L.nameField) + "wait 50\ntext " + typed + "\nwait 20\nkey Enter\nwait 50\n");
        // A non-empty start value proves that a refusal or cancel clears the name; an empty one
        // would pass even if the dialog never touched it.
        std::string name = "stale";
        AskNcFileName(name, maxLength, dialect);
        return name;
    }
};

TEST_F(NcFileNameDialog, AcceptedNameIsStoredWithItsFolder) {
    BoxRecorder boxes;
    const std::string name = Ask("job", 22);
    EXPECT_EQ(name, WorkDir + "cnc\\job.HNC");
    EXPECT_EQ(Handoff(), name);
    EXPECT_EQ(Folder(), WorkDir + "cnc\\");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The stored folder is moved up to WorkDir so that the typed "cnc2\" resolves below it. A folder
// stored by mistake after the refusal would then differ from WorkDir and show up.
TEST_F(NcFileNameDialog, NumericDialectRefusesALetterNameAndStoresNothing) {
    SetFolder(WorkDir);
    MakeDir("cnc2");
    {
        // The inner scope ends this recorder before the next one starts, so the refusal's box is
        // not counted against the accepted name.
        BoxRecorder boxes;
        EXPECT_EQ(Ask("cnc2\\ABC", 14), "");
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
    EXPECT_EQ(Folder(), WorkDir);
    EXPECT_EQ(Handoff(), "\\OLD\\LAST.NC");

    BoxRecorder boxes;
    EXPECT_EQ(Ask("cnc2\\4711", 14), WorkDir + "cnc2\\4711.TXT");
    EXPECT_EQ(Folder(), WorkDir + "cnc2\\");
    EXPECT_EQ(Handoff(), WorkDir + "cnc2\\4711.TXT");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Dialect 62 adds no ending, so the name stays "PART1". The box is only a note: the name is still
// returned and stored.
TEST_F(NcFileNameDialog, ODialectNotesABadNameButTakesIt) {
    BoxRecorder boxes;
    EXPECT_EQ(Ask("PART1", 62), WorkDir + "cnc\\PART1");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(Handoff(), WorkDir + "cnc\\PART1");
}

// The limit counts the full path with folder and added ending, not the three typed letters, and it
// is inclusive: one character short refuses, the exact length passes.
TEST_F(NcFileNameDialog, NameLongerThanTheCallerTakesIsRefusedNotCut) {
    const std::string full = WorkDir + "cnc\\job.HNC";
    EXPECT_EQ(Ask("job", 22, int(full.size()) - 1), "");
    EXPECT_EQ(Handoff(), "\\OLD\\LAST.NC");
    EXPECT_EQ(Ask("job", 22, int(full.size())), full);
}

// A name with another ending (relief6.ngc where the dialect writes .HNC) is
// refused with the ending the dialog takes, and nothing is stored.
TEST_F(NcFileNameDialog, AnotherEndingIsRefusedWithTheEndingTaken) {
    BoxRecorder boxes;
    EXPECT_EQ(Ask("relief6.ngc", 22), "");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "This file type is not allowed\r\nAllowed endings: .HNC");
    EXPECT_EQ(Folder(), WorkDir + "cnc\\");
    EXPECT_EQ(Handoff(), "\\OLD\\LAST.NC");
}

TEST_F(NcFileNameDialog, CancelGivesAnEmptyNameAndStoresNothing) {
    BoxRecorder boxes;
    Script("wait 300\nkey Esc\nwait 50\n");
    std::string name = "stale";
    AskNcFileName(name, 255, 14);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Folder(), WorkDir + "cnc\\");
    EXPECT_EQ(Handoff(), "\\OLD\\LAST.NC");
}

}  // namespace
}  // namespace quor::test
