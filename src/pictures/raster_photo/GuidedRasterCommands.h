// The guided sequences of the raster-photo workspace and the one-step
// raster cut. 1753 (raster) and 1754 (hatching) lead through a step menu
// that enables one step at a time: load the picture, filter, mirror or
// rotate, compute, export. 1703 loads the picture named in record 27,
// sizes, inverts and filters it as stored, runs the raster cut and writes
// the stored NC file without a dialog; 1704 edits its two options.
#pragma once

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kOneStepRasterCommand = 1703, kOneStepOptionsCommand = 1704,
                       kGuidedRasterCommand = 1753, kGuidedHatchCommand = 1754;
// The step of the guided menus (0 load, 1 filter, 2 mirror, 3 compute,
// 4 export); shared by every guided sequence, kept across calls.
enum : u8 { kGuidedLoad = 0, kGuidedFilter = 1, kGuidedMirror = 2, kGuidedCompute = 3, kGuidedExport = 4 };
extern u8 GuidedStep;
// At start: step 0.
void InitGuidedRaster();

constexpr const char* kGuidedHelpPicture = "RasterCut0.gif";
constexpr const char* kGuidedHelpFile = "_BildDat.gif";
constexpr i32 kGuidedHelpMinBytes = 50;
// The step menu's entries (1-based) and their states.
constexpr i16 kGuidedEntries = 9;
constexpr i16 kGuidedStateCurrent = 1, kGuidedStateOther = 2, kGuidedStateOff = 3;

// Texts: the forward, back and end entries, the help entry, the hatch
// entry, the one-step cut's errors and its options dialog.
constexpr u16 kMsgGuidedNext = 29200, kMsgGuidedBack = 29201, kMsgGuidedHelp = 1154, kMsgGuidedEnd = 1687,
              kMsgGuidedHatchEnd = 29204, kMsgGuidedHatch = 3941;
constexpr u16 kMsgOneStepPictureMissing = 49;  // "File not found!"
constexpr u16 kMsgOneStepNoPicture = 2357, kMsgOneStepTooSmall = 2359, kMsgOneStepTitle = 29202,
              kMsgOneStepInvert = 29203, kMsgOneStepFilter = 1350;

// The step menu of a sequence (hatch: 1754's) for the current step.
void BuildGuidedMenu(TMenuList& m, bool hatch);
// One chosen entry of the step menu at the current step; depth and the
// result kind as the sequence holds them. False when the entry ends the
// sequence.
bool GuidedEntry(i16 entry, bool hatch, f32& depth, i16& resultKind, i16 display, i16 palette);

// 1753 and 1754: the result kind of the last result computed (0 none, 1
// raster, 2 dither, 3 hatch or photo).
i16 GuidedRasterCut(i16 display, i16 palette);
i16 GuidedHatchCut(i16 display, i16 palette);
// The compute step of 1753: hatch, raster, dither or photo cut, the help
// entry shows the menu again; the result kind of what ran (unchanged
// otherwise).
void BuildRasterMethodMenu(TMenuList& m);
void RasterMethodMenu(f32& depth, i16& resultKind);

// The layout limits become the working relief's extent; the view is
// redrawn only with the flag.
void ZoomToReliefQuiet(bool redraw);

// 1703: true when the picture was loaded and sized and the raster cut and
// the NC output ran.
bool OneStepRasterCut();
// 1704: the invert and filter options of 1703 (record 27 bytes 292, 293).
void OneStepOptions();

}  // namespace quor
