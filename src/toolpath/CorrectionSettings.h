// The settings of the stamp workspace's automatic correction (parameter
// record 17) and the two files that store them beside tools: tool blocks
// (.WZB, a file note and ten tools) and correction sets (.AKV, a file note,
// the settings, the path settings of record 7 and the ten row tools). The
// layouts are file formats.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"
#include "toolpath/ToolLibrary.h"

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

// The block form of a tool library: the note and ten consecutive slots.
struct TToolBlockFile {
    TToolLibraryNote note;
    TToolRecord tools[kCorrectionRows];
};

struct TCorrectionSetFile {
    TToolLibraryNote note;
    TCorrectionSettings settings;  // bytes 0-47 at 204, the direction at 252
    TPathParams path;              // parameter record 7
    TToolRecord tools[kCorrectionRows];  // the rows' tools in row order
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

static_assert(sizeof(TToolBlockFile) == 1604);
static_assert(offsetof(TToolBlockFile, tools) == 204);
static_assert(sizeof(TCorrectionSetFile) == 1760);
static_assert(offsetof(TCorrectionSetFile, settings) == 204);
static_assert(offsetof(TCorrectionSetFile, settings) + offsetof(TCorrectionSettings, direction) == 252);
static_assert(offsetof(TCorrectionSetFile, path) == 253);
static_assert(offsetof(TCorrectionSetFile, tools) == 360);
static_assert(std::is_trivially_copyable_v<TCorrectionSetFile>);

// Row 1 holds slot 0 with strategy '3', rows 2-10 are empty ('3'); the
// values are 0, method 'Z', ground mode 'S', direction 'E'.
TCorrectionSettings DefaultCorrectionSettings();
// Record 17 out of the parameter store and back.
TCorrectionSettings ReadCorrectionSettings();
void WriteCorrectionSettings(const TCorrectionSettings& s);

bool CorrectionStrategyValid(char c);
bool CorrectionMethodValid(char c);

}  // namespace quor
