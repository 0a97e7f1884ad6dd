// The settings menu of the hatch engraving with its information panel:
// variant 0 edits the whole set (raster-photo workspace, guided sequences),
// variants 1 and 2 the value-clamping output of the S-word controllers.
#pragma once

#include <string>

#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Results of the dialog.
constexpr u8 kHatchDialogOpen = 0, kHatchDialogConfirmed = 2, kHatchDialogCancelled = 3;

// Runs the menu on a copy of record 27; the copy is stored on OK.
void HatchEngraveDialog(i16 variant, u8& result);
// The ten methods at (x, y); the chosen method 0..9, negative for none.
i16 HatchMethodMenu(i16 x, i16 y);
// The menus as they are shown (the settings menu with the help picture
// when the file holds one), for the dialog and for scripts that click in
// them. The settings menu runs with RunMenuListEx(list, 21, -1, 0, 2), the
// method menu with (22, 1, 0, 4).
void BuildHatchEngraveMenu(TMenuList& list, i16 variant, const TRasterPhotoParams& p, const std::string& picture);
void BuildHatchMethodMenu(TMenuList& list, i16 x, i16 y);
// Where the dialog puts its menu and the method menu.
constexpr i16 kHatchMenuDown = 160, kHatchMethodMenuDown = 208;
// The information panel of the current settings at the right screen edge
// (opened, drawn and left open; CloseHatchInfoPanel closes it).
void HatchInfoPanel();
void CloseHatchInfoPanel();

// Entry n (1-based) of a raster-photo menu: caption, icon keyword, state.
void SetRasterMenuEntry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state);
// A stepper on a value (record fields are packed: taken by value); the
// value comes back changed only when the stepper was left with OK.
f32 StepRasterValue(const std::string& caption, f32 value, f32 minimum, f32 maximum, f32 step);

// Texts.
constexpr i16 kMsgHatchEngraveTitle = 3941, kMsgHatchLineSpacing = 3942, kMsgHatchLevels = 3943, kMsgHatchPanelNote = 3944,
              kMsgHatchWidthPercent = 3945, kMsgHatchZStepCaption = 3947, kMsgHatchInvert = 3929,
              kMsgHatchZStep = 3223, kMsgHatchLowerCutoff = 4017, kMsgHatchUpperCutoff = 4018,
              kMsgHatchFeed = 2883, kMsgHatchEngraveTool = 501, kMsgHatchLineAngle = 11631, kMsgHatchMethod = 11633,
              kMsgHatchGradation = 1041, kMsgHatchHelp = 1154, kMsgHatchOk = 2040, kMsgHatchSize = 3486,
              kMsgHatchDepth = 11632, kMsgHatchLineCount = 3828;
// 2904, 687 and 2722 hold other commands' texts (flank angle, path kind,
// longest tool path): the line angle, the pattern and the depth range have
// texts of their own.
// The help picture in the program picture archive.
constexpr const char* kHatchHelpPicture = "LineCut_Vesk.gif";

}  // namespace quor
