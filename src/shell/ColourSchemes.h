// The colour scheme: the sixteen interface colours, kept by the modules that
// draw with them, set at once from the scheme table.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// The scheme number in the settings: record 3, signed 16-bit at byte 124.
constexpr int kSchemeRecord = 3;
constexpr int kSchemeOffset = 124;

// Sets the sixteen colours of scheme n (1..12; any other number the default).
void SetColourScheme(i32 n);
// Scheme of the settings (start-up and after a choice).
void ApplyColourScheme();

}  // namespace quor
