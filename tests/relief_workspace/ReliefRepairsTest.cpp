// Relief measures and repairs: volume and area (flat, the 3 x 3 case, a
// hemisphere against 2 pi r^3 / 3 and 2 pi r^2, unset cells out of the
// sums, a damaged file refused), the top or bottom at Z 0 from a stale
// header, the rectangle interpolation cases, the apex lines of a V groove
// and the apex relief of a short relief, the region closing against scipy's
// grey closing, and the demoulding: the shape scores, the floor alone, the
// sloped walls, unset cells kept, and the copy-back after a failed envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "foundation/files/LayerFiles.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefRepairCommands.h"
#include "relief_workspace/ReliefRepairs.h"
#include "support/Headless.h"
#include "toolpath/CamFiles.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefSpec;

bool RrtOracle(const std::string& args) {
    const std::string cmd = test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/relief_workspace/oracles/relief_repairs.py' " + args;
    return std::system(cmd.c_str()) == 0;
}

class ReliefRepairsTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        ZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        // The demould cases work in Z mode: the tests after them in the
        // same process (program runs of 1760) must not.
        ZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
        HeadlessTest::TearDown();
    }
    void Put(const std::string& name, const ReliefSpec& spec, const std::vector<i16>& h) {
        WriteAll(RunPath(name), test::ReliefFileBytes(spec, h));
    }
    std::vector<i16> Heights(const std::string& name) {
        TReliefRaster r;
        ReliefIoState = 0;
        LoadReliefRecord(RunPath(name), r);
        std::vector<i16> out;
        for (i32 i = 0; i < r.Rows(); ++i) out.insert(out.end(), r.Row(i), r.Row(i) + r.Columns());
        return out;
    }
};

TEST_F(ReliefRepairsTest, VolumeAndAreaAboveTheLowestLevel) {
    struct Case {
        const char* name;
        i32 rows;
        std::vector<i16> h;
        f32 volume, area;
    } cases[] = {
        {"flat", 3, std::vector<i16>(9, 7), 0, 0},
        {"3x3", 3, {0, 0, 0, 0, 100, 0, 0, 0, 0}, 1, 0},
        // An unset row counts in neither sum (it used to add -32767 a cell).
        {"unset", 4, {0, 0, 0, 0, 100, 0, 0, 0, 0, kReliefUnset, kReliefUnset, kReliefUnset}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("M.TMR", ReliefSpec{.rows = c.rows, .columns = 3, .zmin = -32767, .zmax = 32767, .dx = 1, .dy = 1, .dz = 0.01f},
            c.h);
        const TReliefVolumeArea m = ReliefVolumeArea(RunPath("M.TMR"));
        EXPECT_EQ(m.check, TReliefCheck::Ok);
        EXPECT_NEAR(m.volume, c.volume, 1e-5);
        EXPECT_NEAR(m.area, c.area, 1e-5);
    }
    // A file shorter than its header says: refused, nothing measured.
    std::string bytes = test::ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 3}, std::vector<i16>(9, 5));
    bytes.resize(bytes.size() - 4);
    WriteAll(RunPath("BAD.TMR"), bytes);
    const TReliefVolumeArea bad = ReliefVolumeArea(RunPath("BAD.TMR"));
    EXPECT_NE(bad.check, TReliefCheck::Ok);
    EXPECT_EQ(bad.volume, 0);
    EXPECT_EQ(bad.area, 0);
}

