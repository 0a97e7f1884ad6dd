// The cell under the cursor, its readouts and the picks over the working
// relief under scripted mouse input: the cells a pick ends on, the exact
// readout lines, the slopes against numpy's arctan
// (tests/relief/oracles/relief_display.py), a right click and a click
// outside the view that pick nothing, one undo level per value pick, the
// height limits of the height input, and damaged reliefs that give nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "ui/Palettes.h"

namespace quor::test {
namespace {

// 5 columns, 4 rows, 5 mm apart from (10, 10); heights 100 c + 37 r^2 (top
// row first), cell (2, 1) at 900.
constexpr i32 kPickRows = 4, kPickColumns = 5;

// The list is row by row from the top, so cell (c, r) sits at r * 5 + c. The overwritten cell is
// index 7, which the formula would make 237. At 900 it stands above the formula's largest height,
// 733 at (4, 3), so a pick that lands beside it gives a visibly different value.
std::vector<i16> PickHeights() {
    std::vector<i16> h;
    for (i32 r = 0; r < kPickRows; ++r)
        for (i32 c = 0; c < kPickColumns; ++c) h.push_back(i16(100 * c + 37 * r * r));
    h[std::size_t(1 * kPickColumns + 2)] = 900;
    return h;
}

// The file's zmax of 1000 is above the highest cell. With dz 0.01 the range is 10 mm, and relative
// heights are measured down from that top: 900 gives 9 - 10 = -1 mm, while absolute gives z0 + 9 =
// 14 mm.
ReliefSpec PickSpec() {
    return ReliefSpec{.rows = kPickRows, .columns = kPickColumns, .zmin = 0, .zmax = 1000, .dx = 5, .dy = 5,
                      .dz = 0.01f, .x0 = 10, .y0 = 10, .z0 = 5};
}

class ReliefPick : public HeadlessTest {
protected:
    ReliefPick() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        // The view numbers have to agree with each other: 600 pixels at 4 per mm are the 150 mm of
        // ViewMaxX, and 560 - 64 = 496 pixels are the 124 mm of ViewMaxY. At() repeats this scale
        // and ViewBottom as literals, so a change here must be made there too.
        ViewLeft = 0;
        ViewTop = 64;
        ViewRight = 600;
        ViewBottom = 560;
        ViewScaleX = ViewScaleY = 4.0f;
        ViewOriginX = ViewOriginY = 0.0f;
        ViewMaxX = 150.0f;
        ViewMaxY = 124.0f;
        RightColumnLeft = i16(ScreenWidth - 176);
        PaletteOffset = 42;
        PaletteEntryCount = 245;
        CurrentReliefFile = "RELAR0.TMR";
        // Rewritten before each test, which lets a test damage or change the working relief
        // without affecting the next one.
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(PickSpec(), PickHeights()));
    }
    // The screen point of cell (c, r), r from the top.
    static std::string At(i32 c, i32 r) {
        // Screen y grows downwards while relief y grows upwards from the bottom row, hence both
        // the subtraction from 560 and the reversed row. Cell (2, 1) lies at 20 mm, 20 mm and
        // gives "80 480".
        return std::to_string(4 * (10 + 5 * c)) + " " + std::to_string(560 - 4 * (10 + 5 * (kPickRows - 1 - r)));
    }
    // The button is held over three polls before it is released at the same point.
    static std::string Press(const std::string& button, const std::string& at) {
        return "down " + button + " " + at + "\npolls 3\nup " + button + " " + at + "\n";
    }
    static std::string Visit(i32 c, i32 r) { return "move " + At(c, r) + "\npolls 5\n"; }
};

