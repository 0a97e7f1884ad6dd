#include "clearing/PathSampling.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"
#include "toolpath/CorrFiles.h"

namespace quor {

u8 PathZSignMode = 0;

namespace {

// ---- The reduction window ------------------------------------------------------------

constexpr i32 kSampleWindowSize = 11;

struct TSampleWindow {
    TVectorRecord w[kSampleWindowSize]{};
    i32 n = 0;
};
TSampleWindow gSampleWindow;

TVectorRecord SamplePoint(f64 x, f64 y, f64 z) { return MakeRecord(12, f32(x), f32(y), f32(z)); }

f64 SampleDist3Squared(const TVectorRecord& a, f64 x, f64 y, f64 z) {
    const f64 dx = f64(a.x) - x, dy = f64(a.y) - y, dz = f64(a.value) - z;
    return dx * dx + dy * dy + dz * dz;
}

bool SampleRecordIsPosition(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::fabs(r.x) <= kSampleCoordinateLimit &&
           std::fabs(r.y) <= kSampleCoordinateLimit;
}

// ---- The relief in memory --------------------------------------------------------------

struct TSampleGrid {
    const TReliefRaster* raster = nullptr;
    bool isFloat = false;
    i32 rows = 0, columns = 0;
    f64 dx = 1, dy = 1, dz = 1, x0 = 0, y0 = 0, z0 = 0;
    f64 topRaw = 0, topMm = 0;
    f64 maxDepth = 0;
    const TToolHeights* exact = nullptr;  // exact tip heights instead of the blend
    f64 exactReference = 0;
    i64 hint = -1;  // the grid point the last exact query rested on
};

// The grid value of file row r, column i.
inline f64 SampleCell(const TSampleGrid& g, i32 r, i32 i) {
    return g.isFloat ? f64(g.raster->FloatRow(r)[i]) : f64(g.raster->Row(r)[i]);
}

// The exact path depth under (x, y) (0 where no grid point lies under the
// cutter) and the grid point the cutter rests on. The point the last
// query rested on is tried first: the path walks in small steps.
// The depth of a tip height found by a query resting on witness.
f64 ExactDepthOf(TSampleGrid& g, bool found, f64 tip, i64 witness) {
    if (witness >= 0) g.hint = witness;
    if (!found) return 0.0;
    const f64 z = g.exactReference - tip;
    if (z > g.maxDepth) g.maxDepth = z;
    return z;
}

f64 SampleExactDepth(TSampleGrid& g, f64 x, f64 y, i64& witness) {
    f64 tip = 0;
    const bool found = ToolTipHeight(*g.exact, x, y, tip, witness, g.hint);
    return ExactDepthOf(g, found, tip, witness);
}

// The same at a column line of the grid, for a row of samples at height y
// (a pass along the rows): through the kernel of that row.
f64 SampleExactDepthOnColumn(TSampleGrid& g, i32 column, f64 y, TRowKernel& kernel, i64& witness) {
    f64 tip = 0;
    const bool found = ToolTipHeightOnColumn(*g.exact, column, y, kernel, tip, witness);
    return ExactDepthOf(g, found, tip, witness);
}

// The path depth under (x, y): bilinear in the cell that truncation toward
// zero gives; 0 outside the grid.
f64 SampleHeightAt(TSampleGrid& g, f64 x, f64 y) {
    if (g.exact) {
        i64 witness = -1;
        return SampleExactDepth(g, x, y, witness);
    }
    const f64 u = (x - g.x0) / g.dx, v = (y - g.y0) / g.dy;
    // trunc(u) in 0 .. columns - 2 and trunc(v) in 0 .. rows - 2; a number
    // that is none fails both tests.
    if (!(u > -1.0 && u < f64(g.columns - 1)) || !(v > -1.0 && v < f64(g.rows - 1))) return 0.0;
    const i32 i = i32(u), j = i32(v);
    const i32 r = g.rows - 1 - j;
    const f64 fx = u - i, fy = v - j;
    const f64 v00 = SampleCell(g, r, i), v01 = SampleCell(g, r, i + 1);
    const f64 v10 = SampleCell(g, r - 1, i), v11 = SampleCell(g, r - 1, i + 1);
    const f64 a = v00 + fx * (v01 - v00);
    const f64 b = v10 + fx * (v11 - v10);
    const f64 w = a + fy * (b - a);
    f64 z;
    if (g.isFloat) z = PathZSignMode ? std::max(0.0, -g.z0) - w : g.topMm - w;
    else z = PathZSignMode ? std::max(0.0, -g.z0) - w * g.dz : (g.topRaw - w) * g.dz;
    if (z > g.maxDepth) g.maxDepth = z;
    return z;
}

bool SampleStepUsable(f32 s) { return std::isfinite(s) && s > 0.0f; }

}  // namespace

// ---- Reduction ---------------------------------------------------------------------------

void RestartReduction(const TVectorRecord& p) {
    gSampleWindow.w[0] = p;
    gSampleWindow.n = 1;
}

i32 ReductionWindowCount() { return gSampleWindow.n; }

bool ReduceSampledPoint(const TVectorRecord& p, f32 tolerance, TVectorRecord& written) {
    TSampleWindow& s = gSampleWindow;
    const f64 t = s.n <= 5 ? f64(tolerance) : s.n <= 9 ? f64(tolerance) * 0.5 : f64(tolerance) * 0.2;
    if (s.n < 2) {
        s.w[s.n++] = p;
        return false;
    }
    if (s.n <= 10) {
        s.w[s.n++] = p;
        const i32 k = s.n - 1;
        const TVectorRecord& a = s.w[0];
        const TVectorRecord& e = s.w[k];
        const f64 ex = f64(e.x) - a.x, ey = f64(e.y) - a.y, ez = f64(e.value) - a.value;
        for (i32 i = 1; i < k; ++i) {
            const f64 f = f64(i) / k;
            if (SampleDist3Squared(s.w[i], a.x + f * ex, a.y + f * ey, a.value + f * ez) > t * t) {
                written = s.w[k - 1];
                s.w[0] = written;
                s.w[1] = p;
                s.n = 2;
                return true;
            }
        }
        return false;
    }
    // A full window: the newest point is only compared by height with the
    // line from W[0] through W[9] (proportional to the XY distance).
    const TVectorRecord& a = s.w[0];
    const f64 px = f64(p.x) - a.x, py = f64(p.y) - a.y;
    const f64 qx = f64(s.w[9].x) - a.x, qy = f64(s.w[9].y) - a.y;
    const f64 e2 = qx * qx + qy * qy;
    // W[9] on W[0] gives no line to compare with: the point counts as off it.
    const bool off = e2 == 0.0 || std::fabs(f64(p.value) - (a.value + std::sqrt((px * px + py * py) / e2) *
                                                                         (f64(s.w[9].value) - a.value))) > t;
    if (off) {
        written = s.w[10];
        s.w[0] = written;
        s.w[1] = p;
        s.n = 2;
        return true;
    }
    s.w[10] = p;
    return false;
}

// ---- Writing ------------------------------------------------------------------------------

bool OpenSampleWriter(TSampleWriter& w, std::string_view name) {
    w.buffer.clear();
    w.buffer.reserve(std::size_t(kSampleBufferRecords));
    w.haveLast = false;
    w.failed = false;
    GuardedRewrite(w.file, name, 13);
    return w.file.IsOpen();
}

namespace {
void SampleFlush(TSampleWriter& w) {
    if (w.buffer.empty()) return;
    if (w.file.IsOpen() && !w.failed) {
        i32 done = 0;
        GuardedBlockWrite(w.file, w.buffer.data(), i32(w.buffer.size()), done);
        if (done != i32(w.buffer.size())) w.failed = true;
    }
    w.buffer.clear();
}
void SampleAppend(TSampleWriter& w, const TVectorRecord& r) {
    if (i32(w.buffer.size()) >= kSampleBufferRecords) SampleFlush(w);
    w.buffer.push_back(r);
    w.last = r;
    w.haveLast = true;
}
}  // namespace

void EmitSampledRecord(TSampleWriter& w, const TVectorRecord& r) {
    if (w.haveLast && w.last.kind == r.kind && w.last.x == r.x && w.last.y == r.y) return;
    SampleAppend(w, r);
}

void CloseSampleWriter(TSampleWriter& w) {
    SampleFlush(w);
    if (w.file.IsOpen()) GuardedClose(w.file);
}

// ---- Sampling -------------------------------------------------------------------------------

void SamplePathFile(std::string_view inputName, std::string_view outputName, std::string_view reliefName,
                    const TReliefHeader& header, f32 zOffset, f32 sampleStep, f32& maximumDepth, f32 tolerance) {
    SamplePathFile(inputName, outputName, reliefName, header, zOffset, sampleStep, maximumDepth, tolerance, nullptr);
}

// ---- Following the exact heights from both sides ---------------------------------------

namespace {

// A sample along a segment: its distance from the segment's start, its
// depth and the grid point the cutter rests on there (-1: none).
struct TFollowSample {
    f64 s, z;
    i64 w;
};

struct TFollowSegment {
    TSampleGrid* g;
    f64 cx, cy, ux, uy;  // start, unit direction
    f64 tol;
    std::vector<TFollowSample>* samples;
    TFollowSample At(f64 s) const {
        TFollowSample q{s, 0.0, -1};
        q.z = SampleExactDepth(*g, cx + s * ux, cy + s * uy, q.w);
        return q;
    }
    // Whether the grid point one sample rests on still lies under the
    // cutter at the other: then the exact heights between them stand at
    // least as high as that point alone holds the cutter (its drop is
    // concave along the move), and no well lies between them that the
    // middle could miss.
    bool Covered(const TFollowSample& a, const TFollowSample& b) const {
        const TToolHeights& h = *g->exact;
        return ToolHeightsReaches(h, a.w, cx + b.s * ux, cy + b.s * uy) ||
               ToolHeightsReaches(h, b.w, cx + a.s * ux, cy + a.s * uy);
    }
    // Where along the segment the cutter leaves the reach of grid point w
    // (forward: past its projection; else before it, where it comes into
    // reach), and how far either side of that the segment lies clear of
    // the reach's edge by kFollowEdgeClear (a written point's coordinates
    // are rounded); false when the segment's line passes beyond the reach.
    bool ReachEdge(i64 w, bool forward, f64& s, f64& clear) const {
        const TToolHeights& h = *g->exact;
        if (w < 0) return false;
        const f64 qx = h.x0 + f64(w % h.columns) * h.dx - cx, qy = h.y0 + f64(w / h.columns) * h.dy - cy;
        const f64 along = qx * ux + qy * uy, perp2 = qx * qx + qy * qy - along * along;
        const f64 r2 = h.cutter.reach * h.cutter.reach;
        if (!(perp2 < r2)) return false;
        const f64 half = std::sqrt(r2 - perp2);
        s = forward ? along + half : along - half;
        // The distance from the point grows by half / reach per mm along
        // the segment there.
        clear = std::max(kFollowShortest / 2, kFollowEdgeClear * h.cutter.reach / half);
        return true;
    }
};

// The samples between a and b (a already in the list, b not yet) where the
// straight move from a to b strays from the exact heights by more than the
// tolerance: the middle while it strays there, and while no grid point
// holds the cutter at both ends (a wall's edge, a gap the cutter drops
// into); a step narrower than kFollowShortest gets a corner at the lower
// side's position at the upper side's depth, so the move goes straight
// down (or up) there.
void FollowRefine(const TFollowSegment& f, const TFollowSample& a, const TFollowSample& b, i32 depth) {
    const bool open = !f.Covered(a, b);
    if (!(std::fabs(b.z - a.z) > f.tol) && !open) return;
    if (b.s - a.s <= kFollowShortest || depth >= 40) {
        if (!(std::fabs(b.z - a.z) > f.tol)) return;
        // Depths grow downward: the upper side has the smaller depth.
        f.samples->push_back(a.z < b.z ? TFollowSample{b.s, a.z, b.w} : TFollowSample{a.s, b.z, a.w});
        return;
    }
    // Where the cutter leaves the grid point the upper side rests on (or
    // comes onto it), the heights drop (or rise) unless another point
    // takes over: both sides of that edge are looked at first.
    const bool upperFirst = a.z < b.z;
    f64 edge = 0, half = 0;
    if (f.ReachEdge(upperFirst ? a.w : b.w, upperFirst, edge, half) && edge - 2 * half > a.s &&
        edge + 2 * half < b.s) {
        const TFollowSample m1 = f.At(edge - half), m2 = f.At(edge + half);
        FollowRefine(f, a, m1, depth + 1);
        f.samples->push_back(m1);
        // The step at the edge itself (a sample nearer to it could fall to
        // the other side once written): straight down or up at the lower
        // side's sample.
        if (std::fabs(m2.z - m1.z) > f.tol)
            f.samples->push_back(m1.z < m2.z ? TFollowSample{m2.s, m1.z, m2.w} : TFollowSample{m1.s, m2.z, m1.w});
        f.samples->push_back(m2);
        FollowRefine(f, m2, b, depth + 1);
        return;
    }
    const TFollowSample m = f.At((a.s + b.s) / 2);
    if (!open && !(std::fabs(m.z - (a.z + b.z) / 2) > f.tol)) return;
    FollowRefine(f, a, m, depth + 1);
    f.samples->push_back(m);
    FollowRefine(f, m, b, depth + 1);
}

// The distances along the segment (0 < s < length, ascending) at which it
// crosses a column line x0 + k dx or a row line y0 + j dy of the grid.
void FollowGridCrossings(const TFollowSegment& f, f64 length, const TToolHeights& h, i32 split, std::vector<f64>& along) {
    along.clear();
    auto family = [&](f64 start, f64 u, f64 origin, f64 step, std::vector<f64>& out) {
        if (!(std::fabs(u) > 1e-12)) return;
        const f64 a = (start - origin) / step, b = (start + length * u - origin) / step;
        const f64 k1 = std::floor(std::min(a, b)) + 1.0, k2 = std::ceil(std::max(a, b)) - 1.0;
        if (!(k2 - k1 < 1e7)) return;  // no number, or a segment far beyond any relief
        for (f64 k = k1; k <= k2; k += 1.0) out.push_back((origin + k * step - start) / u);
        if (u < 0.0) std::reverse(out.begin(), out.end());
    };
    std::vector<f64> rows;
    family(f.cx, f.ux, h.x0, h.dx / split, along);
    family(f.cy, f.uy, h.y0, h.dy / split, rows);
    if (!rows.empty()) {
        const std::size_t n = along.size();
        along.insert(along.end(), rows.begin(), rows.end());
        std::inplace_merge(along.begin(), along.begin() + std::ptrdiff_t(n), along.end());
        // Where a column and a row cross on the segment, one sample serves.
        along.erase(std::unique(along.begin(), along.end(), [](f64 a, f64 b) { return b - a < 1e-9; }), along.end());
    }
    while (!along.empty() && !(along.back() < length - 1e-9)) along.pop_back();
    std::size_t skip = 0;
    while (skip < along.size() && !(along[skip] > 1e-9)) ++skip;
    along.erase(along.begin(), along.begin() + std::ptrdiff_t(skip));
}

// Whether the straight move over the samples i, i + 1 may stray from the
// exact heights between them: no grid point holds the cutter at both
// (FollowRefine), or they differ by more than the tolerance, and by more
// than the tolerance from what the slopes beside them continue (a smooth
// slope is left to the samples; a wall, or the cutter leaving its edge,
// is looked into). With notches (a cutter that stands more than
// the tolerance higher half a grid step off its tip, a V-cutter: the tip
// drops between the grid points, and on a slope the cut of a grid point
// is decided there) every sloping stretch is looked into.
bool FollowStrays(const TFollowSegment& f, const std::vector<TFollowSample>& b, std::size_t i, bool notches) {
    const f64 len = b[i + 1].s - b[i].s, rise = b[i + 1].z - b[i].z, tol = f.tol;
    if (!f.Covered(b[i], b[i + 1])) return true;
    if (!(std::fabs(rise) > tol)) return false;
    if (notches) return true;
    f64 slope = 0;
    i32 n = 0;
    if (i > 0 && b[i].s - b[i - 1].s > 0.0) {
        slope += (b[i].z - b[i - 1].z) / (b[i].s - b[i - 1].s);
        ++n;
    }
    if (i + 2 < b.size() && b[i + 2].s - b[i + 1].s > 0.0) {
        slope += (b[i + 2].z - b[i + 1].z) / (b[i + 2].s - b[i + 1].s);
        ++n;
    }
    if (n == 0) return true;
    return std::fabs(rise - len * slope / f64(n)) > tol;
}

// The finishing's walk along the segments of a contour: the samples of
// each segment (where it crosses the grid's columns and rows, its end),
// refined where the exact heights stray from the straight move between
// them, then thinned: a sample is written where the straight move from the
// last written point could not reach the next one without passing farther
// than the tolerance from a sample between them (the slopes allowed from
// the last written point narrow to a band as the samples come).
class TExactFollower {
public:
    TExactFollower(TSampleGrid& g, TSampleWriter& out, f64 offset, f32 tolerance)
        : g_(g), out_(out), offset_(offset), tol_(ToolHeightsWorkingTolerance(tolerance)) {
        // A cutter that stands more than the tolerance higher half a grid
        // step off its tip (a V-cutter) drops between the grid points: its
        // samples lie at half the grid step, and every sloping stretch is
        // looked into.
        notches_ = g.exact != nullptr &&
                   g.exact->cutter.At(std::min(g.exact->dx, g.exact->dy) / 2 + g.exact->cutter.slack) > tol_;
    }
    // The depth at a contour's start, which the caller writes.
    f64 Start(f64 x, f64 y) {
        last_ = TFollowSample{0.0, 0.0, -1};
        last_.z = SampleExactDepth(g_, x, y, last_.w);
        return last_.z;
    }
    // The segment from (x1, y1), where the last point was written, to (x2, y2).
    void To(f64 x1, f64 y1, f64 x2, f64 y2) {
        const f64 length = std::hypot(x2 - x1, y2 - y1);
        const TFollowSegment f{&g_, x1, y1, (x2 - x1) / length, (y2 - y1) / length, tol_, &samples_};
        base_.clear();
        base_.push_back({0.0, last_.z, last_.w});
        FollowGridCrossings(f, length, *g_.exact, notches_ ? 2 : 1, along_);
        const TToolHeights& h = *g_.exact;
        if (y1 == y2 && !notches_) {
            // Along a row: every sample lies on a column line at the same
            // height, and one kernel serves them all.
            for (const f64 s : along_) {
                TFollowSample q{s, 0.0, -1};
                q.z = SampleExactDepthOnColumn(g_, i32(std::lround((x1 + s * f.ux - h.x0) / h.dx)), y1, kernel_, q.w);
                base_.push_back(q);
            }
        } else {
            for (const f64 s : along_) base_.push_back(f.At(s));
        }
        TFollowSample end{length, 0.0, -1};
        end.z = SampleExactDepth(g_, x2, y2, end.w);
        base_.push_back(end);
        samples_.clear();
        samples_.push_back(base_.front());
        for (std::size_t i = 0; i + 1 < base_.size(); ++i) {
            if (FollowStrays(f, base_, i, notches_)) FollowRefine(f, base_[i], base_[i + 1], 0);
            samples_.push_back(base_[i + 1]);
        }
        Thin(x1, y1, x2, y2, length, f.ux, f.uy);
        last_ = samples_.back();
    }

private:
    void Thin(f64 x1, f64 y1, f64 x2, f64 y2, f64 length, f64 ux, f64 uy) {
        auto put = [&](const TFollowSample& q) {
            if (q.s >= length) Put(x2, y2, q.z);
            else Put(x1 + q.s * ux, y1 + q.s * uy, q.z);
        };
        TFollowSample anchor = samples_.front();
        f64 lo = -1e300, hi = 1e300;
        std::size_t pending = 0;  // the farthest sample the move from the anchor reaches (0: none)
        for (std::size_t k = 1; k < samples_.size(); ++k) {
            const TFollowSample& q = samples_[k];
            const f64 d = q.s - anchor.s;
            if (d > 0.0) {
                const f64 slope = (q.z - anchor.z) / d;
                if (slope >= lo && slope <= hi) {
                    lo = std::max(lo, (q.z - tol_ - anchor.z) / d);
                    hi = std::min(hi, (q.z + tol_ - anchor.z) / d);
                    pending = k;
                    continue;
                }
            }
            // Out of reach (or straight down from the anchor): the last
            // sample reached is written and becomes the anchor; the next
            // one always lies within reach of it, but straight down.
            if (pending != 0) {
                put(samples_[pending]);
                anchor = samples_[pending];
                pending = 0;
            }
            const f64 d2 = q.s - anchor.s;
            if (d2 > 0.0) {
                lo = (q.z - tol_ - anchor.z) / d2;
                hi = (q.z + tol_ - anchor.z) / d2;
                pending = k;
            } else {
                put(q);
                anchor = q;
                lo = -1e300;
                hi = 1e300;
            }
        }
        if (pending != 0) put(samples_[pending]);
    }
    // Only a record equal to the last one in every field is left out, so
    // that a move straight down keeps both of its ends.
    void Put(f64 x, f64 y, f64 z) {
        const TVectorRecord p = SamplePoint(x, y, z - offset_);
        if (out_.haveLast && out_.last.kind == p.kind && out_.last.x == p.x && out_.last.y == p.y &&
            out_.last.value == p.value)
            return;
        SampleAppend(out_, p);
    }

