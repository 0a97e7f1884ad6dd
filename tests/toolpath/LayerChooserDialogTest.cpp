// The layer chooser window driven by scripts: where it puts its parts, the
// picking and ticking modes, mode 1's toggles, the text field of mode 7, a
// cancel that leaves the caller's flags, layers 48-50 through parameter
// record 19, and PickLayer on a caller's layer variable. With
// QUOR_TEST_PNG_DIR set, the windows are also written there as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "toolpath/LayerChoice.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/OwnButtons.h"

namespace quor::test {
namespace {

// Layout: a table over layer counts, modes and text rows, without a window.
TEST(LayerChoiceLayout, ColumnsRowsButtonsAndPlaces) {
    // Width and height follow from the entries: two columns of 280 between margins of 16 give 592,
    // and the height is 63 + 20 * (rows + textRows), so 31 layers with three text rows need 63 +
    // 20 * 19 = 443. In mode 1 each column also has a 24 pixel toggle and the columns start 312
    // apart, which gives 16 + 312 + 304 + 16 = 648.
    struct Case {
        int mode, layerCount, textRows;
        int rows, firstColumn, width, height;
    } cases[] = {
        {0, 9, 0, 5, 5, 592, 163},     // two columns of 5
        {0, 10, 0, 6, 6, 592, 183},    // 6 and 5
        {4, 50, 0, 26, 26, 592, 583},  // 26 and 25
        {1, 15, 0, 8, 8, 648, 223},    // with the input toggles
        {7, 31, 3, 16, 16, 592, 443},  // three text rows
        {2, 20, 0, 11, 11, 592, 283},  // centred
    };
    // These are the last coordinates of a 1280 by 1024 screen, not its size: a window at the right
    // edge has right equal to 1279.
    const i16 sw = 1279, sh = 1023;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.layerCount << " layers");
        const TLayerChoiceLayout lay = LayoutLayerChoice(c.mode, c.layerCount, c.textRows, sw, sh);
        EXPECT_EQ(lay.rows, c.rows);
        EXPECT_EQ(lay.right - lay.left, c.width);
        EXPECT_EQ(lay.bottom - lay.top, c.height);
        if (c.mode == 2) {
            // The centre lies on multiples of 8 and 16: 632 = 79 * 8 and 496 = 31 * 16. A window
            // of 592 by 283 thus starts at 632 - 296 = 336 and 496 - 141 = 355.
            EXPECT_EQ(lay.left, 632 - c.width / 2);
            EXPECT_EQ(lay.top, 496 - c.height / 2);
        } else {
            EXPECT_EQ(lay.right, sw);
            EXPECT_EQ(lay.top, 0);
        }
        const int step = c.mode == 1 ? 312 : 280;
        int inFirst = 0;
        // Layer 0 has an entry as well, so the loop includes layerCount. Entries fill the first
        // column before the second: with 6 rows, layer 7 lies in column 1, row 1.
        for (int n = 0; n <= c.layerCount; ++n) {
            const TButtonRec& e = lay.entries[std::size_t(n)];
            const int col = n / c.rows, row = n % c.rows;
            inFirst += col == 0;
            EXPECT_EQ(+e.left, lay.left + 16 + step * col) << n;
            EXPECT_EQ(+e.top, lay.top + 48 + 20 * row) << n;
            EXPECT_EQ(e.right - e.left, 280);
            EXPECT_EQ(e.bottom - e.top, 20);
            const TButtonRec& t = lay.toggles[std::size_t(n)];
            if (c.mode == 1) {
                EXPECT_EQ(+t.left, +e.right);
                EXPECT_EQ(t.right - t.left, 24);
                EXPECT_EQ(+t.top, +e.top);
            } else {
                EXPECT_EQ(+t.right, +t.left);
            }
        }
        EXPECT_EQ(inFirst, c.firstColumn);
        if (c.layerCount + 1 < kMaxLayers) {
            EXPECT_EQ(+lay.entries[std::size_t(c.layerCount + 1)].right, 0);
        }
        // The last entry of the second column keeps 16 pixels to the right edge.
        EXPECT_EQ(lay.entries[std::size_t(c.layerCount)].right + (c.mode == 1 ? 24 : 0), lay.right - 16);
        EXPECT_EQ(+lay.escButton.left, lay.right - 144);
        EXPECT_EQ(+lay.escButton.right, lay.right - 16);
        EXPECT_EQ(+lay.escButton.top, lay.top + 8);
        EXPECT_EQ(+lay.escButton.bottom, lay.top + 44);
        EXPECT_EQ(+lay.actionButton.left, lay.right - 272);
        EXPECT_EQ(+lay.actionButton.right, lay.right - 144);
        EXPECT_EQ(+lay.confirmArea.left, lay.left + 320);
        EXPECT_EQ(+lay.confirmArea.right, lay.left + 576);
        EXPECT_EQ(+lay.confirmArea.top, lay.top + 20 * c.rows + 52);
        EXPECT_EQ(lay.confirmArea.bottom - lay.confirmArea.top, 20);
    }
}

