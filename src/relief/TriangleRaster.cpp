/*
 * Turns triangles, from a file or from memory, into heights of a raster. A TTriangleJob carries
 * the raster, the rotation and the current triangle: PrepareTriangle fills its corners and y
 * range, and ScanTriangle may run only after that succeeded. The scan goes down line by line,
 * takes two edge points from TriangleCrossings and hands them left to right to FillTriangleSpan,
 * which writes through SetHigherHeight. Since a cell changes only for a greater value, the order
 * of the triangles does not affect the final cells.
 */
#include "relief/TriangleRaster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

// The first try plus ten moves of dy / 20, so a scan line is shifted by at most half a row before
// it is given up.
constexpr i32 kTriRetries = 11;

// Turns the pair (u, v), already relative to the centre, by the angle.
void TriRotatePair(f32& u, f32& v, f32 angle) {
    // Works through polar form: atan alone gives angles between -90 and 90 degrees, so a negative
    // u needs half a turn more. For (-1, 1) atan gives -0.785 and the sum is 2.356, which is 135
    // degrees. For (0, 0) the chosen phi does not matter because r is 0.
    const f32 r = std::sqrt(u * u + v * v);
    f32 phi;
    if (u == 0.0f) phi = v > 0.0f ? 1.5707964f : -1.5707964f;
    else {
        phi = std::atan(v / u);
        if (u < 0.0f) phi += f32(kPi);
    }
    u = r * std::cos(phi + angle);
    v = r * std::sin(phi + angle);
}

bool TriFiniteCorner(const TVectorRecord& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.value);
}

// A grid column from a float column position, kept far from i32 overflow.
i32 TriRoundColumn(f64 c) {
    if (c < -1e9) return -1000000000;
    if (c > 1e9) return 1000000000;
    return i32(std::nearbyint(c));
}

// Runs the triangles of a block; returns how many were skipped.
i32 TriRunBlock(TTriangleJob& job, const TTriangleRecord* triangles, i32 n) {
    i32 skipped = 0;
    for (i32 k = 0; k < n; ++k) {
        if (!PrepareTriangle(job, triangles[k])) {
            ++skipped;
            continue;
        }
        ScanTriangle(job);
    }
    return skipped;
}

void TriBeginJob(TTriangleJob& job, TReliefRaster& raster, const TVectorRecord& centre, f32 aXY, f32 aYZ, f32 aXZ) {
    job.raster = &raster;
    job.centre = centre;
    job.angleXY = aXY;
    job.angleYZ = aYZ;
    job.angleXZ = aXZ;
    job.step = raster.header.dy / 20.0f;
}

}  // namespace

void RotatePoint3D(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleXY, f32 angleYZ, f32 angleXZ) {
    if (angleXY == 0.0f && angleYZ == 0.0f && angleXZ == 0.0f) return;
    x -= centre.x;
    y -= centre.y;
    z -= centre.value;
    if (angleXY != 0.0f) TriRotatePair(x, y, angleXY);
    if (angleYZ != 0.0f) TriRotatePair(y, z, angleYZ);
    if (angleXZ != 0.0f) TriRotatePair(x, z, angleXZ);
    x += centre.x;
    y += centre.y;
    z += centre.value;
}

void RotatePointZX(f32& x, f32& y, f32& z, const TVectorRecord& centre, f32 angleXY, f32 angleYZ) {
    if (angleXY == 0.0f && angleYZ == 0.0f) return;
    x -= centre.x;
    y -= centre.y;
    z -= centre.value;
    TriRotatePair(x, y, angleXY);
    TriRotatePair(y, z, angleYZ);
    x += centre.x;
    y += centre.y;
    z += centre.value;
}

bool PrepareTriangle(TTriangleJob& job, const TTriangleRecord& triangle) {
    for (i32 k = 0; k < 3; ++k) {
        TVectorRecord c = triangle.corners[k];
        if (!TriFiniteCorner(c)) return false;
        f32 x = c.x, y = c.y, z = c.value;  // the record's fields are packed
        RotatePoint3D(x, y, z, job.centre, job.angleXY, job.angleYZ, job.angleXZ);
        c.x = x;
        c.y = y;
        c.value = z;
        // Finite input can still overflow f32 when it is squared during the rotation, so the
        // result is tested again.
        if (!TriFiniteCorner(c)) return false;
        job.corners[k] = c;
    }
    job.corners[3] = job.corners[0];
    job.yMin = std::min({job.corners[0].y, job.corners[1].y, job.corners[2].y});
    job.yMax = std::max({job.corners[0].y, job.corners[1].y, job.corners[2].y});
    return true;
}

