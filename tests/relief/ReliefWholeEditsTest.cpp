// The whole-relief edits of the relief workspace's menus: reducing and
// requantising, the zero point and the layout, borders and height limits,
// the data area and the extract values, the correction and emboss filters.
// Grids are checked against numpy and scipy oracles
// (tests/relief/oracles/whole_edits.py); every command that refuses or
// fails leaves the working relief as it was, and undo returns each earlier
// relief byte for byte. The base relief of the relief's objects follows
// every command that changes the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefGridReductionCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHandEdits.h"
#include "relief/ReliefPositionMenu.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefScaleMenu.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ToolEnvelope.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

// The commands work on fixed file names in the run directory and share the undo list, the
// parameter block and the state variables. Both ends of a test clear the undo list and the states,
// so that ReliefUndo cannot bring back a relief of another test.
class ReliefWholeEdits : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        InitWorkFileNames();
        ClearReliefUndo();
        ZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        ClearReliefUndo();
        ReliefIoState = 0;
        CamError = 0;
        ZSignMode = 0;
        test::RunDirTest::TearDown();
    }
    // Writes the file directly, past the commands, so it makes no undo entry and no backup. A test
    // that wants undo to return to this relief clears the list first and lets the command, or
    // PushReliefUndo, make the entry.
    void PutWork(const ReliefSpec& s, const std::vector<i16>& v) {
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(s, v));
    }
    std::string Work() const { return ReadAll(RunPath("RELAR0.TMR")); }
};

// Fills the grid with heights in lo..hi, both ends included, by steps of 37 that wrap round. With
// lo 0 and hi 80, cell 2 gets 74 and cell 3 gets 111 % 81 = 30, so neighbours differ and a shifted
// row or column shows. hi must not lie below lo.
std::vector<i16> Ramp(i32 rows, i32 columns, i32 lo, i32 hi) {
    std::vector<i16> v(std::size_t(rows) * std::size_t(columns));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = i16(lo + i32(k * 37 % std::size_t(hi - lo + 1)));
    return v;
}

// Each number brings its own leading space, so the result can be joined straight to a path or
// another argument of an oracle job.
std::string WholeInts(std::initializer_list<i32> v) {
    std::string s;
    for (i32 x : v) s += " " + std::to_string(x);
    return s;
}

// ---- Reducing and requantising --------------------------------------------------------

TEST_F(ReliefWholeEdits, ReductionSizesAndFactors) {
    // The sizes are rounded and both must reach 2: 40 * 0.05 = 2 passes, 40 * 0.01 = 0.4 does not,
    // and 3 * 0.5 = 1.5 becomes 2 rows. Factors of 0 and above 1 are refused. The wanted sizes of
    // a refused case are not looked at.
    struct Case {
        i32 rows, columns;
        f32 f;
        bool ok;
        i32 wantRows, wantColumns;
    } cases[] = {
        {60, 100, 0.5f, true, 30, 50},  {40, 40, 0.01f, false, 0, 0}, {40, 40, 0.05f, true, 2, 2},
        {40, 40, 0.0f, false, 0, 0},    {40, 40, 1.5f, false, 0, 0},  {3, 200, 0.5f, true, 2, 100},
    };
    for (const Case& c : cases) {
        i32 r = 0, k = 0;
        EXPECT_EQ(ResampledSize(c.rows, c.columns, c.f, r, k), c.ok) << c.rows << "x" << c.columns << " f " << c.f;
        if (c.ok) {
            EXPECT_EQ(r, c.wantRows);
            EXPECT_EQ(k, c.wantColumns);
        }
    }
    EXPECT_FLOAT_EQ(PercentFactor(50), 0.5f);
    EXPECT_FALSE(PercentReduces(PercentFactor(100)));
    // A step equal to the present one does nothing; 0.5 % coarser does.
    EXPECT_FALSE(StepReduces(std::fabs(0.2f / 0.2f)));
    // The ratio of old to new step needs some distance from 1: 0.2 / 0.2005 is about 0.9975 and
    // counts as no change, while 0.2 / 0.21 is about 0.952 and reduces.
    EXPECT_FALSE(StepReduces(std::fabs(0.2f / 0.2005f)));
    EXPECT_TRUE(StepReduces(std::fabs(0.2f / 0.21f)));
}

TEST_F(ReliefWholeEdits, ResampleWorkReliefReadsTheReliefNotAStaleBackup) {
    const ReliefSpec s{.rows = 60, .columns = 100, .zmin = 0, .zmax = 900, .dx = 0.2f, .dy = 0.25f, .x0 = 3, .y0 = 4};
    PutWork(s, Ramp(60, 100, 0, 900));
    const std::string before = Work();
    // A backup of an earlier command: a different, smaller relief.
    WriteAll(RunPath("RELAR0.BAK"), test::ReliefFileBytes(ReliefSpec{.rows = 4, .columns = 4, .zmax = 1},
                                                          std::vector<i16>(16, 1)));
    // The 4 by 4 backup holds nothing but ones. Had the command read it in place of the working
    // relief, the result could not have 30 rows and 50 columns.
    ASSERT_TRUE(ResampleWorkRelief(0.5f));
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_EQ(h.rows, 30);
    EXPECT_EQ(h.columns, 50);
    // Width and depth in mm (columns dx, rows dy) stay.
    EXPECT_FLOAT_EQ(f32(h.columns) * h.dx, 100 * 0.2f);
    // Half the points at twice the step keep the size: 60 rows at 0.25 and 30 rows at 0.5 both
    // give 15 mm.
    EXPECT_FLOAT_EQ(f32(h.rows) * h.dy, 60 * 0.25f);
    EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
    ReliefUndo();
    EXPECT_EQ(Work(), before);
}

