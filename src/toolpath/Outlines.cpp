/*
 * Shifts polylines sideways by a distance and filters out parts that end up too close to the
 * source. TOffsetter reads the records as a stream and fills the output list; OffsetContours wraps
 * it, publishes the failure count in LastOffsetFailures and, when failures were counted, passes
 * the result through RemoveNearSegments. The file entries load, thin, offset and save around that
 * core. OutlineStroke chains these steps through two work files: offset to both sides, combine,
 * split at crossings, filter against the source, join.
 */
#include "toolpath/Outlines.h"

#include <algorithm>
#include <cmath>

#include "drawing/ContourEdits.h"
#include "drawing/DrawingServices.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamInput.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/PathJoining.h"
#include "toolpath/PointCleanup.h"

namespace quor {

// Stays 0 when the run had no kOffsetCountFails, even if corners failed. StepwiseOutline leaves
// the count of its last step here.
i32 LastOffsetFailures = 0;

namespace {

constexpr u8 kOutlinesLine = 10, kOutlinesMove = 11, kOutlinesPoint3D = 12;
constexpr u16 kMsgFailedCorners = 22001;
constexpr f64 kNearSame = 0.0002;
constexpr f32 kThinning = 0.001f;

struct V2 {
    f64 x, y;
};

bool Same(const V2& a, const V2& b) { return a.x == b.x && a.y == b.y; }

// The segment a-b shifted by d along its left normal.
void Shift(const V2& a, const V2& b, f64 d, V2& a2, V2& b2) {
    // The left normal is (-dy, dx) / l, so (0,0)-(10,0) with d = 2 becomes (0,2)-(10,2). A
    // zero-length segment gets a zero normal and stays where it is instead of dividing by zero.
    const f64 dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    const f64 nx = l > 0.0 ? -dy / l : 0.0, ny = l > 0.0 ? dx / l : 0.0;
    a2 = {a.x + nx * d, a.y + ny * d};
    b2 = {b.x + nx * d, b.y + ny * d};
}

// A state machine: no contour, start point known, first real segment known. A joint needs the
// point after it, so the output runs one point behind the input and Finish writes the last one.
class TOffsetter {
public:
    TOffsetter(TOffsetList& out, std::size_t cap, u8 flags, f64 d) : out_(out), cap_(cap), flags_(flags), d_(d) {}

    void Run(const TOffsetList& in) {
        for (const TVectorRecord& r : in) {
            const V2 p{r.x, r.y};
            if (r.kind == kOutlinesMove) {
                if (state_ == kRunning) Finish();
                Start(p);
            } else if (r.kind == kOutlinesLine) {
                Line(p);
            }
        }
        if (state_ == kRunning) Finish();
    }

    i32 failures = 0;

private:
    enum : u8 { kNone, kStarted, kRunning };

    void Start(const V2& p) {
        f_ = a_ = p;
        state_ = kStarted;
    }

    void Line(const V2& p) {
        if (state_ == kNone) {
            Start(p);
            return;
        }
        if (state_ == kStarted) {
            // A zero-length first step has no direction. With kOffsetPointSquare it becomes a
            // square of side 2d; otherwise the start waits for a different point.
            if (Same(p, a_)) {
                if (flags_ & kOffsetPointSquare) {
                    const f64 d = d_;
                    Put(kOutlinesMove, {p.x - d, p.y - d});
                    Put(kOutlinesLine, {p.x + d, p.y - d});
                    Put(kOutlinesLine, {p.x + d, p.y + d});
                    Put(kOutlinesLine, {p.x - d, p.y + d});
                    Put(kOutlinesLine, {p.x - d, p.y - d});
                    state_ = kNone;
                }
                return;
            }
            s_ = b_ = p;
            state_ = kRunning;
            V2 a2, b2;
            Shift(a_, b_, d_, a2, b2);
            first_ = out_.size();
            Put(kOutlinesMove, a2);
            return;
        }
        if (Same(p, b_)) return;
        V2 c;
        if (Corner(a_, b_, p, c)) Put(kOutlinesLine, c);
        else FailedCorner(c);
        a_ = b_;
        b_ = p;
    }

