// The machining-property store: headers, numbers, links, block rewrites, the
// stored bytes, and that no failed rewrite loses or changes the store.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "foundation/base/CamState.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Checks the property store as a text file of blocks, each a "#" header with a six-digit number
// followed by its entry line, mostly by comparing the exact bytes. Reads look a block up by
// number, and contours refer to that number through the z of their start record. Writes and
// deletes rebuild the whole store in a new file that is renamed over the old one, with the former
// contents going to a backup file. CamError is global and reports failures, so tests that change
// it set it back to 0.
class PropertyStoreTest : public test::RunDirTest {
protected:
    std::string Store() const { return ReadAll(RunPath(kPropertyStoreFile)); }
    void SetStore(const std::string& bytes) const { WriteAll(RunPath(kPropertyStoreFile), bytes); }
    static TPropertyLines Line(const std::string& s) {
        TPropertyLines l;
        l[0] = s;
        return l;
    }
};

TEST_F(PropertyStoreTest, HeaderLinesAndNumbers) {
    EXPECT_EQ(PropertyHeaderLine(12), "#000012");
    EXPECT_EQ(PropertyHeaderLine(31999), "#031999");
    EXPECT_EQ(FormatObjectNumber(7), "000007");

    std::remove(RunPath(kPropertyStoreFile).c_str());
    EXPECT_EQ(NextPropertyNumber(), 1);
    EXPECT_TRUE(Exists(RunPath(kPropertyStoreFile))) << "a missing store is created";
    // Asking for a number reserves nothing; it counts as used only once a block with it is in the
    // store.
    EXPECT_EQ(NextPropertyNumber(), 1);

    // Unsorted numbers, a header that does not convert, lines before the first header.
    SetStore("note\r\n#000010\r\nBOHRUN    1.500\r\n#0000x9\r\nTASCHE \r\n#000003\r\n");
    // One past the highest number that converts, 10, wherever it stands in the file; the last
    // header, 3, does not decide.
    EXPECT_EQ(NextPropertyNumber(), 11);
    EXPECT_EQ(ReadPropertyBlock(10)[0], "BOHRUN    1.500");
    EXPECT_EQ(ReadPropertyBlock(3)[0], "") << "header as the last line";
    EXPECT_EQ(ReadPropertyBlock(9)[0], "") << "a header that does not convert is passed over";
    EXPECT_EQ(PropertyTypeOf(10), ptBohrun);
    EXPECT_EQ(PropertyTypeOf(3), ptNone);
}

TEST_F(PropertyStoreTest, LinksInTheStartRecord) {
    struct Case {
        f32 z;
        i32 block;
    } cases[] = {{-1012.0f, 12}, {-1012.4f, 12}, {-1001.0f, 1}, {-32999.0f, 31999}, {-1000.0f, -1},
                 {0.0f, -1},     {-1.0f, -1},    {-2.0f, -1},    {-4.0f, -1},        {-33000.0f, -1},
                 {-1000.4f, -1}, {500.0f, -1},   {-1e30f, -1}};
    // The block is -1000 - z, rounded: -1012.4 gives 12, and -1000.4 gives 0, which is no block.
    // Results outside 1..31999 yield -1, and so must -1e30, which is far beyond any 32-bit
    // integer.
    for (const Case& c : cases) EXPECT_EQ(PropertyBlockOfZ(c.z), c.block) << c.z;

    // Every number a contour can hold comes back through its z.
    for (i32 n : {1, 2, 999, 12345, 31998, 31999}) {
        f32 z = 0.0f;
        ASSERT_TRUE(SetPropertyLink(z, n));
        // Number 12345 corresponds to z -13345, and an f32 holds whole numbers of this size
        // exactly, so the round trip loses nothing.
        EXPECT_EQ(PropertyBlockOfZ(z), n);
    }
    // Past the range the z stays as it was instead of turning into no link.
    for (i32 n : {0, -5, 32000, 40000}) {
        f32 z = -1.0f;
        // Number 32000 would need z -33000, which reads back as -1, so the caller has to learn of
        // the refusal from the result.
        EXPECT_FALSE(SetPropertyLink(z, n));
        EXPECT_EQ(z, -1.0f);
    }
}

TEST_F(PropertyStoreTest, TypeCodesAreDistinctSixByteCodes) {
    std::set<std::string> seen;
    // Walks the ids as one unbroken range; the count after the loop ties that range to
    // kPropertyTypeCount, so a type added outside it is noticed.
    for (i16 id = ptBohrun; id <= ptDrehba; ++id) {
        const std::string code(PropertyTypeCode(id));
        ASSERT_EQ(code.size(), 6u) << id;
        EXPECT_TRUE(seen.insert(code).second) << code;
        EXPECT_EQ(PropertyTypeOfLine(code + " 1 2"), id);
    }
    EXPECT_EQ(seen.size(), std::size_t(kPropertyTypeCount));
    // One byte stands for the special letter, which keeps the code at six bytes; a two-byte
    // encoding would make it seven. The G ends the hex escape because it is no hex digit.
    EXPECT_EQ(PropertyTypeCode(ptSchraeg), "SCHR\xC4G");
    EXPECT_EQ(PropertyTypeCode(ptEinfueg), "EINF\xDCG");
    EXPECT_EQ(PropertyTypeCode(ptTasche), "TASCHE");
    EXPECT_EQ(PropertyTypeCode(ptDrehba), "DREHBA");
    EXPECT_EQ(PropertyTypeOfLine("bohrun 1"), ptNone) << "case counts";
    EXPECT_EQ(PropertyTypeOfLine("BOHRU"), ptNone);
    EXPECT_EQ(PropertyTypeCode(-956), "");
}