    TSampleGrid& g_;
    TSampleWriter& out_;
    f64 offset_, tol_;
    bool notches_ = false;
    TFollowSample last_{0.0, 0.0, -1};  // the point written last
    std::vector<TFollowSample> base_, samples_;
    std::vector<f64> along_;
    TRowKernel kernel_;
};

}  // namespace

void SamplePathFile(std::string_view inputName, std::string_view outputName, std::string_view reliefName,
                    const TReliefHeader& header, f32 zOffset, f32 sampleStep, f32& maximumDepth, f32 tolerance,
                    const TToolHeights* exact, TExactSides sides) {
    const bool isFloat = header.kind == kReliefKindFloat || header.subKind == kReliefKindFloat;
    maximumDepth = 0;
    if (isFloat && ReliefIoState > 0) return;
    TSampleGrid g;
    TReliefRaster raster;
    if (exact && exact->Loaded()) {
        g.exact = exact;
        g.exactReference = ToolHeightsDepthReference(*exact, PathZSignMode != 0);
        g.isFloat = isFloat;
        const bool own = SampleStepUsable(header.dx) && SampleStepUsable(header.dy);
        g.dx = own ? header.dx : exact->dx;
        g.dy = own ? header.dy : exact->dy;
    } else {
        const i16 stateBefore = ReliefIoState;
        if (isFloat) LoadFloatRasterFile(reliefName, raster);
        else LoadReliefRecord(reliefName, raster);
        if (raster.Rows() == 0 || (stateBefore == 0 && ReliefIoState > 0)) {
            if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
            return;
        }
        const TReliefHeader& h = raster.header;
        if (!SampleStepUsable(h.dx) || !SampleStepUsable(h.dy)) {
            ReliefIoState = kReliefIoRefused;
            return;
        }
        g.raster = &raster;
        g.isFloat = raster.IsFloat();
        g.rows = raster.Rows();
        g.columns = raster.Columns();
        g.dx = h.dx;
        g.dy = h.dy;
        g.dz = h.dz;
        g.x0 = h.x0;
        g.y0 = h.y0;
        g.z0 = h.z0;
        g.topRaw = h.zmax;
        g.topMm = h.zmaxMm;
    }

    f64 step = std::max(std::min(g.dx, g.dy), f64(sampleStep) / 8.0);
    if (!(step > 0.0) || !std::isfinite(step)) step = std::min(g.dx, g.dy);
    const bool draw = zOffset >= 0.0f;
    const f64 offset = zOffset < 0.0f || !std::isfinite(zOffset) ? 0.0 : f64(zOffset);

    TFile in;
    GuardedReset(in, inputName, 13, 0);
    TSampleWriter out;
    OpenSampleWriter(out, outputName);
    if (!in.IsOpen() || !out.file.IsOpen()) {
        if (in.IsOpen()) GuardedClose(in);
        CloseSampleWriter(out);
        return;
    }
    if (draw) ReliefSetDrawMode(kDrawModeCopy, 13);

    const i32 block = g.isFloat ? kSampleFloatBlock : kSampleInt16Block;
    std::vector<TVectorRecord> records(std::size_t(block), TVectorRecord{});
    f64 cx = g.isFloat ? -10.0 : -10000.0, cy = cx;
    bool newContour = true;
    auto emitPoint = [&](f64 x, f64 y, f64 z) { EmitSampledRecord(out, SamplePoint(x, y, z - offset)); };
    TExactFollower follower(g, out, offset, tolerance);
    const bool follow = sides == TExactSides::Both && g.exact != nullptr;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(in, records.data(), block, got);
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = records[std::size_t(k)];
            if (!SampleRecordIsPosition(r)) continue;
            if (r.kind == 11) {
                newContour = true;
            } else if (r.kind == 10) {
                if (newContour) {
                    EmitSampledRecord(out, MakeRecord(11, f32(cx), f32(cy), 0.0f));
                    newContour = false;
                    const f64 hc = follow ? follower.Start(cx, cy) : SampleHeightAt(g, cx, cy);
                    RestartReduction(SamplePoint(cx, cy, hc));
                    emitPoint(cx, cy, hc);
                    if (draw) ReliefMoveTo(cx, cy);
                }
                const f64 ex = r.x, ey = r.y;
                const f64 du = std::fabs(ex - cx), dv = std::fabs(ey - cy);
                if (du + dv > 0.0 && follow) {
                    follower.To(cx, cy, ex, ey);
                    if (draw) ReliefLineTo(ex, ey);
                } else if (du + dv > 0.0) {
                    const f64 n = std::trunc(std::max(du, dv) / step) + 1.0;
                    if (n < 2.0) {
                        const f64 he = SampleHeightAt(g, ex, ey);
                        RestartReduction(SamplePoint(ex, ey, he));
                        emitPoint(ex, ey, he);
                    } else {
                        const i64 count = i64(n);
                        const f64 sx = (ex - cx) / f64(count), sy = (ey - cy) / f64(count);
                        TVectorRecord keep;
                        for (i64 i = 1; i < count; ++i) {
                            const f64 px = cx + f64(i) * sx, py = cy + f64(i) * sy;
                            const f64 hp = SampleHeightAt(g, px, py);
                            if (ReduceSampledPoint(SamplePoint(px, py, hp), tolerance, keep))
                                emitPoint(keep.x, keep.y, keep.value);
                        }
                        // The end point is checked too before it is written:
                        // the points held back must lie within the tolerance
                        // of the stretch that ends there.
                        const f64 he = SampleHeightAt(g, ex, ey);
                        if (ReduceSampledPoint(SamplePoint(ex, ey, he), tolerance, keep))
                            emitPoint(keep.x, keep.y, keep.value);
                        emitPoint(ex, ey, he);
                        RestartReduction(SamplePoint(ex, ey, he));
                    }
                    if (draw) ReliefLineTo(ex, ey);
                }
            }
            cx = r.x;
            cy = r.y;
        }
        if (ReliefEscPressed()) {
            ReliefIoState = kReliefIoAborted;
            break;
        }
        if (got < block) break;
    }
    CloseSampleWriter(out);
    GuardedClose(in);
    maximumDepth = f32(std::max(0.0, g.maxDepth));
}

