// The surface through support points: grids as read (counts from the file,
// refusals), the linear and the spline height against planes and plateaus,
// the fine grid's size, cells out of the rows' reach, the generated grid
// (counts, spacing, the three height sources with the working relief
// untouched), a point written back with its row's move, the object's line,
// the store back of a re-edited object longer than 5000 records, the
// interpolation's icon and the row-profile window over the relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "relief/ProjectNames.h"
#include "relief_forms/SupportPointSurfaceForm.h"
#include "relief_forms/SupportPointGridEditor.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "foundation/view/View.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "support/ViewSetup.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::Rec;

// A grid of ny rows and nx points from (x0, y0) at the steps, z = f(x, y).
template <typename F>
std::vector<TVectorRecord> Grid(i32 nx, i32 ny, f32 x0, f32 y0, f32 sx, f32 sy, F f) {
    std::vector<TVectorRecord> r;
    for (i32 j = 0; j < ny; ++j) {
        r.push_back(Rec(11, x0, y0 + j * sy));
        for (i32 i = 0; i < nx; ++i) r.push_back(Rec(12, x0 + i * sx, y0 + j * sy, f(x0 + i * sx, y0 + j * sy)));
    }
    return r;
}

class Surface : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
        // The area: a rectangle inside the grid of 0.5 mm points.
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(4, 4, 22)));
    }
    std::vector<i16> Layer(u8 interpolation, f32 base, const std::vector<TVectorRecord>& grid, bool* ok = nullptr) {
        WriteAll(RunPath(kSupportGridFile), test::RecordBytes(grid));
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        TSurfaceValues v;
        v.interpolation = interpolation;
        v.baseHeight = base;
        const bool done = SurfaceLayer(v, layer, row);
        if (ok) *ok = done;
        return test::LayerValues(layer);
    }
    test::ReliefSpec spec_;
};

