/*
 * Puts the contours of vector record files into a new order: reversed, one contour moved by a
 * place, by nesting, by pen-up travel, or swept from the top left into groups. A file is read
 * whole, cut into index ranges by ContourRanges or the piece index, and the ranges are copied out
 * in their new order, so the points within a contour keep their sequence. The ordering routines
 * hand failures on in CamError, as they do Esc during nesting and travel, and an order broken off
 * by Esc does not reach the source file. Sorted groups end with a separator record, which
 * CopyNextGroup and ReadNextGroup follow from a position the caller holds.
 */
#include "drawing/ContourOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "drawing/ClosedAreas.h"
#include "drawing/DrawingServices.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PieceCache.h"

namespace quor {

namespace {

// Also serves as the key of a contour that may not be picked: TravelPicker::Best compares
// strictly, so an infinite key never wins.
constexpr f64 kContourOrderInf = std::numeric_limits<f64>::infinity();
constexpr i32 kSlowNestingCount = 32000;
constexpr i16 kInfoBackground = 261, kInfoText = 274;
constexpr i16 kNestClosedColour = 14, kNestOpenColour = 13;
// Work layer 10 keeps its path header (12 records) in front of the pieces.
constexpr i32 kWorkHeaderRecords = 12;
// The 12 header records and at least three records of pieces; a shorter work layer is left alone.
constexpr i32 kWorkMinRecords = 15;
constexpr int kWorkPiecesLayer = 10;

// The two kinds that draw from the record before them; a kind-11 record starts a contour without
// drawing.
bool ContourOrderIsLine(u8 kind) { return kind == 10 || kind == 12; }

// Reads a whole file; a failure leaves the I/O state in CamError.
bool ContourOrderLoad(const std::string& file, std::vector<TVectorRecord>& recs) {
    if (ReadWholeFile(file, recs)) return true;
    // A failure that left no code in CorrIoState becomes 1, since callers testing CamError would
    // read 0 as success.
    CamError = CorrIoState != 0 ? CorrIoState : 1;
    return false;
}

bool ContourOrderSave(const std::string& file, const std::vector<TVectorRecord>& recs) {
    if (WriteRecordsAside(file, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false)) return true;
    CamError = CorrIoState != 0 ? CorrIoState : 1;
    return false;
}

// c.last is the index of the last record itself, not one past it, hence the + 1.
void ContourOrderAppend(std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& recs,
                        const TContourRange& c) {
    out.insert(out.end(), recs.begin() + c.first, recs.begin() + c.last + 1);
}

// The piece index of the records (non-owning view of the vector).
struct TIndexed {
    std::unique_ptr<TPieceCache> cache = std::make_unique<TPieceCache>();
    std::vector<TPieceSummary> entries;
    // CorrIoState as it stood after indexing; the callers take it over into CamError.
    i16 state = 0;
};

// Runs the piece index over recs, then loads each piece into the cache window and copies it from
// there, so the entries outlive the cache freed at the end. The entries are appended, so ix has to
// be a fresh one.
void IndexRecords(const std::vector<TVectorRecord>& recs, TIndexed& ix) {
    const TRecordBuffer view = RecordBufferOver(recs);
    InitPieceCache(*ix.cache);
    i32 last = -1;
    IndexPieces(view, last, *ix.cache, 0.0f);
    ix.state = CorrIoState;
    // In this state no entry is taken over at all; the caller finds an empty list and the reason
    // in state.
    if (ix.state == kPieceBufferTooSmall) last = -1;
    for (i32 n = 0; n <= last; ++n) {
        LoadPieceRecord(*ix.cache, n);
        ix.entries.push_back(ix.cache->window);
    }
    FreePieceCache(*ix.cache);
}

// Crossings of the horizontal line at y with the segments of a contour (a
// record to the next line record); false when a vertex lies on the line.
bool LineCrossings(const std::vector<TVectorRecord>& recs, const TContourRange& c, f64 y, std::vector<f64>& xs) {
    xs.clear();
    for (i32 i = c.first; i < c.last; ++i) {
        const TVectorRecord& b = recs[std::size_t(i) + 1];
        if (!ContourOrderIsLine(b.kind)) continue;
        const TVectorRecord& a = recs[std::size_t(i)];
        // At a vertex one segment would give t = 1 and the next t = 0, and the strict range test
        // below would count neither. The parity of the crossings would then be wrong, so the line
        // is refused as a whole.
        if (f64(a.y) == y || f64(b.y) == y) return false;
        const f64 dy = f64(b.y) - a.y;
        // A horizontal segment has dy 0, but its height differs from y here, so t becomes infinite
        // and fails the range test. For a segment from (0, 0) to (10, 20) and y = 5, t is 0.25 and
        // the crossing lies at x = 2.5.
        const f64 t = (y - a.y) / dy;
        if (t > 0 && t < 1) xs.push_back(a.x + t * (f64(b.x) - a.x));
    }
    return true;
}

// LineCrossings with the line raised off vertices, at most six times;
// false when it still meets one.
bool RaisedCrossings(const std::vector<TVectorRecord>& recs, const TContourRange& c, f64& y, std::vector<f64>& xs) {
    // y is raised in the caller's variable, so after a success it is the height at which xs was
    // taken.
    for (int attempt = 0; attempt <= kScanLineRetries; ++attempt) {
        if (LineCrossings(recs, c, y, xs)) return true;
        y += kNestingLineRaise;
    }
    xs.clear();
    return false;
}

// Starts inverted, so the first point sets all four sides and a box that received no point
// overlaps nothing.
struct TContourOrderBox {
    f64 minX = kContourOrderInf, minY = kContourOrderInf, maxX = -kContourOrderInf, maxY = -kContourOrderInf;
};

// Only line records widen the box. The start move is left out; the last line of a closed contour
// comes back to it.
TContourOrderBox ContourOrderBoxOf(const std::vector<TVectorRecord>& recs, const TContourRange& c) {
    TContourOrderBox b;
    for (i32 i = c.first; i <= c.last; ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        if (!ContourOrderIsLine(r.kind)) continue;
        b.minX = std::min<f64>(b.minX, r.x);
        b.maxX = std::max<f64>(b.maxX, r.x);
        b.minY = std::min<f64>(b.minY, r.y);
        b.maxY = std::max<f64>(b.maxY, r.y);
    }
    return b;
}

// Turns round the order of the contours, not their direction, and keeps the records ahead of the
// first contour in front. The result is complete even when tooMany is set; what to do then is left
// to the caller.
std::vector<TVectorRecord> Reversed(const std::vector<TVectorRecord>& recs, bool& tooMany) {
    i32 leading = 0;
    const std::vector<TContourRange> cs = ContourRanges(recs, leading);
    tooMany = cs.size() > std::size_t(kMaxReversedContours);
    std::vector<TVectorRecord> out(recs.begin(), recs.begin() + leading);
    out.reserve(recs.size());
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) ContourOrderAppend(out, recs, *it);
    return out;
}

f64 ContourOrderDist(f64 x0, f64 y0, f64 x1, f64 y1) { return std::hypot(x1 - x0, y1 - y0); }

// One contour of the travel order.
struct TTravelContour {
    TContourRange range;
    // Start and end point. The pen-up way leads from the end of one contour to the start of the
    // next.
    f64 sx, sy, ex, ey;
};

struct TCandidate {
    std::vector<i32> order;
    f64 travel = 0;
};

// Sums the pen-up ways between neighbours in the order; the way to the first contour is not
// counted. A contour ending at (10, 0) followed by one starting at (13, 4) adds 5.
f64 OrderTravel(const std::vector<TTravelContour>& cs, const std::vector<i32>& order) {
    f64 t = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const TTravelContour& a = cs[std::size_t(order[k - 1])];
        const TTravelContour& b = cs[std::size_t(order[k])];
        t += ContourOrderDist(a.ex, a.ey, b.sx, b.sy);
    }
    return t;
}

