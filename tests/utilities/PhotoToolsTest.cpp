// Photo names and dates: the renaming examples on files whose times Python
// set (os.utime), two photos that would get one name, appended names, the
// date text of a photo name with the file times read back by Python
// (os.stat), and duplicate pictures found by their fingerprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "utilities/PhotoTools.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class PhotoTools : public test::RunDirTest {
protected:
    std::string Sys(const std::string& sub) {
        // Same form as a folder argument of the tools: slashes at the end removed, then one
        // backslash, so that a file name can be appended directly.
        std::string os = RunPath(sub);
        while (os.size() > 1 && os.back() == '/') os.pop_back();
        return sys::FromOsPath(os) + "\\";
    }
    // Files in a folder, all last written on 30.08.2009 12:34:56 (local).
    void PutPhotos(const std::string& sub, const std::vector<std::string>& names) {
        // The final -1 lets mktime find out whether daylight saving applies, so the time is
        // 12:34:56 on the local clock in any zone.
        std::string code = "import os, time\nt = time.mktime((2009, 8, 30, 12, 34, 56, 0, 0, -1))\n";
        for (const std::string& n : names) {
            // The content is the original name; after renaming, it tells which photo stands behind
            // a new name.
            test::WriteFileBytes(RunPath(sub + "/" + n), n);
            code += "os.utime('" + RunPath(sub + "/" + n) + "', (t, t))\n";
        }
        // The script runs once, after all files are written, since a later write would replace the
        // time it has set.
        test::RunPython(code, RunDir());
    }
    std::vector<std::string> Names(const std::string& sub) {
        std::vector<std::string> out;
        // A directory iterator has no fixed order, so the names are sorted before they are
        // compared.
        for (const auto& e : fs::directory_iterator(RunPath(sub))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PhotoTools, RenamingExamples) {
    struct Row {
        char tag;
        std::string name, want;
    };
    // A digit or A as tag goes in front of the number after date and time: tag 2 and 1234 give
    // "21234". Tag X leaves the time out and writes "_A_" before the number. Lower-case "img_" is
    // not treated as a camera name: tag 2 leaves it alone, X only appends the addition. The suffix
    // keeps its case.
    const std::vector<Row> rows = {
        {'2', "IMG_1234.JPG", "090830_123456_21234_Urlaub.JPG"},
        {'X', "IMG_1234.JPG", "090830_A_1234_Urlaub.JPG"},
        {'3', "20090830_123456.jpg", "090830_123456_3_Urlaub.jpg"},
        {'2', "img_1234.JPG", "img_1234.JPG"},
        {'X', "img_1234.JPG", "img_1234_Urlaub.JPG"},
        {'X', "holiday.jpg", "holiday.jpg"},
        {'A', "MVI_0042.MOV", "090830_123456_A0042_Urlaub.MOV"},
    };
    int k = 0;
    for (const Row& r : rows) {
        // Each row gets its own folder because several rows start from the same file name.
        const std::string sub = "photos" + std::to_string(k++);
        PutPhotos(sub, {r.name});
        const std::vector<std::string> skipped = RenamePhotos(Sys(sub), r.tag, "Urlaub", nullptr);
        EXPECT_TRUE(skipped.empty());
        EXPECT_EQ(Names(sub), std::vector<std::string>{r.want}) << r.name << " " << r.tag;
        EXPECT_EQ(ReadAll(RunPath(sub + "/" + r.want)), r.name);
    }
}

TEST_F(PhotoTools, APhotoIsNeverReplaced) {
    // Both photos lead to 090830_A_1234_Urlaub.JPG. The DSC file gets the name, so the IMG file
    // keeps its own and is returned as skipped. Thumbs.db is gone afterwards.
    PutPhotos("two", {"IMG_1234.JPG", "DSC_1234.JPG", "Thumbs.db"});
    const std::vector<std::string> skipped = RenamePhotos(Sys("two"), 'X', "Urlaub", nullptr);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], "IMG_1234.JPG");
    EXPECT_EQ(Names("two"), (std::vector<std::string>{"090830_A_1234_Urlaub.JPG", "IMG_1234.JPG"}));
    EXPECT_EQ(ReadAll(RunPath("two/090830_A_1234_Urlaub.JPG")), "DSC_1234.JPG");
    // Appending the addition: an existing name is kept as well.
    PutPhotos("add", {"a.jpg", "b_.jpg", "a_x.jpg"});
    // a.jpg would become a_x.jpg, which still exists at that moment, so it is skipped even though
    // a_x.jpg moves on to a_x_x.jpg in the same call. b_.jpg already ends in an underscore and
    // gets no second one.
    EXPECT_EQ(AppendPhotoNames(Sys("add"), "x", nullptr), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(Names("add"), (std::vector<std::string>{"a.jpg", "a_x_x.jpg", "b_x.jpg"}));
}

