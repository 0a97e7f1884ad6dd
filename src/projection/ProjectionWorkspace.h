// The projection workspace (main-loop commands 9931 and 9915, workspaces 31
// and 15, the latter the multi-axis projection): the paths of the drawing,
// the current layer with its texts or the corrected paths of all layers,
// drawn as the source, the settings of the subdivision and the Z offset,
// and the dispatch to the body modules and projection commands, whose
// results land in PLayer0..15.TMP.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"
#include "shell/MainLoop.h"

namespace quor {

constexpr TCommandCode kMultiAxisWorkspaceCommand = 9915, kProjectionWorkspaceCommand = 9931;
constexpr i16 kMultiAxisWorkspace = 15, kProjectionWorkspace = 31;
constexpr const char* kProjectionPicture = "M4-Projektion.gif";

// Message texts.
constexpr i16 kMsgProjNoData = 42, kMsgProjNoRelief = 3178, kMsgProjNoResults = 1255;
constexpr i16 kMsgProjNoCorrectedPaths = 2444, kMsgProjTakeGraphic = 2445, kMsgProjLayerHoldsNoGraphic = 1661;
constexpr i16 kMsgProjInfoSource = 235, kMsgProjInfoDepth = 163, kMsgProjInfoLayer = 1511, kMsgProjInfoPaths = 818;
constexpr i16 kMsgProjInfoPathTools = 1509, kMsgProjInfoTool = 1782, kMsgProjInfoCorrectedTools = 13200;

// The settings copy of the running workspace (read at its start).
extern TProjectionSettings ProjectionSettings;
// The workspace number that runs (0 none).
extern i16 ProjectionWorkspaceNumber;

// The loop of workspace n (15 or 31); ends on 9998 or 9999, which stays
// pending for the main loop.
void ProjectionWorkspaceLoop(i16 n);
// 9915 and 9931 in the main loop: the drawing put aside around the loop.
void ProjectionWorkspaceCommand();
// The routine of a workspace code, or null for the loop's own codes.
TCommandHandler ProjectionCommandFor(TCommandCode code);

// Record 5 into the settings, the run-time fields cleared, the W-layer files
// created where missing and the source prepared by its kind. The record is
// not stored.
void InitProjectionSettings(TProjectionSettings& s);
// The view on the source: 'H' the current layer with its texts into
// VekAR2.TMP, 'W' the switched-on W-layer files drawn and VekAR2.TMP
// emptied.
void PrepareProjectionSource(char kind);
// The source drawn: 'H' VekAR2.TMP in the current layer's colour, 'W' the
// switched-on W-layer files; then the layout limits' frame.
void DrawProjectionSource(char kind);
// The current layer with its texts into VekAR2.TMP and the plan view anew.
void ReloadGraphicSource(const TProjectionSettings& s);
// 'W' without corrected paths over a current layer with data: the question
// whether to take the graphic instead ('H', stored); 'H' without graphic: a
// notice.
void CheckProjectionSource(TProjectionSettings& s);
// The information panel: source, tool and depth.
void ShowProjectionInfo(const TProjectionSettings& s);
// "ZMax=" and the depth in the top strip.
void ShowZMax(f32 z);

void InitProjectionWorkspace();

}  // namespace quor
