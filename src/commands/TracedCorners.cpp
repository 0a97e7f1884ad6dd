// Sections: thresholds and loading; the examination (walks, marks); the
// writer with the curve smoother; the run over a file; the optimisations.
#include "commands/TracedCorners.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "cycles/ContourDirection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveSmoother.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PathOptimiser.h"

namespace quor {

namespace {

constexpr f64 kTracedSamePoint = 0.001;
constexpr i32 kTracedWriteBlock = 1000;
constexpr i32 kTracedReadBlock = 1000;
constexpr i16 kTracedColour = 10;
constexpr int kTracedSpanPoints = 5;

f64 TracedDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(a.x) - b.x, f64(a.y) - b.y);
}

bool TracedFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

bool Gone(f32 mark) { return mark == kTracedDeleted; }

// Distances are compared with the thresholds allowing for the rounding of
// the coordinates (the command snaps them to 0.001 mm first): a step of
// one pixel counts as one pixel long.
constexpr f64 kTracedSlack = 0.0015;
bool Exceeds(f64 d, f64 t) { return d > t + kTracedSlack; }
bool AtLeast(f64 d, f64 t) { return d >= t - kTracedSlack; }

// Steps from i to the next point in direction dir (+1 or -1) that is not
// deleted. A closed contour wraps and skips index 0 (it repeats the last
// point); an open one gives -1 past its ends.
i32 TracedStep(const TracedPointStore& s, i32 i, int dir) {
    for (i32 guard = 0; guard <= s.count; ++guard) {
        i += dir;
        if (s.closed) {
            if (i >= s.count) i = 1;
            if (i <= 0) i = s.count - 1;
        } else if (i < 0 || i >= s.count) {
            return -1;
        }
        if (!Gone(s.points[std::size_t(i)].value)) return i;
    }
    return -1;
}

// Walks from r to the first point farther than d from it; an open contour
// ends the walk at its end point. Returning r means the walk came back.
i32 TracedWalk(const TracedPointStore& s, i32 r, int dir, f64 d) {
    const TVectorRecord& pr = s.points[std::size_t(r)];
    i32 j = r;
    for (i32 guard = 0; guard <= s.count; ++guard) {
        const i32 n = TracedStep(s, j, dir);
        if (n < 0) return j;
        if (n == r) return r;
        if (Exceeds(TracedDistance(s.points[std::size_t(n)], pr), d)) return n;
        j = n;
    }
    return r;
}

// The turn from a through r to b exceeds 50 degrees; a zero-length side is
// no turn.
bool SharpTurn(const TVectorRecord& a, const TVectorRecord& r, const TVectorRecord& b, f64 k) {
    const f64 l1 = TracedDistance(r, a), l2 = TracedDistance(b, r);
    if (!(l1 > kTracedSamePoint) || !(l2 > kTracedSamePoint)) return false;
    const f64 sx = (f64(r.x) - a.x) / l1 + (f64(b.x) - r.x) / l2;
    const f64 sy = (f64(r.y) - a.y) / l1 + (f64(b.y) - r.y) / l2;
    return sx * sx + sy * sy < k;
}

// Intersection of the line through p1, p2 with the line through q1, q2;
// false for a zero-length direction or parallel lines.
bool LineCrossing(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& q1, const TVectorRecord& q2,
                  f64& x, f64& y) {
    const f64 dx1 = f64(p2.x) - p1.x, dy1 = f64(p2.y) - p1.y;
    const f64 dx2 = f64(q2.x) - q1.x, dy2 = f64(q2.y) - q1.y;
    const f64 l1 = std::hypot(dx1, dy1), l2 = std::hypot(dx2, dy2);
    if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
    const f64 det = dx1 * dy2 - dy1 * dx2;
    if (std::fabs(det) <= 1e-9 * l1 * l2) return false;
    const f64 t = ((f64(q1.x) - p1.x) * dy2 - (f64(q1.y) - p1.y) * dx2) / det;
    x = p1.x + t * dx1;
    y = p1.y + t * dy1;
    return std::isfinite(x) && std::isfinite(y);
}

