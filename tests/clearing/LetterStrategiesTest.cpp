// Clearing a rectangle by letter: every letter on several rectangles stays
// inside the rectangle (shapely), the line letters keep their step-over, and
// the edge cases of the laps, spirals and rays; the ray clipping; letters
// and values that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ReliefPaths.h"
#include "clearing/LetterStrategies.h"

namespace quor::test {
namespace {

class LetterStrategiesTest : public ReliefPathTest {
protected:
    ClearRecords Run(char letter, char dir, f64 x1, f64 y1, f64 x2, f64 y2, f64 s, f64 e = 0.05) {
        ClearRectangleByLetter(letter, dir, "LET.TMP", x1, y1, x2, y2, s, e);
        return Get("LET.TMP");
    }
};

struct TLetterRect {
    f64 x1, y1, x2, y2;
};

TEST_F(LetterStrategiesTest, EveryLetterStaysInsideItsRectangle) {
    const TLetterRect rects[] = {{0, 0, 20, 10}, {-7, 3, 5, 30.5}, {10, 10, 13.3, 12.1}};
    const struct {
        char letter, dir;
    } letters[] = {{'H', ' '}, {'I', ' '}, {'h', ' '}, {'V', ' '}, {'W', ' '}, {'v', ' '}, {'R', 'A'},
                   {'R', ' '}, {'S', 'A'}, {'S', ' '}, {'K', 'A'}, {'K', ' '}, {'L', 'A'}, {'L', ' '},
                   {'M', ' '}, {'N', ' '}, {'O', ' '}, {'P', ' '}, {'K', 'A'}};
    std::string args;
    std::vector<std::string> names;
    for (const TLetterRect& r : rects) {
        for (const auto& l : letters) {
            const std::string name = std::string(1, l.letter) + l.dir + " on " + std::to_string(r.x2 - r.x1) + " x " +
                                     std::to_string(r.y2 - r.y1);
            SCOPED_TRACE(name);
            const std::string file = "LET" + std::to_string(names.size()) + ".TMP";
            ClearRectangleByLetter(l.letter, l.dir, file, r.x1, r.y1, r.x2, r.y2, 0.7, 0.05);
            const ClearRecords out = Get(file);
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(+out[0].kind, 11) << "every strategy begins with a move-to";
            for (const TVectorRecord& rec : out) {
                ASSERT_TRUE(rec.kind == 10 || rec.kind == 11);
                ASSERT_EQ(+rec.value, 0.0f);
            }
            names.push_back(name);
            args += " " + RunPath(file) + " " + std::to_string(r.x1) + " " + std::to_string(r.y1) + " " +
                    std::to_string(r.x2) + " " + std::to_string(r.y2) + " 1e-4";
        }
    }
    const std::vector<double> o = OracleNumbers("inside" + args);
    ASSERT_EQ(o.size(), 3 * names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(o[3 * i], 0) << names[i] << ": stretches outside the rectangle";
        EXPECT_GT(o[3 * i + 2], 0) << names[i];
    }
}

// Square boxes of every side from 2 s to 20 s in steps of 0.05 (s = 1):
// every point of the box lies within the step-over of
// a pass of the line, lap and pair letters, read by shapely in one run. The
// inward laps left a strip along the middle of a last lap between 2 s and
// 2.1 s wide, the outward pairs one along the edges when the last pair
// stopped more than s short.
TEST_F(LetterStrategiesTest, TheWholeBoxLiesWithinTheStepOverOfAPass) {
    const struct {
        char letter, dir;
    } letters[] = {{'H', ' '}, {'V', ' '}, {'R', 'A'}, {'R', ' '}, {'S', 'A'}, {'S', ' '}};
    // The boxes and passes are kept in a folder of their own for the oracle
    // (the run directory's own names stay few).
    const std::string kept = RunPath("boxes") + "/";
    std::filesystem::create_directory(kept);
    std::ostringstream manifest;
    std::vector<std::string> names;
    for (int k = 0; k <= 360; ++k) {
        const f64 w = 2.0 + 0.05 * k;
        const std::string box = kept + "BOX" + std::to_string(k) + ".TMP";
        ClearRecords ring;
        AddClearPolyline(ring, {{0, 0}, {w, 0}, {w, w}, {0, w}, {0, 0}});
        WriteAll(box, std::string(reinterpret_cast<const char*>(ring.data()), ring.size() * 13));
        for (const auto& l : letters) {
            const std::string file = kept + "LB" + std::to_string(names.size()) + ".TMP";
            ClearRectangleByLetter(l.letter, l.dir, "LET.TMP", 0, 0, w, w, 1.0, 0.05);
            WriteAll(file, ReadAll(RunPath("LET.TMP")));
            names.push_back(std::string(1, l.letter) + l.dir + " on " + std::to_string(w));
            manifest << box << " " << file << " 1.0 0\n";
        }
    }
    WriteAll(RunPath("MANIFEST.TXT"), manifest.str());
    const std::vector<std::vector<double>> o =
        ClearingOracleReadings("clearing_property_oracle.py", "check " + RunPath("MANIFEST.TXT"));
    ASSERT_EQ(o.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(o[i].size(), 5u);
        EXPECT_EQ(o[i][0], 0) << "outside the box, the farthest " << o[i][1];
        EXPECT_LE(o[i][2], 0.01) << "farther than the step-over from every pass";
    }
}

// The positions of the stretches along one axis (y of the horizontal ones,
// or x of the vertical ones), in the order met.
std::vector<f64> LetterLinePositions(const ClearRecords& out, bool horizontal) {
    std::vector<f64> pos;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i].kind != 10) continue;
        const TVectorRecord &a = out[i - 1], &b = out[i];
        if (horizontal && a.y == b.y && a.x != b.x) pos.push_back(b.y);
        if (!horizontal && a.x == b.x && a.y != b.y) pos.push_back(b.x);
    }
    return pos;
}

