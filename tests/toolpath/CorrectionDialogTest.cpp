// The correction dialog of the stamp workspace: the check of the rows on OK
// as a table, and scripted runs of the dialog on the headless screen (the
// defaults, equal widths and the question, the tip offset limit, two
// strategies, refused and stepped slots), with the tool-block page rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "toolpath/CorrectionDialog.h"
#include "toolpath/CorrectionRows.h"
#include "toolpath/CorrectionSetMenus.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

// A usable conical tool: depth 1, the given tip width and flank angle.
TToolRecord DialogTool(f32 tip, f32 angle, u16 station = 0) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, 3);
    t.Nam = "V" + std::to_string(int(tip * 10)) + "/" + std::to_string(int(angle));
    t.FEt = 1.0f;
    t.FrS = tip;
    t.FWi = angle;
    t.FrK = 0;
    t.SnR = 20.0f;  // no width cut to the shaft
    t.WSt = station;
    return t;
}

// Slots 0..4: tip widths 3, 3, 6, 0.5, 1.5; slot 9 an empty tool.
std::unique_ptr<TToolTable> CorrDialogTable() {
    auto t = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) t->slots[i] = DialogTool(0.2f + 0.01f * f32(i), 30.0f);
    const f32 tips[5] = {3.0f, 3.0f, 6.0f, 0.5f, 1.5f};
    for (int i = 0; i < 5; ++i) t->slots[i] = DialogTool(tips[i], 30.0f);
    std::memset(static_cast<void*>(&t->slots[9]), 0, sizeof(TToolRecord));
    return t;
}

bool gWidthAnswer = false;
int gWidthAsked = 0;
bool AnswerWidthOrder() {
    ++gWidthAsked;
    return gWidthAnswer;
}

struct RowsCase {
    const char* name;
    std::vector<std::pair<int, char>> rows;  // slot, strategy from row 1
    char method;
    f32 tipOffset;
    bool answer;
    TRowsFinding want;
    bool asked;
    f32 wantTip;
};

// Tip widths: slot 0 and 1: 3, slot 2: 6, slot 3: 0.5, slot 4: 1.5, slot 60: 0.8.
const RowsCase kRowsCases[] = {
    {"first row empty", {{-1, '3'}, {2, '3'}}, 'Z', 0, true, TRowsFinding::NoFirstTool, false, 0},
    {"one row", {{0, '3'}}, 'Z', 0, true, TRowsFinding::Accepted, false, 0},
    {"growing", {{3, '3'}, {4, '2'}, {2, '2'}}, 'Z', 0, true, TRowsFinding::Accepted, false, 0},
    {"equal widths refused", {{0, '3'}, {1, '3'}}, 'Z', 0, false, TRowsFinding::WidthOrder, true, 0},
    {"equal widths taken", {{0, '3'}, {1, 'E'}}, 'Z', 0, true, TRowsFinding::Accepted, true, 0},
    {"equal earlier pair passes", {{0, '3'}, {1, '3'}, {2, '3'}}, 'Z', 0, false, TRowsFinding::Accepted, false, 0},
    {"shrinking", {{2, '3'}, {0, '3'}}, 'Z', 0, false, TRowsFinding::WidthOrder, true, 0},
    {"E before a narrow tool", {{3, 'E'}, {60, '3'}}, 'Z', 0, true, TRowsFinding::CornerRow, false, 0},
    {"E before a twice as wide tool", {{4, 'E'}, {0, '3'}}, 'Z', 0, true, TRowsFinding::Accepted, false, 0},
    {"E last", {{3, '3'}, {4, 'E'}}, 'Z', 0, true, TRowsFinding::CornerRow, false, 0},
    {"A last without K", {{3, '3'}, {4, 'A'}}, 'Z', 0, true, TRowsFinding::LastRowA, false, 0},
    {"A last with K", {{3, '3'}, {4, 'A'}}, 'K', 0, true, TRowsFinding::Accepted, false, 0},
    {"tip offset limited", {{0, '3'}}, 'Z', -5, true, TRowsFinding::TipOffset, false, -3},
    {"tip offset within", {{0, '3'}}, 'Z', -2, true, TRowsFinding::Accepted, false, -2},
    {"tip offset replaces A last", {{3, '3'}, {4, 'A'}}, 'Z', -1, true, TRowsFinding::TipOffset, false, -0.5f},
    {"tip offset without a first tool", {{-1, '3'}}, 'Z', -5, true, TRowsFinding::NoFirstTool, false, -5},
};

class CorrectionRowsTable : public RunDirTest {};

