// Clearing with lines: the boundary that closes an area to be cleared, and
// the clearing of the areas inside the contours of a vector file with
// parallel lines through the hatcher (by way of the work files VekQ2R0.Q2R
// and VekQ2R1.Q2R, deleted afterwards).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Appends the boundary to the contour file: the contours of the boundary
// file (reversed in the scratch file for clockwise 0), or, with no boundary
// file, the rectangle of the bounds as five records, clockwise (flag 1) or
// counter-clockwise (y up). colour >= 0 draws it. Reports in CorrIoState
// (cleared first; 1 Esc and 1101 come from the reversal); nothing is
// appended when the reversed copy could not be made.
void AppendBoundary(const std::string& contours, const std::string& scratch, const std::string& boundary,
                    const TExtent2D& bounds, u8 clockwise, i16 colour);

// Replaces the contours of the file by their clearing lines (linked
// zig-zag, inset a quarter of the spacing). boundsFromData 0 clears between
// the boundary file's contours (or the bounds) and the file's contours; the
// boundary is appended to the lines when the angle is above 0.01. Files of
// fewer than 40 bytes are left alone. Hatch errors go to CamError through
// SetCamErrorFromHatch, file failures as their I/O code; on any failure the
// file keeps its contours.
void LineClearContours(const std::string& name, const std::string& boundary, u8 boundsFromData, f32 spacing,
                       f32 angle, const TExtent2D& bounds, i16 colour);

// Appends one-way clearing lines of the file's contours to the destination
// (which must exist); the file itself stays as it was.
void LineClearInBoundary(const std::string& name, const std::string& dest, const std::string& boundary,
                         u8 boundsFromData, f32 spacing, f32 angle, const TExtent2D& bounds, i16 colour);

}  // namespace quor
