// Serial signs without a window: the numbering and the list steps, the
// grid, data frame and text block, the borders, the code-page table, and
// whole generation runs into the text store and the border layer (the
// store's limit, the undo level, a damaged list).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "drawing/UndoStore.h"
#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "text/SerialSignMenu.h"
#include "text/SerialSigns.h"
#include "text/SignPlate.h"

namespace quor {
namespace {

// Job puts both characters into the parameters for whole runs. The tests that call the text steps
// directly pass them as arguments.
constexpr char kSerialNo = '#', kSerialIns = '~';

class SerialSigns : public test::RunDirTest {
protected:
    // The undo stacks exist for the length of one test, since a generation run saves an undo level
    // that RestoreUndoState reads back. TearDown releases them before the base class cleans up,
    // the reverse of the order here.
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetFontTestState();
        AllocUndoStacks();
    }
    void TearDown() override {
        FreeUndoStacks();
        RunDirTest::TearDown();
    }
    // Signs 30 x 20 on the 100 x 100 layout, no margins, one line a sign.
    static TSerialSignParams Job(int signs, int lines) {
        // Fields that are not set below keep the values of the stored parameters, so a test that
        // depends on a further field must set it itself.
        TSerialSignParams p = ReadSerialSignParams();
        // On 100 x 100 this gives 100 / 30 = 3 columns and 100 / 20 = 5 rows, so at most 15 signs
        // find a place whatever count is asked for.
        p.width = 30;
        p.height = 20;
        p.marginLeft = p.marginBottom = p.marginRight = p.marginTop = 0;
        p.distanceX = p.distanceY = 0;
        p.signCount = i16(signs);
        p.linesPerSign = i16(lines);
        p.fillDirection = 0;
        p.borderKind = kSerialBorderNone;
        p.borderLayer = 2;
        // 154 equals 0x80 | 26, the code that TextBlockAlignments finds centred in the frame. The
        // places expected in the per-sign run rest on it.
        p.line = test::TestLine("", 154);
        p.line.height = 1;
        // A gap of 0 gives a pitch of 0, which does no harm with one line a sign. Tests that
        // measure or fill blocks of several lines set their own height and gap.
        p.line.lineGap = 0;
        p.line.layer = 0;
        p.numberMarker = kSerialNo;
        p.insertMarker = kSerialIns;
        return p;
    }
    // Reads the store back from its file, not from memory. The store must have been written
    // before, because the header is copied without looking at the length. The size check wants
    // whole slots with nothing after the last one, and only the first kTextLineSize bytes of each
    // slot are taken as the line.
    std::vector<TTextLine> Stored() {
        const std::string bytes = ReadAll(RunPath(kTextStoreName));
        TTextBlockHeader h;
        std::memcpy(&h, bytes.data(), kTextHeaderSize);
        EXPECT_EQ(bytes.size(), std::size_t(kTextHeaderSize) + std::size_t(h.lineCount) * kTextSlotSize);
        std::vector<TTextLine> out(std::size_t(h.lineCount));
        for (int i = 0; i < h.lineCount; ++i)
            std::memcpy(&out[std::size_t(i)], bytes.data() + kTextHeaderSize + i * kTextSlotSize, kTextLineSize);
        return out;
    }
    void List(const std::string& text) { WriteAll(RunPath(kSerialTextName), text); }
};

// One counter lives through all lines of a case, so each result depends on the lines before it.
// The markers are still in the expected texts, because NumberSignText leaves them for
// StripSignMarkers to take out.
TEST_F(SerialSigns, NumberingCountsOnAndKeepsTheWidth) {
    struct Case {
        const char* what;
        i32 step;
        bool addAfterFirst;
        std::vector<std::string> in, out;
    };
    // In the first case #007 sets the counter to 7 and the width to 3, so the bare marker gives
    // 008. In the second the third template already reads 006, and 6 + 5 gives 011. Text that is
    // no usable number, such as 1-2 or 30 nines, becomes zeros in the width of its run.
    const Case cases[] = {
        {"bare markers count on from the last number", 1, false, {"A#007", "B#", "C# x"}, {"A#007", "B#008", "C#009 x"}},
        {"a repeated template adds the step", 5, true, {"#001", "#001", "#006"}, {"#001", "#006", "#011"}},
        {"counter 0: the run's width, then one digit", 1, false, {"#000", "#"}, {"#000", "#1"}},
        {"a sign in the run", 1, false, {"#+12z", "#-3"}, {"#12z", "#-3"}},
        {"a run that is no number counts as 0", 1, false, {"#1-2", "#"}, {"#000", "#1"}},
        {"30 digits do not overflow", 1, false, {"#" + std::string(30, '9')}, {"#" + std::string(30, '0')}},
        {"no marker leaves the line", 1, false, {"plain"}, {"plain"}},
        {"marker at the last place", 1, false, {"end#", "end#"}, {"end#1", "end#2"}},
    };
    for (const Case& c : cases) {
        TSerialCounter counter;
        for (std::size_t k = 0; k < c.in.size(); ++k) {
            std::string line = c.in[k];
            // The step is added to a written number only from the second line on, so the first
            // template keeps its own start value.
            NumberSignText(line, kSerialNo, c.step, c.addAfterFirst && k > 0, counter);
            EXPECT_EQ(line, c.out[k]) << c.what << ", line " << k;
        }
    }
    // Nr of the header: 0 and beyond 100000 count as 1.
    EXPECT_EQ(SerialNumberStep(0), 1);
    EXPECT_EQ(SerialNumberStep(100001), 1);
    // Negative steps stay as they are, which lets the numbers run downwards.
    EXPECT_EQ(SerialNumberStep(-7), -7);
}

// ReadSignTexts and InsertDataLines move a position inside the list, so the order of the calls
// below is part of what is checked.
TEST_F(SerialSigns, ListStepsOfBothModes) {
    // Per-sign texts: ".p" ends a sign, other dot lines are skipped.
    TSignTextList list = ParseSignTextList("one\n.p\ntwo\n.note\nthree\nfour\r\n" + std::string(120, 'x'));
    // The result has as many slots as were asked for. The .p line closes the sign after one text,
    // and the other two slots stay empty.
    EXPECT_EQ(ReadSignTexts(list, 3), (std::vector<std::string>{"one", "", ""}));
    // Here three texts fill the sign, so no .p is needed to end it. The carriage return after
    // "four" is dropped with the line end.
    EXPECT_EQ(ReadSignTexts(list, 3), (std::vector<std::string>{"two", "three", "four"}));
    // The list line of 120 characters comes back cut to 100, the longest text a line can hold.
    EXPECT_EQ(ReadSignTexts(list, 3), (std::vector<std::string>{std::string(100, 'x'), "", ""}));
    EXPECT_TRUE(list.AtEnd());

    // Inserts: ".." skipped, "." an empty insert, the end of the list empty.
    TSignTextList ins = ParseSignTextList("..skip\nAB\n.\nCD");
    // Four markers meet three usable list lines: AB, the empty insert and CD. The fourth marker
    // finds the end of the list and is replaced by nothing.
    std::string line = "<~|~|~|~>";
    InsertDataLines(line, kSerialIns, ins);
    EXPECT_EQ(line, "<AB||CD|>");
    // A line at 100 characters keeps its marker, which is then removed.
    TSignTextList more = ParseSignTextList("zz");
    // 99 letters and the marker make exactly 100 characters, so "zz" is not inserted. Without the
    // strip step afterwards the marker would stay in the text.
    line = std::string(99, 'a') + "~";
    InsertDataLines(line, kSerialIns, more);
    EXPECT_EQ(line.size(), 100u);
    StripSignMarkers(line, kSerialNo, kSerialIns);
    EXPECT_EQ(line, std::string(99, 'a'));
    // A line that grows past 100 is cut.
    TSignTextList longer = ParseSignTextList(std::string(80, 'b'));
    // With 51 characters the line still takes an insert. 50 + 80 = 130 characters are then cut to
    // 100, which leaves 50 of the 80 inserted ones.
    line = std::string(50, 'a') + "~";
    InsertDataLines(line, kSerialIns, longer);
    EXPECT_EQ(line, std::string(50, 'a') + std::string(50, 'b'));
}

// All 256 byte values go through the conversion, so a byte changed without being in the table
// fails just as a missing entry does.
TEST_F(SerialSigns, CodePageTableAndNothingElse) {
    const int table[][2] = {{176, 248}, {177, 241}, {178, 253}, {182, 227}, {196, 142}, {214, 153},
                            {220, 154}, {223, 225}, {228, 132}, {246, 148}, {252, 129}};
    for (int b = 0; b < 256; ++b) {
        std::string s(1, char(b));
        AnsiToDosText(s);
        int want = b;
        for (const auto& e : table)
            if (e[0] == b) want = e[1];
        // char may be signed, and a value such as 248 would then compare as -8; the step through
        // u8 prevents that.
        EXPECT_EQ(int(u8(s[0])), want) << b;
    }
}

// The parameters are changed step by step and carried on, so each block below depends on the
// distances, margins and line sizes set before it.
TEST_F(SerialSigns, GridFrameAndBlock) {
    TSerialSignParams p = Job(20, 3);
    TExtent2D limits{};
    limits.min = TQ2RRecord{1, 0, 0};
    limits.max = TQ2RRecord{5, 100, 60};
    // 100 wide, signs 30 + 5: two columns, not three.
    p.distanceX = 5;
    // The last column needs its distance too: 100 / 35 gives 2. Adding the distance to the width
    // first, as the plate grid does, would give 105 / 35 = 3.
    p.distanceY = 4;
    EXPECT_EQ(SerialSignGrid(p, limits).columns, 2);
    EXPECT_EQ(SerialSignGrid(p, limits).rows, 2);  // 60 / 24
    EXPECT_EQ(SerialSignsThatFit(p, limits), 4);
    // Row by row from the top; fill direction 1 from the bottom, the lowest
    // row's bottom one distance above ymin.
    struct Place {
        u8 fill;
        int index;
        f32 x1, y1;
    };
    // From the top, the first row starts at 60 - 20 = 40 and the next one 24 lower at 16. From the
    // bottom, the rows start at 0 + 4 = 4 and 28. Index 3 is the second column of the second row,
    // at 0 + 35.
    for (const Place& c : {Place{0, 0, 0, 40}, Place{0, 1, 35, 40}, Place{0, 2, 0, 16}, Place{1, 0, 0, 4},
                           Place{1, 3, 35, 28}}) {
        p.fillDirection = c.fill;
        const TSerialBox b = SerialSignBox(p, limits, c.index);
        EXPECT_NEAR(b.x1, c.x1, 1e-4) << int(c.fill) << " " << c.index;
        EXPECT_NEAR(b.y1, c.y1, 1e-4) << int(c.fill) << " " << c.index;
        EXPECT_NEAR(b.x2 - b.x1, 30, 1e-4);
        EXPECT_NEAR(b.y2 - b.y1, 20, 1e-4);
    }
    // Margins 0: the data frame is the sign; 10/20 % from the edges.
    const TSerialBox sign{10, 20, 40, 40};
    const TSerialBox same = SerialDataFrame(p, sign);
    EXPECT_EQ(same.x1, 10);
    EXPECT_EQ(same.y2, 40);
    p.marginLeft = 10;
    p.marginTop = 20;
    const TSerialBox inner = SerialDataFrame(p, sign);
    // Each margin is a share of the sign's own side: 10 + 10 % of 30 is 13, and 40 - 20 % of 20 is
    // 36.
    EXPECT_NEAR(inner.x1, 13, 1e-4);
    EXPECT_NEAR(inner.y2, 36, 1e-4);
    // Pitch: height x gap / 10, a negative gap absolute.
    p.line.height = 4;
    p.line.lineGap = 15;
    // The pitch is 4 x 15 / 10 = 6, and the block is one line height plus two pitches. The gap of
    // -2 below gives the same 6 as 4 + 2.
    EXPECT_NEAR(SerialBlockHeight(p, 3), 4 + 2 * 6, 1e-4);
    p.line.lineGap = -2;
    EXPECT_NEAR(SerialBlockHeight(p, 3), 4 + 2 * 6, 1e-4);
    p.marginBottom = 10;
    p.marginTop = 10;  // 16 of 20 high
    // Three lines need exactly the 16 that are left, and an exact fit counts as fitting. Four
    // lines need 4 + 3 x 6 = 22.
    EXPECT_TRUE(SerialBlockFits(p));
    p.linesPerSign = 4;
    EXPECT_FALSE(SerialBlockFits(p));
}

TEST_F(SerialSigns, TextBlockAlignments) {
    TSerialSignParams p = Job(1, 3);
    p.line.height = 4;
    p.line.lineGap = 15;  // pitch 6
    const TSerialBox frame{0, 0, 40, 30};
    // The empty slot in the middle takes no room: "b" moves up to one pitch below "a", not two.
    const std::vector<std::string> slots{"a", "", "b"};
    struct Case {
        u8 code;
        f32 x, y1;
    };
    // Block of two lines: 4 + 6 = 10 high.
    for (const Case& c : {Case{0x40 | 12, 0, 6}, Case{0x80 | 26, 20, 18}, Case{0xC0 | 18, 40, 30}, Case{0, 0, -4}}) {
        p.line.alignment = c.code;
        // Each y is the point that the line's own code refers to. In the middle case the block
        // reaches from 20 down to 10, the first line from 20 to 16, and its middle is 18. The
        // bottom case gives the line's lower edge, 10 - 4 = 6, and the top case its upper edge,
        // 30.
        const std::vector<TTextLine> lines = LayOutSignTexts(p, frame, slots);
        ASSERT_EQ(lines.size(), 2u) << int(c.code);
        EXPECT_NEAR(lines[0].x, c.x, 1e-4) << int(c.code);
        EXPECT_NEAR(lines[0].y, c.y1, 1e-4) << int(c.code);
        EXPECT_NEAR(lines[1].y, c.y1 - 6, 1e-4) << int(c.code);
        EXPECT_EQ(lines[1].text.View(), "b");
    }
    EXPECT_TRUE(LayOutSignTexts(p, frame, {"", ""}).empty());
}

TEST_F(SerialSigns, BorderRecordsPerKind) {
    struct Case {
        i16 kind;
        std::size_t records;
    };
    for (const Case& c : {Case{1, 5}, Case{2, 12}, Case{3, 8}, Case{0, 0}})
        EXPECT_EQ(SignBorderRecords(c.kind, 0, 0, 30, 20).size(), c.records) << c.kind;
    // Corner marks: 0.45 x the smaller side, at most 5 mm.
    EXPECT_NEAR(SignBorderRecords(2, 0, 0, 8, 30)[0].x, 3.6f, 1e-4);
    // 0.45 x 8 is 3.6 and stays, while 0.45 x 30 would be 13.5 and is held at 5.
    EXPECT_NEAR(SignBorderRecords(2, 0, 0, 40, 30)[0].x, 5.0f, 1e-4);
}

TEST_F(SerialSigns, PerSignRunWritesNumberedLinesAndFrames) {
    List("Sign #007\nSign #\nSign #\n");
    TSerialSignParams p = Job(20, 1);
    // The frames go to layer 2, the border layer set in Job: 3 signs with 5 records of 13 bytes
    // make 195 bytes.
    p.borderKind = kSerialBorderFrame;
    // Mode 1 reads new texts for each sign, so the end of the list ends the run although 15 places
    // are free.
    const TSerialOutcome out = GenerateSerialSigns(p, 1);
    EXPECT_TRUE(out.ran);
    EXPECT_EQ(out.signs, 3);  // the list ends after the third sign
    const std::vector<TTextLine> lines = Stored();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.View(), "Sign 007");
    EXPECT_EQ(lines[1].text.View(), "Sign 008");
    EXPECT_EQ(lines[2].text.View(), "Sign 009");
    // Middle-centre in the first three signs of the top row.
    EXPECT_NEAR(lines[0].x, 15, 1e-4);
    EXPECT_NEAR(lines[1].x, 45, 1e-4);
    EXPECT_NEAR(lines[0].y, 90, 1e-3);  // (80 + 100 + 1 + 1) / 2 - 1
    // A frame of five records a sign in the border layer.
    EXPECT_EQ(ReadAll(RunPath("Layer2.TMP")).size(), std::size_t(3 * 5 * 13));
}

