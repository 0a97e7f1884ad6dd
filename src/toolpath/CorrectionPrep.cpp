#include "toolpath/CorrectionPrep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "toolpath/CamErrors.h"

namespace quor {

TCorrVertexStore* CorrVertexStore = nullptr;
TCorrContourList* PreparedContours = nullptr;
TCorrContourList* OffsetContourList = nullptr;
f32 CorrRadius = 0.0f;
f32 CorrCellSize = 0.0f;
i32 CorrVertexTotal = 0;
f64 CorrBoundsMinX = 0.0, CorrBoundsMinY = 0.0, CorrBoundsMaxX = 0.0, CorrBoundsMaxY = 0.0;
u8 CorrSideFlag = 0;
u8 CorrOverflowMade = 0;
std::vector<TCorrFanMark> CorrFanMarks;

namespace {

constexpr f64 kCorrectionPrepOneDegree = 0.01745329;
constexpr f64 kDuplicateDistance = 0.003;
// Points nearer than this (in x and y) are the same point.
constexpr f64 kSamePointDistance = 1e-6;
// How far dropping a near-duplicate point may move the contour into its
// material.
constexpr f64 kDropIntoMaterial = 1e-4;
constexpr i32 kPreparedBufferRecords = 8192;
// The fan that rounds a convex corner: points on a circle of this radius
// whose centre lies at most kFanReach from the vertex, in the material.
constexpr f64 kFanRadius = 0.001;
constexpr f64 kFanReach = 0.0017;
// The share of a short edge the fans at its two ends may take together.
constexpr f64 kFanRoomShare = 0.9;

// Preparation state of the current run.
f32 gRoundAngle = 0.0f;
f32 gContourRoundAngle = 0.0f;  // the run's angle, raised by the thinning retry
f32 gCornerLimit = 0.0f;
i32 gErrorAtEntry = 0;
i32 gContourNumber = 0;  // of the contour in the store, 1-based, in file order
f64 gContourArea = 0.0;  // signed area of the contour as given (counterclockwise > 0)
CorrSink* gPreparedSink = nullptr;
std::vector<TCorrFileRecord> gPreparedBuffer;
std::vector<TCorrVertex> gClassifyScratch;
std::vector<TCorrFanMark> gClassifyFanMarks;  // beside gClassifyScratch, then the store

std::unique_ptr<TCorrVertexStore> gStoreMemory;
std::unique_ptr<TCorrContourList> gPreparedMemory;
std::unique_ptr<TCorrContourList> gOffsetMemory;

// Buffered writer of the prepared contours.
void FlushCorrRecords() {
    if (gPreparedBuffer.empty() || !gPreparedSink) return;
    i32 n = i32(gPreparedBuffer.size());
    i32 done = gPreparedSink->Write(gPreparedBuffer.data(), n);
    if (done != n && CamError <= 0) CamError = 1011;
    gPreparedBuffer.clear();
}

// The record is written in its slot: one put together on the stack and
// copied in 16-byte pieces is read back across the narrower stores that
// made it, and the copy waits for them.
void AppendCorrRecord(u8 kind, f64 x, f64 y, f64 value) {
    TCorrFileRecord& r = gPreparedBuffer.emplace_back();
    r.kind = kind;
    r.x = x;
    r.y = y;
    r.value = value;
    if (i32(gPreparedBuffer.size()) >= kPreparedBufferRecords) FlushCorrRecords();
}

void AppendCorrEndRecord() { AppendCorrRecord(11, 0.0, 0.0, 0.0); }

void WidenBounds(f64 x, f64 y) {
    if (x < CorrBoundsMinX) CorrBoundsMinX = x;
    if (y < CorrBoundsMinY) CorrBoundsMinY = y;
    if (x > CorrBoundsMaxX) CorrBoundsMaxX = x;
    if (y > CorrBoundsMaxY) CorrBoundsMaxY = y;
}

void KeepPreparedContour() {
    TCorrContourList& pc = *PreparedContours;
    i32 idx = pc.count;
    i32 n = CorrVertexStore->count;
    pc.first[std::size_t(idx)] = CorrVertexTotal;
    if (std::size_t(idx) >= pc.block.size()) pc.block.resize(std::size_t(idx) + 1);
    pc.block[std::size_t(idx)].assign(CorrVertexStore->v, CorrVertexStore->v + n);
    // The first point carries the contour's area as given: the rounding fans
    // can turn the sign of a sliver's area, the extraction must not.
    for (i32 i = 0; i < n; ++i)
        AppendCorrRecord(i == 0 ? 11 : 10, CorrVertexStore->v[i].x, CorrVertexStore->v[i].y, i == 0 ? gContourArea : 0.0);
    const bool marked = i32(gClassifyFanMarks.size()) == n;
    for (i32 i = 0; i < n; ++i) {
        TCorrFanMark m = marked ? gClassifyFanMarks[std::size_t(i)] : TCorrFanMark{};
        m.x = CorrVertexStore->v[i].x;
        m.y = CorrVertexStore->v[i].y;
        CorrFanMarks.push_back(m);
    }
    pc.count = i16(pc.count + 1);
}

void OffsetCorrectionContour() {
    TCorrVertex* v = CorrVertexStore->v;
    i32 n = CorrVertexStore->count;
    for (i32 i = 0; i < n; ++i) {
        WidenBounds(v[i].x, v[i].y);
        ShiftSegment(v[i], CorrSideFlag, CorrRadius);
    }
    CorrPoint x;
    if (v[0].kind == ckSmooth && IntersectNearCorner(v[n - 1], v[0], x)) {
        v[0].dx += v[0].x - x.x;
        v[0].dy += v[0].y - x.y;
        v[0].x = x.x;
        v[0].y = x.y;
    }
    for (i32 i = 1; i < n; ++i) {
        if (v[i].kind != ckSmooth || !IntersectNearCorner(v[i - 1], v[i], x)) continue;
        v[i].dx += v[i].x - x.x;
        v[i].dy += v[i].y - x.y;
        v[i].x = x.x;
        v[i].y = x.y;
        v[i - 1].dx = x.x - v[i - 1].x;
        v[i - 1].dy = x.y - v[i - 1].y;
    }
    if (v[0].kind == ckSmooth) {
        v[n - 1].dx = v[0].x - v[n - 1].x;
        v[n - 1].dy = v[0].y - v[n - 1].y;
    }
    for (i32 i = 0; i < n; ++i) WidenBounds(v[i].x, v[i].y);
}

void KeepOffsetContour() {
    TCorrContourList& oc = *OffsetContourList;
    i32 idx = oc.count;
    if (idx < kMaxCorrContours) {
        if (std::size_t(idx) >= oc.block.size()) oc.block.resize(std::size_t(idx) + 1);
        oc.block[std::size_t(idx)].assign(CorrVertexStore->v, CorrVertexStore->v + CorrVertexStore->count);
    }
    oc.count = i16(oc.count + 1);
    if (oc.count >= kMaxCorrContours) CamError = 3;
}

// --- self-crossing ----------------------------------------------------------

// Sign of the turn a -> b -> c; exact for coordinates that came as 32-bit
// floats (differences and products then need no rounding).
int Orientation(CorrPoint a, CorrPoint b, CorrPoint c) {
    const f64 d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
}

// p lies strictly between a and b on their line.
bool InsideSegment(CorrPoint p, CorrPoint a, CorrPoint b) {
    const f64 t = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
    const f64 l = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    return t > 0.0 && t < l;
}

// Two passes through one vertex cross when their directions alternate
// round it (in1, out1 against in2, out2).
bool PassesCross(CorrPoint at, CorrPoint in1, CorrPoint out1, CorrPoint in2, CorrPoint out2) {
    auto angle = [at](CorrPoint p) { return std::atan2(p.y - at.y, p.x - at.x); };
    const f64 a1 = angle(in1), b1 = angle(out1);
    auto between = [a1, b1](f64 t) {  // t on the arc from a1 counterclockwise to b1
        f64 span = b1 - a1, off = t - a1;
        if (span < 0.0) span += kTwoPi;
        if (off < 0.0) off += kTwoPi;
        return off > 0.0 && off < span;
    };
    return between(angle(in2)) != between(angle(out2));
}

struct CorrCrossSeg {
    f64 x0, x1, y0, y1;
    i32 i;
};
// The crossing test's lists, kept from contour to contour.
std::vector<CorrCrossSeg> gCorrCrossSegs, gCorrCrossMerged;
std::vector<const CorrCrossSeg*> gCorrCrossActive;
std::vector<std::size_t> gCorrCrossBounds, gCorrCrossNext;

// Segment i (a -> b) against segment j (c -> d) of the closed polygon
// v[0..n-1], not neighbours: where they cross, at is set.
bool CorrSegmentsCross(const TCorrVertex* v, i32 n, i32 i, i32 j, CorrPoint& at) {
    auto pt = [&](i32 k) { return CorrPoint{v[(k + n) % n].x, v[(k + n) % n].y}; };
    const CorrPoint a = pt(i), b = pt(i + 1), c = pt(j), d = pt(j + 1);
    const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
    const int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        const f64 den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
        const f64 t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
        at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        return true;
    }
    // The start of one on the inside of the other: its two neighbours
    // lie on either side of the other's line.
    if (o1 == 0 && InsideSegment(c, a, b) && Orientation(a, b, pt(j - 1)) * o2 < 0) {
        at = c;
        return true;
    }
    if (o3 == 0 && InsideSegment(a, c, d) && Orientation(c, d, pt(i - 1)) * o4 < 0) {
        at = a;
        return true;
    }
    if (a.x == c.x && a.y == c.y && PassesCross(a, pt(i - 1), b, pt(j - 1), d)) {
        at = a;
        return true;
    }
    return false;
}

// The boxes of the polygon's segments, in the contour's order.
void CorrCrossBoxes(const TCorrVertex* v, i32 n, std::vector<CorrCrossSeg>& segs) {
    segs.resize(static_cast<std::size_t>(n));
    for (i32 i = 0; i < n; ++i) {
        // Copies: the packed record's fields may not be bound to references.
        const CorrPoint a = StartOf(v[i]), b = StartOf(v[(i + 1) % n]);
        segs[std::size_t(i)] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), i};
    }
}

