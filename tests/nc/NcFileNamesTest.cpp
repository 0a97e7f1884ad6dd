// The NC file's extension for every dialect, the custom extension read from
// the stored settings, and the two program-name rules with their notes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcFileNames.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

// Checks the extension lookup by dialect number and the two program-name rules, without opening a
// dialog. Each test starts from a fresh parameter block with default settings; the extension tests
// then change the stored custom extension, which dialect 0 reads back. The name-rule tests run
// tables of names and use a recorder to compare the boxes shown with the expected note.
class NcFileNames : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultDinIsoParams();
    }
    // Takes the extension without its dot, which is added on reading: "ABC" comes back as ".ABC".
    // The record is read first so that only this field changes.
    static void SetCustomExtension(std::string_view ext) {
        auto s = std::make_unique<TDinIsoSettings>();
        ReadParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
        s->NcExtension = ext;
        WriteParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
    }
};

// By dialect number, ten a row; "custom" marks dialect 0.
const std::array<const char*, kDinIsoDialectCount> kExpected = {
    /*   0 */ "custom", ".DNC", ".PGM", ".NC", ".TXT", ".PRG", ".NC", ".ISO", ".ISO", ".NCP",
    /*  10 */ ".ISO", ".TXT", "", ".NC", ".TXT", ".TXT", ".ISO", ".ISO", ".TXT", ".ISO",
    /*  20 */ ".DIN", ".CNC", ".HNC", ".TXT", ".TXT", ".CNC", ".T", ".TXT", ".EIA", ".CNC",
    /*  30 */ ".TXT", ".SBL", ".EIA", ".TXT", ".DID", ".DID", ".MPF", ".DIN", ".TXT", ".DIN",
    /*  40 */ ".ROD", ".NC", ".TXT", ".NC", ".TXT", ".CNC", ".TXT", ".H", ".KNC", ".TXT",
    /*  50 */ ".ISO", ".MPF", ".DAT", ".TXT", ".H", ".DIN", ".NC", ".PRG", ".NC", ".DIN",
    /*  60 */ ".EIA", ".ISO", "", ".HS1", ".SPF", ".PRG", ".DIN", ".NC", ".H", ".H",
    /*  70 */ ".NC", ".NC", ".MPF", ".H", ".MPF", ".MPF", ".TXT", ".ISO", ".PGM", ".GIO",
    /*  80 */ ".CNC", ".CNC", ".S4G", ".MPF", ".MIN", ".TXT", ".TAP", ".TXT", ".DIN", ".EIA",
    /*  90 */ ".TAP", ".DIN", ".NC", ".H", ".CNC", ".NC", ".TXT", ".TXT", ".TAP", ".H",
    /* 100 */ ".NC", ".DIN", "", "", ".NC", ".H", ".NCP", ".NC", ".DIN", ".DIN",
    /* 110 */ ".NC", ".TAP", ".NC", ".CNC", ".H", ".DIN", ".TXT", ".DIN", ".DIN", "",
    /* 120 */ ".ISO", ".DIN", ".DIN", ".TAP", ".FNC", ".CNC", ".NC",
};

TEST_F(NcFileNames, EveryDialectOffersItsExtension) {
    // "ABC" is neither the default nor an entry of the table, so dialect 0 can only match if it
    // really reads the stored settings.
    SetCustomExtension("ABC");
    for (int d = 0; d < kDinIsoDialectCount; ++d) {
        const std::string want = d == 0 ? ".ABC" : kExpected[std::size_t(d)];
        EXPECT_EQ(NcFileExtension(d), want) << "dialect " << d;
    }
    // kDinIsoDialectCount is the first number past the table; it and the far values on both sides
    // must give an empty text.
    for (TDinIsoDialect d : {kDentalDialect, kNoDialect, kDinIsoDialectCount, -1000, 1000})
        EXPECT_EQ(NcFileExtension(d), "") << "dialect " << d;
}

TEST_F(NcFileNames, CustomExtensionIsReadFromTheStoredSettings) {
    EXPECT_EQ(CustomNcExtension(), ".TXT");  // the default
    EXPECT_EQ(NcFileExtension(0), ".TXT");
    SetCustomExtension("");
    // The dot is put in front even of an empty stored extension, so the result is a lone dot and
    // not an empty text.
    EXPECT_EQ(NcFileExtension(0), ".");
    SetCustomExtension("NC1");
    EXPECT_EQ(CustomNcExtension(), ".NC1");
}

TEST_F(NcFileNames, NameRulesSeeTheNameWithoutFolderAndExtension) {
    EXPECT_EQ(NcProgramNamePart("4711"), "4711");
    EXPECT_EQ(NcProgramNamePart("\\CNC\\4711.TXT"), "4711");
    // The dot in the folder name must not count as the start of an extension; cutting at the last
    // dot of the whole path would leave "\CNC".
    EXPECT_EQ(NcProgramNamePart("\\CNC.OLD\\O12"), "O12");
}

// In the numeric test good is the expected return value; in the O-name test it only says whether
// the note stays away, as that check returns true for every case.
struct NameCase {
    const char* name;
    bool good;
};

// "\CNC\.TXT" fails because nothing is left once folder and extension are removed, and "-12"
// because a sign is not a digit.
TEST_F(NcFileNames, NumericProgramNames) {
    const NameCase cases[] = {
        {"4711", true}, {"\\CNC\\4711.TXT", true}, {"0", true},  {"ABC", false},
        {"", false},    {"\\CNC\\.TXT", false},   {"47A1", false}, {"-12", false},
    };
    for (const NameCase& c : cases) {
        // A new recorder for each name keeps the box count per case.
        BoxRecorder boxes;
        EXPECT_EQ(CheckNumericProgramName(c.name), c.good) << c.name;
        if (c.good) {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
        } else {
            // ASSERT stops the test here if no box came up, before the next line reads the first
            // entry.
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(boxes.Boxes()[0].text, MessageText(kMsgProgramNameForm, -kMessageTextLength) + "\r\n12345678  !");
        }
    }
}

// The letter may be small and may stand without digits; "O123456" with six digits and "O12A" with
// a trailing letter bring up the note.
TEST_F(NcFileNames, OProgramNamesAreAcceptedButAWrongFormShowsTheNote) {
    const NameCase cases[] = {
        {"O1234", true}, {"o1", true},      {"\\CNC\\O99.H", true}, {"O", true},
        {"PART1", false}, {"O123456", false}, {"O12A", false},     {"", false},
    };
    const std::string note = MessageText(kMsgBadProgramName, -kMessageTextLength) + "\r\n" +
                             MessageText(kMsgProgramNameForm, -kMessageTextLength) + "\r\n\"O1234\"";
    for (const NameCase& c : cases) {
        BoxRecorder boxes;
        EXPECT_TRUE(CheckOProgramName(c.name)) << c.name;
        ASSERT_EQ(boxes.Boxes().size(), c.good ? 0u : 1u) << c.name;
        if (!c.good) {
            EXPECT_EQ(boxes.Boxes()[0].text, note);
        }
    }
}

}  // namespace
}  // namespace quor::test
