#include "foundation/settings/ToolDefaults.h"

#include <cstring>

#include "foundation/base/RecordBytes.h"

namespace quor {

void InitToolRecord(TToolRecord& record, i16 colour) {
    u8 kept[4];
    u8* bytes = reinterpret_cast<u8*>(&record);
    std::memcpy(kept, bytes + 134, 4);
    std::memset(bytes, 0, sizeof(TToolRecord));
    record.version = 53;
    record.Off = 1.0f;
    record.SnR = 2.0f;
    record.VXY = 2.0f;
    record.EVZ = 1.0f;
    record.colour = colour;
    std::memcpy(bytes + 134, kept, 4);
}

void DefaultPathSettings(u8* record) {
    RecordBytes r(kPathSettingsSize);
    r.F32(0, 25.0f);
    r.F32(4, 25.0f);
    r.F32(8, 30.0f);
    r.F32(12, 10.0f);
    r.F32(16, 1.0f);
    const u8 flags20[] = {0, 2, 1, 2, 1, 1, 1, 0, 0, 1};  // bytes 20..29
    r.Raw(20, flags20, sizeof(flags20));
    r.F32(30, 0.2f);
    r.F32(34, 0.0f);
    r.I32(38, 3);
    r.F32(42, 1.0f);
    const u8 flags46[] = {1, 20, 1, 30, 1, 50, 0, 0};  // bytes 46..53
    r.Raw(46, flags46, sizeof(flags46));
    r.Fill(54, 16, 1);
    r.F32(70, 0.5f);
    r.Byte(74, 1);
    r.U16(75, 0);
    r.F32(77, 10.0f);
    r.F32(81, 10.0f);
    r.F32(85, 2.5f);
    r.U16(89, 4);
    r.F32(91, 1.0f);
    r.F32(95, 0.0f);
    r.F32(99, 90.0f);
    r.Byte(103, 90);
    r.Byte(104, 2);
    r.Byte(105, 1);
    r.Byte(106, 86);
    std::memcpy(record, r.Data(), kPathSettingsSize);
}

}  // namespace quor
