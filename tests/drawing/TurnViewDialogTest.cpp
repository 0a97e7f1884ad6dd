// The turning dialog of the 3D views by script on the virtual clock: the
// angle limits, auto-repeat after 500 ms and then every 70 ms, the live
// variant returning each step to its caller, cancelling, the projection
// kinds and the window left open by a live caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/TurnViewDialog.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/NumberFormat.h"

namespace quor::test {
namespace {

class TurnView : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        LoadTestPalette();
        RightColumnLeft = 1100;
        ViewLeft = 0;
        ViewTop = 60;
        ViewRight = 1099;
        ViewBottom = 1000;
    }
    void TearDown() override {
        CloseTurnViewDialog();
        HeadlessTest::TearDown();
    }
    static void Settings(f32 turn, f32 tilt, i16 variant, u8 option = 0) {
        u8* r = ParamBlock + ParamRecordOffset(kViewSettingsRecord);
        std::memcpy(r + kTurnTiltOffset, &tilt, 4);
        std::memcpy(r + kTurnTurnOffset, &turn, 4);
        std::memcpy(r + kTurnVariantOffset, &variant, 2);
        r[kTurnOptionOffset] = option;
    }
    static f32 StoredTilt() {
        f32 v;
        std::memcpy(&v, ParamBlock + ParamRecordOffset(kViewSettingsRecord) + kTurnTiltOffset, 4);
        return v;
    }
    static std::string At(const TButtonRec& r) {
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    }
    // Button n held for ms of virtual time, then released.
    void Hold(int n, bool live, bool kinds, int ms) {
        const std::string at = At(TurnViewButtonRect(n, live, kinds));
        Script("polls 5\ndown left " + at + "\nwait " + std::to_string(ms) + "\nup left " + at + "\npolls 3\n");
    }
    void Click(int n, bool live, bool kinds) { Script("polls 5\nclick left " + At(TurnViewButtonRect(n, live, kinds)) + "\npolls 3\n"); }
};

TEST_F(TurnView, AnglesAreWholeDegreesWithinTheirLimits) {
    struct Case {
        f32 turn, tilt, wantTurn, wantTilt;
    } cases[] = {{-94.99f, 94.99f, -89.99f, 89.99f}, {-90, -5, -89.99f, 0}, {84.5f, 85.5f, 84, 86},
                 {12.4f, 0.49f, 12, 0}, {89.99f, 89.99f, 89.99f, 89.99f}};
    for (const Case& c : cases) {
        f32 turn = c.turn, tilt = c.tilt;
        ClampTurnAngles(turn, tilt);
        EXPECT_EQ(turn, c.wantTurn) << c.turn;
        EXPECT_EQ(tilt, c.wantTilt) << c.tilt;
    }
    EXPECT_EQ(FormatReal(6, 1, 89.99f) + "\xF8", "  90.0\xF8");
}

