// Script pieces of the scripted program runs: a screen position as the
// script lines write it, mouse taps and clicks, the mouse moved out of the
// way, a typed dialog field, the tap on a command's line in the menu list,
// menu entries chosen from the menu bar, undo, and the probe (File, Open).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"

namespace quor::test {

// "x y": a position as the mouse lines of a script take it.
inline std::string ScriptAt(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }

// The mouse moved out of the way of what the next step shows: to
// (1000, 900), or to (900, 800) where that spot is taken.
inline const std::string kRest = "move 1000 900\nwait 50\n";
inline const std::string kRestNearer = "move 900 800\nwait 50\n";

// A press held for three polls, then let go, with 100 ms after; at a point
// or at the centre of a button.
inline std::string Tap(i32 x, i32 y) {
    const std::string at = ScriptAt(x, y) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 100\n";
}
inline std::string TapCentre(const TButtonRec& r) { return Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A click line of the script (press and release in one) with the mouse
// moved there first.
inline std::string ScriptClick(i32 x, i32 y, const std::string& button = "left") {
    const std::string at = ScriptAt(x, y);
    return "move " + at + "\nwait 50\nclick " + button + " " + at + "\nwait 100\n";
}

// The down and up lines of a button 50 ms apart, with 50 ms after.
inline std::string DownUp(i32 x, i32 y, const std::string& button = "left") {
    const std::string at = ScriptAt(x, y);
    return "down " + button + " " + at + "\nwait 50\nup " + button + " " + at + "\nwait 50\n";
}

// The same with the mouse moved to (900, 800) after, at a point or at the
// centre of a button.
inline std::string ClickAndRestNearer(i32 x, i32 y, const std::string& button = "left") {
    return DownUp(x, y, button) + kRestNearer;
}
inline std::string ClickCentreAndRestNearer(const TButtonRec& r, const std::string& button = "left") {
    return ClickAndRestNearer((r.left + r.right) / 2, (r.top + r.bottom) / 2, button);
}

// A tap held for 50 ms, with 200 ms after the release.
inline std::string HeldTap(i32 x, i32 y) {
    const std::string at = ScriptAt(x, y) + "\n";
    return "down left " + at + "wait 50\nup left " + at + "wait 200\n";
}

// A tap with the mouse moved there first, with 200 ms after the release.
inline std::string MoveTap(i32 x, i32 y) {
    const std::string at = ScriptAt(x, y);
    return "move " + at + "\nwait 50\ndown left " + at + "\npolls 3\nup left " + at + "\nwait 200\n";
}

// A press that one read of the input sees: the mouse moved there first,
// the button let go at the next poll, 200 ms after. In a window of several
// steppers only the stepper under the mouse must take it.
inline std::string QuickTap(i32 x, i32 y) {
    const std::string at = ScriptAt(x, y);
    return "move " + at + "\nwait 50\ndown left " + at + "\npolls 1\nup left " + at + "\nwait 200\n";
}
inline std::string QuickTapCentre(const TButtonRec& r) { return QuickTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
// Enter with the mouse resting at the centre of a button: for one read, a
// left click there.
inline std::string EnterOver(const TButtonRec& r) {
    return "move " + ScriptAt((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "\nwait 50\nkey Enter\nwait 200\n";
}

// A left click with the mouse moved there first; waitAfter ms after the
// release.
inline std::string MoveClick(i32 x, i32 y, int waitAfter = 100) {
    const std::string at = ScriptAt(x, y);
    return "move " + at + "\nwait 50\ndown left " + at + "\nwait 50\nup left " + at + "\nwait " +
           std::to_string(waitAfter) + "\n";
}

// A field of a dialog: cleared, typed and confirmed with Enter.
inline std::string TypedField(const std::string& v) {
    return "key Ctrl+Y\nwait 20\ntext " + v + "\nwait 20\nkey Enter\nwait 20\n";
}

// Where the menu list shows the entry of code in set (the middle of its
// line); false, and a failure, when the set has no such entry. Needs the
// menu file open: call it once the program runs.
inline bool MenuListEntryPlace(i16 set, TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(set);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
            return true;
        }
    ADD_FAILURE() << "no entry " << code << " in menu set " << set;
    return false;
}

// The tap on that entry. Needs the menu file open.
inline std::string MenuListEntry(i16 set, TCommandCode code) {
    i32 x = 0, y = 0;
    if (!MenuListEntryPlace(set, code, x, y)) return std::string();
    return Tap(x, y);
}

// A menu entry: the menu set chosen by its key on the menu bar, the entry
// tapped in the menu list of the right column; and the entries of the
// Modify (E, set 5) and Tidy (Y, set 22) menus.
inline std::string BarMenuEntry(char barKey, i16 record, TCommandCode code) {
    const auto lines = ReadMenuRecord(record);
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == code)
            return std::string("key Alt+") + barKey + "\nwait 100\n" +
                   MoveTap(RightColumnLeft + 40, MenuListRect.top + 17 * (i + 1) + 8);
    ADD_FAILURE() << "no entry " << code;
    return "";
}
inline std::string ModifyEntry(TCommandCode code) { return BarMenuEntry('E', 5, code); }
inline std::string TidyEntry(TCommandCode code) { return BarMenuEntry('Y', 22, code); }

// Text typed into a prompt and confirmed with Enter.
inline std::string TypeAndEnter(const std::string& t) { return "text " + t + "\nwait 50\nkey Enter\nwait 100\n"; }

// The mouse moved over the menu column.
inline const std::string kToMenus = "move 1150 300\nwait 100\n";

// Undo from the Edit menu.
inline const std::string kUndo = "key Alt+E\nwait 50\nkey U\nwait 100\n";

// Command 3011 (File, Open): the tests hang their probe on it. The second
// leaves the probe 100 ms instead of 50 after the key.
inline const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 50\n";
inline const std::string kProbeWait100 = "key Alt+F\nwait 50\nkey O\nwait 100\n";

}  // namespace quor::test