// GDAL reads a relief through an ENVI header with the file's own origin and
// steps: "Size is", and the corners of the grid in mm.
std::string GdalExtent(const std::string& dir, const std::string& name) {
    std::string bytes;
    {
        std::ifstream f(dir + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The values are picked out of the header by byte offset: rows at 2, columns at 4, dx and dy
    // at 10 and 14, x0 and y0 at 22 and 26.
    const u16 rows = test::GetLe<u16>(bytes, 2), columns = test::GetLe<u16>(bytes, 4);
    const f32 dx = test::GetLe<f32>(bytes, 10), dy = test::GetLe<f32>(bytes, 14);
    const f32 x0 = test::GetLe<f32>(bytes, 22), y0 = test::GetLe<f32>(bytes, 26);
    std::ostringstream hdr;
    // The map info ties the upper left corner of the first pixel to a position, while the relief
    // stores its lower edge in y0. The top is therefore y0 + rows * dy: with 60 rows of 0.5 mm
    // from 4 it lies at 34. Data type 2 with byte order 0 means signed 16-bit heights, low byte
    // first, and the offset of 128 skips the relief header.
    hdr << "ENVI\nsamples = " << columns << "\nlines = " << rows
        << "\nbands = 1\nheader offset = 128\nfile type = ENVI Standard\ndata type = 2\ninterleave = bsq\n"
           "byte order = 0\nmap info = {Arbitrary, 1, 1, "
        << x0 << ", " << y0 + f32(rows) * dy << ", " << dx << ", " << dy << "}\n";
    // GDAL looks for the ENVI header beside the data file under the same stem, so FULL.QRL gets
    // FULL.hdr.
    const std::string stem = name.substr(0, name.find('.'));
    std::ofstream(dir + stem + ".hdr") << hdr.str();
    std::string out;
    // Only the two opposite corners are kept, as they fix the whole extent and carry no file name;
    // the texts of two files can then be compared as they are. If the pipe cannot be opened, the
    // result stays empty.
    if (FILE* p = popen(("cd '" + dir + "' && gdalinfo '" + name + "' 2>&1 | grep -E '^(Lower Left|Upper Right)'").c_str(),
                        "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST_F(ReliefWholeEdits, GdalSeesTheSameExtentAfterReducing) {
    if (std::system("command -v gdalinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
    PutWork(ReliefSpec{.rows = 60, .columns = 100, .zmax = 900, .dx = 0.25f, .dy = 0.5f, .x0 = 3, .y0 = 4},
            Ramp(60, 100, 0, 900));
    // The full relief is kept under a second name because each reduction replaces RELAR0.TMR;
    // every factor starts again from this copy, not from the grid already reduced.
    std::filesystem::copy_file(RunPath("RELAR0.TMR"), RunPath("FULL.QRL"));
    const std::string full = GdalExtent(RunDir(), "FULL.QRL");
    ASSERT_NE(full.find("Lower Left"), std::string::npos) << full;
    // Both factors divide 60 and 100 without a remainder, giving 30 by 50 and 15 by 25 points, so
    // no rounding of the size can move the corners.
    for (f32 f : {0.5f, 0.25f}) {
        WriteAll(RunPath("RELAR0.TMR"), ReadAll(RunPath("FULL.QRL")));
        ASSERT_TRUE(ResampleWorkRelief(f));
        std::filesystem::copy_file(RunPath("RELAR0.TMR"), RunPath("HALF.QRL"),
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(GdalExtent(RunDir(), "HALF.QRL"), full) << f;
    }
    // Scaled by 200 %: the extent doubles about the origin.
    WriteAll(RunPath("RELAR0.TMR"), ReadAll(RunPath("FULL.QRL")));
    ASSERT_TRUE(ScaleReliefHeader(kScaleByPercent, 200, 200, 100));
    std::filesystem::copy_file(RunPath("RELAR0.TMR"), RunPath("TWICE.QRL"));
    // With dx doubled from 0.25 to 0.5 and x0 still 3, the right edge lies at 3 + 100 * 0.5 = 53.
    EXPECT_NE(GdalExtent(RunDir(), "TWICE.QRL").find("53.0000000"), std::string::npos)
        << GdalExtent(RunDir(), "TWICE.QRL");
}

TEST_F(ReliefWholeEdits, ReductionBelowTwoPointsIsRefused) {
    PutWork(ReliefSpec{.rows = 40, .columns = 40, .zmax = 900}, Ramp(40, 40, 0, 900));
    const std::string before = Work();
    EXPECT_FALSE(ResampleWorkRelief(0.01f));
    EXPECT_EQ(Work(), before);
    // A damaged relief file: refused, left as it was.
    std::string cut = before.substr(0, before.size() - 7);
    WriteAll(RunPath("RELAR0.TMR"), cut);
    EXPECT_FALSE(ResampleWorkRelief(0.5f));
    EXPECT_NE(ReliefIoState, 0);
    EXPECT_EQ(Work(), cut);
}

TEST_F(ReliefWholeEdits, HeightStepsEqualNumpyRounding) {
    // n = 2 on 0..1000: 0..500 give 0 (500 is a half, to even), 501.. give 1.
    const i32 rows = 11, columns = 91;
    // 11 * 91 = 1001 cells, so k % 1001 puts each height from 0 to 1000 at the cell of its own
    // number, and the checks on cells 500 and 501 read as heights. Cells 1 and 7 are then
    // overwritten with the top height and an unset cell.
    std::vector<i16> v(std::size_t(rows * columns));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = i16(k % 1001);
    v[0] = 0;
    v[1] = 1000;
    v[7] = kReliefUnset;
    PutWork(ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 1000, .dz = 0.01f}, v);
    test::ReshapeOracle oracle(RunPath(""), "whole_edits.py");
    const std::string g = oracle.Grid("q.raw", v);
    // A job is queued for each step count and the oracle then runs once for all of them; its
    // results are fetched by name in the second loop.
    for (i32 n : {2, 7, 1000})
        oracle.Job("quantise " + g + WholeInts({rows, columns, n}) + " " + oracle.Path("q" + std::to_string(n)));
    ASSERT_TRUE(oracle.Run());
    for (i32 n : {2, 7, 1000}) {
        SCOPED_TRACE(n);
        PutWork(ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 1000, .dz = 0.01f}, v);
        ASSERT_TRUE(QuantiseReliefHeights(n));
        const std::string out = Work();
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("q" + std::to_string(n)));
        // The new heights are step numbers counted from 0, so the top height in the header is n -
        // 1: 6 for seven steps. The height step dz at offset 18 keeps its value.
        EXPECT_EQ(test::GetLe<i16>(out, 8), n - 1);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 18), 0.01f);
        EXPECT_EQ(test::ReliefHeights(out)[7], kReliefUnset);
    }
    PutWork(ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 1000, .dz = 0.01f}, v);
    ASSERT_TRUE(QuantiseReliefHeights(2));
    EXPECT_EQ(test::ReliefHeights(Work())[500], 0);
    EXPECT_EQ(test::ReliefHeights(Work())[501], 1);
}

// The highest step number is zmin + n - 1 and must not pass 32767, which gives n = 32768 - zmin:
// 31768 for 1000 and a single step for 32767. The count itself is held at 65535, as for -40000,
// where the formula would give 72768. The inner check leaves out a zmin beyond sixteen bits.
TEST_F(ReliefWholeEdits, HeightStepsStayBelowTheTopOfSixteenBits) {
    struct Case {
        i32 zmin, want;
    } cases[] = {{0, 32768}, {1000, 31768}, {-1, 32769}, {-40000, 65535}, {32767, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MaxHeightSteps(c.zmin), c.want) << c.zmin;
        if (c.zmin >= -32766 && c.zmin <= 32767) {
            EXPECT_LE(c.zmin + MaxHeightSteps(c.zmin) - 1, 32767);
        }
    }
}

TEST_F(ReliefWholeEdits, DoublingThatRefusesKeepsTheRelief) {
    // 16385 columns cannot be doubled: the relief stays, under its name.
    PutWork(ReliefSpec{.rows = 2, .columns = 16385, .zmax = 9}, std::vector<i16>(2 * 16385, 4));
    const std::string before = Work();
    EXPECT_FALSE(DoubleReliefInPlace("RELAR0.TMR"));
    EXPECT_EQ(Work(), before);
    // A small one doubles, and undo brings it back.
    PutWork(ReliefSpec{.rows = 5, .columns = 6, .zmax = 80}, Ramp(5, 6, 0, 80));
    const std::string small = Work();
    // Empties the list, so that the undo below can only take back the doubling and not an earlier
    // command.
    ClearReliefUndo();
    ASSERT_TRUE(DoubleReliefInPlace("RELAR0.TMR"));
    EXPECT_EQ(test::GetLe<u16>(Work(), 4), 12);
    ReliefUndo();
    EXPECT_EQ(Work(), small);
}

// ZSignMode starts at 0 from SetUp. The first call is to show the notice and set the mode to 1;
// the second finds it set and must stay silent.
TEST_F(ReliefWholeEdits, ZSignNoticeIsShownOnce) {
    // The counter is static so that the hook below can use it without a capture, and it is set to
    // 0 by hand because a static keeps its value when the test is run again in one process.
    static int notices = 0;
    notices = 0;
    const TMessageBoxHooks hooks = GetMessageBoxHooks();
    TMessageBoxHooks counting = hooks;
    counting.show = [](std::string_view, std::string_view, u16) {
        ++notices;
        return kIdOk;
    };
    const bool quiet = QuietMode;
    QuietMode = false;
    SetMessageBoxHooks(counting);
    EnsureZSignMode();
    EnsureZSignMode();
    // The hooks and QuietMode are process-wide, so both go back to their earlier values before the
    // results are checked.
    SetMessageBoxHooks(hooks);
    QuietMode = quiet;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(ZSignMode, 1);
}

TEST_F(ReliefWholeEdits, ReplaceReliefHeaderKeepsACopy) {
    PutWork(ReliefSpec{.rows = 3, .columns = 4, .zmax = 50}, Ramp(3, 4, 0, 50));
    const std::string before = Work();
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    h.x0 = -7;
    // The old file must be found byte for byte in RELAR0.BAK, and in the new one the heights
    // behind the 128-byte header must be the same; x0 at offset 22 shows that the new header
    // arrived.
    ASSERT_TRUE(ReplaceReliefHeader(h));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), before);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(Work(), 22), -7.0f);
    EXPECT_EQ(Work().substr(128), before.substr(128));
}

