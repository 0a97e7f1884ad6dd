// The nesting run on occupancy grids: grid step and grid limits, the
// rasteriser (crossings, a scanline through a vertex), the fit test, the
// choice of orientation, the parts table, and a whole run with the real
// outline offset checked by shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "NestFiles.h"
#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/ContourGrouping.h"
#include "jobs/NestingRun.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// The part itself as its outline: placements without the cutter's offset.
bool NestPlainOutline(const std::vector<TVectorRecord>& part, f32, std::vector<TVectorRecord>& outline) {
    outline = part;
    return true;
}

class NestingKernel : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // A group file of the parts, each behind a separator, and its table.
    void LoadParts(const std::vector<TrackRecs>& shapes) {
        recs_.clear();
        for (const TrackRecs& s : shapes) {
            recs_.push_back(MakeRecord(128, -1, 0, 0));
            recs_.insert(recs_.end(), s.begin(), s.end());
        }
        last_ = BuildNestParts(recs_, parts_);
    }
    std::vector<TVectorRecord> RunPlain(const TNestSettings& s, const TExtent2D& sheet, f32& used) {
        WriteTrackFile("out.TMP", {});
        NestingRun(s, 0.0f, recs_, parts_, "out.TMP", 2, used, sheet, last_, 100.0f,
                   TNestRunIo{nullptr, NestPlainOutline});
        return ReadTrackFile("out.TMP");
    }
    std::vector<TVectorRecord> recs_;
    std::vector<TNestPart> parts_;
    i32 last_ = -1;
};

TEST(NestingGrid, StepsAndGridLimits) {
    struct Case {
        f32 side;
        i32 accuracy;
        f32 step;
    } cases[] = {
        {1000, 2, 1.0f}, {1000, 1, 2.0f}, {1000, 3, 0.5f}, {1000, 4, 0.2f}, {1000, 9, 1.0f},
        {24, 4, 0.0f},  // the step rounds to nothing: no usable grid
        {26, 4, 0.01f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(NestGridStep(c.side, c.accuracy), c.step) << c.side << " " << c.accuracy;
    EXPECT_EQ(NestGridStep(std::numeric_limits<f32>::quiet_NaN(), 2), 0.0f);

    TNestGrid g;
    CamError = 0;
    ASSERT_TRUE(NewNestGrid(g, MakeBox(0, 0, 1000, 500), NestGridStep(1000, 2)));
    EXPECT_EQ(g.columns, 1000);
    EXPECT_EQ(g.rows, 500);
    EXPECT_EQ(+g.header.kind, 2);
    EXPECT_EQ(+g.header.zmax, 200);
    EXPECT_EQ(g.header.name.Str(), "Nesting");
    EXPECT_FLOAT_EQ(+g.header.dx, 1.0f);
    // Refused: too many columns, a step of 0, a NaN extent.
    for (auto [box, step] : {std::pair{MakeBox(0, 0, 40000, 10), 1.0f}, std::pair{MakeBox(0, 0, 10, 10), 0.0f},
                             std::pair{MakeBox(0, 0, std::numeric_limits<f32>::quiet_NaN(), 10), 1.0f}}) {
        CamError = 0;
        EXPECT_FALSE(NewNestGrid(g, box, step));
        EXPECT_EQ(CamError, kNestGridTooLarge);
    }
    CamError = 0;
}

TEST(NestingGrid, TurnsStridesAndClampedSettings) {
    const i32 turns[] = {4, 1, 2, 4, 8, 12, 18, 36, 4};
    for (i32 k = 0; k <= 8; ++k) EXPECT_EQ(NestTurnCount(k), turns[k]) << k;
    EXPECT_EQ(NestStride(3), 3);
    EXPECT_EQ(NestStride(5), 1);
    TNestSettings s;
    s.toolSlot = 500;
    s.accuracy = 9;
    s.plateMode = 0;
    s.turning = -3;
    s.margin = std::numeric_limits<f32>::quiet_NaN();
    s.targetLayer = 99;
    ClampNestSettings(s, 20);
    EXPECT_EQ(s.toolSlot, 199);
    EXPECT_EQ(s.accuracy, 4);
    EXPECT_EQ(s.stride, 1);
    EXPECT_EQ(s.plateMode, 1);
    EXPECT_EQ(s.turning, 1);
    EXPECT_EQ(s.targetLayer, 20);
    EXPECT_EQ(s.margin, 0.0f);
}

TEST(NestingRaster, ScanlineThroughAVertexIsLowered) {
    // A diamond with vertices at y = 0, 5 and 10: the scanline at 5 passes
    // through two of them and is taken at 5 - shift.
    const TrackRecs d = TrackPolygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    std::vector<f32> xs;
    ScanlineCrossings(d.data(), i32(d.size()), 5.0f, 0.05f, xs);
    ASSERT_EQ(xs.size(), 2u);
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0.05, 1e-4);
    EXPECT_NEAR(xs[1], 9.95, 1e-4);
    // Between vertices no lowering.
    ScanlineCrossings(d.data(), i32(d.size()), 2.5f, 0.05f, xs);
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 2.5, 1e-4);
}

