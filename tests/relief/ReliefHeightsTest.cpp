// The relief height kernels against numpy models written from their
// descriptions (tests/relief/oracles/relief_heights.py): flooding, height
// bands (with the halved wide band), slope maps in all three modes, the
// wire grid's records, slice bitmaps with their edge cases, and level
// curves against skimage's find_contours and gdal_contour. Beside them the
// refusals: damaged reliefs get their named check and leave no target, a
// band without width and a slice too wide are refused, and a loaded scan
// picture survives every slice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/files/ScanRasterSize.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/HeightBands.h"
#include "relief/LevelCurveCommands.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLevelTestSupport.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "toolpath/CamFiles.h"

namespace quor {
namespace {

using test::ReliefSpec;

// Checks the relief height kernels by writing a relief twice, once as a file for the kernel and
// once as a bare grid for a Python model, and comparing both results. A typical test calls Put,
// runs the model once for a list of cases, then runs the kernel case by case and reads heights and
// header fields back from the written file. The bare grid has to exist before the model runs, and
// a kernel that rewrites its source needs the source put down anew before each call. Kernels
// report through their return value and through globals such as ReliefIoState and the scan
// settings, so the fixture and the tests reset these between calls.
class ReliefHeights : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // ReliefLineGrid and MultipleLayers are given no source path, so the tests that call them
        // write their relief under this name.
        CurrentReliefFile = "RELAR0.TMR";
    }
    // The error globals outlive the fixture; a refusal provoked on purpose in one test must not be
    // found by the next one in the same process.
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // A relief file and its raw grid for the oracle.
    void Put(const std::string& name, const ReliefSpec& s, const std::vector<i16>& h) {
        WriteAll(RunPath(name), test::ReliefFileBytes(s, h));
        // The copy has no header, so the model gets size, steps and range on its command line. It
        // also keeps the original heights when a kernel rewrites the relief in place.
        WriteAll(RunPath(name + ".raw"), test::RawI16(h));
    }
    std::vector<i16> Raw(const std::string& name) { return test::FromRawI16(ReadAll(RunPath(name))); }
    bool Oracle(const std::string& args) { return test::RunReliefOracle("relief_heights.py", args); }
};

// Random heights lo..hi with every ninth point unset (file row 0 first).
std::vector<i16> RandomHeights(i32 rows, i32 columns, i32 lo, i32 hi, unsigned seed, bool holes = true) {
    // A fixed seed repeats the same grid on each run, but standard libraries may map the engine's
    // numbers to a range differently. Expected values therefore come from the model or from points
    // set by hand, not from remembered heights.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> h(lo, hi), hole(0, 8);
    std::vector<i16> v(std::size_t(rows * columns));
    // Holes fall at random, one point in nine on average. With holes false the && stops before a
    // number is drawn for the hole, so the same seed then gives different heights as well.
    for (i16& x : v) x = holes && hole(rng) == 0 ? kReliefUnset : i16(h(rng));
    return v;
}

// A dome of radius r cells and height top on a flat 0, centre (cx, cy).
std::vector<i16> Dome(i32 rows, i32 columns, f64 cx, f64 cy, f64 r, f64 top) {
    std::vector<i16> v;
    for (i32 j = 0; j < rows; ++j)
        for (i32 k = 0; k < columns; ++k) {
            // d2 is the squared distance from the centre in units of the radius. With r = 17 and
            // top = 1000, a point 8.5 cells away has d2 = 0.25 and height 1000 * sqrt(0.75),
            // rounded to 866. The test d2 < 1 keeps the root's argument positive and leaves the
            // ground at 0.
            const f64 d2 = ((k - cx) * (k - cx) + (j - cy) * (j - cy)) / (r * r);
            v.push_back(i16(d2 < 1.0 ? std::lround(top * std::sqrt(1.0 - d2)) : 0));
        }
    return v;
}

