// Copies and drags of the selection against shapely's affinity
// (tests/drawing/oracles/affine_oracle.py): polar copies turned and not,
// rows and grids, the drag maps of every mode from a cursor point and from
// typed numbers. The fixture holds an L contour, a spline, Bezier points, a
// depth vertex, a point record and a path header, an arc record and a layer
// marker: every record that holds a point moves, every other one comes
// through byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "commands/DragTransformCommand.h"
#include "commands/OperationsMenu.h"
#include "commands/PolarArrayDialog.h"
#include "commands/SelectionCopies.h"
#include "drawing/DrawingFixture.h"
#include "foundation/files/FileChannels.h"
#include "support/AffineOracle.h"
#include "support/Headless.h"
#include "toolpath/CorrFiles.h"

namespace quor {
namespace {

using test::AffineQuery;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

TVectorRecord IntRecord(u8 kind, f32 x, f32 y, i32 v) {
    TVectorRecord r = MakeRecord(kind, x, y);
    SetRecordInt(r, v);
    return r;
}

Records Fixture() {
    Records r;
    // A path header: counts and tool values in x, y and the value.
    r.push_back(IntRecord(1, 3, 4, 30));
    r.push_back(MakeRecord(5, 0.5f, 7));
    r.push_back(MakeRecord(6, 1.5f, 2));
    r.push_back(MakeRecord(7, 6, 0.25f));
    for (u8 k = 150; k <= 157; ++k) r.push_back(IntRecord(k, f32(k) / 10, 2.5f, k * 3));
    // The L contour.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {0, 8}, {0, 0}})
        r.push_back(MakeRecord(r.size() == 12 ? 11 : 10, f32(x), f32(y)));
    // A spline closed by a kind-0 record.
    r.push_back(MakeRecord(17, 12, 1));
    r.push_back(MakeRecord(18, 14, 3));
    r.push_back(MakeRecord(18, 16, 1));
    r.push_back(MakeRecord(17, 18, 3));
    r.push_back(MakeRecord(0, 18, 3));
    // An arc (radius, angle), a Bezier span, a depth vertex, a point record,
    // a layer marker.
    r.push_back(MakeRecord(11, 20, 0));
    r.push_back(MakeRecord(13, 5, 0.5f, 1.2f));
    r.push_back(MakeRecord(10, 22, 4));
    r.push_back(MakeRecord(14, 23, 5));
    r.push_back(MakeRecord(15, 24, 6));
    r.push_back(MakeRecord(16, 25, 4));
    r.push_back(MakeRecord(12, 26, 3, -1.5f));
    r.push_back(MakeRecord(27, 27, 2, 1));
    r.push_back(MakeRecord(128, 3, 0, 0));
    r.push_back(MakeRecord(19, 21, 1, 1));
    return r;
}

// The copy against the fixture: point records where the oracle says (within
// 0.0005), every other record byte for byte.
void ExpectCopy(const Records& copy, const Records& source, const std::string& oracle, const std::string& what) {
    ASSERT_EQ(copy.size(), source.size()) << what;
    std::istringstream in(oracle);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (!RecordHoldsPoint(source[i])) {
            EXPECT_EQ(Pack({copy[i]}), Pack({source[i]})) << what << " record " << i;
            continue;
        }
        f64 x = 0, y = 0;
        ASSERT_TRUE(in >> x >> y) << what;
        EXPECT_EQ(copy[i].kind, source[i].kind) << what << " record " << i;
        EXPECT_NEAR(+copy[i].x, x, 5e-4) << what << " record " << i;
        EXPECT_NEAR(+copy[i].y, y, 5e-4) << what << " record " << i;
        EXPECT_EQ(std::memcmp(&copy[i].value, &source[i].value, 4), 0) << what << " record " << i;
    }
}

class SelectionCopies : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        source_ = Fixture();
        WriteRecords(RunPath("SRC.TMP"), source_);
    }
    Records source_;
};

