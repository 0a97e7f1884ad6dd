// The rules and rewrites behind the hand edits of the working relief: the
// point edit modes as one table, the height line's cells, the ramp, the
// range replacement and the row stagger against numpy models
// (tests/relief/oracles/hand_edits.py), levelling by two and three points
// on tilted planes (flat within one step), the brush block at the grid's
// edges, the section's polylines around unset cells, and rewrites that
// fail or are refused leaving the working relief byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHandEdits.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

class ReliefHandEdits : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        CurrentReliefFile = "RELAR0.TMR";
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        faults::ClearFaults();
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    void Work(const ReliefSpec& s, const std::vector<i16>& h) { WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(s, h)); }
    std::string WorkBytes() { return ReadAll(RunPath("RELAR0.TMR")); }
    // The oracle's relief for the working relief as it is now; false when
    // the model refuses.
    bool Expected(const std::string& args, std::string& bytes) {
        WriteAll(RunPath("oracle-in.TMR"), WorkBytes());
        std::remove(RunPath("oracle-out.TMR").c_str());
        const bool made = test::RunReliefOracle("hand_edits.py", args);
        bytes = made ? ReadAll(RunPath("oracle-out.TMR")) : std::string();
        return made;
    }
    std::string In() { return "'" + RunPath("oracle-in.TMR") + "' "; }
    std::string Out() { return " '" + RunPath("oracle-out.TMR") + "'"; }
};

std::vector<i16> Pattern(i32 rows, i32 columns, i32 seed, i32 span, i32 base) {
    std::vector<i16> v(std::size_t(rows * columns));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = i16(base + i32((k * 7919 + std::size_t(seed) * 104729) % std::size_t(span)));
    return v;
}

TEST(PointEditRules, ModeTable) {
    struct Case {
        TPointEditMode mode;
        i32 v, reference, zmax;
        bool writes;
        i16 out;
    };
    const Case cases[] = {
        {0, 10, 500, 1000, true, 500},     {0, 500, 500, 1000, false, 0},
        {1, 10, 500, 1000, true, 500},     {1, 700, 500, 1000, false, 0},
        {2, 700, 500, 1000, true, 500},    {2, 10, 500, 1000, false, 0},
        {3, 900, 500, 1000, true, 1000},   {3, 100, 500, 1000, true, 600},
        {4, 100, 500, 1000, true, 0},      {4, 900, 500, 1000, true, 400},
        {5, 0, 0, 1000, true, 200},        {5, 200, 0, 1000, true, 360},
        {6, 1000, 0, 1000, true, 800},     {6, -7, 0, 1000, true, -6},
        // Unset cells stay unset under the computing modes.
        {3, -32767, 500, 1000, false, 0},  {4, -32767, 5, 1000, false, 0},
        {5, -32767, 0, 1000, false, 0},    {6, -32767, 0, 1000, false, 0},
        {6, -32768, 0, 1000, false, 0},
        // Sums beyond 16 bits are computed in 32 and kept set.
        {3, 32000, 32000, 32767, true, 32767}, {4, -30000, 30000, 1000, true, 0},
        {5, -32766, 0, 32767, true, -32766 + 65533 / 5},
        {7, 10, 20, 100, false, 0},
    };
    for (const Case& c : cases) {
        i16 out = 0;
        EXPECT_EQ(PointEditValue(c.mode, c.v, c.reference, c.zmax, out), c.writes)
            << int(c.mode) << " " << c.v << " " << c.reference;
        if (c.writes) {
            EXPECT_EQ(out, c.out) << int(c.mode) << " " << c.v;
        }
    }
}

