/*
 * Checks that buttons are drawn in the same rectangle in which they can be clicked. An image taken
 * before drawing is compared with the screen afterwards, and the box of changed pixels is held
 * against the button record. One test draws single buttons in their different looks; the other
 * draws the whole tool bar for every kind and checks its records, its empty columns and its hidden
 * buttons. The tool bar reads its kind from a global and leaves its records in StatusButtons and
 * ToolBarButtons, so the kind is set before drawing and the records are read after it.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

constexpr u32 kBlank = 0x010203;  // a screen colour no button uses

struct Box {
    i32 l = 0, t = 0, r = -1, b = -1;  // inclusive; empty when r < l
    bool Empty() const { return r < l; }
};

// The box of the pixels that differ from before.
Box ChangedBox(const Image& before, const Image& after) {
    // Starts inside out, so the first changed pixel sets all four sides. If nothing changed, r
    // stays at -1 and the box counts as empty. Both images need the same size, because before is
    // read at the coordinates of after.
    Box box{after.w, after.h, -1, -1};
    for (i32 y = 0; y < after.h; ++y)
        for (i32 x = 0; x < after.w; ++x)
            if (before.At(x, y) != after.At(x, y)) {
                box.l = std::min(box.l, x);
                box.t = std::min(box.t, y);
                box.r = std::max(box.r, x);
                box.b = std::max(box.b, y);
            }
    return box;
}

// Converts a colour code into the pixel form that the screen image holds, so that the two can be
// compared directly.
u32 CodePixel(i16 code) { return ColorRefToPixel(u32(ColorCodeToRgb(code))); }

// The looks differ in what the edges must show. Raised has colour code 8 at the right and bottom
// and the face at the left and top; Sunken has 8 at the left and top and 15 at the right and
// bottom; Flat shows the face on all sides. Inner only has to stay inside the record, and Nothing
// must leave the screen unchanged.
enum class Look : u8 { Raised, Sunken, Flat, Inner, Nothing };

// The drawn area of a record: right and bottom are one pixel inside.
void ExpectDrawnWithin(const Image& before, const Image& after, const TButtonRec& rec, Look look) {
    const Box box = ChangedBox(before, after);
    if (look == Look::Nothing) {
        EXPECT_TRUE(box.Empty());
        return;
    }
    // A failed ASSERT leaves only this function; the calling test goes on with its next check.
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.l, i32(rec.left));
    EXPECT_GE(box.t, i32(rec.top));
    EXPECT_LE(box.r, rec.right - 1);
    EXPECT_LE(box.b, rec.bottom - 1);
    if (look == Look::Inner) return;  // the shaded face leaves its rim
    // Face and frame reach all four edges of the drawn area.
    EXPECT_EQ(box.l, i32(rec.left));
    EXPECT_EQ(box.t, i32(rec.top));
    EXPECT_EQ(box.r, rec.right - 1);
    EXPECT_EQ(box.b, rec.bottom - 1);
}

// Edge midpoints: the frame's colours, or the face where there is no frame.
void ExpectEdges(const Image& s, const TButtonRec& rec, Look look, u32 face) {
    const i32 cx = (rec.left + rec.right - 1) / 2, cy = (rec.top + rec.bottom - 1) / 2;
    const i32 l = rec.left, t = rec.top, r = rec.right - 1, b = rec.bottom - 1;
    // Without a frame, as for Flat, all four sides keep the face colour.
    u32 left = face, top = face, right = face, bottom = face;
    if (look == Look::Raised) right = bottom = CodePixel(8);
    if (look == Look::Sunken) {
        left = top = CodePixel(8);
        right = bottom = CodePixel(15);
    }
    if (look == Look::Inner || look == Look::Nothing) return;
    EXPECT_EQ(s.At(l, cy), left);
    EXPECT_EQ(s.At(cx, t), top);
    EXPECT_EQ(s.At(r, cy), right);
    EXPECT_EQ(s.At(cx, b), bottom);
}

// Points around a record and whether the hit test takes them: inclusive
// on all four sides, nothing beyond.
void ExpectHitTable(const TButtonRec& rec) {
    const i32 cx = (rec.left + rec.right) / 2, cy = (rec.top + rec.bottom) / 2;
    const struct {
        i32 x, y;
        bool in;
    } points[] = {
        {rec.left, rec.top, true},         {rec.right, rec.bottom, true},
        {rec.right - 1, rec.bottom - 1, true}, {cx, cy, true},
        {rec.left - 1, cy, false},         {rec.right + 1, cy, false},
        {cx, rec.top - 1, false},          {cx, rec.bottom + 1, false},
        {rec.left - 1, rec.top - 1, false}, {rec.right + 1, rec.bottom + 1, false},
    };
    // For the record 40, 100, 120, 122 the point (120, 122) is a hit, although the last drawn
    // pixel is (119, 121).
    for (const auto& p : points) EXPECT_EQ(PointInRect(rec, p.x, p.y), p.in) << "at " << p.x << "," << p.y;
}

using OwnButtonsTest = UiTest;

TEST_F(OwnButtonsTest, ButtonsDrawInsideTheRectTheyAreHitIn) {
    ViewContext = 0;
    ToolBarKind = 1;
    LayerUsed[3] = 1;
    const u32 face = ColorRefToPixel(u32(ButtonFaceColor));
    // The numbers after the first argument are left, top, right and bottom.
    const TButtonRec wide = ButtonRec(1, 40, 100, 120, 122);
    const TButtonRec slot = ButtonRec(1, 200, 25, 225, 50);  // a tool-bar slot (the F2 mark is at y 42)
    const TButtonRec layer = ButtonRec(1, 300, 25, 375, 50);
    struct Case {
        const char* what;
        TButtonRec rec;
        // Some drawing functions take the record itself, others only a button number. For the
        // latter the row first stores its record in StatusButtons, where the function looks it up.
        std::function<void(const TButtonRec&)> draw;
        Look look;
        // Used for the sides without a frame colour. Sunken frames all four sides and Inner is not
        // probed, so the layer rows can pass 0.
        u32 face;
    } cases[] = {
        {"text raised", wide, [](const TButtonRec& r) { DrawTextButton("OK", r, 0, 274, false); }, Look::Raised, face},
        {"text pressed", wide, [](const TButtonRec& r) { DrawTextButton("OK", r, 0, 274, true); }, Look::Sunken, face},
        {"icon flat", slot, [](const TButtonRec& r) { DrawButton(" ", "KHilfe1", r, 0, 260, -1); }, Look::Flat, face},
        {"icon pressed", slot, [](const TButtonRec& r) { DrawButton(" ", "SPEICHE", r, 0, 260, 2); }, Look::Sunken,
         face},
        {"built-in centred with F2", slot, [](const TButtonRec& r) { DrawButton("\x07", "", r, 0, 260, 2); },
         Look::Sunken, face},
        {"built-in left with F2", slot, [](const TButtonRec& r) { DrawButton("\x0F", "", r, 0, 260, -1); },
         Look::Flat, face},
        {"built-in zoom raised", slot, [](const TButtonRec& r) { DrawButton("\x0B", "", r, 0, 260, 0); },
         Look::Raised, face},
        {"icon centred", slot, [](const TButtonRec& r) { DrawIconButtonCentred("Parameter", r, 260, false); },
         Look::Raised, CodePixel(510)},
        {"colour icon", wide, [](const TButtonRec& r) { DrawColourIconButton("UnDo", r, Rgb(10, 200, 30), true); },
         Look::Sunken, ColorRefToPixel(u32(Rgb(10, 200, 30)))},
        {"layer pressed", layer,
         [](const TButtonRec& r) {
             StatusButtons[0] = r;
             DrawLayerButton(3, true);
         },
         Look::Sunken, 0},
        {"layer", layer,
         [](const TButtonRec& r) {
             StatusButtons[0] = r;
             DrawLayerButton(3, false);
         },
         Look::Inner, 0},
        {"status pressed", slot,
         [](const TButtonRec& r) {
             StatusButtons[3] = r;
             DrawStatusButton(3, true, 2);
         },
         Look::Sunken, face},
        {"status released", slot,
         [](const TButtonRec& r) {
             StatusButtons[5] = r;
             DrawStatusButton(5, false, 2);
         },
         Look::Raised, face},
        {"status narrower than 16", ButtonRec(1, 200, 25, 215, 50),
         [](const TButtonRec& r) {
             // The width is 215 - 200 = 15, one below the 16 that this button needs to be drawn.
             // The record is still tested for hits like the others.
             StatusButtons[4] = r;
             DrawStatusButton(4, true, 2);
         },
         Look::Nothing, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts on a screen of one colour, so that nothing from the row before can
        // count as drawn.
        const Image before = ClearScreen(kBlank);
        c.draw(c.rec);
        ExpectDrawnWithin(before, Screen(), c.rec, c.look);
        ExpectEdges(Screen(), c.rec, c.look, c.face);
        ExpectHitTable(c.rec);
    }
}

class ToolBarTest : public HeadlessTest {
protected:
    ToolBarTest() : HeadlessTest(1280, 200) {}
};

struct Item {
    const char* what;  // "layer", "gap", "S<n>" a status button, else an icon name
    // Slots are counted from the right, so a higher number lies further left. For an item over
    // several slots this is its rightmost one.
    i32 slot;
};

TEST_F(ToolBarTest, RecordsMatchTheLayoutsAndHoldWhatIsDrawn) {
    // Indexed by the tool bar kind; entry 0 is empty because kind 0 draws nothing.
    const std::vector<Item> layouts[7] = {
        {},
        {{"layer", 1}, {"KHilfe1", 4}, {"Parameter", 5}, {"gap", 6}, {"GrafikHintG", 7}, {"GRAFIKAUSW", 8},
         {"HANDVERSCH", 9}, {"GRAFIKALLES", 10}, {"GRAFIKNEU", 11}, {"S2", 12}, {"S3", 13}, {"S4", 14},
         {"S7", 16}, {"S5", 17}, {"S6", 18}, {"EXPORTFR", 20}, {"Printer16", 21}, {"SPEICHE", 22}, {"ReDo", 23},
         {"UnDo", 24}, {"S8", 26}, {"S9", 28}},
        {{"layer", 1}, {"KHilfe1", 4}, {"Parameter", 5}, {"GRAFIKALLES", 6}, {"GRAFIKNEU", 7}, {"S2", 8},
         {"S3", 9}, {"S4", 10}},
        {{"layer", 1}, {"KHilfe1", 4}, {"Parameter", 5}, {"GRAFIKALLES", 6}, {"GRAFIKNEU", 7}, {"S2", 8},
         {"S3", 9}, {"S4", 10}, {"S6", 11}, {"ReDo", 12}, {"UnDo", 13}},
        {{"KHilfe1", 1}, {"Parameter", 2}, {"GRAFIKNEU", 3}, {"S2", 4}, {"S3", 5}, {"S4", 6}},
        {{"layer", 1}, {"KHilfe1", 4}, {"Parameter", 5}, {"gap", 6}, {"GRAFIKAUSW", 7}, {"HANDVERSCH", 8},
         {"GRAFIKALLES", 9}, {"GRAFIKNEU", 10}, {"S2", 11}, {"S3", 12}, {"S4", 13}},
        {{"layer", 1}, {"KHilfe1", 4}, {"Parameter", 5}, {"gap", 6}, {"GrafikHintG", 7}, {"HANDVERSCH", 8},
         {"GRAFIKALLES", 9}, {"GRAFIKNEU", 10}, {"S2", 11}, {"S3", 12}, {"S4", 13}, {"gap", 14}, {"S5", 15},
         {"S6", 16}, {"gap", 17}, {"SPEICHE", 18}, {"ReDo", 19}, {"UnDo", 20}},
    };
    const i32 W = ScreenWidth + 1;  // columns 0..ScreenWidth
    auto x = [](i32 n) { return ToolBarSlotX(n); };
    // Listed for each kind, since the value does not simply follow the last item: kind 4 ends with
    // slot 6 but expects x(9).
    const i32 promptRight[7] = {0, x(10) - 1, x(10) - 1, x(13) - 1, x(9), x(14) - 1, x(20)};
    ASSERT_GT(x(20), 640);
    CurrentLayer = 2;
    LayerUsed[2] = 1;

    // Runs one step beyond the valid kinds 1 to 6 on both sides. Kinds 0 and 7 must draw nothing
    // and leave PromptStripRight at -5; they leave the loop early, before layouts is read, which
    // has no entry 7.
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ToolBarKind = u8(kind);
        PromptStripRight = -5;
        // Fills all records with a small visible rectangle, so the checks on hidden buttons pass
        // only if DrawToolBar really rewrites those records.
        for (TButtonRec& b : StatusButtons) b = ButtonRec(1, 1, 1, 2, 2);
        for (TButtonRec& b : ToolBarButtons) b = ButtonRec(1, 1, 1, 2, 2);
        const Image before = ClearScreen(kBlank);
        DrawToolBar();
        if (kind < 1 || kind > 6) {
            EXPECT_TRUE(ChangedBox(before, Screen()).Empty());
            EXPECT_EQ(PromptStripRight, -5);
            continue;
        }
        EXPECT_EQ(PromptStripRight, promptRight[kind]);

        // Each record where its slots are; columns owned by an item.
        std::vector<const TButtonRec*> placed;
        // Marks each screen column that belongs to an item, gaps included; the other columns must
        // stay blank and take no click.
        std::vector<bool> owned(std::size_t(W), false);
        for (const Item& it : layouts[kind]) {
            SCOPED_TRACE(it.what);
            const std::string what = it.what;
            i32 last = it.slot;
            const TButtonRec* rec = nullptr;
            if (what == "layer") {
                // The layer button covers slots 1 to 3.
                last = 3;
                rec = &StatusButtons[0];
            } else if (what[0] == 'S' && what.size() == 2) {
                const int n = what[1] - '0';
                // Status buttons 8 and 9 are two slots wide.
                if (n >= 8) last = it.slot + 1;
                rec = &StatusButtons[n];
            } else if (what != "gap") {
                // An icon name has the same index in kToolBarIconNames as its record has in
                // ToolBarButtons, so the position found gives the record.
                const auto* end = kToolBarIconNames + kToolBarIcons;
                const auto* name = std::find_if(kToolBarIconNames, end, [&](const char* s) { return what == s; });
                // An unknown name must stop the test here, because the next line would read behind
                // the last record.
                ASSERT_NE(name, end);
                rec = &ToolBarButtons[name - kToolBarIconNames];
            }
            // As slots run from right to left, the left side comes from the highest slot and the
            // right side from the neighbour of the lowest. Slot 4 spans x(4) to x(3), and S8 at
            // slot 26 spans x(27) to x(25). The column at right already belongs to the neighbour
            // and is not marked.
            const i32 left = x(last), right = x(it.slot - 1);
            for (i32 c = left; c < right; ++c) owned[std::size_t(c)] = true;
            if (!rec) {
                // A gap has no record, but it is painted in the face colour over its full 25 by 25
                // pixels.
                EXPECT_EQ(CountPixels(ColorRefToPixel(u32(ButtonFaceColor)), left, 25, right - 1, 49), 25 * 25);
                continue;
            }
            EXPECT_EQ(rec->visible, 1);
            EXPECT_EQ(i32(rec->left), left);
            EXPECT_EQ(i32(rec->top), 25);
            EXPECT_EQ(i32(rec->right), right);
            EXPECT_EQ(i32(rec->bottom), 50);
            placed.push_back(rec);
            // The layer button is left out because its shaded face does not reach the rim, where
            // the blank colour may remain.
            if (what != "layer") {
                EXPECT_EQ(CountPixels(kBlank, left, 25, right - 1, 49), 0);  // the face fills it
            }
        }

        // Everything drawn lies in the strip 25..49 and in the columns of an item.
        const Image& s = Screen();
        const Box box = ChangedBox(before, s);
        EXPECT_GE(box.t, 25);
        EXPECT_LE(box.b, 49);
        for (i32 c = 0; c < W; ++c) {
            if (owned[std::size_t(c)]) continue;
            for (i32 y = 25; y < 50; ++y) ASSERT_EQ(s.At(c, y), kBlank) << "drawn at " << c << "," << y;
        }

        // Hidden records cannot be clicked anywhere on the screen, the last
        // column included.
        auto hidden = [&](const TButtonRec& b) {
            // Compares addresses and not contents, since placed points into the same global
            // arrays.
            if (std::find(placed.begin(), placed.end(), &b) != placed.end()) return;
            // In kind 6 this record is all zeros. It fits neither of the two general forms below,
            // so its exact content is checked instead.
            if (kind == 6 && &b == &StatusButtons[7]) {
                EXPECT_TRUE(b.visible == 0 && b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0);
                return;
            }
            EXPECT_EQ(b.visible, 0);
            // The hit test includes both sides, so a record with right equal to left would still
            // take one column. A hidden record must therefore start beyond the last column or have
            // right below left.
            EXPECT_TRUE(b.left >= W || b.right < b.left) << b.left << ".." << b.right;
        };
        std::for_each(std::begin(StatusButtons), std::end(StatusButtons), hidden);
        std::for_each(std::begin(ToolBarButtons), std::end(ToolBarButtons), hidden);

        // The middle of each placed button hits it and no other; the middle
        // of an empty slot hits nothing.
        for (const TButtonRec* rec : placed) {
            ExpectHitTable(*rec);
            const i32 cx = (rec->left + rec->right) / 2;
            for (const TButtonRec* other : placed) EXPECT_EQ(PointInRect(*other, cx, 37), other == rec);
        }
        // Goes one slot beyond 29, the highest one in use. Adding 12 gives the middle of a slot 25
        // pixels wide.
        for (i32 n = 1; n <= 30; ++n) {
            if (owned[std::size_t(x(n) + 12)]) continue;
            for (const TButtonRec* rec : placed) EXPECT_FALSE(PointInRect(*rec, x(n) + 12, 37)) << "slot " << n;
        }

        // Pressed as the command loop draws them: inside the record, sunken to its edges.
        for (int n = 0; n < kToolBarIcons; ++n) {
            const TButtonRec& rec = ToolBarButtons[n];
            if (!rec.visible) continue;
            SCOPED_TRACE(kToolBarIconNames[n]);
            // Has to be a copy: s refers to the live screen and changes with the next drawing
            // call.
            const Image prior = s;
            // Drawn over the released button and not on a blank screen. The changed box reaches
            // all four sides only if the pressed frame differs from the released one on each of
            // them.
            DrawButton(" ", kToolBarIconNames[n], rec, 0, 260, 2);
            ExpectDrawnWithin(prior, s, rec, Look::Sunken);
            ExpectEdges(s, rec, Look::Sunken, 0);
        }
        // Status buttons 1 to 7 only: the layer button 0 and the double-width buttons 8 and 9 are
        // left out.
        for (int n = 1; n <= 7; ++n) {
            const TButtonRec& rec = StatusButtons[n];
            if (!rec.visible) continue;
            SCOPED_TRACE("status " + std::to_string(n));
            const Image prior = s;
            DrawStatusButton(n, true, 2);
            ExpectDrawnWithin(prior, s, rec, Look::Sunken);
            ExpectEdges(s, rec, Look::Sunken, 0);
        }
    }
}

}  // namespace
}  // namespace quor::test
