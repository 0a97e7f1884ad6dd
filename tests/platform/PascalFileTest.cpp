#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/base/ProgramDirs.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

class FileRuntime : public quor::test::RunDirTest {};

}  // namespace

TEST(FileRuntimeTable, ErrnoMapsToIoResults) {
    struct Case { int err; i32 io; };
    const Case cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5}, {EROFS, 5},
        {EBUSY, 32}, {ENOSPC, 101}, {EDQUOT, 101}, {EBADF, 103}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IoResultOfErrno(c.err), c.io) << c.err;
}

TEST(FileRuntimeTable, WindowsWildcards) {
    struct Case { const char* pat; const char* name; bool match; };
    const Case cases[] = {
        {"*.*", "ABC", true},       {"*.*", "a.b.c", true},     {"*.TM?", "VEKAR1.TMP", true},
        {"*.TM?", "x.tm", true},    {"*.TM?", "x.tmpx", false}, {"*.tmp", "LAYER0.TMP", true},
        {"A?C", "ABC", true},       {"A?C", "AC", false},       {"ab?.txt", "ab.txt", true},
        {"abc.*", "abc", true},     {"*", ".hidden", true},     {"x.", "x", true},
        {"Q*R.TX0", "quor.tx0", true}, {"*.SLD", "a.sldx", false}, {"\xe4*", "\xc4RGER", true},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::WildMatch(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST_F(FileRuntime, ProgramAndWorkDirAreTheRunDirectory) {
    EXPECT_EQ(ProgramDir, WorkDir);
    ASSERT_FALSE(ProgramDir.empty());
    EXPECT_EQ(ProgramDir.back(), '\\');
    std::string os;
    ASSERT_EQ(sys::ToOsPath(ProgramDir + "X.TMP", true, os), 0);
    EXPECT_EQ(os, RunPath("X.TMP"));
}

TEST_F(FileRuntime, TwoFileVariablesSeeEachOthersWritesInRecords) {
    TFile a, b;
    sys::Assign(a, "DATA.TMP");
    sys::Rewrite(a, 13);
    ASSERT_EQ(IOResult(), 0);
    char rec[13 * 3];
    for (int i = 0; i < 39; ++i) rec[i] = char(i);
    i64 done = -1;
    sys::BlockWrite(a, rec, 3, &done);
    EXPECT_EQ(done, 3);
    sys::Assign(b, "data.tmp");  // same file, other spelling
    sys::Reset(b, 13);
    ASSERT_EQ(IOResult(), 0);
    EXPECT_EQ(sys::FileSize(b), 3);
    sys::Seek(a, 5);  // beyond the end: the next write extends the file
    sys::BlockWrite(a, rec, 1);
    EXPECT_EQ(sys::FileSize(b), 6);
    EXPECT_EQ(sys::FilePos(a), 6);
    char got[13 * 6];
    sys::Seek(b, 4);
    sys::BlockRead(b, got, 5, &done);  // fewer arrive, no error
    EXPECT_EQ(done, 2);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(std::memcmp(got + 13, rec, 13), 0);
    sys::Seek(b, 5);
    sys::BlockRead(b, got, 2);  // without a count the short read fails
    EXPECT_EQ(IOResult(), kIoReadPastEnd);
    sys::Seek(a, 2);
    sys::Truncate(a);
    EXPECT_EQ(sys::FileSize(b), 2);
    sys::Close(a);
    sys::Close(b);
    EXPECT_EQ(IOResult(), 0);
    sys::Close(b);
    EXPECT_EQ(IOResult(), kIoNotOpen);
    EXPECT_EQ(ReadAll(RunPath("DATA.TMP")).size(), 26u);
}

// Overwrite opens without cutting: the old records stay past the written
// ones until Truncate, and a missing file is made.
TEST_F(FileRuntime, OverwriteKeepsTheLengthUntilTruncate) {
    WriteAll(RunPath("OVER.TMP"), std::string(40, 'o'));
    TFile f;
    sys::Assign(f, "over.tmp");
    sys::Overwrite(f, 4);
    ASSERT_EQ(IOResult(), 0);
    EXPECT_EQ(sys::FileSize(f), 10);
    sys::BlockWrite(f, "abcdefgh", 2);
    EXPECT_EQ(sys::FilePos(f), 2);
    EXPECT_EQ(ReadAll(RunPath("OVER.TMP")), "abcdefgh" + std::string(32, 'o'));
    sys::Truncate(f);
    sys::Close(f);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(ReadAll(RunPath("OVER.TMP")), "abcdefgh");
    sys::Assign(f, "NEW.TMP");
    sys::Overwrite(f, 4);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(sys::FileSize(f), 0);
    sys::Close(f);
    EXPECT_TRUE(Exists(RunPath("NEW.TMP")));
}

TEST_F(FileRuntime, FileModeZeroRefusesWrites) {
    WriteAll(RunPath("R.BIN"), "abcd");
    TFile f;
    sys::Assign(f, "R.BIN");
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = 2;
    ASSERT_EQ(IOResult(), 0);
    sys::BlockWrite(f, "x", 1);
    EXPECT_EQ(IOResult(), kIoDenied);
    sys::Close(f);
    EXPECT_EQ(ReadAll(RunPath("R.BIN")), "abcd");
}

TEST_F(FileRuntime, TextFilesReadLfAndCrLfAndWriteCrLf) {
    WriteAll(RunPath("IN.TXT"), "one\r\ntwo\nthree");
    TFile f;
    sys::Assign(f, "in.txt");
    sys::ResetText(f);
    ASSERT_EQ(IOResult(), 0);
    std::string s;
    const char* want[] = {"one", "two", "three"};
    for (const char* w : want) {
        ASSERT_FALSE(sys::Eof(f));
        sys::ReadLine(f, s);
        EXPECT_EQ(s, w);
    }
    EXPECT_TRUE(sys::Eof(f));
    EXPECT_EQ(sys::ReadChar(f), 26);
    sys::Close(f);
    TFile o;
    sys::Assign(o, "OUT.TXT");
    sys::RewriteText(o);
    sys::WriteLn(o, "a");
    sys::Write(o, "b");
    sys::Close(o);
    sys::AppendText(o);
    sys::WriteLn(o, "c");
    sys::Close(o);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(ReadAll(RunPath("OUT.TXT")), "a\r\nbc\r\n");
}

TEST_F(FileRuntime, NamesResolveWithoutCaseThroughBackslashPaths) {
    ASSERT_TRUE(sys::CreateDir("Sub"));
    WriteAll(RunPath("Sub/Quor.TX0"), "x");
    TFile f;
    sys::Assign(f, "SUB\\QUOR.tx0");
    sys::Reset(f, 1);
    EXPECT_EQ(IOResult(), 0);
    sys::Close(f);
    // Creating under another spelling reuses the existing file.
    sys::Assign(f, "sub\\quor.TX0");
    sys::Rewrite(f, 1);
    sys::Close(f);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_TRUE(Exists(RunPath("Sub/Quor.TX0")));
    EXPECT_FALSE(Exists(RunPath("Sub/quor.TX0")));
    EXPECT_EQ(ReadAll(RunPath("Sub/Quor.TX0")), "");
    // Two case variants: the exact one first, else the smallest.
    WriteAll(RunPath("ab.txt"), "lower");
    WriteAll(RunPath("AB.TXT"), "upper");
    std::string os;
    ASSERT_EQ(sys::ToOsPath("ab.txt", false, os), 0);
    EXPECT_EQ(os, "ab.txt");
    ASSERT_EQ(sys::ToOsPath("Ab.Txt", false, os), 0);
    EXPECT_EQ(os, "AB.TXT");
    // Missing file and missing folder.
    sys::Assign(f, "NOPE.TMP");
    sys::Reset(f, 1);
    EXPECT_EQ(IOResult(), kIoNotFound);
    sys::Assign(f, "NODIR\\X.TMP");
    sys::Rewrite(f, 1);
    EXPECT_EQ(IOResult(), kIoPathNotFound);
    // Absolute system paths, a drive prefix is the root.
    std::string abs = sys::GetCurrentDir() + "\\sub\\QUOR.TX0";
    EXPECT_TRUE(sys::FileExists(abs));
    EXPECT_TRUE(sys::FileExists("C:" + abs));
    EXPECT_TRUE(sys::DirectoryExists("SUB"));
    EXPECT_FALSE(sys::FileExists("SUB"));
    // A folder named with its closing backslash is created and found.
    EXPECT_FALSE(sys::DirectoryExists("SUB\\PROJECT\\"));
    ASSERT_TRUE(sys::CreateDir(abs.substr(0, abs.size() - 8) + "Project\\")) << IOResult();
    EXPECT_TRUE(Exists(RunPath("Sub/Project")));
    EXPECT_TRUE(sys::DirectoryExists("sub\\project\\"));
    EXPECT_FALSE(sys::CreateDir("NODIR\\NEW\\"));
    EXPECT_EQ(IOResult(), kIoPathNotFound);
}

// The listings kept for the case search follow every change of their
// folder: a file made, renamed or removed right after a search (in the same
// step of the file system's clock, or long after) is seen by the next one.
TEST_F(FileRuntime, CaseSearchSeesEveryChangeOfTheFolder) {
    ASSERT_TRUE(sys::CreateDir("Kept"));
    std::string os;
    struct Step {
        const char* make;    // file made in Kept before the search ("" none)
        const char* remove;  // file removed before it ("" none)
        const char* ask;
        const char* found;   // "" for none
    };
    const Step steps[] = {
        {"", "", "a.txt", ""},
        {"A.TXT", "", "a.txt", "Kept/A.TXT"},
        {"a.Txt", "", "A.tXT", "Kept/A.TXT"},  // the smaller variant
        {"", "A.TXT", "A.tXT", "Kept/a.Txt"},
        {"", "a.Txt", "a.txt", ""},
    };
    for (bool settled : {false, true}) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.ask) + (settled ? " settled" : " at once"));
            // Settled: the folder's last change lies well back, so the search
            // keeps its listing; at once: the change comes in the same step.
            if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(250));
            sys::ToOsPath(std::string("KEPT\\") + s.ask, false, os);
            if (*s.make) WriteAll(RunPath(std::string("Kept/") + s.make), "x");
            if (*s.remove) std::remove(RunPath(std::string("Kept/") + s.remove).c_str());
            const int r = sys::ToOsPath(std::string("KEPT\\") + s.ask, false, os);
            if (*s.found) {
                ASSERT_EQ(r, 0);
                EXPECT_EQ(os, s.found);
            } else {
                EXPECT_EQ(r, kIoNotFound);
            }
        }
    }
}

