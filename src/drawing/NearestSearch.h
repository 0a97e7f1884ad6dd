// Searches for the record nearest to a position in record arrays, files and
// layers: by point (the records that hold a point of a contour) or by
// segment (the distance to the line from the point before a record to the
// record). One scan serves the searches and the picking: it is fed the
// records in file order, block by block, and remembers the record that
// opened the found one's contour or path block. Ties keep the earlier record.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Search flags.
constexpr u8 kSearchSegments = 1;   // by segment, else by point
constexpr u8 kSearchMark = 2;       // files: mark the found point
constexpr u8 kSearchNoPenalty = 4;  // no start penalty on contour starts
constexpr u8 kSearchLayers = 8;     // over layers: the files of the visible layers
constexpr u8 kSearchWLayers = 16;   // over layers: the W-layer files of 0..LayerCount

// Distances from this on count as not found.
constexpr f64 kSearchLimit = 10000.0;
// Added to a contour start's distance in point searches, so that a draw
// point at the same place wins.
constexpr f64 kStartPenalty = 0.0002;
// Screen tolerance of a pick.
constexpr f64 kPickPixels = 20.0;

// Distance from T to the segment P-Q: the nearer end point when T lies
// beyond an end (|PT| or |QT| longer than the segment), else the
// perpendicular distance.
f64 SegmentDistance(f64 px, f64 py, f64 qx, f64 qy, f64 tx, f64 ty);

// 20 pixels of the view in mm (the search limit while the view has no scale).
f64 PickTolerance();

enum class TNearestRule : u8 {
    Points,        // the points of kinds 10, 11, 12 and 18
    Segments,      // segments ending at kinds 10, 12, 18; the previous point
                   // moves at every record but kind 255 and starts at (0, 0)
    PickSegments,  // segments ending at kinds 10, 12, 18; the previous point
                   // moves at kinds 10, 11, 12 and 18
};

// One pass of a nearest search. Only distances below the limit count.
class TNearestScan {
public:
    // ownerKind not 0: only records after a record of that kind count.
    TNearestScan(f32 x, f32 y, f64 limit, TNearestRule rule, bool startPenalty, u8 ownerKind = 0);
    void Feed(const TVectorRecord* records, i32 n);

    i32 index = -1;         // of the record found, -1 none
    f64 distance;           // its distance (with the penalty), the limit when none
    TVectorRecord found{};  // the record found
    // The last record of the owner kind up to the one found (11 the
    // contour start, 1 the path block start); -1 none.
    i32 owner = -1;
    i32 seen = 0;  // records fed

private:
    f64 x_, y_;
    TNearestRule rule_;
    bool penalty_;
    u8 ownerKind_;
    i32 lastOwner_ = -1;
    f64 prevX_ = 0, prevY_ = 0;
};

// Nearest record of an array. The point comes in with the position and
// goes out with the kind, x and y of the record found (kind 0, position
// kept, when none); index is its 0-based index (0 when none). Flags:
// kSearchSegments, kSearchNoPenalty.
void FindNearestInVectors(const TVectorRecord* records, i32 count, TQ2RRecord& point, u8 flags, i32& index);
// The same over a vector file (read in blocks); kSearchMark marks the found
// point with a small square in colour 13.
void FindNearestInFile(const std::string& file, TQ2RRecord& point, i32& index, u8 flags);
// As FindNearestInFile, giving the whole record found (kind 0 when none).
void FindNearestRecordInFile(const std::string& file, TVectorRecord& record, i32& index, u8 flags);
// The nearest result over several files (kSearchLayers, kSearchWLayers);
// flags 1, 2 and 4 go to each file's search (2 marks each file's candidate).
void NearestPointOverLayers(TQ2RRecord& point, u8 flags);
void NearestRecordOverLayers(TVectorRecord& record, u8 flags);
// The distance from the point to the nearest segment of the file
// (kSearchLimit when it has none) and the number of records read.
void NearestSegmentDistance(const std::string& file, const TQ2RRecord& point, i32& count, f32& distance);

}  // namespace quor
