// The support-point body of the projection workspace (command 9941): a grid
// of nodes over the work area with a measured height per node, kept in the
// work file QProjSPK.TMP between calls and in .SPT files, and the sources
// projected onto the smooth surface through the nodes (SupportGrid.h).
//
// Commands of its menu set: 8771 open a .SPT file, 8772 save one, 8773 the
// node heights (a new grid first when there is none), 8774 a new grid and
// its heights, 8777 depths and heights swapped, 8778 the grid's values, 8789 the surface profiles,
// 8717/8775 the shaded
// surface, 8718/8776 project the sources, 8719 project the results again.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"
#include "projection/SupportGrid.h"

namespace quor {

constexpr f32 kSupportBodyCode = 31;
// Texts of the grid dialogs and questions.
constexpr i16 kMsgSupportNewGridQuestion = 31, kMsgSupportSwapModes = 68, kMsgSupportGridTitle = 256,
              kMsgSupportNodesX = 257, kMsgSupportNodesY = 258, kMsgSupportMirror = 259, kMsgSupportHeightMode = 260,
              kMsgSupportHeightsTitle = 262, kMsgSupportMirrorX = 267, kMsgSupportMirrorY = 268,
              kMsgSupportMirrorNone = 269, kMsgSupportModeHeights = 271;
// 270 holds another text: the depth mode's name is our own.
constexpr i16 kMsgSupportModeDepths = 18320, kMsgSupportEditorPosition = 263;

// The grid of the module (its root state while the module runs).
TSupportSurface& SupportBodyGrid();

void SupportPointBodyModule(TProjectionSettings& s);
// The frame's description of the body for a run; false (nothing
// projected) without a grid or when the nodes span 0.01 mm or less.
bool PrepareSupportBody(TProjectionSettings& s, bool correct, TBodyCore& core);
TBodyModule SupportBodyFrame();
void ProjectSupportSources(TProjectionSettings& s, u8 mode);
bool ProjectOntoSupportSurface(const std::string& input, const std::string& output, f32 startDepth,
                               TProjectionSettings& s, TBodyRunState& run);
// The grid in memory from the work file again.
void ReloadSupportGrid();

// Grid commands. The file forms take a chosen name; a refused file keeps
// the grid as it was. A save goes beside the chosen file and replaces it
// when whole; a save that could not shows the write error.
void LoadSptFile();
bool LoadSptFileFrom(const std::string& name);
void SaveSptFile();
bool SaveSptFileTo(const std::string& name);
// True when a grid exists with at least one cell not 0.
bool GridHasHeights(const TSupportSurface& s);
void ToggleHeightMode();
// The grid's nodes, mirror and height modes in a window at the top left,
// until a key or a button.
void ShowGridParameters();
// Nodes and modes of a new grid in the same window, edited in turn; F1
// builds the grid (all heights 0), Esc keeps the grid as it was (false).
bool NewGridDialog();
// The node editor: the visible part of the grid (up to 8 columns and 5
// rows) in a window, the current node marked in the view; each changed
// height (0 .. 999.999) goes into the work file at once. Enter, Tab and
// cursor down go to the next node, cursor up to the previous one, PgDn and
// PgUp a row down and up; Esc or F1 end. Then the highest height, the
// border completed and the work file written whole.
void EditGridHeights();
// One move of the editor's current node for the key that left the field
// (the field results of the text field editor: 4 up, 6 PgDn, 7 PgUp,
// anything else the next node); true when the visible part scrolled.
bool SupportEditorStep(i32 nx, i32 ny, i32 key, i32& column, i32& row, i32& columnOffset, i32& rowOffset);

void SetupSupportPointView(TProjectionSettings& s);
void DrawGridNodes();
// The node depths of every grid column in the right panel and of every row
// in the top panel, at the view's scale.
void DrawGridSections();
// The surface along every grid column and row in the panels.
void DrawSurfaceProfiles(TProjectionSettings& s);
void ShadeSupportSurface(TProjectionSettings& s);

}  // namespace quor
