// The Baublys formats: TK3 flag, extent and tool records as an independent
// reader sees them, the layer counter of the import, a TK3 round trip into
// the layers; DIG and ".3" bytes of the edge cases, a DIG round trip, too
// little disk space, and damaged DIG files read to their last whole record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BaublysSupport.h"
#include "exchange/BaublysCommands.h"
#include "exchange/BaublysFormats.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::BaRec;

// Checks the Baublys writers and readers against exact records, listings and bytes. In the file
// tests PutJob stores the job, the writer turns VekAR1.TMP into an export, and the result is
// either listed by the independent reader or loaded back into layer files, which LayerRecords then
// reads. Other tests hand records or bytes straight to the conversion functions, without a file
// between. LayerCount is shared state that decides how the TK3 import spreads its records, so
// tests set it before loading.
class BaublysFormatTest : public test::BaublysTest {
protected:
    std::vector<TVectorRecord> LayerRecords(int n) { return test::SorReadRecords(RunPath("Layer" + std::to_string(n) + ".TMP")); }
};

TEST_F(BaublysFormatTest, Tk3FlagOfAJob) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> job;
        u8 flag;
    };
    // The value alone does not decide: -1003 on a kind 11 record and 1 on a kind 12 record leave
    // the flag at 0, while 0.5 on a kind 12 record raises it.
    const std::vector<Case> cases = {
        {"plain contours with links", {BaRec(11, 0, 0, -1003), BaRec(10, 1, 0, 0), BaRec(12, 1, 1, 1)}, 0},
        {"a path header", {BaRec(156, 1, 1, 0), BaRec(11, 0, 0)}, 1},
        {"a line with a depth", {BaRec(11, 0, 0), BaRec(10, 1, 0, 2)}, 1},
        {"a 3D point with a height", {BaRec(11, 0, 0), BaRec(12, 1, 0, 0.5f)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Tk3FormatFlag(c.job), c.flag);
    }
}

// A job with tools, links and points: the bytes as the independent reader
// lists them, then the import gives the moves, lines and points back, with
// the tool records (feed 10, speed 0) on the layer of the depth record.
TEST_F(BaublysFormatTest, Tk3OutAndBackIn) {
    // The second 157 record repeats station 2 and must not give a second tool record. Kind 27 has
    // no place in the export: it is neither written nor counted as skipped, and its 9, 9, 9 must
    // not widen the extent, whose upper corner stays 5, 6, 0.75.
    const std::vector<TVectorRecord> job = {
        BaRec(150, 10, 0.2f, 30), BaRec(156, 1000, 1.5f, 0.5f), BaRec(157, 20000, 0, 2), BaRec(157, 20000, 0, 2),
        BaRec(11, 1, 2, -1003),   BaRec(10, 5, 2, 0),           BaRec(12, 5, 6, 0.75f),  BaRec(11, -3, 4, 0),
        BaRec(10, -3, -1, 0),     BaRec(27, 9, 9, 9)};
    PutJob(job);
    // Starting from -1 shows that the 0 expected below was set by the writer.
    i32 skipped = -1;
    ASSERT_TRUE(WriteTk3File("VekAR1.TMP", "JOB.TK3", skipped));
    EXPECT_EQ(skipped, 0);
    // The first column is the TK3 kind: 11 and 10 change places, 12 becomes 20, and 150, 156 and
    // 157 become 5, 3 and 4. Kinds 1 and 2 hold the smallest and largest x, y and value, so the
    // link value -1003 counts towards the lower corner.
    EXPECT_EQ(test::BaublysOracle("tk3", RunPath("JOB.TK3")),
              "0 1 0 0\n1 -3 -1 -1003\n2 5 6 0.75\n5 0.2 30 0\n3 1.5 0.5 0\n4 2 0 0\n10 1 2 -1003\n11 5 2 0\n"
              "20 5 6 0.75\n10 -3 4 0\n11 -3 -1 0\n");

    LayerCount = 0;
    TBaublysReadReport report;
    ASSERT_TRUE(LoadTk3File("JOB.TK3", LayerTmpName(0), report));
    EXPECT_EQ(report.skipped, 0);
    EXPECT_EQ(report.trailingBytes, 0);
    const std::vector<TVectorRecord> back = LayerRecords(0);
    // Not everything survives the trip. The x fields 10, 1000 and 20000 of the tool records come
    // back as 0, 10 and 0, and the link value -1003 of the first move comes back as 0.
    const std::vector<TVectorRecord> want = {BaRec(150, 0, 0.2f, 30), BaRec(156, 10, 1.5f, 0.5f),
                                             BaRec(157, 0, 0, 2),     BaRec(11, 1, 2, 0),
                                             BaRec(10, 5, 2, 0),      BaRec(12, 5, 6, 0.75f),
                                             BaRec(11, -3, 4, 0),     BaRec(10, -3, -1, 0)};
    EXPECT_EQ(test::SorRecordBytes(back), test::SorRecordBytes(want));
}

