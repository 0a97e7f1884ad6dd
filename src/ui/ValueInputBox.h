// A small window with one real number between two limits, under a caption
// and an information line ("Max.: 100%"). The user may also ask to take the
// value from the drawing view instead of typing it (F2): the box then ends
// with result 9, the caller picks and shows the box again.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Result codes: 3 cancelled (value unchanged), 9 pick requested (value as
// typed so far), 8 confirmed. option0 and option6 are the placement and
// the field width of the box (0 and 6 by default: centred, 6 characters
// before the decimals).
void ValueInputBox(const std::string& caption, const std::string& infoLine, const std::string& fieldLabel,
                   u8& result, f32 min, f32 max, i16 option0, f32& value, i16 option6);

}  // namespace quor