// Picks by a key (smallest wins, the lowest index among equals) until
// every contour is placed. Esc sets CamError 1 and ends the candidate.
class TravelPicker {
public:
    // The picker keeps a reference, so cs must outlive it and keep its size.
    explicit TravelPicker(const std::vector<TTravelContour>& cs) : cs_(cs), used_(cs.size(), 0) {}

    // Returns -1 when no contour is left or the key is infinite for all that remain. The grid
    // sweep uses the second case to tell that a cell is exhausted.
    template <typename Key>
    i32 Best(Key key) const {
        i32 best = -1;
        f64 bestKey = kContourOrderInf;
        for (std::size_t i = 0; i < cs_.size(); ++i) {
            if (used_[i]) continue;
            const f64 k = key(cs_[i]);
            if (k < bestKey) {
                bestKey = k;
                best = i32(i);
            }
        }
        return best;
    }
    // The contour is already placed when Esc is tested, so false means that the candidate is given
    // up, not that contour i was refused.
    bool Take(i32 i, std::vector<i32>& order) {
        used_[std::size_t(i)] = 1;
        order.push_back(i);
        KernelProgressShow(i32(order.size()));
        if (KernelEscPressed()) {
            CamError = 1;
            return false;
        }
        return true;
    }
    bool Used(std::size_t i) const { return used_[i] != 0; }

private:
    const std::vector<TTravelContour>& cs_;
    std::vector<u8> used_;
};

// Nearest neighbour from a point on; the remaining contours of any order.
bool FinishNearest(const std::vector<TTravelContour>& cs, TravelPicker& p, std::vector<i32>& order, f64 x, f64 y) {
    for (;;) {
        const i32 i = p.Best([&](const TTravelContour& c) { return ContourOrderDist(x, y, c.sx, c.sy); });
        if (i < 0) return true;
        if (!p.Take(i, order)) return false;
        // The next search starts where this contour leaves the pen.
        x = cs[std::size_t(i)].ex;
        y = cs[std::size_t(i)].ey;
    }
}

