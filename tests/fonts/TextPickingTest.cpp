// Picking and placing text lines: the frame hit test against shapely, points
// level with a vertex, finding the line under a point, stacking lines, the
// alignment from the placing point and the help-line slots.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "support/RecordBuilders.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class TextPicking : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        ViewScaleX = ViewScaleY = 4.0f;
    }
};

TEST_F(TextPicking, HitTestAgreesWithShapely) {
    struct FrameCase {
        const char* what;
        TTextLine line;
    };
    std::vector<FrameCase> cases;
    cases.push_back({"straight", TestLine("AB VA", 90, 20, 30)});
    TTextLine rotated = TestLine("BAV", 154, -10, 5);
    rotated.angle = 37;
    rotated.direction = 'N';
    rotated.slant = 15;
    cases.push_back({"rotated", rotated});
    TTextLine arc = TestLine("AVBAVB", 76, 0, 0);
    arc.radius = 40;
    cases.push_back({"arc", arc});
    TTextLine centred = TestLine("BBBBBBBB", 146, 5, 5);
    centred.radius = -60;
    centred.direction = 'N';
    centred.angle = 20;
    cases.push_back({"arc about its position", centred});

    std::mt19937 rng(7);
    std::ofstream spec(RunPath("frames.txt"));
    std::vector<std::vector<TVectorRecord>> points;
    std::vector<TTextFrame> frames;
    for (const FrameCase& c : cases) {
        const TTextFrame f = Frame(c.line);
        frames.push_back(f);
        char buf[512];
        std::snprintf(buf, sizeof buf, "frame %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d\n",
                      double(f.r1), double(f.a1), double(f.s1), double(f.r2), double(f.a2), double(f.s2),
                      double(f.c0.x), double(f.c0.y), double(f.c1.x), double(f.c1.y), double(f.c2.x),
                      double(f.c2.y), double(f.c3.x), double(f.c3.y), f.arcFlag);
        spec << buf;
        const auto poly = TextFramePolygon(f);
        double lo = 1e9, hi = -1e9, bottom = 1e9, top = -1e9;
        for (const TPolygonPoint& p : poly) {
            lo = std::fmin(lo, p.x);
            hi = std::fmax(hi, p.x);
            bottom = std::fmin(bottom, p.y);
            top = std::fmax(top, p.y);
        }
        std::uniform_real_distribution<double> ux(lo - 3, hi + 3), uy(bottom - 3, top + 3);
        points.emplace_back();
        for (int k = 0; k < 300; ++k) {
            const double x = ux(rng);
            const double y = uy(rng);
            const TVectorRecord p = L(x, y);
            points.back().push_back(p);
            std::snprintf(buf, sizeof buf, "point %.9g %.9g\n", double(p.x), double(p.y));
            spec << buf;
        }
    }
    spec.close();
    char limits[64];
    std::snprintf(limits, sizeof limits, "%.9g %.9g", double(ViewScaleX), double(ArcMaxStepsPerRad));
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/frame_contains.py' " + limits + " '" + RunPath("frames.txt") +
                            "' '" + RunPath("contains.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(RunPath("contains.txt"));
    for (std::size_t c = 0; c < cases.size(); ++c) {
        int inside = 0, compared = 0;
        for (const TVectorRecord& p : points[c]) {
            std::string want;
            ASSERT_TRUE(bool(in >> want));
            if (want == "-") continue;
            ++compared;
            inside += want == "1";
            EXPECT_EQ(PointInTextFrame(frames[c], p), want == "1") << cases[c].what << " at " << p.x << ", " << p.y;
        }
        EXPECT_GT(inside, 10) << cases[c].what;
        EXPECT_GT(compared - inside, 10) << cases[c].what;
    }
}

// A click level with a frame corner gives an answer, also where float32
// could not move the point (|y| of 512 mm and more).
TEST_F(TextPicking, PointsLevelWithAVertexReturn) {
    for (f32 y : {0.5f, 600.0f, -5000.0f}) {
        const TTextFrame f = Frame(TestLine("AB", 76, 100, y));
        EXPECT_TRUE(PointInTextFrame(f, L(105, y))) << y;
        EXPECT_FALSE(PointInTextFrame(f, L(95, y))) << y;
        // The step goes up: on the top edge the point is outside.
        EXPECT_FALSE(PointInTextFrame(f, L(105, y + 10))) << y;
        EXPECT_TRUE(PointInTextFrame(f, L(105, y + 9.99))) << y;
    }
    // A polygon whose vertices all sit level with the point in turn still ends.
    std::vector<TPolygonPoint> comb;
    for (int i = 0; i <= 200; ++i) comb.push_back({double(i), 600 + 2e-5 * i});
    comb.push_back({100, 500});
    comb.push_back(comb.front());
    PointInPolygon(comb, 50.5, 600);
}

TEST_F(TextPicking, FindTextLineAtReadsOnlyTheLinesTheFileHolds) {
    const std::vector<TTextLine> lines = {TestLine("AB", 76, 0, 0), TestLine("AB", 76, 0, 20),
                                          TestLine("BB", 76, 50, 50)};
    std::string bytes = StoreBytes(TestHeader(), lines);
    WriteAll(RunPath("PICK.TMP"), bytes);
    i16 n = -1;
    FindTextLineAt("PICK.TMP", n, -1, L(5, 25));
    EXPECT_EQ(n, 2);
    FindTextLineAt("PICK.TMP", n, 2, L(5, 25));
    EXPECT_EQ(n, 0);
    FindTextLineAt("PICK.TMP", n, 1, L(55, 55));
    EXPECT_EQ(n, 3);
    // The header promises six lines; the third is cut after 100 bytes.
    TTextBlockHeader h = TestHeader(6);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.resize(std::size_t(kTextHeaderSize + 2 * kTextSlotSize + 100));
    WriteAll(RunPath("PICK.TMP"), bytes);
    FindTextLineAt("PICK.TMP", n, -1, L(55, 55));
    EXPECT_EQ(n, 0);
    FindTextLineAt("PICK.TMP", n, -1, L(5, 5));
    EXPECT_EQ(n, 1);
    WriteAll(RunPath("PICK.TMP"), bytes.substr(0, 378));
    FindTextLineAt("PICK.TMP", n, -1, L(5, 5));
    EXPECT_EQ(n, 0);
}

TEST_F(TextPicking, NextLinePosition) {
    const struct {
        f32 previousHeight, height, gap, angle;
        f32 x, y;
    } cases[] = {
        {10, 5, 15, 0, 3, 100 - 9.75f},   // 1.5 x (5 + 0.3 x 5)
        {10, 10, -3, 0, 3, 100 - 13},     // an absolute gap of 3 mm
        {5, 10, 15, 0, 3, 100 - 15},      // a smaller previous line adds nothing
        {10, 10, 15, 90, 3 + 15, 100},    // turned about the previous position
    };
    for (const auto& c : cases) {
        TTextLine previous = TestLine("A", 76, 3, 100);
        previous.height = c.previousHeight;
        previous.angle = c.angle;
        TTextLine line = TestLine("A");
        line.height = c.height;
        line.lineGap = c.gap;
        f32 x = 0, y = 0;
        NextLinePosition(previous, line, x, y);
        EXPECT_NEAR(x, c.x, 1e-4) << c.gap << " " << c.angle;
        EXPECT_NEAR(y, c.y, 1e-4) << c.gap << " " << c.angle;
    }
}

TEST_F(TextPicking, AlignmentFromThePlacingPoint) {
    const TExtent2D box = MakeBox(10, 20, 30, 40);
    const f32 d = 5;
    const struct {
        f32 x, y;
        u8 alignment;
    } cases[] = {{35, 45, 76},  {20, 45, 90},  {5, 45, 82},  {35, 30, 140}, {20, 30, 154},
                 {5, 30, 146},  {35, 15, 204}, {20, 15, 218}, {5, 15, 210}, {5.0005f, 45, 82},
                 {5.01f, 45, 76}, {70, 70, 76}};
    for (const auto& c : cases) EXPECT_EQ(AlignmentFromPoint(box, d, c.x, c.y), c.alignment) << c.x << ", " << c.y;
}

TEST_F(TextPicking, ObjectHelpLinesTakeTheFirstFreeSlots) {
    EXPECT_EQ(ParamRecordSize(kHelpLineRecord), kHelpLineRecordBytes);
    auto record = [](int usedVertical) {
        THelpLineTable r{};
        for (int i = 0; i < kHelpLineSlots; ++i) {
            r.vertical[i] = i < usedVertical ? f32(i) : kNoHelpLine;
            r.horizontal[i] = kNoHelpLine;
        }
        return r;
    };
    const TExtent2D box = MakeBox(10, 20, 30, 40);
    THelpLineTable r = record(47);
    auto added = AddObjectHelpLines(r, box, 2);
    ASSERT_EQ(added.size(), 6u);
    EXPECT_EQ(added[0].slot, 48);
    EXPECT_EQ(added[1].slot, 49);
    EXPECT_EQ(added[2].slot, 50);
    EXPECT_FLOAT_EQ(r.vertical[47], 8);
    EXPECT_FLOAT_EQ(r.vertical[48], 20);
    EXPECT_FLOAT_EQ(r.vertical[49], 32);
    EXPECT_EQ(added[3].slot, 1);
    EXPECT_FLOAT_EQ(r.horizontal[0], 42);
    EXPECT_FLOAT_EQ(r.horizontal[2], 18);

    r = record(48);
    added = AddObjectHelpLines(r, box, 2);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].slot, 50);
    EXPECT_EQ(r.horizontal[0], kNoHelpLine);
}

}  // namespace
}  // namespace quor::test
