// The hand edits of the relief workspace under scripted mouse paths, run
// through the workspace's command table as its menus run them: the section
// window over the top strip and its row appended to the parked contours
// (1710), cells raised with the point editor (1711), a height line (1712),
// the brush (1713) and a tilted plane levelled by three picks (1719). Each
// change is taken back by one undo, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHandEditCommands.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/Palettes.h"

namespace quor::test {
namespace {

// 5 mm cells from (10, 10); 4 screen pixels per mm over a view from y 64
// to 560.
class ReliefHandEditCommands : public HeadlessTest {
protected:
    ReliefHandEditCommands() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        ViewLeft = 0;
        ViewTop = 64;
        ViewRight = 600;
        ViewBottom = 560;
        ViewScaleX = ViewScaleY = 4.0f;
        ViewOriginX = ViewOriginY = 0.0f;
        // The upper limits follow from the window and the scale and must change with them: 600 / 4
        // = 150 mm across and (560 - 64) / 4 = 124 mm up.
        ViewMaxX = 150.0f;
        ViewMaxY = 124.0f;
        RightColumnLeft = i16(ScreenWidth - 176);
        PaletteOffset = 42;
        PaletteEntryCount = 245;
        CurrentReliefFile = "RELAR0.TMR";
        // An undo left by an earlier test would otherwise still be on offer here.
        ClearReliefUndo();
    }
    void TearDown() override {
        // Both are globals that outlive the fixture, so an error raised in one test must not reach
        // the next.
        ReliefIoState = 0;
        CamError = 0;
        HeadlessTest::TearDown();
    }
    // Writes the relief file the commands work on and keeps its size for At, so it has to run
    // before any script is built. The heights come row by row, top row first, and may not be
    // empty, since the header takes its lowest and highest value from them. With dz 0.01 a raw 100
    // is 1 mm.
    void Work(i32 rows, i32 columns, const std::vector<i16>& h) {
        rows_ = rows;
        columns_ = columns;
        const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmin = *lo,
                                                                   .zmax = *hi, .dx = 5, .dy = 5, .dz = 0.01f,
                                                                   .x0 = 10, .y0 = 10},
                                                        h));
    }
    std::string At(i32 c, i32 r) const {
        // File row 0 lies at the largest y, so the row is counted from the bottom and then turned
        // over for the screen. Cell (2, 1) of 4 rows is at 20, 20 mm and gives x 80, y 560 - 80 =
        // 480.
        return std::to_string(4 * (10 + 5 * c)) + " " + std::to_string(560 - 4 * (10 + 5 * (rows_ - 1 - r)));
    }
    std::string Visit(i32 c, i32 r) const { return "move " + At(c, r) + "\npolls 5\n"; }
    std::string Click(const std::string& button, i32 c, i32 r) const {
        return Visit(c, r) + "down " + button + " " + At(c, r) + "\npolls 5\nup " + button + " " + At(c, r) +
               "\npolls 5\n";
    }
    // Entry n of the menu that is open: the pointer away from it, Down n
    // times, Enter.
    static std::string Entry(int n) {
        std::string s = "move 790 590\npolls 5\n";
        for (int k = 0; k < n; ++k) s += "key Down\npolls 3\n";
        return s + "key Enter\npolls 5\n";
    }
    // The handler returns only when its dialogue is over, so the script must be queued before this
    // call. A missing handler ends just this function; the test itself goes on.
    void Run(u16 code) {
        const TCommandHandler h = ReliefWorkspaceHandlerOf(code);
        ASSERT_NE(h, nullptr) << code;
        h();
        Drain(Backend());
    }
    std::string WorkBytes() { return ReadAll(RunPath("RELAR0.TMR")); }
    std::vector<i16> Heights() { return ReliefHeights(WorkBytes()); }
    // One undo brings back the relief as it was.
    void ExpectUndoTo(const std::string& before) {
        // The whole file is compared, so the header's limits have to come back as well as the
        // heights.
        ReliefUndo();
        EXPECT_EQ(WorkBytes(), before);
    }
    i32 rows_ = 0, columns_ = 0;
};