// The hemisphere's volume; the surface of a spherical cap (R 20 mm, 5 mm
// high: no vertical rim a grid cannot follow) against 2 pi R h. The area
// of each triangle is its true area: the product of its edge lengths
// overstated it by a fifth on the hemisphere.
TEST_F(ReliefRepairsTest, HemisphereVolumeAndCapSurface) {
    auto dome = [this](f64 R, f64 lift, i32 n, f64 dz) {
        std::vector<i16> h;
        for (i32 j = 0; j < n; ++j)
            for (i32 k = 0; k < n; ++k) {
                const f64 x = (k - n / 2) * 0.1, y = (j - n / 2) * 0.1, q = R * R - x * x - y * y;
                const f64 z = q > 0 ? std::sqrt(q) - lift : 0;
                h.push_back(i16(z > 0 ? std::lround(z / dz) : 0));
            }
        Put("H.TMR", ReliefSpec{.rows = n, .columns = n, .zmin = 0, .zmax = 10000, .dx = 0.1f, .dy = 0.1f, .dz = f32(dz)},
            h);
        return ReliefVolumeArea(RunPath("H.TMR"));
    };
    const f64 r = 10.0, volume = 2 * std::numbers::pi * r * r * r / 3;
    EXPECT_NEAR(dome(r, 0, 221, 0.001).volume, volume, 0.005 * volume);
    const f64 cap = 2 * std::numbers::pi * 20.0 * 5.0;
    // The rule leaves out the rim cells with fewer than three corners above
    // the floor: a band of about half a cell along the 83 mm rim.
    EXPECT_NEAR(dome(20.0, 15.0, 281, 0.001).area, cap, 0.01 * cap);
}

// Top at Z 0 from a header whose range is stale: the rescan finds 500.
TEST_F(ReliefRepairsTest, TopOrBottomAtZeroFromTheRescannedRange) {
    std::vector<i16> h(16, 100);
    h[5] = 500;
    h[6] = kReliefUnset;
    for (const bool top : {true, false}) {
        Put("RELAR0.TMR", ReliefSpec{.rows = 4, .columns = 4, .zmin = -32767, .zmax = 32767, .dz = 0.002f, .z0 = 3}, h);
        ASSERT_TRUE(SetReliefZeroAtLimit(top));
        TReliefHeader hd{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), hd));
        EXPECT_FLOAT_EQ(hd.z0, top ? -1.0f : -0.2f);
        EXPECT_EQ(Heights("RELAR0.TMR"), h);
    }
    EXPECT_FLOAT_EQ(ShiftedZOffset(-1.0f, 0.5f, 0.5f), -1.0f);
    WriteAll(RunPath("RELAR0.TMR"), std::string(300, 'x'));
    test::BoxRecorder boxes;
    EXPECT_FALSE(SetReliefZeroAtLimit(true));
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(ReliefRepairsTest, RectangleInterpolationCases) {
    // 10 rows x 8 columns, value 10 c + 100 r, one unset cell.
    auto grid = [] {
        TReliefRaster r;
        r.header.kind = 2;
        r.header.rows = 10;
        r.header.columns = 8;
        r.header.dx = r.header.dy = 1;
        r.header.dz = 0.01f;
        EXPECT_TRUE(AllocRaster(r));
        for (i32 i = 0; i < 10; ++i)
            for (i32 j = 0; j < 8; ++j) r.Row(i)[j] = i16(i == 0 || j == 0 ? 0 : 1000);
        return r;
    };
    {
        // Narrower than high from column 0: column 0 stays, 1..2 between
        // column 0 and column 3.
        TReliefRaster r = grid();
        r.Row(4)[3] = 300;
        EXPECT_GT(InterpolateRasterRectangle(r, 0, 1, 3, 8), 0);
        EXPECT_EQ(r.Row(4)[0], 0);
        EXPECT_EQ(r.Row(4)[1], 100);
        EXPECT_EQ(r.Row(4)[2], 200);
        EXPECT_EQ(r.Row(2)[1], 333);
    }
    {
        // One column wide: nothing lies strictly between x1 - 1 and x2.
        TReliefRaster r = grid();
        r.Row(5)[4] = 7;
        EXPECT_EQ(InterpolateRasterRectangle(r, 5, 2, 5, 8), 0);
        EXPECT_EQ(r.Row(5)[4], 7);
    }
    {
        // Wider than high: along the columns from the row above y1; a
        // column whose end is unset is left alone.
        TReliefRaster r = grid();
        r.Row(4)[2] = kReliefUnset;
        r.Row(4)[3] = 400;
        InterpolateRasterRectangle(r, 1, 1, 6, 4);
        EXPECT_EQ(r.Row(1)[3], 100);
        EXPECT_EQ(r.Row(2)[3], 200);
        EXPECT_EQ(r.Row(3)[2], 1000);
        EXPECT_EQ(r.Row(4)[2], kReliefUnset);
    }
}

