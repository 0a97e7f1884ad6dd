// The raster neighbourhood operations: thin and thicken against scipy's
// erosion and dilation, the outline rule, every row of the skeleton pass's
// tables (deleted, kept, each condition true and false) and its edge cases,
// the corner smoothing patterns, doubling, and the protocol's failures.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Checks the operations that compute a pixel from its neighbours, by running them on rasters kept
// in Scan0.TMP. Put writes a packed raster and sets the size globals, the operation replaces the
// file's contents, and Now reads the result back. Expected pixels come from scipy, from a rule
// written out again in the test, or from small shapes worked out by hand. Because an operation
// works on the file in place, a second call without a new Put continues from the first one's
// result, which some tests use on purpose.
class RasterNeighbourhood : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ScanDpi = 300;
    }
    void Put(i32 w, i32 h, const std::string& bits) {
        WriteAll(RunPath("Scan0.TMP"), bits);
        ScanWidth = w;
        ScanHeight = h;
    }
    std::string Now() { return ReadAll(RunPath("Scan0.TMP")); }
};

// Pixels are black with the given percentage. The generator is passed by reference, so successive
// rasters differ while a fixed seed keeps the whole series repeatable.
std::string RandomRaster(std::mt19937& rng, i32 w, i32 h, int percent) {
    return ScanBits(w, h, [&](i32, i32) { return i32(rng() % 100) < percent; });
}

TEST_F(RasterNeighbourhood, ThinAndThickenAgreeWithScipy) {
    std::mt19937 rng(5);
    struct Case {
        i32 w, h;
        int percent;
    };
    // The black share varies because thinning needs dense rasters to leave anything, while
    // thickening a dense one soon turns it black throughout.
    for (const Case c : {Case{64, 23, 60}, Case{40, 40, 85}, Case{16, 9, 30}, Case{200, 31, 95}}) {
        for (const char* op : {"erode", "dilate"}) {
            SCOPED_TRACE(std::string(op) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
            const std::string src = RandomRaster(rng, c.w, c.h, c.percent);
            WriteAll(RunPath("src.raw"), src);
            std::string out;
            ASSERT_EQ(RunScanOracle(std::string("morph ") + op + " '" + RunPath("src.raw") + "' " + std::to_string(c.w) +
                                    " " + std::to_string(c.h) + " '" + RunPath("want.raw") + "'", &out), 0) << out;
            Put(c.w, c.h, src);
            // The names mislead here: ErodeScanBitmap thickens the black pixels, so it is the one
            // compared with the dilation, and ShrinkScanRaster does the thinning.
            ASSERT_TRUE(std::string(op) == "erode" ? ShrinkScanRaster() : ErodeScanBitmap());
            EXPECT_TRUE(Now() == ReadAll(RunPath("want.raw")));
            // Scan1.TMP is the file the operations write on the way, and it must not be left
            // behind after a success.
            EXPECT_FALSE(Exists(RunPath("Scan1.TMP")));
        }
    }
    // The edge cases: a 3 x 3 square thins to its centre; one pixel
    // thickens to 3 x 3; a black first column stays white.
    Put(16, 9, ScanBits(16, 9, [](i32 x, i32 y) { return x >= 5 && x <= 7 && y >= 3 && y <= 5; }));
    ShrinkScanRaster();
    EXPECT_TRUE(Now() == ScanBits(16, 9, [](i32 x, i32 y) { return x == 6 && y == 4; }));
    ErodeScanBitmap();
    EXPECT_TRUE(Now() == ScanBits(16, 9, [](i32 x, i32 y) { return x >= 5 && x <= 7 && y >= 3 && y <= 5; }));
    Put(16, 9, ScanBits(16, 9, [](i32 x, i32) { return x == 0; }));
    ErodeScanBitmap();
    for (i32 y = 0; y < 9; ++y) EXPECT_FALSE(ScanBit(Now(), 16, 0, y)) << y;
}

TEST_F(RasterNeighbourhood, OutlineKeepsThePixelsThatTouchWhite) {
    std::mt19937 rng(9);
    const i32 w = 48, h = 20;
    // At 75 % black, about a third of the pixels have four black neighbours (0.75 to the fourth
    // power is 0.32), so both kept and cleared pixels are common.
    const std::string src = RandomRaster(rng, w, h, 75);
    Put(w, h, src);
    ASSERT_TRUE(OutlineScanRaster());
    const std::string got = Now();
    // Reads the source, not the result, and counts everything outside the raster as white, so a
    // black pixel in the first or last column belongs to the outline.
    auto at = [&](i32 x, i32 y) { return x >= 0 && y >= 0 && x < w && y < h && ScanBit(src, w, x, y); };
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            bool want = at(x, y) && !(at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1));
            // The first and last rows come out white whatever they held, which overrides the rule
            // above.
            if (y == 0 || y == h - 1) want = false;
            EXPECT_EQ(ScanBit(got, w, x, y), want) << x << " " << y;
        }
    // A filled 5 x 5 square leaves its 16 border pixels.
    Put(16, 10, ScanBits(16, 10, [](i32 x, i32 y) { return x >= 3 && x <= 7 && y >= 2 && y <= 6; }));
    OutlineScanRaster();
    int n = 0;
    for (i32 y = 0; y < 10; ++y)
        for (i32 x = 0; x < 16; ++x) n += ScanBit(Now(), 16, x, y);
    // Of the 25 pixels the inner 3 x 3 have black on all four sides and go. Diagonal neighbours do
    // not count, or the result would be different at inner corners.
    EXPECT_EQ(n, 16);
}

