#include "clearing/SideEngagement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

SideEngagementDrawHook gSideEngagementDraw = nullptr;

// Sub-points of one segment at most: far-out coordinates must not make a
// segment run for ever (a segment longer than this many steps is probed at
// this many points, evenly spaced).
constexpr f64 kSideEngagementMaxSteps = 1 << 16;
// A segment that would fill more cells than this is kept in a list of its
// own that every probe tests.
constexpr f64 kSideEngagementMaxCells = 4096;

bool SideFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

struct TSideSegment {
    f64 x1, y1, x2, y2;
};

// The line-to segments written so far, sorted into square cells of the
// probe's length. A segment is entered in the cells of points along it no
// more than half a cell apart, so every cell it passes through is one of
// those cells or their neighbour; a probe (no longer than a cell) asks the
// cells of its box and one ring around them. The crossing test itself is
// the exact one, so the result is that of a test against every segment.
class TSideSegmentIndex {
public:
    explicit TSideSegmentIndex(f64 cell) : cell_(cell > 0 ? cell : 1.0) {}

    void Add(f64 x1, f64 y1, f64 x2, f64 y2) {
        const i32 id = i32(segments_.size());
        segments_.push_back({x1, y1, x2, y2});
        stamp_.push_back(0);
        const f64 len = std::hypot(x2 - x1, y2 - y1);
        const f64 n = std::ceil(len / (cell_ * 0.5));
        if (!(n <= kSideEngagementMaxCells)) {
            long_.push_back(id);
            return;
        }
        std::int64_t lastKey = INT64_MIN;
        for (f64 i = 0; i <= n; i += 1) {
            const f64 t = n > 0 ? i / n : 0.0;
            const std::int64_t key = Key(Cell(x1 + t * (x2 - x1)), Cell(y1 + t * (y2 - y1)));
            if (key == lastKey) continue;
            lastKey = key;
            std::vector<i32>& list = cells_[key];
            if (list.empty() || list.back() != id) list.push_back(id);
        }
    }

    bool Crosses(f64 x1, f64 y1, f64 x2, f64 y2) {
        if (segments_.empty()) return false;
        ++round_;
        for (const i32 id : long_)
            if (Meets(id, x1, y1, x2, y2)) return true;
        const i64 cx0 = Cell(std::min(x1, x2)) - 1, cx1 = Cell(std::max(x1, x2)) + 1;
        const i64 cy0 = Cell(std::min(y1, y2)) - 1, cy1 = Cell(std::max(y1, y2)) + 1;
        for (i64 cy = cy0; cy <= cy1; ++cy) {
            for (i64 cx = cx0; cx <= cx1; ++cx) {
                const auto it = cells_.find(Key(cx, cy));
                if (it == cells_.end()) continue;
                for (const i32 id : it->second) {
                    if (stamp_[id] == round_) continue;
                    stamp_[id] = round_;
                    if (Meets(id, x1, y1, x2, y2)) return true;
                }
            }
        }
        return false;
    }

private:
    bool Meets(i32 id, f64 x1, f64 y1, f64 x2, f64 y2) const {
        const TSideSegment& s = segments_[id];
        f32 ix = 0, iy = 0;
        return SegmentIntersect(ix, iy, x1, y1, x2, y2, s.x1, s.y1, s.x2, s.y2);
    }
    i64 Cell(f64 v) const {
        const f64 c = std::floor(v / cell_);
        return i64(std::clamp(c, -1.0e15, 1.0e15));
    }
    static std::int64_t Key(i64 cx, i64 cy) {
        return std::int64_t((u64(cx) & 0xFFFFFFFFull) << 32 | (u64(cy) & 0xFFFFFFFFull));
    }

    f64 cell_;
    std::vector<TSideSegment> segments_;
    std::vector<i32> long_;
    std::vector<u32> stamp_;
    u32 round_ = 0;
    std::unordered_map<std::int64_t, std::vector<i32>> cells_;
};

// The expansion's output: the work array and the polyline state that the
// index needs (a move-to restarts it, other kinds do not touch it).
struct TSideWork {
    std::vector<TVectorRecord> out;
    TSideSegmentIndex index;
    bool havePen = false;
    f64 penX = 0, penY = 0;
    bool full = false;

    explicit TSideWork(f64 cell) : index(cell) {}

    bool Put(const TVectorRecord& r) {
        if (i32(out.size()) >= kSideEngagementLimit) {
            full = true;
            return false;
        }
        out.push_back(r);
        if (r.kind == 11) {
            havePen = true;
            penX = r.x;
            penY = r.y;
        } else if (r.kind == 10) {
            if (havePen) index.Add(penX, penY, r.x, r.y);
            havePen = true;
            penX = r.x;
            penY = r.y;
        }
        return true;
    }
};

