// File services of the exchange: block copies and the file written aside.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "exchange/FileExchangeServices.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

class FileServicesTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
};

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + i / 65535) & 0xFF);
    return s;
}

// Copies across block boundaries, replacing or appending; a missing
// destination of an append is created; a file copied onto itself stays.
TEST_F(FileServicesTest, CopyFileBlocks) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536), std::size_t(200000)}) {
        SCOPED_TRACE(n);
        const std::string a = Bytes(n, 1), b = Bytes(777, 2);
        WriteAll(RunPath("A.BIN"), a);
        WriteAll(RunPath("B.BIN"), b);
        CorrIoState = 0;
        CopyFileBlocks("A.BIN", "B.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("B.BIN")), b + a);
        CopyFileBlocks("A.BIN", "B.BIN", false);
        EXPECT_EQ(ReadAll(RunPath("B.BIN")), a);
        CopyFileBlocks("A.BIN", "NEW.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("NEW.BIN")), a);
        std::remove(RunPath("NEW.BIN").c_str());
        CopyFileBlocks("A.BIN", "a.bin", false);
        EXPECT_EQ(ReadAll(RunPath("A.BIN")), a);
        CopyFileBlocks("A.BIN", "A.BIN", true);
        EXPECT_EQ(ReadAll(RunPath("A.BIN")), a + a);
        EXPECT_EQ(CorrIoState, 0);
    }
}

TEST_F(FileServicesTest, CopyFileBlocksReportsFailures) {
    const std::string a = Bytes(150000, 3), b = Bytes(10, 4);
    struct Case {
        const char* name;
        const char* file;
        faults::Op op;
        i16 state;
        bool destinationKept;
    };
    const Case cases[] = {
        {"missing source", "", faults::Op::Any, 1001, true},
        {"source open", "A.BIN", faults::Op::Open, 1001, true},
        {"source read", "A.BIN", faults::Op::Read, 1011, false},
        {"destination rewrite", "B.BIN", faults::Op::Open, 1008, false},
        {"destination write", "B.BIN", faults::Op::Write, 1011, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        AsideFile f("T.BIN", 1);
        CorrIoState = 0;
        ASSERT_TRUE(f.Open());
        f.Write("new!", 4);
        EXPECT_EQ(ReadAll(RunPath("T.BIN")), "old");
        EXPECT_TRUE(f.Commit());
    }
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN$")));
    {
        AsideFile f("T.BIN", 1);
        ASSERT_TRUE(f.Open());
        faults::FailOperation("T.BIN$", 1, ENOSPC, faults::Op::Write);
        f.Write("lost", 4);
        EXPECT_TRUE(f.Failed());
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(CorrIoState, 1011);
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN$")));
    // Left without a commit: nothing changes, nothing is left over.
    {
        AsideFile f("T.BIN", 1);
        ASSERT_TRUE(f.Open());
        f.Write("half", 4);
    }
    EXPECT_EQ(ReadAll(RunPath("T.BIN")), "new!");
    EXPECT_FALSE(Exists(RunPath("T.BIN$")));
    EXPECT_TRUE(SameFileName("T.BIN", "t.bin"));
    EXPECT_FALSE(SameFileName("T.BIN", "T.BIN$"));
}

}  // namespace
}  // namespace quor::test
