/*
 * Cuts the working relief into a path of marks whose size, depth or number follows the darkness of
 * the picture. Rows are read from top to bottom and added up per column until a band of height R
 * is full; the band is then divided into cells of width R, or for dot lines walked column by
 * column. The marks go as records into the shared VectorBuf13, which is written to the output
 * whenever it runs short of room. One TRasterCutRun carries sizes, sums, walking direction and the
 * count of pending records through all steps. The path header has to be written before the first
 * band, and the last pending records are flushed after it.
 */
#include "pictures/raster_photo/RasterCut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/WorkFileNames.h"
#include "pictures/raster_photo/GradationCurve.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr f64 kRasterPi = 3.14159265358979323846;
// The colour code the marks are drawn in (copy mode).
constexpr i32 kRasterMarkColour = 13;
// Channel modes: 13-byte records read and written, 16-bit words read.
constexpr TChannelMode kRasterOutputMode = 1, kRasterReliefMode = 11;

// The dither seed the tests fix; without one each run seeds from the clock.
bool RasterSeedFixed = false;
u32 RasterSeed = 0;

// These tests treat the method numbers as ranges, so a method inserted into the numbering falls
// into whichever range encloses it.
bool IsPatterned(i16 m) { return m >= kRasterMethodDrill3 && m <= kRasterMethodDither5; }
bool IsDither(i16 m) { return m >= kRasterMethodDither3 && m <= kRasterMethodDither5; }
bool KeepsWhiteThreshold(i16 m) { return m >= kRasterMethodDrill3 && m <= kRasterMethodDotLines; }

// There is no room check here: each caller flushes first when pending has reached its own limit.
void PutRasterRecord(TRasterCutRun& run, u8 kind, f64 x, f64 y, f64 value) {
    VectorBuf13[run.pending++] = MakeRecord(kind, f32(x), f32(y), f32(value));
}

// A header record carrying a short string in bytes 1..12.
TVectorRecord RasterNameRecord(u8 kind, const std::string& text) {
    TVectorRecord r = MakeRecord(kind, 0.0f, 0.0f, 0.0f);
    u8 bytes[12] = {};
    // The text is cut to 11 characters behind its length byte and the rest stays zero: "abc"
    // becomes 3, a, b, c and eight zeros.
    const std::size_t n = text.size() < 11 ? text.size() : 11;
    bytes[0] = u8(n);
    std::memcpy(bytes + 1, text.data(), n);
    std::memcpy(reinterpret_cast<u8*>(&r) + 1, bytes, sizeof bytes);
    return r;
}

// The cells of a band, the same for every band: column i belongs to cell k
// when k R < i dx <= (k + 1) R, a started cell at the right edge is
// dropped. False when the step no longer grows the cell bound.
bool MapRasterCells(TRasterCutRun& run) {
    const f32 R = run.sizes.R;
    const f64 dx = run.header.dx;
    run.cellFirst.clear();
    f32 e = R;
    i32 i = 0, start = 0;
    while (i < run.ncols) {
        // With dx 0.25, R 1 and 12 columns the bounds fall at columns 5 and 9, so cellFirst
        // becomes 0, 5, 9: two cells with the columns 0..4 and 5..8, while 9..11 are dropped.
        // Closing a cell does not advance i, so a column wider than R can pass several bounds and
        // leave cells without columns.
        if (f64(i) * dx > f64(e)) {
            run.cellFirst.push_back(start);
            start = i;
            const f32 next = e + R;
            if (next == e || i64(run.cellFirst.size()) > kRasterMaxCells) return false;
            e = next;
        } else {
            ++i;
        }
    }
    run.cellFirst.push_back(start);
    return true;
}

// Adds one relief row to the band's column sums; for the methods 5..7 a
// value within WhiteThreshold of zmax counts as zmax.
void AddRasterRow(TRasterCutRun& run, const i16* row) {
    i32* sums = run.columnSums.data();
    const i32 n = run.ncols;
    if (KeepsWhiteThreshold(run.method)) {
        const i32 zmax = run.header.zmax;
        const i32 white = zmax - i32(run.params.WhiteThreshold);
        for (i32 i = 0; i < n; ++i) {
            const i32 v = row[i];
            // With zmax 100 and a threshold of 10 a value of 95 counts as 100, while 90 stays 90.
            sums[i] += v > white ? zmax : v;
        }
    } else {
        for (i32 i = 0; i < n; ++i) sums[i] += row[i];
    }
}

