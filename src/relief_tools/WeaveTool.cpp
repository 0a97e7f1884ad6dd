/*
 * Turns the selected contour into a height path and stamps a profile along it, so that the band
 * passes over and under itself. BuildWeavePath first gives every record its arc length as its
 * value, then collects events (crossings, contour starts and ends) at such positions and sorts
 * them. A TBandWalker then goes through the events once, strictly forward, and writes copied
 * stretches and ramps as offsets from the band's normal height. The positions must therefore be in
 * the records before any crossing is searched or any stretch walked. Failures travel in the shared
 * ReliefIoState, where 0 means a path was built, and the stamping is skipped for any other value.
 */
#include "relief_tools/WeaveTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ProfileStamper.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

// A record of either kind starts a new stretch, so the segment that ends in it is a jump and not
// part of the contour.
bool WvMove(const TVectorRecord& r) { return r.kind == 11 || r.kind == 27; }

// Finiteness is tested before clamping because NaN compares false with both limits and would come
// out of std::clamp unchanged. An infinite value takes the fallback too, not the nearer limit.
f32 WvFinite(f32 x, f32 fallback) { return std::isfinite(x) ? x : fallback; }
f32 WvClamp(f32 x, f32 lo, f32 hi, f32 fallback) { return std::clamp(WvFinite(x, fallback), lo, hi); }

// One found crossing: the two segments (by their end records) and the
// parameters along them.
struct TWvCrossing {
    // Segment i runs from record i - 1 to record i and comes before j on the path; t belongs to i
    // and u to j, both from 0 to 1.
    i32 i, j;
    f64 t, u;
};

// The crossing of segments i and j (ending in records i and j); the rules
// of both searches, so that they find exactly the same.
bool WvIntersect(const TVectorRecord* path, i32 i, i32 j, f64& t, f64& u) {
    const TVectorRecord &p = path[i - 1], &p2 = path[i], &q = path[j - 1], &q2 = path[j];
    const f64 rx = f64(p2.x) - p.x, ry = f64(p2.y) - p.y, sx = f64(q2.x) - q.x, sy = f64(q2.y) - q.y;
    // The cross product of the two directions is 0 for parallel segments and for one without
    // length, so strands lying on each other give no crossing. Example: (0,0)-(10,0) against
    // (5,-5)-(5,5) has den 100, t = 50 / 100 = 0.5 and u = 0.5.
    const f64 den = rx * sy - ry * sx;
    if (den == 0 || !std::isfinite(den)) return false;
    const f64 qx = f64(q.x) - p.x, qy = f64(q.y) - p.y;
    t = (qx * sy - qy * sx) / den;
    u = (qx * ry - qy * rx) / den;
    // Written as a negated condition so that a NaN parameter is refused as well.
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
    // The last segment of a closed contour meeting its first.
    return !(t == 0 && u == 1);
}

bool WvSegment(const TVectorRecord* path, i32 i) { return !WvMove(path[i]); }

f32 WvSegmentLength(const TVectorRecord* path, i32 i) {
    return f32(std::hypot(f64(path[i].x) - path[i - 1].x, f64(path[i].y) - path[i - 1].y));
}

// The events of the crossings in the order found.
bool WvCrossingEvents(const TVectorRecord* path, std::vector<TWvCrossing>& found, std::vector<TWeaveEvent>& events,
                      i16 crossOrder, bool& overFirst) {
    // Tested before anything is added, so a refusal leaves the events as they were.
    if (events.size() + 2 * found.size() > kWeaveRecordLimit) return false;
    const bool alternate = crossOrder == 2 || crossOrder == 3;
    for (const TWvCrossing& c : found) {
        // The values must already hold arc lengths: a segment starting at 40 with length 10 and t
        // = 0.5 puts the event at 45.
        const f32 pi = f32(path[c.i - 1].value + c.t * WvSegmentLength(path, c.i));
        const f32 pj = f32(path[c.j - 1].value + c.u * WvSegmentLength(path, c.j));
        events.push_back({overFirst ? wekOver : wekUnder, pi});
        events.push_back({overFirst ? wekUnder : wekOver, pj});
        // The flag belongs to the caller and carries on from pair to pair, so the order of the
        // found crossings decides which strand lies on top.
        if (alternate) overFirst = !overFirst;
    }
    return true;
}

// ---- The band's height path ---------------------------------------------------------

