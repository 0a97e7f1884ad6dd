/*
 * Computes a height field between a marked part of a closed contour and the rest of it, and sets
 * or removes the marks that name that part. The marks travel inside the contour's own records, so
 * the selection file is the state shared by the editing and the computing half. For a computation
 * the records are split into an outline and a reference list, the layer is walked cell by cell,
 * and GradientHeight answers for each cell. The marking functions expect a contour without marks,
 * so CleanGradientContour has to run before them.
 */
#include "relief_forms/GradientForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// Not-a-number stands for a cell without a height, so it has to be tested with std::isnan and not
// by comparison.
constexpr f64 kGvNoHeight = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kGvSamePoint = 0.001, kGvLeastHeight = 0.0005, kGvFarHit = 9999.0;

f32 GvFinite(f32 v) { return std::isfinite(v) ? v : 0.0f; }

// Kind 10 counts as well as 12, so a mark is still found after its kind was changed to a draw. The
// exact comparison works because -1 and -2 have exact float values.
bool GvIsMark(const TVectorRecord& r, f32 z) { return (r.kind == 12 || r.kind == 10) && f32(r.value) == z; }

// The indices of the one mark pair (-1 before -2); false when the marks are
// missing, repeated or reversed.
bool GvMarks(const std::vector<TVectorRecord>& records, std::size_t& a, std::size_t& b) {
    int starts = 0, ends = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (GvIsMark(records[k], kGradientMarkStart)) {
            a = k;
            ++starts;
        } else if (GvIsMark(records[k], kGradientMarkEnd)) {
            b = k;
            ++ends;
        }
    }
    return starts == 1 && ends == 1 && a < b;
}

f64 GvCross(f64 ax, f64 ay, f64 bx, f64 by) { return ax * by - ay * bx; }

// The contour turned back by one vertex: the vertex before the closing
// record becomes the start, the old start a draw; the closing record goes.
void GvTurnBack(std::vector<TVectorRecord>& r) {
    // The records A B C A become C A B C: the old closing A is dropped and the C already in the
    // list becomes the closing record. The tag moves from A to the new first record, and the
    // number of records stays the same.
    const std::size_t n = r.size();
    TVectorRecord start = r[n - 2];
    start.kind = 11;
    start.value = r[0].value;
    r[0].kind = 10;
    r[0].value = 0;
    r.pop_back();
    r.insert(r.begin(), start);
}

// The contour turned forward by one vertex: the vertex after the start
// becomes the start, the old closing record a vertex, a new closing record
// at the new start.
void GvTurnForward(std::vector<TVectorRecord>& r) {
    // The records A B C A become B C A B. The tag is saved before the erase, because it sits on
    // the record that goes.
    const f32 tag = r[0].value;
    r.erase(r.begin());
    r[0].kind = 11;
    r[0].value = tag;
    TVectorRecord close = r[0];
    close.kind = 10;
    close.value = 0;
    r.push_back(close);
}

TVectorRecord GvMark(const TVectorRecord& at, f32 z) { return MakeRecord(12, at.x, at.y, z); }

// Marks the chain of vertices first..last.
void GvMarkChain(std::vector<TVectorRecord>& r, std::size_t first, std::size_t last) {
    // The end mark goes in first; inserting the start mark first would shift the index of the last
    // vertex by one.
    r.insert(r.begin() + std::ptrdiff_t(last + 1), GvMark(r[last], kGradientMarkEnd));
    r.insert(r.begin() + std::ptrdiff_t(first), GvMark(r[first], kGradientMarkStart));
}

bool GvClosed(const std::vector<TVectorRecord>& r) {
    // Four records are the least: three vertices and the closing record.
    return r.size() >= 4 &&
           std::hypot(f64(r.front().x) - r.back().x, f64(r.front().y) - r.back().y) < kGvSamePoint;
}

}  // namespace

TGradient LoadGradientParams() {
    TGradientParams r{};
    ReadParamRecord(kGradientRecord, &r, i32(sizeof r));
    TGradient g;
    const f32 rh = r.referenceHeight, ch = r.contourHeight;
    g.referenceHeight = GvFinite(rh);
    g.contourHeight = GvFinite(ch);
    g.mode = r.mode;
    return g;
}

