// The scan raster's size in pixels and rows (Scan0.TMP): 32-bit, since a
// scan may be wider than 32767 pixels (600 dpi over 1.4 m). Defined with
// the clipboard, which can fill the scan from a picture.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern i32 ScanWidth;
extern i32 ScanHeight;

}  // namespace quor