// A ramp curve: the shape of kind (cubic turned upside down) of height h
// stretched to the length; its samples fall from h at 0 to 0 at the end.
void WvRampCurve(i16 shape, f32 height, f32 length, TProfileCurve& curve) {
    // The curve is built from the height's magnitude, kept above 0 because the next lines divide
    // by it; the sign is put back on the samples at the end.
    const f32 h = std::max(std::fabs(height), kWeaveMinHeight);
    const f32 len = std::max(length, kWeaveMinRamp);
    // The stretch is the ratio of length to height: height 2 and length 10 give 5.
    ProfileShapeCurve(shape, curve, h, 0.0f, len / h, 1.0f);
    if (shape == rsCubic) InvertProfileCurve(curve);
    if (height < 0)
        for (f32& s : curve.samples) s = -s;
}

bool WvCrossing(TWeaveEventKind k) { return k == wekOver || k == wekUnder; }

}  // namespace

// Once the limit is met full_ stays set and further records are dropped. The limit counts the
// whole output, including records put there before the walker was made.
void TBandWalker::Emit(u8 kind, f32 x, f32 y, f32 offset) {
    if (full_) return;
    if (out_.size() >= kWeaveRecordLimit) {
        full_ = true;
        return;
    }
    out_.push_back(MakeRecord(kind, x, y, offset));
}

void TBandWalker::EmitRecord(i32 k, f32 offset) {
    const TVectorRecord& r = in_[std::size_t(k)];
    Emit(WvMove(r) ? 27 : 12, r.x, r.y, offset);
}

// Interpolates on the segment that ends at cursor_, so the caller must first have moved the cursor
// to the segment holding p.
void TBandWalker::EmitAt(f32 p, f32 offset) {
    if (cursor_ >= count_) {
        const TVectorRecord& last = in_[std::size_t(count_ - 1)];
        Emit(12, last.x, last.y, offset);
        return;
    }
    const TVectorRecord &a = in_[std::size_t(cursor_ - 1)], &b = in_[std::size_t(cursor_)];
    const f64 len = f64(b.value) - a.value;
    // A segment from 10 to 30 with p = 15 gives t = 0.25. One without length takes its end point,
    // which avoids a division by 0.
    const f64 t = len > 0 ? std::clamp((f64(p) - a.value) / len, 0.0, 1.0) : 1.0;
    // A point inside a jump is written as a move, so the jump does not become a drawn piece of the
    // band.
    Emit(WvMove(b) ? 27 : 12, f32(a.x + t * (f64(b.x) - a.x)), f32(a.y + t * (f64(b.y) - a.y)), offset);
}

// Looks ahead from the cursor without moving it. A position before the cursor's segment gives that
// segment's start point.
void TBandWalker::PointAt(f32 p, f32& x, f32& y) const {
    i32 k = cursor_;
    while (k < count_ && in_[std::size_t(k)].value < p) ++k;
    if (k >= count_) {
        x = in_[std::size_t(count_ - 1)].x;
        y = in_[std::size_t(count_ - 1)].y;
        return;
    }
    const TVectorRecord &a = in_[std::size_t(k - 1)], &b = in_[std::size_t(k)];
    const f64 len = f64(b.value) - a.value;
    const f64 t = len > 0 ? std::clamp((f64(p) - a.value) / len, 0.0, 1.0) : 1.0;
    x = f32(a.x + t * (f64(b.x) - a.x));
    y = f32(a.y + t * (f64(b.y) - a.y));
}

void TBandWalker::CopyTo(f32 p, f32 offset) {
    p = std::min(p, total_);
    // The walker never goes back: a stretch that earlier events have already covered writes
    // nothing, which lets neighbouring events overlap.
    if (!(p > done_)) return;
    // A record lying exactly at p is left under the cursor, since EmitAt writes that point; the
    // next call then passes it without writing it twice.
    while (cursor_ < count_ && in_[std::size_t(cursor_)].value < p) {
        if (in_[std::size_t(cursor_)].value > done_) EmitRecord(cursor_, offset);
        ++cursor_;
    }
    EmitAt(p, offset);
    done_ = p;
}

