// The relief file the whole-program runs in the relief workspace start
// from, and their script steps: a name typed into a file dialog, a click on
// a world point and a frame drawn over world coordinates (the picks of the
// tools' contours), a side-menu entry by the keys, and a command's icon
// pressed on the workspace's panel (its tab first).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/view/View.h"
#include "relief/ReliefTestFiles.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "support/PanelClicks.h"
#include "ui/FileDialog.h"
#include "ui/OwnButtons.h"

namespace quor::test {

// The relief file the workspace's runs start from: 150 x 150 points at
// 0.2 mm (30 mm a side), 0.01 mm a height step, every height 0.
inline std::string FlatWorkspaceReliefBytes() {
    ReliefSpec spec;
    spec.rows = spec.columns = 150;
    spec.dz = 0.01f;
    spec.dx = spec.dy = 0.2f;
    return ReliefFileBytes(spec, std::vector<i16>(22500, 0));
}

// Typed into a file dialog: the name field cleared, the name, Enter.
inline std::string FileDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 300\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    // The tool draws its outline and menu before the next keys count.
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 3000\n";
}

// A click at world point (x, y) of the view (button "left" or "right").
inline std::string WorkspacePoint(f32 x, f32 y, const char* button = "left") {
    i16 a = 0, b = 0;
    WorldToScreen(x, y, a, b);
    const std::string at = ScriptAt(a, b);
    return "wait 200\nmove " + at + "\nwait 30\nclick " + button + " " + at + "\nwait 300\n";
}

// A frame from (x1, y1) to (x2, y2) in world coordinates; settle is the
// wait after the button is let go.
inline std::string WorkspaceFrame(f32 x1, f32 y1, f32 x2, f32 y2, int settle = 300) {
    i16 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen(x1, y1, a, b);
    WorldToScreen(x2, y2, c, d);
    return "wait 200\nmove " + ScriptAt(a, b) + "\nwait 30\ndown left " + ScriptAt(a, b) + "\nwait 30\nmove " +
           ScriptAt((a + c) / 2, (b + d) / 2) + "\nwait 30\nmove " + ScriptAt(c, d) + "\nwait 30\nup left " +
           ScriptAt(c, d) + "\nwait " + std::to_string(settle) + "\n";
}

// Side-menu entry n chosen with the keys (the first Down marks entry 1).
inline std::string WorkspaceEntry(int n) {
    std::string s = "wait 100\nmove 10 1000\nwait 50\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

// The icon of code among the relief workspace's sets pressed, its tab
// first.
inline std::string WorkspacePress(TCommandCode code) { return PressPanelIcon(code, {45, 46, 48, 44}); }

}  // namespace quor::test