// The skeleton pass's tables, written out again from the rule text.
enum SkelFar : unsigned { Cm2 = 1, Cp2 = 2, Am2 = 4, Bm2 = 8, Um1 = 16, U0 = 32, Up1 = 64, UAll = 16 | 32 | 64 };

// The pattern is the three rows from top to bottom, parted by spaces, with X in the middle. In the
// first row of the table X goes while the pixel two to its left is white (deletes is 0) and stays
// once that pixel is black (keeps is Cm2).
struct SkelConditional {
    std::string_view pattern;
    unsigned deletes, keeps;  // far pixels black that make the condition true / false
};

constexpr std::string_view kSkelAlways[] = {
    "... .X. ...", "... .X. ..#", "... .X. .#.", "... .X. .##", "... .X. #..", "... .X. ##.", "... .X. ###",
    "... .X# ...", "... .X# ..#", "... .X# .#.", "... .X# .##", "... .X# ##.", "... .X# ###", "... #X. ...",
    "... #X. .#.", "... #X. #..", "... #X. ##.", "... #X. ###", "... #X# ###", "..# .X. ...", "..# .X# ...",
    "..# .X# ..#", "..# .X# .#.", "..# .X# .##", "..# .X# ##.", "..# .X# ###", "..# #X# ###", ".#. .X. ...",
    ".#. .X# ...", ".#. .X# ..#", ".#. .X# .##", ".#. .X# ###", ".#. #X. ...", ".## .X. ...", ".## .X# ...",
    ".## .X# ..#", ".## .X# .##", ".## .X# ###", "#.. .X. ...", "#.. #X. ...", "#.. #X. #..", "##. .X. ...",
    "##. .X# ...", "##. .X# ..#", "##. .X# .#.", "##. .X# .##", "##. .X# ##.", "##. .X# ###", "##. #X. ...",
    "### .X. ...", "### .X# ...", "### .X# ..#", "### .X# .##", "### .X# ###"};

// Where several far pixels matter, the two sets often differ in one. For "##. #X. ###" both have
// U0 and Cm2 black, and adding Cp2 alone turns deletion into keeping. One set of each kind is
// tried for a row, not every combination.
const SkelConditional kSkelConditions[] = {
    {"..# #X# .#.", 0, Cm2},        {"..# #X# .##", 0, Cm2},        {".#. #X# ...", 0, Cm2},
    {".#. #X# ..#", 0, Cm2},        {".## #X# ...", 0, Cm2},        {".## #X# ..#", 0, Cm2},
    {"#.. #X. .#.", Cm2, 0},        {"#.. #X. ##.", Cm2, 0},        {"#.. #X. ###", Cm2, 0},
    {"#.. #X# ###", Cm2, 0},        {"#.# #X# .#.", Cm2, 0},        {"#.# #X# .##", Cm2, 0},
    {"#.# #X# ##.", Cm2, 0},        {"#.# #X# ###", Cm2, 0},        {"##. #X. #..", Cm2, 0},
    {"##. #X. ##.", Cm2, 0},        {"### #X. #..", Cm2, 0},        {".#. #X. ##.", 0, U0},
    {".#. #X# #..", Cm2 | Up1, Cm2}, {".## #X. ...", U0, U0 | Bm2},  {"##. #X. ###", U0 | Cm2, U0 | Cm2 | Cp2},
    {"##. #X# ...", Up1, Um1},      {"### #X. ...", UAll, Um1 | U0}, {"### #X. ##.", UAll | Cm2, UAll | Cm2 | Cp2},
    {"### #X. ###", UAll | Cm2, UAll | Cp2}, {"### #X# ...", U0, Um1 | Up1}, {"### #X# ..#", U0 | Cp2, U0},
    {"### #X# #..", UAll | Cm2, U0 | Up1 | Cm2},
};

// A raster of 16 x 8 with the pixel X at (6, 3), its neighbourhood and
// the far pixels set; whether one pass deletes X.
bool SkelDeletes(RasterNeighbourhood&, const std::function<void(const std::string&)>& put,
                 const std::function<std::string()>& now, std::string_view p, unsigned far) {
    // From (6, 3) the far pixels reach columns 4 to 8 and row 1, so the pattern stays clear of the
    // raster's borders, where other rules could apply.
    const i32 X = 6, Y = 3;
    const std::string bits = ScanBits(16, 8, [&](i32 x, i32 y) {
        const i32 dx = x - X, dy = y - Y;
        if (dx == 0 && dy == 0) return true;
        // A row of the pattern takes four characters with its space: the top left pixel is at 0
        // and the bottom right at 2 * 4 + 2 = 10. The centre was answered above, since its X would
        // otherwise read as white.
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) return p[std::size_t((dy + 1) * 4 + dx + 1)] == '#';
        if (dy == 0 && dx == -2) return (far & Cm2) != 0;
        if (dy == 0 && dx == 2) return (far & Cp2) != 0;
        if (dy == -1 && dx == -2) return (far & Am2) != 0;
        if (dy == 1 && dx == -2) return (far & Bm2) != 0;
        if (dy == -2 && dx == -1) return (far & Um1) != 0;
        if (dy == -2 && dx == 0) return (far & U0) != 0;
        if (dy == -2 && dx == 1) return (far & Up1) != 0;
        return false;
    });
    put(bits);
    // EXPECT and not ASSERT, because a fatal check can stand only in a function that returns
    // nothing.
    EXPECT_TRUE(SkeletonScanPass());
    return !ScanBit(now(), 16, X, Y);
}

TEST_F(RasterNeighbourhood, SkeletonPassFollowsEveryTableRow) {
    // Put and Now are protected members, so the free function SkelDeletes gets them as callables
    // made inside the test.
    auto put = [&](const std::string& b) { Put(16, 8, b); };
    auto now = [&] { return Now(); };
    for (std::string_view p : kSkelAlways) {
        EXPECT_TRUE(SkelDeletes(*this, put, now, p, 0)) << p;
        // The second run sets all seven far pixels black. Together with the first, where they are
        // white, it would catch a row wrongly given a condition.
        EXPECT_TRUE(SkelDeletes(*this, put, now, p, Cm2 | Cp2 | Am2 | Bm2 | UAll)) << p;
    }
    for (const SkelConditional& c : kSkelConditions) {
        EXPECT_TRUE(SkelDeletes(*this, put, now, c.pattern, c.deletes)) << c.pattern;
        EXPECT_FALSE(SkelDeletes(*this, put, now, c.pattern, c.keeps)) << c.pattern;
    }
    // Neighbourhoods in neither table keep X whatever lies further out.
    for (std::string_view p : {"### #X# ###", ".#. #X# .#.", "#.# .X. #.#", "..# #X. ..."}) {
        EXPECT_FALSE(SkelDeletes(*this, put, now, p, 0)) << p;
        EXPECT_FALSE(SkelDeletes(*this, put, now, p, Cm2 | Cp2 | Am2 | Bm2 | UAll)) << p;
    }
}

TEST_F(RasterNeighbourhood, SkeletonPassEdgeCases) {
    auto count = [&](i32 w, i32 h) {
        int n = 0;
        const std::string b = Now();
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) n += ScanBit(b, w, x, y);
        return n;
    };
    // A line of 7 pixels loses both ends each pass: 5, then 3.
    Put(24, 6, ScanBits(24, 6, [](i32 x, i32 y) { return y == 2 && x >= 5 && x <= 11; }));
    SkeletonScanPass();
    EXPECT_TRUE(Now() == ScanBits(24, 6, [](i32 x, i32 y) { return y == 2 && x >= 6 && x <= 10; }));
    // The second pass works on the result of the first: the line from 6 to 10 loses its ends again
    // and leaves three pixels.
    SkeletonScanPass();
    EXPECT_EQ(count(24, 6), 3);
    // 8 x 2 becomes a line of 6 in its lower row; 3 x 3 its centre; one
    // pixel vanishes.
    Put(24, 6, ScanBits(24, 6, [](i32 x, i32 y) { return (y == 2 || y == 3) && x >= 5 && x <= 12; }));
    SkeletonScanPass();
    EXPECT_TRUE(Now() == ScanBits(24, 6, [](i32 x, i32 y) { return y == 3 && x >= 6 && x <= 11; }));
    Put(16, 8, ScanBits(16, 8, [](i32 x, i32 y) { return x >= 5 && x <= 7 && y >= 2 && y <= 4; }));
    SkeletonScanPass();
    EXPECT_TRUE(Now() == ScanBits(16, 8, [](i32 x, i32 y) { return x == 6 && y == 3; }));
    // The centre left by the first pass is now an isolated pixel, the first row of the
    // unconditional table, so nothing remains.
    SkeletonScanPass();
    EXPECT_EQ(count(16, 8), 0);
}

