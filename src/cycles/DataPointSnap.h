// Snapping a point to the nearest data point of a vector file: the points
// of its line-to, move-to and point records (kinds 10, 11 and 12).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Among the data points with |dx| <= r and |dy| <= r from the point, the
// one with the smallest squared distance, strictly below 2r² (a point on
// the corner of the square is not taken) and the first of equal ones. The
// point takes it with kind 10; otherwise it is unchanged. The file is read
// in blocks of 5000 records through the guarded wrappers: a missing file
// sets CamError and finds nothing.
void SnapToDataPoint(const std::string& file, TQ2RRecord& point, f32 r);

}  // namespace quor
