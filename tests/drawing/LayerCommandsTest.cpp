// The layer bar's switch with a selection (shown in the new layer's colour
// for 200 ms of virtual time, then red again, and left in VekAR1.TMP) and
// Del below and above 20,001 records in the layers.
#include <gtest/gtest.h>

#include <string>

#include "drawing/DrawingFixture.h"
#include "drawing/LayerCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "platform/HeadlessBackend.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

// A backend that notes the screen at every sleep.
class SleepSpy : public HeadlessBackend {
public:
    SleepSpy() : HeadlessBackend(640, 480) {}
    // Reads the pixel before passing the wait on, so during[i] is what was on screen when
    // sleeps[i] began.
    void Sleep(u32 ms) override {
        sleeps.push_back(ms);
        during.push_back(Screen().At(x, y));
        HeadlessBackend::Sleep(ms);
    }
    // The watched pixel; the fixture puts it on the middle of the selection line.
    i32 x = 0, y = 0;
    std::vector<u32> sleeps, during;
};

// Global because the redraw hook is set to a lambda without captures, which cannot reach the
// fixture's members.
int gRedraws = 0;

class LayerCommands : public RunDirTest {
protected:
    // The spy has to be the active backend before the window opens, and the view must be placed
    // before WorldToScreen can give the watched pixel. The layer files are counted after
    // Layer0.TMP is written, as the Del test builds on that count. The layer bar covers x 0 to 21
    // and y 60 to 140, four rows of 20 pixels for layers 0 to 3.
    void SetUp() override {
        RunDirTest::SetUp();
        SetActiveBackend(&spy_);
        OpenMainWindow();
        LoadTestPalette();
        PlaceView(kView640);
        gRedraws = 0;
        ShellServices.redrawScreen = [](i16) { ++gRedraws; };
        LayerCount = 3;
        ViewBackColor = 15;
        CurrentLayer = 0;
        LayerListRect = {1, 0, 60, 21, 60 + 20 * 4};
        // The selection: a line along y 50 mm from x 10 to 90.
        WriteAll(RunPath("VekAR1.TMP"), Pack({MakeRecord(11, 10, 50), MakeRecord(10, 90, 50)}));
        SelectionPresent = 1;
        WriteAll(RunPath("Layer0.TMP"), Pack(Contour(3, 5, 5)));
        CountAllLayerRecords();
        AllocUndoStacks();
        i16 sx, sy;
        WorldToScreen(50, 50, sx, sy);
        spy_.x = sx;
        spy_.y = sy;
    }
    // Takes the spy out of use while it still exists; as a member it is destroyed only after this
    // call.
    void TearDown() override {
        SetActiveBackend(nullptr);
        RunDirTest::TearDown();
    }
    u32 SelectionPixel() { return spy_.Screen().At(spy_.x, spy_.y); }
    SleepSpy spy_;
};

TEST_F(LayerCommands, BarSwitchShowsTheSelectionInTheNewColourThenRed) {
    const std::string selection = ReadAll(RunPath("VekAR1.TMP")), layer0 = ReadAll(RunPath("Layer0.TMP"));
    struct Row {
        i16 y;
        u8 current;
    } rows[] = {{60 + 85, 0}, {60 - 1, 0}, {60 + 5, 0}, {60 + 65, 3}};
    // The bar ends at y 140, so 145 and 59 miss it. 65 hits layer 0, which is already current, and
    // 125 is 65 below the top: 65 / 20 gives row 3.
    for (const Row& r : rows) {
        CursorPosX = 8;
        CursorPosY = r.y;
        PickLayerFromBar();
        EXPECT_EQ(CurrentLayer, r.current) << "bar y " << r.y;
    }
    // The two misses and the pick of the current layer must not wait, so the single sleep belongs
    // to the switch to layer 3.
    ASSERT_EQ(spy_.sleeps.size(), 1u) << "one switch waited";
    EXPECT_EQ(spy_.sleeps[0], 200u);
    EXPECT_EQ(spy_.during[0], TestPaletteColour(LayerColor(3)));
    EXPECT_EQ(SelectionPixel(), TestPaletteColour(kSelectionColour));
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), selection) << "the selection stays in its file";
    EXPECT_EQ(ReadAll(RunPath("Layer0.TMP")), layer0) << "nothing is merged into the old layer";
    EXPECT_EQ(SelectionPresent, 1);
    EXPECT_GT(UndoStack[0].size, 0) << "an undo level for the selection";

    // The y alone would pick row 1 (25 / 20), so only the x beyond 21 keeps layer 3 current.
    CursorPosX = 30;  // right of the bar
    CursorPosY = 60 + 25;
    PickLayerFromBar();
    EXPECT_EQ(CurrentLayer, 3);
}

TEST_F(LayerCommands, DelRedrawsSmallDrawingsAndDrawsOverTheSelectionInLargeOnes) {
    DeleteSelection();
    EXPECT_EQ(gRedraws, 1);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    EXPECT_EQ(SelectionPresent, 0);
    DeleteSelection();
    EXPECT_EQ(gRedraws, 1) << "nothing without a selection";

    WriteAll(RunPath("VekAR1.TMP"), Pack({MakeRecord(11, 10, 50), MakeRecord(10, 90, 50)}));
    SelectionPresent = 1;
    // Puts the selection on screen first; otherwise the background colour found afterwards would
    // prove nothing.
    DrawVectorFile("VekAR1.TMP", kRopCopy, kSelectionColour, 0);
    ASSERT_EQ(SelectionPixel(), TestPaletteColour(kSelectionColour));
    // Brings the counts of layers 0 and 1 to exactly 20,001 together without writing that many
    // records to disk.
    LayerRecordCounts[1] = 20001 - LayerRecordCounts[0];
    DeleteSelection();
    EXPECT_EQ(gRedraws, 1) << "no redraw at 20,001 records";
    EXPECT_EQ(SelectionPixel(), TestPaletteColour(ViewBackColor)) << "drawn over in the background colour";
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
}

}  // namespace
}  // namespace quor::test