TEST_F(ReliefPick, APickEndsOnTheCellUnderTheLeftClick) {
    // The picture is saved while the cursor rests on (2, 1) and before the button goes down, so it
    // holds the hover readout. The two earlier visits make the readout change first, so remains of
    // an older line would show up in the pixel comparison.
    Script("polls 3\n" + Visit(0, 0) + Visit(4, 3) + Visit(2, 1) + "png readout.png\n" + Press("left", At(2, 1)));
    f32 x = -1, y = -1;
    i32 column = -1, row = -1, value = -1, colour = -1;
    EXPECT_TRUE(PickReliefPoint("Pick", x, y, TReliefPickOptions{}, column, row, value, colour));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(value, 900);
    // The expected colour is worked out from the header's zmin 0 and zmax 1000, not from the
    // lowest and highest cells.
    EXPECT_EQ(colour, HeightToPaletteIndex(900, 0, ColourScale(1000, 0)));
    // x is 10 + 2 * 5. y counts from the bottom row, 10 + (3 - 1) * 5, so both come to 20.
    EXPECT_FLOAT_EQ(x, 20.0f);
    EXPECT_FLOAT_EQ(y, 20.0f);
    Drain(Backend());
    // The screen while the cursor stood on the cell shows its readout in
    // character rows 2 and 1: the lines drawn again give the same pixels.
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("readout.png"), shot));
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    const std::vector<i16> heights = PickHeights();
    TReliefCell cell;
    cell.header = h;
    cell.column = 2;
    cell.row = 1;
    cell.leftColumn = 1;
    cell.rightColumn = 3;
    cell.aboveRow = 0;
    cell.belowRow = 2;
    cell.value = 900;
    // Neighbours by index r * 5 + c: 6 is (1, 1) with 137, 8 is (3, 1) with 337, 2 is (2, 0) with
    // 200 and 12 is (2, 2) with 348.
    cell.left = heights[6];
    cell.right = heights[8];
    cell.above = heights[2];
    cell.below = heights[12];
    const std::string line = ReliefPointReadoutText(cell, false, ReliefSlopeX(cell), ReliefSlopeY(cell));
    ShowReliefPointReadout(cell, false, colour, ReliefSlopeX(cell), ReliefSlopeY(cell));
    const std::string raw = ReliefPointRawText(cell);
    // Differing pixels are summed so that a mismatch is reported once, with the readout line, and
    // not once per pixel. The mask compares the low 24 bits. The width covers the longer of the
    // two lines at 8 pixels a character.
    int changed = 0;
    for (i32 yy = 20; yy <= 47; ++yy)
        for (i32 xx = 8; xx < 8 + 8 * i32(std::max(line.size(), raw.size())); ++xx)
            changed += (Screen().At(xx, yy) & 0xFFFFFF) != (shot.At(xx, yy) & 0xFFFFFF);
    EXPECT_EQ(changed, 0) << line;
    // Without this the comparison above could pass on two empty areas: a pixel inside the compared
    // band must differ from one below it.
    EXPECT_NE(shot.At(12, 40) & 0xFFFFFF, shot.At(12, 60) & 0xFFFFFF) << "a box was drawn";

    // The corner cells: top left is (0, 0), the bottom right (4, 3).
    const std::pair<i32, i32> corners[] = {{0, 0}, {4, 3}, {3, 0}};
    for (const auto& [c, r] : corners) {
        Script("polls 3\n" + Visit(c, r) + Press("left", At(c, r)));
        EXPECT_TRUE(PickReliefPointPlain(x, y, column, row, value));
        EXPECT_EQ(column, c);
        EXPECT_EQ(row, r);
        EXPECT_EQ(value, PickHeights()[std::size_t(r * kPickColumns + c)]);
        Drain(Backend());
    }
    // The cell under the mouse, and none outside the view.
    Script("move " + At(1, 2) + "\n");
    // Draining plays the queued move, so the cursor is in place before the cell is asked for.
    Drain(Backend());
    ReliefCellAtCursor(kPickRows, kPickColumns, 10, 10, 5, 5, column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    // x = 700 lies right of ViewRight, 600. Column and row still hold 1 and 2 from the call
    // before, so the -1 values must be written by this call.
    Script("move 700 300\n");
    Drain(Backend());
    ReliefCellAtCursor(kPickRows, kPickColumns, 10, 10, 5, 5, column, row);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

// In both cases the cursor first rests on the valid cell (2, 1). A pick that kept the last hovered
// cell would therefore be caught in the second case.
TEST_F(ReliefPick, RightClicksAndClicksOutsideTheViewPickNothing) {
    struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"right button", Visit(2, 1) + Press("right", At(2, 1))},
        {"left click outside the view", Visit(2, 1) + "move 700 300\npolls 5\n" + Press("left", "700 300")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("polls 3\n" + c.script);
        // Each output starts with a different value, so the checks below show that a refused pick
        // leaves them untouched and does not swap or clear them.
        f32 x = -1, y = -2;
        i32 column = -3, row = -4, value = -5, colour = -6;
        EXPECT_FALSE(PickReliefPoint("Pick", x, y, TReliefPickOptions{}, column, row, value, colour));
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -2);
        EXPECT_EQ(column, -3);
        EXPECT_EQ(row, -4);
        EXPECT_EQ(value, -5);
        EXPECT_EQ(colour, -6);
        Drain(Backend());
    }
    // A damaged working relief: no pick, no height, nothing read.
    for (const std::string& bytes : {std::string(100, '\0'), ReliefFileBytes(PickSpec(), PickHeights()).substr(0, 140)}) {
        // The first file is shorter than the 128-byte header. The second has a whole header but 12
        // bytes of heights, 6 cells where 20 are declared.
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        f32 x = -1, y = -1, z = -7;
        i32 column = -1, row = -1, value = -1, colour = -1;
        // No mouse input is scripted for this call, so the refusal has to come from the relief
        // itself.
        EXPECT_FALSE(PickReliefPoint("Pick", x, y, TReliefPickOptions{}, column, row, value, colour));
        EXPECT_EQ(value, -1);
        // On the intact relief this point reads 14.0. Here z must keep its starting value.
        ReliefHeightAt(z, 20, 20);
        EXPECT_EQ(z, -7);
    }
}

