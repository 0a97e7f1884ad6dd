// Grouping of closed contours: the contours of a vector file are turned to
// one rotation sense (optionally all reversed afterwards) and sorted nearest
// the drawing's top left corner first, each outer contour together with the
// contours inside it, every group ended by a kind-128 record. The reader
// hands the groups of such a sorted file back one at a time. Used by the
// clearing inside contours by pattern and by the grouping of the click
// order and the nesting.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// At most this many records make one group; the records after them begin
// the next group.
constexpr i32 kContourGroupMax = 200000;

enum class TGroupOrientation : u8 {
    AsTheyStand,       // contours copied unchanged
    OneSense,          // outer contours counter-clockwise, holes clockwise
    OneSenseReversed,  // outer contours clockwise, holes counter-clockwise
};

// Sorts the contours of source into groups in sortedName (rewritten):
// orientation through scratchName (rewritten; it may be source itself only
// with AsTheyStand), then the nearest-first sort over the whole drawing as
// one window, contours that fall in no group appended at the end. False
// when it failed: CorrIoState (file errors, 1101 a contour too long, 1 Esc)
// or CamError (the sort) says why.
bool SortContoursIntoGroups(const std::string& source, const std::string& sortedName,
                            const std::string& scratchName, TGroupOrientation orientation);

// The groups of a sorted file, in file order.
class TContourGroupReader {
public:
    // Loads the file whole; Failed() when it could not be read.
    explicit TContourGroupReader(const std::string& sortedName);

    // The next group: its records of kinds 10, 11 and 12 (other kinds are
    // skipped) up to the next kind-128 record or up to kContourGroupMax
    // records. False at the end of the file when nothing was collected and
    // no separator met. A group may come back empty (a separator alone).
    bool Next(std::vector<TVectorRecord>& group);

    // Records of the file consumed so far.
    i32 Position() const { return position_; }
    bool Failed() const { return failed_; }

private:
    std::vector<TVectorRecord> recs_;
    i32 position_ = 0;
    bool failed_ = false;
};

}  // namespace quor