// A groove along the rows (3 2 1 0 1 2 3 across): its bottom reports an
// apex on eleven lines (not on line 1, which runs along it) and is marked
// for every threshold up to 5; the apex relief of a short relief has
// exactly its rows.
TEST_F(ReliefRepairsTest, ApexLinesOfAVGroove) {
    constexpr i32 rows = 13, columns = 12;
    std::vector<i16> h;
    for (i32 i = 0; i < rows; ++i)
        for (i32 j = 0; j < columns; ++j) h.push_back(i16(std::min(std::abs(i - 6), 3) * 10));
    Put("G.TMR", ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 30, .dx = 0.1f, .dy = 0.1f}, h);
    TReliefRaster g;
    LoadReliefRecord(RunPath("G.TMR"), g);
    EXPECT_EQ(ApexLineCount(g, 6, 5), 11);
    EXPECT_FALSE(ApexOnLine(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(ApexLineCount(g, 4, 5), 0);
    for (i32 n = 0; n <= 5; ++n) {
        ASSERT_TRUE(BuildApexRelief(RunPath("G.TMR"), RunPath("A.TMR"), n));
        const std::vector<i16> a = Heights("A.TMR");
        ASSERT_EQ(a.size(), std::size_t(rows * columns));
        for (i32 j = 0; j < columns; ++j)
            EXPECT_EQ(a[std::size_t(6 * columns + j)], j >= 3 && j < columns - 3 ? kApexMark : 0) << n << " " << j;
        EXPECT_EQ(a[std::size_t(5 * columns + 5)], 0);
    }
    // Traced into the parked selection, the relief back as it was.
    Put("RELAR0.TMR", ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 30, .dx = 0.1f, .dy = 0.1f}, h);
    TraceReliefApexLines(1);
    const std::vector<TVectorRecord> lines = ReadWholeFile(RunPath("VekArZw.TMP"));
    ASSERT_GE(lines.size(), 2u);
    for (const TVectorRecord& r : lines) EXPECT_NEAR(r.y, 0.6f, 0.11f);  // along the groove's bottom
    EXPECT_EQ(Heights("RELAR0.TMR"), h);
    // Five rows: five rows of zeros, no more (the header says five).
    Put("S.TMR", ReliefSpec{.rows = 5, .columns = 9, .zmin = 0, .zmax = 9}, std::vector<i16>(45, 9));
    ASSERT_TRUE(BuildApexRelief(RunPath("S.TMR"), RunPath("SA.TMR"), 1));
    EXPECT_EQ(ReadAll(RunPath("SA.TMR")).size(), std::size_t(128 + 2 * 45));
    EXPECT_EQ(Heights("SA.TMR"), std::vector<i16>(45, 0));
    EXPECT_EQ(CheckReliefFile(RunPath("SA.TMR")), TReliefCheck::Ok);
}

