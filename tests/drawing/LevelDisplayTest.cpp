// The screen side of the depth levels, the readout and the text question:
// a segment drawn in three colours, the level dialog's limits by script,
// the readout's marks, and each answer of the text question.
#include <gtest/gtest.h>

#include <string>

#include "drawing/DepthLevelsDialog.h"
#include "drawing/DrawingFixture.h"
#include "drawing/PositionReadoutCommands.h"
#include "drawing/TextToGraphicDialog.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/ButtonBox.h"

namespace quor::test {
namespace {

class LevelDisplay : public HeadlessTest {
protected:
    LevelDisplay() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadTestPalette();
        PlaceView(kView640);
        RightColumnLeft = 480;
    }
    // The pixel of world point (x, y).
    u32 At(f32 x, f32 y) {
        i16 sx, sy;
        WorldToScreen(x, y, sx, sy);
        return Pixel(sx, sy);
    }
    // Pixels of a palette colour within 4 pixels of world point (x, y).
    int Around(f32 x, f32 y, int colour) {
        i16 sx, sy;
        WorldToScreen(x, y, sx, sy);
        return CountPixels(TestPaletteColour(colour), sx - 4, sy - 4, sx + 4, sy + 4);
    }
    static std::string ClickAt(i32 x, i32 y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
        return "down left " + at + "polls 3\nup left " + at + "polls 3\n";
    }
    static std::string Centre(const TButtonRec& r) { return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(LevelDisplay, ASegmentFromDepthZeroToFourShowsThreeColoursSplitAtTheLevels) {
    // Along x from 10 to 90 mm while z rises from 0 to 4: levels 1 and 3 at x 30 and 70.
    WriteAll(RunPath("Path.TMP"), Pack({MakeRecord(11, 10, 50, 0), MakeRecord(12, 90, 50, 4)}));
    DrawFileByLevels("Path.TMP", 12, 10, 9, 1.0f, 3.0f);
    struct Probe {
        f32 x;
        int colour;
    } probes[] = {{12, 12}, {28, 12}, {32, 10}, {50, 10}, {68, 10}, {72, 9}, {88, 9}};
    for (const Probe& p : probes) EXPECT_EQ(At(p.x, 50), TestPaletteColour(p.colour)) << "x " << p.x;
}

TEST_F(LevelDisplay, LevelsCannotStepPastEachOther) {
    // The dialog's parts where it puts them: level 1's plus box, level 2's
    // minus box, OK.
    const i32 left = RightColumnLeft, right = left + kLevelWindowWidth;
    const i32 row1 = (kLevelWindowTop + kLevelStepper1 + 4 + 15) / 16, row2 = (kLevelWindowTop + kLevelStepper2 + 4 + 15) / 16;
    const TButtonRec plus1 = {1, i16(left + 4 + kLevelStepperWidth - 32), i16(16 * row1 - 4), i16(left + 4 + kLevelStepperWidth - 4), i16(16 * row1 + 20)};
    const TButtonRec minus2 = {1, i16(left + 8), i16(16 * row2 - 4), i16(left + 36), i16(16 * row2 + 20)};
    const TButtonRec ok = {1, i16(right - 44), i16(kLevelWindowTop), i16(right - 22), i16(kLevelWindowTop + 22)};
    std::string script;
    for (int i = 0; i < 5; ++i) script += Centre(plus1) + "wait 500\n";   // 1.0 -> at most 1.2
    for (int i = 0; i < 5; ++i) script += Centre(minus2) + "wait 500\n";  // 1.2 -> at least 1.2
    Script(script + Centre(ok));
    f32 l1 = 1.0f, l2 = 1.2f;
    i16 result = 0;
    LevelDialog(l1, l2, 12, result, 9, 0.0f, 4.0f);
    EXPECT_EQ(result, kLevelOk);
    EXPECT_FLOAT_EQ(l1, 1.2f);
    EXPECT_FLOAT_EQ(l2, 1.2f);

    // A right click cancels and leaves the levels.
    Script("down right 300 300\npolls 3\nup right 300 300\n");
    f32 a = 0.5f, b = 2.0f;
    LevelDialog(a, b, 12, result, 9, 0.0f, 4.0f);
    EXPECT_EQ(result, kLevelCancelled);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 2.0f);
}

TEST_F(LevelDisplay, ReadoutMarksThePointBetweenTheSegmentEnds) {
    WriteAll(RunPath("Path.TMP"), Pack({MakeRecord(11, 20, 20, 0), MakeRecord(10, 60, 20, 0)}));
    i16 sx, sy;
    WorldToScreen(40, 24, sx, sy);  // equally far from both ends
    Script("move " + std::to_string(sx) + " " + std::to_string(sy) + "\npolls 3\n" + ClickAt(sx, sy));
    PathPositionReadout("Path.TMP");
    EXPECT_GT(Around(40, 20, 12), 0) << "the midpoint's mark";
    EXPECT_GT(Around(20, 20, 2), 0) << "A's mark";
    EXPECT_GT(Around(60, 20, 13), 0) << "B's mark";
    EXPECT_EQ(Around(30, 20, 12), 0) << "nothing marked off the point";
}

TEST_F(LevelDisplay, WLayerReadoutGathersTheLayersInUseOrTheSelection) {
    NewParamBlock();
    u8 record[70] = {};
    record[54 + 0] = 1;
    record[54 + 3] = 1;
    WriteParamRecord(7, record, 70);
    const std::string w0 = Pack({MakeRecord(11, 20, 20, 0), MakeRecord(10, 60, 20, 0)});
    const std::string w3 = Pack({MakeRecord(11, 20, 80, 0), MakeRecord(12, 60, 80, 2)});
    WriteAll(RunPath("WLayer0.TMP"), w0);
    WriteAll(RunPath("WLayer1.TMP"), Pack({MakeRecord(11, 1, 1, 0), MakeRecord(10, 2, 2, 0)}));  // not in use
    WriteAll(RunPath("WLayer3.TMP"), w3);
    WriteAll(RunPath("VekAR2.TMP"), "stale content");
    i16 sx, sy;
    WorldToScreen(40, 82, sx, sy);
    Script("move " + std::to_string(sx) + " " + std::to_string(sy) + "\npolls 3\n" + ClickAt(sx, sy));
    WLayerPositionReadout(0);
    EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), w0 + w3);
    EXPECT_GT(Around(20, 20, 12), 0) << "a point of W-layer 0 marked";
    EXPECT_GT(Around(40, 80, 12), 0) << "the readout on W-layer 3's segment";
    EXPECT_EQ(Around(1.5f, 1.5f, 12), 0) << "nothing of the unused W-layer";
    // From the selection.
    WriteAll(RunPath("VekAR1.TMP"), w3);
    Script("move " + std::to_string(sx) + " " + std::to_string(sy) + "\npolls 3\n" + ClickAt(sx, sy));
    WLayerPositionReadout(1);
    EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), w3);
}

