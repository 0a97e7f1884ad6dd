// Reliefs from path files and point lists: the path drawing's cases as a
// table (a single point, a line over 5 columns and 2 rows, crossing
// segments in both modes, record counts around the 5000-record block, a
// height beyond 16 bits, records that are no numbers), refused and damaged
// inputs that leave the target as it was, straight segments checked with
// shapely (tests/relief/oracles/path_segments.py), and point lists read
// against an independent regex reading (tests/relief/oracles/point_list.py)
// with every joining rule and the damaged lists' states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefPathFiles.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

// The records go out as their raw memory image, so the file length is the record count times
// sizeof(TVectorRecord). The refused-input cases rely on this when they append or cut bytes to
// leave a partial record.
std::string PathRecords(const std::vector<TVectorRecord>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TVectorRecord));
}

// Spanning columns - 1 by rows - 1 from the origin makes one unit of x or y equal one cell. A path
// coordinate is then also a column or row number: in a 5 by 6 grid the point x 3, y 2 is raster
// index 2 * 6 + 3 = 15.
TExtent3D GridExtent(i32 rows, i32 columns, f32 minZ, f32 top) {
    TExtent3D e{};
    e.min = TVectorRecord{1, 0.0f, 0.0f, minZ};
    e.max = TVectorRecord{5, f32(columns - 1), f32(rows - 1), top};
    return e;
}

class ReliefPathFiles : public test::RunDirTest {
protected:
    // The state variables outlive a test, so they are cleared here even when an assertion ended
    // the body early; otherwise the next test could read a leftover state.
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // A target of zeros, the path drawn into it; the heights in raster
    // order (row 0 at the minimum y).
    std::vector<i16> Draw(i32 rows, i32 columns, const std::vector<TVectorRecord>& path, u8 mode, f32 dz = 0.01f,
                          f32 minZ = -5.0f, f32 top = 10.0f) {
        // The target is written anew on each call, so nothing drawn by an earlier case remains.
        // The state is not cleared here; callers check it or leave it to TearDown.
        WriteAll(RunPath("T.TMR"), ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .dz = dz},
                                                     std::vector<i16>(std::size_t(rows * columns), 0)));
        WriteAll(RunPath("P.VEK"), PathRecords(path));
        ReliefFromPathFile(RunPath("P.VEK"), GridExtent(rows, columns, minZ, top), RunPath("T.TMR"), "FROMPATH",
                           -32767.0f, 0, 0, mode);
        const std::vector<i16> file = ReliefHeights(ReadAll(RunPath("T.TMR")));
        std::vector<i16> raster(file.size());
        // The file stores the row of the highest y first, so the rows are turned over here. With 4
        // rows, raster row 0 is read from file row 3; columns keep their order.
        for (i32 r = 0; r < rows && file.size() == raster.size(); ++r)
            for (i32 c = 0; c < columns; ++c)
                raster[std::size_t(r * columns + c)] = file[std::size_t((rows - 1 - r) * columns + c)];
        return raster;
    }
};

