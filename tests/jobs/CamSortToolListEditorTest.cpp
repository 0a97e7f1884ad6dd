// The tool-list editor's line work without its window: the row format,
// selecting, cutting and pasting, moving (and a move given up), switching
// off and on, sorting a few lines in place, the clipboard put back at the
// end, lines that keep their blocks through a renumbering and past entry
// 999, and a fuzz of the reordering over damaged line references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "jobs/CamSortToolListEditor.h"

namespace quor {
namespace {

TToolList TleEntries(int n) {
    TToolList l;
    for (int k = 1; k <= n; ++k) {
        TToolListEntry e;
        e.headerIndex = 100 * k;
        e.objectNumber = (k + 1) / 2;
        e.sequence = k;
        e.tool.Nam = "T" + std::to_string(k);
        e.tool.FrS = 0.5f * f32(k);
        l.push_back(e);
    }
    return l;
}

// The blocks in the order the lines give, by their header index / 100.
std::vector<int> TleOrder(const TToolList& l) {
    std::vector<int> v;
    for (const TToolListEntry& e : l) v.push_back(e.headerIndex / 100);
    return v;
}

std::vector<int> TleLineOrder(TToolListEditorState s) { return TleOrder(ReorderFromLines(s.lines, s.entries)); }

TEST(CamSortToolListEditor, RowFormat) {
    TToolListEntry e;
    e.objectNumber = -12;
    e.tool.Nam = "Ball nose cutter with a long name";
    e.tool.FrS = 3;
    e.tool.FWi = 30;
    e.tool.FrK = 1.5f;
    e.tool.FEt = 0.25f;
    const std::string line = FormatEditorLine(e, 7);
    EXPECT_EQ(line, "  7  12 Ball nose cutter wit  3.000 30.000  1.500  0.250");
    EXPECT_EQ(line.size(), std::size_t(kEditorLineWidth));
}

TEST(CamSortToolListEditor, CutLinesGoLastWhenClosed) {
    TToolListEditorState s = OpenEditorState(TleEntries(7));
    SelectLineAt(s, 2, false);
    SelectLineAt(s, 4, true);
    CutLines(s);
    EXPECT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.clipboard.size(), 3u);
    const TToolList out = CloseEditorState(s);
    EXPECT_TRUE(s.putBack);
    EXPECT_EQ(TleOrder(out), (std::vector<int>{1, 2, 6, 7, 3, 4, 5}));
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k].sequence, i32(k + 1));
}

TEST(CamSortToolListEditor, SelectingPastePositionsAndMoves) {
    TToolListEditorState s = OpenEditorState(TleEntries(7));
    // Shift on a row above the start swaps start and end.
    SelectLineAt(s, 5, false);
    SelectLineAt(s, 3, true);
    EXPECT_EQ(s.selStart, 3);
    EXPECT_EQ(s.selEnd, 5);
    SelectLineAt(s, 9, false);  // below the last line: ignored
    EXPECT_EQ(s.selStart, 3);
    // Lines 4-6 moved before the first.
    MoveLinesTo(s, 0);
    EXPECT_EQ(TleLineOrder(s), (std::vector<int>{4, 5, 6, 1, 2, 3, 7}));
    EXPECT_EQ(s.lines[0].text.substr(0, 3), "  1");
    // A move given up (right click) puts the lines back where they were.
    SelectLineAt(s, 1, false);
    SelectLineAt(s, 2, true);
    MoveLinesTo(s, -1);
    EXPECT_EQ(TleLineOrder(s), (std::vector<int>{4, 5, 6, 1, 2, 3, 7}));
    // Cut, then pasted with no line chosen: at the end.
    SelectLineAt(s, 0, false);
    CutLines(s);
    PasteLines(s);
    EXPECT_EQ(TleLineOrder(s), (std::vector<int>{5, 6, 1, 2, 3, 7, 4}));
    EXPECT_TRUE(s.clipboard.empty());
}