TEST_F(SerialSigns, RepeatedTemplateWithInserts) {
    List("No #001 ~\nAB\n..note\n.\nCD\n");
    TSerialSignParams p = Job(4, 1);
    TTextBlockHeader h = test::TestHeader(0);
    // Nr of the stored header is the step of the numbering. The header is written and loaded
    // before the run, which then counts 1, 6, 11, 16.
    h.Nr = 5;
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(h, {}));
    LoadTextBlockHeader();
    // In mode 2 the first list line is the template and the rest are inserts. The end of the
    // inserts does not end the run: the fourth sign is still written, with nothing at its marker.
    const TSerialOutcome out = GenerateSerialSigns(p, 2);
    EXPECT_EQ(out.signs, 4);
    const std::vector<TTextLine> lines = Stored();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text.View(), "No 001 AB");
    EXPECT_EQ(lines[1].text.View(), "No 006 ");
    EXPECT_EQ(lines[2].text.View(), "No 011 CD");
    EXPECT_EQ(lines[3].text.View(), "No 016 ");
}

TEST_F(SerialSigns, MissingListAndTooHighBlockRunNothing) {
    TSerialSignParams p = Job(3, 1);
    EXPECT_FALSE(GenerateSerialSigns(p, 1).ran);
    EXPECT_TRUE(Exists(RunPath(kSerialTextName)));  // created empty
    List("a\n");
    // 20 lines at a pitch of 5 x 10 / 10 = 5 are 100 high on a sign of 20. The list has a text by
    // now, so only the height stops this run.
    p.linesPerSign = 20;
    p.line.height = 5;
    p.line.lineGap = 10;
    EXPECT_FALSE(GenerateSerialSigns(p, 1).ran);
}

