// The contour course: a height profile that runs along closed contours, the
// height at a point read from the profile at its distance from the
// contours. It is built from offset contours at growing distances, each
// drawn into the layer with the profile's height at its distance. Objects
// are "KONTUR" lines (op -975): profile name, corner flag (1 sharp), side
// flag (1 the side the oriented contours give, 0 the other), mode, base
// height. Command 1803 and item 7 of the special-forms menu
// (ContourCourseFormMenu.h).
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The work files: the thinned copy of the contours, the offsets of one
// distance.
inline constexpr const char* kCourseThinFile = "VekAR9.TMP";
inline constexpr const char* kCourseOffsetFile = "VekAR10.TMP";
// CamError of a compute that had no profile to read (reported already).
constexpr i16 kCourseNothing = 16502;

// Rewrites VekAR1.TMP as thinned contours all running in one rotation
// sense, reversed with side 0.
void PrepareCourseContours(u8 side);

// Fills the open layer from the prepared contours of VekAR1.TMP: offsets at
// d = inc/4, inc/4 + inc, ... (inc half the smaller grid step) up to the
// profile's length, each drawn with round((profile(d) + zb) / dz) where
// that is higher; gaps of up to 3 cells filled. The pass that finds no
// offset contour any more ends the course quietly; another correction error
// or Esc is reported and what was drawn stays.
void FillContourCourseLayer(const std::string& profileName, u8 corner, f32 baseHeight, TReliefRaster& layer,
                            i32& rowIndex);
// Opens a layer, fills it and closes it with the mode.
void ComputeContourCourse(const std::string& profileName, u8 corner, bool progress, f32 baseHeight,
                          TCombineMode mode);

}  // namespace quor