// Fills order by one of five strategies: 1 sweeps a grid from the top left, 2 sorts by start y, 3
// by start x, 4 by the distance of the start from the top left corner, and 5 goes to the nearest
// start each time from that corner on. False means Esc, with order incomplete.
bool BuildCandidate(int no, const std::vector<TTravelContour>& cs, const TContourOrderBox& box,
                    std::vector<i32>& order) {
    TravelPicker p(cs);
    KernelProgressBeginPart(i32(cs.size()));
    switch (no) {
        case 1: {
            // A twentieth of the box, but at least 2, which bounds the number of cells for flat or
            // tiny drawings.
            const f64 cw = std::max(2.0, (box.maxX - box.minX) / 20);
            const f64 rh = std::max(2.0, (box.maxY - box.minY) / 20);
            for (i64 row = 0;; ++row) {
                // Computed from the row number instead of by repeated subtraction, so rounding
                // does not add up. The negated comparison also ends the loop at once for the
                // inverted box of an empty list.
                const f64 Y = box.maxY - f64(row) * rh;
                if (!(Y >= box.minY)) break;
                for (i64 col = 0;; ++col) {
                    const f64 X = box.minX + f64(col) * cw;
                    if (!(X <= box.maxX)) break;
                    for (;;) {
                        // A start is in reach when it lies no further right than one column and no
                        // lower than one row from the grid point. There is no limit to the left or
                        // upwards, so contours passed over earlier can still be taken.
                        const i32 i = p.Best([&](const TTravelContour& c) {
                            return c.sx <= X + cw && c.sy >= Y - rh ? ContourOrderDist(X, Y, c.sx, c.sy)
                                                                    : kContourOrderInf;
                        });
                        if (i < 0) break;
                        if (!p.Take(i, order)) return false;
                    }
                }
            }
            // Whatever the sweep could not reach follows nearest first.
            const f64 x = order.empty() ? box.minX : cs[std::size_t(order.back())].ex;
            const f64 y = order.empty() ? box.maxY : cs[std::size_t(order.back())].ey;
            return FinishNearest(cs, p, order, x, y);
        }
        case 2:
        case 3:
        case 4: {
            std::vector<i32> idx(cs.size());
            for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i32(i);
            auto key = [&](i32 i) {
                const TTravelContour& c = cs[std::size_t(i)];
                if (no == 2) return c.sy;
                if (no == 3) return c.sx;
                return ContourOrderDist(box.minX, box.maxY, c.sx, c.sy);
            };
            // Being stable, the sort keeps contours with equal keys in their file order.
            std::stable_sort(idx.begin(), idx.end(), [&](i32 a, i32 b) { return key(a) < key(b); });
            for (i32 i : idx)
                if (!p.Take(i, order)) return false;
            return true;
        }
        default:
            return FinishNearest(cs, p, order, box.minX, box.maxY);
    }
}

// The first record of every group in records kinds 10-12 and the copies.
void CopyKept(const std::vector<TVectorRecord>& recs, i32 first, i32 last, i16 colour, std::vector<TVectorRecord>& out) {
    // A colour of 0 or below copies the records without drawing them.
    if (colour > 0) CamInputServices.viewSetColour(colour);
    for (i32 i = first; i <= last; ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        // Records of other kinds are not copied, so out can grow by less than the length of the
        // range.
        if (r.kind != 11 && !ContourOrderIsLine(r.kind)) continue;
        out.push_back(r);
        if (colour > 0) {
            if (r.kind == 11) CamInputServices.viewMoveTo(r.x, r.y);
            else CamInputServices.viewLineTo(r.x, r.y);
        }
    }
}

// The separator counts too, so a group consisting of its separator alone is still reported as
// found.
bool GroupRecord(u8 kind) { return kind == 10 || kind == 11 || kind == 12 || kind == 27 || kind == kGroupSeparator; }

}  // namespace

// A contour runs from a kind-11 record to just before the next one, and leading receives the
// number of records ahead of the first. Kinds 10, 11, 10, 10, 11, 10 give leading 1 and the ranges
// 1 to 3 and 4 to 5. Without a kind-11 record leading is the whole count and the list is empty.
std::vector<TContourRange> ContourRanges(const std::vector<TVectorRecord>& recs, i32& leading) {
    std::vector<TContourRange> out;
    leading = i32(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].kind != 11) continue;
        if (out.empty()) leading = i32(i);
        else out.back().last = i32(i) - 1;
        // Each contour is taken to run to the end of the file until the next start shortens it.
        out.push_back({i32(i), i32(recs.size()) - 1});
    }
    return out;
}

void ReverseContourOrder(const std::string& file) {
    std::vector<TVectorRecord> recs;
    if (!ContourOrderLoad(file, recs)) return;
    bool tooMany = false;
    const std::vector<TVectorRecord> out = Reversed(recs, tooMany);
    // Beyond the limit the file stays as it was and CamError carries the reason.
    if (tooMany) {
        CamError = kReverseTooMany;
        return;
    }
    ContourOrderSave(file, out);
}

