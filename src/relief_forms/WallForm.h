// The wall tool ("RMAUER", op -981, pattern menu item 2): a brick wall
// inside closed contours. Its joints (PatternLines.h) are swept with the
// profile as their cross-section, raised by the base height and clipped to
// the contours; a new wall cuts its joints into the relief (SUB). The
// tool itself is WallFormMenu.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Numbers of the values: brick length, row height, angle, base height, end
// style (1 round); the profile name is text 0.
constexpr i32 kWallBrickLength = 0, kWallRowHeight = 1, kWallAngle = 2, kWallBase = 3, kWallEnds = 4;
// Side-menu entries: 1 the dialog, 2 profile, 3 ends, 4 base, 5 mode, 6
// preview, 7 apply.
constexpr i16 kWallEntryDialog = 1, kWallEntryProfile = 2, kWallEntryEnds = 3, kWallEntryBase = 4,
              kWallEntryMode = 5, kWallEntryPreview = 6, kWallEntryApply = 7;
constexpr i16 kWallHint = 1824;
constexpr const char* kWallStandardProfile = "#Rad004.000";

// Fills the open layer: the joints over the contours' extent, the profile
// swept along them, cells outside the contours unset.
void FillWallLayer(TReliefRaster& layer, i32& rowIndex, const std::string& profile, u8 ends, f32 zb, f32 angle,
                   f32 rowHeight, f32 brickLength);
// The compute routine: the layer filled as above and closed with the mode.
void ComputeWall(const std::string& profile, u8 ends, TCombineMode mode, u8 progress, f32 zb, f32 angle,
                 f32 rowHeight, f32 brickLength);

}  // namespace quor
