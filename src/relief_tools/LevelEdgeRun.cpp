/*
 * Levels regions of the working relief by replacing points with a weighted mean of their
 * surroundings, times a factor. RunLevelTool opens a layer, ComputeLevelLayer picks the method by
 * band mode and run-out, and the layer is merged on closing. LevelArea copies the relief inside
 * the contours into the layer and smooths it there with a fixed kernel. The run-out and path
 * methods first fill the layer with a ramp, from which EdgeRunLayer derives a radius for each
 * point while reading heights from a separate relief image. Contours pass between the steps
 * through kToolSelectionFile, and CamError, set on Esc, stops the steps that follow.
 */
#include "relief_tools/LevelEdgeRun.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ContourFill.h"
#include "relief/HeightProfiles.h"
#include "relief/LayerGaps.h"
#include "relief/ProfileSweep.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_tools/ProfileGradient.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathParams.h"

namespace quor {

namespace {

// Layer points at or below this value are unset: they add no weight to a mean and are not
// levelled.
constexpr i16 kLevelUnset = -32767;
// Thousandths: the ramp layers' height step.
constexpr f32 kLevelRampDz = 0.001f;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline f64 LevRound(f64 v) { return std::nearbyint(v); }

// The rising shape of a gradient type for the fixed kernel; type 3 and
// unknown types are linear.
i32 LevShapeKind(TGradientType type) {
    switch (type) {
    case gtPlanar:
    case gtLinear:
    case gtRadius:
    case gtParabola:
    case gtCubic: return type;
    default: return gtLinear;
    }
}

// Dividing by the weight actually found keeps the mean right where the window is cut by the grid
// edge or by unset points. A sum of 300 over a weight of 2 at level 1.5 gives 225. Without any
// weight the caller's keep value comes back, not scaled by the level.
i16 LevResult(f64 sum, f64 total, f32 level, i16 keep) {
    if (!(total > 0)) return keep;
    return SaturatedLayerValue(LevRound(sum / total * f64(level)));
}

// Whether the relief image matches the layer point for point.
bool LevSameGrid(const TReliefRaster& a, const TReliefRaster& b) {
    // Rows and columns must agree because the callers use one index pair for both rasters. A float
    // image is refused since its rows are read as i16 here.
    return a.Rows() > 0 && a.Rows() == b.Rows() && a.Columns() == b.Columns() && !b.IsFloat();
}

// A copy of VekAR1.TMP under another name and back.
void LevCopyFile(const std::string& from, const std::string& to) {
    TransferVectorFile(from, to, kTransferReplace, -1);
}

// Both files' records, one after the other, as the new contents of into.
void LevJoinFiles(const std::string& first, const std::string& second, const std::string& into) {
    // Both inputs are in memory before the output is written, so into may also name one of them.
    std::vector<TVectorRecord> a, b;
    ReadRecordFile(first, a);
    ReadRecordFile(second, b);
    a.insert(a.end(), b.begin(), b.end());
    WriteRecordFile(into, a.data(), i32(a.size()));
}

// The working relief with its rows in layer order.
bool LevReadRelief(TReliefRaster& relief, const TReliefRaster& layer) {
    // Callers index relief and layer with the same row number, which works only with the rows
    // flipped into layer order.
    ReadReliefRecordFlipped(CurrentReliefFile, relief);
    return LevSameGrid(layer, relief);
}

}  // namespace

// The tests are written as negated comparisons so that a NaN also fails them and gets the
// replacement value; an infinite radius or run-out is caught by isfinite. The frame is cleared
// whatever it was.
void ClampLevelParams(TLevelParams& p) {
    if (!(p.level >= 0.1f && p.level <= 10.0f)) p.level = 1.0f;
    if (p.type > 5) p.type = gtCubic;
    if (!(p.radius >= 0.01f) || !std::isfinite(p.radius)) p.radius = 0.5f;
    if (!(p.runOut >= 0.0f) || !std::isfinite(p.runOut)) p.runOut = 0.0f;
    if (p.band > 5) p.band = bmArea;
    p.frame = 0;
}

// Sets the size that FillLevelKernel relies on, so it must run first. A radius of 0.5 at a spacing
// of 0.1 gives n = 5, which reaches 4 points to each side. A spacing of 0 or a NaN ends at n = 1,
// the point alone.
void AllocLevelKernel(TLevelKernel& kernel, f32 radius, f32 dx) {
    f64 n = dx > 0 ? LevRound(f64(radius) / dx) : 1.0;
    if (!(n >= 1)) n = 1;
    if (n > kLevelKernelMax) n = kLevelKernelMax;
    kernel.n = i32(n);
    kernel.weights.assign(std::size_t(kernel.n) * std::size_t(kernel.n), 0.0f);
}

// Only one quadrant is stored, as the weights depend on the distance alone. The curve is a rising
// one and is read backwards from its end, so the centre gets the last sample and the rim the
// first.
void FillLevelKernel(TLevelKernel& kernel, TGradientType type, f32 radius, f32 dx) {
    auto curve = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(LevShapeKind(type), *curve, 1.0f, 0.0f, 1.0f, 1.0f);
    const f64 length = f64(curve->length) * radius, step = f64(curve->step) * radius;
    const i32 n = kernel.n;
    for (i32 i = 0; i < n; ++i)
        for (i32 j = 0; j < n; ++j) {
            const f64 d = std::sqrt(f64(i) * i + f64(j) * j) * dx;
            f32 w = 0;
            // Points beyond the radius keep weight 0, which makes the square kernel round. With
            // radius 0.5 and spacing 0.1 the corner (4, 4) lies at about 0.57 and drops out.
            if (length - d >= 0 && step > 0) {
                // At distance 0 the quotient can reach the sample count itself, one past the last
                // index, hence the clamp.
                const i64 k = std::clamp<i64>(i64((length - d) / step), 0, kProfileSampleCount - 1);
                w = curve->samples[k];
            }
            kernel.weights[std::size_t(i) * std::size_t(n) + std::size_t(j)] = w;
        }
}

// Computes a single point directly from the layer; LevelLayer does the same sum for all points
// with prepared tables. The row and column must lie inside the layer, since the old value is read
// from there as the fallback.
i16 LevelPoint(const TReliefRaster& layer, const TLevelKernel& kernel, i32 row, i32 column, f32 level) {
    const i32 rows = layer.Rows(), columns = layer.Columns(), reach = kernel.n - 1;
    f64 sum = 0, total = 0;
    for (i32 r = std::max(0, row - reach); r <= std::min(rows - 1, row + reach); ++r) {
        const i16* line = layer.Row(r);
        const i32 di = std::abs(r - row);
        for (i32 c = std::max(0, column - reach); c <= std::min(columns - 1, column + reach); ++c) {
            if (line[c] <= kLevelUnset) continue;
            const f64 w = kernel.At(di, std::abs(c - column));
            sum += w * line[c];
            total += w;
        }
    }
    return LevResult(sum, total, level, layer.Row(row)[column]);
}

// Results are collected in a separate array, so each mean is taken from old values only and does
// not depend on the order of the points. The layer itself is written after the last row.
void LevelLayer(TReliefRaster& layer, const TLevelKernel& kernel, f32 level) {
    const i32 rows = layer.Rows(), columns = layer.Columns(), n = kernel.n, reach = n - 1;
    if (rows <= 0 || columns <= 0 || n < 1) return;
    const std::size_t width = std::size_t(columns);
    // The old layer as values (0 where unset) and set marks, and the weight
    // rows over the whole window width: the inner loops are plain products.
    std::vector<f32> values(std::size_t(rows) * width), marks(std::size_t(rows) * width);
    // Unset points become value 0 with mark 0. The value keeps them out of the sum and the mark
    // keeps them out of the weight, so they do not pull the mean down.
    for (i32 i = 0; i < rows; ++i) {
        const i16* line = layer.Row(i);
        for (i32 j = 0; j < columns; ++j) {
            const bool set = line[j] > kLevelUnset;
            values[std::size_t(i) * width + std::size_t(j)] = set ? f32(line[j]) : 0.0f;
            marks[std::size_t(i) * width + std::size_t(j)] = set ? 1.0f : 0.0f;
        }
    }
    // Each quadrant row is mirrored to its full width: n = 3 gives 5 entries for the offsets -2 to
    // 2, with the centre at index 2.
    const std::size_t span = std::size_t(2 * n - 1);
    std::vector<f32> weightRows(std::size_t(n) * span);
    for (i32 i = 0; i < n; ++i)
        for (i32 j = -reach; j <= reach; ++j)
            weightRows[std::size_t(i) * span + std::size_t(j + reach)] = kernel.At(i, std::abs(j));
    std::vector<i16> result(std::size_t(rows) * width);
    ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows; ++i) {
        const i16* line = layer.Row(i);
        i16* out = result.data() + std::size_t(i) * width;
        const i32 r0 = std::max(0, i - reach), r1 = std::min(rows - 1, i + reach);
        for (i32 j = 0; j < columns; ++j) {
            out[j] = line[j];
            if (line[j] <= kLevelUnset) continue;
            const i32 c0 = std::max(0, j - reach), c1 = std::min(columns - 1, j + reach);
            const std::size_t count = std::size_t(c1 - c0 + 1);
            f64 sum = 0, total = 0;
            for (i32 r = r0; r <= r1; ++r) {
                // The weights start at the window's first column, not at the kernel's. At column 0
                // with n = 3 the window begins at the point itself, so the offset is 0 - 0 + 2 =
                // 2, the centre weight.
                const f32* w = weightRows.data() + std::size_t(std::abs(r - i)) * span + std::size_t(c0 - j + reach);
                const f32* v = values.data() + std::size_t(r) * width + std::size_t(c0);
                const f32* m = marks.data() + std::size_t(r) * width + std::size_t(c0);
                // Each row is summed in f32 and then added to the f64 totals, which limits the
                // rounding error over a large window.
                f32 s = 0, t = 0;
                for (std::size_t k = 0; k < count; ++k) {
                    s += w[k] * v[k];
                    t += w[k] * m[k];
                }
                sum += s;
                total += t;
            }
            out[j] = LevResult(sum, total, level, line[j]);
        }
        ReliefProgressShow(i);
        // Returning here skips the copy below, so after Esc the layer still holds its old values.
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
    for (i32 i = 0; i < rows; ++i)
        std::copy_n(result.data() + std::size_t(i) * width, columns, layer.Row(i));
}

// Adding 128 selects the falling form of the shape, so index 0 is the centre and the index grows
// with distance, the reverse of the curve in FillLevelKernel.
void EdgeRunKernelSamples(TGradientType type, f32* samples) {
    auto curve = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(LevShapeKind(type) + 128, *curve, 1.0f, 0.0f, 1.0f, 1.0f);
    std::copy_n(curve->samples, kProfileSampleCount, samples);
}

// The ramp layer only decides which points count; the heights come from the relief. The factors
// turn row and column offsets directly into sample indices, so different spacings in x and y are
// already allowed for. Without weight the point gets its plain relief height, not the ramp value.
i16 EdgeRunPoint(const TReliefRaster& layer, const TReliefRaster& relief, const f32* samples, i32 row, i32 column,
                 i32 rowsOut, i32 columnsOut, f64 rowFactor, f64 columnFactor, f32 level) {
    const i32 rows = layer.Rows(), columns = layer.Columns();
    const i32 r0 = std::max(0, row - rowsOut), r1 = std::min(rows - 1, row + rowsOut);
    const i32 c0 = std::max(0, column - columnsOut), c1 = std::min(columns - 1, column + columnsOut);
    // (|dj| f')^2 per column of the window.
    f64 across[2 * 100 + 3];
    // EdgeRunLayer passes at most 99 columns to each side, a width of 199, which fits the array.
    // The minimum protects the array against wider windows from other callers.
    const i32 width = std::min(c1 - c0 + 1, i32(std::size(across)));
    for (i32 c = 0; c < width; ++c) {
        const f64 t = f64(std::abs(c0 + c - column)) * columnFactor;
        across[c] = t * t;
    }
    f64 sum = 0, total = 0;
    for (i32 r = r0; r <= r1; ++r) {
        const i16* ramp = layer.Row(r);
        const i16* height = relief.Row(r);
        const f64 a = f64(std::abs(r - row)) * rowFactor;
        const f64 a2 = a * a;
        for (i32 c = 0; c < width; ++c) {
            if (ramp[c0 + c] <= kLevelUnset) continue;
            // Distances past the end of the profile use its last sample.
            const i64 k = std::min<i64>(i64(LevRound(std::sqrt(a2 + across[c]))), kProfileSampleCount - 1);
            const f64 w = samples[k];
            sum += w * height[c0 + c];
            total += w;
        }
    }
    return LevResult(sum, total, level, relief.Row(row)[column]);
}

i16 EdgeRunPointSquare(const TReliefRaster& layer, const TReliefRaster& relief, const f32* samples, i32 row,
                       i32 column, i32 out, f64 factor, f32 level) {
    return EdgeRunPoint(layer, relief, samples, row, column, out, out, factor, factor, level);
}

// Works in place although neighbours are still to be read: of the layer, EdgeRunPoint uses only
// whether a point is set, and a levelled point stays set because results are kept above the unset
// mark. Each point's own ramp value is read before it is overwritten. The header's dz must still
// be the ramp's step during this call.
void EdgeRunLayer(TReliefRaster& layer, const TReliefRaster& relief, TGradientType type, f32 radius, f32 level) {
    if (!LevSameGrid(layer, relief)) return;
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    if (!(dx > 0) || !(dy > 0) || !std::isfinite(dz)) return;
    f64 r = radius;
    // The radius is cut to the step limit in both directions, so the finer spacing decides. A
    // radius of 20 at dx = 0.1 would be 200 steps and becomes 10.
    if (r / dx > kEdgeRunStepsMax) r = kEdgeRunStepsMax * dx;
    if (r / dy > kEdgeRunStepsMax) r = kEdgeRunStepsMax * dy;
    std::vector<f32> samples(kProfileSampleCount);
    EdgeRunKernelSamples(type, samples.data());
    const bool square = dx == dy;
    const i32 rows = layer.Rows(), columns = layer.Columns();
    ReliefProgressBegin(rows);
    for (i32 i = 0; i < rows; ++i) {
        i16* line = layer.Row(i);
        for (i32 j = 0; j < columns; ++j) {
            const i16 v = line[j];
            if (v <= kLevelUnset) continue;
            // The ramp's share of the radius, 0 at the contour, 1 from the
            // run-out distance on.
            const f64 w = std::clamp(f64(v) * dz, 0.0, 1.0) * r;
            // The radius in grid steps is at least 1, which leaves just the point itself where the
            // ramp is near 0. For example a ramp value of 500 with dz 0.001 and r = 0.4 gives w =
            // 0.2; at dx = 0.05 cx is 4, the window reaches 3 points out and the index factor is
            // 1400 / 4 = 350.
            const f64 cx = std::max(w / dx, 1.0);
            const i32 ex = i32(LevRound(cx));
            if (square) {
                line[j] = EdgeRunPointSquare(layer, relief, samples.data(), i, j, ex - 1, kEdgeRunIndexScale / cx,
                                             level);
            } else {
                const f64 cy = std::max(w / dy, 1.0);
                const i32 ey = i32(LevRound(cy));
                line[j] = EdgeRunPoint(layer, relief, samples.data(), i, j, ey - 1, ex - 1, kEdgeRunIndexScale / cy,
                                       kEdgeRunIndexScale / cx, level);
            }
        }
        ReliefProgressShow(i);
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

// Replaces the contours in the selection file by their offsets, so the caller must have saved them
// first. The parameters are a local copy, and changing the correction side does not touch the
// stored ones.
void BuildBandContours(TBandMode mode, f32 radius) {
    TPathParams params = ReadPathParams();
    CamError = 0;
    // The correction side (TPathParams::GL): 1 the right side, 0 the left.
    auto offset = [&](u8 side, const char* into) {
        params.GL = side;
        // The target is emptied first, so records of an earlier run cannot remain in it.
        WriteRecordFile(into, nullptr, 0);
        CorrectAndBuildPath(kToolSelectionFile, into, 0, radius, radius, params);
    };
    switch (mode) {
    case bmOffsetRight:
    case bmBandRight:
        offset(1, kLevelBandRight);
        LevCopyFile(kLevelBandRight, kToolSelectionFile);
        break;
    case bmContourBand:
        // Both offsets are built from the original contours, so the selection file may be replaced
        // only after the second one. Joined in one selection they bound a strip: crossings at 0
        // and 10 from one and 2 and 8 from the other pair up as 8 to 10 and 0 to 2.
        offset(1, kLevelBandRight);
        offset(0, kLevelBandLeft);
        LevJoinFiles(kLevelBandRight, kLevelBandLeft, kToolSelectionFile);
        break;
    case bmBandLeft:
        offset(0, kLevelBandRight);
        LevCopyFile(kLevelBandRight, kToolSelectionFile);
        break;
    default: break;
    }
}

// First copies the relief between the contour crossings of each grid row, then smooths the copied
// points among themselves. Heights outside the contours stay unset in the layer and so have no
// influence on the mean. With three records or fewer, or a relief that does not match the layer,
// nothing is done.
void LevelArea(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex) {
    std::vector<TVectorRecord> records;
    TExtent2D extent;
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    if (count <= 3) return;
    if (p.frame != 0) AppendViewFrame(records, extent, layer, count, count);
    TReliefRaster relief;
    if (!LevReadRelief(relief, layer)) return;
    const TReliefHeader& h = layer.header;
    const f64 dy = h.dy, dx = h.dx;
    if (!(dy > 0) || !(dx > 0)) return;
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, h, extent);
    TCrossingList crossings(64);
    const i32 columns = layer.Columns();
    // The upper bound keeps the row count within the range of i32.
    ReliefProgressBegin(i32(std::clamp((y - yEnd) / dy + 1, 1.0, 2e9)));
    for (i32 done = 0; y >= yEnd; y -= dy, ++done) {
        i32 n = 0;
        ScanLineCrossings(records.data(), count, crossings, n, dy / 20.0, y);
        if (n > 0) {
            i16* row = SelectLayerRow(layer, rowIndex, y);
            // Taken after SelectLayerRow so that the source row matches the layer row just
            // selected.
            const i16* source = relief.Row(rowIndex);
            // Takes crossings in pairs from the right. A cleared flag marks a crossing as used,
            // and an index still equal to n means none is left; an unpaired last one is ignored.
            for (;;) {
                i32 right = n, left = n;
                MaxCrossingIndex(crossings, n, right);
                if (right >= n) break;
                crossings[std::size_t(right)].flag = 0;
                MaxCrossingIndex(crossings, n, left);
                if (left >= n) break;
                crossings[std::size_t(left)].flag = 0;
                // Crossings are rounded to the nearest column: with x0 = 0 and dx = 0.5, crossings
                // at 1.2 and 3.1 give columns 2 and 6, both included. Spans wholly outside the
                // grid are skipped, others are cut to it.
                f64 a = LevRound((f64(crossings[std::size_t(left)].coordinate) - h.x0) / dx);
                f64 b = LevRound((f64(crossings[std::size_t(right)].coordinate) - h.x0) / dx);
                if (a < 0) a = 0;
                if (!(a < columns) || !(b >= 0)) continue;
                if (b >= columns) b = columns - 1;
                std::copy(source + i32(a), source + i32(b) + 1, row + i32(a));
            }
        }
        ReliefProgressShow(done);
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
    // Releases the relief image before LevelLayer allocates its own tables of the layer's size.
    relief = TReliefRaster();
    TLevelKernel kernel;
    AllocLevelKernel(kernel, p.radius, h.dx);
    FillLevelKernel(kernel, p.type, p.radius, h.dx);
    LevelLayer(layer, kernel, p.level);
}

// Builds a ramp rising from the contour over the run-out distance, closes gaps in it, and lets
// EdgeRunLayer turn it into heights. The gaps are filled beforehand because unset points would be
// neither levelled nor counted.
void LevelAreaWithRunOut(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex) {
    auto ramp = std::make_unique<TProfileCurve>();
    ProfileShapeCurve(1, *ramp, 1.0f, 0.0f, p.runOut, 1.0f);
    const f32 dz = layer.header.dz;
    // With this step a ramp height of 1 is stored as 1000 counts, fine enough to serve as a share
    // of the radius. The layer's own step is put back at the end, also after an error, because the
    // finished points are relief heights again.
    layer.header.dz = kLevelRampDz;
    ProfileGradientFromSelection(3, pmNearest, p.frame, *ramp, layer, rowIndex, 0.0f);
    if (CamError == 0) {
        FillRowGaps(layer, 3);
        FillColumnGaps(layer, 3);
        TReliefRaster relief;
        if (LevReadRelief(relief, layer)) EdgeRunLayer(layer, relief, p.type, p.radius, p.level);
        else FillLayer(layer, kLevelUnset);
    }
    layer.header.dz = dz;
}

// The shape is built for a radius of 1 and then stretched in x only, so its heights stay between 0
// and 1 as radius shares. A radius of 2 with run-out 0.5 asks for the ratio 0.25; a run-out of 3
// is cut to 2, the ratio 1.
void WritePathProfile(f32 radius, f32 runOut) {
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    if (!(runOut > kLevelNoRunOut)) {
        ProfileShapeRecords(128, records.data(), count, 1.0f, 0.0f);
    } else {
        const f32 r = std::min(runOut, radius);
        ProfileShapeRecords(129, records.data(), count, 1.0f, radius > 0 ? r / radius : 0.0f);
    }
    for (i32 k = 0; k < count; ++k) records[std::size_t(k)].x *= radius;
    WriteRecordFile(kProfileWorkFile, records.data(), count);
}

// Follows LevelAreaWithRunOut, with the ramp swept along the paths instead of grown inward from
// contours. The profile file must be written before the sweep, which is given no profile as an
// argument.
void LevelAlongPath(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex, u8 flag) {
    const f32 dz = layer.header.dz;
    layer.header.dz = kLevelRampDz;
    WritePathProfile(p.radius, p.runOut);
    TExtent2D extent;
    FileExtentBusy(kToolSelectionFile, true, extent);
    SweepProfileContours(kToolSelectionFile, 1, flag, 0.0f, 0, rowIndex, layer, extent);
    if (CamError == 0) {
        TReliefRaster relief;
        if (LevReadRelief(relief, layer)) EdgeRunLayer(layer, relief, p.type, p.radius, p.level);
        else FillLayer(layer, kLevelUnset);
    }
    layer.header.dz = dz;
}

// Path mode leaves the selection file alone and returns early. The modes above bmArea overwrite it
// with offsets, so the contours are saved before and copied back at the end, even when CamError is
// set in between.
void ComputeLevelLayer(const TLevelParams& p, TReliefRaster& layer, i32& rowIndex, u8 flag) {
    if (p.band == bmPath) {
        LevelAlongPath(p, layer, rowIndex, flag);
        return;
    }
    const bool band = p.band > bmArea;
    if (band) {
        LevCopyFile(kToolSelectionFile, kLevelSavedInput);
        BuildBandContours(p.band, p.radius);
    }
    if (CamError == 0) {
        // A run-out of exactly 0.01 still counts as none, and a NaN also takes the fixed-radius
        // way.
        if (!(p.runOut > kLevelNoRunOut)) LevelArea(p, layer, rowIndex);
        else LevelAreaWithRunOut(p, layer, rowIndex);
    }
    if (band) LevCopyFile(kLevelSavedInput, kToolSelectionFile);
}

// The initialiser follows the member order of TLevelParams, not that of the arguments. A failed
// opening skips the computation, but CloseLayer is called in either case.
void RunLevelTool(TGradientType type, TCombineMode mode, u8 frame, f32 radius, f32 level, f32 runOut, TBandMode band,
                  u8 flag) {
    TLevelParams p{level, type, radius, runOut, band, mode, frame};
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) ComputeLevelLayer(p, layer, rowIndex, flag);
    CloseLayer(layer, -1, mode);
}

}  // namespace quor
