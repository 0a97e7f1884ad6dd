// The render settings side menu (command 1781): the working relief shown as
// a lit picture, seen from view angles of the user's choice, lit from a
// light direction and distance, with detail, smoothing and contrast; the
// picture can be zoomed and exported as BMP or JPEG. While the menu is open
// the working relief file holds the picture and the relief waits in
// "RELAR0.BAK"; every way out puts the relief back, a program end from
// inside the menu too.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefViewSettingsCommand = 1781;

// Texts of the menu and the light dialog.
constexpr i16 kMsgRenderNothing = 42, kMsgRenderTitle = 1037, kMsgRenderViewAngle = 1028,
              kMsgRenderLightDirection = 1039, kMsgRenderDetail = 298, kMsgRenderMedium = 270,
              kMsgRenderCoarse = 1043, kMsgRenderSmoothing = 1040, kMsgRenderSmoothStrong = 1044,
              kMsgRenderSmoothFine = 1052, kMsgRenderSmoothNone = 1045, kMsgRenderContrast = 1041,
              kMsgRenderWeak = 1046, kMsgRenderStrong = 1047, kMsgRenderVeryStrong = 1048, kMsgRenderZoom = 738,
              kMsgRenderBmp = 2233, kMsgRenderJpeg = 4163, kMsgRenderDistance = 1038;
// Side menu states of the contrast entry: usable while a view angle is set,
// greyed in the plan view.
constexpr i16 kRenderEntryActive = 257, kRenderEntryGreyed = 259;
// View command modes of entry 6 and draw flags of the render: tilted and
// plan view.
constexpr u8 kRenderViewModeTilted = 145, kRenderViewModePlan = 135;

void ReliefViewSettingsMenu();
// The side menu's title and eight entries for the options, the contrast
// entry greyed in the plan view; 32 pixels above the mouse's y.
void BuildReliefViewSettingsMenu(TMenuList& menu, i16 mouseY, u8 detail, u8 smoothing, u8 contrast, bool angled);

// The light direction dialog on the light point: kind 12 after OK (the
// point then lies at -sin(WX) A, -sin(WY) A with value A, and WX, WY, A are
// stored in parameter record 5), 0 after a cancel.
void LightDirectionDialog(TVectorRecord& light);

}  // namespace quor