TEST(HeightLine, CellsBetweenTwoPicks) {
    const std::vector<THeightLineCell> cells = HeightLineCells(10, 10, 100, 20, 12, 200);
    ASSERT_EQ(cells.size(), 9u);
    const i32 rows[] = {10, 10, 11, 11, 11, 11, 11, 12, 12};
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k].column, 11 + i32(k));
        EXPECT_EQ(cells[k].row, rows[k]);
        EXPECT_EQ(cells[k].value, 110 + 10 * i32(k));
    }
    // Backwards and steep: rows lead, the end cells stay out.
    const std::vector<THeightLineCell> back = HeightLineCells(3, 9, 0, 2, 3, 60);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back.front().row, 8);
    EXPECT_EQ(back.back().row, 4);
    EXPECT_EQ(back.back().value, 50);
    // Neighbours: only the second cell, with its own height.
    const std::vector<THeightLineCell> near = HeightLineCells(4, 4, 10, 5, 5, 70);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].column, 5);
    EXPECT_EQ(near[0].value, 70);
}

TEST_F(ReliefHandEdits, RampsAgainstNumpy) {
    struct Case {
        i32 rows, columns, rx, ry, span, base;
        bool unset;
    };
    const Case cases[] = {
        {1, 101, 100, 0, 1, 0, false},          // flat, 0..100 afterwards
        {5, 7, 333, -1000, 2000, -500, true},   // both axes, unset cells kept
        {1, 9, 50, 700, 300, 0, false},         // one row: no ramp along y
        {6, 1, 900, 77, 300, 0, false},         // one column: no ramp along x
        {4, 5, -100, -100, 30000, 0, true},     // a fall that still fits
        {9, 13, 7, 5, 1000, 100, false},        // rounding of fractional steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " " + std::to_string(c.rx) + " " +
                     std::to_string(c.ry));
        std::vector<i16> h = Pattern(c.rows, c.columns, c.rx, c.span, c.base);
        if (c.unset) h[h.size() / 2] = kReliefUnset;
        Work(ReliefSpec{.rows = c.rows, .columns = c.columns, .zmin = -500, .zmax = 30000, .dz = 0.01f}, h);
        std::string expected;
        ASSERT_TRUE(Expected("ramp " + In() + std::to_string(c.rx) + " " + std::to_string(c.ry) + Out(), expected));
        EXPECT_TRUE(AddReliefRamp(c.rx, c.ry));
        EXPECT_EQ(WorkBytes(), expected);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), ReadAll(RunPath("oracle-in.TMR")));
    }
    // Flat relief of 101 columns and a rise of 100: column c gains c.
    Work(ReliefSpec{.rows = 2, .columns = 101, .dz = 0.01f}, std::vector<i16>(202, 0));
    ASSERT_TRUE(AddReliefRamp(100, 0));
    const std::vector<i16> flat = ReliefHeights(WorkBytes());
    for (i32 c = 0; c < 101; ++c) EXPECT_EQ(flat[std::size_t(101 + c)], c);
    // +1 mm along y (dz 0.01) is Ry = -100: the top row ends highest.
    Work(ReliefSpec{.rows = 11, .columns = 2, .dz = 0.01f}, std::vector<i16>(22, 0));
    ASSERT_TRUE(AddReliefRamp(0, -100));
    const std::vector<i16> rise = ReliefHeights(WorkBytes());
    EXPECT_EQ(rise.front(), 100);
    EXPECT_EQ(rise.back(), 0);
}

TEST_F(ReliefHandEdits, ARampBeyondTheRangeIsRefusedWithNothingChanged) {
    // zmin 0 and zmax 30000 at opposite corners, ramped by 20000 along x:
    // the range would be 50000 wide.
    std::vector<i16> h(3 * 5, 1000);
    h[0] = 0;
    h[14] = 30000;
    Work(ReliefSpec{.rows = 3, .columns = 5, .zmin = 0, .zmax = 30000}, h);
    const std::string before = WorkBytes();
    std::string expected;
    EXPECT_FALSE(Expected("ramp " + In() + "20000 0" + Out(), expected));
    EXPECT_FALSE(AddReliefRamp(20000, 0));
    EXPECT_EQ(WorkBytes(), before);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(0))));
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
}

