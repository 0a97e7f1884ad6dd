// Command 862: trochoidal and spiral pockets. One menu over the selected
// contours offers loops along the contours themselves, a trochoidal inside
// cut, outside cut and pocket, a spiral pocket, and the dialog of the loop
// settings; each cycle asks for its tool, target layer and switches and
// writes its passes into the target layer, in a path block of the tool
// when the settings say so.
#pragma once

#include <array>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kTrochoidalPocketCommand = 862;
constexpr int kTrochoidalPocketEntries = 6;

// Entry states (1 normal, 3 grey) for the contour kinds of the selection
// and its single-contour check: entry 1 needs a closed or open contour,
// entries 2-5 one closed contour; the settings are always black. Every
// entry stays selectable.
std::array<i16, kTrochoidalPocketEntries> TrochoidalPocketStates(i32 flags, i32 single);
// The menu above the view cursor: title, two text lines, captions,
// keywords and states.
void BuildTrochoidalPocketMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines, i32 flags, i32 single);

// The cycle dialog of entry 1-5: tool, target layer, start helix, for 2-5
// the outline pass, for 4 the clearing method. True when confirmed (records
// 32 and 35 stored).
bool TrochoidalCycleDialog(int entry);
// Runs entry 1-5 over the selection with the stored settings: the tool
// check, an undo level, the passes into the target layer and the error
// report.
void RunTrochoidalCycle(int entry);

// Command 862.
void TrochoidalPocketCommand();

}  // namespace quor
