// Generic CADD macro files: the number format, the writer's bytes for a
// contour and layer changes against golden text, export and import giving
// the same contours back, circles (C2) and three-point arcs (A3) including
// far and collinear points, and the quiet end at a missing number.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EpsSupport.h"
#include "exchange/CaddMcr.h"
#include "exchange/CaddMcrCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::EpsRec;

const char* const kMcrOpening = "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n";
const char* const kMcrClosing = "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n";

TEST(CaddMcrFormatTest, Numbers) {
    const std::vector<std::pair<f64, std::string>> cases = {
        {12.5, "12.5"},   {100, "100"},       {-0.25, "-0.25"},          {12.345, "12.345"},
        {0, "0"},         {10, "10"},         {1.05, "1.05"},            {-12345.678, "-12345.678"},
        {123456.705, "123456.705"},           {99999.5, "99999.5"},      {-1234.5, "-1234.5"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(McrNumber(v), text) << v;
}

// The points of an arc's or circle's records: all at radius r about (cx, cy).
void McrExpectOnCircle(const std::vector<TVectorRecord>& recs, double cx, double cy, double r, double tol) {
    for (const TVectorRecord& x : recs) EXPECT_NEAR(std::hypot(x.x - cx, x.y - cy), r, tol) << x.x << "," << x.y;
}

TEST(CaddMcrFormatTest, ReaderCases) {
    const int resolution = 8;
    // The contour of two LI commands: one move and two lines.
    TMcrRead r = ReadMcrText("LI, 0, 0;\r\n    10, 0;\r\nLI, 10, 0;\r\n    10, 5;\r\n", resolution);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].kind, 11);
    EXPECT_EQ(r.records[2].kind, 10);
    EXPECT_FLOAT_EQ(f32(r.records[2].y), 5);
    EXPECT_EQ(r.end, kMcrEnded);
    // A circle by its diameter (0,0)-(10,0): radius 5 about (5,0), from (10,0).
    r = ReadMcrText("c2, 0, 0;\r\n    10, 0;\r\n", resolution);
    ASSERT_GT(r.records.size(), 8u);
    EXPECT_EQ(r.records[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(r.records[0].x), 10);
    EXPECT_NEAR(f32(r.records.back().x), 10, 1e-4);
    McrExpectOnCircle(r.records, 5, 0, 5, 1e-4);
    // A3 (10,0) (0,10) (-10,0): a half circle of radius 10 about the origin,
    // counter-clockwise (through the top).
    r = ReadMcrText("A3, 10, 0;\r\n0, 10;\r\n-10, 0;\r\n", resolution);
    ASSERT_GT(r.records.size(), 3u);
    McrExpectOnCircle(r.records, 0, 0, 10, 1e-4);
    for (const TVectorRecord& x : r.records) EXPECT_GE(f32(x.y), -1e-4f);
    EXPECT_NEAR(f32(r.records.back().x), -10, 1e-4);
    // The same arc 40 m away, where raising a single-precision y by 0.001
    // would not change it: ends, on its circle.
    r = ReadMcrText("A3, 40010, 40000;\r\n40000, 40010;\r\n39990, 40000;\r\n", resolution);
    ASSERT_GT(r.records.size(), 3u);
    McrExpectOnCircle(r.records, 40000, 40000, 10, 0.01);
    // Collinear points write nothing; PO a point; YC and LC have no effect.
    r = ReadMcrText("A3, 0, 0;\r\n5, 5;\r\n10, 10;\r\nPO, 3, 4;\r\nYC,  7;\r\nLC, 15;\r\n", resolution);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(r.records[1].x), 3);
    // A last command without its number ends quietly; one out of range is
    // the number error.
    r = ReadMcrText("LI, 0, 0;\r\n    1, 1;\r\nYC,", resolution);
    EXPECT_EQ(r.end, kMcrMissingNumber);
    EXPECT_EQ(r.records.size(), 2u);
    r = ReadMcrText("LI, 0, 0;\r\n    1, 1;\r\nLI, 1, 1;\r\n    99999999999, 0;\r\nLI, 5, 5;\r\n6, 6;\r\n", resolution);
    EXPECT_EQ(r.end, kMcrNumberError);
    EXPECT_EQ(r.records.size(), 2u);
}

class CaddMcrTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        McrExportAborted = [] { return false; };
        CurrentLayer = 0;
        WriteAll(RunPath("Layer0.TMP"), "");
    }
    void TearDown() override {
        McrExportAborted = saved_;
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    bool (*saved_)() = McrExportAborted;
};