// Writing starts at the walked position, but the offsets are measured from s. When done_ is
// already past s the ramp is joined partway along its curve.
void TBandWalker::Ramp(f32 s, f32 e, const TProfileCurve& curve, bool towards, f32 sign, f32 piece) {
    e = std::min(e, total_);
    if (!(e > done_)) return;
    // Bounds the piece length from below at 0.005 / 50 = 0.0001 mm, so a tiny or zero piece can't
    // flood the output.
    piece = std::max(piece, kWeaveMinRamp / 50.0f);
    auto offsetAt = [&](f64 t) {
        const f64 q = curve.step > 0 ? t / curve.step : 0.0;
        // The range is limited before the cast, because converting NaN or a huge number to an
        // integer is undefined. Values above 4000 lie beyond the last sample anyway.
        const i32 i = !(q > 0) ? 0 : q > 4000 ? 4000 : i32(q);
        i32 idx = 0;
        // Sample 0 holds the full height, so a ramp towards it reads the table backwards. With
        // step 0.5 and t = 2 the index is 1999 - 4 = 1995 towards and 4 away.
        if (towards) idx = t >= curve.length ? 0 : std::max(0, kProfileSampleCount - 1 - i);
        else idx = std::min(i, kProfileSampleCount - 1);
        return sign * curve.samples[idx];
    };
    f32 at = done_;
    while (at < e && !full_ && cursor_ < count_) {
        const TVectorRecord& b = in_[std::size_t(cursor_)];
        if (WvMove(b)) {
            // A jump between contours: its end starts a stretch.
            if (b.value <= e) {
                Emit(27, b.x, b.y, offsetAt(f64(b.value) - s));
                at = std::max(at, f32(b.value));
                ++cursor_;
                continue;
            }
            // The ramp ends inside the jump: one move at e is written and the cursor stays on this
            // record for the next stretch.
            EmitAt(e, offsetAt(f64(e) - s));
            break;
        }
        const f32 segEnd = std::min(f32(b.value), e);
        if (segEnd > at) {
            // Rounded up so that no piece is longer than asked: 3 mm at a piece of 0.8 gives 4
            // pieces of 0.75.
            const f64 m = std::max(1.0, std::ceil((f64(segEnd) - at) / piece));
            const i32 pieces = i32(std::min(m, 1e7));
            for (i32 q = 1; q <= pieces && !full_; ++q) {
                // The last piece takes segEnd itself, so rounding can't leave a gap before the
                // corner. The cursor must stay put in this loop, as EmitAt interpolates on its
                // segment.
                const f32 p = q == pieces ? segEnd : f32(at + (f64(segEnd) - at) * q / pieces);
                EmitAt(p, offsetAt(f64(p) - s));
            }
            at = segEnd;
        }
        // A segment reaching beyond e stays current, because the next stretch begins on it.
        if (b.value <= e) ++cursor_;
        else break;
    }
    done_ = std::max(done_, e);
}

// Two records at the same place make a vertical change of height. The walked position is left
// alone, so the caller copies up to p first.
void TBandWalker::StepAt(f32 p, f32 moveOffset, f32 offset) {
    f32 x = 0, y = 0;
    PointAt(std::min(p, total_), x, y);
    Emit(11, x, y, moveOffset);
    Emit(12, x, y, offset);
}

TWeaveParams WeaveDefaults() {
    TWeaveParams p;
    p.crossForm = wcfAll;
    p.crossShape = rsCubic;
    p.crossOrder = 1;
    p.crossPoint = TVectorRecord{};
    p.heightFactor = 1.7f;
    p.crossWidth = 20;
    p.innerWidth = 1;
    p.runOutLength = 15;
    p.runOutShape = rsCubic;
    // The value works as two bits: 1 runs out the start, 2 the end, 3 both.
    p.runOutEnds = 3;
    p.baseHeight = 0;
    p.mode = 1;
    return p;
}

// The fallbacks differ by field: some codes outside their set take the default, others a fixed
// code, such as crossing order 2.
void SanitizeWeaveParams(TWeaveParams& p) {
    const TWeaveParams d = WeaveDefaults();
    if (p.crossForm < wcfNone || p.crossForm > wcfAllAuto) p.crossForm = d.crossForm;
    if (p.crossShape != rsStep && p.crossShape != rsCubic && p.crossShape != rsLinear) p.crossShape = rsStep;
    if (p.crossOrder < 0 || p.crossOrder > 3) p.crossOrder = 2;
    // A stored run-out shape 0 is linear, as the menu takes 0 to linear.
    if (p.runOutShape != rsCubic) p.runOutShape = rsLinear;
    if (p.runOutEnds < 0 || p.runOutEnds > 3) p.runOutEnds = d.runOutEnds;
    p.heightFactor = WvClamp(p.heightFactor, 1.01f, 3.0f, d.heightFactor);
    // Must be settled before the inner width, whose upper limit is taken from it: a crossing width
    // of 20 allows an inner width up to 19.99.
    p.crossWidth = WvClamp(p.crossWidth, 0.1f, 1000.0f, d.crossWidth);
    p.innerWidth = WvClamp(p.innerWidth, 0.05f, 500.0f, d.innerWidth);
    // Every ramp keeps a length: the inner part stays below the crossing
    // width less two least ramps.
    p.innerWidth = std::min(p.innerWidth, std::max(0.05f, p.crossWidth - 2 * kWeaveMinRamp));
    p.runOutLength = WvClamp(p.runOutLength, 0.05f, 500.0f, d.runOutLength);
    p.baseHeight = WvClamp(p.baseHeight, -100000.0f, 100000.0f, 0.0f);
    p.crossPoint.x = WvFinite(p.crossPoint.x, 0.0f);
    p.crossPoint.y = WvFinite(p.crossPoint.y, 0.0f);
    p.crossPoint.value = 0;
}