TEST_F(PhotoTools, DateTextAndFileTimes) {
    // The name holds hours and minutes only, so the seconds are 00; the digits behind the second
    // underscore are not used.
    EXPECT_EQ(PhotoDateText("090830_1234_21234.JPG"), "30.08.2009 12:34:00");
    // Refused are names that are too short, a wrong separator, a letter among the digits, month
    // 13, and hour 24 with minute 61.
    for (const char* bad : {"", "0908", "090830-1234.jpg", "09083a_1234", "091330_1234", "090830_2461", "IMG_1234.JPG"})
        EXPECT_EQ(PhotoDateText(bad), "") << bad;
    test::WriteFileBytes(RunPath("d/090830_1234_21234.JPG"), "x");
    // Cleared first, so that the check after the call speaks for SetFileDateTime alone.
    CamError = 0;
    SetFileDateTime(Sys("d") + "090830_1234_21234.JPG", PhotoDateText("090830_1234_21234.JPG"));
    EXPECT_EQ(CamError, 0);
    const std::string seen = test::RunPython(
        "import os, time\ns = os.stat('" + RunPath("d/090830_1234_21234.JPG") + "')\n"
        "print(time.strftime('%d.%m.%Y %H:%M:%S', time.localtime(s.st_mtime)), "
        "time.strftime('%d.%m.%Y %H:%M:%S', time.localtime(s.st_atime)))\n",
        RunDir());
    // Both the last write and the last access time are set, in local time.
    EXPECT_EQ(seen, "30.08.2009 12:34:00 30.08.2009 12:34:00\n");
}

TEST_F(PhotoTools, FingerprintsAndDuplicates) {
    std::string big(1000, 'p');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    std::string other = big;
    other[0] = 'X';  // differs only in its first bytes: a copy
    std::string changedTail = big;
    // The window starts at byte 936, so a change at 940 alters the fingerprint, while one at byte
    // 0 of a file this long does not.
    changedTail[940] = 'Y';  // inside the window at 4 * (250 - 16)
    const std::string small = "tiny";
    test::WriteFileBytes(RunPath("ref/a.jpg"), big);
    test::WriteFileBytes(RunPath("ref/sub/s.jpg"), small);
    // List.txt starts with the bytes of a.jpg, and the search replaces it with the list of
    // duplicates.
    test::WriteFileBytes(RunPath("ref/List.txt"), big);
    test::WriteFileBytes(RunPath("search/x/copy.jpg"), other);
    test::WriteFileBytes(RunPath("search/tail.jpg"), changedTail);
    test::WriteFileBytes(RunPath("search/y/z/small.jpg"), small);
    // Same size as "tiny" but one letter different: equal size alone is not a hit.
    test::WriteFileBytes(RunPath("search/small2.jpg"), "tinx");
    fs::create_directory_symlink(RunPath("search"), RunPath("search/y/loop"));  // a circle: not followed

    const TFingerprint fp = FileFingerprint(Sys("ref/sub") + "s.jpg", 4);
    // The fingerprint begins with the file size as four little-endian bytes, followed by the bytes
    // of the file.
    const u8 want[20] = {4, 0, 0, 0, 't', 'i', 'n', 'y'};
    EXPECT_EQ(std::memcmp(fp.data(), want, 20), 0) << "bytes at 0, zero-padded";
    i64 hits = 0;
    std::vector<std::string> folders;
    TDuplicateWatch watch;
    watch.folderShown = [&](const std::string& f, i64) { folders.push_back(f); };
    ASSERT_TRUE(FindDuplicatesIn(Sys("ref"), Sys("search"), watch, hits));
    // The hits are copy.jpg and small.jpg; tail.jpg and small2.jpg differ inside their
    // fingerprints.
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(ReadAll(RunPath("ref/List.txt")),
              Sys("search/x") + "copy.jpg\r\n" + Sys("search/y/z") + "small.jpg\r\n");
    // The folders shown are search, x, y and y/z; the link y/loop adds none.
    EXPECT_EQ(folders.size(), 4u);
    fs::create_directories(RunPath("empty"));
    EXPECT_FALSE(FindDuplicatesIn(Sys("empty"), Sys("search"), watch, hits)) << "no reference files";
}

}  // namespace
}  // namespace quor
