// Parameter record 76: the settings of the CAM-sort workspace, read when
// the workspace starts and stored when it is left.
#pragma once

#include <cstddef>

#include "platform/Pascal.h"

namespace quor {

constexpr int kCamSortSettingsRecord = 76;

#pragma pack(push, 1)
struct TCamSortSettings {
    u32 ListColumns;      // columns of the tool-list text, by key bit
    u16 ReferenceMode;    // 0 cursor point, 1 extent minimum, 2 extent centre, 3 reference point
    u16 ShownRecords;     // dragged along while placing: 0 nothing, 1 all, 2 the widest tool's path
    u16 DisplayStyle;     // 1 lines, 2 milling tracks with the lines over them
    i32 MaxShownRecords;  // 100..200000
    f32 RotationStep;     // degrees, 1..90
};
#pragma pack(pop)
static_assert(sizeof(TCamSortSettings) == 18);
static_assert(offsetof(TCamSortSettings, MaxShownRecords) == 10);

TCamSortSettings ReadCamSortSettings();
void WriteCamSortSettings(const TCamSortSettings& s);

}  // namespace quor
