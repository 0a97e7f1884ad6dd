// The D window: its key table, closing and scrolling a text list, and the
// field editor's exit codes and number fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/screen/MainWindow.h"
#include "shell/DWindow.h"
#include "support/Headless.h"

namespace quor {
namespace {

class DWindowTest : public test::HeadlessTest {
protected:
    void TearDown() override {
        DTextList = nullptr;
        DFields = nullptr;
        DPaintCallback = nullptr;
        DInputCallback = nullptr;
        HeadlessTest::TearDown();
    }
};

std::vector<u8> gKeys;

// Kind 2 content that records the key queue and closes on Esc.
void RecordKeys(bool mouse) {
    if (mouse) return;
    while (KeyBuffer.count > 0) {
        const u8 k = ReadKey();
        if (k == 27) DFields->answer = -1;
        else gKeys.push_back(k);
    }
}

TEST_F(DWindowTest, KeysBecomeTheWindowsCodesWithThePageKeysSwapped) {
    const struct {
        const char* key;
        std::vector<u8> codes;
    } cases[] = {
        {"PgUp", {0, 81}}, {"PgDn", {0, 73}}, {"Alt+A", {0, 30}}, {"Alt+S", {0, 31}}, {"Alt+Z", {0, 44}},
        {"F11", {0, 69}},  {"F1", {0, 59}},   {"F12", {0, 70}},   {"Home", {0, 71}},  {"Del", {0, 83}},
        {"Alt+1", {0, 120}}, {"Alt+0", {0, 129}}, {"Enter", {13}}, {"x", {'x'}},
    };
    TDFieldRecord r;
    r.left = 100, r.top = 100, r.right = 300, r.bottom = 200;
    DFields = &r;
    DInputCallback = RecordKeys;
    for (const auto& c : cases) {
        gKeys.clear();
        Script(std::string("key ") + c.key + "\nkey Esc\n");
        ShowDWindow(2);
        EXPECT_EQ(gKeys, c.codes) << c.key;
        EXPECT_TRUE(Backend().ScriptEmpty()) << c.key;
    }
    // Keys typed into the window never reach the command loop.
    EXPECT_EQ(KeyBuffer.count, 0);
}

std::vector<i32> gPainted;
void RecordPaint(const TDTextList& w, i32, i32) { gPainted.push_back(w.scrollPos); }

TDTextList LongList() {
    TDTextList w;
    w.clientWidth = 200;
    w.clientHeight = 5 * 14 + 27;
    w.scrollRange = 20 * 14;
    w.paint = RecordPaint;
    return w;
}

TEST_F(DWindowTest, TextListScrollsByWheelAndKeysAndClosesByRightClickEscOrItsButton) {
    TDTextList w = LongList();
    DTextList = &w;
    gPainted.clear();
    const Image before = Screen();
    // A wheel step towards the user scrolls down one row, away from him up;
    // Page Down (code 73 here) a page of five rows; at the top Up does nothing.
    Script("wheel -120\nwheel -120\nwheel 120\nkey PgDn\nwait 10\nkey Home\nkey Up\nclick right 50 60\n");
    ShowDWindow(0);
    EXPECT_EQ(gPainted, (std::vector<i32>{0, 14, 28, 14, 84, 0}));
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_TRUE(Screen().px == before.px) << "the dimmed screen is restored";

    // The close button sits at the caption's right end (client width 200 from x 1).
    for (const char* close : {"key Esc\n", "key Enter\n", "click left 190 10\n", "click right 20 60\n"}) {
        w.scrollPos = 0;
        Script(close);
        ShowDWindow(0);
        EXPECT_TRUE(Backend().ScriptEmpty()) << close;
    }
    // A left click into the text leaves the window open.
    Script("click left 20 60\nkey Esc\n");
    gPainted.clear();
    ShowDWindow(0);
    EXPECT_EQ(gPainted, (std::vector<i32>{0}));
}

class FieldEditorTest : public DWindowTest {
protected:
    void SetUp() override {
        DWindowTest::SetUp();
        r.fields = {TDField{1, "AB", 0, 0, 0, 0, 4, 0}, TDField{2, "1.00", 10, 0, 0, 1, 6, 2},
                    TDField{3, "7", 99, -99, 0, 2, 3, 0}};
        DFields = &r;
    }
    void Keys(std::initializer_list<u8> keys) {
        ClearKeyBuffer();
        for (u8 k : keys) PushKey(k);
    }
    TDFieldRecord r;
};

TEST_F(FieldEditorTest, ExitCodesMoveBetweenFieldsOrCloseOrAreLeftToTheUser) {
    const struct {
        i16 field;
        std::initializer_list<u8> keys;
        u8 exit;
        i16 after;  // current field afterwards
        i8 answer;
    } cases[] = {
        {0, {9}, 2, 1, 1},       {1, {13}, 2, 2, 1},      {2, {13}, 2, 2, 1},  // no field after the last
        {1, {0, 80}, 5, 2, 1},   {1, {0, 72}, 4, 0, 1},   {0, {0, 72}, 4, 0, 1},
        {0, {27}, 3, 0, -1},     {0, {0, 59}, 8, 0, -1},  {0, {0, 68}, 17, 0, 1},
        {0, {0, 81}, 6, 0, 1},   {0, {0, 73}, 7, 0, 1},   {0, {0, 18}, 44, 0, 1},
        {2, {0, 75}, 45, 2, 1},  {2, {0, 77}, 46, 2, 1},  {2, {0, 83}, 47, 2, 1},
        {0, {0, 75}, 0, 0, 1},   {0, {0, 83}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        LoadDField(c.field);
        Keys(c.keys);
        const i8 answer = EditDField();
        EXPECT_EQ(r.exitCode, c.exit) << "field " << c.field << " key " << int(*(c.keys.end() - 1));
        EXPECT_EQ(r.current, c.after) << "field " << c.field << " key " << int(*(c.keys.end() - 1));
        EXPECT_EQ(answer, c.answer) << "field " << c.field << " key " << int(*(c.keys.end() - 1));
    }
    // Mouse buttons: left 2, right 3, middle 9.
    LoadDField(0);
    EXPECT_EQ(EditDField(4), -1);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(EditDField(1), 0);
    EXPECT_EQ(r.exitCode, 9);
}

TEST_F(FieldEditorTest, NumbersAreClampedAndWrittenWithTheirDecimals) {
    const struct {
        std::initializer_list<u8> typed;
        const char* stored;
    } cases[] = {
        {{'2', '5'}, "10.00"}, {{'-', '3'}, "0.00"}, {{'3', ',', '5'}, "3.50"},
        {{'x'}, "1.00"},  // not a number key: inserted, and "1.00x" evaluates to 1
    };
    for (const auto& c : cases) {
        r.fields[1].text = "1.00";
        LoadDField(1);
        ClearKeyBuffer();
        for (u8 k : c.typed) PushKey(k);
        PushKey(9);
        EditDField();
        EXPECT_EQ(r.fields[1].text, c.stored);
    }
}

TEST_F(FieldEditorTest, TextFieldsUpperCaseAndAFullFieldStaysUnchanged) {
    LoadDField(0);
    Keys({'c', 0x81, 0, 71, 'd'});
    EditDField();
    EXPECT_EQ(r.text, "ABC\x9A");  // the width of 4 refuses the fifth character
    EXPECT_EQ(r.cursor, 0);
    Keys({0, 79, 8, 'e'});
    EditDField();
    EXPECT_EQ(r.text, "ABCE");
}

TEST_F(FieldEditorTest, AClickInTheWindowSelectsTheFieldUnderIt) {
    r.left = 100, r.top = 100, r.right = 300, r.bottom = 200;
    // Field 2 (row 2, column 0): client origin (101, 120), rows of 16 pixels.
    Script("click left 105 155\ntext 5\nkey Esc\n");
    ShowDWindow(1);
    EXPECT_EQ(r.current, 2);
    EXPECT_EQ(r.text, "5");  // a number field takes the first key as its new text
    EXPECT_TRUE(Backend().ScriptEmpty());
}

}  // namespace
}  // namespace quor