// A slot of 0.5 mm and a notch in the last column close like scipy's grey
// closing with the flat 1 mm disk (within one z step), the last column
// included; the header's limits follow.
TEST_F(ReliefRepairsTest, RegionClosingMatchesGreyClosing) {
    constexpr i32 rows = 40, columns = 60;
    std::vector<i16> h;
    for (i32 i = 0; i < rows; ++i)
        for (i32 j = 0; j < columns; ++j) {
            i16 v = i16(200 + 5 * j);
            if (j >= 20 && j < 25) v = 0;                       // the slot, 0.5 mm wide
            if (j == columns - 1 && i >= 10 && i < 14) v = 50;  // a notch at the edge
            h.push_back(v);
        }
    Put("RELAR0.TMR", ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 495, .dx = 0.1f, .dy = 0.1f}, h);
    WriteAll(RunPath("in.raw"), test::RawI16(h));
    ASSERT_TRUE(RrtOracle("closing '" + RunPath("in.raw") + "' 40 60 0.1 0.1 1.0 '" + RunPath("want.raw") + "'"));
    const std::string want = ReadAll(RunPath("want.raw"));
    CloseReliefBox(0, 0, columns - 1, rows - 1);
    ASSERT_LE(CamError, 0);
    const std::vector<i16> got = Heights("RELAR0.TMR");
    ASSERT_EQ(got.size(), want.size() / 2);
    i32 worst = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        i16 w = 0;
        std::memcpy(&w, want.data() + 2 * k, 2);
        worst = std::max(worst, std::abs(i32(got[k]) - i32(w)));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GE(got[std::size_t(11 * columns + columns - 1)], 490);  // the notch closed
    TReliefHeader hd{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), hd));
    EXPECT_GE(hd.zmin, 195);
    // The relief before the command is kept.
    EXPECT_EQ(Heights("RELAR0.BAK"), h);
}

TEST_F(ReliefRepairsTest, ShapeScores) {
    auto score = [this](i32 rows, i32 columns, auto height) {
        std::vector<i16> h;
        for (i32 i = 0; i < rows; ++i)
            for (i32 j = 0; j < columns; ++j) h.push_back(i16(height(i, j)));
        Put("SH.TMR", ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 100}, h);
        return CheckReliefShape(RunPath("SH.TMR"));
    };
    EXPECT_EQ(score(30, 30, [](i32 i, i32 j) { return i > 2 && i < 27 && j > 2 && j < 27 ? 100 : 0; }), 10);
    EXPECT_EQ(score(30, 30, [](i32, i32) { return 40; }), 0);
    EXPECT_LE(score(30, 2, [](i32 i, i32 j) { return (i + j) % 3 == 0 ? 100 : 0; }), 5);
}

class ReliefDemouldTest : public ReliefRepairsTest {
protected:
    static constexpr i32 kRows = 40, kColumns = 40;
    // A block 2 mm high with vertical walls on a ground at 0 (dz 0.01).
    void SetUp() override {
        ReliefRepairsTest::SetUp();
        for (i32 i = 0; i < kRows; ++i)
            for (i32 j = 0; j < kColumns; ++j)
                block_.push_back(i16(i >= 12 && i < 28 && j >= 12 && j < 28 ? 200 : 0));
        Put("RELAR0.TMR",
            ReliefSpec{.rows = kRows, .columns = kColumns, .zmin = 0, .zmax = 200, .dx = 0.1f, .dy = 0.1f}, block_);
        zSignBefore_ = ZSignMode;
        ZSignMode = 1;
    }
    // The Z mode goes back as it was found: the runs after these need it.
    void TearDown() override {
        ZSignMode = zSignBefore_;
        ReliefRepairsTest::TearDown();
    }
    std::vector<i16> block_;
    u8 zSignBefore_ = 0;
};

TEST_F(ReliefDemouldTest, AngleZeroLowersTheFloorOnly) {
    DemouldWork(0, 1.0f, true, true, true, 2);
    ASSERT_LE(CamError, 0);
    TExtent3D e;
    ReliefHeaderExtentOf(RunPath("RELAR0.TMR"), e, true);
    EXPECT_NEAR(e.min.value, -1.0, 0.01);
    EXPECT_NEAR(e.max.value, 2.0, 0.01);
    EXPECT_FALSE(std::ifstream(RunPath("VekAR1.TMP")).good());  // no outline traced
}

