// Saving the selection as a part or contour file whose zero point is a
// chosen reference point: one of nine raster points of the selection's
// extent (corners, edge middles, centre) or any point given by mouse, snap
// or typed coordinates. The file holds the selection moved so that the
// reference point becomes (0, 0); the selection itself stays.
#pragma once

#include <array>

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgReferenceTitle = 1319, kMsgReferenceRaster = 736, kMsgReferenceFree = 737,
              kMsgReferenceSave = 739, kMsgReferencePrompt = 113, kMsgReferencePlain = 2389;
// Content flags of the selection.
constexpr u8 kReferenceHasZPoints = 1, kReferenceHasHeaders = 2;
// The file kinds offered: 3 a 9-byte contour file, 2 a 13-byte part file.
constexpr u8 kReferenceContourKind = 3, kReferencePartKind = 2;
constexpr int kReferenceFolderRecord = 12;

struct TReferenceState {
    TExtent2D extent{};
    u8 flags = 0;
    u8 fileKind = kReferenceContourKind;
    // Top left, top middle, top right, middle left, centre, middle right,
    // bottom left, bottom middle, bottom right.
    std::array<TQ2RRecord, 9> raster{};
    std::array<TButtonRec, 9> marks{};
    TQ2RRecord reference{};
};
extern TReferenceState ReferenceState;

// Operation 77.
void SaveSelectionWithReference();
// Extent, flags, file kind and raster of VekAR1.TMP; false when the extent
// has neither width nor height.
bool ScanSelectionForReference();
void DrawReferenceRaster(i16 colour);
// Raster mode 1 snaps to the nearest raster point, 0 is free.
void PickReferencePoint(u8 rasterMode);
void DrawReferenceMark(const TQ2RRecord& point);
// The command's menu (raster point, free point, save) at the mouse.
void BuildReferenceMenu(TMenuList& list, i16 mouseX, i16 mouseY);

}  // namespace quor