// The indexes 1..count-1 that carry a distance mark, shortest step first
// (the lower index first among equal ones). Marks only ever leave the
// distance range, so the order stays valid while the examination runs.
std::vector<i32> StepOrder(const TracedPointStore& s) {
    std::vector<i32> order;
    order.reserve(std::size_t(s.count));
    for (i32 i = 1; i < s.count; ++i)
        if (s.points[std::size_t(i)].value < kTracedPlain) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](i32 a, i32 b) {
        return s.points[std::size_t(a)].value < s.points[std::size_t(b)].value;
    });
    return order;
}

// ---- The writer ----------------------------------------------------------------------

class TracedWriter {
public:
    TracedWriter(const TracedPointStore& s, const TTracedThresholds& t) : s_(s), t_(t) {}

    std::vector<TVectorRecord> Run() {
        const TVectorRecord* last = nullptr;
        if (s_.closed)
            for (i32 j = s_.count - 2; j >= 0 && !last; --j)
                if (s_.points[std::size_t(j)].value <= kTracedCorner) last = &s_.points[std::size_t(j)];
        if (last) previous_ = *last;
        hasPrevious_ = last != nullptr;
        InitCurveSmoother(sm_, kSmootherWindow, kTracedSpanPoints);
        for (i32 i = 0; i < s_.count; ++i) Take(i);
        Flush(nullptr);
        if (s_.closed && !out_.empty() && TracedDistance(out_.back(), first_) > kTracedSamePoint) Put(first_);
        return std::move(out_);
    }

private:
    // The next point marked at most 10000.0 after i, wrapping on a closed
    // contour; -1 when there is none.
    i32 NextKept(i32 i) const {
        for (i32 guard = 0; guard < s_.count; ++guard) {
            ++i;
            if (i >= s_.count) {
                if (!s_.closed) return -1;
                i = 1;
            }
            if (s_.points[std::size_t(i)].value <= kTracedCorner) return i;
        }
        return -1;
    }

    bool BecomesCorner(i32 i, const TVectorRecord& p) const {
        if (!hasPrevious_) return false;
        const i32 n = NextKept(i);
        if (n < 0) return false;
        const TVectorRecord& next = s_.points[std::size_t(n)];
        const f64 d1 = TracedDistance(p, previous_), d2 = TracedDistance(next, p);
        const f64 longer = std::max(d1, d2), shorter = std::min(d1, d2);
        // A point between a long side and a side of less than a tenth of
        // it is kept exact even when the short side is short: the smooth
        // span over the long side would otherwise bow out by a fraction
        // of its length.
        if (Exceeds(longer, t_.t1) && longer > 10.0 * shorter && shorter > kTracedSamePoint) return true;
        if (!(Exceeds(d1, t_.t1) && Exceeds(d2, t_.t1))) return false;
        return SharpTurn(previous_, p, next, t_.k);
    }

    void Take(i32 i) {
        const TVectorRecord& p = s_.points[std::size_t(i)];
        const f32 m = p.value;
        if (m == kTracedDropped || m >= kTracedDeleted) return;
        const bool corner = m == kTracedCorner || (m <= kTracedPlain && BecomesCorner(i, p));
        if (corner) {
            Flush(&p);
            Put(p);
            InitCurveSmoother(sm_, kSmootherWindow, kTracedSpanPoints);
            AddSmootherPoint(sm_, p);
        } else {
            if (out_.empty()) Put(p);
            AddSmootherPoint(sm_, p);
            for (i16 k = 0; k + 1 < sm_.count; ++k) Put(sm_.out[k]);
        }
        previous_ = p;
        hasPrevious_ = true;
    }

