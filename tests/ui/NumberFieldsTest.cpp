// Number, letter and choice fields under scripted input, the Esc test, and
// the number and time texts.
#include <regex>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

// The second argument is a minimum width, filled up on the left: -42 has three characters, so
// width 6 adds three blanks. SecondsToHms splits 3725 into 1 * 3600 + 2 * 60 + 5, and its hours
// may grow past two digits, as 360000 seconds are 100 hours. NibbleToBinaryText gives 0000 for
// values outside 0 to 15. The lowest numbers are written as a difference because their positive
// digits do not fit the type before the minus is applied.
TEST(NumberTexts, IntegersBinaryAndHms) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {LongToText(-42, 6), "   -42"},
        {LongToText(42, 0), "42"},
        {LongToText(7, 14), "         7"},                 // padding stops at 10 characters
        {LongToText(-2147483647 - 1, 0), "-2147483648"},  // the digits are never cut
        {LongToText(-2147483647 - 1, 12), "-2147483648"},
        {LongToZeroText(7, 3), "007"},
        {LongToZeroText(1234, 3), "1234"},
        {LongToZeroText(5, 0), "5"},
        {Int64ToText(-9223372036854775807LL - 1, 0), "-9223372036854775808"},
        {Int64ToText(12, 5), "   12"},
        {Int64ToText(12, 30), "                  12"},  // padded to 20, the digits kept
        {IntToText(-12, 25), "                 -12"},
        {SecondsToHms(3725), "01:02:05"},
        {SecondsToHms(0), "00:00:00"},
        {SecondsToHms(360000), "100:00:00"},
        {ByteToBinaryText(5), "(00000101)B"},
        {ByteToBinaryText(255), "(11111111)B"},
        {NibbleToBinaryText(5), "0101"},
        {NibbleToBinaryText(15), "1111"},
        {NibbleToBinaryText(16), "0000"},
        {NibbleToBinaryText(-1), "0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The times are hours, minutes, seconds and hundredths. In the second row 10 - 90 hundredths
// borrows a second and gives 20; the seconds, 0 - 59 - 1, borrow a minute and give 0; the minutes,
// 1 - 0 - 1, give 0. For the row past midnight the hours 1 - 23 become 2 by adding 24. The hours
// part is only in the text of the rows that last an hour or longer.
TEST(NumberTexts, ElapsedTimeBorrowsAcrossEveryPart) {
    struct Case {
        TClockTime start, now;
        const char* text;
    } cases[] = {
        {{10, 0, 0, 0}, {10, 0, 5, 25}, "ArbZeit =  0: 5:25"},
        {{10, 0, 59, 90}, {10, 1, 0, 10}, "ArbZeit =  0: 0:20"},  // hundredths and seconds borrow
        {{9, 59, 30, 0}, {10, 0, 10, 0}, "ArbZeit =  0:40: 0"},   // minutes and hours borrow
        {{23, 0, 0, 0}, {1, 30, 0, 0}, "ArbZeit =  2:30: 0: 0"},  // past midnight
        {{8, 0, 0, 50}, {20, 15, 0, 50}, "ArbZeit = 12:15: 0: 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.start, c.now), c.text);
}

class NumberFieldsTest : public UiTest {
protected:
    // The two strip values are set after the base set-up, so that it cannot overwrite them. The
    // tests here do not call DrawToolBar, which would set PromptStripRight itself.
    void SetUp() override {
        UiTest::SetUp();
        TopStripHeight = 51;
        PromptStripRight = 600;
    }
    // Returns the whole log, so a comparison also notices additional lines.
    std::string Log() { return ReadAll(RunPath("MENUREC.TXT")); }
    // A running total; callers take the difference around one call to get the beeps of that call.
    size_t Beeps() { return Backend().Beeps().size(); }
};

// The box answer is set in every row, but it matters only where Esc was pressed: the first two
// rows answer yes and still must not abort.
TEST_F(NumberFieldsTest, EscPressedTakesOneKeyAndAsksOnlyForEsc) {
    struct Case {
        const char* keys;
        i32 answer;
        bool aborted;
        bool asked;
    } cases[] = {
        {"", kIdYes, false, false},
        {"a", kIdYes, false, false},   // another key is dropped
        {"\x1b", kIdNo, false, true},  // no: nothing changes
        {"\x1b", kIdYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.answer == kIdYes ? " yes" : " no"));
        // Each row starts without a log, so that the pattern below can be matched against the
        // complete text.
        std::remove(RunPath("MENUREC.TXT").c_str());
        BoxRecorder boxes(c.answer);
        ClearKeyBuffer();
        for (const char* k = c.keys; *k; ++k) PushKey(u8(*k));
        PushKey('z');  // the second key stays
        // Marker values: 7 must survive unless the abort sets 1, and 321 has to come back in the
        // log line as #0321.
        CamError = 7;
        CurrentCommand = 321;
        EXPECT_EQ(EscPressed(), c.aborted);
        // In the first row the z is the only key and is itself taken, which leaves 0. In the
        // others the a or the Esc is taken and the z remains, which leaves 1.
        EXPECT_EQ(KeyBuffer.count, *c.keys ? 1 : 0);
        ClearKeyBuffer();
        // Has to stop the test on a wrong count, because the text of the first box is read next.
        ASSERT_EQ(boxes.Boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.Texts()[0], MessageText(29, -kMessageTextLength));
        }
        EXPECT_EQ(CamError, c.aborted ? 1 : 7);
        // Without an abort the pattern is empty and regex_match needs the whole text to fit, so
        // any logged line would fail. The time is checked by its form only.
        const std::regex line(c.aborted ? "#0321 : \\d\\d:\\d\\d:\\d\\d h  Abbruch mit Esc-Taste\r\n" : "");
        EXPECT_TRUE(std::regex_match(Log(), line)) << Log();
    }
}

// Three calls build on each other: no key, Esc answered with no, Esc answered with yes. The first
// two must leave the clip at the corners set here. The box count of 1 after the second call also
// proves that the first one asked nothing.
TEST_F(NumberFieldsTest, EscPressedKeepClipPutsTheClipBackUnlessAborted) {
    BoxRecorder boxes(kIdNo);
    SetViewPort(10, 20, 300, 400);
    EXPECT_FALSE(EscPressedKeepClip());
    EXPECT_EQ(ViewPortLeft, 10);
    EXPECT_EQ(ViewPortBottom, 400);

    PushKey(27);
    EXPECT_FALSE(EscPressedKeepClip());  // asked and answered no
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ViewPortTop, 20);

    boxes.SetAnswer(kIdYes);
    PushKey(27);
    EXPECT_TRUE(EscPressedKeepClip());
    EXPECT_EQ(ViewPortLeft, 0);  // left open over the whole client area
    EXPECT_EQ(ViewPortRight, ScreenWidth);
    EXPECT_EQ(ViewPortBottom, ScreenHeight);
}