TEST_F(ReliefDemouldTest, SteepWallsGetTheSlope) {
    DemouldWork(30, 0, true, false, false, 2);
    ASSERT_LE(CamError, 0);
    const std::vector<i16> got = Heights("RELAR0.TMR");
    ASSERT_EQ(got.size(), block_.size());
    EXPECT_EQ(got[std::size_t(20 * kColumns + 20)], 200);
    WriteAll(RunPath("s.raw"), test::RawI16(got));
    TReliefHeader hd{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), hd));
    ASSERT_TRUE(RrtOracle("slope '" + RunPath("s.raw") + "' 40 40 0.1 0.1 " + std::to_string(hd.dz) + " '" +
                          RunPath("g.txt") + "'"));
    std::istringstream in(ReadAll(RunPath("g.txt")));
    f64 gx = 0, gy = 0;
    in >> gx >> gy;
    // The cone's flank stands 30 degrees off the axis: a wall rises at most
    // 1 / tan(30) per mm, plus one z step per cell.
    const f64 most = 1.0 / std::tan(30.0 * std::numbers::pi / 180.0) + hd.dz / 0.1;
    EXPECT_LE(gx, most);
    EXPECT_LE(gy, most);
    EXPECT_GT(gx, 0.5);
}

// A floor lowered with an unset cell: it stays unset, no set cell becomes
// unset.
TEST_F(ReliefDemouldTest, LoweredFloorKeepsUnsetCells) {
    block_[0] = kReliefUnset;
    Put("B.TMR", ReliefSpec{.rows = kRows, .columns = kColumns, .zmin = -32767, .zmax = 200, .dx = 0.1f, .dy = 0.1f},
        block_);
    ASSERT_TRUE(LowerReliefFloor(RunPath("B.TMR"), RunPath("L.TMR"), 5.0f));
    const std::vector<i16> got = Heights("L.TMR");
    EXPECT_EQ(got[0], kReliefUnset);
    for (std::size_t k = 1; k < got.size(); ++k) EXPECT_GE(got[k], kReliefUnsetBelow);
    TExtent3D e;
    ReliefHeaderExtentOf(RunPath("L.TMR"), e, true);
    EXPECT_NEAR(e.min.value, -5.0, 0.01);
}

// The slopes follow the relief's shape, which the base of the relief's
// objects cannot follow: the base stays as it was. With the border the
// grid grows and the base is left behind (the next rebuild asks before a
// flat relief); without it the base still fits.
TEST_F(ReliefDemouldTest, TheBaseStaysLeftBehindWhereTheBorderWidensTheGrid) {
    const std::string base = ReadAll(RunPath("RELAR0.TMR")), work = base;
    for (const bool border : {true, false}) {
        SCOPED_TRACE(border);
        WriteAll(RunPath("RELAR0.TMR"), work);
        WriteAll(RunPath(kReliefBaseFile), base);
        CamError = 0;
        TDemouldSettings s;
        s.angle = 30;
        s.walls = 1;
        s.depth = 1;
        s.sweep = 1;
        s.border = border ? 1 : 0;
        s.toolKind = 2;
        DemouldRun(s);
        ASSERT_LE(CamError, 0);
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
        EXPECT_EQ(h.columns > kColumns, border);
        EXPECT_EQ(ReadAll(RunPath(kReliefBaseFile)), base);
        EXPECT_EQ(ReliefBaseLeftBehind(h), border);
    }
}

// An envelope that fails (a tool kind the kernel does not handle): CamError
// 10 and the relief from before the command back in place.
TEST_F(ReliefDemouldTest, FailedEnvelopeCopiesTheReliefBack) {
    TDemouldSettings s;
    s.angle = 20;
    s.walls = 1;
    s.depth = 1;
    s.toolKind = 9;
    test::BoxRecorder boxes;
    DemouldRun(s);
    EXPECT_EQ(CamError, 10);
    EXPECT_EQ(Heights("RELAR0.TMR"), block_);
    EXPECT_EQ(Heights("RELAR0.BAK"), block_);
}

}  // namespace
}  // namespace quor