TEST_F(TurnView, HoldingAnArrowRepeatsAfter500MsThenEvery70) {
    // Preview variant: the steps of one hold show in the angle on OK.
    struct Case {
        int ms;
        f32 turn;
    } cases[] = {{200, -5}, {560, -10}, {745, -25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Settings(0, 30, 1);
        Hold(6, false, false, c.ms);  // DrehenLinks
        Click(12, false, false);
        f32 turn = 1, tilt = 1;
        i16 kind = 0;
        u8 result = 0, option = 0;
        TurnViewDialog(turn, tilt, kind, result, option);
        EXPECT_EQ(result, kTurnViewConfirmed);
        EXPECT_EQ(turn, c.turn);
        EXPECT_EQ(tilt, 30);
        EXPECT_EQ(ViewRotationState, nullptr);
    }
}

TEST_F(TurnView, LiveVariantReturnsEachStepAndStopsAtTheLimit) {
    Settings(10, 80, 0);
    Hold(4, true, false, 1500);  // DrehenOben held
    Click(12, true, false);
    std::vector<f32> shown;
    f32 turn = 0, tilt = 0;
    i16 kind = 0;
    u8 result = 0, option = 0;
    for (int calls = 0; calls < 20; ++calls) {
        TurnViewDialog(turn, tilt, kind, result, option);
        if (result != kTurnViewChanged) break;
        shown.push_back(tilt);
        ASSERT_NE(ViewRotationState, nullptr);
        EXPECT_EQ(ViewRotationState->windowOpen, 1);
        EXPECT_EQ(StoredTilt(), tilt);
    }
    // The first call lets the caller draw; then two steps; holding on
    // changes nothing and returns nothing.
    EXPECT_EQ(shown, (std::vector<f32>{80, 85, 89.99f}));
    EXPECT_EQ(result, kTurnViewLiveOk);
    EXPECT_EQ(ViewRotationState, nullptr);
    Backend().DumpPng(RunPath("turn-live.png"));
}

// A command run on a press opens the dialog with that button still held,
// perhaps over one of its buttons: the press is not a click into it, in
// either variant; only a new press acts.
TEST_F(TurnView, ThePressThatOpenedItDoesNotAct) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "preview");
        WaitMouseRelease();  // the release of the last round's OK
        Settings(0, 40, live ? 0 : 1);
        const std::string at = At(TurnViewButtonRect(4, live, false));  // DrehenOben
        Script("down left " + at + "\npolls 2\nwait 1500\nup left " + at + "\npolls 3\n");
        Click(3, live, false);  // the pad's top left: turn -5, tilt +5
        Click(12, live, false);
        for (int polls = 0; polls < 10 && ButtonCode != 2; ++polls) MouseButtonState();
        ASSERT_EQ(ButtonCode, 2);
        f32 turn = 0, tilt = 0;
        i16 kind = 0;
        u8 result = 0, option = 0;
        for (int calls = 0; calls < 20; ++calls) {
            TurnViewDialog(turn, tilt, kind, result, option);
            if (result != kTurnViewChanged) break;
        }
        EXPECT_EQ(result, live ? kTurnViewLiveOk : kTurnViewConfirmed);
        EXPECT_FLOAT_EQ(turn, -5) << "the new click on the pad acts";
        EXPECT_FLOAT_EQ(tilt, 45) << "the held press stepped nothing";
        EXPECT_EQ(ViewRotationState, nullptr);
    }
}

TEST_F(TurnView, RightButtonCancelsAndFreesTheState) {
    Settings(0, 45, 0);
    f32 turn = 0, tilt = 0;
    i16 kind = 0;
    u8 result = 0, option = 0;
    TurnViewDialog(turn, tilt, kind, result, option);
    ASSERT_EQ(result, kTurnViewChanged);
    ASSERT_NE(ViewRotationState, nullptr);
    Script("click right 600 500\npolls 3\n");
    TurnViewDialog(turn, tilt, kind, result, option);
    EXPECT_EQ(result, kTurnViewCancelled);
    EXPECT_EQ(ViewRotationState, nullptr);
    // A later call opens a fresh window: the live variant lets the caller
    // draw first.
    TurnViewDialog(turn, tilt, kind, result, option);
    EXPECT_EQ(result, kTurnViewChanged);
    // A caller that leaves its loop another way closes it.
    CloseTurnViewDialog();
    EXPECT_EQ(ViewRotationState, nullptr);
}

TEST_F(TurnView, ProjectionKindsAndTheVariantSwitch) {
    Settings(20, 30, 1, 2);
    Click(16, false, true);  // ProjPunkt
    f32 turn = 0, tilt = 0;
    i16 kind = 1;
    u8 result = 0, option = 0;
    Click(1, false, true);  // to the live variant
    TurnViewDialog(turn, tilt, kind, result, option);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(result, kTurnViewGoneLive);
    ASSERT_NE(ViewRotationState, nullptr);
    Backend().DumpPng(RunPath("turn-kinds-live.png"));
    // Zoom with projection kinds offered closes the window.
    Click(2, true, true);
    TurnViewDialog(turn, tilt, kind, result, option);
    EXPECT_EQ(result, kTurnViewZoom);
    EXPECT_EQ(ViewRotationState, nullptr);
    // The "PosA" toggle wraps from 3 to 0; the preview variant's PNG.
    Settings(0, 0, 1, 3);
    Click(7, false, false);
    Script("png " + RunPath("turn-preview.png") + "\n");
    Click(12, false, false);
    kind = 0;
    TurnViewDialog(turn, tilt, kind, result, option);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(result, kTurnViewConfirmed);
    EXPECT_TRUE(Exists(RunPath("turn-preview.png")));
}

}  // namespace
}  // namespace quor::test
