#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "foundation/base/StandIns.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

using Fields = std::array<TParamField, kParamOutputRecord>;

TParamField Field(char kind, const char* label, f32 value, u8 width = 8) {
    TParamField f;
    f.Kind = kind;
    f.Label = label;
    f.Value = value;
    f.Width = width;
    return f;
}

TPopupList* NewList(std::initializer_list<const char*> entries) {
    TPopupList* list = nullptr;
    NewPopupList(list);
    int k = 0;
    for (const char* e : entries) list->Entries[std::size_t(k++)] = e;
    return list;
}

// What the hooks saw; the hooks are put back after each test.
struct HookLog {
    std::vector<i16> layers;
    std::vector<std::pair<i16, u8>> tools;
    std::vector<std::array<i32, 4>> previews;
    std::string previewTool;
    std::vector<std::string> pictures;
    std::array<i32, 4> pictureRect{};
    Image shot;
    HeadlessBackend* backend = nullptr;
};
HookLog* gLog = nullptr;

class ParamDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        log_.backend = &Backend();
        gLog = &log_;
    }
    // The hooks a test installs go back to the program's wiring with the
    // next test's fixture.
    void TearDown() override {
        RedrawRequest = 0;
        gLog = nullptr;
        UiTest::TearDown();
    }
    u8 Run(std::span<TParamField> f, i32 count, const std::string& script, i16 placement = 5, i16 arrowMode = 0) {
        Script("polls 20\n" + script + "\n");
        u8 result = 0;
        ParamDialog("Test", f, count, placement, arrowMode, result);
        if (count >= 128) WaitMouseRelease();  // the dialog left the release to us
        EXPECT_TRUE(Backend().ScriptEmpty());
        return result;
    }
    HookLog log_;
};

// F9 in a number field: a picture of the dialog while it is open.
void SnapshotScreen() { gLog->shot = gLog->backend->Screen(); }

TEST_F(ParamDialogTest, KeysMoveTheFocusAndEndTheDialog) {
    struct Case {
        const char* kinds;
        f32 start;  // field 1's value
        f32 max;    // field 1's upper limit
        i32 flags;  // added to the count
        std::string script;
        u8 result;
        int focus;
        f32 value;  // field 1's value afterwards
    } cases[] = {
        {"II", 1, 9999.999f, 0, "key Enter\nkey Enter", 2, 2, 1},
        {"II", 1, 9999.999f, 0, "key Enter\nkey Down\nkey F1", 8, 2, 1},  // Down in the last field stays
        {"IB", 1, 9999.999f, 0, "key Enter\nkey Tab\nkey F1", 8, 2, 1},   // so does Tab on a yes/no field
        {"IB", 1, 9999.999f, 0, "key Up\nkey F1", 8, 1, 1},               // Up in the first field
        {"I", 1, 4, 0, "key 5\nkey Enter\nkey 3\nkey Enter", 2, 1, 3},   // 5 is above the limit
        {"I", 1, 9999.999f, 0, "key Ctrl+Y\nkey x\nkey Enter\nkey Ctrl+Y\nkey 6\nkey Enter", 2, 1, 6},  // no number
        {"DI", 0, 1, 0, "key J\nkey Tab", 5, 2, 1},                       // yes ends the dialog
        {"DI", 0, 1, 0, "key N\nkey Tab\nkey F1", 8, 2, 0},
        {"DI", 1, 1, 0, "key Tab\nkey F1", 8, 2, 1},                      // already yes: no trap
        {"FIF", 0, 1, 0, "key Enter", 2, 2, 0},                           // F fields are skipped
        {"IFI", 1, 9999.999f, 0, "key Enter\nkey Up\nkey F1", 8, 1, 1},   // also upwards
        {"FF", 0, 1, 0, "", 2, 2, 0},                                     // nothing to edit
        {"II", 1, 9999.999f, 0, "key F2", 9, 1, 1},
        {"II", 1, 9999.999f, 0, "key F3", 10, 1, 1},
        {"II", 1, 9999.999f, 0, "key Esc", 3, 1, 1},
        {"BI", 0, 1, 0, "key J\npolls 3\n" + Click("middle", 5, 5) + "polls 3\nmove 5 5", 9, 1, 1},  // the release shows with a move
        {"II", 1, 9999.999f, 256, "key 7\nkey Enter", 10, 2, 7},          // field 1 changed
        {"II", 1, 9999.999f, 256, "key Enter\nkey 7\nkey Enter", 2, 2, 1},
        {"BI", 0, 1, 256, "key J\nkey Esc", 3, 1, 0},                    // a cancel stays one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds + (": " + c.script));
        Fields f{};
        const std::string kinds = c.kinds;
        for (std::size_t k = 0; k < kinds.size(); ++k)
            f[k] = Field(kinds[k], "Field", kinds[k] == 'B' || kinds[k] == 'D' ? 0 : 1, kinds[k] == 'B' ? 5 : 8);
        f[0].Value = c.start;
        f[0].Max = c.max;
        if (kinds[0] == 'D' || kinds[0] == 'B' || kinds[0] == 'F') f[0].Min = 0;
        EXPECT_EQ(Run(f, i32(kinds.size()) + c.flags, c.script), c.result);
        EXPECT_EQ(f[19].Min, f32(c.focus));
        EXPECT_EQ(f[19].Decimals, c.result);
        EXPECT_EQ(f[0].Value, c.value);
    }
}