TEST_F(Surface, GridsTakeTheirCountsFromTheRecordsAndRefuseWhatIsNoGrid) {
    TReliefSupportGrid g;
    ASSERT_TRUE(SupportGridOf(Grid(5, 4, 0, 0, 1, 1, [](f32, f32) { return 0.0f; }), g));
    EXPECT_EQ(g.nx, 5);
    EXPECT_EQ(g.ny, 4);
    EXPECT_EQ(g.At(2, 3), 16u);
    auto flat = [](f32, f32) { return 0.0f; };
    std::vector<TVectorRecord> unequal = Grid(4, 4, 0, 0, 1, 1, flat);
    unequal.erase(unequal.begin() + 7);
    std::vector<TVectorRecord> notANumber = Grid(4, 4, 0, 0, 1, 1, flat);
    notANumber[3].value = std::numeric_limits<f32>::quiet_NaN();
    std::vector<TVectorRecord> cut = Grid(4, 4, 0, 0, 1, 1, flat);
    cut.resize(cut.size() - 2);
    std::vector<TVectorRecord> draw = Grid(4, 4, 0, 0, 1, 1, flat);
    draw[2].kind = 10;
    std::vector<TVectorRecord> noMove = Grid(4, 4, 0, 0, 1, 1, flat);
    noMove.erase(noMove.begin());
    const struct {
        const char* what;
        std::vector<TVectorRecord> records;
    } bad[] = {
        {"rows of different length", unequal},
        {"a height that is not a number", notANumber},
        {"the last row cut", cut},
        {"a draw record", draw},
        {"no move first", noMove},
        {"two rows", Grid(4, 2, 0, 0, 1, 1, flat)},
        {"two points a row", Grid(2, 4, 0, 0, 1, 1, flat)},
        {"51 points a row", Grid(51, 3, 0, 0, 1, 1, flat)},
        {"nothing", {}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(SupportGridOf(b.records, g));
        EXPECT_EQ(g.nx, 0);
        bool ok = true;
        const std::vector<i16> layer = Layer(kSurfaceSpline, 0, b.records, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(std::all_of(layer.begin(), layer.end(), [](i16 v) { return v == kFormUnsetValue; }));
    }
}

TEST_F(Surface, APlateauAndAPlaneInBothInterpolations) {
    const std::vector<TVectorRecord> flat = Grid(4, 4, 2.9f, 2.9f, 24.2f / 3, 24.2f / 3, [](f32, f32) { return 0.0f; });
    const auto plane = [](f64 x, f64 y) { return 0.05 * x - 0.03 * y + 1.0; };
    const std::vector<TVectorRecord> tilted =
        Grid(5, 4, 2.9f, 2.9f, 24.2f / 4, 24.2f / 3, [&](f32 x, f32 y) { return f32(plane(x, y)); });
    // The range of the plane over the area: 1 % of it for the spline.
    const f64 range = 0.05 * 22 + 0.03 * 22;
    for (u8 interpolation : {kSurfaceLinear, kSurfaceSpline}) {
        SCOPED_TRACE(int(interpolation));
        const std::vector<i16> plateau = Layer(interpolation, 0.75f, flat);
        int set = 0;
        for (i32 j = 0; j < 64; ++j)
            for (i32 i = 0; i < 64; ++i) {
                const i16 v = plateau[std::size_t(j * 64 + i)];
                const bool inside = i >= 8 && i <= 52 && j >= 8 && j <= 52;
                if (i > 8 && i < 52 && j > 8 && j < 52) {
                    EXPECT_EQ(v, 75) << i << " " << j;
                }
                if (!inside) {
                    EXPECT_EQ(v, kFormUnsetValue) << i << " " << j;
                }
                set += v != kFormUnsetValue;
            }
        EXPECT_GE(set, 43 * 43);
        const std::vector<i16> layer = Layer(interpolation, 0, tilted);
        const f64 tolerance = interpolation == kSurfaceLinear ? 1.0 : std::max(1.0, 0.01 * range / 0.01);
        int worst = 0;
        for (i32 j = 9; j < 52; ++j)
            for (i32 i = 9; i < 52; ++i) {
                const f64 want = plane(i * 0.5, j * 0.5) / 0.01;
                const f64 got = layer[std::size_t(j * 64 + i)];
                worst = std::max(worst, int(std::ceil(std::fabs(got - want))));
                EXPECT_LE(std::fabs(got - want), tolerance) << i << " " << j;
            }
        RecordProperty(interpolation == kSurfaceLinear ? "linear-worst" : "spline-worst", worst);
    }
}

TEST_F(Surface, TheFineGridHasTwentyNodesASegment) {
    TReliefSupportGrid g;
    ASSERT_TRUE(SupportGridOf(Grid(3, 3, 0, 0, 10, 10, [](f32 x, f32) { return x / 10; }), g));
    TExtent2D e{};
    e.min = TQ2RRecord{1, 1, 1};
    e.max = TQ2RRecord{5, 19, 19};
    TSurfaceSpline s;
    ASSERT_TRUE(BuildSurfaceSpline(g, e, s));
    EXPECT_EQ(s.nx, 40);
    EXPECT_EQ(s.ny, 40);
    EXPECT_EQ(s.nodes.size(), 1600u);
    EXPECT_NEAR(s.sx, 18.0 / 39, 1e-9);
    // An extent without width or depth gives no steps: refused.
    e.max.x = 1;
    EXPECT_FALSE(BuildSurfaceSpline(g, e, s));
    EXPECT_TRUE(s.nodes.empty());
}

TEST_F(Surface, LinearCellsOutOfTheRowsReachStayUnset) {
    // The lowest row moved up to y = 10: below it no lower crossing.
    std::vector<TVectorRecord> g = Grid(4, 4, 2.9f, 2.9f, 24.2f / 3, 24.2f / 3, [](f32, f32) { return 1.0f; });
    for (i32 i = 0; i <= 4; ++i) g[std::size_t(i)].y = 10.0f;
    const std::vector<i16> layer = Layer(kSurfaceLinear, 0, g);
    for (i32 i = 9; i < 52; ++i) {
        EXPECT_EQ(layer[std::size_t(15 * 64 + i)], kFormUnsetValue) << i;  // y 7.5
        EXPECT_EQ(layer[std::size_t(25 * 64 + i)], 100) << i;              // y 12.5
    }
    EXPECT_TRUE(std::isnan(SurfaceLinearHeight(TReliefSupportGrid{}, 1, 1)));
}

TEST_F(Surface, TheGeneratedGridFollowsSpacingCountsAndSource) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 4, 4};
    e.max = TQ2RRecord{5, 24, 14};
    TSupportGridSettings s = SupportGridDefaults(e);
    EXPECT_FLOAT_EQ(s.xSpacing, 5.5f);
    i32 nx = 0, ny = 0;
    SupportGridCounts(e, s, nx, ny);
    EXPECT_EQ(nx, 4);         // round(22 / 5.5), the count 4
    EXPECT_EQ(ny, 3);         // round(11 / 5.5) = 2, raised to 3
    s.xSpacing = 0.41f * 22;  // above 0.4 Wx
    s.ySpacing = 0.5f;
    s.xCount = 50;
    s.yCount = 7;
    SupportGridCounts(e, s, nx, ny);
    EXPECT_EQ(nx, 3);
    EXPECT_EQ(ny, 7);  // 22 by the spacing, limited by the count

    // Source 0: flat, rows from 5 % outside the extent over 110 % of it.
    s = SupportGridDefaults(e);
    s.source = kSupportFlat;
    ASSERT_TRUE(WriteSupportGrid(e, s, nx, ny));
    TReliefSupportGrid g;
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, g));
    EXPECT_EQ(g.nx, nx);
    EXPECT_EQ(g.ny, ny);
    EXPECT_FLOAT_EQ(g.records[g.At(0, 0)].x, 3.0f);
    EXPECT_FLOAT_EQ(g.records[g.At(0, 0)].y, 3.5f);
    EXPECT_FLOAT_EQ(g.records[g.At(ny - 1, nx - 1)].x, 25.0f);
    EXPECT_FLOAT_EQ(g.records[g.At(ny - 1, nx - 1)].y, 14.5f);
    for (const TVectorRecord& r : g.records) EXPECT_EQ(f32(r.value), 0.0f);

    // Source 1: the relief at the nearest cell; the relief itself stays.
    std::vector<i16> heights(64 * 64);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16((k * 7919) % 500);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, heights));
    const std::string relief = Relief();
    s.source = kSupportRelief;
    s.xSpacing = s.ySpacing = 1.0f;  // f = 0.5: sampled from a resampled copy
    s.xCount = s.yCount = 5;
    ASSERT_TRUE(WriteSupportGrid(e, s, nx, ny));
    EXPECT_EQ(Relief(), relief);
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, g));
    EXPECT_TRUE(std::any_of(g.records.begin(), g.records.end(), [](const TVectorRecord& r) { return r.value > 0; }));
    s.xSpacing = s.ySpacing = 5.0f;  // f = 2.5: the working relief itself
    ASSERT_TRUE(WriteSupportGrid(e, s, nx, ny));
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, g));
    for (const TVectorRecord& r : g.records) {
        if (r.kind != 12) continue;
        const i32 column = std::clamp(i32(std::lround(r.x / 0.5)), 0, 63);
        const i32 row = std::clamp(i32(std::lround(r.y / 0.5)), 0, 63);
        // The file's rows run from the top down.
        EXPECT_NEAR(f32(r.value), heights[std::size_t((63 - row) * 64 + column)] * 0.01f, 1e-5) << r.x << " " << r.y;
    }
    EXPECT_EQ(Relief(), relief);

    // Source 2: the same seed gives the same heights, all within [0, h).
    s.source = kSupportRandom;
    s.randomHeight = 3;
    SupportGridSeed = 17;
    ASSERT_TRUE(WriteSupportGrid(e, s, nx, ny));
    const std::string first = ReadAll(RunPath(kSupportGridFile));
    ASSERT_TRUE(WriteSupportGrid(e, s, nx, ny));
    SupportGridSeed = 0;
    EXPECT_EQ(ReadAll(RunPath(kSupportGridFile)), first);
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, g));
    for (const TVectorRecord& r : g.records)
        if (r.kind == 12) {
            EXPECT_TRUE(r.value >= 0.0f && r.value < 3.0f);
        }

    // An extent without depth: no grid, no steps of 0.
    e.max.y = 4;
    EraseIfExists(RunPath(kSupportGridFile));
    EXPECT_FALSE(WriteSupportGrid(e, s, nx, ny));
    EXPECT_FALSE(Exists(RunPath(kSupportGridFile)));
}

