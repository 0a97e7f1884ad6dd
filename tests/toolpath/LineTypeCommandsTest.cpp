// The line-type operations driven by scripts: the chooser's choice, edit
// and cancel against record 18, the dots along a selection through the
// spacing question, the symbols, and the refusal without a selection. With
// QUOR_TEST_PNG_DIR set the chooser is also written there as a PNG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing/RecordBlocks.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/LineTypeCommands.h"

namespace quor::test {
namespace {

constexpr u8 kLineTo = 10, kMoveTo = 11;

class LineTypeCommandsTest : public HeadlessTest {
protected:
    LineTypeCommandsTest() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
    static std::string ClickOn(const TButtonRec& r, const char* button = "left") {
        const std::string at = std::string(button) + " " + std::to_string((r.left + r.right) / 2) + " " +
                               std::to_string((r.top + r.bottom) / 2) + "\n";
        return "polls 5\ndown " + at + "polls 3\nup " + at + "polls 5\n";
    }
    std::string Dump(const std::string& name) { return "polls 3\npng " + RunPath(name + ".png") + "\npolls 3\n"; }
    void KeepPng(const std::string& name) {
        const char* dir = std::getenv("QUOR_TEST_PNG_DIR");
        Image img;
        ASSERT_TRUE(LoadImageFile(RunPath(name + ".png"), img)) << name;
        if (dir) {
            EXPECT_TRUE(SavePng(std::string(dir) + "/line-type-" + name + ".png", img));
        }
    }
    static std::vector<u8> Record18() {
        std::vector<u8> b(217);
        ReadParamRecord(kLineTypeRecord, b.data(), 217);
        return b;
    }
    static void Select(const std::vector<TVectorRecord>& records) {
        TRecordWriter w;
        ASSERT_TRUE(w.Open(kSelectionFile, false));
        for (const TVectorRecord& r : records) w.Put(r);
        ASSERT_TRUE(w.Close());
        SelectionPresent = 1;
    }
    static std::vector<TVectorRecord> Selection() {
        std::vector<TVectorRecord> out;
        ReadRecordBlocks(kSelectionFile, 5000, 0, [&](const TVectorRecord* r, i32 n) {
            out.insert(out.end(), r, r + n);
            return true;
        });
        return out;
    }
};

TEST_F(LineTypeCommandsTest, TheChooserChoosesEditsAndCancels) {
    const TLineTypeChooserLayout lay = LayoutLineTypeChooser(ScreenWidth, ScreenHeight);
    // A click on type 3, then OK: the record holds 3, type 3 comes back.
    Script("polls 10\n" + ClickOn(lay.samples[2]) + Dump("chosen") + ClickOn(lay.ok));
    TLineType chosen{};
    ASSERT_TRUE(ChooseLineType(chosen));
    KeepPng("chosen");
    EXPECT_EQ(+chosen.count, 4);
    EXPECT_FLOAT_EQ(+chosen.dashes[2], 0.0f);
    EXPECT_EQ(Record18()[0], 3);

    // Edited and then cancelled by each way out: the record stays.
    const std::vector<u8> before = Record18();
    const TLineTypeEditorLayout ed = LayoutLineTypeEditor();
    for (const std::string& out : {ClickOn(lay.cancel), ClickOn(lay.samples[0], "right"), std::string("key Esc\n")}) {
        Script("polls 10\n" + ClickOn(lay.samples[1]) + ClickOn(lay.edit) + "polls 5\ntext 3\nkey Enter\n" +
               ClickOn(ed.ok) + out);
        EXPECT_FALSE(ChooseLineType(chosen));
        EXPECT_EQ(Record18(), before);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }

    // Type 2 edited to 3, -0.6 and confirmed: count and length follow.
    Script("polls 10\n" + ClickOn(lay.samples[1]) + ClickOn(lay.edit) + "polls 5\ntext 3\nkey Enter\n" +
           Dump("editor") + ClickOn(ed.ok) + ClickOn(lay.ok));
    ASSERT_TRUE(ChooseLineType(chosen));
    KeepPng("editor");
    const TLineTypeSettings s = ReadLineTypeSettings();
    EXPECT_EQ(s.chosen, 2);
    EXPECT_EQ(+s.types[1].count, 2);
    EXPECT_FLOAT_EQ(+s.types[1].dashes[0], 3.0f);
    EXPECT_FLOAT_EQ(+s.types[1].length, 3.6f);
    EXPECT_EQ(std::memcmp(&chosen, &s.types[1], sizeof chosen), 0);
}

TEST_F(LineTypeCommandsTest, OperationsOnTheSelection) {
    BoxRecorder boxes;
    // Without a selection: message 82, nothing asked.
    SelectionPresent = 0;
    EXPECT_FALSE(PointsAlongContours());
    EXPECT_FALSE(ApplyLineType());
    EXPECT_FALSE(PointsToSymbols());
    EXPECT_FALSE(DivideSelectionByLineType());
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Pick the objects to work on");
    EXPECT_TRUE(Backend().ScriptEmpty());

    // Dots on a line of 10 at spacing 2.5 (typed, stored in record 0): one
    // undo level; dots at 0, 2.5, 5 and 7.5 (the end closes
    // the last gap).
    Select({MakeRecord(kMoveTo, 0, 0), MakeRecord(kLineTo, 10, 0)});
    const int levels = [] {
        int n = 0;
        for (const auto& l : UndoStack) n += !UndoLevelEmpty(l);
        return n;
    }();
    Script("polls 10\ntext 2.5\nkey Enter\npolls 10\n");
    ASSERT_TRUE(PointsAlongContours());
    f32 spacing = 0;
    u8 r0[165];
    ReadParamRecord(0, r0, 165);
    std::memcpy(&spacing, r0 + 14, 4);
    EXPECT_FLOAT_EQ(spacing, 2.5f);
    int after = 0;
    for (const auto& l : UndoStack) after += !UndoLevelEmpty(l);
    EXPECT_EQ(after, levels + 1);
    std::vector<TVectorRecord> dots = Selection();
    ASSERT_EQ(dots.size(), 8u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(dots[std::size_t(2 * k)].x, 2.5 * k, 1e-4);

    // Cancelled: the selection stays.
    Script("polls 10\nkey Esc\npolls 10\n");
    EXPECT_FALSE(DivideSelectionByLineType());
    EXPECT_EQ(Selection().size(), 8u);

    // Rectangles of 2 x 1 (shape, width, height typed) into the layer.
    const std::string layer = CurrentLayerFile();
    std::remove(layer.c_str());
    Script("polls 10\ntext 2\nkey Enter\ntext 2\nkey Enter\ntext 1\nkey Enter\npolls 10\n");
    ASSERT_TRUE(PointsToSymbols());
    EXPECT_EQ(SelectionPresent, 0);
    std::vector<TVectorRecord> placed;
    ReadRecordBlocks(layer, 5000, 0, [&](const TVectorRecord* r, i32 n) {
        placed.insert(placed.end(), r, r + n);
        return true;
    });
    ASSERT_EQ(placed.size(), 20u);
    EXPECT_FLOAT_EQ(+placed[5].x, 1.5f);
    EXPECT_FLOAT_EQ(+placed[5].y, -0.5f);
}

}  // namespace
}  // namespace quor::test
