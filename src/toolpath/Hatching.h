// The hatcher: fills the areas enclosed by the contours of a 9-byte contour
// file with parallel lines at a spacing and an angle (even-odd rule), each
// run kept an inset away from the contours, and optionally links the runs
// into zig-zag paths whose links cross no contour. Large files are scanned
// in horizontal bands so that memory stays bounded; the bands do not change
// the lines. Beside it the in-place hatch fill of a vector file.
//
// Errors come in a byte (0 done): 3 Esc, 20 the bounds do not enclose the
// contours, 21 no source records, 22 a spacing below 0.001 mm or not a
// number, or data that cannot be scanned (points that are not numbers or
// lie beyond 1e9 mm, an area of more lines than a 32-bit count), 23 a band cannot be made small
// enough, 24 too many runs in one band while linking, 25 an angle of 2 pi or
// more (or not a number). Callers that report in CamError add 20
// (SetCamErrorFromHatch). File failures go to CorrIoState, not to the error
// byte: the scan stops on them and callers test CorrIoState too.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// In-out parameters of a hatch run: HatchQ2R writes back the clamped inset,
// the bounds it took (from the data, or the rotated frame) and
// boundsFromData 1 after making the caller's frame a contour.
struct THatchParams {
    f32 x0;       // left bound (mm)
    f32 x1;       // right bound
    f32 y1;       // top bound
    f32 y0;       // bottom bound
    f32 spacing;  // distance between the lines (mm)
    f32 inset;    // kept from every contour crossing at both run ends
    f32 angle;    // line direction, radians counter-clockwise from +x
    u8 boundsFromData;  // 1: hatch inside the contours; 0: between the frame and them
    u8 linkSegments;    // 1: link the runs into paths
    u8 blockWise;       // 1: region by region (the commands; the kernel ignores it)
    u8 oneWay;          // 1: every line towards +x (ignored when linking)
    // The commands' settings beside the kernel's (the whole record is the
    // stored hatch settings): 'J' copy the source contours to the target,
    // and the laser hatching's direction set.
    char copyContours;
    u8 laserDirections;
};
#pragma pack(pop)

static_assert(sizeof(THatchParams) == 34);
static_assert(offsetof(THatchParams, angle) == 24);
static_assert(offsetof(THatchParams, oneWay) == 31);
static_assert(std::is_trivially_copyable_v<THatchParams>);

enum THatchError : u8 {
    heNone = 0,
    heCancelled = 3,
    heBounds = 20,
    heNoData = 21,
    heBadData = 22,
    heBandTooFull = 23,
    heTooManyRuns = 24,
    heBadAngle = 25,
};

// The smallest spacing the hatcher accepts (mm).
constexpr f32 kHatchMinSpacing = 0.001f;

// Work file of the linking stage: the runs of one band.
inline constexpr const char* kHatchRunsFile = "HELP.TMP";

// Memory limits of one run. The defaults are the hatcher's; tests shrink or
// widen them to reach the band and run limits cheaply.
struct THatchLimits {
    i32 singleBand = 15000;     // sources of fewer records are one band
    i32 bandRecords = 6000;     // records a band aims at
    i32 bandCapacity = 30000;   // records a band may hold
    i32 minDivisor = 750;       // below this the band cannot shrink (23)
    i32 maxRuns = 45000;        // runs of one band while linking (24)
};

// Hatches the contours of the source into the destination (rewritten).
// colour >= 0 draws the lines as they are made. The source is spent: with
// an angle it ends rotated by minus the angle (with the caller's frame
// appended when the caller's bounds were used), so callers hand a work copy.
void HatchQ2R(const std::string& source, const std::string& dest, i16 colour, THatchParams& params, u8& error);
void HatchQ2RWithLimits(const std::string& source, const std::string& dest, i16 colour, THatchParams& params,
                        u8& error, const THatchLimits& limits);

// Puts linked hatch lines at the spacing (angle 0, inset half the spacing,
// bounds from the contours) in front of the records of a 13-byte vector
// file. On any failure the file keeps its records; no error is passed on
// beyond what the file wrappers and Esc set.
void AddHatchFill(const std::string& vectorName, i16 colour, f32 spacing);

}  // namespace quor
