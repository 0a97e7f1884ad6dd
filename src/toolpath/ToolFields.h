// What the tool dialog does to a table without the screen: its fields and
// their limits, copying a field between tools, applying a field to many
// tools, and moving through the list.
#pragma once

#include <array>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TToolTable;

constexpr int kFirstToolField = 9;
constexpr int kFieldWholeTool = 0;

// The last field of a mode (0..3; any other mode as 0) and its window
// height in 16-pixel rows.
int LastToolField(u8 mode);
int ToolDialogRows(u8 mode);
// The window row of a field (0 when the mode has no such field).
int ToolFieldRow(int field, u8 mode);
// Mode 1's on/off fields (22, 24, .. 30).
bool IsDepthSwitchField(int field, u8 mode);

// The value of a number field as stored, and its limits; radii (fields 10,
// 11, 13) are doubled in diameter mode, values and limits alike.
struct TFieldLimits {
    f32 min = 0, max = 0;
    i16 decimals = 3;
    bool whole = false;  // Spd, StZ, WSt
};
TFieldLimits ToolFieldLimits(const TToolRecord& tool, int field, u8 mode, bool diameters);
f32 ToolFieldValue(const TToolRecord& tool, int field, u8 mode, bool diameters);
// Stores a value as entered (halved in diameter mode for the radii); depths
// are rounded to 0.001.
void SetToolFieldValue(TToolRecord& tool, int field, u8 mode, bool diameters, f32 value);

// Field 0 the whole record without the colour code; 9 the name; 10..20 one
// value; 21 Smx; 22 BrZ (mode 2) or Etw (mode 3); 23 Sof (mode 2).
void CopyToolField(const TToolRecord& from, TToolRecord& to, int field, u8 mode);
// Every index 0..highest but the current one gets the current tool's field.
void ApplyFieldToAllTools(TToolTable& table, int current, int highest, int field, u8 mode);
// The same for the flagged indices only.
void ApplyFieldToToolRange(TToolTable& table, int current, int highest, int field, u8 mode,
                           const std::array<u8, 200>& flags);

// The list position: current index, first row shown (five rows) and the
// highest index offered. Each move returns false when it beeps.
struct TToolListPos {
    int index = 0, top = 0, highest = 199;
};
bool PreviousTool(TToolListPos& p);
bool NextTool(TToolListPos& p);
bool PageUpTools(TToolListPos& p);
bool PageDownTools(TToolListPos& p);

// A list row in character cells (78 characters).
std::string ToolListRow(int number, const TToolRecord& tool);
// The heading line above those rows: each column's short name, numbers'
// names ending where their values end, the name's where the name starts.
std::string ToolListHeading();
// A cylinder cutting deeper than twice its tip radius.
bool ToolDepthWarning(const TToolRecord& tool);

}  // namespace quor
