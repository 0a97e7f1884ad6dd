// The work-layer choice: clicks toggle work layers, the option lines take a
// typed letter or a choice from their list, and only OK stores record 7.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "toolpath/PathParams.h"
#include "toolpath/WorkLayerDialog.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

class WorkLayerDialogTest : public HeadlessTest {
protected:
    WorkLayerDialogTest() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        ViewTop = 51;
        lay_ = LayoutWorkLayerDialog();
    }
    static std::string Click(const std::string& button, i32 x, i32 y) {
        const std::string at = button + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        // Pauses around the click, so that one poll does not also take the
        // keys before it or the click after it.
        return "polls 5\ndown " + at + "polls 3\nup " + at + "polls 5\n";
    }
    static std::string ClickOn(const TButtonRec& r) { return Click("left", (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    std::string ClickLayer(int n) { return ClickOn(lay_.buttons[std::size_t(n)]); }
    std::string ClickOption(int k) {
        return Click("left", 8 * lay_.valueColumn + 4, 16 * lay_.optionRow[std::size_t(k)] + 8);
    }
    // Entry e (1 or 2) of the list that option k opens.
    std::string ClickListEntry(int k, int e) {
        TMenuList list;
        InitMenuList(list);
        list.X = i16(8 * lay_.valueColumn);
        list.Y = i16(16 * lay_.optionRow[std::size_t(k)] + 18);
        list.Title = MessageText(k == 0 ? 1441 : 1443, -kMessageTextLength);
        list.Captions[0] = MessageText(k == 0 ? 1440 : 1444, -kMessageTextLength);
        list.Captions[1] = MessageText(k == 0 ? 1442 : 1445, -kMessageTextLength);
        return ClickOn(LayoutMenuList(list, 21, 2, 0).entries[std::size_t(e - 1)]);
    }
    std::string ClickOk() { return ClickOn(lay_.ok); }
    void Run(const std::string& script) {
        Script("polls 20\n" + script);
        WorkLayerDialog();
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    // The bytes where two records differ, for the failure message.
    static std::string Diff(const TPathParams& a, const TPathParams& b) {
        std::string out;
        const u8* x = reinterpret_cast<const u8*>(&a);
        const u8* y = reinterpret_cast<const u8*>(&b);
        for (std::size_t k = 0; k < sizeof a; ++k)
            if (x[k] != y[k]) out += " byte " + std::to_string(k) + ": " + std::to_string(x[k]) + " not " + std::to_string(y[k]);
        return out;
    }

    TWorkLayerDialogLayout lay_;
};

TEST_F(WorkLayerDialogTest, LayoutAtTheRightEdge) {
    EXPECT_EQ(lay_.right, ScreenWidth);
    EXPECT_EQ(lay_.right - lay_.left + 1, 448);
    EXPECT_EQ(lay_.bottom - lay_.top + 1, 159);
    EXPECT_GE(lay_.top, ViewTop);
    // Four columns of three, filled column by column.
    EXPECT_EQ(+lay_.buttons[0].left, lay_.left + 16);
    EXPECT_EQ(+lay_.buttons[0].top, lay_.top + 48);
    EXPECT_EQ(+lay_.buttons[2].top, lay_.top + 88);
    EXPECT_EQ(+lay_.buttons[3].left, lay_.left + 120);
    EXPECT_EQ(+lay_.buttons[3].top, lay_.top + 48);
    EXPECT_EQ(+lay_.buttons[11].right, lay_.left + 432);
    for (const TButtonRec& b : lay_.buttons) {
        EXPECT_EQ(b.right - b.left, 104);
        EXPECT_EQ(b.bottom - b.top, 20);
    }
    // The hint and both option lines lie below the buttons, inside the window.
    EXPECT_GE(16 * lay_.textRow + 4, +lay_.buttons[2].bottom);
    EXPECT_LE(16 * lay_.optionRow[1] + 15, lay_.bottom);
}

TEST_F(WorkLayerDialogTest, ClicksToggleLayersAndOkStoresThem) {
    TPathParams p = ReadPathParams();
    p.layerEnabled[7] = 0;
    WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    Run(ClickLayer(4) + ClickLayer(7) + ClickLayer(0) + ClickLayer(0) + ClickLayer(11) + ClickOk());
    TPathParams want = p;
    want.layerEnabled[4] = 0;
    want.layerEnabled[7] = 1;
    want.layerEnabled[11] = 0;
    EXPECT_EQ(Diff(ReadPathParams(), want), "");
}

TEST_F(WorkLayerDialogTest, CancelRightButtonAndEscStoreNothing) {
    const TPathParams before = ReadPathParams();
    for (const std::string& end : {ClickOn(lay_.cancel), Click("right", 5, 5), std::string("key Esc\n")}) {
        SCOPED_TRACE(end);
        for (u32& px : Screen().px) px = 0x123456;
        const Image screen = Screen();
        Run(ClickLayer(1) + ClickOption(0) + "key n\nkey Enter\n" + end);
        EXPECT_EQ(Diff(ReadPathParams(), before), "");
        EXPECT_EQ(Screen().px, screen.px) << "the window leaves what lay under it";
    }
}

TEST_F(WorkLayerDialogTest, OptionLinesByLetterAndByList) {
    struct Case {
        u8 first, second;  // bytes 52 and 53 before
        std::string script;
        u8 wantFirst, wantSecond;
    } cases[] = {
        {0, 0, ClickOption(0) + "key n\nkey Enter\n", 1, 0},
        {1, 1, ClickOption(1) + "key o\nkey Enter\n", 1, 0},  // O counts as yes
        {0, 0, ClickOption(1) + "key x\nkey Tab\n", 0, 0},    // other letters change nothing
        {0, 0, ClickOption(0) + "key F2\n" + ClickListEntry(0, 2), 1, 0},
        {1, 1, ClickOption(1) + "key F2\n" + ClickListEntry(1, 1), 1, 0},
        {0, 0, ClickOption(1) + "key F2\n" + ClickListEntry(1, 2), 0, 1},
        {1, 0, ClickOption(0) + "key F2\n" + Click("right", 5, 5), 1, 0},  // the list closed: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TPathParams p = ReadPathParams();
        p.stampOption1 = c.first;
        p.stampOption2 = c.second;
        WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
        Run(c.script + ClickOk());
        TPathParams want = p;
        want.stampOption1 = c.wantFirst;
        want.stampOption2 = c.wantSecond;
        EXPECT_EQ(Diff(ReadPathParams(), want), "");
    }
}

}  // namespace
}  // namespace quor::test