// A line through a corner would meet two edges at one point and make the count ambiguous, so it is
// lowered by job.step and tried again. The crossings then carry the lowered y, while the caller's
// y stays as it was.
i32 TriangleCrossings(const TTriangleJob& job, f32 y, TTriangleCrossing crossings[2]) {
    const TVectorRecord* c = job.corners;
    for (i32 attempt = 0; attempt < kTriRetries; ++attempt) {
        i32 n = 0;
        // Corner 0 is tested up front because the loop stops after two crossings, possibly before
        // edge 2 has looked at its end, corners[3].
        bool hit = c[0].y == y;
        for (i32 e = 0; e < 3 && !hit && n < 2; ++e) {
            const TVectorRecord& a = c[e];
            const TVectorRecord& b = c[e + 1];
            if (b.y == y) {
                hit = true;
                break;
            }
            const f32 d = b.y - a.y;
            if (d == 0.0f) continue;
            const f32 t = (y - a.y) / d;
            if (t >= 0.0f && t < 1.0f) crossings[n++] = TTriangleCrossing{a.x + t * (b.x - a.x), y, a.value + t * (b.value - a.value)};
        }
        if (!hit && n % 2 == 0) return n;
        y -= job.step;
    }
    return 0;
}

void ScanTriangle(TTriangleJob& job) {
    TReliefRaster& raster = *job.raster;
    if (raster.Rows() == 0) return;
    const f32 dy = raster.header.dy;
    // With a zero or negative dy, y would never fall below yEnd.
    if (!(dy > 0.0f) || !std::isfinite(dy)) return;
    TExtent2D extent{};
    extent.min.y = job.yMin;
    extent.max.y = job.yMax;
    f32 yStart = 0, yEnd = 0;
    FloatScanRange(yStart, yEnd, raster.header, extent);
    TTriangleCrossing crossings[2];
    // The lines are counted from the first one, so a step below the f32
    // resolution of y cannot stall the scan.
    for (i32 j = 0;; ++j) {
        const f32 y = f32(f64(yStart) - f64(j) * dy);
        if (!(y >= yEnd)) break;
        if (TriangleCrossings(job, y, crossings) != 2) continue;
        // The row is chosen by the grid line's y, even if the crossings were taken slightly lower.
        i16* row = SelectRasterRowAtY(raster, y);
        const TTriangleCrossing& right = crossings[1].x > crossings[0].x ? crossings[1] : crossings[0];
        const TTriangleCrossing& left = crossings[1].x > crossings[0].x ? crossings[0] : crossings[1];
        FillTriangleSpan(raster, row, left.x, right.x, left.z, right.z);
    }
}

void FillTriangleSpan(TReliefRaster& raster, i16* row, f32 leftX, f32 rightX, f32 leftZ, f32 rightZ) {
    TReliefHeader& h = raster.header;
    const i32 columns = raster.Columns();
    const f64 cl = (f64(leftX) - h.x0) / h.dx;
    const f64 cr = (f64(rightX) - h.x0) / h.dx;
    // Both ends go to the nearest column, so a span narrower than a column still marks a grid
    // point. Columns 3.4 to 3.6 become i = 3 and k = 4, which take the left and right heights
    // without interpolation.
    i32 i = TriRoundColumn(cl);
    if (i < 0) i = 0;
    if (i >= columns) return;
    i32 k = TriRoundColumn(cr);
    if (k >= columns) k = columns - 1;
    if (k < 0) return;
    if (i == k) {
        SetHigherHeight(h, row, leftZ, i);
        return;
    }
    // Column i lies left of the span after rounding down; it takes the end height as it is, since
    // the line formula would extrapolate there. At the clamped left border cl is below i, and the
    // border column is interpolated instead.
    if (cl > i) {
        SetHigherHeight(h, row, leftZ, i);
        if (i >= k) return;
        ++i;
    }
    if (k > cr) {
        SetHigherHeight(h, row, rightZ, k);
        if (i >= k) return;
        --k;
    }
    const f64 width = f64(rightX) - leftX;
    auto zAt = [&](i32 col) {
        if (width == 0.0) return f64(leftZ);
        const f64 x = f64(h.x0) + f64(col) * h.dx;
        return leftZ + (x - leftX) / width * (f64(rightZ) - leftZ);
    };
    // The heights at both ends give a constant step per column. A span from column -2 at height 0
    // to column 8 at height 10 starts at column 0 with 2 and rises by 1. Multiplying instead of
    // adding up keeps rounding errors from gathering.
    const f64 za = zAt(i), zb = zAt(k);
    const f64 dz = k > i ? (zb - za) / f64(k - i) : 0.0;
    for (i32 col = i; col <= k; ++col) SetHigherHeight(h, row, f32(za + dz * f64(col - i)), col);
}

void SetHigherHeight(TReliefHeader& header, i16* row, f32 z, i32 column) {
    const f64 raw = (f64(z) - header.z0) / header.dz;
    if (!(raw > -32768.0)) return;  // not a number, or never above any value
    const i32 v = raw >= 32767.0 ? 32767 : i32(std::nearbyint(raw));
    if (v <= row[column]) return;
    row[column] = i16(v);
    if (v > header.zmax) header.zmax = i16(v);
    else if (v < header.zmin) header.zmin = i16(v);
}

