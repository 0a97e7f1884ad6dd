// Cutting every contour of a vector file at each point where it crosses
// itself or another contour, so that each piece runs from crossing to
// crossing. State in CorrIoState: 0 ok, 1 Esc, 1101 more than 20000
// crossings, or a file error; in the last two cases the cleaned file is
// written unsplit.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kMaxSplitCrossings = 20000;
constexpr i16 kTooManyCrossings = 1101;

// Source and destination may be the same file; the destination changes
// only when it was written whole.
void SplitAtCrossings(const std::string& source, const std::string& dest);

// SplitAtCrossings; result 3 when CorrIoState is above 0 afterwards, else 0.
void SplitAtCrossingsFlag(const std::string& source, const std::string& dest, u8& result);

}  // namespace quor
