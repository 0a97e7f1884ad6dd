// Factory contents of the serial output device (record 2), the DIN/ISO
// output settings (record 14) and the machine setup (record 22).
#pragma once

#include <string_view>

#include "nc/DinIsoSettings.h"
#include "platform/Pascal.h"

namespace quor {

// Record 14 is TDinIsoSettings (nc/DinIsoSettings.h); these name its parts.
constexpr int kDialectCount = kDinIsoDialectCount;
constexpr int kDialectNameLength = kDinIsoNameLength;  // names are blank-padded to this
constexpr int kDialectNamesOffset = int(offsetof(TDinIsoSettings, DinIsoDialectNames));
constexpr int kDialectOptionsOffset = int(offsetof(TDinIsoSettings, DialectOptions));
constexpr int kDialectOptionsSize = int(sizeof(TDinIsoDialectOptions));

// Default name of dialect d (0..126) as stored, Windows-1252 bytes without
// the padding; empty outside the range. Same as DefaultDinIsoDialectName.
std::string_view DefaultDialectName(int d);

void DefaultSerialDeviceParams();   // record 2
void DefaultDinIsoParams();         // record 14
void DefaultMachineSetupParams();   // record 22

}  // namespace quor
