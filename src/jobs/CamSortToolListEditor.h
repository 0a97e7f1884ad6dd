// The tool-list editor of the CAM-sort workspace: the path blocks of all
// objects as lines in their machining order, cut and pasted or moved,
// switched off and on, their tools edited, sorted, given stations or edited
// as text; OK makes the line order the blocks' sequence numbers.
//
// Every line keeps a reference to its entry (the entry's place in the list
// as the editor opened it), never its text: lines on the clipboard still
// name their own blocks after the others were renumbered, and lists of more
// than 999 blocks are read back right.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "jobs/CamSortToolList.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgEditorTitle = 2622, kMsgEditorCut = 3372, kMsgEditorPaste = 3374, kMsgEditorMove = 3686,
              kMsgEditorSwitchOn = 3687, kMsgEditorSwitchOff = 3688, kMsgEditorTools = 3689,
              kMsgEditorSortRange = 3690, kMsgEditorSortAll = 3691, kMsgEditorText = 3692, kMsgEditorSort = 3693,
              kMsgEditorPutBack1 = 3694, kMsgEditorPutBack2 = 3695, kMsgEditorHelp = 1454, kMsgEditorCancel = 609,
              kMsgEditorStations = 3683;
constexpr int kEditorLineWidth = 56;
constexpr int kEditorRows = 10;

struct TEditorLine {
    i32 entry = -1;    // the entry's place in the list as the editor opened it
    std::string text;  // what the row shows
};

// The editor's lines, clipboard and selection over the entries. entries
// keep the order they had when the editor opened; the lines give the order.
struct TToolListEditorState {
    TToolList entries;
    std::vector<TEditorLine> lines, clipboard;
    int scroll = 0;
    int selStart = -1, selEnd = -1;  // -1: none; an end of -1 with a start: one line
    bool moving = false;
    bool putBack = false;  // the clipboard was put back at the end
};

// One row: sequence number (3 wide), object number, 20 characters of the
// tool name, FrS, FWi, FrK and FEt (each 6 wide, 3 decimals).
std::string FormatEditorLine(const TToolListEntry& e, i32 sequence);
// The state for a list, its lines in list order.
TToolListEditorState OpenEditorState(const TToolList& entries);
// Lines again from the current order, numbered 1..n.
void FillEditorLines(TToolListEditorState& s);
// The entries in line order, renumbered 1..n. A line naming no entry or an
// entry a line before it named is passed over; entries no line names follow
// at the end, so that no block is lost or doubled.
TToolList ReorderFromLines(const std::vector<TEditorLine>& lines, const TToolList& entries);

// The clicked row (0..9 of the list): the start, or with shift the end
// (start and end swapped when the end lies above).
void SelectLineAt(TToolListEditorState& s, int row, bool shift);
void CutLines(TToolListEditorState& s);
void PasteLines(TToolListEditorState& s);
// The selected lines cut and pasted before the target line (the old start
// when target is negative).
void MoveLinesTo(TToolListEditorState& s, int target);
void ToggleOff(TToolListEditorState& s);
// The clipboard's lines appended at the end; true when it held any.
bool PutBackClipboard(TToolListEditorState& s);
// Sorting by a sorter (the sort menu): all entries, or the selected lines
// in their place.
void SortEditorLines(TToolListEditorState& s, const std::function<void(TToolList&)>& sorter);
// A change made to the list in order (stations, text): taken back into the
// entries and the line order.
void TakeOrderedList(TToolListEditorState& s, const TToolList& ordered);
// The entries the editor ends with: the clipboard put back, the line order.
TToolList CloseEditorState(TToolListEditorState& s);

// Where the window's parts lie on the screen: the window, the list of ten
// rows, the title bar's OK and Abbruch, and the twelve buttons column by
// column (cut, paste, switch, tools; sort, stations, text, -; help, OK,
// Abbruch, -).
struct TToolListEditorLayout {
    TButtonRec window{}, list{}, okTitle{}, cancelTitle{};
    std::array<TButtonRec, 12> buttons{};
};
TToolListEditorLayout ToolListEditorLayout();

// The window; result 2 OK (entries in their new order), 3 Abbruch (entries
// exactly as before).
void ToolListEditor(TToolList& entries, i16& result);
// 3415: the list of the work file edited in the window and written back.
void ToolListEditorCommand();

}  // namespace quor
