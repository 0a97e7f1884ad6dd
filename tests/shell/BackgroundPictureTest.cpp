// The background menu's availability and flags, the ramp dialog, and the
// picture load, which must leave the working relief and its backup alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/BackgroundPicture.h"
#include "shell/DialogFields.h"
#include "shell/ShellToolServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class BackgroundPicture : public test::HeadlessTest {};

TEST_F(BackgroundPicture, EntriesToggleOnlyWhatIsAvailableAndShowOneAtATime) {
    const TBackgroundAvailability none{}, scanOnly{false, false, true}, all{true, true, true};
    struct Case {
        const char* what;
        TBackgroundAvailability a;
        u8 flags;
        int entry;
        u8 after;
        bool load;
    } cases[] = {
        {"only scan: entry 1 does nothing", scanOnly, 0, 1, 0, false},
        {"only scan: entry 3 shows the raster", scanOnly, 0, 3, 4, false},
        {"only scan: entry 3 hides it again", scanOnly, 4, 3, 0, false},
        {"only scan: entry 2 does nothing", scanOnly, 4, 2, 4, false},
        {"nothing at all: entry 1 loads", none, 0, 1, 0, true},
        {"relief hides picture", all, 8, 2, 2, false},
        {"relief hides scan", all, 4, 2, 2, false},
        {"picture shown: entry 1 hides it", all, 8, 1, 0, false},
        {"picture hides relief", all, 2, 1, 8, false},
        {"other view bits stay", all, 0x42, 3, 0x44, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool load = false;
        EXPECT_EQ(BackgroundToggle(c.entry, c.a, c.flags, load), c.after);
        EXPECT_EQ(load, c.load);
    }
    EXPECT_EQ(BackgroundEntryStates(scanOnly, 4), (std::array<i16, 3>{3, 3, 1}));
    EXPECT_EQ(BackgroundEntryStates(all, 2), (std::array<i16, 3>{2, 1, 2}));
}

TEST_F(BackgroundPicture, AvailabilityFollowsTheFileSizes) {
    WriteAll(RunPath("Hintergr.TMH"), std::string(129, 'h'));
    WriteAll(RunPath("RELAR0.TMR"), std::string(128, 'r'));
    WriteAll(RunPath("Scan0.TMP"), std::string(5, 's'));
    TBackgroundAvailability a = BackgroundAvailable();
    EXPECT_TRUE(a.picture);
    EXPECT_FALSE(a.relief);
    EXPECT_TRUE(a.scan);
    WriteAll(RunPath("Scan0.TMP"), std::string(4, 's'));
    EXPECT_FALSE(BackgroundAvailable().scan);
}

std::string ImportedBytes() { return std::string(300, 'P'); }

class BackgroundLoad : public BackgroundPicture {
protected:
    void SetUp() override {
        BackgroundPicture::SetUp();
        WriteAll(RunPath("RELAR1.BAK"), "the user's backup of relief 2");
        WriteAll(RunPath("Hintergr.TMH"), "old background");
        WriteAll(RunPath("photo.bmp"), "BM...");
    }
    void ExpectReliefsUntouched(const std::string& relief) {
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
        EXPECT_EQ(ReadAll(RunPath("RELAR1.BAK")), "the user's backup of relief 2");
        EXPECT_FALSE(Exists(RunPath(kParkedReliefFile)));
    }
};

TEST_F(BackgroundLoad, ALoadMakesTheBackgroundAndPutsTheWorkingReliefBack) {
    for (const std::string& relief : {std::string(500, 'W'), std::string(), std::string(100, 'w')}) {
        SCOPED_TRACE(relief.size());
        WriteAll(RunPath("RELAR0.TMR"), relief);
        ShellToolServices.bmpToRelief = [](const std::string&, const std::string& out) {
            RunDirTest::WriteAll(out, ImportedBytes());
            return true;
        };
        EXPECT_TRUE(LoadBackgroundFromFile("photo.bmp"));
        EXPECT_EQ(ReadAll(RunPath("Hintergr.TMH")), ImportedBytes());
        ExpectReliefsUntouched(relief);
    }
}

TEST_F(BackgroundLoad, FailedAndMissingImportsLeaveEveryReliefAlone) {
    const std::string relief(500, 'W');
    WriteAll(RunPath("RELAR0.TMR"), relief);
    // An import that ran and made nothing: the old background stays.
    ShellToolServices.bmpToRelief = [](const std::string&, const std::string&) { return true; };
    EXPECT_TRUE(LoadBackgroundFromFile("photo.bmp"));
    EXPECT_EQ(ReadAll(RunPath("Hintergr.TMH")), "old background");
    ExpectReliefsUntouched(relief);
    // No PCX import in the program: a message, nothing loaded.
    test::BoxRecorder boxes(kIdOk);
    EXPECT_FALSE(LoadBackgroundFromFile("scan.PCX"));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgImportMissing, -kMessageTextLength));
    EXPECT_EQ(ReadAll(RunPath("Hintergr.TMH")), "old background");
    ExpectReliefsUntouched(relief);
    // An extension no import reads: nothing at all.
    EXPECT_FALSE(LoadBackgroundFromFile("notes.txt"));
    ExpectReliefsUntouched(relief);
}

TEST_F(BackgroundPicture, RampLevelThreeWithTheBoxTickedIsStoredNegative) {
    BackgroundPaletteLevel = 5;
    Script("wait 100\nkey Back\nkey 3\nkey Enter\nwait 50\nkey Y\nwait 50\nkey F1\n");
    ASSERT_TRUE(BackgroundRampDialog());
    EXPECT_EQ(BackgroundPaletteLevel, -3);
}

}  // namespace
}  // namespace quor
