// Flat passes inside the selected contours for the relief clearing drivers
// (and the dental module): hatches at the hatch angle, contour-parallel
// offset passes, both, or the contours themselves. Each writes the pass
// file VekAR1.TMP (rewritten).
//
//   A, a, Z, z   hatch inside the contours; A, a join the hatch lines;
//                A, Z add the contours themselves as a final pass
//   D            offset passes inside the contours, linked nearest first
//   E, F         hatch (E joined), then one offset pass along the contours
//   y            the contours themselves (ContoursToFlatPath)
#pragma once

#include <string>
#include <string_view>

#include "clearing/LetterStrategies.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

// Work files of the offset passes: the linked pieces and the oriented
// contours.
constexpr const char* kInsideOffsetPieces = "VekAR10.TMP";
constexpr const char* kInsideOffsetBase = "VekAR11.TMP";
// The parked selection relief milling passes as its contours.
constexpr const char* kParkedSelectionFile = "VekArZw.TMP";
// Offset rings made from one correction run.
constexpr i32 kInsideRingsPerRound = 3;

// True for A, a, Z, z, D; HatchAndOffsetContours takes E and F.
bool IsInsideContoursLetter(TStrategyLetter letter);

// A, a, Z, z, D into VekAR1.TMP. extentMin and extentMax bound the hatch
// (the hatch takes its bounds from the contours). direction 'A' links the
// offset pieces of D from the last one backward. False when the passes
// could not be made; VekAR1.TMP is then empty and ReliefIoState holds why:
// kReliefIoHatchFailed (CamError = hatch error + 20),
// kReliefIoContourClearingFailed (CamError holds the offset passes' error),
// kReliefIoUnknownStrategy, or a file error.
bool ClearInsideContours(const std::string& contourName, char direction, TStrategyLetter letter,
                         const TQ2RRecord& extentMin, const TQ2RRecord& extentMax, const TPathParams& offsets,
                         f64 hatchAngle, f64 stepOver);

// E, F into VekAR1.TMP: the hatch (joined for E), then one offset pass at
// the step-over along the contours, linked. Failures as above.
bool HatchAndOffsetContours(const std::string& contourName, TStrategyLetter letter, const TPathParams& offsets,
                            const TQ2RRecord& extentMin, const TQ2RRecord& extentMax, f64 hatchAngle,
                            f64 stepOver);

// Copies the contours into the output (rewritten) as move-to and line-to
// records with z 0 (point records become line-tos); other records are
// left out.
void ContoursToFlatPath(std::string_view contourName, std::string_view outputName);
// The parked selection VekArZw.TMP into VekAR1.TMP.
void ContoursToFlatPath();

}  // namespace quor
