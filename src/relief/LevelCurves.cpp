/*
 * Turns the working relief into vector curves: a slice at a height becomes a bitmap in the scan
 * raster, whose outlines are traced and, except in SliceToContours, smoothed, fitted with arcs and
 * put in order. The steps hand their results on through work files with fixed names, so their
 * order matters and a new run overwrites the last one's intermediate data. Also computed here are
 * a slope map of a relief, which can be sliced like any other relief, and a line grid for the 3D
 * view.
 */
#include "relief/LevelCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "drawing/ArcFitting.h"
#include "drawing/CornerSmoothing.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefSlices.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathOptimiser.h"

namespace quor {

TReliefView3DServices ReliefView3DServices;

namespace {

// Record kinds: a move starts a polyline, a line continues it in the plane, and a point continues
// it with a height of its own.
constexpr u8 kLcMove = 11, kLcLine = 10, kLcPoint = 12;
constexpr f64 kLcRadPerDegree = 0.017453292519943295;

std::string LcWork(const char* name) { return WorkDir + name; }

void LcEmpty(const std::string& name) {
    TFile f;
    GuardedRewrite(f, name, 13);
    if (f.IsOpen()) GuardedClose(f);
}

// One slice of the working relief into Scan0.TMP with n shrinking passes
// (each takes one pixel off every side of the set area).
bool LcSliceShrunk(f32 level, i32 passes) {
    // The slice function takes the height negated; results other than 1 mean there is no bitmap to
    // trace.
    if (SliceReliefToBitmap(CurrentReliefFile, ScanRasterPath(), true, -level) != 1) return false;
    // A pass that fails ends the shrinking, but the slice still counts as made.
    for (i32 k = 0; k < passes; ++k)
        if (!ShrinkScanRaster()) break;
    return true;
}

}  // namespace

// Works through the relief with two rows in memory, comparing each point with its right neighbour
// and with the same column of the following row. Source and target must be different files, as
// both are open at once.
TReliefCheck SlopeRelief(const std::string& sourceName, const std::string& targetName, i16 mode) {
    const TReliefCheck check = CheckReliefFile(sourceName);
    if (check != TReliefCheck::Ok) {
        ReliefIoState = kReliefIoRefused;
        return check;
    }
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(sourceName, h)) return TReliefCheck::TooShort;
    TFile in, out;
    GuardedReset(in, sourceName, 2, 0);
    if (!in.IsOpen()) return TReliefCheck::Missing;
    GuardedRewrite(out, targetName, 2);
    if (!out.IsOpen()) {
        GuardedClose(in);
        return check;
    }
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    i32 done = 0;
    // Holds the place of the header for now; its range is known only after the last row, when it
    // is written again.
    GuardedBlockWrite(out, bytes, kReliefHeaderRecords, done);
    sys::Seek(in, kReliefHeaderRecords);
    (void)IOResult();
    const i32 columns = h.columns, rows = h.rows;
    const std::size_t width = static_cast<std::size_t>(columns);
    std::vector<i16> previous(width), current(width), output(width, 0);
    i32 lo = h.zmax, hi = h.zmin;
    const f64 dz = h.dz, dx = h.dx;
    // The angle in hundredths of a degree (as f32, then rounded) for every
    // height difference a row can hold; the angle grows with the difference,
    // so the steeper of two directions is that of the larger difference.
    std::vector<i16> angle(65536);
    // Two 16-bit heights differ by at most 65535, so the difference indexes the table directly.
    // With dz 0.01 and dx 0.1 a difference of 10 gives atan(1), 45 degrees, stored as 4500.
    for (i32 e = 0; e < 65536; ++e) {
        const f32 s = f32(std::atan(dz * f64(e) / dx) * 100.0 / kLcRadPerDegree);
        angle[std::size_t(e)] = i16(Round(std::min(s, 9000.0f)));
    }
    ReliefProgressBegin(std::max(rows, 1));
    for (i32 j = 0; j < rows; ++j) {
        GuardedBlockRead(in, current.data(), columns, done);
        if (done != columns) break;
        ReliefProgressShow(j + 1);
        // The first row is its own predecessor, so its difference across rows is 0.
        if (j == 0) previous = current;
        const i16* p = previous.data();
        const i16* c = current.data();
        i16* o = output.data();
        for (i32 i = 0; i + 1 < columns; ++i) {
            const i32 ex = std::abs(i32(p[i]) - p[i + 1]);
            const i32 ey = std::abs(i32(c[i]) - p[i]);
            // Mode 0 takes the slope along the row, 1 the slope across rows, other modes the
            // steeper one.
            const i16 r = angle[std::size_t(mode == 0 ? ex : mode == 1 ? ey : std::max(ex, ey))];
            lo = std::min(lo, i32(r));
            hi = std::max(hi, i32(r));
            o[i] = r;
        }
        // The last column has no right neighbour and is set to 0.
        if (columns > 0) output[std::size_t(columns - 1)] = 0;
        GuardedBlockWrite(out, output.data(), columns, done);
        // The row just read becomes the predecessor without copying; the old buffer is overwritten
        // by the next read.
        previous.swap(current);
    }
    h.zmin = i16(std::clamp(lo, -32768, 32767));
    h.zmax = i16(std::clamp(hi, -32768, 32767));
    // With this step, raw value times dz reads as degrees; z0 stays that of the source.
    h.dz = 0.01f;
    ReliefHeaderFileBytes(h, bytes);
    sys::Seek(out, 0);
    (void)IOResult();
    GuardedBlockWrite(out, bytes, kReliefHeaderRecords, done);
    GuardedClose(in);
    GuardedClose(out);
    return check;
}

