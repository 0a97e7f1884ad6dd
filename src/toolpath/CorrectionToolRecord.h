// The tool row the correction dialog hands to the automatic correction:
// the tool's values for one of its ten rows.
#pragma once

#include <cstddef>
#include <type_traits>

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
static_assert(offsetof(TCorrectionToolRow, FrS) == 12);
static_assert(offsetof(TCorrectionToolRow, effectiveWidth) == 24);
static_assert(offsetof(TCorrectionToolRow, strategy) == 28);
static_assert(std::is_trivially_copyable_v<TCorrectionToolRow>);

}  // namespace quor