TEST_F(SelectionCopies, PolarCopiesTurnAndMoveAsShapelySays) {
    struct Case {
        i32 count;
        f64 total;
        bool rotate;
    };
    const f64 cx = -20, cy = 5;
    for (const Case& c : {Case{4, 360, true}, Case{4, 360, false}, Case{3, -180, true}, Case{1, 360, true}}) {
        TPolarGeometry g;
        g.cx = cx;
        g.cy = cy;
        g.mx = 13.5;  // the fixture's extent runs 0..27 x 0..8
        g.my = 4;
        g.count = c.count;
        g.total = c.total;
        g.rotate = c.rotate;
        ComputePolarGeometry(g);
        EraseIfExists("DST.TMP");
        EXPECT_EQ(WritePolarCopies("SRC.TMP", "DST.TMP", g), c.count);
        const Records out = ReadRecords(RunPath("DST.TMP"));
        ASSERT_EQ(out.size(), source_.size() * std::size_t(c.count));
        std::vector<std::string> queries;
        for (i32 k = 1; k <= c.count; ++k) {
            const f64 turn = (k - 1) * g.step, a = (g.startAngle + turn) * M_PI / 180;
            const f64 dx = cx + g.radius * std::cos(a) - g.mx, dy = cy + g.radius * std::sin(a) - g.my;
            queries.push_back((c.rotate ? AffineQuery("rotate", {turn, g.mx, g.my}) + ";" : std::string()) +
                              AffineQuery("move", {dx, dy}));
        }
        const auto oracle = test::AskAffineOracle(RunPath("SRC.TMP"), queries);
        for (i32 k = 1; k <= c.count; ++k) {
            const Records copy(out.begin() + (k - 1) * i64(source_.size()), out.begin() + k * i64(source_.size()));
            ExpectCopy(copy, source_, oracle[std::size_t(k - 1)],
                       std::to_string(c.count) + "/" + std::to_string(c.total) + " copy " + std::to_string(k));
        }
    }
}

TEST_F(SelectionCopies, GridCopiesMoveEveryPointRecordAndKeepTheRest) {
    const auto offsets = ArrayOffsets(kArrayGrid, 30, -12.5, 3, 2);
    i32 drawn = 0;
    const i32 n = AppendMappedCopies(
        "SRC.TMP", "DST.TMP", i32(offsets.size()),
        [&](i32 k) { return AffineMove(offsets[std::size_t(k - 1)].first, offsets[std::size_t(k - 1)].second); },
        [&](const TVectorRecord&) { ++drawn; }, [] { return false; });
    ASSERT_EQ(n, 6);
    const Records out = ReadRecords(RunPath("DST.TMP"));
    ASSERT_EQ(out.size(), 6 * source_.size());
    std::vector<std::string> queries;
    for (const auto& [dx, dy] : offsets) queries.push_back(AffineQuery("move", {dx, dy}));
    const auto oracle = test::AskAffineOracle(RunPath("SRC.TMP"), queries);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const Records copy(out.begin() + i64(k * source_.size()), out.begin() + i64((k + 1) * source_.size()));
        ExpectCopy(copy, source_, oracle[k], "grid copy " + std::to_string(k));
    }
    // An abort after the second copy keeps the two.
    EraseIfExists("DST.TMP");
    i32 asked = 0;
    EXPECT_EQ(AppendMappedCopies("SRC.TMP", "DST.TMP", 6, [](i32) { return TAffine2D{}; }, nullptr,
                                 [&] { return ++asked == 2; }),
              2);
    EXPECT_EQ(ReadRecords(RunPath("DST.TMP")).size(), 2 * source_.size());
}