TEST(LayerChoiceLayout, TheTextFieldLiesBelowTheLayersOnACharacterRow) {
    for (const int layerCount : {15, 31, 49, 50}) {
        for (const int textRows : {2, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << layerCount << " layers, " << textRows << " rows");
            const TLayerChoiceLayout lay = LayoutLayerChoice(7, layerCount, textRows, 1279, 1023);
            const TButtonRec& f = lay.textField;
            if (textRows < 3) {
                EXPECT_EQ(+f.right, +f.left);
                continue;
            }
            EXPECT_EQ(+f.left, lay.left + 16);
            EXPECT_EQ(+f.right, lay.right - 16);
            EXPECT_EQ(f.bottom - f.top, 20);
            // The text sits in character cells of 8 by 16 pixels, so the field's top must be a
            // multiple of 16, and the cells must stay 2 pixels inside its left and right sides.
            EXPECT_EQ(f.top % 16, 0);
            EXPECT_EQ(lay.textRow * 16, +f.top);
            EXPECT_GE(lay.textColumn * 8, f.left + 2);
            EXPECT_LE((lay.textColumn + kLayerChoiceTextCells) * 8, f.right - 2);
            // Room for the caption box between the layers and the field.
            const TButtonRec& last = lay.entries[std::size_t(lay.rows - 1)];
            // Entry rows - 1 ends the first column, which is never shorter than the second, so no
            // other entry lies lower. The caption takes the 16 pixels above the field.
            EXPECT_GE(f.top - 16, +last.bottom);
            EXPECT_LE(+f.bottom, lay.bottom - 8);
        }
    }
    // Mode 8 has no text field; a screen too low for the text rows cuts them.
    EXPECT_EQ(+LayoutLayerChoice(8, 31, 3, 1279, 1023).textField.right, 0);
    const TLayerChoiceLayout low = LayoutLayerChoice(7, 50, 40, 1279, 767);
    EXPECT_LE(low.bottom, 767);
    // The screen has room for (768 - 63) / 20 = 35 rows, the 51 entries use 26 of them, and 9 of
    // the 40 wanted text rows remain. The window is then 63 + 20 * 35 = 763 high.
    EXPECT_EQ(low.textRows, (768 - 63) / 20 - 26);
}

// The standard colours of the old screen modes for codes 0..15, brighter
// and darker ones above, so that pictures show the layers' colours.
void LoadLayerPalette() {
    static const u32 kColours[32] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55,
        0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF, 0x804000, 0x008040, 0x400080, 0x808000, 0x008080, 0x800080,
        0xC06000, 0x00C060, 0x6000C0, 0xC0C000, 0x00C0C0, 0xC000C0, 0x806040, 0x408060, 0x604080, 0x404040};
    std::vector<u8> rgb;
    for (u32 c : kColours) {
        rgb.push_back(u8(c >> 16));
        rgb.push_back(u8(c >> 8));
        rgb.push_back(u8(c));
    }
    SetPaletteEntries(rgb.data(), 0, 32);
}

u32 CodePixel(i16 code) { return ColorRefToPixel(u32(ColorCodeToRgb(code))); }

