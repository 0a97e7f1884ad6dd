// The icon panel in scripted runs of the relief workspace: the tab that
// shows a menu set (the drawing's Relief tab shows 45) and the slot of a
// command in the panel of a tab type, with the slot's rectangle.
#pragma once

#include "foundation/base/CommandState.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/IconPanel.h"

namespace quor::test {

inline int PanelTabOf(i16 set) {
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code == set) return t;
    return 0;
}

// The panel is built for the tab type to look the code up and built back.
inline int PanelSlotOf(i16 tabSet, TCommandCode code) {
    const i16 was = PanelTabType;
    BuildIconPanel(tabSet, false);
    int slot = 0;
    for (int s = 7; s <= kPanelSlots && slot == 0; ++s)
        if ((*PanelEntries)[s].code == code) slot = s;
    BuildIconPanel(was, false);
    CurrentCommand = 0;
    CommandChosen = 0;
    return slot;
}

inline const TButtonRec& PanelSlotRect(int s) { return PanelSlots[std::size_t(s - 1)]; }

}  // namespace quor::test