// The square of the row makes the steps between rows unequal: they start at 0, 37, 148 and 333. A
// result taken from the wrong row therefore shows.
std::vector<i16> Bumps(i32 rows, i32 columns) {
    std::vector<i16> h;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) h.push_back(i16(100 * c + 37 * r * r));
    return h;
}

TEST_F(ReliefHandEditCommands, SectionWindowAndItsRowInTheDrawing) {
    Work(4, 5, Bumps(4, 5));
    // Rows are appended to this file, so a leftover would spoil the size check below.
    std::remove(RunPath("VekArZw.TMP").c_str());
    const std::string before = WorkBytes();
    Script("polls 3\n" + Visit(1, 1) + Visit(3, 2) + "png section.png\n" + Click("middle", 3, 2) + Entry(1));
    Run(kReliefSectionCommand);
    EXPECT_EQ(WorkBytes(), before);
    const std::string drawn = ReadAll(RunPath("VekArZw.TMP"));
    // One record of 13 bytes for each of the five columns: a type byte, then x and y as floats at
    // offsets 1 and 5. The last four bytes are not checked.
    ASSERT_EQ(drawn.size(), 5u * 13u);
    const std::vector<i16> h = Bumps(4, 5);
    for (i32 c = 0; c < 5; ++c) {
        EXPECT_EQ(u8(drawn[std::size_t(13 * c)]), c == 0 ? 11 : 10);
        EXPECT_FLOAT_EQ(GetLe<f32>(drawn, std::size_t(13 * c + 1)), 10.0f + 5.0f * f32(c));
        // Index 10 + c is row 2, where the middle button was pressed, not row 1 passed before it.
        // Its first point has y 10 + 148 * 0.01 = 11.48.
        EXPECT_FLOAT_EQ(GetLe<f32>(drawn, std::size_t(13 * c + 5)), f32(10.0 + f64(h[std::size_t(10 + c)]) * f64(0.01f)));
    }
    // The window stood over the top strip and is gone again.
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("section.png"), shot));
    int changed = 0;
    for (i32 y = 0; y < 60; ++y)
        for (i32 x = 30; x < 130; ++x) changed += (shot.At(x, y) & 0xFFFFFF) != (Screen().At(x, y) & 0xFFFFFF);
    // The picture was taken while the command ran, the screen is read after it; pixels that differ
    // in the strip are what the window covered.
    EXPECT_GT(changed, 100);
    // A left click closes it without appending.
    Script("polls 3\n" + Visit(2, 2) + Click("left", 2, 2));
    Run(kReliefSectionCommand);
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), drawn);
}

TEST_F(ReliefHandEditCommands, PointEditorRaisesTheCellsPassedOver) {
    std::vector<i16> h = Bumps(4, 5);
    // Above the 733 that is otherwise the highest value, so raising to it changes every cell it
    // touches.
    h[7] = 900;  // cell (2, 1)
    Work(4, 5, h);
    const std::string before = WorkBytes();
    Script("polls 3\n" + Entry(3) + Click("left", 2, 1) + Visit(0, 0) + "down left " + At(0, 0) + "\npolls 5\n" +
           "move " + At(1, 0) + "\npolls 5\nmove " + At(4, 3) + "\npolls 5\nup left " + At(4, 3) + "\npolls 5\n" +
           Click("right", 4, 3) + "key Esc\npolls 5\n");
    Run(kReliefPointEditCommand);
    std::vector<i16> want = h;
    // The pointer jumps from (1, 0) to (4, 3) with the button down, and the cells between stay as
    // they were: only cells where a poll finds the pointer are raised.
    want[0] = want[1] = want[19] = 900;
    EXPECT_EQ(Heights(), want);
    TReliefHeader hd{};
    ASSERT_TRUE(ReadWorkReliefHeader(hd));
    EXPECT_EQ(hd.zmax, 900);
    // The backup holds the relief from before the edit.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), before);
    ExpectUndoTo(before);
}