// The prompt gets the upper limit 10 before the lower limit 1. In the last row 0 is refused with
// one beep and the limit 1 is offered; the typed 3 then replaces the offered text, so the value is
// 3 and not 13.
TEST_F(NumberFieldsTest, IntegerPromptRefusesOutsideTheLimits) {
    struct Case {
        i16 start;
        const char* script;
        i16 value;
        // In this table Enter gives 2, Esc gives 3 and Down gives 5.
        TFieldResult result;
        size_t beeps;
    } cases[] = {
        {5, "text 12\nkey Enter\nkey Enter", 10, 2, 1},  // refused, 10 offered
        {5, "text 7\nkey Esc", 5, 3, 0},                  // Esc restores
        {5, "text 12\nkey Down", 10, 5, 0},               // only Enter is refused; clamped
        {50, "key Enter", 10, 2, 0},                      // clamped before editing
        {5, "key Ctrl+A\ntext x\nkey Enter\nkey Enter", 5, 2, 0},  // not a number: edited again
        {5, "key Ctrl+A\ntext x\nkey Esc", 5, 3, 0},                // but Esc ends it
        {5, "text 0\nkey Enter\ntext 3\nkey Enter", 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        i16 value = c.start;
        TFieldResult result = 0;
        const size_t beeps = Beeps();
        Script("polls 20\n" + std::string(c.script) + "\n");
        InputIntegerPrompt("How many?", value, 10, 1, result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Beeps() - beeps, c.beeps);
        // An empty script proves that the field stayed open as long as expected: had it ended at
        // the first of two Enter keys, the second would be left over.
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
}

// The text is evaluated before the limits apply: 2*3 gives 6, 12+3.5 gives 15.5, and a comma
// counts as the decimal point. The limit 9.9996 becomes 10.000 at three places, so 10 is accepted
// without a beep.
TEST_F(NumberFieldsTest, RealFieldsConvertExpressionsAndRefuseOrClamp) {
    // Both kinds run through the same checks and differ in how they treat a value that is too
    // large. For 50 with the limit 20, kField beeps, shows 20 and waits for another Enter;
    // kStepper beeps, takes 20 and ends at once.
    enum Kind { kField, kStepper };
    struct Case {
        Kind kind;
        f32 max;
        const char* script;
        f32 value;
        TFieldResult result;
        size_t beeps;
    } cases[] = {
        {kField, 20, "text 2*3\nkey Enter", 6, 2, 0},
        {kField, 20, "text 12+3.5\nkey Tab", 15.5f, 2, 0},
        {kField, 20, "text 3,25\nkey Enter", 3.25f, 2, 0},
        {kField, 20, "key Ctrl+A\ntext abc\nkey Enter\nkey Enter", 5, 2, 0},  // letters only: shown again
        {kField, 20, "key Ctrl+A\ntext abc\nkey Esc", 5, 3, 0},               // Esc keeps the value
        {kField, 20, "text 50\nkey Enter\nkey Enter", 20, 2, 1},  // refused, 20 offered
        {kField, 20, "text 50\nkey Esc", 20, 3, 0},               // kept, then clamped
        {kField, 9.9996f, "text 10\nkey Enter", 10, 2, 0},         // the limit is rounded to 3 places
        {kStepper, 20, "text 50\nkey Enter", 20, 2, 1},           // beep and clamp, no second edit
        {kStepper, 20, "text 7\nkey Enter", 7, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        f32 value = 5;
        TFieldResult result = 0;
        const size_t beeps = Beeps();
        Script("polls 20\n" + std::string(c.script) + "\n");
        if (c.kind == kField) InputRealField3(value, 10, 5, c.max, 0, result);
        else StepperTypedField(value, 10, 5, c.max, 0, 3, result);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Beeps() - beeps, c.beeps);
        EXPECT_TRUE(Backend().ScriptEmpty());
        // Column 10 with cells 8 pixels wide and row 5 with cells 16 high put the field at (80,
        // 80). The point five lines further down must show the white background again once the
        // field has ended.
        EXPECT_EQ(Pixel(80, 16 * 5 + 5), 0xFFFFFFu) << "left black on white";
    }
    // AskReal in the input line: false after Esc.
    f32 v = 1;
    Script("polls 20\ntext 4.5\nkey Enter\n");
    EXPECT_TRUE(AskReal("Width?", v, 3, 10, 0));
    EXPECT_FLOAT_EQ(v, 4.5f);
    Script("polls 20\nkey Esc\n");
    EXPECT_FALSE(AskReal("Width?", v, 3, 10, 0));
}

// Unlike InputIntegerPrompt, where Esc brings the start value back, these fields keep what was
// typed: 300000 and Esc gives the limit 200000 with result 3. InputIntField also differs on Down:
// a 90 above the limit 50 is refused with a beep and the field goes on, where the prompt clamps
// silently and ends.
TEST_F(NumberFieldsTest, IntegerFieldsKeepTheConvertedValueOnEsc) {
    enum Kind { kLong, kInt };
    struct Case {
        Kind kind;
        const char* script;
        i32 value;
        TFieldResult result;
        size_t beeps;
    } cases[] = {
        {kLong, "text 123456\nkey Enter", 123456, 2, 0},
        {kLong, "text 300000\nkey Enter\nkey Enter", 200000, 2, 1},
        {kLong, "text 300000\nkey Esc", 200000, 3, 0},
        {kLong, "text 12x\nkey Enter\nkey Enter", 5, 2, 0},
        {kInt, "text 70000\nkey Enter\nkey Enter", 50, 2, 1},  // no 16-bit wrap-around
        {kInt, "text -2\nkey Down", -2, 5, 0},
        {kInt, "text 90\nkey Down\nkey Enter", 50, 2, 1},     // only Esc escapes the limits
        {kInt, "text 40\nkey Esc", 40, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TFieldResult result = 0;
        const size_t beeps = Beeps();
        Script("polls 20\n" + std::string(c.script) + "\n");
        i32 value = 5;
        if (c.kind == kLong) {
            InputLongField(value, 200000, 0, 10, 5, result);
        } else {
            // InputIntField edits an i16, so it gets its own variable, which is copied to value
            // for the checks that both kinds share. The upper limit 50 is passed before the lower
            // limit -5.
            i16 v = 5;
            InputIntField(v, 50, -5, 6, 10, 5, result);
            value = v;
        }
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Beeps() - beeps, c.beeps);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
}

// An allowed letter ends the field at once with result 2. A letter that is not allowed is passed
// over and the field waits on, as the row with x shows: only the Tab after it ends the field, with
// 5 and the old letter. F2 and the middle button both give 9, Esc and the right button both give
// 3.
TEST_F(NumberFieldsTest, LetterFieldTakesAllowedLetters) {
    struct Case {
        const char* allowed;
        char start;
        // A std::string and not a plain pointer, because the mouse rows put their text together at
        // run time.
        std::string script;
        char letter;
        TFieldResult result;
    } cases[] = {
        {"ABC", 'A', "key b", 'B', 2},
        {"ABC", 'A', "key x\nkey Tab", 'A', 5},
        {"ABC", 'A', "key Esc", 'A', 3},
        {"ABC", 'A', "key F2", 'A', 9},
        {"ABC", 'A', Click("middle", 5, 5) + "polls 3\nmove 6 6", 'A', 9},  // released with a move
        {"ABC", 'A', Click("right", 5, 5), 'A', 3},
        {"aB", 'B', "key a", 'a', 2},  // as typed first
        {"aB", 'a', "key b", 'B', 2},  // then upper-cased
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        char letter = c.start;
        TFieldResult result = 0;
        Script("polls 20\n" + c.script + "\n");
        EditLetterField(letter, c.allowed, 10, 5, result);
        EXPECT_EQ(letter, c.letter);
        EXPECT_EQ(result, c.result);
    }
}

// The letter is passed as a constant, so the field has nothing but the result to report back.
TEST_F(NumberFieldsTest, MarkFieldTakesNoLetterAndEndsOnARedraw) {
    struct Case {
        std::string script;
        TFieldResult result;
    } cases[] = {
        {"key b\nkey Enter", 2},
        {"key F2", 9},
        // The window painted: the view redrawn, the field ends at once.
        {"paint", 3},
    };
    AcquireDrawDC();
    // ViewKind is global; the old value is kept here and put back at the end.
    const u8 kind = ViewKind;
    ViewKind = 0;  // a view to paint
    // Takes the place of drawing the view and only leaves the request behind. That request makes
    // the field end with 3, the code that Esc gives in the other fields.
    PaintRedrawHook = [] { RedrawRequest = 2; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A request left by an earlier row would end the next field before its script is read.
        RedrawRequest = 0;
        TFieldResult result = 0;
        Script("polls 20\n" + c.script + "\n");
        WaitOnMarkField('B', 10, 5, result);
        EXPECT_EQ(result, c.result);
    }
    RedrawRequest = 0;
    ViewKind = kind;
}

// In contrast to the letter field, a letter only selects here and the field stays open until a key
// or click ends it: after k and n the Enter returns N. Space selects the blank, a letter without
// an option changes nothing, and O stands for J.
TEST_F(NumberFieldsTest, ChoiceFieldSelectsByLetterAndStaysOpen) {
    // The braces clear all entries, so those not filled below hold no letter and no text.
    TChoiceOptions options{};
    options[0] = {'J', "Yes, with a long text"};  // 21 characters: one is cut
    options[1] = {'N', "No"};
    options[2] = {'K', "Keep"};
    struct Case {
        char start;
        std::string script;
        char letter;
        TFieldResult result;
    } cases[] = {
        {'N', "key o\nkey Enter", 'J', 2},  // O counts as J
        {'J', "key n\nkey Tab", 'N', 5},
        {'J', "key k\nkey n\nkey Enter", 'N', 2},
        {'J', "key Space\nkey Enter", ' ', 2},
        {'J', "key x\nkey Esc", 'J', 3},
        {'J', "key F2", 'J', 9},
        {'J', Click("left", 5, 5), 'J', 2},
    };
    constexpr u32 kGrey = 0x123456;
    const i32 y1 = 16 * 5 + 4, y2 = 16 * 5 + 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearScreen(kGrey);
        char letter = c.start;
        TFieldResult result = 0;
        Script("polls 20\n" + c.script + "\n");
        EditChoiceField(letter, options, 10, 5, result);
        EXPECT_EQ(letter, c.letter);
        EXPECT_EQ(result, c.result);
        // Cells past the 20th are never drawn.
        EXPECT_EQ(CountPixels(kGrey, 8 * 30, y1, 8 * 31 - 1, y2), 8 * 12);
    }
    // From the long text to "No": the rest of the long text is cleared.
    ClearScreen(kGrey);
    char letter = 'J';
    TFieldResult result = 0;
    Script("polls 20\nkey n\nkey Enter\n");
    EditChoiceField(letter, options, 10, 5, result);
    // "No" fills two of the 20 cells, so 18 remain, columns 12 to 29. All 18 * 8 * 12 = 1728
    // pixels there must be white, with nothing left of the long text.
    const i32 tail = 20 - 2;
    EXPECT_EQ(CountPixels(0xFFFFFF, 8 * 12, y1, 8 * 30 - 1, y2), 8 * tail * 12);
}

// The view is 560 by 420 pixels, which is 140 by 105 mm at 4 pixels per mm. At x = 139 only 4
// pixels remain to the right edge and at y = 0.5 only 2 below the point, so the label has to
// change to the left or upper side there. The four points cover each combination of sides.
TEST_F(NumberFieldsTest, ValueLabelStaysInsideTheView) {
    PlaceView(kView640);  // (40, 30) - (600, 450) at 4 px per mm
    constexpr u32 kGrey = 0x123456;
    struct Case {
        f32 x, y;
        bool left, up;  // where the label must lie
    } cases[] = {{50, 50, false, false}, {139, 50, true, false}, {50, 0.5f, false, true}, {139, 0.5f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        ClearScreen(kGrey);
        i16 sx, sy;
        WorldToScreen(c.x, c.y, sx, sy);
        ShowValueAt(-1234, c.x, c.y);
        // Counts the drawn pixels of an area as its size less the pixels still grey. Both corners
        // belong to the area, hence the + 1.
        auto notGrey = [&](i32 xa, i32 ya, i32 xb, i32 yb) {
            return (xb - xa + 1) * (yb - ya + 1) - CountPixels(kGrey, xa, ya, xb, yb);
        };
        // The label covers the cells next to the point on its side ...
        const i32 x1 = c.left ? sx - 11 : sx + 3, y1 = c.up ? sy - 8 : sy + 1;
        // Nine columns by seven lines must be drawn without a gap, so the label also covers the
        // background behind its digits.
        EXPECT_EQ(notGrey(x1, y1, x1 + 8, y1 + 6), 9 * 7);
        // ... and nothing lies on the other sides.
        const i32 l = c.left ? sx - 60 : sx + 2, r = c.left ? sx - 2 : sx + 60;
        const i32 t = c.up ? sy - 9 : sy, b = c.up ? sy - 1 : sy + 8;
        // If the whole screen has as many drawn pixels as the permitted area alone, nothing lies
        // outside it. The area starts two pixels beside the point, so the column of the point
        // itself has to stay free.
        EXPECT_EQ(notGrey(0, 0, Screen().w - 1, Screen().h - 1), notGrey(l, t, r, b));
    }
}

// Only the capitals J, O and Y count as yes; the small j is a no. YesNoText puts three blanks
// before the message.
TEST_F(NumberFieldsTest, YesNoHelpers) {
    struct Case {
        char letter;
        bool yes;
    } cases[] = {{'J', true}, {'O', true}, {'Y', true}, {'N', false}, {'j', false}, {' ', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(YesNoText(c.letter), "   " + (c.yes ? MessageText(100, 5) : MessageText(101, -kMessageTextLength)));
        EXPECT_EQ(IsYesLetter(c.letter), c.yes ? 1.0f : 0.0f);
    }

    char answer = 'J';
    // Result 6 sets N and 7 sets J. The answer starts with the opposite letter each time, so that
    // the change can be seen. A result such as 4 passes through with the answer and the result
    // untouched.
    TFieldResult result = 6;
    YesNoFromResult(answer, result, 100, 5);
    EXPECT_EQ(answer, 'N');
    result = 7;
    YesNoFromResult(answer, result, 100, 5);
    EXPECT_EQ(answer, 'J');
    result = 4;
    YesNoFromResult(answer, result, 100, 5);
    EXPECT_EQ(answer, 'J');
    EXPECT_EQ(result, 4);

    // The middle button: the list below the row; its first entry is yes,
    // closing it keeps the answer. The result is cleared either way.
    TMenuList list;
    // Builds the same list that the call below opens, only to find the place of its first entry.
    // Corner, captions and keywords must agree with that list or the click would miss. Row 5
    // starts at 80, so Y = 98 lies just below its 16 lines.
    InitMenuList(list);
    list.X = 100;
    list.Y = 16 * 5 + 18;
    list.Captions[0] = MessageText(100, 5);
    list.Captions[1] = MessageText(101, -kMessageTextLength);
    list.Keywords[0] = "OK";
    list.Keywords[1] = "Abbruch";
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& first = lay.entries[0];
    for (const std::string& script : {Click("left", (first.left + first.right) / 2, (first.top + first.bottom) / 2),
                                      Click("right", 5, 5)}) {
        SCOPED_TRACE(script);
        // Starting from N, a J can only come from the click on the first entry.
        answer = 'N';
        result = 9;
        Script("polls 20\n" + script);
        YesNoFromResult(answer, result, 100, 5);
        // The left click is the one that selects; the right click closes the list and must keep N.
        EXPECT_EQ(answer, script.find("left") != std::string::npos ? 'J' : 'N');
        EXPECT_EQ(result, 0);
    }
}

}  // namespace
}  // namespace quor::test
