// The heat pump's COP: the two-step interpolation against a numpy
// transcription on a grid of flow and outdoor temperatures, the pair
// boundaries, no point where the table followed far outside gives no
// input, and the curve with its breaks, its outdoor lookup and its mean.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "support/Fixture.h"
#include "utilities/HeatPumpCop.h"
#include "SensorTestFiles.h"

namespace quor {
namespace {

class HeatPumpCop : public test::RunDirTest {};

f64 Cell(int row, int column) { return HeatPumpTable[row * kHeatPumpColumns + column]; }

TEST_F(HeatPumpCop, CopAtPointMatchesNumpyTranscription) {
    std::istringstream in(test::RunSensorOracle("cop", RunPath("cop.txt")));
    f64 f = 0, t = 0, input = 0, cop = 0;
    int n = 0, broken = 0;
    while (in >> f >> t >> input >> cop) {
        const TCopPoint p = CopAtPoint(f, t);
        ASSERT_NEAR(p.input, input, 1e-9 * (1 + std::fabs(input))) << f << " " << t;
        ASSERT_NEAR(p.cop, cop, 1e-9 * (1 + std::fabs(cop))) << f << " " << t;
        broken += f >= 36 && cop == 0;
        ++n;
    }
    EXPECT_GT(n, 20000);
    EXPECT_GT(broken, 0) << "the grid reaches outdoor temperatures where the input runs out";
}

TEST_F(HeatPumpCop, PairBoundaries) {
    // Rows: 2 -> index 4, 7 -> 5, 12 -> 6, 15 -> 7; columns 45, 55 -> 0, 1.
    EXPECT_GT(CopAtPoint(36.0, 7).cop, 0);
    EXPECT_EQ(CopAtPoint(35.9, 7).cop, 0);
    EXPECT_EQ(CopAtPoint(35.9, 7).input, 0);
    // 55 takes the 55/65 pair at its lower end: the 45/55 pair's upper end.
    EXPECT_DOUBLE_EQ(CopAtPoint(55, 7).cop, Cell(5, 1) / Cell(5, 6));
    EXPECT_NEAR(CopAtPoint(55, 7).cop, CopAtPoint(55 - 1e-9, 7).cop, 1e-9);
    // 12 takes the 7/12 pair (its upper row), 12.01 the 12/15 pair.
    EXPECT_DOUBLE_EQ(CopAtPoint(45, 12).cop, Cell(6, 0) / Cell(6, 5));
    const f64 u = 12.01 - 15;
    EXPECT_DOUBLE_EQ(CopAtPoint(45, 12.01).cop,
                     Extrapolate(u, 3, Cell(7, 0), Cell(6, 0)) / Extrapolate(u, 3, Cell(7, 5), Cell(6, 5)));
    // Far above the table the input runs out: no point, nothing divided.
    const TCopPoint hot = CopAtPoint(45, 100);
    EXPECT_LE(hot.input, 0);
    EXPECT_EQ(hot.cop, 0);
    EXPECT_EQ(CopAtPoint(std::nan(""), 7).cop, 0);
}

TEST_F(HeatPumpCop, CurveBreaksAndFollowsTheOutdoorSamples) {
    const std::vector<TVectorRecord> outdoor = {MakeRecord(11, 10, 7), MakeRecord(10, 20, 12), MakeRecord(10, 30, -5)};
    const std::vector<TVectorRecord> flow = {MakeRecord(11, 5, 45),  MakeRecord(10, 10, 45), MakeRecord(10, 15, 35.9f),
                                             MakeRecord(10, 20, 50), MakeRecord(10, 25, 36), MakeRecord(10, 40, 80)};
    const TCopGraph g = CopGraphOf(outdoor.data(), i32(outdoor.size()), flow.data(), i32(flow.size()));
    // Outdoor temperature of each flow sample: before the first outdoor
    // sample its value, then the last one at or before the time.
    const f64 outdoorAt[] = {7, 7, 12, 12, -5};
    const f32 xs[] = {5, 10, 20, 25, 40};
    const u8 kinds[] = {11, 10, 11, 10, 10};
    const f32 flows[] = {45, 45, 50, 36, 80};
    ASSERT_EQ(g.records.size(), 5u);
    f64 sum = 0;
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const f64 cop = CopAtPoint(flows[k], outdoorAt[k]).cop;
        EXPECT_EQ(g.records[k].kind, kinds[k]);
        EXPECT_EQ(+g.records[k].x, xs[k]);
        EXPECT_FLOAT_EQ(+g.records[k].y, f32(cop * 10));
        sum += cop;
    }
    EXPECT_EQ(g.count, 5);
    EXPECT_DOUBLE_EQ(g.sum, sum);
    char mean[32];
    std::snprintf(mean, sizeof mean, "%6.3f", sum / 5);
    EXPECT_EQ(CopMeanText(g), MessageText(i16(11408), -39) + " " + mean);
    // No outdoor samples: nothing drawn, nothing read, the mean's line
    // without a number.
    const TCopGraph none = CopGraphOf(nullptr, 0, flow.data(), i32(flow.size()));
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(CopMeanText(none), MessageText(i16(11408), -39) + " ");
}

}  // namespace
}  // namespace quor
