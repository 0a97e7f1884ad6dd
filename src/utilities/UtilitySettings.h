// Parameter record 77: the settings of the utility menus, and the three
// folders of the gateway's files, which the user names in the program's
// settings file (QUORWEB.TXT) beside the web addresses.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr int kUtilitySettingsRecord = 77;

#pragma pack(push, 1)
struct TUtilitySettings {
    ShortString<255> Folder;          // last folder of the folder tools
    ShortString<64> NameAddition;     // text the name tools append
    char CameraTag;                   // character that marks a camera's photo names
    i16 HistoryYear, HistoryMonth;    // cut-off of the sensor history
    i16 MmPerDay;                     // x of one day on the sensor charts, 1..8
    i16 DayLines;                     // 1: a line per day on the time axis
    ShortString<255> LastDailyExport; // name of the last daily export read
};
#pragma pack(pop)
static_assert(sizeof(TUtilitySettings) == 586);
static_assert(offsetof(TUtilitySettings, NameAddition) == 256);
static_assert(offsetof(TUtilitySettings, CameraTag) == 321);
static_assert(offsetof(TUtilitySettings, HistoryYear) == 322);
static_assert(offsetof(TUtilitySettings, HistoryMonth) == 324);
static_assert(offsetof(TUtilitySettings, MmPerDay) == 326);
static_assert(offsetof(TUtilitySettings, DayLines) == 328);
static_assert(offsetof(TUtilitySettings, LastDailyExport) == 330);
static_assert(std::is_trivially_copyable_v<TUtilitySettings>);

TUtilitySettings ReadUtilitySettings();
void WriteUtilitySettings(const TUtilitySettings& s);

// The stored millimetres per day, 2 where the record holds none of 1..8.
inline i16 StoredMmPerDay(const TUtilitySettings& s) {
    const i16 v = s.MmPerDay;
    return v >= 1 && v <= 8 ? v : i16(2);
}

// The folders, in system form with a trailing backslash; empty when the
// settings file does not name one. Names in the file may be given as
// operating-system paths ("/home/me/nubo").
constexpr const char* kMeasurementFolderSetting = "SensorFolder";
constexpr const char* kDailyExportFolderSetting = "DailyExportFolder";
constexpr const char* kHistoryFolderSetting = "SensorHistoryFolder";
std::string UtilityFolder(const char* setting);

}  // namespace quor
