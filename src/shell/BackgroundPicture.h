// The pictures behind the drawing: a loaded background picture (kept as the
// relief grid "Hintergr.TMH"), the working relief or the scan raster, at
// most one at a time, and the grey ramp of the background palette.
#pragma once

#include <array>
#include <string>

#include "drawing/Redraw.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kBackgroundCommand = 1113;
constexpr const char* kBackgroundFile = "Hintergr.TMH";
constexpr const char* kScanRasterFile = "Scan0.TMP";
// Where the working relief waits while a picture is imported in its place.
constexpr const char* kParkedReliefFile = "QBgPark.TMR";
constexpr int kBackgroundFolderRecord = 10;
constexpr i16 kMsgBackgroundTitle = 2028, kMsgBackgroundPicture = 2164, kMsgBackgroundRelief = 2029,
              kMsgBackgroundScan = 2030, kMsgBackgroundLoad = 2520, kMsgBackgroundRamp = 3891,
              kMsgRampLevel = 3889, kMsgRampInverted = 3890, kMsgImportMissing = 9020;

// The view's background bits (record 3 byte 10, shared with the other view
// options) and the ramp level (record 3 byte 11).
extern u8& BackgroundFlags;
extern i16& BackgroundPaletteLevel;

// Which of picture, relief and scan raster exist (entries 1..3).
struct TBackgroundAvailability {
    bool picture = false, relief = false, scan = false;
};
TBackgroundAvailability BackgroundAvailable();
// Entry states 1 shown, 2 available, 3 not available, for entries 1..3.
std::array<i16, 3> BackgroundEntryStates(const TBackgroundAvailability& a, u8 flags);
// What entries 1..3 do to the flags; entry 1 with nothing available asks
// for a load (loadWanted). Other entries leave the flags.
u8 BackgroundToggle(int entry, const TBackgroundAvailability& a, u8 flags, bool& loadWanted);

void BackgroundPictureCommand();
void BackgroundMenu();
// True when a picture was loaded.
bool LoadBackground();
bool LoadBackgroundPicture();
// Loads a chosen picture file; the user's choice is the caller's.
bool LoadBackgroundFromFile(const std::string& picture);
bool BackgroundRampDialog();

}  // namespace quor
