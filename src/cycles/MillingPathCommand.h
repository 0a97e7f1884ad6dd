// Command 700: the selected contours turned into a milling path of one kind
// (the contours as they are, offsets, concentric passes, an outline at a
// distance, inlay offsets) in a target layer, optionally as a path block
// with a tool. Everything the form edits persists in parameter record 32.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgMillingPathStepRefused = 2330;
constexpr i16 kMillingPathKinds = 8, kMillingPathMenuKinds = 6;

// The milling-path window: its corners, the panel of its seven rows (text
// rows 5..11, values at text column 31), the buttons and the tool picture.
struct TMillingPathRect {
    i32 l, t, r, b;
};
constexpr TMillingPathRect kMillingPathWindow{0, 48, 448, 233}, kMillingPathPanel{4, 78, 320, 229};
constexpr TMillingPathRect kMillingPathCancelRect{422, 52, 444, 74}, kMillingPathOkRect{400, 52, 422, 74};
constexpr TMillingPathRect kMillingPathToolBox{328, 78, 444, 229};
constexpr i16 kMillingPathFormRows = 7, kMillingPathFirstRow = 5, kMillingPathValueColumn = 31;
constexpr i16 kMillingPathMenuX = 248, kMillingPathMenuY = 128;

// The name the form shows for a path kind: the first 8 characters of its
// text, trailing blanks trimmed; "   Error" for a kind without one.
std::string MillingPathKindName(i16 kind);
// The number of concentric passes of width w at step s; 0 when the step is
// refused (0.001 or less, or above the width).
i32 ConcentricPassCount(f32 w, f32 s);

// Flags of OffsetFramePathToLayer: 4 clears the area between the contours
// and a boundary; without it, the corrected path at the distance, with 2
// the source contours too. Path kind 2 uses 5.
constexpr u8 kOffsetFrameWithSource = 2, kOffsetFrameClearing = 4, kOffsetFramePathFlags = 5;

// The path-kind menu: six entries at (248, 128), no title.
void InitMillingPathKindMenu(TMenuList& list);
// The kind chosen from the menu; no choice leaves the given one.
i16 ChooseMillingPathKind(i16 kind);
// The window's element under a point: 1 cancel, 2 OK, 3..9 the rows (the
// second distance only for kind 3), 10 the tool picture, 0 none.
int MillingPathElementAt(i32 x, i32 y, i16 kind);

// The window over record 32: 8 accepted (record written; with store with tool
// 'J' the slot's tool checked and in `tool`), 3 cancelled.
void MillingPathDialog(TCamCycleParams& params, TToolRecord& tool, u8& result);
// The path of the kind from VekAR1.TMP appended to the current layer file;
// true when the view needs a redraw.
bool MakeMillingPath(const TCamCycleParams& params);
// The corrected path at d with sharp corners kept (corner limit 0.6283),
// drawn and offered: taken, it is appended to the current layer file (true);
// refused, it stays only drawn.
bool CornerOffsetPathToLayer(f32 d);
// With flag 4 the selection (copied into VekAR10.TMP) is cleared around:
// rings every d between the contours and a boundary (the frame file when it
// is shown, else the selection's extent grown by d and united with the
// layout limits) into the current layer file. Without flag 4 the corrected
// path at d (flag 2: the source contours too). True when a path was written.
bool OffsetFramePathToLayer(u8 flags, f32 d);
// Steps of command 700 after its form: the path of the kind in the target
// layer, inside a path block with the tool when stored with the tool (only
// when a path is made), and the source contours treated by the delete option.
void RunMillingPath(const TCamCycleParams& params, const TToolRecord& tool);
// Command 700.
void MillingPathCommand();

}  // namespace quor
