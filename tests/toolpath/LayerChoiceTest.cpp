// The layer chooser's computation apart from its window: what a click does
// in each mode, the count text of an entry, where the selection counts, the
// rows of the two columns and the list helper of export preparation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "toolpath/LayerChoice.h"

namespace quor {
namespace {

// Each mode from 0 to 13 has a row, with layer 2 as the current one. In this table the ticking
// modes confirm with the action button; the picking modes cancel with it, except mode 10, where it
// does nothing.
TEST(LayerChoice, ClicksAndTheActionButtonByMode) {
    using R = LayerClickResult;
    struct Case {
        int mode;
        R onOther, onCurrent;
        LayerAction action;
    } cases[] = {
        {0, R::Chosen, R::EndsWithout, LayerAction::Cancel},
        {1, R::Chosen, R::EndsWithout, LayerAction::Cancel},
        {2, R::Toggled, R::Toggled, LayerAction::Confirm},
        {3, R::Chosen, R::EndsWithout, LayerAction::Cancel},
        {4, R::Chosen, R::Chosen, LayerAction::Cancel},  // the current layer counts as a choice
        {5, R::Chosen, R::EndsWithout, LayerAction::Cancel},
        {6, R::Toggled, R::Toggled, LayerAction::Confirm},
        {7, R::Toggled, R::Toggled, LayerAction::Confirm},
        {8, R::Toggled, R::Toggled, LayerAction::Confirm},
        {9, R::Toggled, R::Toggled, LayerAction::Confirm},
        {10, R::Chosen, R::Chosen, LayerAction::Nothing},
        {11, R::Toggled, R::Toggled, LayerAction::Confirm},
        {12, R::Toggled, R::Toggled, LayerAction::Confirm},
        {13, R::Toggled, R::Toggled, LayerAction::Confirm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(LayerChoiceClick(c.mode, 7, 2), c.onOther);
        EXPECT_EQ(LayerChoiceClick(c.mode, 2, 2), c.onCurrent);
        EXPECT_EQ(LayerChoiceAction(c.mode), c.action);
    }
}

// Caption 0 and an empty icon name go together, in just those modes whose action button does not
// confirm in the test above: 0, 1, 3, 4, 5 and 10. Mode 13 has title 0 but still a caption and an
// icon.
TEST(LayerChoice, TitlesCaptionsAndLooksByMode) {
    struct Case {
        int mode;
        i16 title, caption;
        std::string icon;
    } cases[] = {
        {0, 189, 0, ""},          {1, 189, 0, ""},           {2, 188, 192, "OK"},      {3, 644, 0, ""},
        {4, 190, 0, ""},          {5, 191, 0, ""},           {6, 194, 134, "Loeschen"}, {7, 740, 193, "ExportFr"},
        {8, 741, 193, "ExpGrafi"}, {9, 524, 192, "OK"},       {10, 188, 0, ""},          {11, 2354, 192, "OK"},
        {12, 188, 192, "OK"},     {13, 0, 192, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const TLayerChoiceMode& m = LayerChoiceMode(c.mode);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.actionCaption, c.caption);
        EXPECT_EQ(std::string(m.actionIcon), c.icon);
        // Comparing a look with a mode number checks both sides: mode 1 must have the toggles and
        // the other modes must lack them. The next three work alike.
        EXPECT_EQ(m.toggles, c.mode == 1);
        EXPECT_EQ(m.centred, c.mode == 2);
        EXPECT_EQ(m.allColoured, c.mode == 6);
        EXPECT_EQ(m.textField, c.mode == 7);
    }
}

TEST(LayerChoice, CountTextFillsTwelveCharacters) {
    struct Case {
        int mode;
        i32 count, lines;
        const char* text;
    } cases[] = {
        {0, 1234567, 25, "1234567 / 25"},   // exactly 12 characters
        {0, 1234567, 250, "     1234567"},  // with the line number it would be 13
        {12, 0, 0, "       0 / 0"},
        {2, 40, 3, "      40 / 3"},
        {5, 1, 4000, "  1 / 4000"},
        {7, 99999, 1, " 99999 / 1"},
        {3, 42, 5, "          42"},  // two blanks and the count, no lines
        {4, 1234567890, 9, "  1234567890"},
        {13, 8, 1, "           8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = LayerCountText(c.mode, c.count, c.lines);
        // The table may give a text without its full padding, and the missing blanks are added in
        // front: "  1 / 4000" has 10 characters and gets two more. A text in the table must not
        // exceed 12 characters, because the unsigned subtraction would wrap to a huge number of
        // blanks.
        EXPECT_EQ(t, std::string(12 - std::string(c.text).size(), ' ') + c.text);
        EXPECT_EQ(t.size(), 12u);
    }
    // The modes that show text lines.
    std::vector<int> withLines;
    // "5 / 6" is far below 12 characters, so a missing slash comes from the mode and not from lack
    // of room.
    for (int mode = 0; mode <= 13; ++mode)
        if (LayerCountText(mode, 5, 6).find(" / ") != std::string::npos) withLines.push_back(mode);
    EXPECT_EQ(withLines, (std::vector<int>{0, 1, 2, 5, 7, 8, 12}));
}

TEST(LayerChoice, TheSelectionCountsIntoTheCurrentLayerInModes0146Only) {
    std::vector<int> counted;
    for (int mode = 0; mode <= 13; ++mode) {
        EXPECT_EQ(LayerEntryCount(mode, 3, 2, 100, 7), 100) << mode;  // not the current layer
        if (LayerEntryCount(mode, 2, 2, 100, 7) == 107) counted.push_back(mode);
        EXPECT_EQ(LayerEntryCount(mode, 2, 2, 100, 0), 100) << mode;  // no selection
    }
    EXPECT_EQ(counted, (std::vector<int>{0, 1, 4, 6}));
}

TEST(LayerChoice, RowsOfTheTwoColumns) {
    // A count is the highest layer number and layer 0 has an entry too, so 10 means 11 entries: 10
    // / 2 + 1 = 6 rows, with 6 entries in the first column and 5 in the second. Count 0 still
    // gives one row.
    const std::pair<int, int> cases[] = {{9, 5}, {10, 6}, {15, 8}, {31, 16}, {50, 26}, {0, 1}};
    for (const auto& [count, rows] : cases) EXPECT_EQ(LayerChoiceRows(count), rows) << count;
}

TEST(LayerChoice, EntryNameHasTheLayerInTwoDigits) {
    EXPECT_EQ(LayerEntryName(5, "V-Cutter 60"), "05 V-Cutter 60");
    EXPECT_EQ(LayerEntryName(50, ""), "50 ");
}

TEST(LayerChoice, TakeListEntryTakesTheFirstMatchOnce) {
    // The result is a position counted from 1, and a match is overwritten with -1 so that the next
    // call finds the following one. The calls therefore depend on their order: 3 is found at 1,
    // then at 3, then at 6, and then no more.
    std::array<i16, 6> list{3, 5, 3, -1, 7, 3};
    EXPECT_EQ(TakeListEntry(3, 6, list), 1);
    EXPECT_EQ(TakeListEntry(3, 6, list), 3);
    EXPECT_EQ(TakeListEntry(3, 5, list), -1);  // the last 3 lies past the count
    EXPECT_EQ(TakeListEntry(3, 6, list), 6);
    EXPECT_EQ(TakeListEntry(3, 6, list), -1);
    EXPECT_EQ(TakeListEntry(7, 4, list), -1);
    EXPECT_EQ(TakeListEntry(7, 99, list), 5);  // a count past the list stops at its end
    EXPECT_EQ(TakeListEntry(9, 6, list), -1);
    // The list holds -1 in several places by now, yet a search for -1 reports no match: the marker
    // is not a value that can be taken.
    EXPECT_EQ(TakeListEntry(-1, 6, list), -1);  // taken entries stay taken
    EXPECT_EQ(TakeListEntry(5, 0, list), -1);
    // The 5 survives because its search ran with count 0 and looked at no entry.
    EXPECT_EQ(list, (std::array<i16, 6>{-1, 5, -1, -1, -1, -1}));
}

}  // namespace
}  // namespace quor
