/*
 * Builds the icon panel from small menu files and checks which slot each menu line lands in, which
 * tab becomes active and which slot a point hits. A test writes its records with UseRecords first
 * and then calls EnsureCommandTable, which already builds the panel once from the open menu file;
 * later builds go through BuildIconPanel. The panel reports back through two hooks, which count
 * into globals that SetUp clears. The slots themselves are read from the shared PanelEntries
 * table.
 */
#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/ScreenState.h"
#include "MenuFileLines.h"
#include "shell/CommandTable.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::MenuLine;
using test::MenuRecord;

int RequestedSelect = 0;
std::vector<int> BarItems;

class IconPanelTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        RequestedSelect = 0;
        BarItems.clear();
        TIconPanelHooks h;
        h.requestSelectCommand = [] { ++RequestedSelect; };
        h.selectBarItemMenu = [](int item) { BarItems.push_back(item); };
        SetIconPanelHooks(h);
        DisplayMode = 3;  // no labelled groups
        // The slot positions in SlotGridAndHitTest are counted from this rectangle's left edge
        // 1103 and top edge 351, so they must change with it. The slots are laid out only after it
        // is set.
        IconPanelRect = ButtonRec(1, 1103, 351, 1279, 1023);
        LayoutPanelSlots();
    }
    void TearDown() override {
        // Empty hooks replace the test's own, so that panel builds in later tests don't count into
        // these globals.
        SetIconPanelHooks(TIconPanelHooks());
        RunDirTest::TearDown();
    }
    // Takes pairs of record number and record bytes, in any order. A record is found by its place
    // in the file, so numbers not given are filled with blank records: records 2 and 3 alone make
    // a file of four. If a number is given twice, the last one counts.
    void UseRecords(const std::vector<std::pair<int, std::string>>& recs) {
        std::string bytes;
        int last = 0;
        for (auto& r : recs) last = std::max(last, r.first);
        for (int n = 0; n <= last; ++n) {
            std::string rec = MenuRecord({});
            for (auto& r : recs)
                if (r.first == n) rec = r.second;
            bytes += rec;
        }
        WriteAll(RunPath("QUOR.TXT"), bytes);
        OpenMenuFile();
        ASSERT_EQ(CamError, 0);
    }
    const TPanelEntry& Slot(int s) { return (*PanelEntries)[s]; }
};

// A row has six slots, and the first row is taken by the panel's own icons, so the menu starts at
// slot 7. Eight commands fill 7 to 14; the line marked '2' must open a row, so 15 to 18 stay empty
// and it lands in 19. After the gap in 20 and "Copy" in 21, the row is filled up and record 3
// starts at 25.
TEST_F(IconPanelTest, RowsGapsAndHiddenLines) {
    std::vector<std::string> two;
    for (int i = 0; i < 8; ++i) two.push_back(MenuLine("Cmd " + std::to_string(i), 3011));
    two.push_back(MenuLine("New row", 3012, ' ', '2'));
    two.push_back(MenuLine("Hidden", 3113, ' ', '0'));
    two.push_back(MenuLine("", 0));
    two.push_back(MenuLine("", 0));
    two.push_back(MenuLine("", 0));
    two.push_back(MenuLine("Copy", 68));
    UseRecords({{2, MenuRecord(two)}, {3, MenuRecord({MenuLine("", 0), MenuLine("Other", 3114)})}});
    EnsureCommandTable();  // builds for tab type 0: the file tab
    EXPECT_EQ(ActiveTab, 1);
    EXPECT_EQ(PanelTitle.Str(), "[File]");
    EXPECT_EQ(Slot(1).code, 2);
    EXPECT_EQ(Slot(1).keyword.Str(), "_MenDatei1A");
    EXPECT_EQ(Slot(2).keyword.Str(), "MenZeichnen3");
    EXPECT_EQ(Slot(7).caption.Str(), "Cmd 0");
    EXPECT_EQ(Slot(14).caption.Str(), "Cmd 7");
    EXPECT_EQ(Slot(15).code, 0);
    EXPECT_EQ(Slot(19).caption.Str(), "New row");
    // The hidden line is skipped; three empty lines give one gap (slot 20).
    EXPECT_EQ(Slot(20).code, 0);
    EXPECT_EQ(Slot(21).caption.Str(), "Copy");
    EXPECT_EQ(Slot(21).code, -68);  // the panel keeps the selection mark
    EXPECT_EQ(Slot(21).keyword.Str(), "KOPIEREN");
    // Record 3 after a padded row and a light line; its leading gap at a row
    // start adds nothing.
    EXPECT_EQ(Slot(25).caption.Str(), "Other");
    // Integer division gives index 4, the number of full rows above slot 25.
    EXPECT_EQ(PanelSeparators[25 / 6], 1);
    EXPECT_EQ(BarItems, std::vector<int>{1});
    EXPECT_EQ(RequestedSelect, 1);
}