// Fixture for the window tests. Click positions come from LayoutLayerChoice, whose rectangles the
// layout tests above check, and are turned into script text. Run plays the script against the
// chooser, Dump puts a screenshot into it, and Shot reads that picture once Run has returned. The
// layer state is global, so SetUp sets it anew for each test, and cases within a test set again
// what an earlier one may have changed.
class LayerChooserTest : public HeadlessTest {
protected:
    LayerChooserTest() : HeadlessTest(1024, 768) {}
    // The parameter block must exist before the defaults are put into it, and the defaults come
    // before the tool names, which are written on top of them.
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadLayerPalette();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = ScreenWidth;
        ViewBottom = ScreenHeight;
        LayerCount = 50;
        CurrentLayer = 2;
        for (int n = 0; n < kMaxLayers; ++n) LayerRecordCounts[n] = 10 * n;
        // Seven digits together with the 25 text lines added below fill the 12 characters of a
        // count text exactly.
        LayerRecordCounts[3] = 1234567;
        std::memset(LayerVisible, 1, sizeof LayerVisible);
        // Tool names for a few layers, one too long for its entry.
        auto* table = new TToolTable;
        ReadParamRecord(kToolTableRecord, table, i32(sizeof *table));
        const char* names[] = {"Engraver 0.2", "V-cutter 60 degrees", "End mill 3 mm", "Ball nose 1 mm",
                               "A tool with a name far too long to be shown whole"};
        for (int n = 0; n < 5; ++n) table->slots[n].Nam = names[n];
        WriteParamRecord(kToolTableRecord, table, i32(sizeof *table));
        delete table;
        // 25 text lines on layer 3, two on layer 1.
        ResetTextStore();
        // k runs on through both loops, so the lines get the numbers 1 to 27 without a gap: 1 and
        // 2 on layer 1, 3 to 27 on layer 3.
        int k = 1;
        for (int layer : {1, 1}) AddTextLine(k++, layer);
        for (int i = 0; i < 25; ++i) AddTextLine(k++, 3);
        // The variable is tested before use because a std::string must not be built from a null
        // pointer. An empty string means that no pictures are kept.
        pngDir_ = std::getenv("QUOR_TEST_PNG_DIR") ? std::getenv("QUOR_TEST_PNG_DIR") : "";
    }
    static void AddTextLine(int n, int layer) {
        TTextLine line;
        InitTextLine(line);
        line.text = "TEXT";
        line.layer = u16(layer);
        WriteTextLine(n, line);
    }

    // Press and release are separate script steps with polls between them, so that the chooser's
    // loop can see the button down before it goes up.
    static std::string Click(const std::string& button, i32 x, i32 y) {
        const std::string at = button + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return "polls 5\ndown " + at + "polls 3\nup " + at + "polls 5\n";
    }
    static std::string ClickOn(const TButtonRec& r) {
        return Click("left", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Uses the layer count and screen size of the moment, so a script must be built after SetUp
    // and run before either of them changes.
    TLayerChoiceLayout Lay(int mode, int textRows = 0) const {
        return LayoutLayerChoice(mode, LayerCount, textRows, ScreenWidth, ScreenHeight);
    }
    // Text rows are left at 0 even for mode 7: that window hangs from the top right corner, so
    // extra rows lengthen it downwards without moving an entry.
    std::string ClickLayer(int mode, int n) const { return ClickOn(Lay(mode).entries[std::size_t(n)]); }
    // A screen dump while the chooser is open, read back by Shot().
    std::string Dump(const std::string& name) const {
        return "polls 3\npng " + RunPath(name + ".png") + "\npolls 3\n";
    }
    // The dumped screen; with QUOR_TEST_PNG_DIR also the window alone there.
    Image Shot(const std::string& name, const TLayerChoiceLayout& lay) {
        Image img;
        EXPECT_TRUE(LoadImageFile(RunPath(name + ".png"), img)) << name;
        if (!pngDir_.empty() && img.w > 0) {
            Image window(lay.right - lay.left + 3, lay.bottom - lay.top + 3);
            for (i32 y = 0; y < window.h; ++y)
                for (i32 x = 0; x < window.w; ++x) window.Row(y)[x] = img.At(lay.left - 1 + x, lay.top - 1 + y);
            EXPECT_TRUE(SavePng(pngDir_ + "/layer-chooser-" + name + ".png", window));
        }
        return img;
    }
    bool Run(u8 mode, TLayerChoiceFlags& flags, const std::string& script, int textRows = 0,
             ShortStr* text = nullptr, int textMax = 255) {
        Script("polls 20\n" + script);
        ShortStr none;
        const bool r = RunLayerChoice(mode, flags, textRows, textMax, text ? *text : none);
        // Input left over means that the window closed too soon. This is also how a click that
        // must not close the window is tested: the steps after it must still be consumed. Each
        // script therefore has to end with the step that closes the window.
        EXPECT_TRUE(Backend().ScriptEmpty());
        return r;
    }
    static int Count(const Image& img, u32 pixel, const TButtonRec& r) {
        int n = 0;
        for (i32 y = r.top; y < r.bottom; ++y)
            for (i32 x = r.left; x < r.right; ++x) n += img.At(x, y) == pixel;
        return n;
    }
    // True when most of the rectangle shows the colour code.
    static bool Face(const Image& img, i16 code, const TButtonRec& r) {
        // An entry of 280 by 20 has 5600 pixels, so at least 2801 must match, which leaves room
        // for the name and count drawn over the colour.
        return Count(img, CodePixel(code), r) * 2 > (r.right - r.left) * (r.bottom - r.top);
    }
    static TLayerChoiceFlags Flags(std::initializer_list<int> ticked) {
        TLayerChoiceFlags f{};
        for (int n : ticked) f.flag[n] = 1;
        return f;
    }
    static std::vector<int> Ticked(const TLayerChoiceFlags& f) {
        std::vector<int> out;
        for (int n = 0; n < kMaxLayers; ++n)
            if (f.flag[n]) out.push_back(n);
        return out;
    }

    std::string pngDir_;
};

// Modes 0 and 5 treat a click on the current layer as leaving without a choice, while 4 and 10
// return true for it with the layer unchanged. F1 in mode 0 also returns true and keeps layer 2,
// so true does not mean that the layer is a different one. A click beside the window is ignored in
// mode 0: the Esc after it must still be consumed.
TEST_F(LayerChooserTest, PickingModesAndTheirWaysOut) {
    struct Case {
        const char* name;
        u8 mode;
        std::string script;
        bool result;
        u8 current;  // afterwards; 2 before
    } cases[] = {
        {"mode 0 picks", 0, ClickLayer(0, 7), true, 7},
        {"mode 0 on the current layer", 0, ClickLayer(0, 2), false, 2},
        {"mode 4 on the current layer", 4, ClickLayer(4, 2), true, 2},
        {"mode 4 picks layer 50", 4, ClickLayer(4, 50), true, 50},
        {"mode 3 picks", 3, ClickLayer(3, 0), true, 0},
        {"mode 5 picks", 5, ClickLayer(5, 26), true, 26},
        {"mode 5 on the current layer", 5, ClickLayer(5, 2), false, 2},
        {"mode 0 action button", 0, ClickOn(Lay(0).actionButton), false, 2},
        {"mode 3 spare confirm area", 3, ClickOn(Lay(3).confirmArea), false, 2},
        {"mode 4 Esc button", 4, ClickOn(Lay(4).escButton), false, 2},
        {"mode 0 Esc key", 0, "key Esc\n", false, 2},
        {"mode 5 right button", 5, Click("right", 100, 100), false, 2},
        {"mode 0 F1", 0, "key F1\n", true, 2},
        {"mode 0 click beside the window", 0, Click("left", 100, 100) + "key Esc\n", false, 2},
        {"mode 10 on the current layer", 10, ClickLayer(10, 2), true, 2},
        {"mode 10 picks", 10, ClickLayer(10, 9), true, 9},
        {"mode 10 action button does nothing", 10, ClickOn(Lay(10).actionButton) + ClickLayer(10, 9), true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentLayer = 2;
        TLayerChoiceFlags flags = Flags({1, 2, 3});
        const TLayerChoiceFlags before = flags;
        EXPECT_EQ(Run(c.mode, flags, c.script), c.result);
        EXPECT_EQ(CurrentLayer, c.current);
        // Picking must not touch the ticks, whether it ends with a choice or without.
        EXPECT_EQ(Ticked(flags), Ticked(before));
    }
}

// Clicks change the ticks inside the window, and the caller's flags follow on confirming. In the
// first case {1, 2} gains 3 and loses 1, giving {2, 3}. The spare confirm area acts like the
// action button: it confirms in mode 2, while in the picking mode 3 above it cancels. A click
// outside cancels mode 2 but is ignored in mode 12, where the later click on the action button
// still confirms with 5 ticked.
TEST_F(LayerChooserTest, TickingModesConfirmOrCancelWithoutWritingBack) {
    struct Case {
        const char* name;
        u8 mode;
        std::string script;
        bool result;
        std::vector<int> ticked;  // {1, 2} before
    } cases[] = {
        {"mode 2 OK", 2, ClickLayer(2, 3) + ClickLayer(2, 1) + ClickOn(Lay(2).actionButton), true, {2, 3}},
        {"mode 2 click outside", 2, ClickLayer(2, 3) + Click("left", 5, 5), false, {1, 2}},
        {"mode 2 spare confirm area", 2, ClickLayer(2, 4) + ClickOn(Lay(2).confirmArea), true, {1, 2, 4}},
        {"mode 6 Loeschen", 6, ClickLayer(6, 3) + ClickOn(Lay(6).actionButton), true, {1, 2, 3}},
        {"mode 6 Esc button", 6, ClickLayer(6, 3) + ClickOn(Lay(6).escButton), false, {1, 2}},
        {"mode 6 Esc key", 6, ClickLayer(6, 3) + "key Esc\n", false, {1, 2}},
        {"mode 12 right button", 12, ClickLayer(12, 2) + ClickLayer(12, 40) + Click("right", 5, 5), false, {1, 2}},
        {"mode 12 F1", 12, ClickLayer(12, 2) + ClickLayer(12, 40) + "key F1\n", true, {1, 40}},
        {"mode 12 click beside the window", 12, ClickLayer(12, 5) + Click("left", 5, 5) + ClickOn(Lay(12).actionButton),
         true, {1, 2, 5}},
        {"mode 8 Export", 8, ClickLayer(8, 0) + ClickOn(Lay(8).actionButton), true, {0, 1, 2}},
        {"mode 9 OK", 9, ClickLayer(9, 9) + ClickOn(Lay(9).actionButton), true, {1, 2, 9}},
        {"mode 11 OK", 11, ClickLayer(11, 11) + ClickOn(Lay(11).actionButton), true, {1, 2, 11}},
        {"mode 7 Esc", 7, ClickLayer(7, 7) + "key Esc\n", false, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerChoiceFlags flags = Flags({1, 2});
        EXPECT_EQ(Run(c.mode, flags, c.script), c.result);
        EXPECT_EQ(Ticked(flags), c.ticked);
        EXPECT_EQ(CurrentLayer, 2);
    }
}

TEST_F(LayerChooserTest, EntriesShowTheirFlagsInTheirColours) {
    // Mode 6: every entry in its layer colour, ticked ones crossed out.
    const TLayerChoiceLayout six = Lay(6);
    TLayerChoiceFlags flags = Flags({1, 2});
    EXPECT_TRUE(Run(6, flags, ClickLayer(6, 3) + Dump("mode6") + ClickOn(six.actionButton)));
    const Image s6 = Shot("mode6", six);
    for (int n : {0, 1, 2, 3, 4, 50}) {
        SCOPED_TRACE(n);
        const TButtonRec& e = six.entries[std::size_t(n)];
        EXPECT_TRUE(Face(s6, i16(LayerColor(i16(n))), e));
        const bool crossed = n >= 1 && n <= 3;
        EXPECT_EQ(Count(s6, CodePixel(12), e) > 20, crossed);
    }
    // Mode 12: ticked entries coloured, the others white.
    const TLayerChoiceLayout twelve = Lay(12);
    flags = Flags({1, 2, 49});
    // From {1, 2, 49} the clicks add 48 and 50 and take 2 away. The flags written back on
    // confirming then serve as the expectation for the picture.
    EXPECT_TRUE(Run(12, flags, ClickLayer(12, 48) + ClickLayer(12, 50) + ClickLayer(12, 2) + Dump("mode12") +
                                   ClickOn(twelve.actionButton)));
    EXPECT_EQ(Ticked(flags), (std::vector<int>{1, 48, 49, 50}));
    const Image s12 = Shot("mode12", twelve);
    for (int n : {0, 1, 2, 47, 48, 49, 50}) {
        SCOPED_TRACE(n);
        const bool ticked = flags.flag[n] != 0;
        const TButtonRec& e = twelve.entries[std::size_t(n)];
        EXPECT_TRUE(Face(s12, ticked ? i16(LayerColor(i16(n))) : i16(15), e));
        EXPECT_EQ(Count(s12, CodePixel(12), e), 0);
        // The tick box left of the count holds a black tick exactly when the
        // layer is chosen.
        const std::string count =
            LayerCountText(12, LayerEntryCount(12, n, CurrentLayer, LayerRecordCounts[n], 0), 0);
        // The box stands left of the count, so its place depends on the width of that text: 8
        // pixels of margin, the count, then 14 pixels for the box. Counting starts one pixel
        // inside the box to keep its frame out.
        const i32 bx = e.right - 8 - TextWidthSmall(count) - 14, by = (e.top + e.bottom) / 2 - 5;
        const TButtonRec inside = ButtonRec(0, bx + 1, by + 1, bx + 10, by + 10);
        EXPECT_EQ(Count(s12, CodePixel(274), inside) > 4, ticked);
    }
    // Mode 0 shows the current layer on its action button.
    const TLayerChoiceLayout zero = Lay(0);
    flags = Flags({0, 1, 2, 3, 4});
    // Leaving through the action button is a cancel here and returns false. The flags stay as set
    // and serve for mode 2 below, where layer 4 is ticked and so shows its colour.
    EXPECT_FALSE(Run(0, flags, Dump("mode0") + ClickOn(zero.actionButton)));
    EXPECT_TRUE(Face(Shot("mode0", zero), i16(LayerColor(2)), zero.actionButton));
    // Mode 2 centred.
    const TLayerChoiceLayout two = Lay(2);
    EXPECT_FALSE(Run(2, flags, Dump("mode2") + "key Esc\n"));
    EXPECT_TRUE(Face(Shot("mode2", two), i16(LayerColor(4)), two.entries[4]));
}

// The toggles write to the caller's flags at once, so Esc and the action button keep them. The
// result says whether a toggle was used, not whether a layer was picked: toggling 9 twice leaves
// the ticks as they were and still returns true, while a pick alone returns false and shows in
// CurrentLayer.
TEST_F(LayerChooserTest, Mode1TogglesActAtOnceAndPicksAsMode0) {
    const TLayerChoiceLayout lay = Lay(1);
    auto toggle = [&](int n) { return ClickOn(lay.toggles[std::size_t(n)]); };
    struct Case {
        const char* name;
        std::string script;
        bool result;  // whether a toggle was used
        std::vector<int> ticked;  // {0, 1, 2, 3} before
        u8 current;
    } cases[] = {
        {"toggles, then Esc", toggle(3) + toggle(7) + toggle(50) + "key Esc\n", true, {0, 1, 2, 7, 50}, 2},
        {"toggles, then the action button", toggle(1) + ClickOn(lay.actionButton), true, {0, 2, 3}, 2},
        {"toggled twice, then a pick", toggle(9) + toggle(9) + ClickOn(lay.entries[5]), true, {0, 1, 2, 3}, 5},
        {"a pick alone", ClickOn(lay.entries[5]), false, {0, 1, 2, 3}, 5},
        {"the current layer alone", ClickOn(lay.entries[2]), false, {0, 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentLayer = 2;
        TLayerChoiceFlags flags = Flags({0, 1, 2, 3});
        EXPECT_EQ(Run(1, flags, c.script), c.result);
        EXPECT_EQ(Ticked(flags), c.ticked);
        EXPECT_EQ(CurrentLayer, c.current);
    }
    CurrentLayer = 2;
    TLayerChoiceFlags flags = Flags({0, 1, 2, 3});
    EXPECT_TRUE(Run(1, flags, toggle(4) + Dump("mode1") + "key Esc\n"));
    const Image shot = Shot("mode1", lay);
    EXPECT_TRUE(Face(shot, i16(LayerColor(4)), lay.entries[4]));
    EXPECT_TRUE(Face(shot, 15, lay.entries[5]));
}

TEST_F(LayerChooserTest, Mode7TextFieldEditsTheRangeText) {
    // Three text rows are the least that bring the field. The case with two rows uses this same
    // rectangle to click where the field would be.
    const TLayerChoiceLayout lay = Lay(7, 3);
    const std::string field = ClickOn(lay.textField);
    // Typed text, given time to reach the field before the next click.
    auto type = [](const std::string& keys) { return keys + "polls 40\n"; };
    // The text follows the window's result. With room for 2 characters, "5" plus "-9" ends as
    // "5-". Esc inside the field ends the editing alone and keeps "5,8", while the Esc button of
    // the window drops both the new text and the tick on layer 4.
    struct Case {
        const char* name;
        int textRows, textMax;
        std::string script;
        bool result;
        std::string text;  // "5" before
        std::vector<int> ticked;
    } cases[] = {
        {"typed and exported", 3, 255, field + type("key Back\ntext 1-3,7\nkey Enter\n") + ClickLayer(7, 4) +
                                           ClickOn(lay.actionButton), true, "1-3,7", {4}},
        {"cut to textMax", 3, 2, field + type("text -9\nkey Enter\n") + ClickOn(lay.actionButton), true, "5-", {}},
        {"Esc in the field goes on", 3, 255, field + type("text ,8\nkey Esc\n") + ClickOn(lay.actionButton), true, "5,8", {}},
        {"cancelled", 3, 255, field + type("text ,8\nkey Enter\n") + ClickLayer(7, 4) + ClickOn(lay.escButton), false, "5",
         {}},
        {"two rows: no field", 2, 255, ClickOn(lay.textField) + ClickOn(lay.actionButton), true, "5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerChoiceFlags flags{};
        ShortStr text("5");
        EXPECT_EQ(Run(7, flags, c.script, c.textRows, &text, c.textMax), c.result);
        EXPECT_EQ(std::string(text.View()), c.text);
        EXPECT_EQ(Ticked(flags), c.ticked);
    }
    TLayerChoiceFlags flags = Flags({1, 2, 3});
    ShortStr text("1-3");
    EXPECT_TRUE(Run(7, flags, Dump("mode7") + ClickOn(lay.actionButton), 3, &text));
    const Image shot = Shot("mode7", lay);
    // The field is 592 - 32 = 560 wide and 20 high, so more than 5600 of its 11200 pixels must be
    // white.
    EXPECT_EQ(Count(shot, 0xFFFFFF, lay.textField) * 2 > 560 * 20, true) << "the white field";
}

TEST_F(LayerChooserTest, Layers48To50ReachTheCallerAndRecord19) {
    TLayerChoiceFlags record{};
    // The empty choice goes through the record first, so the chooser starts from what the store
    // gives back.
    WriteParamRecord(kExportLayerChoiceRecord, &record, i32(sizeof record));
    ReadParamRecord(kExportLayerChoiceRecord, &record, i32(sizeof record));
    const TLayerChoiceLayout lay = Lay(11);
    ASSERT_TRUE(Run(11, record, ClickLayer(11, 48) + ClickLayer(11, 49) + ClickLayer(11, 50) + ClickLayer(11, 47) +
                                    ClickOn(lay.actionButton)));
    WriteParamRecord(kExportLayerChoiceRecord, &record, i32(sizeof record));
    std::array<u8, kMaxLayers> stored{};
    // The record holds one byte per layer. Its size is checked before the read, so that the layers
    // at the end are known to be part of it.
    ASSERT_EQ(ParamRecordSize(kExportLayerChoiceRecord), i32(stored.size()));
    ReadParamRecord(kExportLayerChoiceRecord, stored.data(), i32(stored.size()));
    for (int n = 0; n < kMaxLayers; ++n) EXPECT_EQ(stored[std::size_t(n)], n >= 47 ? 1 : 0) << n;
    // The default record ticks every layer.
    ResetParamsToDefaults();
    ReadParamRecord(kExportLayerChoiceRecord, stored.data(), i32(stored.size()));
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 1), kMaxLayers);
}

// PickLayer works on the caller's variable: that layer plays the part of the current one while the
// window is open, and CurrentLayer is 2 again afterwards. A cancel leaves the variable as it was,
// even a 60 that lies past the layers.
TEST_F(LayerChooserTest, PickLayerShowsTheVariableAsCurrentAndKeepsTheCurrentLayer) {
    const TLayerChoiceLayout lay = Lay(4);
    struct Case {
        const char* name;
        i16 start;
        std::string script;
        bool result;
        i16 layer;
    } cases[] = {
        {"its own layer", 5, ClickLayer(4, 5), true, 5},
        {"another layer", 5, ClickLayer(4, 49), true, 49},
        {"the current layer", 5, ClickLayer(4, 2), true, 2},
        {"cancelled", 5, "key Esc\n", false, 5},
        {"negative starts at 0", -3, ClickLayer(4, 0), true, 0},
        {"past the layers, cancelled", 60, ClickOn(lay.actionButton), false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentLayer = 2;
        i16 layer = c.start;
        Script("polls 20\n" + c.script);
        EXPECT_EQ(PickLayer(layer), c.result);
        EXPECT_TRUE(Backend().ScriptEmpty());
        EXPECT_EQ(layer, c.layer);
        EXPECT_EQ(CurrentLayer, 2);
    }
    // While it runs, layer 5 is the one on the action button; the hidden
    // layer 6 shows white.
    LayerVisible[6] = 0;
    i16 layer = 5;
    Script("polls 20\n" + Dump("pick") + "key Esc\n");
    EXPECT_FALSE(PickLayer(layer));
    const Image shot = Shot("pick", lay);
    EXPECT_TRUE(Face(shot, i16(LayerColor(5)), lay.actionButton));
    EXPECT_TRUE(Face(shot, 15, lay.entries[6]));
    EXPECT_TRUE(Face(shot, i16(LayerColor(7)), lay.entries[7]));
    EXPECT_EQ(LayerVisible[6], 0);
}

// A redraw request while the chooser runs neither cancels it nor gets lost.
int RedrawPolls = 0;
// Counts every poll and makes its request at the 30th alone, so a request that gets lost is not
// made again. The counter is global because the hook is a plain function, and it has to be back at
// 0 before the window opens.
void AskRedrawOnce(TInputDevice*) {
    if (++RedrawPolls == 30) RedrawRequest = 1;
}

TEST_F(LayerChooserTest, TheScreenComesBackAndARedrawRequestIsKept) {
    const Image before = ClearScreen(0x336699);
    // The hook points to this local, so it must be cleared again before the test ends.
    TInputDevice device;
    device.poll = AskRedrawOnce;
    InputDeviceHook = &device;
    RedrawPolls = 0;
    TLayerChoiceFlags flags = Flags({1});
    // With the 20 polls from Run, 60 polls are asked for before the first click, so that the 30th
    // falls while the window is open. The tick and the confirming click after it show that the
    // request did not end the window.
    EXPECT_TRUE(Run(12, flags, "polls 40\n" + ClickLayer(12, 3) + ClickOn(Lay(12).actionButton)));
    InputDeviceHook = nullptr;
    EXPECT_GE(RedrawPolls, 30);
    EXPECT_EQ(Ticked(flags), (std::vector<int>{1, 3}));
    EXPECT_EQ(RedrawRequest, 1);
    RedrawRequest = 0;
    // Every pixel must match the screen from before, so the window has to put back what it
    // covered.
    EXPECT_EQ(Screen().px, before.px);
}

TEST_F(LayerChooserTest, WithoutAWindowNothingIsChosen) {
    // Without a backend there is no window to open, and both calls must return false and leave the
    // flags and the variable alone. The backend is set again at the end, before the fixture is
    // torn down.
    SetActiveBackend(nullptr);
    TLayerChoiceFlags flags = Flags({4});
    i16 layer = 7;
    EXPECT_FALSE(RunLayerChoiceSimple(6, flags));
    EXPECT_FALSE(PickLayer(layer));
    EXPECT_EQ(Ticked(flags), std::vector<int>{4});
    EXPECT_EQ(layer, 7);
    SetActiveBackend(&Backend());
}

}  // namespace
}  // namespace quor::test
