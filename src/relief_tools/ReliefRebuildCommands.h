// The relief as a history of its objects: re-opening an object's tool by
// its type, the rebuild of the working relief from the objects of the
// relief's object layer (command 1731, after every tool command when the
// automatic rebuild is on, and without flattening as the workspace's
// rebuild hook), the replay object by object (command 1742) and the
// commands around them. docs/relief-objects.md describes the order of the
// objects, the cached layers and what a rebuild does with each object.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief_workspace/ReliefDisplayMenus.h"

namespace quor {

// The relief display draws the contour pool in colour code 11 (the
// relief view's parked-contours switch).
inline u8& ShowContourPool = ReliefShowParkedContours;
// 1: a tool takes the whole contour pool as its input without asking.
inline i16& ToolInputFromPool = PreselectMode;
// 0, or the size of the working relief when the user accepted a rebuild on a
// short disk: a layer backup is then written only while the free space less
// 500 MiB is at least this size.
inline i32& ReliefBackupSizeLimit = ObjectBackupLimit;

// The new working relief of the rebuilds is the relief core's new relief
// command; the view settings after a replay are the workspace's display
// settings (ReliefDisplaySettingsMenu).
inline constexpr auto& NewWorkRelief = NewReliefCommand;

// The layer file that holds the relief's objects (the relief object layer).
std::string ReliefObjectsFile();
// CountObjectContours of that file.
i32 CountLayerObjects();
// Copies the next object of the objects file from record pos into VekAR1.TMP
// (created anew; empty when there is none) and draws it in colour code 12;
// n its number, 0 when no object follows.
void ReadNextLayerObject(i32& pos, i32& n);

// Opens the tool of the object in VekAR1.TMP for re-editing when its
// contours fit the tool; an op without a built tool shows the not-available
// line; a contour without a relief type is drawn and the selection cleared.
void OpenReliefToolByOp();

// Rebuilds the working relief from the objects, in file order. flatten 1
// first sets every height to 0 (and keeps the relief before on the undo
// stack, so that 1702 takes the rebuild back and an Esc or an error brings
// it back at once); flatten 0 merges onto the relief as it is (the caller
// has prepared it; without objects it stays as prepared).
void RebuildReliefFromObjects(u8 flatten);
// An object layer without objects: every RO*.TMR erased, the relief the
// base relief (ReliefBase) when one fits; else flat, but heights it holds
// are flattened only when the user says yes (no: they become the base).
void FlattenReliefNoObjects();
// The heights of the base relief (ReliefBase) when one fits the grid, else
// every height 0 with the header's range 0; without a grid the new relief
// dialog (CamError 1 when the user cancels it).
void ResetReliefForRebuild();
// Whether the objects may be built on the base, or on a flat relief: yes
// when the base fits the working relief's grid, when there is none, or when
// the relief holds no height. A base that a change of the grid left behind
// (ReliefBaseLeftBehind) holds heights a flat relief would lose: the
// question 32040-32043, whose yes drops it (the objects then go on a flat
// relief) and whose no leaves everything as it is (false).
bool MayRebuildOnBase();
// The rebuild object by object with a redraw and a pause after each.
void ReplayReliefObjects();
// RebuildReliefFromObjects(0): the workspace's rebuild hook.
void RebuildReliefQuiet();
// RebuildReliefFromObjects(1): what the automatic rebuild runs.
void RebuildReliefFull();
// need = size of the working relief x (count + 1) against the free space
// less 500 MiB; when short, the question (texts 2266-2270, 15): true when
// the user declined. Sets ReliefBackupSizeLimit.
bool CheckRebuildDiskSpace(i32 count);

// Commands of the relief workspace.
void RebuildReliefCommand();          // 1731
void ReplayReliefCommand();           // 1742: the new relief dialog, then the replay
void NewReliefThenRebuildCommand();   // 1715: the new relief dialog, then the rebuild

// Texts.
constexpr i16 kMsgGoOnAnyway = 15, kMsgRebuildNeed = 2266, kMsgRebuildFree = 2267, kMsgRebuildShort1 = 2268,
              kMsgRebuildShort2 = 2269, kMsgRebuildShort3 = 2270;
constexpr i16 kMsgRebuildStopped = 30000, kMsgRebuildRestored = 30001, kMsgObjectsWithoutTool = 30002;
constexpr i16 kMsgRebuildHeldHeights = 32000;  // and the two lines after it
constexpr i16 kMsgRebuildBaseLeft = 32040;     // and the three lines after it

}  // namespace quor
