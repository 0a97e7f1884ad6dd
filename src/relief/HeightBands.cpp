/*
 * Changes the heights of relief files: FloodReliefFile lifts low cells within a file through a
 * raster in memory, while CopyHeightBand streams a range of heights row by row into a second file.
 * Both check the source first and report through the returned check together with ReliefIoState.
 */
#include "relief/HeightBands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"

namespace quor {

namespace {

constexpr i32 kBandMaxWidth = 65535;

// A target that was begun but did not arrive whole is erased; one not yet
// begun is left as it is.
TReliefCheck BandRefused(TFile& in, TFile& out, const std::string& target, TReliefCheck check, i16 state) {
    if (in.IsOpen()) GuardedClose(in);
    if (out.IsOpen()) {
        GuardedClose(out);
        GuardedDeleteFile(target);
    }
    // Set last, so it replaces whatever the closing and erasing left there.
    ReliefIoState = state;
    return check;
}

}  // namespace

TReliefCheck FloodReliefFile(const std::string& name, f32 level) {
    const TReliefCheck check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) {
        ReliefIoState = kReliefIoRefused;
        return check;
    }
    TReliefRaster raster;
    ReadReliefRecord(name, raster);
    if (!raster.rowTable || raster.IsFloat()) {
        // The returned check is still Ok here; only ReliefIoState tells that nothing was written.
        ReliefIoState = kReliefIoRefused;
        return check;
    }
    TReliefHeader& h = raster.header;
    // The clamp keeps the level within the stored heights: 1.5 mm at dz = 0.01 is 150, but with
    // zmax = 120 it becomes 120 and the whole relief turns flat.
    const i32 a = std::clamp<i32>(Round(f64(level) / f64(h.dz)), h.zmin, h.zmax);
    const i16 flat = i16(a);
    for (i32 i = 0; i < raster.Rows(); ++i) {
        i16* row = raster.Row(i);
        for (i32 k = 0; k < raster.Columns(); ++k)
            if (row[k] <= flat) row[k] = flat;
    }
    h.zmin = flat;
    h.zminMm = f32(a) * h.dz;
    h.z0 = -f32(h.zmax) * h.dz;
    WriteReliefRecord(raster, name, false);
    return check;
}

TReliefCheck CopyHeightBand(const std::string& sourceName, const std::string& targetName, i32 low, i32 high,
                            bool unsetBelow) {
    TFile in, out;
    const TReliefCheck check = CheckReliefFile(sourceName);
    if (check != TReliefCheck::Ok) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    i64 w = i64(high) - i64(low);
    if (w <= 0 || w > kBandMaxWidth) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(sourceName, h)) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    const bool halve = w > 32767;
    i64 base = low;
    // Heights are stored as i16, so a wider band is halved and dz doubled to keep its size in mm.
    // For -20000 to 20000, w becomes 20000 and base -10000; a height of 5000 is stored as 12500,
    // which at twice dz is again 25000 old steps above low.
    if (halve) {
        w /= 2;
        base = i64(low) / 2;
        h.dz *= 2.0f;
    }
    h.zmin = unsetBelow ? -1 : 0;
    h.zmax = i16(w);
    GuardedReset(in, sourceName, 2, 0);
    if (!in.IsOpen()) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    GuardedRewrite(out, targetName, 2);
    if (!out.IsOpen()) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    i32 done = 0;
    GuardedBlockWrite(out, bytes, kReliefHeaderRecords, done);
    if (done != kReliefHeaderRecords) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    sys::Seek(in, kReliefHeaderRecords);
    (void)IOResult();
    const i32 columns = h.columns, rows = h.rows;
    std::vector<i16> row(static_cast<std::size_t>(columns));
    ReliefProgressBegin(std::max(rows - 1, 1));
    for (i32 j = 0; j < rows; ++j) {
        GuardedBlockRead(in, row.data(), columns, done);
        if (done != columns) return BandRefused(in, out, targetName, check, kReliefIoRefused);
        for (i16& value : row) {
            i64 v = value;
            if (halve) v /= 2;
            v -= base;
            // For a band from 50 to 150, 30 becomes 0, 120 becomes 70 and 500 becomes 100. With
            // unsetBelow, a height of exactly 50 also turns into -1.
            v = std::clamp<i64>(v, 0, w);
            if (unsetBelow && v <= 0) v = -1;
            value = i16(v);
        }
        GuardedBlockWrite(out, row.data(), columns, done);
        if (done != columns) return BandRefused(in, out, targetName, check, kReliefIoRefused);
        ReliefProgressShow(j);
        // Stopping here erases the partly written target through BandRefused.
        if (ReliefEscPressed()) return BandRefused(in, out, targetName, check, kReliefIoAborted);
    }
    GuardedClose(in);
    GuardedClose(out);
    return check;
}

}  // namespace quor
