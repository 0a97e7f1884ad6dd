// Concentric laps and rounded spirals: the edge cases of the four letters
// (radii, insets, corner radius, reversal, proportional steps), containment
// in the rectangle (shapely), and values that must write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "ReliefPaths.h"
#include "clearing/ConcentricLaps.h"

namespace quor::test {
namespace {

class ConcentricLapsTest : public ReliefPathTest {
protected:
    ClearRecords Laps(char letter, char dir, f64 x1, f64 y1, f64 x2, f64 y2, f64 s, f64 rounding = 0) {
        if (letter == 'k' || letter == 't')
            ConcentricLaps(letter, dir, "LAPS.TMP", x1, y1, x2, y2, s);
        else
            RoundedSpiral(letter, dir, "LAPS.TMP", x1, y1, x2, y2, s, rounding);
        EXPECT_EQ(ReliefIoState, 0);
        return Get("LAPS.TMP");
    }
};

TEST_F(ConcentricLapsTest, CirclesInwardHaveTheirRadiiAndAreClippedToTheSquare) {
    const ClearRecords out = Laps('k', 'A', 0, 0, 10, 10, 2);
    ASSERT_FALSE(out.empty());
    const f64 radii[] = {7.075, 5.075, 3.075, 1.075};
    std::set<int> seen;
    for (const TVectorRecord& r : out) {
        ASSERT_TRUE(r.x >= -1e-4 && r.x <= 10 + 1e-4 && r.y >= -1e-4 && r.y <= 10 + 1e-4) << r.x << " " << r.y;
        const f64 d = std::hypot(r.x - 5.0, r.y - 5.0);
        bool onCircle = false;
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(d - radii[i]) < 2e-3) {
                onCircle = true;
                seen.insert(i);
            }
        }
        const bool onBorder = std::fabs(r.x) < 1e-3 || std::fabs(r.x - 10) < 1e-3 || std::fabs(r.y) < 1e-3 ||
                              std::fabs(r.y - 10) < 1e-3;
        // Clipped points lie on the border between two circle vertices.
        EXPECT_TRUE(onCircle || onBorder) << r.x << " " << r.y << " at " << d;
    }
    // The outer circle (7.075) passes just outside the corners (7.071): the
    // clipping leaves nothing of it.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    // Outward: radius s, 2 s, 3 s while at most R - 0.1 s.
    const ClearRecords outward = Laps('k', 'B', 0, 0, 10, 10, 2);
    f64 far = 0;
    for (const TVectorRecord& r : outward) far = std::max(far, std::hypot(r.x - 5.0, r.y - 5.0));
    EXPECT_NEAR(far, 6.0, 1e-3) << "radii 2, 4, 6 (6 <= 7.075 - 0.2), the last clipped";
    EXPECT_NEAR(outward[0].x, 7.0, 1e-5);
}

TEST_F(ConcentricLapsTest, RectanglesOutwardEndOneLapOutside) {
    const ClearRecords out = Laps('t', 'B', 0, 0, 12, 12, 2);
    std::vector<f64> starts;
    for (const TVectorRecord& r : out)
        if (r.kind == 11) {
            EXPECT_NEAR(r.x + r.y, 12.0, 1e-5) << "each lap opens at its top left corner";
            starts.push_back(r.x);
        }
    ASSERT_EQ(starts.size(), 4u);
    const f64 insets[] = {5, 3, 1, -1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(starts[std::size_t(i)], insets[i], 1e-5);
    // Inward: the rectangle itself first, s further in per lap.
    const ClearRecords in = Laps('t', 'A', 0, 0, 10, 4, 1);
    std::vector<f64> inStarts;
    for (const TVectorRecord& r : in)
        if (r.kind == 11) inStarts.push_back(r.x);
    ASSERT_EQ(inStarts.size(), 2u) << "heights 4, 2, then 0 < 0.1 s ends";
    EXPECT_NEAR(inStarts[1], 1.0, 1e-6);
}

TEST_F(ConcentricLapsTest, QuarterCircleSpiralCornersAndReversal) {
    // Rounding larger than half the height: radius 3 on a 20 x 6 rectangle.
    const ClearRecords a = Laps('T', 'A', 0, 0, 20, 6, 1, 10);
    ASSERT_GT(a.size(), 10u);
    bool onArc = false;
    for (const TVectorRecord& r : a) {
        EXPECT_TRUE(r.x >= -1e-4 && r.x <= 20 + 1e-4 && r.y >= -1e-4 && r.y <= 6 + 1e-4) << r.x << " " << r.y;
        if (r.x > 0.05 && r.x < 0.95 && r.y > 3.2) {
            EXPECT_NEAR(std::hypot(r.x - 3.0, r.y - 3.0), 3.0, 1e-4) << "top left corner of the first lap";
            onArc = true;
        }
    }
    EXPECT_TRUE(onArc);
    EXPECT_EQ(+a[0].kind, 11);
    // 'B' gives the same points in reverse order, one path.
    const ClearRecords b = Laps('T', 'B', 0, 0, 20, 6, 1, 10);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(f64(a[i].x), f64(b[b.size() - 1 - i].x));
        EXPECT_EQ(f64(a[i].y), f64(b[b.size() - 1 - i].y));
    }
    EXPECT_EQ(+b[0].kind, 11);
}