void ReadRWEAVEObject(i32 n, TWeaveParams& p) {
    ReadRweaveProps(n, p);
    SanitizeWeaveParams(p);
}

bool WriteRWEAVEObject(const std::string& file, const TWeaveParams& p) { return WriteRweaveProps(file, p); }

void AccumulatePathLength(TVectorRecord* path, i32 count, f32& total, bool& severalContours) {
    total = 0;
    severalContours = false;
    // Summed in double and rounded once per record, so rounding errors don't pile up along a path
    // of many short segments. The values never decrease, which the walker relies on.
    f64 sum = 0;
    for (i32 k = 0; k < count; ++k) {
        if (k > 0) {
            sum += std::hypot(f64(path[k].x) - path[k - 1].x, f64(path[k].y) - path[k - 1].y);
            // Only kind 11 counts here; a kind 27 record adds its jump to the length but does not
            // report a second contour.
            if (path[k].kind == 11) severalContours = true;
        }
        path[k].value = f32(sum);
    }
    total = f32(sum);
}

bool NearestPathPosition(const TVectorRecord* path, i32 count, const TVectorRecord& point, f32& position) {
    // Squared distance, so only foot points less than 10000 away are accepted.
    f64 best = 100000000.0;
    bool found = false;
    for (i32 k = 1; k < count; ++k) {
        if (path[k].kind != 10) continue;
        const f64 ax = path[k - 1].x, ay = path[k - 1].y, dx = f64(path[k].x) - ax, dy = f64(path[k].y) - ay;
        const f64 len2 = dx * dx + dy * dy;
        // Foot of the perpendicular, held within the segment. For (0,0)-(10,0) and the point
        // (3,4), t is 0.3, the squared distance 16 and the position 3 past the segment's start.
        const f64 t = len2 > 0 ? std::clamp(((f64(point.x) - ax) * dx + (f64(point.y) - ay) * dy) / len2, 0.0, 1.0)
                               : 0.0;
        const f64 ex = ax + t * dx - point.x, ey = ay + t * dy - point.y;
        const f64 d2 = ex * ex + ey * ey;
        // The strict comparison keeps the first of equally near places. The position stays
        // untouched when none is found.
        if (d2 < best) {
            best = d2;
            found = true;
            position = f32(path[k - 1].value + t * std::sqrt(len2));
        }
    }
    return found;
}

void FindPathCrossingsAllPairs(const TVectorRecord* path, i32 count, std::vector<TWeaveEvent>& events,
                               i16 crossOrder, bool& overFirst) {
    std::vector<TWvCrossing> found;
    for (i32 i = 1; i < count; ++i) {
        if (!WvSegment(path, i)) continue;
        // Starts two further on because neighbouring segments share a record and would meet there
        // without crossing.
        for (i32 j = i + 2; j < count; ++j) {
            f64 t = 0, u = 0;
            if (WvSegment(path, j) && WvIntersect(path, i, j, t, u)) found.push_back({i, j, t, u});
        }
    }
    WvCrossingEvents(path, found, events, crossOrder, overFirst);
}

