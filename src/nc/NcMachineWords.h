// Machine words of the NC output besides the axes: spindle speed, feed and
// coolant in each dialect's letters, units and number forms (some dialects
// name a controller variable or a fixed parameter instead), and the small
// line writers of the coolant state, the cylinder line and the dwells.
// Words are texts for the block writers; the line writers write through
// WriteNcLine. Speeds are in rpm, feeds in m/min.
#pragma once

#include <string>

#include "nc/NcContext.h"

namespace quor {

// Message texts of the note on the spindle limit of dialect 5.
constexpr i16 kMsgNcSpindleLimit = 2425;
constexpr i16 kMsgNcSpindleLimitNote = 2426;

// The spindle word for SpindleSpeed. Caps SpindleSpeed in place (100000
// rpm, then the dialect's limits) and RequestedSpindle with it, so that
// the move block does not take the two for a speed change; dialect 5 shows
// its note on the first cut once per run. Empty for a speed of 0.
std::string NcSpindleWord(TNcExportContext& ctx);

// The feed word for LastFeed (PlungeMove non-zero: a plunge feed); empty for
// a feed of 0.01 m/min or less.
std::string NcFeedWord(const TNcExportContext& ctx);

// The coolant-on word when CoolantOn of the settings copy is set, else the
// coolant-off word (callers that want it off clear that copy first).
// Clears CoolantPending; dialects 9 and 106 keep CoolantState and give no
// word when the state already matches.
std::string NcCoolantWord(TNcExportContext& ctx);

// The spindle word, then a blank and the coolant word when the coolant
// setting is on; clears CoolantPending either way.
std::string NcSpindleCoolantWords(TNcExportContext& ctx);

// The coolant words of dialect 57: "M8" or "M9", with the pairs " M50" /
// " M51" and " M52" / " M53" by the two Mitsubishi flags of its options.
std::string NcMitsubishiCoolantWord(bool on, const TNcExportContext& ctx);

// "COOLANT ON" / "COOLANT OFF" as a line unless CoolantState says so.
void NcCoolantOnLine(TNcExportContext& ctx);
void NcCoolantOffLine(TNcExportContext& ctx);

// With rotary output at the start: "G115", the unwrapped axis at 0, the
// rotary letter and the cylinder radius.
void NcCylinderLine(TNcExportContext& ctx);

// "G4 X2", "G4 X3" or "G4 X4" by the spindle speed (up to 15000, 30000,
// above).
void NcSpinUpDwellLine(TNcExportContext& ctx);

// "G04 X" and the DwellTime of the stored dialect's options when above 0.
void NcDwellLine(TNcExportContext& ctx);

}  // namespace quor