TEST_F(ReliefHandEdits, RangeReplacementAgainstNumpy) {
    struct Case {
        i32 lo, hi, value;
    };
    const Case cases[] = {{0, 0, 100}, {200, 600, -40}, {-32768, -32767, 5}, {100, 900, -32767}, {900, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " -> " + std::to_string(c.value));
        std::vector<i16> h = Pattern(6, 8, 3, 1000, 0);
        h[5] = kReliefUnset;
        h[6] = 0;
        Work(ReliefSpec{.rows = 6, .columns = 8, .zmin = 0, .zmax = 999}, h);
        const std::string before = WorkBytes();
        std::string expected;
        ASSERT_TRUE(Expected("replace " + In() + std::to_string(c.lo) + " " + std::to_string(c.hi) + " " +
                                 std::to_string(c.value) + Out(),
                             expected));
        const bool done = ReplaceReliefRange(c.lo, c.hi, c.value);
        EXPECT_EQ(WorkBytes(), done ? expected : before);
        EXPECT_EQ(done, c.lo <= c.hi);
    }
}

TEST_F(ReliefHandEdits, StaggerAgainstNumpyAndItsExample) {
    // 3 rows of a b c d: even rows shifted.
    const std::vector<i16> abcd = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    Work(ReliefSpec{.rows = 3, .columns = 4, .zmin = 1, .zmax = 4, .dx = 0.5f}, abcd);
    ASSERT_TRUE(StaggerReliefRows(false));
    EXPECT_EQ(ReliefHeights(WorkBytes()), (std::vector<i16>{1, 1, 2, 3, 4, 1, 2, 3, 4, 4, 1, 1, 2, 3, 4}));
    EXPECT_EQ(test::GetLe<u16>(WorkBytes(), 4), 5);
    EXPECT_EQ(test::GetLe<f32>(WorkBytes(), 10), 0.5f);
    for (bool odd : {false, true}) {
        std::vector<i16> h = Pattern(7, 9, odd ? 5 : 6, 4000, -100);
        h[0] = kReliefUnset;
        Work(ReliefSpec{.rows = 7, .columns = 9, .zmin = -100, .zmax = 3899}, h);
        std::string expected;
        ASSERT_TRUE(Expected(std::string("stagger ") + In() + (odd ? "1" : "0") + Out(), expected));
        ASSERT_TRUE(StaggerReliefRows(odd));
        EXPECT_EQ(WorkBytes(), expected) << odd;
    }
}

