// The record lists the clearing strategies work on in memory: a work file
// read whole (up to a limit) and lists and files appended to another, the
// test for point records, the extent of a list's points, and a grid of
// cells that finds whether a point comes near one kept before in
// near-constant time, for copies of a path that leave out the points that
// come back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The most records a strategy reads into memory from a work file.
constexpr i32 kClearingReadLimit = 200000;

// Line-to and point records (kinds 10, 11, 12).
inline bool IsClearingPoint(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }

// The records of a work file, cut to kClearingReadLimit; empty for a
// missing file (no file-error box).
std::vector<TVectorRecord> ReadClearingList(const std::string& file);

// Records of a file; 0 for a missing one (without the file-error box).
i32 ClearingFileRecords(const std::string& file);
// Appends the records of source to dest (created when missing) when source
// holds any.
void AppendClearingFile(const std::string& source, const std::string& dest);
// Appends the records to dest (created when missing) when there are any.
void AppendClearingList(const std::string& dest, const std::vector<TVectorRecord>& recs);

// The extent of the finite point records; min 1e30 and max -1e30 when there
// are none.
TExtent2D PointListExtent(const std::vector<TVectorRecord>& recs);

// Points kept so far, in square cells of side reach: a point within reach
// (|dx| + |dy|) of a kept one lies in its own cell or one of the eight
// around it. Far-out and non-finite coordinates share the end cells; the
// distance itself decides.
class NearPointCells {
public:
    NearPointCells(f64 reach, std::size_t expected);
    void Add(const TVectorRecord& r);
    // The smallest |dx| + |dy| from r to a kept point of its own or the
    // neighbouring cells; infinity when there is none.
    f64 NearestDistance(const TVectorRecord& r) const;

private:
    i64 CellOf(f32 v) const;
    static u64 KeyOf(i64 cx, i64 cy);

    f64 reach_;
    std::unordered_map<u64, std::vector<TVectorRecord>> cells_;
};

// Whether a record is held back: the record, the points copied so far (in
// cells of the reach given below) and how many records were copied.
using THoldBack = std::function<bool(const TVectorRecord& r, const NearPointCells& copied, std::size_t count)>;

// Copies the point records (kinds 10, 11, 12) of in to out, in cells of side
// reach. A record held back is not copied where it stands: the last one held
// becomes the pending start of the next stretch, written (after a move-to at
// its point when it is no move-to, value 0) before the next record copied.
void CopyPointsHoldingBack(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f64 reach,
                           const THoldBack& holdBack);

}  // namespace quor