// Sweeps the segments in order of their least x: every pair whose x and y
// ranges meet is tried, the earlier one first (both ways round when asked).
bool CorrSweepCrossings(const TCorrVertex* v, i32 n, const std::vector<CorrCrossSeg>& segs, bool bothWays,
                        CorrPoint& at) {
    std::vector<const CorrCrossSeg*>& active = gCorrCrossActive;
    active.clear();
    for (const CorrCrossSeg& s : segs) {
        std::size_t keep = 0;
        for (const CorrCrossSeg* o : active)
            if (o->x1 >= s.x0) active[keep++] = o;
        active.resize(keep);
        for (const CorrCrossSeg* o : active) {
            if (o->y1 < s.y0 || s.y1 < o->y0) continue;
            const i32 gap = std::abs(o->i - s.i);
            if (gap <= 1 || gap == n - 1) continue;
            if (CorrSegmentsCross(v, n, o->i, s.i, at)) return true;
            if (bothWays && CorrSegmentsCross(v, n, s.i, o->i, at)) return true;
        }
        active.push_back(&s);
    }
    return false;
}

// Whether the closed polygon may cross itself, quickly: the sweep of
// FindSelfCrossing with every pair tried both ways round, the segments put
// in order by merging the stretches along which their least x grows or
// falls (two on a convex contour) instead of sorting them. The sweep tries
// every pair whose x ranges meet whatever the order of equal values, so a
// polygon this passes has no crossing FindSelfCrossing would find.
bool CorrMayCrossItself(const TCorrVertex* v, i32 n) {
    std::vector<CorrCrossSeg>& segs = gCorrCrossSegs;
    std::vector<CorrCrossSeg>& merged = gCorrCrossMerged;
    CorrCrossBoxes(v, n, segs);
    for (const CorrCrossSeg& s : segs)
        if (!std::isfinite(s.x0) || !std::isfinite(s.x1) || !std::isfinite(s.y0) || !std::isfinite(s.y1)) return true;
    // The stretches, each turned to ascend: bounds[k] .. bounds[k + 1].
    std::vector<std::size_t>& bounds = gCorrCrossBounds;
    bounds.assign(1, 0);
    for (std::size_t i = 0; i < segs.size();) {
        std::size_t j = i + 1;
        if (j < segs.size() && segs[j].x0 < segs[i].x0) {
            while (j < segs.size() && segs[j].x0 <= segs[j - 1].x0) ++j;
            std::reverse(segs.begin() + std::ptrdiff_t(i), segs.begin() + std::ptrdiff_t(j));
        } else {
            while (j < segs.size() && segs[j].x0 >= segs[j - 1].x0) ++j;
        }
        bounds.push_back(j);
        i = j;
    }
    auto byX = [](const CorrCrossSeg& p, const CorrCrossSeg& q) { return p.x0 < q.x0; };
    merged.resize(segs.size());
    while (bounds.size() > 2) {
        std::vector<std::size_t>& next = gCorrCrossNext;
        next.assign(1, 0);
        for (std::size_t k = 0; k + 1 < bounds.size(); k += 2) {
            const auto from = segs.begin() + std::ptrdiff_t(bounds[k]);
            const auto mid = segs.begin() + std::ptrdiff_t(bounds[k + 1]);
            const auto to = k + 2 < bounds.size() ? segs.begin() + std::ptrdiff_t(bounds[k + 2]) : mid;
            std::merge(from, mid, mid, to, merged.begin() + std::ptrdiff_t(bounds[k]), byX);
            next.push_back(k + 2 < bounds.size() ? bounds[k + 2] : bounds[k + 1]);
        }
        segs.swap(merged);
        bounds.swap(next);
    }
    CorrPoint at;
    return CorrSweepCrossings(v, n, segs, true, at);
}