// Expects a finished slice in the scan raster. The outlines go to the second work file, smoothed
// to the first, and with arcs to the target, which is then optimised in place. The first work file
// stays filled, so the callers empty it.
void TraceSliceContours(const TReliefHeader& header, const std::string& targetName, f32 xOrigin, f32 yOrigin) {
    const std::string ar1 = LcWork("VekAR1.TMP"), ar2 = LcWork("VekAR2.TMP");
    LcEmpty(targetName);
    TraceScanContours(0, 0, false, header.dx, header.dy, xOrigin, yOrigin, ar2);
    // Ties the smoothing and arc-fitting values to the point spacing: dx and dy of 0.1 give 0.2
    // and 0.025.
    const f32 c = header.dx + header.dy;
    SmoothCorners(ar2, ar1, -1, c);
    FitArcsToFile(ar1, targetName, 199, 9999.0f, c / 8.0f, f32(kTwoPi));
    OptimisePathScaled(targetName, header.dx / 8.0f);
}

// Leaves the outlines as traced, without smoothing or arcs. The target is emptied when no slice
// could be made, so old curves do not remain in it.
TReliefCheck SliceToContours(const std::string& reliefName, const std::string& targetName,
                             const TReliefHeader& header, f32 height) {
    const TReliefCheck check = CheckReliefFile(reliefName);
    TScanRasterKeep keep;
    if (check == TReliefCheck::Ok && SliceReliefToBitmap(reliefName, ScanRasterPath(), true, -height) == 1) {
        LcEmpty(targetName);
        TraceScanContours(0, 0, false, header.dx, header.dy, header.x0 - header.dx, header.y0 - 2.0f * header.dy,
                          targetName);
    } else {
        CreateEmptyFile(targetName);
    }
    return check;
}

void TraceLevelCurve(const TReliefHeader& header, f32 level, f32 offset) {
    // One pass per point spacing: an offset of 0.3 at dx 0.1 shrinks the area three times.
    const i32 passes = std::clamp<i32>(Round(f64(offset) / f64(header.dx)), 0, 10);
    TScanRasterKeep keep;
    // If the slice fails, the curves file keeps its earlier content.
    if (LcSliceShrunk(level, passes)) {
        TraceSliceContours(header, LcWork(kLevelCurvesFile), header.x0 - header.dx, header.y0 - 2.0f * header.dy);
        LcEmpty(LcWork("VekAR1.TMP"));
    }
}