TEST(NestingRaster, SquareWithHoleFillsItsCellsOnly) {
    TrackRecs ring = TrackRectangle(0, 0, 20, 20, true);
    const TrackRecs hole = TrackRectangle(5, 5, 15, 15, false);
    ring.insert(ring.end(), hole.begin(), hole.end());
    TNestGrid g;
    ASSERT_TRUE(NewNestGrid(g, MakeBox(0, 0, 20, 20), 1.0f));
    ASSERT_TRUE(RasterisePart(g, ring.data(), i32(ring.size()), MakeBox(0, 0, 20, 20)));
    EXPECT_EQ(g.Row(2)[10], kNestCellFull);
    EXPECT_EQ(g.Row(10)[2], kNestCellFull);
    EXPECT_EQ(g.Row(10)[10], 0) << "the hole stays free";
    EXPECT_EQ(g.Row(19)[19], kNestCellFull);
}

TEST(NestingRaster, FirstFitKeepsPartsApartAndGoesLowestRowFirst) {
    TNestGrid sheet, part;
    ASSERT_TRUE(NewNestGrid(sheet, MakeBox(0, 0, 20, 10), 1.0f));
    ASSERT_TRUE(NewNestGrid(part, MakeBox(0, 0, 4, 4), 1.0f));
    std::fill(part.cells.begin(), part.cells.end(), kNestCellFull);
    i32 row = -1, column = -1;
    ASSERT_TRUE(FindFirstFit(sheet, part, 1, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    AddPartToSheet(sheet, part, row, column);
    ASSERT_TRUE(FindFirstFit(sheet, part, 1, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 4) << "a cell of 100 and another of 100 collide";
    ASSERT_TRUE(FindFirstFit(sheet, part, 3, row, column));
    EXPECT_EQ(column, 6) << "stride 3 reaches column 6 first";
    // The indexed sheet finds the same positions.
    NestIndexSheet(sheet);
    for (i32 stride : {1, 3}) {
        i32 r2 = -1, c2 = -1;
        ASSERT_TRUE(FindFirstFit(sheet, part, stride, r2, c2));
        EXPECT_EQ(c2, stride == 1 ? 4 : 6);
    }
    AddPartToSheet(sheet, part, 0, 4);
    ASSERT_TRUE(FindFirstFit(sheet, part, 1, row, column));
    EXPECT_EQ(column, 8) << "the index follows the parts added";
    EXPECT_NEAR(SheetUsage(sheet), 40.0, 1e-4);
    EXPECT_EQ(PlacementScore(sheet, part, 0, 8), 4 * 11) << "rows 0-3 end at column 11";
    // A part as large as the sheet finds no place.
    TNestGrid big;
    ASSERT_TRUE(NewNestGrid(big, MakeBox(0, 0, 4, 10), 1.0f));
    EXPECT_FALSE(FindFirstFit(sheet, big, 1, row, column));
}

TEST(NestingPlate, AdjustmentsOfTheAutomaticPlateSize) {
    struct Case {
        i32 mode;
        bool failed, shrunk;
        f32 used;
        f32 width, height;  // afterwards, from 100 x 50
        bool shrunkAfter;
        int adjustments;
    } cases[] = {
        {3, false, false, 60, 100 * 60.0f / 94, 50, true, 1},  // narrowed to 60/94 of its width
        {4, false, false, 60, 100, 50 * 60.0f / 94, true, 1},
        {2, false, false, 47, 100 * std::sqrt(0.5f), 50 * std::sqrt(0.5f), true, 1},
        {2, true, false, 30, 112, 56, false, 1},  // a failed trial enlarges, used counts as 101
        {3, true, false, 30, 125, 50, false, 1},
        {4, true, false, 30, 100, 62.5f, false, 1},
        {3, true, true, 100, 100, 50, true, 0},  // never enlarged once it was shrunk
        {2, false, false, 95, 100, 50, false, 0},  // 93 % or more: kept
    };
    for (const Case& c : cases) {
        TPlateStep p;
        p.width = 100;
        p.height = 50;
        p.used = c.used;
        p.shrunk = c.shrunk;
        AdjustPlateSize(c.mode, c.failed, p);
        EXPECT_NEAR(p.width, c.width, 1e-3) << c.mode << " " << c.used;
        EXPECT_NEAR(p.height, c.height, 1e-3) << c.mode << " " << c.used;
        EXPECT_EQ(p.shrunk, c.shrunkAfter);
        EXPECT_EQ(p.adjustments, c.adjustments);
    }
}

TEST_F(NestingKernel, OrientationWithTheLowerScoreWinsAndTiesKeepTheFirst) {
    // A 30 x 10 bar: turned by 90 degrees it covers 31 rows of 10 columns
    // (score 310) instead of 11 rows of 30 (330).
    TNestSettings s;
    s.accuracy = 2;
    s.turning = 3;  // 0, 90, 180, 270
    s.margin = 0;
    s.contourOffset = 0;
    LoadParts({TrackRectangle(100, 100, 130, 110, true)});
    f32 used = 0;
    std::vector<TVectorRecord> out = RunPlain(s, MakeBox(0, 0, 100, 100), used);
    ASSERT_LE(CamError, 0);
    ASSERT_EQ(out.size(), 5u);
    f32 minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& r : out) {
        const f32 x = r.x, y = r.y;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(maxX - minX, 10, 1e-3);
    EXPECT_NEAR(maxY - minY, 30, 1e-3);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(+out[0].value, 0.0f);

    // Turning choice 1: tried once, unturned; a square scores alike in
    // every orientation and stays unturned (its first record where it was).
    for (i32 turning : {1, 3}) {
        s.turning = turning;
        LoadParts({turning == 1 ? TrackRectangle(100, 100, 130, 110, true) : TrackRectangle(50, 50, 70, 70, true)});
        out = RunPlain(s, MakeBox(0, 0, 100, 100), used);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_NEAR(+out[1].x - +out[0].x, turning == 1 ? 30 : 20, 1e-3) << turning;
        EXPECT_NEAR(+out[1].y - +out[0].y, 0, 1e-3) << turning;
    }
}

TEST_F(NestingKernel, PartsTableOrderAndTooSmallGroups) {
    // The second group has two records only: they count with the third.
    std::vector<TrackRecs> shapes = {TrackRectangle(0, 0, 10, 10, true),
                                     {MakeRecord(11, 50, 50), MakeRecord(10, 51, 50)},
                                     TrackRectangle(20, 0, 50, 5, true)};
    LoadParts(shapes);
    ASSERT_EQ(last_, 2);
    EXPECT_EQ(+parts_[0].count, 5);
    EXPECT_EQ(parts_[1].toPlace, 0);
    EXPECT_EQ(+parts_[2].count, 7);
    EXPECT_FLOAT_EQ(+parts_[2].width, 31.0f);  // the two records widen its box
    // Largest area first; equal values: the first.
    std::vector<TNestPart> t = parts_;
    EXPECT_EQ(TakeLargestArea(t, last_), 2);
    EXPECT_EQ(TakeLargestArea(t, last_), 0);
    EXPECT_EQ(TakeLargestArea(t, last_), -1);
    t = parts_;
    t[2].height = t[0].height;
    EXPECT_EQ(TakeLargestHeight(t, last_), 0);
    // A part that does not fit ends the run with 301, the parts placed
    // before it written.
    TNestSettings s;
    s.turning = 1;
    s.margin = 0;
    f32 used = 0;
    LoadParts({TrackRectangle(0, 0, 50, 30, true), TrackRectangle(0, 0, 90, 20, true)});
    std::vector<TVectorRecord> out = RunPlain(s, MakeBox(0, 0, 80, 80), used);
    EXPECT_EQ(CamError, kNestNoPlace);
    EXPECT_EQ(out.size(), 0u) << "the larger part is taken first and fails";
    CamError = 0;
}

TEST_F(NestingKernel, GapAboveTheLimitAndTooManyPartsAreRefused) {
    TNestSettings s;
    s.contourOffset = 50;
    LoadParts({TrackRectangle(0, 0, 10, 10, true)});
    f32 used = 0;
    WriteTrackFile("out.TMP", {});
    NestingRun(s, 30.0f, recs_, parts_, "out.TMP", 2, used, MakeBox(0, 0, 100, 100), last_, 100.0f);
    EXPECT_EQ(CamError, kNestGapTooWide);
    EXPECT_TRUE(ReadTrackFile("out.TMP").empty());
    CamError = 0;
    std::vector<TVectorRecord> many(std::size_t(kNestPartCapacity) + 1, MakeRecord(128, -1, 0));
    std::vector<TNestPart> table;
    EXPECT_EQ(BuildNestParts(many, table), -2);
}

// The whole run with the outline offset by the cutter's gap, checked by
// shapely: placed parts are the input parts moved and turned, inside the
// plate less its margin, at least the gap apart.
TEST_F(NestingKernel, TwentyPartsPassTheShapelyChecks) {
    LayoutLimits = MakeBox(0, 0, 300, 200);
    WriteTrackFile("parts.TMP", NestDrawing(20));
    WriteTrackFile("groups.TMP", {});
    ASSERT_TRUE(EmitContourGroups("parts.TMP", "groups.TMP", false, TGroupHeader{}));
    recs_ = ReadTrackFile("groups.TMP");
    last_ = BuildNestParts(recs_, parts_);
    ASSERT_EQ(last_, 19);
    // groups.TMP keeps the parts as the oracle's input (kind 12 none here).
    TNestSettings s;
    s.accuracy = 2;
    s.stride = 3;
    s.turning = 3;
    s.margin = 5;
    s.contourOffset = 1;
    const f32 radius = 1.0f;
    f32 used = 0;
    WriteTrackFile("out.TMP", {});
    const TExtent2D sheet = MakeBox(0, 0, 300 - 2 * s.margin, 200 - 2 * s.margin);
    NestingRun(s, radius, recs_, parts_, "out.TMP", 2, used, sheet, last_, 300.0f);
    ASSERT_LE(CamError, 0);
    EXPECT_GT(used, 10.0f);
    EXPECT_LT(used, 100.0f);
    const f64 gap = 2 * radius + s.contourOffset;
    EXPECT_EQ(NestOracle(RunPath("groups.TMP"), RunPath("out.TMP"), gap, s.margin, 0, 0, 300, 200, 90,
                         NestGridStep(300, 2)),
              "ok 20");
    CamError = 0;
}

// Mutated layer files (bit flips, cuts, huge values, non-finite floats)
// through the grouping and the nesting run: no crash, no write past a
// buffer, and whatever is placed lies finite inside the sheet. Every
// twentieth case uses the real outline offset. QUOR_FUZZ_CASES sets the
// number of cases for long runs.
TEST_F(NestingKernel, GroupingAndNestingFuzz) {
    TrackRecs seed = {MakeRecord(1, 0, 0), MakeRecord(5, 60, 60), MakeRecord(150, 1, 1, 1)};
    const TrackRecs a = TrackRectangle(0, 0, 30, 20, true), b = TrackRectangle(5, 5, 10, 10, false);
    seed.insert(seed.end(), a.begin(), a.end());
    seed.insert(seed.end(), b.begin(), b.end());
    seed.push_back(MakeRecord(9, 0, 0));
    const TrackRecs plain = NestDrawing(4);
    int cases = 300;
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    std::mt19937 rng(6630);
    LayoutLimits = MakeBox(0, 0, 200, 100);
    for (int c = 0; c < cases; ++c) {
        TrackRecs m = (c % 2) ? seed : plain;
        std::string bytes(reinterpret_cast<const char*>(m.data()), m.size() * 13);
        switch (rng() % 4) {
        case 0:
            for (int k = 0; k < 1 + int(rng() % 6); ++k) bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8));
            break;
        case 1: bytes.resize(rng() % bytes.size()); break;
        case 2: {
            const f32 v = (rng() % 2) ? 3.0e38f : -1.0e9f;
            const std::size_t rec = rng() % (bytes.size() / 13);
            const std::size_t field = rng() % 3;
            std::memcpy(bytes.data() + rec * 13 + 1 + 4 * field, &v, 4);
            break;
        }
        default: {
            const f32 v = (rng() % 2) ? NAN : INFINITY;
            const std::size_t rec = rng() % (bytes.size() / 13);
            const std::size_t field = rng() % 3;
            std::memcpy(bytes.data() + rec * 13 + 1 + 4 * field, &v, 4);
            break;
        }
        }
        WriteAll(RunPath("fuzz.TMP"), bytes);
        CamError = 0;
        GroupContoursIntoFile("fuzz.TMP", "groups.TMP");
        recs_ = ReadTrackFile("groups.TMP");
        last_ = BuildNestParts(recs_, parts_);
        TNestSettings s;
        s.accuracy = 1;
        s.turning = 2;
        s.margin = 1;
        f32 used = 0;
        WriteTrackFile("out.TMP", {});
        CamError = 0;
        const TExtent2D sheet = MakeBox(0, 0, 198, 98);
        NestingRun(s, 0.5f, recs_, parts_, "out.TMP", 2, used, sheet, last_, 200.0f,
                   TNestRunIo{nullptr, c % 20 == 0 ? nullptr : NestPlainOutline});
        ASSERT_TRUE(std::isfinite(used)) << c;
        for (const TVectorRecord& r : ReadTrackFile("out.TMP")) {
            const f32 x = r.x, y = r.y;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << c;
            ASSERT_GE(x, -1.0f) << c;
            ASSERT_LE(x, 201.0f) << c;
            ASSERT_GE(y, -1.0f) << c;
            ASSERT_LE(y, 101.0f) << c;
        }
    }
    CamError = 0;
}

}  // namespace
}  // namespace quor::test