// Three depth records with LayerCount 1 go to layers 0, 1 and 0; the points
// follow their layer.
TEST_F(BaublysFormatTest, Tk3DepthRecordsCountThroughTheLayers) {
    const std::vector<TVectorRecord> tk3 = {BaRec(0, 1, 0, 0), BaRec(3, 1, 0, 0), BaRec(10, 0, 0, 0),
                                            BaRec(3, 2, 0, 0), BaRec(10, 1, 1, 0), BaRec(3, 3, 0, 0),
                                            BaRec(10, 2, 2, 0)};
    // TK3 records share the 13-byte layout of the job records, so the same helper can build the
    // file.
    WriteAll(RunPath("L.TK3"), test::SorRecordBytes(tk3));
    LayerCount = 1;
    TBaublysReadReport report;
    ASSERT_TRUE(LoadTk3File("L.TK3", LayerTmpName(0), report));
    const std::vector<TVectorRecord> l0 = LayerRecords(0), l1 = LayerRecords(1);
    // A kind 3 record becomes a 156 record with x fixed at 10 and its own x moved to y, so (3, 1,
    // 0, 0) gives (156, 10, 1, 0). The flag record leaves nothing in the layer.
    EXPECT_EQ(test::SorRecordBytes(l0), test::SorRecordBytes({BaRec(156, 10, 1, 0), BaRec(11, 0, 0),
                                                              BaRec(156, 10, 3, 0), BaRec(11, 2, 2)}));
    EXPECT_EQ(test::SorRecordBytes(l1), test::SorRecordBytes({BaRec(156, 10, 2, 0), BaRec(11, 1, 1)}));
}

// Damaged TK3 files: unknown kinds and numbers that are no coordinates are
// left out and counted, a part record at the end is named.
TEST_F(BaublysFormatTest, Tk3BadRecordsCounted) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // Four records must fail, each for its own reason: x is no number, the value is infinite, kind
    // 99 is unknown, and 2e6 lies beyond the coordinate limit. The first and last are good and
    // must survive with their kinds swapped.
    std::string bytes = test::SorRecordBytes({BaRec(10, 1, 1), BaRec(11, nan, 0), BaRec(20, 1, 1, inf),
                                              BaRec(99, 1, 1), BaRec(11, 2e6f, 0), BaRec(11, 2, 2)});
    // A kind byte and two more bytes are too few for a 13-byte record. None of them is zero, so
    // appending them as a C string keeps all three.
    bytes += "\x0B\x01\x02";
    std::vector<TVectorRecord> out;
    TBaublysReadReport report;
    Tk3BytesToRecords(bytes, 0, out, report);
    EXPECT_EQ(report.skipped, 4);
    EXPECT_EQ(report.trailingBytes, 3);
    EXPECT_EQ(test::SorRecordBytes(out), test::SorRecordBytes({BaRec(11, 1, 1), BaRec(10, 2, 2)}));
    // The import names both counts after it.
    WriteAll(RunPath("BAD.TK3"), bytes);
    LayerCount = 0;
    test::BoxRecorder boxes;
    ASSERT_TRUE(LoadTk3File("BAD.TK3", "Layer0.TMP", report));
    // Both counts share one box, and the load still returns true because the good records were
    // taken.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgBaublysSkipped, -39) + " 4"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgBaublysTrailing, -39) + " 3"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(test::SorRecordBytes(LayerRecords(0)), test::SorRecordBytes({BaRec(11, 1, 1), BaRec(10, 2, 2)}));
}