TEST_F(SerialSigns, StoreLimitStopsAtWholeSigns) {
    // 900 signs of 20 lines would be 18,000 lines; the store holds 4001.
    std::string text;
    for (int k = 0; k < 900 * 20; ++k) text += "L" + std::to_string(k) + "\n";
    List(text);
    TSerialSignParams p = Job(900, 20);
    p.width = 1;
    p.height = 4;
    // The pitch is 0.01, so the 20 lines are 0.29 high and fit the sign. With 1000 places for 900
    // signs, only the store can end the run.
    p.line.height = 0.1f;
    p.line.lineGap = 1;
    LayoutLimits.max = TQ2RRecord{5, 40, 100};  // 40 x 25 = 1000 places
    const TSerialOutcome out = GenerateSerialSigns(p, 1);
    EXPECT_TRUE(out.storeFull);
    // 4001 / 20 gives 200 whole signs. One line of the store stays unused, because a sign is not
    // begun when it cannot be finished.
    EXPECT_EQ(out.signs, kMaxTextLines / 20);
    const std::vector<TTextLine> lines = Stored();
    ASSERT_EQ(lines.size(), std::size_t(200 * 20));
    EXPECT_EQ(lines.back().text.View(), "L3999");  // nothing written over
    // The lines survive the start-up repair.
    int count = 0;
    RepairTextStore(count);
    // The header is read from the file again, so the count compared below is the one the repair
    // left there.
    ReadTextBlockHeader(TextBlockHeader);
    EXPECT_EQ(i32(TextBlockHeader.lineCount), 4000);
}

