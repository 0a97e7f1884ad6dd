// Foreign relief files: the .RLF grid both ways, the .BFF float grid in, the
// relief as a DIN/ISO point program read back by LinuxCNC's rs274, and the
// imports' promise that a refused file leaves the working relief, its
// backup and the stored object layers exactly as they were.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::GetLe;
using test::PutLe;
using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

// An .RLF file built from the field table: label, counts, step, range,
// height units per mm, then rows padded to a multiple of 8 values.
std::string RlfBytes(u16 rows, u16 columns, f32 step, i16 zmin, i16 zmax, f32 unitsPerMm,
                     const std::vector<i16>& heights, u16 padTo = 0) {
    // The 128 header bytes start as zeros, so whatever is not set below, the label included, reads
    // as zero in the importer.
    std::string b(128, '\0');
    PutLe<u16>(b, 9, rows);
    PutLe<u16>(b, 11, columns);
    PutLe<f32>(b, 25, step);
    PutLe<i16>(b, 29, zmin);
    PutLe<i16>(b, 31, zmax);
    PutLe<f32>(b, 33, unitsPerMm);
    // Rounds up to whole groups of 8 by integer division: 2 columns give 9 / 8 * 8 = 8, 13 give
    // 16, and 16 stay 16. A nonzero padTo replaces this row width.
    const u16 padded = padTo ? padTo : u16((columns + 7) / 8 * 8);
    for (u16 r = 0; r < rows; ++r)
        for (u16 c = 0; c < padded; ++c) {
            // The padding is written as zeros behind each row, so the heights passed in hold only
            // the real columns, row after row.
            const i16 v = c < columns ? heights[std::size_t(r) * columns + c] : i16(0);
            b.append(reinterpret_cast<const char*>(&v), 2);
        }
    return b;
}

// A .BFF image with a 128-byte header: the two steps, then columns before rows, then the floats
// without row padding. The values are not checked against rows * columns, which lets a caller
// build a file that is too short simply by passing fewer of them.
std::string BffBytes(u16 rows, u16 columns, f32 dx, f32 dy, const std::vector<f32>& values) {
    std::string b(128, '\0');
    PutLe<f32>(b, 13, dx);
    PutLe<f32>(b, 17, dy);
    PutLe<u16>(b, 29, columns);
    PutLe<u16>(b, 33, rows);
    for (f32 v : values) b.append(reinterpret_cast<const char*>(&v), 4);
    return b;
}

// Sets up a run directory holding a working relief, a backup and one object layer, all with
// different contents, so that a swapped, lost or half-written file shows up in a byte comparison.
// A test imports over RELAR0.TMR and then calls exactly one of the two Expect methods, depending
// on whether the import should have gone through.
class ReliefExchange : public test::RunDirTest {
protected:
    std::string working_, backup_, objects_;
    // Also called by the tests themselves at the start of each case in a loop, to put all three
    // files back. The base SetUp has to run first because RunPath needs the run directory.
    void SetUp() override {
        test::RunDirTest::SetUp();
        working_ = ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 4, .name = "MINE"}, {1, 2, 3, 4});
        backup_ = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1, .zmax = 9}, {9});
        objects_ = "object layer";
        WriteAll(RunPath("RELAR0.TMR"), working_);
        WriteAll(RunPath("RELAR0.BAK"), backup_);
        WriteAll(RunPath("RO1.TMR"), objects_);
    }
    // Compares whole files rather than fields, and looks for the .part file as well: a refusal
    // that comes halfway through writing must clear up its temporary output.
    void ExpectUntouched(const std::string& what) {
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working_) << what;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), backup_) << what;
        EXPECT_EQ(ReadAll(RunPath("RO1.TMR")), objects_) << what;
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part"))) << what;
    }
    // After a successful import the former working relief has become the backup, replacing the
    // older one, and the stored object layer is gone. The check against working_ holds only if
    // RELAR0.TMR was still the file from SetUp when the import began.
    void ExpectImported() {
        EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), working_);
        EXPECT_FALSE(Exists(RunPath("RO1.TMR")));
    }
};