// ---- Lifting a path above the relief ---------------------------------------------------------

i64 PathFileRecords(std::string_view fileName) {
    if (!ReliefFileExists(fileName)) return 0;
    TFile f;
    GuardedReset(f, fileName, 13, 0);
    if (!f.IsOpen()) return 0;
    const i64 n = sys::FileSize(f);
    GuardedClose(f);
    return n;
}

namespace {

// Records of the lift's blocks (read and written).
constexpr i32 kLiftBlock = 16384;

// The lift's walk along a path file: the point before (a move-to's depth is
// where the program plunges to before its first point: it keeps above the
// relief as the points do and starts the chain of moves).
class TLiftWalk {
public:
    TLiftWalk(const TToolHeights& exact, f64 reference, f32 allowance, f32 tolerance)
        : exact_(exact), reference_(reference), allow_(std::isfinite(allowance) ? f64(allowance) : 0.0),
          tolerance_(tolerance), tol_(ToolHeightsWorkingTolerance(tolerance)) {}
    struct TState {
        bool havePrevious = false;
        TTipPoint previous;
    };
    TState state;
    // The record as it goes out (lifted when it lay too deep) and the points
    // that go before it (the split of the move to it); true when either
    // changed anything.
    bool Step(TVectorRecord& r, std::vector<TVectorRecord>& before) {
        before.clear();
        if (r.kind == 11) state.havePrevious = false;
        if ((r.kind != 11 && r.kind != 12) || !SampleRecordIsPosition(r) || !std::isfinite(r.value)) return false;
        TTipPoint p{f64(r.x), f64(r.y), reference_ - f64(r.value)};
        const TTipPoint& q = state.previous;
        // A move from the point before that dips nowhere by more than the
        // tolerance holds its end too; otherwise the point is lifted first,
        // then the move split.
        f64 at = -1.0, dip = 0.0;
        if (state.havePrevious)
            dip = MoveDipBelow(exact_, TTipPoint{q.x, q.y, q.z - allow_}, TTipPoint{p.x, p.y, p.z - allow_}, tol_, at);
        const bool holds = state.havePrevious && !(dip > tol_);
        bool changed = false;
        f64 tip = 0;
        if (!holds && ToolTipHeight(exact_, p.x, p.y, tip) && tip + allow_ - tol_ > p.z) {
            p.z = tip + allow_;
            r.value = f32(reference_ - p.z);
            changed = true;
            at = -1.0;  // the move to the lifted point is another
        }
        if (state.havePrevious && !holds) {
            between_.clear();
            SplitMoveAboveRelief(exact_, q, p, allow_, f64(tolerance_), dip, at, between_);
            for (const TTipPoint& m : between_) before.push_back(MakeRecord(12, f32(m.x), f32(m.y), f32(reference_ - m.z)));
            changed = changed || !between_.empty();
        }
        state.previous = p;
        state.havePrevious = true;
        return changed;
    }

private:
    const TToolHeights& exact_;
    f64 reference_, allow_;
    f32 tolerance_;
    f64 tol_;
    std::vector<TTipPoint> between_;
};

}  // namespace