TEST_F(Surface, APointWrittenBackTakesItsRowsMoveAlongAndTheNearestIsPicked) {
    TReliefSupportGrid g;
    ASSERT_TRUE(SupportGridOf(Grid(3, 3, 0, 0, 5, 5, [](f32, f32) { return 0.0f; }), g));
    WriteSupportPoint(g, g.At(1, 0), Rec(12, 1, 6, 2));
    WriteSupportPoint(g, g.At(1, 2), Rec(12, 11, 4, 3));
    TReliefSupportGrid back;
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, back));
    EXPECT_EQ(test::RecordBytes(back.records), test::RecordBytes(g.records));
    EXPECT_EQ(f32(back.records[4].x), 1.0f);  // row 1's move
    EXPECT_EQ(f32(back.records[4].y), 6.0f);
    EXPECT_EQ(f32(back.records[7].value), 3.0f);
    EXPECT_EQ(NearestSupportPoint(g, 10.6, 4.2, 1.0), i32(g.At(1, 2)));
    EXPECT_EQ(NearestSupportPoint(g, 10.6, 4.2, 0.1), -1);
    EXPECT_EQ(NearestSupportPoint(g, 3, 3, 0.5), -1);
}

TEST_F(Surface, TheInterpolationEntryShowsItsIconAndTheProfileWindowSpansTheRelief) {
    TReliefToolValues v;
    SurfaceDescriptor().defaults(v);
    const std::size_t entry = kSurfaceEntryInterpolation - 1;
    EXPECT_EQ(ReliefToolMenuEntries(SurfaceDescriptor(), v, 1)[entry].icon, "1_LINCUBIC32");
    EXPECT_EQ(ReliefToolMenuEntries(SurfaceDescriptor(), v, 1)[entry].caption, "Spline");
    SurfaceDescriptor().entries[entry].edit(v, i32(entry));
    EXPECT_EQ(ReliefToolMenuEntries(SurfaceDescriptor(), v, 1)[entry].icon, "1_LINLINEAR32");
    EXPECT_EQ(ReliefToolMenuEntries(SurfaceDescriptor(), v, 1)[entry].caption, "Linear");
    // The relief, 64 columns of 0.5 mm from x 0, at 4 px/mm from the view's
    // left edge: pixels 40 .. 40 + 31.75 mm; the view's width without one.
    test::PlaceView(test::kView640);
    TScreenWindow w = SupportRowProfileWindow();
    EXPECT_EQ(w.left, 40);
    EXPECT_NEAR(w.right, 40 + 4 * 31.75 - 1, 1);
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.bottom, 29);
    EraseIfExists(RunPath("RELAR0.TMR"));
    w = SupportRowProfileWindow();
    EXPECT_EQ(w.left, 40);
    EXPECT_EQ(w.right, 600);
}