void StoreGradientParams(const TGradient& g, u8 kind) {
    TGradientParams r{};
    r.referenceHeight = g.referenceHeight;
    r.contourHeight = g.contourHeight;
    // LoadGradientParams does not hand this kind back; the menu derives it from the marks of the
    // current contour.
    r.referenceKind = kind;
    r.mode = g.mode;
    WriteParamRecord(kGradientRecord, &r, i32(sizeof r));
}

TGradient ReadGradientObject(i32 n) {
    TGradient g;
    ReadVerlauProps(n, g.referenceHeight, g.contourHeight, g.mode);
    g.referenceHeight = GvFinite(g.referenceHeight);
    g.contourHeight = GvFinite(g.contourHeight);
    return g;
}

TGradientLists BuildGradientLists(const std::vector<TVectorRecord>& records, f32 contourHeight,
                                  f32 referenceHeight) {
    TGradientLists lists;
    std::size_t a = 0, b = 0;
    const bool marked = GvMarks(records, a, b);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TVectorRecord& in = records[k];
        if (GvIsMark(in, kGradientMarkStart) || GvIsMark(in, kGradientMarkEnd)) continue;
        TVectorRecord r = in;
        if (r.kind == 12) r.kind = 10;
        // Strictly between the marks, so the marks' own copies of the vertices enter neither list.
        const bool reference = marked && k > a && k < b;
        r.value = reference ? referenceHeight : contourHeight;
        lists.outline.push_back(r);
        if (reference) lists.reference.push_back(r);
    }
    return lists;
}

u8 GradientReferenceKind(const std::vector<TVectorRecord>& records) {
    std::size_t a = 0, b = 0;
    if (!GvMarks(records, a, b)) return kGradientNoReference;
    // Two neighbouring marks give 0, one vertex between them a point, two an edge, and three or
    // more a path.
    return u8(std::min<std::size_t>(b - a - 1, kGradientPath));
}

// Works in two steps: the nearest reference point R, then the contour hit C on the ray from R
// through the cell. With R at 0 and height 2, C at distance 10 and height 6, a cell at distance 4
// gets 2 + 4 x 4 / 10 = 3.6.
f64 GradientHeight(const TGradientLists& lists, f64 referenceHeight, f64 x, f64 y) {
    const std::vector<TVectorRecord>& ref = lists.reference;
    const std::vector<TVectorRecord>& out = lists.outline;
    if (ref.empty() || out.empty()) return kGvNoHeight;
    // The nearest reference point R.
    f64 rx = ref[0].x, ry = ref[0].y, best = std::hypot(x - rx, y - ry);
    for (std::size_t k = 1; k < ref.size(); ++k) {
        const f64 ax = ref[k - 1].x, ay = ref[k - 1].y, ex = f64(ref[k].x) - ax, ey = f64(ref[k].y) - ay;
        const f64 e2 = ex * ex + ey * ey;
        // The segment's end is the candidate unless the foot of the perpendicular falls on the
        // segment. Its start needs no test, having been the first candidate or the end of the
        // segment before.
        f64 cx = ref[k].x, cy = ref[k].y;
        if (e2 > 0) {
            const f64 u = ((x - ax) * ex + (y - ay) * ey) / e2;
            if (u >= 0 && u <= 1) {
                cx = ax + u * ex;
                cy = ay + u * ey;
            }
        }
        const f64 d = std::hypot(x - cx, y - cy);
        if (d < best) {
            best = d;
            rx = cx;
            ry = cy;
        }
    }
    // The contour hit C of the ray from R through P nearest to P.
    f64 hx = 0, hy = 0, hz = 0, hit = kGvFarHit;
    bool found = false;
    // A single record has no edge to hit, so its point is taken as C directly.
    if (out.size() == 1) {
        hx = out[0].x;
        hy = out[0].y;
        hz = out[0].value;
        found = true;
    } else {
        const f64 dx = x - rx, dy = y - ry;
        for (std::size_t k = 1; k < out.size(); ++k) {
            // A move starts a new contour; the step to it from the record before is not an edge.
            if (out[k].kind == 11) continue;
            const f64 qx = out[k - 1].x, qy = out[k - 1].y, fx = f64(out[k].x) - qx, fy = f64(out[k].y) - qy;
            const f64 den = GvCross(dx, dy, fx, fy);
            if (den == 0) continue;
            // Solves R + s (P - R) = Q + e F for the edge from Q along F. s is the place on the
            // ray, 1 at the cell itself, and e the place on the edge, 0 to 1.
            const f64 s = GvCross(qx - rx, qy - ry, fx, fy) / den;
            const f64 e = GvCross(qx - rx, qy - ry, dx, dy) / den;
            // Written as negated conditions so that a result that is not a number is skipped too.
            if (!(s >= 0) || !(e >= 0 && e <= 1)) continue;
            const f64 px = rx + s * dx, py = ry + s * dy;
            // R lies on the outline itself, so its own edges would otherwise be hit at distance 0
            // from R and leave no length to interpolate over.
            if (std::hypot(px - rx, py - ry) < kGvSamePoint) continue;
            const f64 d = std::hypot(px - x, py - y);
            if (d < hit) {
                hit = d;
                hx = px;
                hy = py;
                // The height varies along an edge that joins a reference vertex to a contour
                // vertex: from 2 to 6 with e = 0.25 it is 3.
                hz = f64(out[k - 1].value) + e * (f64(out[k].value) - out[k - 1].value);
                found = true;
            }
        }
    }
    if (!found || hz < 0) return kGvNoHeight;
    const f64 c = std::hypot(hx - rx, hy - ry);
    const f64 h = c > 0 ? referenceHeight + (hz - referenceHeight) * std::hypot(x - rx, y - ry) / c : referenceHeight;
    // A height that is not a number fails this comparison as well and ends as no height.
    return h >= kGvLeastHeight ? h : kGvNoHeight;
}

