// The relief undo stack and backups: how many copies the stack keeps, undo
// and redo give back the bytes, a push empties redo, block copies of 400000
// bytes, a full disk (faked) and failing writes, and the backup renames.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

class ReliefBackups : public test::RunDirTest {
protected:
    // A working relief whose heights all hold the mark.
    std::string PutRelief(i16 mark) {
        const std::string bytes = ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2}, {mark, mark, mark, mark});
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        return bytes;
    }
    std::string Slot(const std::string& name) { return Exists(RunPath(name)) ? ReadAll(RunPath(name)) : "-"; }
};

TEST_F(ReliefBackups, SlotNamesClampTheIndex) {
    EXPECT_EQ(ReliefUndoSlotName(0), "RelSichU0.TMP");
    EXPECT_EQ(ReliefUndoSlotName(16), "RelSichU16.TMP");
    EXPECT_EQ(ReliefUndoSlotName(40), "RelSichU16.TMP");
    EXPECT_EQ(ReliefUndoSlotName(-3), "RelSichU0.TMP");
    EXPECT_EQ(ReliefRedoSlotName(16), "RelSichR15.TMP");
}

TEST_F(ReliefBackups, EighteenPushesKeepSeventeenCopies) {
    for (i16 k = 1; k <= 18; ++k) {
        PutRelief(k);
        ASSERT_TRUE(PushReliefUndo()) << k;
    }
    for (int n = 0; n < kReliefUndoSlots; ++n)
        EXPECT_EQ(Slot(ReliefUndoSlotName(n)), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2},
                                                                {i16(18 - n), i16(18 - n), i16(18 - n), i16(18 - n)}))
            << n;
    EXPECT_FALSE(Exists(RunPath("RelSichU17.TMP")));
}

TEST_F(ReliefBackups, UndoThenRedoGivesBackTheBytes) {
    const std::string first = PutRelief(1);
    ASSERT_TRUE(PushReliefUndo());
    const std::string second = PutRelief(2);
    ReliefUndo();
    EXPECT_EQ(Slot("RELAR0.TMR"), first);
    EXPECT_EQ(Slot("RelSichR0.TMP"), second);
    EXPECT_FALSE(Exists(RunPath("RelSichU0.TMP")));
    ReliefRedo();
    EXPECT_EQ(Slot("RELAR0.TMR"), second);
    EXPECT_EQ(Slot("RelSichU0.TMP"), first);
    EXPECT_FALSE(Exists(RunPath("RelSichR0.TMP")));
    // Undo again, then a push: the redo copy is gone.
    ReliefUndo();
    ASSERT_TRUE(Exists(RunPath("RelSichR0.TMP")));
    PushReliefUndo();
    EXPECT_FALSE(Exists(RunPath("RelSichR0.TMP")));
    EXPECT_EQ(Slot("RelSichU0.TMP"), first);
}

TEST_F(ReliefBackups, EmptyStacksShowError42) {
    PutRelief(5);
    test::BoxRecorder boxes;
    ReliefUndo();
    ReliefRedo();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(42, -39), MessageText(42, -39)}));
    EXPECT_EQ(Slot("RELAR0.TMR"), PutRelief(5));
}

TEST_F(ReliefBackups, BlockCopyOf400000Bytes) {
    std::string big(400000, '\0');
    for (std::size_t k = 0; k < big.size(); ++k) big[k] = char(k * 7 % 251);
    WriteAll(RunPath("BIG.TMR"), big);
    EXPECT_FALSE(CopyReliefFile("BIG.TMR", "COPY.TMR"));
    EXPECT_EQ(ReadAll(RunPath("COPY.TMR")), big);
    EXPECT_TRUE(BlockCopyFile("BIG.TMR", "COPY2.TMR"));
    EXPECT_EQ(ReadAll(RunPath("COPY2.TMR")), big);
    EXPECT_EQ(CamError, 0);  // the third, empty block is no read error
    WriteAll(RunPath("EMPTY.TMR"), "");
    EXPECT_FALSE(CopyReliefFile("EMPTY.TMR", "COPY3.TMR"));
    EXPECT_EQ(Slot("COPY3.TMR"), "");
}

