// The property section of drawing documents: saving the linked blocks,
// replacing and merging loads, and relinking inserted contours.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "toolpath/PropertyDocuments.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using test::PropertyLink;

// Checks how the property section of a document is saved from and loaded into the store file, on
// real files in the run directory. A save copies the store's blocks for the numbers collected
// beforehand. A load either replaces the store or merges into it, and a merge also fills a global
// table from old to new numbers, which the reader then uses to relink contour records. The tests
// therefore allocate that table before collecting or loading and free it at the end. The store
// file, the table and CamError are shared state that a test must leave in order.
class PropertyDocumentsTest : public test::RunDirTest {
protected:
    std::string Store() const { return ReadAll(RunPath(kPropertyStoreFile)); }
    void SetStore(const std::string& bytes) const { WriteAll(RunPath(kPropertyStoreFile), bytes); }

    // A document of a 10-byte head, the section and a 5-byte tail; loads
    // the section back with the given merge flag.
    bool Load(const std::string& section, bool merge) {
        WriteAll(RunPath("DOC.SLD"), "HEAD012345" + section + "TAIL!");
        TFile doc;
        Assign(doc, "DOC.SLD");
        Reset(doc, 1, 0);
        // The bounds are byte offsets, the second one exclusive: the head is 10 bytes long, so a
        // section of 20 bytes spans 10 to 30. An empty section gives 10 and 10. Reading outside
        // them would bring "012345" or "TAIL!" into the store.
        const bool ok = LoadDocumentProperties(doc, 10, 10 + i32(section.size()), merge);
        Close(doc);
        return ok;
    }
    // Saves the collected blocks after a 4-byte head; the section.
    std::string Save() {
        TFile doc;
        Assign(doc, "OUT.SLD");
        Rewrite(doc, 1);
        i32 done = 0;
        BlockWrL(doc, "HEAD", 4, done);
        EXPECT_TRUE(SaveCollectedPropertyBlocks(doc));
        Close(doc);
        return ReadAll(RunPath("OUT.SLD")).substr(4);
    }
};

TEST_F(PropertyDocumentsTest, ASaveKeepsEveryLinkedBlockOnceInCollectionOrder) {
    SetStore("#000003\r\nTASCHE \r\n#000001\r\nBOHRUN    1.000\r\n#000002\r\n#000009\r\nSPIRBO 1 1 2\r\n");
    AllocPropertyRenumberTable();
    // The values -1, 0 and -1000 are no links and must collect nothing. The rest arrive as 9, 3,
    // 9, 2, 77, 3; repeats are ignored, which leaves 9, 3, 2, 77. The store holds its blocks as 3,
    // 1, 2, 9, so an output in store order would fail.
    for (f32 z : {PropertyLink(9), PropertyLink(3), -1.0f, PropertyLink(9), 0.0f, PropertyLink(2), PropertyLink(77),
                  -1000.0f, PropertyLink(3)})
        CollectPropertyNumber(z);
    EXPECT_EQ(Save(), "#000009\r\nSPIRBO 1 1 2\r\n#000003\r\nTASCHE \r\n#000002\r\n#000077\r\n")
        << "blocks of other contours are dropped, an absent block is a header alone";
    FreePropertyRenumberTable();
}

TEST_F(PropertyDocumentsTest, ASaveHasNoNumberLimit) {
    std::string store, expected;
    for (i32 n = 1; n <= 6000; ++n) {
        // The value changes with n, so a block stored under a neighbour's header shows up: block
        // 12 holds 2.000 and block 13 holds 3.000.
        const std::string block = PropertyHeaderLine(n) + "\r\nBOHRUN    " + std::to_string(n % 10) + ".000\r\n";
        store += block;
        expected += block;
    }
    SetStore(store);
    AllocPropertyRenumberTable();
    for (i32 n = 1; n <= 6000; ++n) CollectPropertyNumber(PropertyLink(n));
    EXPECT_EQ(Save(), expected);
    FreePropertyRenumberTable();
}

TEST_F(PropertyDocumentsTest, AReplacingLoadMakesTheSectionTheStore) {
    SetStore("#000001\r\nTASCHE \r\n");
    AllocPropertyRenumberTable();
    ASSERT_TRUE(Load("#000004\r\nBOHRUN    2.000\r\n", false));
    EXPECT_EQ(Store(), "#000004\r\nBOHRUN    2.000\r\n");
    EXPECT_EQ(ReadAll(RunPath(kPropertyBackupFile)), "#000001\r\nTASCHE \r\n");
    EXPECT_EQ(RenumberedProperty(4), 4) << "a replacing load keeps the document's numbers";
    // Start and end offset coincide here, and the load still succeeds and replaces the store.
    ASSERT_TRUE(Load("", false));
    EXPECT_EQ(Store(), "") << "a document without a section leaves an empty store";
    FreePropertyRenumberTable();
}

