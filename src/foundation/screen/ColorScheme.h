// Interface colours of the colour scheme that the drawing layer reads
// (Windows order 0x00BBGGRR). The scheme selection sets them.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern i32 PanelColor;
extern i32 SchemeColor509;
extern i32 SchemeColor510;
extern i32 SchemeColor511;

void InitColorScheme();

}  // namespace quor