// Exchanges the contour holding record index picked with its neighbour. The scan keeps a window of
// four contour starts, and the file is then put together from four slices with the middle two
// exchanged. A pick in the leading records or a first contour moved earlier yields an unchanged
// sequence.
void MoveContourOnePlaceAt(const std::string& file, bool later, i32 picked) {
    std::vector<TVectorRecord> recs;
    if (!ContourOrderLoad(file, recs) || picked < 0) return;
    const i32 total = i32(recs.size());
    i32 leading = 0;
    ContourRanges(recs, leading);
    if (leading >= total) return;
    // The starts of the last four contours seen; records ahead of the
    // first contour never move.
    i32 n[4] = {leading, leading, leading, leading};
    auto shift = [&](i32 c) {
        n[0] = n[1];
        n[1] = n[2];
        n[2] = n[3];
        n[3] = c;
    };
    bool atEnd = true;
    for (i32 c = 0; c < total; ++c) {
        if (recs[std::size_t(c)].kind != 11) continue;
        shift(c);
        // Once n[2] lies beyond the pick, n[1] starts the picked contour, n[0] the one before it,
        // n[2] the one after it, and n[3] ends that one.
        if (n[2] > picked) {
            atEnd = false;
            break;
        }
    }
    if (atEnd) {
        if (later) {
            if (picked > n[3]) return;
            shift(total);
        } else {
            shift(total);
            // One shift closes the last contour at the end of the file. If the pick is in that
            // contour, a second shift is needed to bring its start to n[1], as after a normal
            // stop.
            if (n[2] <= picked) shift(total);
        }
    }
    // With starts 0, 5, 9 and 14 and picked 6, the window is 0, 5, 9, 14. Moving later gives the
    // slices 0-5, 9-14, 5-9 and 14 to the end; moving earlier gives 0-0, 5-9, 0-5 and 9 to the
    // end, upper bounds excluded.
    const i32 ranges[4][2] = {{0, later ? n[1] : n[0]},
                              {later ? n[2] : n[1], later ? n[3] : n[2]},
                              {later ? n[1] : n[0], later ? n[2] : n[1]},
                              {later ? n[3] : n[2], total}};
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    for (const auto& r : ranges) out.insert(out.end(), recs.begin() + r[0], recs.begin() + r[1]);
    if (out.size() != recs.size()) return;
    ContourOrderSave(file, out);
}

// Tells whether the file holds anything but moves directly followed by lines: another kind, a line
// ahead of the first move, or a move with no line behind it. Kinds 11, 10, 12 give false and 11,
// 11, 10 give true; an empty file gives false, an unreadable one true.
bool NestingDropsRecords(const std::string& file) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return true;
    bool seenMove = false;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const u8 k = recs[i].kind;
        if (k == 11) {
            if (i + 1 == recs.size() || !ContourOrderIsLine(recs[i + 1].kind)) return true;
            seenMove = true;
        } else if (!ContourOrderIsLine(k) || !seenMove) {
            return true;
        }
    }
    return false;
}

// Finds for each contour the one directly enclosing it, or -1. A probe point is set just left of
// the contour at half its height, and the crossings of every other contour left of it are counted:
// an odd number means enclosed. Esc sets CamError and leaves the remaining entries at -1, so the
// result must not be used then.
std::vector<i32> NestingParents(const std::vector<TVectorRecord>& recs, const std::vector<TContourRange>& cs) {
    std::vector<i32> parent(cs.size(), -1);
    std::vector<TContourOrderBox> boxes(cs.size());
    for (std::size_t i = 0; i < cs.size(); ++i) boxes[i] = ContourOrderBoxOf(recs, cs[i]);
    KernelProgressBeginPart(i32(cs.size()));
    std::vector<f64> xs;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        KernelProgressShow(i32(i));
        if (KernelEscPressed()) {
            CamError = 1;
            break;
        }
        f64 y = (boxes[i].minY + boxes[i].maxY) / 2;
        if (!RaisedCrossings(recs, cs[i], y, xs) || xs.empty()) continue;
        // The step to the left keeps the probe off the contour's own edge. The value is taken now
        // because xs is reused for the other contours below.
        const f64 x0 = *std::min_element(xs.begin(), xs.end()) - 0.0005;
        f64 bestD = kContourOrderInf;
        for (std::size_t j = 0; j < cs.size(); ++j) {
            if (j == i || boxes[j].minY > y || boxes[j].maxY < y || boxes[j].minX >= x0) continue;
            // A copy, so that raising the line for one contour does not move it for the next.
            f64 yj = y;
            if (!RaisedCrossings(recs, cs[j], yj, xs)) continue;
            int left = 0;
            f64 nearest = -kContourOrderInf;
            for (f64 x : xs)
                if (x < x0) {
                    ++left;
                    nearest = std::max(nearest, x);
                }
            // Among enclosing contours the one with the closest edge to the left is the direct
            // parent. For squares spanning x 0 to 100, 20 to 80 and 40 to 60, the innermost probes
            // at 39.9995; the distances are 39.9995 and 19.9995, so the middle square wins.
            if (left % 2 == 1 && x0 - nearest < bestD) {
                bestD = x0 - nearest;
                parent[i] = i32(j);
            }
        }
    }
    return parent;
}