TEST_F(Surface, ACancelAsksAndACancelledReEditDrawsItsGridInTheObjectColour) {
    RegisterReliefObjectType(ptSurfas, {.tool = ReliefToolSurface, .reEdit = nullptr, .reapply = ReapplySurfaceObject});
    test::PlaceView(test::kView640);
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(4, 4, 22)));
    // A new object: the grid dialog taken, a cancel answered No (back to
    // the menu), then applied.
    Script("wait 100\nkey F1\nwait 300\n" + RightClick() + "answer no\nwait 300\n" + Entry(kSurfaceEntryApply));
    ReliefToolSurface(1);
    test::Drain(Backend());
    ASSERT_NE(Store().find("SURFAS"), std::string::npos);
    // The re-edit cancelled (Yes): the grid shows in the object colour,
    // along its rows between the points too (row 0 at y 2.9 from x 2.9 in
    // steps of 24.2 / 3 mm: the middle of its first piece at x 6.93).
    PickObject(1);
    ClearScreen(test::kBackPixel);
    const u32 magenta = 0xFF00FFu;
    Script(RightClick() + "answer yes\nwait 300\n");
    ReliefToolSurface(0);
    test::Drain(Backend());
    i16 sx = 0, sy = 0;
    WorldToScreen(6.93f, 2.9f, sx, sy);
    EXPECT_GT(CountPixels(magenta, sx - 3, sy - 2, sx + 3, sy + 2), 0) << sx << " " << sy;
    EXPECT_EQ(Store().find("#000002"), std::string::npos);
}

