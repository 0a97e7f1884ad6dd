/*
 * Edits contours held as record lists: deletes, moves or lifts one record by its index, or those
 * inside a window. Nothing is loaded, drawn or saved here; the callers do that around these calls.
 * The special cases protect the ends of a contour: it has to begin with a move-to after its start
 * is dropped, and a closed one should end where it starts. Closedness is therefore worked out
 * before the records change.
 */
#include "cycles/PointEdits.h"

#include <algorithm>

#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

// A single record is never closed, although it equals itself.
bool PointEditClosed(const TPointRecords& c) { return c.size() > 1 && SameRecordPoint(c.front(), c.back()); }

bool PointEditDrawn(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }

// The closing record at a start point: the point with its height when it
// has one, else a line without a link value.
TVectorRecord PointEditClosing(const TVectorRecord& r) {
    return r.kind == 12 ? r : MakeRecord(10, r.x, r.y, 0.0f);
}

// The start of a contour at a record: a move-to (a point with z follows it
// so that the start keeps its height).
void PointEditNewStart(TPointRecords& out, const TVectorRecord& r) {
    if (r.kind == 12) {
        out.push_back(MakeRecord(11, r.x, r.y, 0.0f));
        out.push_back(r);
    } else {
        out.push_back(MakeRecord(11, r.x, r.y, r.value));
    }
}

// The record at k begins a contour, or is the last one of its contour.
bool PointEditIsLast(const TPointRecords& c, std::size_t k) {
    return k + 1 >= c.size() || c[k + 1].kind == 11 || !PointEditDrawn(c[k + 1].kind);
}

}  // namespace

bool PointInWindow(const TVectorRecord& r, const TExtent2D& w) {
    return w.min.x <= r.x && r.x <= w.max.x && w.min.y <= r.y && r.y <= w.max.y;
}

void DeletePointInContour(TPointRecords& c, i32 k) {
    const i32 n = i32(c.size());
    if (n < 3) {
        c.clear();
        return;
    }
    if (k < 0 || k >= n) return;
    const bool closed = PointEditClosed(c);
    // When record 4 of a closed contour with records 0 to 4 is deleted, record 0 is set to the
    // place of record 3. Record 3 is now the last one, so the ends still meet.
    if (k == n - 1) {
        if (closed) c[0] = MakeRecord(11, c[std::size_t(n - 2)].x, c[std::size_t(n - 2)].y, 0.0f);
        c.pop_back();
        return;
    }
    if (k == 0) {
        if (c[1].kind == 12) return;
        c.erase(c.begin());
        c[0] = MakeRecord(11, c[0].x, c[0].y, 0.0f);
        return;
    }
    if (k == 1 && c[0].kind == 11 && c[1].kind == 12 && SameRecordPoint(c[0], c[1])) {
        // The start of a 3D start pair: the contour starts at record 2; a
        // closed contour is closed again there.
        TPointRecords out;
        out.push_back(MakeRecord(11, c[2].x, c[2].y, 0.0f));
        // The places A, A, B, C, A become B, B, C and, as more than two records are left, a
        // closing B. From A, A, B, A only B, B is left, which gets no closing record.
        out.insert(out.end(), c.begin() + 2, c.end() - (closed ? 1 : 0));
        if (closed && out.size() > 2) out.push_back(PointEditClosing(c[2]));
        c = std::move(out);
        return;
    }
    c.erase(c.begin() + k);
}

TPointRecords DeletePointsInWindow(const TPointRecords& records, const TExtent2D& window) {
    TPointRecords out;
    std::size_t k = 0;
    while (k < records.size()) {
        // A group runs from one move-to up to the next; the first group lacks a move-to when the
        // list begins with another kind.
        std::size_t end = k + 1;
        while (end < records.size() && records[end].kind != 11) ++end;
        TPointRecords group;
        for (std::size_t i = k; i < end; ++i)
            if (PointEditDrawn(records[i].kind)) group.push_back(records[i]);
        k = end;
        if (group.empty()) continue;
        const bool closed = group.front().kind == 11 && PointEditClosed(group);
        const bool startKept = group.front().kind == 11 && !PointInWindow(group.front(), window);
        TPointRecords kept;
        for (const TVectorRecord& r : group)
            if (!PointInWindow(r, window)) kept.push_back(r);
        if (kept.empty()) continue;
        if (startKept || group.front().kind != 11) {
            out.insert(out.end(), kept.begin(), kept.end());
            continue;
        }
        // With the start A inside the window, A, B, C, D, A becomes B, C, D, B. If B has a height,
        // it is written as a move-to and a point so that the height survives. A lone survivor gets
        // no closing record.
        const TVectorRecord first = kept.front();
        PointEditNewStart(out, first);
        out.insert(out.end(), kept.begin() + 1, kept.end());
        if (closed && kept.size() > 1) out.push_back(PointEditClosing(first));
    }
    return out;
}

