// The pass table of the eleven stamp-layer files: per file the pass count,
// the pass division and the plunge angle, and one mirror depth for all.
#pragma once

#include <array>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kStampPassRows = 11;

struct TStampPassRow {
    u8 active = 0;         // the file has a path with a tool
    i16 passCount = 1;     // 1..99
    char division = 'L';   // 'L' linear, 'V' equal cross-section area
    f32 rampAngle = 45.0f; // 5..90 degrees
    TToolRecord tool{};    // for the profile picture
};
using TStampPassTable = std::array<TStampPassRow, kStampPassRows>;

constexpr u8 kPassTableAccepted = 8, kPassTableCancelled = 3;

// The list F2 opens in the division column, its corner at pixel (x, y):
// entry 1 linear, entry 2 equal cross-section area.
TMenuList DivisionMenuList(i16 x, i16 y);

// Edits the table and the mirror depth (0..9999). Both are handed back
// whatever the result; the caller stores them only on kPassTableAccepted.
void DepthPassTableDialog(TStampPassTable& table, f32& mirrorDepth, u8& result);

}  // namespace quor
