#include "relief/ReliefBase.h"

#include <algorithm>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

// Where the base waits while a replay's new relief is made.
constexpr const char* kReliefBaseHeld = "RELBASE.HLD";

}  // namespace

bool KeepReliefAsBase() {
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

bool MoveCheckedReliefIn(std::string_view target) {
    const bool working = target == std::string_view(CurrentReliefFile);
    if (working) RenameReliefToBak();
    const bool moved = PlaceBeside(target, true, !working);
    if (moved && working) TakeReliefAsBase();
    if (!moved && working) RestoreReliefFromBak();
    return moved;
}

void DropReliefBase() { EraseIfExists(kReliefBaseFile); }

bool ResetReliefToBase(const TReliefHeader& h) {
    if (CheckReliefFile(kReliefBaseFile) != TReliefCheck::Ok) return false;
    TReliefInStream in(kReliefBaseFile);
    TReliefHeader base{};
    if (!in.Ok() || !in.Bytes(&base, kReliefHeaderSize)) return false;
    if (base.kind != kReliefKindI16 || base.rows != h.rows || base.columns != h.columns) return false;
    TReliefHeader out = h;
    out.kind = kReliefKindI16;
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
    EraseIfExists(kReliefBaseHeld);
    RenameIfExists(kReliefBaseFile, kReliefBaseHeld);
}

void ReturnReliefBase() {
    EraseIfExists(kReliefBaseFile);
    RenameIfExists(kReliefBaseHeld, kReliefBaseFile);
}

}  // namespace quor