void ClearRasterSums(TRasterCutRun& run) { std::fill(run.columnSums.begin(), run.columnSums.end(), 0); }

// The rows of the relief, band by band. A band is processed once a row
// beyond its lower edge has been read; the rows after the last such band
// are dropped.
void CutRasterBands(TRasterCutRun& run, i32 relief) {
    const f32 R = run.sizes.R, S = run.sizes.S;
    const f64 dy = run.header.dy;
    run.columnSums.assign(std::size_t(run.ncols), 0);
    run.cellValues.assign(run.cellFirst.size(), -1.0f);
    ReliefProgressBegin(run.nrows);
    f32 b = R;
    i32 c = 0, o = 0;
    for (;;) {
        if (f64(o) * dy > f64(b)) {
            // The relief's first row lies at the top and y grows upwards, so this is the middle of
            // the band: with a height of 10, R 2 and S 1 the bands lie at 9, 7, 5 and so on.
            const f64 y = f64(run.totalHeight) - (f64(b) - f64(S));
            if (run.method == kRasterMethodDotLines) ProcessDotLineBand(run, y, c);
            else ProcessRasterBand(run, y, c);
            // Rows taller than R can pass several band edges at once. The extra bands have c = 0,
            // and their sums are already clear.
            if (c > 0) ClearRasterSums(run);
            const f32 next = b + R;
            // Once b is so large that adding R is lost in rounding, the bound would stand still
            // and the loop would not end.
            if (next == b) break;
            b = next;
            c = 0;
        } else {
            // This test comes after the band test, so a band whose edge was passed by the very
            // last row is still cut.
            if (o >= run.nrows) break;
            i32 got = 0;
            ReadChannel(relief, run.ncols, got);
            if (got < run.ncols) break;
            ++o;
            ReliefProgressShow(o);
            ++c;
            AddRasterRow(run, ReliefRowBuffer);
        }
        // Stopping with Esc keeps the marks made so far, because the caller still flushes what is
        // pending.
        if (run.writeFailed || ReliefEscPressed()) break;
    }
}

// Everything after the relief header was read.
void CutRasterRelief(TRasterCutRun& run, i32 relief) {
    const TReliefHeader& h = run.header;
    run.ncols = h.columns;
    run.nrows = h.rows;
    const f64 dx = h.dx, dy = h.dy;
    run.totalHeight = f32(f64(run.nrows) * dy);
    // The header goes out before the relief is checked, so a relief without usable steps or with
    // too many cells gives a path with a header and no marks.
    WriteRasterPathHeader(run);
    const bool steps = dx > 0 && dy > 0 && std::isfinite(dx) && std::isfinite(dy);
    const f64 R = run.sizes.R;
    // The estimates are made in f64 before any cell is mapped, which keeps the loops and the cell
    // list within their limits. MapRasterCells comes last because it relies on positive, finite
    // steps.
    if (run.ncols > 0 && run.nrows > 0 && steps && f64(run.ncols) * dx / R <= f64(kRasterMaxCells) &&
        f64(run.nrows) * dy / R <= f64(kRasterMaxBands) && MapRasterCells(run))
        CutRasterBands(run, relief);
    if (run.pending > 0) FlushRasterBuffer(run);
}

}  // namespace

// The seed is applied afresh at the start of each dither run, so repeated runs on the same input
// scatter their dots alike.
void SetRasterCutSeed(u32 seed) {
    RasterSeedFixed = true;
    RasterSeed = seed;
}

void ClearRasterCutSeed() {
    RasterSeedFixed = false;
    RasterSeed = 0;
}

void InitRasterCut() { ClearRasterCutSeed(); }

