// Factory contents of a tool record and of the path settings (parameter
// record 7).
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kPathSettingsSize = 107;

// Writes the default tool with the given colour code; bytes 134..137 of the
// record are left as they were.
void InitToolRecord(TToolRecord& record, i16 colour);
// Writes the 107 bytes of the default path settings.
void DefaultPathSettings(u8* record);

}  // namespace quor
