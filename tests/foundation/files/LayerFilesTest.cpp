// Layer work-file names and bookkeeping, record conversion, point
// transforms and the clearing of work files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>
#include <filesystem>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

using namespace quor;

namespace {

// Adds nothing to RunDirTest; the name gives these tests their own suite. The conversion and point
// transform tests use plain TEST because they work on records in memory and touch no file.
class LayerFilesTest : public test::RunDirTest {};

}  // namespace

TEST_F(LayerFilesTest, WorkFileNames) {
    // LayerCount is set first because it is the upper bound of the clamping: 40 becomes RelLay31,
    // while -3 and -1 become 0. An out-of-range number still yields a usable name instead of an
    // error.
    LayerCount = 31;
    EXPECT_EQ(LayerTmpName(12), WorkDir + "Layer12.TMP");
    EXPECT_EQ(LayerTmpName(-3), WorkDir + "Layer0.TMP");
    EXPECT_EQ(WLayerTmpName(7), WorkDir + "WLayer7.TMP");
    EXPECT_EQ(PLayerTmpName(15), WorkDir + "PLayer15.TMP");
    EXPECT_EQ(RelLayTmrName(40), WorkDir + "RelLay31.TMR");
    EXPECT_EQ(RelLayTmrName(-1), WorkDir + "RelLay0.TMR");
    // CurrentLayerFile and CurrentLayerColor take no argument and read this global, so it has to
    // be set before the calls.
    CurrentLayer = 4;
    EXPECT_EQ(CurrentLayerFile(), WorkDir + "Layer4.TMP");
    EXPECT_EQ(CurrentLayerColor(), 1);
}

TEST_F(LayerFilesTest, RecordCountsFromFileSizes) {
    LayerCount = 15;
    // 44 bytes hold 3 whole records of 13; the 5 bytes left over do not count as a record.
    WriteAll(RunPath("Layer0.TMP"), std::string(13 * 3 + 5, 'x'));  // a torn last record
    WriteAll(RunPath("Layer15.TMP"), std::string(13 * 2, 'x'));
    WriteAll(RunPath("Layer16.TMP"), std::string(13 * 9, 'x'));      // beyond LayerCount
    CountAllLayerRecords();
    EXPECT_EQ(LayerRecordCounts[0], 3);
    EXPECT_EQ(LayerRecordCounts[1], 0);
    EXPECT_EQ(LayerRecordCounts[15], 2);
    // 3 from Layer0 and 2 from Layer15. The 9 records of Layer16 would make it 14 if the sum ran
    // past LayerCount.
    EXPECT_EQ(TotalLayerRecords(), 5);

    // Used: a file of the family that holds a record; missing files count as empty.
    EXPECT_TRUE(AnyLayerFileUsed(0));
    EXPECT_FALSE(AnyLayerFileUsed(1));
    // Thirteen bytes are one record, enough to make family 2 used. The empty PLayer3 has a lower
    // number and must not end the search before PLayer15 is seen.
    WriteAll(RunPath("PLayer15.TMP"), std::string(13, 'x'));
    WriteAll(RunPath("PLayer3.TMP"), "");
    EXPECT_TRUE(AnyLayerFileUsed(2));
    EXPECT_FALSE(AnyLayerFileUsed(7));
    EXPECT_EQ(CamError, 0);  // nothing reported for the missing ones
    CurrentLayer = 15;
    CountCurrentLayerRecords();
    EXPECT_EQ(LayerRecordCounts[15], 2);
}

