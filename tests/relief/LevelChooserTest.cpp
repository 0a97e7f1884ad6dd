// The level commands under scripted mouse and keys: flooding a dome by 50 %
// through the command's menu and value box (the heights equal the numpy
// model, undo brings the relief back), a level curve picked on the relief
// and moved inward by two grid steps in the chooser (it lies inside the
// unshifted curve, shapely), a right click that leaves everything as it
// was, the stepper's limits, and the slice preview's pixels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/ImageFiles.h"
#include "relief/GreyReliefWindow.h"
#include "relief/HeightBandCommands.h"
#include "relief/HeightBands.h"
#include "relief/LevelChooserPanel.h"
#include "relief/LevelCurveCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLevelTestSupport.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "toolpath/CamFiles.h"
#include "ui/Palettes.h"

namespace quor::test {
namespace {

constexpr i32 kDomeRows = kLevelDomeRows, kDomeColumns = kLevelDomeColumns;

class LevelCommands : public HeadlessTest {
protected:
    LevelCommands() : HeadlessTest(800, 600) {}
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
        ViewMaxX = 150.0f;
        ViewMaxY = 124.0f;
        RightColumnLeft = i16(ScreenWidth - 176);
        PaletteOffset = 42;
        PaletteEntryCount = 245;
        ZSignMode = 0;
        CurrentReliefFile = "RELAR0.TMR";
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(LevelDomeSpec(), LevelDome()));
        WriteAll(RunPath("RELAR0.TMR.raw"), RawI16(LevelDome()));
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        HeadlessTest::TearDown();
    }
    // The screen point of cell (c, r), r from the top.
    static std::string At(i32 c, i32 r) {
        return std::to_string(4 * (10 + c)) + " " + std::to_string(560 - 4 * (10 + (kDomeRows - 1 - r)));
    }
    // The previews poll Esc while they draw: a click waits until they are done.
    static std::string Click(i32 x, i32 y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        return "polls 400\nmove " + at + "\npolls 5\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 5\n";
    }
    static std::string RightClick() {
        return "polls 400\nmove 300 300\npolls 5\ndown right 300 300\npolls 3\nup right 300 300\npolls 5\n";
    }
    static std::string Click(const std::string& at) {
        return "move " + at + "\npolls 5\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 5\n";
    }
    // The chooser panel's buttons.
    static i32 PanelLeft() { return ScreenWidth - kChooserWidth; }
    static std::string Ok() { return Click(ScreenWidth - 36, kChooserTop + 15); }
    static std::string OffsetPlus() { return Click(PanelLeft() + 4 + 154, kChooserTop + 88 + 15); }
    std::string CurveText() { return LevelCurveText(RunPath("VekArZw.TMP")); }
};

