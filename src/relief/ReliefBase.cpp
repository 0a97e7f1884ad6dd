/*
 * Carries the base file from the arrival of a relief to the rebuild that reads it.
 * KeepReliefAsBase copies the working relief, and MoveCheckedReliefIn gets there through
 * TakeReliefAsBase once the new relief is in place. After a command has reshaped the working
 * relief, RegridReliefBase repeats the reshaping on the base and aligns its heights.
 * ResetReliefToBase later writes those heights back under a current header, with ResetReliefToFlat
 * as the fallback. The shared state is the files themselves plus CamError and ReliefIoState, which
 * RegridReliefBase saves and puts back.
 */
#include "relief/ReliefBase.h"

#include <algorithm>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

// Where the base waits while a replay's new relief is made.
constexpr const char* kReliefBaseHeld = "RELBASE.HLD";

bool RbHeader(std::string_view name, TReliefHeader& h) {
    TReliefInStream in(name);
    return in.Ok() && in.Bytes(&h, kReliefHeaderSize);
}

// Every set height of the file raised by d steps (z0 lowered by as much,
// the range following): the same heights in mm on another datum.
bool RbShiftHeights(std::string_view name, i32 d) {
    TReliefInStream in(name);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    // The clamp keeps a set height from overflowing 16 bits or sliding into the unset range: with
    // d = 20 a zmax of 32760 stops at 32767.
    h.zmin = i16(std::clamp(i32(h.zmin) + d, i32(kReliefUnsetBelow), 32767));
    h.zmax = i16(std::clamp(i32(h.zmax) + d, i32(kReliefUnsetBelow), 32767));
    h.zminMm = f32(h.zmin) * h.dz;
    h.zmaxMm = f32(h.zmax) * h.dz;
    // A height in mm is raw * dz + z0. With dz 0.01, z0 0 and d 20, raw 100 becomes 120 and z0
    // -0.2, so the point stays at 1 mm.
    h.z0 -= f32(d) * h.dz;
    TReliefOutStream out(name);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) {
            out.Drop();
            return false;
        }
        // Values below kReliefUnsetBelow mark unset points and must not move, or they could turn
        // into heights.
        for (i16& v : row)
            if (v >= kReliefUnsetBelow) v = i16(std::clamp(i32(v) + d, i32(kReliefUnsetBelow), 32767));
        out.Put(row.data(), 2 * i64(h.columns));
    }
    return out.Commit();
}

}  // namespace

bool KeepReliefAsBase() {
    // The old base goes first, so no failure below can leave the base of an earlier relief beside
    // this one.
    EraseIfExists(kReliefBaseFile);
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) return false;
    if (CopyReliefFile(CurrentReliefFile, kReliefBaseFile)) {
        EraseIfExists(kReliefBaseFile);
        return false;
    }
    return true;
}

void TakeReliefAsBase() {
    DeleteRoTmrFilesKeepBase();
    KeepReliefAsBase();
}

// The old working relief has to be renamed before the move, since that backup is what a failed
// move restores. Any other target leaves backup and base alone.
bool MoveCheckedReliefIn(std::string_view target) {
    const bool working = target == std::string_view(CurrentReliefFile);
    if (working) RenameReliefToBak();
    const bool moved = PlaceBeside(target, true, !working);
    if (moved && working) TakeReliefAsBase();
    if (!moved && working) RestoreReliefFromBak();
    return moved;
}

void DropReliefBase() { EraseIfExists(kReliefBaseFile); }