TEST_F(LetterStrategiesTest, LineLettersKeepTheStepOver) {
    const f64 s = 0.7;
    for (const char letter : {'H', 'I', 'h', 'V', 'W', 'v'}) {
        SCOPED_TRACE(letter);
        const bool horizontal = letter == 'H' || letter == 'I' || letter == 'h';
        const ClearRecords out = Run(letter, ' ', -7, 3, 5, 30.5, s);
        const std::vector<f64> pos = LetterLinePositions(out, horizontal);
        ASSERT_GE(pos.size(), 10u);
        for (std::size_t i = 1; i < pos.size(); ++i) EXPECT_NEAR(std::fabs(pos[i] - pos[i - 1]), s, 1e-4) << i;
        // Zig-zag letters are one path; one-way letters lift before each line.
        const int moves = int(std::count_if(out.begin(), out.end(), [](const TVectorRecord& r) { return r.kind == 11; }));
        EXPECT_EQ(moves, (letter == 'H' || letter == 'V') ? 1 : int(pos.size()));
    }
}

TEST_F(LetterStrategiesTest, EdgeCasesOfLinesAndLaps) {
    // H on a rectangle 3.5 s high: four lines joined at alternating ends.
    ClearRecords out = Run('H', ' ', 0, 0, 10, 7, 2);
    ASSERT_EQ(out.size(), 8u);
    const f32 ys[] = {7, 7, 5, 5, 3, 3, 1, 1};
    const f32 xs[] = {0, 10, 10, 0, 0, 10, 10, 0};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(+out[i].y, ys[i]) << i;
        EXPECT_EQ(+out[i].x, xs[i]) << i;
    }
    // I with a height below s: one line.
    EXPECT_EQ(Run('I', ' ', 0, 0, 10, 1, 2).size(), 2u);
    // R inward on 10 x 10 with s 2: laps 10, 6 and 2 wide.
    out = Run('R', 'A', 0, 0, 10, 10, 2);
    ASSERT_EQ(out.size(), 13u);
    for (int lap = 0; lap < 3; ++lap) EXPECT_FLOAT_EQ(+out[std::size_t(2 + 4 * lap)].x - +out[std::size_t(1 + 4 * lap)].x, 10.0f - 4 * lap);
    // R outward on 10 x 4 with s 2 starts from a central rectangle 2 mm high
    // and ends with a lap on the boundary.
    out = Run('R', ' ', 0, 0, 10, 4, 2);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(+out[0].y, 1.0f);
    EXPECT_EQ(+out[2].y - +out[1].y, 2.0f);
    EXPECT_EQ(+out.back().x, 10.0f);
    EXPECT_EQ(+out.back().y, 0.0f);
    // Outward laps and pairs write nothing on a rectangle not wider than s.
    EXPECT_TRUE(Run('R', ' ', 0, 0, 2, 10, 2).empty());
    EXPECT_TRUE(Run('S', ' ', 0, 0, 10, 2, 2).empty());
    // Letters not handled and values that are no step-over: an empty file.
    EXPECT_TRUE(Run('Z', ' ', 0, 0, 10, 10, 2).empty());
    EXPECT_TRUE(Run('H', ' ', 0, 0, 10, 10, 0).empty());
    EXPECT_TRUE(Run('K', ' ', 0, 0, 10, 10, std::nan("")).empty());
    EXPECT_TRUE(Run('I', ' ', 0, std::nan(""), 10, 10, 1).empty());
}

