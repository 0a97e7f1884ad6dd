// The blank a crown is milled from: its closed contour (a rectangle or an
// ellipse centred on the origin, from blank 1 of the job), written as a
// vector work file, mirrored in y for the 180-degree side, and offset
// inwards by the untouched margin RANDXY.
#pragma once

#include <string>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kBlankContourFile = "VekAR1.TMP";
// Records of an ellipse contour at most: the arc's points and the closing one.
constexpr int kBlankContourMax = 1001;

// The contour of blank 1: form 2 an ellipse (closed, first record = last),
// any other form the five-record rectangle.
void BuildBlankContour(const TDentalJobParams& job, std::vector<TQ2RRecord>& records, i32& count);
// The entry of the workspace's display (the blank number is not used:
// every blank number describes blank 1).
void BlankContourOfJob(const TDentalJobParams& job, i16 blankNumber, std::vector<TQ2RRecord>& records, i32& count);
// The contour as a 13-byte vector file (value 0), with mirrorY mirrored
// about the rotation centre's y (y' = 2 DREHMPY - y, as the 180 degree
// side's relief and outlines); true when at least one record was written.
bool WriteBlankContour(const TDentalJobParams& job, bool mirrorY, const std::string& fileName);
// The contour of the side being built into VekAR1.TMP: mirrored above 90 degrees.
bool BlankContourForSide(const TDentalJobParams& job);
// The blank of the side offset inwards by RANDXY into fileName.
void BlankBoundaryFile(const TDentalJobParams& job, const std::string& fileName);

}  // namespace quor