TEST_F(BaublysFormatTest, Tk3OneToolRecordPerStationAndTheExtent) {
    std::vector<TVectorRecord> out;
    i32 skipped = 0;
    // Stations are told apart by the value field alone: the first two records differ in x but both
    // name station 4, so stations 4, 4, 5 give two kind 4 records. With a single point both extent
    // corners are equal.
    BuildTk3Records({BaRec(157, 1, 0, 4), BaRec(157, 2, 0, 4), BaRec(157, 1, 0, 5), BaRec(11, 1, 2, -1003)}, out,
                    skipped);
    EXPECT_EQ(test::SorRecordBytes(out),
              test::SorRecordBytes({BaRec(0, 1, 0, 0), BaRec(1, 1, 2, -1003), BaRec(2, 1, 2, -1003),
                                    BaRec(4, 4, 0, 0), BaRec(4, 5, 0, 0), BaRec(10, 1, 2, -1003)}));
    // No point at all: the extent stays 0.
    BuildTk3Records({BaRec(150, 1, 1, 1)}, out, skipped);
    // The same vector is passed again, and reading the extent at positions 1 and 2 relies on the
    // builder replacing the old contents, not appending to them.
    EXPECT_EQ(test::SorRecordBytes({out[1], out[2]}), test::SorRecordBytes({BaRec(1, 0, 0, 0), BaRec(2, 0, 0, 0)}));
}

TEST_F(BaublysFormatTest, DigBytesOfTheEdgeCases) {
    // Coordinates are written in whole hundredths, so 1.25 becomes 125 and -4.004 becomes -400.
    // 3.0005 gives 300 like the point before it, and the repeated point is dropped without being
    // counted. The 156 record leaves no trace either.
    PutJob({BaRec(11, 1.25f, 2), BaRec(10, 3, 2), BaRec(10, 3.0005f, 2), BaRec(156, 1, 1, 1),
            BaRec(12, -4.004f, 1e5f, 3)});
    i32 skipped = -1;
    test::BoxRecorder boxes;
    ASSERT_TRUE(WriteDigFile("VekAR1.TMP", "JOB.DIG", skipped));
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(test::BaublysOracle("dig", RunPath("JOB.DIG")),
              "G 125 200 1\nG 300 200 0\nG -400 10000000 0\n#\n");
    // The 3D point's height is lost: said once.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgDigHeightsLost, -39)), std::string::npos);
}

// Out and back within 0.01 mm; points beyond the format's range are left out.
TEST_F(BaublysFormatTest, DigOutAndBackIn) {
    std::vector<TVectorRecord> job;
    for (int k = 0; k < 400; ++k) {
        const f32 a = f32(k) * 0.1f;
        // Neighbouring points lie millimetres apart, so none fall on the same hundredth and get
        // dropped; the count of 400 below depends on that.
        job.push_back(BaRec(k % 40 == 0 ? 11 : 10, 123.456f * std::cos(a), -77.7f * std::sin(a) + f32(k) * 0.013f));
    }
    job.push_back(BaRec(10, std::numeric_limits<f32>::quiet_NaN(), 0));
    // 3e7 would be 3000000000 hundredths, more than a signed 32-bit number holds.
    job.push_back(BaRec(10, 3e7f, 0));
    PutJob(job);
    i32 skipped = 0;
    ASSERT_TRUE(WriteDigFile("VekAR1.TMP", "R.DIG", skipped));
    EXPECT_EQ(skipped, 2);
    LayerCount = 0;
    TBaublysReadReport report;
    ASSERT_TRUE(LoadDigFile("R.DIG", LayerTmpName(0), report));
    const std::vector<TVectorRecord> back = LayerRecords(0);
    ASSERT_EQ(back.size(), 400u);
    for (std::size_t k = 0; k < back.size(); ++k) {
        EXPECT_EQ(back[k].kind, job[k].kind) << k;
        EXPECT_LE(std::fabs(back[k].x - job[k].x), 0.01f) << k;
        EXPECT_LE(std::fabs(back[k].y - job[k].y), 0.01f) << k;
        EXPECT_EQ(f32(back[k].value), 0.0f);
    }
}

TEST_F(BaublysFormatTest, DigDamagedFilesReadToTheLastWholeRecord) {
    // A DIG record takes 30 bytes: a letter, x and y as 32-bit hundredths at offsets 1 and 5, and
    // the move mark in the last byte. The lower-case letter and the mark 7 test that the reader
    // accepts more than the writer's own G and 1.
    std::string rec(30, '\0');
    rec[0] = 'g';
    const i32 x = 150, y = -250, far = 2000000000;
    std::memcpy(rec.data() + 1, &x, 4);
    std::memcpy(rec.data() + 5, &y, 4);
    rec[29] = 7;
    std::string bad = rec;
    std::memcpy(bad.data() + 1, &far, 4);
    std::string other(30, 'Z');
    // Of these 107 bytes only the first record is taken. The Z record is passed over uncounted,
    // the far one (20000000 mm) counts as skipped, and the last 17 bytes are the trailing part.
    const std::string bytes = rec + other + bad + rec.substr(0, 17);
    std::vector<TVectorRecord> out;
    TBaublysReadReport report;
    DigBytesToRecords(bytes, out, report);
    EXPECT_EQ(test::SorRecordBytes(out), test::SorRecordBytes({BaRec(11, 1.5f, -2.5f)}));
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.trailingBytes, 17);
}