namespace {

TGradientLists GvListsOfSelection(f32 contourHeight, f32 referenceHeight) {
    std::vector<TVectorRecord> records;
    ReadRecordFile(kObjectSelectionFile, records);
    return BuildGradientLists(records, GvFinite(contourHeight), GvFinite(referenceHeight));
}

// The outline bounds the walk and also supplies the ray hits. The drawing is called only for cells
// that got a height.
void GvWalk(const TGradientLists& lists, f64 referenceHeight, TReliefRaster& layer, i32& rowIndex,
            TGradientCellDrawing drawing = nullptr) {
    WalkContourSpans(
        lists.outline, layer, rowIndex,
        [&](f64 x, f64 y) {
            const f64 h = GradientHeight(lists, referenceHeight, x, y);
            if (drawing && !std::isnan(h)) drawing(x, y);
            return h;
        },
        true);
}

}  // namespace

void RasteriseGradient(f32 contourHeight, f32 referenceHeight, TReliefRaster& layer, i32& rowIndex) {
    const TGradientLists lists = GvListsOfSelection(contourHeight, referenceHeight);
    if (!lists.reference.empty()) GvWalk(lists, GvFinite(referenceHeight), layer, rowIndex);
}

void ComputeGradient(TCombineMode mode, f32 contourHeight, f32 referenceHeight, TGradientCellDrawing drawing) {
    const TGradientLists lists = GvListsOfSelection(contourHeight, referenceHeight);
    // Tested before OpenLayer, so a contour without a reference leaves no layer behind.
    if (lists.reference.empty()) return;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // A failed open skips the walk, but CloseLayer below still runs.
    if (CamError == 0) GvWalk(lists, GvFinite(referenceHeight), layer, rowIndex, drawing);
    CloseLayer(layer, 0, mode);
}

void ReapplyGradientObject(i32 n) {
    const TGradient g = ReadGradientObject(n);
    if (CombineModeInactive(g.mode)) return;
    // The quick way: a cached layer that fits is applied again as it is. Only when that does not
    // succeed is the gradient computed anew and then kept as the object's backup.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, g.mode) != 0) return;
    EraseIfExists(WorkDir + kReliefLayerFile);
    ComputeGradient(g.mode, g.contourHeight, g.referenceHeight);
    CommitReliefBackup(n);
}

// The value of a move is kept whatever its sign, because the first record carries the object tag
// there. For the other kinds a negative value drops the record, which takes out -1 and -2. The
// result counts the records read, marks included, not those kept.
bool CleanGradientRecords(std::vector<TVectorRecord>& records) {
    if (records.empty()) return false;
    if (std::hypot(f64(records.front().x) - records.back().x, f64(records.front().y) - records.back().y) >=
        kGvSamePoint)
        return false;
    const std::size_t read = records.size();
    std::vector<TVectorRecord> kept;
    kept.reserve(read);
    for (const TVectorRecord& r : records)
        if (r.kind == 11 || ((r.kind == 10 || r.kind == 12) && f32(r.value) >= 0)) kept.push_back(r);
    records = std::move(kept);
    return read > 3;
}

