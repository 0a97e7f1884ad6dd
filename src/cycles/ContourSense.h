// The turning sense of a contour in a vector file, read at its leftmost
// point: the contour runs counter-clockwise exactly when its leftmost edge
// runs downwards (x right, y up).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Files of fewer than 4 records, and files without a line or point record
// left of x = 10000 after a contour start, give false.
bool IsContourCounterClockwise(const std::string& file);
bool IsContourCounterClockwise(const TVectorRecord* records, i32 count);

}  // namespace quor
