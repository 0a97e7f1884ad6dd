// Joining loose pieces of a drawing into chains, in one step or in rounds
// of growing gaps, and separating closed from open contours.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// JoinPathPieces flags.
constexpr u16 kJoinFineGap = 1;
constexpr u16 kJoinQuiet = 2;     // no message about open chains
constexpr u16 kJoinInRounds = 4;  // rounds starting at the distance

// Joins the pieces of the file within the distance (rounds from 0.01 up to
// 40 when it is below 0.0005). The file ends with its open chains first and
// its closed chains after them, oriented. Errors are reported; CamError is
// 0 afterwards.
void JoinPathPieces(const std::string& name, u16 flags, u8 drawing, f32 distance);

// Rounds of BuildContourChains from firstGap, the gap times 4 after each
// round that left chains open, while it stays at most largestGap. The
// result is in VekAR3.TMP.
void JoinInRounds(const std::string& name, u8 fineGap, u8 drawing, f32 largestGap, f32 firstGap);

// Copies the contours of the input: closed ones (first point equal to the
// last) to closedOut, open ones to openOut. Records other than contour
// records are dropped, and so is a move-to without points. CamError 102 on
// a failed write.
void SplitClosedContours(const std::string& input, const std::string& closedOut, const std::string& openOut,
                         u8 progress);

// Joins the pieces of an imported drawing into contours in rounds: the gap
// starts at 0.01 and grows fourfold, the last round at kImportJoinLargest.
// A piece that meets no other stays as it is (never closed onto itself);
// a file of fewer than two pieces is left alone. No messages; CamError is 0
// afterwards.
constexpr f32 kImportJoinLargest = 1.0f;
void JoinContourPieces(const std::string& name, u8 drawing);

// A join without messages, for other parts of the system.
void JoinContoursQuietly(const std::string& name);

}  // namespace quor