TEST_F(ReliefHandEdits, AStaggerThatCannotFinishLeavesTheReliefAsItWas) {
    // Too wide for one more column.
    Work(ReliefSpec{.rows = 1, .columns = 65534}, std::vector<i16>(65534, 7));
    const std::string wide = WorkBytes();
    EXPECT_FALSE(StaggerReliefRows(false));
    EXPECT_EQ(WorkBytes(), wide);
    // A write that fails half way, and a read that comes back short.
    Work(ReliefSpec{.rows = 40, .columns = 30}, Pattern(40, 30, 1, 500, 0));
    const std::string before = WorkBytes();
    faults::FailOperation("RELAR0.TMR.part", 12, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(StaggerReliefRows(true));
    faults::ClearFaults();
    EXPECT_EQ(WorkBytes(), before);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
    faults::FailOperation("RELAR0.TMR", 20, EIO, faults::Op::Read);
    EXPECT_FALSE(StaggerReliefRows(true));
    faults::ClearFaults();
    EXPECT_EQ(WorkBytes(), before);
}

// Planes v = a c + b r + k levelled by their picks come out flat.
TEST_F(ReliefHandEdits, LevellingTiltedPlanesByTwoAndThreePoints) {
    const i32 rows = 21, columns = 31;
    auto plane = [&](i32 a, i32 b, i32 k) {
        std::vector<i16> v;
        for (i32 r = 0; r < rows; ++r)
            for (i32 c = 0; c < columns; ++c) v.push_back(i16(a * c + b * r + k));
        return v;
    };
    auto spread = [&]() {
        const std::vector<i16> v = ReliefHeights(WorkBytes());
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *hi - *lo;
    };
    struct Case {
        i32 a, b;
        TGridPick picks[3];
    };
    const Case cases[] = {
        {3, -2, {{2, 3, 0}, {25, 4, 0}, {6, 18, 0}}},
        {-5, 7, {{30, 20, 0}, {0, 0, 0}, {0, 20, 0}}},
        {1, 1, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        const std::vector<i16> h = plane(c.a, c.b, 5000);
        Work(ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 10000}, h);
        TGridPick p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = c.picks[k];
            p[k].value = h[std::size_t(p[k].row * columns + p[k].column)];
        }
        i32 rx = 0, ry = 0;
        ASSERT_TRUE(LevelThreePointsRamp(p, columns, rows, rx, ry));
        ASSERT_TRUE(AddReliefRamp(rx, ry));
        EXPECT_LE(spread(), 1);
        // Two points of one row along x: every row ends level.
        Work(ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 10000}, h);
        const i32 r0 = p[0].row, ca = p[0].column, cb = p[1].column;
        ASSERT_TRUE(LevelTwoPointsRamp(true, cb, r0, h[std::size_t(r0 * columns + cb)], ca, r0,
                                       h[std::size_t(r0 * columns + ca)], columns, rows, rx, ry));
        EXPECT_EQ(ry, 0);
        ASSERT_TRUE(AddReliefRamp(rx, ry));
        const std::vector<i16> afterX = ReliefHeights(WorkBytes());
        for (i32 r = 0; r < rows; ++r)
            EXPECT_LE(std::abs(afterX[std::size_t(r * columns)] - afterX[std::size_t(r * columns + columns - 1)]), 1);
    }
    // Picks that give no ramp: one column, one row, P1 on P2, a line.
    i32 rx = 0, ry = 0;
    const TGridPick column[3] = {{4, 1, 0}, {4, 5, 9}, {4, 9, 3}}, row[3] = {{1, 4, 0}, {5, 4, 9}, {9, 4, 3}},
                    same[3] = {{2, 2, 0}, {2, 2, 9}, {9, 4, 3}}, line[3] = {{0, 0, 0}, {2, 2, 9}, {4, 4, 3}};
    EXPECT_FALSE(LevelThreePointsRamp(column, columns, rows, rx, ry));
    EXPECT_FALSE(LevelThreePointsRamp(row, columns, rows, rx, ry));
    EXPECT_FALSE(LevelThreePointsRamp(same, columns, rows, rx, ry));
    EXPECT_FALSE(LevelThreePointsRamp(line, columns, rows, rx, ry));
    EXPECT_FALSE(LevelTwoPointsRamp(true, 3, 1, 10, 3, 8, 20, columns, rows, rx, ry));
    EXPECT_FALSE(LevelTwoPointsRamp(false, 1, 3, 10, 8, 3, 20, columns, rows, rx, ry));
}

// A tilt by an angle slopes the relief by that angle: the rise runs over
// the span from the first to the last column (row), as the ramp spreads it.
TEST_F(ReliefHandEdits, TiltByAngleSlopesTheReliefByThatAngle) {
    struct Case {
        i32 rows, columns;
        f32 dx, dy;
        f64 angle, direction;
        i32 rx, ry;
    } const cases[] = {
        {6, 11, 1, 2, 45, 0, 1000, 0},     {6, 11, 1, 2, 45, 90, 0, -1000}, {6, 11, 1, 2, 45, 180, -1000, 0},
        {6, 11, 1, 2, -30, 270, 0, -577},  {1, 11, 1, 2, 45, 90, 0, 0},     {6, 1, 1, 2, 45, 0, 0, 0},
        {6, 11, 0.5f, 0.5f, 10, 45, 62, -31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " towards " + std::to_string(c.direction));
        TReliefHeader h{};
        h.rows = u16(c.rows);
        h.columns = u16(c.columns);
        h.dx = c.dx;
        h.dy = c.dy;
        h.dz = 0.01f;
        i32 rx = 0, ry = 0;
        TiltAngleRises(h, c.angle, c.direction, rx, ry);
        EXPECT_EQ(rx, c.rx);
        EXPECT_EQ(ry, c.ry);
    }
    // A flat relief tilted by 45 degrees along x rises one mm per mm.
    Work(ReliefSpec{.rows = 3, .columns = 11, .zmin = 0, .zmax = 0, .dx = 1, .dy = 1, .dz = 0.01f},
         std::vector<i16>(33, 0));
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    i32 rx = 0, ry = 0;
    TiltAngleRises(h, 45, 0, rx, ry);
    ASSERT_TRUE(AddReliefRamp(rx, ry));
    const std::vector<i16> v = ReliefHeights(WorkBytes());
    for (i32 k = 0; k < 33; ++k) EXPECT_EQ(v[std::size_t(k)], 100 * (k % 11)) << k;
}

