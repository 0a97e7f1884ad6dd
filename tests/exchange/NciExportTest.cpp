// The NCI writer: number texts, the file layout of the edge cases (written
// out by hand from the format), the file in place only after a whole walk.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NciSupport.h"

namespace quor {
namespace {

using test::NciBlock;
using test::NciLines;
using test::SorRec;

// Opens the expected text of the tests below, which compare whole outputs, so a changed byte in
// the head fails nearly all of them at once.
const std::string kNciHead = NciLines({"1011", "0. 0. 0. 0. 0. 0. 0. 0. 0. 0.", "1012", "0 0 1 0 0 0 0 0 0 0", "1013",
                                       "0 10. 0. 1 0 0 0 0 2 C:\\"});

// Writes the job to a string without touching the disk. The end point comes out as the last line:
// {7, 8, 9} gives "7. 8. 9." after "1003".
std::string NciOf(const std::vector<TVectorRecord>& job, std::array<f32, 3> end = {0, 0, 0}) {
    return NciTextOf(job.data(), i32(job.size()), end);
}

TEST(NciNumbers, RealsCarryAPointAndIntegersRound) {
    // At most three decimals with trailing zeros dropped, but the point stays: 3.14159 gives
    // "3.142", and 0.0004 rounds away to "0.", not "0".
    const std::vector<std::pair<f64, const char*>> reals = {
        {0, "0."}, {-2, "-2."}, {12.5, "12.5"}, {1000, "1000."}, {0.0004, "0."}, {-0.25, "-0.25"}, {3.14159, "3.142"}};
    for (const auto& [v, want] : reals) EXPECT_EQ(FormatNciReal(v), want) << v;
    // A half goes away from zero here; rounding to even would give "2".
    EXPECT_EQ(FormatNciInt(2.5), "3");
    EXPECT_EQ(FormatNciInt(-7.4), "-7");
    EXPECT_EQ(FormatNciInt(12000), "12000");
}

TEST(NciWriter, OneContourWithoutHeaders) {
    // Kind 11 opens a contour and becomes a rapid with feed -2. The first line-to carries the feed
    // 1000., and the second, at the same feed, gets -1. instead of repeating it.
    const std::string got = NciOf({SorRec(11, 0, 0), SorRec(10, 10, 0), SorRec(10, 10, 5)});
    EXPECT_EQ(got, kNciHead + NciLines({"0", "0 0. 0. 0. -2.", "1", "0 10. 0. 0. 1000.", "1", "0 10. 5. 0. -1.",
                                        "1003", "0. 0. 0."}));
}

TEST(NciWriter, StationsDepthClearanceAndPlungeFeed) {
    // The block values are station, feed, plunge feed, depth, clearance and speed. Feeds are
    // written times 1000 (0.5 gives 500., 0.2 gives 200.), and depth 2 becomes z -2.
    std::vector<TVectorRecord> job = NciBlock({1, 0.5f, 0.2f, 2, 5, 12000}, {{0, 0}, {10, 0}});
    const auto b2 = NciBlock({2, 0.5f, -1.0f, 2, 5, 12000}, {{20, 0}, {30, 0}});
    const auto b3 = NciBlock({2, 0.5f, 0.2f, 2, 5, 12000}, {{40, 0}, {50, 0}});
    job.insert(job.end(), b2.begin(), b2.end());
    job.insert(job.end(), b3.begin(), b3.end());
    // The station stands three times in the tool line, followed by speed and feed. The end point
    // given to the writer is repeated here as 7. 8. 9.
    const std::string tool1 = "0 1 1 1 1 1 0 12000 0.5 0 0. 0. 0. 7. 8. 9. 0 1.";
    const std::string tool2 = "0 1 1 2 2 2 0 12000 0.5 0 0. 0. 0. 7. 8. 9. 0 1.";
    const std::string want =
        kNciHead + NciLines({// the first tool in place of the retract, the rapid at the clearance, the plunge
                             "1001", tool1.c_str(), "0", "0 0. 0. 5. -2.", "1", "0 0. 0. -2. 200.", "1",
                             "0 10. 0. -2. 500.",
                             // a new station: the retract as a rapid, then "1002"; the negative plunge feed
                             // of the second tool keeps the 0.2 before it
                             "0", "0 10. 0. 5. -2.", "1002", tool2.c_str(), "0", "0 20. 0. 5. -2.", "1",
                             "0 20. 0. -2. 200.", "1", "0 30. 0. -2. 500.",
                             // the same station again: no tool change
                             "0", "0 30. 0. 5. -2.", "0", "0 40. 0. 5. -2.", "1", "0 40. 0. -2. 200.", "1",
                             "0 50. 0. -2. 500.", "1003", "7. 8. 9."});
    EXPECT_EQ(NciOf(job, {7, 8, 9}), want);
}

TEST(NciWriter, FittedArcsTakeTheirCentreAndTheHeightOfTheLastPosition) {
    // Counter-clockwise (turning sense 1) then clockwise (0).
    const std::string got = NciOf({SorRec(11, 10, 0), SorRec(19, 0, 0, 1), SorRec(10, 0, 10), SorRec(19, 0, 0, 0),
                                   SorRec(10, 10, 0)});
    EXPECT_EQ(got, kNciHead + NciLines({"0", "0 10. 0. 0. -2.", "3", "0 0 0. 10. 0. 0. 0. 1000.", "2",
                                        "0 0 10. 0. 0. 0. 0. -1.", "1003", "0. 0. 0."}));
}

TEST(NciWriter, PointsWithDepthPlungeAtThePlungeFeed) {
    // 3D contour: a move, its point at depth 3 (only z changes: plunge feed), then along.
    std::vector<TVectorRecord> job = NciBlock({0, 0.6f, 0.1f, 0, 0, 1000}, {});
    // The empty block's last record comes off so that the points added by hand follow its header
    // directly.
    job.pop_back();
    job.push_back(SorRec(11, 5, 5));
    job.push_back(SorRec(12, 5, 5, 3));
    job.push_back(SorRec(12, 15, 5, 3));
    const std::string got = NciOf(job);
    EXPECT_EQ(got, kNciHead + NciLines({"0", "0 5. 5. 0. -2.", "1", "0 5. 5. -3. 100.", "1", "0 15. 5. -3. 600.",
                                        "1003", "0. 0. 0."}));
}

TEST(NciWriter, DamagedValuesAreLeftOut) {
    const f32 inf = std::numeric_limits<f32>::infinity();
    const std::string got =
        NciOf({SorRec(11, 0, 0), SorRec(10, inf, 0), SorRec(10, std::nanf(""), 1), SorRec(10, 2e7f, 0),
               SorRec(10, 1, 0)});
    EXPECT_EQ(got.find("inf"), std::string::npos);
    EXPECT_EQ(got.find("nan"), std::string::npos);
    // The feed 1000. shows that all three damaged points were dropped, 2e7 included: had one been
    // written, it would have taken the feed and this line would end in -1.
    EXPECT_NE(got.find("0 1. 0. 0. 1000."), std::string::npos) << got;
}

class NciFileTest : public test::NciTest {};

TEST_F(NciFileTest, EscKeepsTheOldFileAndAWholeWalkReplacesIt) {
    PutJob(test::NciThreeToolJob());
    const std::string out = RunPath("OUT.NCI");
    WriteAll(out, "old");
    // The lambda captures nothing, so the counter has to be static; it is set back to 0 because a
    // static keeps its value when the test is repeated in one process.
    static int calls;
    calls = 0;
    // Answers yes exactly once, at the 20th poll, so the writer must stop on that single answer,
    // in the middle of the job.
    NciEscPressed = [] { return ++calls == 20; };
    EXPECT_FALSE(WriteNciJob(RunPath("VekAR1.TMP"), out, {0, 0, 0}));
    EXPECT_EQ(ReadAll(out), "old");
    EXPECT_FALSE(Exists(out + ".part"));
    NciEscPressed = [] { return false; };
    EXPECT_TRUE(WriteNciJob(RunPath("VekAR1.TMP"), out, {0, 0, 0}));
    const std::string text = ReadAll(out);
    EXPECT_EQ(text.rfind(kNciHead, 0), 0u);
    const std::string tail = NciLines({"1003", "0. 0. 0."});
    // The sizes are unsigned: a text shorter than the tail would wrap the subtraction below.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(NciFileTest, BuffersLargerThanOneWriteComeOutWhole) {
    std::vector<std::pair<f32, f32>> pts;
    // Each x is 0.5 further on, so no two points coincide and each has to show up in the file.
    for (int k = 0; k < 3000; ++k) pts.push_back({f32(k) * 0.5f, f32(k % 7)});
    const auto job = NciBlock({1, 0.5f, 0.2f, 1, 2, 1000}, pts);
    PutJob(job);
    ASSERT_TRUE(WriteNciJob(RunPath("VekAR1.TMP"), RunPath("BIG.NCI"), {0, 0, 0}));
    // The text built in memory from the same job is the reference, so a lost or doubled piece at a
    // buffer boundary shows.
    EXPECT_EQ(ReadAll(RunPath("BIG.NCI")), NciOf(job));
}

}  // namespace
}  // namespace quor