TEST_F(ReliefPathFiles, DrawingCases) {
    // A cell the path does not touch gets the extent's minimum z divided by dz, not the zero that
    // the target held before.
    constexpr i16 base = -500;  // -5 mm over dz 0.01
    struct Case {
        const char* what;
        i32 rows, columns;
        std::vector<TVectorRecord> path;
        u8 mode;
        std::vector<std::pair<i32, i16>> cells;  // raster index, value; the rest base
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // A drawn cell holds (top - z) / dz: z 1 under top 10 with dz 0.01 gives 900. In the kind 10
    // case the end depth comes from the 2.5 in y of the 156 record, so the line falls from 1000 to
    // 750 although its own z is 0. At the crossing, index 12, the lines offer 600 and 100; mode 1
    // keeps 600 and mode 2 keeps 100. The start point with z -3 is expected at 0, not at 1300.
    const std::vector<Case> cases = {
        {"single point", 5, 6, {{11, 3, 2, 1}}, 1, {{2 * 6 + 3, 900}}},
        {"5 columns 2 rows", 4, 7, {{11, 0, 0, 0}, {12, 5, 2, 5}}, 1,
         {{0, 1000}, {1, 900}, {7 + 2, 800}, {7 + 3, 700}, {14 + 4, 600}, {14 + 5, 500}}},
        {"tool depth of kind 10", 3, 4, {{11, 0, 1, 0}, {156, 0, 2.5f, 0}, {10, 3, 1, 0}}, 2,
         {{4, 1000}, {5, 917}, {6, 833}, {7, 750}}},
        {"crossing, higher kept", 5, 5, {{11, 0, 2, 0}, {12, 4, 2, 8}, {11, 2, 0, 9}, {12, 2, 4, 9}}, 1,
         {{10, 1000}, {11, 800}, {12, 600}, {13, 400}, {14, 200}, {2, 100}, {7, 100}, {17, 100}, {22, 100}}},
        {"crossing, lower kept", 5, 5, {{11, 0, 2, 0}, {12, 4, 2, 8}, {11, 2, 0, 9}, {12, 2, 4, 9}}, 2,
         {{10, 1000}, {11, 800}, {12, 100}, {13, 400}, {14, 200}, {2, 100}, {7, 100}, {17, 100}, {22, 100}}},
        {"records without numbers skipped", 3, 3, {{11, 0, 0, 0}, {12, nan, 1, 0}, {12, 2, 0, 5}}, 1,
         {{0, 1000}, {1, 750}, {2, 500}}},
        {"negative z of a start point", 3, 3, {{27, 1, 1, -3}}, 1, {{4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<i16> got = Draw(c.rows, c.columns, c.path, c.mode);
        EXPECT_EQ(ReliefIoState, 0);
        std::vector<i16> want(std::size_t(c.rows * c.columns), base);
        for (const auto& [at, v] : c.cells) want[std::size_t(at)] = v;
        // The whole raster is compared, so a stray cell outside the listed ones fails the case as
        // well as a wrong value.
        EXPECT_EQ(got, want);
    }
    // A height of 100 mm over dz 0.001 stays the top value instead of
    // wrapping through 16 bits.
    const std::vector<i16> high = Draw(2, 2, {{11, 0, 0, 0}}, 1, 0.001f, -1.0f, 100.0f);
    // 100 / 0.001 is 100000, beyond the i16 limit of 32767; cut to 16 bits it would turn up as
    // -31072.
    EXPECT_EQ(high[0], 32767);
    // The byte at offset 64 counts the characters of the name passed by Draw, and "FROMPATH" has
    // 8.
    EXPECT_EQ(u8(ReadAll(RunPath("T.TMR"))[64]), 8) << "name length";
}

TEST_F(ReliefPathFiles, RecordCountsAroundTheBlock) {
    for (i32 n : {1, 4999, 5000, 5001, 10000}) {
        // The first n - 1 records all hit cell 0 with height 500, and only the last one hits the
        // opposite corner, index 63, with 900. If the last record were lost, for instance the
        // single one left over after 5000 of 5001, cell 63 would stay at -500. With n = 1 there
        // are no filler records, so cell 0 keeps the base.
        std::vector<TVectorRecord> path(std::size_t(n - 1), TVectorRecord{27, 0, 0, 5});
        path.push_back(TVectorRecord{27, 7, 7, 1});
        const std::vector<i16> got = Draw(8, 8, path, 1);
        EXPECT_EQ(got[63], 900) << n;
        EXPECT_EQ(got[0], n > 1 ? 500 : -500) << n;
    }
}

TEST_F(ReliefPathFiles, RefusedAndDamagedInputsLeaveTheTarget) {
    struct Case {
        const char* what;
        i32 rows, columns;
        // Set apart from the column count, so that the one-column case still has an extent 3 wide
        // and is refused for its grid, while "no width" has a good grid and an empty x range.
        f32 maxX;
        std::string path;
        bool pathExists;
        i16 state;
    };
    const std::string good = PathRecords({{11, 0, 0, 0}, {12, 2, 1, 1}});
    const Case cases[] = {
        {"one column", 4, 1, 3, good, true, kPathIoRefused},
        {"one row", 1, 4, 3, good, true, kPathIoRefused},
        {"no width", 4, 4, 0, good, true, kPathIoRefused},
        {"not whole records", 4, 4, 3, good + "12345", true, kPathIoDamaged},
        {"cut record", 4, 4, 3, good.substr(0, 20), true, kPathIoDamaged},
        {"missing path file", 4, 4, 3, good, false, kReliefIoReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = ReliefFileBytes(ReliefSpec{.rows = c.rows, .columns = c.columns},
                                                   std::vector<i16>(std::size_t(c.rows * c.columns), 3));
        WriteAll(RunPath("T.TMR"), target);
        // The path left by the previous case must go, or the missing-file case would read it.
        std::remove(RunPath("P.VEK").c_str());
        if (c.pathExists) WriteAll(RunPath("P.VEK"), c.path);
        TExtent3D e = GridExtent(c.rows, c.columns, 0, 10);
        e.max.x = c.maxX;
        ReliefFromPathFile(RunPath("P.VEK"), e, RunPath("T.TMR"), "X", -32767.0f, 0, 0, 1);
        EXPECT_EQ(ReliefIoState, c.state);
        // Comparing all bytes covers the header too, so even a changed name or range in a refused
        // target fails.
        EXPECT_EQ(ReadAll(RunPath("T.TMR")), target);
        ReliefIoState = 0;
    }
}

TEST_F(ReliefPathFiles, StraightSegmentsAgainstShapely) {
    std::mt19937 rng(1517);
    // The ranges reach past the grid, whose columns run 0 to 39 and rows 0 to 27, so segments may
    // start or end outside it and have to be clipped.
    std::uniform_real_distribution<f32> x(-2.0f, 41.0f), y(-2.0f, 29.0f), h(0.5f, 9.5f);
    std::string list;
    for (int k = 0; k < 40; ++k) {
        const f32 x1 = x(rng), y1 = y(rng), h1 = h(rng), x2 = x(rng), y2 = y(rng), h2 = h(rng);
        // Passing z as 10 - h under the default top of 10 makes the drawn height h itself, which
        // is the value the oracle gets in its list.
        const std::vector<i16> got = Draw(28, 40, {{11, x1, y1, 10 - h1}, {12, x2, y2, 10 - h2}}, 1);
        ASSERT_EQ(got.size(), 28u * 40u);
        // Each segment keeps its own raster file because the oracle runs once, after the loop, and
        // needs all forty then.
        const std::string raw = RunPath("seg" + std::to_string(k) + ".raw");
        WriteAll(raw, test::RawI16(got));
        char line[400];
        // The -500 is Draw's base for untouched cells and must follow its default minimum z and
        // dz. Nine significant digits are enough to restore an f32 exactly.
        std::snprintf(line, sizeof line, "%s 28 40 -500 %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", raw.c_str(), 0.01f,
                      x1, y1, h1, x2, y2, h2);
        list += line;
    }
    WriteAll(RunPath("segments.txt"), list);
    EXPECT_TRUE(test::RunReliefOracle("path_segments.py", "'" + RunPath("segments.txt") + "'"));
}

// ---- Point lists ---------------------------------------------------------------------

class MeasuredPointLists : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // The readers' file, state and count against the oracle's.
    void Compare(const std::string& text, bool grid, u8 rule, f32 fx, f32 fy, f32 fz) {
        WriteAll(RunPath("P.TXT"), text);
        // Without this, a reader that wrote nothing could be compared through the output of an
        // earlier call.
        std::remove(RunPath("P.VEK").c_str());
        // Starting at -1, which is no possible count, shows whether the reader sets its results
        // even when it fails.
        i32 count = -1, contours = -1;
        // The factors pick the reader: three equal ones go to the uniform variant, unequal ones to
        // the general one. The grid reader takes fx alone, so grid callers pass the same value
        // three times to give the oracle matching arguments.
        if (grid) {
            PointGridFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), rule, fx, count, contours);
        } else if (fx == fy && fy == fz) {
            PointFileToVectorsUniform(RunPath("P.TXT"), RunPath("P.VEK"), fx, rule, count);
        } else {
            PointFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), rule, fx, fy, fz, count);
        }
        const i16 state = ReliefIoState;
        ReliefIoState = 0;
        char args[200];
        std::snprintf(args, sizeof args, " %s %d %.9g %.9g %.9g ", grid ? "grid" : "contour", rule, fx, fy, fz);
        ASSERT_TRUE(test::RunReliefOracle("point_list.py", "'" + RunPath("P.TXT") + "'" + args + "'" +
                                                               RunPath("O.VEK") + "' '" + RunPath("O.ST") + "'"));
        // If the oracle leaves no status file, these stay at -1 and the comparison of the states
        // fails instead of passing by chance.
        i32 wantState = -1, wantCount = -1, wantContours = -1;
        std::ifstream(RunPath("O.ST")) >> wantState >> wantCount >> wantContours;
        EXPECT_EQ(state, wantState);
        EXPECT_EQ(count, wantCount);
        if (grid) {
            EXPECT_EQ(contours, wantContours);
        }
        // The vector file is compared byte for byte after a format error too, since the oracle
        // also defines what is written then. For other states only the state and counts are
        // compared.
        if (state == 0 || state == kPointIoFormat) {
            EXPECT_EQ(ReadAll(RunPath("P.VEK")), ReadAll(RunPath("O.VEK")));
        }
    }
};