TEST_F(PropertyStoreTest, EntriesOfABlock) {
    TPropertyLines l;
    SetPropertyEntry(l, "BOHRUN", "   1.500");
    EXPECT_EQ(l[0], "BOHRUN    1.500");
    // An entry is the code, one space and the value. The getter returns what follows the six code
    // bytes, separator included, so the text has one more leading space than the value that was
    // set.
    EXPECT_EQ(GetPropertyEntry(l, "BOHRUN"), "    1.500");
    EXPECT_EQ(GetPropertyEntry(l, "SPIRBO"), "");
    SetPropertyEntry(l, "BOHRUN", "   2.000");
    EXPECT_EQ(l[0], "BOHRUN    2.000") << "the same code is replaced";
    SetPropertyEntry(l, "SPIRBO", "1 2 3");
    EXPECT_EQ(l[0], "BOHRUN    2.000") << "another code leaves the entry";
    // An entry of another code is never overwritten, so the lines must be cleared before TASCHE
    // can go in.
    ClearPropertyLines(l);
    SetPropertyEntry(l, "TASCHE", std::string(300, 'v'));
    // Code, space and value would come to 307 characters; the entry is cut to the limit.
    EXPECT_EQ(l[0].size(), kPropertyLineMax);
}

TEST_F(PropertyStoreTest, WritingReplacesInPlaceOrAppends) {
    SetStore("#000005\r\nBOHRUN    1.000\r\nold extra\r\n#000007\r\nTASCHE \r\n");
    ASSERT_TRUE(WritePropertyBlock(5, Line("BOHRUN    2.000")));
    EXPECT_EQ(Store(), "#000005\r\nBOHRUN    2.000\r\n#000007\r\nTASCHE \r\n")
        << "block 5 keeps its place and loses its further old lines";
    ASSERT_TRUE(WritePropertyBlock(9, Line("TASCHE ")));
    EXPECT_EQ(Store(), "#000005\r\nBOHRUN    2.000\r\n#000007\r\nTASCHE \r\n#000009\r\nTASCHE \r\n");
    // A block with an empty line is a header alone and reads back empty.
    ASSERT_TRUE(WritePropertyBlock(7, TPropertyLines{}));
    EXPECT_EQ(Store(), "#000005\r\nBOHRUN    2.000\r\n#000007\r\n#000009\r\nTASCHE \r\n");
    EXPECT_EQ(ReadPropertyBlock(7)[0], "");
    EXPECT_EQ(PropertyTypeOf(7), ptNone);
    EXPECT_EQ(ReadPropertyBlock(9)[0], "TASCHE ");
    // Each rewrite replaces the backup, so it holds the result of writing block 9, not the
    // contents the test began with.
    EXPECT_EQ(ReadAll(RunPath(kPropertyBackupFile)), "#000005\r\nBOHRUN    2.000\r\n#000007\r\nTASCHE \r\n#000009\r\nTASCHE \r\n")
        << "the state before the last rewrite";

    ASSERT_TRUE(DeletePropertyBlock(5));
    EXPECT_EQ(Store(), "#000007\r\n#000009\r\nTASCHE \r\n");
    // Deleting a number that has no block counts as success and changes no bytes.
    ASSERT_TRUE(DeletePropertyBlock(8));
    EXPECT_EQ(Store(), "#000007\r\n#000009\r\nTASCHE \r\n");
    ASSERT_TRUE(WriteReliefPropertyLine(7, "1 2 \"a\""));
    EXPECT_EQ(ReadPropertyBlock(7)[0], "RELIEF 1 2 \"a\"");
}

TEST_F(PropertyStoreTest, TheFirstBlockOfANumberCountsAndLinesBeforeTheFirstHeaderStay) {
    SetStore("free text\r\n#000004\r\nSPIRBO 1 2 2\r\n#000004\r\nTASCHE \r\n");
    EXPECT_EQ(ReadPropertyBlock(4)[0], "SPIRBO 1 2 2");
    ASSERT_TRUE(WritePropertyBlock(4, Line("BOHRUN    3.000")));
    EXPECT_EQ(Store(), "free text\r\n#000004\r\nBOHRUN    3.000\r\n#000004\r\nTASCHE \r\n");
    // Only the first block 4 goes, which uncovers the second one under the same number.
    ASSERT_TRUE(DeletePropertyBlock(4));
    EXPECT_EQ(ReadPropertyBlock(4)[0], "TASCHE ");
}