TEST_F(LevelCommands, FloodingByHalfTheRangeEqualsNumpyAndUndoes) {
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    // Entry 2 (percent) by keys, then 50 typed into the box.
    Script("move 790 590\npolls 5\nkey Down\nwait 20\nkey Down\nwait 20\nkey Enter\nwait 100\ntext 50\nkey Enter\n"
           "wait 100\n");
    ReliefFloodCommand();
    Drain(Backend());
    // Half of the range 1..9 mm above the lowest point: 5 mm, value 500.
    ASSERT_TRUE(RunReliefOracle("relief_heights.py", "flood '" + RunPath("RELAR0.TMR.raw") + "' 30 34 100 900 0.01 5 '" +
                                                         RunPath("want.raw") + "'"));
    const std::string after = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(ReliefHeights(after), FromRawI16(ReadAll(RunPath("want.raw"))));
    EXPECT_EQ(GetLe<i16>(after, 6), 500);
    ReliefUndo();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

TEST_F(LevelCommands, ALevelCurveMovedInwardLiesInsideTheUnshiftedOne) {
    // A loaded scan picture survives the command.
    WriteAll(RunPath("Scan0.TMP"), std::string(40, '\x33'));
    // The unshifted curve: pick, OK.
    Script(Click(At(6, 15)) + Ok());
    LevelCurveAtPoint();
    Drain(Backend());
    const std::string outer = CurveText();
    ASSERT_FALSE(outer.empty());
    WriteAll(RunPath("outer.txt"), outer);
    // Offset two grid steps: plus twice, OK.
    Script(Click(At(6, 15)) + OffsetPlus() + OffsetPlus() + Ok());
    LevelCurveAtPoint();
    Drain(Backend());
    const std::string inner = CurveText();
    ASSERT_FALSE(inner.empty());
    EXPECT_NE(inner, outer);
    WriteAll(RunPath("inner.txt"), inner);
    ASSERT_TRUE(RunReliefOracle("relief_heights.py", "inside '" + RunPath("inner.txt") + "' '" + RunPath("outer.txt") +
                                                          "' '" + RunPath("inside.txt") + "'"));
    EXPECT_EQ(ReadAll(RunPath("inside.txt")), "1\n");
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), std::string(40, '\x33'));
    // A right click in the chooser leaves the curve as it was.
    Script(Click(At(6, 15)) + RightClick());
    LevelCurveAtPoint();
    Drain(Backend());
    EXPECT_EQ(CurveText(), inner);
}

// Esc confirmed during a band leaves no target behind.
TEST_F(LevelCommands, EscDuringABandLeavesNoTarget) {
    Script("key Esc\nanswer yes\n");
    EXPECT_EQ(CopyHeightBand(RunPath("RELAR0.TMR"), RunPath("BAND.TMR"), 200, 700, false), TReliefCheck::Ok);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    EXPECT_FALSE(Exists(RunPath("BAND.TMR")));
}

// Command 1748: the grid at a hundredth of the relief's width (here every
// row and column of 34) goes to VekAR2.TMP, which the 3D view is given.
std::string gLevelGridShown;  // the file the 3D view was given
TEST_F(LevelCommands, TheWireGridCommandWritesTheGridForThe3DView) {
    gLevelGridShown.clear();
    ReliefView3DServices.reliefView3D = [](const std::string& name) { gLevelGridShown = name; };
    CurrentCommand = kReliefWireGridCommand;
    ShowReliefWireGrid();
    const std::string shown = ReadAll(RunPath("VekAR2.TMP"));
    ASSERT_TRUE(ReliefLineGrid(RunPath("GRID.TMP"), 34.0f / 100.0f, 3.0f));
    EXPECT_EQ(shown, ReadAll(RunPath("GRID.TMP")));
    EXPECT_EQ(shown.size(), 13u * (kDomeRows * (kDomeColumns + 1) + kDomeColumns * (kDomeRows + 1)));
    EXPECT_EQ(gLevelGridShown, WorkDir + "VekAR2.TMP");
    CurrentCommand = 0;
}

TEST_F(LevelCommands, TheLevelCommandsAreInTheWorkspaceTable) {
    for (const auto& [code, handler] : {std::pair{kLevelCurvesCommand, &LevelCurvesMenu},
                                        std::pair{kReliefWireGridCommand, &ShowReliefWireGrid},
                                        std::pair{u16(kReliefFloodCommand), &ReliefFloodCommand}})
        EXPECT_EQ(ReliefWorkspaceHandlerOf(code), handler) << code;
}