bool FindPathCrossings(const TVectorRecord* path, i32 count, std::vector<TWeaveEvent>& events, i16 crossOrder,
                       bool& overFirst) {
    // The segments' boxes, the grid over them.
    struct TWvBox {
        i32 i;
        f32 x0, x1, y0, y1;
    };
    std::vector<TWvBox> boxes;
    f64 minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, sumLen = 0;
    for (i32 i = 1; i < count; ++i) {
        if (!WvSegment(path, i)) continue;
        const f32 ax = path[i - 1].x, ay = path[i - 1].y, bx = path[i].x, by = path[i].y;
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
        const TWvBox b{i, std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
        boxes.push_back(b);
        minX = std::min(minX, f64(b.x0));
        maxX = std::max(maxX, f64(b.x1));
        minY = std::min(minY, f64(b.y0));
        maxY = std::max(maxY, f64(b.y1));
        sumLen += f64(b.x1) - b.x0 + (f64(b.y1) - b.y0);
    }
    std::vector<TWvCrossing> found;
    if (boxes.size() >= 2) {
        const f64 n = f64(boxes.size());
        // The least extent keeps the divisions below defined when the whole path lies on a
        // horizontal or vertical line.
        const f64 w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
        // The first term aims at about one cell per segment, the second at half the mean width
        // plus height of a box, so long segments don't spread over too many cells. With 100 boxes
        // of width plus height 30 in 100 x 100, the terms are 10 and 15, and 15 wins.
        f64 cell = std::max(std::sqrt(w * h / n), sumLen / n / 2);
        cell = std::max({cell, w / 4096, h / 4096, 1e-9});
        const i64 cols = std::min<i64>(i64(w / cell) + 1, 4096), rows = std::min<i64>(i64(h / cell) + 1, 4096);
        const f64 cw = w / f64(cols), ch = h / f64(rows);
        // A point on the far edge computes to index cols, so it is clamped back into the last
        // column; rows work the same way.
        auto colOf = [&](f64 x) { return std::clamp<i64>(i64((x - minX) / cw), 0, cols - 1); };
        auto rowOf = [&](f64 y) { return std::clamp<i64>(i64((y - minY) / ch), 0, rows - 1); };
        // Count, then place the segments in the cells their boxes touch.
        std::vector<i64> start(std::size_t(cols * rows) + 1, 0);
        // Counts go one slot too far on purpose, so that the running sum turns them into start
        // offsets: counts 2, 0, 3 become 0, 2, 2, 5.
        for (const TWvBox& b : boxes)
            for (i64 r = rowOf(b.y0), r1 = rowOf(b.y1); r <= r1; ++r)
                for (i64 c = colOf(b.x0), c1 = colOf(b.x1); c <= c1; ++c) ++start[std::size_t(r * cols + c + 1)];
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        std::vector<i32> cells(std::size_t(start.back()));
        // A second copy serves as write positions, because the original offsets are still needed
        // to read the cells.
        std::vector<i64> fill(start.begin(), start.end() - 1);
        // Boxes are placed in path order, so within a cell the segment numbers rise. The pair loop
        // depends on this when it looks only at later entries.
        for (i32 k = 0; k < i32(boxes.size()); ++k) {
            const TWvBox& b = boxes[std::size_t(k)];
            for (i64 r = rowOf(b.y0), r1 = rowOf(b.y1); r <= r1; ++r)
                for (i64 c = colOf(b.x0), c1 = colOf(b.x1); c <= c1; ++c)
                    cells[std::size_t(fill[std::size_t(r * cols + c)]++)] = k;
        }
        for (i64 cellIndex = 0; cellIndex < cols * rows; ++cellIndex) {
            // Esc is polled once per 1024 cells to keep the polling cheap.
            if ((cellIndex & 1023) == 0 && ReliefEscPressed()) {
                events.clear();
                ReliefIoState = kWeaveEsc;
                return false;
            }
            const i64 b0 = start[std::size_t(cellIndex)], b1 = start[std::size_t(cellIndex + 1)];
            for (i64 x = b0; x < b1; ++x) {
                const TWvBox& a = boxes[std::size_t(cells[std::size_t(x)])];
                for (i64 z = x + 1; z < b1; ++z) {
                    const TWvBox& b = boxes[std::size_t(cells[std::size_t(z)])];
                    if (b.i < a.i + 2) continue;
                    if (b.x0 > a.x1 || b.x1 < a.x0 || b.y0 > a.y1 || b.y1 < a.y0) continue;
                    // The pair is tested in one cell only: the one holding
                    // the lower corner of the boxes' overlap.
                    if (rowOf(std::max(a.y0, b.y0)) * cols + colOf(std::max(a.x0, b.x0)) != cellIndex) continue;
                    f64 t = 0, u = 0;
                    if (WvIntersect(path, a.i, b.i, t, u)) {
                        found.push_back({a.i, b.i, t, u});
                        // Leaves ReliefIoState as it is; BuildWeavePath tells this case from Esc
                        // by the state still being 0.
                        if (found.size() * 2 > kWeaveRecordLimit) return false;
                    }
                }
            }
        }
    }
    // The grid finds pairs cell by cell. Sorting restores path order, without which the
    // alternation of over and under would depend on the cell layout.
    std::sort(found.begin(), found.end(),
              [](const TWvCrossing& p, const TWvCrossing& q) { return p.i != q.i ? p.i < q.i : p.j < q.j; });
    return WvCrossingEvents(path, found, events, crossOrder, overFirst);
}

// Kept records are moved to the front and the vector keeps its size, so only the first count
// entries are valid afterwards.
bool StartBandPath(std::vector<TVectorRecord>& input, i32& count) {
    count = std::min(count, i32(input.size()));
    i32 kept = 0;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord r = input[std::size_t(k)];
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > 1e9f || std::fabs(r.y) > 1e9f) continue;
        input[std::size_t(kept++)] = r;
    }
    count = kept;
    ReliefIoState = count < 2 ? kWeaveTooFew : 0;
    return count >= 2;
}

