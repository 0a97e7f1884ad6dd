// APT cutter-location files: the statements case by case (records, feed,
// speed, texts), the header of a block read back by a Python struct reader,
// and a target left as it was after Esc and after a failed write.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ExchangeArgv.h"
#include "exchange/AptImport.h"
#include "exchange/AptImportCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

struct AptPoint {
    u8 kind;
    f32 x, y, z;
};

struct AptCase {
    const char* what;
    std::string text;
    std::vector<AptPoint> points;
    f32 feed = kAptStartFeed, speed = kAptStartSpeed;
    std::vector<std::string> texts = {};
    int skipped = 0;
};

TEST(AptImport, Statements) {
    const std::vector<AptCase> cases = {
        // The line after FROM is read like every other.
        {"GOTO right after FROM", "FROM/0,0,50\nGOTO/10,10,50\n", {{11, 0, 0, 0}, {11, 10, 10, 0}}},
        {"a statement continued in the next line", "FROM/0,0,50\nGOTO/10,10,$\n   45\n",
         {{11, 0, 0, 0}, {12, 10, 10, -5}}},
        {"moves and points relative to FROM",
         "FROM/0,0,50\nRAPID\nGOTO/10,10,50\nGOTO/10,10,45\nGOTO/20,10,50\nGOTO/30,10,50\n",
         {{11, 0, 0, 0}, {11, 10, 10, 0}, {12, 10, 10, -5}, {12, 20, 10, 0}, {11, 30, 10, 0}}},
        {"the smallest feed", "FEDRAT/1500\nFEDRAT/800\nFEDRAT/900,MMPM\n", {}, 0.8f},
        {"no FEDRAT keeps 10", "GOTO/1,2,0\n", {{11, 1, 2, 0}}},
        {"the largest speed", "SPINDL/12000\nSPINDL/RPM,8000,CLW\n", {}, kAptStartFeed, 12000.0f},
        {"lower case and blank runs", "from/1, 2,   3\n  goto / 1,1,1\n\tgoto/1,   1,   1\n",
         {{11, 1, 2, 0}, {12, 1, 1, -2}}},
        {"tool and comments shown", "CUTTER/6.0, 0.5\n$$ first   comment\n$$ cont $\nPARTNO X\n", {},
         kAptStartFeed, kAptStartSpeed, {"6.0, 0.5", " FIRST COMMENT", " CONT $"}},
        {"numbers that do not read", "GOTO/1,2\nGOTO/1,2,3.4.5\nGOTO/1,2,400000000000000000000000000000000000000000\n"
                                     "FROM/x,y,z\nGOTO/5,6,0\n",
         {{11, 5, 6, 0}}, kAptStartFeed, kAptStartSpeed, {}, 4},
        {"CR and NUL end lines", std::string("GOTO/1,2,0\rGOTO/3,4,0\0GOTO/5,6,0", 32),
         {{11, 1, 2, 0}, {11, 3, 4, 0}, {11, 5, 6, 0}}},
    };
    for (const AptCase& c : cases) {
        TAptRead r;
        ReadAptText(c.text, r);
        ASSERT_EQ(r.records.size(), c.points.size() + 13) << c.what;
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            const TVectorRecord& got = r.records[12 + k];
            EXPECT_EQ(got.kind, c.points[k].kind) << c.what << " point " << k;
            EXPECT_FLOAT_EQ(f32(got.x), c.points[k].x) << c.what << " point " << k;
            EXPECT_FLOAT_EQ(f32(got.y), c.points[k].y) << c.what << " point " << k;
            EXPECT_FLOAT_EQ(f32(got.value), c.points[k].z) << c.what << " point " << k;
        }
        EXPECT_EQ(r.records.back().kind, 9) << c.what;
        EXPECT_FLOAT_EQ(r.feed, c.feed) << c.what;
        EXPECT_FLOAT_EQ(r.speed, c.speed) << c.what;
        EXPECT_FLOAT_EQ(f32(r.records[9].value), c.feed) << c.what;
        EXPECT_FLOAT_EQ(f32(r.records[11].x), c.speed) << c.what;
        EXPECT_EQ(r.texts, c.texts) << c.what;
        EXPECT_EQ(r.skipped, c.skipped) << c.what;
    }
}

