// Linking of the loose pieces of a clearing pattern: nearest piece start
// first, consecutive pieces joined by a straight move at cutting depth when
// the move is short and crosses no contour, so that the cutter stays down.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Pieces longer links than this fraction of the width are jumps.
constexpr f32 kLinkLimitFactor = 0.7f;

// True when the segment a-b crosses a segment of the contours (both segment
// parameters within -0.001..1.001; a move-to starts a new contour).
bool LinkCrossesContours(f32 ax, f32 ay, f32 bx, f32 by, const TRecordBuffer& contours);

// Appends the pieces of the pieces file (deleted afterwards) to the output,
// nearest start first: forward (1) from the first piece, backward (0) from
// the last. A link shorter than 0.7 x width (any length with anyLength)
// that crosses none of the contours becomes a line-to at cutting depth;
// otherwise the next piece starts with its own move-to. Only records of
// kinds 10 to 12 are written. colour > 0 draws them. A pieces file of
// fewer than four records is written as it is; more pieces than the index
// holds writes nothing and sets CamError 1101; file failures set CamError
// to their guarded code.
void LinkNearestPieces(const std::string& pieces, const std::string& output, const TRecordBuffer& contours,
                       u8 forward, u8 anyLength, i16 colour, f32 width);
// The same with the contours read from a file.
void LinkPathPieces(const std::string& pieces, const std::string& output, const std::string& contours, u8 forward,
                    u8 anyLength, i16 colour, f32 width);

}  // namespace quor
