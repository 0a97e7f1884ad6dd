// Language sets and menu variants in the run directory: which files a
// choice copies, and that a failed copy keeps the files in use.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/CommandTable.h"
#include "shell/LanguageFiles.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"

namespace quor {
namespace {

// Every test starts with the menu and message files open and with a copy of their bytes in menu
// and messages, so that it can tell whether a switch replaced them. The active help file gets a
// known text for the same reason.
class LanguageTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        EnsureCommandTable();  // the redraw after a switch rebuilds the panel
        OpenMenuFile();
        OpenMessageFile();
        menu = ReadAll(RunPath("QUOR.TXT"));
        messages = ReadAll(RunPath("QUOR.TX0"));
        WriteAll(RunPath("Q4HELP.TXT"), "active help text");
    }
    void Set(const std::string& name, const std::string& bytes) { WriteAll(RunPath(name), bytes); }
    // Reads a 16-bit value at a byte offset within one record of the parameter block. The offset
    // may be odd, such as 163, so the bytes are copied out instead of being read through a
    // pointer.
    i16 RecordI16(int record, int at) {
        i16 v;
        std::memcpy(&v, ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, 2);
        return v;
    }
    std::string menu, messages;
};

// One usable file is enough for a set to count as present. "short" has only 5 bytes, so the menus
// are left alone although a file of that name exists, and the help text stays because the set has
// none.
TEST_F(LanguageTest, ASetCopiesOnlyItsPresentFiles) {
    Set("QUOR_EN.TX0", "english messages");
    Set("QUOR7_EN.TXT", "short");  // 10 bytes or less: absent
    EXPECT_TRUE(LanguageSetPresent("EN"));
    EXPECT_FALSE(LanguageSetPresent("FR"));
    EXPECT_TRUE(LanguageFiles("EN"));
    EXPECT_EQ(ReadAll(RunPath("QUOR.TX0")), "english messages");
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), menu);
    EXPECT_EQ(ReadAll(RunPath("Q4HELP.TXT")), "active help text");
}

// Three sets have one file each, a different kind in each, and the German message file is removed.
// No input is scripted, so a chooser that opened would hang the test.
TEST_F(LanguageTest, OnlyMinorSetsOpenNoChooser) {
    std::filesystem::remove(RunPath("QUOR_DE.TX0"));
    Set("QUOR_E1.TX0", "english one messages");
    Set("QUOR7_Pt.TXT", "portuguese menus");
    Set("Q4HELPES.TXT", "spanish help text");
    ChooseLanguage();  // would wait for a choice if it opened
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), menu);
    EXPECT_EQ(ReadAll(RunPath("QUOR.TX0")), messages);
}

TEST_F(LanguageTest, ANewSetStartsFromTheGermanOne) {
    Set("QUOR7_DE.TXT", "german menus file");
    Set("Q4HELPDE.TXT", "german help file");
    Set("QUOR7_00.TXT", "new empty menus");
    // A number other than 0 is set first, so that the zeros checked below show that the choice
    // really stored its value.
    SetLanguageNumber(2);
    // The last entry of the code list is the new set, whose files end in "00". It has menus of its
    // own but no help file here, so the help comes from the German set.
    ApplyLanguageChoice(kLanguageCodes - 1);
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), "new empty menus");
    EXPECT_EQ(ReadAll(RunPath("Q4HELP.TXT")), "german help file");
    EXPECT_EQ(RecordI16(0, 163), 0);
    EXPECT_EQ(StartupSettings.LanguageNumber, 0);
}

// Variant 1 reads the S files and variant 4 the F files. With both forms on disk, S takes the dash
// and F the underscore, and the number of the chosen variant is kept in parameter record 3.
TEST_F(LanguageTest, TheDashFormOfAVariantWins) {
    Set("QUOR7_-S.TXT", "variant S with dash");
    Set("QUOR7__S.TXT", "variant S underscore");
    Set("QUOR7__F.TXT", "variant F underscore");
    Set("QUOR7_-F.TXT", "variant F with dash");  // F has the "_" form only
    EXPECT_TRUE(ApplyMenuVariant(1));
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), "variant S with dash");
    EXPECT_EQ(RecordI16(3, 108), 1);
    EXPECT_TRUE(ApplyMenuVariant(4));
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), "variant F underscore");
}

TEST_F(LanguageTest, AFailedCopyKeepsTheActiveFilesAndTheMenus) {
    // Half of the real menu file is long enough to count as present, yet it differs from the
    // active one, so a copy that got through would show in the comparison below.
    Set("QUOR7_EN.TXT", menu.substr(0, menu.size() / 2));
    Set("QUOR_EN.TX0", "english messages");
    // Copies are written to a ".part" file first. Failing that write with a full disk must leave
    // the active file as it was and no ".part" file behind.
    faults::FailOperation("QUOR.TXT.part", 1, ENOSPC, faults::Op::Write);
    faults::FailOperation("QUOR.TX0.part", 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(LanguageFiles("EN"));
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), menu);
    EXPECT_EQ(ReadAll(RunPath("QUOR.TX0")), messages);
    EXPECT_FALSE(Exists(RunPath("QUOR.TXT.part")));
    // Reading an entry by number shows that the menu file is open and usable again after the
    // failed switch, not merely unchanged on disk.
    EXPECT_EQ(MenuTextByNumber(7901).substr(0, 13), "Help and info");
    faults::ClearFaults();
}

}  // namespace
}  // namespace quor
