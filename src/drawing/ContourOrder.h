// The milling order of the contours of a vector file: reversing it, moving
// one contour a place, nesting (inner before outer), shortest travel and the
// nearest-neighbour sweep into groups. Every rewrite keeps every record of
// the file; a failure leaves the file as it was. States are reported in
// CamError (the table states 1101 and 1103 of the piece index among them).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// A contour: the records from a move record up to the one before the next
// move record (or the end of the file).
struct TContourRange {
    i32 first = 0;
    i32 last = 0;  // inclusive
};

constexpr i32 kMaxReversedContours = 65535;
constexpr i16 kReverseTooMany = 101;
constexpr i16 kTooManyContours = 1101;
constexpr i16 kTooFewRecords = 1103;
// The move record of an outermost contour after nesting carries this value.
constexpr f32 kOutermostMark = 10009.0f;
// Groups of SortContoursNearest end with this record kind.
constexpr u8 kGroupSeparator = 128;
// The inside test raises its ray by this much when it meets a vertex.
constexpr f64 kNearestRayRaise = 0.0002;
// The nesting test line moves up by this much when it meets a vertex.
constexpr f64 kNestingLineRaise = 0.00002;
// ReadNextGroup reads at most this many records.
constexpr i32 kGroupReadMax = 200000;

constexpr const char* kNestClosedFile = "VekAR2.TMP";
constexpr const char* kNestOpenFile = "VekAR3.TMP";
constexpr const char* kNestResultFile = "VekAR4.TMP";
constexpr const char* kNestLevelsFile = "VekAR5.TMP";
constexpr const char* kNearestFile = "VekAR2.TMP";
constexpr const char* kWorkPiecesFile = "VekAR10.TMP";

constexpr u16 kMsgTooFewRecords = 62;
constexpr u16 kMsgTooManyContours = 8700;
constexpr u16 kMsgContoursTakeTime = 8701;
constexpr u16 kMsgNestingKeepsOthers = 8702;
constexpr u16 kMsgNestingKeepsOthers2 = 8703;

// The contours of the records; records ahead of the first move record
// belong to none (leading gives their count).
std::vector<TContourRange> ContourRanges(const std::vector<TVectorRecord>& recs, i32& leading);

// Rewrites the file with its contours in reverse order; records ahead of
// the first move record stay in front. More than 65535 contours: CamError
// 101 and the file unchanged.
void ReverseContourOrder(const std::string& file);

// Swaps the contour holding record `picked` with the one before it
// (later false) or after it (later true). The first contour stays first,
// the last stays last.
void MoveContourOnePlaceAt(const std::string& file, bool later, i32 picked);

// Whether nesting the file would lose records: kinds other than 10-12, a
// move record no line follows, lines ahead of the first move.
bool NestingDropsRecords(const std::string& file);

// Nesting order of the source (modes 0-3), rewritten in place; mode 2
// writes the inner contours to second. Reports 1101 ("too many contours")
// and 1103 (message 62) itself and clears them; Esc leaves CamError 1 and
// the source unchanged.
void OrderByNesting(const std::string& source, const std::string& second, int mode);
// The parent of each closed contour of a file of closed contours (-1 none):
// the nearest contour that encloses a point just left of it.
std::vector<i32> NestingParents(const std::vector<TVectorRecord>& recs, const std::vector<TContourRange>& contours);

// Reorders the contours of the file for a short empty travel: the best of
// five candidate orders, or the present order when none is shorter. The
// result holds every record (leading records in front, contours of a
// single record at the end). CamError: the table state (1101, 1103; the
// file unchanged), 1 after Esc.
void OrderContoursByTravel(const std::string& file);
// The travel of the order the contours stand in (end of one to the start of
// the next).
f64 ContourTravel(const std::vector<TVectorRecord>& recs);
// Orders the path pieces of work layer 10 (from record 12 on) and links
// them against the contours of work layer n.
void OrderWLayerContours(int layer, i16 value, f32 real);

// Writes the contours of the input into groups (every not yet written
// contour inside a picked one, then the picked one, then a kind-128
// record), sweeping the extent by rows (mode 0), columns (1) or as one cell
// (2). Only kinds 10-12 are copied; a colour above 0 draws them; a colour
// other than 0 appends the contours never picked.
void SortContoursNearest(const std::string& input, const std::string& output, i16 skipCode, int mode, i16 colour);
// Rows of the layer's file into VekAR2.TMP (drawn in colour 1, or kept
// undrawn with the leftovers).
void SortLayerNearest(int layer, bool draw);
// Copies from position up to and including the next kind-128 record into a
// new output file; more false once a separator ended the copy.
bool CopyNextGroup(const std::string& input, const std::string& output, i32& position, bool& more);
// Reads from position into the buffer (at most its capacity and 200000
// records); count is the number of records before the next separator.
bool ReadNextGroup(const std::string& input, TRecordBuffer& buffer, i32& count, bool& more, i32& position);

// Whether the point lies inside the contour (the ray to its left crosses
// it an odd number of times; the ray is raised off vertices).
bool PointInContour(const TVectorRecord* records, i32 count, f64 x, f64 y, f64 raise);

}  // namespace quor
