// The CAM edit store: block bytes, queue names, colour-record tags, the
// report texts and blocks from damaged or misaddressed databases.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "drawing/CamEditData.h"
#include "DrawingFixture.h"
#include "foundation/files/MessageTexts.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Each test works on the files of its own run directory, where SetUp has made sure the database
// exists. The tests compare raw file bytes as well as what the read functions return, so a change
// of the stored layout shows up here.
class CamEditData : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        EnsureCamEditDatabase();
    }
    std::string Db() { return ReadAll(RunPath(kCamEditDatabase)); }
    // A path file: a header record, a colour record (y as given), points.
    void WritePath(const std::string& name, f32 tagY) {
        WriteAll(RunPath(name), Pack({MakeRecord(1, 0, 0), MakeRecord(151, 3, tagY), MakeRecord(11, 0, 0),
                                      MakeRecord(10, 5, 5)}));
    }
};

// Builds the 23 data bytes of a passes block. The fields are packed without gaps at offsets 0, 4,
// 8, 10, 14, 15 and 19, so several are unaligned and have to be copied with memcpy; a plain struct
// could get padding.
std::vector<u8> PassesData() {
    std::vector<u8> d(kCamEditPassesSize);
    const f32 mirror = 1.5f, layer = 0.5f, angle = 30.0f, depth = 2.0f;
    const i16 division = 2;
    const i32 layers = 4;
    std::memcpy(&d[0], &mirror, 4);
    std::memcpy(&d[4], &layer, 4);
    std::memcpy(&d[8], &division, 2);
    std::memcpy(&d[10], &angle, 4);
    d[14] = 'N';
    std::memcpy(&d[15], &depth, 4);
    std::memcpy(&d[19], &layers, 4);
    return d;
}

// The fields are two-byte values stored low byte first, so setting the low byte is enough for
// these small numbers. All other bytes stay zero from the vector's construction.
std::vector<u8> CorrectionData() {
    std::vector<u8> d(kCamEditCorrectionSize);
    d[0] = 7;   // tool 7
    d[6] = 2;   // 2D+3D
    d[8] = 1;   // raised
    d[10] = 2;  // conventional
    return d;
}

const char* kHead001 = "43414D4564514461743030312E544D50";  // "CAMEdQDat001.TMP"

TEST_F(CamEditData, BlocksOfBothKindsHaveTheirGoldenBytes) {
    // When appending, the position passed in is not used as a target; it comes back as the place
    // where the block was put. The first lands at 0 and the second at 49 + 23 = 72.
    i32 pos = -1;
    const auto passes = PassesData(), corr = CorrectionData();
    AppendCamEditBlock(pos, kCamEditKindPasses, "CAMEdQDat001.TMP", true, i32(passes.size()), passes.data());
    EXPECT_EQ(pos, 0);
    AppendCamEditBlock(pos, kCamEditKindCorrection, "CAMEdQDat001.TMP", true, i32(corr.size()), corr.data());
    EXPECT_EQ(pos, kCamEditHeadSize + kCamEditPassesSize);
    // The name field is a length byte (hex 10 = 16), the 16 characters and zeros up to 40
    // characters. With the two four-byte numbers before it the head is 4 + 4 + 41 = 49 bytes.
    const std::string name = Hex("10") + Hex(kHead001) + std::string(40 - 16, '\0');
    // Size and kind come first, low byte first: hex 17 is 23 data bytes and hex 64 is kind 100.
    // The second block has hex 77 = 119 bytes and hex 65 = kind 101.
    const std::string block100 = Hex("17000000 64000000") + name +
                                 Hex("0000C03F 0000003F 0200 0000F041 4E 00000040 04000000");
    const std::string block101 =
        Hex("77000000 65000000") + name + Hex("0700 00000000 0200 0100 0200") + std::string(119 - 12, '\0');
    EXPECT_EQ(Db(), block100 + block101);

    // Without the append flag a block is written over the one at the position.
    pos = 0;
    auto changed = passes;
    changed[14] = 'B';
    AppendCamEditBlock(pos, kCamEditKindPasses, "CAMEdQDat001.TMP", false, i32(changed.size()), changed.data());
    // The file must keep its length, because the second block starts right behind the first and
    // its position may be held elsewhere as a tag.
    EXPECT_EQ(Db().size(), block100.size() + block101.size());
    EXPECT_EQ(u8(Db()[kCamEditHeadSize + 14]), 'B');
}

