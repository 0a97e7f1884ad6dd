// The path and correction settings dialog over parameter record 7.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// option is added to the dialog's field count (128: a click outside ends
// it); placement is the dialog's. Record 7 is written and logged unless the
// dialog was cancelled.
void EditPathParameters(u8 option, i16 placement);

}  // namespace quor