TEST_F(CorrectionRowsTable, FindingsInTheirOrder) {
    const auto table = CorrDialogTable();
    for (const RowsCase& c : kRowsCases) {
        TCorrectionSettings s = DefaultCorrectionSettings();
        s.rows[0].slot = -1;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            s.rows[r].slot = i16(c.rows[r].first);
            s.rows[r].strategy = c.rows[r].second;
        }
        s.method = c.method;
        s.tipOffset = c.tipOffset;
        gWidthAnswer = c.answer;
        gWidthAsked = 0;
        TCorrectionRows rows;
        const TRowsCheck check = ValidateCorrectionRows(s, *table, rows, AnswerWidthOrder);
        EXPECT_EQ(int(check.finding), int(c.want)) << c.name;
        EXPECT_EQ(gWidthAsked > 0, c.asked) << c.name;
        EXPECT_FLOAT_EQ(+s.tipOffset, c.wantTip) << c.name;
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            if (c.rows[r].first >= 0) {
                EXPECT_EQ(+rows[r].slot, c.rows[r].first) << c.name;
                EXPECT_FLOAT_EQ(+rows[r].FrS, +table->slots[c.rows[r].first].FrS) << c.name;
            } else {
                EXPECT_EQ(+rows[r].slot, -1) << c.name;
            }
    }
}

TEST_F(CorrectionRowsTable, WidthLimitFollowsTheLastRowForCAndD) {
    const auto table = CorrDialogTable();
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[1].slot = 2;
    const f32 w = CorrectionSlotWidth(*table, 2, s.groundMode);
    ASSERT_GT(w, 0.0f);
    s.widthLimit = 0;
    RefreshWidthLimit(s, *table);
    EXPECT_FLOAT_EQ(+s.widthLimit, 0.0f);  // 'Z' leaves it
    for (char m : {'C', 'D'}) {
        s.method = m;
        s.widthLimit = 0;
        RefreshWidthLimit(s, *table);
        EXPECT_FLOAT_EQ(+s.widthLimit, w);
        s.widthLimit = 1000 * w;
        RefreshWidthLimit(s, *table);
        EXPECT_FLOAT_EQ(+s.widthLimit, 100 * w);
    }
    s.groundMode = 'G';
    s.widthLimit = 0;
    RefreshWidthLimit(s, *table);
    EXPECT_FLOAT_EQ(+s.widthLimit, 6.0f);
}

// The tool-block menu's page and rows: slots with a tool-change station
// fill the rows in slot order; without any, row 1 takes the page start.
TEST_F(CorrectionRowsTable, ToolBlockPageFillsTheRows) {
    TCorrectionWork work;
    work.settings = DefaultCorrectionSettings();
    for (int i = 0; i < kToolSlots; ++i) work.tools.slots[i] = DialogTool(1.0f, 30.0f);
    const struct {
        i16 firstSlot;
        i16 page;
    } pages[] = {{0, 50}, {-1, 50}, {57, 50}, {123, 120}, {195, 190}, {199, 190}};
    for (const auto& p : pages) {
        work.settings.rows[0].slot = p.firstSlot;
        EXPECT_EQ(ToolBlockPage(work.settings), p.page) << p.firstSlot;
    }
    work.tools.slots[63].WSt = 2;
    work.tools.slots[61].WSt = 1;
    FillRowsFromPage(work, 60);
    EXPECT_EQ(+work.settings.rows[0].slot, 61);
    EXPECT_EQ(+work.settings.rows[1].slot, 63);
    for (int r = 2; r < kCorrectionRows; ++r) EXPECT_EQ(+work.settings.rows[r].slot, -1);
    FillRowsFromPage(work, 70);
    EXPECT_EQ(+work.settings.rows[0].slot, 70);
    EXPECT_EQ(+work.settings.rows[1].slot, -1);
}

class CorrectionDialogRun : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        ViewTop = 51;
        WriteParamRecord(kToolTableRecord, CorrDialogTable().get(), kToolTableSize);
    }
    static void Store(const TCorrectionSettings& s) { WriteCorrectionSettings(s); }
    // The dialog through its entry; true when accepted.
    bool RunEdit(const std::string& script, bool twoStrategies = false) {
        Script("polls 20\n" + script);
        const bool ok = EditCorrectionSettings(rows_, angle_, widthLimit_, clearingWidth_, tipOffset_, method_,
                                               ground_, direction_, twoStrategies);
        EXPECT_TRUE(Backend().ScriptEmpty());
        return ok;
    }
    TCorrectionRows rows_{};
    f32 angle_ = 0, widthLimit_ = 0, clearingWidth_ = 0, tipOffset_ = 0;
    char method_ = 0, ground_ = 0, direction_ = 0;
};

TEST_F(CorrectionDialogRun, DefaultsAreAcceptedAtOnce) {
    Store(DefaultCorrectionSettings());
    const std::string png = RunPath("review-correction-dialog.png");
    ASSERT_TRUE(RunEdit("png " + png + "\nkey F1\npolls 5\n"));
    EXPECT_TRUE(sys::FileExists(png));
    EXPECT_EQ(+rows_[0].slot, 0);
    EXPECT_EQ(rows_[0].strategy, '3');
    EXPECT_FLOAT_EQ(+rows_[0].FrS, 3.0f);
    for (int r = 1; r < kCorrectionRows; ++r) EXPECT_EQ(+rows_[r].slot, -1) << r;
    EXPECT_EQ(method_, 'Z');
    EXPECT_EQ(ground_, 'S');
    EXPECT_EQ(direction_, 'E');
    const TCorrectionSettings d = DefaultCorrectionSettings(), s = ReadCorrectionSettings();
    EXPECT_EQ(std::memcmp(&s, &d, sizeof s), 0);
}