// The coordinates of the straight stretches along an axis.
std::set<long> SpiralSidePositions(const ClearRecords& out, bool vertical, f64 unit) {
    std::set<long> pos;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const TVectorRecord &p = out[i - 1], &q = out[i];
        if (q.kind != 10) continue;
        if (vertical && std::fabs(p.x - q.x) < 1e-5 && std::fabs(p.y - q.y) > 0.3) pos.insert(std::lround(q.x / unit));
        if (!vertical && std::fabs(p.y - q.y) < 1e-5 && std::fabs(p.x - q.x) > 0.3) pos.insert(std::lround(q.y / unit));
    }
    return pos;
}

TEST_F(ConcentricLapsTest, ProportionalSpiralStepsTwoInXAndOneInY) {
    for (const char dir : {'A', 'B'}) {
        SCOPED_TRACE(dir);
        const ClearRecords out = Laps('C', dir, 0, 0, 20, 10, 2);
        ASSERT_GT(out.size(), 10u);
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const TVectorRecord& r) { return r.kind == 11; }), 1);
        // Every straight side lies on the lap grid: x on multiples of 2, y on
        // whole millimetres.
        for (std::size_t i = 1; i < out.size(); ++i) {
            const TVectorRecord &p = out[i - 1], &q = out[i];
            if (std::fabs(p.x - q.x) < 1e-5 && std::fabs(p.y - q.y) > 0.3) {
                EXPECT_NEAR(q.x / 2, std::round(q.x / 2), 1e-4) << q.x;
            }
            if (std::fabs(p.y - q.y) < 1e-5 && std::fabs(p.x - q.x) > 0.3) {
                EXPECT_NEAR(q.y, std::round(q.y), 1e-4) << q.y;
            }
            EXPECT_GT(std::fabs(p.x - q.x) + std::fabs(p.y - q.y), 0.001) << "near points are dropped";
        }
        const std::set<long> xs = SpiralSidePositions(out, true, 2), ys = SpiralSidePositions(out, false, 1);
        EXPECT_TRUE(xs.count(2) && xs.count(8) && xs.count(9)) << "sides at x 4, 16 and 18";
        EXPECT_TRUE(ys.count(1) && ys.count(2) && ys.count(8) && ys.count(9)) << "sides at y 1, 2, 8 and 9";
        // Inward the spiral opens one y step below the lower left corner.
        EXPECT_NEAR(out[0].y, dir == 'A' ? -1.0 : 5.0, 1e-6);
    }
}

TEST_F(ConcentricLapsTest, EveryLapLetterStaysInsideItsRectangle) {
    struct {
        char letter, dir;
    } const cases[] = {{'k', 'A'}, {'k', 'B'}, {'t', 'A'}, {'T', 'A'}, {'T', 'B'}, {'C', 'B'}};
    const f64 rects[][4] = {{0, 0, 20, 10}, {-7, 3, 5, 30.5}, {10, 10, 13.3, 12.1}};
    std::string args;
    int n = 0;
    for (const auto& c : cases)
        for (const auto& r : rects) {
            const std::string file = "LAP" + std::to_string(n++) + ".TMP";
            if (c.letter == 'k' || c.letter == 't')
                ConcentricLaps(c.letter, c.dir, file, r[0], r[1], r[2], r[3], 0.7);
            else
                RoundedSpiral(c.letter, c.dir, file, r[0], r[1], r[2], r[3], 0.7, 1.5);
            EXPECT_FALSE(Get(file).empty()) << c.letter << c.dir;
            args += " " + RunPath(file) + " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
                    std::to_string(r[2]) + " " + std::to_string(r[3]) + " 1e-4";
        }
    const std::vector<double> o = OracleNumbers("inside" + args);
    ASSERT_EQ(o.size(), std::size_t(3 * n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(o[std::size_t(3 * i)], 0) << "case " << i;
}

TEST_F(ConcentricLapsTest, BadStepOverOrRectangleWritesNothing) {
    const f64 nan = std::nan("");
    const f64 bad[][5] = {{0, 0, 10, 10, 0}, {0, 0, 10, 10, -1}, {nan, 0, 10, 10, 1}, {0, 0, 10, nan, 1},
                          {0, 0, 10, 10, nan}, {0, 0, 10, 10, INFINITY}};
    for (const char letter : {'k', 't', 'T', 'C'})
        for (const char dir : {'A', 'B'})
            for (const auto& b : bad) {
                const ClearRecords out = Laps(letter, dir, b[0], b[1], b[2], b[3], b[4], 2);
                EXPECT_TRUE(out.empty()) << letter << dir << " s " << b[4];
                EXPECT_TRUE(Exists(RunPath("LAPS.TMP")));
            }
    // A huge rectangle at a small step-over ends (the lap cap bounds every loop).
    EXPECT_FALSE(Laps('C', 'A', 0, 0, 1e4, 1, 10).empty());
}

}  // namespace
}  // namespace quor::test