void SideDraw(bool draw, bool free, f64 x1, f64 y1, f64 x2, f64 y2) {
    if (!draw || !gSideEngagementDraw) return;
    gSideEngagementDraw(free ? kSideEngagementFreeColour : kSideEngagementCutColour, f32(x1), f32(y1), f32(x2),
                        f32(y2));
}

// Expands the segment P->Q into stretches of one mark. False when the work
// array is full.
bool ExpandSideSegment(TSideWork& w, f64 px, f64 py, f64 qx, f64 qy, f64 probe, f64 step, bool draw) {
    const f64 dx = qx - px, dy = qy - py;
    const f64 len = std::hypot(dx, dy);
    if (!(len > 0.0) || !std::isfinite(len)) return true;
    const f64 n = std::clamp(std::round(len / step), 1.0, kSideEngagementMaxSteps);
    const f64 nx = -dy / len * probe, ny = dx / len * probe;
    bool state = false;
    f64 prevX = px, prevY = py;
    for (f64 i = 1; i <= n; i += 1) {
        const f64 rx = px + i / n * dx, ry = py + i / n * dy;
        const bool free = !w.index.Crosses(rx, ry, rx + nx, ry + ny);
        if (i == 1) {
            state = free;
        } else if (free != state) {
            if (!w.Put(MakeRecord(10, f32(prevX), f32(prevY), state ? 1.0f : 0.0f))) return false;
            state = free;
        }
        SideDraw(draw, free, prevX, prevY, rx, ry);
        prevX = rx;
        prevY = ry;
    }
    return w.Put(MakeRecord(10, f32(qx), f32(qy), state ? 1.0f : 0.0f));
}

bool UsableFeed(f32 f) { return std::isfinite(f) && f > 0.0f; }

}  // namespace

void SetSideEngagementDrawHook(SideEngagementDrawHook hook) { gSideEngagementDraw = hook; }

void MarkSideEngagement(std::vector<TVectorRecord>& records, bool draw, f32 width, f32 step, f32 startFeed,
                        f32 percent, bool write) {
    const f64 probe = 1.1 * f64(width);
    // A step that is not a positive number would never end a segment: one
    // sub-point per segment then.
    const f64 s = (std::isfinite(step) && step > 0.0f) ? f64(step) : HUGE_VAL;
    TSideWork w(std::isfinite(probe) && probe > 0 ? probe : 1.0);
    bool havePrev = false;
    f64 prevX = 0, prevY = 0;
    for (const TVectorRecord& r : records) {
        if (r.kind == 11) {
            havePrev = SideFinite(r);
            if (havePrev) {
                prevX = r.x;
                prevY = r.y;
                if (!w.Put(MakeRecord(11, r.x, r.y, 0.0f))) break;
            }
        } else if (r.kind == 10 || r.kind == 12) {
            if (!SideFinite(r)) {
                havePrev = false;
            } else {
                if (havePrev && std::isfinite(probe) && probe > 0 &&
                    !ExpandSideSegment(w, prevX, prevY, r.x, r.y, probe, s, draw))
                    break;
                havePrev = true;
                prevX = r.x;
                prevY = r.y;
            }
        } else if (!w.Put(r)) {
            break;
        }
        if (KernelEscPressed()) {
            CamError = 1;
            return;
        }
    }
    if (w.full) CamError = kSideEngagementTooLong;
    if (!write) return;

    // Rewritten apart: after Esc the caller's records stay as they were.
    std::vector<TVectorRecord> rewritten;
    rewritten.reserve(w.out.size() + 16);
    f32 feed = startFeed;
    // The depth (y) and the tool value of the path header in force: a feed
    // record is read as a whole header record, so it carries them on (0
    // before any header).
    f32 depth = 0.0f, toolValue = 0.0f;
    bool marked = false;
    auto put = [&](const TVectorRecord& r) {
        if (i32(rewritten.size()) >= kSideEngagementLimit) {
            CamError = kSideEngagementTooLong;
            return false;
        }
        rewritten.push_back(r);
        return true;
    };
    for (const TVectorRecord& r : w.out) {
        if (r.kind == 10) {
            const bool m = r.value > 0.0f;
            if (m != marked) {
                marked = m;
                const f32 f = m ? f32(f64(feed) * percent / 100.0) : feed;
                if (UsableFeed(f) && !put(MakeRecord(kFeedChangeKind, f, depth, toolValue))) break;
            }
        } else if (r.kind == kFeedChangeKind) {
            if (UsableFeed(r.x)) feed = r.x;
            depth = r.y;
            toolValue = r.value;
        }
        if (!put(r)) break;
        if (KernelEscPressed()) {
            CamError = 1;
            return;
        }
    }
    records.swap(rewritten);
}

}  // namespace quor