TEST(LayerFilesConversion, RecordsKeptDroppedAndConverted) {
    struct Case { u8 kind; int target; u8 flags; bool kept; u8 wantKind; };
    // Target 1 keeps the 13-byte kinds as they are, and target 3 is the 9-byte form, where header
    // kinds such as 5 and 156 go and 157 turns into 128. Flag bit 8 drops header records, bit 16
    // drops kind 128, and 24 sets both, which still lets a point of kind 10 through. Kind 0 goes
    // for either target.
    const Case cases[] = {
        {0, 1, 0, false, 0},     {1, 1, 0, true, 1},       {1, 1, 8, false, 0},
        {157, 1, 8, false, 0},   {9, 1, 0, true, 9},       {128, 1, 0, true, 128},
        {128, 1, 16, false, 0},  {10, 1, 24, true, 10},    {0, 3, 0, false, 0},
        {5, 3, 0, false, 0},     {156, 3, 0, false, 0},    {157, 3, 0, true, 128},
        {128, 3, 0, true, 128},  {128, 3, 16, false, 0},   {11, 3, 0, true, 11},
        {200, 3, 0, true, 200},
    };
    for (const Case& c : cases) {
        TVectorRecord r = MakeRecord(c.kind, 3.0f, 4.0f, 7.0f);
        EXPECT_EQ(ConvertTransferRecord(r, c.target, c.flags), c.kept)
            << int(c.kind) << " " << c.target << " " << int(c.flags);
        if (c.kept) {
            // The unary plus makes a value of the field, so the macro refers to a temporary and
            // not into the packed record, and a byte prints as a number when the check fails.
            EXPECT_EQ(+r.kind, c.wantKind);
        }
    }
    // The 9-byte record has no value field, so the 5 held there moves into x. The incoming
    // position 1, 2 is lost and y becomes 0.
    TVectorRecord station = MakeRecord(157, 1.0f, 2.0f, 5.0f);
    ASSERT_TRUE(ConvertTransferRecord(station, 3, 0));
    EXPECT_EQ(+station.x, 5.0f);  // the tool station
    EXPECT_EQ(+station.y, 0.0f);
}

TEST(LayerFilesTransforms, PointsMovedMirroredScaledRotated) {
    const TVectorRecord c = MakeRecord(0, 10.0f, 20.0f);
    const TVectorRecord p = MakeRecord(0, 2.0f, 3.0f);
    struct Case { int mode; f32 wx, wy; };
    // Worked for the point 5, 8: mode 1 adds p (5+2, 8+3); mode 2 gives p.x - x = 2-5; mode 3
    // gives p.y - y = 3-8; mode 4 scales about c by p, so x = 10+(5-10)*2 = 0 and y = 20+(8-20)*3
    // = -16. An unknown mode such as 9 leaves the point alone.
    const Case cases[] = {{1, 7.0f, 11.0f}, {2, -3.0f, 8.0f}, {3, 5.0f, -5.0f},
                          {4, 0.0f, -16.0f}, {9, 5.0f, 8.0f}};
    for (const Case& k : cases) {
        f32 x = 5.0f, y = 8.0f;
        ApplyPointTransform(x, y, c, p, k.mode);
        EXPECT_EQ(x, k.wx) << k.mode;
        EXPECT_EQ(y, k.wy) << k.mode;
    }
    const TVectorRecord origin = MakeRecord(0, 0.0f, 0.0f);
    f32 x = 1.0f, y = 0.0f;
    // A positive angle turns counterclockwise with y pointing up: 1, 0 goes to 0, 1.
    RotatePointAbout(x, y, origin, 3.14159265358979 / 2.0);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    // The quotient y/x is 0 for both 2, 0 and -2, 0. Without the added half turn this point would
    // land on 0, 2 instead of 0, -2.
    x = -2.0f, y = 0.0f;  // left of the centre: the angle gains pi
    RotatePointAbout(x, y, origin, 3.14159265358979 / 2.0);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, -2.0f, 1e-6);
    // Here x equals the centre's x, so a quotient y/x would divide by zero; the vertical direction
    // needs its own case.
    x = 0.0f, y = -3.0f;  // straight below
    RotatePointAbout(x, y, origin, 3.14159265358979);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 3.0f, 1e-6);
    x = 0.0f, y = 0.0f;  // the centre itself stays
    RotatePointAbout(x, y, origin, 1.0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.0f, 1e-7);
}

TEST_F(LayerFilesTest, DeleteRoTmrFilesMatchesOnlyTheObjectBackups) {
    const char* erased[] = {"ROSICH.TMR", "RO000021.TMR", "RO7.TMR"};
    // A test for the prefix RO alone would also take ROHLING.TMR. Of the names starting with RO,
    // those followed by digits and ROSICH are erased; lower case, another extension or RO further
    // inside the name does not match. RelLay3.TMR is a layer work file and has to survive.
    const char* kept[] = {"RelLay3.TMR", "RELAR0.TMR", "PROFIL.TMR", "FRONT.TMR", "ROHLING.TMR",
                          "ro000001.TMR", "RO000021.TMP", "XRO12.TMR"};
    for (const char* n : erased) WriteAll(RunPath(n), "x");
    for (const char* n : kept) WriteAll(RunPath(n), "x");
    DeleteRoTmrFiles();
    for (const char* n : erased) EXPECT_FALSE(Exists(RunPath(n))) << n;
    for (const char* n : kept) EXPECT_TRUE(Exists(RunPath(n))) << n;
}