TEST_F(CorrectionDialogRun, EqualWidthsAskAndNoKeepsTheDialogOpen) {
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[1].slot = 1;
    s.clearingAngle = 90.0f;
    Store(s);
    EXPECT_FALSE(RunEdit("key F1\nanswer no\npolls 5\nkey Esc\npolls 5\n"));
    ASSERT_TRUE(RunEdit("key F1\nanswer yes\npolls 5\n"));
    EXPECT_EQ(+rows_[1].slot, 1);
    EXPECT_FLOAT_EQ(angle_, f32(3.14159265358979 / 2));
}

TEST_F(CorrectionDialogRun, TipOffsetIsLimitedToTheFirstToolAndTheDialogStays) {
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.tipOffset = -5.0f;
    Store(s);
    ASSERT_TRUE(RunEdit("key F1\nanswer ok\npolls 5\nkey F1\npolls 5\n"));
    EXPECT_FLOAT_EQ(tipOffset_, -3.0f);
    EXPECT_FLOAT_EQ(+ReadCorrectionSettings().tipOffset, -3.0f);
}

TEST_F(CorrectionDialogRun, TwoStrategiesTurnThreeAndAIntoTwo) {
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0].slot = 3;
    s.rows[0].strategy = 'A';
    s.rows[1].slot = 2;
    s.rows[1].strategy = '3';
    Store(s);
    ASSERT_TRUE(RunEdit("key F1\npolls 5\n", true));
    EXPECT_EQ(rows_[0].strategy, '2');
    EXPECT_EQ(rows_[1].strategy, '2');
    EXPECT_EQ(ReadCorrectionSettings().rows[0].strategy, '2');
}

// 200 is asked again, 4 is taken; on row 2 the strategy list goes one down
// ('3' to 'A'); '-' on row 2's slot 1 steps to 0, '/' empties it and goes
// up; row 3 cannot be entered any more.
TEST_F(CorrectionDialogRun, SlotsAreAskedAgainSteppedAndEmptied) {
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[1].slot = 2;
    s.method = 'K';
    Store(s);
    ASSERT_TRUE(RunEdit("text 200\nkey Enter\npolls 5\ntext 4\nkey Enter\npolls 5\nkey Tab\npolls 5\n"
                        "key Enter\npolls 5\nkey Down\npolls 3\nkey Tab\npolls 5\nkey F1\npolls 5\n"));
    EXPECT_EQ(+rows_[0].slot, 4);
    EXPECT_EQ(+rows_[1].slot, 2);
    EXPECT_EQ(rows_[1].strategy, 'A');

    s = DefaultCorrectionSettings();
    s.rows[1].slot = 1;
    Store(s);
    TCorrectionSettings edited = ReadCorrectionSettings();
    TCorrectionRows rows;
    u8 result = 0;
    Script("polls 20\nkey Tab\npolls 5\nkey Tab\npolls 5\ntext -\nkey Enter\npolls 5\ntext /\nkey Enter\npolls 5\n"
           "text -\nkey Enter\npolls 5\nkey F1\nanswer ok\npolls 5\nkey Esc\npolls 5\n");
    CorrectionDialog(edited, rows, false, result);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(result, kCorrectionCancelled);
    EXPECT_EQ(+edited.rows[0].slot, -1);  // '-' on slot 0 empties row 1
    EXPECT_EQ(+edited.rows[1].slot, -1);  // '/' emptied row 2
    // Cancelled: record 17 as it was.
    EXPECT_EQ(+ReadCorrectionSettings().rows[1].slot, 1);
}

// The "Tools" button: the rows are refilled from the page of the first
// row's slot (50: no slot with a station, row 1 takes 50); "+" turns to
// page 60, whose slots 61 and 63 have stations; the menu is left with its
// last entry and OK takes the rows.
TEST_F(CorrectionDialogRun, ToolBlockMenuFillsTheRowsFromItsPage) {
    auto table = CorrDialogTable();
    table->slots[61].WSt = 3;
    table->slots[63].WSt = 1;
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    Store(DefaultCorrectionSettings());
    const TCorrectionDialogLayout lay = CorrectionDialogLayout();
    TMenuList list = ToolBlockMenuList(50);
    const TMenuListLayout menu = LayoutMenuList(list, 21, 2, 0);
    ASSERT_TRUE(RunEdit(TapCentre(lay.toolBlocks) + "polls 10\n" + TapCentre(menu.entries[2]) + "polls 10\n" +
                        TapCentre(menu.entries[5]) + "polls 10\nkey F1\npolls 5\n"));
    EXPECT_EQ(+rows_[0].slot, 61);
    EXPECT_EQ(+rows_[1].slot, 63);
    EXPECT_EQ(+rows_[2].slot, -1);
}

}  // namespace
}  // namespace quor::test