bool RasterSizes(const TRasterPhotoParams& params, TRasterSizes& sizes) {
    const i16 m = params.RasterMethod;
    const f64 a = f64(params.FlankAngle) * kRasterPi / 180.0;
    f32 cot = f32(std::cos(a) / std::sin(a));
    // The width the tool cuts at MaxDepth: a flank angle of 45 degrees, depth 1 and tip 0.2 give
    // cot 1 and q = 1.2. For drill 3 this leads to S = 1.86, R = 3.72, Hx = 1.86 and Hy = 1.24.
    const f64 q = f64(params.MaxDepth) / f64(cot) + f64(params.TipWidth);
    const f64 dither = 1.0 + f64(params.DitherDensity);
    f64 S = 0;
    f64 hxDivisor = 1, hyDivisor = 1;
    switch (m) {
        case kRasterMethodDrill3: S = 1.55 * q; hxDivisor = 2; hyDivisor = 3; break;
        case kRasterMethodDrill6: S = 2.4 * q; hxDivisor = 4; hyDivisor = 3; break;
        case kRasterMethodDotLines: S = 0.9 * q; break;
        case kRasterMethodDither3: S = 1.5 * q * dither; hxDivisor = hyDivisor = 3; break;
        case kRasterMethodDither4: S = 2.0 * q * dither; hxDivisor = hyDivisor = 4; break;
        case kRasterMethodDither5: S = 2.5 * q * dither; hxDivisor = hyDivisor = 5; break;
        default: S = std::sqrt(f64(Round(f64(params.RasterDensity)))) * f64(params.TipWidth); break;
    }
    // The correction scales cot only after q has been formed and only for the methods without a
    // pattern, whose S does not depend on cot. It therefore alters their depths but not the cell
    // size.
    if (!IsPatterned(m)) cot = f32(f64(cot) * (1.0 + f64(params.DepthCorrection) / 100.0));
    sizes.cot = cot;
    sizes.S = f32(S);
    sizes.R = 2.0f * sizes.S;
    sizes.Hx = f32(f64(sizes.R) / hxDivisor);
    sizes.Hy = f32(f64(sizes.R) / hyDivisor);
    // A NaN in R fails the comparison, and a flank angle of 0 makes cot infinite, so both end up
    // here as false.
    return sizes.R > 0.0f && std::isfinite(sizes.R) && std::isfinite(sizes.cot);
}

void RasterCutRun(const std::string& outputFile, const TRasterPhotoParams& params) {
    // The work layers are emptied before the sizes are checked, so a run refused for its tool
    // leaves them empty too.
    for (i32 n = 0; n < kRasterWorkLayers; ++n) CreateEmptyFile(WLayerTmpName(n));
    auto run = std::make_unique<TRasterCutRun>();
    run->params = params;
    run->method = params.RasterMethod;
    if (!RasterSizes(params, run->sizes)) {
        CamError = ceToolTooNarrow;
        return;
    }
    BuildGradationCurve(run->gradation, params.Gradation);
    if (IsDither(run->method)) {
        if (RasterSeedFixed) SetRandomSeed(RasterSeed);
        else SeedRandomFromClock();
    }
    ReliefViewServices.viewTransform(run->view.t);

    OpenChannel(outputFile, kRasterOutputMode, run->output, 2);
    if (run->output == 0) return;
    // The path is appended: what the output file already holds stays in front of it.
    SeekChannelEnd(run->output);
    // Both scopes have to outlive the cutting, which fills VectorBuf13 and reads the relief
    // through ReliefRowBuffer.
    SharedVectorBufferScope buffer;
    TReliefRowScope rows;
    i32 relief = 0;
    OpenChannel(CurrentReliefFile, kRasterReliefMode, relief, 0);
    if (relief != 0) {
        i32 got = 0;
        ReadChannel(relief, kReliefHeaderRecords, got);
        if (got >= kReliefHeaderRecords) {
            std::memcpy(static_cast<void*>(&run->header), ReliefRowBuffer, kReliefHeaderSize);
            CutRasterRelief(*run, relief);
        }
        CloseChannel(relief);
    }
    CloseChannel(run->output);
}