TEST_F(CamEditData, RecordingsTakeFreeQueueNamesAndTagTheirPaths) {
    WriteAll(RunPath("Input.TMP"), Pack(Contour(3, 0)));
    WritePath("Path1.TMP", 0.0f);
    WritePath("Path2.TMP", 0.0f);
    EXPECT_EQ(ReadColourRecordTag("Path1.TMP", 0), -1) << "y 0 means no block";

    const auto data = PassesData();
    EXPECT_EQ(RecordCamEdit("Input.TMP", kCamEditKindPasses, data.data(), i32(data.size()), "Path1.TMP", 0), 0);
    EXPECT_EQ(ReadAll(RunPath("CAMEdQDat001.TMP")), ReadAll(RunPath("Input.TMP")));
    // The tag is the block's position plus 100. The offset is needed because the first block lies
    // at position 0, which could not be told from a y of 0, meaning no block.
    EXPECT_EQ(f32(Unpack(ReadAll(RunPath("Path1.TMP")))[1].y), 100.0f);
    EXPECT_EQ(ReadColourRecordTag("Path1.TMP", 0), 0);
    EXPECT_EQ(ReadColourRecordTag("Path1.TMP", 2), -1) << "no colour record from record 2 on";

    const i32 second = RecordCamEdit("Input.TMP", kCamEditKindPasses, data.data(), i32(data.size()), "Path2.TMP", 0);
    // The second recording gets the next free name, and its position is the length of the first
    // block, 72. Reading the tag of its path file must give that position back.
    EXPECT_EQ(second, kCamEditHeadSize + kCamEditPassesSize);
    EXPECT_TRUE(Exists(RunPath("CAMEdQDat002.TMP")));
    EXPECT_EQ(ReadColourRecordTag("Path2.TMP", 0), second);
}

TEST_F(CamEditData, WithEveryQueueNameTakenNothingIsRecorded) {
    // Takes every name from 1 to the maximum, so the search for a free one has to come back with
    // an empty string.
    for (int n = 1; n <= kCamEditQueueMax; ++n) WriteAll(RunPath(CamEditQueueName(n)), "x");
    EXPECT_EQ(FreeCamEditQueueName(), "");
    WriteAll(RunPath("Input.TMP"), Pack(Contour(3, 0)));
    WritePath("Path1.TMP", 0.0f);
    const std::string path = ReadAll(RunPath("Path1.TMP"));
    const auto data = PassesData();
    // With no free name the call returns -1 before it has touched anything: the database stays
    // empty, the path file keeps its untagged colour record and the occupied queue files keep
    // their contents.
    EXPECT_EQ(RecordCamEdit("Input.TMP", kCamEditKindPasses, data.data(), i32(data.size()), "Path1.TMP", 0), -1);
    EXPECT_EQ(Db(), "");
    EXPECT_EQ(ReadAll(RunPath("Path1.TMP")), path);
    for (int n : {1, 500, 999}) EXPECT_EQ(ReadAll(RunPath(CamEditQueueName(n))), "x");
}

TEST_F(CamEditData, ReportsShowTheParametersOfBothKinds) {
    // The queue file must exist, as a block whose file is gone is reported as no data.
    WriteAll(RunPath("CAMEdQDat001.TMP"), Pack(Contour(2, 0)));
    i32 pos = -1;
    const auto passes = PassesData(), corr = CorrectionData();
    AppendCamEditBlock(pos, kCamEditKindPasses, "CAMEdQDat001.TMP", true, i32(passes.size()), passes.data());
    AppendCamEditBlock(pos, kCamEditKindCorrection, "CAMEdQDat001.TMP", true, i32(corr.size()), corr.data());
    EXPECT_EQ(CamEditReportText(0),
              "*** Depth passes ***\r\nMilling depth\t= 2\r\nLayer depth\t= 0.5\r\nLayer count\t= 4\r\n"
              "Plunge angle\t= 30\r\nDivision\t= remainder\r\nOrientation\t= Layer\r\nMirror depth\t= 1.5");
    // pos was moved on by the second append, so this reads the correction block, while 0 above
    // reads the passes block.
    EXPECT_EQ(CamEditReportText(pos),
              "*** Correction 2D/3D ***\r\nTool #\t= 7\r\nCorrection side\t= raised\r\nMethod\t= 2D+3D\r\n"
              "Milling direction\t= conventional");
    EXPECT_EQ(CamEditReportText(-1), "No data!");
}

