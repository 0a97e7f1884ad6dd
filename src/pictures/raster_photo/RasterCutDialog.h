// The raster cut (command 1763, methods 1..4) and the dither cut (1764,
// methods 8..10) of the raster-photo workspace: an icon menu at the right
// edge of the view whose captions show the current values, a help picture
// and an information window at the top right of the screen (picture size,
// depth, cells). The dialogs edit a copy of record 27's twelve fields; on
// OK the record is stored and the raster cut engine runs into WLayer0.TMP.
#pragma once

#include <string>

#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kRasterCutCommand = 1763, kDitherCutCommand = 1764;
constexpr u8 kRasterCutMode = 0, kDitherCutMode = 1;
// The result byte of the dialogs.
constexpr u8 kRasterDialogRunning = 2, kRasterDialogCancelled = 3;
// The largest RasterDensity the steppers leave.
constexpr f32 kRasterDensityCap = 31000.0f;

// What the dialogs edit: record 27's fields, the picture size, the result.
struct RasterDialogState {
    f32 TipWidth = 0, FlankAngle = 0, ToolOffset = 0, MaxDepth = 0, RasterDensity = 0;
    i16 RasterMethod = 0;
    f32 DepthCorrection = 0, DitherScatter = 0, DitherDensity = 0, DitherBrightness = 0, Gradation = 0;
    u8 InvertPicture = 0;
    f32 pictureWidth = 0, pictureHeight = 0;  // mm
    u8 result = kRasterDialogRunning;
    TScreenWindow info;
    bool infoOpen = false;
};
void RasterStateFromParams(const TRasterPhotoParams& p, RasterDialogState& s);
// The twelve fields back; every other field passes unchanged.
void RasterStateToParams(const RasterDialogState& s, TRasterPhotoParams& p);

// Mode 0 the raster cut, 1 the dither cut. False without a usable working
// relief (text 42) or when the dialog was cancelled (record 27 unchanged).
bool RasterCutCommand(u8 mode);
void RasterCutDialog(RasterDialogState& s);
void DitherCutDialog(RasterDialogState& s);

// ---- The working values and the couplings of the steppers -------------------

// R = 2 sqrt(RasterDensity) TipWidth.
f32 RasterStepOf(const RasterDialogState& s);
// (R - TipWidth) / tan(FlankAngle).
f32 RasterDepthOf(const RasterDialogState& s, f32 step);
// W = TipWidth + 2 MaxDepth tan(FlankAngle).
f32 DitherCutWidthOf(const RasterDialogState& s);
// After a new tip width: the density for the step kept (at most the cap,
// the step shrinking then), and the step again from the density.
void CoupleTipWidth(RasterDialogState& s, f32& step);
// After a new step: the density for it (at most the cap, the tip width
// growing then), and the step again from the density.
void CoupleRasterStep(RasterDialogState& s, f32& step);
// On leaving the raster cut dialog: a step below four tip widths becomes
// four tip widths, and the density follows the step.
void CloseRasterStep(RasterDialogState& s, f32& step);

// ---- Menus and the information window ---------------------------------------

// The menus as shown, for the dialogs and for scripts that click in them
// (run with RunMenuListEx(list, 21, -1, 0, 2)).
void BuildRasterCutMenu(TMenuList& list, const RasterDialogState& s, f32 step, const std::string& picture);
void BuildDitherCutMenu(TMenuList& list, const RasterDialogState& s, const std::string& picture);
constexpr i16 kRasterMenuDown = 160;
// The window at the top right of the screen with the title in its strip.
void RasterInfoWindow(i16 title, RasterDialogState& s);
void CloseRasterInfoWindow(RasterDialogState& s);
// Help lines are message numbers (0: empty).
void DrawRasterInfo(i16 line1, i16 line2, i16 line3, bool countLine, i16 line4, f32 pitch, f32 depth,
                    const RasterDialogState& s);
// The counts the window shows: trunc(size / pitch), 0 for no usable pitch.
i64 RasterInfoCount(f32 size, f32 pitch);

// The help pictures in the program picture archive.
constexpr const char* kRasterCutPicture = "RasterCut1.gif";
constexpr const char* kDitherCutPicture = "DitherGrob0.gif";

// Texts.
constexpr i16 kMsgRasterCutTitle = 440, kMsgRasterStep = 441, kMsgRasterDepthCorrection = 471,
              kMsgRasterTipWidth = 3508, kMsgRasterFlankAngle = 3509, kMsgRasterTipLabel = 2902,
              kMsgRasterFlankLabel = 2904, kMsgRasterOffset = 2905, kMsgRasterMaxDepth = 2906,
              kMsgRasterDensity = 2140, kMsgRasterBrightness = 3365, kMsgRasterGradation = 1041,
              kMsgRasterInvert = 3929, kMsgRasterHelp = 1154, kMsgRasterOk = 2040, kMsgRasterSize = 3486,
              kMsgRasterColumns = 3852, kMsgRasterRows = 3853, kMsgRasterNoData = 42;
// 687, 2722, 3487 and 3928 hold other commands' texts (path kind, longest
// tool path, an engraving note, a contour note): the method, the depth, the
// cell count and the scatter have texts of their own.
constexpr i16 kMsgRasterMethod = 14201, kMsgRasterDepth = 14202, kMsgRasterCells = 14204,
              kMsgRasterScatter = 14206;
// Help lines of the information window.
constexpr i16 kMsgRasterHelpLines[4] = {3489, 3490, 3491, 3492};
constexpr i16 kMsgDitherHelpLines[4] = {3510, 3511, 3512, 3513};

}  // namespace quor