TEST_F(ReliefExchange, RlfExportPadsRowsToEightValues) {
    std::vector<i16> h(2 * 13);
    // Runs from -50 (k = 0) to 25 * 7 - 50 = 125, matching the zmin and zmax given in the spec
    // below. No real height is 0, so zero padding cannot be mistaken for data.
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k * 7 - 50);
    WriteAll(RunPath("r.QRL"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 13, .zmin = -50, .zmax = 125,
                                                          .dx = 0.5f, .dy = 0.5f, .dz = 0.002f},
                                               h));
    ASSERT_TRUE(ExportRlfRelief(RunPath("r.QRL"), RunPath("r.RLF")));
    const std::string b = ReadAll(RunPath("r.RLF"));
    // 13 columns are padded to 16 values of 2 bytes, so two rows take 64 bytes after the header.
    ASSERT_EQ(b.size(), 128u + 2 * 2 * 16);
    EXPECT_EQ(GetLe<u16>(b, 9), 2);
    EXPECT_EQ(GetLe<u16>(b, 11), 13);
    EXPECT_EQ(GetLe<u16>(b, 13), 2);  // 13 div 8 + 1
    EXPECT_EQ(GetLe<u16>(b, 15), 1);  // 2 x 16 / 64 rounded up
    // The extents are count times step, rows first: 2 * 0.5 = 1.0 and 13 * 0.5 = 6.5.
    EXPECT_FLOAT_EQ(GetLe<f32>(b, 17), 1.0f);
    EXPECT_FLOAT_EQ(GetLe<f32>(b, 21), 6.5f);
    EXPECT_FLOAT_EQ(GetLe<f32>(b, 25), 0.5f);
    EXPECT_EQ(GetLe<i16>(b, 29), -50);
    EXPECT_EQ(GetLe<i16>(b, 31), 125);
    // The .RLF stores height units per mm, the inverse of the relief's dz: 1 / 0.002 = 500.
    EXPECT_FLOAT_EQ(GetLe<f32>(b, 33), 500.0f);
    // File rows are 16 values apart but source rows 13: r = 1, c = 2 reads value 18 of the file
    // and expects h[15] = 55. Columns 13 to 15 must be zero.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(GetLe<i16>(b, std::size_t(128 + 2 * (16 * r + c))), c < 13 ? h[std::size_t(13 * r + c)] : 0);
    // Steps that differ: text 632, the x step goes out.
    test::BoxRecorder boxes;
    WriteAll(RunPath("s.QRL"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1, .dx = 0.25f, .dy = 0.5f}, {0}));
    ASSERT_TRUE(ExportRlfRelief(RunPath("s.QRL"), RunPath("s.RLF")));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FLOAT_EQ(GetLe<f32>(ReadAll(RunPath("s.RLF")), 25), 0.25f);
}