TEST_F(ParamDialogTest, CancelRestoresTheFieldsAndTheOutputRecordTellsWhatChanged) {
    const Image before = StripedScreen();
    struct Case {
        const char* script;
        u8 result;
        const char* text;
        f32 real, yes;
        u8 changed;
        u8 yesDecimals;
    } cases[] = {
        {"key Ctrl+Y\nkey x\nkey Enter\nkey 2\nkey Enter\nkey J\nkey Esc", 3, "abc", 1.5f, 0, 0, 0},
        {"key Ctrl+Y\nkey x\nkey Enter\nkey 2\nkey Enter\nkey J\nkey F2", 9, "x", 2, 1, 1, 9},
        {"key Enter\nkey Enter\nkey F1", 8, "abc", 1.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Fields f{};
        f[0] = Field('T', "Name:", 0);
        f[0].Text = "abc";
        f[1] = Field('R', "Real:", 1.5f);
        f[1].Decimals = 2;
        f[2] = Field('B', "Yes or no:", 0, 5);
        f[3] = Field('A', "Choice:", 1);
        f[3].List = NewList({"one", "two"});
        f[19].Decimals = 77;
        EXPECT_EQ(Run(f, 4, c.script), c.result);
        EXPECT_EQ(f[0].Text.Str(), c.text);
        EXPECT_EQ(f[1].Value, c.real);
        EXPECT_EQ(f[2].Value, c.yes);
        EXPECT_EQ(f[3].List, nullptr);  // freed by the dialog
        EXPECT_EQ(f[19].Min, 3);
        EXPECT_EQ(f[19].Width, c.changed);
        EXPECT_EQ(f[19].Decimals, c.result);
        EXPECT_EQ(f[1].Decimals, 0);
        EXPECT_EQ(f[2].Decimals, c.yesDecimals);  // results above 8 go to the focused field too
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(ParamDialogTest, RefusesOrCutsWhatItCannotShow) {
    const Image before = StripedScreen();
    Fields f{};
    f[19].Decimals = 77;
    EXPECT_EQ(Run(f, 0, ""), 3);
    EXPECT_EQ(f[19].Decimals, 3);  // the wrappers read the result from here
    EXPECT_TRUE(SameScreen(before));
    EXPECT_EQ(ParamDialogPlain("Test", f, 0), 3);

    // Without room for the output record nothing is shown and nothing
    // written behind the array; the lists are freed all the same.
    std::array<TParamField, 5> few{};
    few[0] = Field('A', "Choice:", 1);
    few[0].List = NewList({"one"});
    few[1] = Field('I', "Number:", 4);
    EXPECT_EQ(Run(few, 2, ""), 3);
    EXPECT_EQ(few[0].List, nullptr);
    EXPECT_EQ(few[1].Value, 4);
    EXPECT_TRUE(SameScreen(before));

    // A count above the array's length shows the array.
    for (TParamField& p : f) p = Field('I', "Number:", 2);
    EXPECT_EQ(Run(f, 40, "key PgUp\nkey Esc"), 3);
    EXPECT_EQ(f[19].Min, 1);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(ParamDialogTest, LabelsShowTheirNameAndUnitApart) {
    HelpHook = SnapshotScreen;
    Fields f{};
    f[0] = Field('S', "Level Z        [mm]:", 1);
    f[1] = Field('S', "Depth:5", 2);
    Run(f, 2, "key F9\nkey Esc", 1);
    const TParamDialogLayout l = ParamDialogLayout("Test", f, 2, 1);
    const Image& s = log_.shot;
    auto ink = [&](int row, i32 x1, i32 x2) {
        int n = 0;
        for (i32 y = 16 * row; y < 16 * row + 16; ++y)
            for (i32 x = x1; x <= x2; ++x) n += s.At(x, y) == 0x000000;
        return n;
    };
    const i32 labelX = 8 * l.labelColumn, valueX = 8 * l.valueColumn;
    const i32 nameEnd = labelX + TextWidthSmall("Level Z"), unitStart = valueX - 8 - TextWidthSmall("[mm]");
    EXPECT_GT(ink(l.firstRow, labelX, nameEnd), 20);
    EXPECT_EQ(ink(l.firstRow, nameEnd + 2, unitStart - 2), 0);
    EXPECT_GT(ink(l.firstRow, unitStart, valueX - 8), 20);
    EXPECT_EQ(ink(l.firstRow, valueX - 7, valueX - 3), 0);  // no colon
    const i32 depthEnd = labelX + TextWidthSmall("Depth");
    EXPECT_GT(ink(l.firstRow + 1, labelX, depthEnd), 20);
    EXPECT_EQ(ink(l.firstRow + 1, depthEnd + 2, valueX - 3), 0);  // cut at the colon
}

TEST_F(ParamDialogTest, PicturesWidenTheWindowAndAddRowsAboveTheFields) {
    struct Case {
        i16 pictureWidth, pictureHeight;
        u8 toolFlags;
        const char* title;
        i16 placement;
        i16 right, bottom, pictureRows, firstRow, valueColumn;
    } cases[] = {
        {0, 0, 0, "Test", 1, 208, 72, 0, 2, 17},
        {300, 100, 0, "Test", 1, 312, 184, 7, 9, 30},   // 38 characters of picture
        {300, 100, 1, "Test", 1, 416, 216, 9, 11, 43},  // and 13 for the tool preview
        {300, 20, 0, "Test", 1, 312, 104, 2, 4, 30},
        {8, 20, 1, "Test", 1, 208, 216, 9, 11, 17},     // at least 9 rows with a tool
        {1, 100, 0, "Test", 1, 208, 72, 0, 2, 17},      // too small: no picture
        {0, 0, 0, "A title of thirty-five characters..   ", 1, 304, 72, 0, 2, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        Fields f{};
        f[0] = Field('W', "Tool:", 1);
        f[0].ToolFlags = c.toolFlags;
        f[1] = Field('S', "Depth:", 1);
        f[1].PictureName = "PIC.GIF";
        f[1].PictureWidth = c.pictureWidth;
        f[1].PictureHeight = c.pictureHeight;
        const TParamDialogLayout l = ParamDialogLayout(c.title, f, 2, c.placement);
        EXPECT_EQ(l.left, 0);
        EXPECT_EQ(l.top, 0);
        EXPECT_EQ(l.right, c.right);
        EXPECT_EQ(l.bottom, c.bottom);
        EXPECT_EQ(l.pictureRows, c.pictureRows);
        EXPECT_EQ(l.firstRow, c.firstRow);
        EXPECT_EQ(l.valueColumn, c.valueColumn);
    }
    // Placement 9: the bottom-right corner, on the 8 x 16 grid.
    Fields f{};
    f[0] = Field('S', "Depth:", 1);
    const TParamDialogLayout l = ParamDialogLayout("Test", f, 1, 9);
    EXPECT_EQ(l.left, (ScreenWidth - 208) / 8 * 8);
    EXPECT_EQ(l.top, (ScreenHeight - 56) / 16 * 16);
}

void RecordPicture(const std::string& name, i32 x, i32 y, i32 w, i32 h, i32) {
    gLog->pictures.push_back(name);
    gLog->pictureRect = {x, y, w, h};
}
void RecordPreview(i16 l, i16 t, i16 r, i16 b, const TToolRecord& tool, u8) {
    gLog->previews.push_back({l, t, r, b});
    gLog->previewTool = tool.Nam.Str();
}

TEST_F(ParamDialogTest, PictureAndToolPreviewFollowTheFocus) {
    NewParamBlock();
    TToolRecord tool{};
    tool.Nam = "Cutter five";
    PutTool(tool, 5);
    Fields f{};
    f[0] = Field('W', "Tool:", 5);
    f[0].ToolFlags = 1;
    f[1] = Field('S', "Depth:", 1);
    f[1].PictureName = "PIC.GIF";
    f[1].PictureWidth = 300;
    f[1].PictureHeight = 100;
    const TParamDialogLayout l = ParamDialogLayout("Test", f, 2, 1);
    const i32 areaBottom = 29 + 16 * l.pictureRows;

    // Without hooks: the area filled, the preview an empty white box.
    HelpHook = SnapshotScreen;
    Run(f, 2, "key F9\nkey Esc", 1);
    EXPECT_EQ(log_.shot.At(l.right - 60, areaBottom - 70), 0xFFFFFFu);
    EXPECT_EQ(log_.shot.At(l.left + 20, areaBottom), 0x000000u);  // the line along the bottom

    DrawPictureByNameHook = RecordPicture;
    DrawToolPreviewHook = RecordPreview;
    Run(f, 2, "key Enter\nkey Esc", 1);
    // Field 1 has no picture; field 2's is drawn standing on the area's bottom.
    ASSERT_EQ(log_.pictures.size(), 1u);
    EXPECT_EQ(log_.pictureRect, (std::array<i32, 4>{6, areaBottom - 100, 300, 100}));
    ASSERT_FALSE(log_.previews.empty());
    EXPECT_EQ(log_.previews.back(), (std::array<i32, 4>{l.right - 110, areaBottom - 143, l.right - 6, areaBottom - 1}));
    EXPECT_EQ(log_.previewTool, "Cutter five");
}

TEST_F(ParamDialogTest, MouseOnButtonsRowsAndOutside) {
    // Placement 1, two fields: the window is (0, 0) - (208, 72), field 2's
    // row from y 48; OK 160..182, Abbruch 182..204, the arrow 138..160.
    struct Case {
        const char* name;
        std::string script;
        i32 flags;
        i16 arrowMode;
        u8 result;
        int focus;
    } cases[] = {
        {"OK", Click("left", 171, 15), 0, 0, 8, 1},
        {"Abbruch", Click("left", 193, 15), 0, 0, 3, 1},
        {"arrow", Click("left", 149, 15), 0, 1, 10, 1},
        {"no arrow", Click("left", 149, 15) + "polls 5\nkey Esc", 0, 0, 3, 1},  // a drag of the title strip
        {"row 2", Click("left", 100, 55) + "key Esc", 0, 0, 3, 2},
        {"outside", Click("left", 500, 400) + "key Esc", 0, 0, 3, 2},
        {"outside ends", Click("left", 500, 400), 128, 0, 2, 2},
        {"dragged", "down left 50 10\npolls 3\nmove 114 42\npolls 3\nup left 114 42\npolls 5\n" +
                        Click("left", 235, 47), 0, 0, 8,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image before = StripedScreen();
        Fields f{};
        f[0] = Field('I', "First:", 1);
        f[1] = Field('I', "Second:", 2);
        EXPECT_EQ(Run(f, 2 + c.flags, c.script, 1, c.arrowMode), c.result);
        EXPECT_EQ(f[19].Min, f32(c.focus));
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(ParamDialogTest, ListFieldThroughItsPopup) {
    Fields probe{};
    probe[0] = Field('A', "Choice:", 1);
    const TParamDialogLayout l = ParamDialogLayout("Test", probe, 2, 1);
    const i32 x = 8 * l.valueColumn + 4, entry2 = 16 * (l.firstRow + 2) + 8;
    struct Case {
        const char* name;
        std::string script;
        u8 result;
        int focus;
        f32 value;
    } cases[] = {
        {"keys", "key Down\nkey Down\nkey Enter\nkey F1", 8, 2, 2},  // entry 3 kept within Max 2
        {"click", Click("left", x, entry2) + "key Tab\nkey F1", 8, 2, 2},
        {"click stays", Click("left", x, entry2) + "key F1", 8, 1, 2},
        {"cancel", "key Down\nkey Esc", 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields f{};
        f[0] = Field('A', "Choice:", 1);
        f[0].List = NewList({"one", "two", "three"});
        f[0].Min = 1;
        f[0].Max = 2;
        f[1] = Field('I', "Number:", 1);
        EXPECT_EQ(Run(f, 2, c.script, 1), c.result);
        EXPECT_EQ(f[19].Min, f32(c.focus));
        EXPECT_EQ(f[0].Value, c.value);
        EXPECT_EQ(f[0].List, nullptr);
    }
    // A list with nothing to show (no entries, or no room for one) has no
    // editor: the focus goes past it instead of running it again and again.
    for (u8 width : {u8(8), u8(0)}) {
        SCOPED_TRACE(width);
        Fields f{};
        f[0] = Field('A', "Choice:", 1, width);
        f[0].List = NewList(width ? std::initializer_list<const char*>{} : std::initializer_list<const char*>{"one"});
        f[1] = Field('I', "Number:", 1);
        EXPECT_EQ(Run(f, 2, "key F1", 1), 8);
        EXPECT_EQ(f[19].Min, 2);
        EXPECT_EQ(f[0].List, nullptr);
    }
}

bool PickSeven(i16& layer) {
    gLog->layers.push_back(layer);
    layer = 7;
    return true;
}
void ChooseSevenMore(i16& tool, u8 kind) {
    gLog->tools.push_back({tool, kind});
    tool = i16(tool + 7);
}

TEST_F(ParamDialogTest, LayerAndToolFieldsUseTheirChoosers) {
    struct Case {
        const char* name;
        char kind;
        f32 start, max;
        u8 toolFlags;
        bool hooks;
        const char* script;
        u8 result;
        f32 value;
    } cases[] = {
        {"layer picked", 'L', -2, 99, 0, true, "key F2\nkey Enter", 2, 7},  // F2 keeps the focus
        {"no layer chooser", 'L', 3, 99, 0, false, "key F2\nkey Enter", 2, 3},
        {"tool chosen", 'W', 5, 99, 0x31, true, "key F2\nkey F1", 8, 12},
        {"F4 as well", 'W', 5, 99, 0x31, true, "key F4\nkey F1", 8, 12},
        {"no tool field", 'W', 5, 99, 0, true, "key F2\nkey F1", 8, 5},
        {"no tool chooser", 'W', 5, 99, 0x31, false, "key F2\nkey F1", 8, 5},
        {"tool clamped", 'W', 5, 20, 0, true, "key 3\nkey 0\nkey Enter\nkey Enter", 2, 20},
        {"layer refused", 'L', 5, 20, 0, true, "key 3\nkey 0\nkey Enter\nkey 9\nkey Enter", 2, 9},
    };
    // Without choosers the hooks hold their stand-ins, which choose nothing.
    const PickLayerProc noLayerChooser = &StandIn<"Toolkit.PickLayerHook", PickLayerProc>::Call;
    const ToolChoiceProc noToolChooser = &StandIn<"Toolkit.ToolChoiceHook", ToolChoiceProc>::Call;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.layers.clear();
        log_.tools.clear();
        PickLayerHook = c.hooks ? PickSeven : noLayerChooser;
        ToolChoiceHook = c.hooks ? ChooseSevenMore : noToolChooser;
        Fields f{};
        f[0] = Field(c.kind, "Number:", c.start);
        f[0].Min = -99;
        f[0].Max = c.max;
        f[0].ToolFlags = c.toolFlags;
        EXPECT_EQ(Run(f, 1, c.script), c.result);
        EXPECT_EQ(f[0].Value, c.value);
    }
    // What the choosers were given: a negative layer as 0, the tool with its kind.
    PickLayerHook = PickSeven;
    ToolChoiceHook = ChooseSevenMore;
    log_.layers.clear();
    log_.tools.clear();
    Fields f{};
    f[0] = Field('L', "Layer:", -2);
    f[0].Min = -99;
    f[1] = Field('W', "Tool:", 5);
    f[1].ToolFlags = 0x31;
    Run(f, 2, "key F2\nkey Enter\nkey F2\nkey F1");
    EXPECT_EQ(log_.layers, std::vector<i16>{0});
    ASSERT_EQ(log_.tools.size(), 1u);
    EXPECT_EQ(log_.tools[0], (std::pair<i16, u8>{5, 3}));
}

void RequestRedraw() { RedrawRequest = 1; }

TEST_F(ParamDialogTest, ViewRedrawWhileEditingKeepsTheValue) {
    // A redraw ends the edit with 3 at once, whatever the text holds: an
    // empty or out-of-range text must neither loop nor reach the field.
    HelpHook = RequestRedraw;
    struct Case {
        const char* script;
    } cases[] = {{"key Ctrl+Y\nkey F9\nkey F1"}, {"key 7\nkey F9\nkey F1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Fields f{};
        f[0] = Field('I', "Number:", 3);
        f[0].Max = 4;
        f[0].Min = 1;
        EXPECT_EQ(Run(f, 1, c.script), 8);
        EXPECT_EQ(f[0].Value, 3);
        EXPECT_EQ(RedrawRequest, 1);  // the caller still learns of the redraw
        RedrawRequest = 0;
    }
}

TEST_F(ParamDialogTest, AskFourRealsWritesTheValuesBack) {
    f32 a = 1, b = 2, c = 3, d = 4;
    u8 result = 0;
    Script("polls 20\nkey Enter\nkey 5\nkey F1\n");
    AskFourReals("Four", "A:", a, "B:", b, "C:", c, "D:", d, 2, result);
    EXPECT_EQ(result, 8);
    EXPECT_EQ((std::array<f32, 4>{a, b, c, d}), (std::array<f32, 4>{1, 5, 3, 4}));
    Script("polls 20\nkey 9\nkey Esc\n");
    AskFourReals("Four", "A:", a, "B:", b, "C:", c, "D:", d, 4, result);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(a, 1);
}

}  // namespace
}  // namespace quor::test