    // The joint of a-b and b-r shifted; false for a failed corner (the
    // point is still computed).
    bool Corner(const V2& a, const V2& b, const V2& r, V2& c) const {
        // Solves a1 + s*U = b2 + u*V for the two shifted lines. For (0,0)-(10,0)-(10,10) and d = 1
        // the lines are y = 1 and x = 9, s = 0.9, u = 0.1 and the joint is (9,1).
        V2 a1, b1, b2, r2;
        Shift(a, b, d_, a1, b1);
        Shift(b, r, d_, b2, r2);
        const f64 ux = b1.x - a1.x, uy = b1.y - a1.y, vx = r2.x - b2.x, vy = r2.y - b2.y;
        const f64 den = ux * vy - uy * vx;
        const f64 scale = std::hypot(ux, uy) * std::hypot(vx, vy);
        // Parallel lines have no single crossing, so the shifted end of the first segment serves
        // as the joint. Scaling the limit by both lengths makes it a test of the angle.
        if (std::fabs(den) <= 1e-12 * scale) {
            c = b1;
            return !Same(r2, a1);
        }
        const f64 wx = b2.x - a1.x, wy = b2.y - a1.y;
        const f64 s = (wx * vy - wy * vx) / den;
        const f64 u = (wx * uy - wy * ux) / den;
        c = {a1.x + s * ux, a1.y + s * uy};
        // The joint must lie ahead of the first segment's start and not past the second one's end.
        // The same corner with d = 12 gives s = -0.2: the segments are too short for the distance
        // and the corner fails.
        return s > 0.0 && u <= 1.0;
    }

    void Finish() {
        // On a closed contour the last segment meets the first, a_-b_ against f_-s_. Their joint
        // replaces the provisional start stored at first_ and, if it could be built, also ends the
        // contour. The comparison has no tolerance.
        if (Same(b_, f_)) {
            V2 c;
            const bool ok = Corner(a_, b_, s_, c);
            if (first_ < out_.size()) {
                out_[first_].x = f32(c.x);
                out_[first_].y = f32(c.y);
            }
            if (ok) Put(kOutlinesLine, c);
            else FailedCorner(c);
        } else {
            V2 a2, b2;
            Shift(a_, b_, d_, a2, b2);
            Put(kOutlinesLine, b2);
        }
        state_ = kNone;
    }

    void Fail() {
        if (flags_ & kOffsetCountFails) ++failures;
    }

    // A corner that could not be built: counted, and marked by a small
    // square at its computed point unless quiet.
    void FailedCorner(const V2& c) {
        Fail();
        if ((flags_ & kOffsetCountFails) && !(flags_ & kOffsetQuiet)) DrawingServices.markPoint(f32(c.x), f32(c.y));
    }

    void Put(u8 kind, const V2& p) {
        if (out_.size() >= cap_) {
            Fail();
            return;
        }
        const TVectorRecord r{kind, f32(p.x), f32(p.y), 0.0f};
        out_.push_back(r);
        if (flags_ & kOffsetDraw) {
            CamInputServices.viewSetColour(12);
            if (kind == kOutlinesMove) CamInputServices.viewMoveTo(r.x, r.y);
            else CamInputServices.viewLineTo(r.x, r.y);
        }
    }