TEST(CamSortToolListEditor, SwitchingFollowsTheFirstLine) {
    TToolListEditorState s = OpenEditorState(TleEntries(6));
    s.entries[1].objectNumber = -1;  // line 2 off
    SelectLineAt(s, 1, false);
    SelectLineAt(s, 3, true);
    ToggleOff(s);  // first off: all on
    for (int k : {1, 2, 3}) EXPECT_GT(s.entries[std::size_t(k)].objectNumber, 0) << k;
    SelectLineAt(s, 2, false);
    SelectLineAt(s, 4, true);
    ToggleOff(s);  // first on: all off
    for (int k : {2, 3, 4}) EXPECT_LT(s.entries[std::size_t(k)].objectNumber, 0) << k;
    EXPECT_GT(s.entries[1].objectNumber, 0);
    EXPECT_EQ(s.selStart, -1);
}

TEST(CamSortToolListEditor, SortingSelectedLinesInPlace) {
    TToolListEditorState s = OpenEditorState(TleEntries(7));
    SelectLineAt(s, 3, false);
    SelectLineAt(s, 5, true);
    const auto reverse = [](TToolList& l) { std::reverse(l.begin(), l.end()); };
    SortEditorLines(s, reverse);
    EXPECT_EQ(TleLineOrder(s), (std::vector<int>{1, 2, 3, 6, 5, 4, 7}));
    // With no range every line is sorted.
    SortEditorLines(s, reverse);
    EXPECT_EQ(TleLineOrder(s), (std::vector<int>{7, 4, 5, 6, 3, 2, 1}));
}

// Lines on the clipboard while the others are switched and renumbered
// still name their own blocks: every block once, the right one off.
TEST(CamSortToolListEditor, ClipboardKeepsItsBlocksThroughRenumbering) {
    TToolListEditorState s = OpenEditorState(TleEntries(6));
    SelectLineAt(s, 1, false);
    SelectLineAt(s, 2, true);
    CutLines(s);  // blocks 2 and 3
    SelectLineAt(s, 2, false);
    ToggleOff(s);  // the line now third: block 5
    SelectLineAt(s, 0, false);
    PasteLines(s);
    const TToolList out = CloseEditorState(s);
    EXPECT_EQ(TleOrder(out), (std::vector<int>{2, 3, 1, 4, 5, 6}));
    for (const TToolListEntry& e : out) EXPECT_EQ(e.objectNumber < 0, e.headerIndex == 500) << e.headerIndex;
}

TEST(CamSortToolListEditor, ListsPastEntry999) {
    TToolListEditorState s = OpenEditorState(TleEntries(1200));
    SelectLineAt(s, 0, false);
    s.selStart = 1099;  // line 1100, beyond three digits
    MoveLinesTo(s, 0);
    const TToolList out = CloseEditorState(s);
    ASSERT_EQ(out.size(), 1200u);
    EXPECT_EQ(out[0].headerIndex, 110000);
    EXPECT_EQ(out[1000].headerIndex, 100000);
    EXPECT_EQ(out[1100].headerIndex, 110100);
}

// Line references damaged in any way: the reordering still holds every
// entry exactly once, numbered 1..n.
TEST(CamSortToolListEditor, ReorderSurvivesDamagedReferences) {
    const TToolList entries = TleEntries(40);
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(156);
    for (int n = 0; n < cases; ++n) {
        std::vector<TEditorLine> lines;
        const int count = int(rng() % 90);
        for (int k = 0; k < count; ++k) {
            i32 ref = i32(rng() % 40);
            switch (rng() % 5) {
                case 0: ref = -i32(rng() % 5) - 1; break;
                case 1: ref = 40 + i32(rng() % 5000); break;
                case 2: ref = i32(0x7FFFFFFF); break;
                default: break;
            }
            lines.push_back(TEditorLine{ref, "???"});
        }
        const TToolList out = ReorderFromLines(lines, entries);
        ASSERT_EQ(out.size(), entries.size()) << n;
        std::vector<int> order = TleOrder(out);
        std::sort(order.begin(), order.end());
        for (int k = 0; k < 40; ++k) ASSERT_EQ(order[std::size_t(k)], k + 1) << n;
        for (std::size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k].sequence, i32(k + 1)) << n;
    }
}

}  // namespace
}  // namespace quor
