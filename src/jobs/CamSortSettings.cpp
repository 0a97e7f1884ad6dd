#include "jobs/CamSortSettings.h"

#include "foundation/settings/ParamStore.h"

namespace quor {

TCamSortSettings ReadCamSortSettings() {
    TCamSortSettings s{};
    ReadParamRecord(kCamSortSettingsRecord, &s, i32(sizeof s));
    return s;
}

void WriteCamSortSettings(const TCamSortSettings& s) { WriteParamRecord(kCamSortSettingsRecord, &s, i32(sizeof s)); }

}  // namespace quor