TEST_F(LayerFilesTest, DeleteAllFilesKeepsSubdirectories) {
    std::filesystem::create_directories(RunPath("Box/Inner"));
    WriteAll(RunPath("Box/a.TMP"), "1");
    WriteAll(RunPath("Box/noext"), "2");
    WriteAll(RunPath("Box/Inner/b.TMP"), "3");
    // The folder is passed with backslashes and a closing one, and must reach the directory that
    // RunPath names with a slash. Files without an extension go too, but the call neither descends
    // into Inner nor removes it.
    DeleteAllFiles(WorkDir + "Box\\");
    EXPECT_FALSE(Exists(RunPath("Box/a.TMP")));
    EXPECT_FALSE(Exists(RunPath("Box/noext")));
    EXPECT_TRUE(Exists(RunPath("Box/Inner/b.TMP")));
}

namespace {

// Copies the records as raw bytes, which relies on TVectorRecord being exactly 13 bytes with no
// padding. The empty case is skipped because data() may then be null, which memcpy does not allow
// even for a length of 0.
std::string Pack13(const std::vector<TVectorRecord>& recs) {
    std::string s(recs.size() * 13, '\0');
    if (!recs.empty()) std::memcpy(s.data(), recs.data(), s.size());
    return s;
}

// The division drops an incomplete last record, so a torn file shows up only in a check of the
// byte size.
std::vector<TVectorRecord> Unpack13(const std::string& s) {
    std::vector<TVectorRecord> recs(s.size() / 13);
    if (!recs.empty()) std::memcpy(recs.data(), s.data(), recs.size() * 13);
    return recs;
}

std::vector<TQ2RRecord> Unpack9(const std::string& s) {
    std::vector<TQ2RRecord> recs(s.size() / 9);
    if (!recs.empty()) std::memcpy(recs.data(), s.data(), recs.size() * 9);
    return recs;
}

// A path block: header kinds 1, 5, 6, 7, 150-157, points, end record.
std::vector<TVectorRecord> PathBlock() {
    // Builds 17 records. The station value 4 and the layer switch x 2 differ on purpose: after
    // conversion both are kind 128, and only x tells which record each came from.
    std::vector<TVectorRecord> v = {MakeRecord(1, 0, 0, 0), MakeRecord(5, 9, 9, 0),
                                    MakeRecord(6, 0, 0), MakeRecord(7, 0, 0, 3)};
    for (u8 k = 150; k <= 156; ++k) v.push_back(MakeRecord(k, 0, 0, 1));
    v.push_back(MakeRecord(157, 0, 0, 4.0f));
    v.push_back(MakeRecord(11, 1, 2, -1));
    v.push_back(MakeRecord(10, 3, 4, -1));
    v.push_back(MakeRecord(128, 2, 0));
    v.push_back(MakeRecord(0, 0, 0));
    v.push_back(MakeRecord(9, 0, 0));
    return v;
}

}  // namespace

TEST_F(LayerFilesTest, TransferConvertsPathsInto9ByteFiles) {
    WriteAll(RunPath("Path.TM1"), Pack13(PathBlock()));
    // No record size is passed; the file names decide it. Q2R files hold 9-byte records, the TM1
    // and TMP files here 13-byte ones.
    TransferVectorFile("Path.TM1", "Out.Q2R", kTransferReplace, 0);
    const std::vector<TQ2RRecord> out = Unpack9(ReadAll(RunPath("Out.Q2R")));
    // Of the 17 records only 157, 11, 10 and 128 remain; the other header kinds, the kind-0 record
    // and the end record 9 have no place in the 9-byte form.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(+out[0].kind, 128);  // the tool change from the station record
    EXPECT_EQ(+out[0].x, 4.0f);
    EXPECT_EQ(+out[0].y, 0.0f);
    EXPECT_EQ(+out[1].kind, 11);
    EXPECT_EQ(+out[2].kind, 10);
    EXPECT_EQ(+out[3].kind, 128);
    EXPECT_EQ(+out[3].x, 2.0f);

    // Back into 13-byte records: the value is 0.
    TransferVectorFile("Out.Q2R", "Back.TMP", kTransferReplace, 0);
    const std::vector<TVectorRecord> back = Unpack13(ReadAll(RunPath("Back.TMP")));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(+back[1].x, 1.0f);
    EXPECT_EQ(+back[1].value, 0.0f);
}