TEST_F(ReliefBackups, FailingWritesGiveMessage8AndKeepTheOldFile) {
    // The working relief copied over an older relief on a full disk: at
    // the first, second and third block, and when the whole copy cannot
    // take the old file's place. The old file stays as it was, whole.
    WriteAll(RunPath("BIG.TMR"), std::string(450000, 'b'));
    const std::string old = PutRelief(7);
    struct Case {
        int k;
        faults::Op op;
        i32 error;
    } cases[] = {{1, faults::Op::Write, 1011}, {2, faults::Op::Write, 1011}, {3, faults::Op::Write, 1011},
                 {1, faults::Op::Rename, 1006}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        CamError = 0;
        test::BoxRecorder boxes;
        faults::FailOperation("RELAR0.TMR.part", c.k, ENOSPC, c.op);
        EXPECT_TRUE(CopyReliefFile("BIG.TMR", "RELAR0.TMR"));
        faults::ClearFaults();
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(8, -39)}));
        EXPECT_EQ(CamError, c.error);
        EXPECT_EQ(Slot("RELAR0.TMR"), old);
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
    }
    CamError = 0;
    EXPECT_TRUE(CopyReliefFile("NONE.TMR", "RELAR0.TMR"));
    EXPECT_EQ(Slot("RELAR0.TMR"), old);
    CamError = 0;
    // A whole copy replaces it; an error pending before stays pending.
    CamError = 5;
    EXPECT_FALSE(CopyReliefFile("BIG.TMR", "RELAR0.TMR"));
    EXPECT_EQ(CamError, 5);
    EXPECT_EQ(Slot("RELAR0.TMR"), std::string(450000, 'b'));
    CamError = 0;
}

TEST_F(ReliefBackups, FullDiskStopsThePushAndKeepsTheStack) {
    PutRelief(1);
    ASSERT_TRUE(PushReliefUndo());
    PutRelief(2);
    ReliefUndo();
    ASSERT_TRUE(Exists(RunPath("RelSichR0.TMP")));
    const std::string slot0 = Slot("RelSichU0.TMP");
    faults::SetFakeDiskFree(100);
    test::BoxRecorder boxes;
    EXPECT_FALSE(PushReliefUndo());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(kMsgReliefDiskFull, -39)}));
    EXPECT_FALSE(Exists(RunPath("RelSichR0.TMP")));  // redo was emptied first
    EXPECT_EQ(Slot("RelSichU0.TMP"), slot0);
    faults::ClearFaults();
    // The German wording is the system's own text.
    std::ifstream de(std::string(QUOR_SOURCE_DIR) + "/data/messages/de/relief.txt");
    std::string text((std::istreambuf_iterator<char>(de)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("26600 Laufwerk voll - keine Datensicherung!\n"), std::string::npos);
}

TEST_F(ReliefBackups, ShortCopyIntoTheStackIsTakenBack) {
    for (i16 k = 1; k <= 2; ++k) {
        PutRelief(k);
        ASSERT_TRUE(PushReliefUndo());
    }
    const std::string slot0 = Slot("RelSichU0.TMP"), slot1 = Slot("RelSichU1.TMP");
    PutRelief(3);
    test::BoxRecorder boxes;
    faults::FailOperation("RelSichU0.TMP.part", 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(PushReliefUndo());
    faults::ClearFaults();
    CamError = 0;
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(8, -39)}));
    EXPECT_EQ(Slot("RelSichU0.TMP"), slot0);
    EXPECT_EQ(Slot("RelSichU1.TMP"), slot1);
    EXPECT_FALSE(Exists(RunPath("RelSichU2.TMP")));
}

// Each copy keeps the base relief that went with it: an undo or a redo
// brings back the relief and its base together (no base where it had
// none), so a rebuild after it starts from the base of the relief shown.
TEST_F(ReliefBackups, UndoAndRedoBringBackTheBaseOfTheRelief) {
    const auto base = [this](i16 mark) {
        const std::string bytes = ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2}, {mark, mark, mark, mark});
        WriteAll(RunPath(kReliefBaseFile), bytes);
        return bytes;
    };
    const std::string r1 = PutRelief(1), b1 = base(10);
    ASSERT_TRUE(PushReliefUndo());
    const std::string r2 = PutRelief(2), b2 = base(20);
    ASSERT_TRUE(PushReliefUndo());
    const std::string r3 = PutRelief(3);
    EraseIfExists(kReliefBaseFile);  // a new relief: no base
    struct {
        void (*step)();
        std::string relief, base;
    } const steps[] = {{ReliefUndo, r2, b2}, {ReliefUndo, r1, b1}, {ReliefRedo, r2, b2}, {ReliefRedo, r3, "-"},
                       {ReliefUndo, r2, b2}, {ReliefUndo, r1, b1}};
    int k = 0;
    for (const auto& st : steps) {
        SCOPED_TRACE(k++);
        st.step();
        EXPECT_EQ(Slot("RELAR0.TMR"), st.relief);
        EXPECT_EQ(Slot(kReliefBaseFile), st.base);
    }
    // A push drops the redo copies with their bases.
    ASSERT_EQ(Slot(ReliefRedoBaseName(0)), b2);
    ASSERT_TRUE(PushReliefUndo());
    EXPECT_FALSE(Exists(RunPath(ReliefRedoSlotName(0))));
    EXPECT_FALSE(Exists(RunPath(ReliefRedoBaseName(0))));
    EXPECT_EQ(Slot(ReliefUndoBaseName(0)), b1);
    // A base that does not reach its copy takes the push back whole.
    test::BoxRecorder boxes;
    faults::FailOperation("RelBasU0.TMP.part", 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(PushReliefUndo());
    faults::ClearFaults();
    CamError = 0;
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(8, -39)}));
    EXPECT_EQ(Slot(ReliefUndoSlotName(0)), r1);
    EXPECT_EQ(Slot(ReliefUndoBaseName(0)), b1);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(1))));
}

