// The hammer-blow tool: the common relief-tool pattern with the side menu
// of the blows (radii, variations, seed, gradient, distances, heights,
// invert, combine mode, preview, apply); command 1814, item 4 of the
// pattern menu and the re-edit of op -962.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/HammerBlows.h"

namespace quor {

struct TReliefToolDescriptor;

void ReliefToolHammer(u8 flag);
void ReapplyHammerObject(i32 n);
void HammerBlowsCommand();
const TReliefToolDescriptor& HammerTool();

}  // namespace quor