void MovePointNeighbours(const TPointRecords& c, i32 k, TVectorRecord& previous, TVectorRecord& next) {
    const i32 n = i32(c.size());
    const TVectorRecord& p = c[std::size_t(k)];
    previous = k == 0 ? p : c[std::size_t(k - 1)];
    if (k == n - 1) next = PointEditClosed(c) && n > 1 ? c[1] : p;
    else next = c[std::size_t(k + 1)];
}

void MovePointInContour(TPointRecords& c, i32 k, f32 x, f32 y, u8 kind, f32 value) {
    const i32 n = i32(c.size());
    if (k < 0 || k >= n) return;
    // Asked before the coordinates change, since moving the last record would make the contour
    // look open.
    const bool closed = PointEditClosed(c);
    TVectorRecord& r = c[std::size_t(k)];
    r.x = x;
    r.y = y;
    if (k == 0) {
        r.kind = 11;
    } else {
        r.kind = kind;
        r.value = value;
    }
    if (k == n - 1 && closed && n > 1) {
        c[0].x = x;
        c[0].y = y;
    }
}

void MovePointsInWindow(TPointRecords& records, const TExtent2D& window, f32 dx, f32 dy) {
    for (TVectorRecord& r : records)
        if (PointEditDrawn(r.kind) && PointInWindow(r, window)) {
            r.x += dx;
            r.y += dy;
        }
}

i32 SetPointHeightAt(TPointRecords& c, i32 k, f32 z) {
    const std::size_t at = std::size_t(k);
    if (k < 0 || at >= c.size()) return 0;
    auto lift = [&](std::size_t i) {
        c[i].kind = 12;
        c[i].value = z;
    };
    // A start: its point record at the same place gets the height, or a
    // copy of the start is put after it for that.
    auto liftStart = [&](std::size_t s) -> i32 {
        if (s + 1 < c.size() && PointEditDrawn(c[s + 1].kind) && c[s + 1].kind != 11 && SameRecordPoint(c[s], c[s + 1])) {
            lift(s + 1);
            return 0;
        }
        c.insert(c.begin() + std::ptrdiff_t(s) + 1, MakeRecord(12, c[s].x, c[s].y, z));
        return 1;
    };
    if (c[at].kind == 11) return liftStart(at);
    if (at > 0 && c[at - 1].kind == 11) {
        // Start (0, 0) and record (10, 0) become move (0, 0), line (0, 0), point (10, 0), so the
        // record right after the move-to lies at the start and has no height of its own.
        const TVectorRecord start = c[at - 1];
        lift(at);
        if (SameRecordPoint(start, c[at])) return 0;
        c.insert(c.begin() + std::ptrdiff_t(at), MakeRecord(10, start.x, start.y, 0.0f));
        return 1;
    }
    if (PointEditIsLast(c, at)) {
        lift(at);
        // Walks back to the contour's move-to. When that lies at the place of the closing record,
        // both ends must get z, or they would meet at different heights.
        std::size_t s = at;
        while (s > 0 && c[s].kind != 11) --s;
        if (c[s].kind == 11 && SameRecordPoint(c[s], c[at])) return liftStart(s);
        return 0;
    }
    lift(at);
    return 0;
}

void SetPointHeightsInWindow(TPointRecords& records, const TExtent2D& window, f32 z) {
    std::size_t i = 0;
    while (i < records.size()) {
        // Steps over what was inserted: a start at index 0 gets its copy at 1, the call returns 1,
        // and the walk goes on at 2. Otherwise a record would be visited twice.
        if (PointEditDrawn(records[i].kind) && PointInWindow(records[i], window))
            i += std::size_t(SetPointHeightAt(records, i32(i), z));
        ++i;
    }
}

}  // namespace quor
