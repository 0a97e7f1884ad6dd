#include "drawing/ClosedAreas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawing/DrawingServices.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamInput.h"

namespace quor {

namespace {

constexpr i32 kClosedAreasEscPollRecords = 5000;
constexpr f64 kClosedAreasInf = std::numeric_limits<f64>::infinity();

bool ClosedAreasIsLine(u8 kind) { return kind == 10 || kind == 12; }

void SetColour(i16 colour) {
    if (colour >= 0) CamInputServices.viewSetColour(colour);
}

void ClosedAreasDrawContour(const std::vector<TVectorRecord>& c) {
    for (const TVectorRecord& r : c) {
        if (r.kind == 11) CamInputServices.viewMoveTo(r.x, r.y);
        else CamInputServices.viewLineTo(r.x, r.y);
    }
}

f64 Gap(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(a.x) - f64(b.x), f64(a.y) - f64(b.y));
}

// Walks the contours of the records: a move record starts a contour only
// when a line record follows it; other kinds are skipped. onContour gets
// each contour of two or more records (a closing line added to closed ones
// with a gap) and whether it is closed; it returns false to stop. The walk
// returns false when Esc was confirmed.
template <typename F>
bool WalkContours(const std::vector<TVectorRecord>& recs, F onContour) {
    std::size_t i = 0;
    if (recs.size() >= 2 && recs[0].kind == 1 && recs[1].kind == 5) i = 2;
    std::vector<TVectorRecord> cur;
    TVectorRecord pending{};
    bool hasPending = false;
    bool stopped = false;
    auto end = [&]() {
        if (cur.size() < 2) return;
        // Lines ahead of any move start their contour.
        cur.front().kind = 11;
        const f64 gap = Gap(cur.front(), cur.back());
        const bool closed = cur.size() > 2 && gap <= kClosedGap;
        if (closed && gap > 0) cur.push_back(MakeRecord(10, cur.front().x, cur.front().y));
        if (!onContour(closed, cur)) stopped = true;
    };
    for (std::size_t n = 0; i < recs.size() && !stopped; ++i, ++n) {
        if (n > 0 && n % kClosedAreasEscPollRecords == 0 && KernelEscPressed()) {
            end();
            return false;
        }
        const TVectorRecord& r = recs[i];
        if (r.kind == 11) {
            pending = r;
            hasPending = true;
        } else if (ClosedAreasIsLine(r.kind)) {
            if (hasPending) {
                end();
                cur.clear();
                cur.push_back(pending);
                hasPending = false;
            }
            cur.push_back(r);
        }
    }
    if (!stopped) end();
    return true;
}

struct TClosedAreasSegment {
    f64 x0, y0, x1, y1;
    f64 lo, hi;
};

struct ClosedAreaCrossing {
    f64 x;
    u8 dir;  // 1 upward, 255 downward
    i32 order;
};

std::vector<TClosedAreasSegment> SegmentsOf(const std::vector<TVectorRecord>& recs, f64& lo, f64& hi) {
    std::vector<TClosedAreasSegment> segs;
    lo = kClosedAreasInf;
    hi = -kClosedAreasInf;
    for (std::size_t i = 1; i < recs.size(); ++i) {
        if (!ClosedAreasIsLine(recs[i].kind)) continue;
        TClosedAreasSegment s{recs[i - 1].x, recs[i - 1].y, recs[i].x, recs[i].y, 0, 0};
        if (!std::isfinite(s.x0) || !std::isfinite(s.y0) || !std::isfinite(s.x1) || !std::isfinite(s.y1)) continue;
        s.lo = std::min(s.y0, s.y1);
        s.hi = std::max(s.y0, s.y1);
        lo = std::min(lo, s.lo);
        hi = std::max(hi, s.hi);
        segs.push_back(s);
    }
    // Highest first, so a downward sweep takes them in as it reaches them.
    std::sort(segs.begin(), segs.end(),
              [](const TClosedAreasSegment& a, const TClosedAreasSegment& b) { return a.hi > b.hi; });
    return segs;
}

// The downward sweep: scan lines from top while above bottom, step apart,
// each raised by step / 20 up to six times while it meets a vertex or
// crosses an odd number of times (then it has no crossings).
class ScanSweep {
public:
    ScanSweep(const std::vector<TClosedAreasSegment>& segs, f64 step) : segs_(segs), step_(step) {}