// The run replaces the two stored lines by one. No border is drawn here, so the level taken back
// must come from writing the text store alone.
TEST_F(SerialSigns, WithoutBorderTheStoreStillHasAnUndoLevel) {
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(2), {test::TestLine("keep 1"),
                                                                               test::TestLine("keep 2")}));
    LoadTextBlockHeader();
    List("x\n");
    ASSERT_TRUE(GenerateSerialSigns(Job(1, 1), 1).ran);
    ASSERT_EQ(Stored().size(), 1u);
    ASSERT_TRUE(RestoreUndoState(0));
    const std::vector<TTextLine> back = Stored();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].text.View(), "keep 2");
}

TEST_F(SerialSigns, TableImportPutsEachFieldOnALineAndKeepsTheListOnFailure) {
    // Tabs and line ends both separate fields, and rows may differ in length: "d" stands alone in
    // its row.
    List("a\tb\tc\r\nd\r\n");
    ASSERT_TRUE(ImportSerialTextFromTable());
    EXPECT_EQ(ReadAll(RunPath(kSerialTextName)), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_FALSE(Exists(RunPath("SERTXT.BAK")));
    // The new list cannot be written (its temporary name is taken by a
    // folder): the old list stays whole.
    List("x\ty\r\n");
    // A folder of that name cannot be opened as a file for writing, so the import fails before the
    // old list is replaced.
    std::filesystem::create_directory(RunPath(std::string(kSerialTextName) + ".part"));
    EXPECT_FALSE(ImportSerialTextFromTable());
    EXPECT_EQ(ReadAll(RunPath(kSerialTextName)), "x\ty\r\n");
}

// Mutated lists through the text steps; QUOR_FUZZ_RUNS for long runs.
TEST_F(SerialSigns, DamagedListsAreSafe) {
    // The length 7 keeps the text behind the zero byte, which would otherwise end the string. The
    // 300 insert markers make a line far over the limit of 100.
    const std::string seeds[] = {"Sign #007\n.p\nB #\n", "~x~\n..a\n.\n#99999999999999999999\n",
                                 std::string("a\0b#1\r\n", 7) + std::string(300, '~')};
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 400;
    // The fixed seed gives the same lists in each run, so a failure can be repeated with the same
    // number of runs.
    std::mt19937 rng(160);
    for (int r = 0; r < runs; ++r) {
        std::string s = seeds[std::size_t(r) % 3];
        const int edits = 1 + int(rng() % 8);
        // An edit can cut the list down to nothing. The loop must end then, since the position is
        // a remainder by the list's length.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0: s[at] = char(s[at] ^ char(1 << (rng() % 8))); break;
            case 1: s.resize(at); break;
            case 2: {
                const std::size_t len = rng() % 200;
                s.insert(at, std::string(len, char(rng())));
                break;
            }
            // The product stays below 2^63, so it cannot overflow. It adds runs of up to 16 digits
            // for the numbering to read.
            default: s.insert(at, std::to_string(i64(rng()) * 1000003)); break;
            }
        }
        TSignTextList list = ParseSignTextList(s);
        TSerialCounter counter;
        for (int sign = 0; sign < 4 && !list.AtEnd(); ++sign) {
            std::vector<std::string> slots = ReadSignTexts(list, 1 + int(rng() % 20));
            for (std::string& t : slots) {
                NumberSignText(t, kSerialNo, 3, sign > 0, counter);
                // The inserts come from the same list as the sign texts, so a marker uses up lines
                // that the next sign would have read.
                InsertDataLines(t, kSerialIns, list);
                StripSignMarkers(t, kSerialNo, kSerialIns);
                ASSERT_LE(t.size(), 100u);
            }
        }
    }
}

}  // namespace
}  // namespace quor