// ---- Position and zero point ---------------------------------------------------------------

TEST_F(ReliefWholeEdits, ZeroPointCodesAndMarkers) {
    auto extent = [](f32 x0, f32 x1, f32 y0, f32 y1, f32 z0, f32 z1) {
        TExtent3D e{};
        e.min.x = x0;
        e.max.x = x1;
        e.min.y = y0;
        e.max.y = y1;
        e.min.value = z0;
        e.max.value = z1;
        return e;
    };
    // A code is the sum of an x part 0, 1 or 2 for zero at the minimum, middle or maximum, a y
    // part of 0, 4 or 8 in the same order, and a z part of 0, 16 or 32 for zero at the top, middle
    // or bottom. So 21 = 1 + 4 + 16 is the middle in all three. An extent from x = 3 fits no x
    // part and is free, but the z part is still added, as in the last case.
    struct Case {
        TExtent3D e;
        TZeroPointCode code;
    } cases[] = {
        {extent(0, 100, 0, 50, -10, 0), 0},
        {extent(-50, 50, -25, 25, -5, 5), 21},
        {extent(-100, 0, -50, 0, 0, 10), 42},
        {extent(3, 100, 0, 50, -10, 0), kZeroPointFree},
        {extent(3, 100, 7, 50, 0, 10), kZeroPointFree + 32},
    };
    for (const Case& c : cases) EXPECT_EQ(ZeroPointCodeOf(c.e), c.code);
    EXPECT_EQ(ZeroPointMarkerOf(0).x, 50);
    EXPECT_EQ(ZeroPointMarkerOf(0).y, 62);
    EXPECT_EQ(ZeroPointMarkerOf(kZeroPointFree + 32).x, 88);
    // Starts at a value that is no code, which shows that a hit writes it; the miss at 60, 60 must
    // then leave the 21 standing.
    TZeroPointCode code = 99;
    EXPECT_TRUE(ZeroPointCodeAt(52, 44, code));
    EXPECT_EQ(code, 21);
    EXPECT_FALSE(ZeroPointCodeAt(60, 60, code));
    EXPECT_EQ(code, 21);
    // Every marker but the free point is a sum of one x, y and z code.
    for (const TZeroPointMarker& m : kZeroPointMarkers)
        if (m.code != kZeroPointFree) {
            // The parts take two bits each, and the value 3 in any of these pairs stands for no
            // position.
            EXPECT_TRUE((m.code & 3) < 3 && (m.code & 12) < 12 && (m.code & 48) < 48);
        }
}

