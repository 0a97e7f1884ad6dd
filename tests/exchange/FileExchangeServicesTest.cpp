// File services of the exchange: block copies and the file written aside.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

// Runs the exchange's file services against files in a run directory and compares the resulting
// bytes with what was written there. Tests prepare files with WriteAll under RunPath, then call
// the services with bare names such as "A.BIN". Failures are reported through the shared
// CorrIoState, so tests set it to 0 before the call whose code they check. Injected faults are
// shared state too; TearDown clears them before the base teardown, so a test stopped by a failed
// ASSERT leaves none armed.
class FileServicesTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
};

// The i / 65535 term breaks the 256-byte period of i * 131, so a block copied twice or out of
// order shows up. With seed 1, offset 0 holds 7 but offset 65536 holds 8.
std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + i / 65535) & 0xFF);
    return s;
}

// Copies across block boundaries, replacing or appending; a missing
// destination of an append is created; a file copied onto itself stays.
TEST_F(FileServicesTest, CopyFileBlocks) {
    // Counted in units of 65535 bytes, these are nothing, a single byte, exactly one unit, one
    // unit and a byte, and three units with 3395 bytes over.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536), std::size_t(200000)}) {
        SCOPED_TRACE(n);
        const std::string a = Bytes(n, 1), b = Bytes(777, 2);
        WriteAll(RunPath("A.BIN"), a);
        WriteAll(RunPath("B.BIN"), b);
        CorrIoState = 0;
        CopyFileBlocks("A.BIN", "B.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("B.BIN")), b + a);
        // B.BIN is now 777 bytes longer than A.BIN, so replacing must also drop the old tail.
        CopyFileBlocks("A.BIN", "B.BIN", false);
        EXPECT_EQ(ReadAll(RunPath("B.BIN")), a);
        CopyFileBlocks("A.BIN", "NEW.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("NEW.BIN")), a);
        // Removed so that the next size again appends to a missing destination.
        std::remove(RunPath("NEW.BIN").c_str());
        // The names differ only in case and mean one file; emptying the destination first would
        // destroy the source.
        CopyFileBlocks("A.BIN", "a.bin", false);
        EXPECT_EQ(ReadAll(RunPath("A.BIN")), a);
        // Appending a file to itself must stop at the original length and not go on reading its
        // own output.
        CopyFileBlocks("A.BIN", "A.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("A.BIN")), a + a);
        EXPECT_EQ(CorrIoState, 0);
    }
}

TEST_F(FileServicesTest, CopyFileBlocksReportsFailures) {
    const std::string a = Bytes(150000, 3), b = Bytes(10, 4);
    struct Case {
        const char* name;
        // An empty name injects no fault and makes the loop copy from NONE.BIN instead.
        const char* file;
        faults::Op op;
        i16 state;
        // False means the contents are not checked, not that they must have changed.
        bool destinationKept;
    };
    // The state tells the stages apart: 1001 when the source cannot be opened, 1008 when the
    // destination cannot be created, 1011 when a read or write fails.
    const Case cases[] = {
        {"missing source", "", faults::Op::Any, 1001, true},
        {"source open", "A.BIN", faults::Op::Open, 1001, true},
        {"source read", "A.BIN", faults::Op::Read, 1011, false},
        {"destination rewrite", "B.BIN", faults::Op::Open, 1008, false},
        {"destination write", "B.BIN", faults::Op::Write, 1011, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the one before may have left it damaged.
        WriteAll(RunPath("B.BIN"), b);
        const char* source = *c.file ? "A.BIN" : "NONE.BIN";
        WriteAll(RunPath("A.BIN"), a);
        CorrIoState = 0;
        if (*c.file) faults::FailOperation(c.file, 1, EIO, c.op);
        CopyFileBlocks(source, "B.BIN", false);
        faults::ClearFaults();
        EXPECT_EQ(CorrIoState, c.state);
        if (c.destinationKept) {
            EXPECT_EQ(ReadAll(RunPath("B.BIN")), b);
        }
    }
}

// The target keeps its contents until everything was written; a failed
// write leaves it and removes the aside file.
TEST_F(FileServicesTest, AsideFileReplacesOnlyOnSuccess) {
    WriteAll(RunPath("T.BIN"), "old");
    {
        // The inner block ends the object's life, so the checks after it also see what its
        // destructor did.
        AsideFile f("T.BIN", 1);
        CorrIoState = 0;
        ASSERT_TRUE(f.Open());
        f.Write("new!", 4);
        EXPECT_EQ(ReadAll(RunPath("T.BIN")), "old");
        EXPECT_TRUE(f.Commit());
    }
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN.part")));
    {
        AsideFile f("T.BIN", 1);
        ASSERT_TRUE(f.Open());
        // Armed after Open so that the aside file already exists when the write fails.
        faults::FailOperation("T.BIN.part", 1, ENOSPC, faults::Op::Write);
        f.Write("lost", 4);
        EXPECT_TRUE(f.Failed());
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(CorrIoState, 1011);
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN.part")));
    // Left without a commit: nothing changes, nothing is left over.
    {
        // CorrIoState still holds 1011 from the block above, and Open must succeed regardless.
        AsideFile f("T.BIN", 1);
        ASSERT_TRUE(f.Open());
        f.Write("half", 4);
    }
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN.part")));
    EXPECT_TRUE(SameFileName("T.BIN", "t.bin"));
    EXPECT_FALSE(SameFileName("T.BIN", "T.BIN.part"));
}

// Sizes and erasing by name; the record count of a vector file.
TEST_F(FileServicesTest, SizesCountsAndErasing) {
    // 96 bytes make seven 13-byte records with 5 bytes over; the count rounds down and reports no
    // error for the rest.
    WriteAll(RunPath("V.TMP"), Bytes(13 * 7 + 5, 5));
    EXPECT_EQ(FileSizeByName("V.TMP"), 13 * 7 + 5);
    // A size of 0 does not tell a missing file from an empty one, whereas CountVectorRecords also
    // sets 1001.
    EXPECT_EQ(FileSizeByName("NONE.TMP"), 0);
    CorrIoState = 0;
    EXPECT_EQ(CountVectorRecords("V.TMP"), 7);
    EXPECT_EQ(CorrIoState, 0);
    EXPECT_EQ(CountVectorRecords("NONE.TMP"), 0);
    EXPECT_EQ(CorrIoState, 1001);

    EXPECT_EQ(DeleteFileIfExists("NONE.TMP"), 0);
    faults::FailOperation("V.TMP", 1, EACCES, faults::Op::Erase);
    EXPECT_NE(DeleteFileIfExists("V.TMP"), 0);
    EXPECT_TRUE(Exists(RunPath("V.TMP")));
    // The fault was not cleared, so this success also shows that it fires only once.
    EXPECT_EQ(DeleteFileIfExists("V.TMP"), 0);
    EXPECT_FALSE(Exists(RunPath("V.TMP")));
}

TEST_F(FileServicesTest, UnionExtent) {
    TExtent2D empty, a, b, u;
    InitExtent2D(empty);
    // Copying the empty extent supplies the kind fields; only the four coordinates are then set.
    a = empty;
    a.min.x = -1, a.min.y = 2, a.max.x = 3, a.max.y = 4;
    b = empty;
    b.min.x = 0, b.min.y = -5, b.max.x = 7, b.max.y = 1;
    UnionExtent(a, b, u);
    EXPECT_EQ(u.min.kind, 1);
    EXPECT_EQ(u.max.kind, 5);
    EXPECT_EQ(f32(u.min.x), -1.0f);
    EXPECT_EQ(f32(u.min.y), -5.0f);
    EXPECT_EQ(f32(u.max.x), 7.0f);
    EXPECT_EQ(f32(u.max.y), 4.0f);
    // The empty extent adds nothing; the output may be an input.
    UnionExtent(a, empty, a);
    EXPECT_EQ(f32(a.min.x), -1.0f);
    EXPECT_EQ(f32(a.max.y), 4.0f);
    // The result must keep the empty limits, so that it can still be joined with a real extent
    // later.
    UnionExtent(empty, empty, u);
    EXPECT_EQ(f32(u.min.x), kEmptyExtentMin);
    EXPECT_EQ(f32(u.max.x), kEmptyExtentMax);
}

// Whole reads and writes through the aside file: a failure never changes
// the target, an append keeps what was there.
TEST_F(FileServicesTest, WholeReadsAndAsideWrites) {
    const std::string old = Bytes(100, 6), data = Bytes(200001, 7);
    WriteAll(RunPath("SRC.BIN"), data + "xy");  // a part record at the end
    std::vector<u8> got;
    CorrIoState = 0;
    ASSERT_TRUE(ReadWholeFile("SRC.BIN", 9, got));
    // 200003 bytes hold 22222 whole records of 9, so 199998 bytes are kept and the last 5 dropped.
    EXPECT_EQ(got.size(), (200001u + 2) / 9 * 9);
    EXPECT_EQ(std::string(got.begin(), got.end()), (data + "xy").substr(0, got.size()));
    EXPECT_FALSE(ReadWholeFile("NONE.BIN", 9, got));
    EXPECT_EQ(CorrIoState, 1001);
    // The vector still held the earlier read, so a failed read has to empty it.
    EXPECT_TRUE(got.empty());
    faults::FailOperation("SRC.BIN", 2, EIO, faults::Op::Read);
    CorrIoState = 0;
    EXPECT_FALSE(ReadWholeFile("SRC.BIN", 9, got));
    EXPECT_EQ(CorrIoState, 1011);
    faults::ClearFaults();

    WriteAll(RunPath("T.BIN"), old);
    CorrIoState = 0;
    EXPECT_TRUE(WriteRecordsAside("T.BIN", 2, data.data(), 1000, true));
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), old + data.substr(0, 2000));
    // Three records of 2 bytes replace the 2100 bytes left by the append, leaving 6.
    EXPECT_TRUE(WriteRecordsAside("T.BIN", 2, data.data(), 3, false));
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), data.substr(0, 6));
    struct Case {
        const char* name;
        const char* file;
        faults::Op op;
        bool append;
        i16 state;
    };
    // Appending must first read the old target, hence the read fault with append set. Unlike
    // CopyFileBlocks, appending here to a missing target fails with 1001 and creates nothing.
    const Case cases[] = {
        {"aside write", "T.BIN.part", faults::Op::Write, false, 1011},
        {"aside write, append", "T.BIN.part", faults::Op::Write, true, 1011},
        {"aside create", "T.BIN.part", faults::Op::Open, false, 1008},
        {"reading the target", "T.BIN", faults::Op::Read, true, 1011},
        {"appending to no file", "", faults::Op::Any, true, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = *c.file ? "T.BIN" : "NOFILE.BIN";
        WriteAll(RunPath("T.BIN"), old);
        CorrIoState = 0;
        if (*c.file) faults::FailOperation(c.file, 1, ENOSPC, c.op);
        EXPECT_FALSE(WriteRecordsAside(target, 13, data.data(), 5000, c.append));
        faults::ClearFaults();
        EXPECT_EQ(CorrIoState, c.state);
        EXPECT_EQ(ReadAll(RunPath("T.BIN")), old);
        EXPECT_FALSE(Exists(RunPath("T.BIN.part")));
        EXPECT_FALSE(Exists(RunPath("NOFILE.BIN")));
    }
}

}  // namespace
}  // namespace quor::test
