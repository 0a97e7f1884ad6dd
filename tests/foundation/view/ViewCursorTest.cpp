// The view cursor step, the keys of the view and the waiting helpers,
// driven by scripted input in the headless backend.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/CamState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

using namespace quor;

namespace {

class ViewCursor : public test::HeadlessTest {
protected:
    ViewCursor() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        test::PlaceView(test::kView640);
        RightColumnLeft = 605;
    }
    // Takes the next scripted key through the view's translation.
    void ViewKey(const std::string& line) {
        ClearKeyBuffer();
        ButtonCode = 0;
        PendingKey = 0;
        CamError = 0;
        Script(line);
        ASSERT_TRUE(KeyPressed()) << line;
        i16 x = 100, y = 100;
        ReadViewKey(x, y);
    }
};

TEST_F(ViewCursor, TheCursorSnapsToAShownGridOnlyOutsideArrowMode) {
    GridStepX = GridStepY = 5.0f;
    GridShown = 1;
    CursorMode = 0;
    Script("move 90 420");  // world (12.5, 7.5)
    TrackViewCursor();
    EXPECT_FLOAT_EQ(f32(CursorRec.x), 10.0f);
    EXPECT_FLOAT_EQ(f32(CursorRec.y), 10.0f);
    EXPECT_EQ(CursorPosX, 80);
    EXPECT_EQ(CursorPosY, 410);
    EXPECT_TRUE(CursorShown);

    CursorMode = 4;
    TrackViewCursor();
    EXPECT_FLOAT_EQ(f32(CursorRec.x), 12.5f);
    EXPECT_FLOAT_EQ(f32(CursorRec.y), 7.5f);

    CursorMode = 0;
    GridShown = 0;  // a grid too fine to be drawn
    TrackViewCursor();
    EXPECT_FLOAT_EQ(f32(CursorRec.x), 12.5f);
}

// A notch turned while the zoom was off (a window that keeps the view as it
// is) does not zoom the view when the zoom comes back on; the next one does.
TEST_F(ViewCursor, ANotchTurnedWhileTheZoomIsOffIsGoneWhenItComesBack) {
    ViewKind = 1;
    const f32 scale = ViewScaleX;
    WheelZoomOn = 0;
    Script("move 300 200\nwheel 120");
    TrackViewCursor();
    WheelZoomOn = 1;
    TrackViewCursor();
    EXPECT_EQ(WheelDelta, 0);
    EXPECT_EQ(ViewScaleX, scale);
    Script("wheel 120");
    TrackViewCursor();
    EXPECT_EQ(WheelDelta, 0);
    EXPECT_GT(ViewScaleX, scale * 1.4f);  // zoomed in by one step
}

TEST_F(ViewCursor, KeysOfTheView) {
    struct Case {
        const char* line;
        u8 button;
        u8 pending;
        u8 extended;
        i32 camError;
    };
    const Case cases[] = {
        {"key Enter", 2, 13, 0, 0},   {"text j", 2, 'J', 0, 0},   {"text y", 2, 'Y', 0, 0},
        {"key Esc", 4, 27, 0, 1},     {"text n", 4, 'N', 0, 1},   {"text x", 0, 'X', 0, 0},
        {"key F1", 0, 59, 1, 0},      {"key Home", 0, 71, 1, 0},  {"key Del", 0, 83, 1, 0},
        {"key F2", 1, 255, 1, 0},     {"key F5", 8, 255, 1, 0},   {"key Ctrl+Home", 0, 255, 1, 0},
        {"key Alt+A", 0, 193, 1, 0},  {"key Alt+Z", 0, 218, 1, 0}, {"key Alt+1", 0, 177, 1, 0},
        {"key Alt+9", 0, 185, 1, 0},  {"key Alt+0", 0, 176, 1, 0},
    };
    for (const Case& c : cases) {
        ViewKey(c.line);
        EXPECT_EQ(ButtonCode, c.button) << c.line;
        EXPECT_EQ(PendingKey, c.pending) << c.line;
        EXPECT_EQ(ExtendedKeyFlag, c.extended) << c.line;
        EXPECT_EQ(CamError, c.camError) << c.line;
    }
}

