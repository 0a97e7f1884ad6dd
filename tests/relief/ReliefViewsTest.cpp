// The grey relief view and the relief info panel on the headless screen:
// every pixel of the view shows the height of the grid point under it (an
// oracle written here from the view transform), the column maps, the row
// limits of the partial redraw, and the panel's background by point count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/Palettes.h"

namespace quor::test {
namespace {

class ReliefViews : public HeadlessTest {
protected:
    ReliefViews() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        PlaceView(kView640);
        ClearScreen(kBackPixel);
    }
    // The screen pixel a palette index shows, drawn at the screen's corner.
    u32 IndexPixel(u8 index) {
        const u8 px[1] = {index};
        DrawGreyImage(0, 0, TGreyImage{1, 1, px});
        return Pixel(0, 0);
    }
};

TEST_F(ReliefViews, EveryPixelShowsTheHeightOfItsGridPoint) {
    const i32 rows = 5, columns = 6;
    std::vector<i16> h(rows * columns);
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) h[std::size_t(r * columns + c)] = i16(1000 * c + 100 * r);
    WriteAll(RunPath("RELAR0.TMR"),
             ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmax = 5400, .dx = 2, .dy = 2, .x0 = 10, .y0 = 10}, h));
    std::array<u8, 65536> table{};
    BuildHeightColourTable(5400, 0, table);
    std::vector<u32> colour(h.size());
    for (std::size_t k = 0; k < h.size(); ++k) colour[k] = IndexPixel(table[std::size_t(h[k])]);
    ClearScreen(kBackPixel);
    DrawGreyRelief();
    // The relief covers x 9..21 and y 9..19 mm (half a step beyond the
    // outer centres): screen x 76..124, rows from 450 - 19 x 4 on.
    int checked = 0;
    for (i32 y = kView640.top + 1; y <= kView640.bottom; ++y)
        for (i32 x = kView640.left; x <= kView640.right; ++x) {
            const f64 wx = (x - kView640.left) / 4.0, wy = (kView640.bottom - y) / 4.0;
            const f64 cf = (wx - 10) / 2, rf = (wy - 10) / 2;
            const bool inside = cf > -0.5 && cf < columns - 0.5 && rf > -0.5 && rf < rows - 0.5;
            const bool border = std::fabs(cf - std::round(cf + 0.5) + 0.5) < 0.2 || std::fabs(rf - std::round(rf + 0.5) + 0.5) < 0.2;
            if (border) continue;  // pixel edges on a cell boundary
            if (!inside) {
                ASSERT_EQ(Pixel(x, y), kBackPixel) << x << "," << y;
                continue;
            }
            const i32 c = i32(std::lround(cf)), fromBottom = i32(std::lround(rf));
            ASSERT_EQ(Pixel(x, y), colour[std::size_t((rows - 1 - fromBottom) * columns + c)]) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 400);
    // The partial redraw draws only between the screen rows of its extent.
    ClearScreen(kBackPixel);
    TExtent2D band{};
    band.min.x = 0;
    band.min.y = 13;
    band.max.x = 100;
    band.max.y = 15;
    DrawGreyReliefRows(band);
    for (i32 y = kView640.top + 1; y <= kView640.bottom; ++y) {
        if (y < 450 - 15 * 4 || y > 450 - 13 * 4) {
            EXPECT_EQ(CountPixels(kBackPixel, 76, y, 123, y), 48) << y;
        }
    }
    EXPECT_EQ(CountPixels(kBackPixel, 76, 450 - 14 * 4, 123, 450 - 14 * 4), 0);
}

TEST_F(ReliefViews, ColumnMapsAndTheScreenWindow) {
    TColumnMap map{};
    BuildScaledColumnMap(10, 4, map, 2.5f);
    const u16 scaled[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    for (std::size_t k = 0; k < std::size(scaled); ++k) EXPECT_EQ(map[k], scaled[k]) << k;
    EXPECT_EQ(map[3199], 3);
    // A relief starting left of the view: the run begins at the view's edge
    // and the map at the first visible column.
    TReliefHeader h{};
    InitReliefHeader(h, 3, 100, 0, 10, 1.0f, 1.0f, 0.01f, -20.0f, 0.0f, 0.0f, "T");
    TReliefVisibleRange range;
    i32 visible = 0, sx = 0, width = 0;
    ReliefScreenWindow(h, range, visible, sx, width);
    EXPECT_EQ(sx, kView640.left);
    EXPECT_EQ(range.FirstColumn, 20);
    EXPECT_EQ(width, 79 * 4 + 2);
    BuildColumnMap(width, h.columns, sx, map, h.x0, h.dx);
    EXPECT_EQ(map[0], 20);
    EXPECT_EQ(map[4], 21);
    EXPECT_EQ(map[std::size_t(width + 5)], 99);
    BuildRelativeColumnMap(width, h.columns, map, h.dx);
    EXPECT_EQ(map[4], 1);
}

TEST(ReliefInfo, GroupThousands) {
    const std::pair<i32, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {65534, "65.534"}, {4002, "4.002"}, {1234567, "1.234.567"},
        {2147483647, "2147.483.647"}};
    for (const auto& [v, want] : cases) {
        std::string got;
        GroupThousands(v, got);
        EXPECT_EQ(got, want) << v;
    }
}

class ReliefInfoPanelView : public HeadlessTest {
protected:
    ReliefInfoPanelView() : HeadlessTest(1024, 768) {}
};

TEST_F(ReliefInfoPanelView, BackgroundWarnsOfManyPoints) {
    NewParamBlock();
    ResetParamsToDefaults();
    struct Case {
        i32 rows, columns;
        i32 rgb;
    };
    const Case cases[] = {{2000, 2000, kReliefInfoFew}, {2000, 2001, kReliefInfoMany}, {5000, 5001, kReliefInfoTooMany}};
    for (const Case& c : cases) {
        TReliefHeader h{};
        InitReliefHeader(h, c.rows, c.columns, 0, 100, 0.1f, 0.1f, 0.01f, 0, 0, 0, "DEFREL");
        u8 bytes[128];
        ReliefHeaderFileBytes(h, bytes);
        WriteAll(RunPath("RELAR0.TMR"), std::string(reinterpret_cast<char*>(bytes), 128));
        ClearScreen(kBackPixel);
        DrawReliefInfoPanel();
        // Inside the coloured box, below the text lines.
        const u32 want = u32(((c.rgb & 0xFF) << 16) | (c.rgb & 0xFF00) | ((c.rgb >> 16) & 0xFF));
        EXPECT_EQ(Pixel(ScreenWidth - 100, ScreenHeight - 8), want) << c.columns;
        EXPECT_NE(CountPixels(want, ScreenWidth - 172, ScreenHeight - 179, ScreenWidth - 5, ScreenHeight - 5), 0);
    }
    if (HasFailure()) return;
    Backend().DumpPng(RunPath("relief-info.png"));
}

TEST(ReliefInfo, NoPanelBelow615Rows) {
    HeadlessBackend backend(800, 614);
    SetActiveBackend(&backend);
    OpenMainWindow();
    backend.Screen().Resize(800, 614, kBackPixel);
    DrawReliefInfoPanel();
    EXPECT_EQ(backend.Screen().At(790, 600), kBackPixel);
    ReleaseDrawDC();
    SetActiveBackend(nullptr);
}

}  // namespace
}  // namespace quor::test