TEST_F(LetterStrategiesTest, SpiralsAndRays) {
    // K near the origin turns about the origin itself.
    ClearRecords out = Run('K', ' ', -5.05, -3.04, 5.0, 3.0, 1);
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(+out[0].x, 0.5f);
    EXPECT_FLOAT_EQ(+out[0].y, 0.0f);
    // K with an angle step of 0.001: chords of at most 0.5 mm (plus the
    // spiral's growth over one step, small with this step-over).
    for (const char dir : {' ', 'A'}) {
        out = Run('K', dir, 0, 0, 20, 20, 0.2, 0.001);
        ASSERT_GT(out.size(), 100u);
        f64 longest = 0;
        for (std::size_t i = 1; i < out.size(); ++i)
            longest = std::max(longest, std::hypot(f64(out[i].x) - out[i - 1].x, f64(out[i].y) - out[i - 1].y));
        EXPECT_LE(longest, 0.505) << dir;
    }
    // L on a square: the outer turns leave the square and come back after a lift.
    out = Run('L', ' ', 0, 0, 20, 20, 2);
    const auto moves = std::count_if(out.begin(), out.end(), [](const TVectorRecord& r) { return r.kind == 11; });
    EXPECT_GT(moves, 4);
    // N with s more than twice the circumference: a single ray.
    out = Run('N', ' ', 0, 0, 20, 10, 200);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[0].x, 10.0f);
    EXPECT_EQ(+out[1].x, 20.0f);
    // Rays of M alternate: centre, rim, rim, centre, ...
    out = Run('M', ' ', 0, 0, 20, 10, 1);
    ASSERT_GT(out.size(), 8u);
    EXPECT_EQ(+out[2].kind, 10);
    EXPECT_NE(+out[2].x, 10.0f);
    EXPECT_EQ(+out[3].x, 10.0f);
}

TEST_F(LetterStrategiesTest, RaysLeaveTheRectangleOnTheFirstSideAhead) {
    const struct {
        f64 px, py, ex, ey;
    } rays[] = {{1, 0, 2, 0}, {0, 5, 0, 1}, {-1, -1, -1, -1}, {1, 0.25, 2, 0.5}, {-3, 0.5, -2, 1.0 / 3}};
    for (const auto& r : rays) {
        f64 x = 99, y = 99;
        ASSERT_TRUE(ClipRayToRectangle(0, 0, r.px, r.py, -2, -1, 2, 1, x, y));
        EXPECT_NEAR(x, r.ex, 1e-12);
        EXPECT_NEAR(y, r.ey, 1e-12);
    }
    f64 x = 99, y = 99;
    EXPECT_FALSE(ClipRayToRectangle(0, 0, 0, 0, -2, -1, 2, 1, x, y));
    EXPECT_EQ(x, 99);
}

}  // namespace
}  // namespace quor::test
