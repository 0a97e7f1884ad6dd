/*
 * Changes the size and the height steps of the working relief. Scaling reads the header, sets new
 * steps with the millimetre range that follows from them, and writes the header back, so the cost
 * does not depend on the grid. Quantising has to touch the heights: it streams the relief row by
 * row into a scratch file and then swaps the files, with the old relief kept as the backup.
 * ScaleWorkRelief pushes an undo level itself; the other functions leave that to their callers,
 * who must do it first.
 */
#include "relief/ReliefScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

// The height step that spreads size mm over the raw range, so that the
// relief is exactly size mm high; a flat relief takes size as its step.
f32 RscHeightStep(const TReliefHeader& h, f32 size) {
    const i32 range = i32(h.zmax) - i32(h.zmin);
    return range >= 1 ? size / f32(range) : size;
}

// The millimetre range is derived from dz, so the three fields are set together; a new dz alone
// would leave the range at the old scale.
void RscSetDz(TReliefHeader& h, f32 dz) {
    h.dz = dz;
    h.zminMm = f32(h.zmin) * dz;
    h.zmaxMm = f32(h.zmax) * dz;
}

}  // namespace

void ScaledReliefHeader(TReliefHeader& h, TScaleMode mode, f32 x, f32 y, f32 z) {
    if (mode == kScaleToMillimetres) {
        // The extent spans the gaps between points, one fewer than the columns: 101 columns over
        // 50 mm give dx = 0.5. A single column has no gap, and the test also avoids a division by
        // zero.
        if (h.columns > 1) h.dx = x / f32(h.columns - 1);
        if (h.rows > 1) h.dy = y / f32(h.rows - 1);
        RscSetDz(h, RscHeightStep(h, z));
    } else {
        h.dx = h.dx * x / 100.0f;
        h.dy = h.dy * y / 100.0f;
        RscSetDz(h, h.dz * z / 100.0f);
    }
}

bool ScaleReliefHeader(TScaleMode mode, f32 x, f32 y, f32 z) {
    if (!ReliefFileUsable(CurrentReliefFile)) return false;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    ScaledReliefHeader(h, mode, x, y, z);
    WriteReliefHeaderFile(CurrentReliefFile, h);
    return true;
}

bool SetReliefHeightRange(f32 size) {
    if (!ReliefFileUsable(CurrentReliefFile)) return false;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    RscSetDz(h, RscHeightStep(h, size));
    WriteReliefHeaderFile(CurrentReliefFile, h);
    return true;
}

bool ScaleWorkRelief(TScaleMode mode, f32 x, f32 y, f32 z) {
    PushReliefUndo();
    return ScaleReliefHeader(mode, x, y, z);
}

namespace {

// The requantised relief into the file beside it (sys::BesideName); false
// on failure.
bool RscQuantiseBeside(const std::string& working, i32 n) {
    TReliefInStream in(working);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    ValidateReliefHeader(h);
    n = std::max(n, 1);
    // Base and range are taken from the old header before zmax is overwritten below; the rows are
    // still in the old range.
    const i32 base = h.zmin;
    const f64 range = f64(i32(h.zmax) - base);
    h.zmax = i16(std::clamp(base + n - 1, -32766, 32767));
    h.zmaxMm = f32(h.zmax) * h.dz;
    TReliefOutStream out(working);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) return false;
        for (i16& v : row) {
            if (v < kReliefUnsetBelow) continue;
            // A flat relief has no steps: every height is zmin.
            const i32 q = range > 0 ? base + Round(f64(v - base) / range * f64(n - 1)) : base;
            v = i16(std::clamp(q, -32766, 32767));
        }
        out.Put(row.data(), 2 * i64(h.columns));
    }
    return out.Finish();
}

}  // namespace

bool QuantiseReliefHeights(i32 n) {
    const std::string working = CurrentReliefFile;
    if (CheckReliefFile(working) != TReliefCheck::Ok) return false;
    // A failure up to here leaves the working relief untouched; a scratch file given up halfway is
    // removed by the destructor of the out stream.
    if (!RscQuantiseBeside(working, n)) return false;
    MoveReliefToBak();
    CamError = 0;
    if (!PlaceBeside(working, true, false)) {
        // The old relief has already moved to the backup name, so it is brought back when the new
        // file cannot take its place.
        ReplaceFile(kWorkReliefBakFile, working, false);
        return false;
    }
    return true;
}

}  // namespace quor