    // The crossings of the line at y (sorted, ascending x; among equal x
    // the later entry first) and the height they were taken at.
    f64 Crossings(f64 y, std::vector<ClosedAreaCrossing>& out) {
        // Every segment that can meet a raised line is active.
        const f64 reach = y + step_ * (kScanLineRetries + 1) / 20.0;
        while (next_ < segs_.size() && segs_[next_].hi >= y) active_.push_back(&segs_[next_++]);
        std::erase_if(active_, [&](const TClosedAreasSegment* s) { return s->lo > reach; });
        for (int attempt = 0; attempt <= kScanLineRetries; ++attempt) {
            const f64 at = y + attempt * step_ / 20.0;
            out.clear();
            bool onVertex = false;
            for (const TClosedAreasSegment* s : active_) {
                if (s->y0 == at || s->y1 == at) {
                    onVertex = true;
                    break;
                }
                const f64 dy = s->y1 - s->y0;
                if (dy == 0) continue;
                const f64 t = (at - s->y0) / dy;
                if (t > 0 && t < 1)
                    out.push_back({s->x0 + t * (s->x1 - s->x0), u8(dy > 0 ? 1 : 255), i32(out.size())});
            }
            if (!onVertex && out.size() % 2 == 0) {
                std::sort(out.begin(), out.end(), [](const ClosedAreaCrossing& a, const ClosedAreaCrossing& b) {
                    return a.x < b.x || (a.x == b.x && a.order > b.order);
                });
                return at;
            }
        }
        out.clear();
        return y;
    }

private:
    const std::vector<TClosedAreasSegment>& segs_;
    f64 step_;
    std::size_t next_ = 0;
    std::vector<const TClosedAreasSegment*> active_;
};

void DrawSpan(f64 x1, f64 x2, f64 y) {
    CamInputServices.viewMoveTo(f32(x1), f32(y));
    CamInputServices.viewLineTo(f32(x2), f32(y));
}

// A square of half-size 3 pixels around the point.
void MarkCrossing(f64 x, f64 y) {
    const f32 scale = DrawingServices.pixelsPerMm();
    if (!(scale > 0)) return;
    const f64 h = 3.0 / scale;
    CamInputServices.viewMoveTo(f32(x - h), f32(y - h));
    CamInputServices.viewLineTo(f32(x + h), f32(y - h));
    CamInputServices.viewLineTo(f32(x + h), f32(y + h));
    CamInputServices.viewLineTo(f32(x - h), f32(y + h));
    CamInputServices.viewLineTo(f32(x - h), f32(y - h));
}

std::vector<TVectorRecord> ReadRam(TRamFile& ram) {
    std::vector<TVectorRecord> recs(std::size_t(std::max<i32>(ram.size, 0)));
    RamFileSeek(ram, 0);
    i32 read = 0;
    if (!recs.empty()) RamFileRead(ram, recs.data(), i32(recs.size()), read);
    recs.resize(std::size_t(std::max<i32>(read, 0)));
    return recs;
}

// Reads the whole source; a failed read says so and sets error.
bool ReadSourceOrSay(const std::string& source, std::vector<TVectorRecord>& recs, bool& error) {
    error = !ReadWholeFile(source, recs);
    if (error) ShowErrorNumber(kMsgFileWriteError);
    return !error;
}

}  // namespace

std::string FrameFileName(u8 viewOptions) {
    if (!(viewOptions & kViewFrameShown) || !FileExistsStr(kFrameFile)) return {};
    if (CountVectorRecords(kFrameFile) <= 3) return {};
    return kFrameFile;
}

void CollectClosedContours(bool& error, const std::string& source, TRamFile& ram, i16 closedColour,
                           i16 openColour) {
    std::vector<TVectorRecord> recs;
    if (!ReadSourceOrSay(source, recs, error)) return;
    WalkContours(recs, [&](bool closed, const std::vector<TVectorRecord>& c) {
        SetColour(closed ? closedColour : openColour);
        ClosedAreasDrawContour(c);
        if (!closed) return true;
        i32 written = 0;
        RamFileWrite(ram, c.data(), i32(c.size()), written);
        if (written != i32(c.size())) {
            error = true;
            return false;
        }
        return true;
    });
}

void SplitClosedAndOpenContours(bool& error, const std::string& source, const std::string& closedTarget,
                                i16 closedColour, const std::string& openTarget, i16 openColour) {
    std::vector<TVectorRecord> recs;
    if (!ReadSourceOrSay(source, recs, error)) return;
    std::vector<TVectorRecord> closedOut, openOut;
    const bool finished = WalkContours(recs, [&](bool closed, const std::vector<TVectorRecord>& c) {
        SetColour(closed ? closedColour : openColour);
        ClosedAreasDrawContour(c);
        std::vector<TVectorRecord>& out = closed ? closedOut : openOut;
        out.insert(out.end(), c.begin(), c.end());
        return true;
    });
    if (!finished) {
        error = true;
        return;
    }
    auto append = [](const std::string& target, const std::vector<TVectorRecord>& r) {
        return WriteRecordsAside(target, i32(sizeof(TVectorRecord)), r.data(), i64(r.size()),
                                 FileExistsStr(target));
    };
    // The open contours go first, so a failure leaves the closed target
    // as it was too.
    if (!append(openTarget, openOut) || !append(closedTarget, closedOut)) {
        error = true;
        ShowErrorNumber(kMsgFileWriteError);
    }
}