TEST_F(Surface, TheLineTakesTheGridCountsAndAReEditStoresAWholeLongObjectBack) {
    // An object of more than 5000 records: a long contour and its grid.
    std::vector<TVectorRecord> area = {Rec(11, 4, 4)};
    for (int k = 1; k <= 6000; ++k) area.push_back(Rec(10, 4 + 22.0f * k / 6000, 4));
    for (const TVectorRecord& r : test::Square(4, 4, 22)) area.push_back(r.kind == 11 ? Rec(10, 26, 4) : r);
    area.back() = Rec(10, 4, 4);
    const std::vector<TVectorRecord> grid = Grid(4, 4, 2.9f, 2.9f, 24.2f / 3, 24.2f / 3, [](f32, f32) { return 1.0f; });
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(area));
    WriteAll(RunPath(kSupportGridFile), test::RecordBytes(grid));
    TReliefToolValues v;
    ReadSURFASObject(9, v);  // no line: base 0, nx = ny = 1, spline, ADD
    EXPECT_EQ(SurfaceValuesOf(v).interpolation, kSurfaceSpline);
    v.numbers[kSurfNx] = 4;
    v.numbers[kSurfNy] = 4;
    v.numbers[kSurfBase] = 0.5f;
    ASSERT_TRUE(WriteSURFASObject(kObjectSelectionFile, v));
    EXPECT_NE(Store().find("SURFAS 0.5 4 4 1 4"), std::string::npos) << Store();
    std::vector<TVectorRecord> object = test::RecordsOf(ReadAll(RunPath("VekAR1.TMP")));
    ASSERT_EQ(object.size(), area.size() + grid.size());
    const f32 tag = object.front().value;
    // The object layer: another object first, then this one.
    std::vector<TVectorRecord> layer = test::Square(40, 40, 2, -1005.0f);
    for (const TVectorRecord& r : object) layer.push_back(r);
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(layer));
    // The re-edit: the grid off, a point raised, appended again, stored back.
    SplitSelectionFile(kObjectSelectionFile, kSupportGridFile);
    EXPECT_EQ(ReadAll(RunPath(kSupportGridFile)), test::RecordBytes(grid));
    TReliefSupportGrid g;
    ASSERT_TRUE(ReadSupportGrid(kSupportGridFile, g));
    TVectorRecord p = g.records[g.At(2, 2)];
    p.value = 4.0f;
    WriteSupportPoint(g, g.At(2, 2), p);
    AppendToSelectionFile(kObjectSelectionFile, kSupportGridFile);
    ASSERT_TRUE(StoreSurfaceBack(kObjectSelectionFile));
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_EQ(stored.size(), 5 + object.size());
    EXPECT_EQ(f32(stored[5].value), tag);
    EXPECT_EQ(f32(stored[5 + area.size() + g.At(2, 2)].value), 4.0f);
    EXPECT_EQ(f32(stored.back().x), f32(object.back().x));
    // No such object: nothing changes.
    std::vector<TVectorRecord> other = test::RecordsOf(ReadAll(RunPath("VekAR1.TMP")));
    other.front().value = -1077.0f;
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(other));
    const std::string before = Objects();
    EXPECT_FALSE(StoreSurfaceBack(kObjectSelectionFile));
    EXPECT_EQ(Objects(), before);
}

}  // namespace
}  // namespace quor