// A damaged size field, a position inside a block or a lost queue file give
// no data, and never a byte past the caller's buffer (the buffers are heap
// blocks of the exact size, so the sanitizer build sees any overrun).
TEST_F(CamEditData, DamagedOrMisaddressedBlocksGiveNoDataWithoutOverrun) {
    // Present on purpose, so that the blocks below are refused for their size and not for a lost
    // queue file.
    WriteAll(RunPath("CAMEdQDat001.TMP"), Pack(Contour(2, 0)));
    const std::string name = Hex("10") + Hex(kHead001) + std::string(24, '\0');
    // Gives 300 bytes behind the head, more than the 24 and 120 claimed in the last two cases.
    // Those sizes are thus only wrong for their kinds, whose limits are 23 and 119, and not cut
    // short by the end of the file.
    const std::string bigData(300, '\x55');
    struct Case {
        const char* what;
        i32 size;
        i32 kind;
    };
    for (const Case& c : {Case{"largest size", INT_MAX, 100}, Case{"negative size", -5, 100},
                          Case{"size beyond kind 100", 24, 100}, Case{"size beyond kind 101", 120, 101}}) {
        std::string head(8, '\0');
        std::memcpy(head.data(), &c.size, 4);
        std::memcpy(head.data() + 4, &c.kind, 4);
        WriteAll(RunPath(kCamEditDatabase), head + name + bigData);
        std::vector<u8> buf(std::size_t(c.kind == 100 ? kCamEditPassesSize : kCamEditCorrectionSize));
        const TCamEditBlock b = ReadCamEditBlock(0, buf.data(), i32(buf.size()), 255);
        EXPECT_EQ(b.kind, 0) << c.what;
        EXPECT_EQ(b.size, 0) << c.what;
        EXPECT_EQ(b.name, "") << c.what;
        EXPECT_EQ(CamEditReportText(0), "No data!") << c.what;
    }

    // Reset empties the database and erases the queue files, so both are built again for the
    // second half.
    ResetCamEditData();
    WriteAll(RunPath("CAMEdQDat001.TMP"), Pack(Contour(2, 0)));
    i32 pos = -1;
    const auto passes = PassesData();
    AppendCamEditBlock(pos, kCamEditKindPasses, "CAMEdQDat001.TMP", true, i32(passes.size()), passes.data());
    std::vector<u8> buf(kCamEditPassesSize);
    // The valid block fills bytes 0 to 71. Positions 4 and 15 fall in its head, 60 and 71 in its
    // data, 72 is the end of the file and 1000 lies beyond it.
    for (i32 inside : {4, 15, 60, 71, 72, 1000}) {
        EXPECT_EQ(ReadCamEditBlock(inside, buf.data(), i32(buf.size()), 255).kind, 0) << inside;
        EXPECT_EQ(CamEditReportText(inside), "No data!") << inside;
    }
    EXPECT_EQ(ReadCamEditBlock(0, buf.data(), i32(buf.size()), 255).kind, kCamEditKindPasses);
    // The last argument limits the length of the returned name: 9 leaves the first nine
    // characters.
    const TCamEditBlock cut = ReadCamEditBlock(0, buf.data(), i32(buf.size()), 9);
    EXPECT_EQ(cut.name, "CAMEdQDat");

    // The queue file has gone: the block counts as no data.
    std::remove(RunPath("CAMEdQDat001.TMP").c_str());
    EXPECT_EQ(ReadCamEditBlock(0, buf.data(), i32(buf.size()), 255).kind, 0);
    EXPECT_EQ(CamEditReportText(0), "No data!");
}

TEST_F(CamEditData, ResetErasesTheQueueFilesOnly) {
    // The names that must survive differ from a queue file in the prefix or only in the extension,
    // so an erase pattern that is too wide in either part is noticed.
    for (const char* f : {"CAMEdQDat017.TMP", "CAMEdQDat001.TMP", "Layer0.TMP", "VekAR1.TMP", "CAMEdQDat017.BAK"})
        WriteAll(RunPath(f), "data");
    WriteAll(RunPath(kCamEditDatabase), "old blocks");
    ResetCamEditData();
    EXPECT_FALSE(Exists(RunPath("CAMEdQDat017.TMP")));
    EXPECT_FALSE(Exists(RunPath("CAMEdQDat001.TMP")));
    for (const char* f : {"Layer0.TMP", "VekAR1.TMP", "CAMEdQDat017.BAK"}) EXPECT_EQ(ReadAll(RunPath(f)), "data") << f;
    EXPECT_TRUE(Exists(RunPath(kCamEditDatabase)));
    EXPECT_EQ(Db(), "");

    // Ensuring the database must create it only when it is absent; emptying an existing one would
    // leave the tags in path files pointing at nothing.
    WriteAll(RunPath(kCamEditDatabase), "kept");
    EnsureCamEditDatabase();
    EXPECT_EQ(Db(), "kept");
}

TEST(CamEditQueueNames, AreNumberedWithThreeDigits) {
    EXPECT_EQ(CamEditQueueName(1), "CAMEdQDat001.TMP");
    EXPECT_EQ(CamEditQueueName(17), "CAMEdQDat017.TMP");
    EXPECT_EQ(CamEditQueueName(999), "CAMEdQDat999.TMP");
}

}  // namespace
}  // namespace quor::test