TEST_F(ReliefBackups, BackupRenames) {
    const std::string a = PutRelief(1);
    EXPECT_FALSE(SaveUndoRelief());
    PutRelief(2);
    RestoreUndoRelief();
    EXPECT_EQ(Slot("RELAR0.TMR"), a);
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    MoveReliefToUndo();
    EXPECT_EQ(Slot("RELAR00.BAK"), a);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));

    const std::string b = PutRelief(3);
    WriteAll(RunPath("RELAR0.BAK"), "older");
    RenameReliefToBak();
    EXPECT_EQ(Slot("RELAR0.BAK"), b);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
    PutRelief(4);
    RestoreReliefFromBak();
    EXPECT_EQ(Slot("RELAR0.TMR"), b);
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
    // A header-only backup is not usable: the working relief stays.
    WriteAll(RunPath("RELAR0.BAK"), std::string(128, '\0'));
    RestoreReliefFromBak();
    EXPECT_EQ(Slot("RELAR0.TMR"), b);

    WriteAll(RunPath("RELAR1.TMR"), "second");
    RenameSecondReliefToBak();
    EXPECT_EQ(Slot("RELAR1.BAK"), "second");
    EXPECT_FALSE(CopyReliefToBackground());
    EXPECT_EQ(Slot("Hintergr.TMH"), b);
    EXPECT_EQ(CamError, 0);
}

TEST_F(ReliefBackups, ProgramStartEmptiesBothStacks) {
    for (const char* name : {"RelSichU0.TMP", "RelSichU16.TMP", "RelSichR0.TMP", "RelSichR15.TMP"})
        WriteAll(RunPath(name), "x");
    InitUndoStore();
    for (const char* name : {"RelSichU0.TMP", "RelSichU16.TMP", "RelSichR0.TMP", "RelSichR15.TMP"})
        EXPECT_FALSE(Exists(RunPath(name))) << name;
}

// The relief objects' contours go back with the drawing undo; their
// caches go with the list they were made for, the base stays.
TEST_F(ReliefBackups, DrawingUndoKeepsTheReliefObjectLayer) {
    const std::string path = LayerTmpName(StoredReliefObjectLayer());  // in the work directory
    const std::string layer = path.substr(path.find_last_of('\\') + 1);
    const std::string objects(13 * 3, 'o');
    WriteAll(RunPath(layer), objects);
    for (bool parked : {false, true}) {
        SCOPED_TRACE(parked);
        WriteAll(RunPath("VekArZw.TMP"), "parked");
        WriteAll(RunPath("RO000001.TMR"), "cache");
        WriteAll(RunPath(kReliefBaseFile), "base");
        EXPECT_TRUE(SaveDrawingUndoForRelief(parked));
        WriteAll(RunPath(layer), std::string(13, 'x'));
        WriteAll(RunPath("VekArZw.TMP"), "changed");
        ASSERT_TRUE(RestoreUndoState(0));
        EXPECT_EQ(ReadAll(RunPath(layer)), objects);
        EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), parked ? "parked" : "changed");
        EXPECT_FALSE(Exists(RunPath("RO000001.TMR")));
        EXPECT_EQ(ReadAll(RunPath(kReliefBaseFile)), "base");
    }
}

TEST_F(ReliefBackups, WorkDirFreeSpace) {
    faults::SetFakeDiskFree(5'000'000'000LL);
    EXPECT_EQ(WorkDirDiskFree(), 2147483647);
    faults::SetFakeDiskFree(1000);
    EXPECT_EQ(WorkDirDiskFree(), 1000);
    WriteAll(RunPath("F.TMR"), std::string(999, 'f'));
    EXPECT_TRUE(ReliefUndoRoom("F.TMR"));
    WriteAll(RunPath("F.TMR"), std::string(1000, 'f'));
    test::BoxRecorder boxes;
    EXPECT_FALSE(ReliefUndoRoom("F.TMR"));  // no margin: equal is full
    faults::ClearFaults();
}

}  // namespace
}  // namespace quor
