// The folder tools: mail headers and date keys (mails written by Python's
// email package), the mail list order, the name sort, the scrambling of
// files of every size and of a tree that holds a link out of it, and the
// video suffixes that never replace another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/FolderTools.h"
#include "utilities/UtilityToolCommands.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Year, month and day come first as two digits each, so sorting the keys as text gives date order.
// The UTC offset stays as text behind the time and is not applied; the "(CET)" remark is dropped.
TEST(MailDateKey, Rows) {
    EXPECT_EQ(MailDateKey("5 Jan 2009 17:03:11 +0100 (CET)"), "090105 17:03:11 +0100");
    EXPECT_EQ(MailDateKey("15 dec 2010 08:00:00 -0500"), "101215 08:00:00 -0500");
    EXPECT_EQ(MailDateKey("15 Foo 2010 08:00:00"), "10??15 08:00:00");
    EXPECT_EQ(MailDateKey("Tue"), "?????? ??");
    EXPECT_EQ(MailDateKey("1 Jan"), "????01 ??");
    // A one-digit year adds nothing, not even question marks, so the key shrinks to month and day.
    EXPECT_EQ(MailDateKey("1 Jan 2"), "0101 ");
    EXPECT_EQ(MailDateKey(""), "?????? ??");
}

TEST(SortNamesNoCase, StableUpperCaseWithUmlautsFolded) {
    // The byte C4 is a capital A umlaut in Latin-1 and sorts as a plain A: APFEL comes before
    // APFEL2. "b" and "B" compare equal and keep the order they were given in.
    std::vector<std::string> names = {"b", "\xC4pfel", "B", "a", "Zebra", "apfel2"};
    SortNamesNoCase(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "\xC4pfel", "apfel2", "b", "B", "Zebra"}));
}

class FolderTools : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::WriteToolFolders(RunDir());
    }
    // The run directory's sub-folder in system form.
    std::string Sys(const std::string& sub) {
        // Trailing slashes go first, as the return line adds the separator itself; a lone "/" is
        // kept by the size test.
        std::string os = RunPath(sub);
        while (os.size() > 1 && os.back() == '/') os.pop_back();
        // The result ends in a backslash because callers append a file name directly, as in
        // Sys("") + "s.bin".
        return sys::FromOsPath(os) + "\\";
    }
};

TEST_F(FolderTools, MailHeadersAndTheListFromPythonMails) {
    // Python's open() creates the file but not its folder, so the folder has to exist before the
    // script runs.
    fs::create_directories(RunPath("mail"));
    test::RunPython(
        "from email.message import Message\n"
        "def put(name, frm, date, subj):\n"
        "    m = Message()\n"
        "    if frm: m['From'] = frm\n"
        "    if date: m['Date'] = date\n"
        "    if subj: m['Subject'] = subj\n"
        "    m.set_payload('body')\n"
        "    open('" + RunPath("mail/") + "' + name, 'wb').write(m.as_bytes())\n"
        "put('b.eml', 'Anna <anna@x.de>', 'Mon, 5 Jan 2009 17:03:11 +0100 (CET)', 'Hallo')\n"
        "put('a.eml', 'plain-sender-with-a-very-long-address@example.com', '5 Jan 2009 17:03:11 +0100', 'Re')\n"
        "put('c.eml', 'c@x.de', 'Sun, 4 Jan 2009 09:00:00 +0000', None)\n"
        "open('" + RunPath("mail/") + "skip.txt', 'w').write('From: nobody')\n",
        RunDir());
    // The weekday in front of the comma is expected to be gone from the date, so the field starts
    // with the day, as MailDateKey needs it.
    const TMailHeaders b = ReadMailHeaders(Sys("mail"), "b.eml");
    EXPECT_EQ(b.from, "Anna <anna@x.de>");
    EXPECT_EQ(b.date, "5 Jan 2009 17:03:11 +0100 (CET)");
    EXPECT_EQ(b.subject, "Hallo");
    EXPECT_EQ(ReadMailHeaders(Sys("mail"), "a.eml").date, "5 Jan 2009 17:03:11 +0100");
    // A file that does not exist gives an empty sender instead of a failure.
    EXPECT_EQ(ReadMailHeaders(Sys("mail"), "missing.eml").from, "");
    // The sender column takes only the address between the angle brackets. Sender and subject are
    // each padded to 30 characters, with tabs between the four columns.
    EXPECT_EQ(MailListLine(b, "b.eml"),
              "090105 17:03:11 +0100\tanna@x.de                     \tHallo                         \tb.eml");
    // The list: sorted by the date key, equal keys in the folder's order.
    std::vector<std::string> lines;
    // The mask leaves skip.txt out although it holds a "From:" line, hence three lines below.
    for (const std::string& n : FolderFileNames(Sys("mail"), "*.eml"))
        lines.push_back(MailListLine(ReadMailHeaders(Sys("mail"), n), n));
    SortNamesNoCase(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 6), "090104");
    // c.eml has no Subject header; its column still takes 30 blanks, so the file name stays in the
    // fourth column.
    EXPECT_NE(lines[0].find("\t                              \tc.eml"), std::string::npos);
    EXPECT_NE(lines[1].find("b.eml"), std::string::npos);
    EXPECT_NE(lines[2].find("\tplain-sender-with-a-very-long-\t"), std::string::npos) << "cut to 30";
}

