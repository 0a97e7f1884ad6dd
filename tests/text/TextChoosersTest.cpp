// The menu values of the text workspace read back from the menu list, the
// option choosers and the character picker driven by scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/CharacterPickerDialog.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextOptionDialog.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "text/TextBlocks.h"
#include "text/TextWorkspace.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// The value part of a list entry (after the caption's colon).
std::string EntryValue(int entry) {
    const std::string c = MenuListEntries[std::size_t(entry)].caption.Str();
    const std::size_t colon = c.find(':');
    std::string v = colon == std::string::npos ? c : c.substr(colon + 1);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
}

class TextMenuValues : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        OpenMenuFile();
        SwitchMenuList(kTextMenuSet);
        CurrentTextLineNo = 3;
        CurrentTextLine = test::TestLine("ABC", 76, 10, 10);
    }
};

TEST_F(TextMenuValues, ValuesIconsAndModes) {
    TextBlockMode = 1;
    CurrentTextLine.lineGap = 15;
    DisplayValues();
    EXPECT_EQ(EntryValue(kTextEntryTitle), MessageText(1061, -8));
    EXPECT_EQ(EntryValue(kTextEntryLine), "3");
    EXPECT_EQ(EntryValue(kTextEntryFont), "T.QZE");
    EXPECT_EQ(EntryValue(kTextEntryHeight), "10.000");
    EXPECT_EQ(EntryValue(kTextEntryLineGap), "150%");
    EXPECT_EQ(EntryValue(kTextEntryRadius), "") << "no radius in block mode";
    EXPECT_EQ(MenuEntryValueBoxes[kTextEntryDirection].picture, "TextRichtPos");
    // Mode 'V': the line width is the computed one, shown in colour 7.
    EXPECT_EQ(MenuEntryValueBoxes[kTextEntryLineWidth].colour, 7);
    EXPECT_EQ(MenuEntryValueBoxes[kTextEntryWidthFactor].colour, -1);

    CurrentTextLine.lineGap = -3;
    DisplayValues();
    EXPECT_EQ(EntryValue(kTextEntryLineGap), "-3.000");

    // An arc line switches block mode off and shows its radius.
    CurrentTextLine.radius = -50;
    CurrentTextLine.direction = 'N';
    DisplayValues();
    EXPECT_EQ(TextBlockMode, 0);
    EXPECT_EQ(EntryValue(kTextEntryTitle), MessageText(1062, -8));
    EXPECT_EQ(EntryValue(kTextEntryRadius), "-50.000");
    EXPECT_EQ(MenuEntryValueBoxes[kTextEntryDirection].picture, "TextKrNeg");
    CurrentTextLine.direction = 'P';
    DisplayValues();
    EXPECT_EQ(MenuEntryValueBoxes[kTextEntryDirection].picture, "TextKrPos");
}

TEST_F(TextMenuValues, AlignmentIcons) {
    const std::pair<u8, const char*> cases[] = {
        {'L', "TextModUL"}, {'Z', "TextModUM"}, {'R', "TextModUR"}, {140, "TextModML"}, {154, "TextModMM"},
        {146, "TextModMR"}, {204, "TextModOL"}, {218, "TextModOM"}, {210, "TextModOR"}, {77, ""}};
    for (const auto& [code, icon] : cases) {
        CurrentTextLine.alignment = code;
        DisplayValues();
        EXPECT_EQ(MenuEntryValueBoxes[kTextEntryAlignment].picture, icon) << int(code);
    }
}

TEST(TextOptions, CaptionsAndChooserPositions) {
    EXPECT_EQ(TextModeCaption('B'), "");
    EXPECT_EQ(TextModeCaption('V'), "");
    const u8 codes[9] = {204, 218, 210, 140, 154, 146, 76, 90, 82};
    for (int p = 3; p <= 11; ++p) {
        EXPECT_EQ(AlignmentOfPosition(p), codes[p - 3]) << p;
        EXPECT_EQ(PositionOfAlignment(codes[p - 3]), p) << p;
    }
    EXPECT_EQ(PositionOfAlignment(146), 8);
}

class TextChoosers : public test::HeadlessTest {
protected:
    std::string Click(const char* button, i32 x, i32 y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        return "move " + at + "\nwait 30\nclick " + button + " " + at + "\nwait 50\n";
    }
};

