// The tool row the correction dialog hands to the automatic correction:
// the tool's values for one of its ten rows.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TCorrectionToolRow {
    i16 slot;             // tool slot, -1 when the row holds no usable tool
    i16 colour;           // byte 84 of the tool
    f32 FEt;              // depth
    f32 value46;          // the tool value at byte 46
    f32 FrS;              // tip width
    f32 FWi;              // flank angle
    f32 FrK;              // corner radius
    f32 effectiveWidth;   // FrS with ground mode 'G', else the width at depth
    char strategy;        // '2', '3', 'A', 'E'
};
#pragma pack(pop)

static_assert(sizeof(TCorrectionToolRow) == 29);
static_assert(offsetof(TCorrectionToolRow, colour) == 2);
static_assert(offsetof(TCorrectionToolRow, FEt) == 4);
static_assert(offsetof(TCorrectionToolRow, value46) == 8);
static_assert(offsetof(TCorrectionToolRow, FrS) == 12);
static_assert(offsetof(TCorrectionToolRow, FWi) == 16);
static_assert(offsetof(TCorrectionToolRow, FrK) == 20);
static_assert(offsetof(TCorrectionToolRow, effectiveWidth) == 24);
static_assert(offsetof(TCorrectionToolRow, strategy) == 28);
static_assert(std::is_trivially_copyable_v<TCorrectionToolRow>);

// The unusable row: slot -1, all values 0, strategy '3'.
TCorrectionToolRow EmptyCorrectionToolRow();
// A row counts as usable when its slot is 0..199 and its tool has a depth
// and a corner radius or a tip width.
bool CorrectionToolUsable(const TToolRecord& tool);
// The row of a tool: its values (tool bytes 42-61 and the colour) and the
// effective width (FrS with ground mode 'G', else the width at depth);
// limited tells whether that width had to be cut to the shaft. An unusable
// tool or slot gives the empty row.
TCorrectionToolRow MakeCorrectionToolRow(const TToolRecord& tool, int slot, char strategy, char groundMode,
                                         bool& limited);

}  // namespace quor
