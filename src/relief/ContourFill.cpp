#include "relief/ContourFill.h"

#include <algorithm>
#include <cmath>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

constexpr u8 kCfillLineTo = 10, kCfillMoveTo = 11;
constexpr f32 kCfillLowest = -10000.0f;

f32 CfillSnap(f32 v, f32 origin, f32 step, i32 count) {
    i32 c = Round((f64(v) - f64(origin)) / f64(step));
    if (c >= count) c = count - 1;
    if (c < 0) c = 0;
    return origin + step * f32(c);
}

void CfillSpan(i16* row, const TReliefHeader& header, f32 smaller, f32 larger, i16 fillValue) {
    const i32 columns = header.columns;
    i32 i = Round((f64(smaller) - f64(header.x0)) / f64(header.dx));
    if (i < 0) i = 0;
    if (i >= columns) return;
    i32 k = Round((f64(larger) - f64(header.x0)) / f64(header.dx));
    if (k >= columns) k = columns - 1;
    if (k < 0 || k < i) return;
    std::fill(row + i, row + k + 1, fillValue);
}

// Pairs the crossings from the right: sorting them and taking neighbours
// gives the spans that repeated MaxCrossingIndex calls give, in n log n.
void CfillPairs(TCrossingList& crossings, i32 n, std::vector<f32>& sorted, i16* row, const TReliefHeader& header,
                i16 fillValue) {
    sorted.clear();
    for (i32 k = 0; k < n; ++k) {
        TCrossing& c = crossings[std::size_t(k)];
        const f32 coordinate = c.coordinate;
        if (c.flag != 0 && coordinate >= kCfillLowest) {
            sorted.push_back(coordinate);
            c.flag = 0;
        }
    }
    std::sort(sorted.begin(), sorted.end(), [](f32 a, f32 b) { return a > b; });
    for (std::size_t k = 0; k + 1 < sorted.size(); k += 2) CfillSpan(row, header, sorted[k + 1], sorted[k], fillValue);
}

void CfillAdd(TCrossingList& crossings, i32& n, f64 coordinate) {
    if (std::size_t(n) >= crossings.size()) crossings.resize(std::max<std::size_t>(64, crossings.size() * 2));
    crossings[std::size_t(n)] = TCrossing{1, f32(coordinate)};
    ++n;
}

// The segments of the records, for scan lines that move down only: an edge
// joins the active list when the line reaches its top and leaves it below
// its bottom. Gives the crossings ScanLineCrossings gives for the same line,
// computed by the same formula.
class CfillScanner {
public:
    explicit CfillScanner(const TVectorRecord* records, i32 count) {
        ys_.reserve(std::size_t(std::max(count, 0)));
        for (i32 j = 0; j < count; ++j) {
            ys_.push_back(f64(records[j].y));
            if (j == 0 || records[j].kind != kCfillLineTo) continue;
            const f64 ya = records[j - 1].y, yb = records[j].y;
            if (yb - ya == 0.0) continue;
            edges_.push_back(Edge{records[j - 1].x, records[j].x, ya, yb, std::min(ya, yb), std::max(ya, yb)});
        }
        std::sort(ys_.begin(), ys_.end());
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.hi > b.hi; });
    }

    // One scan line with the retries of ScanLineCrossings.
    void Crossings(TCrossingList& crossings, i32& n, f64 step, f64 y) {
        for (i32 attempt = 0; attempt < kScanLineTries; ++attempt) {
            n = 0;
            if (!std::binary_search(ys_.begin(), ys_.end(), y)) {
                Advance(y);
                for (const Edge* e : active_) {
                    const f64 t = (y - e->ya) / (e->yb - e->ya);
                    if (t > 0.0 && t < 1.0) CfillAdd(crossings, n, f64(e->xa) + (f64(e->xb) - f64(e->xa)) * t);
                }
                if (n % 2 == 0) return;
            }
            y -= step;
        }
        n = 0;
    }

private:
    struct Edge {
        f32 xa, xb;
        f64 ya, yb, lo, hi;
    };

    void Advance(f64 y) {
        if (y > last_) {  // the line went up: start again
            next_ = 0;
            active_.clear();
        }
        last_ = y;
        while (next_ < edges_.size() && edges_[next_].hi >= y) active_.push_back(&edges_[next_++]);
        std::erase_if(active_, [y](const Edge* e) { return e->lo > y; });
    }

    std::vector<f64> ys_;
    std::vector<Edge> edges_;
    std::vector<const Edge*> active_;
    std::size_t next_ = 0;
    f64 last_ = HUGE_VAL;
};

}  // namespace

void RecordsExtent(TVectorRecord* records, i32 n, TExtent2D& extent) {
    InitExtent2D(extent);
    if (n >= kRecordsExtentLimit) {
        ShowInfo(MessageText(kMsgRecordsExtentLimit, -39));
        n = kRecordsExtentLimit;
    }
    if (n <= 1) return;
    for (i32 j = 0; j < n; ++j) {
        TVectorRecord& r = records[j];
        const f32 x = r.x, y = r.y, z = r.value;
        if (x < extent.min.x) extent.min.x = x;
        if (y < extent.min.y) extent.min.y = y;
        if (x > extent.max.x) extent.max.x = x;
        if (y > extent.max.y) extent.max.y = y;
        if (r.kind == kCfillLineTo && !(z > kPathBreakZ)) r.kind = kCfillMoveTo;
    }
}

f32 SnapColumnX(const TReliefHeader& header, f32 x) { return CfillSnap(x, header.x0, header.dx, header.columns); }

