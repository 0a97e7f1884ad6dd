// The wall tool's side menu and dialog on the common pattern, pattern menu
// item 2 and the rebuild entry of op -981. The layer step is WallForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// The dialog of the pattern values; result 3 cancelled (the values stay),
// 2 taken.
void WallDialog(f32& brickLength, f32& rowHeight, f32& angle, u8& result);
const TReliefToolDescriptor& WallTool();
void ReliefToolWall(u8 flag);
void ReapplyWallObject(i32 n);

}  // namespace quor