// Splits the source into closed and open contours and writes it back ordered by the nesting of the
// closed ones. Mode 0 puts enclosed contours ahead of their enclosing one, mode 3 the reverse and
// without the open contours, mode 1 goes level by level from the outside, and mode 2 keeps the
// outermost in the source and moves the others to second.
void OrderByNesting(const std::string& source, const std::string& second, int mode) {
    for (const char* f : {kNestClosedFile, kNestOpenFile, kNestResultFile, kNestLevelsFile}) CreateEmptyFile(f);
    bool error = false;
    SplitClosedAndOpenContours(error, source, kNestClosedFile, kNestClosedColour, kNestOpenFile, kNestOpenColour);
    std::vector<TVectorRecord> closed, open;
    if (error || !ContourOrderLoad(kNestClosedFile, closed) || !ContourOrderLoad(kNestOpenFile, open)) {
        if (CamError == 0) CamError = 1;
    } else {
        TIndexed ix;
        // The index entries are not needed here; only the state is, which ends the ordering before
        // any output is written.
        IndexRecords(closed, ix);
        CamError = ix.state;
    }
    bool infoShown = false;
    if (CamError == 0) {
        i32 leading = 0;
        const std::vector<TContourRange> cs = ContourRanges(closed, leading);
        if (i32(cs.size()) - 1 > kSlowNestingCount) {
            KernelInfoLine(1, std::to_string(cs.size()) + " " + MessageText(kMsgContoursTakeTime, -39), kInfoBackground,
                           kInfoText);
            infoShown = true;
        }
        std::vector<i32> parent = NestingParents(closed, cs);
        std::vector<u8> used(cs.size(), 0);
        std::vector<TVectorRecord> outer, inner;
        std::vector<std::vector<i32>> children(cs.size() + 1);  // [0]: no parent
        // Shifted by one, so that parent -1 falls into slot 0 and the children of contour i are in
        // slot i + 1.
        for (std::size_t i = 0; i < cs.size(); ++i) children[std::size_t(parent[i] + 1)].push_back(i32(i));
        auto emit = [&](i32 i, std::vector<TVectorRecord>& out, bool mark) {
            const std::size_t at = out.size();
            ContourOrderAppend(out, closed, cs[std::size_t(i)]);
            // The mark sits in the contour's own first record and so moves with it when mode 0
            // reverses the result.
            if (mark) out[at].value = kOutermostMark;
            used[std::size_t(i)] = 1;
        };
        if (CamError == 0 && (mode == 0 || mode == 3)) {
            // Depth first: each contour, then what it encloses.
            struct Frame {
                i32 node;
                std::size_t next;
            };
            // An explicit stack, so deep nesting costs no call depth. Node -1 is the frame of the
            // outermost contours.
            std::vector<Frame> stack{{-1, 0}};
            while (!stack.empty() && CamError == 0) {
                Frame& f = stack.back();
                const std::vector<i32>& kids = children[std::size_t(f.node + 1)];
                if (f.next >= kids.size()) {
                    stack.pop_back();
                    continue;
                }
                const i32 c = kids[f.next++];
                if (used[std::size_t(c)]) continue;
                emit(c, outer, f.node == -1);
                // The push may move the stack's storage and invalidate f, so it has to come after
                // the last use of f.
                stack.push_back({c, 0});
                if (KernelEscPressed()) CamError = 1;
            }
        } else if (CamError == 0 && mode == 1) {
            // By levels, each level one path of pen-up links.
            std::vector<i32> level = children[0];
            while (!level.empty() && CamError == 0) {
                std::vector<TVectorRecord> path;
                std::vector<i32> nextLevel;
                for (i32 c : level) {
                    if (used[std::size_t(c)]) continue;
                    const std::size_t at = path.size();
                    emit(c, path, false);
                    // The first contour of a level keeps its kind-11 start; the start of each
                    // later one becomes a line record, so ContourRanges sees the whole level as
                    // one contour.
                    if (at > 0) {
                        path[at].kind = 10;
                        path[at].value = -10000.0f;
                    }
                    for (i32 k : children[std::size_t(c + 1)]) nextLevel.push_back(k);
                }
                outer.insert(outer.end(), path.begin(), path.end());
                level = std::move(nextLevel);
                if (KernelEscPressed()) CamError = 1;
            }
        } else if (CamError == 0 && mode == 2) {
            // Only contours without a parent are written here; the loop that follows hands every
            // other one to inner.
            for (i32 c : children[0]) emit(c, outer, false);
        }
        // Contours no level reached (a parent loop) are kept as outer ones.
        for (std::size_t i = 0; i < cs.size() && CamError == 0; ++i)
            if (!used[i]) emit(i32(i), mode == 2 ? inner : outer, false);
        if (CamError == 0) {
            std::vector<TVectorRecord> result = outer;
            if (mode != 3) result.insert(result.end(), open.begin(), open.end());
            // The open contours were appended last, so after the reversal they come first,
            // followed by the closed ones from the inside outwards.
            if (mode == 0) {
                bool tooMany = false;
                result = Reversed(result, tooMany);
            }
            // The second file is written first. If that fails the source keeps its contours, and
            // none is lost between the two files.
            if (mode != 2 || ContourOrderSave(second, inner)) ContourOrderSave(source, result);
        }
    }
    CreateEmptyFile(kNestClosedFile);
    CreateEmptyFile(kNestOpenFile);
    // These two codes are turned into a message and cleared, so a caller testing CamError sees no
    // failure.
    if (CamError == kTooManyContours) {
        ShowInfo(MessageText(kMsgTooManyContours, -39));
        CamError = 0;
    } else if (CamError == kTooFewRecords) {
        ShowInfo(MessageText(kMsgTooFewRecords, -39));
        CamError = 0;
    }
    if (infoShown) KernelInfoLine(0, "", kInfoBackground, kInfoText);
}

