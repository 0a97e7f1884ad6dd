// The settings menu of the line cut with its pattern preview over the
// picture, its information panel and the pattern menu.
#pragma once

#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Results of the dialog.
constexpr u8 kLineCutDialogOpen = 0, kLineCutDialogConfirmed = 2, kLineCutDialogCancelled = 3;

// Runs the menu on a copy of record 27; OK stores the copy with the invert
// toggle cleared and tells in invert whether the toggle was set.
void LineCutDialog(u8& result, bool& invert);
// The pattern menu at (x, y): the entry chosen 1..14, or the list's result
// when nothing was chosen.
i16 LinePatternMenu(i16 x, i16 y);
// The pattern kind of pattern-menu entry n (1..14), 0 for none.
i16 LinePatternKindOfEntry(i16 n);
// The menus as they are shown, for the dialog and for scripts that click
// in them. The settings menu runs with RunMenuListEx(list, 21, -1, 0, 2),
// the pattern menu with (22, 1, 0, 4).
void BuildLineCutMenu(TMenuList& list, const TRasterPhotoParams& p);
void BuildLinePatternMenu(TMenuList& list, i16 x, i16 y);
// Where the dialog puts its menu and the pattern menu.
constexpr i16 kLineCutMenuDown = 80, kLinePatternMenuDown = 128;
// The information panel of the current settings at the right screen edge.
void LineCutInfoPanel();
void CloseLineCutInfoPanel();
// The name of a pattern kind.
std::string LinePatternName(i16 kind);
// True for the circle kinds 10..18.
inline bool LinePatternIsCircle(i16 kind) { return kind >= 10 && kind <= 18; }

// Texts. 2904 and 2722 hold the flank angle and the longest tool path, 3945
// the hatch engraving's width per cent: the line cut uses the hatch menu's
// line angle and depth range and a spacing text of its own.
constexpr i16 kMsgLineCutTitle = 4149, kMsgLineCutPattern = 4150, kMsgLineCutWaveLength = 4151,
              kMsgLineCutAmplitude = 4152, kMsgLineCutXOffset = 4153, kMsgLineCutCorner = 4154,
              kMsgLineCutAlternate = 4155, kMsgLineCutCross = 4156, kMsgLineCutFirstPattern = 4135,
              kMsgLineCutFirstCircle = 4140, kMsgLineCutStraight = 16714, kMsgLineCutSpacing = 16715,
              kMsgLineCutAngle = 11631, kMsgLineCutDepth = 11632, kMsgLineCutSize = 3486,
              kMsgLineCutToolWidth = 3942, kMsgLineCutZStep = 3223, kMsgLineCutZStepCaption = 3947,
              kMsgLineCutGradation = 1041, kMsgLineCutInvert = 3929, kMsgLineCutHelp = 1154, kMsgLineCutOk = 2040,
              kMsgLineCutTool = 501, kMsgLineCutYesNoHint = 32144;

}  // namespace quor
