#include "machine/MachineSetupRecord.h"

#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {
constexpr TParamRecord kMachineSetupRecord = 22;
static_assert(kMachineSetupSize == i32(sizeof(TMachineSetup)));
}  // namespace

f32 CurrentToolLength(const TMachineSetup& s) {
    // Station 0 means no tool in the spindle; reading 435 + 24 * 0 would give
    // the changer's travel depth as a tool length.
    const i16 station = s.SpindleStation;
    if (station < 1 || station > 99) return 0.0f;
    return s.Stations[station - 1].Length;
}

TMachineSetup ReadMachineSetup() {
    TMachineSetup s;
    ReadParamRecord(kMachineSetupRecord, &s, i32(sizeof s));
    return s;
}

void WriteMachineSetup(const TMachineSetup& s) { WriteParamRecord(kMachineSetupRecord, &s, i32(sizeof s)); }

}  // namespace quor