bool CleanGradientContour(std::vector<TVectorRecord>* kept) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return false;
    const f64 gap = std::hypot(f64(records.front().x) - records.back().x, f64(records.front().y) - records.back().y);
    // Tested here as well because CleanGradientRecords also returns false for a short contour,
    // which is still rewritten below. The negated comparison rejects a gap that is not a number.
    if (!(gap < kGvSamePoint)) return false;  // several contours or an open one: unchanged
    const bool usable = CleanGradientRecords(records);
    // The contour is replaced only when written whole.
    const i16 stateBefore = ReliefIoState;
    if (!WriteRecordFile(sys::BesideName(kObjectSelectionFile), records.data(), i32(records.size()))) {
        sys::PlaceBeside(kObjectSelectionFile, false);
        return false;
    }
    PutBesideInPlace(kObjectSelectionFile, stateBefore, false);
    // Filled even when the result is false for too few records. The move empties the local list,
    // so it has to follow the write.
    if (kept) *kept = std::move(records);
    return usable;
}

bool MarkReferencePoint(std::vector<TVectorRecord>& r, i32 i) {
    if (!GvClosed(r) || i < 0 || i >= i32(r.size())) return false;
    const i32 last = i32(r.size()) - 1;
    // After the turn back the old start is record 1. A picked closing record becomes record last -
    // 1 after the turn forward: in A B C A, index 3 turns into index 2 of B C A B.
    if (i == 0) {
        GvTurnBack(r);
        i = 1;
    } else if (i == last) {
        GvTurnForward(r);
        i = last - 1;
    }
    GvMarkChain(r, std::size_t(i), std::size_t(i));
    return true;
}

bool MarkReferenceVector(std::vector<TVectorRecord>& r, i32 i) {
    if (!GvClosed(r) || i < 1 || i >= i32(r.size())) return false;
    const i32 last = i32(r.size()) - 1;
    // The edge 0..1 becomes 1..2 after the turn back, and the edge last-1..last becomes
    // last-2..last-1 after the turn forward, so both marks fall inside the contour.
    if (i == 1) {
        GvTurnBack(r);
        i = 2;
    } else if (i == last) {
        GvTurnForward(r);
        i = last - 1;
    }
    GvMarkChain(r, std::size_t(i - 1), std::size_t(i));
    return true;
}

bool MarkReferencePath(std::vector<TVectorRecord>& r, i32 i, i32 j) {
    const i32 n = i32(r.size());
    if (!GvClosed(r) || i < 1 || i >= n || j < 0 || j >= n) return false;
    const i32 m = n - 1;  // the vertices without the closing record
    i32 s = i - 1;
    // The closing record is the same vertex as the start, and the arithmetic below counts each
    // vertex once.
    if (j == m) j = 0;
    // The chain runs across the contour's start. For A B C D A with i = 4 and j = 1, s is 3 and
    // the rotation begins at vertex 2, giving C D A B C; j becomes 3 and the marks enclose D A B.
    if (s >= j) {
        // Rotated so that vertex s becomes the second record.
        const i32 from = (s - 1 + m) % m;
        std::vector<TVectorRecord> turned;
        turned.reserve(std::size_t(n));
        for (i32 k = 0; k < m; ++k) {
            TVectorRecord v = r[std::size_t((from + k) % m)];
            v.kind = k == 0 ? 11 : 10;
            v.value = k == 0 ? r[0].value : 0.0f;
            turned.push_back(v);
        }
        TVectorRecord close = turned[0];
        close.kind = 10;
        close.value = 0;
        turned.push_back(close);
        j = (j - from + m) % m;
        // The chain ends at the new start, having gone round the contour, so its end is the
        // closing record and not record 0.
        if (j == 0) j = m;
        s = 1;
        r = std::move(turned);
    }
    if (j < s) return false;
    GvMarkChain(r, std::size_t(s), std::size_t(j));
    return true;
}

}  // namespace quor
