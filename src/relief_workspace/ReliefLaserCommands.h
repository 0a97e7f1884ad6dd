// Command 1785: the working relief cut into thin layers, each hatched for a
// laser spot in a set of directions (and its outline added), into the
// finishing stage's path file PLayer0.TMP behind the laser tool's header.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_workspace/ReliefLaserLayers.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr u16 kReliefLaserCommand = 1785;
// Texts.
constexpr i16 kMsgLaserSpacing = 139, kMsgLaserJoined = 1929, kMsgLaserAlternating = 2222, kMsgLaserOutline = 2091,
              kMsgLaserDirections = 2394, kMsgLaserSpotWidth = 2859, kMsgLaserSpotTitle = 2860,
              kMsgLaserSetTitle = 2861, kMsgLaserSetOne = 2862, kMsgLaserSetDirections = 2863,
              kMsgLaserTitle = 2864, kMsgLaserThickness = 2865, kMsgLaserOrder = 2866, kMsgLaserFromTop = 2867,
              kMsgLaserFromBottom = 2868, kMsgLaserOrderTitle = 2869, kMsgLaserOrderDown = 2870,
              kMsgLaserOrderUp = 2871;
// Texts of their own (518 holds another text): the overlap label, the
// layer prompt, the closing prompt, the refusal of a relief too wide.
constexpr i16 kMsgLaserOverlap = 19301, kMsgLaserLayersDone = 19304, kMsgLaserLayerPrompt = 19305,
              kMsgLaserTooWide = 19306;

void ReliefLaserLayers();
// The dialog over the settings: 8 confirmed (record 60 written), 3
// cancelled.
u8 LaserLayerDialog(TLaserLayerSettings& s);
// Spot width and overlap; the spacing follows. False when cancelled.
bool LaserSpotDialog(TLaserLayerSettings& s);
void LaserAngleSetMenuList(TMenuList& list);
void LaserAngleSetMenu(TLaserLayerSettings& s);
void LaserOrderMenu(TLaserLayerSettings& s);

// The layers of the working relief for the settings (no dialog): the
// command after its dialog. Returns the layers finished.
i32 RunLaserLayers(const TLaserLayerSettings& s);

}  // namespace quor
