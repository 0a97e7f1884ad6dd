// Command 1384: a distance table chosen as a text file becomes the unrolled
// ring engraving of a new drawing's text store.
#pragma once

#include <vector>

#include "platform/Pascal.h"
#include "text/RoundEngraving.h"

namespace quor {

constexpr i16 kMsgRingEngravingTitle = 1456, kMsgRoundLarge = 3884, kMsgRoundSmall = 3885, kMsgRoundDiameter = 3886;

struct TRoundSettings {
    f32 large = 0, small = 0, diameter = 0;
};
TRoundSettings ReadRoundSettings();
// The three heights and the diameter; false when cancelled. Confirmed
// values go back into parameter record 4.
bool RoundEngravingDialog(TRoundSettings& s);
void BuildRoundEngraving(const std::vector<TRoundTableRow>& rows);
void RoundEngravingCommand();

}  // namespace quor