    TOffsetList& out_;
    std::size_t cap_;
    u8 flags_;
    f64 d_;
    u8 state_ = kNone;
    V2 f_{}, s_{}, a_{}, b_{};
    std::size_t first_ = 0;
};

}  // namespace

void OffsetContours(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d) {
    // out is emptied before in is read, so the two must be different lists.
    out.clear();
    const std::size_t cap = 2 * in.size() + 10;
    out.reserve(cap);
    TOffsetter o(out, cap, flags, d);
    o.Run(in);
    LastOffsetFailures = o.failures;
    if ((flags & kOffsetCountFails) && o.failures > 0) {
        if (!(flags & kOffsetQuiet))
            ShowInfo(MessageText(i16(kMsgFailedCorners), -kMessageTextLength) + "\r\n" + std::to_string(o.failures));
        // Failed corners can leave pieces too near the source. The limit is slightly under the
        // distance, 2.970 for d = 3, so rounding does not cost correctly placed segments.
        // kOffsetQuiet hides the report, not this filter.
        out = RemoveNearSegments(out, in, std::fabs(f64(d)) / 1.01);
    }
}

void OffsetPolyline(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d) { OffsetContours(in, out, flags, d); }

void OutlineVectorFile(const std::string& source, const std::string& target, u8 flags, f32 d) {
    TRecordList in;
    LoadRecordList(source, in);
    TRecordBuffer b{in.data(), i32(in.size()), i32(in.size())};
    ThinPathPoints(b, kThinning);
    in.resize(std::size_t(b.count));
    TOffsetList out;
    OffsetContours(in, out, flags, d);
    if (!SaveRecordList(target, out, false)) ShowErrorNumber(kMsgWriteError);
}

void StepwiseOutline(const TOffsetList& in, TOffsetList& out, u8 flags, f32 d) {
    constexpr int kSteps = 5;
    const f32 step = d / f32(kSteps);
    // A copy carries each result to the next step, because OffsetContours clears its output first.
    // With d = 5 this makes five offsets of 1.
    TOffsetList work = in;
    for (int i = 1; i <= kSteps; ++i) {
        // A negative tolerance drops nothing.
        TRecordBuffer b{work.data(), i32(work.size()), i32(work.size())};
        ThinPathPoints(b, step);
        work.resize(std::size_t(b.count));
        OffsetContours(work, out, i == kSteps ? flags : 0, step);
        if (i < kSteps) work = out;
    }
}

bool PointClearOfContours(f64 x, f64 y, const TOffsetList& reference, f64 t) {
    const f64 t2 = t * t;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const TVectorRecord& r = reference[i];
        const f64 rx = r.x, ry = r.y;
        // Testing the record as a point covers the segment ends, so feet outside 0..1 and
        // zero-length segments can be skipped below. Exactly t away counts as clear.
        if ((rx - x) * (rx - x) + (ry - y) * (ry - y) < t2) return false;
        if (i == 0 || (r.kind != kOutlinesLine && r.kind != kOutlinesPoint3D)) continue;
        const f64 ax = reference[i - 1].x, ay = reference[i - 1].y;
        const f64 dx = rx - ax, dy = ry - ay, l2 = dx * dx + dy * dy;
        if (l2 <= 0.0) continue;
        const f64 u = ((x - ax) * dx + (y - ay) * dy) / l2;
        if (u < 0.0 || u > 1.0) continue;
        const f64 fx = ax + u * dx - x, fy = ay + u * dy - y;
        if (fx * fx + fy * fy < t2) return false;
    }
    return true;
}

TOffsetList RemoveNearSegments(const TOffsetList& offset, const TOffsetList& reference, f64 t) {
    TOffsetList out;
    if (offset.empty()) return out;
    TVectorRecord l = offset[0];
    const i32 n = i32(offset.size());
    KernelProgressBeginPart(n);
    for (i32 i = 1; i < n; ++i) {
        if ((i & 255) == 0) KernelProgressShow(i);
        const TVectorRecord r = offset[std::size_t(i)];
        if (r.kind == kOutlinesMove) {
            l = r;
            continue;
        }
        if (r.kind != kOutlinesLine && r.kind != kOutlinesPoint3D) continue;
        // l is not advanced here, so a run of tiny steps adds up until it is long enough to judge.
        if (std::fabs(f64(r.x) - l.x) <= kNearSame && std::fabs(f64(r.y) - l.y) <= kNearSame) continue;
        // The midpoint alone decides for the whole segment, which is why OutlineStroke has to
        // split at crossings before it filters.
        const f64 mx = (f64(l.x) + r.x) / 2.0, my = (f64(l.y) + r.y) / 2.0;
        if (PointClearOfContours(mx, my, reference, t)) {
            if (l.kind == kOutlinesMove) out.push_back(l);
            out.push_back(r);
            l = r;
        } else if (l.kind == kOutlinesMove) {
            l.x = r.x;
            l.y = r.y;
        } else {
            l = r;
        }
    }
    return out;
}

