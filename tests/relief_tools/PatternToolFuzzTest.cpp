// The pattern object's reader over damaged MUSTFL lines: missing, extra and
// non-numeric fields, numbers out of range, NaN and infinities. Every read
// gives values a build can use (form 0 or one of the table, distances of
// 0.1 mm or more, factors 1..10, seeds 0..100), and a layout with them
// ends (the sanitizer build watches the conversions).
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "relief_tools/PatternLine.h"
#include "relief_tools/PatternTool.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"

namespace quor {
namespace {

class PatternToolFuzz : public test::HeadlessTest {};

TEST_F(PatternToolFuzz, DamagedLinesReadAsUsableValues) {
    const char* tokens[] = {"0",   "1",    "-1",   "12",  "66",   "67",  "-2",   "10",   "0.05", "101", "7",
                            "nan", "NaN",  "inf",  "-inf", "1e30", "-1e30", "abc", "\"\"", "\"x\"", "3.5", "",
                            "40000", "-40000", "2", "0.1"};
    // A whole line reads as written.
    WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\nMUSTFL 12 5 6 2 1 7 30 1 1 1 \"\" 0.5 1 0 2 3 0\r\n");
    TPatternFillProps whole;
    ReadMUSTFLObject(1, whole);
    EXPECT_EQ(whole.form, 12);
    EXPECT_EQ(whole.spacingX, 5.0f);
    EXPECT_EQ(whole.seed, 7);
    EXPECT_EQ(whole.offsetY, 3.0f);
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0.0f, 0.0f};
    e.max = TQ2RRecord{5, 30.0f, 20.0f};
    for (int k = 0; k < cases; ++k) {
        std::string line = "MUSTFL";
        const int fields = int(rng() % 21);
        for (int f = 0; f < fields; ++f) line += std::string(" ") + tokens[rng() % std::size(tokens)];
        WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\n" + line + "\r\n");
        TPatternFillProps p;
        ReadMUSTFLObject(1, p);
        SCOPED_TRACE(line);
        ASSERT_TRUE(p.form == 0 || p.form == -1 || (p.form >= 1 && p.form <= 66));
        ASSERT_GE(p.spacingX, kPatternMinStep);
        ASSERT_GE(p.spacingY, kPatternMinStep);
        ASSERT_TRUE(p.stepX >= 1 && p.stepX <= 10 && p.stepY >= 1 && p.stepY <= 10);
        ASSERT_TRUE(p.seed >= 0 && p.seed <= 100);
        for (f32 v : {p.rotation, p.scaleX, p.scaleY, p.scaleZ, p.baseHeight, p.offsetX, p.offsetY})
            ASSERT_TRUE(std::isfinite(v));
        std::vector<TVectorRecord> out;
        const f64 turn = f64(p.rotation) * 0.0174533;
        bool ended = true;
        if (p.form >= 9) ended = PatternFormPoints(p, turn, e, out);
        else if (p.form >= 1) ended = PatternLineRecords(p, turn, e, 1.0f, out);
        else if (p.form == -1) ended = PatternFileGridPoints(p, turn, e, out);
        ASSERT_TRUE(ended);
    }
}

// The pattern along a line's reader over damaged MUSTLI lines: every read
// gives a form of the table or 0, a distance of 0.01..1000, modes of their
// lists, scales and factors 0.1..10 and finite numbers, and the placements
// along a fixed contour end with them.
TEST_F(PatternToolFuzz, DamagedLineObjectsReadAsUsableValues) {
    const char* tokens[] = {"0",   "1",   "-1",  "57",   "58",   "-2",   "10",  "0.001", "4",     "3",
                            "nan", "NaN", "inf", "-inf", "1e30", "-1e30", "abc", "\"\"",  "\"x\"", "J",
                            "N",   "",    "2",   "0.1",  "40000", "-40000"};
    const std::vector<TVectorRecord> contour = {MakeRecord(11, 0, 0), MakeRecord(10, 30, 0), MakeRecord(10, 30, 20),
                                                MakeRecord(12, 0, 0)};
    std::mt19937 rng(20261218);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    for (int k = 0; k < cases; ++k) {
        std::string line = "MUSTLI";
        const int fields = int(rng() % 16);
        for (int f = 0; f < fields; ++f) line += std::string(" ") + tokens[rng() % std::size(tokens)];
        WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\n" + line + "\r\n");
        TPatternLineProps p;
        ReadMUSTLIObject(1, p);
        SCOPED_TRACE(line);
        ASSERT_TRUE(p.form == 0 || p.form == -1 || (p.form >= 1 && p.form <= 57));
        ASSERT_TRUE(p.distance >= 0.01f && p.distance <= 1000);
        ASSERT_TRUE(p.stepEqualisation >= 0 && p.stepEqualisation <= 3);
        ASSERT_TRUE(p.sizeMode >= 0 && p.sizeMode <= 2);
        ASSERT_TRUE(p.turn == 'J' || p.turn == 'N');
        for (f32 v : {p.scaleX, p.scaleY, p.scaleZ, p.sizeFactor}) ASSERT_TRUE(v >= 0.1f && v <= 10);
        ASSERT_TRUE(std::isfinite(p.baseHeight));
        std::vector<TLinePlacement> out;
        ASSERT_TRUE(PlacementsAlongContours(contour.data(), i32(contour.size()), p.distance, p.stepEqualisation,
                                            p.sizeMode, p.sizeFactor, out));
        ASSERT_FALSE(out.empty());
    }
}

}  // namespace
}  // namespace quor
