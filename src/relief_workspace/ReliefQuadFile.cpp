/*
 * Turns a relief raster into a binary file of four-cornered quads, one per grid cell that is not
 * flat, and keeps the 3D view's point fractions in step with the work relief's size. The writer
 * walks neighbouring row pairs, gathers quads in a buffer and flushes it when full and once more
 * before closing. Failures end up in the shared ReliefIoState as well as in the return value.
 */
#include "relief_workspace/ReliefQuadFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief_tools/View3DSettings.h"

namespace quor {

namespace {

struct TQuadWriter {
    TFile file;
    std::vector<TQuadRecord> buffer;
    bool ok = true;

    // A short write counts as a failure too. Once ok is false it stays false, so later flushes
    // write nothing and the row loop ends.
    void Flush() {
        if (buffer.empty() || !ok) return;
        const i32 bytes = i32(buffer.size()) * kQuadRecordBytes;
        i32 done = 0;
        BlockWrL(file, buffer.data(), bytes, done);
        if (IOResult() != 0 || done != bytes) ok = false;
        buffer.clear();
    }
};

}  // namespace

bool WriteReliefQuadFile(const TReliefRaster& raster, std::string_view fileName, TExtent3D& extent,
                         f32 flatTolerance) {
    ReliefIoState = 0;
    const TReliefHeader& h = raster.header;
    ReliefExtentRecords(h, extent);
    // The range starts inverted so the first corner replaces both ends; it stays inverted when no
    // quad is written.
    extent.min.value = 100000.0f;
    extent.max.value = -100000.0f;

    TQuadWriter w;
    Assign(w.file, fileName);
    Rewrite(w.file, 1);
    if (IOResult() != 0) {
        ReliefIoState = 1;
        return false;
    }
    w.buffer.reserve(std::size_t(kQuadBufferQuads));
    const i32 rows = raster.Rows(), columns = raster.Columns();
    const f64 dz = h.dz;
    const f64 tolerance = flatTolerance;
    // The comparison is strict: with tolerance 0 a set height of 0 is kept and only unset points
    // count as flat.
    auto flat = [&](i16 v) { return v < kReliefUnsetBelow || std::fabs(dz * v) < tolerance; };
    auto zOf = [&](i16 v) { return v < kReliefUnsetBelow ? h.z0 : f32(f64(h.z0) + dz * v); };
    for (i32 j = 1; j < rows && w.ok && ReliefIoState < 1; ++j) {
        const i16* upper = raster.Row(j - 1);
        const i16* lower = raster.Row(j);
        // Row 0 is the top: with 5 rows, j = 1 spans y0 + 4 dy down to y0 + 3 dy.
        const f32 yUpper = h.y0 + f32(rows - j) * h.dy;
        const f32 yLower = h.y0 + f32(rows - 1 - j) * h.dy;
        for (i32 i = 1; i < columns; ++i) {
            const i16 a0 = upper[i - 1], b0 = lower[i - 1], b1 = lower[i], a1 = upper[i];
            if (flat(a0) && flat(b0) && flat(b1) && flat(a1)) continue;
            const f32 x0 = h.x0 + f32(i - 1) * h.dx, x1 = h.x0 + f32(i) * h.dx;
            TQuadRecord q;
            q.corner[0] = {11, x0, yUpper, zOf(a0)};
            q.corner[1] = {12, x0, yLower, zOf(b0)};
            q.corner[2] = {12, x1, yLower, zOf(b1)};
            q.corner[3] = {12, x1, yUpper, zOf(a1)};
            for (const TVectorRecord& c : q.corner) {
                const f32 z = c.value, low = extent.min.value, high = extent.max.value;
                extent.min.value = std::min(low, z);
                extent.max.value = std::max(high, z);
            }
            if (i32(w.buffer.size()) >= kQuadBufferQuads) w.Flush();
            w.buffer.push_back(q);
        }
    }
    w.Flush();
    Close(w.file);
    if (!w.ok) ReliefIoState = 1;
    return w.ok;
}

// The share of points that count x count makes up, at most 1: count 500 of 1000000 points gives
// 0.25. Squaring in f64 avoids integer overflow.
f32 ViewPointFraction(i32 count, i64 points) {
    if (points <= 0) return 1.0f;
    const f64 c = std::max(count, 1);
    return f32(std::min(1.0, c * c / f64(points)));
}

void UpdateViewPointFractions() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const i64 points = i64(h.rows) * i64(h.columns);
    TView3DRecord r{};
    // Read first so that the record's other fields survive the write back.
    ReadParamRecord(kView3DRecord, &r, i32(sizeof r));
    r.fraction1 = ViewPointFraction(r.resolution1, points);
    r.fraction2 = ViewPointFraction(r.resolution2, points);
    WriteParamRecord(kView3DRecord, &r, i32(sizeof r));
}

}  // namespace quor