TEST(PolarGeometry, StartAngleStepAndTheCopyCentres) {
    struct Case {
        f64 dx, dy, angle;
    };
    for (const Case& c : {Case{0, 5, 90}, Case{0, -5, -90}, Case{0, 0, -90}, Case{1, 1, 45}, Case{1, 0, 360},
                          Case{1, -1, 315}, Case{-1, 1, 135}, Case{-1, -1, 225}})
        EXPECT_NEAR(PolarStartAngle(c.dx, c.dy), c.angle, 1e-9) << c.dx << " " << c.dy;
    EXPECT_EQ(PolarStep(1, 360), 0);
    EXPECT_EQ(PolarStep(4, 180), 45);
    // Selection centred at (10, 0) about the origin, 4 over 360, turned:
    // the copy centres go round the circle.
    TPolarGeometry g;
    g.mx = 10;
    g.count = 4;
    g.total = 360;
    ComputePolarGeometry(g);
    const f64 want[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    for (i32 k = 1; k <= 4; ++k) {
        const TAffine2D m = PolarCopyMap(g, k);
        EXPECT_NEAR(m.a * 10 + m.c, want[k - 1][0], 1e-9) << k;
        EXPECT_NEAR(m.d * 10 + m.f, want[k - 1][1], 1e-9) << k;
        EXPECT_NEAR(std::atan2(m.d, m.a) * 180 / M_PI, std::remainder(90.0 * (k - 1), 360), 1e-9) << k;
    }
}

TEST(ArrayLayout, RefusalsSerpentineOrderAndTheDiskCheck) {
    struct Case {
        f64 sx, sy;
        i32 columns, rows;
        bool accepted;
    };
    for (const Case& c : {Case{5, 5, 1, 1, false}, Case{0, 0, 3, 1, false}, Case{2500, 0, 4, 1, false},
                          Case{-2500, 0, 4, 1, false}, Case{0, 1000, 1, 10, false}, Case{2499.9, 0, 4, 1, true},
                          Case{0, 5, 1, 2, true}, Case{5, 0, 3, 1, true}})
        EXPECT_EQ(ArrayLayoutAccepted(c.sx, c.sy, c.columns, c.rows), c.accepted)
            << c.sx << " " << c.sy << " " << c.columns << "x" << c.rows;

    const auto grid = ArrayOffsets(kArrayGrid, 10, 20, 3, 3);
    const std::vector<std::pair<f64, f64>> want = {{0, 0},  {10, 0},  {20, 0},  {20, 20}, {10, 20},
                                                   {0, 20}, {0, 40},  {10, 40}, {20, 40}};
    EXPECT_EQ(grid, want);
    const auto row = ArrayOffsets(kArrayRow, 3, 4, 3, 1);
    EXPECT_EQ(row, (std::vector<std::pair<f64, f64>>{{0, 0}, {3, 4}, {6, 8}}));

    // Bytes, not records: 100 records x 10 copies are 13000 bytes.
    EXPECT_TRUE(ArrayFitsDisk(100, 10, 13001));
    EXPECT_FALSE(ArrayFitsDisk(100, 10, 13000));
    EXPECT_FALSE(ArrayFitsDisk(100, 10, 5000));
}

// The drag maps of every mode: values from the cursor or typed numbers,
// applied to the fixture and compared with shapely.
TEST_F(SelectionCopies, DragMapsOfEveryModeAsShapelySays) {
    TDragFrame f;
    f.rx = 2;
    f.ry = 1;
    f.w = 10;
    f.h = 10;
    f.height = 8;
    struct Case {
        const char* what;
        u8 mode;
        bool absolute;
        std::vector<f64> typed;  // empty: the cursor at (ex, ey)
        f64 ex, ey;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"move by the cursor", 1, false, {}, 7, -2, AffineQuery("move", {5, -3})},
        {"move typed", 1, false, {4, 6}, 0, 0, AffineQuery("move", {4, 6})},
        {"move absolute to the origin", 1, true, {0, 0}, 0, 0, AffineQuery("move", {-2, -1})},
        {"move in x only", 7, false, {}, 7, -2, AffineQuery("move", {5, 0})},
        {"move in x absolute", 7, true, {10}, 0, 0, AffineQuery("move", {8, 0})},
        {"move in y only", 8, false, {}, 7, -2, AffineQuery("move", {0, -3})},
        {"scale: the smaller factor of 2 and 0.5", 2, false, {}, 22, 6, AffineQuery("scale", {0.5, 0.5, 2, 1})},
        {"scale keeps each sign", 2, false, {}, -18, 6, AffineQuery("scale", {-0.5, 0.5, 2, 1})},
        {"scale typed 150 %", 2, false, {150}, 0, 0, AffineQuery("scale", {1.5, 1.5, 2, 1})},
        {"stretch x", 3, false, {}, 17, 30, AffineQuery("scale", {1.5, 1, 2, 1})},
        {"stretch y typed", 4, false, {50}, 0, 0, AffineQuery("scale", {1, 0.5, 2, 1})},
        {"shear by the cursor", 5, false, {}, 6, 0, AffineQuery("tilt", {-std::atan(0.5) * 180 / M_PI, 0, 2, 1})},
        {"shear typed 45: k = -1", 5, false, {45}, 0, 0, AffineQuery("tilt", {45, 0, 2, 1})},
        {"rotate by the cursor", 6, false, {}, 2, 5, AffineQuery("rotate", {90, 2, 1})},
        {"rotate behind the reference", 6, false, {}, -1, -2, AffineQuery("rotate", {225, 2, 1})},
        {"rotate typed 90", 6, false, {90}, 0, 0, AffineQuery("rotate", {90, 2, 1})},
    };
    std::vector<std::string> queries;
    for (const Case& c : cases) queries.push_back(c.query);
    const auto oracle = test::AskAffineOracle(RunPath("SRC.TMP"), queries);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        TDragValues v;
        if (c.typed.empty()) v = DragValuesAt(c.mode, f, c.ex, c.ey);
        else ASSERT_TRUE(DragValuesTyped(c.mode, c.absolute, f, c.typed.data(), i32(c.typed.size()), v)) << c.what;
        WriteRecords(RunPath("DRAG.TMP"), source_);
        ASSERT_TRUE(MapVectorFile("DRAG.TMP", DragMap(c.mode, f, v))) << c.what;
        ExpectCopy(ReadRecords(RunPath("DRAG.TMP")), source_, oracle[i], c.what);
    }
    // A count the mode does not expect is refused.
    TDragValues v;
    const f64 n[2] = {1, 2};
    EXPECT_FALSE(DragValuesTyped(1, false, f, n, 1, v));
    EXPECT_FALSE(DragValuesTyped(6, false, f, n, 2, v));
}