TEST_F(FileRuntime, Windows1252NamesAreUtf8OnDisk) {
    // The run directory already holds the generated menu and help files and
    // the shipped description texts: only the two made here are compared.
    std::set<std::string> before;
    sys::TSearchRec r;
    if (sys::FindFirst("*.txt", faAnyFile, r) == 0) {
        do before.insert(r.Name);
        while (sys::FindNext(r) == 0);
        sys::FindClose(r);
    }
    TFile f;
    sys::Assign(f, "M\xfc" "ller.TXT");  // Mueller with u-umlaut in Windows-1252
    sys::RewriteText(f);
    sys::Close(f);
    EXPECT_TRUE(Exists(RunPath("M\xc3\xbcller.TXT")));
    EXPECT_TRUE(sys::FileExists("M\xdcLLER.txt"));  // folded through Windows-1252
    WriteAll(RunPath("\xe2\x82\xac\xe6\x97\xa5.txt"), "");  // euro sign and a CJK character
    ASSERT_EQ(sys::FindFirst("*.txt", faAnyFile, r), 0);
    std::string names;
    do
        if (!before.count(r.Name)) names += r.Name + "|";
    while (sys::FindNext(r) == 0);
    sys::FindClose(r);
    EXPECT_EQ(names, "M\xfcller.TXT|\x80?.txt|");
    EXPECT_FALSE(sys::FileExists("\x80?.txt"));  // a replaced character cannot be opened
}

