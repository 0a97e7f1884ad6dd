// The settings of the stamp workspace's automatic correction (parameter
// record 17). Correction sets store the same bytes, so the layout is a file
// format.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr int kCorrectionSettingsRecord = 17;
constexpr int kCorrectionRows = 10;

#pragma pack(push, 1)
struct TCorrectionRowSetting {
    i16 slot;       // tool slot, -1 = empty row, 0..199
    char strategy;  // '2', '3', 'A', 'E'
};

struct TCorrectionSettings {
    f32 widthLimit;     // for the methods 'C' and 'D': kept within w .. 100 w
    f32 clearingAngle;  // degrees, -360..360
    f32 clearingWidth;  // mm, 0..100
    f32 tipOffset;      // mm, -FrS of the first row's tool .. 10
    TCorrectionRowSetting rows[kCorrectionRows];
    char method;        // 'Z', 'Y', 'C', 'D', 'B', 'K' ('A' is known but not offered)
    char groundMode;    // 'S' or 'G'
    char direction;     // 'E' or 'V'
};

#pragma pack(pop)

static_assert(sizeof(TCorrectionRowSetting) == 3);
static_assert(sizeof(TCorrectionSettings) == 49);
static_assert(offsetof(TCorrectionSettings, clearingAngle) == 4);
static_assert(offsetof(TCorrectionSettings, clearingWidth) == 8);
static_assert(offsetof(TCorrectionSettings, tipOffset) == 12);
static_assert(offsetof(TCorrectionSettings, rows) == 16);
static_assert(offsetof(TCorrectionSettings, method) == 46);
static_assert(offsetof(TCorrectionSettings, groundMode) == 47);
static_assert(offsetof(TCorrectionSettings, direction) == 48);
static_assert(std::is_trivially_copyable_v<TCorrectionSettings>);

// Row 1 holds slot 0 with strategy '3', rows 2-10 are empty ('3'); the
// values are 0, method 'Z', ground mode 'S', direction 'E'.
TCorrectionSettings DefaultCorrectionSettings();
// Record 17 out of the parameter store and back.
TCorrectionSettings ReadCorrectionSettings();
void WriteCorrectionSettings(const TCorrectionSettings& s);

bool CorrectionStrategyValid(char c);
bool CorrectionMethodValid(char c);

}  // namespace quor