// The first point where the closed polygon v[0..n-1] crosses itself: two
// segments crossing inside both, a vertex of one pass through the inside
// of another segment with its neighbours on either side, or two passes
// through one vertex whose directions alternate. Touching without crossing
// (a pinch, a spike along itself) is not a crossing.
bool FindSelfCrossing(const TCorrVertex* v, i32 n, CorrPoint& at) {
    if (n < 4) return false;
    if (!CorrMayCrossItself(v, n)) return false;
    // Which crossing is named follows the order of a sort.
    std::vector<CorrCrossSeg> segs;
    CorrCrossBoxes(v, n, segs);
    std::sort(segs.begin(), segs.end(), [](const CorrCrossSeg& p, const CorrCrossSeg& q) { return p.x0 < q.x0; });
    return CorrSweepCrossings(v, n, segs, false, at);
}

bool CorrNearPoints(const TCorrVertex& a, const TCorrVertex& b) {
    return std::fabs(a.x - b.x) <= kDuplicateDistance && std::fabs(a.y - b.y) <= kDuplicateDistance;
}

// Whether leaving out b between a and c moves the contour into its
// material by more than kDropIntoMaterial: b lies on the material side of
// the line a -> c (the side away from the offset) and that far from it.
bool CorrDropCutsMaterial(const TCorrVertex& a, const TCorrVertex& b, const TCorrVertex& c) {
    const f64 ex = c.x - a.x, ey = c.y - a.y;
    const f64 len = std::sqrt(ex * ex + ey * ey);
    if (len <= 0.0) return false;
    const f64 left = (ex * (b.y - a.y) - ey * (b.x - a.x)) / len;  // > 0: b left of a -> c
    const f64 intoMaterial = CorrSideFlag ? left : -left;        // the material lies away from the offset
    return intoMaterial > kDropIntoMaterial;
}