void RegridReliefBase(const TReliefHeader& before, const TReliefRegrid& regrid) {
    DeleteRoTmrFilesKeepBase();
    TReliefHeader base{};
    if (CheckReliefFile(kReliefBaseFile) != TReliefCheck::Ok || !RbHeader(kReliefBaseFile, base)) return;
    const std::string scratch = sys::BesideName(kReliefBaseFile);
    EraseIfExists(scratch);
    // Errors pending from the command are set aside, so the checks below see only what the regrid
    // of the base raised, and a base that fails does not change the command's own outcome.
    const i32 pending = CamError;
    const i16 state = ReliefIoState;
    CamError = 0;
    ReliefIoState = 0;
    TReliefHeader after{}, work{};
    bool done = regrid(kReliefBaseFile, scratch) && CamError == 0 && ReliefIoState == 0 &&
                CheckReliefFile(scratch) == TReliefCheck::Ok && RbHeader(scratch, after) &&
                RbHeader(CurrentReliefFile, work);
    // Example with dz 0.01: a crop lowers the relief by 30 steps (z0 up 0.3) and the base by 50
    // (z0 up 0.5). Then d = (0.5 - 0.3) / 0.01 = 20, and raw 50, now 20 in the relief but 0 in the
    // base, becomes 20 in both.
    if (done && work.dz > 0) {
        // The base's heights moved to another datum than the relief's (a
        // crop lowers each to its own lowest): put back on the relief's.
        const i32 d = Round((f64(after.z0) - base.z0 - (f64(work.z0) - before.z0)) / f64(work.dz));
        if (d != 0) done = RbShiftHeights(scratch, d);
    }
    PlaceBeside(kReliefBaseFile, done, false);
    CamError = pending;
    ReliefIoState = state;
}

// Only rows and columns are compared; a different dz or z0 does not count as left behind.
bool ReliefBaseLeftBehind(const TReliefHeader& h) {
    if (!sys::FileExists(kReliefBaseFile)) return false;
    TReliefHeader base{};
    return CheckReliefFile(kReliefBaseFile) != TReliefCheck::Ok || !RbHeader(kReliefBaseFile, base) ||
           base.rows != h.rows || base.columns != h.columns;
}

bool ResetReliefToBase(const TReliefHeader& h) {
    if (CheckReliefFile(kReliefBaseFile) != TReliefCheck::Ok) return false;
    TReliefInStream in(kReliefBaseFile);
    TReliefHeader base{};
    if (!in.Ok() || !in.Bytes(&base, kReliefHeaderSize)) return false;
    if (base.kind != kReliefKindI16 || base.rows != h.rows || base.columns != h.columns) return false;
    TReliefHeader out = h;
    out.kind = kReliefKindI16;
    // The raw heights are taken over unscaled, so the range in mm follows the step of h: a base
    // zmax of 500 under dz 0.02 gives 10 mm.
    out.zmin = base.zmin;
    out.zmax = base.zmax;
    out.zminMm = f32(out.zmin) * out.dz;
    out.zmaxMm = f32(out.zmax) * out.dz;
    TReliefOutStream file(CurrentReliefFile);
    if (!file.Ok()) return false;
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(out, bytes);
    file.Put(bytes, kReliefHeaderSize);
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) {
            file.Drop();
            return false;
        }
        file.Put(row.data(), 2 * i64(h.columns));
    }
    return file.Commit();
}

bool ResetReliefToFlat(const TReliefHeader& h) {
    TReliefHeader flat = h;
    flat.zmin = flat.zmax = 0;
    flat.zminMm = flat.zmaxMm = 0.0f;
    return CreateFlatRelief(flat, 0);
}

void ResetReliefToBaseOrFlat(const TReliefHeader& h) {
    if (!ResetReliefToBase(h)) ResetReliefToFlat(h);
}

// Stops at the first value that is not 0. A relief that is missing, damaged or cut short before
// such a value also gives false.
bool ReliefHoldsHeights() {
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) return false;
    TReliefInStream in(CurrentReliefFile);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) return false;
        if (std::any_of(row.begin(), row.end(), [](i16 v) { return v != 0; })) return true;
    }
    return false;
}

void HoldReliefBase() {
    // A leftover held file is removed first, so ReturnReliefBase cannot bring back the base of an
    // earlier replay.
    EraseIfExists(kReliefBaseHeld);
    RenameIfExists(kReliefBaseFile, kReliefBaseHeld);
}

void ReturnReliefBase() {
    // The base made by the new relief gives way to the held one. If nothing was held, no base
    // remains.
    EraseIfExists(kReliefBaseFile);
    RenameIfExists(kReliefBaseHeld, kReliefBaseFile);
}

}  // namespace quor
