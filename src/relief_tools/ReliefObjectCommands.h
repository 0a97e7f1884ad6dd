// The relief workspace's commands on single relief-tool objects of the
// relief's object layer: pick one (with Ctrl on any layer, which becomes
// the object layer), re-open its tool (1730), move, scale or turn it with
// the grips (1737), delete or dissolve objects back into plain contours
// (1732), copy an object's contours to the contour pool (1772); and the
// height readout under the cursor (1714). The icon menus and the settings
// of the relief tools are ReliefObjectMenus.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Texts.
constexpr i16 kMsgRoNoData = 42, kMsgRoPick = 82, kMsgRoCancel = 609, kMsgRoGoOn = 1019,
              kMsgRoDeleteCaption = 2014, kMsgRoNoTransform = 2123, kMsgRoDelete = 2369;
// The dissolve button (2368 holds another text).
constexpr i16 kMsgRoDissolve = 12401;
// A layer file of this many bytes or fewer holds no object.
constexpr i64 kNoObjectLayerBytes = 25;
// Colour codes: the picked contour, the rest of a pick, the contours
// returned to the pool.
constexpr i16 kPickedColour = 12, kPickedRestColour = 13, kPoolColour = 11;

// ---- Picking ----------------------------------------------------------------------

// The user picks (click) or frames (drag) objects of the relief's object
// layer; the first contour picked, copied, is left in VekAR1.TMP. With Ctrl
// held the nearest object of any layer: on another layer that layer becomes
// the object layer and nothing is selected.
void PickReliefObject();
void PickReliefObjectAnyLayer();
// Makes the layer the relief's object layer and rebuilds the relief from
// its objects on a flat relief.
void SwitchReliefModelLayer(i16 layer);
// Draws the first contour of VekAR1.TMP in colour code 12 and the rest in
// 13, and cuts the file after the first contour.
void KeepFirstPickedContour();
// The distance from (x, y) to the nearest segment of a vector file; found
// false when it has none.
void NearestContourDistance(const std::string& file, f32 x, f32 y, bool& found, f32& distance);

// ---- The commands ---------------------------------------------------------------------

void ReEditReliefObject();     // 1730
void TransformReliefObject();  // 1737
void DeleteReliefObject();     // 1732
void CopyReliefObjectToPool(); // 1772
void ShowReliefCursorHeight(); // 1714

// ---- Dissolve and copy back ----------------------------------------------------------------

// Deletes the property blocks of the objects in VekAR1.TMP and returns their
// contours, untagged and one contour per input contour, to the pool.
void DissolveSelectionObjects();
// In VekAR1.TMP: every pen-up draw record (z <= -10000) becomes a move
// with z 0, then every negative z 0.
void UnlinkSelectionContours();
// Untags, splits and thins VekAR1.TMP, appends it to the contour pool
// (drawn in colour code 11) and clears the selection.
void ReturnSelectionToPool();
// The layer backup of the delete box takes the place of the object layer.
void RestoreLayerAfterDelete();
// VekAR1.TMP drawn in the colour code, pen-up draw records as moves.
void DrawSelectionInColour(i16 colour);

// The untagging of UnlinkSelectionContours on records in memory.
void UnlinkRecords(TVectorRecord* records, i32 count);

}  // namespace quor