i32 RasterizeTriangleFile(std::string_view fileName, TReliefRaster& raster, const TVectorRecord& centre,
                          f32 angleXY, f32 angleYZ, f32 angleXZ, bool progress) {
    TTriangleJob job;
    TriBeginJob(job, raster, centre, angleXY, angleYZ, angleXZ);
    TFile f;
    GuardedReset(f, fileName, i32(sizeof(TTriangleRecord)), 0);
    if (!f.IsOpen()) return 0;
    // Only the records read are looked at: the block is not cleared first.
    const auto block = std::make_unique_for_overwrite<TTriangleRecord[]>(std::size_t(kTriangleReadBlock) + 1);
    if (progress) ReliefProgressBegin(i32(std::min<i64>(sys::FileSize(f), 0x7fffffff)));
    i32 total = 0, skipped = 0;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(f, block.get(), kTriangleReadBlock, got);
        skipped += TriRunBlock(job, block.get(), got);
        total += got;
        if (progress) ReliefProgressShow(total);
        // A count that is an exact multiple of the block ends on one more read that yields no
        // records: 19998 triangles take three reads.
        if (got < kTriangleReadBlock || ReliefEscPressed()) break;
    }
    GuardedClose(f);
    if (total > 0 && skipped == total) ReliefIoState = kReliefIoAborted;
    return skipped;
}

i32 RasterizeTriangleArray(const TVectorRecord* records, i32 count, const TVectorRecord& centre,
                           TReliefRaster& raster, f32 angleXY, f32 angleYZ, f32 angleXZ, i32 flags) {
    TTriangleJob job;
    TriBeginJob(job, raster, centre, angleXY, angleYZ, angleXZ);
    const bool progress = (flags & kTriangleProgressFlag) != 0;
    if (progress) ReliefProgressBegin(count);
    const i32 triangles = count / 3;
    i32 skipped = 0;
    for (i32 t = 0; t < triangles; ++t) {
        TTriangleRecord tri;
        for (i32 k = 0; k < 3; ++k) tri.corners[k] = records[3 * t + k];
        if (!PrepareTriangle(job, tri)) ++skipped;
        else ScanTriangle(job);
        if (progress) ReliefProgressShow(t);
    }
    if (triangles > 0 && skipped == triangles) ReliefIoState = kReliefIoAborted;
    return skipped;
}

void FloatScanCrossings(const TVectorRecord* records, i32 count, TCrossingList& crossings, i32& n, f32 step, f32 y) {
    ScanLineCrossings(records, count, crossings, n, step, y);
}

f32 SnapRowYFloat(const TReliefHeader& header, f32 y) { return SnapRowY(header, y); }

// The scan runs downwards from yStart to yEnd. With dy = 0.5 and y0 = 5 the margin h is 0.1, so an
// extent starting at y = 3 stops at 4.9. An extent whose bottom lies above the grid gets yEnd =
// yStart, which leaves ScanTriangle a single line to try.
void FloatScanRange(f32& yStart, f32& yEnd, const TReliefHeader& header, const TExtent2D& extent) {
    const f32 h = 0.2f * header.dy;
    yStart = SnapRowYFloat(header, extent.max.y) + h;
    yEnd = extent.min.y - h;
    if (yEnd < header.y0 - h) yEnd = header.y0 - h;
    else if (yEnd > header.y0 + f32(header.rows) * header.dy) yEnd = yStart;
}

void FloatMaxCrossing(const TCrossingList& crossings, i32 n, i32& index) { MaxCrossingIndex(crossings, n, index); }

void RecordsExtentChecked(TVectorRecord* records, i32 n, TExtent2D& extent) {
    // Inverted limits, so the first record replaces them; the early returns leave them inverted,
    // which marks an empty extent.
    extent.min = TQ2RRecord{1, 100000.0f, 100000.0f};
    extent.max = TQ2RRecord{5, -100000.0f, -100000.0f};
    if (n > kRecordsExtentCheckedMax) {
        ReliefIoState = kReliefIoTooManyRecords;
        return;
    }
    if (n <= 1) return;
    for (i32 k = 0; k < n; ++k) {
        TVectorRecord& r = records[k];
        extent.min.x = std::min(f32(extent.min.x), f32(r.x));
        extent.min.y = std::min(f32(extent.min.y), f32(r.y));
        extent.max.x = std::max(f32(extent.max.x), f32(r.x));
        extent.max.y = std::max(f32(extent.max.y), f32(r.y));
        if (r.kind == 10 && !(r.value > kPathBreakZ)) r.kind = 11;
    }
}

}  // namespace quor