TEST_F(TextChoosers, BoolButtEinSetsTheChosenCode) {
    struct Case {
        u8 kind, code;
        int entry;
        u8 expected;
    };
    const Case cases[] = {{3, 218, 3, 210}, {3, 76, 2, 90}, {1, 'P', 2, 'N'}, {2, 'K', 1, 'G'}};
    for (const Case& c : cases) {
        CursorPosX = 400;
        CursorPosY = 400;
        TMenuList probe;
        InitMenuList(probe);
        probe.X = 400;
        probe.Y = 368;
        probe.Title = "Choose";
        for (int i = 0; i < (c.kind == 3 ? 3 : 2); ++i) probe.Captions[std::size_t(i)] = "Entry";
        const TButtonRec r = LayoutMenuList(probe, 21, 2, 0).entries[std::size_t(c.entry - 1)];
        Script(Click("left", (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        u8 code = c.code;
        EXPECT_TRUE(BoolButtEin(c.kind, "Choose", code));
        EXPECT_EQ(code, c.expected) << int(c.kind) << " " << c.entry;
    }
    test::BoxRecorder boxes;
    u8 code = 'P';
    EXPECT_FALSE(BoolButtEin(0, "Choose", code));
    EXPECT_EQ(code, 'P');
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Fehler: TZeile.BoolButtEin: Op = 0"});
}

TEST_F(TextChoosers, AlignmentChooserChangesOnlyThroughOk) {
    // Window at left 100, bottom 400: boxes at (115 + 63 col, 320 + 31 row).
    const std::string pick9 = Click("left", 115, 382);
    Script(pick9 + "key Enter\nwait 50\n");
    u8 code = 146;
    ChooseAlignment("Align", code, 100, 400);
    EXPECT_EQ(code, 146) << "Enter leaves the code";
    Script("png " + RunPath("alignment-chooser.png") + "\n" + pick9 + Click("left", 223, 303));
    ChooseAlignment("Align", code, 100, 400);
    EXPECT_EQ(code, 76) << "OK takes position 9";
}

class CharacterPicker : public TextChoosers {
protected:
    void SetUp() override {
        TextChoosers::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = 1000;
        ViewBottom = 800;
        ZoomToBox(LayoutLimits);
    }
    // The centre of the cell of a code.
    static std::pair<i32, i32> CellOf(u8 code) {
        TPickerCells cells{};
        LayoutPickerCells(cells, 1, 1, kPickerWidth);
        const TPickerCell& c = cells[std::size_t(code - 30)];
        return {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    }
};

TEST_F(CharacterPicker, PicksGlyphsOnly) {
    EXPECT_EQ(PickerStatusText(65), "# 65  'A'");
    TPickerCells cells{};
    LayoutPickerCells(cells, 1, 1, kPickerWidth);
    EXPECT_EQ(PickerCellAt(cells, CellOf(96).first, CellOf(96).second) + 30, 96);
    EXPECT_EQ(+cells[96 - 30].top, +cells[2 + 64].top) << "96 is row 2, column 0";

    const auto [ax, ay] = CellOf('A');
    const auto [cx, cy] = CellOf('C');  // no glyph in T.QZE
    struct Case {
        const char* what;
        std::string script;
        u8 out;
    };
    const Case cases[] = {
        {"A", "move " + std::to_string(ax) + " " + std::to_string(ay) + "\nwait 50\npng " +
                  RunPath("picker.png") + "\n" + Click("left", ax, ay), 65},
        {"a glyph-less cell, then the right button", Click("left", cx, cy) + Click("right", ax, ay), 0},
        {"cancel", Click("left", kPickerWidth - 14, 15), 31},
        {"Esc", "wait 50\nkey Esc\nwait 50\n", 0},
    };
    for (const Case& c : cases) {
        Script(c.script);
        u8 out = 200;
        PickCharacter("T.QZE", out);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST_F(CharacterPicker, ANarrowViewIsRefused) {
    ViewRight = 600;
    test::BoxRecorder boxes;
    u8 out = 200;
    PickCharacter("T.QZE", out);
    EXPECT_EQ(out, 200);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(3723, -kMessageTextLength)), std::string::npos);
}

}  // namespace
}  // namespace quor
