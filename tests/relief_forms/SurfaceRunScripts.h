// Script pieces of the scripted program runs of the surface tools: clicks
// on buttons and world points, a window frame, a side-menu entry by keys,
// and the relief workspace's icon of a command (its tab first).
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

inline std::string RsrFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return WorkspaceFrame(x1, y1, x2, y2); }
inline std::string RsrEntry(int n) { return WorkspaceEntry(n); }

inline std::string RsrPress(TCommandCode code) { return PressPanelIcon(code, {45, 46, 48, 44}); }

inline std::string RsrPoint(f32 x, f32 y) { return WorkspacePoint(x, y); }

// A point pressed at (x1, y1), dragged and let go at (x2, y2); the input
// line after it takes the cursor with Enter. held: a screenshot taken at
// (x2, y2) before the button is let go.
inline std::string RsrDrag(f32 x1, f32 y1, f32 x2, f32 y2, const std::string& held = "") {
    i16 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen(x1, y1, a, b);
    WorldToScreen(x2, y2, c, d);
    return "wait 200\nmove " + ScriptAt(a, b) + "\nwait 30\ndown left " + ScriptAt(a, b) + "\nwait 100\nmove " +
           ScriptAt((a + c) / 2, (b + d) / 2) + "\nwait 50\nmove " + ScriptAt(c, d) + "\nwait 50\n" +
           (held.empty() ? "" : "png " + held + "\n") + "up left " + ScriptAt(c, d) + "\nwait 300\n";
}

// The right button in the view: a pick loop ends.
inline std::string RsrRight() { return "wait 100\nmove 500 500\nwait 30\nclick right 500 500\nwait 300\n"; }

// One click on the plus box of a stepper dialog at the right edge (the
// direction surface's angle stepper).
inline std::string RsrStepperPlus() { return "move 1258 230\nwait 50\nclick left 1258 230\nwait 300\n"; }

}  // namespace quor::test
