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
};

// The grid value of file row r, column i.
inline f64 SampleCell(const TSampleGrid& g, i32 r, i32 i) {
    return g.isFloat ? f64(g.raster->FloatRow(r)[i]) : f64(g.raster->Row(r)[i]);
}

// The path depth under (x, y): bilinear in the cell that truncation toward
// zero gives; 0 outside the grid.
f64 SampleHeightAt(TSampleGrid& g, f64 x, f64 y) {
    if (g.exact) {
        f64 tip = 0;
        if (!ToolTipHeight(*g.exact, x, y, tip)) return 0.0;
        const f64 z = g.exactReference - tip;
        if (z > g.maxDepth) g.maxDepth = z;
        return z;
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
}  // namespace

void EmitSampledRecord(TSampleWriter& w, const TVectorRecord& r) {
    if (w.haveLast && w.last.kind == r.kind && w.last.x == r.x && w.last.y == r.y) return;
    if (i32(w.buffer.size()) >= kSampleBufferRecords) SampleFlush(w);
    w.buffer.push_back(r);
    w.last = r;
    w.haveLast = true;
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

void SamplePathFile(std::string_view inputName, std::string_view outputName, std::string_view reliefName,
                    const TReliefHeader& header, f32 zOffset, f32 sampleStep, f32& maximumDepth, f32 tolerance,
                    const TToolHeights* exact) {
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
                    const f64 hc = SampleHeightAt(g, cx, cy);
                    RestartReduction(SamplePoint(cx, cy, hc));
                    emitPoint(cx, cy, hc);
                    if (draw) ReliefMoveTo(cx, cy);
                }
                const f64 ex = r.x, ey = r.y;
                const f64 du = std::fabs(ex - cx), dv = std::fabs(ey - cy);
                if (du + dv > 0.0) {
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

bool LiftPathFileAboveRelief(std::string_view fileName, i64 first, const TToolHeights& exact, f64 reference,
                             f32 allowance, f32 tolerance) {
    if (!exact.Loaded()) return true;
    std::vector<TVectorRecord> recs;
    {
        TFile in;
        GuardedReset(in, fileName, 13, 0);
        if (!in.IsOpen()) return false;
        const i64 n = sys::FileSize(in);
        recs.resize(std::size_t(std::max<i64>(n, 0)));
        i32 got = 0;
        if (n > 0) GuardedBlockRead(in, recs.data(), i32(n), got);
        GuardedClose(in);
        if (got != i32(recs.size())) return false;
    }
    const f64 allow = std::isfinite(allowance) ? f64(allowance) : 0.0;
    const f64 tol = ToolHeightsWorkingTolerance(tolerance);
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    bool changed = false, havePrevious = false;
    TTipPoint previous;
    std::vector<TTipPoint> between;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        TVectorRecord r = recs[k];
        if (i64(k) < first) {
            out.push_back(r);
            continue;
        }
        if (r.kind == 11) havePrevious = false;
        // A move-to's depth is where the program plunges to before its first
        // point: it keeps above the relief as the points do and starts the
        // chain of moves.
        if ((r.kind == 11 || r.kind == 12) && SampleRecordIsPosition(r) && std::isfinite(r.value)) {
            TTipPoint p{f64(r.x), f64(r.y), reference - f64(r.value)};
            f64 tip = 0;
            if (ToolTipHeight(exact, p.x, p.y, tip) && tip + allow - tol > p.z) {
                p.z = tip + allow;
                r.value = f32(reference - p.z);
                changed = true;
            }
            if (havePrevious) {
                between.clear();
                SplitMoveAboveRelief(exact, previous, p, allow, f64(tolerance), between);
                for (const TTipPoint& q : between) out.push_back(MakeRecord(12, f32(q.x), f32(q.y), f32(reference - q.z)));
                changed = changed || !between.empty();
            }
            previous = p;
            havePrevious = true;
        }
        out.push_back(r);
    }
    if (!changed) return true;
    TFile f;
    GuardedRewrite(f, fileName, 13);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    GuardedBlockWrite(f, out.data(), i32(out.size()), done);
    GuardedClose(f);
    return done == i32(out.size()) && ReliefIoState == 0;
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
