// The text workspace entered from a menu: the right column shows the menu
// list while it runs (the icon panel is switched off and back on), status
// buttons left pressed are released before the pass's line editor, leaving
// removes empty lines with the header's count, and the view commands draw
// their tool-bar button released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "platform/Backend.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/IconPanel.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "text/TextBlocks.h"
#include "text/TextWorkspace.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

struct Seen {
    u8 panelEnabled;
    u32 zoomButtonCorner;
};
std::vector<Seen> gSeen;
u32 gPressedCorner = 0;

u32 CornerOf(const TButtonRec& r) { return ActiveBackend()->Screen().At(r.left, r.top); }

// The pass's line editor: notes what the pass shows and returns at once.
void NoteThePass() { gSeen.push_back({PanelEnabled, CornerOf(StatusButtons[2])}); }

// A command that leaves status button 2 pressed, as a zoom chosen on the
// tool bar does.
void PressZoomButton() {
    DrawStatusButton(2, true, 2);
    StatusButtons[2].visible = 1;
    gPressedCorner = CornerOf(StatusButtons[2]);
}

class TextWorkspaceDisplay : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        OpenMenuFile();
        test::PlaceView(test::kView640);
        // The menu list where the hot keys of the workspace find it.
        RightColumnLeft = 1000;
        MenuListRect = ButtonRec(1, 1000, 100, 1270, 700);
        gSeen.clear();
    }
};

TEST_F(TextWorkspaceDisplay, MenuListWhileInsideAndEmptyLinesGoneOnLeaving) {
    TTextLine empty = test::TestLine("", 76, 10, 40);
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {test::TestLine("AB", 76, 10, 60), empty,
                                                                            test::TestLine("BA", 76, 10, 20)}));
    LoadTextBlockHeader();
    CurrentTextLineNo = 3;
    LoadOrCreateTextLine(CurrentTextLineNo);
    RegisterTextLineEditor(NoteThePass);
    RegisterTextWorkspaceCommand(1349, 1349, PressZoomButton);
    PanelEnabled = 1;
    Script("wait 50\nkey Z\nwait 50\nkey B\nwait 50\n");
    RunTextWorkspaceFromMenu();

    ASSERT_GE(StatusButtons[2].right - StatusButtons[2].left, 16) << "the workspace's tool bar shows the button";
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].panelEnabled, 0) << "the workspace's values need the menu list";
    EXPECT_NE(gSeen[1].zoomButtonCorner, gPressedCorner) << "a pressed status button is released every pass";
    EXPECT_EQ(PanelEnabled, 1);

    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    EXPECT_EQ(+h.lineCount, 2);
    EXPECT_EQ(+TextBlockHeader.lineCount, 2);
    TTextLine second{};
    ASSERT_EQ(ReadStoredTextLine(kTextStoreName, 2, second), kTextSlotSize);
    EXPECT_EQ(second.text.Str(), "BA");
    EXPECT_EQ(CurrentTextLineNo, 1);
}

// Entered through the sign tools (9920) the workspace shows its values in
// the menu list too, and the icon panel comes back afterwards.
TEST_F(TextWorkspaceDisplay, SignToolsEntryUsesTheMenuListToo) {
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {test::TestLine("AB", 76, 10, 60)}));
    LoadTextBlockHeader();
    CurrentTextLineNo = 1;
    LoadOrCreateTextLine(CurrentTextLineNo);
    RegisterTextLineEditor(NoteThePass);
    PanelEnabled = 1;
    CurrentCommand = 9920;
    Script("wait 50\nkey B\nwait 50\n");
    SignToolsDispatch();
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen[0].panelEnabled, 0);
    EXPECT_EQ(PanelEnabled, 1);
}

TEST_F(TextWorkspaceDisplay, ViewCommandsReleaseTheirButton) {
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {test::TestLine("AB", 76, 10, 60)}));
    LoadTextBlockHeader();
    CurrentTextLineNo = 1;
    LoadOrCreateTextLine(CurrentTextLineNo);
    ToolBarKind = 1;
    DrawToolBar();
    for (auto [code, button] : {std::pair{1102, kTbNewView}, std::pair{1111, kTbShowAll}}) {
        TButtonRec& r = ToolBarButtons[button];
        ASSERT_GE(r.right - r.left, 16) << code;
        r.visible = 1;
        DrawButton(" ", kToolBarIconNames[button], r, 0, 260, 2);
        const u32 pressedCorner = Pixel(r.left, r.top);
        TextViewCommand(code);
        EXPECT_EQ(r.visible, 0) << code;
        EXPECT_NE(Pixel(r.left, r.top), pressedCorner) << code << ": drawn raised again";
    }
}

}  // namespace
}  // namespace quor