bool LiftPathFileAboveRelief(std::string_view fileName, i64 first, const TToolHeights& exact, f64 reference,
                             f32 allowance, f32 tolerance) {
    if (!exact.Loaded()) return true;
    // The walk alone up to the first record it changes: most files are
    // read once and left as they are. Blocks of the file in turn: a path
    // file of a large relief holds millions of records.
    TLiftWalk walk(exact, reference, allowance, tolerance);
    std::vector<TVectorRecord> block(std::size_t(kLiftBlock), TVectorRecord{}), before;
    i64 records = 0, changedAt = -1;
    TLiftWalk::TState stateAt;
    {
        TFile in;
        GuardedReset(in, fileName, 13, 0);
        if (!in.IsOpen()) return false;
        records = sys::FileSize(in);
        for (i64 k = 0; k < records && changedAt < 0;) {
            i32 got = 0;
            GuardedBlockRead(in, block.data(), i32(std::min<i64>(kLiftBlock, records - k)), got);
            if (got <= 0) {
                GuardedClose(in);
                return false;
            }
            for (i32 i = 0; i < got && changedAt < 0; ++i, ++k) {
                if (k < first) continue;
                const TLiftWalk::TState state = walk.state;
                TVectorRecord r = block[std::size_t(i)];
                if (walk.Step(r, before)) {
                    changedAt = k;
                    stateAt = state;
                }
            }
        }
        GuardedClose(in);
    }
    if (changedAt < 0) return true;
    // Written beside the file and put in its place when whole: the records
    // before the first change as they are, the rest through the walk again
    // from where it changed.
    const i16 stateBefore = ReliefIoState;
    TFile in, out;
    GuardedReset(in, fileName, 13, 0);
    GuardedRewrite(out, sys::BesideName(fileName), 13);
    bool whole = in.IsOpen() && out.IsOpen();
    walk.state = stateAt;
    std::vector<TVectorRecord> pending;
    pending.reserve(std::size_t(kLiftBlock) * 2);
    auto flush = [&] {
        if (pending.empty() || !whole) return;
        i32 done = 0;
        GuardedBlockWrite(out, pending.data(), i32(pending.size()), done);
        whole = done == i32(pending.size());
        pending.clear();
    };
    for (i64 k = 0; whole && k < records;) {
        i32 got = 0;
        GuardedBlockRead(in, block.data(), i32(std::min<i64>(kLiftBlock, records - k)), got);
        if (got <= 0) {
            whole = false;
            break;
        }
        for (i32 i = 0; i < got; ++i, ++k) {
            TVectorRecord r = block[std::size_t(i)];
            if (k >= changedAt) {
                walk.Step(r, before);
                pending.insert(pending.end(), before.begin(), before.end());
            }
            pending.push_back(r);
        }
        if (pending.size() >= std::size_t(kLiftBlock)) flush();
    }
    flush();
    if (in.IsOpen()) GuardedClose(in);
    if (out.IsOpen()) GuardedClose(out);
    if (!whole && ReliefIoState == stateBefore) ReliefIoState = kReliefIoBlock;
    PutBesideInPlace(fileName, stateBefore);
    return ReliefIoState == stateBefore && ReliefIoState == 0;
}