TEST_F(MeasuredPointLists, EveryJoiningRuleAgainstARegexReading) {
    // The y of 1.0004 between points at y 1 tests how near two rows must be to count as one; the
    // last lines switch the separator to semicolons and commas.
    const std::string rows =
        "  0 0 1\n1 0 2\n2 0 3\n0 1 4\n1 1 5\n2 1.0004 6\n2 1 6.5\nM  \n0 2 7\n1;2;8\n2,2,9\n";
    // Mixes row marks with and without numbers, tabs, axis letters, exponents, a blank line, and
    // line ends of LF, lone CR and CRLF in one text.
    const std::string marks = "NEWROW 1 2\nN3 4 5\nM1 ignored\n\t6\t7\t8\nX=1.5e-3 Y=2E1 Z=-3.25\n\n7 8 9\r"
                              "1 1 1\r\n5 5 5\nNEWROW\n4 3 2\n3 2 1\n";
    for (const std::string& text : {rows, marks})
        for (u8 rule = 0; rule <= 6; ++rule) {
            SCOPED_TRACE("rule " + std::to_string(rule));
            Compare(text, false, rule, 1.0f, 1.0f, 1.0f);
        }
    // The equal factors above reach only the uniform reader; these unequal ones, one of them
    // negative, go through PointFileToVectors.
    Compare(rows, false, 1, 2.0f, -0.5f, 0.25f);
    for (u8 rule = 0; rule <= 3; ++rule) {
        Compare(rows, true, rule, 1.0f, 1.0f, 1.0f);
        Compare(marks, true, rule, 10.0f, 10.0f, 10.0f);
    }
}

