// The layout functions that stand in the menus as commands of their own
// (22, 25, 28-35), run through the drawing workspace's handlers with their
// dialogs and picks answered by script: on the current layer (the other
// layer untouched) and on all layers, each logged under its own code with
// the caption of its entry in the layout-functions menu, and one undo
// giving back both layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cycles/SnapInputCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "ui/MenuLists.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::RectRecords;
using test::TypedField;
using test::WriteRecords;

// Layer 0: a 10 x 20 rectangle; layer 1: another one; limits 0..100.
const Records kCommandLayer0 = RectRecords(10, 10, 20, 30);
const Records kCommandLayer1 = RectRecords(60, 60, 70, 80);

struct CommandBox {
    f32 x0, y0, x1, y1;
};

CommandBox CommandBoxOf(const Records& r) {
    CommandBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const TVectorRecord& x : r) {
        if (x.kind != 10 && x.kind != 11) continue;
        b.x0 = std::min(b.x0, f32(x.x));
        b.y0 = std::min(b.y0, f32(x.y));
        b.x1 = std::max(b.x1, f32(x.x));
        b.y1 = std::max(b.y1, f32(x.y));
    }
    return b;
}

void ExpectCommandBox(const Records& r, const CommandBox& want, const std::string& what) {
    const CommandBox got = CommandBoxOf(r);
    EXPECT_NEAR(got.x0, want.x0, 1e-3) << what;
    EXPECT_NEAR(got.y0, want.y0, 1e-3) << what;
    EXPECT_NEAR(got.x1, want.x1, 1e-3) << what;
    EXPECT_NEAR(got.y1, want.y1, 1e-3) << what;
}

std::string CommandClickAt(i32 sx, i32 sy) {
    const std::string at = std::to_string(sx) + " " + std::to_string(sy);
    return "move " + at + "\npolls 3\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 3\n";
}

// A left click on a world point of the view.
std::string CommandPick(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(x, y, sx, sy);
    return CommandClickAt(sx, sy);
}

// Where every command starts: its lists open 32 pixels above.
constexpr i32 kCommandMouseX = 300, kCommandMouseY = 300;