class TextQuestion : public LevelDisplay {
protected:
    void OneLine() {
        TTextLine line;
        InitTextLine(line);
        line.text = "AB";
        line.layer = 1;
        ASSERT_TRUE(WriteTextLine(1, line));
    }
    std::string Button(std::size_t k) {
        const auto t = [](i16 n) { return MessageText(n, -39); };
        const BoxSpec spec = ButtonMessageBoxSpec(
            MessageText(kMsgTextsCaption, -39),
            MessageText(kMsgTextsToGraphics, -39) + "\r\n(" + MessageText(kMsgBeforeTransform, -39) + ")?",
            t(kMsgConvertTexts), "TextInGrafik", t(kMsgKeepTexts), "OK", t(kMsgCancelTransform), "Abbruch");
        i32 l, tp, r, b;
        BoxButtonRect(spec, k, l, tp, r, b);
        return ClickAt((l + r) / 2, (tp + b) / 2);
    }
};

TEST_F(TextQuestion, EachAnswer) {
    struct Case {
        const char* what;
        std::string input;
        bool goOn, converted;
    };
    const Case cases[] = {
        {"texts into graphics", Button(0), true, true},
        {"keep the texts", Button(1), true, false},
        {"cancel", Button(2), false, false},
        {"Esc", "key Esc\n", false, false},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("Layer1.TMP"), "");
        CountLayerRecordsOf(1);
        OneLine();
        Script("polls 5\n" + c.input);
        EXPECT_EQ(AskTextToGraphic(), c.goOn) << c.what;
        EXPECT_EQ(ReadAll(RunPath("Layer1.TMP")).empty(), !c.converted) << c.what;
        EXPECT_EQ(CountTextLines(-1), c.converted ? 0 : 1) << c.what;
    }
    // Button 2 keeps the texts and says so; only button 3 cancels.
    EXPECT_NE(MessageText(kMsgKeepTexts, -39), MessageText(609, -39));
    EXPECT_EQ(MessageText(kMsgCancelTransform, -39), MessageText(609, -39));
}

}  // namespace
}  // namespace quor::test
