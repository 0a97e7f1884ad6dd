// The SOR writer: number texts, the programs written for the edge cases of
// both modes as bytes, the old program kept when a run does not complete,
// the depth test that picks the mode, and full circles out of fitted arcs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "SorSupport.h"
#include "exchange/CircleContours.h"
#include "exchange/SorExport.h"
#include "exchange/SorFormat.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::SorLines;
using test::SorRec;

constexpr f32 kSorTestPi = 3.14159265f;

TEST(SorFormat, NumberTexts) {
    struct Case {
        f64 value;
        const char* number;
        const char* angle;
    };
    const std::vector<Case> cases = {
        {0, "0", "0"},           {100, "100", "100"},          {12.34, "12.34", "12.34"},
        {-0.5, "-0.5", "-0.5"},  {1234.5, "1234.5", "1234.5"}, {360, "360", "0"},
        {359.9999, "360", "0"},  {0.0004, "0", "0"},           {-12.345, "-12.345", "-12.345"},
        {9999.999, "9999.999", "9999.999"},
        // Six digits before the point: the cut at the fixed places leaves no bare point.
        {100000, "100000", "100000"},
        {-10000, "-10000", "-10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatSorNumber(c.value), c.number);
        EXPECT_EQ(FormatSorAngle(c.value), c.angle);
    }
    ASSERT_NE(FindSorKeyword("OBM"), nullptr);
    EXPECT_FALSE(FindSorKeyword("OBM")->written);
    EXPECT_TRUE(FindSorKeyword("D3A")->written);
    EXPECT_EQ(FindSorKeyword("XYZ"), nullptr);
}

class SorExportTest : public test::SorTest {};

// The programs of the edge cases, byte for byte.
TEST_F(SorExportTest, ProgramsAsWritten) {
    struct Case {
        const char* what;
        bool threeD, reRa;
        i16 zFactor;
        std::vector<TVectorRecord> job;
        std::string program;
    };
    const std::vector<Case> cases = {
        {"two contours in 2D with RE/RA", false, true, 1,
         {SorRec(11, 0, 0), SorRec(10, 10, 0), SorRec(10, 10, 10), SorRec(11, 20, 0), SorRec(10, 30, 0.25f)},
         SorLines({"PR MAIN", "RE", "M 0 0", "D 10 0", "D 10 10", "M 20 0", "D 30 0.25", "RA", "END"})},
        {"a single point", false, false, 1, {SorRec(11, 5, 5), SorRec(10, 5, 5)},
         SorLines({"PR MAIN", "PIK 5 5", "END"})},
        {"a point before the next move", false, false, 1,
         {SorRec(11, 5, 5), SorRec(12, 5.0004f, 5, 2), SorRec(11, 1, 1), SorRec(10, 2, 1)},
         SorLines({"PR MAIN", "PIK 5 5", "M 1 1", "D 2 1", "END"})},
        {"a first line-to on the move point that goes on", false, false, 1,
         {SorRec(11, 1, 1), SorRec(10, 1, 1), SorRec(10, 4, 1)}, SorLines({"PR MAIN", "M 1 1", "D 4 1", "END"})},
        {"a line-to nearer than 0.002 is left out", false, false, 1,
         {SorRec(11, 0, 0), SorRec(10, 4, 0), SorRec(10, 4.0015f, 0), SorRec(10, 8, 0)},
         SorLines({"PR MAIN", "M 0 0", "D 4 0", "D 8 0", "END"})},
        {"an arc whose sweep rounds to 0 writes nothing, not even its move", false, false, 1,
         {SorRec(11, 0, 0), SorRec(13, 5, 0, 0.0004f), SorRec(11, 3, 0), SorRec(10, 4, 0)},
         SorLines({"PR MAIN", "M 3 0", "D 4 0", "END"})},
        {"start angle 360 and radius 12000", false, false, 1,
         {SorRec(11, 0, 0), SorRec(13, 12000, 2 * kSorTestPi, kSorTestPi / 2)},
         SorLines({"PR MAIN", "M 0 0", "OB 0 90 9999.999", "END"})},
        {"a line after an arc starts at its end", false, false, 1,
         {SorRec(11, 10, 0), SorRec(13, 10, 0, kSorTestPi / 2), SorRec(10, 0.001f, 10), SorRec(10, -5, 10)},
         SorLines({"PR MAIN", "M 10 0", "OB 0 90 10", "D -5 10", "END"})},
        {"3D: retracts between moves, plunges before cuts", true, false, 1,
         {SorRec(156, 0, 2, 0.5f), SorRec(157, 0, 0, 3), SorRec(11, 0, 0), SorRec(10, 10, 0), SorRec(11, 20, 0),
          SorRec(11, 30, 0), SorRec(10, 40, 0)},
         SorLines({"PR MAIN", "WZ 3", "M 0 0", "D3A 0 0 2.5", "D 10 0", "D3A 10 0 0", "M 20 0", "D3A 20 0 0",
                   "M 30 0", "D3A 30 0 2.5", "D 40 0", "D3A 40 0 0", "END"})},
        {"3D: a tool change after a cut retracts first, none at the end", true, false, 1,
         {SorRec(11, 0, 0), SorRec(10, 1, 0), SorRec(157, 0, 0, 5)},
         SorLines({"PR MAIN", "M 0 0", "D3A 0 0 0", "D 1 0", "D3A 1 0 0", "WZ 5", "END"})},
        {"3D: a job that ends with an arc has no closing retract", true, false, 1,
         {SorRec(11, 0, 0), SorRec(13, 5, kSorTestPi, kSorTestPi / 2)},
         SorLines({"PR MAIN", "M 0 0", "D3A 0 0 0", "OB 180 90 5", "END"})},
        {"3D: points with depth, times the Z factor", true, false, -1,
         {SorRec(156, 0, 1, 0.25f), SorRec(11, 0, 0), SorRec(12, 1, 1, 0.5f), SorRec(12, 2, 2, 0.5f),
          SorRec(12, 3, 3, 1.5f)},
         SorLines({"PR MAIN", "M 0 0", "D3A 1 1 -0.75", "D 2 2", "D3A 3 3 -1.75", "D3A 3 3 0", "END"})},
        {"3D: tool 0 is tool 1", true, false, 1, {SorRec(157, 0, 0, 0), SorRec(11, 0, 0)},
         SorLines({"PR MAIN", "WZ 1", "M 0 0", "END"})},
        {"Z factor 0 with path headers: 2D, no WZ", true, false, 0,
         {SorRec(156, 0, 2, 0), SorRec(157, 0, 0, 3), SorRec(128, 4, 0), SorRec(11, 0, 0), SorRec(10, 5, 0)},
         SorLines({"PR MAIN", "M 0 0", "D 5 0", "END"})},
        {"2D: WZ on a change of layer only, layer + 1, below 1 is 1", false, false, 1,
         {SorRec(128, -1, 0), SorRec(11, 0, 0), SorRec(10, 1, 0), SorRec(128, 0, 0), SorRec(11, 2, 0),
          SorRec(10, 3, 0), SorRec(128, 3, 0), SorRec(11, 4, 0), SorRec(10, 5, 0)},
         SorLines({"PR MAIN", "WZ 1", "M 0 0", "D 1 0", "M 2 0", "D 3 0", "WZ 4", "M 4 0", "D 5 0", "END"})},
        {"values that are no numbers or too large are skipped", false, false, 1,
         {SorRec(11, 0, 0), SorRec(10, NAN, 0), SorRec(10, 2e7f, 0), SorRec(13, -1, 0, 1), SorRec(10, 1, 0)},
         SorLines({"PR MAIN", "M 0 0", "D 1 0", "END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutJob(c.job);
        bool mode = c.threeD;
        ASSERT_TRUE(WriteSorProgram("VekAR1.TMP", "OUT.SOR", c.reRa, c.zFactor, mode));
        EXPECT_FALSE(mode);
        EXPECT_EQ(ReadAll(RunPath("OUT.SOR")), c.program);
    }
}

// More than one buffer of text: every line arrives, in order.
TEST_F(SorExportTest, LongJobsGoThroughWhole) {
    std::vector<TVectorRecord> job = {SorRec(11, 0, 0)};
    std::string want = "PR MAIN\r\nM 0 0\r\n";
    for (int k = 1; k <= 3000; ++k) {
        job.push_back(SorRec(10, f32(k), f32(k % 7)));
        want += "D " + std::to_string(k) + " " + std::to_string(k % 7) + "\r\n";
    }
    PutJob(job);
    bool mode = false;
    ASSERT_TRUE(WriteSorProgram("VekAR1.TMP", "LONG.SOR", false, 1, mode));
    EXPECT_EQ(ReadAll(RunPath("LONG.SOR")), want + "END\r\n");
}

// Esc and a failed write leave the user's old program, never a cut-off one
// without END; the failure says so with message 8, Esc says nothing.
TEST_F(SorExportTest, OldProgramKeptUnlessComplete) {
    struct Case {
        const char* what;
        bool esc, writeFails;
    };
    const std::vector<Case> cases = {{"Esc", true, false}, {"disk full", false, true}};
    std::vector<TVectorRecord> job = {SorRec(11, 0, 0)};
    for (int k = 1; k <= 2000; ++k) job.push_back(SorRec(10, f32(k), 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("USER.SOR"), "OLD PROGRAM");
        PutJob(job);
        SorEscPressed = c.esc ? +[] { return true; } : +[] { return false; };
        if (c.writeFails) faults::FailOperation("USER.SOR.part", 1, ENOSPC, faults::Op::Write, 1000);
        test::BoxRecorder boxes;
        bool mode = false;
        EXPECT_FALSE(WriteSorProgram("VekAR1.TMP", "USER.SOR", false, 1, mode));
        EXPECT_TRUE(mode);
        ASSERT_EQ(boxes.Texts().size(), c.writeFails ? 1u : 0u);
        if (c.writeFails) {
            EXPECT_NE(boxes.Texts()[0].find(MessageText(8, -kMessageTextLength)), std::string::npos);
        }
        EXPECT_EQ(ReadAll(RunPath("USER.SOR")), "OLD PROGRAM");
        EXPECT_FALSE(Exists(RunPath("USER.SOR.part")));
        faults::ClearFaults();
    }
}

TEST_F(SorExportTest, DepthDataPicksThe3DMode) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> job;
        bool depth;
    };
    const std::vector<Case> cases = {
        {"plain contours", {SorRec(11, 0, 0), SorRec(10, 1, 0, 0), SorRec(12, 1, 1, 1.0f)}, false},
        {"a path header", {SorRec(150, 0, 0), SorRec(11, 0, 0)}, true},
        {"a tool header 157", {SorRec(157, 0, 0, 2), SorRec(11, 0, 0)}, true},
        {"a point with depth", {SorRec(11, 0, 0), SorRec(12, 1, 1, 0.5f)}, true},
        {"a line-to with depth", {SorRec(11, 0, 0), SorRec(10, 1, 1, 2)}, true},
        {"a move with depth", {SorRec(11, 0, 0, 2), SorRec(10, 1, 1, -2)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutJob(c.job);
        EXPECT_EQ(JobHasDepthData("VekAR1.TMP"), c.depth);
    }
}

TEST(SorCircles, FittedArcsOfOneCircleBecomeOne) {
    const f32 q = kSorTestPi / 2;
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        bool merged;
    };
    // Arcs start at the current point; (10, 0) about the origin.
    const std::vector<Case> cases = {
        {"four quarters", {SorRec(11, 10, 0), SorRec(13, 10, 0, q), SorRec(13, 10, q, q), SorRec(13, 10, 2 * q, q),
                           SorRec(13, 10, 3 * q, q)}, true},
        {"two halves and the closing line-to", {SorRec(11, 10, 0), SorRec(13, 10, 0, 2 * q),
                                                SorRec(13, 10, 2 * q, 2 * q), SorRec(10, 10, 0)}, true},
        {"a half circle stays open", {SorRec(11, 10, 0), SorRec(13, 10, 0, 2 * q)}, false},
        {"the sense changes", {SorRec(11, 10, 0), SorRec(13, 10, 0, 2 * q), SorRec(13, 10, 2 * q, -2 * q),
                               SorRec(13, 10, 0, 2 * q)}, false},
        {"a line off the circle", {SorRec(11, 10, 0), SorRec(13, 10, 0, 4 * q), SorRec(10, 0, 0), SorRec(10, 10, 0)},
         false},
        {"lines only", {SorRec(11, 0, 0), SorRec(10, 1, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> in = c.in;
        in.push_back(SorRec(128, 2, 0));
        const std::vector<TVectorRecord> out = MergeCircleContourRecords(in, 0.01f);
        if (!c.merged) {
            ASSERT_EQ(out.size(), in.size());
            continue;
        }
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].kind, 11);
        EXPECT_EQ(out[1].kind, 13);
        EXPECT_FLOAT_EQ(out[1].x, 10);
        EXPECT_NEAR(out[1].y, 0, 1e-6);
        EXPECT_FLOAT_EQ(out[1].value, 6.2831855f);
        EXPECT_EQ(out[2].kind, 10);
        EXPECT_FLOAT_EQ(out[2].x, 10);
        EXPECT_EQ(out[3].kind, 128);
    }
}

}  // namespace
}  // namespace quor