TEST_F(PropertyDocumentsTest, AMergeRenumbersClashingBlocksAndRelinksInsertedContours) {
    SetStore("#000001\r\nTASCHE \r\n#000002\r\nBOHRUN    3.000\r\n#000005\r\nTASCHE \r\n");
    AllocPropertyRenumberTable();
    // The store uses 1, 2 and 5. Incoming 1 and 2 clash and take 6 and 7, past the highest number
    // 5, while 3 is free and stays. The second block 1 is dropped because the first of a number
    // counts, and "junk" belongs to no header.
    ASSERT_TRUE(Load("junk\r\n#000001\r\nBOHRUN    1.000\r\n#000002\r\nSENKUN    1.000    2.000   45.000    0.500\r\n"
                     "#000001\r\nTASCHE \r\n#000003\r\nSPIRBO 2 0.5 4\r\n",
                     true));
    EXPECT_EQ(Store(),
              "#000001\r\nTASCHE \r\n#000002\r\nBOHRUN    3.000\r\n#000005\r\nTASCHE \r\n"
              "#000006\r\nBOHRUN    1.000\r\n#000007\r\nSENKUN    1.000    2.000   45.000    0.500\r\n"
              "#000003\r\nSPIRBO 2 0.5 4\r\n");
    const TPropertyRenumberTable& t = PropertyRenumberTable;
    EXPECT_EQ(t.oldNumbers, (std::vector<i32>{1, 2, 3}));
    // The two vectors run in parallel: old number 2 at index 1 becomes 7 at index 1.
    EXPECT_EQ(t.newNumbers, (std::vector<i32>{6, 7, 3}));

    // The reader relinks every inserted start record through the table.
    struct Case {
        TVectorRecord in;
        f32 z;
    } cases[] = {
        {MakeRecord(11, 0, 0, PropertyLink(1)), PropertyLink(6)},
        {MakeRecord(11, 0, 0, PropertyLink(2)), PropertyLink(7)},
        {MakeRecord(11, 0, 0, PropertyLink(3)), PropertyLink(3)},
        {MakeRecord(11, 0, 0, PropertyLink(8)), 0.0f},  // no block in the document
        {MakeRecord(11, 0, 0, -2.0f), -2.0f},
        {MakeRecord(10, 0, 0, PropertyLink(1)), PropertyLink(1)},
    };
    // Each case is copied because relinking changes the record in place. Only kind 11 carries a
    // link, so the kind 10 record keeps its value even though it looks like one.
    for (Case c : cases) {
        RelinkInsertedRecord(c.in);
        EXPECT_EQ(f32(c.in.value), c.z);
    }
    FreePropertyRenumberTable();
    TVectorRecord after = MakeRecord(11, 0, 0, PropertyLink(1));
    RelinkInsertedRecord(after);
    EXPECT_EQ(f32(after.value), PropertyLink(1)) << "outside a load the links stay";
}

TEST_F(PropertyDocumentsTest, AMergePastTheLimitDropsOnlyTheBlocksThatFindNoNumber) {
    test::BoxRecorder boxes;
    // With 31999 taken, a clashing block would need 32000, which no contour can hold. Block 1
    // clashes and is lost, but 4 is free in the store and needs no new number.
    SetStore("#000001\r\nTASCHE \r\n#031999\r\nTASCHE \r\n");
    AllocPropertyRenumberTable();
    ASSERT_TRUE(Load("#000001\r\nBOHRUN    1.000\r\n#000004\r\nBOHRUN    4.000\r\n", true));
    EXPECT_EQ(Store(), "#000001\r\nTASCHE \r\n#031999\r\nTASCHE \r\n#000004\r\nBOHRUN    4.000\r\n");
    // 0 means no block, so an inserted contour does not end up on the store's own block 1.
    EXPECT_EQ(RenumberedProperty(1), 0);
    EXPECT_EQ(RenumberedProperty(4), 4);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Property number limit 31999 reached");
    FreePropertyRenumberTable();
}

TEST_F(PropertyDocumentsTest, FailedLoadsLeaveTheStoreAsItWas) {
    const std::string before = "#000001\r\nTASCHE \r\n";
    // The cases keep c_str() pointers into this string, so it has to outlive them unchanged.
    const std::string newStore = sys::BesideName(kPropertyStoreFile);
    struct Case {
        const char* file;
        faults::Op op;
        bool merge;
    } cases[] = {
        {"DOC.SLD", faults::Op::Read, true},        {"DOC.SLD", faults::Op::Read, false},
        {newStore.c_str(), faults::Op::Write, true}, {newStore.c_str(), faults::Op::Write, false},
        {newStore.c_str(), faults::Op::Rename, true}, {newStore.c_str(), faults::Op::Rename, false},
        {kPropertyBackupFile, faults::Op::Write, false},
    };
    for (const Case& c : cases) {
        SetStore(before);
        CamError = 0;
        AllocPropertyRenumberTable();
        // Armed for one operation only: Load creates DOC.SLD by writing it, so a read fault on
        // that name first strikes when the section is loaded.
        faults::FailOperation(c.file, 1, EIO, c.op);
        EXPECT_FALSE(Load("#000001\r\nBOHRUN    1.000\r\n", c.merge)) << c.file << int(c.op) << c.merge;
        faults::ClearFaults();
        EXPECT_NE(CamError, 0);
        EXPECT_EQ(Store(), before) << c.file << int(c.op) << c.merge;
        // The store's own block 1 is a TASCHE. A mapping of 1 to 1 left after the failure would
        // tie the inserted contour to that unrelated block.
        if (c.merge) {
            EXPECT_EQ(RenumberedProperty(1), 0) << "no inserted contour links a block the store lacks";
        }
        FreePropertyRenumberTable();
    }
    CamError = 0;
}

}  // namespace
}  // namespace quor
