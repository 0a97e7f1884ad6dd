// The DATRON export command 3117: asks for the ".MCR" file and the settings
// (start and end positions, tool changer) and writes the prepared job as a
// DATRON milling program (DatronExport).
#pragma once

#include <string>

#include "exchange/DatronExport.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgDatronTitle1 = 931, kMsgDatronTitle2 = 757;
constexpr i16 kMsgDatronStartChoice = 4107, kMsgDatronStartEntries = 4108;  // 4108-4110
constexpr i16 kMsgDatronEndChoice = 4111, kMsgDatronEndEntries = 4112;      // 4112-4114
constexpr i16 kMsgDatronToolChanger = 945;
constexpr i16 kMsgDatronStartX = 228, kMsgDatronStartY = 229, kMsgDatronStartZ = 4076;
constexpr i16 kMsgDatronEndX = 220, kMsgDatronEndY = 221, kMsgDatronEndZ = 227;

// The settings dialog over s; false (s unchanged) when it was cancelled.
// Accepting stores the values in parameter record 2.
bool DatronSettingsDialog(TDatronSettings& s);

// Export command 3117 on the job file; true when a whole program went out.
bool ExportDatron(const std::string& jobFile);

}  // namespace quor
