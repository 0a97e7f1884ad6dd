#include "drawing/ContourCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "drawing/DrawingServices.h"
#include "drawing/RecordBlocks.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorFlattening.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

constexpr i32 kDuplicateBlock = 500;
constexpr i32 kContourCleanupMergeBlock = 5000;
constexpr const char* kFlattenScratch = "VekAR9.TMP";

struct TContour {
    i32 first = 0, last = -1;
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    u64 hash = 0;
    bool lines = false;
    bool duplicate = false;
};

constexpr u64 kFnvBasis = 1469598103934665603ull;
constexpr u64 kFnvPrime = 1099511628211ull;

u64 HashRecord(u64 h, const TVectorRecord& r) {
    const u8* b = reinterpret_cast<const u8*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i) h = (h ^ b[i]) * kFnvPrime;
    return h;
}

// To the nearest 0.01 mm, kept as a double (no conversion to an integer).
f64 Round01(f32 v) { return std::nearbyint(f64(v) * 100.0) / 100.0; }

// Records first..last of two contours are the same bytes.
bool SameRanges(TFile& f, const TContour& a, const TContour& b) {
    std::vector<TVectorRecord> x(kDuplicateBlock), y(kDuplicateBlock);
    const i32 n = a.last - a.first + 1;
    for (i32 at = 0; at < n;) {
        const i32 want = std::min(kDuplicateBlock, n - at);
        u16 got = 0;
        Seek(f, a.first + at);
        BlockRead(f, x.data(), u16(want), got);
        if (got != want) return false;
        Seek(f, b.first + at);
        BlockRead(f, y.data(), u16(want), got);
        if (got != want) return false;
        if (std::memcmp(x.data(), y.data(), std::size_t(want) * sizeof(TVectorRecord)) != 0) return false;
        at += want;
    }
    return true;
}

// The index pass; false when there are too many contours or none.
bool IndexCleanupContours(const std::string& file, std::vector<TContour>& contours) {
    contours.clear();
    TContour cur;  // records before the first move form the first contour
    bool open = false, tooMany = false;
    i32 index = 0;
    ReadRecordBlocks(file, kDuplicateBlock, 0, [&](const TVectorRecord* records, i32 n) {
        for (i32 i = 0; i < n; ++i, ++index) {
            const TVectorRecord& r = records[i];
            if (r.kind == 11) {
                // Leading records of other kinds are kept as a contour of
                // their own; a lone move is dropped.
                if (open && (cur.lines || cur.first == 0)) {
                    cur.last = index - 1;
                    if (i32(contours.size()) >= kMaxIndexedContours) {
                        tooMany = true;
                        return false;
                    }
                    contours.push_back(cur);
                }
                cur = TContour{};
                cur.first = index;
                cur.minX = cur.maxX = r.x;
                cur.minY = cur.maxY = r.y;
                cur.hash = HashRecord(kFnvBasis, r);
                open = true;
                continue;
            }
            if (!open) {
                open = true;
                cur = TContour{};
                cur.hash = kFnvBasis;
            }
            cur.hash = HashRecord(cur.hash, r);
            if (r.kind == 10 || r.kind == 12) {
                if (r.x < cur.minX) cur.minX = r.x;
                if (r.y < cur.minY) cur.minY = r.y;
                if (r.x > cur.maxX) cur.maxX = r.x;
                if (r.y > cur.maxY) cur.maxY = r.y;
                cur.lines = true;
            }
        }
        return true;
    });
    if (tooMany) return false;
    if (open && index > 0) {
        cur.last = index - 1;
        if (i32(contours.size()) >= kMaxIndexedContours) return false;
        contours.push_back(cur);
    }
    return !contours.empty();
}