// One model run computes all levels from the raw grid, then the kernel floods a fresh copy of the
// relief for each level. Heights and the two changed header fields are compared.
TEST_F(ReliefHeights, FloodingEqualsTheNumpyModel) {
    const i32 rows = 23, columns = 31;
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = 100, .zmax = 2000, .dz = 0.01f, .z0 = 3.0f};
    const std::vector<i16> heights = RandomHeights(rows, columns, 100, 2000, 1789);
    // With dz = 0.01 and a range of 100 to 2000 these reach below the range, inside it, close to a
    // half step (1234.5), exactly the top, and above the top.
    const f32 levels[] = {0.5f, 5.0f, 12.345f, 20.0f, 30.0f};
    std::string args;
    for (std::size_t k = 0; k < std::size(levels); ++k)
        args += " '" + RunPath("SRC.TMR.raw") + "' 23 31 100 2000 0.01 " + test::LevelNum(levels[k]) + " '" +
                RunPath("want" + std::to_string(k)) + "'";
    Put("SRC.TMR", spec, heights);
    ASSERT_TRUE(Oracle("flood" + args));
    for (std::size_t k = 0; k < std::size(levels); ++k) {
        SCOPED_TRACE("level " + test::LevelNum(levels[k]));
        // FloodReliefFile works in place, so without a new copy each level would flood the result
        // of the level before.
        Put("SRC.TMR", spec, heights);
        ASSERT_EQ(FloodReliefFile(RunPath("SRC.TMR"), levels[k]), TReliefCheck::Ok);
        const std::string out = ReadAll(RunPath("SRC.TMR"));
        const std::vector<i16> want = Raw("want" + std::to_string(k));
        EXPECT_EQ(test::ReliefHeights(out), want);
        // The new zmin is the level in raw units, kept within the old range: 0.5 gives 50 and is
        // raised to 100, 5.0 gives 500, and 30.0 gives 3000 and is lowered to 2000.
        const i16 a = i16(std::clamp<long>(std::lround(levels[k] / 0.01), 100, 2000));
        EXPECT_EQ(test::GetLe<i16>(out, 6), a);
        // Byte 30 holds z0. It becomes -20 at each level, which puts raw value 2000, the old zmax,
        // at height 0; the source's own z0 of 3 has no part in it.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 30), -2000 * 0.01f);
    }
}

// Copies bands out of one source and compares heights, range and dz. The heights reach from -25000
// to 25000, so the narrow bands cut off points on both sides while the last band takes in each set
// height.
TEST_F(ReliefHeights, BandsEqualTheNumpyModel) {
    const i32 rows = 17, columns = 29;
    const std::vector<i16> heights = RandomHeights(rows, columns, -25000, 25000, 195);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = -25000, .zmax = 25000, .dz = 0.02f};
    // low and high are raw source values; zmin, zmax and dz are what the target's header must
    // hold. A width up to 32767 fits into 16 bits as it is. Beyond that, values are halved and dz
    // doubled: -20001..20000 is 40001 wide, which gives zmax 20000 and dz 0.04. With unset true
    // the lower end of the range is -1 instead of 0.
    struct Case {
        i32 low, high;
        bool unset;
        i16 zmin, zmax;
        f32 dz;
    } cases[] = {
        {1000, 1100, false, 0, 100, 0.02f},
        {1000, 1100, true, -1, 100, 0.02f},
        {-20000, 20000, false, 0, 20000, 0.04f},  // halved: values v / 2 + 10000
        {-20001, 20000, true, -1, 20000, 0.04f},
        {-32767, 32767, false, 0, 32767, 0.04f},
    };
    // Written once for all cases, because the band goes to a file of its own and the source stays
    // as it is.
    Put("SRC.TMR", spec, heights);
    std::string args;
    for (std::size_t k = 0; k < std::size(cases); ++k)
        args += " '" + RunPath("SRC.TMR.raw") + "' 17 29 " + std::to_string(cases[k].low) + " " +
                std::to_string(cases[k].high) + (cases[k].unset ? " 1 '" : " 0 '") + RunPath("band" + std::to_string(k)) + "'";
    ASSERT_TRUE(Oracle("band" + args));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("band " + std::to_string(c.low) + ".." + std::to_string(c.high));
        ASSERT_EQ(CopyHeightBand(RunPath("SRC.TMR"), RunPath("BAND.TMR"), c.low, c.high, c.unset), TReliefCheck::Ok);
        // The return value alone does not prove that a band was written: a band refused for its
        // width also returns Ok and shows the refusal here.
        EXPECT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("BAND.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), Raw("band" + std::to_string(k)));
        EXPECT_EQ(test::GetLe<i16>(out, 6), c.zmin);
        EXPECT_EQ(test::GetLe<i16>(out, 8), c.zmax);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 18), c.dz);
    }
}