void WriteRasterPathHeader(TRasterCutRun& run) {
    const TRasterSizes& s = run.sizes;
    const TRasterPhotoParams& p = run.params;
    TVectorRecord* out = VectorBuf13 + run.pending;
    out[0] = MakeRecord(1, 0.0f, 0.0f, 0.0f);
    // The third value is S * cot, the depth that a cell with v = S gets in the methods working
    // with depth.
    out[1] = MakeRecord(5, f32(f64(run.ncols) * f64(run.header.dx)), run.totalHeight, f32(f64(s.S) * f64(s.cot)));
    out[2] = MakeRecord(6, 1.0f, 0.0f, 0.0f);
    out[3] = MakeRecord(7, 1.0f, 0.0f, 0.0f);
    out[4] = MakeRecord(150, 2.0f, p.TipWidth, p.FlankAngle);
    out[5] = MakeRecord(151, 0.0f, 0.0f);
    SetRecordInt(out[5], kRasterToolColour);
    out[6] = RasterNameRecord(152, kRasterToolName);
    out[7] = RasterNameRecord(153, FormatReal(8, 3, s.R));
    out[8] = MakeRecord(154, 0.0f, 0.0f, 0.0f);
    out[9] = MakeRecord(155, 0.0f, 0.0f, 5.0f);
    out[10] = MakeRecord(156, 5.0f, p.MaxDepth, p.ToolOffset);
    out[11] = MakeRecord(157, 30000.0f, 0.0f, 1.0f);
    run.pending += 12;
}

void FlushRasterBuffer(TRasterCutRun& run) {
    if (run.pending > 0 && !run.writeFailed) {
        i32 written = 0;
        WriteChannel(run.output, run.pending, written);
        // A failed write ends the run: the block never gets a gap.
        if (written < run.pending) run.writeFailed = true;
    }
    // The count is reset after a failed write as well, so code that still emits before it sees
    // writeFailed has room in the buffer.
    run.pending = 0;
}

// Works in two passes: the first computes a value for each cell and draws its mark on the screen,
// the second emits the records in walking direction. Cells left at -1 have no mark. The value is a
// depth for plunge, stroke, 3D line and stepped, and the mark size v for the drill and dither
// patterns.
void ProcessRasterBand(TRasterCutRun& run, f64 y, i32 c) {
    if (c <= 0) return;
    ReliefSetDrawMode(kDrawModeCopy, kRasterMarkColour);
    const TRasterSizes& s = run.sizes;
    // The last entry of cellFirst only closes the cell before it, so there is one cell fewer than
    // entries.
    const i32 cells = i32(run.cellFirst.size()) - 1;
    const i32 range = i32(run.header.zmax) - i32(run.header.zmin);
    const i32* sums = run.columnSums.data();
    const f64 scale = run.view.t.scaleX;
    for (i32 k = 0; k < cells; ++k) {
        const i32 first = run.cellFirst[std::size_t(k)], end = run.cellFirst[std::size_t(k) + 1];
        i64 sum = 0;
        for (i32 i = first; i < end; ++i) sum += sums[i];
        i64 values = i64(end - first) * c;
        if (values < 1) values = 1;
        f32& cell = run.cellValues[std::size_t(k)];
        cell = -1.0f;
        // A flat picture has no darkness scale: no cell is marked.
        if (range == 0) continue;
        const f64 mean = f64(sum) / f64(values);
        // Darker means a larger mark: with zmin 0, zmax 100 and S 1 a mean of 25 gives v = 0.75,
        // and with cot 2 a depth of 1.5.
        const f64 v = (1.0 - mean / f64(range)) * f64(s.S);
        // Written as a negation so that a NaN is skipped together with the marks that are too
        // small.
        if (!(v >= kRasterMinMark)) continue;
        const f64 x = f64(k) * f64(s.R) + f64(s.S);
        const i32 half = Round(v * scale);
        switch (run.method) {
            case kRasterMethodPlunge:
            case kRasterMethodStroke:
            case kRasterMethodLine3D:
            case kRasterMethodStepped:
                cell = f32(v * f64(s.cot));
                DrawRasterMark(run.view, x, y, half);
                break;
            case kRasterMethodDrill3:
            case kRasterMethodDrill6:
                cell = f32(v);
                if (DrillPattern(run.method, true, v, s.S).count > 0) DrawRasterMark(run.view, x, y, half);
                break;
            case kRasterMethodDither3:
            case kRasterMethodDither4:
            case kRasterMethodDither5:
                cell = f32(v);
                // Decides only about the screen mark: v / S = 0.03 gives 0.48, rounded to 0 and
                // not drawn, while 0.04 gives 0.64 and is drawn. The number of dots emitted comes
                // from DitherDotCount.
                if (Round(16.0 * v / f64(s.S)) > 0) DrawRasterMark(run.view, x, y, half);
                break;
            default:
                break;
        }
    }
    if (cells < 2) return;
    run.orientation = DitherOrientation{};
    run.penUp = true;
    if (run.WalkForward) {
        run.SD = s.S;
        for (i32 k = 0; k < cells && !run.writeFailed; ++k) EmitRasterCell(run, k, y);
    } else {
        // SD carries the sign of the walk, so the stepped method can add it without asking for the
        // direction.
        run.SD = -s.S;
        for (i32 k = cells - 1; k >= 0 && !run.writeFailed; --k) EmitRasterCell(run, k, y);
    }
    // The next band is walked the other way, so it starts on the side where this one ended.
    run.WalkForward = !run.WalkForward;
}