TEST_F(ReliefWholeEdits, ZeroPointCodeSetsTheOrigin) {
    // 100 mm wide, 50 mm high, zmin 0, zmax 1000, dz 0.01: code 21 gives
    // -50, -25, -5.
    const ReliefSpec s{.rows = 51, .columns = 101, .zmin = 0, .zmax = 1000, .dx = 1, .dy = 1, .dz = 0.01f,
                       .x0 = 12, .y0 = 3};
    TReliefHeader h{};
    std::memcpy(&h, test::ReliefHeaderBytes(s).data(), sizeof h);
    TExtent3D e;
    ReliefHeaderExtent(h, e, false);
    ApplyZeroPointCode(h, e, 21);
    EXPECT_FLOAT_EQ(h.x0, -50);
    EXPECT_FLOAT_EQ(h.y0, -25);
    EXPECT_FLOAT_EQ(h.z0, -5);
    // The extent is not taken again although the header has moved: the expected -100, -50 and 0
    // follow from the width, the depth and the height range, not from where the relief stood.
    ApplyZeroPointCode(h, e, 2 + 8 + 32);
    EXPECT_FLOAT_EQ(h.x0, -100);
    EXPECT_FLOAT_EQ(h.y0, -50);
    EXPECT_FLOAT_EQ(h.z0, 0);
    // A picked cell becomes the zero point; a pick outside the grid changes
    // nothing.
    TReliefHeader p = h;
    // Rows count from the top, so row 0 lies (51 - 1) * 1 = 50 mm above y0. The pick of column 10,
    // row 0 and height 400 therefore puts the origin at -10, -50 and -4.
    ASSERT_TRUE(ApplyZeroPointCell(p, 10, 0, 400));
    EXPECT_FLOAT_EQ(p.x0 + 10 * p.dx, 0);
    EXPECT_FLOAT_EQ(p.y0 + f32(51 - 1 - 0) * p.dy, 0);
    EXPECT_FLOAT_EQ(p.z0 + 400 * p.dz, 0);
    TReliefHeader q = h;
    EXPECT_FALSE(ApplyZeroPointCell(q, -1, -1, 0));
    EXPECT_EQ(std::memcmp(&q, &h, sizeof h), 0);
}

// The grid spans 40 * 0.5 = 20 mm by 20 * 0.5 = 10 mm from the first to the last point, so centred
// on zero it starts at -10, -5. The second half moves the relief alone, onto the centre 120, 230
// of a layout that lies elsewhere.
TEST_F(ReliefWholeEdits, CentringTheLayoutAndTheRelief) {
    PutWork(ReliefSpec{.rows = 21, .columns = 41, .zmax = 10, .dx = 0.5f, .dy = 0.5f, .x0 = 30, .y0 = 40},
            std::vector<i16>(21 * 41, 5));
    LayoutLimits = MakeBox(10, 20, 110, 70);
    CentreLayoutAndRelief();
    EXPECT_FLOAT_EQ(LayoutLimits.min.x, -50);
    EXPECT_FLOAT_EQ(LayoutLimits.max.x, 50);
    EXPECT_FLOAT_EQ(LayoutLimits.min.y, -25);
    EXPECT_FLOAT_EQ(LayoutLimits.max.y, 25);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_FLOAT_EQ(h.x0, -10);
    EXPECT_FLOAT_EQ(h.y0, -5);
    LayoutLimits = MakeBox(100, 200, 140, 260);
    CentreReliefOnLayout();
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_FLOAT_EQ(h.x0 + 10, 120);
    EXPECT_FLOAT_EQ(h.y0 + 5, 230);
}

// ---- Borders and height limits ----------------------------------------------------------------

TEST_F(ReliefWholeEdits, BordersEqualNumpyPad) {
    const i32 rows = 7, columns = 9;
    std::vector<i16> v = Ramp(rows, columns, 100, 700);
    // The left edge is 5 and the right edge 9, so a border that carries on the edge heights shows
    // at once if it takes them from the wrong side. The 5 is also zmin, to which a level that is
    // too low is raised.
    for (i32 r = 0; r < rows; ++r) {
        v[std::size_t(r * columns)] = 5;
        v[std::size_t(r * columns + columns - 1)] = 9;
    }
    const ReliefSpec s{.rows = rows, .columns = columns, .zmin = 5, .zmax = 700, .dx = 0.5f, .dy = 0.25f,
                       .dz = 0.01f, .x0 = 2, .y0 = 3, .z0 = 1.5f};
    WriteAll(RunPath("SRC.TMR"), test::ReliefFileBytes(s, v));
    // c and n are the columns and rows added on each side: width over step, rounded, but at least
    // 1. In the third case 0.1 / 0.5 and 0.1 / 0.25 both round to 0 and still give one. fillRaw is
    // the border height in steps of dz; the last case gives (4.5 - 1.5) / 0.01 = 300.
    struct Case {
        TBorderFill fill;
        f32 width, level;
        u8 zsign;
        i32 c, n, fillRaw;
    } cases[] = {
        {'J', 0.3f, 0, 0, 1, 1, 0},        // Round(0.6) = 1 column, Round(1.2) = 1 row
        {'N', 1.0f, 3.0f, 0, 2, 4, 300},   // level 3 mm at dz 0.01
        {'N', 0.1f, -4.0f, 0, 1, 1, 5},    // below zmin: the border at zmin
        {'N', 0.5f, 4.5f, 1, 1, 2, 300},   // absolute: z0 1.5 taken off
    };
    test::ReshapeOracle oracle(RunPath(""), "whole_edits.py");
    const std::string g = oracle.Grid("b.raw", v);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        oracle.Job("pad " + g + WholeInts({rows, columns, c.c, c.n}) + " " + std::string(1, c.fill) + " " +
                   std::to_string(c.fillRaw) + " " + oracle.Path("p" + std::to_string(k)));
    }
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        ZSignMode = c.zsign;
        ReliefAddBorderFile(c.fill, "SRC.TMR", "OUT.TMR", c.width, c.level);
        ASSERT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_EQ(test::GetLe<u16>(out, 4), columns + 2 * c.c);
        EXPECT_EQ(test::GetLe<u16>(out, 2), rows + 2 * c.n);
        // The old cells keep their place in mm, so the origin moves out by the border: two columns
        // of 0.5 and four rows of 0.25 take 2, 3 to 1, 2.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 2 - f32(c.c) * 0.5f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 3 - f32(c.n) * 0.25f);
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("p" + std::to_string(k)));
    }
}

