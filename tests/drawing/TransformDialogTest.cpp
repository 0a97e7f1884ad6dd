// The transform dialog driven by scripted input: the focus table, the
// proportional links of modes 3 and 4, copy against apply, the memory after
// a cancel, and a picture of every mode.
#include <gtest/gtest.h>

#include <string>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "drawing/TransformDialog.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "support/Headless.h"

namespace quor {
namespace {

using test::Records;
using test::WriteRecords;

TEST(TransformFocus, KeyResultsMoveTheFocusAsTheTableSays) {
    // Rows: after row 1, 2, 3; first in mode 1, then in mode 2.
    const struct {
        const char* what;
        u8 result;
        int mode1[3], mode2[3];
    } cases[] = {
        {"Enter, Tab", 2, {2, 2, 2}, {2, 3, 3}},
        {"Down", 5, {2, 2, 2}, {2, 3, 3}},
        {"Up", 4, {1, 1, 2}, {1, 1, 2}},
        {"PgDn", 6, {2, 2, 2}, {3, 3, 3}},
        {"PgUp", 7, {1, 1, 1}, {1, 1, 1}},
        {"none", 0, {1, 1, 1}, {1, 1, 1}},
        {"Esc", 3, {-1, -1, -1}, {-1, -1, -1}},
        {"F1: wait for a button", 8, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(TransformFocusAfter(c.result, row, 1), c.mode1[row - 1]) << c.what << " row " << row;
            EXPECT_EQ(TransformFocusAfter(c.result, row, 2), c.mode2[row - 1]) << c.what << " row " << row;
        }
}

// Where the dialog's buttons lie for the screen of the test.
struct Layout {
    int left, right, top, x0, r16;
    Layout() {
        left = ScreenWidth - 176;
        right = ScreenWidth;
        top = (ViewTop / 16 + 1) * 16;
        x0 = (left / 8 + 2) * 8;
        r16 = 16 * ((top + 73) / 16);
    }
    std::string Click(int x, int y) const {
        return "down left " + std::to_string(x) + " " + std::to_string(y) + "\nwait 50\nup left " + std::to_string(x) +
               " " + std::to_string(y) + "\nwait 50\n";
    }
    std::string Mode(int m) const { return Click(left + 2 + (m - 1) * 34 + 17, top + 42); }
    int RowY(int row) const { return r16 + 32 * row - 8; }  // middle of text row r + 2 row - 1
    std::string Plus(int row) const { return Click(right - 15, RowY(row)); }
    std::string Minus(int row) const { return Click(x0 + 36, RowY(row)); }
    std::string Box(int row) const { return Click(x0 + 80, RowY(row)); }
    std::string Switch() const { return Click(left + 88, r16 + 124); }
    std::string Reference(int k) const { return Click(x0 + 14 + 28 * ((k - 1) % 3), r16 + 154 + 20 * ((k - 1) / 3)); }
    std::string Copy() const { return Click(left + 88, r16 + 228); }
    std::string Apply() const { return Click(left + 88, r16 + 254); }
};

class TransformDialogTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        at_ = Layout();
        // 50 wide, 20 high.
        WriteRecords("VekAR1.TMP", {MakeRecord(11, 10, 10), MakeRecord(10, 60, 10), MakeRecord(10, 60, 30)});
        SelectionPresent = 1;
        extent_.min = TQ2RRecord{1, 10, 10};
        extent_.max = TQ2RRecord{5, 60, 30};
    }
    bool Run(const std::string& script, TTransformMemory& m, bool allowDuplicate = true) {
        // The dialog is drawn before the first press arrives.
        Script("wait 100\n" + script);
        return RunTransformDialog(extent_, m, allowDuplicate);
    }
    TExtent2D extent_{};
    Layout at_;
};

TEST_F(TransformDialogTest, MirrorWithTheProportionalSwitchTurnsBothRows) {
    TTransformMemory m{{100, 100, 0}, 3, 1, 5, 2};
    ASSERT_TRUE(Run(at_.Switch() + at_.Plus(1) + at_.Apply(), m));
    EXPECT_EQ(m.mode, 3);
    EXPECT_EQ(m.values[0], -100.0f);
    EXPECT_EQ(m.values[1], -100.0f);
    EXPECT_EQ(m.apply, 2);
    // Without the switch only the row pressed changes.
    TTransformMemory plain{{100, 100, 0}, 3, 1, 5, 2};
    ASSERT_TRUE(Run(at_.Plus(2) + at_.Apply(), plain));
    EXPECT_EQ(plain.values[0], 100.0f);
    EXPECT_EQ(plain.values[1], -100.0f);
}

TEST_F(TransformDialogTest, SizeStartsFromTheExtentAndTheSwitchLinksSteps) {
    // StepPlus on row 2 and twice StepMinus on row 1: both rows 0.1 below
    // the extent's width and height.
    TTransformMemory m{{0, 0, 0}, 4, 1, 5, 2};
    ASSERT_TRUE(Run(at_.Switch() + at_.Plus(2) + at_.Minus(1) + at_.Minus(1) + at_.Apply(), m));
    EXPECT_NEAR(m.values[0], 49.9f, 1e-4);
    EXPECT_NEAR(m.values[1], 19.9f, 1e-4);
    // A typed width carries its ratio to the height.
    TTransformMemory typed{{0, 0, 0}, 4, 1, 5, 2};
    ASSERT_TRUE(Run(at_.Switch() + at_.Box(1) + "text 100\nkey Enter\nwait 50\n" + at_.Apply(), typed));
    EXPECT_NEAR(typed.values[0], 100.0f, 1e-4);
    EXPECT_NEAR(typed.values[1], 40.0f, 1e-4);
}

TEST_F(TransformDialogTest, CopyAndApplyButtonsAndCopiesNotAllowed) {
    TTransformMemory m{{1, 2, 0}, 1, 1, 5, 2};
    ASSERT_TRUE(Run(at_.Copy(), m));
    EXPECT_EQ(m.apply, 1);
    ASSERT_TRUE(Run(at_.Apply(), m));
    EXPECT_EQ(m.apply, 2);
    // Without copies the copy button is no button: the press does nothing
    // and Esc then cancels.
    EXPECT_FALSE(Run(at_.Copy() + "key Esc\nwait 50\n", m, false));
}

TEST_F(TransformDialogTest, CancelKeepsTheChosenModeReferenceAndValues) {
    TTransformMemory m{{0, 0, 0}, 1, 2, 5, 2};
    const std::string before = test::Pack(test::ReadRecords("VekAR1.TMP"));
    EXPECT_FALSE(Run(at_.Mode(2) + "text 30\nkey Enter\nwait 50\n" + at_.Reference(3) + "key Esc\nwait 50\n", m));
    EXPECT_EQ(m.mode, 2);
    EXPECT_EQ(m.referencePoint, 3);
    EXPECT_EQ(m.values[0], 30.0f);
    // Absolute centre: the extent's centre.
    EXPECT_EQ(m.values[1], 35.0f);
    EXPECT_EQ(m.values[2], 20.0f);
    EXPECT_EQ(test::Pack(test::ReadRecords("VekAR1.TMP")), before);
    // The right button cancels too.
    EXPECT_FALSE(Run(at_.Mode(5) + "click right 600 600\nwait 50\n", m));
    EXPECT_EQ(m.mode, 5);
}

TEST_F(TransformDialogTest, PictureOfEveryMode) {
    std::string script;
    for (int mode = 1; mode <= 5; ++mode)
        script += at_.Mode(mode) + "png " + RunPath("review-transform-mode-" + std::to_string(mode) + ".png") + "\n";
    TTransformMemory m{{0, 0, 0}, 1, 1, 5, 2};
    EXPECT_FALSE(Run(script + "key Esc\nwait 50\n", m));
    for (int mode = 1; mode <= 5; ++mode)
        EXPECT_TRUE(Exists(RunPath("review-transform-mode-" + std::to_string(mode) + ".png"))) << mode;
}

}  // namespace
}  // namespace quor