TEST_F(ReliefPick, ReadoutLinesAndSlopes) {
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    const std::vector<i16> heights = PickHeights();
    auto cellOf = [&](i32 c, i32 r) {
        TReliefCell cell;
        cell.header = h;
        cell.column = c;
        cell.row = r;
        // Neighbours are held at the grid's edge, where a border cell stands in for its own
        // missing neighbour. The slope's run is then one cell, 5 mm, instead of the two cells, 10
        // mm, found inside.
        cell.leftColumn = std::max(c - 1, 0);
        cell.rightColumn = std::min(c + 1, kPickColumns - 1);
        cell.aboveRow = std::max(r - 1, 0);
        cell.belowRow = std::min(r + 1, kPickRows - 1);
        auto v = [&](i32 cc, i32 rr) { return heights[std::size_t(rr * kPickColumns + cc)]; };
        cell.value = v(c, r);
        cell.left = v(cell.leftColumn, r);
        cell.right = v(cell.rightColumn, r);
        cell.above = v(c, cell.aboveRow);
        cell.below = v(c, cell.belowRow);
        return cell;
    };
    // zmax 1000, dz 0.01, z0 5: the value 900 reads 14.0 absolute, -1.0
    // relative; "RZ=" 9.0, or 14.0 with the flag.
    const TReliefCell cell = cellOf(2, 1);
    // The slopes are handed in, so the line can be checked with made-up angles that have nothing
    // to do with this cell.
    EXPECT_EQ(ReliefPointReadoutText(cell, true, 12.5, -3.25),
              "X=  20.000mm  Y=  20.000mm  Z= 14.0000mm  A=   12.50\xB0  B=   -3.25\xB0");
    EXPECT_EQ(ReliefPointReadoutText(cell, false, 0, 0),
              "X=  20.000mm  Y=  20.000mm  Z= -1.0000mm  A=    0.00\xB0  B=    0.00\xB0");
    // pzo is the cell above and pzu the one below, as raw steps without dz.
    EXPECT_EQ(ReliefPointRawText(cell), "px=     2 py=     1 pzl=   137 pz=   900 pzr=   337 pzo=   200 pzu=   348");
    // With the flag off this line gives 900 * 0.01 = 9 mm, without taking off the 10 mm range as
    // the point readout does.
    EXPECT_EQ(ReliefCellReadoutText(h, 2, 1, false, 900), "RX=  20.000  RY=  20.000  RZ=  9.0000");
    EXPECT_EQ(ReliefCellReadoutText(h, 2, 1, true, 900), "RX=  20.000  RY=  20.000  RZ= 14.0000");
    // Row 3 is the bottom row and so reads y0 itself; row 0 reads 10 + 3 * 5 = 25.
    EXPECT_EQ(ReliefPointReadoutPlainText(h, 0, 3, 0), "X=  10.000mm  Y=  10.000mm  Z=  0.0000mm");
    EXPECT_EQ(ReliefPointReadoutPlainText(h, 0, 0, 0), "X=  10.000mm  Y=  25.000mm  Z=  0.0000mm");
    EXPECT_EQ(ReadoutTextColour(138), 245);
    EXPECT_EQ(ReadoutTextColour(139), 32);

    // Slopes, edges included, against numpy.
    const std::pair<i32, i32> cells[] = {{0, 0}, {4, 3}, {2, 1}, {3, 0}, {1, 2}, {4, 0}};
    std::string list;
    for (const auto& [c, r] : cells) list += std::to_string(c) + " " + std::to_string(r) + "\n";
    WriteAll(RunPath("model.cells"), list);
    std::string p;
    for (const auto& [k, v] : std::vector<std::pair<std::string, f64>>{
             {"rows", kPickRows}, {"columns", kPickColumns}, {"dx", 5}, {"dy", 5}})
        p += k + " " + std::to_string(v) + "\n";
    // dz is written with 17 digits because the float 0.01f is not exactly 0.01. std::to_string
    // would give 0.010000, and that difference alone would move the slopes by more than the 1e-9
    // allowed below.
    char dz[64];
    std::snprintf(dz, sizeof dz, "dz %.17g\n", f64(0.01f));
    p += dz;
    WriteAll(RunPath("model.par"), p);
    // Dropping the 128 header bytes leaves the bare 16-bit heights; the script gets the grid's
    // size and steps from model.par.
    WriteAll(RunPath("model.hgt"), ReliefFileBytes(PickSpec(), heights).substr(128));
    const ArgvResult run = RunArgv({OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/relief_display.py",
                                    "slopes", RunPath("model.par"), RunPath("model.hgt"), RunPath("model.cells"),
                                    RunPath("model.out")});
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in(RunPath("model.out"));
    // The results are read back in the order the cells were listed, one pair per cell, so both
    // loops must run over the same array.
    for (const auto& [c, r] : cells) {
        f64 sx = 0, sy = 0;
        ASSERT_TRUE(in >> sx >> sy);
        EXPECT_NEAR(ReliefSlopeX(cellOf(c, r)), sx, 1e-9) << c << "," << r;
        EXPECT_NEAR(ReliefSlopeY(cellOf(c, r)), sy, 1e-9) << c << "," << r;
    }
    // A single row or column: the run is 0, and so is the slope.
    TReliefCell flat = cellOf(0, 0);
    // The neighbour heights stay different, 0 and 100 across and 0 and 37 down, so a zero slope
    // must come from the zero run and not from a zero rise.
    flat.rightColumn = flat.leftColumn;
    flat.belowRow = flat.aboveRow;
    EXPECT_EQ(ReliefSlopeX(flat), 0.0);
    EXPECT_EQ(ReliefSlopeY(flat), 0.0);
}

