// The stamp (deep engraving) workspace, main-loop command 9929, menu set 29:
// the contours of the current layer are copied into the stamp source
// VekARH0.TMP and shown; the stamp run (2010), the profile 3D path (2011,
// 2013) and the special deep cut (2023) write their paths into the work
// layers WLayer0.TMP .. WLayer15.TMP, which the workspace shows, arrays and
// hands to the export (9926). Its loop ends only on 9900; a 9998 or 9999
// chosen inside does nothing. The window's quit request (its close box)
// leaves through the exit steps and reaches the main loop as 9999.
//
// Beside it the two auto-sequence steps that gather the work layers for the
// export ("AKORRWLAYEREXP1", "GETWLAYEREXPDATEN").
#pragma once

#include <array>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kStampWorkspaceCommand = 9929;
constexpr i16 kStampWorkspace = 29;
constexpr const char* kStampPicture = "M3-Stempel.gif";
constexpr TCommandCode kStampLeave = 9900;
constexpr TCommandCode kStampViewMenuCommand = 1108, kStampDeletePaths = 2012, kStampLayerChange = 7926,
                       kStampOutputCommand = 9926;
// The active special workspace (0 none): 3 while the stamp workspace runs,
// 99 while its view menu is open.
constexpr i16 kStampWorkspaceKind = 3, kStampViewMenuKind = 99;
extern i16 ActiveWorkspaceKind;
// The redraw mode of the workspace: the work layers over the source in grey.
constexpr u8 kStampRedrawMode = 3;

// Texts: the work layer question, the statistics' labels, the view menu's
// title and entries.
constexpr u16 kMsgStampDeleteQuestion = 9, kMsgStampLayerLabel = 2755, kMsgStampViewTitle = 1665,
              kMsgStampViewChoice = 1666;
constexpr u16 kMsgStampPointsLabel = 1931, kMsgStampClosedLabel = 1812, kMsgStampOpenLabel = 672;
constexpr u16 kMsgStampViewTracks = 1667, kMsgStampViewMarks = 1668, kMsgStampViewLevel = 1669,
              kMsgStampView3D = 1670;

// What a pass of the loop does with the command read: leaving happens only
// on 9900, and a 9999 only when the window asked to quit; 9998 and a 9999
// from the menus are ignored.
enum class TStampPass : u8 { Dispatch, Ignore, Leave, Quit };
TStampPass StampPassOf(TCommandCode code, bool quitRequest);

// The workspace's state at start: no special workspace active.
void InitStampWorkspace();

// The workspace's loop; returns when CurrentCommand is 9900 (CurrentCommand
// is then 0) or when the window asked to quit (CurrentCommand 9999).
void StampWorkspaceLoop(i16 workspace);
// 9929 in the main loop: the drawing put aside around the workspace.
void StampWorkspaceCommand();
// One command of the workspace's table; false for a code not in it.
bool StampDispatch(TCommandCode code);

// The source loaded (the kernel's LoadStampSource) and shown: the view
// widened to the source and zoomed to it, the work area and the source in
// the contrast grey. An empty source (or one without extent) keeps the view.
void LoadStampSourceView(TExtent2D& extent);

// The counts of the current layer's contours.
struct TStampLayerCounts {
    i32 points = 0;  // records of kinds 10, 11 and 12
    i32 closed = 0;  // contours whose last point is their first
    i32 open = 0;
};
TStampLayerCounts CountStampLayer(const std::string& file);
// The information panel of the counts; open contours get a "!" and the
// error sound.
void ShowStampLayerStatistics();

// 1108: the view menu over the work layers.
void BuildStampViewMenu(TMenuList& m);
void StampViewMenu();
// 2012: the work layer files emptied after the question (42 without data).
void DeleteWorkLayerPaths();
// 7926: another current layer reloads the source.
void ChangeStampLayer();
// 9926: the work layers into VekAR1.TMP and out by the output route.
void StampOutputCommand();
// The steps "AKORRWLAYEREXP1" (with the export menu) and
// "GETWLAYEREXPDATEN" (VekAR1.TMP only); without data text 42 as an
// information and CamError 1. True: the step exists.
bool CorrectWorkLayersForExport();
bool GatherWorkLayerExportData();

// The work layers' paths over the source: mode 0 each at its own milling
// depth, mode 1 at a depth level asked first (cancel ends it).
void ShowLayerMarks(u8 mode);
// A row (mode 0) or grid (mode 1) of copies of the paths of a layer family
// (1 the work layers), and the menu of the two.
void ArrayLayerPaths(u8 mode, u8 family);
void ArrayMenu(u8 family);

// The work-layer lamp of the top strip by the data the work layers hold.
void DrawWLayerIndicator();

}  // namespace quor
