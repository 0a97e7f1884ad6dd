// The chain tool's side menu on the common pattern: R, S, T, Mi by
// steppers, the cycled V, Ty and A, the base height; pattern menu item 8
// and the rebuild entry of op -966. The layout and layer step are
// ChainForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

const TReliefToolDescriptor& ChainTool();
void ReliefToolChain(u8 flag);
void ReapplyChainObject(i32 n);

}  // namespace quor
