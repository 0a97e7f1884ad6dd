#include "relief/ReliefBase.h"

#include <vector>

#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefStreams.h"

namespace quor {

bool KeepReliefAsBase() {
    EraseIfExists(kReliefBaseFile);
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) return false;
    if (CopyReliefFile(CurrentReliefFile, kReliefBaseFile)) {
        EraseIfExists(kReliefBaseFile);
        return false;
    }
    return true;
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

}  // namespace quor
