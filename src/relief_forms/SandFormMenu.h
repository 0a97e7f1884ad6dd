// The sand tool's side menu on the common pattern: scatter, density and
// base height; pattern menu item 5 and the rebuild entry of op -979. The
// layer step is SandForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

const TReliefToolDescriptor& SandTool();
void ReliefToolSand(u8 flag);
void ReapplySandObject(i32 n);

}  // namespace quor
