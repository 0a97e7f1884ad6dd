// Help lines stored for a test: the lists in parameter record 1, shown and
// snapping (or neither), and the snap flag that mirrors them.
#pragma once

#include <initializer_list>

#include "cycles/HelpLineRecord.h"
#include "foundation/settings/ParamStore.h"

namespace quor::test {

inline void StoreHelpLines(std::initializer_list<f32> vertical, std::initializer_list<f32> horizontal, bool on) {
    THelpLineTable t{};
    DeleteAllHelpLines(t);
    for (f32 v : vertical) AddHelpLine(t, true, v);
    for (f32 h : horizontal) AddHelpLine(t, false, h);
    t.shown = t.snap = on ? 1 : 0;
    WriteHelpLineTable(t);
    StartupSettings.HelpLineSnap = on;
}

}  // namespace quor::test