// Runs the three modes over one relief and compares each map with the model's. The model is told
// one step, 0.5, which is dx; dy is different, so a kernel that brought dy into the slope would no
// longer agree with it.
TEST_F(ReliefHeights, SlopeMapsOfAllModesEqualTheNumpyModel) {
    const i32 rows = 19, columns = 23;
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = -400, .zmax = 3000, .dx = 0.5f, .dy = 0.25f,
                          .dz = 0.003f, .z0 = 1.5f};
    std::vector<i16> heights = RandomHeights(rows, columns, -400, 3000, 1152, false);
    // With 23 columns, index 40 is row 1, column 17. This is an inner point, so the single hole
    // has neighbours on all sides whose slopes must cope with it.
    heights[40] = kReliefUnset;
    Put("SRC.TMR", spec, heights);
    std::string args;
    for (int mode = 0; mode < 3; ++mode)
        args += " '" + RunPath("SRC.TMR.raw") + "' 19 23 0.5 0.003 -400 3000 " + std::to_string(mode) + " '" +
                RunPath("slope" + std::to_string(mode)) + "'";
    ASSERT_TRUE(Oracle("slope" + args));
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ASSERT_EQ(SlopeRelief(RunPath("SRC.TMR"), RunPath("SLOPE.TMR"), i16(mode)), TReliefCheck::Ok);
        const std::string out = ReadAll(RunPath("SLOPE.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), Raw("slope" + std::to_string(mode)));
        // The model leaves the expected zmin and zmax as two numbers in a text file beside its raw
        // grid.
        std::ifstream range(RunPath("slope" + std::to_string(mode) + ".range"));
        int lo = 0, hi = 0;
        range >> lo >> hi;
        EXPECT_EQ(test::GetLe<i16>(out, 6), lo);
        EXPECT_EQ(test::GetLe<i16>(out, 8), hi);
        // The map has a dz of its own, 0.01, whatever the source had (0.003 here), while z0 is
        // carried over unchanged.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 18), 0.01f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 30), 1.5f);
    }
    // A flat relief: all zero, the range from 0 up to its height.
    Put("FLAT.TMR", ReliefSpec{.rows = 4, .columns = 5, .zmin = 70, .zmax = 70}, std::vector<i16>(20, 70));
    ASSERT_EQ(SlopeRelief(RunPath("FLAT.TMR"), RunPath("SLOPE.TMR"), 2), TReliefCheck::Ok);
    const std::string flat = ReadAll(RunPath("SLOPE.TMR"));
    EXPECT_EQ(test::ReliefHeights(flat), std::vector<i16>(20, 0));
    EXPECT_EQ(test::GetLe<i16>(flat, 6), 0);
    EXPECT_EQ(test::GetLe<i16>(flat, 8), 70);
}

// A raster written whole may carry bytes after its grid: the slope map still
// holds exactly the rows its header states; every record of a traced layer
// joins the level curves, however many.
TEST_F(ReliefHeights, SlopeMapsStopAtTheirRowsAndLayersArriveWhole) {
    ReliefSpec whole{.kind = kReliefKindWhole, .rows = 3, .columns = 4, .zmin = 0, .zmax = 90};
    std::string bytes = test::ReliefFileBytes(whole, std::vector<i16>(12, 30));
    // Two more rows of four points. The file grows to 168 bytes, while a header of 3 x 4 accounts
    // for 128 + 24 = 152, the size the slope map must have.
    bytes += test::RawI16(std::vector<i16>(8, 90));
    WriteAll(RunPath("WHOLE.TMR"), bytes);
    ASSERT_EQ(SlopeRelief(RunPath("WHOLE.TMR"), RunPath("SLOPE.TMR"), 0), TReliefCheck::Ok);
    EXPECT_EQ(ReadAll(RunPath("SLOPE.TMR")).size(), 128u + 2 * 12);

    std::vector<TVectorRecord> layer;
    // Kind 11 opens a line at each thousandth record and kind 10 continues it. The count is no
    // round number, so a copy in blocks would have to handle a partly filled last one.
    for (i32 k = 0; k < 200007; ++k)
        layer.push_back(TVectorRecord{u8(k % 1000 == 0 ? 11 : 10), f32(k % 1000), f32(k / 1000), 7.0f});
    // A record is 13 bytes on disk, one for the kind and four for each of three floats, so the
    // array can be written as it lies in memory.
    WriteAll(RunPath("VekAR3.TMP"), std::string(reinterpret_cast<const char*>(layer.data()), layer.size() * 13));
    // The curves are appended; starting from an empty file lets the record count be compared with
    // the layer's directly.
    WriteAll(RunPath("VekArZw.TMP"), "");
    ASSERT_TRUE(AppendLevelContours(2.5f));
    const std::vector<TVectorRecord> curves = ReadWholeFile(RunPath("VekArZw.TMP"));
    ASSERT_EQ(curves.size(), layer.size());
    // Samples records 0, 997, 1994 and so on, which spreads the checks over the whole file. A
    // start record keeps kind 11 and its value 7; the records that follow it become kind 12 and
    // carry the level 2.5.
    for (std::size_t k = 0; k < curves.size(); k += 997) {
        EXPECT_EQ(int(curves[k].kind), layer[k].kind == 11 ? 11 : 12) << k;
        EXPECT_EQ(f32(curves[k].value), layer[k].kind == 11 ? 7.0f : 2.5f) << k;
    }
}

