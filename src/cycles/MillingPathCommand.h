// Command 700: the selected contours turned into a milling path of one kind
// (the contours as they are, offsets, concentric passes, an outline at a
// distance, inlay offsets) in a target layer, optionally as a path block
// with a tool. Everything the form edits persists in parameter record 32.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

constexpr i16 kMsgMillingPathStepRefused = 2330;
constexpr i16 kMillingPathKinds = 8, kMillingPathMenuKinds = 6;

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

// The form over record 32: 8 accepted (record written; with store with tool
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