// Near duplicates (within 0.003 in x and y of the last kept point) are left
// out, unless leaving one out would cut into the material: a point that
// stands out of the material by a few microns (the corner of an edge of
// 0.002) then stays, or the offset beside it would come nearer than r.
// Returns the new count; the contour is closed implicitly.
i32 CorrDropNearDuplicates(TCorrVertex* v, i32 n) {
    if (n < 2) return n;
    i32 m = 1;
    for (i32 j = 1; j < n; ++j) {
        const TCorrVertex& a = v[m - 1];
        if (!CorrNearPoints(a, v[j])) {
            // A record copied onto itself is read back across the stores
            // of its own copy: the copy waits for them.
            if (m != j) v[m] = v[j];
            ++m;
            continue;
        }
        // The point that follows: the next one away from a, or the first.
        // The first may lie near a too (the last few points of a contour
        // round a corner of micron edges): a point that stands out of the
        // line from a to it still stays, or the corner is cut off.
        i32 k = j + 1;
        while (k < n && CorrNearPoints(a, v[k])) ++k;
        const TCorrVertex& c = k < n ? v[k] : v[0];
        if (!CorrDropCutsMaterial(a, v[j], c)) continue;
        if (m != j) v[m] = v[j];
        ++m;
    }
    // The last point against the first.
    while (m > 2 && CorrNearPoints(v[m - 1], v[0]) && !CorrDropCutsMaterial(v[m - 2], v[m - 1], v[0])) --m;
    if (m == 2 && CorrNearPoints(v[1], v[0])) m = 1;
    return m;
}