TEST_F(ViewCursor, ZoomKeysZoomAboutTheCursorAndCtrlBMarksTheLog) {
    ViewKind = 1;
    CursorRec = MakeRecord(0, 50, 50);
    const f32 width = ViewMaxX - ViewOriginX;
    ViewKey("key F7");
    EXPECT_EQ(PendingKey, 255);
    EXPECT_NEAR(ViewBox.max.x - ViewBox.min.x, width / 1.5f, 1e-3);
    ViewKey("key Ctrl+B");
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("***MARKE*** "), std::string::npos);
}

TEST_F(ViewCursor, EscInTheTrackingStepEndsTheInputAsCancelled) {
    Script("move 100 100\nkey Esc");
    TrackViewCursor();
    EXPECT_EQ(ButtonCode, 4);
    EXPECT_EQ(CamError, 1);
}

TEST_F(ViewCursor, WheelNotchesZoomAboutTheCursor) {
    ViewKind = 1;
    Script("move 240 250");  // world (50, 50)
    TrackViewCursor();
    const f32 width = ViewMaxX - ViewOriginX;
    Script("wheel 120");
    TrackViewCursor();
    EXPECT_NEAR(ViewBox.max.x - ViewBox.min.x, width / 1.5f, 1e-3);
    EXPECT_NEAR((ViewBox.max.x + ViewBox.min.x) / 2, 50.0f, 1e-3);
    // The pointer went to the cursor point (below it by half the margin + 1).
    i16 sx, sy;
    WorldToScreen(50, 50, sx, sy);
    EXPECT_EQ(Backend().PointerX(), sx);
    EXPECT_EQ(Backend().PointerY(), sy + ViewMargin / 2 + 1);
}

TEST_F(ViewCursor, ShiftAtTheLeftEdgePansOnlyWhileTheWorkAreaReachesIn) {
    CursorMode = 4;
    Script("down left 41 250 shift");
    TrackViewCursor();
    EXPECT_NEAR((ViewBox.min.x + ViewBox.max.x) / 2, 0.25f, 1e-3);

    ViewScaleX = ViewScaleY = 4.0f;
    ViewOriginX = ViewOriginY = 0.0f;
    ViewMaxX = 140.0f;
    ViewMaxY = 105.0f;
    ViewBox = MakeBox(0, 0, 0, 0);
    LayoutLimits = MakeBox(200, 0, 300, 75);  // wholly right of the view
    Script("up left 41 250 shift");
    TrackViewCursor();
    EXPECT_EQ(ViewOriginX, 0.0f);
}

TEST_F(ViewCursor, YesNoByKeyOrButton) {
    Script("down right 10 10");
    EXPECT_FALSE(AskYesNoKey());
    Script("up right 10 10\nkey Enter");
    EXPECT_TRUE(AskYesNoKey());
    Script("text q");
    EXPECT_FALSE(AskYesNoKey());
    Script("text o");
    EXPECT_TRUE(AskYesNoKey());
}

TEST_F(ViewCursor, WaitMouseReleaseReturnsOnceTheButtonIsUp) {
    Script("down left 10 10\nwait 50\nup left 10 10");
    PollMouseButtons();
    EXPECT_EQ(ButtonCode, 2);
    const u32 start = TickCount();
    WaitMouseRelease();
    EXPECT_EQ(ButtonCode, 0);
    EXPECT_GE(TickCount() - start, 50u);
}

TEST_F(ViewCursor, WaitingForInputEndsAtTheTimeout) {
    const u32 start = TickCount();
    WaitInputOrTimeout(200);
    EXPECT_GE(TickCount() - start, 200u);
    Script("text a");
    WaitInputOrTimeout(5000);
    EXPECT_EQ(KeyBuffer.count, 0);  // the key was taken
}

}  // namespace
