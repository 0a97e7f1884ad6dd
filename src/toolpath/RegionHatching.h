// Hatching a 9-byte contour file one region at a time: the file is split
// into regions (an outer contour with the contours inside it), the regions
// are visited in a sweep from the top left to the bottom right, and each is
// hatched by itself (HatchQ2R), optionally followed by its own contours and
// with the line direction chosen per region. Callers are the hatch and
// line-clearing cycle and the stamp and 3D engraving workspace: each region
// is finished before the next one begins.
//
// State: CorrIoState (ReliefIoState) is cleared at the start; 1011 when the
// source holds fewer than 4 records or cannot be read, 101 when it holds
// more contours than the index takes (then the file is hatched in one pass).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"

namespace quor {

// Work files: the contours of the current region, its hatch lines, and its
// contours saved for after the hatch when they do not fit in memory.
inline constexpr const char* kRegionContoursFile = "VekQ2R2.Q2R";
inline constexpr const char* kRegionHatchFile = "VekQ2R3.Q2R";
inline constexpr const char* kRegionSavedFile = "VekQ2R4.Q2R";

// Flags of HatchByRegions.
constexpr u8 kRegionAppendContours = 1;  // each region's contours follow its hatch
constexpr u8 kRegionAnglePerRegion = 2;  // lines along the longer side (with 1)

// The contour index: at most kRegionIndexEntries contours; a file of more
// than kRegionMaxContours contours is hatched in one pass.
constexpr i32 kRegionIndexEntries = 45001;
constexpr i32 kRegionMaxContours = 45000;
// Regions of fewer records are kept in memory for the contour output.
constexpr i32 kRegionBufferCapacity = 30001;
constexpr i32 kRegionBufferLimit = 30000;
// Index state codes in CorrIoState.
constexpr i16 kRegionTooManyContours = 101;

struct TRegionContour {
    i32 first = 0;  // record numbers in the source, inclusive
    i32 last = 0;
    u8 state = 0;   // 0 pending, 255 done
    // Extent of its line-to and point records (empty: min 10000, max -9999).
    f32 minX = 10000.0f, minY = 10000.0f, maxX = -9999.0f, maxY = -9999.0f;
    f32 firstX = 0.0f, firstY = 0.0f;  // its first record
};

struct TContourIndex {
    // Fixed storage: entries are never written past the capacity.
    std::vector<TRegionContour> contours = std::vector<TRegionContour>(kRegionIndexEntries);
    i32 count = 0;
    // Extent of all line-to and point records of the file.
    TExtent2D extent{};
};

// Builds the index of the open source (9-byte records): each move-to starts
// a contour that ends before the next one; a contour of a single record is
// dropped for the next one unless it is the file's last. False with
// CorrIoState 1011 (fewer than 4 records, a failed read, or a point that is
// not a number or lies beyond 1e9 mm) or 101 (more than
// kRegionMaxContours contours).
bool IndexContours(WorkFile& source, i32& count, TContourIndex& index);

// Even-odd test of a point against a contour's records: crossings of the
// horizontal line through the point, strictly left of it. A vertex at the
// point's height moves the point up by 0.0002 and the count starts again,
// at most 8 times; after that the last count decides.
bool ContourContainsPoint(const std::vector<TQ2RRecord>& contour, f64 x, f64 y);

// Whether the straight link from a to b crosses the region's segments (into
// line-to and point records, from the third record to the last but one);
// a crossing needs both parameters strictly between 0 and 1.
bool LinkCrossesContour(f64 ax, f64 ay, f64 bx, f64 by, const std::vector<TQ2RRecord>& region);

// Hatches the source into the destination (rewritten) region by region with
// the caller's colour and parameter record (which every region shares and
// which the caller gets back as the last region left it). error is the
// hatcher's; the sweep stops on the first error or file failure, keeping
// the regions already written (with flag 1 the failing region's contours
// are still appended).
void HatchByRegions(const std::string& source, const std::string& dest, i16 colour, THatchParams& params, u8 flags,
                    u8& error);

}  // namespace quor
