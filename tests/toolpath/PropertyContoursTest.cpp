// Properties on the contours of a work file: classifying the selection,
// giving every contour a block, relief layers, and the number limit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/VectorRecords.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using Records = std::vector<TVectorRecord>;

// A closed contour is five records whose last point repeats the first. The property link or mark
// sits in the value of the start record alone; the line-tos carry none.
Records Closed(f32 x, f32 y, f32 z = 0.0f) {
    return {MakeRecord(11, x, y, z), MakeRecord(10, x + 10, y), MakeRecord(10, x + 10, y + 10),
            MakeRecord(10, x, y + 10), MakeRecord(10, x, y)};
}
Records Open(f32 x, f32 y, f32 z = 0.0f) { return {MakeRecord(11, x, y, z), MakeRecord(10, x + 5, y), MakeRecord(10, x + 5, y + 5)}; }
// A drill point is stored as a move-to with a line-to on the same spot, so it takes two records.
Records PointRecords(f32 x, f32 y, f32 z = 0.0f) { return {MakeRecord(11, x, y, z), MakeRecord(10, x, y)}; }
Records JoinParts(std::initializer_list<Records> parts) {
    Records all;
    for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
using test::PropertyLink;

class PropertyContoursTest : public test::RunDirTest {
protected:
    static constexpr const char* kFile = "VekAR1.TMP";
    void Put(const Records& r) const {
        WriteAll(RunPath(kFile), std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
    }
    Records Get() const {
        const std::string bytes = ReadAll(RunPath(kFile));
        Records r(bytes.size() / sizeof(TVectorRecord));
        std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    // Gives one value for each move-to in file order, so the position in the list is the position
    // of the contour in the file.
    std::vector<f32> StartZ() const {
        std::vector<f32> z;
        for (const TVectorRecord& r : Get())
            if (r.kind == 11) z.push_back(f32(r.value));
        return z;
    }
    std::string Store() const { return ReadAll(RunPath(kPropertyStoreFile)); }
    void SetStore(const std::string& bytes) const { WriteAll(RunPath(kPropertyStoreFile), bytes); }
};

TEST_F(PropertyContoursTest, ScanningContourKinds) {
    const TVectorRecord clear = MakeRecord(12, 1, 1);
    struct Case {
        const char* what;
        Records file;
        // The flags add up: 1 for closed, 2 for a point, 4 for open, so closed and open together
        // give 5. The link follows the contours while they are of one kind and stays as it was
        // once a second kind turns up: closed with 3, then open with 4, gives 3.
        i32 mode, flags, link;
    } cases[] = {
        {"three closed: the last one's link",
         JoinParts({Closed(0, 0, PropertyLink(3)), Closed(20, 0), Closed(40, 0, PropertyLink(7))}), 0, 1, 7},
        {"closed marks", JoinParts({Closed(0, 0), Closed(20, 0, -2.0f)}), 0, 1, -2},
        {"closed and open", JoinParts({Closed(0, 0), Closed(20, 0), Closed(40, 0), Open(60, 0)}), 0, 5, 0},
        {"the link of a pure state stays", JoinParts({Closed(0, 0, PropertyLink(3)), Open(60, 0, PropertyLink(4))}), 0,
         5, 3},
        {"open only", JoinParts({Open(0, 0, -4.0f)}), 0, 4, -4},
        {"a point with its link", JoinParts({PointRecords(5, 5, PropertyLink(12))}), 0, 2, 12},
        {"a point without", JoinParts({PointRecords(5, 5)}), 0, 2, 0},
        {"points and closed", JoinParts({PointRecords(5, 5, PropertyLink(12)), Closed(0, 0, PropertyLink(3))}), 0, 3, 12},
        {"a point record clears in mode 0", JoinParts({Open(0, 0), Closed(20, 0), {clear}, Closed(40, 0)}), 0, 1, 0},
        {"a point record is a line-to in mode 1", JoinParts({Open(0, 0), Closed(20, 0), {clear}, Closed(40, 0)}), 1, 5,
         0},
        {"a start without line-to", JoinParts({{MakeRecord(11, 1, 1)}}), 0, 0, 0},
        {"a path-header start is never evaluated",
         Records{MakeRecord(10, 0, 0, -10000.0f), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)}, 0, 0, 0},
        {"empty", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Put(c.file);
        const TContourKinds k = ScanContourKinds(kFile, c.mode);
        EXPECT_EQ(k.flags, c.flags) << c.what;
        EXPECT_EQ(k.link, c.link) << c.what;
    }
    // A file that is not there gives the same flags as an empty one.
    std::remove(RunPath(kFile).c_str());
    EXPECT_EQ(ScanContourKinds(kFile, 0).flags, 0) << "missing file";
}

TEST_F(PropertyContoursTest, SingleContourCheck) {
    struct Case {
        // One closed square gives 1, one point gives 2, two contours give 0. An open contour of
        // three records gives 0, but with a fourth record it gives 1, although it ends at (3, 3)
        // and not at its start (0, 0).
        Records file;
        i32 result;
    } cases[] = {{Closed(0, 0), 1},
                 {Open(0, 0), 0},
                 {PointRecords(1, 1), 2},
                 {JoinParts({Closed(0, 0), Closed(9, 9)}), 0},
                 {JoinParts({PointRecords(1, 1), PointRecords(2, 2)}), 0},
                 {JoinParts({Open(0, 0), {MakeRecord(10, 3, 3)}}), 1},
                 {{}, 0}};
    for (const Case& c : cases) {
        Put(c.file);
        // The message shows the record count. Two cases have four records, but they expect
        // different results, so a failure can still be told apart.
        EXPECT_EQ(SingleContourCheck(kFile), c.result) << c.file.size();
    }
}

TEST_F(PropertyContoursTest, UnlinkedContoursGetConsecutiveNumbersLinkedOnesKeepTheirs) {
    // Block 20 stands before block 5 to show that new numbers follow the highest one in the store,
    // not the last one: the next is 21. The contour linked to 5 keeps its number while the text of
    // its block changes from 9.000 to 1.500. The mark -1 counts as unlinked and is replaced by a
    // number.
    SetStore("#000020\r\nTASCHE \r\n#000005\r\nBOHRUN    9.000\r\n");
    Put(JoinParts({Closed(0, 0), Closed(20, 0, PropertyLink(5)), Closed(40, 0, -1.0f), Closed(60, 0), Closed(80, 0)}));
    ASSERT_TRUE(AssignPropertyToContours(kFile, "BOHRUN", "   1.500", false));
    EXPECT_EQ(StartZ(), (std::vector<f32>{PropertyLink(21), PropertyLink(5), PropertyLink(22), PropertyLink(23),
                                          PropertyLink(24)}));
    EXPECT_EQ(Store(),
              "#000020\r\nTASCHE \r\n#000005\r\nBOHRUN    1.500\r\n#000021\r\nBOHRUN    1.500\r\n"
              "#000022\r\nBOHRUN    1.500\r\n#000023\r\nBOHRUN    1.500\r\n#000024\r\nBOHRUN    1.500\r\n");
    // Only the start records changed.
    const Records after = Get();
    EXPECT_EQ(after.size(), 25u);
    EXPECT_EQ(f32(after[1].value), 0.0f);
    // Record 6 is the first line-to of the second contour, at x = 20 + 10.
    EXPECT_EQ(f32(after[6].x), 30.0f);
}

TEST_F(PropertyContoursTest, FilesAroundTheBlockSize) {
    // 4999, 5000, 5001 and 10000 records: the walk must stop at the file's end.
    for (int records : {4999, 5000, 5001, 10000}) {
        SetStore("");
        Records file;
        for (int i = 0; i + 1 < records; i += 2) {
            const Records p = PointRecords(f32(i), 1);
            file.insert(file.end(), p.begin(), p.end());
        }
        // An odd count adds one line-to to the last point, which turns it into an open contour
        // without adding a contour. With 5001 records the last contour starts at record 4998,
        // counted from 0, and its final line-to is record 5000, so it runs across the block
        // boundary.
        if (records % 2) file.push_back(MakeRecord(10, 0, 0));
        Put(file);
        ASSERT_TRUE(AssignPropertyToContours(kFile, "BOHRUN", "   1.000", false)) << records;
        const std::vector<f32> z = StartZ();
        ASSERT_EQ(z.size(), std::size_t(records / 2));
        // The store was emptied for this round, so numbering starts at 1 and the last contour's
        // number equals the number of contours, for example 2499 for 4999 records.
        EXPECT_EQ(z.back(), PropertyLink(records / 2)) << records;
        EXPECT_EQ(NextPropertyNumber(), records / 2 + 1);
        const TContourKinds k = ScanContourKinds(kFile, 0);
        EXPECT_EQ(k.flags, records % 2 ? kContourPoint | kContourOpen : kContourPoint) << records;
        EXPECT_EQ(CamError, 0) << records;
    }
}

TEST_F(PropertyContoursTest, TheReliefLayerGoesToTheFirstObject) {
    SetStore("#000020\r\nTASCHE \r\n");
    WriteAll(RunPath(kReliefLayerFile), "height layer");
    // These are leftovers under numbers the four contours are about to get, 21 to 24. The first
    // must be replaced by the new layer and the others erased, or a new object would pick up an
    // old relief. Number 23 has none, which must not disturb the run.
    for (const char* old : {"RO000021.TMR", "RO000022.TMR", "RO000024.TMR"}) WriteAll(RunPath(old), "old");
    Put(JoinParts({Closed(0, 0), Closed(20, 0), Closed(40, 0), Closed(60, 0)}));
    ASSERT_TRUE(AssignPropertyToContours(kFile, "RELIEF", "1 2", true));
    EXPECT_EQ(StartZ(), (std::vector<f32>{PropertyLink(21), PropertyLink(22), PropertyLink(23), PropertyLink(24)}));
    EXPECT_EQ(ReadAll(RunPath("RO000021.TMR")), "height layer");
    EXPECT_FALSE(Exists(RunPath(kReliefLayerFile)));
    for (const char* gone : {"RO000022.TMR", "RO000023.TMR", "RO000024.TMR"}) EXPECT_FALSE(Exists(RunPath(gone))) << gone;
    EXPECT_EQ(ReliefBackupName(21), WorkDir + "RO000021.TMR");

    // Without a height layer the object's old one is erased.
    CommitReliefBackup(21);
    EXPECT_FALSE(Exists(RunPath("RO000021.TMR")));
}

TEST_F(PropertyContoursTest, NumbersPastTheLimitAreRefusedBeforeAnythingChanges) {
    test::BoxRecorder boxes;
    // One number is left below the limit, but two contours have no link and would need 31999 and
    // 32000. The need must be counted before the first write, or the store and the file would be
    // left half done. The linked contour in between takes no number.
    SetStore("#031998\r\nTASCHE \r\n");
    const Records file = JoinParts({Closed(0, 0), Closed(20, 0, PropertyLink(7)), Closed(40, 0)});
    Put(file);
    const std::string store = Store();
    EXPECT_FALSE(AssignPropertyToContours(kFile, "TASCHE", "", false));
    EXPECT_EQ(Store(), store);
    EXPECT_EQ(StartZ(), (std::vector<f32>{0.0f, PropertyLink(7), 0.0f}));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Property number limit 31999 reached");

    // Up to the limit itself the links are written.
    Put(JoinParts({Closed(0, 0)}));
    // The refused call left the store at 31998, so a single contour still fits and no box appears.
    boxes.Clear();
    ASSERT_TRUE(AssignPropertyToContours(kFile, "TASCHE", "", false));
    EXPECT_EQ(StartZ(), (std::vector<f32>{PropertyLink(31999)}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(PropertyContoursTest, AFailedStoreRewriteLinksNothing) {
    SetStore("#000001\r\nTASCHE \r\n");
    const Records file = JoinParts({Closed(0, 0), Closed(20, 0)});
    Put(file);
    // The fault hits the first write to the file beside the store, so the store itself keeps its
    // old bytes. Blocks are written before links, therefore a failure here must leave every start
    // value at 0.
    faults::FailOperation(sys::BesideName(kPropertyStoreFile), 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(AssignPropertyToContours(kFile, "TASCHE", "", false));
    faults::ClearFaults();
    EXPECT_NE(CamError, 0);
    // The error state is global and would otherwise stay set after this test's own provoked
    // failure.
    CamError = 0;
    EXPECT_EQ(Store(), "#000001\r\nTASCHE \r\n");
    EXPECT_EQ(StartZ(), (std::vector<f32>{0.0f, 0.0f}));
}

TEST_F(PropertyContoursTest, EscEndsTheWalkWithEveryLinkOnAStoredBlock) {
    Put(JoinParts({Closed(0, 0), Closed(20, 0), Closed(40, 0), Closed(60, 0)}));
    // Static, because a lambda without captures can reach it. The assignment below resets it when
    // the test runs more than once in a process.
    static int records = 0;
    records = 0;
    // The seventh query falls on record 7, the second record of the second contour, whose start
    // was record 6. That contour already has its link, so its block must be stored too, while the
    // last two contours get neither.
    KernelSignals.escPressed = [] { return ++records == 7; };  // inside the second contour
    EXPECT_FALSE(AssignPropertyToContours(kFile, "TASCHE", "", false));
    KernelSignals = TKernelSignals{};
    EXPECT_EQ(StartZ(), (std::vector<f32>{PropertyLink(1), PropertyLink(2), 0.0f, 0.0f}));
    EXPECT_EQ(Store(), "#000001\r\nTASCHE \r\n#000002\r\nTASCHE \r\n");
}

TEST_F(PropertyContoursTest, ProgressFromTheTenthContour) {
    Records file;
    for (int i = 0; i < 12; ++i) {
        const Records c = PointRecords(f32(i), 0);
        file.insert(file.end(), c.begin(), c.end());
    }
    Put(file);
    static std::vector<i32> shown;
    static i32 total = 0;
    shown.clear();
    KernelSignals.progressBeginPart = [](i32 t) { total = t; };
    KernelSignals.progressShow = [](i32 p) { shown.push_back(p); };
    ASSERT_TRUE(AssignPropertyToContours(kFile, "BOHRUN", "   1.000", false));
    KernelSignals = TKernelSignals{};
    EXPECT_EQ(total, 24);
    // Twelve points make 24 records. The tenth contour starts at record 9 * 2 + 1 = 19, counted
    // from 1, and the next two at 21 and 23.
    EXPECT_EQ(shown, (std::vector<i32>{19, 21, 23}));
    EXPECT_EQ(NextPropertyNumber(), 13);
}

TEST_F(PropertyContoursTest, TheFirstLinkedDrillPoint) {
    struct Case {
        const char* what;
        Records file;
        bool many;
        i32 link;
    } cases[] = {
        {"the first linked point counts",
         JoinParts({PointRecords(1, 1), PointRecords(2, 2, PropertyLink(8)), PointRecords(3, 3, PropertyLink(9))}), true, 8},
        {"a linked closed contour is no drill point", JoinParts({Closed(0, 0, PropertyLink(4)), PointRecords(3, 3)}), true,
         -1},
        {"a mark is no link", JoinParts({PointRecords(1, 1, -1.0f)}), true, -1},
        {"a segment of length is no point", Records{MakeRecord(11, 0, 0, PropertyLink(3)), MakeRecord(10, 1, 0)}, true,
         -1},
        {"one record", Records{MakeRecord(11, 0, 0, PropertyLink(3))}, false, -1},
        {"empty", {}, false, -1},
    };
    for (const Case& c : cases) {
        Put(c.file);
        const TDrillPointLink found = FindDrillPointLink(kFile);
        // Two records are enough for manyRecords; one record or an empty file leaves it false. A
        // link of -1 means that no linked point was found.
        EXPECT_EQ(found.manyRecords, c.many) << c.what;
        EXPECT_EQ(found.link, c.link) << c.what;
    }
    // Past the first block of 5000 records.
    Records many;
    for (int k = 0; k < 3000; ++k) {
        // Point 2600 starts at record 5200, counted from 0, so the search has to read a second
        // block to find it.
        const Records p = PointRecords(f32(k), 0, k == 2600 ? PropertyLink(77) : 0.0f);
        many.insert(many.end(), p.begin(), p.end());
    }
    Put(many);
    EXPECT_EQ(FindDrillPointLink(kFile).link, 77);
}

TEST_F(PropertyContoursTest, ContoursBecomeDrillPointsAtTheirCentres) {
    // The centre is that of the bounding box, not the mean of the points: the open contour spans 0
    // to 6 and 0 to 2, which gives (3, 1). The record at (50, 50) must not widen the box of the
    // square before it.
    Put(JoinParts({
        Closed(10, 20, PropertyLink(5)),                                            // centre (15, 25), link dropped
        {MakeRecord(151, 3, 0), MakeRecord(12, 50, 50)},                            // colour and point records go
        Records{MakeRecord(11, 0, 0), MakeRecord(10, 6, 0), MakeRecord(10, 6, 2)},  // open: (3, 1)
        Records{MakeRecord(11, 99, 99)},                                            // no line-to: dropped
        PointRecords(-5, 7),                                                               // a point stays where it is
    }));
    ASSERT_TRUE(ContoursToDrillPoints(kFile));
    const Records want = JoinParts({PointRecords(15, 25), PointRecords(3, 1), PointRecords(-5, 7)});
    const Records got = Get();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(f32(got[i].x), f32(want[i].x)) << i;
        EXPECT_EQ(f32(got[i].y), f32(want[i].y)) << i;
        EXPECT_EQ(f32(got[i].value), 0.0f) << i;
    }
    // A missing file must be reported as an error and must not be created by the attempt.
    std::remove(RunPath(kFile).c_str());
    EXPECT_FALSE(ContoursToDrillPoints(kFile));
    EXPECT_NE(CamError, 0);
    EXPECT_FALSE(Exists(RunPath(kFile)));
}

TEST_F(PropertyContoursTest, MarksReplaceLinksAndKeepTheBlocks) {
    SetStore("#000004\r\nTASCHE \r\n");
    Put(JoinParts({Closed(0, 0, PropertyLink(4)), PointRecords(3, 3)}));
    // The mark goes to linked and unlinked contours alike. Block 4 stays in the store although no
    // contour in the file points to it afterwards.
    ASSERT_TRUE(SetContourStartValues(kFile, -2.0f));
    EXPECT_EQ(StartZ(), (std::vector<f32>{-2.0f, -2.0f}));
    EXPECT_EQ(f32(Get()[1].x), 10.0f);
    EXPECT_EQ(Store(), "#000004\r\nTASCHE \r\n");
}

}  // namespace
}  // namespace quor
