// The 16 colours of the DOS palette and their RGB values (Windows order
// 0x00BBGGRR), in both directions: colour codes stored in records and tool
// tables become pen colours, and colour records become codes again.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// The RGB value of a DOS colour index; 15..28 and 29..31 fold onto 1..14 and
// 1..3, anything else is black.
i32 DosColorToRgb(i16 index);
// The DOS colour index of an RGB value of the palette; 15 for any other.
i16 RgbToDosColor(i32 rgb);

}  // namespace quor
