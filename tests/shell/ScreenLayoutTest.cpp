#include <gtest/gtest.h>

#include "shell/ScreenLayout.h"

#include "foundation/files/LayerColors.h"
#include "support/Headless.h"
#include "support/TextStoreFiles.h"
#include "support/ViewSetup.h"

namespace quor {
namespace {

void ExpectRect(const TButtonRec& r, int visible, int l, int t, int rr, int b, const char* what) {
    EXPECT_EQ(int(r.visible), visible) << what;
    EXPECT_EQ(int(r.left), l) << what;
    EXPECT_EQ(int(r.top), t) << what;
    EXPECT_EQ(int(r.right), rr) << what;
    EXPECT_EQ(int(r.bottom), b) << what;
}

TEST(ScreenLayout, AreasForSeveralWindowSizes) {
    struct Case {
        i16 w, h;
        u8 mode;
        int panelTop, panelBottom, listBottom;
    };
    const Case cases[] = {
        {1279, 1023, 3, 1023 - 672, 1023, 51 + 478},  // tall: the panel at the bottom
        {1279, 1023, 2, 51 + 16, 1023, 51 + 478},     // panel only: from under the bar
        {799, 599, 3, 51 + 17, 599, 529},             // short: at least list top + 17
        {1023, 1300, 1, 529, 529 + 672, 529},         // the list ends above the panel top
        {799, 400, 3, 68, 400, 400},                  // the list cut at the screen bottom
    };
    for (const Case& c : cases) {
        TScreenAreas a = ComputeScreenAreas(c.w, c.h, 0, false, false, c.mode);
        EXPECT_EQ(int(a.rightColumnLeft), c.w - 176);
        EXPECT_EQ(int(a.rightColumnLeft2), c.w - 177);
        ExpectRect(a.menuBar, 1, 0, 0, c.w, 24, "menu bar");
        ExpectRect(a.menuList, 1, c.w - 176, 51, c.w, c.listBottom, "menu list");
        ExpectRect(a.iconPanel, 1, c.w - 176, c.panelTop, c.w, c.panelBottom, "icon panel");
        // Without rulers and left strip the view starts at (0, 51).
        ExpectRect(a.view, 0, 0, 51, c.w - 177, c.h, "view");
    }
}

TEST(ScreenLayout, RulersAndLeftStrip) {
    TScreenAreas a = ComputeScreenAreas(1279, 1023, 0, true, true, 3);
    ExpectRect(a.leftStrip, 1, 0, 51, 21, 1023, "left strip");
    ExpectRect(a.view, 1, 35, 65, 1102, 1023, "view");
    ExpectRect(a.horizontalRuler, 1, 21, 51, 1102, 65, "horizontal ruler");
    ExpectRect(a.verticalRuler, 1, 21, 52, 35, 1023, "vertical ruler");
    ExpectRect(a.upperStrip, 0, 47, 51, 1102, 50, "upper strip");
    ExpectRect(a.lowerLeftStrip, 0, 22, 51, 20, 1023, "lower-left strip");
}

TEST(ScreenLayout, RulersOnlyInTheDrawingWorkspaces) {
    for (u16 kind : {0, 1, 5})
        EXPECT_EQ(int(ComputeScreenAreas(1279, 1023, kind, true, true, 3).view.visible), 1) << kind;
    for (u16 kind : {2, 4, 261}) {
        TScreenAreas a = ComputeScreenAreas(1279, 1023, kind, true, true, 3);
        ExpectRect(a.view, 0, 0, 51, 1102, 1023, "view");
        EXPECT_EQ(int(a.leftStrip.visible), 0);
        EXPECT_EQ(int(a.horizontalRuler.visible), 0);
    }
}

}  // namespace
}  // namespace quor
