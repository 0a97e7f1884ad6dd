// Commands 1203 and 1841 and the export aids' volume view: what the paths
// of a vector file would mill, computed as a temporary relief and shown as
// a surface or as a relief with its tools. The working relief comes back
// from its backup afterwards.
#pragma once

#include <span>
#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

// The settings of one call: the mode and the resolution come from parameter
// record 5 (i16 at bytes 127 and 129) and go back there after the menu.
struct TVolumeViewSettings {
    u8 mode = 0;        // limits: 0 the paths and the layout limits, 1 the paths only
    u8 resolution = 2;  // 0-6
    u8 display = 0;     // 0 surface, 1 relief
};

// The mode and resolution record 5's bytes hold (a mode other than 0 is 1,
// a resolution outside 0-6 is 2), and the bytes they are stored as.
TVolumeViewSettings VolumeSettingsOfRecord(std::span<const u8> view);
void PutVolumeSettings(const TVolumeViewSettings& s, std::span<u8> view);

void VolumeViewCommand();
void VolumeView(const std::string& vectorFile);

// The settings menu (entries: mode, resolution, display, OK).
void BuildVolumeSettingsMenu(const TVolumeViewSettings& s, TMenuList& m);
// The resolution menu of captions 0-5.
void BuildVolumeResolutionMenu(TMenuList& m);
// The resolution a result of that menu gives: entry - 1, no choice 2.
u8 VolumeResolutionOfChoice(i16 result);
// Entries 1-3 change a setting (entry 2 runs the resolution menu through
// chooseResolution); true when the menu opens again.
bool ApplyVolumeSettingsEntry(TVolumeViewSettings& s, i16 entry, i16 (*chooseResolution)());
// The captions of the settings.
std::string VolumeModeCaption(u8 mode);
std::string VolumeResolutionCaption(u8 resolution);
std::string VolumeDisplayCaption(u8 display);

// What a layer without paths whose tool cannot mill is told: its number and
// what to do, in whole sentences.
std::string VolumeNoPathsText(i32 layer);

// The relief display menu.
void BuildVolumeDisplayMenu(TMenuList& m);

}  // namespace quor
