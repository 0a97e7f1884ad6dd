// The contour course's tool (command 1803, item 7 of the special-forms
// menu, the re-edit and rebuild of "KONTUR" objects): the profile panel and
// choice, the corner and side switches, the base height, the combine mode,
// preview and apply (both on the prepared contours, which are the ones
// stored) on the common pattern of the relief tools.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/ContourCourseForm.h"

namespace quor {

constexpr i16 kContourCourseCommand = 1803;
// Texts: the title's source, the corner and side captions.
constexpr i16 kMsgCourseTitle = 2264, kMsgCourseRound = 1727, kMsgCourseSharp = 1728, kMsgCourseOutside = 1725,
              kMsgCourseInside = 1726;

// The tool (1 new, 0 the re-edit of the object in VekAR1.TMP).
void ReliefToolContourCourse(u8 isNew);
void NewContourCourse();
// The rebuild entry of object n (its stored contours are prepared).
void ReapplyContourCourseObject(i32 n);

}  // namespace quor
