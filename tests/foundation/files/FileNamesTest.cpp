#include <gtest/gtest.h>

#include <string>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileNames.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

using namespace quor;

namespace {
class FoldersAndQueries : public quor::test::RunDirTest {};
}  // namespace

TEST(FileNames, NameComponents) {
    std::string out = "unchanged";
    FileNamePart("C:\\A\\B.TXT", 'D', out);
    EXPECT_EQ(out, "C:\\A\\");
    FileNamePart("C:\\A\\B.TXT", 'E', out);
    EXPECT_EQ(out, ".TXT");
    FileNamePart("C:\\A\\B.TXT", 'N', out);
    EXPECT_EQ(out, "B");
    FileNamePart("C:\\A\\B.TXT", 'X', out);
    EXPECT_EQ(out, "B");
    EXPECT_EQ(FileNameNoExt("\\X\\.profile"), ".profile");
    EXPECT_EQ(FileNameNoExt("a.b.c"), "a.b");
    EXPECT_EQ(FileDirOf("NAME.TMP"), "");
    std::string d, n, e;
    SplitFileName("\\FOLDER\\LONGNAME.SLD", d, 4, n, 3, e, 10);
    EXPECT_EQ(d, "\\FOL");
    EXPECT_EQ(n, "LON");
    EXPECT_EQ(e, ".SLD");
}

TEST_F(FoldersAndQueries, SearchesAndSystemQueries) {
    EXPECT_EQ(FullPathName(""), sys::GetCurrentDir() + "\\");
    EXPECT_EQ(FullPathName("A\\..\\B.TMP"), sys::GetCurrentDir() + "\\B.TMP");
    EXPECT_EQ(FullPathName("\\x\\.\\y"), "\\x\\y");
    ForceDirs("ONE\\TWO\\THREE\\");
    EXPECT_TRUE(DirExists("one\\two\\three"));
    WriteAll(RunPath("ONE/F.TM1"), "x");
    EXPECT_TRUE(FileExistsStr("one\\f.tm1"));
    EXPECT_NE(FileAgeOf("ONE\\F.TM1"), -1);
    EXPECT_EQ(FileAgeOf("NOPE"), -1);
    EXPECT_EQ(FileDateText("ONE\\F.TM1").size(), 19u);
    EXPECT_EQ(FileDateText("NOPE"), "");
    TFindEntry never;
    EXPECT_EQ(FindNextEntry(never), -1);
    FindCloseEntry(never);
    TFindEntry f;
    ASSERT_EQ(FindFirstEntry("ONE\\*.*", faAnyFile, f), 0);
    std::vector<std::string> names;
    do names.push_back(f.rec.Name);
    while (FindNextEntry(f) == 0);
    FindCloseEntry(f);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "F.TM1", "TWO"}));
    faults::SetFakeDiskFree(5000);
    EXPECT_EQ(DiskFreeBytes(0), 5000);
    EXPECT_EQ(DiskFreeOfLetter('C'), 5000);
    faults::SetFakeFreeMemory(i64(1) << 40);
    EXPECT_EQ(FreePhysMemory(), INT32_MAX);
    EXPECT_LE(ComputerName().size(), 15u);
    std::string exe;
    ExecutablePath(exe, 255);
    EXPECT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '\\');
}

