/*
 * Moves vector records between work files and memory and thins out point paths.
 * CopyPointsHoldingBack puts each point to the caller's test together with a NearPointCells grid
 * of the points already copied, so the test can hold back points that return close to the path.
 * The grid hashes points by cell, and a search looks at nine cells, which is enough for distances
 * up to reach.
 */
#include "clearing/ClearingPointLists.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawing/ContourEdits.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"

namespace quor {

std::vector<TVectorRecord> ReadClearingList(const std::string& file) {
    std::vector<TVectorRecord> r;
    LoadRecordList(file, r);
    if (i32(r.size()) > kClearingReadLimit) r.resize(std::size_t(kClearingReadLimit));
    return r;
}

i32 ClearingFileRecords(const std::string& file) { return FileExistsWild(file) ? FileRecordCount(file) : 0; }

void AppendClearingFile(const std::string& source, const std::string& dest) {
    if (ClearingFileRecords(source) > 0) CopyFileBlocks(source, dest, true);
}

void AppendClearingList(const std::string& dest, const std::vector<TVectorRecord>& recs) {
    if (!recs.empty()) SaveRecordList(dest, recs, true);
}

TExtent2D PointListExtent(const std::vector<TVectorRecord>& recs) {
    TExtent2D e{};
    e.min.x = e.min.y = 1e30f;
    e.max.x = e.max.y = -1e30f;
    for (const TVectorRecord& r : recs) {
        const f32 x = r.x, y = r.y;
        if (!IsClearingPoint(r.kind) || !std::isfinite(x) || !std::isfinite(y)) continue;
        e.min.x = std::min(f32(e.min.x), x);
        e.min.y = std::min(f32(e.min.y), y);
        e.max.x = std::max(f32(e.max.x), x);
        e.max.y = std::max(f32(e.max.y), y);
    }
    return e;
}

NearPointCells::NearPointCells(f64 reach, std::size_t expected) : reach_(reach) { cells_.reserve(expected); }

i64 NearPointCells::CellOf(f32 v) const {
    // floor keeps cells equally wide across zero: with reach 2, -0.5 falls in cell -1 and 0.5 in
    // cell 0. The clamp keeps the cast within i64.
    const f64 c = std::floor(f64(v) / reach_);
    return i64(std::isfinite(c) ? std::clamp(c, -1e12, 1e12) : 1e12);
}

// Two cells may share a key. That only adds candidates to a bucket, since NearestDistance measures
// the stored points themselves.
u64 NearPointCells::KeyOf(i64 cx, i64 cy) { return (u64(cx) * 0x9E3779B97F4A7C15ull) ^ u64(cy); }

void NearPointCells::Add(const TVectorRecord& r) { cells_[KeyOf(CellOf(r.x), CellOf(r.y))].push_back(r); }

f64 NearPointCells::NearestDistance(const TVectorRecord& r) const {
    f64 nearest = std::numeric_limits<f64>::infinity();
    const i64 cx = CellOf(r.x), cy = CellOf(r.y);
    for (i64 i = -1; i <= 1; ++i)
        for (i64 j = -1; j <= 1; ++j) {
            const auto it = cells_.find(KeyOf(cx + i, cy + j));
            if (it == cells_.end()) continue;
            for (const TVectorRecord& c : it->second) {
                const f64 d = std::fabs(f64(c.x) - r.x) + std::fabs(f64(c.y) - r.y);
                if (d < nearest) nearest = d;
            }
        }
    return nearest;
}

void CopyPointsHoldingBack(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f64 reach,
                           const THoldBack& holdBack) {
    out.clear();
    NearPointCells copied(reach, in.size());
    auto add = [&](const TVectorRecord& r) {
        copied.Add(r);
        out.push_back(r);
    };
    bool pending = false;
    TVectorRecord held{};
    for (const TVectorRecord& r : in) {
        if (!IsClearingPoint(r.kind)) continue;
        // The test runs before r enters the grid, so a point never finds itself. For A, B, C, D
        // with B and C held back, all of kind 10, out receives A, a move-to at C, C and D. Points
        // still held when the input ends are not written.
        if (holdBack(r, copied, out.size())) {
            pending = true;
            held = r;
            continue;
        }
        if (pending) {
            if (held.kind != 11) add(MakeRecord(11, held.x, held.y, 0.0f));
            add(held);
            pending = false;
        }
        add(r);
    }
}

}  // namespace quor
