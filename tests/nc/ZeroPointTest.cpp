// The workpiece zero before output: which of the nine points of the data's
// box lies at the origin, the ranges the form shows, the move of the data
// file, and the preview's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "foundation/files/VectorRecords.h"
#include "nc/ZeroPoint.h"
#include "support/Fixture.h"

namespace quor {
namespace {

TExtent2D ZpBox(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, x0, y0};
    e.max = TQ2RRecord{5, x1, y1};
    return e;
}

TEST(ZeroPoint, CodeOfTheBoxPointAtTheOrigin) {
    struct Case {
        TExtent2D box;
        u8 code;
    };
    const Case cases[] = {
        {ZpBox(0, 0, 100, 50), 76},            // ul
        {ZpBox(-50, -25, 50, 25), 154},        // mm
        {ZpBox(-100, -50, 0, 0), 210},         // ro
        {ZpBox(-0.0009f, 0, 100, 50), 76},     // below 0.001 counts as 0
        {ZpBox(-0.002f, 0, 100, 50), 0},       // no column
        {ZpBox(10, 20, 110, 70), 0},           // outside point
        {ZpBox(-50, 0, 50, 50), 90},           // um
        {ZpBox(0, -50, 100, 0), 204},          // lo
    };
    for (const Case& c : cases) EXPECT_EQ(ZeroPointCodeOfExtent(c.box), c.code) << c.box.min.x << " " << c.box.min.y;
    // Buttons in reading order, 0 on "ext", codes off the table on none.
    for (std::size_t i = 0; i < kZeroPointCodes.size(); ++i) EXPECT_EQ(ZeroPointFormButton(kZeroPointCodes[i]), int(i));
    EXPECT_EQ(ZeroPointFormButton(0), kZeroPointExtButton);
    EXPECT_EQ(ZeroPointFormButton(64 + 63), -1);
}

TEST(ZeroPoint, RangesAndMovesAgree) {
    const TExtent2D box = ZpBox(0, 0, 100, 50);
    struct Case {
        u8 code;
        const char *xText, *yText;
        f64 x0, x1, y0, y1;
    };
    const Case cases[] = {
        {154, "", "", -50, 50, -25, 25},
        {204, "", "", 0, 100, -50, 0},
        {82, "", "", -100, 0, 0, 50},
        {0, "10", "20", 10, 110, 20, 70},
        {0, " 2,5 ", "-1e1", 2.5, 102.5, -10, 40},
        // Unreadable outside input keeps that axis where it is, in the
        // labels as in the move.
        {0, "abc", "20", 0, 100, 20, 70},
        {0, "1.2.3", "", 0, 100, 0, 50},
        {0, "nan", "0x10", 0, 100, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.xText + "' '" + c.yText + "'");
        const TZeroPointRanges r = ZeroPointRanges(c.code, box, c.xText, c.yText);
        EXPECT_DOUBLE_EQ(r.x0, c.x0);
        EXPECT_DOUBLE_EQ(r.x1, c.x1);
        EXPECT_DOUBLE_EQ(r.y0, c.y0);
        EXPECT_DOUBLE_EQ(r.y1, c.y1);
        f64 dx = 0, dy = 0;
        ZeroPointShift(c.code, box, c.xText, c.yText, dx, dy);
        EXPECT_DOUBLE_EQ(box.min.x + dx, c.x0);
        EXPECT_DOUBLE_EQ(box.min.y + dy, c.y0);
        EXPECT_DOUBLE_EQ(box.max.x + dx, c.x1);
        EXPECT_DOUBLE_EQ(box.max.y + dy, c.y1);
    }
    EXPECT_EQ(ZeroPointFormat(-50), "  -50.000");
    f64 dx = 0, dy = 0;
    EXPECT_FALSE(ZeroPointShift(76, box, "", "", dx, dy)) << "the point already at the origin";
    EXPECT_FALSE(ZeroPointShift(255, box, "", "", dx, dy));
    EXPECT_FALSE(ZeroPointShift(0, box, "0", "0", dx, dy));
}

TEST(ZeroPoint, PreviewSizeAndNoScaleForAPoint) {
    struct Case {
        TExtent2D box;
        bool drawable;
        i32 width, height;
    };
    const Case cases[] = {
        {ZpBox(0, 0, 100, 50), true, 360, 181},     // 3.6 px per mm
        {ZpBox(0, 0, 10, 100), true, 144, 322},     // narrow: at least 144 wide
        {ZpBox(0, 0, 100, 0.01f), true, 360, 144},  // flat
        {ZpBox(0, 0, 0, 0), false, 144, 144},       // a single point
        {ZpBox(5, 5, 5, 5), false, 144, 144},
    };
    for (const Case& c : cases) {
        const TZeroPointPreview p = LayoutZeroPointPreview(c.box);
        EXPECT_EQ(p.drawable, c.drawable);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        if (p.drawable) {
            EXPECT_GT(p.scale, 0.0f);
        }
    }
}

class ZeroPointDataFile : public test::RunDirTest {};

TEST_F(ZeroPointDataFile, ApplyMovesEveryPointOnce) {
    const std::string file = RunPath("VekAR1.TMP");
    test::WriteRecordFile(file, {MakeRecord(11, 0, 0), MakeRecord(10, 100, 0), MakeRecord(10, 100, 50),
                                 MakeRecord(10, 0, 50), MakeRecord(10, 0, 0)});
    ZeroPointFile = file;
    ASSERT_TRUE(ReadZeroPointExtent(file, ZeroPointExtent));
    ZeroPointCode = 154;
    ApplyZeroPoint("", "");
    const std::vector<TVectorRecord> moved = test::ReadRecordFile(file);
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_FLOAT_EQ(f32(moved[0].x), -50);
    EXPECT_FLOAT_EQ(f32(moved[0].y), -25);
    EXPECT_FLOAT_EQ(f32(moved[2].x), 50);
    EXPECT_FLOAT_EQ(f32(moved[2].y), 25);
    // An empty or missing file: the zero box, nothing moved, no failure.
    test::WriteRecordFile(file, {});
    EXPECT_FALSE(ReadZeroPointExtent(file, ZeroPointExtent));
    EXPECT_EQ(f32(ZeroPointExtent.max.x), 0.0f);
    EXPECT_FALSE(ReadZeroPointExtent(RunPath("none.TMP"), ZeroPointExtent));
}

}  // namespace
}  // namespace quor