TEST_F(PropertyStoreTest, StoredBytes) {
    std::remove(RunPath(kPropertyStoreFile).c_str());
    ASSERT_TRUE(WritePropertyBlock(1, Line("BOHRUN    1.500")));
    ASSERT_TRUE(WritePropertyBlock(2, Line(std::string(PropertyTypeCode(ptSchraeg)) + " 1")));
    ASSERT_TRUE(WritePropertyBlock(3, Line(std::string(PropertyTypeCode(ptEinfueg)) + " \"x\"")));
    ASSERT_TRUE(WritePropertyBlock(4, Line("TASCHE ")));
    // CR and LF each become a space, hence the two spaces in the expected line. Written as they
    // are, they would make "#000001" a header and split block 5.
    ASSERT_TRUE(WritePropertyBlock(5, Line("LINIEA 1\r\n#000001")));
    EXPECT_EQ(Store(),
              "#000001\r\nBOHRUN    1.500\r\n#000002\r\nSCHR\xC4G 1\r\n#000003\r\nEINF\xDCG \"x\"\r\n"
              "#000004\r\nTASCHE \r\n#000005\r\nLINIEA 1  #000001\r\n")
        << "single-byte codes, CR LF, a value never starts a line of its own";
    EXPECT_EQ(PropertyTypeOf(2), ptSchraeg);
    EXPECT_EQ(PropertyTypeOf(3), ptEinfueg);

    // A long line reads back as its first 255 characters, and a rewrite keeps that much.
    const std::string longLine = "KONTUR " + std::string(293, '7');
    SetStore("#000001\r\n" + longLine + "\r\n#000002\r\n");
    EXPECT_EQ(ReadPropertyBlock(1)[0], longLine.substr(0, 255));
    // Block 1 is not the one written, but the rewrite copies it through the same limited line
    // reading, so its tail is lost as well.
    ASSERT_TRUE(WritePropertyBlock(2, Line("TASCHE ")));
    EXPECT_EQ(Store(), "#000001\r\n" + longLine.substr(0, 255) + "\r\n#000002\r\nTASCHE \r\n");
}

TEST_F(PropertyStoreTest, AMissingStoreStartsEmptyNotFromAStaleBackup) {
    WriteAll(RunPath(kPropertyBackupFile), "#000001\r\nBOHRUN    9.000\r\n");
    std::remove(RunPath(kPropertyStoreFile).c_str());
    EXPECT_EQ(ReadPropertyBlock(1)[0], "");
    // The new store holds block 2 alone: neither the read nor the write may bring block 1 back
    // from the backup.
    ASSERT_TRUE(WritePropertyBlock(2, Line("TASCHE ")));
    EXPECT_EQ(Store(), "#000002\r\nTASCHE \r\n");
}

TEST_F(PropertyStoreTest, AFailedRewriteLeavesTheStoreAsItWas) {
    const std::string before = "#000001\r\nBOHRUN    1.500\r\n#000002\r\nTASCHE \r\n";
    // The name under which the new store is written before it replaces the old one. The cases
    // point into this string, so it must stay alive and unchanged.
    const std::string newStore = sys::BesideName(kPropertyStoreFile);
    struct Case {
        const char* file;
        faults::Op op;
    } cases[] = {
        {kPropertyStoreFile, faults::Op::Open}, {kPropertyStoreFile, faults::Op::Read},
        {kPropertyBackupFile, faults::Op::Open}, {kPropertyBackupFile, faults::Op::Write},
        {newStore.c_str(), faults::Op::Open},   {newStore.c_str(), faults::Op::Write},
        {newStore.c_str(), faults::Op::Rename},  // the replace
    };
    for (const Case& c : cases) {
        // Runs both an append and a delete against each fault, since the two must fail alike at
        // every step from opening the old store to the final rename.
        for (int action = 0; action < 2; ++action) {
            // The store is set up before the fault is armed; otherwise the setup itself could use
            // up the one failure.
            SetStore(before);
            CamError = 0;
            faults::ClearFaults();
            faults::FailOperation(c.file, 1, c.op == faults::Op::Write ? ENOSPC : EACCES, c.op);
            const bool ok = action == 0 ? WritePropertyBlock(3, Line("TASCHE ")) : DeletePropertyBlock(1);
            // Disarmed before the checks, so a fault that did not strike cannot carry over into
            // the next round.
            faults::ClearFaults();
            EXPECT_FALSE(ok) << c.file << " op " << int(c.op) << " action " << action;
            EXPECT_NE(CamError, 0) << c.file << " op " << int(c.op);
            EXPECT_EQ(Store(), before) << c.file << " op " << int(c.op) << " action " << action;
            EXPECT_FALSE(Exists(RunPath(newStore))) << "no left-over new store";
        }
    }
    CamError = 0;
}

TEST_F(PropertyStoreTest, ASuccessfulRewriteKeepsAPendingError) {
    // Stands for an error raised earlier and not yet handled; a successful write must neither
    // clear it nor fail because of it.
    CamError = 1234;
    ASSERT_TRUE(WritePropertyBlock(1, Line("TASCHE ")));
    EXPECT_EQ(CamError, 1234);
    CamError = 0;
}

}  // namespace
}  // namespace quor
