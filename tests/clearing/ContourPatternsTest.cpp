// Clearing inside contours by pattern: the zig-zag trimmed and joined, the
// island left alone by every pattern (shapely), groups nearest first, the
// two senses of the contour spiral, the refusals, a failure in the middle
// of the group loop, and mutated contour files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ClearingFiles.h"
#include "clearing/ContourGroups.h"
#include "clearing/ContourPatterns.h"
#include "cycles/CentreSpiral.h"
#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"

namespace quor::test {
namespace {

void AddSquareContour(ClearRecords& out, f64 x0, f64 y0, f64 x1, f64 y1) {
    AddClearPolyline(out, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// Twice the signed area swept by the drawn path about its first point.
f64 PathSignedArea(const ClearRecords& recs) {
    f64 a = 0;
    for (std::size_t i = 1; i < recs.size(); ++i)
        a += f64(recs[i - 1].x) * recs[i].y - f64(recs[i].x) * recs[i - 1].y;
    return a;
}

class ContourPatternsTest : public ClearingFileTest {
protected:
    void SetUp() override {
        ClearingFileTest::SetUp();
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        ClearingFileTest::TearDown();
    }
    i32 Clear(const ClearRecords& contours, char letter, char dir = 'A', f64 s = 1.0) {
        Put("CONT.TMP", contours);
        return ClearContourGroups("CONT.TMP", letter, dir, "OUT.TMP", 1.5 * s, 0.05, s);
    }
};

TEST_F(ContourPatternsTest, ZigZagIsTrimmedToTheSquareAndJoined) {
    ClearRecords sq;
    AddSquareContour(sq, 2, 3, 12, 9);
    ASSERT_EQ(Clear(sq, 'G'), 1);
    ASSERT_EQ(ReliefIoState, 0);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_GT(out.size(), 10u);
    int moves = 0;
    for (const TVectorRecord& r : out) {
        moves += r.kind == 11;
        EXPECT_GE(f64(r.x), 2 - 1e-4);
        EXPECT_LE(f64(r.x), 12 + 1e-4);
        EXPECT_GE(f64(r.y), 3 - 1e-4);
        EXPECT_LE(f64(r.y), 9 + 1e-4);
    }
    EXPECT_EQ(moves, 1) << "every gap of one step-over is joined";
    // Lines every step-over from the top (box grown by 0.01) down; each
    // reaches both sides of the square.
    int rows = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (std::fabs(out[i].y - out[i - 1].y) > 1e-5f) continue;
        ++rows;
        EXPECT_NEAR(std::fabs(f64(out[i].x) - out[i - 1].x), 10.0, 1e-4);
        EXPECT_NEAR(std::remainder(9.01 - f64(out[i].y), 1.0), 0.0, 1e-4);
    }
    EXPECT_EQ(rows, 6);
    // A join distance below the step-over still joins (it becomes 1.05 s).
    Put("CONT.TMP", sq);
    ClearContourGroups("CONT.TMP", 'G', 'A', "OUT.TMP", 0.1, 0.05, 1.0);
    EXPECT_EQ(Get("OUT.TMP").size(), out.size());
    EXPECT_EQ(ReadAll(RunPath("OUT.TMP")).size(), out.size() * 13);
}

TEST_F(ContourPatternsTest, NoPatternEntersTheIsland) {
    ClearRecords c;
    AddSquareContour(c, 0, 0, 20, 16);
    AddClearPolyline(c, {{7, 5}, {13, 5}, {13, 11}, {7, 11}, {7, 5}});
    Put("AREA.TMP", c);
    for (const char letter : {'G', 'Q', 'U', 'u', 'q'}) {
        for (const char dir : {'A', 'B'}) {
            SCOPED_TRACE(std::string(1, letter) + dir);
            // A step-over wider than the island: the Q laps and the G rows
            // meet it with pieces a short gap apart on both sides.
            ASSERT_EQ(Clear(c, letter, dir, 0.8), 1);
            ASSERT_EQ(ReliefIoState, 0);
            ASSERT_FALSE(Get("OUT.TMP").empty());
            const std::vector<std::string> o =
                AskClearingOracle("inside " + RunPath("AREA.TMP") + " " + RunPath("OUT.TMP") + " 0.001");
            ASSERT_EQ(o.size(), 1u);
            int outside = -1, count = 0;
            double length = -1;
            ASSERT_EQ(std::sscanf(o[0].c_str(), "%d %lf %d", &outside, &length, &count), 3);
            EXPECT_EQ(outside, 0);
            EXPECT_LT(length, 1e-4) << "a pass runs through the island or outside the area";
        }
    }
    // A narrow island: the G rows stop on both sides, and the gap, shorter
    // than the join distance, is not bridged across it.
    ClearRecords narrow;
    AddSquareContour(narrow, 0, 0, 20, 16);
    AddClearPolyline(narrow, {{9.5, 2}, {10.5, 2}, {10.5, 14}, {9.5, 14}, {9.5, 2}});
    Put("AREA.TMP", narrow);
    ASSERT_EQ(Clear(narrow, 'G', 'A', 1.0), 1);
    const std::vector<std::string> o =
        AskClearingOracle("inside " + RunPath("AREA.TMP") + " " + RunPath("OUT.TMP") + " 0.001");
    ASSERT_EQ(o.size(), 1u);
    double length = -1;
    int outside = -1, count = 0;
    ASSERT_EQ(std::sscanf(o[0].c_str(), "%d %lf %d", &outside, &length, &count), 3);
    EXPECT_LT(length, 1e-4);
}

TEST_F(ContourPatternsTest, GroupsAreClearedNearestTheTopLeftFirst) {
    ClearRecords c;
    AddSquareContour(c, 30, 0, 40, 10);   // bottom right, first in the file
    AddSquareContour(c, 0, 20, 10, 30);   // top left
    AddSquareContour(c, 3, 23, 6, 26);    // island of the top left one
    ASSERT_EQ(Clear(c, 'Q'), 2);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_FALSE(out.empty());
    EXPECT_LT(f64(out.front().x), 10.5) << "the top left group comes first";
    EXPECT_GT(f64(out.back().x), 29.5);
    // The shared grouping: the island travels with its outer contour.
    Put("CONT.TMP", c);
    ASSERT_TRUE(SortContoursIntoGroups("CONT.TMP", "SORTED.TMP", "ORIENT.TMP", TGroupOrientation::OneSense));
    TContourGroupReader groups("SORTED.TMP");
    ASSERT_FALSE(groups.Failed());
    std::vector<TVectorRecord> g;
    std::vector<std::size_t> sizes;
    while (groups.Next(g))
        if (!g.empty()) sizes.push_back(g.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10u, 5u}));
}

TEST_F(ContourPatternsTest, SpiralSensesAndDirections) {
    ClearRecords c;
    AddClearPolyline(c, {{0, 0}, {10, 0}, {14, 6}, {8, 12}, {0, 9}, {0, 0}});
    f64 areas[2] = {0, 0};
    for (const char letter : {'U', 'u'}) {
        ASSERT_EQ(Clear(c, letter, 'B', 0.7), 1);
        const ClearRecords out = Get("OUT.TMP");
        ASSERT_GT(out.size(), 20u);
        areas[letter == 'u'] = PathSignedArea(out);
        // Outward: from the middle to the contour.
        EXPECT_LT(std::hypot(out.front().x - 7.0, out.front().y - 6.0), 1.5);
        ASSERT_EQ(Clear(c, letter, 'A', 0.7), 1);
        const ClearRecords in = Get("OUT.TMP");
        ASSERT_EQ(in.size(), out.size());
        EXPECT_EQ(f64(in.front().x), f64(out.back().x)) << "inward is the outward spiral reversed";
        EXPECT_EQ(f64(in.front().y), f64(out.back().y));
    }
    EXPECT_GT(areas[0], 0) << "U turns counter-clockwise";
    EXPECT_LT(areas[1], 0) << "u turns clockwise";
    // q: the ellipse through the box's corners, kept inside the contour.
    ASSERT_EQ(Clear(c, 'q', 'A', 0.7), 1);
    EXPECT_FALSE(Get("OUT.TMP").empty());
}

TEST_F(ContourPatternsTest, RefusalsLeaveTheOutputEmpty) {
    ClearRecords sq;
    AddSquareContour(sq, 0, 0, 10, 10);
    ClearRecords three(sq.begin(), sq.begin() + 3);
    ClearRecords nan = sq;
    nan[2].y = NAN;
    ClearRecords far = sq;
    far[1].x = 5e6f;
    struct {
        const char* name;
        ClearRecords contours;
        char letter;
        f64 s;
        i16 state;
    } const cases[] = {
        {"three records", three, 'G', 1.0, kReliefIoRefused},
        {"no file", {}, 'G', 1.0, kReliefIoRefused},
        {"not a number", nan, 'U', 1.0, kReliefIoRefused},
        {"far away", far, 'Q', 1.0, kReliefIoRefused},
        {"step-over 0", sq, 'G', 0.0, kReliefIoRefused},
        {"step-over negative", sq, 'q', -1.0, kReliefIoRefused},
        {"step-over NaN", sq, 'Q', NAN, kReliefIoRefused},
        {"step-over too fine for the group", sq, 'G', 1e-5, kReliefIoRefused},
        {"unknown letter", sq, 'H', 1.0, kReliefIoUnknownStrategy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("OUT.TMP"), "OLD CONTENT");
        if (c.contours.empty())
            std::remove(RunPath("CONT.TMP").c_str());
        else
            Put("CONT.TMP", c.contours);
        EXPECT_EQ(ClearContourGroups("CONT.TMP", c.letter, 'A', "OUT.TMP", 1.5, 0.05, c.s), 0);
        EXPECT_EQ(ReliefIoState, c.state);
        EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), "");
    }
}

