// The edit menu: the row states over the current layer, the selection, the
// clipboard and the group state; grouping and ungrouping from rows 12 and
// 13; the undo level of command 410 with nothing selected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/EditMenu.h"
#include "drawing/ParkedSelection.h"
#include "drawing/SelectionFixture.h"
#include "drawing/SelectionGroups.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"

namespace quor {
namespace {

using test::Contour;
using test::operator+;
using test::Records;

// Checks the edit menu by setting up layer, selection and clipboard files, then reading the menu's
// row states or running its commands and comparing the files left behind. SetUp gives each test
// empty files and no selection with layer 1 current. From there Select changes the selection file
// together with its flag, States reads the rows as the menu would list them, and Choose plays a
// mouse click through the command itself. The state table refreshes the record counts after
// writing its files and before it asks for the states.
class EditMenuTest : public test::SelectionFilesTest {
protected:
    void SetUp() override {
        SelectionFilesTest::SetUp();
        LayerCount = 3;
        CurrentLayer = 1;
        AllocUndoStacks();
        // The bound is inclusive: with LayerCount 3 this empties Layer0.TMP to Layer3.TMP, four
        // files.
        for (int n = 0; n <= LayerCount; ++n) Put("Layer" + std::to_string(n) + ".TMP", {});
        Put(kSelectionFile, {});
        Put(kClipboardFile, {});
        SelectionPresent = 0;
        MouseX = 300;
        MouseY = 200;
    }
    // Keeps the file and the SelectionPresent flag in agreement, an empty list clearing the flag.
    // A test that wants the two to disagree has to write both itself.
    void Select(const Records& r) {
        Put(kSelectionFile, r);
        SelectionPresent = r.empty() ? 0 : 1;
    }
    // Row n sits at index n - 1, so States()[11] is row 12. Copying just kEditMenuRows entries
    // lets the result compare equal, size included, with the 13 values of a table row.
    std::vector<i16> States() {
        const TMenuList menu = EditMenuList(3);
        return std::vector<i16>(menu.States.begin(), menu.States.begin() + kEditMenuRows);
    }
    // Runs command 45 with a click on a row.
    bool Choose(int row) {
        TMenuList menu = EditMenuList(3);
        // The layout serves to find the click point, so it has to place the list where the command
        // will place it; otherwise the click misses the row.
        const TMenuListLayout l = LayoutMenuList(menu, 21, 2, 0);
        const TButtonRec& r = l.entries[std::size_t(row - 1)];
        const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
        // The input is queued before the command starts, because the test gets no turn while
        // EditMenuCommand is running.
        Script("polls 5\nmove " + at + "\ndown left " + at + "\npolls 3\nup left " + at + "\n");
        return EditMenuCommand();
    }
    // Two contours joined by a link: the first record of the second one is a draw record with
    // value -10000. Row 12 has to turn the plain pair into exactly these bytes, so the helper
    // serves as input and as expected result.
    static Records Grouped() {
        Records r = Contour(3, 0, 10);
        Records second = Contour(3, 20, 10);
        second[0] = MakeRecord(10, 20, 10);
        second[0].value = -10000;
        r.insert(r.end(), second.begin(), second.end());
        return r;
    }
};

TEST_F(EditMenuTest, RowStatesFollowTheLayerTheSelectionTheClipboardAndTheGroups) {
    const Records plain = Contour(3, 0, 10) + Contour(3, 20, 10);
    // An open row is 1 or 33 and the same row closed is 3 or 35. Rows 1, 3 and 5 follow the layer,
    // 2, 4, 6, 8, 9 and 11 the selection, 7 either of them, and 10 the clipboard. Row 12 opens for
    // an ungrouped selection, row 13 for a grouped one.
    const struct {
        const char* what;
        Records layer, selection, clipboard;
        std::vector<i16> states;  // rows 1..13
    } cases[] = {
        {"all empty", {}, {}, {}, {3, 3, 3, 3, 3, 3, 3, 35, 35, 35, 35, 3, 3}},
        {"layer only", plain, {}, {}, {1, 3, 1, 3, 1, 3, 1, 35, 35, 35, 35, 3, 3}},
        {"plain selection", {}, plain, {}, {3, 1, 3, 1, 3, 1, 1, 33, 33, 35, 33, 1, 3}},
        {"grouped selection", plain, Grouped(), {}, {1, 1, 1, 1, 1, 1, 1, 33, 33, 35, 33, 3, 1}},
        {"clipboard", plain, {}, plain, {1, 3, 1, 3, 1, 3, 1, 35, 35, 33, 35, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("Layer1.TMP", c.layer);
        Select(c.selection);
        Put(kClipboardFile, c.clipboard);
        CountAllLayerRecords();
        EXPECT_EQ(States(), c.states);
    }
    // Rows 1 and 2 only without code 3.
    const TMenuList two = EditMenuList(1);
    // Captions count from 0: index 1 is row 2, the last one filled, and index 2 is row 3, which
    // stays empty.
    EXPECT_GT(two.Captions[1].Length(), 0);
    EXPECT_EQ(two.Captions[2].Length(), 0);
    EXPECT_EQ(two.Result, 1);
}

// The state is 2 for an empty file, 0 for contours without a link and 1 once a link is there;
// -10001 counts as a link just as -10000 does.
TEST_F(EditMenuTest, GroupStateOfTheSelectionFile) {
    Select({});
    EXPECT_EQ(SelectionGroupState(), 2);
    Select(Contour(4, 0));
    EXPECT_EQ(SelectionGroupState(), 0);
    Records big;
    for (int k = 0; k < 2600; ++k) big = big + Contour(2, f32(k));
    Records late = big;  // the link in the second block of 5000
    late[5001] = MakeRecord(10, 1, 1);
    late[5001].value = -10001;
    Select(late);
    EXPECT_EQ(SelectionGroupState(), 1);
}

TEST_F(EditMenuTest, Rows12And13GroupAndUngroupTheSelection) {
    const Records plain = Contour(3, 0, 10) + Contour(3, 20, 10);
    Select(plain);
    EXPECT_FALSE(Choose(12));
    EXPECT_EQ(SelectionGroupState(), 1);
    EXPECT_EQ(test::Pack(Get(kSelectionFile)), test::Pack(Grouped()));
    EXPECT_EQ(States()[11], 3);
    EXPECT_EQ(States()[12], 1);
    EXPECT_FALSE(Choose(13));
    EXPECT_EQ(test::Pack(Get(kSelectionFile)), test::Pack(plain));

    // Without a selection neither row changes a file, whatever its state.
    Put("Layer1.TMP", Grouped());
    // Written without Select so that a grouped file stands beside a cleared flag: the commands
    // must go by the flag and not by what the file holds.
    Put(kSelectionFile, Grouped());
    SelectionPresent = 0;
    for (int row : {12, 13}) {
        EXPECT_FALSE(Choose(row));
        EXPECT_EQ(test::Pack(Get(kSelectionFile)), test::Pack(Grouped())) << row;
        EXPECT_EQ(test::Pack(Get("Layer1.TMP")), test::Pack(Grouped())) << row;
    }
}

TEST_F(EditMenuTest, UnmarkAllWithNothingSelectedStillSavesAnUndoLevel) {
    Put("Layer1.TMP", Contour(3, 0));
    CountAllLayerRecords();
    // The size must start at 0, or the later check for a size above 0 would not prove that this
    // command saved the level.
    ASSERT_EQ(UndoStack[0].size, 0);
    UnmarkAllCommand();
    EXPECT_GT(UndoStack[0].size, 0);
    EXPECT_EQ(test::Pack(Get("Layer1.TMP")), test::Pack(Contour(3, 0)));
}

TEST_F(EditMenuTest, MarkInLayerTakesAClickOrEnterAndIgnoresACancel) {
    // A line on layer 2 under the cursor; layer 1 is current.
    const Records line = {MakeRecord(11, 10, 10), MakeRecord(10, 50, 10)};
    // The world point (30, 10) is the middle of the line from (10, 10) to (50, 10), so the click
    // falls on the line itself.
    const std::string at = std::to_string(Sx(30)) + " " + std::to_string(Sy(10));
    const struct {
        const char* what;
        std::string script;
        bool marks;
    } cases[] = {
        {"left button", "move " + at + "\npolls 2\ndown left " + at + "\npolls 3\nup left " + at + "\n", true},
        {"Enter", "move " + at + "\npolls 2\nkey Enter\n", true},
        {"right button", "move " + at + "\npolls 2\ndown right " + at + "\npolls 3\nup right " + at + "\n", false},
        {"Esc", "move " + at + "\npolls 2\nkey Esc\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that marks leaves layer 2 current and its file empty, so layer, file and
        // selection are all put back before each case.
        CurrentLayer = 1;
        Put("Layer2.TMP", line);
        Select({});
        CountAllLayerRecords();
        Script("polls 3\n" + c.script);
        MarkInLayerCommand();
        while (!Backend().ScriptEmpty()) MouseButtonState();
        CamError = 0;
        // Marking moves the line: it leaves Layer2.TMP, fills the selection file and makes layer 2
        // current. After a cancel all three are as they were.
        EXPECT_EQ(SelectionPresent != 0, c.marks);
        EXPECT_EQ(CurrentLayer, c.marks ? 2 : 1);
        EXPECT_EQ(test::Pack(Get(kSelectionFile)), c.marks ? test::Pack(line) : std::string());
        EXPECT_EQ(test::Pack(Get("Layer2.TMP")), c.marks ? std::string() : test::Pack(line));
    }
}

}  // namespace
}  // namespace quor