// Marks every contour that equals an earlier one. Equal contours have equal
// extents, record counts and hashes, so only such groups are compared.
i32 MarkDuplicates(TFile& f, std::vector<TContour>& contours) {
    std::vector<i32> order(contours.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](i32 i) {
        const TContour& c = contours[std::size_t(i)];
        return std::make_tuple(Round01(c.minX), Round01(c.minY), Round01(c.maxX), Round01(c.maxY), c.last - c.first,
                               c.hash);
    };
    std::stable_sort(order.begin(), order.end(), [&](i32 a, i32 b) {
        const TContour &ca = contours[std::size_t(a)], &cb = contours[std::size_t(b)];
        const f64 va[] = {Round01(ca.minX), Round01(ca.minY), Round01(ca.maxX), Round01(ca.maxY)};
        const f64 vb[] = {Round01(cb.minX), Round01(cb.minY), Round01(cb.maxX), Round01(cb.maxY)};
        for (int k = 0; k < 4; ++k) {
            // Extents that are no numbers go last, each on its own.
            const bool na = std::isnan(va[k]), nb = std::isnan(vb[k]);
            if (na != nb) return nb;
            if (na) return a < b;
            if (va[k] != vb[k]) return va[k] < vb[k];
        }
        if (ca.last - ca.first != cb.last - cb.first) return ca.last - ca.first < cb.last - cb.first;
        if (ca.hash != cb.hash) return ca.hash < cb.hash;
        return a < b;
    });
    i32 removed = 0;
    std::vector<i32> kept;  // the distinct contours of the current group
    for (std::size_t at = 0; at < order.size();) {
        std::size_t end = at + 1;
        while (end < order.size() && key(order[end]) == key(order[at])) ++end;
        kept.clear();
        // In file order: a contour equal to an earlier kept one goes.
        for (std::size_t k = at; k < end; ++k) {
            TContour& c = contours[std::size_t(order[k])];
            bool dup = false;
            for (i32 e : kept) {
                if (SameRanges(f, contours[std::size_t(e)], c)) {
                    dup = true;
                    break;
                }
            }
            if (dup) {
                c.duplicate = true;
                ++removed;
            } else {
                kept.push_back(order[k]);
            }
        }
        at = end;
    }
    return removed;
}

}  // namespace

i32 RemoveDuplicateContours(const std::string& file) {
    if (FileSizeOf(file) < i64(sizeof(TVectorRecord))) return -1;
    CamError = 0;
    EraseIfExists(kDuplicateBackup);
    RenameIfExists(file, kDuplicateBackup);
    if (FileExistsStr(file) || !FileExistsStr(kDuplicateBackup)) return -1;
    std::vector<TContour> contours;
    if (!IndexCleanupContours(kDuplicateBackup, contours)) {
        ReNameFile(kDuplicateBackup, file);
        return -1;
    }
    TFile in;
    Assign(in, kDuplicateBackup);
    Reset(in, i32(sizeof(TVectorRecord)), 0);
    if (!in.IsOpen()) {
        ReNameFile(kDuplicateBackup, file);
        return -1;
    }
    const i32 removed = MarkDuplicates(in, contours);
    TFile out;
    Assign(out, file);
    Rewrite(out, i32(sizeof(TVectorRecord)));
    bool ok = out.IsOpen();
    for (const TContour& c : contours)
        if (ok && !c.duplicate) ok = CopyRecordRange(in, out, c.first, 0, c.last);
    Close(in);
    if (out.IsOpen()) Close(out);
    if (!ok) {
        // Nothing is lost: the input takes the file's name again.
        EraseIfExists(file);
        ReNameFile(kDuplicateBackup, file);
        return -1;
    }
    EraseIfExists(kDuplicateBackup);
    DrawingServices.showCleanedFile(file);
    if (removed > 0)
        ShowError(StrReal(f32(removed), 8, 0) + " " + MessageText(i16(kMsgDataFaultsCleaned), -29));
    return removed;
}

