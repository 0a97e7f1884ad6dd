/*
 * Lets the user pick a clearing strategy from a list and starts it. RunClearingStrategies prepares
 * the input, has the data check confirmed, saves the undo state and only then opens the list. A
 * failed preparation, a refused check or a list left without a choice starts no strategy, and each
 * of these ways out still ends in RedrawScreen(2).
 */
#include "clearing/ClearingBenchCommands.h"

#include <string>

#include "clearing/ClearingBench.h"
#include "drawing/ClosedAreas.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/CamInput.h"

namespace quor {

void BuildClearingStrategyList(TMenuList& list) {
    InitMenuList(list);
    list.Title = kClearingListTitle;
    // The list window holds 26 entries; the 18 captions fill the first.
    for (i32 k = 1; k <= kClearingStrategyCount; ++k) list.Captions[std::size_t(k - 1)] = ClearingStrategyCaption(k);
}

i32 ChooseClearingStrategy() {
    TMenuList list;
    BuildClearingStrategyList(list);
    RunMenuList(list);
    if (list.Result >= 1 && list.Result <= kClearingStrategyCount) return list.Result;
    if (list.Result == 0) {
        // Esc and the close button set CamError 1: nothing ran, nothing to report.
        CamError = 0;
        return -2;
    }
    return -1;
}

void RunClearingStrategies() {
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(2);
        return;
    }
    if (!ConfirmDataCleanup(kCamInputFile, 12, 7)) {
        RedrawScreen(2);
        return;
    }
    // Saved before the list opens, so the state is stored even when the user then leaves the list
    // without choosing.
    SaveUndoState(kUndoAllLayers);
    const i32 entry = ChooseClearingStrategy();
    if (entry >= 1) RunClearingEntry(entry, kClearingToolValue, FrameFileName(ViewOptions));
    RedrawScreen(2);
}

}  // namespace quor
