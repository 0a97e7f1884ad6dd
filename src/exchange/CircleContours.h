// Full circles out of fitted arcs: a contour that the arc fitting left as a
// few arcs about one centre becomes one full-circle arc, so that writers of
// programs with circle commands give the controller one circle instead of
// pieces.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Records of kind 13 are arcs that begin at the current point: x the radius,
// y the start angle (radians, from the centre to the start), value the signed
// sweep. A contour is a move (kind 11) and the line-tos (10) and arcs (13)
// after it. A contour of 2 to 8 records that holds at least one arc, whose
// arcs share one centre, radius and turning sense within the tolerance,
// whose line-tos lie on that circle and which ends where it began, becomes a
// move, one full-circle arc (sweep 6.2831855 with the contour's sense) and a
// line-to back to the start. Every other record is copied.
std::vector<TVectorRecord> MergeCircleContourRecords(const std::vector<TVectorRecord>& in, f32 tolerance);

// The same on a vector file, rewritten in place (through the aside file: a
// failure leaves it as it was, with CorrIoState set).
void MergeCircleContours(const std::string& file, f32 tolerance);

}  // namespace quor