TEST_F(MeasuredPointLists, DamagedListsGetTheirState) {
    const std::string longLine = "1 2 3" + std::string(300, ' ') + "4 5 6\n7 8 9\n";
    // The lengths 14 and 4 are given because a string built from a plain literal would end at its
    // first NUL. They must be kept in step with the text.
    const std::string nulls = std::string("1 2 3\n4\0 5\0 6\n", 14) + std::string("\0\0\0\n", 4);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one byte", "1"},
        {"empty", ""},
        {"two numbers after a point", "1 2 3\n4 5\n6 7 8\n"},
        {"no numbers at all", "abc\ndef\n"},
        {"a line over 255 characters", longLine},
        {"NUL bytes", nulls},
        {"CR line ends", "1 2 3\r4 5 6\r7 8 9\r"},
        {"unreadable number", "1 2 3\n4 5 +-\n"},
        {"two numbers before any point", "1 2\n3 4 5\n"},
    };
    // The table holds no expected states; Compare takes them from the oracle. Equal factors send
    // every case through the uniform reader with rule 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Compare(c.text, false, 1, 1.0f, 1.0f, 1.0f);
    }
    i32 count = -1, contours = -1;
    // Called directly, since there is no text to hand to the oracle. A list that cannot be opened
    // must still set the count to 0 in place of the -1.
    PointGridFileToVectors(RunPath("MISSING.TXT"), RunPath("P.VEK"), 1, 1.0f, count, contours);
    EXPECT_EQ(ReliefIoState, kReliefIoReset);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace quor