// ---- The meander ---------------------------------------------------------------------------

namespace {

struct TMeanderState {
    std::vector<TVectorRecord> pass;  // the pass being gathered (grows as needed)
    TSampleWriter* out = nullptr;
    bool firstPass = true;
    bool forward = false;  // the alternation flag
};

void MeanderPut(TMeanderState& m, const TVectorRecord& r) {
    TSampleWriter& w = *m.out;
    if (i32(w.buffer.size()) >= kSampleBufferRecords) SampleFlush(w);
    w.buffer.push_back(r);
}

void MeanderWritePass(TMeanderState& m) {
    const std::size_t n = m.pass.size();
    if (n == 0) return;
    m.forward = !m.forward;
    if (m.forward) {
        const std::size_t from = m.firstPass ? 0 : 1;
        m.firstPass = false;
        for (std::size_t k = from; k < n; ++k) MeanderPut(m, m.pass[k]);
    } else if (n == 1) {
        TVectorRecord r = m.pass[0];
        r.kind = 12;
        MeanderPut(m, r);
    } else {
        for (std::size_t k = n - 1; k >= 1; --k) MeanderPut(m, m.pass[k]);
    }
    m.pass.clear();
}

}  // namespace

void LinkPassesAlternating(std::string_view fileName) {
    std::string bak;
    ReliefBackupFileName(fileName, bak);
    // A pending failure skips the rename, and with it the whole rewrite.
    if (ReliefIoState > 0) return;
    GuardedRename(fileName, bak);
    if (ReliefIoState > 0 || !ReliefFileExists(bak)) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRename;
        return;
    }
    bool whole = true;
    {
        TFile in;
        GuardedReset(in, bak, 13, 0);
        TSampleWriter out;
        OpenSampleWriter(out, fileName);
        whole = in.IsOpen() && out.file.IsOpen();
        if (whole) {
            TMeanderState m;
            m.out = &out;
            std::vector<TVectorRecord> block(std::size_t(kSampleBufferRecords), TVectorRecord{});
            for (;;) {
                i32 got = 0;
                GuardedBlockRead(in, block.data(), kSampleBufferRecords, got);
                if (ReliefIoState == kReliefIoBlock) whole = false;
                for (i32 k = 0; k < got; ++k) {
                    const TVectorRecord& r = block[std::size_t(k)];
                    if (r.kind == 10 || r.kind == 12) {
                        m.pass.push_back(r);
                    } else if (r.kind == 11) {
                        MeanderWritePass(m);
                        m.pass.push_back(r);
                    } else if (r.kind == 9) {
                        MeanderWritePass(m);
                        MeanderPut(m, r);
                    } else {
                        MeanderPut(m, r);
                    }
                }
                if (got < kSampleBufferRecords) break;
            }
            MeanderWritePass(m);
        }
        CloseSampleWriter(out);
        if (out.failed) whole = false;
        if (in.IsOpen()) GuardedClose(in);
    }
    if (whole && ReliefIoState == 0) {
        GuardedDeleteFile(bak);
    } else {
        // The user's passes stay: the partial file goes, the backup returns.
        const i16 failure = ReliefIoState != 0 ? ReliefIoState : i16(kReliefIoBlock);
        GuardedDeleteFile(fileName);
        ReliefIoState = 0;
        GuardedRename(bak, fileName);
        ReliefIoState = failure;
    }
}

void InitPathSampling() {
    PathZSignMode = 0;
    gSampleWindow = TSampleWindow{};
}

}  // namespace quor
