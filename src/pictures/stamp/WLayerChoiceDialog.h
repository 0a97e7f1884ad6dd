// The choice of the active work layers: one yes/no field per work layer
// file WLayer0.TMP .. WLayer15.TMP over parameter record 7 bytes 54-69,
// which the work-layer views, readouts and depth displays follow.
#pragma once

#include <array>

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgWLayerChoiceTitle = 1666;

// The sixteen flags of record 7 (1 active, 0 not).
std::array<u8, 16> ReadActiveWLayers();
void StoreActiveWLayers(const std::array<u8, 16>& active);
// The dialog; on OK the flags are stored and the result is true.
bool WLayerChoiceDialog();

}  // namespace quor
