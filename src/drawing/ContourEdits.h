// The record work behind the contour edit commands: feet and line
// crossings, closing, inserting and splitting points, sharp and
// intersection corners, the nearest contour end and the contour nearest by
// its segments moved out of a file, joining and bridging contours, the
// split at vertices, and the constructions from picked segments. Contours
// are held as record lists here; the commands move them between the layer
// and the work files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

using TRecordList = std::vector<TVectorRecord>;

// Whole vector files of 13-byte records. LoadRecordList: false when a read
// came back short (a missing file is empty). SaveRecordList: the file is
// created anew or, with append, written at its end; false on a short write.
bool LoadRecordList(const std::string& file, TRecordList& out);
bool SaveRecordList(const std::string& file, const TRecordList& records, bool append);

// The foot of the perpendicular from (x, y) on the segment a-b; false for a
// zero-length segment or a foot outside the segment.
bool FootOnSegment(const TVectorRecord& a, const TVectorRecord& b, f32 x, f32 y, f32& fx, f32& fy);
// Where the unbounded lines a1-a2 and b1-b2 meet (kind 10, value 0); false
// for parallel lines.
bool LineIntersection(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                      const TVectorRecord& b2, TVectorRecord& crossing);

// A line record back to the contour's start: closing segments never carry
// the start's value (a property link there would read as a pen-up link).
TVectorRecord ClosingRecord(const TVectorRecord& start);

// Closes a contour of more than two records whose ends differ; false when
// nothing was added.
bool CloseContourRecords(TRecordList& contour);

// The point inserted between a and b at (x, y): kind 12 with the depth
// interpolated by distance when both are kind 12, else kind 10, value 0.
TVectorRecord InsertedPoint(const TVectorRecord& a, const TVectorRecord& b, f32 x, f32 y);
// The contour with p between records e - 1 and e.
TRecordList InsertPointAt(const TRecordList& contour, i32 e, const TVectorRecord& p);
// The contour as two contours meeting at (fx, fy) on the segment ending at e.
TRecordList SplitContourAt(const TRecordList& contour, i32 e, f32 fx, f32 fy);

// The run of a contour's points inside the corner box.
struct TCornerRun {
    i32 start = -1, count = 0;  // the contour in the file
    i32 fi = 0, fo = 0;         // first point inside, first after the run (in the contour)
    bool wrapped = false;       // the run goes round the contour's start
};
// The first run of line or move records inside the box (borders included).
bool FindCornerRun(const TRecordList& file, f32 minX, f32 minY, f32 maxX, f32 maxY, TCornerRun& run);
// The corner of the run's entering and leaving segments; false when the
// run is too short or the lines are parallel.
bool CornerOfRun(const TRecordList& contour, const TCornerRun& run, TVectorRecord& corner);
// The contour rebuilt through the corner.
TRecordList SharpenCorner(const TRecordList& contour, const TCornerRun& run, const TVectorRecord& corner);

// The contour joined through the crossing of the segments ending at e1 and
// e2; false (and out untouched) for neighbouring segments or parallel lines.
bool IntersectionCorner(const TRecordList& contour, i32 e1, i32 e2, TRecordList& out, TVectorRecord& crossing);

// The contour end nearest to a point in a file: straight-line distance, or
// |dx| + |dy|. Found when strictly below the limit; a tie keeps the earlier
// contour and, within one, its start. The contour runs from its kind-11
// record up to the next one.
struct TContourEnd {
    bool found = false;
    bool startPicked = false;
    u8 kind = 0;  // 11 for the start, else the end record's kind
    i32 first = 0, count = 0;
    f64 distance = 0;
};
TContourEnd NearestContourEnd(const std::string& file, f32 x, f32 y, f64 limit, bool manhattan);

// Appends records first..first+count-1 of the source to the destination
// (drawn in colour 12) and closes the gap in the source. A short write
// shows message 8, cuts the destination back to what it held and leaves
// the source whole: false.
bool MoveRecordsOut(const std::string& source, const std::string& destination, i32 first, i32 count);

// Moves the contour whose start or end lies nearest to the point from the
// source to the end of the destination.
void TakeNearestContourEnd(const std::string& source, const std::string& destination, const TQ2RRecord& point,
                           bool& startPicked, bool& found, f32 limit);

// The contour of a file nearest to a point by its segments: it starts at a
// kind-11 or kind-27 record and holds the records of its drawing (lines,
// depth points, arcs, curves) up to the next start or a record of another
// kind. False when the file holds no segment.
bool ContourNearestBySegments(const std::string& file, f32 x, f32 y, i32& first, i32& count);

// The first contour followed by the second: without a gap (ends within
// 0.02) the second's first record is left out, else it becomes a line.
TRecordList ConnectContours(const TRecordList& first, const TRecordList& second, bool& gap);
// A contour closed: the last record replaced by a line to the start when
// the ends touch (within 0.02), else a line to the start appended.
TRecordList CloseOverGap(const TRecordList& contour, bool& gap);
// The contour reversed: the first record a move with value 0, every other a
// line (the file form of the reversal of the contour connection).
TRecordList ReversedAsLines(const TRecordList& contour);

// The contour reversed in place: the start keeps its value, the old start
// becomes a line with value 0.
void ReverseContour(TRecordList& contour);
// Closed contour: first and last record within 0.001.
bool IsClosedContour(const TRecordList& contour);
// Index of the point record nearest to (x, y); -1 for an empty list.
i32 NearestVertex(const TRecordList& contour, f32 x, f32 y);
// Twice the signed area (positive counter-clockwise).
f64 SignedArea2(const TRecordList& contour);
// A closed contour turned counter-clockwise (reversed when clockwise).
void OrientCounterClockwise(TRecordList& contour);
// A closed contour split along the chord from vertex i to vertex j into
// two closed contours; false when the vertices coincide.
bool SplitClosedContour(const TRecordList& contour, i32 i, i32 j, TRecordList& out);
// Two closed contours as one path: round the first from vertex i, over to
// vertex j, round the second and back to vertex i.
TRecordList BridgeContours(const TRecordList& first, i32 i, const TRecordList& second, i32 j);

// The layer with a new contour started behind every line or depth point
// that split() accepts, except where the contour ends there. Records of
// every other kind pass unchanged. splits receives the split points.
TRecordList SplitAtVertices(const TRecordList& layer, const std::function<bool(const TVectorRecord&)>& split,
                            TRecordList* splits);

// The parallel to a-b at distance d, to the right of its direction for a
// positive d (kind 11, kind 10, the values of a and b).
TRecordList ParallelSegment(const TVectorRecord& a, const TVectorRecord& b, f32 d);
// The corner path through the crossing of the lines a1-a2 and b1-b2 (three
// records); false for parallel lines.
bool CornerFromSegments(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                        const TVectorRecord& b2, TRecordList& out);

// Segments of the contour built from picks.
constexpr i32 kSegmentBufferMax = 2500;
enum class TSegmentAdd : u8 { Added, Repeated, Full };
// Adds the segment (start kind 11, end kind 10) unless it repeats one held,
// in either direction, or the buffer is full.
TSegmentAdd AddPickedSegment(TRecordList& buffer, const TVectorRecord& start, const TVectorRecord& end);

}  // namespace quor
