// Ordering of layered contours into descending chains (OrderLevelContours,
// declared in LayerContours.h). The tables grow with the input: there is no
// limit on the number of contours.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "clearing/LayerContours.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CamFiles.h"

namespace quor {

namespace {

constexpr u8 kChainMoveKind = 11, kChainPointKind = 12;
constexpr std::size_t kChainBufferRecords = 2000;
// The line from the centre is drawn this far past its target, so that the crossing with the target
// contour does not hang on rounding at the line's very end.
constexpr f64 kChainOvershoot = 0.1;
// Depths from this value on are not taken as a next level when a chain descends.
constexpr f32 kChainNoLevel = 10000.0f;
constexpr f64 kChainSamePoint = 1e-4;

// A contour is a range of indices into the record table, which must therefore stay unchanged while
// the contours are in use.
struct TChainContour {
    i32 first = 0, last = 0;  // record indices; first is the move-to
    f32 depth = 0.0f;
    i8 state = 0;             // 0 open, -1 done
};

struct TChainCrossing {
    i32 contour = -1;
    i32 segment = 0;  // index of the segment's end record
    f64 x = 0, y = 0;
    f64 distToP = 0;
    i32 count = 0;    // crossings of C-P with this contour
};

bool ChainPointRecord(const TVectorRecord& r) {
    return r.kind != kChainMoveKind && RecordHoldsPoint(r) && std::isfinite(r.x) && std::isfinite(r.y);
}

// The buffered output: written every 2000 records and at the end.
class TChainWriter {
public:
    // Appending to a file that does not exist creates it, as without append.
    TChainWriter(const std::string& name, bool append) {
        if (append && ReliefFileExists(name)) {
            GuardedReset(file_, name, 13, 2);
            if (file_.IsOpen()) {
                sys::Seek(file_, sys::FileSize(file_));
                (void)IOResult();
            }
        } else {
            GuardedRewrite(file_, name, 13);
        }
        buffer_.reserve(kChainBufferRecords);
    }
    // The early returns of OrderLevelContours rely on this: the records still in the buffer reach
    // the file only here.
    ~TChainWriter() {
        Flush();
        if (file_.IsOpen()) GuardedClose(file_);
    }
    // A copy would write the same buffered records a second time.
    TChainWriter(const TChainWriter&) = delete;
    TChainWriter& operator=(const TChainWriter&) = delete;
    bool IsOpen() const { return file_.IsOpen(); }
    void Put(const TVectorRecord& r) {
        buffer_.push_back(r);
        if (buffer_.size() >= kChainBufferRecords) Flush();
    }
    void Flush() {
        if (!file_.IsOpen() || buffer_.empty()) return;
        i32 done = 0;
        GuardedBlockWrite(file_, buffer_.data(), i32(buffer_.size()), done);
        buffer_.clear();
    }

private:
    TFile file_;
    std::vector<TVectorRecord> buffer_;
};

// Writes contour c entered at (ex, ey) on segment k (the end record's
// index; k == first: no crossing, from the first record). prevDepth < 0
// (NaN) starts a chain with a move-to.
void ChainWriteContour(TChainWriter& w, const std::vector<TVectorRecord>& recs, const TChainContour& c, i32 k,
                       f32 ex, f32 ey, bool startsChain, f32 prevDepth) {
    const f32 z = c.depth;
    // The first record brings the tool over the entry point, at 0 for a new chain or at the depth
    // of the contour just run; the second goes down to z at the same place. Going on from depth 1
    // to an entry at (8,0) on depth 2 gives (8,0) at 1, then (8,0) at 2.
    if (startsChain) {
        w.Put(MakeRecord(kChainMoveKind, ex, ey, 0.0f));
    } else {
        w.Put(MakeRecord(kChainPointKind, ex, ey, prevDepth));
    }
    w.Put(MakeRecord(kChainPointKind, ex, ey, z));
    auto put = [&](i32 i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        w.Put(MakeRecord(kChainPointKind, r.x, r.y, z));
    };
    // The loop is turned so that it starts at the entry. With records 0 to 4 and an entry on
    // segment 3 the order is 3, 4, 1, 2 and back to the entry. Record 0 is left out, because on a
    // closed contour it repeats record 4.
    if (k > c.first) {
        for (i32 i = k; i <= c.last; ++i) put(i);
        for (i32 i = c.first + 1; i <= k - 1; ++i) put(i);
        w.Put(MakeRecord(kChainPointKind, ex, ey, z));
    } else {
        for (i32 i = c.first + 1; i <= c.last; ++i) put(i);
    }
}

// The nearest point of the contour's segments to (cx, cy): the foot of the
// perpendicular when it falls on the segment, else the segment's first
// point.
void ChainNearestPoint(const std::vector<TVectorRecord>& recs, const TChainContour& c, f64 cx, f64 cy, f64& best,
                       f64& px, f64& py) {
    // The best distance, a squared one, comes from the caller and is only ever lowered, so calls
    // for several contours in turn leave the nearest point of them all in px, py. A contour
    // without a usable segment changes nothing.
    for (i32 k = c.first + 1; k <= c.last; ++k) {
        const TVectorRecord& a = recs[std::size_t(k - 1)];
        const TVectorRecord& b = recs[std::size_t(k)];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        const f64 vx = f64(b.x) - a.x, vy = f64(b.y) - a.y;
        const f64 len2 = vx * vx + vy * vy;
        f64 qx = a.x, qy = a.y;
        // A segment of no length has no foot point and would divide by zero; its first point
        // stands in. The far end of a segment needs no test of its own, as it is the first point
        // of the next one.
        if (len2 > 0.0) {
            const f64 t = ((cx - a.x) * vx + (cy - a.y) * vy) / len2;
            if (t >= 0.0 && t <= 1.0) {
                qx = a.x + t * vx;
                qy = a.y + t * vy;
            }
        }
        const f64 d = (qx - cx) * (qx - cx) + (qy - cy) * (qy - cy);
        if (d < best) {
            best = d;
            px = qx;
            py = qy;
        }
    }
}

// The crossing of C-P with the contour nearest to P, and the number of
// crossings; count 0 when none.
TChainCrossing ChainCrossing(const std::vector<TVectorRecord>& recs, const TChainContour& c, i32 index, f64 cx,
                             f64 cy, f64 px, f64 py) {
    TChainCrossing out;
    out.contour = index;
    out.distToP = std::numeric_limits<f64>::infinity();
    f64 lastX = 0, lastY = 0, firstX = 0, firstY = 0;
    for (i32 k = c.first + 1; k <= c.last; ++k) {
        const TVectorRecord& a = recs[std::size_t(k - 1)];
        const TVectorRecord& b = recs[std::size_t(k)];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        f32 x = 0, y = 0;
        if (!SegmentIntersect(x, y, cx, cy, px, py, a.x, a.y, b.x, b.y)) continue;
        // A line through a corner meets both of its segments: one crossing.
        if (out.count > 0 && std::hypot(f64(x) - lastX, f64(y) - lastY) < kChainSamePoint) continue;
        // The first crossing is remembered as well as the last: on a closed contour the first and
        // last segments share a corner, and a line through it would otherwise count twice.
        if (out.count == 0) {
            firstX = x;
            firstY = y;
        } else if (std::hypot(f64(x) - firstX, f64(y) - firstY) < kChainSamePoint) {
            continue;
        }
        lastX = x;
        lastY = y;
        ++out.count;
        // Of several crossings the one nearest to P is kept, while count still tells how many
        // there were; the chain uses that number to decide whether to go on.
        const f64 d = std::hypot(f64(x) - px, f64(y) - py);
        if (d < out.distToP) {
            out.distToP = d;
            out.segment = k;
            out.x = x;
            out.y = y;
        }
    }
    return out;
}

}  // namespace

void OrderLevelContours(const TReliefHeader& header, const std::string& inputName, const std::string& outputName,
                        bool append) {
    (void)header;
    const std::vector<TVectorRecord> recs = ReadWholeFile(inputName);
    std::vector<TChainContour> contours;
    for (i32 i = 0; i < i32(recs.size()); ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        // A move-to opens a contour and closes the one before it. Records ahead of the first
        // move-to form a contour of their own at depth 0.
        if (r.kind == kChainMoveKind || contours.empty()) {
            if (!contours.empty()) contours.back().last = i - 1;
            TChainContour c;
            c.first = i;
            c.last = i;
            // A depth that is not a finite number becomes 0, since NaN would fail every comparison
            // in the choice of levels below.
            c.depth = (r.kind == kChainMoveKind && std::isfinite(r.value)) ? r.value : 0.0f;
            contours.push_back(c);
        }
    }
    if (!contours.empty()) contours.back().last = i32(recs.size()) - 1;

    TChainWriter w(outputName, append);
    if (!w.IsOpen()) return;
    // Nothing to order: the records go out as they are, keeping their kinds and values.
    if (recs.size() < 4 || contours.size() <= 1) {
        for (const TVectorRecord& r : recs) w.Put(r);
        return;
    }
    std::vector<TChainCrossing> crossings;
    // Each round marks at least its start contour as done, so the loop ends. No contours are added
    // from here on, which keeps the references into the table valid.
    for (;;) {
        if (CamError >= 1) break;
        // Start: the shallowest open contour, the last of equal depths.
        i32 s = -1;
        for (i32 i = 0; i < i32(contours.size()); ++i)
            if (contours[std::size_t(i)].state == 0 && (s < 0 || contours[std::size_t(i)].depth <= contours[std::size_t(s)].depth))
                s = i;
        if (s < 0) break;
        TChainContour& S = contours[std::size_t(s)];
        f64 x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        bool any = false;
        // The centre is that of the bounding box. The move-to is not counted, so a contour made of
        // a move-to alone has no points and is dropped without output.
        for (i32 k = S.first + 1; k <= S.last; ++k) {
            const TVectorRecord& r = recs[std::size_t(k)];
            if (!ChainPointRecord(r)) continue;
            any = true;
            x0 = std::min<f64>(x0, r.x), x1 = std::max<f64>(x1, r.x);
            y0 = std::min<f64>(y0, r.y), y1 = std::max<f64>(y1, r.y);
        }
        if (!any) {
            // Nothing to run: the contour is done, the others still follow.
            S.state = -1;
            continue;
        }
        const f64 cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        // Target: the nearest point of the deepest open contours.
        f32 deepest = S.depth;
        // When nothing deeper is open, the target level is that of S itself, and S takes part in
        // the search.
        for (const TChainContour& c : contours)
            if (c.state == 0 && c.depth > deepest) deepest = c.depth;
        f64 best = std::numeric_limits<f64>::infinity(), px = cx, py = cy;
        for (const TChainContour& c : contours)
            if (c.state == 0 && c.depth == deepest) ChainNearestPoint(recs, c, cx, cy, best, px, py);
        const f64 len = std::hypot(px - cx, py - cy);
        // Example: from (0,0) to (3,4) the length is 5, and P moves on to (3.06,4.08). With P on
        // the centre there is no direction to extend.
        if (len > 0.0) {
            px += (px - cx) / len * kChainOvershoot;
            py += (py - cy) / len * kChainOvershoot;
        }
        // Entry into S.
        const TChainCrossing entry = ChainCrossing(recs, S, s, cx, cy, px, py);
        S.state = -1;
        // The centre can lie outside a bent contour, and the line may then miss it. Such a contour
        // is run alone from its own first record, with no descent.
        if (entry.count == 0) {
            const TVectorRecord& f = recs[std::size_t(S.first)];
            ChainWriteContour(w, recs, S, S.first, f.x, f.y, true, 0.0f);
        } else {
            ChainWriteContour(w, recs, S, entry.segment, f32(entry.x), f32(entry.y), true, 0.0f);
            crossings.clear();
            // Contours already done are listed too; meeting one ends the descent further down.
            // Each contour appears at most once, with its crossing nearest to P.
            for (i32 i = 0; i < i32(contours.size()); ++i) {
                if (i == s) continue;
                const TChainCrossing c = ChainCrossing(recs, contours[std::size_t(i)], i, cx, cy, px, py);
                if (c.count > 0) crossings.push_back(c);
            }
            f32 depth = S.depth;
            f64 ex = entry.x, ey = entry.y;
            for (;;) {
                f32 next = kChainNoLevel;
                bool haveNext = false;
                // The next level is the smallest depth below the present one among all contours,
                // done or open, so a level that is finished is not skipped.
                for (const TChainContour& c : contours)
                    if (c.depth > depth && c.depth < kChainNoLevel && (!haveNext || c.depth < next)) {
                        next = c.depth;
                        haveNext = true;
                    }
                if (!haveNext || crossings.empty()) break;
                std::size_t at = 0;
                f64 near = std::numeric_limits<f64>::infinity();
                for (std::size_t k = 0; k < crossings.size(); ++k) {
                    const f64 d = std::hypot(crossings[k].x - ex, crossings[k].y - ey);
                    if (d < near) {
                        near = d;
                        at = k;
                    }
                }
                // Copied before the erase, which shifts the later entries into its place.
                const TChainCrossing c = crossings[at];
                crossings.erase(crossings.begin() + std::ptrdiff_t(at));
                TChainContour& N = contours[std::size_t(c.contour)];
                // A chain goes down one level at a time. With depths 1, 2 and 3, if the crossing
                // nearest to the entry on 1 belongs to depth 3, the chain ends; that contour stays
                // open and is taken up by a later chain.
                if (N.state != 0 || N.depth != next) break;
                ChainWriteContour(w, recs, N, c.segment, f32(c.x), f32(c.y), false, depth);
                N.state = -1;
                depth = N.depth;
                ex = c.x;
                ey = c.y;
                // A contour crossed more than once is still run, but the chain ends with it.
                if (c.count > 1) break;
            }
        }
        // Asked once per chain, so a stop leaves whole contours in the output; the writer still
        // saves what it holds.
        if (ReliefEscPressed()) break;
    }
}

}  // namespace quor