TEST_F(FolderTools, ScramblingTwiceRestoresEverySize) {
    std::mt19937 rng(7);
    // The sizes cover no bytes, less than one 4-byte word, two words with 2 bytes over, exactly
    // 64000 words, the same with 1 byte over, and several blocks with 3 bytes over.
    for (size_t size : {size_t(0), size_t(3), size_t(10), size_t(256000), size_t(256001), size_t(600003)}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = char(rng());
        WriteAll(RunPath("s.bin"), bytes);
        ASSERT_TRUE(ScrambleFile(Sys("") + "s.bin"));
        const std::string once = ReadAll(RunPath("s.bin"));
        ASSERT_EQ(once.size(), size);
        // Only whole words are scrambled: for 10 bytes whole is 8, and bytes 8 and 9 must come
        // back unchanged.
        const size_t whole = size / 4 * 4;
        EXPECT_TRUE(once.substr(whole) == bytes.substr(whole)) << "a trailing part under 4 bytes stays";
        // For sizes 0 and 3 both substrings are empty and therefore equal, so the inequality can
        // only be asked for when there is a whole word.
        if (whole > 0) {
            EXPECT_TRUE(once.substr(0, whole) != bytes.substr(0, whole)) << size;
        }
        // Block boundaries: every word changed by its key word k mod 4.
        for (size_t k = 0; k + 4 <= whole; k += 64000 * 4 - 4)
            EXPECT_NE(once.substr(k, 4), bytes.substr(k, 4)) << k;
        // Scrambling is its own inverse, so the same call on the scrambled file has to give back
        // the first bytes.
        ASSERT_TRUE(ScrambleFile(Sys("") + "s.bin"));
        EXPECT_TRUE(ReadAll(RunPath("s.bin")) == bytes) << size;
    }
}