// The grid is already close to the largest width, so the border must be refused by its own state
// before the file is touched. The second half shows the normal course: 5 columns and one more on
// each side make 7, and undo restores the earlier bytes.
TEST_F(ReliefWholeEdits, BorderTooWideLeavesTheRelief) {
    PutWork(ReliefSpec{.rows = 2, .columns = 32760, .zmax = 3}, std::vector<i16>(2 * 32760, 2));
    const std::string before = Work();
    CamError = 0;
    AddBorderToWorkRelief('J', 5.0f, 0);
    EXPECT_EQ(ReliefIoState, kReliefIoBorderTooWide);
    EXPECT_EQ(Work(), before);
    // A working width: the border comes, undo takes it away again.
    PutWork(ReliefSpec{.rows = 4, .columns = 5, .zmax = 30}, Ramp(4, 5, 0, 30));
    const std::string small = Work();
    ClearReliefUndo();
    AddBorderToWorkRelief('J', 1.0f, 0);
    EXPECT_EQ(test::GetLe<u16>(Work(), 4), 7);
    ReliefUndo();
    EXPECT_EQ(Work(), small);
}

// An upper limit keeps the heights from zmin to the level, a lower one those from the level to
// zmax. A level outside the range is brought to its nearest end, so 5000 and -9 both keep the
// whole 0..1000.
TEST_F(ReliefWholeEdits, LimitBands) {
    struct Case {
        bool upper;
        i32 level, low, high;
    } cases[] = {{true, 100, 0, 100}, {false, 100, 100, 1000}, {true, 5000, 0, 1000}, {false, -9, 0, 1000}};
    for (const Case& c : cases) {
        i32 low = -1, high = -1;
        LimitBand(c.upper, 0, 1000, c.level, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // A pick of 99 starts the chooser at 100 dz; confirmed, it keeps 0..100.
    i32 low = 0, high = 0;
    LimitBand(true, 0, 1000, Round(f64((99 + 1) * 0.01f) / 0.01), low, high);
    EXPECT_EQ(high, 100);
    EXPECT_STREQ(BordersLogText(3), "Grenze Oben");
}

// ---- Save variants and extracts -----------------------------------------------------------------

TEST_F(ReliefWholeEdits, DataBoundsEqualNumpy) {
    // Data fills rows 2 to 9 and columns 3 to 11, and 1 + (r * c) % 50 is at least 1, so no filled
    // cell looks empty. The bounds are inclusive and come as first and last column, then first and
    // last row.
    const i32 rows = 12, columns = 15;
    std::vector<i16> v(std::size_t(rows * columns), 0);
    for (i32 r = 2; r <= rows - 3; ++r)
        for (i32 c = 3; c <= columns - 4; ++c) v[std::size_t(r * columns + c)] = i16(1 + (r * c) % 50);
    v[std::size_t(2 * columns + 3)] = kReliefUnset;  // unset counts as data
    WriteAll(RunPath("D.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmax = 50}, v));
    test::ReshapeOracle oracle(RunPath(""), "whole_edits.py");
    oracle.Job("bounds " + oracle.Grid("d.raw", v) + WholeInts({rows, columns}) + " " + oracle.Path("d.txt"));
    ASSERT_TRUE(oracle.Run());
    i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    ASSERT_TRUE(FindDataBounds("D.TMR", c0, c1, r0, r1));
    std::istringstream want(oracle.Text("d.txt"));
    i32 w[4] = {};
    want >> w[0] >> w[1] >> w[2] >> w[3];
    EXPECT_EQ(c0, w[0]);
    EXPECT_EQ(c1, w[1]);
    EXPECT_EQ(r0, w[2]);
    EXPECT_EQ(r1, w[3]);
    EXPECT_EQ(c0, 3);
    EXPECT_EQ(c1, columns - 4);
    EXPECT_EQ(r0, 2);
    EXPECT_EQ(r1, rows - 3);
    // Only 0 is empty: a lone unset cell is data.
    std::vector<i16> lone(36, 0);
    lone[7] = kReliefUnset;
    WriteAll(RunPath("L.TMR"), test::ReliefFileBytes(ReliefSpec{.rows = 6, .columns = 6}, lone));
    // Cell 7 of a grid six wide is row 1, column 1. Here the unset cell alone fixes the bounds,
    // while in the grid above its neighbours in row 2 and column 3 would have given the same
    // answer without it.
    ASSERT_TRUE(FindDataBounds("L.TMR", c0, c1, r0, r1));
    EXPECT_EQ(c0, 1);
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(r0, 1);
    EXPECT_EQ(r1, 1);
}

// An all-zero relief is no failure for FindDataBounds: it returns true with the first bound above
// the last, in columns and in rows. The save command has to notice this and stop before it makes a
// backup or writes the relief.
TEST_F(ReliefWholeEdits, AllZeroReliefSavesNothing) {
    PutWork(ReliefSpec{.rows = 6, .columns = 6}, std::vector<i16>(36, 0));
    const std::string before = Work();
    i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    ASSERT_TRUE(FindDataBounds("RELAR0.TMR", c0, c1, r0, r1));
    EXPECT_GT(c0, c1);
    EXPECT_GT(r0, r1);
    SaveDataAreaCommand();
    EXPECT_EQ(Work(), before);
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
}

TEST_F(ReliefWholeEdits, ExtractValuesShowAgainAsEntered) {
    TReliefHeader h{};
    std::memcpy(&h, test::ReliefHeaderBytes(ReliefSpec{.rows = 40, .columns = 60, .dx = 0.5f, .dy = 0.25f, .x0 = 10,
                                                       .y0 = 20})
                        .data(),
                sizeof h);
    const TExtent2D start = MakeBox(12, 22, 30, 28);
    // Each value is entered on a fresh copy of the start box and read back in the same unit. The
    // tolerance covers the way through the box's float coordinates.
    struct Case {
        i32 unit, which;
        f64 v;
    } cases[] = {{0, kExtX0, 13.5}, {0, kExtWidth, 10},   {1, kExtX1, 25.25}, {1, kExtHeight, 3.5},
                 {2, kExtY1, 30},   {2, kExtWidth, 20},   {1, kExtY0, 21.875}, {2, kExtX0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.which));
        TExtent2D b = start;
        ApplyExtractValue(b, h, c.unit, c.which, c.v);
        EXPECT_NEAR(ExtractShownValue(b, h, c.unit, c.which), c.v, 1e-4);
    }
    f64 lo = 0, hi = 0, step = 0;
    ExtractValueLimits(start, h, 2, kExtX1, lo, hi, step);
    // Unit 2 counts cells, so the highest right edge in a relief of 60 columns is 59, the index of
    // the last one.
    EXPECT_EQ(hi, 59);
    ExtractValueLimits(start, h, 2, kExtWidth, lo, hi, step);
    EXPECT_EQ(step, 1);
    ExtractValueLimits(start, h, 0, kExtWidth, lo, hi, step);
    EXPECT_FLOAT_EQ(f32(step), 1.0f);
    // A width edit keeps the centre.
    TExtent2D b = start;
    // The box from 12 to 30 has its centre at 21, so a width of 4 should give 19 to 23; the sum of
    // both edges stays 42.
    ApplyExtractValue(b, h, 0, kExtWidth, 4);
    EXPECT_FLOAT_EQ(b.min.x + b.max.x, start.min.x + start.max.x);
}

TEST_F(ReliefWholeEdits, StoredSettingsOutOfRangeTakeDefaults) {
    // Shape and unit are stored as two 16-bit numbers, four bytes in all, and are checked one by
    // one on reading; each of these two falls back to 0.
    const i16 bad72[2] = {7, -3};
    WriteParamRecord(kExtractRecord, bad72, 4);
    const TExtractSettings s = ReadExtractSettings();
    EXPECT_EQ(s.shape, 0);
    EXPECT_EQ(s.unit, 0);
    const i16 good72[2] = {1, 2};
    WriteParamRecord(kExtractRecord, good72, 4);
    EXPECT_EQ(ReadExtractSettings().shape, 1);
    EXPECT_EQ(ReadExtractSettings().unit, 2);
    // The record is built byte by byte: the tool kind at offset 10, the radius at 16 and the side
    // at 20. A kind of 9 reads as 2, a radius that is no number as 1.0 and a side of 7 as 0. Byte
    // 3 belongs to none of them and must come through the later write unchanged.
    u8 r48[kCorrectionRecordSize] = {};
    const i16 kind = 9;
    const f32 radius = std::nanf("");
    std::memcpy(r48 + 10, &kind, 2);
    std::memcpy(r48 + 16, &radius, 4);
    r48[20] = 7;
    r48[3] = 42;
    WriteParamRecord(kCorrectionRecord, r48, kCorrectionRecordSize);
    TCorrectionFilterSettings c = ReadCorrectionFilterSettings();
    EXPECT_EQ(c.toolKind, 2);
    EXPECT_FLOAT_EQ(c.radius, 1.0f);
    EXPECT_EQ(c.side, 0);
    c.toolKind = 3;
    c.radius = 0.5f;
    c.side = 1;
    WriteCorrectionFilterSettings(c);
    const TCorrectionFilterSettings back = ReadCorrectionFilterSettings();
    EXPECT_EQ(back.toolKind, 3);
    EXPECT_FLOAT_EQ(back.radius, 0.5f);
    EXPECT_EQ(back.side, 1);
    EXPECT_EQ(back.bytes[3], 42);  // the other bytes kept
}

// The 73rd point repeats the first, which closes the curve with 72 segments; kind 11 marks the
// start and kind 10 the end. For the box 0, 0 to 10, 4 the centre is 5, 2 and the half axes are 5
// and 2, so each point must satisfy u * u + w * w = 1.
TEST_F(ReliefWholeEdits, BoxEllipseIsClosed) {
    std::array<TVectorRecord, 73> p{};
    BoxEllipsePoints(MakeBox(0, 0, 10, 4), p);
    EXPECT_EQ(p[0].kind, 11);
    EXPECT_EQ(p[72].kind, 10);
    EXPECT_FLOAT_EQ(p[72].x, p[0].x);
    EXPECT_FLOAT_EQ(p[72].y, p[0].y);
    for (const TVectorRecord& r : p) {
        const f64 u = (r.x - 5) / 5.0, w = (r.y - 2) / 2.0;
        EXPECT_NEAR(u * u + w * w, 1.0, 1e-5);
    }
}

// ---- Filters -------------------------------------------------------------------------------------------------

TEST_F(ReliefWholeEdits, FilterSizes) {
    EXPECT_FLOAT_EQ(BallFilterSize(1, 0.1f), 0.6f);
    EXPECT_FLOAT_EQ(ToolFilterRadius(10, 0.1f), 0.6f);
    // The new step is the old one times the range before over the range after: 0.01 * 5 / 2.5 =
    // 0.02. A range that hardly changed leaves the step alone, and so does a range of 0, which
    // could not be divided by.
    EXPECT_FLOAT_EQ(EmbossHeightStep(0.01f, 5.0f, 5.0004f), 0.01f);
    EXPECT_FLOAT_EQ(EmbossHeightStep(0.01f, 5.0f, 0.0f), 0.01f);
    EXPECT_FLOAT_EQ(EmbossHeightStep(0.01f, 5.0f, 2.5f), 0.02f);
}

TEST_F(ReliefWholeEdits, CorrectionFilterIsAClosingByTheCutter) {
    // Radius 0.5 on dx 0.2, dy 0.25: a border of Round(2.5) = 2 columns and
    // 2 rows at the lowest height before the envelopes run.
    const i32 rows = 14, columns = 17;
    std::mt19937 rng(165);
    std::vector<i16> v = test::RandomHeights(rng, rows, columns, 0, 400, 0);
    const ReliefSpec s{.rows = rows, .columns = columns, .zmin = 0, .zmax = 400, .dx = 0.2f, .dy = 0.25f,
                       .dz = 0.01f, .x0 = 5, .y0 = 6};
    for (u8 side : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(side));
        i16 lo = 0, hi = 0;
        // The random heights need not reach 0 or 400, so the header's limits are taken from the
        // grid itself. lo also serves as the border height, here and in the oracle.
        test::SetRange(v, lo, hi);
        ReliefSpec sp = s;
        sp.zmin = lo;
        sp.zmax = hi;
        PutWork(sp, v);
        const std::string before = Work();
        // This bordered file is made for its header alone, from which the footprint is built. 0.5
        // / 0.2 = 2.5 rounds to the even 2 and 0.5 / 0.25 is 2, so both counts grow by 4.
        ReliefAddBorderFile(kBorderLevel, "RELAR0.TMR", "BORDER.TMR", 0.5f, f32(lo) * sp.dz);
        TReliefHeader bh{};
        ASSERT_TRUE(ReadReliefHeaderFile("BORDER.TMR", bh));
        EXPECT_EQ(bh.columns, columns + 4);
        EXPECT_EQ(bh.rows, rows + 4);
        TToolFootprint fp;
        // The side decides which of the two radius arguments carries the 0.5, while the other is
        // 0. The same footprint table goes to the oracle, which is told the two border columns,
        // the two border rows and the fill height lo.
        ASSERT_TRUE(BuildToolFootprint(bh, side == 0 ? 0.5f : 0, 0, side == 0 ? 0 : 0.5f, 0.5f, fp));
        test::ReshapeOracle oracle(RunPath(""), "whole_edits.py");
        const std::string g = oracle.Grid("c.raw", v);
        const std::string table = RunPath("t.raw");
        WriteAll(table, std::string(reinterpret_cast<const char*>(fp.entries.data()), fp.entries.size() * 4));
        oracle.Job("closing " + g + WholeInts({rows, columns}) + " " + table + WholeInts({fp.ny, fp.nx, 2, 2, lo}) + " " +
                   oracle.Path("closed"));
        ASSERT_TRUE(oracle.Run());
        CamError = 0;
        ClearReliefUndo();
        // The undo entry is made here, ahead of the filter, so that the ReliefUndo below returns
        // the relief as it was before.
        PushReliefUndo();
        ReliefCorrectionFilter(2, side, false, 0.5f);
        ASSERT_EQ(CamError, 0);
        const std::string out = Work();
        EXPECT_EQ(test::GetLe<u16>(out, 2), rows);
        EXPECT_EQ(test::GetLe<u16>(out, 4), columns);
        // The size and the origin 5, 6 are those of the input: the border added for the envelopes
        // has been cut off again, and the filter's own RELAR1 files must be gone as well.
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 22), 5.0f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 26), 6.0f);
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("closed"));
        EXPECT_FALSE(Exists(RunPath("RELAR1.TMR")));
        EXPECT_FALSE(Exists(RunPath("RELAR1.BAK")));
        ReliefUndo();
        EXPECT_EQ(Work(), before);
    }
}