void ProcessDotLineBand(TRasterCutRun& run, f64 y, i32 c) {
    if (c > 0) {
        ReliefSetDrawMode(kDrawModeCopy, kRasterMarkColour);
        const i64 white = i64(run.header.zmax) * c;  // a white column over the band
        const f64 dx = run.header.dx;
        const i32* sums = run.columnSums.data();
        // A negative white sum would plunge at one column for ever: no marks.
        if (white >= 0) {
            i64 acc = 0;
            const i32 n = run.ncols;
            const i32 step = run.WalkForward ? 1 : -1;
            i32 i = run.WalkForward ? 0 : n - 1;
            while (i >= 0 && i < n && !run.writeFailed) {
                // Collects the missing brightness column by column and drills when it exceeds two
                // white columns. With white = 1000 a black picture reaches 3000 after three
                // columns and is drilled every third, while a half grey one adds 500 and is
                // drilled every fifth. The drilling step leaves i in place, and the cleared sum
                // makes the next pass move on.
                if (acc > 2 * white) {
                    const f64 x = f64(i) * dx;
                    EmitDrill(run, x, y);
                    DrawRasterMark(run.view, x, y, 1);
                    acc = 0;
                } else {
                    acc += white - sums[i];
                    i += step;
                }
            }
        }
    }
    // Unlike in ProcessRasterBand, the direction also turns for a band without rows.
    run.WalkForward = !run.WalkForward;
}

void EmitRasterCell(TRasterCutRun& run, i32 k, f64 y) {
    const f32 value = run.cellValues[std::size_t(k)];
    const f64 x = f64(k) * f64(run.sizes.R) + f64(run.sizes.S);
    // A cell without a mark interrupts the line, so the next marked cell has to begin with a new
    // move.
    if (!(value > 0.0f)) {
        run.penUp = true;
        return;
    }
    if (run.penUp) {
        run.penUp = false;
        if (run.pending >= kRasterFlushBeforeMove) FlushRasterBuffer(run);
        // The stepped method starts at the edge where the walk enters the cell, since R is twice
        // S; the others start at its centre.
        PutRasterRecord(run, 11, run.method == kRasterMethodStepped ? x - f64(run.SD) : x, y, 0.0);
    }
    EmitCellMark(run, value, x, y);
}

