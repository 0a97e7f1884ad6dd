// The turret question of an interactive dialect-32 export: turret type and
// option. The answer becomes the export's turret flags and is stored in
// record 14, so that the next export starts from it.
#pragma once

#include "nc/NcContext.h"

namespace quor {

constexpr i16 kMsgTurretType = 3021;
constexpr i16 kMsgTurretOption = 3022;
constexpr i16 kMsgTurretTitle = 542;

// The flags of an answer: entry 1..3 of the type list, option 0 or 1.
u8 TurretFlagsOf(int entry, bool option);

// Asks; Esc leaves the flags and record 14 as they were.
void TurretDialog(TNcExportContext& ctx);

}  // namespace quor
