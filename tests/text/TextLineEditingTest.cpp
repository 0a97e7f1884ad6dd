// Typing into a text line and working across lines: the editor's key
// table, Enter, Backspace and Del on the store's bytes (split, join and
// re-flow of blocks, the line limit), a block edited as plain text with the
// store kept whole on every failure, and the values of the property
// steppers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/TextLineExchange.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "shell/TextFiles.h"
#include "support/Recorders.h"
#include "text/TextBlockEdits.h"
#include "text/TextBlocks.h"
#include "text/TextLineKeys.h"
#include "text/TextLineValues.h"

namespace quor {
namespace {

using test::StoreBytes;
using test::TestHeader;
using test::Below;
using test::TestLine;

TEST(TextLineKeys, KeyTable) {
    struct Row {
        const char* what;
        std::string text;
        int cursor;
        // The flag tells scan codes (true) from characters (false), so equal numbers in the two
        // sets stay distinct.
        TLineKey key;
        bool block;
        int lineNo, lineCount;
        std::string wantText;
        // The cursor counts from 1 and may stand one past the last character: 4 for "ABC". Result
        // 0 means that the key asks nothing of the caller.
        int wantCursor, wantResult;
    };
    // A line holds at most 100 characters, so the cursor behind a full one is 101.
    const std::string full(100, 'A');
    // Backspace in column 1 asks for a join in any line but the first, even outside block mode.
    // Del at the end asks for one in block mode and when a line follows. Ctrl+B returns 157 at
    // cursor 2 and 256 at cursor 101, both 155 plus the cursor, so the result does not fit a byte.
    // In the last row the literal is split before C, which would otherwise be read as a further
    // hex digit of the escape.
    const Row rows[] = {
        {"a character at the limit is dropped", full, 101, {'B', false}, true, 1, 1, full, 101, 0},
        {"a character inserted", "AC", 2, {'B', false}, true, 1, 1, "ABC", 3, 0},
        {"Backspace deletes before the cursor", "ABC", 3, {8, false}, true, 2, 2, "AC", 2, 0},
        {"Backspace in column 1 of line 2", "ABC", 1, {8, false}, false, 2, 2, "ABC", 1, kLineJoinPrevious},
        {"Backspace in column 1 of line 1", "ABC", 1, {8, false}, true, 1, 2, "ABC", 1, 0},
        {"Del at the cursor", "ABC", 1, {kScanDel, true}, true, 1, 2, "BC", 1, 0},
        {"Del at the end in block mode", "ABC", 4, {kScanDel, true}, true, 1, 2, "ABC", 4, kLineJoinNext},
        {"Del at the end outside block mode", "ABC", 4, {kScanDel, true}, false, 1, 2, "ABC", 4, 0},
        {"Del at the end of the last line", "ABC", 4, {kScanDel, true}, true, 2, 2, "ABC", 4, 0},
        {"Left at column 1", "ABC", 1, {kScanLeft, true}, true, 1, 1, "ABC", 1, 0},
        {"Right at the end", "ABC", 4, {kScanRight, true}, true, 1, 1, "ABC", 4, 0},
        {"Home", "ABC", 3, {kScanHome, true}, true, 1, 1, "ABC", 1, 0},
        {"End", "ABC", 1, {kScanEnd, true}, true, 1, 1, "ABC", 4, 0},
        {"Up", "ABC", 1, {kScanUp, true}, true, 1, 1, "ABC", 1, kLineUp},
        {"Down", "ABC", 1, {kScanDown, true}, true, 1, 1, "ABC", 1, kLineDown},
        {"PgUp", "ABC", 1, {kScanPgUp, true}, true, 1, 1, "ABC", 1, kLinePageUp},
        {"PgDn", "ABC", 1, {kScanPgDn, true}, true, 1, 1, "ABC", 1, kLinePageDown},
        {"Enter", "ABC", 2, {13, false}, true, 1, 1, "ABC", 2, kLineEnter},
        {"Esc", "ABC", 2, {27, false}, true, 1, 1, "ABC", 2, kLineEsc},
        {"Ctrl+B", "ABC", 2, {2, false}, true, 1, 1, "ABC", 2, 157},
        {"Ctrl+B after 100 characters", full, 101, {2, false}, true, 1, 1, full, 101, 256},
        {"F9", "ABC", 2, {kScanF9, true}, true, 1, 1, "ABC", 2, kLineHelp},
        {"Alt+E", "ABC", 2, {kScanAltE, true}, true, 1, 1, "ABC", 2, kLineEditAll},
        {"Ctrl+Home", "ABC", 2, {kScanCtrlHome, true}, true, 1, 1, "ABC", 2, kLineFirst},
        {"Ctrl+End", "ABC", 2, {kScanCtrlEnd, true}, true, 1, 1, "ABC", 2, kLineLast},
        {"a typed Ä", "AC", 2, {KeyByteOf(0xC4), false}, true, 1, 1, "A\x8E" "C", 3, 0},
    };
    for (const Row& r : rows) {
        // Each row gets a fresh buffer, so no result or cursor carries over from the row before.
        TLineEditBuffer b;
        b.text = r.text;
        b.cursor = i16(r.cursor);
        TLineEditContext c;
        c.blockMode = r.block;
        c.lineNo = r.lineNo;
        c.lineCount = r.lineCount;
        LineEditorKey(b, c, r.key);
        EXPECT_EQ(b.text.Str(), r.wantText) << r.what;
        EXPECT_EQ(b.cursor, r.wantCursor) << r.what;
        EXPECT_EQ(b.result, r.wantResult) << r.what;
    }
}

TEST(TextLineKeys, AltKeysInsertTheSpecialCodesAndF5InsertsOnlyPrintableCodes) {
    // Scans and codes pair up by index: scan 20 inserts 31, scan 49 inserts 15. Several codes
    // equal control keys, such as 27 (Esc) from scan 21 and 8 (Backspace) from scan 44, yet here
    // they must land in the text as characters.
    const u8 scans[] = {20, 21, 22, 25, 31, 33, 34, 35, 37, 44, 45, 47, 49};
    const u8 codes[] = {31, 27, 22, 4, 19, 219, 24, 30, 25, 8, 26, 29, 15};
    for (std::size_t k = 0; k < sizeof scans; ++k) {
        TLineEditBuffer b;
        b.text = "AB";
        b.cursor = 2;
        LineEditorKey(b, TLineEditContext{}, TLineKey{scans[k], true});
        EXPECT_EQ(b.text.Str(), std::string("A") + char(codes[k]) + "B") << int(scans[k]);
        EXPECT_EQ(b.cursor, 3);
    }
    // 31 is below 32 and is dropped when picked with F5, although the Alt keys above do insert it.
    // 65 goes in at cursor 3, the end of "AB".
    for (const u8 picked : {u8(31), u8(65)}) {
        TLineEditBuffer b;
        b.text = "AB";
        b.cursor = 3;
        TLineEditContext c;
        c.pick = [picked] { return picked; };
        LineEditorKey(b, c, TLineKey{kScanF5, true});
        EXPECT_EQ(b.text.Str(), picked >= 32 ? "ABA" : "AB") << int(picked);
        EXPECT_EQ(b.result, 0);
    }
}

class TextLineStore : public test::LayoutTest {
protected:
    void WriteStore(const std::vector<TTextLine>& lines) {
        WriteAll(RunPath(kTextStoreName), StoreBytes(TestHeader(), lines));
        // Without the reload the header in memory would still describe the previous store.
        LoadTextBlockHeader();
    }
    std::string Store() { return ReadAll(RunPath(kTextStoreName)); }
    TTextLine Stored(int n) {
        TTextLine l{};
        // A read that falls short of a full line fails here and names the line number.
        EXPECT_GE(ReadStoredTextLine(kTextStoreName, n, l), kTextLineSize) << n;
        return l;
    }
    static TTextLine WithText(TTextLine l, const char* text) {
        l.text = text;
        return l;
    }
    // The store's texts and positions as a readable list.
    std::vector<std::string> Lines() {
        TTextBlockHeader h{};
        ReadTextBlockHeader(h);
        std::vector<std::string> out;
        // The count comes from the header, so a wrong line count shows up as missing or additional
        // entries in the list.
        for (int n = 1; n <= h.lineCount; ++n) {
            const TTextLine l = Stored(n);
            char pos[64];
            // Three decimals hide float noise from repeated stacking. At() below has to use the
            // same format, or equal positions would compare as different.
            std::snprintf(pos, sizeof pos, "@%.3f,%.3f", double(l.x), double(l.y));
            out.push_back(l.text.Str() + pos);
        }
        return out;
    }
    static std::string At(const char* text, const TTextLine& l) {
        char pos[64];
        std::snprintf(pos, sizeof pos, "@%.3f,%.3f", double(l.x), double(l.y));
        return text + std::string(pos);
    }
};

TEST_F(TextLineStore, EnterSplitsTheLineAndReStacksTheBlock) {
    const TTextLine one = TestLine("ABCD", 76, 10, 100);
    const TTextLine two = Below(one, TestLine("EF", 76));
    const TTextLine apart = TestLine("GH", 76, 80, 30);  // no part of the block
    WriteStore({one, two, apart});
    TTextLine tail{};
    ASSERT_TRUE(SplitStoreLine(1, one, 3, 2, tail));
    // Lines 15 mm apart (gap 15, height 10).
    const TTextLine head = WithText(one, "AB");
    const TTextLine made = Below(head, WithText(one, "CD"));
    EXPECT_FLOAT_EQ(+made.y, 85);
    EXPECT_EQ(Lines(), (std::vector<std::string>{At("AB", head), At("CD", made), At("EF", Below(made, two)),
                                                 At("GH", apart)}));
    EXPECT_EQ(tail.text.Str(), "CD");
    EXPECT_FLOAT_EQ(+tail.y, 85);

    // A smaller line below a larger one: a = 5 + 0.3 x 5 = 6.5, 9.75 mm lower.
    TTextLine small = TestLine("", 76);
    small.height = 5;
    f32 x = 0, y = 0;
    // The new line's own height counts for the distance: the gap of 15 makes it 1.5 times 6.5,
    // against the 15 mm between two lines of height 10.
    NextLinePosition(one, small, x, y);
    EXPECT_FLOAT_EQ(y, 100 - 9.75f);
}

TEST_F(TextLineStore, AFullStoreRefusesEnterAndStaysByteIdentical) {
    // The store is filled to its last slot, so both splits below, at the last line and at the
    // first, need a slot that does not exist.
    std::vector<TTextLine> lines(std::size_t(kMaxTextLines), TestLine("A", 76, 10, 10));
    WriteStore(lines);
    const std::string before = Store();
    test::BoxRecorder boxes;
    TTextLine tail{};
    EXPECT_FALSE(SplitStoreLine(kMaxTextLines, lines.back(), 1, kMaxTextLines, tail));
    EXPECT_FALSE(SplitStoreLine(1, lines.front(), 1, 1, tail));
    EXPECT_EQ(Store(), before);
    // One message for each of the two refusals.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>(2, MessageText(2283, -kMessageTextLength)));
}

TEST_F(TextLineStore, JoinsRemoveALineAndReflowTheBlock) {
    const TTextLine one = TestLine("AB", 76, 10, 100);
    const TTextLine two = Below(one, TestLine("CD", 76));
    const TTextLine three = Below(two, TestLine("EF", 76));
    const TTextLine apart = TestLine("GH", 76, 80, 20);
    const TTextLine empty = TestLine("", 76, 80, 60);
    const TTextLine underEmpty = Below(empty, TestLine("IJ", 76));
    // The lines below are expected to stack under the joined line, so their positions are computed
    // from this copy and not from the old one.
    const TTextLine oneCD = WithText(one, "ABCD");
    struct Case {
        const char* what;
        std::vector<TTextLine> store;
        int n, last;  // the line removed and its block's last line
        std::vector<std::string> want;
    };
    // In the first case "EF" moves from 70 up to 85, the place of the removed "CD". In the third
    // the block given ends at the empty line itself, so "IJ" is outside the re-flow and keeps its
    // position.
    const Case cases[] = {
        {"Backspace in column 1 of line 2 of a block", {one, two, three, apart}, 2, 3,
         {At("ABCD", one), At("EF", Below(oneCD, three)), At("GH", apart)}},
        {"Del at the end of line 1 of a two-line block", {one, two, apart}, 2, 2, {At("ABCD", one), At("GH", apart)}},
        {"Backspace in column 1 of an empty first block line", {one, empty, underEmpty, apart}, 2, 2,
         {At("AB", one), At("IJ", underEmpty), At("GH", apart)}},
    };
    for (const Case& c : cases) {
        WriteStore(c.store);
        TTextLine previous = Stored(c.n - 1);
        previous.text = JoinedText(previous.text, Stored(c.n).text);
        // The joined text has to be stored in line n - 1 before line n is removed, because the
        // removal takes the only other copy of that text with it.
        WriteTextLine(c.n - 1, previous);
        ASSERT_TRUE(RemoveStoreLineAndReflow(c.n, c.last)) << c.what;
        EXPECT_EQ(Lines(), c.want) << c.what;
    }
    // 90 and 20 characters exceed the 100 a line holds: the first ten B survive and the rest is
    // cut.
    EXPECT_EQ(JoinedText(ShortString<100>(std::string(90, 'A')), ShortString<100>(std::string(20, 'B'))).Str(),
              std::string(90, 'A') + std::string(10, 'B'));
}

TEST_F(TextLineStore, BlockRefusalsFollowTheBlockRule) {
    // Backspace in column 1 of a non-empty first block line and Del at the
    // end of a block's last line find nothing to join.
    const TTextLine one = TestLine("AB", 76, 10, 100);
    const TTextLine two = Below(one, TestLine("CD", 76));
    const TTextLine arc = [] {
        TTextLine l = TestLine("EF", 76, 10, 40);
        l.radius = -50;
        return l;
    }();
    WriteStore({one, two, arc});
    int first = 0, last = 0;
    FindTextBlock(1, true, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    FindTextBlock(3, true, first, last);
    EXPECT_EQ(first, 3) << "an arc line never belongs to a block";
    EXPECT_EQ(last, 3);
}

// The text editor stands in: HS05.TMP holds the edited texts and is read
// back as the editor's caller does.
std::string gEdited;
// The editor is passed as a function without arguments, so its text comes through gEdited, which
// must be set before the call to EditStoreBlock.
void ScriptedEditor() {
    WriteTextFileSafely(kTextExchangeFile, gEdited);
    // The import names the store itself as its target, yet the lines outside the edited block must
    // be there again once EditStoreBlock returns.
    ImportTextLines(kTextStoreName, false, false, 0, 4000);
}

TEST_F(TextLineStore, ABlockEditedAsTextReplacesOnlyTheBlock) {
    const TTextLine lead = TestLine("XX", 76, 80, 140);
    const TTextLine one = TestLine("AB", 76, 10, 100);
    const TTextLine two = Below(one, TestLine("CD", 76));
    const TTextLine after = TestLine("YY", 76, 80, 10);
    WriteStore({lead, one, two, after});
    gEdited = "AB\nCZ\nNEW\n";  // line 2 changed, one added
    int newLast = 0;
    ASSERT_TRUE(EditStoreBlock(2, 3, ScriptedEditor, newLast));
    EXPECT_EQ(newLast, 4);
    const TTextLine cz = Below(one, WithText(two, "CZ"));
    // Read back from the result: the check below takes the height and gap of the added line as
    // they are and tests its text and its position under "CZ".
    const TTextLine added = Stored(4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{At("XX", lead), At("AB", one), At("CZ", cz),
                                                 At("NEW", Below(cz, added)), At("YY", after)}));
}

TEST_F(TextLineStore, AFailedBlockEditLeavesTheStoreByteIdentical) {
    const TTextLine one = TestLine("AB", 76, 10, 100);
    const TTextLine two = Below(one, TestLine("CD", 76));
    struct Case {
        const char* what;
        const char* file;
        faults::Op op;
    };
    // The rows follow the edit through its files: the backup copy, the rebuilt store, and the
    // rename of the rebuilt store.
    const Case cases[] = {
        {"the copy", kTextStoreBackup, faults::Op::Write},
        {"the result's write", kTextStoreRebuild, faults::Op::Write},
        {"the rename", kTextStoreRebuild, faults::Op::Rename},
    };
    for (const Case& c : cases) {
        // Written anew in each round, so every failure starts from the same three lines.
        WriteStore({one, two, TestLine("YY", 76, 80, 10)});
        const std::string before = Store();
        gEdited = "AB\nCZ\n";
        // Armed after the setup, whose own writes have to succeed.
        faults::FailOperation(c.file, 1, 5, c.op);
        int newLast = 0;
        EXPECT_FALSE(EditStoreBlock(1, 2, ScriptedEditor, newLast)) << c.what;
        // Cleared before the next round writes its store, so a fault that did not strike cannot
        // hit the setup.
        faults::ClearFaults();
        EXPECT_EQ(Store(), before) << c.what;
    }
}

TEST_F(TextLineStore, ABlockEditPastTheLimitIsRefused) {
    // One slot is left free, while the edit turns one line into three. The result would be one
    // line over the limit, so even the first added line must not remain.
    std::vector<TTextLine> lines(std::size_t(kMaxTextLines - 1), TestLine("A", 76, 10, 10));
    lines[0] = TestLine("AB", 76, 10, 100);
    WriteStore(lines);
    const std::string before = Store();
    test::BoxRecorder boxes;
    gEdited = "AB\nC\nD\n";  // two lines more
    int newLast = 0;
    EXPECT_FALSE(EditStoreBlock(1, 1, ScriptedEditor, newLast));
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{MessageText(2283, -kMessageTextLength)});
}

TEST_F(TextLineStore, StepperValuesStayValid) {
    TTextLine l = TestLine("AB", 76, 10, 100);
    // The radius is needed for code 20, whose angle is converted to a width along the arc.
    l.radius = -50;
    // Step rules by the magnitude when the stepper opens.
    struct StepRow {
        u8 code;
        f32 value, step;
    };
    // The rows probe both sides of the thresholds. For code 15 a value of 10 still steps by 0.1
    // and 12 by 0.5; for code 14 the change lies just above 50. Negative values count by their
    // size: -2.5 steps by 0.1 and -51 by 1.
    const StepRow steps[] = {{15, 0.3f, 0.01f}, {15, 12, 0.5f}, {15, 0.05f, 0.005f}, {15, 10, 0.1f},
                             {10, 2, 0.05f},    {10, -2.5f, 0.1f}, {11, 10, 0.2f},   {11, 100, 1},
                             {19, 101, 5},      {12, 5, 0.05f},  {12, 6, 0.1f},      {14, 50, 0.5f},
                             {14, -51, 1},      {16, 3, 1},      {17, 3, 1},         {20, 90, 1}};
    for (const StepRow& r : steps)
        EXPECT_FLOAT_EQ(LineValueStep(r.code, r.value), r.step) << int(r.code) << " " << r.value;
    struct ValidRow {
        const char* what;
        u8 code;
        // old is the value before the step and value the raw result of it; typed rows do not use
        // old.
        f32 old, value, want;
        bool typed;
    };
    // A factor or width of 0 is not valid, so a step that lands on it goes on to the other side:
    // 0.05 - 0.05 gives -0.05. A typed 0 becomes 0.01, and a typed -0.001 keeps its sign as -0.01.
    // A radius may be 0 but not lie between 0 and 1 in size: stepping down from 1 gives 0,
    // stepping up from 0 gives 1, and typed values go to the nearer of the two, 0.4 to 0 and -0.7
    // to -1.
    const ValidRow valid[] = {
        {"factor 0.05 - 0.05", 10, 0.05f, 0, -0.05f, false},
        {"factor -0.05 + 0.05", 18, -0.05f, 0, 0.05f, false},
        {"a typed factor 0", 10, 1, 0, 0.01f, true},
        {"a typed factor -0.001", 10, 1, -0.001f, -0.01f, true},
        {"width 0.2 - 0.2", 11, 0.2f, 0, -0.2f, false},
        {"a typed width 0", 19, 5, 0, 0.01f, true},
        {"radius 1 - 0.5", 14, 1, 0.5f, 0, false},
        {"radius 0 + 0.5", 14, 0, 0.5f, 1, false},
        {"radius 0 - 0.5", 14, 0, -0.5f, -1, false},
        {"a typed radius 0.4", 14, 5, 0.4f, 0, true},
        {"a typed radius -0.7", 14, 5, -0.7f, -1, true},
        {"height 0.01 - 0.005", 15, 0.01f, 0.005f, 0.01f, false},
        {"a typed height 0.007", 15, 1, 0.007f, 0.01f, true},
        {"a valid factor", 10, 1, 1.05f, 1.05f, false},
    };
    for (const ValidRow& r : valid) {
        TLineValueSpec spec;
        ASSERT_TRUE(LineValueSpecOf(r.code, spec));
        // A stepped value needs the old one to know the direction in which to pass the forbidden
        // range; a typed value is held to the minimum and maximum of its code.
        const f32 got = r.typed ? ValidTypedValue(l, r.code, r.value, spec.minimum, spec.maximum)
                                : ValidSteppedValue(l, r.code, r.old, r.value);
        EXPECT_FLOAT_EQ(got, r.want) << r.what;
        // Set on a copy, so each row is judged on the unchanged line, and the arc checks after the
        // loop still find radius -50.
        TTextLine set = l;
        SetLineValue(set, r.code, got);
        EXPECT_FALSE(TextLineInvalid(set)) << r.what;
    }
    // 90 degrees of arc on radius -50: 50 x pi / 2 mm.
    SetLineValue(l, 20, 90);
    EXPECT_NEAR(l.lineWidth, 78.54f, 0.005f);
    EXPECT_NEAR(LineValueOf(l, 20), 90, 1e-3);
    // A typed angle of 0 would be a width of 0: the least angle is kept.
    const f32 least = ValidTypedValue(l, 20, 0, -360, 360);
    SetLineValue(l, 20, least);
    EXPECT_NEAR(l.lineWidth, 0.01f, 1e-5);
}

TEST_F(TextLineStore, MaxWidthFactorIsWhereTheLineFillsItsWidth) {
    // "AB" is 16 font units, 16 mm at height 10 and factor 1.
    TTextLine l = TestLine("AB", 76, 10, 100);
    l.widthMode = 'T';
    l.lineWidth = 40;
    // 40 mm over the natural 16 mm is 2.5. With 8 mm the result is 0.5, so the maximum may also
    // lie below 1 and compress the line.
    EXPECT_NEAR(MaxWidthFactor(header_, l), 2.5f, 1e-4);
    l.lineWidth = 8;
    EXPECT_NEAR(MaxWidthFactor(header_, l), 0.5f, 1e-4);
}

}  // namespace
}  // namespace quor