// Compares whole record files for grids whose spacing is a multiple of the steps, differs by axis,
// or is smaller than a step.
TEST_F(ReliefHeights, WireGridRecordsEqualTheNumpyModel) {
    struct Case {
        i32 rows, columns;
        f32 dx, dy, spacing;
    } cases[] = {
        {12, 17, 0.5f, 0.5f, 1.0f},   // every second row and column
        {9, 14, 0.4f, 0.8f, 1.6f},    // 4 columns and 2 rows apart
        {6, 7, 1.0f, 1.0f, 0.01f},    // a spacing below half a step: every point, no endless loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("grid " + std::to_string(c.rows) + " x " + std::to_string(c.columns));
        // The seed comes from the size, so each case has heights of its own. Holes are left out,
        // so each grid point has a height.
        const std::vector<i16> h = RandomHeights(c.rows, c.columns, 0, 900, unsigned(c.rows * 7 + c.columns), false);
        Put("RELAR0.TMR", ReliefSpec{.rows = c.rows, .columns = c.columns, .zmin = 0, .zmax = 900, .dx = c.dx,
                                     .dy = c.dy, .dz = 0.01f, .x0 = 5, .y0 = 7},
            h);
        ASSERT_TRUE(Oracle("grid '" + RunPath("RELAR0.TMR.raw") + "' " + std::to_string(c.rows) + " " +
                           std::to_string(c.columns) + " " + test::LevelNum(c.dx) + " " + test::LevelNum(c.dy) + " 0.01 900 " +
                           test::LevelNum(c.spacing) + " 3 '" + RunPath("grid.want") + "'"));
        ASSERT_TRUE(ReliefLineGrid(RunPath("GRID.TMP"), c.spacing, 3.0f));
        // Comparing bytes also fixes the order of the records, their kinds and the exact float
        // values, not just the positions.
        EXPECT_EQ(ReadAll(RunPath("GRID.TMP")), ReadAll(RunPath("grid.want")));
    }
}