// Pen-up travel in file order, from the last record of a contour to the first of the next.
// Contours of a single record are passed over and do not interrupt the chain.
f64 ContourTravel(const std::vector<TVectorRecord>& recs) {
    i32 leading = 0;
    f64 t = 0;
    bool have = false;
    f64 ex = 0, ey = 0;
    for (const TContourRange& c : ContourRanges(recs, leading)) {
        if (c.first == c.last) continue;
        if (have) t += ContourOrderDist(ex, ey, recs[std::size_t(c.first)].x, recs[std::size_t(c.first)].y);
        ex = recs[std::size_t(c.last)].x;
        ey = recs[std::size_t(c.last)].y;
        have = true;
    }
    return t;
}

// Tries the five strategies of BuildCandidate and writes the order with the shortest pen-up
// travel. The file stays untouched on Esc, on an index failure, or when its present order is
// shorter than the best candidate.
void OrderContoursByTravel(const std::string& file) {
    std::vector<TVectorRecord> recs;
    if (!ContourOrderLoad(file, recs)) return;
    TIndexed ix;
    IndexRecords(recs, ix);
    CamError = ix.state;
    if (CamError != 0) return;
    std::vector<TTravelContour> cs;
    TContourOrderBox box;
    for (const TPieceSummary& e : ix.entries) {
        cs.push_back({{e.firstIndex, e.lastIndex}, e.startX, e.startY, e.endX, e.endY});
        // The sweep covers the start points as well as the extents.
        box.minX = std::min({box.minX, f64(e.minX), f64(e.startX)});
        box.maxX = std::max({box.maxX, f64(e.maxX), f64(e.startX)});
        box.minY = std::min({box.minY, f64(e.minY), f64(e.startY)});
        box.maxY = std::max({box.maxY, f64(e.maxY), f64(e.startY)});
    }
    std::vector<i32> best;
    f64 bestTravel = kContourOrderInf;
    for (int no = 1; no <= 5 && CamError == 0; ++no) {
        std::vector<i32> order;
        if (!BuildCandidate(no, cs, box, order)) break;
        // A candidate that could not place every contour never wins.
        if (order.size() != cs.size()) continue;
        const f64 t = OrderTravel(cs, order);
        // Strict, so the earlier strategy is kept when two travel equally far.
        if (t < bestTravel) {
            bestTravel = t;
            best = std::move(order);
        }
    }
    // An Esc drops even a candidate that was already complete.
    if (CamError != 0 || best.size() != cs.size()) return;
    // The present order, measured as the candidates are: from the end of
    // each contour to the start of the next.
    std::vector<i32> present(cs.size());
    for (std::size_t i = 0; i < present.size(); ++i) present[i] = i32(i);
    // Only a shorter present order stops here; with equal travel the new order is written.
    if (OrderTravel(cs, present) < bestTravel) return;
    // Records of no contour in the table: those ahead of the first move
    // stay in front, single move records go to the end.
    std::vector<u8> covered(recs.size(), 0);
    for (const TTravelContour& c : cs)
        for (i32 i = c.range.first; i <= c.range.last; ++i) covered[std::size_t(i)] = 1;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    std::size_t lead = 0;
    while (lead < recs.size() && recs[lead].kind != 11) out.push_back(recs[lead++]);
    for (i32 i : best) ContourOrderAppend(out, recs, cs[std::size_t(i)].range);
    for (std::size_t i = lead; i < recs.size(); ++i)
        if (!covered[i]) out.push_back(recs[i]);
    // The reordered list must hold as many records as were read. Should a record be left out or
    // taken twice, the counts differ and the file is not replaced.
    if (out.size() != recs.size()) return;
    ContourOrderSave(file, out);
}