    // A point on the segment from q towards r, at most p from q.
    TVectorRecord Toward(const TVectorRecord& q, const TVectorRecord& r) const {
        const f64 d = TracedDistance(q, r);
        if (!(d > 0.0)) return q;
        const f64 f = std::min(0.5, t_.p / d);
        return MakeRecord(10, f32(q.x + f * (f64(r.x) - q.x)), f32(q.y + f * (f64(r.y) - q.y)));
    }

    // Empties the smoother before a corner (corner set) or at the end.
    void Flush(const TVectorRecord* corner) {
        if (sm_.state == kSmootherProducing) {
            FlushSmoother(sm_);
            for (i16 k = 0; k < sm_.count; ++k) Put(sm_.out[k]);
        } else if (sm_.state == kSmootherFull) {
            const TVectorRecord* h = sm_.held;
            Put(Toward(h[1], h[0]));
            Put(Toward(h[1], h[2]));
            if (corner) {
                Put(Toward(h[2], h[1]));
                Put(Toward(h[2], *corner));
            } else {
                Put(h[2]);
            }
        } else if (sm_.state == kSmootherTwoPoints) {
            Put(sm_.held[1]);
        }
        sm_.state = 0;
    }

    void Put(const TVectorRecord& p) {
        if (!TracedFinite(p)) return;
        const bool first = out_.empty();
        out_.push_back(MakeRecord(first ? 11 : 10, p.x, p.y, 0.0f));
        if (first) first_ = out_.back();
    }

    const TracedPointStore& s_;
    const TTracedThresholds& t_;
    TCurveSmoother sm_{};
    std::vector<TVectorRecord> out_;
    TVectorRecord previous_{}, first_{};
    bool hasPrevious_ = false;
};

void ShowTracedStatus(u8 status) {
    if (status == kTracedZPoint) ShowError(MessageText(i16(kMsgTracedZPoint), -kMessageTextLength));
    else if (status == kTracedLineWithoutMove) ShowError(MessageText(i16(kMsgTracedNotUsable), -kMessageTextLength));
    else if (status == kTracedTooLarge) ShowError(MessageText(i16(kMsgTracedNotUsable), -kMessageTextLength) + " 3");
}

void DrawTracedRecords(const std::vector<TVectorRecord>& recs) {
    CorrSetDrawMode(kDrawModeCopy, kTracedColour);
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) CorrMoveTo(r.x, r.y);
        else CorrLineTo(r.x, r.y);
    }
}

}  // namespace

// ---- Thresholds and loading ---------------------------------------------------------

TTracedThresholds TracedThresholds(u8 mode, f32 pixelSize) {
    TTracedThresholds t;
    const f64 p = pixelSize;
    t.p = p;
    if (mode == 0) {
        t.t1 = 4 * p;
        t.t2 = p / 2;
    } else if (mode == 1 || mode == 2) {
        t.t1 = 2 * p;
        t.t2 = 3 * p;
    } else {
        t.t1 = p;
        t.t2 = 3 * p;
    }
    t.t3 = 2 * t.t2;
    t.k = 2.0 + 2.0 * std::cos(50.0 * std::numbers::pi / 180.0);
    return t;
}

void LoadTracedContour(const std::vector<TVectorRecord>& records, std::size_t& at, TracedPointStore& store) {
    store.points.clear();
    store.count = 0;
    store.status = kTracedOk;
    store.closed = 0;
    store.keep = 0;
    TVectorRecord move{};
    bool haveMove = false, begun = false;
    for (; at < records.size(); ++at) {
        const TVectorRecord& r = records[at];
        if (r.kind == 11) {
            if (begun) break;  // the next contour starts here
            move = r;
            haveMove = true;
        } else if (r.kind == 10) {
            if (!haveMove) {
                store.status = kTracedLineWithoutMove;
                break;
            }
            if (!TracedFinite(r) || !TracedFinite(move)) {
                store.status = kTracedTooLarge;
                break;
            }
            if (!begun) {
                store.points.push_back(MakeRecord(11, move.x, move.y, 0.0f));
                begun = true;
            }
            if (i32(store.points.size()) >= kTracedPointsMax) {
                store.status = kTracedTooLarge;
                break;
            }
            const f32 d = f32(TracedDistance(r, store.points.back()));
            store.points.push_back(MakeRecord(10, r.x, r.y, std::min(d, 9998.0f)));
        } else if (r.kind == 12) {
            store.status = kTracedZPoint;
            break;
        }
    }
    if (store.status != kTracedOk) store.points.clear();
    store.count = i32(store.points.size());
}