TEST(AptImport, TwentyFiveTextLinesShown) {
    std::string text;
    for (int k = 1; k <= 26; ++k) text += "$$ comment " + std::to_string(k) + "\n";
    TAptRead r;
    ReadAptText(text, r);
    ASSERT_EQ(r.texts.size(), 25u);
    EXPECT_EQ(r.texts.back(), " COMMENT 25");
}

class AptFileTest : public test::RunDirTest {};

// The block appended to a layer that already holds a record, read back by a
// Python struct reader: extent, block number, colour, name, feed, speed.
TEST_F(AptFileTest, HeaderReadBackByStruct) {
    WriteAll(RunPath("OLD.TMP"), std::string(13, '\x0b'));
    WriteAll(RunPath("PART.APT"), "PARTNO TEST\r\nFROM/0,0,50\r\nFEDRAT/1500\r\nGOTO/-5,2,50\r\nGOTO/12.5,-3,47.5\r\n"
                                  "SPINDL/12000\r\nFEDRAT/800\r\nGOTO/30,10,50\r\nEND\r\n");
    ASSERT_TRUE(ReadAptFile(RunPath("PART.APT"), RunPath("OLD.TMP")));
    const test::ArgvResult r = test::RunArgv(
        {quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/apt_oracle.py", RunPath("OLD.TMP")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "11 0.0000 0.0000 0.0000\n"
              "1 -5.0000 -3.0000 0.0000\n"
              "5 30.0000 10.0000 1.0000\n"
              "6 1.0000 0.0000 0.0000\n"
              "7 1.0000 0.0000 1\n"
              "150 2.0000 0.0000 0.0000\n"
              "151 0.0000 0.0000 8388608\n"
              "152 '           '\n"
              "153 '       TKS '\n"
              "154 0.0000 0.0000 0.0000\n"
              "155 0.0000 0.0000 0.8000\n"
              "156 0.8000 0.0000 0.0000\n"
              "157 12000.0000 0.0000 1.0000\n"
              "11 0.0000 0.0000 0.0000\n"
              "11 -5.0000 2.0000 0.0000\n"
              "12 12.5000 -3.0000 -2.5000\n"
              "12 30.0000 10.0000 0.0000\n"
              "9 0.0000 0.0000 0.0000\n");
}

// Esc and a failed write leave the target as it was (no open block).
TEST_F(AptFileTest, TargetUnchangedAfterEscAndFailedWrite) {
    const std::string before(26, '\x0b');
    std::string text = "FROM/0,0,10\n";
    for (int k = 0; k < 500; ++k) text += "GOTO/" + std::to_string(k) + ",1,10\n";
    text += "FINI\n";
    WriteAll(RunPath("LONG.APT"), text);
    WriteAll(RunPath("T.TMP"), before);
    KernelSignals.escPressed = [] { return true; };
    EXPECT_FALSE(ReadAptFile(RunPath("LONG.APT"), RunPath("T.TMP")));
    EXPECT_EQ(ReadAll(RunPath("T.TMP")), before);
    KernelSignals.escPressed = [] { return false; };
    faults::FailOperation("T.TMP.part", 1, ENOSPC, faults::Op::Write, 1000);
    EXPECT_FALSE(ReadAptFile(RunPath("LONG.APT"), RunPath("T.TMP")));
    EXPECT_EQ(ReadAll(RunPath("T.TMP")), before);
    faults::ClearFaults();
    ASSERT_TRUE(ReadAptFile(RunPath("LONG.APT"), RunPath("T.TMP")));
    EXPECT_EQ(ReadAll(RunPath("T.TMP")).size(), before.size() + 13 * (12 + 501 + 1));
    // A file that is not there: nothing appended.
    CamError = 0;
    EXPECT_FALSE(ReadAptFile(RunPath("NONE.APT"), RunPath("T.TMP")));
    EXPECT_EQ(CamError, 1003);
}

}  // namespace
}  // namespace quor