TEST(ReliefBrushBlock, ValuesAndEdges) {
    const i16 up[] = {1, 2, 3, 4}, down[] = {-1, -2, -3, -4}, holes[] = {-32767, 8, -32768, 2};
    const i16 none[] = {-32767, -32767, -32768, -32767};
    i16 m = 0;
    ASSERT_TRUE(BrushBlockValue(kBrushMean, up, 4, m));
    EXPECT_EQ(m, 2);
    ASSERT_TRUE(BrushBlockValue(kBrushMean, down, 4, m));
    EXPECT_EQ(m, -2);
    ASSERT_TRUE(BrushBlockValue(kBrushMax, down, 4, m));
    EXPECT_EQ(m, -1);
    ASSERT_TRUE(BrushBlockValue(kBrushMin, up, 4, m));
    EXPECT_EQ(m, 1);
    ASSERT_TRUE(BrushBlockValue(kBrushMean, holes, 4, m));
    EXPECT_EQ(m, 5);
    ASSERT_TRUE(BrushBlockValue(kBrushMin, holes, 4, m));
    EXPECT_EQ(m, 2);
    EXPECT_FALSE(BrushBlockValue(kBrushMean, none, 4, m));
    struct Case {
        i32 column, row, n, columns, rows, c0, r0, w, h;
    };
    const Case cases[] = {
        {0, 0, 2, 10, 8, 0, 0, 2, 2},   {5, 4, 3, 10, 8, 4, 3, 3, 3},   {9, 7, 4, 10, 8, 6, 4, 4, 4},
        {9, 7, 3, 10, 8, 7, 5, 3, 3},   {8, 6, 4, 10, 8, 6, 4, 4, 4},   {2, 0, 4, 3, 2, 0, 0, 3, 2},
        {0, 0, 4, 1, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        i32 c0 = -1, r0 = -1, w = -1, h = -1;
        BrushBlock(c.column, c.row, c.n, c.columns, c.rows, c0, r0, w, h);
        EXPECT_EQ((std::vector<i32>{c0, r0, w, h}), (std::vector<i32>{c.c0, c.r0, c.w, c.h}))
            << c.column << "," << c.row << " n " << c.n;
    }
}

TEST(ReliefSectionLine, PolylinesBreakAtUnsetCells) {
    TReliefHeader h{};
    h.columns = 9;
    h.rows = 3;
    h.dx = 0.5f;
    h.dz = 0.01f;
    h.x0 = 10;
    h.y0 = 20;
    const i16 row[] = {100, 200, -32767, 50, -32767, 300, 400, 500, -32768};
    std::vector<TVectorRecord> r;
    SectionLineRecords(h, row, r);
    ASSERT_EQ(r.size(), 5u);
    const u8 kinds[] = {11, 10, 11, 10, 10};
    const i32 columns[] = {0, 1, 5, 6, 7};
    for (std::size_t k = 0; k < r.size(); ++k) {
        const TVectorRecord rec = r[k];
        const u8 kind = rec.kind;
        const f32 x = rec.x, y = rec.y, z = rec.value;
        EXPECT_EQ(kind, kinds[k]);
        EXPECT_FLOAT_EQ(x, 10.0f + 0.5f * f32(columns[k]));
        EXPECT_FLOAT_EQ(y, f32(20.0 + f64(row[columns[k]]) * f64(0.01f)));
        EXPECT_EQ(z, 0.0f);
    }
}

}  // namespace
}  // namespace quor
