// The rotate and mirror menu and the extraction of the selection: the
// commands around the whole-relief kernels.
#include "relief/ReliefReshapeCommands.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefToolKit.h"
#include "shell/HelpWindow.h"

namespace quor {

// The order of the entries is a contract with ReliefRotateMirrorMenu, which switches on their
// position counted from 1; moving an entry means changing the cases there.
void ReliefRotateMirrorMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgRotateMirrorTitle, -39);
    const struct {
        std::string caption;
        const char* icon;
    } entries[] = {
        {MessageText(kMsgMirrorLeftRight, -39), "TeModZe"},
        {MessageText(kMsgMirrorTopBottom, -39), "TeModMi"},
        {MessageText(kMsgInvertHeights, -39), "SpiegelnZ"},
        {MessageText(kMsgMirrorInvert, -39), "SpiegelnZ"},
        {MessageText(kMsgRotateRelief, -39) + " +90\xB0", "drehep90"},
        {MessageText(kMsgRotateRelief, -39) + " -90\xB0", "drehem90"},
        {MessageText(kMsgMenuHelp, -39), "HILFE_W"},
    };
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        // Longer translated captions are cut to 49 characters.
        list.Captions[k] = entries[k].caption.substr(0, 49);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = k + 1 == std::size(entries) ? 34 : 1;
    }
    list.Result = 1;
}

void ReliefRotateMirrorMenu() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    TMenuList list;
    ReliefRotateMirrorMenuList(list);
    RunMenuList(list);
    switch (list.Result) {
        case 1:
        case 2:
        case 3:
        case 4: {
            std::string work;
            WorkReliefName(work);
            // Results 1 to 4 are cast straight to the transform mode, so the first four entries
            // must stay in the order of TTransformMode.
            TransformRelief(work, TTransformMode(list.Result));
            break;
        }
        case 5:
        case 6:
            // The undo copy has to be taken before the rotation changes the working relief.
            PushReliefUndo();
            RotateWorkingRelief(list.Result == 5);
            break;
        case 7:
            HideMouseCursor();
            CursorMode = 4;
            ShowHelpNumber(kReliefRotateMirrorCommand);
            break;
        default: break;
    }
}

// Cuts the relief down to the selection. Without save a successful extract stays as the working
// relief; with save it is offered for saving and the former relief comes back.
void ExtractSelectionRelief(bool save) {
    ReliefIoState = 0;
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ReliefIoState = kReliefIoMissing;
        return;
    }
    std::vector<TVectorRecord> records;
    TExtent2D e;
    i32 count = 0;
    LoadSelectionWithExtent(records, e, count);
    // The count never exceeds the loaded records, since the kernel gets only a bare pointer and
    // this number.
    count = std::clamp(count, 0, std::min<i32>(kExtractMaxRecords, i32(records.size())));
    TExtent3D extent{};
    extent.min.kind = 1;
    extent.min.x = e.min.x;
    extent.min.y = e.min.y;
    extent.max.kind = 5;
    extent.max.x = e.max.x;
    extent.max.y = e.max.y;
    // From here on the relief exists under the backup name, the source of the extraction, so a new
    // early return must restore it first.
    MoveReliefToBak();
    ExtractReliefUnderContours(kWorkReliefBakFile, CurrentReliefFile, records.data(), count, extent, false);
    // Kept aside because saving and restoring may change ReliefIoState; the caller is to see the
    // outcome of the extraction.
    const i16 state = ReliefIoState;
    // The selection is given up only after success, so a failed attempt can be repeated with it.
    if (state == 0) SelectionPresent = 0;
    if (save) {
        if (state == 0) {
            Redraw("", kModeReliefSet);
            SaveReliefCommand();
        }
        // Runs after a failed extraction too, where saving was skipped.
        RestoreReliefFromBak();
    } else if (state != 0) {
        RestoreReliefFromBak();
    }
    ReliefIoState = state;
}

}  // namespace quor
