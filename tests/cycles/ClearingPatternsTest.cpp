// Clearing patterns: the line positions of 'H' and 'V', the border lap, the
// rectangular spirals inside the inset rectangle (held against shapely),
// degenerate inputs that write nothing, and the reversed spirals that leave
// the layer's other contours alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/ClearingPatterns.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace clearing_patterns {

using Recs = std::vector<TVectorRecord>;

TExtent2D Limits(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, x0, y0};
    e.max = TQ2RRecord{5, x1, y1};
    return e;
}

// The work area 0..30 x 0..20 with margin 5: the inset rectangle is
// 5..25 x 5..15 (10 mm high, 20 mm wide).
const TExtent2D kArea = Limits(0, 0, 30, 20);

// The positions across the lines: y of 'H' (x of 'V') of every line, taken
// from the pairs of records.
std::vector<double> Lines(const Recs& r, bool alongX) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
        const double a = alongX ? r[i].y : r[i].x, b = alongX ? r[i + 1].y : r[i + 1].x;
        EXPECT_EQ(a, b) << i;
        out.push_back(a - 5.0);
    }
    return out;
}

TEST(ClearingLines, LinePositionsAlternateAndEndOnTheLastLine) {
    const struct {
        char dir;
        f32 step;
        std::vector<double> want;
    } cases[] = {
        {'H', 4, {0, 4, 8, 10}},
        {'H', 3, {0, 3, 6, 9}},
        {'V', 4, {0, 4, 8, 12, 16, 20}},
        {'V', 3, {0, 3, 6, 9, 12, 15, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " s " << c.step);
        const Recs r = LinePatternRecords(kArea, c.dir, 5, c.step, 'N');
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].kind, 11);
        for (std::size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].kind, 10);
        for (const TVectorRecord& x : r) EXPECT_EQ(f32(x.value), 0.0f);
        EXPECT_EQ(Lines(r, c.dir == 'H'), c.want);
        // Zig-zag: odd lines forward, even lines back.
        for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
            const bool forward = (i / 2) % 2 == 0;
            const double a = c.dir == 'H' ? r[i].x : r[i].y, b = c.dir == 'H' ? r[i + 1].x : r[i + 1].y;
            EXPECT_EQ(a < b, forward) << i;
        }
    }
    // 'V' with 10 mm of width and s = 4: never moved onto the far edge.
    EXPECT_EQ(Lines(LinePatternRecords(Limits(0, 0, 20, 30), 'V', 5, 4, 'N'), false), (std::vector<double>{0, 4, 8}));
}

TEST(ClearingLines, BorderLapClosesTheRectangle) {
    struct P {
        double x, y;
        bool operator==(const P&) const = default;
    };
    auto pts = [](const Recs& r, std::size_t from) {
        std::vector<P> out;
        for (std::size_t i = from; i < r.size(); ++i) out.push_back({r[i].x, r[i].y});
        return out;
    };
    // A step larger than the rectangle: only the lap, opened by a move-to.
    const Recs lapOnly = LinePatternRecords(kArea, 'H', 5, 50, 'J');
    ASSERT_EQ(lapOnly.size(), 5u);
    EXPECT_EQ(lapOnly[0].kind, 11);
    EXPECT_EQ(pts(lapOnly, 0), (std::vector<P>{{25, 15}, {5, 15}, {5, 5}, {25, 5}, {25, 15}}));
    // 'H', s = 3: lines at 3, 6, 9 above y0 (the first and the edge left
    // out); the third ends at x1, so the lap starts at (x1, y1).
    const Recs h = LinePatternRecords(kArea, 'H', 5, 3, 'J');
    ASSERT_EQ(h.size(), 6u + 5u);
    EXPECT_EQ(Lines(Recs(h.begin(), h.begin() + 6), true), (std::vector<double>{3, 6, 9}));
    EXPECT_EQ(pts(h, 6), (std::vector<P>{{25, 15}, {5, 15}, {5, 5}, {25, 5}, {25, 15}}));
    // 'H', s = 4: lines at 4 and 8; the second ends at x0.
    const Recs h4 = LinePatternRecords(kArea, 'H', 5, 4, 'J');
    ASSERT_EQ(h4.size(), 4u + 5u);
    EXPECT_EQ(pts(h4, 4), (std::vector<P>{{5, 15}, {5, 5}, {25, 5}, {25, 15}, {5, 15}}));
    // 'V', s = 4: x = 4, 8, 12, 16 above x0 (x1 - 0.1 ends them); the last
    // ends at y0.
    const Recs v = LinePatternRecords(kArea, 'V', 5, 4, 'J');
    ASSERT_EQ(v.size(), 8u + 5u);
    EXPECT_EQ(pts(v, 8), (std::vector<P>{{25, 5}, {25, 15}, {5, 15}, {5, 5}, {25, 5}}));
}

