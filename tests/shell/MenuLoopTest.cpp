// The menu loop: key zooms run no command; the selection grips are hidden
// and shown again around the keys that change the selection.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "shell/ReadCommand.h"
#include "shell/ShellServices.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

namespace quor {
namespace {

int gRedraws = 0;
std::vector<f32> gWidths;  // of the view in mm at each redraw

// The command numbers of the session log's lines.
std::vector<int> LoggedCodes() {
    // A log that does not exist or cannot be opened gives an empty list, so a test expecting no
    // logged command also passes when nothing was written.
    std::ifstream in("MENUREC.TXT");
    std::vector<int> codes;
    std::string line;
    // The number is the four characters after the '#': a line starting "#0041 : " gives 41. Lines
    // of five characters or fewer, or without the '#', are skipped.
    while (std::getline(in, line))
        if (line.size() > 5 && line[0] == '#') codes.push_back(std::stoi(line.substr(1, 4)));
    return codes;
}

class MenuLoop : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The counters are globals and outlive each test, so they are cleared here.
        gRedraws = 0;
        gWidths.clear();
        // Noting the width at each redraw lets a test tell zooming in (narrower) from zooming out
        // (wider).
        RedrawHook = [] {
            ++gRedraws;
            gWidths.push_back(ViewMaxX - ViewOriginX);
        };
        ViewKind = 0;
        ViewContext = 0;
        WheelZoomOn = 1;
        test::PlaceView(test::kView640);
        // A command armed by an earlier round.
        CurrentCommand = 41;
    }
};

TEST_F(MenuLoop, KeyZoomsWithTheMenusOnKeepTheLoopWaiting) {
    MenuGroups = 3;
    Script("polls 10\nkey +\npolls 10\nkey +\npolls 10\nkey -\npolls 10\nclose\n");
    ReadCommand();
    EXPECT_EQ(CurrentCommand, 9999);  // the close, nothing before it
    EXPECT_EQ(gRedraws, 3);
    // Stops the test here on a wrong count, because the next lines index up to gWidths[2].
    ASSERT_EQ(gWidths.size(), 3u);
    EXPECT_LT(gWidths[1], gWidths[0]);
    EXPECT_GT(gWidths[2], gWidths[1]);
    for (int code : LoggedCodes()) EXPECT_NE(code, 41);
}

TEST_F(MenuLoop, KeyZoomWithoutMenusReturnsNoCommandAndARedraw) {
    MenuGroups = 0;
    // The script has no close: the zoom key itself must make ReadCommand return, with the stale 41
    // replaced by 0.
    Script("polls 10\nkey +\n");
    ReadCommand();
    EXPECT_EQ(CurrentCommand, 0);
    EXPECT_EQ(RedrawRequest, 1);
    EXPECT_EQ(gRedraws, 1);
    EXPECT_TRUE(LoggedCodes().empty());
}

std::vector<std::string> gCalls;

TEST_F(MenuLoop, GripsAreHiddenAndShownAroundSelectAllDeleteAndTab) {
    MenuGroups = 3;
    TShellServices& s = ShellServices;
    // Stays true even after the delete and the cut, so the loop is told of a selection throughout.
    s.selectionPresent = [] { return true; };
    s.showSelectionGrips = [] { gCalls.push_back("show"); };
    s.hideSelectionGrips = [] { gCalls.push_back("hide"); };
    s.selectAll = [] { gCalls.push_back("all"); };
    s.deleteSelection = [] { gCalls.push_back("delete"); };
    s.transformAtGrips = [] { gCalls.push_back("transform " + std::to_string(CurrentCommand)); };
    s.cutSelection = [] { gCalls.push_back("cut"); };
    gCalls.clear();
    Script("polls 10\nkey Ctrl+A\npolls 10\nkey Del\npolls 10\nkey Tab\npolls 10\nkey Ctrl+X\npolls 10\nclose\n");
    ReadCommand();
    EXPECT_EQ(CurrentCommand, 9999);
    // Select all runs before its hide and show, while delete and transform run between them. The
    // cut is followed by hides only.
    const std::vector<std::string> want{"show", "all",  "hide", "show", "hide", "delete", "show",
                                        "hide", "transform 643", "show", "cut", "hide", "hide"};
    EXPECT_EQ(gCalls, want);
}

}  // namespace
}  // namespace quor