void BuildWeavePath(std::vector<TVectorRecord>& input, i32 count, std::vector<TVectorRecord>& output, i32 steps,
                    const TWeaveParams& p, f32 crossHeight, f32 bandHeight, i32& outCount) {
    const i32 n = std::clamp(steps, 10, 50);
    const f32 B = bandHeight;
    // Keeps the lift L positive even when crossHeight is not above the band's height; it is then
    // about 0.001.
    const f32 C = std::max(crossHeight, B + 0.001f);
    const f32 L = C - B;
    outCount = 0;
    output.clear();
    if (!StartBandPath(input, count)) return;
    const TVectorRecord first = input[0];
    // The walker starts at record 1 and never writes record 0, so the first point is put out here.
    // With a run-out it follows again at depth -B, where the ramp begins.
    output.push_back(MakeRecord(27, first.x, first.y, 0.0f));
    const bool runOutAtStart = (p.runOutEnds == 1 || p.runOutEnds == 3) && p.runOutShape > 0 && p.runOutLength > 0;
    if (runOutAtStart) output.push_back(MakeRecord(27, first.x, first.y, -B));
    f32 total = 0;
    bool several = false;
    AccumulatePathLength(input.data(), count, total, several);
    // Orders 0 and 2 put the earlier strand on top at the first crossing, 1 and 3 below; 2 and 3
    // then alternate.
    bool overFirst = !(p.crossOrder == 1 || p.crossOrder == 3);
    std::vector<TWeaveEvent> events;
    switch (p.crossForm) {
    case wcfMiddle:
        if (several) {
            ReliefIoState = kWeaveSeveral;
            output.clear();
            return;
        }
        events.push_back({overFirst ? wekOver : wekUnder, total / 2});
        break;
    case wcfAtPoint: {
        f32 at = 0;
        // Without a usable segment no crossing is added, and the band is still built from its
        // starts and ends.
        if (NearestPathPosition(input.data(), count, p.crossPoint, at)) events.push_back({overFirst ? wekOver : wekUnder, at});
        break;
    }
    case wcfAll:
    case wcfAllAuto:
        if (!FindPathCrossings(input.data(), count, events, p.crossOrder, overFirst)) {
            if (ReliefIoState == 0) ReliefIoState = kWeaveTooLarge;
            output.clear();
            return;
        }
        break;
    default: break;
    }
    // The contours' starts and ends.
    static constexpr TWeaveEventKind kStarts[4] = {wekStart, wekRunOutStart, wekStart, wekRunOutStart};
    static constexpr TWeaveEventKind kEnds[4] = {wekEnd, wekEnd, wekRunOutEnd, wekRunOutEnd};
    const i32 ends = std::clamp<i32>(p.runOutEnds, 0, 3);
    // Each round covers one contour, from k to the record before the next move. A contour without
    // length adds no events.
    for (i32 k = 0; k < count;) {
        i32 e = k + 1;
        while (e < count && !WvMove(input[std::size_t(e)])) ++e;
        const f32 s0 = input[std::size_t(k)].value, s1 = input[std::size_t(e - 1)].value;
        if (s1 > s0) {
            // Added after the crossings, so the stable sort below leaves a crossing ahead of a
            // start or end at the same position.
            events.push_back({kStarts[ends], s0});
            events.push_back({kEnds[ends], s1});
        }
        k = e;
    }
    if (events.empty()) {
        ReliefIoState = kWeaveNoEvents;
        output.clear();
        return;
    }
    if (events.size() > kWeaveRecordLimit) {
        ReliefIoState = kWeaveTooLarge;
        output.clear();
        return;
    }
    // The smallest position first, the first found among equal ones.
    std::stable_sort(events.begin(), events.end(),
                     [](const TWeaveEvent& a, const TWeaveEvent& b) { return a.position < b.position; });

    // Stays null for the step shape, whose branch below leaves before the curves are used.
    TProfileCurve* crossCurve = nullptr;
    auto crossStore = std::make_unique<TProfileCurve>();
    auto sideStore = std::make_unique<TProfileCurve>();
    auto runCurve = std::make_unique<TProfileCurve>();
    // Crossing width 20 and inner width 1 give ramps of 9.5 mm; at n = 40 each piece is then at
    // most 0.2375 mm.
    const f32 rampLength = std::max((p.crossWidth - p.innerWidth) / 2, kWeaveMinRamp);
    if (p.crossShape != rsStep) {
        WvRampCurve(p.crossShape, L, rampLength, *crossStore);
        crossCurve = crossStore.get();
    }
    // The run-out falls by B: a profile of centre height 0 has no run-out
    // height, one below 0 rises.
    WvRampCurve(p.runOutShape, std::fabs(B) < kWeaveMinHeight ? kWeaveMinHeight : B, p.runOutLength, *runCurve);
    if (std::fabs(B) < kWeaveMinHeight)
        for (f32& s : runCurve->samples) s = 0;
    const f32 rampStep = rampLength / f32(n), runStep = p.runOutLength / f32(n);

    TBandWalker walk(input, count, output, total);
    for (std::size_t k = 0; k < events.size() && !walk.full(); ++k) {
        const TWeaveEvent ev = events[k];
        const f32 P = ev.position;
        const f32 next = k + 1 < events.size() ? events[k + 1].position : total;
        const f32 prev = k > 0 ? events[k - 1].position : 0.0f;
        switch (ev.kind) {
        case wekStart:
        case wekEnd: walk.CopyTo(P, 0); break;
        case wekRunOutStart: {
            // Takes at most half the way to the next event, leaving the other half to that event:
            // with 15 asked and 20 free, R is 10.
            const f32 R = std::min(p.runOutLength, (next - P) / 2);
            if (R < 0.01f) break;
            // For a later contour, the jump and its first point are written at the run-out depth,
            // where the ramp takes over.
            if (P > 0) walk.CopyTo(P, std::fabs(B) < kWeaveMinHeight ? 0.0f : -B);
            walk.Ramp(P, P + R, *runCurve, false, -1.0f, runStep);
            break;
        }
        case wekRunOutEnd: {
            const f32 R = std::min(p.runOutLength, (P - prev) / 2);
            if (R < 0.01f) break;
            walk.CopyTo(P - R, 0);
            // Mirrors the start: the same curve is read towards its full height with a negative
            // sign, so the band sinks from 0 to -B.
            walk.Ramp(P - R, P, *runCurve, true, -1.0f, runStep);
            break;
        }
        case wekOver:
        case wekUnder: {
            const f32 sign = ev.kind == wekOver ? 1.0f : -1.0f;
            f32 S = 0, E = 0;
            f32 stepIn = rampStep, stepOut = rampStep;
            const TProfileCurve* inCurve = crossCurve;
            const TProfileCurve* outCurve = crossCurve;
            std::unique_ptr<TProfileCurve> outStore;
            if (p.crossForm == wcfAllAuto) {
                // The ramps reach halfway to the neighbouring crossings, or
                // to the contour's start and end (less their run-outs).
                if (k == 0) S = 0;
                else if (WvCrossing(events[k - 1].kind)) S = (prev + P) / 2;
                else S = events[k - 1].kind == wekRunOutStart ? prev + p.runOutLength : prev;
                if (k + 1 >= events.size()) E = total;
                else if (WvCrossing(events[k + 1].kind)) E = (P + next) / 2;
                else E = events[k + 1].kind == wekRunOutEnd ? next - p.runOutLength : next;
                // The ramps may not eat into the inner part, even when a neighbour is very close,
                // so the left and right lengths are at least half the inner width.
                S = std::min(S, P - p.innerWidth / 2);
                E = std::max(E, P + p.innerWidth / 2);
                const f32 left = P - S, right = E - P;
                stepIn = left / f32(n);
                stepOut = right / f32(n);
                if (crossCurve) {
                    // Each side gets its own curve, since the distances to the neighbours differ.
                    // Crossings at 100 and 160 with inner width 1 meet at 130, which leaves a ramp
                    // of 29.5 between them.
                    WvRampCurve(p.crossShape, L, left - p.innerWidth / 2, *sideStore);
                    inCurve = sideStore.get();
                    outStore = std::make_unique<TProfileCurve>();
                    WvRampCurve(p.crossShape, L, right - p.innerWidth / 2, *outStore);
                    outCurve = outStore.get();
                }
            } else {
                // The fixed width is cut off at the neighbouring events: at P = 100 with width 20
                // and an event at 95, S is 95 instead of 90.
                S = std::max(P - p.crossWidth / 2, prev);
                E = std::min(P + p.crossWidth / 2, next);
            }
            if (p.crossShape == rsStep) {
                walk.CopyTo(S, 0);
                // An earlier event may have walked past S, so the step is placed no earlier than
                // the walked position.
                walk.StepAt(std::max(S, walk.done()), L, sign * L);
                walk.CopyTo(E, sign * L);
                walk.StepAt(std::max(E, walk.done()), sign * L, 0);
                break;
            }
            const f32 I = std::max(P - p.innerWidth / 2, S);
            const f32 J = std::min(P + p.innerWidth / 2, E);
            walk.CopyTo(S, 0);
            walk.Ramp(S, I, *inCurve, true, sign, stepIn);
            walk.CopyTo(J, sign * L);
            walk.Ramp(J, E, *outCurve, false, sign, stepOut);
            break;
        }
        }
    }
    // A cut-off path is discarded whole; outCount is still 0 here because it is set only on
    // success.
    if (walk.full()) {
        ReliefIoState = kWeaveTooLarge;
        output.clear();
        return;
    }
    outCount = i32(output.size());
}

