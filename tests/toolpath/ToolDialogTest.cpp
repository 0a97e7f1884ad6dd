// The tool dialog driven by scripts: paging, diameter entry, leaving an
// incomplete tool, chip-depth limits, empty rows past the highest index,
// the copy/insert menu, cancelling, and the preview of the generic
// parameter dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Headless.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolFields.h"
#include "ui/ParamDialog.h"

namespace quor::test {
namespace {

// A press held for a few polls, as a hand gives it.
std::string Press(const char* button, int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::string("wait 50\ndown ") + button + " " + at + "polls 3\nup " + button + " " + at + "wait 50\n";
}
std::string PressLeft(int x, int y) { return Press("left", x, y); }
const std::string kOk = PressLeft(603, 15);
const std::string kCancel = PressLeft(625, 15);

std::unique_ptr<TToolTable> DialogTable() {
    auto t = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) {
        std::memset(static_cast<void*>(&t->slots[i]), 0, sizeof(TToolRecord));
        InitToolRecord(t->slots[i], i16(i % 14 + 1));
        t->slots[i].Nam = "Tool " + std::to_string(i);
        t->slots[i].FrS = 0.1f;
        t->slots[i].FEt = 0.1f;
        t->slots[i].WSt = 1;
    }
    return t;
}

class ToolDialogTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
    }
    bool Run(const std::string& script, TToolTable& table, i16& index, int highest, u8 mode, bool stored = false) {
        Script(script);
        return RunToolDialog("Tools", table, index, highest, mode, stored);
    }
};

TEST_F(ToolDialogTest, PagingAtTheEnd) {
    auto table = DialogTable();
    i16 index = 197;
    const std::size_t beeps = Backend().Beeps().size();
    EXPECT_TRUE(Run("png " + RunPath("mode0.png") + "\n" + PressLeft(450, 275) + kOk, *table, index, 199, 0));
    EXPECT_EQ(index, 199);
    EXPECT_GT(Backend().Beeps().size(), beeps);

    index = 5;
    EXPECT_TRUE(Run(PressLeft(450, 203) + std::string(kOk), *table, index, 199, 0));  // page up
    EXPECT_EQ(index, 0);
    index = 0;
    const std::size_t before = Backend().Beeps().size();
    EXPECT_TRUE(Run(PressLeft(450, 203) + std::string(kOk), *table, index, 199, 0));
    EXPECT_EQ(index, 0);
    EXPECT_GT(Backend().Beeps().size(), before);
}

TEST_F(ToolDialogTest, DiameterModeStoresRadii) {
    i32 one = 1;
    WriteParamRecord(kDiameterRecord, &one, 4);
    auto table = DialogTable();
    table->slots[0].SnR = 1.5f;
    i16 index = 0;
    // Name, shaft (3.000 shown), then 2.0 as the tip diameter.
    EXPECT_TRUE(Run("png " + RunPath("diameters.png") + "\nkey Enter\nkey Enter\ntext 2.0\nkey Enter\n" + kOk, *table,
                    index, 199, 0));
    EXPECT_FLOAT_EQ(+table->slots[0].SnR, 1.5f);
    EXPECT_FLOAT_EQ(+table->slots[0].FrS, 1.0f);
}

TEST_F(ToolDialogTest, IncompleteToolStaysOnEnter) {
    auto table = DialogTable();
    table->slots[0].VXY = 0;  // no feed
    std::string enters;
    for (int f = 9; f <= 20; ++f) enters += "key Enter\n";
    i16 index = 0;
    EXPECT_TRUE(Run(enters + "key F1\n", *table, index, 199, 0));
    EXPECT_EQ(index, 0);
    table->slots[0].VXY = 2;
    EXPECT_TRUE(Run(enters + "key F1\n", *table, index, 199, 0));
    EXPECT_EQ(index, 1);
}

TEST_F(ToolDialogTest, SecondDepthBelowTheFirstIsRefused) {
    auto table = DialogTable();
    table->slots[0].depth[0] = 1.0f;
    std::string keys;
    for (int f = 9; f <= 22; ++f) keys += "key Enter\n";  // to field 23, depth 2
    i16 index = 0;
    const std::size_t beeps = Backend().Beeps().size();
    EXPECT_FALSE(Run("png " + RunPath("mode1.png") + "\n" + keys + "text 0.5\nkey Enter\nkey Esc\n" + kCancel,
                     *table, index, 199, 1));
    EXPECT_EQ(+table->slots[0].depth[1], 0.0f);  // 0.5 was never taken
    EXPECT_GT(Backend().Beeps().size(), beeps);
}

TEST_F(ToolDialogTest, RowsPastTheHighestAreEmpty) {
    auto table = DialogTable();
    i16 index = 0;
    // Tools 0..2 offered: the fourth and fifth rows do nothing.
    EXPECT_TRUE(Run(PressLeft(200, 104) + PressLeft(200, 120) + kOk, *table, index, 2, 0));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(Run(PressLeft(200, 88) + std::string(kOk), *table, index, 2, 0));
    EXPECT_EQ(index, 2);
}

TEST_F(ToolDialogTest, CancelGivesBackTheStartIndex) {
    auto table = DialogTable();
    i16 index = 4;
    EXPECT_FALSE(Run("png " + RunPath("mode2.png") + "\n" + PressLeft(450, 250) + kCancel, *table, index, 199, 2));
    EXPECT_EQ(index, 4);
    index = 4;
    EXPECT_TRUE(Run("png " + RunPath("mode3.png") + "\n" + std::string(kOk), *table, index, 199, 3));
}

