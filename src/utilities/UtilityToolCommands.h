// The tools of the two utility menus around their kernels: the meter and
// day-log charts and the sensor history (sensor-data menu 7946), and the
// file tools of the special-tools menu (7944): mail and folder lists,
// scrambling, cleaning, photo names and dates, duplicate pictures, map
// files and the track import.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// The folders these tools read from the settings file (QUORWEB.TXT).
constexpr const char* kMeterLogFolderSetting = "MeterLogFolder";
constexpr const char* kDayLogFolderSetting = "DayLogFolder";
constexpr const char* kBrowserProfileSetting = "BrowserProfileFolder";

void BuildConsumptionGraph(f32 scale);
void BuildBdValueGraphs(f32 scale);
void BuildDailyValueGraphs(f32 scale);
void SaveSensorHistory();

// Stable, by the upper-cased name with umlauts and accents folded.
void SortNamesNoCase(std::vector<std::string>& names);
void BuildMailList();
void ListFolderContents();
void ScrambleFileCommand();
void ScrambleFolderCommand();
// Asks for every plain file of the folder but INDEX.DAT whether to delete it.
void CleanFolder(const std::string& folder);
void CleanUserFolders();
void RestoreVideoSuffixes();

// '2', '3', 'A' or 'X'; 0 when closed without a choice.
char CameraTagMenu();
void PhotoRenameCommand();
void AppendNameCommand();
void PhotoDateCommand();
void FindDuplicatePictures();

void RunLengthMapCommand();
void BuildTileMap();
void TrackToCurrentLayer();

}  // namespace quor