void ResolveBandProfile(std::string& name) {
    std::string upper = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    // The cast to unsigned matters: std::toupper is undefined for negative characters.
    for (char& c : upper) c = char(std::toupper(u8(c)));
    if (upper == ".PLI") ResolveProjectFile(name, 255);
    else ResolveStandardProfile(name, 255, CurveSegmentCount);
}

void ReportBandTooLarge() {
    ShowError(MessageText(kMsgWeaveTooLarge, -39));
    CamError = 1;
}

bool LoadBandProfile(const std::string& file, TProfileCurve& curve) {
    // A file of at most one byte is treated as missing.
    if (file.empty() || FileSizeOf(file) <= 1) {
        ReportMissingFile(file);
        return false;
    }
    if (!TransferVectorFile(file, kProfileWorkFile, kTransferReplace, -1)) return false;
    LoadProfileCurve(kProfileWorkFile, curve.samples, curve.length, curve.step, curve.endHeight);
    return curve.length != 0 && curve.step != 0 && std::isfinite(curve.length) && std::isfinite(curve.step);
}

void StampBandPath(std::vector<TVectorRecord>& path, i32 count, const TProfileCurve& curve, f32 baseHeight,
                   TReliefRaster& layer) {
    if (count < 1) return;
    const u8 minMode = ProfileRisesAboveStart(curve) ? 1 : 0;
    StampToolAlongRecords(path.data(), std::min(count, i32(path.size())), layer, curve, minMode, 0, 1, baseHeight,
                          0.0f);
}

