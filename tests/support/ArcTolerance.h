// The arc fitting tolerance, f32 at byte 27 of parameter record 0 (0
// switches fitting off): set by the NC writer tests and the driver tests.
#pragma once

#include <cstring>

#include "foundation/settings/ParamStore.h"
#include "nc/NcProgramBody.h"

namespace quor::test {

inline void SetArcTolerance(f32 tolerance) {
    u8 general[kNcGeneralRecordSize] = {};
    ReadParamRecord(kNcGeneralRecord, general, kNcGeneralRecordSize);
    std::memcpy(general + kNcArcToleranceOffset, &tolerance, sizeof tolerance);
    WriteParamRecord(kNcGeneralRecord, general, kNcGeneralRecordSize);
}

}  // namespace quor::test
