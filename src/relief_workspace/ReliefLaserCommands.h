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
constexpr i16 kMsgRelLaserSpacing = 139, kMsgRelLaserJoined = 1929, kMsgRelLaserAlternating = 2222, kMsgRelLaserOutline = 2091,
              kMsgRelLaserDirections = 2394, kMsgRelLaserSpotWidth = 2859, kMsgRelLaserSpotTitle = 2860,
              kMsgRelLaserSetTitle = 2861, kMsgRelLaserSetOne = 2862, kMsgRelLaserSetDirections = 2863,
              kMsgRelLaserTitle = 2864, kMsgRelLaserThickness = 2865, kMsgRelLaserOrder = 2866, kMsgRelLaserFromTop = 2867,
              kMsgRelLaserFromBottom = 2868, kMsgRelLaserOrderTitle = 2869, kMsgRelLaserOrderDown = 2870,
              kMsgRelLaserOrderUp = 2871;
// Texts of their own (518 holds another text): the overlap label, the
// layer prompt, the closing prompt, the refusal of a relief too wide.
constexpr i16 kMsgRelLaserOverlap = 19301, kMsgRelLaserLayersDone = 19304, kMsgRelLaserLayerPrompt = 19305,
              kMsgRelLaserTooWide = 19306;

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