// Takes the pieces out of work layer 10, orders them by travel in a file of their own and has them
// linked, with the header left in layer 10, into the given work layer.
void OrderWLayerContours(int layer, i16 value, f32 real) {
    const std::string w10 = WLayerTmpName(kWorkPiecesLayer);
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(w10, recs) || i32(recs.size()) < kWorkMinRecords) return;
    const std::vector<TVectorRecord> header(recs.begin(), recs.begin() + kWorkHeaderRecords);
    const std::vector<TVectorRecord> pieces(recs.begin() + kWorkHeaderRecords, recs.end());
    // The pieces are stored before layer 10 is cut down to its header, so a failed first write
    // leaves that layer whole.
    if (!ContourOrderSave(kWorkPiecesFile, pieces) || !ContourOrderSave(w10, header)) return;
    // An Esc leaves the pieces in their present order, and the linking below still takes place.
    OrderContoursByTravel(kWorkPiecesFile);
    DrawingServices.linkPathPieces(kWorkPiecesFile, w10, WLayerTmpName(layer), 1, 1, value, real);
}

// Counts the crossings left of x on the horizontal line through the point; an odd number means
// inside. No segment is added from the last record to the first, so the contour has to be closed
// by its records. For a square from 0 to 10 and the point (5, 5), only the side at x = 0 counts.
// If the line still meets a vertex after all retries, the answer is false.
bool PointInContour(const TVectorRecord* r, i32 count, f64 x, f64 y, f64 raise) {
    for (int attempt = 0; attempt <= kScanLineRetries; ++attempt) {
        bool onVertex = false;
        for (i32 i = 0; i < count && !onVertex; ++i) onVertex = f64(r[i].y) == y;
        if (onVertex) {
            // Raised off the vertex, as the strict test on t would drop a crossing that falls
            // exactly on one.
            y += raise;
            continue;
        }
        int n = 0;
        for (i32 i = 1; i < count; ++i) {
            if (!ContourOrderIsLine(r[i].kind)) continue;
            const f64 ay = r[i - 1].y, by = r[i].y;
            if (by == ay) continue;
            const f64 t = (y - ay) / (by - ay);
            if (t > 0 && t < 1 && r[i - 1].x + t * (f64(r[i].x) - r[i - 1].x) < x) ++n;
        }
        return n % 2 == 1;
    }
    return false;
}

// Writes contours as groups, each an outer contour preceded by the contours inside it and ended by
// a separator. Mode 2 picks by distance from the top left corner alone, mode 1 sweeps a grid by
// columns, any other mode by rows. A positive colour also draws the copied contours.
void SortContoursNearest(const std::string& input, const std::string& output, i16 skipCode, int mode, i16 colour) {
    CamError = 0;
    std::vector<TVectorRecord> recs;
    if (!ContourOrderLoad(input, recs)) return;
    TIndexed ix;
    IndexRecords(recs, ix);
    CamError = ix.state;
    // State 1 is let through, but the picking loops run only while CamError is 0 or below, so no
    // group is formed in that case.
    if (CamError != 0 && CamError != 1) return;
    const std::vector<TPieceSummary>& es = ix.entries;
    f64 minX = kContourOrderInf, minY = kContourOrderInf, maxX = -kContourOrderInf, maxY = -kContourOrderInf;
    for (const TPieceSummary& e : es) {
        minX = std::min<f64>(minX, e.minX);
        minY = std::min<f64>(minY, e.minY);
        maxX = std::max<f64>(maxX, e.maxX);
        maxY = std::max<f64>(maxY, e.maxY);
    }
    std::vector<u8> used(es.size(), 0);
    std::vector<TVectorRecord> out;
    // Translates the piece marker into the code that skipCode is compared with: 251 gives -5, 252
    // gives -4, anything else 0.
    auto flagOf = [](const TPieceSummary& e) -> i16 { return e.marker == 251 ? -5 : e.marker == 252 ? -4 : 0; };
    // Takes every contour in reach of (x, y), nearest upper left corner of its extents first,
    // until none qualifies.
    auto pickAt = [&](f64 x, f64 y, f64 sx, f64 sy) {
        while (CamError <= 0) {
            i32 best = -1;
            f64 bestD = 1e20;
            for (std::size_t i = 0; i < es.size(); ++i) {
                const TPieceSummary& e = es[i];
                // Out of reach is what ends below y - sy or begins right of x + sx. Contours above
                // or to the left stay in reach, so a later grid point collects what an earlier one
                // passed over.
                if (used[i] || flagOf(e) == skipCode || e.maxY < y - sy || e.minX > x + sx) continue;
                const f64 d = ContourOrderDist(x, y, e.minX, e.maxY);
                if (d < bestD) {
                    bestD = d;
                    best = i32(i);
                }
            }
            if (best < 0) return;
            const TPieceSummary& c = es[std::size_t(best)];
            // Marked before the search for enclosed contours, which would otherwise meet the
            // contour itself.
            used[std::size_t(best)] = 1;
            const TVectorRecord* body = recs.data() + c.firstIndex;
            const i32 n = c.lastIndex - c.firstIndex + 1;
            for (std::size_t j = 0; j < es.size(); ++j) {
                const TPieceSummary& e = es[j];
                // The comparison of extents comes first because it is cheap; only contours that
                // fit inside have their first point tested against the outline. The skip code is
                // not asked here, so enclosed contours go with their group whatever their marker.
                if (used[j] || e.minX < c.minX || e.maxX > c.maxX || e.minY < c.minY || e.maxY > c.maxY) continue;
                const TVectorRecord& p = recs[std::size_t(e.firstIndex)];
                if (!PointInContour(body, n, p.x, p.y, kNearestRayRaise)) continue;
                CopyKept(recs, e.firstIndex, e.lastIndex, colour, out);
                used[j] = 1;
            }
            // The enclosing contour follows those inside it, and the separator then closes the
            // group.
            CopyKept(recs, c.firstIndex, c.lastIndex, colour, out);
            out.push_back(MakeRecord(kGroupSeparator, 0, 0, 0));
        }
    };
    if (!es.empty()) {
        // A drawing 100 wide and 30 high gets steps of 5 and 2, since 30 / 20 = 1.5 lies below the
        // least step.
        f64 sx = std::max(2.0, (maxX - minX) / 20), sy = std::max(2.0, (maxY - minY) / 20);
        if (mode == 2) {
            // With the full width and height as reach every contour qualifies at once, and the
            // distance from the corner decides alone.
            pickAt(minX, maxY, maxX - minX, maxY - minY);
        } else if (mode == 1) {
            for (i64 c = 0; CamError <= 0; ++c) {
                const f64 x = minX + f64(c) * sx;
                if (!(x <= maxX)) break;
                for (i64 r = 0; CamError <= 0; ++r) {
                    const f64 y = maxY - f64(r) * sy;
                    if (!(y >= minY)) break;
                    pickAt(x, y, sx, sy);
                }
            }
        } else {
            for (i64 r = 0; CamError <= 0; ++r) {
                const f64 y = maxY - f64(r) * sy;
                if (!(y >= minY)) break;
                for (i64 c = 0; CamError <= 0; ++c) {
                    const f64 x = minX + f64(c) * sx;
                    if (!(x <= maxX)) break;
                    pickAt(x, y, sx, sy);
                }
            }
        }
    }
    // Contours not picked, such as those with the skip code, follow at the end without separators;
    // with colour 0 they are left out of the output.
    if (colour != 0)
        for (std::size_t i = 0; i < es.size(); ++i)
            if (!used[i]) CopyKept(recs, es[i].firstIndex, es[i].lastIndex, colour, out);
    ContourOrderSave(output, out);
}