// ---- The examination ----------------------------------------------------------------

void ExamineTracedContour(TracedPointStore& s, const TTracedThresholds& t) {
    s.count = i32(s.points.size());
    s.keep = 1;
    if (s.count < 2) return;
    s.closed = TracedDistance(s.points.front(), s.points.back()) <= kTracedSamePoint ? 1 : 0;
    auto pt = [&](i32 i) -> TVectorRecord& { return s.points[std::size_t(i)]; };
    const std::vector<i32> order = StepOrder(s);
    std::size_t next = 0;
    for (;;) {
        while (next < order.size() && !(pt(order[next]).value < kTracedPlain)) ++next;
        if (next >= order.size()) break;
        const i32 r = order[next];
        if (Exceeds(pt(r).value, t.p)) break;
        const i32 a = TracedWalk(s, r, -1, t.t2), b = TracedWalk(s, r, 1, t.t2);
        const i32 a3 = TracedWalk(s, r, -1, t.t3), b3 = TracedWalk(s, r, 1, t.t3);
        if (a == r || b == r || a3 == r || b3 == r || a == b) {
            if (s.closed) s.keep = 0;
            break;
        }
        const TVectorRecord R = pt(r);
        const bool corner = SharpTurn(pt(a3), R, pt(b3), t.k);
        if (TracedStep(s, r, -1) == a && TracedStep(s, r, 1) == b) {
            // R sits between two long segments.
            if (corner && AtLeast(TracedDistance(R, pt(a)), t.t1))
                pt(r).value = AtLeast(TracedDistance(pt(b), R), t.t1) ? kTracedCorner : kTracedDropped;
            else
                pt(r).value = kTracedPlain;
            continue;
        }
        f64 x = 0, y = 0;
        const i32 afterA = TracedStep(s, a, 1), beforeB = TracedStep(s, b, -1);
        const bool crossing = afterA >= 0 && beforeB >= 0 && LineCrossing(pt(a), pt(afterA), pt(beforeB), pt(b), x, y);
        if (crossing && std::hypot(x - R.x, y - R.y) < t.t2) {
            for (i32 i = afterA; i >= 0 && i != b; i = TracedStep(s, i, 1)) pt(i).value = kTracedDeleted;
            if (corner) {
                TVectorRecord& rr = pt(r);
                rr.x = f32(x);
                rr.y = f32(y);
                rr.value = kTracedCorner;
                if (r == s.count - 1 && s.closed) {
                    pt(0).x = f32(x);
                    pt(0).y = f32(y);
                }
            } else {
                pt(r).value = kTracedPlain;
            }
        } else {
            pt(r).value = kTracedPlain;
        }
    }
    // The first point of a closed contour repeats its last one.
    if (s.closed) {
        const f32 last = pt(s.count - 1).value;
        if (last == kTracedDeleted || last == kTracedDropped) pt(0).value = last;
    }
}

std::vector<TVectorRecord> WriteTracedContour(const TracedPointStore& store, const TTracedThresholds& t) {
    TracedWriter w(store, t);
    return w.Run();
}

// ---- The run over a file ------------------------------------------------------------

