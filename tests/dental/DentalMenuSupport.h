// The dental workspace's menu list in scripted runs: the click on the entry
// of a code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dental/DentalWorkspace.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"

namespace quor::test {

// The entry of a code in the workspace's menu list, clicked.
inline std::string DentalMenuEntry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kDentalMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return ScriptClick(RightColumnLeft + 40, MenuListRect.top + 17 * i32(k + 1) + 8) + "wait 200\n";
    ADD_FAILURE() << "no entry " << code;
    return std::string();
}

}  // namespace quor::test
