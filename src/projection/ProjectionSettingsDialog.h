// The dialogs of the projection workspace: its settings (command 15), the
// projection tool asked before a run, and the Z sign mode (1758) of the
// relief-based projections.
#pragma once

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// Message texts.
constexpr i16 kMsgProjSettingsTitle = 232, kMsgProjStepX = 233, kMsgProjStepY = 234,
              kMsgProjZOffsetOn = 2631, kMsgProjZOffsetValue = 13201, kMsgProjSource = 235;
// The source list's entries (at most 8 characters): the corrected paths, the
// drawing.
constexpr i16 kMsgProjSourceCorrected = 32132, kMsgProjSourceDrawing = 32133;
constexpr i16 kMsgProjZOffsetStays1 = 2847, kMsgProjZOffsetStays2 = 2848;
constexpr i16 kMsgProjToolTitle = 253, kMsgProjToolValue = 242, kMsgProjToolDepth = 243,
              kMsgProjToolRadius = 244, kMsgProjToolAngle = 2059, kMsgProjProjectAgain1 = 246, kMsgProjProjectAgain2 = 247;
constexpr i16 kMsgProjZSignTitle = 2046, kMsgProjZSignLabel = 2045, kMsgProjZSignRelative = 337,
              kMsgProjZSignAbsolute = 336;
// The tool check of a current-layer tool before a projection.
constexpr u8 kProjectionToolMask = 22;
// Results of the tool dialog.
constexpr u8 kToolDialogGo = 0, kToolDialogStop = 3;

// Command 15: steps, Z offset and source. Confirmed: the record stored;
// a changed source prepared anew; an offset switched off after it went
// into the source files: a notice that it stays there.
void ProjectionSettingsDialog(TProjectionSettings& s);
// The tool values before a run. Mode 1 only asks whether to project the
// result files again; mode 0 takes the current layer's tool for a graphic
// source without its own header (count 3: with its corner radius) and
// shows the first count of the values and, when offered, the tool-angle
// check box. Result 0 to go on, 3 to stop.
void ProjectionToolDialog(u8 mode, TProjectionSettings& s, i32 count, bool offerAngle, u8& result);
// 1758: relative (1) or absolute (2) relief heights, beside the relief's
// raster information; the choice persists in record 3.
void ZSignModeDialog();

}  // namespace quor