TEST(DragReadout, DistanceTextAndTheStatusWord) {
    TQ2RRecord a{}, b{};
    a.x = 1;
    a.y = 1;
    b.x = 4;
    b.y = 5;
    EXPECT_EQ(FormatDistanceReadout(a, b), "dx=3.0000  dy=4.0000  R=5.0000  Wi=53.1301");
    b.x = -2;
    b.y = 1;
    EXPECT_EQ(FormatDistanceReadout(a, b), "dx=-3.0000  dy=0.0000  R=3.0000  Wi=180.0000");
    // Straight down gives -90; no offset at all reads as straight up.
    b.x = 1;
    b.y = 0;
    EXPECT_EQ(FormatDistanceReadout(a, b), "dx=0.0000  dy=-1.0000  R=1.0000  Wi=-90.0000");
    EXPECT_EQ(FormatDistanceReadout(a, a), "dx=0.0000  dy=0.0000  R=0.0000  Wi=90.0000");
    CorrIoState = 1011;
    EXPECT_EQ(LastOpStatus(), 1011);
    ClearLastOpStatus();
    EXPECT_EQ(CorrIoState, 0);
}

TEST(OperationRows, TheCheckedSelectionRule) {
    for (TCommandCode c = 50; c <= 799; ++c) {
        if (c > 80 && c < 700) continue;
        const bool free = c == 50 || c == 702 || c == 710 || c == 713 || c == 714 || c > 790;
        EXPECT_EQ(OperationNeedsSelection(c), !free) << c;
    }
}

}  // namespace
}  // namespace quor
