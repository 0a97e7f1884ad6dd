// The line property commands and the edit cursor in a headless window at 4
// px per mm: the height stepper re-flows a block also outside block mode,
// Esc takes every live change back (also when no undo level could be
// saved), the width steppers switch the width mode, an unchanged choice
// saves no undo level, and the I-shaped cursor stands at the end of the
// typed text of straight, arc and fitted lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/UndoStore.h"
#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "text/TextBlocks.h"
#include "text/TextLineEditor.h"
#include "text/TextLinePropertyCommands.h"
#include "text/TextWorkspace.h"

namespace quor {
namespace {

using test::Below;
using test::TestLine;

class TextLineProperties : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        test::PlaceView(test::kView640);
        if (!UndoStacksAllocated()) AllocUndoStacks();
        test::LoadTestPalette();
        XorColor = 5;
    }
    // Three lines stacked as a block; line n current.
    void Block(int n, u8 blockMode) {
        const TTextLine one = TestLine("AB", 76, 10, 90);
        const TTextLine two = Below(one, TestLine("BA", 76));
        const TTextLine three = Below(two, TestLine("AV", 76));
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {one, two, three}));
        LoadTextBlockHeader();
        CurrentTextLineNo = i16(n);
        LoadOrCreateTextLine(CurrentTextLineNo);
        TextBlockMode = blockMode;
    }
    TTextLine Stored(int n) {
        TTextLine l{};
        EXPECT_GE(ReadStoredTextLine(kTextStoreName, n, l), kTextLineSize);
        return l;
    }
    std::string Store() { return ReadAll(RunPath(kTextStoreName)); }
};

TEST_F(TextLineProperties, HeightReflowsTheBlockEvenWithBlockModeOff) {
    Block(2, 0);
    const TTextLine first = Stored(1);
    Script("text 5\nkey Enter\n");
    EditLineValue(15);
    const TTextLine one = Stored(1), two = Stored(2), three = Stored(3);
    for (const TTextLine& l : {one, two, three}) EXPECT_FLOAT_EQ(+l.height, 5);
    EXPECT_FLOAT_EQ(+one.y, +first.y) << "the block's first line keeps its place";
    EXPECT_FLOAT_EQ(+two.y, +Below(one, two).y);
    EXPECT_FLOAT_EQ(+three.y, +Below(two, three).y);
}

// The height stepper opens at the right edge in the row of menu entry 5:
// a click on its plus box and one on its OK button.
std::string StepperClicks(bool ok) {
    const i32 top = MenuListRect.top + 16 * 5 + 36;
    const i32 valueRow = (top + 45) / 16;
    const i32 right = std::min<i32>(ScreenWidth - 174, 8 * (ScreenWidth / 8)) + 172;
    const std::string plus = std::to_string(right - 18) + " " + std::to_string(16 * valueRow + 8);
    std::string s = "wait 100\nclick left " + plus + "\nwait 100\nclick left " + plus + "\nwait 100\n";
    if (ok) return s + "click left " + std::to_string(right - 40) + " " + std::to_string(top + 12) + "\nwait 100\n";
    return s + "key Esc\n";
}

TEST_F(TextLineProperties, EscTakesTheLiveChangesBack) {
    for (const bool undo : {true, false}) {
        // Without stacks no undo level can be saved: the lines kept at the
        // start go back.
        if (!undo) FreeUndoStacks();
        Block(1, 1);
        const std::string before = Store();
        Script(StepperClicks(false));
        EditLineValue(15);
        EXPECT_EQ(Store(), before) << (undo ? "with" : "without") << " an undo level";
        EXPECT_FLOAT_EQ(+CurrentTextLine.height, 10);
    }
    AllocUndoStacks();
    // The same steps confirmed stay, in every line of the block.
    Block(1, 1);
    Script(StepperClicks(true));
    EditLineValue(15);
    EXPECT_GT(+Stored(3).height, 10.05f);
    EXPECT_FLOAT_EQ(+Stored(3).height, +Stored(1).height);
}

TEST_F(TextLineProperties, WidthSteppersSwitchTheWidthMode) {
    Block(1, 0);
    TTextLine line = CurrentTextLine;
    line.widthMode = 'B';
    line.lineWidth = 30;
    WriteTextLine(1, line);
    LoadOrCreateTextLine(CurrentTextLineNo);
    Script("key Enter\n");
    EditLineValue(10);
    EXPECT_EQ(Stored(1).widthMode, 'V');
    Script("key Enter\n");
    EditLineValue(11);
    EXPECT_EQ(Stored(1).widthMode, 'B');
}

TEST_F(TextLineProperties, AnUnchangedAlignmentSavesNoUndoLevel) {
    Block(1, 1);
    FreeUndoStacks();
    AllocUndoStacks();
    const std::string before = Store();
    Script("key Esc\n");
    ChooseLineAlignment();
    EXPECT_EQ(UndoStack[0].size, 0);
    EXPECT_EQ(Store(), before);
}

