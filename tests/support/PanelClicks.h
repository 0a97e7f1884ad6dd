// Clicks of the scripted runs on buttons and on the icon panel: a left click
// at a point or at the centre of a rectangle, the Relief tab that takes a run into the
// relief workspace, and a command's icon pressed with its tab first.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/screen/ScreenAreas.h"
#include "support/IconSlots.h"
#include "support/MenuScript.h"

namespace quor::test {

// A left click at screen point (x, y): the mouse moved there 30 ms before,
// settle ms after. The same at the centre of r.
inline std::string ClickAt(i32 x, i32 y, int settle = 300) {
    const std::string at = ScriptAt(x, y);
    return "move " + at + "\nwait 30\nclick left " + at + "\nwait " + std::to_string(settle) + "\n";
}
inline std::string ClickCentre(const TButtonRec& r) { return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The icon panel's Relief tab (the tab that shows set 45) clicked, with
// 800 ms for the workspace to come up; nothing, and a failure, when no tab
// shows it.
inline std::string ReliefTabClick() {
    const int tab = PanelTabOf(45);
    EXPECT_NE(tab, 0) << "no Relief tab";
    if (tab == 0) return "";
    return ClickCentre(PanelSlot(tab)) + "wait 800\n";
}

// The icon of code pressed: the tab of the first of tabTypes whose panel
// holds it, 300 ms, then the icon. Nothing, and a failure, when none does.
inline std::string PressPanelIcon(TCommandCode code, std::initializer_list<i16> tabTypes) {
    const TIconSlot b = FindIconSlot(code, tabTypes);
    EXPECT_NE(b.slot, 0) << code;
    if (b.slot == 0) return "";
    return ClickCentre(PanelSlot(b.tab)) + "wait 300\n" + ClickCentre(PanelSlot(b.slot));
}

}  // namespace quor::test
