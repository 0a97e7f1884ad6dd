// The save question before work data are cleared, as a table of modes, data
// present and answers checked against the parts handed to the clearing; the
// choice of kinds; the text store's delete command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"

namespace quor {
namespace {

struct World {
    bool layers = false, saveOk = true, reliefOk = true;
    int saves = 0, reliefSaves = 0, limits = 0;
    std::vector<u16> cleared;
};
// Global because the service lambdas capture nothing and can reach the record only this way.
World W;

class SaveQuestions : public test::HeadlessTest {
protected:
    SaveQuestions() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        TopStripHeight = 51;
        // The view takes what the strip and the column leave of 800 x 600: x 0..623 beside the
        // column at 624, y 51..599 below the 51 rows of the strip.
        ViewLeft = 0, ViewTop = 51, ViewRight = 623, ViewBottom = 599;
        RightColumnLeft = 624;
        NewParamBlock();
        DefaultAllParams();
        W = World{};
        TShellServices& s = ShellServices;
        // Only family 0 ever reports data, so `layers` stands for the drawing alone.
        s.anyLayerHasData = [](i16 family) { return family == 0 && W.layers; };
        s.clearWorkData = [](u16 parts) { W.cleared.push_back(parts); };
        s.saveDrawingAs = [] {
            // Counted before the result is known, so a save that fails still shows as one attempt.
            ++W.saves;
            return W.saveOk;
        };
        s.saveReliefCommand = [] {
            ++W.reliefSaves;
            return W.reliefOk;
        };
        s.layoutLimitsCommand = [] { ++W.limits; };
    }
    void Relief(int bytes) { WriteAll(RunPath("RELAR0.TMR"), std::string(std::size_t(bytes), '\x01')); }
    void OneTextLine() {
        TTextLine line;
        InitTextLine(line);
        line.text = "Door";
        ASSERT_TRUE(WriteTextLine(1, line));
        ASSERT_EQ(CountTextLines(-1), 1);
    }
    // A click on button k (0..2) of the save box for the data present.
    std::string BoxButton(int present, int k) {
        // The button's place is worked out from the box's own texts, so this spec must match the
        // one the question builds. With another text or `present` value the click could miss.
        // `present` is a bit set: 1 drawing, 2 texts, 4 relief.
        const BoxSpec spec = ButtonMessageBoxSpec(
            "QUOR", SaveKindsText(present) + "\r\n" + MessageText(kMsgSaveFirst, -39), MessageText(100, -16),
            "SpeichUnter", MessageText(101, -16), "LOESCHEN", MessageText(609, -16), "Abbruch");
        i32 l, t, r, b;
        BoxButtonRect(spec, std::size_t(k), l, t, r, b);
        const std::string at = std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\n";
        return "down left " + at + "polls 3\nup left " + at + "wait 50\n";
    }
};

TEST_F(SaveQuestions, NewDrawingByAnswer) {
    struct Row {
        const char* what;
        int button;         // 0..2 a button, -1 a script
        const char* script;
        bool saveOk;
        u16 answer;
        std::vector<u16> cleared;
    };
    // Every bit except 0x0800, which is the bit that also stays out of the quitting masks when the
    // relief was not saved.
    const u16 all = 0xF7FF;
    // F1 gives 2 like the delete button, not the save, and F2 gives 3 like cancel. A failed save
    // also gives 3, while Esc and the right button give 0.
    const Row rows[] = {
        {"save", 0, "", true, 1, {all}},
        {"save fails", 0, "", false, 3, {}},
        {"delete", 1, "", true, 2, {all}},
        {"cancel", 2, "", true, 3, {}},
        {"right button", -1, "down right 300 300\npolls 3\nup right 300 300\nwait 50\n", true, 0, {}},
        {"F1", -1, "key F1\nwait 50\n", true, 2, {all}},
        {"F2", -1, "key F2\nwait 50\n", true, 3, {}},
        {"Esc", -1, "key Esc\nwait 50\n", true, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        W = World{};
        W.layers = true;
        W.saveOk = r.saveOk;
        Script("wait 100\n" + (r.button >= 0 ? BoxButton(1, r.button) : std::string(r.script)));
        EXPECT_EQ(SaveQuestion(0, 1), r.answer);
        EXPECT_EQ(W.cleared, r.cleared);
        EXPECT_EQ(W.saves, r.button == 0 ? 1 : 0);
        // In this mode the layout limits follow a clearing, once, and are not asked for when
        // nothing was cleared.
        EXPECT_EQ(W.limits, r.cleared.empty() ? 0 : 1);
        EXPECT_EQ(W.reliefSaves, 0);
    }
}

TEST_F(SaveQuestions, ChoosingWhatToClear) {
    W.layers = true;
    // Save, then the choice accepted (F1): the drawing kinds, never the relief
    // that does not exist.
    Script("wait 100\n" + BoxButton(1, 0) + "wait 100\nkey F1\nwait 50\n");
    EXPECT_EQ(SaveQuestion(1, 1), 1);
    ASSERT_EQ(W.cleared.size(), 1u);
    EXPECT_EQ(W.cleared[0] & kClearDrawing, kClearDrawing);
    EXPECT_EQ(W.cleared[0] & (kClearRelief | kClearTexts), 0);
    // A save that fails clears nothing and asks for nothing more.
    W = World{};
    W.layers = true;
    W.saveOk = false;
    Script("wait 100\n" + BoxButton(1, 0));
    EXPECT_EQ(SaveQuestion(1, 1), 3);
    EXPECT_TRUE(W.cleared.empty());
    // Delete, then the choice cancelled: nothing is cleared, no layout dialog.
    W = World{};
    W.layers = true;
    Script("wait 100\n" + BoxButton(1, 1) + "wait 100\nkey Esc\nwait 50\n");
    // The answer stays 2 although the choice was cancelled, so the code alone does not tell that
    // data were cleared.
    EXPECT_EQ(SaveQuestion(1, 1), 2);
    EXPECT_TRUE(W.cleared.empty());
    EXPECT_EQ(W.limits, 0);
}

TEST_F(SaveQuestions, QuittingSavesAndClearsEachKindOnItsOwn) {
    struct Row {
        const char* what;
        bool layers;
        int relief;
        i32 boxAnswer;
        bool saveOk, reliefOk;
        u16 answer;
        std::vector<u16> cleared;
        int saves, reliefSaves;
    };
    // The drawing is saved first: if that fails, the answer is 3 and the relief save is not
    // reached. A failed relief save still gives 1, but the mask drops from 0xFFFF to 0xF7FF. A
    // relief file counts as data from 65 bytes on; 64 bytes count as none.
    const Row rows[] = {
        {"both saved", true, 65, kIdYes, true, true, 1, {0xFFFF}, 1, 1},
        {"relief save cancelled", true, 65, kIdYes, true, false, 1, {0xF7FF}, 1, 1},
        {"drawing save cancelled", true, 65, kIdYes, false, true, 3, {}, 1, 0},
        {"relief only", false, 65, kIdYes, true, true, 1, {0xFFFF}, 0, 1},
        {"relief only, not saved", false, 65, kIdYes, true, false, 1, {0xF7FF}, 0, 1},
        {"no", true, 65, kIdNo, true, true, 2, {0xFFFF}, 0, 0},
        {"nothing", false, 0, kIdYes, true, true, 2, {}, 0, 0},
        {"a 64-byte relief", false, 64, kIdYes, true, true, 2, {}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        W = World{};
        W.layers = r.layers;
        W.saveOk = r.saveOk;
        W.reliefOk = r.reliefOk;
        Relief(r.relief);
        test::BoxRecorder boxes(r.boxAnswer);
        EXPECT_EQ(SaveQuestion(-1, 2), r.answer);
        EXPECT_EQ(W.cleared, r.cleared);
        EXPECT_EQ(W.saves, r.saves);
        EXPECT_EQ(W.reliefSaves, r.reliefSaves);
        // Answer 2 has two meanings here: "no" clears 0xFFFF after one box, while "nothing" clears
        // nothing and shows no box. The empty list tells them apart.
        EXPECT_EQ(boxes.Texts().size(), r.answer == 2 && r.cleared.empty() ? 0u : 1u);
        EXPECT_EQ(W.limits, 0);
    }
}

TEST_F(SaveQuestions, KindsTextNamesWhatHoldsData) {
    const std::string d = MessageText(kMsgDrawingKind, -12), t = MessageText(kMsgTextsKind, -19),
                      r = MessageText(kMsgReliefKind, -19);
    EXPECT_EQ(SaveKindsText(1), d);
    EXPECT_EQ(SaveKindsText(3), d + " + " + t);
    EXPECT_EQ(SaveKindsText(6), t + " + " + r);
    // The last two kinds are joined by a plus, earlier ones by a comma.
    EXPECT_EQ(SaveKindsText(7), d + ", " + t + " + " + r);
}

TEST_F(SaveQuestions, ClearingWithTextsOnlyOffersOneField) {
    OneTextLine();
    // Resets tools 0 to 49 so that the texts are the only kind left to offer.
    for (int n = 0; n < 50; ++n) {
        TToolRecord empty;
        InitToolRecord(empty, 0);
        PutTool(empty, n);
    }
    ASSERT_FALSE(ToolTableInUse(49));
    // The dialog's lines: a field per kind; F1 accepts.
    Script("wait 100\nkey F1\nwait 50\n");
    const TClearParts parts = ChooseDataToClear(1);
    // The listed bits add up to 0x37EF; taken out of 0xF7FF they leave 0xC010.
    EXPECT_EQ(parts, TClearParts(0xF7FF & ~(0x0001 | 0x002E | 0x0040 | 0x0080 | 0x0100 | 0x0200 | 0x0400 | 0x1000 |
                                           0x2000)));
    // Modes 0 and -1 return fixed masks. The script's single F1 is already used up, so neither
    // call may wait for input.
    EXPECT_EQ(ChooseDataToClear(0), 0xF7FF);
    EXPECT_EQ(ChooseDataToClear(-1), 0xFFFF);
    EXPECT_FALSE(HelpLinesPresent());
}

TEST_F(SaveQuestions, DeleteAllTextsAsksFirst) {
    OneTextLine();
    {
        // The inner block ends this recorder before the one answering yes is installed.
        test::BoxRecorder no(kIdNo);
        DeleteAllTexts();
        EXPECT_EQ(no.Texts().size(), 1u);
    }
    EXPECT_EQ(CountTextLines(-1), 1);
    test::BoxRecorder yes(kIdYes);
    DeleteAllTexts();
    EXPECT_EQ(CountTextLines(-1), 0);
    DeleteAllTexts();  // nothing left: no question
    // One box for both calls: the first asked, the second found no lines.
    EXPECT_EQ(yes.Texts().size(), 1u);
}

}  // namespace
}  // namespace quor
