// Parameter record 14 as the screens leave it: its bytes, to compare a
// cancelled session with the record before it, and the record itself.
#pragma once

#include <vector>

#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"

namespace quor::test {

inline std::vector<u8> Record14() {
    std::vector<u8> b(static_cast<std::size_t>(kDinIsoSettingsSize));
    ReadParamRecord(kDinIsoSettingsRecord, b.data(), kDinIsoSettingsSize);
    return b;
}

inline TDinIsoSettings StoredRecord14() {
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    return s;
}

inline void StoreRecord14(const TDinIsoSettings& s) {
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
}

}  // namespace quor::test