// One contour of the store, from its move-to to its closing point.
void FinishCorrectionContour() {
    TCorrVertex* v = CorrVertexStore->v;
    i32 n = CorrVertexStore->count;
    // Only closed contours can be corrected: the last point must repeat the
    // first. An open contour is refused rather than closed silently.
    if (std::fabs(v[n - 1].x - v[0].x) > kDuplicateDistance || std::fabs(v[n - 1].y - v[0].y) > kDuplicateDistance) {
        CamError = 13;
        return;
    }
    // The area as given, before any point is left out: leaving out a near
    // point can fold a sliver flat and lose its sense of rotation.
    gContourArea = 0.0;
    for (i32 k = 0, j = n - 2; k < n - 1; j = k++) gContourArea += (v[j].x - v[k].x) * (v[j].y + v[k].y);
    gContourArea /= 2.0;
    CorrVertexStore->count = i16(CorrDropNearDuplicates(v, n - 1));
    if (CorrVertexStore->count < 2) return;  // collapsed to a point
    // A contour that crosses itself has no inside and no outside: its
    // offset on one side would cross the contour. It is refused by name.
    CorrPoint at;
    if (FindSelfCrossing(v, CorrVertexStore->count, at)) {
        CamError = ceContourCrossesItself;
        CamErrorContour = gContourNumber;
        CamErrorX = at.x;
        CamErrorY = at.y;
        return;
    }

    f32 u = gRoundAngle;
    gContourRoundAngle = u;
    f32 tolerance = 0.0005f;
    for (i32 retry = 0;; ++retry) {
        CamError = gErrorAtEntry;
        ClassifyCorners();
        if (CamError != 2) break;
        // Too many points after rounding: thin and round coarser, a bounded
        // number of times; CamError 2 stays when it never fits.
        if (retry >= kMaxThinningRetries) break;
        GrowThinningTolerance(tolerance, 1.5f);
        if (u < 0.6981317f) u = f32(u + 0.0872664626f);
        gContourRoundAngle = u;
        ThinCorrectionContour(tolerance);
    }
    if (CamError > 0) return;
    KeepPreparedContour();
    if (CamError > 0) return;
    OffsetCorrectionContour();
    KeepOffsetContour();
    if (CamError > 0) return;
    CorrVertexTotal += CorrVertexStore->count;
    CorrProgressShow(CorrVertexTotal);
    CorrSetDrawMode(kDrawModeCopy, 12);
    CorrEscPressed();
}

void LoadCorrectionContours(const TVectorRecord* records, i32 count) {
    CorrProgressBeginPart(count);
    if (count <= 3) {
        CamError = 100;
        return;
    }
    if (!gPreparedSink->Open()) {
        if (CamError <= 0) CamError = 1008;
        return;
    }
    gPreparedBuffer.clear();
    gPreparedBuffer.reserve(kPreparedBufferRecords);
    CorrVertexStore->count = 0;
    gContourNumber = 0;
    TCorrVertex* v = CorrVertexStore->v;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        u8 kind = r.kind;
        if (kind != 10 && kind != 11) continue;
        f64 x = f64(r.x), y = f64(r.y);
        if (kind == 11) {
            if (CorrVertexStore->count >= 3) {
                FinishCorrectionContour();
                if (CamError > 0) break;
            }
            ++gContourNumber;
            std::memset(&v[0], 0, sizeof(TCorrVertex));
            v[0].x = x;
            v[0].y = y;
            CorrVertexStore->count = 1;
            continue;
        }
        i32 n = CorrVertexStore->count;
        if (n == 0 && gContourNumber == 0) gContourNumber = 1;  // a line-to opens the first contour
        if (n > 0 && std::fabs(x - v[n - 1].x) <= kSamePointDistance && std::fabs(y - v[n - 1].y) <= kSamePointDistance)
            continue;
        std::memset(&v[n], 0, sizeof(TCorrVertex));
        v[n].x = x;
        v[n].y = y;
        CorrVertexStore->count = i16(n + 1);
        if (n + 1 >= kCorrStoreCapacity) {
            CamError = 2;
            break;
        }
    }
    if (CorrVertexStore->count >= 3 && CamError <= 0) FinishCorrectionContour();
    if (CamError <= 0) PreparedContours->first[std::size_t(PreparedContours->count)] = CorrVertexTotal;
    AppendCorrEndRecord();
    FlushCorrRecords();
    gPreparedSink->Close();
    gPreparedBuffer.clear();
    gPreparedBuffer.shrink_to_fit();
}

// A smooth corner joins the two offsets at their crossing and gives no
// bisector. Toward the offset side the join shortens both offsets by
// r tan(turn / 2); on an arc of fine steps at a distance near its radius
// that eats whole offsets, and without bisectors nothing closes the
// segments' room any more. So a small turn toward the offset side is
// smooth only while the join moves the offset ends by a negligible amount.
constexpr f64 kSmoothJoinShift = 1e-4;

bool SmoothTowardOffset(f64 turn) { return f64(CorrRadius) * std::tan(turn / 2.0) < kSmoothJoinShift; }

// The class of a corner that turns by m toward the offset side.
TCornerKind CorrectionPrepCornerKind(f64 m, f64 limit) {
    const f64 am = std::fabs(m);
    if (am < kCorrectionPrepOneDegree) return SmoothTowardOffset(am) ? ckSmooth : ckBlunt;
    return am > limit ? ckSharp : ckBlunt;
}

