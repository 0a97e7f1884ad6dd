/*
 * Counts the point records and the closed and open contours of a contour file without loading it
 * whole. CountParkedContours feeds block after block to one TContourCounter; Add settles a contour
 * when the next one starts, so contours may run across blocks, and Finish settles the last one.
 */
#include "relief_workspace/ParkedContourCount.h"

#include <algorithm>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i32 kParkedBlockRecords = 5000;

void CountEndedContour(const TVectorRecord& start, const TVectorRecord& last, TParkedContourCount& count) {
    if (SameRecordPoint(start, last)) ++count.closed;
    else ++count.open;
}

}  // namespace

// A start followed directly by another start counts as a record but not as a contour, and points
// before the first start belong to no contour. Start A, then B, then A gives 3 records and, after
// Finish, 1 closed contour.
void TContourCounter::Add(std::span<const TVectorRecord> records) {
    for (const TVectorRecord& r : records) {
        if (r.kind == 10 || r.kind == 12) {
            ++count.pointRecords;
            last = r;
            hasLast = true;
        } else if (r.kind == 11) {
            ++count.pointRecords;
            if (hasLast && hasStart) CountEndedContour(start, last, count);
            start = r;
            hasStart = true;
            hasLast = false;
        }
    }
}

// Works on a copy, so the counter can take further records afterwards.
TParkedContourCount TContourCounter::Finish() const {
    TParkedContourCount out = count;
    if (hasStart && hasLast) CountEndedContour(start, last, out);
    return out;
}

TParkedContourCount CountParkedContours(std::string_view file) {
    TContourCounter counter;
    if (!sys::FileExists(file)) return counter.Finish();
    TFile f;
    Assign(f, std::string(file));
    Reset(f, 13, 0);
    if (!f.IsOpen()) return counter.Finish();
    std::vector<TVectorRecord> block(kParkedBlockRecords);
    for (i32 left = FileSize(f); left > 0;) {
        i32 done = 0;
        BlockRdL(f, block.data(), std::min(left, kParkedBlockRecords), done);
        // Without this a read that delivers nothing would leave the loop running forever, as left
        // would not change.
        if (done <= 0) break;
        counter.Add(std::span<const TVectorRecord>(block.data(), std::size_t(done)));
        left -= done;
    }
    Close(f);
    return counter.Finish();
}

}  // namespace quor
