// Contour scan fill: filled 64 x 64 layers against an even-odd oracle per
// cell written apart from the code (tests/relief/oracles/contour_fill.py),
// the same fill built from the crossing primitives scan line by scan line,
// and the primitives' own edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "relief/ContourFill.h"
#include "relief/ReliefLayerTestSupport.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class ContourFill : public test::RunDirTest {
protected:
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

using FillPolygon = std::vector<std::pair<f32, f32>>;

constexpr i32 kFillSide = 64;

void FillGrid(TReliefRaster& layer) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = layer.header.columns = kFillSide;
    layer.header.dx = layer.header.dy = 1.0f;
    layer.header.dz = 0.01f;
    layer.header.x0 = 0.0f;
    layer.header.y0 = 0.0f;
    ASSERT_TRUE(AllocLayerRows(layer));
    FillLayer(layer, kReliefUnset);
}

std::vector<TVectorRecord> FillRecords(const std::vector<FillPolygon>& polygons) {
    std::vector<TVectorRecord> records;
    for (const FillPolygon& p : polygons) {
        for (std::size_t k = 0; k < p.size(); ++k) records.push_back({u8(k == 0 ? 11 : 10), p[k].first, p[k].second, 0.0f});
        records.push_back({10, p[0].first, p[0].second, 0.0f});
    }
    return records;
}

// The layer as rows of '1' (filled) and '0', memory row 0 first.
std::string FillPicture(const TReliefRaster& layer, i16 value) {
    std::string s;
    for (i32 i = 0; i < layer.Rows(); ++i) {
        for (i32 k = 0; k < layer.Columns(); ++k) s += layer.Row(i)[k] == value ? '1' : '0';
        s += '\n';
    }
    return s;
}

std::string FillCaseText(const std::vector<FillPolygon>& polygons, bool frame) {
    std::ostringstream o;
    o.precision(9);
    o << "grid " << kFillSide << " " << kFillSide << " 0 0 1 1\nframe " << (frame ? 1 : 0) << "\n";
    for (const FillPolygon& p : polygons) {
        o << "contour";
        for (const auto& [x, y] : p) o << " " << x << " " << y;
        o << " " << p[0].first << " " << p[0].second << "\n";
    }
    return o.str();
}