TEST_F(TextLineProperties, BackspaceAndDelJoinOnlyWhereTheBlockRuleAllows) {
    const TTextLine apart = TestLine("XY", 76, 80, 20);
    const TTextLine one = TestLine("AB", 76, 10, 90);
    const TTextLine two = Below(one, TestLine("CD", 76));
    struct Case {
        const char* what;
        const char* firstText;  // text of line 2, the block's first line
        int current;
        bool backspace;         // else Del
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"Backspace on a non-empty first line", "AB", 2, true, {"XY", "AB", "CD"}},
        {"Backspace on an empty first line", "", 2, true, {"XY", "CD"}},
        {"Del at the end of the block's last line", "AB", 3, false, {"XY", "AB", "CD"}},
        {"Del at the end of line 1 of two", "AB", 2, false, {"XY", "ABCD"}},
        {"Backspace in line 2 of the block", "AB", 3, true, {"XY", "ABCD"}},
    };
    for (const Case& c : cases) {
        TTextLine first = one;
        first.text = c.firstText;
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {apart, first, two}));
        LoadTextBlockHeader();
        CurrentTextLineNo = i16(c.current);
        LoadOrCreateTextLine(CurrentTextLineNo);
        TextBlockMode = 1;
        if (c.backspace) JoinPreviousTextLine();
        else JoinNextTextLine();
        TTextBlockHeader h{};
        ReadTextBlockHeader(h);
        std::vector<std::string> texts;
        for (int n = 1; n <= h.lineCount; ++n) texts.push_back(Stored(n).text.Str());
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

TEST_F(TextLineProperties, AResetLineStandsTheTopMarginBelowTheLimitsTop) {
    // The top margin: a positive setting is a percentage of the limits'
    // height (100 mm), a negative one millimetres.
    struct Case {
        f32 setting, y;
    };
    for (const Case c : {Case{10, 80}, Case{-7, 83}, Case{0, 90}}) {
        std::memcpy(LayoutOptions + 14, &c.setting, 4);
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 60, 100};
        TTextLine line = TestLine("AB");
        ResetTextLinePosition(line);
        EXPECT_FLOAT_EQ(+line.x, 30) << c.setting;
        EXPECT_FLOAT_EQ(+line.y, c.y) << c.setting;
    }
}

TEST_F(TextLineProperties, TheEditCursorStandsAtTheEndOfTheTypedText) {
    struct Case {
        const char* what;
        TTextLine line;
        int cursor;
    };
    TTextLine straight = TestLine("ABBA", 76, 20, 60);
    TTextLine arcP = TestLine("ABBA", 90, 60, 50);
    arcP.radius = -30;
    TTextLine arcN = arcP;
    arcN.direction = 'N';
    TTextLine fitted = TestLine("ABBA", 76, 20, 20);
    fitted.widthMode = 'T';
    fitted.lineWidth = 20;
    const Case cases[] = {{"straight", straight, 3}, {"arc P", arcP, 2}, {"arc N", arcN, 4}, {"mode T", fitted, 3}};
    for (const Case& c : cases) {
        CurrentTextLine = c.line;
        TextMarks.barDrawn = 0;
        PresentIfChanged(true);
        const Image before = Screen();
        PlaceEditCursorBar(c.cursor);
        PresentIfChanged(true);
        f32 bar[4];
        EditCursorSegment(TextBlockHeader, c.line, c.cursor, bar);
        // The cut copy's frame: c1-c2 is where the cursor stands.
        TTextLine cut = EditCursorLine(TextBlockHeader, c.line, c.cursor);
        EXPECT_EQ(cut.text.Str(), c.line.text.Str().substr(0, std::size_t(c.cursor - 1))) << c.what;
        int on = 0;
        for (int k = 1; k < 8; ++k) {
            i32 sx = 0, sy = 0;
            WorldToScreenPlain(bar[0] + (bar[2] - bar[0]) * f32(k) / 8, bar[1] + (bar[3] - bar[1]) * f32(k) / 8, sx,
                               sy);
            bool hit = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) hit = hit || Pixel(sx + dx, sy + dy) != before.At(sx + dx, sy + dy);
            on += hit;
        }
        EXPECT_EQ(on, 7) << c.what;
        EXPECT_GT(std::hypot(bar[2] - bar[0], bar[3] - bar[1]), 5) << c.what << ": the cursor spans the height";
        // Erasing leaves the screen as it was.
        EraseEditCursorBar();
        PresentIfChanged(true);
        EXPECT_TRUE(Screen().px == before.px) << c.what;
    }
    // A straight line: the cursor after "AB" stands 16 font units (16 mm)
    // from the start of the frame.
    f32 bar[4];
    EditCursorSegment(TextBlockHeader, straight, 3, bar);
    TTextLine full = straight;
    TTextFrame f{};
    ComputeTextLineFrame(TextBlockHeader, full, f, false, 0, 0);
    EXPECT_NEAR(bar[0], f.c0.x + 16, 1e-3);
    EXPECT_NEAR(bar[1], f.c0.y, 1e-3);
    EXPECT_NEAR(bar[3], f.c0.y + 10, 1e-3);
}

}  // namespace
}  // namespace quor
