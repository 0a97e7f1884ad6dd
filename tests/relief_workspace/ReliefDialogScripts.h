// Script lines of the dialogs the relief imports and exports open: a click
// on a button, a name typed into the file dialog, and the new-relief grid
// accepted with steps of 0.05 mm.
#pragma once

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "ui/FileDialog.h"

namespace quor::test {

inline std::string ButtonAt(const TButtonRec& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

inline std::string ClickButton(const TButtonRec& r) {
    return "move " + ButtonAt(r) + "\nwait 30\nclick left " + ButtonAt(r) + "\nwait 150\n";
}

// Typed into a file dialog: the name field cleared, the name, Enter.
inline std::string TypeFileName(const std::string& name) {
    const std::string at = ButtonAt(FileDialogLayout().nameField) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

// The new-relief dialog: its first six fields as offered, the steps typed
// (0.05 mm: a grid of a few hundred points a side), then F1 to the
// question about the steps.
inline std::string AcceptGridAtStep005() {
    std::string keys = "wait 200\n";
    for (int k = 0; k < 6; ++k) keys += "key Enter\nwait 50\n";
    for (int k = 0; k < 2; ++k) {
        keys += "key End\n";
        for (int b = 0; b < 10; ++b) keys += "key Back\n";
        keys += "text 0.05\nwait 20\nkey Enter\nwait 50\n";
    }
    return keys + "wait 300\nkey F1\nwait 300\n";
}

}  // namespace quor::test