// No contour has the code -1, so none is skipped. The negative colour suppresses drawing but,
// unlike 0, still keeps contours that were not picked.
void SortLayerNearest(int layer, bool draw) {
    SortContoursNearest(LayerTmpName(layer), kNearestFile, -1, 0, draw ? 1 : -4);
}

// Copies the records from position up to and including the next separator and moves position past
// them. At the end of the input the output becomes empty and the result is false.
bool CopyNextGroup(const std::string& input, const std::string& output, i32& position, bool& more) {
    std::vector<TVectorRecord> recs;
    ReadWholeFile(input, recs);
    std::vector<TVectorRecord> out;
    bool any = false;
    for (std::size_t i = std::size_t(std::max<i32>(position, 0)); i < recs.size(); ++i) {
        out.push_back(recs[i]);
        ++position;
        any = any || GroupRecord(recs[i].kind);
        if (recs[i].kind == kGroupSeparator) {
            // Cleared only when a separator ends the group; when the file ends first, more keeps
            // the caller's value.
            more = false;
            break;
        }
    }
    WriteRecordsAside(output, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
    return any;
}

// Like CopyNextGroup, but into memory: count leaves out the separator while position steps over
// it. With seven records left and the separator as the fifth, count is 4 and position moves on by
// 5. A group longer than the read limit comes in parts, the next call going on where this one
// stopped.
bool ReadNextGroup(const std::string& input, TRecordBuffer& buffer, i32& count, bool& more, i32& position) {
    count = 0;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(input, recs) || position < 0 || std::size_t(position) >= recs.size()) return false;
    const i32 left = i32(recs.size()) - position;
    // Only an empty buffer is allocated. It stays with the caller, and its capacity limits the
    // following reads as well.
    if (buffer.capacity <= 0) AllocRecordBufferN(buffer, std::min(left, kGroupReadMax));
    const i32 n = std::min({left, kGroupReadMax, buffer.capacity});
    if (n <= 0 || !buffer.records) return false;
    std::copy(recs.begin() + position, recs.begin() + position + n, buffer.records);
    bool any = false;
    i32 examined = 0;
    for (; examined < n; ++examined) {
        const TVectorRecord& r = buffer.records[examined];
        any = any || GroupRecord(r.kind);
        if (r.kind == kGroupSeparator) {
            more = false;
            ++examined;
            break;
        }
        ++count;
    }
    // The number of records copied, which can reach into the next group; the length of this group
    // is in count.
    buffer.count = n;
    position += examined;
    return any;
}

}  // namespace quor