// Too little free space: message 59 and no file, for both binary formats.
TEST_F(BaublysFormatTest, TooLittleDiskSpace) {
    PutJob({BaRec(11, 0, 0), BaRec(10, 1, 0), BaRec(10, 1, 1)});
    // One byte short of three 30-byte DIG records; the TK3 pass lowers it to 38, one short of
    // three 13-byte records. The setting outlives the test body, and the fixture's TearDown resets
    // it.
    faults::SetFakeDiskFree(30 * 3 - 1);
    for (const char* name : {"F.DIG", "F.TK3"}) {
        SCOPED_TRACE(name);
        test::BoxRecorder boxes;
        i32 skipped = 0;
        const bool dig = std::string(name) == "F.DIG";
        if (dig) {
            EXPECT_FALSE(WriteDigFile("VekAR1.TMP", name, skipped));
        } else {
            faults::SetFakeDiskFree(13 * 3 - 1);
            EXPECT_FALSE(WriteTk3File("VekAR1.TMP", name, skipped));
        }
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgBaublysDiskFull, -39)), std::string::npos);
        EXPECT_FALSE(Exists(RunPath(name)));
    }
    // Exactly 39 bytes, 13 for each job record, must be enough, which pins the limit from the
    // other side.
    faults::SetFakeDiskFree(13 * 3);
    i32 skipped = 0;
    EXPECT_TRUE(WriteTk3File("VekAR1.TMP", "F.TK3", skipped));
}

TEST_F(BaublysFormatTest, Dot3CommandsOfBothSets) {
    struct Case {
        const char* what;
        TBaublys3Set set;
        std::vector<TVectorRecord> job;
        const char* listing;
    };
    // The Dc set repeats the start point as a DA command and adds a third number, 0 for a line and
    // -1 for the 3D point, whose height 5 is not written. The Smat set writes plain EA commands.
    // Of several moves in a row only the last before a line appears, and a move at the end is
    // dropped. As an f32, -123456.789 is really -123456.7890625, so the listing also checks the
    // rounding.
    const std::vector<Case> cases = {
        {"DC contour", TBaublys3Set::Dc, {BaRec(11, 0, 0), BaRec(10, 10, 0)},
         "name JOB\nEAO 0 0\nDA 0 0 0\nDA 10 0 0\nend\n"},
        {"SMAT contour", TBaublys3Set::Smat, {BaRec(11, 0, 0), BaRec(10, 10, 0)}, "name JOB\nEAO 0 0\nEA 10 0\nend\n"},
        {"DC 3D point", TBaublys3Set::Dc, {BaRec(11, 1, 2), BaRec(12, 1, 2, 5)},
         "name JOB\nEAO 1 2\nDA 1 2 0\nDA 1 2 -1\nend\n"},
        {"two moves, then a line; a move at the end", TBaublys3Set::Smat,
         {BaRec(11, 5, 5), BaRec(11, 1.25f, -0.5f), BaRec(10, 100000, -123456.789f), BaRec(11, 7, 7)},
         "name JOB\nEAO 1.25 -0.5\nEA 100000 -123456.789\nend\n"},
        {"no numbers for a point that is none", TBaublys3Set::Smat,
         {BaRec(11, 0, 0), BaRec(10, std::numeric_limits<f32>::infinity(), 0), BaRec(10, 1, 0)},
         "name JOB\nEAO 0 0\nEA 1 0\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutJob(c.job);
        i32 skipped = 0;
        ASSERT_TRUE(Write3File("VekAR1.TMP", "JOB.3", c.set, skipped));
        EXPECT_EQ(test::BaublysOracle("3", RunPath("JOB.3")), c.listing);
    }
    // The bytes themselves for the first case.
    PutJob(cases[0].job);
    i32 skipped = 0;
    ASSERT_TRUE(Write3File("VekAR1.TMP", "JOB.3", TBaublys3Set::Dc, skipped));
    // The literals are split because a hex escape takes in every hex digit that follows: joined
    // up, C2 would swallow the 3, and C7 the E and A of EAO.
    EXPECT_EQ(ReadAll(RunPath("JOB.3")), std::string("\xC2" "3 JOB\x1C\xC7" "EAO 0 0\x1C\xC7" "DA 0 0 0\x1C\xC7"
                                                     "DA 10 0 0\x1C\xA3" "0\x1C\xFF\x1A\r\n"));
}

}  // namespace
}  // namespace quor
