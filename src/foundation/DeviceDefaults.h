// Factory contents of the serial output device (record 2), the DIN/ISO
// output settings (record 14) and the machine setup (record 22).
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr int kDialectCount = 127;
constexpr int kDialectNameLength = 21;    // names are blank-padded to this
constexpr int kDialectNamesOffset = 2404; // record 14: 128 slots of 22 bytes
constexpr int kDialectOptionsOffset = 5220; // record 14: 128 blocks of 26 bytes
constexpr int kDialectOptionsSize = 26;

// Default name of dialect d (0..126) as stored, Windows-1252 bytes without
// the padding; empty outside the range.
std::string_view DefaultDialectName(int d);

// The editor program of the isel hand-off (record 14 at 560).
constexpr const char* kIselEditorPath = "\\opt\\EdiTasc\\EtOpen";

void DefaultSerialDeviceParams();   // record 2
void DefaultDinIsoParams();         // record 14
void DefaultMachineSetupParams();   // record 22

}  // namespace quor