TEST_F(ReliefWholeEdits, SubtractionSaturatesAndKeepsUnset) {
    const i32 rows = 6, columns = 8;
    std::mt19937 rng(476);
    std::vector<i16> a = test::RandomHeights(rng, rows, columns, -30000, 32000, 9);
    std::vector<i16> b = test::RandomHeights(rng, rows, columns, -30000, 30000, 9);
    // The first two cells are set to pass sixteen bits on either side: 32000 + 5000 = 37000 is
    // held at 32767, and -30000 - 20000 = -50000 is held at -32766.
    a[0] = 32000;
    b[0] = -5000;
    a[1] = -30000;
    b[1] = 20000;
    const ReliefSpec s{.rows = rows, .columns = columns, .zmin = -30000, .zmax = 32000, .dz = 0.001f, .z0 = 2};
    // The subtraction takes RELAR0.BAK less RELAR0.TMR and puts the difference under RELAR0.TMR.
    // What was subtracted stays readable as RELAR2.TMR.
    WriteAll(RunPath("RELAR0.BAK"), test::ReliefFileBytes(s, a));
    PutWork(s, b);
    test::ReshapeOracle oracle(RunPath(""), "whole_edits.py");
    oracle.Job("subtract " + oracle.Grid("a.raw", a) + " " + oracle.Grid("b.raw", b) + WholeInts({rows, columns}) + " " +
               oracle.Path("d"));
    ASSERT_TRUE(oracle.Run());
    SubtractReliefFiles();
    ASSERT_EQ(ReliefIoState, 0);
    const std::vector<i16> d = test::ReliefHeights(Work());
    EXPECT_EQ(d, oracle.Result("d"));
    EXPECT_EQ(d[0], 32767);
    EXPECT_EQ(d[1], -32766);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("RELAR2.TMR"))), b);
    EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
    // A background one row short: refused, the working relief as it was.
    const std::string shortBack = test::ReliefFileBytes(s, b).substr(0, 128 + 2 * 5 * columns);
    // The file ends after 128 + 2 * 5 * 8 = 208 bytes while its header still states 6 rows, so the
    // read must fail before the target is replaced.
    std::string bytes = shortBack;
    WriteAll(RunPath("RELAR0.TMR"), bytes);
    SubtractReliefFiles();
    EXPECT_NE(ReliefIoState, 0);
    EXPECT_EQ(Work(), bytes);
}