// The slice bitmap: bits equal numpy's h >= L with a white border, for the
// clamped levels, both level kinds and a six-column relief of one byte.
TEST_F(ReliefHeights, SliceBitmapsEqualTheNumpyModel) {
    // For an absolute cut, L is (cut height - z0) / dz: (6 - 2) / 0.01 = 400. A depth counts down
    // from zmax: 1000 - 3 / 0.01 = 700. The result is kept between zmin + 2 and zmax, so a cut at
    // -100 uses 2 and one at 5000 uses 1000.
    struct Case {
        const char* what;
        i32 rows, columns;
        bool absolute;
        f32 level;  // the negated cut height SliceReliefToBitmap takes
        i32 L;      // the slice value it must use
    } cases[] = {
        {"absolute cut mid-range", 9, 21, true, -(2.0f + 4.0f), 400},
        {"depth below the top", 9, 21, false, 3.0f, 700},
        {"below zmin + 1: zmin + 2", 9, 21, true, -(2.0f - 1.0f), 2},
        {"at zmin + 1: zmin + 2", 9, 21, true, -(2.0f + 0.01f), 2},
        {"above zmax: zmax", 9, 21, true, -(2.0f + 50.0f), 1000},
        {"six columns: one byte a row", 5, 6, true, -(2.0f + 5.0f), 500},
        {"eight columns: two bytes a row", 5, 8, true, -(2.0f + 5.0f), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<i16> h = RandomHeights(c.rows, c.columns, 0, 1000, unsigned(c.rows + c.columns), true);
        // The random heights need not reach the ends of the stated range, and this point could be
        // a hole. Setting both ends by hand makes 0..1000 true and leaves a point that still
        // counts at L = 1000.
        h[0] = 0;
        h[1] = 1000;
        Put("CUT.TMR", ReliefSpec{.rows = c.rows, .columns = c.columns, .zmin = 0, .zmax = 1000, .dz = 0.01f,
                                  .z0 = 2.0f},
            h);
        ASSERT_TRUE(Oracle("slice '" + RunPath("CUT.TMR.raw") + "' " + std::to_string(c.rows) + " " +
                           std::to_string(c.columns) + " " + std::to_string(c.L) + " '" + RunPath("bits") + "'"));
        ASSERT_EQ(SliceReliefToBitmap(RunPath("CUT.TMR"), RunPath("Scan0.TMP"), c.absolute, c.level), 1);
        EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), ReadAll(RunPath("bits")));
        // The border adds one point on each side and the row is filled up to whole bytes: 21
        // columns become 23 and then 24, 6 become exactly 8, and 8 become 10 and then 16.
        EXPECT_EQ(ScanWidth, 8 * ((c.columns + 2 + 7) / 8));
        EXPECT_EQ(ScanHeight, c.rows + 2);
    }
    // Beyond the bit row's reach: refused, nothing written.
    for (const auto& [rows, columns] : {std::pair{3, 16383}, std::pair{32766, 3}}) {
        // The cases above left a bitmap here; it has to go, or the check for a missing target
        // would find the old one.
        GuardedDeleteFile(RunPath("Scan0.TMP"));
        WriteAll(RunPath("WIDE.TMR"), test::ReliefHeaderBytes(ReliefSpec{.rows = rows, .columns = columns, .zmax = 10}));
        EXPECT_EQ(SliceReliefToBitmap(RunPath("WIDE.TMR"), RunPath("Scan0.TMP"), true, -0.05f), -1) << columns;
        EXPECT_FALSE(Exists(RunPath("Scan0.TMP")));
    }
}

TEST_F(ReliefHeights, MultipleLayersFollowSkimageAndGdal) {
    const i32 rows = 40, columns = 52;
    const f32 dx = 0.5f, dy = 0.5f, dz = 0.01f, x0 = 10, y0 = 20, z0 = -4.0f;
    // The centre lies between grid points and the dome ends inside the grid (columns 8.3 to 42.3,
    // rows 2.6 to 36.6), so its contours close without touching the edge.
    const std::vector<i16> h = Dome(rows, columns, 25.3, 19.6, 17.0, 1000.0);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 1000, .dx = dx, .dy = dy,
                          .dz = dz, .x0 = x0, .y0 = y0, .z0 = z0};
    Put("RELAR0.TMR", spec, h);
    // A loaded scan picture and its settings survive the slices.
    WriteAll(RunPath("Scan0.TMP"), std::string(64, '\x5A'));
    // At one bit a point, 64 x 8 takes 8 bytes a row and 64 in all, which matches the file. A
    // slice sets ScanWidth and ScanHeight itself, so MultipleLayers has to put these values back.
    ScanWidth = 64;
    ScanHeight = 8;
    ScanQuality = 1;
    ScanMethod = 3;
    ASSERT_EQ(MultipleLayers(10), TReliefCheck::Ok);
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), std::string(64, '\x5A'));
    EXPECT_EQ(ScanWidth, 64);
    EXPECT_EQ(ScanHeight, 8);
    EXPECT_EQ(ScanQuality, 1);
    EXPECT_EQ(ScanMethod, 3);

    // The levels: values zmin + 1 + k b (b = 100), the first raised to zmin + 2.
    EXPECT_EQ(test::LayerLevels(ReadWholeFile(RunPath("VekArZw.TMP")), z0, dz),
              (std::vector<i32>{1, 101, 201, 301, 401, 501, 601, 701, 801, 901}));
    // Each level against the peers at the slice value - 0.5.
    test::ExpectLayersFollowPeers(RunPath("VekArZw.TMP"), RunDir(), spec, h, 0.5, 10);
}

