// Typed coordinates, point input by click or keys, and the rubber-band
// rectangle, under scripted input in the program's screen areas.
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "ui/PointInput.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

std::vector<TCommandCode> HelpAsked;
void RecordHelp() { HelpAsked.push_back(CurrentCommand); }

TEST(ParseCoordinates, Table) {
    struct Case {
        const char* text;
        i16 count;
        f32 values[6];
    } cases[] = {
        {"10 20", 2, {10, 20}},
        {"10;20", 2, {10, 20}},
        {"10,20", 1, {10.2f}},  // a comma is a decimal point
        {"5*2 3", 2, {10, 3}},
        {"abc", 0, {}},
        {"", 0, {}},
        {"5 ** 3", 3, {5, 0, 3}},  // the failed slot counts no more, the later one does
        {"5 **", 0, {5, 0}},
        {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
        {"  -1.5 2+1x3", 2, {-1.5f, 9}},  // strictly left to right
        {"12:4 a 7", 2, {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TParsedPoints p;
        i16 count = -1;
        ParseCoordinates(c.text, p, 0, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(p.p[0].kind, u8(c.count));
        EXPECT_EQ(p.p[1].kind, 0);
        EXPECT_EQ(p.p[2].kind, 0);
        const f32 got[6] = {p.p[0].x, p.p[0].y, p.p[1].x, p.p[1].y, p.p[2].x, p.p[2].y};
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(got[k], c.values[k]) << k;
    }
}

// The question's texts come from the message file of a run directory.
class ParseCoordinatesBox : public RunDirTest {};

TEST_F(ParseCoordinatesBox, ACountOtherThanExpectedOffersTheHelp) {
    HelpHook = RecordHelp;
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        BoxRecorder boxes(yes ? kIdYes : kIdNo);
        HelpAsked.clear();
        CurrentCommand = 114;
        TParsedPoints p;
        i16 count = 0;
        ParseCoordinates("10", p, 2, count);
        EXPECT_EQ(count, 1);
        EXPECT_FLOAT_EQ(p.p[0].x, 10);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("\r\n"), std::string::npos);  // two texts, two lines
        EXPECT_EQ(HelpAsked, yes ? std::vector<TCommandCode>{7802} : std::vector<TCommandCode>{});
        EXPECT_EQ(CurrentCommand, 114);
        // The count asked for, none at all, or any count: no question.
        boxes.Clear();
        ParseCoordinates("10 20", p, 2, count);
        ParseCoordinates("x", p, 2, count);
        ParseCoordinates("1 2 3", p, 0, count);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    HelpHook = nullptr;
}

using PointInputTest = InputTest;

TEST_F(PointInputTest, InputPointByTypingClickingAndKeys) {
    struct Case {
        const char* start;  // where the pointer is (world (50, 40) at 200 439)
        const char* script;
        u8 kindIn;
        u8 kind;
        f32 x, y;
        i32 camError;
    } cases[] = {
        {"200 439", "text 10 20\nkey Enter", 0, 10, 10, 20, 0},
        {"200 439", "text 10;20.5\nkey Enter", 7, 10, 10, 20.5f, 0},
        {"200 439", "key Enter", 0, 10, 50, 40, 0},  // the cross-hair
        {"200 439", "RIGHT", 0, 0, 50, 40, 0},       // cancelled, the point filled in
        {"200 439", "key J", 0, 10, 50, 40, 0},
        {"200 439", "key O", 0, 10, 50, 40, 0},
        {"200 439", "key Y", 0, 10, 50, 40, 0},
        {"200 439", "key N", 0, 0, 50, 40, 1},
        {"200 439", "text 10 20\nkey Esc", 0, 0, 10, 20, 0},  // cancelled with a typed point
        {"200 439", "LEFT", 0, 10, 50, 40, 0},
        // Continuous mode: the pointer goes into the menu list.
        {"200 439", "move 700 200", 255, 255, 175, 99.75f, 0},
        // It started there: no exit until it has been outside.
        {"700 200", "key Enter", 255, 10, 175, 99.75f, 0},
        {"700 200", "move 300 439\npolls 5\nmove 700 200", 255, 255, 175, 99.75f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CamError = 0;
        std::string script = c.script;
        if (script == "RIGHT") script = Click("right", 200, 439);
        if (script == "LEFT") script = Click("left", 200, 439);
        Script("move " + std::string(c.start) + "\npolls 5\n" + script + "\n");
        TPointInput p{c.kindIn, -1, -1};
        InputPoint("Point", p);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_EQ(CamError, c.camError);
        Drain(Backend());
    }
}

// Keys typed after a refusal are the new entry (the buffer is not cleared
// again when the prompt comes back).
TEST_F(PointInputTest, TypedTextThatIsNoPointIsRefusedAndThePromptStays) {
    // One number asks about the help; letters and a coordinate beyond reach
    // get the refusal box; none of them takes the cross-hair's position.
    BoxRecorder boxes(kIdNo);
    Script("move 200 439\npolls 5\ntext 10\nkey Enter\npolls 5\ntext abc\nkey Enter\npolls 5\n"
           "text 5 2000000\nkey Enter\npolls 5\ntext 7 8\nkey Enter\n");
    TPointInput p{};
    InputPoint("Point", p);
    EXPECT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(p.kind, 10);
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 8);
}

// The check the commands' own input loops share: only an Enter with text
// is checked; a refusal shows one box, empties the line and resets the
// button so the loop reads on.
TEST_F(PointInputTest, TypedEntriesAreCheckedAsThePromptAsks) {
    struct Case {
        const char* text;
        u8 counts;
        i16 button;
        bool refused;
    } cases[] = {
        {"7 8", kTypedPointCounts, 2, false},       {"abc", kTypedPointCounts, 2, true},
        {"5 2000000", kTypedPointCounts, 2, true},  {"1e300 1", kTypedPointCounts, 2, true},
        {"abc", kTypedPointCounts, 4, false},       // Esc: nothing is checked
        {"", kTypedPointCounts, 2, false},          // nothing typed: the pointer counts
        {"45", u8(1u << 1), 2, false},              {"4 5", u8(1u << 1), 2, true},
        {"4 5", u8((1u << 1) | (1u << 2)), 2, false}, {"1 2 3", u8((1u << 2) | (1u << 3)), 2, false},
        {"-1000001", u8(1u << 1), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BoxRecorder boxes(kIdNo);
        ShortStr text(c.text);
        ButtonCode = c.button;
        EXPECT_EQ(TypedEntryRefused(text, "Point", c.counts), c.refused);
        EXPECT_EQ(boxes.Boxes().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(text.Empty(), c.refused || std::string(c.text).empty());
        EXPECT_EQ(ButtonCode, c.refused ? 0 : c.button);
    }
}

TEST_F(PointInputTest, InputPointOrKeyEndsOnFunctionKeys) {
    struct Case {
        const char* script;
        u8 kind;
        f32 x;
    } cases[] = {
        {"key F1", 8, 50},  {"key F3", 10, 50},         {"key F4", 11, 50},
        {"text 10 20\nkey F4", 11, 50},  // the cross-hair, not the typed point
        {"text 10 20\nkey Enter", 2, 10},               // a button: its code
        {"MIDDLE", 1, 50}, {"key Esc", 0, 50},
        {"text 1;2\nkey Enter", 2, 1},                  // a typed ";" is no F1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = c.script;
        if (script == "MIDDLE") script = Click("middle", 200, 439);
        Script("move 200 439\npolls 5\n" + script + "\nmove 200 439\n");
        TPointInput p{};
        InputPointOrKey("Point", p);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.x, c.x);
        Drain(Backend());
    }
}

// The view's pixels, with the drawn cursor taken off the screen.
class RectangleTest : public InputTest {
protected:
    Image View() {
        HideMouseCursor();
        return Screen();
    }
    bool SameView(const Image& before) {
        HideMouseCursor();
        return SameRegion(before, 0, 52, 623, 599);
    }
    TExtent2D Run(const std::string& script, bool& ok) {
        Script("move 200 439\npolls 5\n" + script);
        TExtent2D r{};
        InputRectangle(r, ok);
        Drain(Backend());
        return r;
    }
};

TEST_F(RectangleTest, ClickMoveClickAndPressDragRelease) {
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"click-move-click", Click("left", 200, 439) + "polls 5\nmove 120 480\npolls 5\nmove 40 519\npolls 5\n" +
                                 Click("left", 40, 519)},
        {"press-drag-release", "down left 200 439\nwait 300\nmove 120 480\nwait 50\nmove 40 519\npolls 5\n"
                               "up left 40 519\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image before = View();
        bool ok = false;
        const TExtent2D r = Run(c.script, ok);
        EXPECT_TRUE(ok);
        // From (50, 40) to (10, 20): the corners sorted.
        EXPECT_EQ(r.min.kind, 255);
        EXPECT_FLOAT_EQ(r.min.x, 10);
        EXPECT_FLOAT_EQ(r.min.y, 20);
        EXPECT_FLOAT_EQ(r.max.x, 50);
        EXPECT_FLOAT_EQ(r.max.y, 40);
        // The rectangle stays drawn in XOR for the caller, and nothing else.
        EXPECT_FALSE(SameView(before));
        SetDrawMode(kRopXor, 12);
        ViewDrawBox(r);
        CopyPenMode();
        EXPECT_TRUE(SameView(before));
    }
}

TEST_F(RectangleTest, TypedSecondCorner) {
    bool ok = false;
    const TExtent2D r = Run(Click("left", 200, 439) + "polls 5\ntext 60 10\nkey Enter\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(r.min.x, 50);
    EXPECT_FLOAT_EQ(r.min.y, 10);
    EXPECT_FLOAT_EQ(r.max.x, 60);
    EXPECT_FLOAT_EQ(r.max.y, 40);
}

TEST_F(RectangleTest, NothingIsLeftOnTheViewWhenThereIsNoRectangle) {
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"same spot twice", Click("left", 200, 439) + "polls 5\n" + Click("left", 200, 439)},
        {"cancelled band", Click("left", 200, 439) + "polls 5\nmove 40 519\npolls 5\n" + Click("right", 40, 519)},
        {"Esc on the band", Click("left", 200, 439) + "polls 5\nmove 40 519\npolls 5\nkey Esc\n"},
        {"cancelled first corner", Click("right", 200, 439)},
        {"right button while dragging",
         "down left 200 439\nwait 300\nmove 40 519\npolls 5\ndown right 40 519\npolls 5\nup right 40 519\npolls 5\n"
         "up left 40 519\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image before = View();
        bool ok = true;
        const TExtent2D r = Run(c.script, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(r.min.kind, 0);
        EXPECT_TRUE(SameView(before));
    }
}

}  // namespace
}  // namespace quor::test
