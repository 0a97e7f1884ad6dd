// The direction surface tool on the common relief tool pattern: side menu
// 1 the profile, 2 the direction angle (stepper; the arrow over the
// contours follows), 3 the base height, 4 the smoothing (0..5, cycled),
// 5 the combine mode (SKAL and AND offered), 6 the preview, 7 apply.
// The computation is DirectionSurfaceForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/DirectionSurfaceForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// Side-menu entries (1-based) and texts.
constexpr int kDirSurfEntryProfile = 1, kDirSurfEntryAngle = 2, kDirSurfEntryBase = 3, kDirSurfEntrySmoothing = 4,
              kDirSurfEntryMode = 5, kDirSurfEntryPreview = 6, kDirSurfEntryApply = 7;
constexpr i16 kMsgDirSurfTitle = 2563, kMsgDirSurfProfile = 1951, kMsgDirSurfAngle = 2564, kMsgDirSurfBase = 1969,
              kMsgDirSurfSmoothing = 2163;
// The angle stepper: row, step and limits.
constexpr i16 kDirSurfAngleRow = 6;
constexpr f32 kDirSurfAngleStep = 10.0f, kDirSurfAngleLimit = 180.0f;

// The values in the pattern's order: numbers angle, base height,
// smoothing, side; texts profile, second profile.
enum : std::size_t { kDirSurfAngle, kDirSurfBase, kDirSurfSmoothing, kDirSurfSide, kDirSurfNumbers };
TDirectionSurface DirectionSurfaceOf(const TReliefToolValues& v);
TReliefToolValues DirectionValuesOf(const TDirectionSurface& s);

const TReliefToolDescriptor& DirectionSurfaceDescriptor();
// flag 1 a new object from the contour pool (command 1808, special forms
// item 3), 0 a re-edit of the object in VekAR1.TMP.
void ReliefToolDirectionSurface(u8 flag);
void NewDirectionSurface();
// Draws the direction arrow over the contours' extent in XOR (colour 12):
// drawing it again erases it.
void DrawDirectionArrow(f32 angle, const TExtent2D& extent);
void ReapplyDirectionSurfaceObject(i32 n);
// The object's line and its reader (the defaults without a line).
void ReadSURFARObject(i32 n, TReliefToolValues& v);
bool WriteSURFARObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
