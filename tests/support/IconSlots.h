// Where a command's icon sits on the icon panel, for the scripted runs that
// press it: the tab (slots 1 to 5) that shows a menu set, the slot (7 on)
// of a command on the panel as it is built, and the icon of a command
// among several tab types, each built in turn to look.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "foundation/base/CommandState.h"
#include "shell/IconPanel.h"

namespace quor::test {

// The tab of the panel as built now that shows set; 0 when none does.
inline int PanelTabOf(i16 set) {
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code == set) return t;
    return 0;
}

// The slot of code on the panel as built now; 0 when it has none.
inline int PanelSlotOf(TCommandCode code) {
    for (int s = 7; s <= kPanelSlots; ++s)
        if ((*PanelEntries)[s].code == code) return s;
    return 0;
}

// The screen rectangle of slot s (1-based).
inline const TButtonRec& PanelSlot(int s) { return PanelSlots[std::size_t(s - 1)]; }

// The panel built again for the tab type it had, and the command state the
// builds leave cleared: what every look at another tab type ends with.
inline void RestorePanel(i16 tabType) {
    BuildIconPanel(tabType, false);
    CurrentCommand = 0;
    CommandChosen = 0;
}

// The slot of code on the panel of tabType (0 when none); the panel as it
// was afterwards.
inline int IconSlotUnder(i16 tabType, TCommandCode code) {
    const i16 was = PanelTabType;
    BuildIconPanel(tabType, false);
    const int slot = PanelSlotOf(code);
    RestorePanel(was);
    return slot;
}

// A command's icon: the tab to open first and the icon's own slot.
struct TIconSlot {
    int tab = 0, slot = 0;
};

// The icon of code under the first of the tab types, taken in that order,
// whose tab shows and whose panel holds it (both 0 when none does); the
// panel as it was afterwards.
inline TIconSlot FindIconSlot(TCommandCode code, std::initializer_list<i16> tabTypes) {
    const i16 was = PanelTabType;
    TIconSlot found;
    for (const i16 type : tabTypes) {
        BuildIconPanel(type, false);
        const int tab = PanelTabOf(type);
        if (tab == 0) continue;
        const int slot = PanelSlotOf(code);
        if (slot != 0) {
            found = TIconSlot{tab, slot};
            break;
        }
    }
    RestorePanel(was);
    return found;
}

}  // namespace quor::test