TEST_F(FileRuntime, OpenFilesCannotBeErasedOrRenamed) {
    TFile f, g;
    sys::Assign(f, "HELD.TMP");
    sys::Rewrite(f, 1);
    sys::Assign(g, "held.tmp");
    sys::Erase(g);
    EXPECT_EQ(IOResult(), kIoInUse);
    sys::Rename(g, "OTHER.TMP");
    EXPECT_EQ(IOResult(), kIoInUse);
    sys::Close(f);
    WriteAll(RunPath("TARGET.TMP"), "t");
    sys::Rename(g, "target.tmp");
    EXPECT_EQ(IOResult(), kIoDenied);  // the target exists
    sys::Rename(g, "Held.Tmp");       // only the case changes
    EXPECT_EQ(IOResult(), 0);
    EXPECT_TRUE(Exists(RunPath("Held.Tmp")));
    sys::Erase(g);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_FALSE(Exists(RunPath("Held.Tmp")));
    sys::Erase(g);
    EXPECT_EQ(IOResult(), kIoNotFound);
}

TEST_F(FileRuntime, DirectorySearchFiltersAndSorts) {
    for (const char* n : {"b.TMP", "A.TMR", "c.tm", "d.txt", ".hid.TMP"}) WriteAll(RunPath(n), "12345");
    ASSERT_TRUE(sys::CreateDir("DIR.TMX"));
    sys::TSearchRec r;
    std::string names;
    for (i32 e = sys::FindFirst("*.TM?", 0, r); e == 0; e = sys::FindNext(r)) names += r.Name + "|";
    EXPECT_EQ(names, "A.TMR|b.TMP|c.tm|");
    EXPECT_EQ(sys::FindNext(r), 18);
    names.clear();
    for (i32 e = sys::FindFirst("*.TM?", faDirectory | faHidden, r); e == 0; e = sys::FindNext(r))
        names += r.Name + "|";
    EXPECT_EQ(names, ".hid.TMP|A.TMR|b.TMP|c.tm|DIR.TMX|");
    ASSERT_EQ(sys::FindFirst("D.TXT", faAnyFile, r), 0);
    EXPECT_EQ(r.Size, 5);
    EXPECT_EQ(sys::FindFirst("*.none", faAnyFile, r), kIoNotFound);
    EXPECT_EQ(sys::FindFirst("NODIR\\*.*", faAnyFile, r), kIoPathNotFound);
    sys::FindClose(r);
}

