// The insets of drill positions from the edges of the work area: two values
// of parameter record 0 asked in the generic parameter dialog.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Bytes of parameter record 0 holding the insets dx and dy (mm).
constexpr int kDrillInsetXOffset = 151, kDrillInsetYOffset = 155;

// Starts from the stored values; false when cancelled, otherwise the values
// are stored and handed back.
bool AskDrillInsets(f32& dx, f32& dy);

}  // namespace quor
