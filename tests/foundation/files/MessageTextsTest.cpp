/*
 * Checks the path of a program text from its source to the screen: the generator tool encodes
 * numbered lines into a file of 42-byte records, lookups fetch a record by number, and boxes show
 * it in the Windows code page. A fixture replaces the box hooks with recorders and can swap in a
 * small text file, which must be opened again before lookups use it. Error state, quiet mode and
 * hooks are global, so tests reset what they change. Further tests cover the bounded text buffer
 * and the English and German files, which must agree in size and numbering.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

// The hook receives string views, which need not outlive the call, so the strings are copied here.
struct BoxCall {
    std::string caption, text;
    u16 flags;
};
// The hook lambdas capture nothing and reach their state through these globals; SetUp resets them
// so that no test sees the boxes of another.
std::vector<BoxCall> gBoxes;
// The button that the recording hook reports for each box; a test sets it before asking.
i32 gAnswer = kIdOk;
int gReleaseWaits = 0;

class MessageTexts : public quor::test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        gBoxes.clear();
        gAnswer = kIdOk;
        gReleaseWaits = 0;
        // Saved before the recorders go in, so TearDown can restore the previous hooks even after
        // a test has installed empty ones.
        old_ = GetMessageBoxHooks();
        TMessageBoxHooks h;
        h.show = [](std::string_view c, std::string_view t, u16 f) {
            gBoxes.push_back({std::string(c), std::string(t), f});
            return gAnswer;
        };
        h.waitMouseRelease = [] { ++gReleaseWaits; };
        SetMessageBoxHooks(h);
    }
    void TearDown() override {
        SetMessageBoxHooks(old_);
        RunDirTest::TearDown();
    }
    // A message file of the given texts, opened as program start does.
    void UseTexts(const std::vector<std::string>& texts) {
        std::string bytes;
        for (std::string t : texts) {
            // Pads with blanks, or cuts, to 40 characters; with the line end each record is 42
            // bytes, so text n starts at byte 42 * n. The loop takes copies because resize changes
            // them.
            t.resize(40, ' ');
            bytes += t + "\r\n";
        }
        WriteAll(RunPath("QUOR.TX0"), bytes);
        OpenMessageFile();
    }
    TMessageBoxHooks old_;
};

}  // namespace

TEST_F(MessageTexts, TextsByNumberTrimmedOrPadded) {
    UseTexts({"Zero", "", "Text two"});
    // A negative width is a maximum with trailing blanks trimmed, so -4 cuts to "Text"; a positive
    // width is exact, so 10 adds two blanks to the 8 characters. The raw form has 39 characters,
    // one less than the record's text part.
    EXPECT_EQ(MessageText(2, -39), "Text two");
    EXPECT_EQ(MessageText(2, 10), "Text two  ");
    EXPECT_EQ(MessageText(2, -4), "Text");
    EXPECT_EQ(MessageText(1, -39), "");
    EXPECT_EQ(MessageText(1, 39), std::string(39, ' '));
    EXPECT_EQ(MessageTextRaw(0), "Zero" + std::string(35, ' '));
    EXPECT_EQ(MessageTextIndented(0, -39), "  Zero");
    EXPECT_EQ(CamError, 0);
    // The error log is not created as long as each lookup succeeds, even for an empty text.
    EXPECT_FALSE(Exists(RunPath("MENUREC.TXT")));
}

TEST_F(MessageTexts, ANumberPastTheEndFailsWith1011) {
    UseTexts({"Zero", "One"});
    // Two texts have the numbers 0 and 1, so 2 is the first one past the end; a negative number
    // fails in the same way.
    for (i16 n : {i16(2), i16(3), i16(-1)}) {
        SCOPED_TRACE(n);
        // The log and CamError are cleared in each pass, otherwise the entry of the first number
        // would satisfy the checks for the others.
        std::remove(RunPath("MENUREC.TXT").c_str());
        CamError = 0;
        EXPECT_EQ(MessageText(n, -39), "");
        EXPECT_EQ(CamError, 1011);
        std::string log = ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_NE(log.find("#0000 : \" -> BlockRdL() \"" + ProgramDir + "Quor.TX0\"\r\n"), std::string::npos) << log;
    }
}

TEST_F(MessageTexts, GeneratedFileHoldsTheSourceTexts) {
    // The fixture's run directory holds the QUOR.TX0 built from data/messages.
    EXPECT_EQ(MessageText(1, -39), "Unknown file type (extension)!");
    EXPECT_EQ(MessageText(3, -39), "Invalid file channel mode!");
    EXPECT_EQ(ReadAll(RunPath("QUOR.TX0")).size() % 42, 0u);
}

TEST_F(MessageTexts, BoxesCaptionsFlagsAndQuietMode) {
    UseTexts({"", "Unknown \x81", "", "Question?"});
    const u16 ok = kMbIconExclamation | kMbSystemModal, yesNo = ok | kMbYesNo;
    ShowErrorNumber(1);
    // Numbers above 10000 are I/O results: 10000 is subtracted and the rest is set right-aligned
    // in three places, so 10002 shows as "  2".
    ShowErrorNumber(10002);
    ShowErrorNumber(10123);
    ShowInfo("Info \x94");
    ShowError("Bad");
    ASSERT_EQ(gBoxes.size(), 5u);
    EXPECT_EQ(gBoxes[0].caption, "Error");
    EXPECT_EQ(gBoxes[0].text, "Unknown \xfc");  // shown in the Windows page
    EXPECT_EQ(gBoxes[0].flags, ok);
    EXPECT_EQ(gBoxes[1].text, " File-Error IOResult=  2");
    EXPECT_EQ(gBoxes[2].text, " File-Error IOResult=123");
    EXPECT_EQ(gBoxes[3].caption, "QUOR");
    EXPECT_EQ(gBoxes[3].text, "Info \xf6");
    EXPECT_EQ(gBoxes[4].caption, "Error");
    EXPECT_EQ(gReleaseWaits, 1);
    gBoxes.clear();
    struct Case { i32 answer; bool yes; };
    // Yes and Ignore count as agreement; No, Cancel and 0, a box that returned no button, do not.
    for (Case c : {Case{kIdYes, true}, Case{kIdNo, false}, Case{kIdIgnore, true}, Case{kIdCancel, false},
                   Case{0, false}}) {
        gAnswer = c.answer;
        EXPECT_EQ(AskQuestion("q"), c.yes) << c.answer;
    }
    EXPECT_EQ(gBoxes.back().flags, yesNo);
    gAnswer = kIdYes;
    bool answer = false;
    EXPECT_TRUE(AskMessage(3, answer));
    EXPECT_TRUE(answer);
    EXPECT_EQ(gBoxes.back().text, "Question?");
    AskTwoLines("one", "two", answer);
    EXPECT_EQ(gBoxes.back().text, "one\r\ntwo");
    gBoxes.clear();
    QuietMode = true;
    ShowInfo("x");
    ShowError("x");
    ShowErrorNumber(1);
    // The preset true and the answer No differ, so a true afterwards proves that quiet mode
    // skipped the question and left the variable alone. AskQuestion has no preset to fall back on
    // and still shows its box.
    answer = true;
    gAnswer = kIdNo;
    AskTwoLines("a", "b", answer);
    EXPECT_TRUE(answer);  // left as preset
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_FALSE(AskQuestion("still asked"));
    EXPECT_EQ(gBoxes.size(), 1u);
    QuietMode = false;
    SetMessageBoxHooks(TMessageBoxHooks{});
    EXPECT_FALSE(AskQuestion("no renderer"));  // counts as No
}

TEST(TextBuffer, AppendStaysZeroTerminated) {
    char buf[kTextBufferSize];
    // Filled with a non-zero byte so that a terminator found later must have been written by the
    // call under test.
    std::memset(buf, 'z', sizeof buf);
    i16 len = 0;
    AppendToTextBuffer(buf, len, "abc");
    EXPECT_EQ(len, 3);
    EXPECT_STREQ(buf, "abc");
    // Index 1023 is reserved for the terminator, so from 1020 only three of the five characters
    // fit. A further append to the full buffer changes nothing.
    len = 1020;
    AppendToTextBuffer(buf, len, "12345");
    EXPECT_EQ(len, 1023);
    EXPECT_EQ(std::string(buf + 1020, 3), "123");
    EXPECT_EQ(buf[1023], '\0');
    AppendToTextBuffer(buf, len, "more");
    EXPECT_EQ(len, 1023);
    // An empty text still ends the buffer after the characters in use.
    len = 7;
    AppendToTextBuffer(buf, len, "");
    EXPECT_EQ(len, 7);
    EXPECT_EQ(buf[7], '\0');
}

TEST(MakeTexts, EncodesAndRefusesBadSources) {
    namespace fs = std::filesystem;
    // The process number keeps parallel runs apart, and remove_all clears what an earlier run with
    // the same number may have left.
    fs::path dir = fs::temp_directory_path() / ("quor-maketexts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / "src" / name, std::ios::binary) << text;
    };
    auto run = [&]() {
        std::string cmd = std::string(QUOR_MAKETEXTS) + " " + (dir / "src").string() + " " +
                          (dir / "OUT.TX0").string() + " 2>/dev/null";
        return std::system(cmd.c_str());
    };
    // Number 1 is missing and 2 stands before 0, so the output must be ordered by number with a
    // blank record for the gap. The literal is split before "e" because the letter would otherwise
    // be read as part of the hex escape.
    write("a.txt", "# comment\r\n2 Gr\xc3\xbc\xc3\x9f" "e \xc2\xb0\xe2\x82\xac\r\n\n0 Null\n");
    ASSERT_EQ(run(), 0);
    std::ifstream outFile(dir / "OUT.TX0", std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(out.size(), 3u * 42);
    EXPECT_EQ(out.substr(0, 6), "Null  ");
    EXPECT_EQ(out.substr(40, 2), "\r\n");
    EXPECT_EQ(out.substr(42, 40), std::string(40, ' '));
    // u-umlaut and sharp s become their DOS bytes, degree too; the euro sign stays Windows-1252.
    EXPECT_EQ(out.substr(84, 8), "Gr\x81\xe1" "e \xf8\x80");
    // Texts may have 39 characters at most, and 40000 does not fit the 16-bit message numbers.
    // Each line replaces b.txt alone while a.txt stays valid, so a refusal can only come from that
    // line.
    const char* bad[] = {
        "2 duplicate\n",                                   // 2 is in a.txt already
        "5 0123456789012345678901234567890123456789\n",    // 40 characters
        "6 pi \xcf\x80\n",                                 // no Windows-1252 byte
        "x no number\n",
        "40000 too big\n",
    };
    for (const char* b : bad) {
        write("b.txt", b);
        EXPECT_NE(run(), 0) << b;
    }
    fs::remove_all(dir);
}

namespace quor {
namespace {

// The default language is English; the German set holds the German wording
// of the same numbers, and every number of the default set is in it.
class MessageLanguageSets : public test::RunDirTest {};

TEST_F(MessageLanguageSets, GermanSetCarriesTheSameNumbersInGerman) {
    const std::string en = ReadAll(RunPath("QUOR.TX0"));
    const std::string de = ReadAll(RunPath("QUOR_DE.TX0"));
    ASSERT_FALSE(en.empty());
    // Each record takes 42 bytes, so equal sizes mean that both files end at the same number.
    EXPECT_EQ(de.size(), en.size());
    auto text = [](const std::string& file, int n) {
        std::string t = file.substr(std::size_t(n) * 42, 39);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    EXPECT_EQ(text(en, 6040), "The minimal installation lacks files.");
    EXPECT_EQ(text(de, 6040), "Zur korrekten \"Minimal-Installation\"");
    EXPECT_EQ(text(en, 6049), "Exit? (Y/N)");
    EXPECT_EQ(text(de, 6049), "Exit J/N?");
    EXPECT_EQ(text(de, 6060), "RamFile:logischer Fehler");
    EXPECT_EQ(text(en, 6083), "QRKORRD : crossing in path(s)?");
    EXPECT_EQ(text(de, 6083), "QRKORRD : \x9A" "berschneidung in Bahn(en)?");  // code page 850
    EXPECT_EQ(text(de, 10), text(en, 10)) << "a text the German source does not hold stays the default one";
}

}  // namespace
}  // namespace quor
