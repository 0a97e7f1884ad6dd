// Ring engraving of distance scales without a window: the table reader on
// good and damaged tables (with a fuzz run), the split of foot-inch labels,
// and the places of the lines on the unrolled ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/Fixture.h"
#include "text/RoundEngraving.h"

namespace quor {
namespace {

// Follows a distance table from text to engraved lines: ParseRoundTable makes rows,
// SplitFeetInches rewrites their labels in place, and RoundEngravingLines lays them out in two
// passes, one for each half of the ring. Each step works on the result of the one before, so the
// order of the calls matters. The heading and the blank line of the sample give no rows, since
// reading starts at the "unendlich" line.
const char kRoundSample[] =
    "Distance table\r\n"
    "\r\n"
    "unendlich\t0\t\t4\t1\r\n"
    "30'\t15,5\t\t4\t0\r\n"
    "3'6\"\t40.25\t\t4\t0\r\n"
    "tick\t50\t\t0\t1\r\n";

TEST(RoundTable, RowsFieldsAndLabels) {
    std::vector<TRoundTableRow> rows = ParseRoundTable(kRoundSample);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label.Str(), "unendlich");
    EXPECT_FLOAT_EQ(rows[1].angle, 15.5f);  // decimal comma
    EXPECT_FLOAT_EQ(rows[2].angle, 40.25f);
    EXPECT_EQ(rows[1].kind, kRoundRowLabelled);
    EXPECT_EQ(rows[3].kind, 0);
    EXPECT_EQ(rows[3].markKind, 1);
    // Up to here the labels are as typed. The split puts the inches into second and leaves a label
    // without a foot mark, such as "tick", alone.
    SplitFeetInches(rows);
    EXPECT_EQ(rows[0].label.Str(), std::string(1, char(kRoundInfinity)));
    EXPECT_EQ(rows[1].label.Str(), "30");  // a single foot mark is dropped
    EXPECT_EQ(rows[1].second.Str(), "");
    EXPECT_EQ(rows[2].label.Str(), "3'");
    EXPECT_EQ(rows[2].second.Str(), "6\"");
    EXPECT_EQ(rows[3].label.Str(), "tick");
}

// Damage costs only what it touches: a label is cut to ten characters, NUL bytes are dropped
// before "unendlich" is looked for, and a number that is unreadable or not finite counts as 0.
// Without an "unendlich" line there are no rows at all.
TEST(RoundTable, DamagedTables) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t rows;
        std::string firstLabel;
        f32 firstAngle;
    };
    std::string many = "unendlich\t0\n";
    // Together with the "unendlich" line this makes 150 rows, of which the reader keeps 101.
    for (int k = 1; k < 150; ++k) many += std::to_string(k) + "\t" + std::to_string(k) + "\t\t4\t0\n";
    const Case cases[] = {
        {"no unendlich line", "1'\t10\t\t4\t0\n2'\t20\t\t4\t0\n", 0, "", 0},
        {"150 rows", many, 101, "unendlich", 0},
        {"seven tabs", "unendlich\t5\t\t4\t1\t\t9\t9\n", 1, "unendlich", 5},
        {"long label", "unendlich and more\t7\n", 1, "unendlich ", 7},
        {"NUL bytes", std::string("unend\0lich\t3\n", 13), 1, "unendlich", 3},
        {"CR only", "head\runendlich\t2\r5'\t4\t\t4\t0\r", 2, "unendlich", 2},
        {"bad numbers", "unendlich\tabc\t\tx\t1e99\n", 1, "unendlich", 0},
        {"non-finite", "unendlich\tnan\n", 1, "unendlich", 0},
    };
    for (const Case& c : cases) {
        const std::vector<TRoundTableRow> rows = ParseRoundTable(c.text);
        ASSERT_EQ(rows.size(), c.rows) << c.what;
        if (rows.empty()) continue;
        EXPECT_EQ(rows[0].label.Str(), c.firstLabel) << c.what;
        EXPECT_FLOAT_EQ(rows[0].angle, c.firstAngle) << c.what;
    }
    // A missing file gives no rows.
    EXPECT_TRUE(ReadRoundTable("/nonexistent/table.TXT").empty());
}