TEST_F(LayerFilesTest, TransferFlagsAppendAndEmptySources) {
    WriteAll(RunPath("Path.TMP"), Pack13(PathBlock()));
    TransferVectorFile("Path.TMP", "Draw.TMP",
                       kTransferReplace | kTransferDropHeader | kTransferDropLayerSwitch, 0);
    const std::vector<TVectorRecord> kept = Unpack13(ReadAll(RunPath("Draw.TMP")));
    // Only the points of kinds 11 and 10 are left. The header flag also removes the end record of
    // kind 9.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(+kept[0].kind, 11);
    EXPECT_EQ(+kept[1].value, -1.0f);

    // Appending adds behind the target's records.
    TransferVectorFile("Path.TMP", "Draw.TMP", kTransferDropHeader, 0);
    // 2 records were there and 3 are added: without kTransferDropLayerSwitch the 128 record comes
    // along with the two points.
    EXPECT_EQ(Unpack13(ReadAll(RunPath("Draw.TMP"))).size(), 5u);

    // An empty source: appending leaves the target; replacing empties it;
    // appending to a missing target does not create it.
    WriteAll(RunPath("Empty.TMP"), "");
    const std::string before = ReadAll(RunPath("Draw.TMP"));
    TransferVectorFile("Empty.TMP", "Draw.TMP", 0, 0);
    EXPECT_EQ(ReadAll(RunPath("Draw.TMP")), before);
    TransferVectorFile("Empty.TMP", "Draw.TMP", kTransferReplace, 0);
    EXPECT_EQ(ReadAll(RunPath("Draw.TMP")), "");
    TransferVectorFile("Empty.TMP", "Missing.TMP", 0, 0);
    EXPECT_FALSE(Exists(RunPath("Missing.TMP")));
}

TEST_F(LayerFilesTest, TransferOfManyBlocks) {
    std::vector<TVectorRecord> big;
    // Every third record, 4115 of 12345, has kind 0, which leaves 8230. The copy works in blocks
    // of 5000 records, so this takes three, the last one partly filled, and the dropped records
    // fall on different places in each block.
    for (int i = 0; i < 12345; ++i) big.push_back(MakeRecord(i % 3 == 0 ? 0 : 10, f32(i), 0, 1));
    WriteAll(RunPath("Big.TMP"), Pack13(big));
    TransferVectorFile("Big.TMP", "BigOut.TMP", kTransferReplace, 0);
    const std::vector<TVectorRecord> out = Unpack13(ReadAll(RunPath("BigOut.TMP")));
    ASSERT_EQ(out.size(), 8230u);  // the kind-0 records are dropped
    EXPECT_EQ(+out[0].x, 1.0f);
    EXPECT_EQ(+out.back().x, 12344.0f);
}

