// Command 855: clearing patterns written into the current layer (spiral,
// concentric circles, radial strokes, lines or rectangular spirals over the
// work area, a frame) with their parameter dialogs and settings window.
#pragma once

#include "cycles/ClearingPatterns.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kClearingMenuEntries = 7;

void BuildClearingPatternMenu(TMenuList& list);
// The dialogs of entries 1-3 (spiral, circles, radial); false when
// cancelled. Confirmed values are stored in record 5.
bool CircularPatternDialog(TCircularPattern pattern, TClearingSettings& s);
// The settings window of entry 4, 5 or 6; false when cancelled, else stored.
bool LinePatternWindow(TClearingSettings& s, int entry = 4);

void ClearingPatternCommand();

// The work area's frame: one undo level of the current layer, then the five
// records of a closed rectangle round the layout limits appended to the
// current layer file and flashed in the view (entry 7 of the pattern menu,
// entry 6 of the shapes menu).
void AppendStoredRectangle();

}  // namespace quor