// The row entry of the row-or-grid list of the row of copies.
std::string RowOfCopiesEntry() {
    TMenuList list;
    InitMenuList(list);
    list.X = i16(kCommandMouseX);
    list.Y = i16(kCommandMouseY - 32);
    list.Title = MessageText(579, -kMessageTextLength);
    list.Captions[0] = MessageText(1722, -kMessageTextLength);
    list.Keywords[0] = "REIHE";
    list.Captions[1] = MessageText(574, -kMessageTextLength);
    list.Keywords[1] = "SCHMulti";
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[0];
    return CommandClickAt((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

class LayoutFunctionCommands : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        NewParamBlock();
        AllocUndoStacks();
        StartupSettings.SnapSquare = 0;
        StartupSettings.SnapLayer = kSnapNothing;
        LayerCount = 1;
        CurrentLayer = 0;
    }
    void Arrange(u8 mode) {
        WriteRecords("Layer0.TMP", kCommandLayer0);
        WriteRecords("Layer1.TMP", kCommandLayer1);
        WriteRecords("VekAR1.TMP", {});
        SelectionPresent = 0;
        CountAllLayerRecords();
        LayoutLimits = MakeBox(0, 0, 100, 100);
        AllLayersMode = mode;
    }
    void Run(TCommandCode code, const std::string& script) {
        Script("move " + std::to_string(kCommandMouseX) + " " + std::to_string(kCommandMouseY) + "\npolls 3\n");
        test::Drain(Backend());
        Script(script);
        CurrentCommand = code;
        const TCommandHandler h = CommandHandlerOf(code);
        ASSERT_TRUE(h != nullptr && h != CommandNotAvailable) << code;
        h();
        EXPECT_TRUE(Backend().ScriptEmpty()) << "the dialogs asked for less than the script answers";
    }
};

TEST_F(LayoutFunctionCommands, EachCodeOnTheCurrentLayerAndOnAllLayersLoggedAndUndoneOnce) {
    const struct {
        TCommandCode code;
        std::string (*script)();
        CommandBox current;         // layer 0 in current-layer mode
        CommandBox all0, all1;      // both layers in all-layers mode
    } cases[] = {
        // Mirrored in X about the extent: the layer's own (only its start
        // point shows it) or both layers' (10..70).
        {25, [] { return std::string("key Enter\npolls 3\nkey Enter\npolls 3\n"); }, {10, 10, 20, 30},
         {60, 10, 70, 30}, {10, 60, 20, 80}},
        // Height 20 measured between two picked points, 40 typed: twice the
        // size from the extent's lower left.
        {28, [] { return CommandPick(10, 10) + CommandPick(10, 30) + TypedField("40"); }, {10, 10, 30, 50}, {10, 10, 30, 50},
         {110, 110, 130, 150}},
        // A row of three, step the extent's width, none in y.
        {29, [] { return RowOfCopiesEntry() + TypedField("3") + "key Enter\npolls 3\n" + TypedField("0"); },
         {10, 10, 40, 30}, {10, 10, 140, 30}, {60, 60, 190, 80}},
        // Width 10 picked, 20 typed: x doubled only.
        {30, [] { return CommandPick(10, 10) + CommandPick(20, 10) + TypedField("20"); }, {10, 10, 30, 30}, {10, 10, 30, 30},
         {110, 60, 130, 80}},
        // Height 20 picked, 40 typed: y doubled only.
        {31, [] { return CommandPick(10, 10) + CommandPick(10, 30) + TypedField("40"); }, {10, 10, 20, 50}, {10, 10, 20, 50},
         {60, 110, 70, 150}},
        // 50 per cent: x halved from the extent's left.
        {32, [] { return TypedField("50"); }, {10, 10, 15, 30}, {10, 10, 15, 30}, {35, 60, 40, 80}},
        // Moved by (5, 5).
        {33, [] { return TypedField("5") + TypedField("5"); }, {15, 15, 25, 35}, {15, 15, 25, 35}, {65, 65, 75, 85}},
        // The extent's lower left moved to (50, 20).
        {34, [] { return TypedField("50") + TypedField("20"); }, {50, 20, 60, 40}, {50, 20, 60, 40},
         {100, 70, 110, 90}},
        // 90 degrees about the centre of the limits (50, 50).
        {35, [] { return TypedField("90"); }, {70, 10, 90, 20}, {70, 10, 90, 20}, {20, 60, 40, 70}},
        // Centred in the limits: the extent's centre at (50, 50).
        {22, [] { return std::string(); }, {45, 40, 55, 60}, {20, 15, 30, 35}, {70, 65, 80, 85}},
    };
    for (const auto& c : cases) {
        for (u8 mode : {u8(0), u8(1)}) {
            const std::string what = std::to_string(c.code) + (mode ? " all layers" : " current layer");
            SCOPED_TRACE(what);
            Arrange(mode);
            std::remove(RunPath("MENUREC.TXT").c_str());
            Run(c.code, c.script());
            const Records layer0 = ReadRecords("Layer0.TMP"), layer1 = ReadRecords("Layer1.TMP");
            if (mode == 0) {
                ExpectCommandBox(layer0, c.current, what);
                EXPECT_EQ(Pack(layer1), Pack(kCommandLayer1)) << "the other layer moved";
            } else {
                ExpectCommandBox(layer0, c.all0, what + " layer 0");
                ExpectCommandBox(layer1, c.all1, what + " layer 1");
            }
            EXPECT_NE(Pack(layer0), Pack(kCommandLayer0)) << "layer 0 unchanged";
            if (c.code == 25 && mode == 0) {
                EXPECT_FLOAT_EQ(f32(layer0.at(0).x), 20.0f);  // the start point mirrored
            }
            // Logged under the code, with the caption of the menu's entry.
            if (const int entry = LayoutFunctionEntryOf(c.code)) {
                char key[16];
                std::snprintf(key, sizeof key, "#%04d : ", int(c.code));
                const std::string log = ReadAll(RunPath("MENUREC.TXT"));
                EXPECT_NE(log.find(key + LayoutFunctionCaption(entry)), std::string::npos) << log;
            }
            EXPECT_TRUE(TransformLogText.empty());
            // One undo gives back both layers.
            Run(kUndoCommand, "");
            EXPECT_EQ(Pack(ReadRecords("Layer0.TMP")), Pack(kCommandLayer0)) << "undone";
            EXPECT_EQ(Pack(ReadRecords("Layer1.TMP")), Pack(kCommandLayer1)) << "undone";
        }
    }
    AllLayersMode = 0;
}

}  // namespace
}  // namespace quor