void FilterByDistance(const std::string& input, const std::string& output, const std::string& reference, f32 t) {
    TRecordList in, ref;
    LoadRecordList(input, in);
    if (in.empty()) {
        SaveRecordList(output, {}, false);
        return;
    }
    LoadRecordList(reference, ref);
    if (ref.empty()) return;
    if (!SaveRecordList(output, RemoveNearSegments(in, ref, t), false)) ShowErrorNumber(kMsgWriteError);
}

void DropReversals(TOffsetList& records) {
    const auto isLine = [](u8 kind) { return kind == kOutlinesLine || kind == kOutlinesPoint3D; };
    // Removing a point brings new neighbours together, which can form another reversal. Each
    // change shortens the list, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        TOffsetList out;
        out.reserve(records.size());
        for (const TVectorRecord b : records) {
            const std::size_t n = out.size();
            out.push_back(b);
            // out[n - 2] -> out[n - 1] -> b: the middle point goes when b
            // lies on the line back towards the start of the segment.
            if (n >= 2 && isLine(b.kind) && isLine(out[n - 1].kind)) {
                const f64 ax = out[n - 2].x, ay = out[n - 2].y, mx = out[n - 1].x, my = out[n - 1].y;
                const f64 ux = mx - ax, uy = my - ay, vx = f64(b.x) - mx, vy = f64(b.y) - my;
                const f64 cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
                const f64 scale = std::hypot(ux, uy) * std::hypot(vx, vy);
                // With (0,0), (10,0), (4,0) cross is 0 and dot is -60, so (10,0) goes and
                // (0,0)-(4,0) stays. A move cannot go, as the middle point must be a line.
                if (scale > 0.0 && dot < 0.0 && std::fabs(cross) <= 1e-9 * scale) {
                    out.erase(out.end() - 2);
                    changed = true;
                }
            }
        }
        records.swap(out);
    }
}

f32 OutlineTolerance(const std::string& file) {
    TExtent2D e{};
    FileExtent2D(file, e);
    const f64 m = std::max({std::fabs(f64(e.min.x)), std::fabs(f64(e.min.y)), std::fabs(f64(e.max.x)),
                            std::fabs(f64(e.max.y))});
    if (m > 5000.0) return 0.5f;
    if (m > 500.0) return 0.05f;
    return 0.01f;
}

void OutlineStroke(const std::string& source, const std::string& target, f32 w) {
    const std::string both = "VekAR3.TMP", split = "VekAR2.TMP";
    // The square flag is on this offset alone, otherwise a single point would give two squares.
    // Failed corners are filtered without a report.
    OutlineVectorFile(source, both, kOffsetDraw | kOffsetCountFails | kOffsetQuiet | kOffsetPointSquare, w / 2);
    OutlineVectorFile(source, split, kOffsetDraw | kOffsetCountFails | kOffsetQuiet, -w / 2);
    // Both offsets must be together before the split, which overwrites VekAR2.TMP. The filter
    // reads the source again, so the source must be neither work file.
    TransferVectorFile(split, both, 0, 0);
    u8 failed = 0;
    SplitAtCrossingsFlag(both, split, failed);
    if (failed != 0) return;
    // The limit sits just under w / 2: w = 3 gives 1.493 near the origin and 1.2 at the coarsest
    // tolerance.
    FilterByDistance(split, target, source, w / (2 + OutlineTolerance(source)));
    JoinPathPieces(target, 7, 1, w / 2);
}

}  // namespace quor