// The one-level chooser: a value typed into the box, a plus click, OK; a
// right click cancels and leaves the level. The panel's background comes
// back when it closes.
TEST_F(LevelCommands, TheChooserTakesTypedAndSteppedValues) {
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    const i32 x = PanelLeft() + 4, y = kChooserTop + 136 + 15;
    const u32 before = Pixel(ScreenWidth - 30, kChooserTop + 10);
    Script(Click(x + 84, y) + "text 4.5\nkey Enter\npolls 5\n" + Click(x + 154, y) + "png chooser.png\n" + Ok());
    f32 level = 2.0f;
    u8 result = 0;
    LevelChooser(level, 0, h, 1.0f, 9.0f, result);
    Drain(Backend());
    EXPECT_EQ(result, kLevelChosen);
    EXPECT_FLOAT_EQ(level, 4.5f + 8.0f / 50.0f);
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("chooser.png"), shot));
    EXPECT_NE(shot.At(ScreenWidth - 30, kChooserTop + 10) & 0xFFFFFFu, before & 0xFFFFFFu) << "the panel was not drawn";
    EXPECT_EQ(Pixel(ScreenWidth - 30, kChooserTop + 10), before) << "the background did not come back";

    Script(Click(x + 154, y) + RightClick());
    LevelChooser(level, -1, h, 1.0f, 9.0f, result);
    Drain(Backend());
    EXPECT_EQ(result, kLevelCancelled);
    EXPECT_FLOAT_EQ(level, 4.5f + 8.0f / 50.0f);
}

TEST_F(LevelCommands, StepperClicksKeepTheirLimits) {
    struct Case {
        f32 value, delta, min, max, want;
    } cases[] = {
        {0.0f, -0.5f, 0.0f, 10.0f, 0.0f},    // minus at min stays at min
        {9.75f, 0.5f, 0.0f, 10.0f, 10.0f},   // plus half a step below max gives max
        {3.0f, 0.0f, 3.0f, 3.0f, 3.0f},      // min = max: the step is 0
        {2.0f, 1.0f, 0.0f, 10.0f, 3.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SteppedValue(c.value, c.delta, c.min, c.max), c.want);
    // The offset stepper steps 0, dx, 2 dx ... 10 dx and no further.
    f32 offset = 0.0f;
    for (int k = 1; k <= 12; ++k) {
        offset = SteppedValue(offset, 0.25f, 0.0f, 2.5f);
        EXPECT_FLOAT_EQ(offset, 0.25f * f32(std::min(k, 10)));
    }
}

TEST_F(LevelCommands, SlicePreviewFlattensBeyondTheLevelAndShowsUnsetAsBackground) {
    TReliefHeader h{};
    h.zmin = 100;
    h.zmax = 900;
    struct Case {
        i16 v;
        i32 L;
        bool up;
        i32 want;
    } cases[] = {
        {500, 400, true, 800},   // at or above the level: the top
        {400, 400, true, 800},
        {399, 400, true, 299},
        {300, 400, false, 0},    // at or below: the bottom
        {401, 400, false, 301},
        {kReliefUnset, 400, true, kSlicePreviewBackground},
        {kReliefUnset, 400, false, kSlicePreviewBackground},
        {500, 50, true, 800},    // a level below zmin: everything the top
    };
    for (const Case& c : cases) EXPECT_EQ(SlicePreviewIndex(c.v, c.L, c.up, h), c.want) << c.v << " " << c.L;
    // On the screen: a cell at or above the level in the top colour, one
    // below in its own, an unset one in the view's background.
    std::vector<i16> heights = LevelDome();
    heights[std::size_t(2 * kDomeColumns + 2)] = kReliefUnset;
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(LevelDomeSpec(), heights));
    DrawSlicePreview(true, 5.0f);
    std::array<u8, 65536> table{};
    BuildHeightColourTable(900, 100, table);
    auto pixelOf = [&](i32 c, i32 r) {
        i32 x = 0, y = 0;
        std::istringstream(At(c, r)) >> x >> y;
        return Pixel(x - 2, y);
    };
    EXPECT_EQ(pixelOf(16, 15), GreyTable[table[800]]);
    EXPECT_EQ(pixelOf(0, 0), GreyTable[table[0]]);
    EXPECT_EQ(pixelOf(2, 2), ReliefViewBackgroundPixel());
}

}  // namespace
}  // namespace quor::test