f64 CorrectionPrepPointSegmentDistance(f64 px, f64 py, f64 ax, f64 ay, f64 bx, f64 by) {
    f64 dx = bx - ax, dy = by - ay;
    f64 len2 = dx * dx + dy * dy;
    f64 t = 0.0;
    if (len2 > 0.0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    f64 ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// --- geometry ---------------------------------------------------------------

void UpdateSegmentSlope(TCorrVertex& v) {
    f64 dx = v.dx, dy = v.dy;
    if (std::fabs(dy) >= std::fabs(dx)) {
        v.steep = 1;
        v.slope = dy != 0.0 ? f32(dx / dy) : 0.0f;
    } else {
        v.steep = 0;
        v.slope = dx != 0.0 ? f32(dy / dx) : 0.0f;
    }
}

void SetSegmentTo(TCorrVertex& v, CorrPoint next) {
    v.dx = next.x - v.x;
    v.dy = next.y - v.y;
    UpdateSegmentSlope(v);
}

CorrPoint MidPoint(CorrPoint a, CorrPoint b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

void UpdateSegmentAngle(TCorrVertex& v) {
    f64 slope = v.slope;
    f64 a;
    if (!v.steep) {
        // Kept in 0 .. 2 pi: the half turn for a leftward vector, else the
        // full turn for a downward one.
        a = std::atan(slope);
        if (v.dx < 0.0) a += kPi;
        else if (v.dy < 0.0) a += kTwoPi;
    } else {
        a = (v.dy >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0) - std::atan(slope);
    }
    v.angle = f32(a);
}

// --- thinning ---------------------------------------------------------------

i32 ThinContourPoints(TVectorRecord* records, i32 count, f32 factor, f32 tolerance) {
    if (count < 2) return count + 1;
    // Greedy run: a point is dropped while every point since the last kept
    // one lies within the tolerance of the chord to the next point. The run
    // is capped so that long straight stretches stay linear in time.
    constexpr i32 kMaxRun = 64;
    f64 tol = f64(tolerance) * f64(factor);
    i32 m = 1;  // records[0] is kept in place
    i32 a = 0;  // index of the last kept point (in the input)
    TVectorRecord lastKept = records[0];
    for (i32 i = 1; i < count; ++i) {
        const TVectorRecord& nx = records[i + 1];
        bool drop = i - a < kMaxRun;
        for (i32 j = a + 1; j <= i && drop; ++j)
            if (CorrectionPrepPointSegmentDistance(records[j].x, records[j].y, lastKept.x, lastKept.y, nx.x, nx.y) >
                tol)
                drop = false;
        if (drop) continue;
        lastKept = records[i];
        records[m++] = records[i];
        a = i;
    }
    records[m++] = records[count];
    return m;
}

void GrowThinningTolerance(f32& tolerance, f32 factor) {
    if (tolerance < 0.0045f) tolerance = f32(tolerance * 3.333f);
    else tolerance = f32(tolerance * factor);
}

// --- corner classes and rounding ------------------------------------------------

void ClassifyCorners() {
    TCorrVertex* v = CorrVertexStore->v;
    const i32 n0 = CorrVertexStore->count;
    if (n0 < 2) return;
    const u8 side = CorrSideFlag;
    // A rounding angle of 0 (or none at all) would make the fan endless:
    // the finest fan steps by one degree.
    const f64 u = gContourRoundAngle > 0.0f ? f64(gContourRoundAngle) : kCorrectionPrepOneDegree;
    const f64 limit = gCornerLimit;
    for (i32 i = 0; i < n0; ++i) {
        SetSegmentTo(v[i], StartOf(v[(i + 1) % n0]));
        UpdateSegmentAngle(v[i]);
    }
    // The fans are inserted while the vertices are walked in order; the
    // result is built beside the store so that an insertion costs no shift.
    std::vector<TCorrVertex>& out = gClassifyScratch;
    out.clear();
    std::vector<TCorrFanMark>& marks = gClassifyFanMarks;
    marks.clear();
    i32 n = n0;  // vertex count as it grows
    f64 prev = v[n0 - 1].angle;
    bool rounded = false;
    TCorrVertex kept{};
    i32 i = 0;
    for (; i < n0; ++i) {
        f64 a = v[i].angle;
        f64 m = AngleDifference(a, prev);
        if ((m > 0.0) == (side != 0)) {
            rounded = false;
            out.push_back(v[i]);
            marks.push_back({});
        } else {
            if (std::fabs(m) < u) {
                rounded = false;
                out.push_back(v[i]);
                marks.push_back({});
            } else {
                // Round the convex corner by a fan of points on a tiny arc, so
                // that its offset becomes an arc of about the offset radius.
                u8 away = u8(side ^ 1);
                // The lines of both segments as they were before any
                // rounding.
                TCorrVertex l1 = rounded ? kept : (i > 0 ? out.back() : v[n0 - 1]);
                TCorrVertex l2 = v[i];
                kept = l2;
                // A fan reaches up to kFanReach from its vertex along both
                // edges. Next to an edge shorter than twice that it shrinks
                // to keep within half of the edge: a fan reaching past the
                // edge's far end turns the edge round (the corner class at
                // that end no longer holds and its bisector is lost), and
                // the fans of two rounded corners joined by the edge cross.
                const f64 room = std::min(std::hypot(l1.dx, l1.dy), std::hypot(l2.dx, l2.dy));
                const f64 scale = std::clamp(kFanRoomShare * room / (2.0 * kFanReach), 0.5, 1.0);
                const f64 radius = kFanRadius * scale, reach = kFanReach * scale;
                ShiftSegment(l1, away, radius);
                ShiftSegment(l2, away, radius);
                CorrPoint pi = StartOf(v[i]);
                CorrPoint c = IntersectLines(l1, l2);
                f64 ddx = c.x - pi.x, ddy = c.y - pi.y;
                f64 dist = std::sqrt(ddx * ddx + ddy * ddy);
                if (dist > reach) {
                    c.x = pi.x + ddx * reach / dist;
                    c.y = pi.y + ddy * reach / dist;
                }
                i32 k = Trunc(std::fabs(m) / u) + 1;
                if (n + k > 32765) {
                    CamError = 2;
                    break;
                }
                n += k;
                f64 t = side ? prev + kPi / 2.0 : prev - kPi / 2.0;
                const f64 start = t;
                std::size_t at = out.size();
                for (i32 j = 0; j <= k; ++j) {
                    TCorrVertex f{};
                    f.kind = ckSmooth;
                    f.x = c.x + radius * std::cos(t);
                    f.y = c.y + radius * std::sin(t);
                    out.push_back(f);
                    marks.push_back({true, 0.0, 0.0, pi.x, pi.y, start, m, j, k});
                    t += m / k;
                }
                // Segments from the vertex before the fan through the fan.
                CorrPoint next = i + 1 < n0 ? StartOf(v[i + 1]) : StartOf(out[0]);
                if (i > 0) {
                    SetSegmentTo(out[at - 1], StartOf(out[at]));
                    UpdateSegmentAngle(out[at - 1]);
                } else {
                    SetSegmentTo(v[n0 - 1], StartOf(out[0]));
                    UpdateSegmentAngle(v[n0 - 1]);
                }
                for (std::size_t j = at; j < out.size(); ++j) {
                    SetSegmentTo(out[j], j + 1 < out.size() ? StartOf(out[j + 1]) : next);
                    UpdateSegmentAngle(out[j]);
                }
                rounded = true;
            }
        }
        prev = a;
    }
    // After an overflow the rest stays as it was.
    for (; i < n0; ++i) {
        out.push_back(v[i]);
        marks.push_back({});
    }
    // Every corner is classed by the segments as they run with the fans in,
    // not as the contour was given. A fan whose centre had to be pulled
    // toward its vertex (a sharp corner) does not lie on the lines of the
    // edges it joins: they now run to its first and from its last point,
    // and beside an edge of a few microns their direction changes by tens
    // of degrees; the fans at both ends of a micron edge overlap, and the
    // piece between them turns toward the offset side. Classed by the edges
    // as given, such corners stayed smooth: no bisector closed the two
    // segments' rooms and their offsets crossed into the material.
    const i32 total = i32(out.size());
    for (i32 j = 0; j < total; ++j) {
        TCorrVertex& c = out[std::size_t(j)];
        const f64 turn = AngleDifference(c.angle, out[std::size_t((j + total - 1) % total)].angle);
        c.kind = (turn > 0.0) == (side != 0) ? CorrectionPrepCornerKind(turn, limit) : ckSmooth;
    }
    std::memcpy(v, out.data(), out.size() * sizeof(TCorrVertex));
    CorrVertexStore->count = i16(out.size());
}

void ThinCorrectionContour(f32 tolerance) {
    i32 n = std::min<i32>(CorrVertexStore->count, 32765);
    std::vector<TVectorRecord> recs(std::size_t(n) + 1);
    for (i32 i = 0; i < n; ++i)
        recs[std::size_t(i)] = MakeRecord(i == 0 ? 11 : 10, f32(CorrVertexStore->v[i].x), f32(CorrVertexStore->v[i].y));
    recs[std::size_t(n)] = recs[0];
    recs[std::size_t(n)].kind = 10;
    i32 m = ThinContourPoints(recs.data(), n, 1.0f, tolerance);
    i32 kept = std::max<i32>(m - 1, 0);
    for (i32 i = 0; i < kept; ++i) {
        TCorrVertex& v = CorrVertexStore->v[i];
        std::memset(&v, 0, sizeof(TCorrVertex));
        v.x = f64(recs[std::size_t(i)].x);
        v.y = f64(recs[std::size_t(i)].y);
    }
    CorrVertexStore->count = i16(kept);
}

// --- entry ------------------------------------------------------------------

void PrepareCorrectionRecords(const TVectorRecord* records, i32 count, u8 side, f32 roundAngle, f32 cornerLimit,
                              CorrSink& prepared) {
    CorrSideFlag = side;
    gRoundAngle = roundAngle;
    gContourRoundAngle = roundAngle;
    gCornerLimit = cornerLimit;
    gPreparedSink = &prepared;
    CorrCellSize = f32(CorrRadius * 1.1f);
    PreparedContours->count = 0;
    OffsetContourList->count = 0;
    CorrFanMarks.clear();
    CorrVertexTotal = 0;
    CorrOverflowMade = 0;
    gErrorAtEntry = CamError;
    LoadCorrectionContours(records, count);
    gPreparedSink = nullptr;
}

void PrepareCorrectionContours(const std::string& fileName, u8 side, f32 roundAngle, f32 cornerLimit,
                               CorrSink& prepared) {
    std::vector<TVectorRecord> recs = LoadCorrectionInput(fileName);
    PrepareCorrectionRecords(recs.data(), i32(recs.size()), side, roundAngle, cornerLimit, prepared);
}

void AllocateCorrectionStores() {
    gStoreMemory = std::make_unique_for_overwrite<TCorrVertexStore>();
    gPreparedMemory = std::make_unique<TCorrContourList>();
    gOffsetMemory = std::make_unique<TCorrContourList>();
    for (TCorrContourList* l : {gPreparedMemory.get(), gOffsetMemory.get()}) {
        l->first.assign(kMaxCorrContours + 1, 0);
        l->block.clear();  // grows with the contours kept
    }
    CorrVertexStore = gStoreMemory.get();
    PreparedContours = gPreparedMemory.get();
    OffsetContourList = gOffsetMemory.get();
    CorrVertexStore->count = 0;
}

void FreeContourCopies() {
    for (TCorrContourList* l : {PreparedContours, OffsetContourList})
        if (l)
            // Only the contours kept (below count) hold a block.
            for (std::size_t k = 0; k < std::min(l->block.size(), std::size_t(std::max<i32>(l->count, 0))); ++k)
                std::vector<TCorrVertex>().swap(l->block[k]);
}

void ReleaseCorrectionStores() {
    FreeContourCopies();
    std::vector<CorrCrossSeg>().swap(gCorrCrossSegs);
    std::vector<CorrCrossSeg>().swap(gCorrCrossMerged);
    std::vector<const CorrCrossSeg*>().swap(gCorrCrossActive);
    CorrVertexStore = nullptr;
    PreparedContours = nullptr;
    OffsetContourList = nullptr;
    gStoreMemory.reset();
    gPreparedMemory.reset();
    gOffsetMemory.reset();
}

void InitCorrectionPrep() {
    ReleaseCorrectionStores();
    CorrRadius = 0.0f;
    CorrCellSize = 0.0f;
    CorrVertexTotal = 0;
    CorrBoundsMinX = CorrBoundsMinY = 0.0;
    CorrBoundsMaxX = CorrBoundsMaxY = 0.0;
    CorrSideFlag = 0;
    CorrOverflowMade = 0;
    gRoundAngle = 0.0f;
    gContourRoundAngle = 0.0f;
    gCornerLimit = 0.0f;
    gErrorAtEntry = 0;
    gContourNumber = 0;
    gContourArea = 0.0;
    gPreparedSink = nullptr;
    gPreparedBuffer.clear();
    std::vector<TCorrVertex>().swap(gClassifyScratch);
    std::vector<TCorrFanMark>().swap(gClassifyFanMarks);
    std::vector<TCorrFanMark>().swap(CorrFanMarks);
}

}  // namespace quor
