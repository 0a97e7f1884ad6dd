// Command 649 ("Spline edit"): a contour, or a section of it between two
// picked points, edited as a smooth curve through its points in a small
// workspace of its own (menu set 24) and put back into the contour in
// place.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kCmdSplineEdit = 649;
constexpr i16 kSplineMenuSet = 24;
// The loop's commands.
constexpr TCommandCode kCmdSplineDelete = 651, kCmdSplineInsert = 652, kCmdSplineMove = 653,
                       kCmdSplineDouble = 654, kCmdSplineResolution = 655, kCmdSplineReduce = 656,
                       kCmdSplineWriteSupport = 657, kCmdSplineWriteCurve = 658, kCmdSplineCancel = 659;
constexpr u16 kMsgSplineFirst = 50, kMsgSplineSecond = 51, kMsgSplineThird = 52, kMsgSplinePick = 32,
              kMsgSplineHandle = 1229, kMsgSplinePlace = 1230, kMsgSplineResolution = 1231,
              kMsgSplineTooMany = 1232, kMsgSplineTooFew = 1233, kMsgSplineUnusable = 1234,
              kMsgSplineOpenOuter = 1235, kMsgSplineShort = 1236;
// The reduction's first resolution (dots per inch) and the record whose
// first f32 it returns to after every support-point edit.
constexpr f32 kSplineStartResolution = 4800.0f;
constexpr i16 kSplineResolutionRecord = 23;
constexpr const char* kSplineSectionFile = "VekAR3.TMP";
constexpr const char* kSplineRebuiltFile = "VekAR4.TMP";

// Edits the single contour of the file; true when it was rewritten (657 or
// 658), false on "Cancel" (the file unchanged).
bool SplineEditLoop(const std::string& file);
void SplineSectionCommand();

}  // namespace quor