TEST_F(ReliefPick, ValuePicksPushOneUndoLevelAndHeightsKeepTheirLimits) {
    // Undo is emptied first, so the file in slot 0 can only come from the pick; an empty slot 1
    // shows that it pushed a single level.
    ClearReliefUndo();
    Script("polls 3\n" + Visit(2, 1) + Press("left", At(2, 1)));
    i32 value = 0, colour = 0;
    EXPECT_TRUE(PickReliefValue(value, colour, false, true));
    EXPECT_EQ(value, 900);
    EXPECT_TRUE(Exists(RunPath(ReliefUndoSlotName(0)))) << ReliefUndoSlotName(0);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(1))));
    Drain(Backend());

    // A = 5, B = 10: the slider runs from -10 to 10, and a picked height of
    // 8 (cell (3, 0): 5 + 300 x 0.01) is stored as 5.
    const f32 limits[2] = {5.0f, 10.0f};
    WriteParamRecord(kReliefDisplayRecord, limits, i32(sizeof limits));
    f32 a = 0, b = 0;
    ReliefHeightLimits(a, b);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, 10.0f);
    // The middle click away from the view makes the input ask for a pick, and the visit and left
    // click then answer it.
    Script("polls 3\n" + Press("middle", "700 300") + "polls 3\n" + Visit(3, 0) + Press("left", At(3, 0)));
    f32 height = 0;
    InputReliefHeight(2, "Height", height);
    EXPECT_EQ(height, 5.0f);
    Drain(Backend());
    // The stepper's pick request takes the height from the relief.
    Script("polls 3\n" + Press("middle", "700 300") + "polls 3\n" + Visit(3, 0) + Press("left", At(3, 0)));
    f32 stepped = 0;
    InputReliefValue("Height", stepped, 2, false);
    // Relative to the top of the range: 300 * 0.01 - 10 = -7.
    EXPECT_FLOAT_EQ(stepped, -7.0f);
    Drain(Backend());
    // The picked height itself, absolute and relative.
    Script("polls 3\n" + Visit(3, 0) + Press("left", At(3, 0)));
    f32 picked = 0;
    EXPECT_TRUE(PickReliefHeight(true, true, picked));
    EXPECT_FLOAT_EQ(picked, 8.0f);
    Drain(Backend());
    Script("polls 3\n" + Visit(3, 0) + Press("left", At(3, 0)));
    // picked still holds 8 from the absolute pick, so -7 must have been written by this call.
    EXPECT_TRUE(PickReliefHeight(false, false, picked));
    EXPECT_FLOAT_EQ(picked, -7.0f);
    Drain(Backend());
}

TEST_F(ReliefPick, HeightAtTakesTheNearestCellInsideTheGrid) {
    struct Case {
        f32 x, y, z;
    } cases[] = {
        {20, 20, 14.0f},          // cell (2, 1): 900
        {10, 25, 5.0f},           // top left: 0
        {-100, -100, 5.0f + 3.33f},  // the bottom left corner cell: 333
        {1000, 1000, 9.0f},       // the top right: 400
    };
    for (const Case& c : cases) {
        // Points far outside the grid are held to its nearest border cell, not refused, so z must
        // change from -1 in every case.
        f32 z = -1;
        ReliefHeightAt(z, c.x, c.y);
        EXPECT_NEAR(z, c.z, 1e-4) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace quor::test