FillPolygon FillSquare(f32 x1, f32 y1, f32 x2, f32 y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

// The first scan line of a top edge at y (dy 1, y0 0): 0.1 above its row.
f32 FillScanLineOf(f32 top) {
    TReliefHeader h{};
    h.rows = h.columns = kFillSide;
    h.dx = h.dy = 1.0f;
    TExtent2D e;
    e.min = {1, 0.0f, 0.0f};
    e.max = {5, 1.0f, top};
    f64 start = 0, end = 0;
    GridScanRange(start, end, h, e);
    return f32(start);
}

// A comb of teeth narrower than a cell: 2 x teeth crossings on a line.
FillPolygon FillComb(i32 teeth) {
    FillPolygon p;
    const f32 w = 60.0f / f32(teeth);
    p.push_back({2.0f, 20.3f});
    for (i32 t = 0; t < teeth; ++t) {
        const f32 x = 2.0f + w * f32(t);
        p.push_back({x, 40.3f});
        p.push_back({x + w * 0.5f, 40.3f});
        p.push_back({x + w * 0.5f, 25.3f});
        p.push_back({x + w, 25.3f});
    }
    p.push_back({62.0f, 20.3f});
    return p;
}

FillPolygon FillStar(u32 seed, i32 points) {
    FillPolygon p;
    u32 s = seed;
    for (i32 k = 0; k < points; ++k) {
        s = s * 1664525u + 1013904223u;
        const f64 r = 8.0 + f64(s >> 8) / f64(1u << 24) * 40.0;
        const f64 a = 2.0 * M_PI * k / points;
        p.push_back({f32(32.0 + r * std::cos(a)), f32(31.0 + r * std::sin(a))});
    }
    return p;
}

TEST_F(ContourFill, FilledLayersEqualTheEvenOddOracleCellForCell) {
    const f32 onLine = FillScanLineOf(50.3f);  // 50.1: a scan line
    struct Case {
        const char* what;
        std::vector<FillPolygon> polygons;
        bool frame;
    };
    const std::vector<Case> cases = {
        {"nested squares fill the ring", {FillSquare(5.2f, 6.3f, 50.7f, 55.6f), FillSquare(20.4f, 18.8f, 30.1f, 40.2f)}, false},
        {"nested squares with the frame", {FillSquare(5.2f, 6.3f, 50.7f, 55.6f), FillSquare(20.4f, 18.8f, 30.1f, 40.2f)}, true},
        {"a contour over the left edge", {{{-20.0f, 10.3f}, {30.6f, 12.4f}, {25.0f, 44.7f}}}, false},
        {"a contour right of the grid", {FillSquare(70.0f, 10.0f, 90.0f, 30.0f)}, false},
        {"vertices exactly on scan lines",
         {FillSquare(3.0f, 2.0f, 60.0f, 50.3f),
          {{10.0f, onLine - 30.0f}, {20.0f, onLine - 20.0f}, {30.0f, onLine - 30.0f}, {20.0f, onLine - 40.0f}},
          FillSquare(40.2f, onLine - 10.0f, 55.5f, onLine - 3.0f)},
         false},
        {"6000 crossings on one line", {FillComb(3000)}, false},
        {"a star", {FillStar(7u, 37)}, false},
        {"two stars with the frame", {FillStar(11u, 23), FillStar(12u, 9)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReliefRaster layer;
        FillGrid(layer);
        std::vector<TVectorRecord> records = FillRecords(c.polygons);
        i32 count = i32(records.size());
        TExtent2D extent;
        RecordsExtent(records.data(), count, extent);
        i32 row = 0;
        FillContours(layer, row, records, count, extent, 77, c.frame ? 0 : 1);
        EXPECT_EQ(count, i32(FillRecords(c.polygons).size()) + (c.frame ? 5 : 0));
        WriteAll(RunPath("case.txt"), FillCaseText(c.polygons, c.frame));
        ASSERT_TRUE(test::RunReliefOracle("contour_fill.py", "'" + RunPath("case.txt") + "' '" + RunPath("want.txt") + "'"));
        EXPECT_EQ(FillPicture(layer, 77), ReadAll(RunPath("want.txt")));

        // The same fill from the primitives, scan line by scan line.
        TReliefRaster slow;
        FillGrid(slow);
        std::vector<TVectorRecord> again = FillRecords(c.polygons);
        i32 n = i32(again.size());
        TExtent2D e = extent;
        if (c.frame) AddFillFrame(slow, again, n, e);
        f64 y = 0, end = 0;
        GridScanRange(y, end, slow.header, e);
        TCrossingList crossings;
        for (; y >= end; y -= 1.0) {
            i32 found = 0;
            ScanLineCrossings(again.data(), n, crossings, found, 1.0 / 20.0, y);
            if (found == 0) continue;
            SelectLayerRow(slow, row, y);
            FillCrossingPairs(crossings, found, slow.header, 77);
        }
        EXPECT_EQ(FillPicture(slow, 77), FillPicture(layer, 77));
    }
}

TEST_F(ContourFill, EscEndsTheFillAsCancelled) {
    static int polls;
    polls = 0;
    KernelSignals.escPressed = [] { return ++polls == 2; };  // after the second scan line
    TReliefRaster layer;
    FillGrid(layer);
    std::vector<TVectorRecord> records = FillRecords({FillSquare(5.2f, 6.3f, 50.7f, 55.6f)});
    i32 count = i32(records.size()), row = 0;
    TExtent2D extent;
    RecordsExtent(records.data(), count, extent);
    FillContours(layer, row, records, count, extent, 1, 1);
    EXPECT_EQ(CamError, 1);
    const std::string picture = FillPicture(layer, 1);
    // Line 56.1 misses the square, line 55.1 fills columns 5 to 51, then Esc.
    EXPECT_EQ(std::count(picture.begin(), picture.end(), '1'), 47);
    EXPECT_EQ(polls, 2);
}

TEST_F(ContourFill, CrossingPrimitives) {
    // Ties go to the later entry; used and too-low entries are never chosen.
    TCrossingList c = {{1, 5.0f}, {1, 9.0f}, {0, 50.0f}, {1, 9.0f}, {1, -20000.0f}};
    i32 index = -1;
    MaxCrossingIndex(c, 5, index);
    EXPECT_EQ(index, 3);
    for (auto& e : c) e.flag = 0;
    MaxCrossingIndex(c, 5, index);
    EXPECT_EQ(index, 5);
    // A vertex on the line moves the line down by the step.
    const std::vector<TVectorRecord> tri = {{11, 0.0f, 0.0f, 0}, {10, 10.0f, 10.0f, 0}, {10, 20.0f, 0.0f, 0}, {10, 0.0f, 0.0f, 0}};
    TCrossingList found;
    i32 n = 0;
    ScanLineCrossings(tri.data(), 4, found, n, 1.0, 10.0);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(+found[0].coordinate, 9.0f);
    EXPECT_FLOAT_EQ(+found[1].coordinate, 11.0f);
    ScanColumnCrossings(tri.data(), 4, found, n, 1.0f, 10.0f);  // through the apex: moved to x 9
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(+found[0].coordinate, 9.0f);
    EXPECT_FLOAT_EQ(+found[1].coordinate, 0.0f);
    // Eleven tries on vertices: nothing.
    std::vector<TVectorRecord> stairs = {{11, 0.0f, 10.0f, 0}};
    for (i32 k = 1; k <= 11; ++k) stairs.push_back({10, f32(k), 10.0f - f32(k), 0});
    ScanLineCrossings(stairs.data(), i32(stairs.size()), found, n, 1.0, 10.0);
    EXPECT_EQ(n, 0);
}

TEST_F(ContourFill, ExtentSnapAndScanRange) {
    // From 200000 records on: text 1097 and only the first 200000 count;
    // path breaks become move-tos.
    std::vector<TVectorRecord> many(250000, TVectorRecord{10, 1.0f, 1.0f, 0.0f});
    many[199999] = {10, 5.0f, -4.0f, -10000.0f};
    many[200000] = {10, 900.0f, 900.0f, 0.0f};
    test::BoxRecorder boxes;
    TExtent2D e;
    RecordsExtent(many.data(), i32(many.size()), e);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FLOAT_EQ(+e.max.x, 5.0f);
    EXPECT_FLOAT_EQ(+e.min.y, -4.0f);
    EXPECT_EQ(+many[199999].kind, 11);
    EXPECT_EQ(+many[200000].kind, 10);
    RecordsExtent(many.data(), 1, e);
    EXPECT_GT(+e.min.x, +e.max.x);  // empty

    TReliefHeader h{};
    h.rows = 10;
    h.columns = 20;
    h.dx = 0.5f;
    h.dy = 2.0f;
    h.x0 = 1.0f;
    h.y0 = 3.0f;
    EXPECT_FLOAT_EQ(SnapColumnX(h, 2.3f), 2.5f);
    EXPECT_FLOAT_EQ(SnapColumnX(h, -40.0f), 1.0f);
    EXPECT_FLOAT_EQ(SnapColumnX(h, 400.0f), 10.5f);
    EXPECT_FLOAT_EQ(SnapRowY(h, 100.0f), 21.0f);
    // Contours above the grid top start at the top row + 0.1 dy and run
    // down to 0.1 dy below their bottom, kept within the grid.
    TExtent2D above{{1, 0.0f, 50.0f}, {5, 5.0f, 80.0f}};
    f64 start = 0, end = 0;
    GridScanRange(start, end, h, above);
    EXPECT_FLOAT_EQ(f32(start), 21.2f);
    EXPECT_FLOAT_EQ(f32(end), 21.2f);
    TExtent2D low{{1, 0.0f, -50.0f}, {5, 5.0f, 8.0f}};
    GridScanRange(start, end, h, low);
    EXPECT_FLOAT_EQ(f32(start), 7.2f);
    EXPECT_FLOAT_EQ(f32(end), 2.8f);
}

}  // namespace
}  // namespace quor
