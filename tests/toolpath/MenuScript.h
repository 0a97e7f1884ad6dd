// Script pieces of the scripted program runs: a mouse tap, the tap on a
// command's line in the menu list, and the probe (File, Open).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"

namespace quor::test {

inline std::string Tap(i32 x, i32 y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 100\n";
}

// Needs the menu file open: call it once the program runs.
inline std::string MenuListEntry(i16 set, TCommandCode code) {
    const auto lines = ReadMenuRecord(set);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return Tap((MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8);
    ADD_FAILURE() << "no entry " << code << " in menu set " << set;
    return std::string();
}

// Command 3011 (File, Open): the tests hang their probe on it.
inline const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 50\n";

}  // namespace quor::test