namespace {

struct TContourCleanupSegment {
    TVectorRecord start, end;
    u8 state;  // 0 deleted, 1 live, 2 point contour, 3 no segment
};

bool ContourCleanupSamePoint(const TVectorRecord& a, const TVectorRecord& b) { return a.x == b.x && a.y == b.y; }

// Position of p along the line of s (0 at its start, 1 at its end).
f64 Along(const TContourCleanupSegment& s, const TVectorRecord& p) {
    const f64 dx = f64(s.end.x) - s.start.x, dy = f64(s.end.y) - s.start.y;
    return ((f64(p.x) - s.start.x) * dx + (f64(p.y) - s.start.y) * dy) / (dx * dx + dy * dy);
}

bool Collinear(const TContourCleanupSegment& i, const TContourCleanupSegment& j) {
    const f64 dx = f64(i.end.x) - i.start.x, dy = f64(i.end.y) - i.start.y;
    const f64 c1 = dy * (f64(j.start.x) - j.end.x) - dx * (f64(j.start.y) - j.end.y);
    const f64 c2 = dx * (f64(j.start.y) - i.start.y) - dy * (f64(j.start.x) - i.start.x);
    return c1 == 0.0 && c2 == 0.0;
}

void ContourCleanupMark(const TVectorRecord& p) { DrawingServices.markPoint(p.x, p.y); }

// Settles one collinear pair: the segment lying inside the other goes; of
// two that overlap in part, the later one is cut back to the end of the
// earlier. Segments that only touch stay.
void Settle(TContourCleanupSegment& i, TContourCleanupSegment& j) {
    f64 a = Along(i, j.start), b = Along(i, j.end);
    const bool startIn = a >= 0.0 && a <= 1.0, endIn = b >= 0.0 && b <= 1.0;
    if (startIn && endIn) {
        j.state = 0;
        return;
    }
    const f64 lo = std::min(a, b), hi = std::max(a, b);
    if (lo <= 0.0 && hi >= 1.0) {
        i.state = 0;
        return;
    }
    if (hi <= 0.0 || lo >= 1.0) return;  // apart or touching
    // In part: the end of j inside i moves to the end of i inside j.
    const TVectorRecord& inside = (lo < 0.0) ? i.start : i.end;
    if (startIn) {
        j.start = inside;
        ContourCleanupMark(j.start);
    } else {
        j.end = inside;
        ContourCleanupMark(j.end);
    }
}

bool ReadSegments(const std::string& file, std::vector<TContourCleanupSegment>& segments) {
    segments.clear();
    TVectorRecord pending{}, previous{};
    bool hasPending = false, hasPrevious = false;
    // The points of a contour whose segments all have zero length.
    i32 contourFirst = 0;
    bool contourHasLength = false;
    auto endContour = [&] {
        if (!contourHasLength)
            for (std::size_t k = std::size_t(contourFirst); k < segments.size(); ++k) segments[k].state = 2;
        else
            for (std::size_t k = std::size_t(contourFirst); k < segments.size(); ++k)
                if (segments[k].state == 2) segments[k].state = 0;
        contourFirst = i32(segments.size());
        contourHasLength = false;
    };
    TRecordReader in;
    if (!in.Open(file, 0, kContourCleanupMergeBlock)) return false;
    TVectorRecord r;
    while (in.Next(r)) {
        if (r.kind == 11) {
            endContour();
            pending = r;
            hasPending = true;
            hasPrevious = false;
        } else if (r.kind == 10 || r.kind == 12) {
            TContourCleanupSegment s;
            if (hasPrevious) s.start = previous;
            else if (hasPending) s.start = pending;
            else s.start = r;  // a line without a start: a point
            s.end = r;
            s.state = ContourCleanupSamePoint(s.start, s.end) ? 2 : 1;
            if (s.state == 1) contourHasLength = true;
            segments.push_back(s);
            previous = r;
            hasPrevious = true;
        }
    }
    endContour();
    return !in.Failed();
}

bool WriteSegments(const std::string& file, const std::vector<TContourCleanupSegment>& segments) {
    TRecordWriter out;
    if (!out.Open(file, false, kContourCleanupMergeBlock)) return false;
    TVectorRecord open{};
    bool hasOpen = false;
    auto move = [](TVectorRecord r) {
        r.kind = 11;
        return r;
    };
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const TContourCleanupSegment& s = segments[k];
        if (s.state == 3) continue;
        if (s.state == 1) {
            if (!hasOpen) {
                out.Put(move(s.start));
            } else {
                const bool goesOn = std::fabs(f64(s.start.x) - open.x) < 0.001 && std::fabs(f64(s.start.y) - open.y) < 0.001;
                out.Put(open);
                if (!goesOn) out.Put(move(s.start));
            }
            // An end copied from a contour start is still the end of a line.
            open = s.end;
            if (open.kind == 11) open.kind = 10;
            hasOpen = true;
        } else {
            if (hasOpen) out.Put(open);
            hasOpen = false;
            // A point contour: its move and its line at the same point, once.
            if (s.state == 2 &&
                (k == 0 || segments[k - 1].state != 2 || !ContourCleanupSamePoint(segments[k - 1].end, s.start))) {
                out.Put(move(s.start));
                out.Put(s.end);
            }
        }
    }
    if (hasOpen) out.Put(open);
    return out.Close();
}

}  // namespace

bool MergeCollinearSegments(const std::string& file) {
    if (FileSizeOf(file) < 2 * i64(sizeof(TVectorRecord))) return true;
    // Arcs, Bezier spans and splines become lines first, so that no shape
    // is lost with the records the pass does not read.
    if (!FlattenCurves(file, kFlattenScratch, 13, 0)) {
        EraseIfExists(kFlattenScratch);
        return false;
    }
    std::vector<TContourCleanupSegment> segments;
    const bool read = ReadSegments(kFlattenScratch, segments);
    EraseIfExists(kFlattenScratch);
    if (!read) return false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].state != 1) continue;
        for (std::size_t j = i + 1; j < segments.size() && segments[i].state == 1; ++j) {
            if (segments[j].state != 1 || !Collinear(segments[i], segments[j])) continue;
            Settle(segments[i], segments[j]);
        }
    }
    return WriteSegments(file, segments);
}

}  // namespace quor