u8 RestoreTracedCorners(const std::string& source, const std::string& destination, u8 mode, f32 pixelSize,
                        u8 leastCount) {
    const TTracedThresholds t = TracedThresholds(mode, pixelSize);
    std::vector<TVectorRecord> records;
    {
        const i32 pendingError = CamError;
        CamError = 0;
        WorkFile in(source, 13, CorrIoFamily::Checked);
        if (!in.Reset()) return kTracedFileError;
        std::vector<TVectorRecord> block(static_cast<std::size_t>(kTracedReadBlock));
        for (;;) {
            const i32 got = in.BlockRead(block.data(), kTracedReadBlock);
            if (got > 0) records.insert(records.end(), block.begin(), block.begin() + got);
            if (got < kTracedReadBlock) break;
        }
        if (CamError != 0) return kTracedFileError;
        CamError = pendingError;
    }
    WorkFile out(destination, 13, CorrIoFamily::Checked);
    if (!out.Rewrite()) return kTracedFileError;
    if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) return kTracedTooLarge;
    std::vector<TVectorRecord> pending;
    bool writeFailed = false;
    auto writeOut = [&](bool all) {
        while (!writeFailed && (i32(pending.size()) >= kTracedWriteBlock || (all && !pending.empty()))) {
            const i32 n = std::min(i32(pending.size()), kTracedWriteBlock);
            if (out.BlockWrite(pending.data(), n) != n) writeFailed = true;
            pending.erase(pending.begin(), pending.begin() + n);
        }
    };
    TracedPointStore store;
    std::size_t at = 0;
    u8 status = kTracedOk;
    for (;;) {
        LoadTracedContour(records, at, store);
        if (store.status != kTracedOk) {
            status = store.status;
            break;
        }
        if (store.count == 0) break;
        if (store.count >= i32(leastCount)) {
            ExamineTracedContour(store, t);
            if (store.keep) {
                const std::vector<TVectorRecord> written = WriteTracedContour(store, t);
                DrawTracedRecords(written);
                pending.insert(pending.end(), written.begin(), written.end());
                writeOut(false);
            }
        }
        if (writeFailed) break;
        if (KernelEscPressed()) {
            CamError = 1;
            status = kTracedCancelled;
            break;
        }
    }
    writeOut(true);
    if (!out.Close()) writeFailed = true;
    if (writeFailed && status == kTracedOk) status = kTracedFileError;
    ShowTracedStatus(status);
    return status;
}

u8 SmoothContourFile(const std::string& source, const std::string& target, u8 mode, u8 leastCount, f32 tolerance) {
    const u8 status = RestoreTracedCorners(source, target, std::min<u8>(mode, 3), tolerance, leastCount);
    // Whatever ended the run early, the caller's next step must not take
    // the half-written target as a result.
    if (status != kTracedOk && CamError <= 0) CamError = 1;
    return status;
}

// ---- The optimisations --------------------------------------------------------------

void OptimiseAfterTracing(const std::string& file, u8 mode, f32 x) {
    f32 y = x;
    if (mode <= 2) y = x / 20.0f;
    else if (mode == 3) y = x / 15.0f;
    OptimisePathFile(file, 2, 0, y, y, 2.0f * y * y, 0.001f, 0.001f, kOptimiseSilent);
}

bool OptimiseTwoWays(const std::string& file, f32 x) {
    const f32 a = 1.05f * x;
    auto optimise = [&] { OptimisePathFile(file, 2, 0, a, a, 2.1f * x * x, 0.003f, 0.001f, 12); };
    auto cancelled = [] {
        if (!KernelEscPressed()) return false;
        CamError = 1;
        return true;
    };
    optimise();
    if (cancelled()) return false;
    std::string upper = file;
    for (char& c : upper) c = char(std::toupper(u8(c)));
    if (upper == "VEKAR1.TMP") return true;
    ReverseContours(file, 13);
    if (cancelled()) return false;
    optimise();
    if (cancelled()) return false;
    ReverseContours(file, CurrentLayerColor());
    return !cancelled();
}

}  // namespace quor
