// Contour direction on vector work files: contours appended so that outer
// contours run counter-clockwise and holes clockwise (x right, y up), every
// contour of a file reversed, one contour reversed in memory, a whole file
// reversed as one path. A contour is a move-to record with the line-to and
// point records after it. State goes to CorrIoState: 0, 1 (Esc), 1101 (a
// contour of 200000 records or more) or a file error; CamError is not
// touched. A file that cannot be read whole is left as it was.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Records of one contour these services hold; the in-memory reversal takes
// one more.
constexpr i32 kOrientContourMax = 200000;
constexpr i16 kContourTooLong = 1101;
// Move-to values of the marks: outer contour and hole.
constexpr f32 kOuterContourMark = -4.0f;
constexpr f32 kHoleContourMark = -5.0f;

// Appends the contours of source (at least 4 records each) to the end of
// dest, which must exist, each forward or reversed by its nesting: a contour
// enclosed by an even number of the file's contours is outer. mark writes
// the marks into the move-to values; show draws each contour (outer in
// colour code 10, holes in 9) and shows progress; strict: a contour touching
// another at its leftmost crossing (within 0.0005) is not inside it.
void AppendContoursOriented(const std::string& source, const std::string& dest, u8 mark, u8 show, u8 strict);

// Rewrites the file with every contour reversed; only contour records stay
// (point records become line-to records). colour >= 0 draws each contour.
void ReverseContours(const std::string& name, i16 colour);

// Reverses the first count records in place: the former last record becomes
// the move-to with the value of the last move-to met, all others line-to
// records. colour >= 0 draws the result.
void ReverseContourInMemory(TVectorRecord* records, i32 count, i16 colour);

// Rewrites the file with all its records in reverse order as one path: a
// move-to first, line-to records after it, values unchanged.
void ReversePathFile(const std::string& name);

}  // namespace quor
