// Commands of the text workspace and of the drawing workspace that lead into
// it, with a view at 4 px per mm: a contour pick that must leave a
// selection as it was, undo of the store with fewer lines than the current
// number, the zoom to a line without strokes and the edit click on an empty
// drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "text/TextBlocks.h"
#include "text/TextPlacingCommands.h"
#include "text/TextWorkspace.h"

namespace quor {
namespace {

using test::Records;

class TextWorkspaceCommands : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        test::PlaceView(test::kView640);
    }
    void WriteStore(const std::vector<TTextLine>& lines) {
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(i16(lines.size())), lines));
        LoadTextBlockHeader();
    }
    // Pixel of a world point: 4 px per mm, world (0, 0) at (40, 450).
    static std::string Click(f32 x, f32 y) {
        const std::string at = std::to_string(int(40 + 4 * x)) + " " + std::to_string(int(450 - 4 * y));
        return "move " + at + "\nwait 30\nclick left " + at + "\nwait 50\n";
    }
    test::BoxRecorder boxes_;
};

TEST_F(TextWorkspaceCommands, ContourPickLeavesTheSelectionAsItWas) {
    CurrentLayer = 1;
    const Records rectangle = {MakeRecord(11, 20, 20), MakeRecord(10, 40, 20), MakeRecord(10, 40, 30),
                               MakeRecord(10, 20, 30), MakeRecord(10, 20, 20)};
    test::WriteRecords(RunPath("Layer1.TMP"), rectangle);
    const Records held = {MakeRecord(11, 60, 60), MakeRecord(10, 70, 65)};
    struct Case {
        const char* what;
        Records selection;
        f32 x, y;
        bool picked;
    };
    const Case cases[] = {
        {"a hit with a selection", held, 30, 20, true},
        {"a miss with a selection", held, 90, 90, false},
        {"a hit without a selection", {}, 40, 25, true},
    };
    for (const Case& c : cases) {
        test::WriteRecords(RunPath(kSelectionFile), c.selection);
        const u8 flag = c.selection.empty() ? 0 : 1;
        SelectionPresent = flag;
        boxes_.Clear();
        Script(Click(c.x, c.y));
        TExtent2D extent{};
        EXPECT_EQ(PickContourExtent(extent), c.picked) << c.what;
        if (c.picked) {
            EXPECT_FLOAT_EQ(+extent.min.x, 20) << c.what;
            EXPECT_FLOAT_EQ(+extent.max.x, 40) << c.what;
            EXPECT_FLOAT_EQ(+extent.min.y, 20) << c.what;
            EXPECT_FLOAT_EQ(+extent.max.y, 30) << c.what;
            EXPECT_TRUE(boxes_.Texts().empty()) << c.what;
        } else {
            EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{MessageText(1854, -kMessageTextLength)}) << c.what;
        }
        EXPECT_EQ(test::Pack(test::ReadRecords(RunPath(kSelectionFile))), test::Pack(c.selection)) << c.what;
        EXPECT_EQ(+SelectionPresent, +flag) << c.what;
        EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer1.TMP"))), test::Pack(rectangle)) << c.what;
    }
}

TEST_F(TextWorkspaceCommands, UndoClampsTheLineNumberToTheRestoredStore) {
    WriteStore({test::TestLine("AB", 76, 10, 80), test::TestLine("BA", 76, 10, 60)});
    ASSERT_TRUE(SaveUndoState(kUndoTextStore));
    WriteStore({test::TestLine("AB", 76, 10, 80), test::TestLine("BA", 76, 10, 60), test::TestLine("V", 76, 10, 40),
                test::TestLine("AVA", 76, 10, 20)});
    CurrentTextLineNo = 4;
    CurrentTextLine = test::TestLine("AVA", 76, 10, 20);
    TextViewCommand(632);
    EXPECT_EQ(+TextBlockHeader.lineCount, 2);
    EXPECT_EQ(CurrentTextLineNo, 2);
    EXPECT_EQ(CurrentTextLine.text.Str(), "BA");
}

TEST_F(TextWorkspaceCommands, ZoomToALineWithoutStrokesUsesItsFrame) {
    WriteStore({test::TestLine("  ", 76, 30, 40)});
    CurrentTextLineNo = 1;
    CurrentTextLine = test::TestLine("  ", 76, 30, 40);
    TTextLine line = CurrentTextLine;
    TTextFrame frame{};
    ComputeTextLineFrame(TextBlockHeader, line, frame, false, 0, 0);
    const f32 xs[] = {frame.c0.x, frame.c1.x, frame.c2.x, frame.c3.x};
    const f32 ys[] = {frame.c0.y, frame.c1.y, frame.c2.y, frame.c3.y};
    const f32 cx = (*std::min_element(xs, xs + 4) + *std::max_element(xs, xs + 4)) / 2;
    const f32 cy = (*std::min_element(ys, ys + 4) + *std::max_element(ys, ys + 4)) / 2;
    ASSERT_TRUE(std::isfinite(cx) && std::isfinite(cy));

    boxes_.Clear();
    ZoomToTextLine();
    EXPECT_TRUE(boxes_.Texts().empty());
    const TExtent2D v = ViewBox;
    ASSERT_TRUE(std::isfinite(v.min.x) && std::isfinite(v.max.x) && std::isfinite(v.min.y) && std::isfinite(v.max.y));
    EXPECT_LT(+v.min.x, +v.max.x);
    EXPECT_LT(+v.min.y, +v.max.y);
    EXPECT_NEAR((v.min.x + v.max.x) / 2, cx, 1.0);
    EXPECT_NEAR((v.min.y + v.max.y) / 2, cy, 1.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(+v.min.x, xs[i]);
        EXPECT_GE(+v.max.x, xs[i]);
        EXPECT_LE(+v.min.y, ys[i]);
        EXPECT_GE(+v.max.y, ys[i]);
    }
}

TEST_F(TextWorkspaceCommands, EditClickOnNothingSaysSoOnlyOnAnEmptyDrawing) {
    CurrentLayer = 1;
    CursorRec = MakeRecord(10, 50, 50);
    struct Case {
        const char* what;
        std::vector<TTextLine> store;
        Records layer;
        std::vector<std::string> boxes;
    };
    const std::vector<std::string> nothing = {MessageText(42, -kMessageTextLength)};
    const Case cases[] = {
        {"no text and an empty layer", {}, {}, nothing},
        {"a line elsewhere", {test::TestLine("AB", 76, 10, 10)}, {}, {}},
        {"a contour in the layer", {}, {MakeRecord(11, 10, 10), MakeRecord(10, 20, 10)}, {}},
    };
    for (const Case& c : cases) {
        WriteStore(c.store);
        test::WriteRecords(RunPath("Layer1.TMP"), c.layer);
        SelectionPresent = 0;
        boxes_.Clear();
        EXPECT_FALSE(EditTextAtCursor(1)) << c.what;
        EXPECT_EQ(boxes_.Texts(), c.boxes) << c.what;
    }
}

}  // namespace
}  // namespace quor