TEST_F(FileRuntime, FaultSeamFailsTheKthOperationAndFakesSpace) {
    TFile f;
    sys::Assign(f, "F.TMP");
    faults::FailOperation("f.tmp", 2, ENOSPC, faults::Op::Write);
    sys::Rewrite(f, 1);
    sys::BlockWrite(f, "a", 1);
    EXPECT_EQ(IOResult(), 0);
    i64 done = 7;
    sys::BlockWrite(f, "b", 1, &done);
    EXPECT_EQ(IOResult(), kIoDiskFull);
    EXPECT_EQ(done, 0);
    sys::BlockWrite(f, "c", 1);
    EXPECT_EQ(IOResult(), 0);
    sys::Close(f);
    EXPECT_EQ(ReadAll(RunPath("F.TMP")), "ac");
    faults::FailOperation("\\any\\where\\F.TMP", 1, EACCES);  // last component matches too
    sys::Reset(f, 1);
    EXPECT_EQ(IOResult(), kIoDenied);
    faults::SetFakeDiskFree(12345);
    faults::SetFakeFreeMemory(678);
    EXPECT_EQ(sys::DiskFree(), 12345);
    EXPECT_EQ(sys::FreeMemory(), 678);
    faults::ClearFaults();
    EXPECT_GT(sys::DiskFree(), 0);
    EXPECT_NE(sys::FreeMemory(), 678);
}

TEST_F(FileRuntime, InstanceLockRefusesASecondCopy) {
    std::string why;
    ASSERT_TRUE(AcquireInstanceLock(ProgramDir, why)) << why;
    EXPECT_FALSE(AcquireInstanceLock(ProgramDir, why));
    EXPECT_FALSE(why.empty());
    ReleaseInstanceLock();
    EXPECT_TRUE(AcquireInstanceLock(ProgramDir, why));
    ReleaseInstanceLock();
}

// A lock file left by another user (we may read it but not write it) does
// not make a writable directory "not writable": the lock is taken on it.
TEST_F(FileRuntime, InstanceLockTakesAnotherUsersLockFile) {
    WriteAll(RunPath("QUOR.LCK"), "");
    faults::FailOperation("QUOR.LCK", 1, EACCES, faults::Op::Open);
    std::string why;
    EXPECT_TRUE(AcquireInstanceLock(ProgramDir, why)) << why;
    EXPECT_FALSE(AcquireInstanceLock(ProgramDir, why)) << "and it still refuses a second copy";
    ReleaseInstanceLock();
    faults::ClearFaults();
}

TEST_F(FileRuntime, PendingResultIsPerThread) {
    SetIOResult(5);
    i32 other = -1;
    std::thread t([&] { other = PendingIOResult(); });
    t.join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(IOResult(), 5);
    EXPECT_EQ(IOResult(), 0);
}