void WeaveIntoLayer(const TWeaveParams& given, u8, TReliefRaster& layer, i32&) {
    TWeaveParams p = given;
    SanitizeWeaveParams(p);
    auto curve = std::make_unique<TProfileCurve>();
    if (!LoadBandProfile(p.name, *curve)) return;
    const f32 B = curve->samples[0];
    // The first sample is the height at the profile's centre. With 2 and a factor of 1.7 the
    // crossing height is 3.4, so strands are raised or lowered by 1.4.
    const f32 C = B * p.heightFactor;
    std::vector<TVectorRecord> input, output;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(input, extent, count);
    i32 outCount = 0;
    BuildWeavePath(input, count, output, 40, p, C, B, outCount);
    // Only the size limit is reported here; the other states end the build without a message and
    // stay readable in ReliefIoState.
    if (ReliefIoState == kWeaveTooLarge) ReportBandTooLarge();
    if (ReliefIoState != 0 || outCount < 1) return;
    StampBandPath(output, outCount, *curve, p.baseHeight, layer);
}

void GenerateWeave(const TWeaveParams& p, u8 stampFlag) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) WeaveIntoLayer(p, stampFlag, layer, rowIndex);
    // Runs whether or not anything was stamped, so an opened layer is closed on every path.
    CloseLayer(layer, 0, p.mode);
}

}  // namespace quor