f32 SnapRowY(const TReliefHeader& header, f32 y) { return CfillSnap(y, header.y0, header.dy, header.rows); }

void GridScanRange(f64& yStart, f64& yEnd, const TReliefHeader& header, const TExtent2D& extent) {
    const f32 h = 0.1f * header.dy;
    const f32 start = SnapRowY(header, extent.max.y) + h;
    f32 end = extent.min.y - h;
    if (end < header.y0 - h) end = header.y0 - h;
    else if (end > header.y0 + f32(header.rows) * header.dy) end = start;
    yStart = start;
    yEnd = end;
}

void ScanLineCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f64 step, f64 y) {
    for (i32 attempt = 0; attempt < kScanLineTries; ++attempt) {
        n = 0;
        bool hit = count > 0 && f64(records[0].y) == y;
        for (i32 j = 1; j < count && !hit; ++j) {
            const f64 yj = records[j].y;
            if (yj == y) {
                hit = true;
                break;
            }
            if (records[j].kind != kCfillLineTo) continue;
            const f64 yp = records[j - 1].y;
            const f64 d = yj - yp;
            if (d == 0.0) continue;
            const f64 t = (y - yp) / d;
            if (t > 0.0 && t < 1.0)
                CfillAdd(crossings, n, f64(records[j - 1].x) + (f64(records[j].x) - f64(records[j - 1].x)) * t);
        }
        if (!hit && n % 2 == 0) return;
        y -= step;
    }
    n = 0;
}

void ScanColumnCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f32 step, f32 x) {
    for (i32 attempt = 0; attempt < kScanLineTries; ++attempt) {
        n = 0;
        bool hit = count > 0 && records[0].x == x;
        for (i32 j = 1; j < count && !hit; ++j) {
            const f64 xj = records[j].x;
            if (records[j].x == x) {
                hit = true;
                break;
            }
            if (records[j].kind != kCfillLineTo) continue;
            const f64 xp = records[j - 1].x;
            const f64 d = xj - xp;
            if (d == 0.0) continue;
            const f64 t = (f64(x) - xp) / d;
            if (t > 0.0 && t < 1.0)
                CfillAdd(crossings, n, f64(records[j - 1].y) + (f64(records[j].y) - f64(records[j - 1].y)) * t);
        }
        if (!hit && n % 2 == 0) return;
        x -= step;
    }
    n = 0;
}

void MaxCrossingIndex(const TCrossingList& crossings, i32 n, i32& index) {
    index = n;
    f32 best = kCfillLowest;
    for (i32 k = 0; k < n; ++k) {
        const TCrossing& c = crossings[std::size_t(k)];
        if (c.flag != 0 && c.coordinate >= best) {
            index = k;
            best = c.coordinate;
        }
    }
}

void AddFillFrame(const TReliefRaster& layer, std::vector<TVectorRecord>& records, i32& recordCount,
                  TExtent2D& extent) {
    TExtent3D e;
    ReliefHeaderExtent(layer.header, e, false);
    const f32 lift = 0.2f * layer.header.dy;
    const f32 x1 = e.min.x, x2 = e.max.x, y1 = e.min.y - lift, y2 = e.max.y + lift;
    const TVectorRecord frame[5] = {{kCfillMoveTo, x1, y1, 0.0f}, {kCfillLineTo, x2, y1, 0.0f},
                                    {kCfillLineTo, x2, y2, 0.0f}, {kCfillLineTo, x1, y2, 0.0f},
                                    {kCfillLineTo, x1, y1, 0.0f}};
    records.resize(std::size_t(std::max(recordCount, 0)));
    records.insert(records.end(), frame, frame + 5);
    recordCount = i32(records.size());
    TExtent2D box;
    box.min = {1, x1, y1};
    box.max = {5, x2, y2};
    UnionExtent2D(extent, box, extent);
}

void FillCrossingPairs(TCrossingList& crossings, i32 n, const TReliefHeader& header, i16 fillValue) {
    std::vector<f32> sorted;
    if (!ReliefRowBuffer) return;
    CfillPairs(crossings, n, sorted, ReliefRowBuffer, header, fillValue);
}

void FillRowSpan(const TReliefHeader& header, f32 smaller, f32 larger, i16 fillValue) {
    if (ReliefRowBuffer) CfillSpan(ReliefRowBuffer, header, smaller, larger, fillValue);
}

void FillContours(TReliefRaster& layer, i32& rowIndex, std::vector<TVectorRecord>& records, i32& recordCount,
                  const TExtent2D& extent, i16 fillValue, u8 noFrame) {
    TExtent2D fillExtent = extent;
    if (noFrame == 0) AddFillFrame(layer, records, recordCount, fillExtent);
    const i32 count = std::min<i32>(recordCount, i32(records.size()));
    TCrossingList crossings(64);
    std::vector<f32> sorted;
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, layer.header, fillExtent);
    CfillScanner scanner(records.data(), count);
    const f64 dy = layer.header.dy;
    if (!(dy > 0.0) || !std::isfinite(dy)) return;
    while (y >= yEnd) {
        i32 n = 0;
        scanner.Crossings(crossings, n, dy / 20.0, y);
        if (n > 0) {
            i16* row = SelectLayerRow(layer, rowIndex, y);
            CfillPairs(crossings, n, sorted, row, layer.header, fillValue);
        }
        y -= dy;
        if (ReliefEscPressed()) break;
    }
}

}  // namespace quor