void ScanlineFill(bool& error, TRamFile& ram, i16 colour, f64& sum, bool areaMode, f32 step, const TFillClip& clip) {
    error = false;
    if (ram.size <= 0 || !(step > 0)) return;
    const std::vector<TVectorRecord> recs = ReadRam(ram);
    f64 lo = 0, hi = 0;
    const std::vector<TClosedAreasSegment> segs = SegmentsOf(recs, lo, hi);
    if (segs.empty()) return;
    // The area counts the whole drawing, however little of it is visible.
    const f64 top = areaMode ? hi : std::min(hi, clip.top);
    const f64 bottom = areaMode ? lo : std::max(lo, clip.bottom);
    SetColour(colour);
    ScanSweep sweep(segs, step);
    std::vector<ClosedAreaCrossing> cr;
    bool conflict = false;
    for (i64 k = 0;; ++k) {
        const f64 y = top - f64(k) * step;
        if (!(y > bottom)) break;
        const f64 at = sweep.Crossings(y, cr);
        if (!areaMode) {
            for (std::size_t i = 0; i + 1 < cr.size(); i += 2) DrawSpan(cr[i].x, cr[i + 1].x, at);
        } else {
            u8 previous = 0;
            for (std::size_t i = 0; i + 1 < cr.size(); i += 2) {
                const ClosedAreaCrossing& a = cr[i];
                const ClosedAreaCrossing& b = cr[i + 1];
                if (a.dir != b.dir && a.dir != previous) {
                    sum += std::fabs(b.x - a.x);
                    DrawSpan(a.x, b.x, at);
                } else {
                    conflict = true;
                    SetColour(kConflictColour);
                    MarkCrossing(a.x, at);
                    MarkCrossing(b.x, at);
                    SetColour(colour);
                }
                previous = b.dir;
            }
        }
        if (KernelEscPressed()) {
            error = true;
            break;
        }
    }
    if (conflict) ShowErrorNumber(kMsgDirectionConflict);
}

void ScanlineFillBuffer(const TRecordBuffer& buffer, i16 colour, f32 step) {
    if (buffer.count <= 0 || !buffer.records || !(step > 0)) return;
    const std::vector<TVectorRecord> recs(buffer.records, buffer.records + buffer.count);
    f64 lo = 0, hi = 0;
    const std::vector<TClosedAreasSegment> segs = SegmentsOf(recs, lo, hi);
    if (segs.empty()) return;
    SetColour(colour);
    ScanSweep sweep(segs, step);
    std::vector<ClosedAreaCrossing> cr;
    const f64 top = hi - step / 20.0;
    for (i64 k = 0;; ++k) {
        const f64 y = top - f64(k) * step;
        if (!(y > lo)) break;
        const f64 at = sweep.Crossings(y, cr);
        for (std::size_t i = 0; i + 1 < cr.size(); i += 2) DrawSpan(cr[i].x, cr[i + 1].x, at);
        if (KernelEscPressed()) break;
    }
}

bool ContourIsPositive(const TVectorRecord* r, i32 count) {
    if (count < 4) return false;
    i32 v = -1;
    for (i32 i = 0; i < count; ++i)
        if (ClosedAreasIsLine(r[i].kind) && (v < 0 || r[i].x < r[v].x)) v = i;
    if (v <= 0) return false;
    const TVectorRecord& P = r[v - 1];
    const TVectorRecord& V = r[v];
    i32 n = v + 1;
    if (n >= count || r[n].kind == 11) {
        i32 start = v;
        while (start > 0 && r[start].kind != 11) --start;
        n = start + 1;
    }
    const TVectorRecord& N = r[n];
    const f64 y0 = V.y != P.y ? (f64(V.y) + P.y) / 2 : (f64(V.y) + N.y) / 2;
    auto crossAt = [y0](const TVectorRecord& a, const TVectorRecord& b) {
        const f64 dy = f64(b.y) - a.y;
        if (dy == 0) return kClosedAreasInf;
        const f64 t = (y0 - a.y) / dy;
        if (!(t > 0 && t < 1)) return kClosedAreasInf;
        return a.x + t * (f64(b.x) - a.x);
    };
    const f64 x1 = crossAt(P, V);
    const f64 x2 = crossAt(V, N);
    return x1 >= x2 ? V.y > N.y : P.y > V.y;
}

bool ContourIsPositive(TRamFile& ram) {
    const std::vector<TVectorRecord> recs = ReadRam(ram);
    return ContourIsPositive(recs.data(), i32(recs.size()));
}

std::vector<std::vector<TVectorRecord>> RamFileContours(TRamFile& ram) {
    std::vector<std::vector<TVectorRecord>> out;
    for (const TVectorRecord& r : ReadRam(ram)) {
        if (r.kind == 11 || out.empty()) out.emplace_back();
        out.back().push_back(r);
    }
    return out;
}

}  // namespace quor
