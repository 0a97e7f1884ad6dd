// Script pieces of the scripted runs of the relief form tools through the
// whole program: clicks on a world point or a button, an entry of the side
// menu that just opened (by keys), and the icon of a command on one of the
// relief workspace's tabs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/view/View.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "shell/IconPanel.h"
#include "support/PanelClicks.h"
#include "ui/OwnButtons.h"

namespace quor::test {

// A click at a world point of the view (button "left" or "right").
inline std::string FormRunClick(f32 x, f32 y, const char* button = "left") {
    i16 a = 0, b = 0;
    WorldToScreen(x, y, a, b);
    return "wait 200\nmove " + ScriptAt(a, b) + "\nwait 60\nclick " + button + " " + ScriptAt(a, b) +
           "\nwait 300\n";
}

// Entry n of the side menu that just opened, by keys.
inline std::string FormRunEntry(int n) { return WorkspaceEntry(n); }

// The icon of a code on one of the relief workspace's tabs (sets 45, 46,
// 48, 50 and 44): the tab, then the icon.
inline std::string FormRunPress(TCommandCode code) { return PressPanelIcon(code, {45, 46, 48, 50, 44}); }

}  // namespace quor::test
