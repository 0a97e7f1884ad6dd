// The relief insert tool (op -990, "RELIEF", commands 1769 and 1829): a
// relief file or a picture turned into one is moved, sized, turned and
// mirrored over the drawing with its outline as a rubber band, and applied
// as an object tied to its placement frame; the re-edit of a stored insert
// and its re-apply by the rebuild. The arithmetic is ReliefInsert.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefInsert.h"

namespace quor {

constexpr i16 kInsertReliefCommand = 1769, kInsertPhotoCommand = 1829;
constexpr i16 kMsgInsertTitle = 1964, kMsgInsertMove = 1965, kMsgInsertProportional = 1966,
              kMsgInsertFreeSize = 1967, kMsgInsertRotate = 1968, kMsgInsertMirror = 1970, kMsgInsertBase = 1969,
              kMsgInsertParameters = 2102, kMsgInsertMoveX = 728, kMsgInsertMoveY = 729, kMsgInsertMirrorX = 785,
              kMsgInsertMirrorY = 786, kMsgInsertMirrorZ = 1210, kMsgInsertMirrorTitle = 1007,
              kMsgInsertAngle = 1000, kMsgInsertMissing = 1809, kMsgInsertApplyNew = 787,
              kMsgInsertApplyAgain = 1950, kMsgInsertCombine = 4249;
// Texts of ours: the height-position question, the Z-reference menu, no
// free picture-relief name, a file name with a double quote.
constexpr i16 kMsgInsertAdjustZ = 14401, kMsgInsertZTitle = 14420, kMsgInsertZFirst = 14421,
              kMsgInsertNoPixRelName = 14424, kMsgInsertQuotedName = 14419;

// The entries: commands 1769 and 1829, the re-edit of the object in
// VekAR1.TMP, the re-apply of object n.
void InsertReliefNew();
void InsertPictureAsRelief();
void ReEditReliefInsert();
void ReapplyRELIEFObject(i32 n);

// The tool on a prepared work copy; reEdit 1 for a stored object.
void ReliefInsertTool(TReliefInsertState& st, u8 reEdit);
// The side menu until the end state is set.
void ReliefInsertMenu(TReliefInsertState& st, u8 reEdit);
// The placement steps of the menu.
void DragPlacement(TReliefInsertState& st, i32 mode);
void FollowPlacement(TReliefInsertState& st, const TReliefInsertState& start, i32 mode, f32 x, f32 y, f32 third,
                     i32 typed);
void RotatePlacement(TReliefInsertState& st);
void MirrorPlacementMenu(TReliefInsertState& st);
void ZReferenceMenu(TReliefInsertState& st);
void PlacementParamDialog(TReliefInsertState& st);
// The outline of the placement (with the form's contour) drawn in XOR:
// twice erases.
void DrawOutlineXor(const TReliefInsertState& st);
// The Z reference's menu caption and icon (1 Z-Min, 2 zero, 3 Z-Max; the
// icon of zero for any other value).
std::string ZReferenceCaption(i16 reference);
const char* ZReferenceIcon(i16 reference);
// The marker of the placement point P over the view (colour 12, no number);
// DrawMarker 0 takes it off again.
void DrawPlacementMarker(const TReliefInsertState& st);
// "Relief " + the name + text 1809 in the top strip, and the error sound.
void ShowMissingReliefFile(const std::string& name);

}  // namespace quor