TEST_F(ReliefExchange, RlfImportShiftsNarrowRangesAndKeepsWideOnes) {
    struct Case {
        const char* what;
        i16 zmin, zmax;
        std::vector<i16> heights;
        std::vector<i16> want;
        i16 wantMin, wantMax;
    };
    // A range is moved to start at 0 where the result still fits an i16: -100..400 becomes 0..500.
    // Moving -20000..20000 up would need 40000, above 32767, so those heights must come through
    // unchanged.
    const Case cases[] = {
        {"-100..400 shifted up by 100", -100, 400, {-100, 0, 400, 150}, {0, 100, 500, 250}, 0, 500},
        {"-20000..20000 unshifted", -20000, 20000, {-20000, 5, 20000, 0}, {-20000, 5, 20000, 0}, -20000, 20000},
    };
    for (const Case& c : cases) {
        // Without fresh files the second case would find the first case's import as the working
        // relief, the backup check would fail, and the object layer would already be missing
        // before the import.
        SetUp();
        WriteAll(RunPath("in.RLF"), RlfBytes(2, 2, 0.2f, c.zmin, c.zmax, 1000.0f, c.heights));
        ASSERT_TRUE(ImportRlfRelief(RunPath("in.RLF"), "RELAR0.TMR")) << c.what;
        const std::string got = ReadAll(RunPath("RELAR0.TMR"));
        EXPECT_EQ(ReliefHeights(got), c.want) << c.what;
        EXPECT_EQ(GetLe<i16>(got, 6), c.wantMin) << c.what;
        EXPECT_EQ(GetLe<i16>(got, 8), c.wantMax) << c.what;
        // 1000 units per mm turn into a dz of 1 / 1000 mm.
        EXPECT_FLOAT_EQ(GetLe<f32>(got, 18), 0.001f) << c.what;
        EXPECT_FLOAT_EQ(GetLe<f32>(got, 10), 0.2f) << c.what;
        // The name is stored as a length byte at 64 followed by its text. The cast to u8 keeps a
        // length above 127 from turning negative and then into a huge count.
        EXPECT_EQ(got.substr(65, u8(got[64])), "TARM Relief in") << c.what;
        ExpectImported();
    }
}

TEST_F(ReliefExchange, RefusedRlfAndBffLeaveEverythingAsItWas) {
    const std::vector<i16> four = {1, 2, 3, 4};
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* what;
        std::string file;
        bool rlf;
    };
    // Each entry has one defect and is otherwise well formed. The cut .RLF keeps 20 of its 32 data
    // bytes: row one in full and both real values of row two, so only padding is missing and it
    // must still be refused. The .BFF entries with equal or only NaN values are complete files
    // that have no height range to scale.
    const Case cases[] = {
        {"RLF units per mm 0", RlfBytes(2, 2, 0.2f, 0, 4, 0.0f, four), true},
        {"RLF units per mm negative", RlfBytes(2, 2, 0.2f, 0, 4, -5.0f, four), true},
        {"RLF units per mm NaN", RlfBytes(2, 2, 0.2f, 0, 4, nan, four), true},
        {"RLF step 0", RlfBytes(2, 2, 0.0f, 0, 4, 100.0f, four), true},
        {"RLF step NaN", RlfBytes(2, 2, nan, 0, 4, 100.0f, four), true},
        {"RLF no rows", RlfBytes(0, 2, 0.2f, 0, 4, 100.0f, {}), true},
        {"RLF 65535 columns", RlfBytes(1, 65535, 0.2f, 0, 4, 100.0f, std::vector<i16>(65535, 1)), true},
        {"RLF cut short", RlfBytes(2, 2, 0.2f, 0, 4, 100.0f, four).substr(0, 128 + 20), true},
        {"RLF only a header part", std::string(100, '\0'), true},
        {"BFF cut short", BffBytes(2, 2, 1, 1, {1, 2, 3}), false},
        {"BFF no columns", BffBytes(2, 0, 1, 1, {}), false},
        {"BFF 65535 columns", BffBytes(1, 65535, 1, 1, std::vector<f32>(65535, 1.0f)), false},
        {"BFF step NaN", BffBytes(2, 2, nan, 1, {1, 2, 3, 4}), false},
        {"BFF all values equal", BffBytes(2, 2, 1, 1, {3, 3, 3, 3}), false},
        {"BFF all values NaN", BffBytes(1, 2, 1, 1, {nan, nan}), false},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteAll(RunPath("in.dat"), c.file);
        const bool ok = c.rlf ? ImportRlfRelief(RunPath("in.dat"), "RELAR0.TMR") : ImportBffRelief(RunPath("in.dat"), "From in.BFF");
        EXPECT_FALSE(ok) << c.what;
        ExpectUntouched(c.what);
    }
    // ReliefIoState is global, so a state left by the refusals would carry over into the next test
    // of the same process.
    ReliefIoState = 0;
}

