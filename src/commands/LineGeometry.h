// The computations of line input without any screen: the point tests of the
// drawing commands (same point, usable coordinate), the line readout text,
// the 15-degree raster, the point of a relative or polar line and the tail
// of a target file (its last record and the move-to its last contour
// starts at, searched back through the whole file).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Two points closer than this are one point.
constexpr f32 kSamePointMm = 0.00005f;
// A coordinate of this size or more is refused (the document reader would
// drop such a record).
constexpr double kCoordinateLimitMm = 1000000.0;
// One step of the 15-degree raster in radians.
constexpr double kRasterStep = 0.2617994;

bool SamePoint(const TQ2RRecord& a, const TQ2RRecord& b);
// Finite and below kCoordinateLimitMm in size.
bool CoordinateUsable(double v);
bool PointUsable(const TQ2RRecord& p);

// Angle of (dx, dy) in degrees as the readout shows it: 90 when
// |dx| < 0.001, else by quadrant in -90..270.
double ReadoutAngle(double dx, double dy);
// "dx=" dx " dy=" dy " R=" length " Wi=" angle, three decimals each.
std::string LineReadoutText(f32 dx, f32 dy);

// The end (x, y) of a line from (x0, y0) put on the 15-degree raster.
void RasterTo15Degrees(f32 x0, f32 y0, f32& x, f32& y);

// Modes of a relative line: the two typed numbers a and b are
enum TRelativeMode : i16 {
    kRelDxDy = 1,      // dx, dy
    kRelPolar = 2,     // length, angle
    kRelPolar15 = 3,   // length, angle rounded to 15 degrees
    kRelLengthDx = 4,  // length, dx (dy from the cursor's side)
    kRelLengthDy = 5,  // length, dy (dx from the cursor's side)
    kRelAngleDx = 6,   // angle, dx
    kRelAngleDy = 7,   // angle, dy
};

enum class TRelativeResult : u8 {
    Point,       // `to` holds the end point
    NoPoint,     // a length not above the offset, an angle along the unknown axis
    OutOfRange,  // the point would lie kCoordinateLimitMm or more away
};
// The end point of a relative line from `from`. cursor gives the side for
// modes 4 and 5 (on the line: the positive side).
TRelativeResult RelativeLinePoint(i16 mode, const TQ2RRecord& from, double a, double b, const TQ2RRecord& cursor,
                       TQ2RRecord& to);

// The tail of a target file of 13-byte (recordSize 13) or 9-byte records.
struct TTargetTail {
    i32 count = 0;            // records in the file
    TQ2RRecord last{};        // kind, x, y of the last record; kind 0 when empty
    TQ2RRecord start{};       // the last move-to; kind 0 when there is none
    i32 startIndex = -1;      // its index, -1 when there is none
};
// Reads backwards in blocks of 5000 until the last move-to is found.
TTargetTail ReadTail(const std::string& file, i32 recordSize);
// Index of the last record of kind 11 at or before `before` - 1, -1 when
// there is none.
i32 LastMoveToBefore(const std::string& file, i32 recordSize, i32 before);
// The records [first, first + n) of a target as point records.
std::vector<TVectorRecord> ReadTargetRecords(const std::string& file, i32 recordSize, i32 first, i32 n);

}  // namespace quor
