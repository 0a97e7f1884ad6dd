// The text tools in a scripted run of the whole program: a store of six
// lines; a click on line 1 opens the text workspace, its "Text operations"
// (E) the text tools with line 1 marked. Mirror (M) twice, a rubber band
// round lines 3 and 4 (replacing the mark of line 1), delete (L) and
// "Back to text" (B) leave four lines, lines 1, 2, 5 and 6 byte for byte as
// they were. The tools are left as a PNG in the run directory. "Size
// factor" (Z) from the tools' menu doubles the marked line 1, the line
// the text workspace holds live, and the change survives leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing/DrawingFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "text/TextBlocks.h"
#include "text/TextToolsWorkspace.h"

namespace quor {
namespace {

TTextLine gToolLines[6];

std::string ToolsScreenAt(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreenPlain(x, y, sx, sy);
    return std::to_string(sx) + " " + std::to_string(sy);
}

std::string (*gToolsAfterEntry)() = nullptr;

void ArrangeToolLines() {
    test::PutFile("T.QZE", test::TestFontBytes());
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 150};
    for (int k = 0; k < 6; ++k) {
        gToolLines[k] = test::TestLine("AB", 76, 20.0f + 25 * k, 20.0f + 20 * k);
        gToolLines[k].layer = 2;
    }
    test::PutFile(kTextStoreName, test::StoreBytes(test::TestHeader(), {gToolLines, gToolLines + 6}));
    LoadTextBlockHeader();
    CurrentLayer = 2;
    CountAllLayerRecords();
    CurrentTextLineNo = 1;
    LoadOrCreateTextLine(CurrentTextLineNo);
    ShellServices.redrawWithView(LayoutLimits, 2);

    TTextLine one = gToolLines[0];
    TTextFrame f{};
    ComputeTextLineFrame(TextBlockHeader, one, f, false, 0, 0);
    i32 sx = 0, sy = 0;
    WorldToScreenPlain(f32((f.c0.x + f.c2.x) / 2), f32((f.c0.y + f.c2.y) / 2), sx, sy);
    const std::string from = ToolsScreenAt(65, 55), to = ToolsScreenAt(100, 85);
    const std::string enter = "wait 2500\n" + test::MoveClick(sx, sy) + test::MoveClick(sx, sy) +
                              "move 1000 700\nwait 100\nkey Esc\nwait 100\nkey E\nwait 300\n";
    if (gToolsAfterEntry) {
        ASSERT_TRUE(test::RunningBackend->AddScript(enter + gToolsAfterEntry()));
        return;
    }
    const std::string script = enter +
                               "key M\nwait 200\nkey M\nwait 200\n"
                               "move " + from + "\nwait 50\ndown left " + from + "\nwait 50\nmove " + to +
                               "\nwait 50\nup left " + to + "\nwait 200\nmove 1000 700\nwait 100\n"
                               "png text-tools.png\nkey L\nwait 300\nkey B\nwait 300\n"
                               "key Esc\nwait 100\nkey B\nwait 300\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class TextToolsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = ArrangeToolLines;
        gToolsAfterEntry = nullptr;
    }
};

TEST_F(TextToolsRun, MirrorTwiceBoxMarkDeleteAndBack) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    ASSERT_EQ(+h.lineCount, 4) << "lines 3 and 4 deleted and compacted away";
    const int kept[4] = {0, 1, 4, 5};
    for (int n = 1; n <= 4; ++n) {
        TTextLine got{};
        ASSERT_GE(ReadStoredTextLine(kTextStoreName, n, got), kTextLineSize);
        EXPECT_EQ(std::memcmp(&got, &gToolLines[kept[n - 1]], kTextLineSize), 0) << "line " << n;
    }
    EXPECT_TRUE(Exists(RunPath("text-tools.png")));
}

// "Size factor" (Z) on the marked line 1: its height doubles, the other
// lines stay as they were.
TEST_F(TextToolsRun, SizeFactorDoublesTheMarkedLine) {
    gToolsAfterEntry = [] {
        return std::string("key Z\nwait 300\n") + test::TypedField("2") +
               "wait 300\npng text-tools-factor.png\nkey B\nwait 300\nkey Esc\nwait 100\nkey B\nwait 300\nquit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    TTextLine one{}, two{};
    ASSERT_GE(ReadStoredTextLine(kTextStoreName, 1, one), kTextLineSize);
    ASSERT_GE(ReadStoredTextLine(kTextStoreName, 2, two), kTextLineSize);
    EXPECT_FLOAT_EQ(one.height, 2 * gToolLines[0].height);
    EXPECT_EQ(std::memcmp(&two, &gToolLines[1], kTextLineSize), 0);
}

}  // namespace
}  // namespace quor
