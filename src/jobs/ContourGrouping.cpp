/*
 * Sorts contours into groups through scratch files and appends each group to a destination, either
 * behind a separator or wrapped in a path block. Plain layers go straight to the sort; where there
 * are path blocks, each block's path records are collected first and sorted under that block's
 * header. As groups are appended, the destination has to be emptied once at the start. A failed
 * file step or a positive CamError stops the run.
 */
#include "jobs/ContourGrouping.h"

#include <vector>

#include "clearing/ContourGroups.h"
#include "drawing/ContourOrder.h"
#include "drawing/RecordScans.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"

namespace quor {

namespace {

bool GroupAppend(const std::string& dest, const std::vector<TVectorRecord>& recs) {
    if (recs.empty()) return true;
    return WriteRecordsAside(dest, 13, recs.data(), i64(recs.size()), true);
}

}  // namespace

// Kinds 150 to 157 fill slots 4 to 11, so kind 152 goes to 4 + 2 = 6.
int GroupHeaderSlot(u8 kind) {
    switch (kind) {
    case 1: return 0;
    case 5: return 1;
    case 6: return 2;
    case 7: return 3;
    case 9: return 12;
    default: break;
    }
    if (kind >= 150 && kind <= 157) return 4 + (kind - 150);
    return -1;
}

bool EmitContourGroups(const std::string& source, const std::string& destination, bool withHeader,
                       const TGroupHeader& header) {
    // With a header the path's records keep their direction; plain contours
    // are turned to one sense so that the groups mill alike.
    const TGroupOrientation orientation = withHeader ? TGroupOrientation::AsTheyStand : TGroupOrientation::OneSense;
    bool ok = SortContoursIntoGroups(source, kGroupSorted, kGroupSortInput, orientation);
    if (ok) {
        // The reader lives in this inner block so that it is gone before its file is erased below.
        TContourGroupReader reader(kGroupSorted);
        ok = !reader.Failed();
        std::vector<TVectorRecord> group, out;
        while (ok && CamError <= 0 && reader.Next(group)) {
            out.clear();
            if (withHeader) {
                // Copies slots 0 to 11, empty ones included, and leaves out slot 12: each group is
                // closed by a new end record instead of the block's own.
                out.insert(out.end(), header.begin(), header.begin() + 12);
                out.insert(out.end(), group.begin(), group.end());
                out.push_back(MakeRecord(9, 0, 0, 0));
            } else {
                out.push_back(MakeRecord(kGroupSeparator, -1.0f, 0.0f, f32(reader.Position())));
                out.insert(out.end(), group.begin(), group.end());
            }
            ok = GroupAppend(destination, out);
        }
    }
    EraseIfExists(kGroupSortInput);
    EraseIfExists(kGroupSorted);
    return ok && CamError <= 0;
}

bool GroupPathBlocks(const std::string& source, const std::string& destination) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(source, recs)) return false;
    TGroupHeader slots{};
    std::vector<TVectorRecord> paths;
    bool ok = true;
    // Sorts the paths gathered so far under the current header. The scratch file is overwritten,
    // not appended to, so no block picks up the paths of the one before.
    auto emit = [&]() {
        ok = WriteRecordsAside(kGroupBlockPaths, 13, paths.data(), i64(paths.size()), false) &&
             EmitContourGroups(kGroupBlockPaths, destination, true, slots);
        paths.clear();
    };
    for (std::size_t k = 0; k < recs.size() && ok; ++k) {
        const TVectorRecord& r = recs[k];
        const int slot = GroupHeaderSlot(r.kind);
        if (r.kind == 9) {
            slots[12] = r;
            emit();
            // Cleared so that a header kind missing from the next block is not filled from this
            // one.
            slots = TGroupHeader{};
        } else if (slot >= 0) {
            slots[std::size_t(slot)] = r;
        } else if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
            paths.push_back(r);
        }
    }
    // A last block without an end record is still written, but a lone record cannot form a segment
    // and is dropped.
    if (ok && paths.size() > 1) emit();
    EraseIfExists(kGroupBlockPaths);
    return ok;
}

// Source and destination must be different files, as the destination is emptied before the source
// is read.
bool GroupContoursIntoFile(const std::string& source, const std::string& destination) {
    if (!WriteRecordsAside(destination, 13, nullptr, 0, false)) return false;
    if (HasSpecialRecords(source)) return GroupPathBlocks(source, destination);
    return EmitContourGroups(source, destination, false, TGroupHeader{});
}

}  // namespace quor