// shapely: every spiral lies in the inset rectangle (one interpreter run
// for all of them); its first lap turns the way the letter says (signed
// area of the first four corners).
std::string AskShapely(const std::vector<Recs>& paths) {
    std::string args;
    for (const Recs& r : paths) {
        args += " '";
        for (const TVectorRecord& x : r) args += std::to_string(x.x) + "," + std::to_string(x.y) + ";";
        args += "'";
    }
    const std::string cmd =
        quor::test::OraclePython() + " -c \"import sys\nfrom shapely.geometry import LineString, box\n"
        "for a in sys.argv[1:]:\n"
        "  l=LineString([tuple(map(float,p.split(','))) for p in a.split(';') if p])\n"
        "  print(box(5,5,25,15).buffer(1e-4).contains(l))\"" + args;
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

TEST(ClearingLines, RectangularSpiralsStayInsideTheInsetRectangle) {
    std::vector<Recs> paths;
    std::string want;
    for (char dir : {'S', 'U'}) {
        for (f32 step : {1.0f, 2.5f, 3.0f, 7.0f}) {
            SCOPED_TRACE(testing::Message() << dir << " s " << step);
            const Recs r = LinePatternRecords(kArea, dir, 5, step, 'N');
            ASSERT_GE(r.size(), 4u);
            double area = 0;
            for (int i = 0; i < 4; ++i) area += f64(r[std::size_t(i)].x) * r[std::size_t(i + 1)].y -
                                              f64(r[std::size_t(i + 1)].x) * r[std::size_t(i)].y;
            EXPECT_EQ(area > 0, dir == 'S');
            EXPECT_EQ(f32(r[0].x), 5.0f);
            EXPECT_EQ(f32(r[0].y), 5.0f);
            paths.push_back(r);
            want += "True\n";
        }
    }
    EXPECT_EQ(AskShapely(paths), want);
}

TEST(ClearingLines, DegenerateInputsWriteNothing) {
    EXPECT_TRUE(LinePatternRecords(kArea, 'H', 10, 1, 'N').empty());          // empty inset rectangle
    EXPECT_TRUE(LinePatternRecords(kArea, 'S', 5, 0.009f, 'N').empty());      // step too small
    EXPECT_TRUE(LinePatternRecords(Limits(0, 0, 30, 200), 'H', 0, 0.02f, 'J').empty());  // 10000 lines
    EXPECT_TRUE(LinePatternRecords(kArea, 'X', 5, 1, 'N').empty());

    TClearingSettings s;
    s.centreX = 10;
    s.centreY = 10;
    s.startRadius = 1;
    s.endRadius = 5;
    s.pitch = 1;
    s.angleStep = 5;
    s.closing = 'J';
    for (TCircularPattern p : {TCircularPattern::Spiral, TCircularPattern::Circles, TCircularPattern::Radial}) {
        SCOPED_TRACE(int(p));
        EXPECT_FALSE(CircularPatternRefused(p, s));
        TClearingSettings equal = s;
        equal.endRadius = equal.startRadius;
        EXPECT_TRUE(CircularPatternRefused(p, equal));
        TClearingSettings fine = s;
        fine.pitch = 0.009f;
        EXPECT_TRUE(CircularPatternRefused(p, fine));
    }
    TClearingSettings slow = s;
    slow.angleStep = 0.08f;  // below 0.00157 radians
    EXPECT_TRUE(CircularPatternRefused(TCircularPattern::Spiral, slow));
    TClearingSettings wide = s;
    wide.pitch = 1000;  // not one stroke on the outer circle
    EXPECT_TRUE(CircularPatternRefused(TCircularPattern::Radial, wide));
}

class ClearingFiles : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
    }
};

// 'R' reverses the pattern only: the contour already in the file keeps
// its direction, and the appended spiral is the 'S' spiral backwards.
TEST_F(ClearingFiles, ReversedSpiralLeavesTheOtherContoursAlone) {
    const Recs own = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1), MakeRecord(10, 0, 0)};
    for (char dir : {'R', 'T'}) {
        SCOPED_TRACE(dir);
        test::WriteRecordFile(RunPath("L.TMP"), own);
        TClearingSettings s;
        s.direction = dir;
        s.margin = 5;
        s.step = 2;
        ASSERT_TRUE(AppendLinePattern("L.TMP", -1, kArea, s));
        const Recs l = test::ReadRecordFile(RunPath("L.TMP"));
        const Recs forward = LinePatternRecords(kArea, dir == 'R' ? 'S' : 'U', 5, 2, 'N');
        ASSERT_EQ(l.size(), own.size() + forward.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(l[i].kind, own[i].kind);
            EXPECT_EQ(f32(l[i].x), f32(own[i].x));
            EXPECT_EQ(f32(l[i].y), f32(own[i].y));
        }
        for (std::size_t i = 0; i < forward.size(); ++i) {
            const TVectorRecord& got = l[own.size() + i];
            const TVectorRecord& want = forward[forward.size() - 1 - i];
            EXPECT_EQ(got.kind, i == 0 ? 11 : 10);
            EXPECT_EQ(f32(got.x), f32(want.x));
            EXPECT_EQ(f32(got.y), f32(want.y));
        }
    }
}

TEST_F(ClearingFiles, SettingsKeepTheirOffsetsInRecord5) {
    TClearingSettings s;
    s.direction = 'U';
    s.margin = 1.5f;
    s.step = 2.25f;
    s.border = 'J';
    s.centreX = -3;
    s.angleStep = 7.5f;
    s.closing = 'J';
    WriteClearingSettings(s);
    u8 r[kClearingRecordSize] = {};
    ReadParamRecord(kClearingRecord, r, kClearingRecordSize);
    f32 step = 0, angle = 0;
    std::memcpy(&step, r + 49, 4);
    std::memcpy(&angle, r + 82, 4);
    EXPECT_EQ(r[44], 'U');
    EXPECT_EQ(r[57], 'J');
    EXPECT_EQ(r[86], 'J');
    EXPECT_EQ(step, 2.25f);
    EXPECT_EQ(angle, 7.5f);
    EXPECT_EQ(ReadClearingSettings().centreX, -3.0f);
}

}  // namespace clearing_patterns
}  // namespace
}  // namespace quor