// Each record starts on a new row, so 26 icons use up five rows, or 30 slots. After the panel's
// own six, the four records start at 7, 37, 67 and 97; the last would run to 122, two slots past
// the end.
TEST_F(IconPanelTest, TooManyIconsAreCutAtSlot120) {
    std::vector<std::pair<int, std::string>> recs;
    for (int n : {4, 9, 5, 6}) {
        std::vector<std::string> lines;
        for (int i = 0; i < 26; ++i) lines.push_back(MenuLine("C" + std::to_string(n * 100 + i), 106));
        recs.push_back({n, MenuRecord(lines)});
    }
    UseRecords(recs);
    EnsureCommandTable();
    BarItems.clear();
    BuildIconPanel(4, false);
    EXPECT_EQ(ActiveTab, 2);
    EXPECT_EQ(Slot(120).code, 106);
    EXPECT_TRUE(BarItems.empty());  // only a first build switches the list
}

TEST_F(IconPanelTest, ReliefTabsChooseTheirWorkspace) {
    UseRecords({{2, MenuRecord({MenuLine("Open", 3011)})}});
    EnsureCommandTable();
    // The build inside EnsureCommandTable has already asked for the select command. From zero, the
    // check at the end shows that neither of the two builds below asks for it.
    RequestedSelect = 0;
    BuildIconPanel(44, true);
    EXPECT_EQ(CurrentCommand, 9944);
    EXPECT_EQ(CommandChosen, 1);
    EXPECT_EQ(ToolBarKind, 2);
    EXPECT_EQ(ActiveTab, 4);

    // The file tab inside the relief workspace leaves it.
    ReliefWorkspaceActive = 1;
    // Cleared so that the values checked next can come only from the second build, not from the
    // relief tab before it.
    CurrentCommand = 0;
    CommandChosen = 0;
    BuildIconPanel(2, true);
    EXPECT_EQ(CurrentCommand, 9998);
    EXPECT_EQ(CommandChosen, 1);
    EXPECT_EQ(RequestedSelect, 0);
}

TEST_F(IconPanelTest, SlotGridAndHitTest) {
    EXPECT_EQ(PanelSlotAt(1103 + 9, 351 + 29), 1);
    // Slots are 26 pixels apart across and 32 down. Five columns and one row from the first slot
    // is the sixth slot of the second row, number 12; the extra 13 pixels aim inside it.
    EXPECT_EQ(PanelSlotAt(1103 + 9 + 26 * 5 + 13, 351 + 29 + 32 + 13), 12);
    EXPECT_EQ(PanelSlotAt(1103 + 2, 351 + 29), 0);
    // PanelSlots counts from 0, unlike the numbers PanelSlotAt returns: index 119 is slot 120, in
    // row 19 when the first row is 0.
    EXPECT_EQ(int(PanelSlots[119].top), 351 + 29 + 32 * 19);
}

}  // namespace
}  // namespace quor