TEST_F(LayerFilesTest, TransformAndRotateRewriteInPlace) {
    // Kinds 1 and 5 lead as the extent pair, 0, 0 to 10, 20. The x of the 128 record is a layer
    // number rather than a coordinate, so it must not be transformed.
    std::vector<TVectorRecord> recs = {MakeRecord(1, 0, 0, 0), MakeRecord(5, 10, 20, 0),
                                       MakeRecord(11, 0, 0, -1), MakeRecord(10, 10, 20, -2),
                                       MakeRecord(27, 5, 5, 0), MakeRecord(128, 3, 0)};
    WriteAll(RunPath("T.TMP"), Pack13(recs));
    TransformVectorFile("T.TMP", MakeRecord(0, 0, 0), MakeRecord(0, 100, 200), 1);
    std::vector<TVectorRecord> moved = Unpack13(ReadAll(RunPath("T.TMP")));
    ASSERT_EQ(moved.size(), recs.size());
    EXPECT_EQ(+moved[0].x, 100.0f);  // extents move in mode 1
    EXPECT_EQ(+moved[1].y, 220.0f);
    EXPECT_EQ(+moved[3].x, 110.0f);
    EXPECT_EQ(+moved[3].value, -2.0f);
    EXPECT_EQ(+moved[4].x, 105.0f);  // point objects too
    EXPECT_EQ(+moved[5].x, 3.0f);    // layer switches stay
    // Mirroring leaves the extent pair as it is.
    TransformVectorFile("T.TMP", MakeRecord(0, 0, 0), MakeRecord(0, 210, 0), 2);
    moved = Unpack13(ReadAll(RunPath("T.TMP")));
    EXPECT_EQ(+moved[0].x, 100.0f);
    EXPECT_EQ(+moved[3].x, 100.0f);

    WriteAll(RunPath("R.TMP"), Pack13(recs));
    // A quarter turn maps x, y to -y, x, so 10, 20 becomes -20, 10. Turning the extent corners
    // themselves would put the maximum x at -20, left of the minimum, which is why the pair is
    // computed again from the points.
    RotateVectorFile("R.TMP", MakeRecord(0, 0, 0), 3.14159265358979 / 2.0);
    const std::vector<TVectorRecord> rot = Unpack13(ReadAll(RunPath("R.TMP")));
    // The extent pair is renewed from the rotated points: x from -20 to 0.
    EXPECT_EQ(+rot[0].kind, 1);
    EXPECT_NEAR(+rot[0].x, -20.0f, 1e-4);
    EXPECT_NEAR(+rot[1].x, 0.0f, 1e-4);
    EXPECT_NEAR(+rot[0].y, 0.0f, 1e-4);
    EXPECT_NEAR(+rot[1].y, 10.0f, 1e-4);
    EXPECT_EQ(+rot[0].value, 0.0f);
    EXPECT_EQ(+rot[1].value, 0.0f);
    EXPECT_NEAR(+rot[3].x, -20.0f, 1e-4);
    EXPECT_NEAR(+rot[3].y, 10.0f, 1e-4);
    EXPECT_EQ(+rot[3].value, -2.0f);
}

TEST_F(LayerFilesTest, ShortWriteEndsTheCopyWithAMessage) {
    std::vector<TVectorRecord> big;
    // 6000 records make two blocks, 5000 and 1000, so a fault on the second one leaves a partial
    // copy.
    for (int i = 0; i < 6000; ++i) big.push_back(MakeRecord(10, f32(i), 0, 1));
    WriteAll(RunPath("Big.TMP"), Pack13(big));
    // The recorder has to exist before the transfer, as the message appears during the call.
    test::BoxRecorder boxes;
    faults::FailOperation("Full.TMP", 2, ENOSPC, faults::Op::Write, 1);
    EXPECT_FALSE(TransferVectorFile("Big.TMP", "Full.TMP", kTransferReplace, 0));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Error writing the file!"), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath("Full.TMP")).size(), 5000u * 13);  // what was written stays
    // Faults are global state and would otherwise reach file operations of later tests.
    faults::ClearFaults();
}

// A read that fails looks like the end of the source: the copy is still
// reported incomplete, so a caller never takes a part for the whole.
TEST_F(LayerFilesTest, CopyReportsWhetherItIsComplete) {
    std::vector<TVectorRecord> big;
    for (int i = 0; i < 6000; ++i) big.push_back(MakeRecord(10, f32(i), 0, 1));
    WriteAll(RunPath("Big.TMP"), Pack13(big));
    EXPECT_TRUE(TransferVectorFile("Big.TMP", "Whole.TMP", kTransferReplace, 0));
    EXPECT_TRUE(TransferVectorFile("Big.TMP", "Whole.TMP", 0, 0));
    EXPECT_EQ(ReadAll(RunPath("Whole.TMP")).size(), 12000u * 13);
    // The second block cannot be read, so the target ends after 5000 records, and CamError keeps
    // the cause besides the false result.
    faults::FailOperation("Big.TMP", 2, EIO, faults::Op::Read, 1);
    EXPECT_FALSE(TransferVectorFile("Big.TMP", "Part.TMP", kTransferReplace, 0));
    EXPECT_EQ(ReadAll(RunPath("Part.TMP")).size(), 5000u * 13);
    EXPECT_EQ(CamError, kErrBlock);
    faults::ClearFaults();
    // With the fault cleared the source is readable again, so this false comes from appending to a
    // target that does not exist.
    EXPECT_FALSE(TransferVectorFile("Big.TMP", "Missing.TMP", 0, 0));
}