// Sends each damaged file through all five kernels, since they treat their targets differently:
// band and slope map leave none, flooding keeps its source, a contour slice leaves an empty file,
// and MultipleLayers keeps the old curves.
TEST_F(ReliefHeights, DamagedReliefsGetTheirNamedCheckAndNoTarget) {
    const ReliefSpec spec{.rows = 6, .columns = 7, .zmin = 0, .zmax = 500};
    const std::string good = test::ReliefFileBytes(spec, RandomHeights(6, 7, 0, 500, 3, false));
    std::string nanStep = good;
    test::PutLe<f32>(nanStep, 10, std::numeric_limits<f32>::quiet_NaN());
    std::string beyond = good;
    // Bytes 2 and 3 hold the row count. 600 rows of 7 points would need 128 + 8400 bytes, but the
    // file has 212.
    test::PutLe<u16>(beyond, 2, 600);
    struct Case {
        const char* what;
        std::string bytes;
        TReliefCheck check;
    } cases[] = {
        {"truncated rows", good.substr(0, good.size() - 5), TReliefCheck::SizeMismatch},
        {"rows beyond the file", beyond, TReliefCheck::SizeMismatch},
        {"no-number step", nanStep, TReliefCheck::BadSteps},
        {"header only", good.substr(0, 100), TReliefCheck::TooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("BAD.TMR"), c.bytes);
        GuardedDeleteFile(RunPath("OUT.TMR"));
        EXPECT_EQ(CopyHeightBand(RunPath("BAD.TMR"), RunPath("OUT.TMR"), 0, 100, false), c.check);
        EXPECT_EQ(ReliefIoState, kReliefIoRefused);
        EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
        // Cleared between the calls so that each kernel starts without the refusal of the one
        // before.
        ReliefIoState = 0;
        EXPECT_EQ(SlopeRelief(RunPath("BAD.TMR"), RunPath("OUT.TMR"), 2), c.check);
        EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
        ReliefIoState = 0;
        EXPECT_EQ(FloodReliefFile(RunPath("BAD.TMR"), 1.0f), c.check);
        // Flooding writes over its own source, so a refusal must come before the first byte is
        // changed.
        EXPECT_EQ(ReadAll(RunPath("BAD.TMR")), c.bytes);
        ReliefIoState = 0;
        // The old content shows that a refused contour slice empties an existing target rather
        // than leaving outdated contours in it.
        WriteAll(RunPath("OUT.TMR"), "old");
        EXPECT_EQ(SliceToContours(RunPath("BAD.TMR"), RunPath("OUT.TMR"), TReliefHeader{}, 1.0f), c.check);
        EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), "");
        WriteAll(RunPath("RELAR0.TMR"), c.bytes);
        // Stands for curves from earlier work: the relief has to pass its check before this file
        // is touched.
        WriteAll(RunPath("VekArZw.TMP"), "parked");
        EXPECT_EQ(MultipleLayers(5), c.check);
        EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), "parked");
        // The refused slice left an empty file; the band checks after the loop must start without
        // a target.
        GuardedDeleteFile(RunPath("OUT.TMR"));
        ReliefIoState = 0;
    }
    // A band without width, and one too wide even when halved.
    WriteAll(RunPath("SRC.TMR"), good);
    // The first two have a width of zero or less. The third is 80000 wide, and half of that,
    // 40000, is still beyond 32767. The source file itself is sound, so the check stays Ok and the
    // refusal appears in ReliefIoState.
    for (const auto& [low, high] : {std::pair{100, 100}, std::pair{200, 100}, std::pair{-40000, 40000}}) {
        EXPECT_EQ(CopyHeightBand(RunPath("SRC.TMR"), RunPath("OUT.TMR"), low, high, true), TReliefCheck::Ok);
        EXPECT_EQ(ReliefIoState, kReliefIoRefused) << low << ".." << high;
        EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor
