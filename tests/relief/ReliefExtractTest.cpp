// Crop, extraction under contours and border: the crop equals numpy slicing
// [r0:r1, c0:c1] rebased (holes as -1 or 0) on random reliefs, with the
// window cases; the extraction equals an even-odd oracle of shapely (each
// contour XORed in; each row's scan line, 0.2 dy above it, cut with the
// area, every stretch keeping the columns between its rounded ends) for a
// square, a nested pair and a polygon, cropped to the contours' extent; the
// border equals np.pad with mode 'edge' or 'constant', and too wide borders
// are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "relief/ReliefToolKit.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;
// Writes small relief files into the run directory, passes them through the crop, extraction and
// border commands, and checks the bytes of the target files. Where an oracle is used, its jobs are
// queued first and run in one go, and the results are then compared with the command's heights one
// case at a time. Header fields are read at fixed offsets: rows at 2, columns at 4, lowest and
// highest height at 6 and 8, x and y origin at 22 and 26, z0 at 30; the heights follow after 128
// bytes. Failures show in the global ReliefIoState as well as in absent targets.
constexpr i16 kRexU = kReliefUnset;

class ReliefExtract : public test::RunDirTest {
protected:
    void TearDown() override {
        // These are globals that outlive a test: the refused cases leave ReliefIoState set and
        // SelectionExtraction ends with SelectionPresent at 1. They are cleared here so that the
        // next test in the same process starts from zero.
        ReliefIoState = 0;
        CamError = 0;
        SelectionPresent = 0;
        test::RunDirTest::TearDown();
    }
};

// Each number gets a leading space, so the result can be appended straight to a command word, a
// path or another list when an oracle job line is put together.
std::string Ints(std::initializer_list<i32> v) {
    std::string s;
    for (i32 x : v) s += " " + std::to_string(x);
    return s;
}

TEST_F(ReliefExtract, CropEqualsNumpySlicing) {
    std::mt19937 rng(154);
    const i32 rows = 23, columns = 17;
    const std::vector<i16> v = test::RandomHeights(rng, rows, columns, 200, 800, 7);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = 200, .zmax = 800, .dx = 0.5f, .dy = 0.25f,
                          .dz = 0.01f, .x0 = 10, .y0 = 20, .z0 = 1};
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, v));
    // The last column and row are exclusive: {3, 2, 12, 19} keeps columns 3..11 and rows 2..18,
    // which is 9 x 17 cells. The third window reaches over every side and is clamped, the fourth
    // keeps a single cell. Its flag 2 shows that only the value 1 writes holes as -1.
    struct Case {
        TRasterWindow w;
        u8 unsetAsMinus1;
        bool keep;
    } cases[] = {{{3, 2, 12, 19}, 1, true}, {{0, 0, 16, 22}, 0, false}, {{-5, -5, 40, 40}, 1, false},
                 {{7, 9, 8, 10}, 2, true}};
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = oracle.Grid("g.raw", v);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TRasterWindow& w = cases[k].w;
        // The same clamping as the crop must do. The upper limits are columns - 1 and rows - 1 and
        // stay exclusive, so {-5, -5, 40, 40} becomes 0, 0, 16, 22 and the last column and row of
        // the source are left out.
        const i32 c0 = std::max(w.firstColumn, 0), r0 = std::max(w.upperRow, 0);
        const i32 c1 = std::min(w.lastColumn, columns - 1), r1 = std::min(w.lowerRow, rows - 1);
        oracle.Job("crop " + g + Ints({rows, columns, c0, r0, c1, r1, cases[k].unsetAsMinus1}) + " " +
                   oracle.Path("c" + std::to_string(k)));
    }
    // One run works off all queued jobs; the results exist only after it, hence the second loop
    // over the same cases.
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        const TRasterWindow& w = cases[k].w;
        ASSERT_TRUE(CropReliefFile("SRC.TMR", "OUT.TMR", w, cases[k].unsetAsMinus1, cases[k].keep));
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("c" + std::to_string(k)));
        // The oracle's text file holds the lowest and highest kept height and the shift that was
        // subtracted from the heights.
        std::istringstream range(oracle.Text("c" + std::to_string(k) + ".txt"));
        i32 lo = 0, hi = 0, shift = 0;
        range >> lo >> hi >> shift;
        EXPECT_EQ(test::GetLe<i16>(out, 6), cases[k].unsetAsMinus1 == 1 ? -1 : 0);
        EXPECT_EQ(test::GetLe<i16>(out, 8), hi - shift);
        // Whatever is subtracted from the heights is added to z0 in millimetres, so each point
        // keeps its real height: a shift of 200 at dz 0.01 raises z0 from 1 to 3.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 30), 1.0f + f32(shift) * 0.01f);
        const i32 c0 = std::max(w.firstColumn, 0), r1 = std::min(w.lowerRow, rows - 1);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), cases[k].keep ? 10.0f + f32(c0) * 0.5f : 10.0f);
        // Rows count from the top while y0 belongs to the bottom edge, so the origin moves up by
        // the rows cut off below: with r1 = 19 of 23 rows it is 20 + 4 * 0.25 = 21. Without keep
        // the source origin stays.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), cases[k].keep ? 20.0f + f32(rows - r1) * 0.25f : 20.0f);
    }
}

TEST_F(ReliefExtract, CropWindowCases) {
    // 100 x 100, window 10..19 / 5..14: 9 columns and 9 rows, in place.
    std::vector<i16> v(100 * 100);
    // The base pattern stays within 200..800, so the special cells set below decide the range of
    // the crop.
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = i16(200 + (k * 7) % 601);
    v[5 * 100 + 12] = kRexU;
    // A stored -1 in the source is an ordinary height, distinct from kReliefUnset; only in the
    // target does -1 stand for a hole.
    v[6 * 100 + 10] = -1;
    v[13 * 100 + 18] = 200;
    v[7 * 100 + 11] = 800;
    v[14 * 100 + 12] = 100;  // row r1: outside the target
    // If the exclusive column were taken in, this cell would raise the highest target height from
    // 801 to 901.
    v[5 * 100 + 19] = 900;   // column c1: outside the target
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 100, .columns = 100, .zmax = 900}, v));
    ASSERT_TRUE(CropReliefFile("SRC.TMR", "OUT.TMR", TRasterWindow{10, 5, 19, 14}, 1, true));
    std::string out = ReadAll(RunPath("OUT.TMR"));
    EXPECT_EQ(test::GetLe<u16>(out, 2), 9);
    EXPECT_EQ(test::GetLe<u16>(out, 4), 9);
    EXPECT_EQ(out.size(), 128u + 2u * 81u);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 10.0f);
    // Target index 2 is row 5, column 12 of the source, and index 9 is the first cell of the
    // second row, source row 6, column 10. The shift is -1, so 800 becomes 801.
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 86.0f);
    // The kept heights: -1 .. 800, so the lowest set one (-1) becomes 0.
    const std::vector<i16> h = test::ReliefHeights(out);
    EXPECT_EQ(h[2], -1);   // the hole
    EXPECT_EQ(h[9], 0);    // -1 was a height
    EXPECT_EQ(test::GetLe<i16>(out, 8), 801);

    // 200..800 with holes: 0..600, holes -1 or 0, z0 up by 200 dz.
    std::vector<i16> w(6 * 6, 500);
    w[0] = 200;
    w[7] = 800;
    w[8] = kRexU;
    WriteAll(RunPath("W.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 6, .columns = 6, .zmax = 800, .dz = 0.01f}, w));
    for (u8 minus1 : {u8(1), u8(0)}) {
        // The exclusive limits cut the 6 x 6 relief to 5 x 5, so source cells 7 and 8 (row 1,
        // columns 1 and 2) land at target indexes 6 and 7.
        ASSERT_TRUE(CropReliefFile("W.TMR", "OUT.TMR", TRasterWindow{0, 0, 5, 5}, minus1, false));
        out = ReadAll(RunPath("OUT.TMR"));
        const std::vector<i16> c = test::ReliefHeights(out);
        EXPECT_EQ(c[0], 0);
        EXPECT_EQ(c[6], 600);
        EXPECT_EQ(c[7], minus1 ? -1 : 0);
        EXPECT_EQ(test::GetLe<i16>(out, 6), minus1 ? -1 : 0);
        EXPECT_EQ(test::GetLe<i16>(out, 8), 600);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 30), 2.0f);
    }
    // Empty windows are refused and write nothing.
    for (TRasterWindow empty : {TRasterWindow{3, 0, 3, 5}, TRasterWindow{0, 4, 5, 4}, TRasterWindow{5, 5, 1, 1}}) {
        // A file left from an earlier pass would make the check for a missing target meaningless.
        std::remove(RunPath("NONE.TMR").c_str());
        EXPECT_FALSE(CropReliefFile("W.TMR", "NONE.TMR", empty, 1, false));
        EXPECT_EQ(ReliefIoState, kReliefIoRefused);
        EXPECT_FALSE(Exists(RunPath("NONE.TMR")));
    }
}

// RexContours as 13-byte records and as the oracle's point lists.
struct RexContours {
    std::vector<TVectorRecord> records;
    std::string points;
    void Add(const std::vector<std::pair<f32, f32>>& p) {
        // Each contour is stored for the oracle as a 32-bit point count followed by x, y float
        // pairs, so several contours can simply follow one another in one file.
        const i32 n = i32(p.size());
        points.append(reinterpret_cast<const char*>(&n), 4);
        for (std::size_t k = 0; k < p.size(); ++k) {
            // Code 11 opens a contour and 10 continues it. This is the only mark between contours
            // in the flat record list, so the nested pair depends on it.
            records.push_back(TVectorRecord{u8(k == 0 ? 11 : 10), p[k].first, p[k].second, 0.0f});
            points.append(reinterpret_cast<const char*>(&p[k].first), 4);
            points.append(reinterpret_cast<const char*>(&p[k].second), 4);
        }
    }
    TExtent3D Extent() const {
        TExtent3D e{};
        e.min = TVectorRecord{1, 1e9f, 1e9f, 0};
        e.max = TVectorRecord{5, -1e9f, -1e9f, 0};
        f32 x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const TVectorRecord& r : records) {
            // The values are copied out first because std::min and std::max take references, and
            // floats inside a 13-byte record need not be aligned.
            const f32 x = r.x, y = r.y;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        e.min.x = x0;
        e.min.y = y0;
        e.max.x = x1;
        e.max.y = y1;
        return e;
    }
};

TEST_F(ReliefExtract, ExtractionEqualsEvenOddOracle) {
    std::mt19937 rng(8);
    const i32 rows = 30, columns = 34;
    const std::vector<i16> v = test::RandomHeights(rng, rows, columns, 100, 4000, 0);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmax = 4000, .dx = 1, .dy = 1, .x0 = 0, .y0 = 0};
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(spec, v));
    RexContours square, nested, polygon;
    square.Add({{2, 3}, {12, 3}, {12, 13}, {2, 13}, {2, 3}});
    nested.Add({{4, 4}, {24, 4}, {24, 24}, {4, 24}, {4, 4}});
    // The inner ring runs in the same direction as the outer one. Even-odd still makes it a hole,
    // whereas a winding rule would fill it.
    nested.Add({{10, 10}, {16, 10}, {16, 17}, {10, 17}, {10, 10}});
    // Slanted edges and an inward corner at (20, 20) give rows whose cut ends fall between
    // columns.
    polygon.Add({{3, 2}, {30, 5}, {20, 20}, {25, 27}, {5, 25}, {3, 2}});
    const RexContours* cases[] = {&square, &nested, &polygon};
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = oracle.Grid("g.raw", v);
    TReliefHeader h{};
    ReadReliefFileHeader("SRC.TMR", h);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::string pts = RunPath("c" + std::to_string(k) + ".bin");
        WriteAll(pts, cases[k]->points);
        const TExtent3D e = cases[k]->Extent();
        TExtent2D e2;
        e2.min = TQ2RRecord{1, e.min.x, e.min.y};
        e2.max = TQ2RRecord{5, e.max.x, e.max.y};
        TRasterWindow w;
        // The oracle crops to the window that RasterWindow finds from the contours' extent; size
        // and origin are checked with plain numbers on the square further down.
        RasterWindow(h, e2, w);
        oracle.Job("extract " + g + Ints({rows, columns, 0, 0, 1, 1}) + " " + pts +
                   Ints({w.firstColumn, w.upperRow, w.lastColumn, w.lowerRow}) + " " +
                   oracle.Path("e" + std::to_string(k)));
    }
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE("contours " + std::to_string(k));
        const RexContours& c = *cases[k];
        ExtractReliefUnderContours("SRC.TMR", "OUT.TMR", c.records.data(), i32(c.records.size()), c.Extent(), true);
        ASSERT_EQ(ReliefIoState, 0);
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR"))), oracle.Result("e" + std::to_string(k)));
        // The scratch file must be gone after each extraction.
        EXPECT_FALSE(Exists(RunPath(kExtractScratchFile)));
    }
    // The 10 x 10 mm square: 10 x 10 cells, all kept, placed at (2, 3).
    ExtractReliefUnderContours("SRC.TMR", "OUT.TMR", square.records.data(), 5, square.Extent(), true);
    const std::string out = ReadAll(RunPath("OUT.TMR"));
    EXPECT_EQ(test::GetLe<u16>(out, 2), 10);
    EXPECT_EQ(test::GetLe<u16>(out, 4), 10);
    for (i16 x : test::ReliefHeights(out)) EXPECT_GE(x, 0);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 2.0f);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 3.0f);
    // Fewer than 4 records: a relief of -1 values.
    ExtractReliefUnderContours("SRC.TMR", "OUT.TMR", square.records.data(), 3, square.Extent(), false);
    ASSERT_EQ(ReliefIoState, 0);
    for (i16 x : test::ReliefHeights(ReadAll(RunPath("OUT.TMR")))) EXPECT_EQ(x, -1);
}

// The working relief under the selection: without save the extraction is
// the working relief and the old one is in RELAR0.BAK; a failure (a damaged
// relief) puts the old one back at once.
TEST_F(ReliefExtract, SelectionExtraction) {
    std::vector<i16> v(20 * 20);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = i16(k % 97);
    const std::string start = test::ReliefFileBytes(ReliefSpec{.rows = 20, .columns = 20, .zmax = 96}, v);
    WriteAll(RunPath("RELAR0.TMR"), start);
    RexContours square;
    square.Add({{2, 3}, {12, 3}, {12, 13}, {2, 13}, {2, 3}});
    ASSERT_TRUE(WriteRecordFile(kToolSelectionFile, square.records.data(), 5));
    SelectionPresent = 1;
    ExtractSelectionRelief(false);
    ASSERT_EQ(ReliefIoState, 0);
    // Success uses up the selection; the failing run below must leave it present.
    EXPECT_EQ(SelectionPresent, 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), start);
    EXPECT_EQ(test::GetLe<u16>(ReadAll(RunPath("RELAR0.TMR")), 4), 10);

    // Five bytes short of the 800 height bytes that the 20 x 20 header calls for.
    const std::string cut = start.substr(0, start.size() - 5);
    WriteAll(RunPath("RELAR0.TMR"), cut);
    SelectionPresent = 1;
    ExtractSelectionRelief(false);
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_EQ(SelectionPresent, 1);
    // The old relief comes back byte for byte, even though it is itself the damaged one.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), cut);
}

TEST_F(ReliefExtract, BorderEqualsPad) {
    std::mt19937 rng(5);
    const i32 rows = 7, columns = 9;
    const std::vector<i16> v = test::RandomHeights(rng, rows, columns, 100, 600, 6);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = 100, .zmax = 600, .dx = 0.5f, .dy = 0.25f,
                          .dz = 0.01f, .x0 = 3, .y0 = 4, .z0 = 2};
    const std::string src = test::ReliefFileBytes(spec, v);
    WriteAll(RunPath("SRC.TMR"), src);
    // c and n are the cells added per side in x and y, width over dx and dy: 5 mm gives 10 and 20.
    // Fractions are dropped, but at least one cell is added: 0.6 mm gives 1 and 2, 0.1 mm gives 1
    // and 1. f is the fill in height units, 3 / 0.01 = 300, held within zmin..zmax: 99 becomes 600
    // and -4 becomes 100.
    struct Case {
        char mode;
        f32 width, fill;
        i32 c, n, f;
    } cases[] = {{'J', 5, 0, 10, 20, 0}, {'F', 1, 3, 2, 4, 300}, {'F', 0.1f, 99, 1, 1, 600}, {'F', 0.6f, -4, 1, 2, 100}};
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = oracle.Grid("g.raw", v);
    for (std::size_t k = 0; k < std::size(cases); ++k)
        oracle.Job("pad " + g + Ints({rows, columns, cases[k].c, cases[k].n}) + " " + cases[k].mode +
                   Ints({cases[k].f}) + " " + oracle.Path("b" + std::to_string(k)));
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("case " + std::to_string(k));
        AddReliefBorder("SRC.TMR", "OUT.TMR", c.mode, c.width, c.fill);
        ASSERT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("b" + std::to_string(k)));
        EXPECT_EQ(test::GetLe<u16>(out, 2), rows + 2 * c.n);
        EXPECT_EQ(test::GetLe<u16>(out, 4), columns + 2 * c.c);
        // The origin moves outwards by the added cells, so the old cells keep their place: in the
        // first case x0 is 3 - 10 * 0.5 = -2 and y0 is 4 - 20 * 0.25 = -1.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 3.0f - f32(c.c) * 0.5f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 4.0f - f32(c.n) * 0.25f);
        // The range can stay as it was because edge copies and the limited fill never leave it.
        EXPECT_EQ(out.substr(6, 4), src.substr(6, 4));    // zmin, zmax
        EXPECT_EQ(out.substr(30, 4), src.substr(30, 4));  // z0
    }
    // Too wide: 32760 columns and 5 more on each side; rows beyond 65535.
    const struct {
        i32 rows, columns;
        f32 width;
    } wide[] = {{1, 32760, 5}, {65530, 1, 3}};
    for (const auto& w : wide) {
        WriteAll(RunPath("WIDE.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = w.rows, .columns = w.columns},
                                                            std::vector<i16>(std::size_t(w.rows) * w.columns)));
        std::remove(RunPath("OUT.TMR").c_str());
        AddReliefBorder("WIDE.TMR", "OUT.TMR", 'J', w.width, 0);
        EXPECT_EQ(ReliefIoState, kReliefIoBorderTooWide);
        EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
    }
    // A short source: state 2 and no target.
    WriteAll(RunPath("CUT.TMR"), src.substr(0, src.size() - 3));
    // OUT.TMR is already absent after the loop above, so the last check needs no removal first.
    AddReliefBorder("CUT.TMR", "OUT.TMR", 'J', 1, 0);
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
}

}  // namespace
}  // namespace quor