void EmitCellMark(TRasterCutRun& run, f32 d, f64 x, f64 y) {
    if (run.pending >= kRasterFlushBeforeMark) FlushRasterBuffer(run);
    const TRasterSizes& s = run.sizes;
    const f64 dir = run.WalkForward ? 1.0 : -1.0;
    switch (run.method) {
        case kRasterMethodPlunge:
            PutRasterRecord(run, 11, x, y, 0.0);
            PutRasterRecord(run, 12, x, y, d);
            break;
        case kRasterMethodStroke: {
            // Half the length of the stroke: with d 0.5 and cot 2 it runs from x - 1 down to depth
            // 0.5 at x and up again to x + 1, with both ends lifted by ToolOffset.
            const f64 w = f64(d) * f64(s.cot);
            const f64 lift = -f64(run.params.ToolOffset);
            PutRasterRecord(run, 12, x - dir * w, y, lift);
            PutRasterRecord(run, 12, x, y, d);
            PutRasterRecord(run, 12, x + dir * w, y, lift);
            break;
        }
        case kRasterMethodLine3D:
            PutRasterRecord(run, 12, x, y, d);
            break;
        case kRasterMethodStepped:
            PutRasterRecord(run, 12, x, y, d);
            // The depth changes on the way from the cell's edge to its centre and then stays level
            // up to the far edge, where the next cell takes over.
            PutRasterRecord(run, 12, x + f64(run.SD), y, d);
            break;
        case kRasterMethodDrill3:
        case kRasterMethodDrill6: {
            // Here d is the mark size v and not a depth, which is why it is passed together with
            // S.
            const TDrillPattern& p = DrillPattern(run.method, run.WalkForward, d, s.S);
            for (i32 k = 0; k < p.count; ++k)
                EmitDrill(run, x + f64(s.Hx) * p.steps[k].x, y + f64(s.Hy) * p.steps[k].y);
            break;
        }
        case kRasterMethodDither3:
        case kRasterMethodDither4:
        case kRasterMethodDither5: {
            const i32 grid = DitherGridSize(run.method);
            const TDitherDot* order = DitherOrder(run.method);
            const f64 g = DitherDarkness(d, s.S, run.gradation, run.params.InvertPicture != 0,
                                         run.params.DitherBrightness);
            const i32 n = DitherDotCount(g, grid);
            i32 fx = 1, fy = 1;
            run.orientation.Next(fx, fy);
            const f64 u = s.Hx, scatter = run.params.DitherScatter;
            for (i32 k = 0; k < n; ++k) {
                // Two separate statements fix which number goes to x and which to y. Inside one
                // call the order of evaluation would be open, and a fixed seed might not give the
                // same path everywhere.
                const f64 r1 = NextRandomUnit();
                const f64 r2 = NextRandomUnit();
                // 2 r - 1 spreads the random number over -1..1: scatter 0.5 and r1 0.75 shift the
                // dot by 0.25 grid steps. Hx serves both axes because the dither methods have
                // equal divisors in RasterSizes.
                EmitDrill(run, x + u * (f64(order[k].x) * fx + scatter * (2.0 * r1 - 1.0)),
                          y + u * (f64(order[k].y) * fy + scatter * (2.0 * r2 - 1.0)));
            }
            break;
        }
        default:
            break;
    }
}

void EmitDrill(TRasterCutRun& run, f64 x, f64 y) {
    if (run.pending >= kRasterFlushBeforeDrill) FlushRasterBuffer(run);
    // Each hole takes two records at the same place, both with value 0; MaxDepth stands in header
    // record 156.
    PutRasterRecord(run, 11, x, y, 0.0);
    PutRasterRecord(run, 10, x, y, 0.0);
}

void DrawRasterMark(const TRasterView& view, f64 x, f64 y, i32 h) {
    const TReliefViewTransform& t = view.t;
    // The centre alone decides: a mark centred on or outside the view's edge is not drawn, even if
    // its frame would reach in.
    if (!(x > t.originX && x < t.maxX && y > t.originY && y < t.maxY)) return;
    const i32 sx = t.left + Round((x - f64(t.originX)) * f64(t.scaleX));
    const i32 sy = t.bottom - Round((y - f64(t.originY)) * f64(t.scaleY));
    // Screen rows count downwards, so the height is subtracted from the bottom edge. A half size
    // of 0 would shrink the frame to nothing, hence the line of one pixel.
    if (h == 0) {
        ReliefViewServices.penMoveTo(sx, sy);
        ReliefViewServices.penLineTo(sx + 1, sy);
    } else {
        ReliefViewServices.frameRect(sx - h, sy - h, sx + h, sy + h);
    }
}

}  // namespace quor
