// The side view of a cutter in a screen box: the outline filled in light
// blue over a grey block of material cut at the plunge depth, the tool axis
// dash-dotted and a column of labelled values.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Modes: 0, 1 standard; 2 drilling (peck lines, STi, BrZ, Sof); 3 compact
// (no Off and Res); 4 as 0 with the feed.
void DrawCutterProfile(i32 x1, i32 y1, i32 x2, u8 mode, TToolRecord tool, i32 y2);
void DrawToolProfile(i32 x1, i32 y1, i32 x2, u8 mode, const TToolRecord& tool, i32 y2);
// The tool dialog's twin: its mode 3 draws as mode 0.
void DrawToolProfileOfDialog(i32 x1, i32 y1, i32 x2, u8 mode, const TToolRecord& tool, i32 y2);
// Bit 15 of n set: an empty field box over the box and the tool reset to
// the defaults; otherwise slot n fetched and drawn in mode 0.
struct TProfileBox {
    i32 left = 0, top = 0, right = 0, bottom = 0;
};
void DrawToolOfSlot(u16 n, const TProfileBox& box, TToolRecord& tool);
// The preview of the generic parameter dialog.
void DrawToolPreview(i16 left, i16 top, i16 right, i16 bottom, const TToolRecord& tool, u8 labelMode);

}  // namespace quor
