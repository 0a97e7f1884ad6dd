// Moving the current block of the text workspace by script, with a view at
// 4 px per mm: typed values by mode, a count the mode does not take, the
// right button, a click and a target outside the view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "text/TextBlocks.h"
#include "text/TextMoveCommands.h"
#include "text/TextWorkspace.h"

namespace quor {
namespace {

class TextMove : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        test::PlaceView(test::kView640);
        // A block of two lines; the second is the current line.
        lines_[0] = test::TestLine("AB", 76, 20, 60);
        lines_[0].lineGap = 15;
        lines_[1] = test::TestLine("BA", 76, 0, 0);
        lines_[1].lineGap = 15;
        MoveBelow(lines_[0], lines_[1]);
        lines_[2] = test::TestLine("V", 76, 90, 20);
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {lines_[0], lines_[1], lines_[2]}));
        LoadTextBlockHeader();
        CurrentTextLineNo = 2;
        LoadOrCreateTextLine(CurrentTextLineNo);
        TextBlockMode = 1;
        DrawBlockFrame();
        DrawPositionMark();
    }
    TTextLine Line(int n) {
        TTextLine l{};
        EXPECT_EQ(ReadStoredTextLine(kTextStoreName, n, l), kTextSlotSize);
        return l;
    }
    static std::string Type(const std::string& text) { return "wait 30\ntext " + text + "\nwait 30\nkey Enter\n"; }
    TTextLine lines_[3];
    test::BoxRecorder boxes_;
};

TEST_F(TextMove, MovesTheBlockByTheMode) {
    struct Case {
        const char* what;
        u8 mode;
        std::string script;
        f32 x, y;  // line 1 afterwards
        bool outside;
    };
    const Case cases[] = {
        {"along X by the typed 5", kMoveAlongX, Type("5"), 25, 60, false},
        {"along Y by the typed -7", kMoveAlongY, Type("-7"), 20, 53, false},
        {"relative by two numbers", kMoveRelative, Type("3 4"), 23, 64, false},
        {"absolute by two numbers", kMoveAbsolute, Type("30 40"), 30, 40, false},
        {"absolute with three numbers: cancelled", kMoveAbsolute, Type("30 40 50"), 20, 60, false},
        {"along X with two numbers: cancelled", kMoveAlongX, Type("1 2"), 20, 60, false},
        {"the right button: cancelled", kMoveAbsolute, "wait 30\ntext 30 40\nwait 30\nclick right 300 200\n", 20, 60,
         false},
        {"a click places it", kMoveAbsolute, "move 200 330\nwait 30\nclick left 200 330\n", 40, 30, false},
        {"outside the view: shown, still moved", kMoveAbsolute, Type("500 300"), 500, 300, true},
    };
    // The bytes as SetUp wrote them. Without writing them back, the second case would start at x =
    // 25, where the first one leaves the block.
    const std::string store = ReadAll(RunPath(kTextStoreName));
    for (const Case& c : cases) {
        WriteAll(RunPath(kTextStoreName), store);
        // The header and the current line also live in globals, so restoring the file alone is not
        // enough.
        LoadTextBlockHeader();
        CurrentTextLineNo = 2;
        LoadOrCreateTextLine(CurrentTextLineNo);
        DrawBlockFrame();
        // Copied before the move, because the moved frame ends up in the same global.
        const TExtent2D frame = TextMarks.blockExtent;
        boxes_.Clear();
        Script(c.script);
        MoveTextLine(c.mode);
        SCOPED_TRACE(c.what);
        const TTextLine one = Line(1), two = Line(2);
        EXPECT_NEAR(one.x, c.x, 1e-4);
        EXPECT_NEAR(one.y, c.y, 1e-4);
        // The block re-flows below its first line; other lines stay.
        const TTextLine below = test::Below(one, two);
        EXPECT_NEAR(two.x, below.x, 1e-4);
        EXPECT_NEAR(two.y, below.y, 1e-4);
        const TTextLine three = Line(3);
        EXPECT_EQ(std::memcmp(&three, &lines_[2], sizeof three), 0);
        EXPECT_EQ(CurrentTextLineNo, 2) << "the current line is set back";
        EXPECT_EQ(boxes_.Texts().size(), c.outside ? 1u : 0u);
        // Only the cancelled cases expect the start position 20, 60. The exact compare works
        // because both sides are the same literals, not computed values.
        if (c.x == 20 && c.y == 60) {
            EXPECT_FLOAT_EQ(TextMarks.blockExtent.min.x, frame.min.x);
            EXPECT_FLOAT_EQ(TextMarks.blockExtent.max.y, frame.max.y);
        } else {
            EXPECT_NEAR(TextMarks.blockExtent.min.x - frame.min.x, c.x - 20, 1e-3) << "the frame moved along";
        }
    }
}

TEST(TextMoveTarget, DeltaTexts) {
    struct Case {
        u8 mode;
        const char* text;
    };
    // Relative modes show target minus start, 11.5 - 10 = 1.500 and 7.75 - 10 = -2.250; absolute
    // shows the target itself. The inputs are exact in binary, so whole texts can be compared.
    const Case cases[] = {{kMoveAlongX, "dX=1.500"},
                          {kMoveAlongY, "dY=-2.250"},
                          {kMoveRelative, "dX=1.500 dY=-2.250"},
                          {kMoveAbsolute, "X=11.500 Y=7.750"}};
    for (const Case& c : cases) {
        TTextMove m;
        m.mode = c.mode;
        m.startX = 10;
        m.startY = 10;
        m.x = 11.5f;
        m.y = 7.75f;
        EXPECT_EQ(MoveDeltaText(m), c.text);
    }
}

}  // namespace
}  // namespace quor
