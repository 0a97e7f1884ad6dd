/*
 * Works out what a tool leaves of a small window of a relief. ComputeDiagnosisPanels cuts the
 * window out, has the tool envelope computed through scratch files, and moves the tool's footprint
 * over that envelope, either at every cell or along projected parallel lines. The lowest cutter
 * height at each cell is the milled surface, and its distance from the relief is the rest
 * material. DiagnosisStep and DiagnosisCentre prepare the step and the window's centre beforehand.
 * The shared scratch files mean that one diagnosis has to finish before the next begins.
 */
#include "relief_workspace/ReliefDiagnosis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/base/CamState.h"
#include "projection/ReliefPathProjection.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTransforms.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefRepairs.h"
#include "toolpath/CamFiles.h"

namespace quor {

namespace {

bool RdgSet(i32 v) { return v >= kReliefUnsetBelow; }

// The milled surface: for every tip position the cutter's surface over the
// footprint; each cell keeps the lowest.
struct TRdgMill {
    const TToolFootprint& fp;
    std::vector<i32> surface;
    i32 rows, columns;
    // row and column are the tip's cell, which lies on the footprint's cell (cy, cx); parts that
    // hang over the edge are skipped. A tip at 100 with a footprint height of 7 puts 107 into the
    // cell, which a later 103 lowers and a later 110 leaves alone.
    void Stamp(i32 row, i32 column, i32 tip) {
        for (i32 a = 0; a < fp.ny; ++a) {
            const i32 r = row + a - fp.cy;
            if (r < 0 || r >= rows) continue;
            for (i32 b = 0; b < fp.nx; ++b) {
                const i32 c = column + b - fp.cx;
                if (c < 0 || c >= columns) continue;
                const i32 h = fp.At(a, b);
                if (h == kFootprintOutside) continue;
                i32& s = surface[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
                s = std::min(s, tip + h);
            }
        }
    }
};

// Lines in x every step over the envelope's extent, laid onto it, then
// milled: the tip follows the projected depths between the points.
void RdgMillLines(const TReliefRaster& envelope, f32 step, TRdgMill& mill) {
    const TReliefHeader& h = envelope.header;
    const f32 minX = h.x0, maxX = h.x0 + h.dx * f32(h.columns - 1);
    const f32 minY = h.y0, maxY = h.y0 + h.dy * f32(h.rows - 1);
    std::vector<TVectorRecord> lines;
    // The step must be above 0, or the loop would not end; the caller comes here only then. The
    // lines keep a quarter step away from the edges.
    for (f32 y = maxY - step / 4; y > minY; y -= step) {
        lines.push_back(MakeRecord(11, minX + step / 4, y, 0));
        lines.push_back(MakeRecord(10, maxX - step / 4, y, 0));
    }
    if (lines.empty() || !WriteContourRecords(kDiagnosisLines, lines, false)) return;
    TReliefPathRun run;
    ProjectPathsOntoRaster(kDiagnosisLines, kDiagnosisProjected, envelope, step / 2, -1.0f, false, run);
    const std::vector<TVectorRecord> pts = ReadWholeFile(kDiagnosisProjected);
    const f64 walk = std::min(f64(h.dx), f64(h.dy));
    bool have = false;
    f64 px = 0, py = 0, pz = 0;
    // The depth counts downwards from zmax: with zmax 1000, dz 0.01 and depth 2.5 the tip stands
    // at raw height 750. File rows run from the top while y grows upwards, so the row is counted
    // back from the last one.
    auto stampAt = [&](f64 x, f64 y, f64 depth) {
        const i32 c = i32(std::lround((x - h.x0) / h.dx));
        const i32 r = h.rows - 1 - i32(std::lround((y - h.y0) / h.dy));
        if (c < 0 || c >= h.columns || r < 0 || r >= h.rows) return;
        mill.Stamp(r, c, i32(std::lround(f64(h.zmax) - depth / h.dz)));
    };
    for (const TVectorRecord& p : pts) {
        if (p.kind == 11) {
            // Forgets the previous point, so the way from one line to the next is not milled.
            have = false;
            continue;
        }
        if (p.kind != 12) continue;
        const f64 x = p.x, y = p.y, z = p.value;
        if (have) {
            // Cuts the move into pieces no longer than the smaller cell side, so that no cell is
            // jumped over: a move of 1.0 on cells of 0.3 makes 4 pieces. The count starts at 1
            // because the previous point was stamped already, and a move of 10000000 pieces or
            // more is not stamped at all.
            const i64 n = std::max<i64>(1, i64(std::ceil(std::hypot(x - px, y - py) / walk)));
            for (i64 i = 1; i <= n && n < 10000000; ++i) {
                const f64 t = f64(i) / f64(n);
                stampAt(px + t * (x - px), py + t * (y - py), pz + t * (z - pz));
            }
        } else {
            stampAt(x, y, z);
        }
        have = true;
        px = x;
        py = y;
        pz = z;
    }
}

}  // namespace

// FrS 4, FrK 2 and 50 per cent give a step of 3; with dy 0.1 the limit is 2, and the per cent goes
// down to 33.3. A per cent that is no finite number counts as 0, and a dy of 0 brings the step to
// 0.
TDiagnosisStep DiagnosisStep(f32 FrS, f32 FrK, f32 percent, f32 dy) {
    TDiagnosisStep out;
    const f32 size = FrS + FrK;
    out.percent = std::clamp(std::isfinite(percent) ? percent : 0.0f, 0.0f, 100.0f);
    out.step = size * out.percent / 100.0f;
    const f32 most = 20.0f * dy;
    if (out.step > most && size > 0) {
        out.step = most;
        out.percent = most * 100.0f / size;
    }
    // Written as a negation so that a step that is not a number also ends as 0.
    if (!(out.step > 0.001f)) {
        out.step = 0;
        out.percent = 0;
    }
    return out;
}

i32 DiagnosisCentre(i32 value, i32 half, i32 count) {
    // A relief smaller than the marker: the marker centred on it (the
    // cut-out is the relief whole along that axis).
    if (count - half - 1 < half) return count / 2;
    // With count 100 and half 10 the centre stays within 10 to 89, so 95 becomes 89. The test
    // above also sees to it that the lower limit does not exceed the upper one, which std::clamp
    // requires.
    return std::clamp(value, half, count - half - 1);
}

// Fills out.panel from index 0 to 3 in the order cut-out, envelope, milled surface and rest. If it
// returns before the cut-out is copied, read stays false; if the envelope or the footprint fails,
// only the cut-out is kept and envelopeFailed is set.
void ComputeDiagnosisPanels(const TReliefRaster& relief, i32 column, i32 row, i32 K, i32 L, const TToolRecord& tool,
                            f32 step, TDiagnosisPanels& out) {
    out = TDiagnosisPanels{};
    const i32 rows = relief.Rows(), columns = relief.Columns();
    if (rows == 0 || K < 1 || L < 1) return;
    column = DiagnosisCentre(column, K, columns);
    row = DiagnosisCentre(row, L, rows);
    // The marker's 2K x 2L cells, cut to the relief where it is smaller.
    out.firstColumn = std::max(column - K, 0);
    // K 10 on a relief of 15 columns: the centre becomes 7, and the box from -3 to 16 is cut to 0
    // to 14.
    out.lastColumn = std::min(column + K - 1, columns - 1);
    out.firstRow = std::max(row - L, 0);
    out.lastRow = std::min(row + L - 1, rows - 1);
    if (!CopyRasterBox(relief, out.firstColumn, out.firstRow, out.lastColumn, out.lastRow, out.panel[0])) return;
    out.read = true;
    TReliefRaster& cut = out.panel[0];
    const i16 state = ReliefIoState;
    // Cleared so that the test after loading sees only this run's errors. The caller's state is
    // put back further down, before the failure return as well.
    ReliefIoState = 0;
    bool ok = WriteRasterFile(cut, kDiagnosisCutout);
    if (ok) {
        ToolEnvelopeRelief(kDiagnosisCutout, kDiagnosisEnvelope, kEnvelopeDisk, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
        ok = TakeReliefResult() == 0;
    }
    if (ok) {
        LoadReliefRecord(kDiagnosisEnvelope, out.panel[1]);
        // The loops below use the same row and column for the cut-out and the envelope, so an
        // envelope of another size counts as a failure.
        ok = ReliefIoState == 0 && out.panel[1].Rows() == cut.Rows() && out.panel[1].Columns() == cut.Columns();
    }
    TToolFootprint fp;
    if (ok) ok = BuildToolFootprint(out.panel[1].header, tool.FrS, tool.FWi, tool.FrK, tool.SnR, fp);
    ReliefIoState = state;
    if (!ok) {
        // Nothing of an earlier run stands in for the result.
        out.envelopeFailed = true;
        out.panel[1] = TReliefRaster{};
        return;
    }
    TReliefRaster& env = out.panel[1];
    const i32 r = cut.Rows(), c = cut.Columns();
    // The largest i32 marks a cell that no stamp has reached; Stamp takes the minimum, so the
    // first stamp replaces it.
    TRdgMill mill{fp, std::vector<i32>(std::size_t(r) * std::size_t(c), std::numeric_limits<i32>::max()), r, c};
    if (step <= 0) {
        for (i32 i = 0; i < r; ++i)
            for (i32 j = 0; j < c; ++j)
                if (RdgSet(env.Row(i)[j])) mill.Stamp(i, j, env.Row(i)[j]);
    } else {
        RdgMillLines(env, step, mill);
    }
    if (!AllocFilledRaster(out.panel[2], cut.header, kReliefUnset) || !AllocFilledRaster(out.panel[3], cut.header, kReliefUnset)) return;
    for (i32 i = 0; i < r; ++i)
        for (i32 j = 0; j < c; ++j) {
            const i32 v = cut.Row(i)[j];
            if (!RdgSet(v)) continue;
            // A cell no tip position reaches keeps its material.
            const i32 s = mill.surface[std::size_t(i) * std::size_t(c) + std::size_t(j)];
            // The surface is not allowed below the relief: with relief 500, a stamp of 512 gives
            // surface 512 and rest 12, a stamp of 490 gives 500 and rest 0. The lower limit of the
            // clamp keeps the cell from reading as unset.
            const i32 surface = std::clamp(std::max(s == std::numeric_limits<i32>::max() ? v : s, v),
                                           i32(kReliefUnsetBelow), 32767);
            out.panel[2].Row(i)[j] = i16(surface);
            // The difference of two i16 heights can be larger than an i16 holds, so it is limited
            // before the cast.
            out.panel[3].Row(i)[j] = i16(std::clamp(surface - v, 0, 32767));
        }
    SetRasterLimits(out.panel[2]);
    SetRasterLimits(out.panel[3]);
    // Panel 3's range reaches down at least as far as the cut-out's.
    out.panel[2].header.zmin = std::min(out.panel[2].header.zmin, cut.header.zmin);
}

}  // namespace quor
