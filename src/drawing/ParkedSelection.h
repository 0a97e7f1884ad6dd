// Two file stores beside the selection: the parked selection VekArZw.TMP,
// which keeps the selection aside while another workspace runs, and the
// clipboard VekArZwC.TMP for cut, copy and paste (also into another
// workspace). A store or the selection is emptied only after its records
// arrived whole where they go; a failed copy leaves both sides as they were.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kParkedFile = "VekArZw.TMP";
constexpr const char* kClipboardFile = "VekArZwC.TMP";

// Message texts of the restore notice.
constexpr u16 kMsgParkCaption = 1505;
constexpr u16 kMsgParkPathRecords = 1632;
constexpr u16 kMsgParkNote1 = 1035;
constexpr u16 kMsgParkNote2 = 1036;

// Before a workspace that must not see the selection: the selection (or
// nothing) goes to the parked file and is cleared.
void ParkSelection();
// After such a workspace and at exit: a selection made meanwhile goes into
// the current layer, then the parked selection becomes the selection.
void RestoreParkedSelection();
// Empties the clipboard.
void ClearClipboard();
// Command 414: the selection replaces the clipboard and leaves the view.
void CutSelection();
// Command 415: the selection replaces the clipboard and stays.
void CopySelection();
// Command 416: the clipboard is added to the selection (undo level first).
void PasteSelection();

}  // namespace quor
