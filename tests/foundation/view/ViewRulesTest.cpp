// The view's number and colour rules: ruler and grid steps, work-area
// margins, layer and record colours, the ruler and coordinate texts.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/files/LayerColors.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

using ViewRules = test::RunDirTest;

TEST_F(ViewRules, RulerStepIsOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        f32 scale;
        f32 step;
        i16 decimals;
    };
    const Case cases[] = {
        {10, 5, 0},        // b = 9.6 mm
        {1000, 0.1f, 2},   // b = 0.096 mm
        {1, 50, 0},        // b = 96
        {2, 20, 0},        // b = 48
        {0.5f, 100, 0},    // b = 192
        {300, 0.5f, 1},    // b = 0.32
        {96, 1, 1},        // b = 1 exactly takes the small branch
        {0.005f, 20000, 0} // b above 10000 is taken from 120 / scale
    };
    for (const Case& c : cases) {
        f32 step;
        i16 decimals;
        RulerStep(c.scale, step, decimals);
        EXPECT_FLOAT_EQ(step, c.step) << c.scale;
        EXPECT_EQ(decimals, c.decimals) << c.scale;
        EXPECT_FLOAT_EQ(GridStep(c.scale), c.step);
    }
    // No scale at all gives a step and returns.
    f32 step;
    i16 decimals;
    RulerStep(0, step, decimals);
    EXPECT_GT(step, 0);
}

TEST_F(ViewRules, WorkAreaMarginsArePercentOrMillimetresAndNeverOverlap) {
    const TExtent2D limits = {{1, 0, 0}, {5, 100, 50}};
    struct Case {
        f32 left, bottom, right, top;
        f32 wl, wb, wr, wt;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {10, 20, -5, -3, 10, 10, 5, 3},
        {60, 0, 60, 0, 49.5f, 0, 49.5f, 0},   // 120 % of the width shrinks to 99 mm
        {0, -40, 0, -30, 0, 28, 0, 21},       // 70 mm of 50 shrink to 49 mm
    };
    for (const Case& c : cases) {
        TWorkAreaMargins m = WorkAreaMarginsOf(limits, c.left, c.bottom, c.right, c.top);
        EXPECT_FLOAT_EQ(m.left, c.wl);
        EXPECT_FLOAT_EQ(m.bottom, c.wb);
        EXPECT_FLOAT_EQ(m.right, c.wr);
        EXPECT_FLOAT_EQ(m.top, c.wt);
    }
}

TEST_F(ViewRules, LayerColoursRepeatEveryFiftyAndTwentySeven) {
    struct Case {
        i16 layer;
        i16 back;
        u8 code;
        i16 label;
    };
    const Case cases[] = {
        {0, 0, 8, 15},   {0, 274, 7, 274}, {1, 0, 6, 15},   {2, 0, 2, 15},   {4, 0, 1, 15},
        {6, 0, 14, 274}, {9, 0, 9, 274},   {10, 0, 13, 274}, {11, 0, 16, 15}, {26, 0, 31, 15},
        {27, 0, 8, 15},  {38, 0, 16, 15},  {50, 0, 8, 15},  {-1, 0, 6, 15},
    };
    for (const Case& c : cases) {
        ViewBackColor = c.back;
        EXPECT_EQ(LayerColor(c.layer), c.code) << c.layer;
        EXPECT_EQ(LayerLabelColor(c.layer), c.label) << c.layer;
    }
}

TEST_F(ViewRules, StoredRgbValuesMapToColourCodesByExactMatch) {
    struct Case {
        i32 rgb;
        i16 code;
    };
    const Case cases[] = {
        {0x000000, 0}, {0x800000, 1},  {0x008000, 2},  {0x808000, 3},  {0x000080, 4},  {0x008080, 6},
        {0x800080, 5}, {0xC0C0C0, 7},  {0x808080, 8},  {0xFF0000, 9},  {0x00FF00, 10},
        {0xFFFF00, 11}, {0x0000FF, 12}, {0xFF00FF, 13}, {0x00FFFF, 14}, {0x123456, 15},
        {0x01000000, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RgbToDosColor(c.rgb), c.code) << std::hex << c.rgb;
        TVectorRecord r = MakeRecord(151, 0, 0);
        SetRecordInt(r, c.rgb);
        EXPECT_EQ(RecordColor(r), c.code);
        r.kind = 10;
        EXPECT_EQ(RecordColor(r), 0);
    }
}

TEST_F(ViewRules, RulerAndCoordinateTexts) {
    EXPECT_EQ(FormatTrimmed(5, 0), "5");
    EXPECT_EQ(FormatTrimmed(100, 0), "100");
    EXPECT_EQ(FormatTrimmed(0.5f, 1), "0.5");
    EXPECT_EQ(FormatTrimmed(0.1f, 2), "0.1");
    EXPECT_EQ(FormatTrimmed(10, 2), "10");
    EXPECT_EQ(FormatTrimmed(2.5f, 2), "2.5");

    EXPECT_EQ(FormatCoordinate(-250.5f), "-250.50000");
    EXPECT_EQ(FormatCoordinate(5.25f), " 5.25000");
    EXPECT_EQ(FormatCoordinate(12.5f), " 12.5000");
    EXPECT_EQ(FormatCoordinate(999.25f), " 999.250");
    EXPECT_EQ(FormatCoordinate(1234.5f), " 1234.50");
    EXPECT_EQ(FormatCoordinate(123456.75f), "123456.75");
    EXPECT_EQ(FormatCoordinate(-1.0e9f).size(), 10u);
}

}  // namespace