TEST_F(ReliefHandEditCommands, HeightLineBetweenTwoPicks) {
    const std::vector<i16> h = Bumps(4, 5);
    Work(4, 5, h);
    const std::string before = WorkBytes();
    Script("polls 3\n" + Click("left", 0, 3) + Click("left", 4, 0));
    Run(kReliefHeightLineCommand);
    // From (0, 3) at 333 to (4, 0) at 400: columns 1..3 in rows 2, 2, 1.
    std::vector<i16> want = h;
    want[2 * 5 + 1] = 350;
    // The middle column falls on a half twice: height 333 + 2 * 16.75 = 366.5 is expected as 366,
    // row 3 - 2 * 0.75 = 1.5 as row 2. Both agree with rounding halves to even.
    want[2 * 5 + 2] = 366;
    want[1 * 5 + 3] = 383;
    EXPECT_EQ(Heights(), want);
    ExpectUndoTo(before);
}

TEST_F(ReliefHandEditCommands, BrushSetsTheBlockToItsMean) {
    const std::vector<i16> h = Bumps(4, 5);
    Work(4, 5, h);
    const std::string before = WorkBytes();
    Script("polls 3\n" + Entry(1) + Click("left", 2, 1) + Click("right", 2, 1));
    Run(kReliefBrushCommand);
    // The block of (1, 0), (2, 0), (1, 1), (2, 1): 100 200 137 237.
    std::vector<i16> want = h;
    // With an even brush size the picked cell (2, 1) is the lower right of the block. The sum 674
    // / 4 = 168.5 is cut to 168.
    want[1] = want[2] = want[6] = want[7] = (100 + 200 + 137 + 237) / 4;
    EXPECT_EQ(Heights(), want);
    ExpectUndoTo(before);
}

TEST_F(ReliefHandEditCommands, ThreePicksLevelATiltedPlane) {
    std::vector<i16> h;
    for (i32 r = 0; r < 6; ++r)
        for (i32 c = 0; c < 8; ++c) h.push_back(i16(1000 + 50 * c - 30 * r));
    Work(6, 8, h);
    const std::string before = WorkBytes();
    // The three picks must not lie on one line, or they would fix no plane.
    Script("polls 3\n" + Entry(4) + Click("left", 1, 1) + Click("left", 6, 2) + Click("left", 2, 5));
    Run(kReliefCorrectionCommand);
    const std::vector<i16> after = Heights();
    ASSERT_EQ(after.size(), h.size());
    const auto [lo, hi] = std::minmax_element(after.begin(), after.end());
    // Heights are whole raw units, so rounding may leave neighbours one unit apart; before the
    // command they span 850 to 1350.
    EXPECT_LE(*hi - *lo, 1);
    ExpectUndoTo(before);
}

TEST_F(ReliefHandEditCommands, StaggerFromTheCorrectionsMenu) {
    const std::vector<i16> h = Bumps(3, 4);
    Work(3, 4, h);
    const std::string before = WorkBytes();
    // An object layer of the same size as the relief, there to see what becomes of it when the
    // relief grows from 4 to 5 columns.
    WriteAll(RunPath("RO1.TMR"), before);
    // Entry 7 opens a further menu, whose second entry is the stagger.
    Script("polls 3\n" + Entry(7) + Entry(2));
    Run(kReliefCorrectionCommand);
    // Odd rows shifted: row 1 repeats its first value, rows 0 and 2 their last.
    EXPECT_EQ(Heights(), (std::vector<i16>{0, 100, 200, 300, 300, 37, 37, 137, 237, 337, 148, 248, 348, 448, 448}));
    EXPECT_FALSE(Exists(RunPath("RO1.TMR"))) << "the object layers no longer fit";
    ExpectUndoTo(before);
}

}  // namespace
}  // namespace quor::test