TEST_F(ReliefExchange, BffDepthsBecomeHeightsAndNonNumbersTheLowestPoint) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The finite values span 0 to 2. NaN and infinity must not widen that range, or the height
    // step expected below would no longer match.
    WriteAll(RunPath("d.BFF"), BffBytes(2, 3, 0.5f, 0.25f, {0.0f, 1.0f, 2.0f, nan, 0.5f, std::numeric_limits<f32>::infinity()}));
    ASSERT_TRUE(ImportBffRelief(RunPath("d.BFF"), "From d.BFF"));
    const std::string got = ReadAll(RunPath("RELAR0.TMR"));
    const f32 dz = HeightStepForRange(2.0f);
    const i16 top = i16(std::lround(2.0 / dz));
    // Heights are the largest depth minus the value, divided by dz: depth 0 becomes the top, 0.5
    // becomes 1.5 / dz, and 2 becomes 0. The NaN and the infinity land on 0 too.
    EXPECT_EQ(ReliefHeights(got), (std::vector<i16>{top, i16(std::lround(1.0 / dz)), 0, 0, i16(std::lround(1.5 / dz)), 0}));
    EXPECT_EQ(GetLe<i16>(got, 6), 0);
    EXPECT_EQ(GetLe<i16>(got, 8), top);
    EXPECT_FLOAT_EQ(GetLe<f32>(got, 10), 0.5f);
    EXPECT_FLOAT_EQ(GetLe<f32>(got, 14), 0.25f);
    EXPECT_EQ(got.substr(65, u8(got[64])), "From d.BFF");
    ExpectImported();
}