TEST(RoundTable, FuzzedTablesStayWithinTheRow) {
    const char* env = std::getenv("QUOR_FUZZ_ROUNDS");
    const int rounds = env ? std::atoi(env) : 400;
    // The fixed seed gives the same damaged tables on every run, so a failing round can be
    // repeated. The four kinds of damage take turns, 100 rounds each at the default 400.
    std::mt19937 rng(1384);
    const std::string seed = kRoundSample;
    for (int round = 0; round < rounds; ++round) {
        std::string s = seed;
        switch (round % 4) {
        case 0:
            for (int k = 0; k < 4; ++k) s[rng() % s.size()] ^= char(1 << (rng() % 8));
            break;
        case 1: s.resize(rng() % s.size()); break;
        case 2: {
            const std::size_t at = rng() % s.size();
            const std::size_t len = rng() % 40;
            // The literal holds eight characters, the NUL in its middle included, so the remainder
            // by 8 can pick each of them. A length of 0 leaves the table unchanged.
            s.insert(at, std::string(len, "\t\r\n'\"\0,9"[rng() % 8]));
            break;
        }
        default: s.insert(rng() % s.size(), "1e400\tinf\t-nan\t99999999999\t"); break;
        }
        std::vector<TRoundTableRow> rows = ParseRoundTable(s);
        ASSERT_LE(rows.size(), std::size_t(kRoundTableRows));
        SplitFeetInches(rows);
        for (const TRoundTableRow& r : rows) {
            ASSERT_LE(r.label.Length(), 10);
            ASSERT_LE(r.second.Length(), 10);
            ASSERT_TRUE(std::isfinite(r.angle));
        }
    }
}

TEST(RoundEngraving, PlacesOnTheUnrolledRing) {
    // The circumference is 86.8 * pi = 272.69 mm, and 360 / 272.69 = 1.32018; 15 degrees are
    // therefore 11.36 mm on the unrolled ring.
    EXPECT_NEAR(RoundDegreesPerMm(86.8), 1.32018, 1e-5);
    std::vector<TRoundTableRow> rows = ParseRoundTable("unendlich\t0\t\t4\t1\n3'6\"\t15\t\t4\t0\n");
    SplitFeetInches(rows);
    const f32 large = 4, small = 2;
    const std::vector<TTextLine> lines =
        RoundEngravingLines(rows, large, small, 86.8f, [](const TTextLine&) { return 3.0f; });
    // Each pass: "ft", per row a mark and a label, the foot-inch row also
    // its inches.
    ASSERT_EQ(lines.size(), 2u * (1 + 2 + 3));
    const TTextLine& ftA = lines[0];
    EXPECT_EQ(ftA.text.Str(), "ft");
    EXPECT_NEAR(ftA.y, 11.36, 0.005);
    EXPECT_EQ(ftA.direction, 'P');
    EXPECT_EQ(ftA.font.Str(), kRoundFontName);
    EXPECT_EQ(lines[1].text.Str(), std::string(1, char(kRoundMarkAlt)));
    EXPECT_EQ(lines[2].text.Str(), std::string(1, char(kRoundInfinity)));
    // The foot-inch row at 15 degrees: mark, "3'" large, "6\"" small to its right.
    const f64 at = -15 / RoundDegreesPerMm(86.8);
    EXPECT_EQ(lines[3].text.Str(), std::string(1, char(kRoundMark)));
    EXPECT_NEAR(lines[3].y, at, 1e-4);
    EXPECT_EQ(lines[4].text.Str(), "3'");
    EXPECT_NEAR(lines[4].height, large, 1e-6);
    EXPECT_NEAR(lines[4].y, at + large / 2, 1e-4);
    EXPECT_EQ(lines[5].text.Str(), "6\"");
    EXPECT_NEAR(lines[5].height, small, 1e-6);
    EXPECT_NEAR(lines[5].x, -10 + 3 + 2.5 * small / 10, 1e-5);
    EXPECT_EQ(+lines[5].layer, 2);
    // Pass B: "ft" at 200 degrees, turned round, the inches to the left.
    const TTextLine& ftB = lines[6];
    EXPECT_EQ(ftB.direction, 'N');
    EXPECT_NEAR(ftB.y, 151.50, 0.01);
    EXPECT_NEAR(ftB.x, -21.9, 1e-5);
    EXPECT_NEAR(lines[11].x, -19 - (3 + 2.5 * small / 10), 1e-5);
    // Half a turn on from pass A, the row lies at 165 degrees, or 124.98 mm. The text is turned
    // round, so half the large height is now subtracted, giving 122.98.
    EXPECT_NEAR(lines[11].y, (180 - 15) / RoundDegreesPerMm(86.8) - large / 2, 1e-4);
}

}  // namespace
}  // namespace quor
