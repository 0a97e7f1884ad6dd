/*
 * Sorts the closed contours of a vector file into groups and hands them back one at a time. The
 * sort works in stages, each reading what the one before left: an optional oriented copy in the
 * scratch file, an optional reversal of that copy in place, then the nearest-first sort. The
 * reader loads the sorted file once, and each call of Next moves its position forward.
 */
#include "clearing/ContourGroups.h"

#include "cycles/ContourDirection.h"
#include "drawing/ContourOrder.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

// Sort mode of SortContoursNearest: the whole drawing as one window.
constexpr int kGroupSortWholeDrawing = 2;
// Colour argument: nothing drawn, contours left over appended.
constexpr i16 kGroupSortAppendLeftovers = -1;

bool GroupingKindIsContour(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }

}  // namespace

bool SortContoursIntoGroups(const std::string& source, const std::string& sortedName,
                            const std::string& scratchName, TGroupOrientation orientation) {
    CorrIoState = 0;
    CamError = 0;
    std::string sortInput = source;
    if (orientation != TGroupOrientation::AsTheyStand) {
        // The oriented contours are appended, so the scratch file has to be emptied first.
        if (!WriteRecordsAside(scratchName, 13, nullptr, 0, false)) return false;
        AppendContoursOriented(source, scratchName, 0, 0, 0);
        if (CorrIoState > 0) return false;
        if (orientation == TGroupOrientation::OneSenseReversed) {
            ReverseContours(scratchName, -1);
            if (CorrIoState > 0) return false;
        }
        sortInput = scratchName;
    }
    SortContoursNearest(sortInput, sortedName, -1, kGroupSortWholeDrawing, kGroupSortAppendLeftovers);
    return CamError <= 0 && CorrIoState <= 0;
}

TContourGroupReader::TContourGroupReader(const std::string& sortedName) {
    failed_ = !ReadWholeFile(sortedName, recs_);
}

bool TContourGroupReader::Next(std::vector<TVectorRecord>& group) {
    group.clear();
    bool separator = false;
    const i32 total = i32(recs_.size());
    while (position_ < total) {
        const TVectorRecord& r = recs_[std::size_t(position_)];
        ++position_;
        if (r.kind == kGroupSeparator) {
            separator = true;
            break;
        }
        if (!GroupingKindIsContour(r.kind)) continue;
        group.push_back(r);
        // The position already stands behind the last record taken, so the next call goes on with
        // the rest of the contour.
        if (i32(group.size()) >= kContourGroupMax) break;
    }
    // Two separators in a row thus give an empty group, not the end of the file.
    return separator || !group.empty();
}

}  // namespace quor
