// The address list: the word rule and the salutation rows, the selection
// by the code lists, and the two files written from an address file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/AddressList.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

// Feeds short address lines to the word splitter and to the functions that use its words, then
// runs both file commands on one address file and compares the written files byte for byte. The
// line tests need no files, while the file test needs the folder settings that SetUp writes. The
// sign stands in a string of its own because a D or an A directly after the hex escape would be
// read as further hex digits.
const std::string S = "\xA7";  // the section sign in Windows-1252

// Drops the overflow flag, so it suits only lines within the word limit.
std::vector<std::string> Words(const std::string& line) {
    bool overflow = false;
    return AddressWords(line, overflow);
}

TEST(AddressList, WordRuleRows) {
    struct Row {
        std::string line;
        bool faulty;
    };
    // A double dot is a fault inside the address, as in a@b..de, but not in a word without an at
    // sign, as in ..eMail. §DKA has to match whole, so §DKAX fails, while §KA-anything passes on
    // its beginning.
    const std::vector<Row> rows = {
        {"a@b.de eMail " + S + "U", false},
        {"a@b..de " + S + "U", true},
        {"a@b.de " + S + "DKA", false},
        {"a@b.de " + S + "DKAX", true},
        {"a@b.de " + S + "KA-anything", false},
        {"a@b.de " + S + "U+2-9 " + S + "QR3-x " + S + "Uen", false},
        {"a@b.de " + S + "XYZ", true},
        {"a@b.de " + S + "Herr " + S + "XYZ", false},  // the check ends at §Herr
        {"a@b.de " + S + "XYZ " + S + "Herr", true},
        {"..eMail a@b.de " + S + "0", false},
    };
    for (const Row& r : rows) EXPECT_EQ(AddressLineFaulty(Words(r.line)), r.faulty) << r.line;
}

TEST(AddressList, SalutationRows) {
    // The first title with a word after it wins, so Frau Schulz goes before Herr Meier. A title as
    // the last word has no surname and gives the general form.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a@b.de Herr Meier " + S + "U", "Sehr geehrter Herr Meier,"},
        {"a@b.de Frau Schulz Herr Meier", "Sehr geehrte Frau Schulz,"},
        {"a@b.de Herrn Kurz", "Sehr geehrter Herr Kurz,"},
        {"a@b.de FrauHerr X", "Sehr geehrter Herr X,"},
        {"a@b.de Meier Herr", "Sehr geehrte Damen und Herren,"},
        {"a@b.de Meier", "Sehr geehrte Damen und Herren,"},
    };
    for (const auto& [line, want] : rows) EXPECT_EQ(Salutation(Words(line)), want) << line;
    // Two separators give an empty word: "Herr" then has an empty surname.
    EXPECT_EQ(Salutation(Words("x Herr  Meier")), "Sehr geehrter Herr ,");
}

TEST(AddressList, SelectionWordsAndAddresses) {
    EXPECT_TRUE(AddressLineSelected("a@b.de " + S + "U+"));  // §U matches inside §U+
    EXPECT_TRUE(AddressLineSelected("a@b.de " + S + "KA-5"));
    EXPECT_FALSE(AddressLineSelected("a@b.de " + S + "KA-5 " + S + "KA-77"));  // §KA-7 inside
    EXPECT_FALSE(AddressLineSelected("a@b.de " + S + "QR"));
    EXPECT_FALSE(AddressLineSelected("ab.de " + S + "U"));
    EXPECT_EQ(LetterAddress(Words("Name a@b.de;, " + S + "U")), "a@b.de");
    bool overflow = false;
    std::string many = "a@b.de";
    for (int k = 0; k < 45; ++k) many += " w";
    // 46 words go in and 41 come back.
    EXPECT_EQ(AddressWords(many, overflow).size(), 41u);
    EXPECT_TRUE(overflow);
    // The flag is still true from the call before, so this shows that AddressWords clears it
    // itself.
    AddressWords("a\tb", overflow);
    EXPECT_FALSE(overflow);
}

class AddressFiles : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::WriteToolFolders(RunDir());
    }
};

TEST_F(AddressFiles, ErrorFileAndLetterList) {
    test::WriteFileBytes(RunPath("adr/ADR.txt"),
                         "Meier\tHerr\tMeier\tmeier@x.de,\t" + S + "U\r\n"
                         "Frau Schulz schulz@x..de " + S + "DKA\r\n"
                         "Kurz kurz@x.de " + S + "KA-7 " + S + "U\r\n"
                         "no address " + S + "U\r\n"
                         "lang@x.de " + S + "DMO " + S + "NEU\r\n");
    test::BoxRecorder boxes;
    EXPECT_TRUE(CheckAddressFile());
    EXPECT_TRUE(BuildLetterList());
    EXPECT_EQ(ReadAll(RunPath("adr/ADRFehl.txt")),
              "F: Frau Schulz schulz@x..de " + S + "DKA\r\nF: lang@x.de " + S + "DMO " + S + "NEU\r\n");
    // The letter list does not leave out faulty lines: schulz@x..de is in both files. Kurz drops
    // out through §KA-7 in spite of §U.
    EXPECT_EQ(ReadAll(RunPath("adr/ADRErg.txt")),
              "eMail\tAnrede\r\nmeier@x.de\tSehr geehrter Herr Meier,\r\n"
              "schulz@x..de\tSehr geehrte Frau Schulz,\r\nlang@x.de\tSehr geehrte Damen und Herren,\r\n");
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
}  // namespace quor