// The point program read by rs274 as it stands: every feed move's Z is the
// height of its grid point, the feed word comes with the first feed move,
// and every rapid move runs above the relief (the lift from a row's end
// straight up from its point, all others at the travel height 2 mm above
// the relief's top); G0/G1 appear only where the move kind changes.
TEST_F(ReliefExchange, IsoProgramReadBackByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const i32 rows = 4, columns = 9;
    std::vector<i16> h(std::size_t(rows * columns));
    // Row 1 is flat at 50; the others climb in three steps of three equal points and sink by 7 per
    // row, so the lowest height is -21 in row 3, the zmin of the spec.
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) h[std::size_t(r * columns + c)] = i16(r == 1 ? 50 : (c / 3) * 100 - r * 7);
    // The highest point (200, z -1) stands above z 0; the rows begin lower.
    h[std::size_t(2 * columns + 7)] = 800;
    // The name goes into a program comment, which ends at the first closing parenthesis. Copied
    // unchanged, "G0 Z-99" would stand outside the comment and be run as a move.
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = -21, .zmax = 800, .dx = 0.5f, .dy = 0.75f,
                          .dz = 0.01f, .x0 = 10.0f, .y0 = -2.0f, .z0 = -3.0f, .name = "Dome (a) G0 Z-99 (b)"};
    // With the raised point at 800 this gives a top of z 5 and a travel height of z 7.
    const f64 top = -3.0 + 0.01 * 800, safe = top + 2.0;
    WriteAll(RunPath("r.QRL"), ReliefFileBytes(spec, h));
    ASSERT_TRUE(ExportReliefIso(RunPath("r.QRL"), RunPath("r.ISO"), 1.5f));
    const std::string iso = ReadAll(RunPath("r.ISO"));
    std::istringstream lines(iso);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    int flatRowLines = -1, pointLines = 0, feedWords = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        ASSERT_FALSE(all[k].empty());
        // getline splits at the line feed only, so the carriage return left at the end proves CR
        // LF line ends.
        EXPECT_EQ(all[k].back(), '\r');
        if (all[k][0] == '(') {
            EXPECT_EQ(all[k].find('(', 1), std::string::npos) << all[k];
            continue;
        }
        if (all[k].find('X') != std::string::npos) ++pointLines;
        feedWords += all[k].find('F') != std::string::npos;
        // A row: the rapid move over its first point, the plunge, its
        // points, the lift; file row 1 (two rows above y0) is flat.
        if (flatRowLines < 0 && all[k].find("Y-0.500") != std::string::npos) {
            // Counts from the row's rapid move up to the next line starting with G0, which is the
            // lift; the + 1 below includes that lift.
            int n = 1;
            while (k + n < all.size() && all[k + n].rfind("G0", 0) != 0) ++n;
            flatRowLines = n + 1;
        }
    }
    // Rapid move, plunge, last point, lift: the seven points between the ends of a flat row are
    // left out, since the straight feed move passes over them anyway.
    EXPECT_EQ(flatRowLines, 4) << iso;
    EXPECT_EQ(feedWords, 1) << iso;
    int g0 = 0, g1 = 0;
    for (const std::string& l : all) {
        g0 += l.rfind("G0 ", 0) == 0;
        g1 += l.rfind("G1 ", 0) == 0;
    }
    // The first lift and each row's lift carry "G0 " (the rapid move after a
    // lift needs none); each row's plunge "G1 ".
    EXPECT_EQ(g0, rows + 1);
    EXPECT_EQ(g1, rows);
    std::string calls;
    // The exported program has no end word of its own here, so M2 is added for the interpreter.
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), iso + "M2\n", "", calls)) << iso << ReadAll(RunPath("rs274.log"));
    // Finds the grid height expected at a position. File row 0 lies at the largest y, so rows are
    // counted back from the bottom: x 13.5, y -1.25 is column 7, one row up, hence file row 2 with
    // height 800 and z 5. Positions off the grid return -1e9, which the caller's assertion
    // catches.
    auto height = [&](f64 x, f64 y) {
        const i32 c = i32(std::lround((x - 10.0) / 0.5)), fromBottom = i32(std::lround((y + 2.0) / 0.75));
        if (c < 0 || c >= columns || fromBottom < 0 || fromBottom >= rows) return -1e9;
        return -3.0 + 0.01 * h[std::size_t((rows - 1 - fromBottom) * columns + c)];
    };
    int feeds = 0, traverses = 0;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind == 'T') {
            ++traverses;
            EXPECT_NEAR(m.to.z, safe, 0.0005);
            const bool straightUp = m.from.x == m.to.x && m.from.y == m.to.y;
            if (!straightUp) {
                EXPECT_NEAR(m.from.z, safe, 0.0005) << "a rapid move sideways below the travel height";
            }
            continue;
        }
        // The 1.5 passed to the export has to arrive as a feed of 1500.
        EXPECT_NEAR(m.feed, 1500, 1e-9);
        const f64 z = height(m.to.x, m.to.y);
        ASSERT_GT(z, -1e8) << "x " << m.to.x << " y " << m.to.y;
        EXPECT_NEAR(m.to.z, z, 0.0005) << "x " << m.to.x << " y " << m.to.y;
        ++feeds;
    }
    // The first lift, then per row the move there and the lift.
    EXPECT_EQ(traverses, 1 + 2 * rows);
    // Balances when every feed move and each row's two rapid moves write an X word, while the
    // first lift writes none. A point line that the interpreter dropped or split would upset the
    // sum.
    EXPECT_EQ(feeds + 2 * rows, pointLines);
}

TEST_F(ReliefExchange, SaveFormOutsideZeroAndOneSavesNothing) {
    NewParamBlock();
    ResetParamsToDefaults();
    std::array<u8, kReliefSettingsBytes> s{};
    // Reads the default record first and changes a single byte, so the save form is the only
    // setting that can make the command refuse.
    ReadParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
    s[kReliefSettingsSaveForm] = 2;
    WriteParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
    EXPECT_FALSE(SaveReliefCommand());  // no dialog: the run has no window to show one
}

}  // namespace
}  // namespace quor
