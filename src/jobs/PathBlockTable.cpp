/*
 * Scans a path layer's records into a table of blocks and rebuilds record lists from it.
 * ScanPathBlocks walks the records once and notes where a block starts and ends, its tool and its
 * length; the other functions use such positions as plain indices into the same record list.
 * BlocksInOrder and ReplaceBlockRecords return lists whose blocks stand elsewhere, so these must
 * be scanned again before a table is used with them.
 */
#include "jobs/PathBlockTable.h"

#include <algorithm>
#include <cmath>

#include "drawing/CamEditData.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/ToolTable.h"

namespace quor {

TBlockTableScan ScanPathBlocks(const std::vector<TVectorRecord>& recs) {
    TBlockTableScan scan;
    TPathBlockEntry cur;
    bool open = false;
    TVectorRecord last{};
    bool afterMove = false, havePoint = false;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const TVectorRecord& r = recs[i];
        // The check also covers records outside blocks, so one broken contour point between two
        // blocks ends the scan there.
        if (OutsideRecordBroken(r)) {
            scan.fault = TBlockScanFault::BrokenRecord;
            scan.faultRecord = i32(i);
            return scan;
        }
        if (r.kind == 1) {
            if (open) {
                scan.fault = TBlockScanFault::OpenBlock;
                scan.faultRecord = cur.start;
                return scan;
            }
            cur = TPathBlockEntry{};
            cur.start = i32(i);
            open = true;
            havePoint = false;
            continue;
        }
        if (!open) continue;
        if (r.kind == 9) {
            cur.end = i32(i);
            scan.blocks.push_back(cur);
            open = false;
        } else if (r.kind >= 150 && r.kind <= 157) {
            DecodeToolHeaderRecord(r, cur.tool);
        } else if (r.kind == 11 || r.kind == 27) {
            last = r;
            afterMove = true;
            havePoint = true;
        } else if (r.kind == 10) {
            // A line right after a move-to first plunges by the tool's depth.
            if (afterMove) cur.length += std::fabs(cur.tool.FEt);
            if (havePoint) cur.length += f32(std::hypot(f64(r.x) - last.x, f64(r.y) - last.y));
            last = r;
            afterMove = false;
            havePoint = true;
        } else if (r.kind == 12) {
            if (havePoint) cur.length += RecordDistance3D(last, r);
            last = r;
            afterMove = false;
            havePoint = true;
        }
    }
    if (open) {
        scan.fault = TBlockScanFault::OpenBlock;
        scan.faultRecord = cur.start;
    }
    return scan;
}

std::vector<TVectorRecord> BlocksInOrder(const std::vector<TVectorRecord>& recs,
                                         const std::vector<TPathBlockEntry>& blocks, const std::vector<i32>& order) {
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    std::size_t next = 0;
    for (const TPathBlockEntry& b : blocks) {
        // Blocks must stand in ascending order for this. With blocks 2..4 and 7..9 in 12 records,
        // the copies are 0..1, 5..6 and, after the loop, 10..11.
        for (std::size_t i = next; i < std::size_t(b.start); ++i) out.push_back(recs[i]);
        next = std::size_t(b.end) + 1;
    }
    for (std::size_t i = next; i < recs.size(); ++i) out.push_back(recs[i]);
    for (i32 k : order) {
        // The index is not checked; a block missing from order is left out of the result and one
        // named twice is written twice.
        const TPathBlockEntry& b = blocks[std::size_t(k)];
        out.insert(out.end(), recs.begin() + b.start, recs.begin() + b.end + 1);
    }
    return out;
}

std::vector<TVectorRecord> ReplaceBlockRecords(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block,
                                               const std::vector<TVectorRecord>& insert) {
    std::vector<TVectorRecord> out(recs.begin(), recs.begin() + block.start);
    out.insert(out.end(), insert.begin(), insert.end());
    out.insert(out.end(), recs.begin() + block.end + 1, recs.end());
    return out;
}

std::vector<TVectorRecord> BlockRecords(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block) {
    return std::vector<TVectorRecord>(recs.begin() + block.start, recs.begin() + block.end + 1);
}

i32 BlockNearestTo(const std::vector<TVectorRecord>& recs, i32 blockCount, f32 x, f32 y) {
    // A move-to at 9999 or farther away does not count as found.
    f64 best = 9999.0;
    i32 found = -1, ends = 0;
    for (const TVectorRecord& r : recs) {
        // The number of end records passed so far is the index of the block the move-to belongs
        // to: 0 before the first end, 1 after it.
        if (r.kind == 9) ++ends;
        if (r.kind != 11 && r.kind != 27) continue;
        const f64 d = std::hypot(f64(r.x) - x, f64(r.y) - y);
        if (d < best) {
            best = d;
            found = ends;
        }
    }
    // A move-to after the last end record would give blockCount, so it falls to the last block;
    // with no blocks the result is -1.
    return found >= blockCount ? blockCount - 1 : found;
}

i32 BlockEditPosition(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block) {
    for (i32 i = block.start; i <= block.end; ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        if (r.kind != 151) continue;
        if (r.y == 0.0f || !std::isfinite(r.y) || std::fabs(r.y) > 2.0e9f) return -1;
        return i32(std::lround(r.y)) - i32(kCamEditTagOffset);
    }
    return -1;
}

i32 ToolHeaderPosition(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block) {
    const i32 last = std::min<i32>(block.end, i32(recs.size()) - 1);
    // Strictly below last, so that the seven records after the header stand before the end record:
    // with the end at 9, a header at 1 still fits and one at 2 does not.
    for (i32 i = std::max<i32>(block.start, 0); i + 7 < last; ++i)
        if (recs[std::size_t(i)].kind == 150) return i;
    return -1;
}

}  // namespace quor
