// Sections: loop cutting; grid snapping; thinning; merging short segments;
// smoothing.
#include "toolpath/PointCleanup.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CrossingGrid.h"

namespace quor {

namespace {

constexpr f64 kClosed = 0.001;

std::vector<TVectorRecord> PointCleanupLoad(const std::string& name, bool& ok) {
    std::vector<TVectorRecord> recs;
    ok = ReadWholeFile(name, recs);
    return recs;
}

void PointCleanupSave(const std::string& name, const std::vector<TVectorRecord>& recs) {
    WriteRecordsAside(name, 13, recs.data(), i64(recs.size()), false);
}

bool PointCleanupIsPoint(u8 k) { return k == 10 || k == 11 || k == 12 || k == 27; }

// --- loops ----------------------------------------------------------------------

void CutLoops(std::vector<TVectorRecord>& c) {
    const i32 n = i32(c.size());
    if (n < 2) return;
    const bool closed = std::fabs(f64(c.front().x) - c.back().x) < kClosed &&
                        std::fabs(f64(c.front().y) - c.back().y) < kClosed;
    if (!closed) return;
    std::vector<u8> dropped(std::size_t(n), 0);
    if (n >= 4) {
        const i32 m = n - 1;  // positions 1..m, read round
        auto wrap = [m](i32 p) { return (p - 1) % m + 1; };
        for (i32 b = 1; b <= m; ++b) {
            if (dropped[std::size_t(b)]) continue;
            for (i32 step = 2; step <= 4; ++step) {
                const i32 k = wrap(b + step);
                if (step > 2 && std::abs(k - b) <= 1) continue;
                const TVectorRecord& p = c[std::size_t(b - 1)];
                const TVectorRecord& q = c[std::size_t(b)];
                const TVectorRecord& r = c[std::size_t(k - 1)];
                const TVectorRecord& s = c[std::size_t(k)];
                f64 t, u;
                if (!SegmentParameters(p.x, p.y, q.x, q.y, r.x, r.y, s.x, s.y, t, u)) continue;
                if (!(t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)) continue;
                c[std::size_t(b)].x = f32(p.x + t * (f64(q.x) - p.x));
                c[std::size_t(b)].y = f32(p.y + t * (f64(q.y) - p.y));
                // The points between b and k go.
                for (i32 d = 1; d < step; ++d) dropped[std::size_t(d == step - 1 ? k - 1 : wrap(b + d))] = 1;
                break;
            }
        }
    }
    std::vector<TVectorRecord> kept;
    kept.reserve(c.size());
    for (i32 i = 0; i < n; ++i)
        if (!dropped[std::size_t(i)]) kept.push_back(c[std::size_t(i)]);
    if (kept.empty()) {
        c.clear();
        return;
    }
    kept.front().kind = 11;
    kept.front().x = kept.back().x;
    kept.front().y = kept.back().y;
    c.swap(kept);
}

}  // namespace

void RemoveContourLoops(const std::string& name) {
    bool ok = false;
    const std::vector<TVectorRecord> in = PointCleanupLoad(name, ok);
    if (!ok) return;
    std::vector<TVectorRecord> out, c;
    out.reserve(in.size());
    auto flush = [&] {
        CutLoops(c);
        out.insert(out.end(), c.begin(), c.end());
        c.clear();
    };
    for (const TVectorRecord& r : in) {
        if (r.kind == 11) {
            flush();
            c.push_back(r);
        } else if ((r.kind == 10 || r.kind == 12) && !c.empty()) {
            c.push_back(r);
        }
    }
    flush();
    PointCleanupSave(name, out);
}

// --- grid ----------------------------------------------------------------------

void SnapPointsToGrid(const std::string& name, u8 flags, f32 step) {
    bool ok = false;
    std::vector<TVectorRecord> recs = PointCleanupLoad(name, ok);
    if (!ok) return;
    const f64 g = step > 0.0f ? f64(step) : 1.0;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    TVectorRecord prev{};
    prev.kind = 0;
    bool held = false;
    TVectorRecord hold{};
    auto release = [&] {
        if (held) out.push_back(hold);
        held = false;
    };
    for (TVectorRecord r : recs) {
        if (PointCleanupIsPoint(r.kind)) {
            r.x = f32(std::round(f64(r.x) / g) * g);
            r.y = f32(std::round(f64(r.y) / g) * g);
        }
        const bool samePlace = r.x == prev.x && r.y == prev.y;
        if (r.kind == 10 || r.kind == 11) {
            if (r.kind == 11) release();
            if (prev.kind == 0 || prev.kind == 12 || !samePlace) {
                held = false;
                out.push_back(r);
                prev = r;
            } else if (r.kind == 10 && prev.kind == 11 && !held) {
                // On its move: kept only when the contour ends here.
                hold = r;
                held = true;
            } else if (r.kind == 11) {
                out.push_back(r);
                prev = r;
            }
            continue;
        }
        if (r.kind == 12 || r.kind == 27) {
            release();
            if (prev.kind == 11 || !samePlace || r.value != prev.value || prev.kind == 0) {
                out.push_back(r);
                prev = r;
            }
            continue;
        }
        release();
        if (r.kind == 128 && (flags & kSnapDropLayers)) continue;
        out.push_back(r);
        prev = TVectorRecord{};
        prev.kind = 0;
    }
    release();
    PointCleanupSave(name, out);
}

// --- thinning --------------------------------------------------------------------

void ThinPathPoints(TRecordBuffer& b, f32 distance) {
    i32 w = 0;
    const TVectorRecord* finalPt = nullptr;
    TVectorRecord finalCopy{};
    for (i32 i = 0; i < b.count; ++i) {
        const TVectorRecord r = b.records[i];
        if (!PointCleanupIsPoint(r.kind)) continue;
        finalCopy = r;
        finalPt = &finalCopy;
        if (w > 0) {
            const TVectorRecord& last = b.records[w - 1];
            const bool afterMove = last.kind == 11 && r.kind == 10;
            if (!afterMove && std::hypot(f64(r.x) - last.x, f64(r.y) - last.y) <= distance) continue;
        }
        b.records[w++] = r;
    }
    if (w > 0 && finalPt != nullptr) {
        TVectorRecord& last = b.records[w - 1];
        if (std::memcmp(&last, finalPt, sizeof last) != 0) last = *finalPt;
    }
    b.count = w;
}

// --- short segments -------------------------------------------------------------

namespace {

struct TPointCleanupP3 {
    TVectorRecord rec;
    f64 z;
};

f64 Dist3(const TPointCleanupP3& a, const TPointCleanupP3& b) {
    const f64 dx = f64(a.rec.x) - b.rec.x, dy = f64(a.rec.y) - b.rec.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void MergeShortSegments(const std::string& name, f32 length) {
    bool ok = false;
    const std::vector<TVectorRecord> in = PointCleanupLoad(name, ok);
    if (!ok) return;
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    f64 depth = 0.0;
    TPointCleanupP3 a{}, bp{};
    i32 fill = 0;  // 0 empty, 1 A, 2 A and B
    const f64 len = length;
    auto writeB = [&] {
        if (fill == 2) {
            out.push_back(bp.rec);
            a = bp;
            fill = 1;
        }
    };
    for (const TVectorRecord& r : in) {
        if (r.kind == 10 || r.kind == 12 || r.kind == 27) {
            TPointCleanupP3 c{r, r.kind == 10 ? depth : f64(r.value)};
            if (fill == 0) {
                // A window that starts empty writes its first point: it is
                // part of the path.
                out.push_back(r);
                a = c;
                fill = 1;
            } else if (fill == 1) {
                bp = c;
                fill = 2;
            } else if (Dist3(c, bp) >= len) {
                writeB();
                bp = c;
                fill = 2;
            } else if (Dist3(a, bp) <= 3.0 * len) {
                bp = c;
            } else {
                const f64 d = Dist3(a, bp), f = (d - len) / d;
                bp.rec.x = f32(a.rec.x + f * (f64(bp.rec.x) - a.rec.x));
                bp.rec.y = f32(a.rec.y + f * (f64(bp.rec.y) - a.rec.y));
                bp.z = a.z + f * (bp.z - a.z);
                if (bp.rec.kind != 10) bp.rec.value = f32(bp.z);
                writeB();
                bp = c;
                fill = 2;
            }
            continue;
        }
        writeB();
        out.push_back(r);
        if (r.kind == 11) {
            a = TPointCleanupP3{r, 0.0};
            fill = 1;
            continue;
        }
        if (r.kind == 156) depth = r.y;
        if (r.kind == 9) depth = 0.0;
        fill = 0;
    }
    writeB();
    PointCleanupSave(name, out);
}

// --- smoothing --------------------------------------------------------------------

namespace {

// Alternating weights of the two averaging steps: the negative one gives
// back the shrink of the positive one, so that a gentle curve keeps its
// size while a zigzag from point to point goes in the first step.
constexpr f64 kSmoothPull = 0.5, kSmoothPush = -0.5;
constexpr int kSmoothRounds = 30;

struct TSmoothXY {
    f64 x, y;
};

// Smooths the run of records at the indices; the original positions bound
// every move to the tolerance.
void SmoothRun(std::vector<TVectorRecord>& recs, const std::vector<i32>& run, f64 tolerance, bool ringAllowed) {
    const std::size_t n = run.size();
    if (n < 3) return;
    const TVectorRecord& first = recs[std::size_t(run.front())];
    const TVectorRecord& last = recs[std::size_t(run.back())];
    // A run that ends where it began: its points (the end counted once)
    // form a ring.
    const bool closed = ringAllowed && n >= 4 && std::fabs(f64(first.x) - last.x) <= kClosed &&
                        std::fabs(f64(first.y) - last.y) <= kClosed;
    const std::size_t m = closed ? n - 1 : n;
    std::vector<TSmoothXY> orig(m), cur(m), next(m);
    for (std::size_t i = 0; i < m; ++i) orig[i] = {recs[std::size_t(run[i])].x, recs[std::size_t(run[i])].y};
    cur = orig;
    for (int round = 0; round < 2 * kSmoothRounds; ++round) {
        const f64 w = round % 2 == 0 ? kSmoothPull : kSmoothPush;
        next = cur;
        for (std::size_t i = closed ? 0 : 1; i < (closed ? m : m - 1); ++i) {
            const TSmoothXY& a = cur[(i + m - 1) % m];
            const TSmoothXY& b = cur[(i + 1) % m];
            TSmoothXY q{cur[i].x + w * ((a.x + b.x) / 2 - cur[i].x), cur[i].y + w * ((a.y + b.y) / 2 - cur[i].y)};
            const f64 dx = q.x - orig[i].x, dy = q.y - orig[i].y, d = std::hypot(dx, dy);
            if (d > tolerance) q = {orig[i].x + dx * tolerance / d, orig[i].y + dy * tolerance / d};
            next[i] = q;
        }
        cur.swap(next);
    }
    for (std::size_t i = 0; i < n; ++i) {
        TVectorRecord& r = recs[std::size_t(run[i])];
        const TSmoothXY& p = cur[i % m];
        r.x = f32(p.x);
        r.y = f32(p.y);
    }
}

}  // namespace

void SmoothPathPoints(const std::string& name, f32 tolerance) {
    if (!(tolerance > 0.0f)) return;
    bool ok = false;
    std::vector<TVectorRecord> recs = PointCleanupLoad(name, ok);
    if (!ok) return;
    std::vector<i32> run;
    auto finish = [&](bool ringAllowed) {
        SmoothRun(recs, run, tolerance, ringAllowed);
        run.clear();
    };
    for (i32 i = 0; i < i32(recs.size()); ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        const bool finite = std::isfinite(r.x) && std::isfinite(r.y);
        if ((r.kind == 10 || r.kind == 12) && finite) {
            run.push_back(i);
        } else if ((r.kind == 11 || r.kind == 27) && finite) {
            finish(true);
            run.push_back(i);
        } else {
            // Arcs and curves (13 to 19) start at the point before them: it
            // ends the run and stays, even where the run closes.
            finish(r.kind < 13 || r.kind > 19);
        }
    }
    finish(true);
    PointCleanupSave(name, recs);
}

}  // namespace quor