TEST_F(RasterNeighbourhood, CornerSmoothingPatterns) {
    using Bits = std::function<bool(i32, i32)>;
    struct Case {
        std::string_view pattern;
        bool black;    // the pixel afterwards
        Bits context;  // pixels around the pattern that keep the decisions made before it as they are
        i32 cx = 6;
    };
    const Bits none = [](i32, i32) { return false; };
    // The first four patterns have a white centre in an inner corner, which is filled; the next
    // eight have a black centre at an outer corner, which is cleared. The last three match neither
    // and keep their centre.
    const Case cases[] = {
        {"..# ..# ###", true, none},
        {"#.. #.. ###", true, none},
        {"### ..# ..#", true, [](i32 x, i32 y) { return (y == 2 && x >= 1 && x <= 14) || (x == 7 && y >= 2 && y <= 6); }},
        {"### #.. #..", true, [](i32 x, i32 y) { return (y == 2 && x >= 1 && x <= 14) || (x == 5 && y >= 2 && y <= 6); }},
        {"... .## .#.", false, none},
        {"... .## .##", false, none},
        {"... ##. .#.", false, none},
        {"... ##. ##.", false, [](i32 x, i32 y) { return (y == 3 || y == 4) && x >= 1 && x <= 6; }},
        {".#. .## ...", false, none},
        {".#. ##. ...", false, none},
        {".## .## ...", false, [](i32 x, i32 y) { return y <= 3 && x >= 1 && x <= 14; }, 1},
        {"##. .## ...", false, none},
        // Neighbourhoods of neither list keep the pixel.
        {"... .#. ...", true, none},
        {"..# ... ###", false, none},
        {"### ### ###", true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern));
        // Some patterns need pixels around them because an earlier change in the pass can spoil
        // them. In "### ..# ..#" alone, the pixel at (7, 2) is itself a corner of the form "...
        // ##. .#." and would be cleared before (6, 3) is reached; a longer top row prevents that.
        Put(16, 8, ScanBits(16, 8, [&](i32 x, i32 y) {
            const i32 dx = x - c.cx, dy = y - 3;
            if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return c.context(x, y);
            return c.pattern[std::size_t((dy + 1) * 4 + dx + 1)] == '#';
        }));
        ASSERT_TRUE(SmoothRasterCorners());
        EXPECT_EQ(ScanBit(Now(), 16, c.cx, 3), c.black);
    }
    // The first pixel of a row and the last row are copied unchanged.
    Put(16, 4, ScanBits(16, 4, [](i32 x, i32 y) { return (x == 0 && y == 1) || (y == 3 && x == 5); }));
    const std::string before = Now();
    SmoothRasterCorners();
    EXPECT_TRUE(Now() == before);
}

TEST_F(RasterNeighbourhood, DoublingMakesEveryPixelFour) {
    std::mt19937 rng(3);
    const std::string src = RandomRaster(rng, 16, 10, 50);
    Put(16, 10, src);
    // A value other than the 300 of SetUp, so that the check below shows the resolution left alone
    // rather than doubled or reset.
    ScanDpi = 200;
    ASSERT_TRUE(DoubleRasterBitmap());
    EXPECT_EQ(ScanWidth, 32);
    EXPECT_EQ(ScanHeight, 20);
    EXPECT_EQ(ScanDpi, 200);
    // The new size has to reach the stored settings as well as the globals, or a later load would
    // bring back the old size for the larger file.
    EXPECT_EQ(i32(ReadScanSettings().Width), 32);
    EXPECT_EQ(i32(ReadScanSettings().Height), 20);
    // Halving with whole numbers maps each block of 2 x 2 to its source pixel: (4, 2), (5, 2), (4,
    // 3) and (5, 3) all read (2, 1).
    EXPECT_TRUE(Now() == ScanBits(32, 20, [&](i32 x, i32 y) { return ScanBit(src, 16, x / 2, y / 2); }));
}

TEST_F(RasterNeighbourhood, NoRasterOrAFailedWriteLeavesScan0) {
    ScanWidth = 0;
    ScanHeight = 0;
    EXPECT_FALSE(ErodeScanBitmap());
    EXPECT_FALSE(DoubleRasterBitmap());
    std::mt19937 rng(1);
    const std::string src = RandomRaster(rng, 32, 12, 50);
    Put(32, 12, src);
    faults::FailOperation("Scan1.TMP", 1, 28, faults::Op::Write, 100);
    EXPECT_FALSE(ErodeScanBitmap());
    EXPECT_FALSE(DoubleRasterBitmap());
    faults::ClearFaults();
    EXPECT_TRUE(Now() == src);
    // The size may change only once the new file is in place; a doubled width over the old pixels
    // would shear the picture.
    EXPECT_EQ(ScanWidth, 32);
    CamError = 0;
    // A raster file shorter than its size: the missing rows read white.
    Put(32, 12, src.substr(0, 4 * 6));
    ASSERT_TRUE(ErodeScanBitmap());
    EXPECT_EQ(Now().size(), src.size());
}

}  // namespace
}  // namespace quor::test