TEST_F(FolderTools, TreeScramblingSkipsLinksHiddenFilesAndThumbs) {
    test::WriteFileBytes(RunPath("outside/keep.txt"), "outside, must stay as it is");
    test::WriteFileBytes(RunPath("tree/a.txt"), "0123456789");
    test::WriteFileBytes(RunPath("tree/sub/b.txt"), "abcdefgh");
    // Thumbs.db is counted as a file below, but scrambling the tree deletes it and does not report
    // it.
    test::WriteFileBytes(RunPath("tree/Thumbs.db"), "thumbs");
    test::WriteFileBytes(RunPath("tree/.hidden"), "hidden!!");
    test::WriteFileBytes(RunPath("tree/ro.txt"), "readonly");
    // A file without write permission must still be scrambled and reported, not passed over.
    fs::permissions(RunPath("tree/ro.txt"), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory_symlink(RunPath("outside"), RunPath("tree/link"));
    // This link leads back to its own parent, so a walk that followed links would go round in a
    // circle.
    fs::create_directory_symlink(RunPath("tree"), RunPath("tree/sub/loop"));
    const TTreeCount c = CountFolderTree(Sys("tree"));
    // The two folders are tree itself and sub; neither link counts as a folder or as a file.
    EXPECT_EQ(c.folders, 2);
    EXPECT_EQ(c.files, 4);  // a, b, ro and Thumbs.db
    std::vector<std::string> shown;
    ScrambleFolderTree(Sys("tree"), [&](const std::string& n) { shown.push_back(n); });
    // The files of a folder are reported before those of its sub-folder, which is why b.txt comes
    // last.
    EXPECT_EQ(shown, (std::vector<std::string>{"a.txt", "ro.txt", "b.txt"}));
    EXPECT_EQ(ReadAll(RunPath("outside/keep.txt")), "outside, must stay as it is");
    EXPECT_EQ(ReadAll(RunPath("tree/.hidden")), "hidden!!");
    EXPECT_FALSE(fs::exists(RunPath("tree/Thumbs.db")));
    // Of the 10 bytes the first two words change and the last 2 bytes stay, as for a single file.
    EXPECT_NE(ReadAll(RunPath("tree/a.txt")).substr(0, 8), "01234567");
    EXPECT_EQ(ReadAll(RunPath("tree/a.txt")).substr(8), "89");
    // The callback may be null. This second pass undoes the first, so the original texts must be
    // back afterwards.
    ScrambleFolderTree(Sys("tree"), nullptr);
    EXPECT_EQ(ReadAll(RunPath("tree/a.txt")), "0123456789");
    EXPECT_EQ(ReadAll(RunPath("tree/sub/b.txt")), "abcdefgh");
    EXPECT_EQ(ReadAll(RunPath("tree/ro.txt")), "readonly");
}

TEST_F(FolderTools, VideoSuffixesNeverReplaceAFile) {
    // Each file holds its own name as content, so the reads below show which file ended up under
    // which name.
    for (const char* n : {"a.WST", "b.wst", "c.ast", "d.txt", "e.wst"}) test::WriteFileBytes(RunPath("v/") + n, n);
    test::WriteFileBytes(RunPath("v/e.wmv"), "other video");
    // The returned list names the files that kept their suffix: e.wst would become e.wmv, which
    // already exists. The match ignores case, as a.WST shows.
    EXPECT_EQ(RestoreVideoSuffixesIn(Sys("v")), (std::vector<std::string>{"e.wst"}));
    EXPECT_EQ(ReadAll(RunPath("v/a.wmv")), "a.WST");
    EXPECT_EQ(ReadAll(RunPath("v/b.wmv")), "b.wst");
    EXPECT_EQ(ReadAll(RunPath("v/c.avi")), "c.ast");
    EXPECT_EQ(ReadAll(RunPath("v/d.txt")), "d.txt");
    EXPECT_EQ(ReadAll(RunPath("v/e.wmv")), "other video");
    EXPECT_EQ(ReadAll(RunPath("v/e.wst")), "e.wst");
}

TEST_F(FolderTools, CleaningNeverOffersIndexDat) {
    // Each spelling gets a folder of its own, so the three stay separate files even where the file
    // system ignores case.
    const char* names[] = {"index.dat", "INDEX.DAT", "Index.Dat"};
    for (int k = 0; k < 3; ++k) test::WriteFileBytes(RunPath("clean" + std::to_string(k) + "/") + names[k], "x");
    test::WriteFileBytes(RunPath("clean2/x.txt"), "x");
    // Every question is answered with yes, so a file that was offered would really be deleted.
    test::BoxRecorder boxes(kIdYes);
    for (int k = 0; k < 3; ++k) CleanFolder(Sys("clean" + std::to_string(k)));
    // One box for all three folders together: x.txt is asked about, and no spelling of index.dat
    // is.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("x.txt"), std::string::npos);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(fs::exists(RunPath("clean" + std::to_string(k) + "/") + names[k]));
    EXPECT_FALSE(fs::exists(RunPath("clean2/x.txt")));
}

}  // namespace
}  // namespace quor