TEST_F(ReliefWholeEdits, FilterOnADamagedReliefPutsItBack) {
    // The header promises more rows than the file holds: the median and
    // smoothing kernels refuse, and the relief stays under its name.
    std::string bytes = test::ReliefFileBytes(ReliefSpec{.rows = 9, .columns = 9, .zmax = 80}, Ramp(9, 9, 0, 80));
    // 18 bytes are one row of nine 16-bit heights.
    bytes.resize(bytes.size() - 18);
    // The damaged file is written afresh for each command, so that a failure of one cannot hide
    // that of the next.
    for (int k = 0; k < 3; ++k) {
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        if (k == 0) ReliefMedianFilterCommand();
        else if (k == 1) ReliefSmoothCommand(5);
        else ReliefRefineCommand();
        EXPECT_EQ(Work(), bytes) << k;
    }
}

TEST_F(ReliefWholeEdits, EmbossKeepsTheHeightRange) {
    const i32 rows = 30, columns = 30;
    // A slope of 10 per row carries a chequered pattern of 5 by 5 cells, each second one 300
    // higher. The heights run from 200 to 200 + 290 + 300 = 790, which is 5.9 mm at dz 0.01.
    std::vector<i16> v(std::size_t(rows * columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c)
            v[std::size_t(r * columns + c)] = i16(200 + 10 * r + ((r / 5 + c / 5) % 2) * 300);
    i16 lo = 0, hi = 0;
    test::SetRange(v, lo, hi);
    PutWork(ReliefSpec{.rows = rows, .columns = columns, .zmin = lo, .zmax = hi, .dx = 0.1f, .dy = 0.1f,
                       .dz = 0.01f},
            v);
    const f32 before = f32(hi - lo) * 0.01f;
    // The filter has to run first, because the subtraction works on the pair it leaves behind,
    // RELAR0.BAK and RELAR0.TMR.
    ASSERT_TRUE(ReliefBallFilter(0.1f * 50));
    SubtractReliefFiles();
    ASSERT_EQ(ReliefIoState, 0);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    const f32 after = f32(h.zmax - h.zmin) * h.dz;
    // Subtracting the smoothed relief changes the range, and the new step stretches it back to the
    // 5.9 mm from before. The tolerance also leaves room for a range so close that the step is not
    // changed at all.
    const f32 dz = EmbossHeightStep(h.dz, before, after);
    EXPECT_NEAR(f32(h.zmax - h.zmin) * dz, before, 0.0005f);
}

// The base relief of the relief's objects follows every command that
// changes the working relief's grid: the crop of the borders menu, a border
// of a level or of the edge heights, the reduction, the doubling, the
// refining filter, the stagger and the quarter turns, and the scale of the
// steps. For each the command run on the base alone (as the working relief,
// without a base) is the oracle: the base after the command on a relief
// with objects is that relief, cell by cell, on the working relief's datum.
TEST_F(ReliefWholeEdits, EveryCommandThatChangesTheGridBringsTheBaseAlong) {
    // The base: a relief opened with a slope and a dip, off the zero datum.
    test::ReliefSpec spec{.rows = 12, .columns = 16, .zmin = 0, .zmax = 0, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f};
    spec.z0 = 1.5f;
    std::vector<i16> base(12 * 16), work(12 * 16);
    for (i32 r = 0; r < 12; ++r)
        for (i32 c = 0; c < 16; ++c) {
            const std::size_t k = std::size_t(r * 16 + c);
            // The slope makes each turn, shift or mirrored row visible. The dip takes 30 off the
            // cells less than 3 away from row 6, column 8.
            base[k] = i16(40 + 7 * c + 3 * r - ((r - 6) * (r - 6) + (c - 8) * (c - 8) < 9 ? 30 : 0));
            // The objects built on it: raised everywhere, a block more.
            work[k] = i16(base[k] + 200 + (r < 5 && c < 6 ? 90 : 0));
        }
    // Takes the height limits from the grid handed in, since base and work differ by 200 or more
    // in every cell and one fixed header could not fit both.
    const auto bytes = [&spec](const std::vector<i16>& v) {
        test::ReliefSpec s = spec;
        s.zmin = *std::min_element(v.begin(), v.end());
        s.zmax = *std::max_element(v.begin(), v.end());
        return test::ReliefFileBytes(s, v);
    };
    const std::string baseBytes = bytes(base), workBytes = bytes(work);
    // Each command is a closure without arguments, so that the same call can run twice, on the
    // base alone and on the relief with its base. An ASSERT inside it leaves just the closure,
    // which is why ReliefIoState is checked again after each run. Scaling changes only the steps
    // and is the one entry with regrids false.
    const struct {
        const char* name;
        std::function<void()> run;
        bool regrids = true;  // else the steps only: a rebuild erases the caches that no longer fit
    } cases[] = {
        {"crop", [] { ASSERT_TRUE(CropWorkRelief(TRasterWindow{3, 2, 13, 10})); }},
        {"border at a level", [] { AddBorderToWorkRelief(kBorderLevel, 1.2f, 0.3f); }},
        {"border of the edge heights", [] { AddBorderToWorkRelief(kBorderEdge, 1.0f, 0.0f); }},
        {"reduction", [] { ASSERT_TRUE(ResampleWorkRelief(0.6f)); }},
        {"doubling", [] { ASSERT_TRUE(DoubleReliefInPlace(CurrentReliefFile)); }},
        {"refining", [] { ReliefRefineCommand(); }},
        {"stagger", [] { ASSERT_TRUE(StaggerReliefRows(true)); }},
        {"quarter turn", [] { RotateWorkingRelief(true); }},
        {"quarter turn back", [] { RotateWorkingRelief(false); }},
        {"scale", [] { ASSERT_TRUE(ScaleWorkRelief(kScaleByPercent, 50, 200, 150)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The oracle: the command on the base alone.
        EraseIfExists(kReliefBaseFile);
        // No base file exists at this point, so the command treats the base as an ordinary working
        // relief, and what it leaves there is the wanted result.
        WriteAll(RunPath("RELAR0.TMR"), baseBytes);
        c.run();
        ASSERT_EQ(ReliefIoState, 0);
        const std::string want = ReadAll(RunPath("RELAR0.TMR"));
        // The relief with its objects and its base.
        WriteAll(RunPath("RELAR0.TMR"), workBytes);
        WriteAll(RunPath(kReliefBaseFile), baseBytes);
        WriteAll(RunPath("RO000001.TMR"), workBytes);  // an object's cache of the old grid
        c.run();
        ASSERT_EQ(ReliefIoState, 0);
        ASSERT_TRUE(Exists(RunPath(kReliefBaseFile)));
        // A cache made for the old grid must be gone once rows, columns or their order have
        // changed, and must still be there after the scaling.
        EXPECT_EQ(Exists(RunPath("RO000001.TMR")), !c.regrids);
        const std::string now = ReadAll(RunPath(kReliefBaseFile));
        const TReliefHeader w = test::GetLe<TReliefHeader>(ReadAll(RunPath("RELAR0.TMR")), 0),
                            o = test::GetLe<TReliefHeader>(want, 0), b = test::GetLe<TReliefHeader>(now, 0);
        // A fatal check, as comparing heights cell by cell means nothing when the grids differ in
        // size.
        ASSERT_EQ(b.rows, o.rows);
        ASSERT_EQ(b.columns, o.columns);
        EXPECT_EQ(w.rows, o.rows);
        EXPECT_EQ(w.columns, o.columns);
        EXPECT_FALSE(ReliefBaseLeftBehind(w));
        // The base's heights are read on the working relief's datum: in mm
        // they are the oracle's.
        const i32 d = Round((f64(o.z0) - f64(w.z0)) / f64(w.dz));
        std::vector<i16> shifted = test::ReliefHeights(want);
        // If the oracle's z0 is 1.5, the working relief's 1.3 and dz 0.01, the shift is 20: a raw
        // height of 40 is 1.9 mm above the first datum and 60 gives the same 1.9 mm above the
        // second. Unset cells hold a marker, not a height, and must not be shifted.
        for (i16& v : shifted)
            if (v >= kReliefUnsetBelow) v = i16(v + d);
        EXPECT_EQ(test::ReliefHeights(now), shifted) << "datum shift " << d;
    }
}

}  // namespace
}  // namespace quor