bool AppendLevelContours(f32 level) {
    std::vector<TVectorRecord> recs = ReadWholeFile(LcWork(kLevelLayerFile));
    for (TVectorRecord& r : recs) {
        // Lines become points carrying the level, so that the layers lie at their own heights once
        // joined in one file. Moves pass unchanged.
        if (r.kind == kLcLine || r.kind == kLcPoint) {
            r.kind = kLcPoint;
            r.value = level;
        }
    }
    return WriteContourRecords(LcWork(kLevelCurvesFile), recs, true);
}

TReliefCheck TraceLayerCurves(i32 count) {
    count = std::clamp(count, kLevelMinLayers, kLevelMaxLayers);
    const TReliefCheck check = CheckReliefFile(CurrentReliefFile);
    if (check != TReliefCheck::Ok) return check;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    i32 a = h.zmin;
    // Whole raw units between layers: zmin 0, zmax 1000 and count 10 give 100, so the cuts lie at
    // 1, 101 and so on up to 901.
    const i32 b = (i32(h.zmax) - h.zmin) / count;
    {
        TScanRasterKeep keep;
        // Emptied once before the loop, since the layers are then appended one after another.
        LcEmpty(LcWork(kLevelCurvesFile));
        ReliefProgressBegin(count);
        for (i32 i = 1; i <= count; ++i) {
            ReliefProgressShow(i);
            const f32 level = f32(f64(a + 1) * f64(h.dz) + f64(h.z0));
            if (SliceReliefToBitmap(CurrentReliefFile, ScanRasterPath(), true, -level) == 1) {
                TraceSliceContours(h, LcWork(kLevelLayerFile), h.x0 - h.dx, h.y0 - 2.0f * h.dy);
                AppendLevelContours(level);
                LcEmpty(LcWork("VekAR1.TMP"));
                a += b;
            }
            // A cancel takes effect after the current layer; layers already appended stay, and the
            // returned check is still Ok.
            if (CamError == 1) break;
        }
    }
    return check;
}

bool ReliefLineGrid(const std::string& targetName, f32 spacing, f32 zFactor) {
    TReliefRaster raster;
    ReadReliefRecord(CurrentReliefFile, raster);
    // The grid reads 16-bit heights, so float rasters are turned down along with reliefs that
    // could not be read.
    if (!raster.rowTable || raster.IsFloat()) return false;
    const TReliefHeader& h = raster.header;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    // Whole points per grid line, at least 1; a step of 0 would keep the loops below from ending.
    const i32 sx = std::max(1, Round(f64(spacing) / f64(h.dx)));
    const i32 sy = std::max(1, Round(f64(spacing) / f64(h.dy)));
    const f32 c = h.dz * zFactor;
    // Heights are measured down from the highest point: with zmax 400, dz 0.01 and factor 3,
    // height 400 gives 0 and height 100 gives 9.
    const f32 base = f32(h.zmax) * c;
    std::vector<TVectorRecord> recs;
    recs.reserve(std::size_t(rows / sy + 1) * std::size_t(columns / sx + 2) * 2);
    for (i32 r = 0; r < rows; r += sy) {
        // Row 0 gets the largest y, so y falls as the row number rises.
        const f32 y = f32(rows - r) * h.dy;
        recs.push_back(TVectorRecord{kLcMove, 0.0f, y, 0.0f});
        for (i32 k = 0; k < columns; k += sx)
            recs.push_back(TVectorRecord{kLcPoint, f32(k) * h.dx, y, base - c * f32(raster.Row(r)[k])});
    }
    // The second set of lines runs along the columns over the same grid points, so both sets meet
    // at the crossings.
    for (i32 k = 0; k < columns; k += sx) {
        const f32 x = f32(k) * h.dx;
        recs.push_back(TVectorRecord{kLcMove, x, f32(rows) * h.dy, 0.0f});
        for (i32 r = 0; r < rows; r += sy)
            recs.push_back(TVectorRecord{kLcPoint, x, f32(rows - r) * h.dy, base - c * f32(raster.Row(r)[k])});
    }
    return WriteContourRecords(targetName, recs, false);
}

}  // namespace quor
