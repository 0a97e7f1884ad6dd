// The text viewer's users: help entries shown in the viewer by the program
// setting, the layer names edited as text, and the machining-property
// store of command 859.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/HelpWindow.h"
#include "shell/MainLoop.h"
#include "shell/TextViewer.h"
#include "support/Headless.h"
#include "toolpath/ToolTable.h"
#include "ui/PromptStrip.h"

namespace quor {
namespace {

class TextViewerTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!ParamBlock) NewParamBlock();
    }
};

TEST_F(TextViewerTest, Byte116Bit0SendsHelpToTheViewerWithTheTitleFirst) {
    WriteAll(RunPath("Q4HELP.TXT"), "#0038 New drawing\r\n!Careful\r\n%fixed\r\n|strong\r\n&Pic 10 10\r\nplain\r\n");
    ParamBlock[ParamRecordOffset(0) + 116] |= 1;
    CurrentCommand = 38;
    Script("key Esc\n");
    ShowHelpEntry(38);
    EXPECT_EQ(ReadAll(RunPath(kHelpViewerFile)), "New drawing\r\nCareful\r\nfixed\r\nstrong\r\nplain\r\n");
    EXPECT_EQ(CurrentCommand, 0);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

TEST_F(TextViewerTest, TextLinesEditedAsTextComeBackIntoTheirOwnLines) {
    TTextLine line{};
    InitTextParams(reinterpret_cast<u8*>(&line));
    TTextBlockHeader h{};
    h.lineCount = 2;
    std::string store(reinterpret_cast<const char*>(&h), sizeof h);
    for (const char* text : {"AB", "CD"}) {
        line.text = text;
        store.append(reinterpret_cast<const char*>(&line), sizeof line);
        store.append(std::size_t(kTextExtraSize), '\0');
    }
    WriteAll(RunPath(kTextStoreName), store);
    Script("key End\ntext X\nkey Esc\nanswer yes\n");
    EditTextLinesAsText(false);
    TTextLine got{};
    ASSERT_GE(ReadStoredTextLine(kTextStoreName, 1, got), kTextLineSize);
    EXPECT_EQ(got.text.Str(), "ABX");
    ASSERT_GE(ReadStoredTextLine(kTextStoreName, 2, got), kTextLineSize);
    EXPECT_EQ(got.text.Str(), "CD");
    TTextBlockHeader after{};
    ReadTextBlockHeader(after);
    EXPECT_EQ(+after.lineCount, 2);
}

TEST_F(TextViewerTest, LayerNamesEditedAsTextReachTheToolTable) {
    LayerCount = 3;
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    for (int n = 0; n < 5; ++n) table->slots[n].Nam.Assign("T" + std::to_string(n));
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    // Line 4 is layer 1: "X" at its end.
    Script("key Down\nkey Down\nkey Down\nkey End\ntext X\nkey Esc\nanswer yes\n");
    EditLayerNames();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    EXPECT_EQ(table->slots[0].Nam.Str(), "T0");
    EXPECT_EQ(table->slots[1].Nam.Str(), "T1X");
    EXPECT_EQ(table->slots[2].Nam.Str(), "T2");
    EXPECT_EQ(table->slots[4].Nam.Str(), "T4");
}

}  // namespace
}  // namespace quor
namespace quor {
namespace {

TEST_F(TextViewerTest, WidthDialogRecomputesAndAZeroReferenceKeepsToThePercentage) {
    // 120 % of 50 mm; then the width field 75 mm gives 150 %.
    f32 factor = 10;
    Script("text 120\nkey Enter\ntext 75\nkey Enter\nkey Esc\n");
    EditTextWidthFactor(factor, 50);
    EXPECT_NEAR(factor, 15, 1e-4);
    // A text of width 0: Enter stays in the percentage field.
    factor = 10;
    Script("text 80\nkey Enter\ntext 90\nkey Enter\nkey Esc\n");
    EditTextWidthFactor(factor, 0);
    EXPECT_NEAR(factor, 9, 1e-4);
}

}  // namespace
}  // namespace quor
namespace quor {
namespace {

TEST_F(TextViewerTest, LayerNameLinesAreReadBackOnlyForLayersInRange) {
    // More than sixteen key bytes in one burst, with Del and ":" among them:
    // every key reaches the editor. "#-1" and "#3x" change nothing, "#02"
    // and "#03" name layers 2 and 3; nothing else of the record changes.
    LayerCount = 3;
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    for (int n = 0; n < 5; ++n) table->slots[n].Nam.Assign("T" + std::to_string(n));
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    auto expected = std::make_unique<TToolTable>(*table);
    expected->slots[2].Nam.Assign("Two");
    expected->slots[3].Nam.Assign("Name");
    Script("key Down\nkey Down\nkey Down\nkey Down\nkey Right\nkey Del\ntext 0\nkey End\nkey Back\nkey Back\n"
           "text Two\nkey Ctrl+End\nkey Enter\ntext #-1  :Bad\nkey Enter\ntext #3x  :Bad\nkey Enter\n"
           "text #03  \nkey :\ntext Name\nkey Esc\nanswer yes\n");
    EditLayerNames();
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_TRUE(Backend().Beeps().empty());
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    EXPECT_EQ(table->slots[2].Nam.Str(), "Two");
    EXPECT_EQ(table->slots[3].Nam.Str(), "Name");
    EXPECT_EQ(std::memcmp(table.get(), expected.get(), kToolTableSize), 0);
}

}  // namespace
}  // namespace quor
namespace quor {
namespace {

// Command 859 of the drawing workspace: the machining-property store in the
// viewer (an "X" typed at the end of its first line and saved reaches that
// file); without a store a prompt line and no viewer (its Esc is left over)
// and no store made.
TEST_F(TextViewerTest, PropertyStoreCommandShowsTheStoreOrSaysThereIsNone) {
    const TCommandHandler show = CommandHandlerOf(859);
    ASSERT_TRUE(show != nullptr && show != CommandNotAvailable);
    WriteAll(RunPath("EIGENSCH.TMP"), "1 Contour 1\r\n2 Hole\r\n");
    Script("key End\ntext X\nkey Esc\nanswer yes\n");
    CurrentCommand = 859;
    show();
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(ReadAll(RunPath("EIGENSCH.TMP")), "1 Contour 1X\r\n2 Hole\r\n");

    std::remove(RunPath("EIGENSCH.TMP").c_str());
    StripInUse = 0;
    Script("key Esc\n");
    show();
    EXPECT_FALSE(Backend().ScriptEmpty()) << "a viewer opened";
    EXPECT_NE(StripInUse & 2, 0) << "no prompt line";
    EXPECT_FALSE(Exists(RunPath("EIGENSCH.TMP")));
}

}  // namespace
}  // namespace quor
