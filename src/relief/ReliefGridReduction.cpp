// Resampling relief files into a coarser grid and replacing the working
// relief's header.
#include "relief/ReliefGridReduction.h"

#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTransforms.h"

namespace quor {

// Reduces relief grids by a factor and swaps the working relief's header, keeping a backup to fall
// back on. ResampledSize decides whether a factor is usable before any file is changed,
// ResampleReliefFile takes one file through load, resample and write, and ResampleWorkRelief wraps
// that in undo, backup and restore. They report through the shared ReliefIoState, where 0 means
// success, so it has to be read before another relief call overwrites it.
bool ResampledSize(i32 rows, i32 columns, f32 f, i32& newRows, i32& newColumns) {
    newRows = rows;
    newColumns = columns;
    if (!(f > 0.0f && f <= 1.0f)) return false;
    newRows = Round(f64(rows) * f64(f));
    newColumns = Round(f64(columns) * f64(f));
    return newRows >= kResampleMinPoints && newColumns >= kResampleMinPoints;
}

void ResampleReliefFile(std::string_view from, std::string_view to, f32 f) {
    ReliefIoState = ReliefSourceState(from);
    if (ReliefIoState != 0) return;
    TReliefHeader h{};
    ReadReliefHeaderFile(from, h);
    i32 rows = 0, columns = 0;
    // The header alone settles the size, so a refused factor costs no raster load: 101 x 3 points
    // at 0.25 give 25 x 1, and the single column is refused.
    if (!ResampledSize(h.rows, h.columns, f, rows, columns)) {
        ReliefIoState = kReliefIoBadFactor;
        return;
    }
    TReliefRaster raster;
    LoadReliefRecord(from, raster);
    if (ReliefIoState == 0 && raster.Rows() == 0) ReliefIoState = kReliefIoBadFactor;
    // Each step runs only while the state is still 0, so the first failure code survives to the
    // caller and the target is not written from a bad raster. FreeLayer follows on either outcome.
    if (ReliefIoState == 0) ResampleFloatRelief(raster, f);
    if (ReliefIoState == 0) WriteRasterFile(raster, to);
    FreeLayer(raster);
}

bool ResampleWorkRelief(f32 f) {
    TReliefHeader h{};
    i32 rows = 0, columns = 0;
    if (!ReadWorkReliefHeader(h) || !ResampledSize(h.rows, h.columns, f, rows, columns)) {
        ReliefIoState = kReliefIoBadFactor;
        return false;
    }
    PushReliefUndo();
    // The backup is refreshed here: it is the relief being reduced, never a
    // stale copy of an earlier command.
    MoveReliefToBak();
    ResampleReliefFile(kWorkReliefBakFile, CurrentReliefFile, f);
    if (ReliefIoState != 0) {
        // The state is saved around the restore, which may set ReliefIoState itself; the caller
        // should see why the resampling failed.
        const i16 state = ReliefIoState;
        RestoreReliefFromBak();
        ReliefIoState = state;
        return false;
    }
    RescanReliefRange(CurrentReliefFile);
    // h still holds the header read before the reduction, so the base is regridded against the old
    // grid, with the same factor f.
    RegridReliefBase(h, [f](std::string_view source, std::string_view target) {
        ResampleReliefFile(source, target, f);
        if (ReliefIoState == 0) RescanReliefRange(target);
        return ReliefIoState == 0;
    });
    return true;
}

bool ReplaceReliefHeader(const TReliefHeader& header) {
    // CopyReliefFile returns true on failure, so this branch leaves the old header in place.
    if (CopyReliefFile(CurrentReliefFile, kWorkReliefBakFile)) {
        ShowErrorNumber(kMsgWriteError);
        return false;
    }
    WriteReliefHeaderFile(CurrentReliefFile, header);
    return true;
}

}  // namespace quor
