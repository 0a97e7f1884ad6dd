// Circle spiral clearing of one closed contour: a helix ramps down on the
// innermost circle around the centre of the largest circle inside the
// contour, then an Archimedean spiral runs outwards until it covers the
// contour's extent; what lies
// outside the contour is cut away. The pieces the cut leaves get a smooth
// step from one to the next and, on request, straight links so that the tool
// need not lift. The clearing strategies, the trochoidal milling and the
// clearing automat call it with their own values.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// One spiral piece of the link step: a run of records from a move-to up to
// the record before the next move-to.
struct TSpiralPiece {
    i32 first = 0;  // record index of its move-to
    i32 last = 0;   // record index of its last record
    f32 startX = 0, startY = 0;
    f32 endX = 0, endY = 0;
    TExtent2D extent{};
};

// The most pieces the link step takes (more: CorrIoState 1101).
constexpr i32 kSpiralPieceLimit = 261856;
// CorrIoState of the link step: too many pieces, too few records.
constexpr i16 kSpiralTooManyPieces = 1101;
constexpr i16 kSpiralTooFewRecords = 1103;
// How far the contour is moved inwards before the spiral is cut by it.
constexpr f32 kSpiralShrink = 0.1f;
// Link distances below this append the pieces in file order.
constexpr f32 kSpiralLinkMin = 0.1f;

// Clears the inside of the closed contour of the source file; the helix and
// the spiral pieces are appended to the destination. Direction code 1 turns
// counter-clockwise, any other clockwise; code 2 also puts the transition
// curves on the other side. The final depth is the z of the spiral and the
// depth the helix ends at. Resets CamError; a pitch, angle step or start
// radius that is not a positive number (the angle step also negative) is
// refused with CamError 312 and nothing is written; so is a contour whose
// spiral would pass the 2,000,000 records the cut takes, and one with no
// room for the helix (no circle of the start radius fits inside the
// contour moved inwards by 0.1). Work files VekAR2.TMP to
// VekAR5.TMP (left empty) and VekAR10.TMP.
void CircleSpiralClear(const std::string& source, const std::string& destination, i16 direction, f32 pitch,
                       f32 startRadius, f32 angleStep, f32 helixDepthPerTurn, f32 finalDepth, f32 linkDistance);

// Moves the contours of the file inwards by the distance (at least 0.001)
// with the correction kernel; a correction error is reported at once and
// the file then stays as it was.
void ShrinkContourFile(const std::string& file, f32 distance);

// Replaces the start of every piece but the first by a quadratic curve that
// turns into the piece about a pitch along it, when the curve keeps clear of
// the contour. Does nothing for 3 records or fewer.
void SmoothSpiralTransitions(const std::string& piecesFile, const std::string& contourFile, i16 direction,
                             f32 pitch);

// Appends the pieces to the destination, chained by straight links of at
// most linkDistance that cross neither the contour nor another free piece,
// and erases the pieces file. colour >= 0 draws what is written. When the
// pieces cannot be linked (fewer than 4 records: CorrIoState 1103; more
// than 261,856 pieces: 1101) they are appended unlinked, each with its
// move-to.
void LinkSpiralPieces(const std::string& piecesFile, const std::string& destination, const std::string& contourFile,
                      i16 colour, f32 linkDistance);

}  // namespace quor