TEST_F(ToolDialogTest, ParamDialogPreviewDrawsTheProfile) {
    // The wired preview hook draws the profile: light blue in the box.
    TToolRecord tool;
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    InitToolRecord(tool, 3);
    tool.FrS = 0.2f;
    tool.FWi = 30;
    tool.FEt = 1;
    ClearScreen(0x000000);
    DrawToolPreviewHook(100, 100, 250, 340, tool, 0);
    EXPECT_GT(CountPixels(0xC0DDFA, 100, 100, 250, 340), 100);
    Backend().DumpPng(RunPath("preview.png"));
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// The centre of an entry of the copy/insert menu opened at x, y.
std::string MenuEntry(int entry, i32 x, i32 y, int field, int tool, bool clipboardEmpty) {
    TMenuList m = ToolCopyMenuList(x, y, field, 0, tool, clipboardEmpty);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    const TButtonRec& r = lay.entries[std::size_t(entry - 1)];
    return PressLeft((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(ToolDialogTest, CopyPasteAndRangeThroughTheMenu) {
    auto table = DialogTable();
    for (int i = 0; i < kToolSlots; ++i) table->slots[i].FWi = f32(i);
    table->slots[3].WSt = 7;
    const auto before = std::make_unique<TToolTable>(*table);
    i16 index = 3;
    // Copy field 12 (FWi) of tool 3; on tool 5 paste from the menu of
    // field 10: only FWi changes.
    const i32 x = 100, fwiY = 13 * 16 + 8, snrY = 11 * 16 + 8, wstY = 22 * 16 + 8;
    std::string script = Press("right", x, fwiY) + "wait 100\n" + MenuEntry(1, x, fwiY, 12, 3, true) + "wait 100\n";
    script += "key PgDn\nwait 50\nkey PgDn\nwait 50\n";
    script += Press("right", x, snrY) + "wait 100\n" + MenuEntry(2, x, snrY, 10, 5, false) + "wait 100\n";
    EXPECT_TRUE(Run(script + "key F1\n", *table, index, 199, 0));
    EXPECT_EQ(index, 5);
    TToolRecord want = before->slots[5];
    want.FWi = 3;
    EXPECT_EQ(std::memcmp(&table->slots[5], &want, sizeof want), 0);

    // Field 20 of tool 9 to "1,3,7-11 15": never the current tool.
    index = 9;
    table->slots[9].WSt = 42;
    script = Press("right", x, wstY) + "wait 100\n" +
             MenuEntry(4, x, wstY, 20, 9, true) + "wait 200\ntext 1,3,7-11 15\nwait 50\nkey F1\nwait 100\n";
    EXPECT_TRUE(Run(script + "key F1\n", *table, index, 199, 0));
    for (int i = 0; i < 20; ++i) {
        const bool flagged = i == 1 || i == 3 || i == 7 || i == 8 || i == 10 || i == 11 || i == 15;
        EXPECT_EQ(+table->slots[i].WSt, flagged ? 42 : i == 9 ? 42 : +before->slots[i].WSt) << i;
    }
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// The generic parameter dialog as the program wires it: F2 on a tool field
// opens the tool table on the field's tool and gives the chosen index back;
// the preview shows the tool's profile.
TEST_F(ToolDialogTest, F2OnAToolFieldOpensTheToolTable) {
    TToolRecord tool;
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    InitToolRecord(tool, 3);
    tool.FrS = 0.2f;
    tool.FWi = 30;
    tool.FEt = 1;
    PutTool(tool, 5);
    std::array<TParamField, kParamOutputRecord> f{};
    f[0].Kind = 'W';
    f[0].Label = "Tool:";
    f[0].Value = 5;
    f[0].Width = 8;
    f[0].Max = 199;
    f[0].ToolFlags = 0x01;
    f[0].PictureName = "NONE.GIF";
    f[0].PictureWidth = 100;
    f[0].PictureHeight = 100;
    Script("polls 20\npng " + RunPath("paramdialog.png") + "\nkey F2\nwait 100\npng " + RunPath("fromparam.png") +
           "\nkey PgDn\nwait 50\nkey F1\nwait 100\nkey F1\n");
    u8 result = 0;
    ParamDialog("Tool", f, 1, 5, 0, result);
    EXPECT_EQ(result, 8);
    EXPECT_EQ(f[0].Value, 6);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

// The heading over the list names every column where its values stand: a
// number's heading ends where its value ends, the name's starts with it.
TEST_F(ToolDialogTest, ListHeadingLinesUpWithTheRows) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = "Vee";
    t.FrS = 0.05f;
    t.FWi = 30;
    t.FEt = 0.2f;
    t.Off = 2;
    t.Spd = 18000;
    t.WSt = 3;
    const std::string row = ToolListRow(7, t);
    const std::string head = ToolListHeading();
    ASSERT_EQ(head.size(), row.size());
    EXPECT_EQ(head.find("Name"), row.find("Vee"));
    // Ends of the number, tip radius, angle, depth, clearance, speed and
    // station values in the row.
    const struct {
        const char* heading;
        const char* value;
    } kCases[] = {{"No", "  7"}, {"Tip", " 0.05"}, {"Angle", " 30.00"}, {"Depth", "  0.20"},
                  {"Clear", "  2.00"}, {"krpm", "   18"}, {"St", "   3"}};
    for (const auto& c : kCases) {
        const std::size_t h = head.find(c.heading);
        ASSERT_NE(h, std::string::npos) << c.heading;
        const std::size_t end = h + std::strlen(c.heading);
        EXPECT_EQ(row.substr(end - std::strlen(c.value), std::strlen(c.value)), c.value) << c.heading << " over\n" << row;
    }
}

}  // namespace
}  // namespace quor::test
