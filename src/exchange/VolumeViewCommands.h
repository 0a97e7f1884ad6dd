// Commands 1203 and 1841 and the export aids' volume view: what the paths
// of a vector file would mill, computed as a temporary relief and shown as
// a surface or as a relief with its tools. The working relief comes back
// from its backup afterwards.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

// The settings kept during one call.
struct TVolumeViewSettings {
    u8 mode = 0;        // calculation mode 0 or 1
    u8 resolution = 2;  // 0-6
    u8 display = 0;     // 0 surface, 1 relief
};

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

// The relief display menu.
void BuildVolumeDisplayMenu(TMenuList& m);

}  // namespace quor