TEST_F(CaddMcrTest, ExportGoldenAndBack) {
    // The contour (0,0) (10,0) (10,5); layer 3 once however many records
    // follow; layer 250 as 199.
    const std::vector<TVectorRecord> job = {
        EpsRec(128, 3, 0),   EpsRec(11, 0, 0),     EpsRec(10, 10, 0),    EpsRec(128, 3, 0),   EpsRec(12, 10, 5),
        EpsRec(128, 250, 0), EpsRec(11, 2.5f, 1),  EpsRec(10, -0.25f, 12.345f), EpsRec(13, 5, 0, 1),
    };
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(job));
    ASSERT_TRUE(WriteCaddMcrFile("OUT.MCR", "VekAR1.TMP"));
    EXPECT_EQ(ReadAll(RunPath("OUT.MCR")),
              std::string(kMcrOpening) + "YC,  3;\r\nLI, 0, 0;\r\n    10, 0;\r\nLI, 10, 0;\r\n    10, 5;\r\n" +
                  "YC,  199;\r\nLI, 2.5, 1;\r\n    -0.25, 12.345;\r\n" + kMcrClosing);

    // Back in: the same contours.
    ASSERT_TRUE(ReadMcrFile("OUT.MCR", LayerTmpName(0)));
    const std::vector<TVectorRecord> back = test::EpsBytesToRecords(ReadAll(RunPath("Layer0.TMP")));
    const std::vector<std::array<f32, 3>> want = {{11, 0, 0}, {10, 10, 0}, {10, 10, 5}, {11, 2.5f, 1}, {10, -0.25f, 12.345f}};
    ASSERT_EQ(back.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(back[k].kind, want[k][0]) << k;
        EXPECT_FLOAT_EQ(f32(back[k].x), want[k][1]) << k;
        EXPECT_FLOAT_EQ(f32(back[k].y), want[k][2]) << k;
    }
}

TEST_F(CaddMcrTest, FailedWriteAndAbort) {
    std::vector<TVectorRecord> job = {EpsRec(11, 0, 0)};
    for (int k = 1; k < 6000; ++k) job.push_back(EpsRec(10, f32(k % 9), f32(k % 4)));
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(job));
    const std::string earlier = std::string(kMcrOpening) + "LI, 0, 0;\r\n    1, 1;\r\n" + kMcrClosing;
    // A failed write (on the first block or a later one), a failed close and
    // Esc after the first block answered yes: the file chosen keeps what it
    // held and nothing is left beside it; a failure shows message 8.
    const struct {
        const char* name;
        faults::Op op;
        int k;  // the operation that fails, 0 none
        bool esc;
    } cases[] = {
        {"first write fails", faults::Op::Write, 1, false},
        {"a later write fails", faults::Op::Write, 3, false},
        {"the close fails", faults::Op::Close, 1, false},
        {"Esc", faults::Op::Any, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("OLD.MCR"), earlier);
        if (c.k > 0) faults::FailOperation("OLD.MCR.part", c.k, c.op == faults::Op::Close ? EIO : ENOSPC, c.op, 1000);
        McrExportAborted = c.esc ? +[] { return true; } : +[] { return false; };
        test::BoxRecorder boxes;
        EXPECT_FALSE(WriteCaddMcrFile("OLD.MCR", "VekAR1.TMP"));
        faults::ClearFaults();
        if (c.esc) {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0].find(MessageText(8, -kMessageTextLength)), std::string::npos);
        }
        EXPECT_EQ(ReadAll(RunPath("OLD.MCR")), earlier);
        EXPECT_FALSE(Exists(RunPath("OLD.MCR.part")));
    }
    // Whole: the earlier file is replaced.
    McrExportAborted = [] { return false; };
    EXPECT_TRUE(WriteCaddMcrFile("OLD.MCR", "VekAR1.TMP"));
    const std::string whole = ReadAll(RunPath("OLD.MCR"));
    EXPECT_EQ(whole.substr(whole.size() - std::string(kMcrClosing).size()), kMcrClosing);
    std::size_t lines = 0;
    for (std::size_t at = whole.find("LI,"); at != std::string::npos; at = whole.find("LI,", at + 1)) ++lines;
    EXPECT_EQ(lines, 5999u);
    EXPECT_FALSE(Exists(RunPath("OLD.MCR.part")));
    // A job of one record writes nothing.
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes({EpsRec(11, 0, 0)}));
    EXPECT_FALSE(ExportCaddMcr("VekAR1.TMP"));
}

TEST_F(CaddMcrTest, NumberErrorKeepsWhatWasRead) {
    WriteAll(RunPath("BAD.MCR"), "LI, 0, 0;\r\n    1, 1;\r\nLI, 1e39, 0;\r\n    2, 2;\r\nLI, 99999999, 0;\r\n 2, 2;\r\n");
    test::BoxRecorder boxes;
    EXPECT_FALSE(ReadMcrFile("BAD.MCR", LayerTmpName(0)));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(58, -kMessageTextLength)), std::string::npos);
    // "1e39" reads as the numbers 1 and 39: that line pair is a line too.
    const std::vector<TVectorRecord> back = test::EpsBytesToRecords(ReadAll(RunPath("Layer0.TMP")));
    EXPECT_EQ(back.size(), 4u);
}

}  // namespace
}  // namespace quor
