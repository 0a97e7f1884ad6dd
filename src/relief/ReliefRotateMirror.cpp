// Rotate and mirror of whole relief files. The row transform streams one
// row at a time from the source into a file beside the target that takes
// the target's place only when every row arrived.
#include "relief/ReliefRotateMirror.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefStreams.h"
#include "relief/ReliefTransforms.h"

namespace quor {

namespace {

// The inversion of one row in place: unset points stay, set points are kept
// within -32766..32767 (a value outside the header's range cannot wrap).
void RrmInvertRow(i16* v, i32 n, i32 zmin, i32 zmax) {
    // A range that fits 32767 is mirrored within itself, so zmin and zmax trade places and the
    // range stays the same: with 0..1000 a point at 200 becomes 800. A wider range only has its
    // signs changed.
    const bool mirror = zmax - zmin <= 32767;
    const i32 sum = zmin + zmax;
    for (i32 k = 0; k < n; ++k) {
        const i32 x = v[k];
        // The sum is formed in i32 and clamped before the cast. With a range of 0..1000 a stray
        // point at -32000 gives 33000, which is held at 32767; a bare cast to i16 would turn it
        // into -32536.
        const i32 w = std::clamp(mirror ? sum - x : -x, i32(kReliefUnsetBelow), 32767);
        v[k] = x < kReliefUnsetBelow ? i16(x) : i16(w);
    }
}

// The stream of TransformReliefRows; loud: CamError 102 on failure and its
// message: a damaged source is named as such, a failed write is message 8.
void RrmStreamRows(std::string_view source, std::string_view target, TTransformMode mode, bool loud) {
    ReliefIoState = 0;
    // Keeps a code that is already set, so the first cause of a failure is the one the caller
    // sees. The silent form stops after the state and leaves CamError alone.
    auto fail = [&](i16 state) {
        if (ReliefIoState == 0) ReliefIoState = state;
        if (!loud) return;
        if (state == kReliefIoRefused) {
            LogTimestamped("Damaged relief refused: " + std::string(source));
            ShowError(MessageText(kMsgReliefSourceDamaged, -39) + " " + std::string(source));
        } else {
            ShowErrorNumber(kMsgReliefWriteFailed);
        }
        CamError = kCamErrorReliefTransform;
    };
    // Checked before any file is opened. A bad mode gives a state but no message, even in the loud
    // form.
    if (mode < kMirrorLeftRight || mode > kMirrorAndInvert) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    const i16 state = ReliefSourceState(source);
    if (state == kReliefIoMissing) {
        ReliefIoState = state;
        return;
    }
    if (state != 0) return fail(state);
    TFile in;
    // Opened with a record size of 2, so the counts and seek positions below are in 16-bit values,
    // not bytes.
    GuardedReset(in, source, 2, 0);
    if (ReliefIoState != 0) {
        ReliefIoState = kReliefIoMissing;
        return;
    }
    TReliefHeader h{};
    i32 done = 0;
    GuardedBlockRead(in, &h, kReliefHeaderRecords, done);
    if (done != kReliefHeaderRecords) {
        GuardedClose(in);
        return fail(kReliefIoRefused);
    }
    ValidateReliefHeader(h);
    const i32 rows = h.rows, columns = h.columns;
    TReliefOutStream out(target, 1 << 18);
    if (!out.Ok()) {
        GuardedClose(in);
        return fail(kReliefIoRewrite);
    }
    u8 head[kReliefHeaderSize];
    // The header goes out ahead of the rows and so carries the range of the source. After a sign
    // change that range no longer fits the heights, which is why TransformRelief rescans it.
    ReliefHeaderFileBytes(h, head);
    out.Put(head, kReliefHeaderSize);
    std::vector<i16> row(std::size_t(columns), 0);
    if (loud) ReliefProgressBegin(rows - 1);
    bool whole = true;
    for (i32 i = 0; i < rows && whole; ++i) {
        // Only the top-bottom mirror seeks; the other modes read straight on. With 100 rows of 50
        // columns, output row 0 is read 4950 values past the header and output row 99 right behind
        // it. The i64 product keeps large grids from overflowing.
        if (mode == kMirrorTopBottom) Seek(in, kReliefHeaderRecords + i64(rows - 1 - i) * columns);
        GuardedBlockRead(in, row.data(), columns, done);
        if (done != columns) {
            whole = false;
            break;
        }
        if (mode == kInvertHeights || mode == kMirrorAndInvert) RrmInvertRow(row.data(), columns, h.zmin, h.zmax);
        // Mode 4 passes through both steps. Their order does not matter, because the inversion
        // treats each point by itself.
        if (mode == kMirrorLeftRight || mode == kMirrorAndInvert) std::reverse(row.begin(), row.end());
        out.Put(row.data(), 2 * i64(columns));
        if (loud) ReliefProgressShow(i);
    }
    GuardedClose(in);
    // The partly filled output is dropped before the failure is reported, so a short read does not
    // replace the target.
    if (!whole) {
        out.Drop();
        return fail(kReliefIoRefused);
    }
    if (!out.Commit()) return fail(kReliefIoRewrite);
}

// The backup of a relief file and whether the name is the working relief.
std::string RrmBackupOf(std::string_view name, bool& working) {
    std::string work;
    WorkReliefName(work);
    // An exact comparison of names. The result also decides how the caller moves the file away and
    // how RrmRestore brings it back.
    working = name == work;
    if (working) return kWorkReliefBakFile;
    std::string bak;
    BackupFileName(name, bak);
    return bak;
}

// Puts the backup back under the name after a failure.
void RrmRestore(std::string_view name, const std::string& bak, bool working) {
    if (working) {
        RestoreReliefFromBak();
        return;
    }
    // Without a backup the file under the name is left alone; erasing it first would leave nothing
    // at all.
    if (!FileExistsWild(bak)) return;
    EraseIfExists(name);
    RenameIfExists(bak, name);
}

bool RrmUsable(std::string_view name) {
    if (ReliefFileUsable(name)) return true;
    ReliefIoState = kReliefIoMissing;
    return false;
}

}  // namespace

void TransformReliefRows(std::string_view source, std::string_view target, TTransformMode mode) {
    RrmStreamRows(source, target, mode, true);
}

void ReliefMirrorRowsCopy(std::string_view source, std::string_view target) {
    RrmStreamRows(source, target, kMirrorTopBottom, false);
}

void TransformRelief(std::string_view name, TTransformMode mode) {
    ReliefIoState = 0;
    if (!RrmUsable(name)) return;
    // The usability and mode checks come before the undo level and the move, so a refused call
    // leaves the file where it is.
    if (mode < kMirrorLeftRight || mode > kMirrorAndInvert) {
        ReliefIoState = kReliefIoAborted;
        return;
    }
    PushReliefUndo();
    bool working = false;
    const std::string bak = RrmBackupOf(name, working);
    if (working) MoveReliefToBak();
    else RenameIfExists(name, bak);
    // Cleared again so that a code left by the undo push or the move is not taken for a failure of
    // the transform.
    ReliefIoState = 0;
    bool ok = false;
    if (IsFloatReliefFile(bak) || mode == kMirrorLeftRight || mode == kMirrorTopBottom) {
        TReliefRaster r;
        LoadRaster(bak, r);
        if (ReliefIoState == 0 && r.Rows() > 0) {
            // Modes 3 and 4 get here only for float files, which the 16-bit row stream cannot
            // carry.
            if (mode == kMirrorTopBottom) MirrorRasterRows(r);
            if (mode == kInvertHeights || mode == kMirrorAndInvert) InvertRasterHeights(r);
            if (mode == kMirrorLeftRight || mode == kMirrorAndInvert) MirrorRasterColumns(r);
            if (ReliefIoState == 0) {
                RasterMinMax(r);
                ok = WriteRasterFile(r, name);
            }
        } else if (ReliefIoState == 0) {
            ReliefIoState = kReliefIoRefused;
        }
    } else {
        TransformReliefRows(bak, name, mode);
        // The rescan runs only after a complete stream, and a result it does not accept counts as
        // a failure too.
        ok = ReliefIoState == 0 && RescanReliefRange(name) == TReliefCheck::Ok;
    }
    if (!ok) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        // The state is saved around the restore, whose own file work may change it. The line
        // before makes sure that a failure ends with a non-zero code.
        const i16 state = ReliefIoState;
        RrmRestore(name, bak, working);
        ReliefIoState = state;
    }
    // Also reached after a failure, when the restored relief has to be shown.
    if (working) ReliefViewServices.redraw(kModeReliefSet);
}

void RotateWorkingRelief(bool plus90) {
    ReliefIoState = 0;
    if (!RrmUsable(CurrentReliefFile)) return;
    // Read before the move, while the old grid is still under the working name; the base is
    // regridded from it further down.
    TReliefHeader before{};
    ReadWorkReliefHeader(before);
    MoveReliefToBak();
    RotateReliefFile(kWorkReliefBakFile, CurrentReliefFile, plus90);
    if (ReliefIoState != 0) {
        const i16 state = ReliefIoState;
        RestoreReliefFromBak();
        ReliefIoState = state;
    } else {
        // The base gets the same rotation as the relief, and only once the relief itself has
        // succeeded.
        RegridReliefBase(before, [plus90](std::string_view source, std::string_view target) {
            RotateReliefFile(source, target, plus90);
            return ReliefIoState == 0;
        });
    }
    ReliefViewServices.redraw(kModeReliefSet);
}

}  // namespace quor