TEST_F(ContourPatternsTest, AFailingGroupEmptiesTheWholeOutput) {
    // The first group (top left) spirals; the L shape after it cannot be
    // spiralled from its middle, so the loop stops there.
    ClearRecords c;
    AddSquareContour(c, 0, 20, 10, 30);
    AddClearPolyline(c, {{20, 0}, {30, 0}, {30, 3}, {23, 3}, {23, 10}, {20, 10}, {20, 0}});
    EXPECT_EQ(Clear(c, 'U'), 0);
    EXPECT_EQ(CamError, kCamErrSpiralSpokeCrosses);
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_TRUE(Get("OUT.TMP").empty()) << "no stage holds part of a layout";
}

// Contour files are outside input: mutated files (bit flips, cuts inside a
// record, huge and non-finite numbers, random kinds, repeated stretches)
// end in groups cleared or a named refusal, never a crash or a hang, and
// whatever is written is finite and lies within the contours' reach.
TEST_F(ContourPatternsTest, MutatedContourFilesAreClearedOrRefused) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(20261215);
    ClearRecords seed;
    AddSquareContour(seed, 0, 0, 20, 16);
    AddClearPolyline(seed, {{7, 5}, {13, 5}, {13, 11}, {7, 11}, {7, 5}});
    AddClearPolyline(seed, {{25, 2}, {35, 4}, {32, 14}, {26, 12}, {25, 2}});
    const f32 specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, 1e-30f, 1e5f, -3.0f};
    const char letters[] = {'G', 'Q', 'U', 'u', 'q'};
    for (int c = 0; c < cases; ++c) {
        std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
        const int changes = 1 + int(rng() % 6);
        for (int k = 0; k < changes && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 5) {
                case 0: bytes[at] = char(bytes[at] ^ (1 << (rng() % 8))); break;
                case 1: bytes.resize(at); break;
                case 2: {
                    const std::size_t rec = (at / 13) * 13;
                    const f32 v = specials[rng() % (sizeof specials / sizeof specials[0])];
                    if (rec + 13 <= bytes.size()) std::memcpy(&bytes[rec + 1 + 4 * (rng() % 2)], &v, 4);
                    break;
                }
                case 3: bytes[(at / 13) * 13] = char(rng() % 256); break;
                default: bytes += bytes.substr((at / 13) * 13, 13 * (1 + rng() % 4)); break;
            }
        }
        WriteAll(RunPath("CONT.TMP"), bytes);
        const char letter = letters[c % 5];
        SCOPED_TRACE("case " + std::to_string(c) + " letter " + letter);
        ReliefIoState = 0;
        CamError = 0;
        const i32 groups = ClearContourGroups("CONT.TMP", letter, c % 2 ? 'A' : 'B', "OUT.TMP", 1.5, 0.05, 0.9);
        const ClearRecords out = Get("OUT.TMP");
        if (ReliefIoState != 0 || CamError > 0) {
            EXPECT_EQ(groups, 0);
            EXPECT_TRUE(out.empty());
            continue;
        }
        for (const TVectorRecord& r : out) {
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
            ASSERT_LE(std::fabs(r.x), 1.0e6f + 2);
            ASSERT_LE(std::fabs(r.y), 1.0e6f + 2);
        }
    }
}

}  // namespace
}  // namespace quor::test
