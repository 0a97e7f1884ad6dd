// Surface digitising from the machine window (3229): the menu "Points in a
// rectangle" over the probing limits, the two corners taught with the jog
// dialog and the scan that builds the working relief "RelTast"; and the
// dialogs of the probing limits (record 16) and of the probe-and-mill
// settings. The computation is SurfaceProbing; this is its screen.
#pragma once

#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeLimitsRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Texts of digitising and the probe-and-mill settings.
enum : i16 {
    kMsgFollowReferenceX = 3080,
    kMsgFollowReferenceY = 3081,
    kMsgFollowResolution = 3082,
    kMsgFollowMinPath = 3083,
    kMsgFollowMaxPath = 3084,
    kMsgFollowValue = 3085,
    kMsgFollowTitle = 3086,
    kMsgDigitiseTitle = 27230,
    kMsgDigitiseLimits = 27231,
    kMsgDigitiseLowerLeft = 27232,
    kMsgDigitiseUpperRight = 27233,
    kMsgDigitiseStart = 27234,
    kMsgProbeLimitsTitle = 27235,
    kMsgLimitsLeft = 27236,
    kMsgLimitsBottom = 27237,
    kMsgLimitsRight = 27238,
    kMsgLimitsTop = 27239,
    kMsgLimitsResolutionX = 27240,
    kMsgLimitsResolutionY = 27241,
    kMsgLimitsMinPath = 27242,
    kMsgLimitsMaxPath = 27243,
    kMsgDigitiseField = 27244,
    kMsgDigitisePoint = 27245,
    kMsgDigitiseEmptyField = 27249,
    kMsgDigitiseTooLarge1 = 27250,
    kMsgDigitiseTooLarge2 = 27251,
    kMsgDigitiseFileFailed = 27252,
    kMsgDigitiseNoRelief = 27253,
};
// Entries of the digitising menu.
constexpr int kDigitiseMenuEntries = 4;
// The help picture of the probe-and-mill settings and its size in pixels.
constexpr const char* kProbeFollowPicture = "_Taster2_B.BMP";
constexpr i16 kProbeFollowPictureWidth = 80, kProbeFollowPictureHeight = 189;

// The machine window's action for 3229: a copy of the window's setup with
// machine type 2 goes to DigitiseMenu.
void DigitiseSurfaceCommand(TMachineWindow& window, i16 argument);
// Connects (a failure ends it at once with the report), runs the menu until
// it is closed or a scan was started, closes with the report and writes
// record 16 back.
void DigitiseMenu(TMachineSetup& setup);
// The list menu at the mouse position (32 pixels above it).
void DigitiseMenuList(TMenuList& list, i16 mouseX, i16 mouseY);

// The dialog "Tast-Grenzen" over the eight field and path values; false
// when cancelled (nothing changed).
bool ProbeLimitsDialog(TProbeLimits& limits);
// The probe-and-mill settings: reference point, resolution, the two paths
// and the follow value; false when cancelled.
bool ProbeFollowDialog(TProbeLimits& limits);
// Reads record 16, runs ProbeFollowDialog and writes it back when accepted.
void EditProbeFollowSettings();

}  // namespace quor
