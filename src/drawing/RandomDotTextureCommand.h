// The random dot texture as a special function: asks field and frame, takes
// the current layer's tool and replaces the layer by the dots over the
// work area (kernels in drawing/RandomDots.h).
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgDotReplace1 = 1253, kMsgDotReplace2 = 15;
constexpr u16 kMsgDotFieldFrame = 2680;  // "FBreite[mm], FRahmen[mm]:" in German
constexpr u16 kMsgDotNoFit = 58, kMsgDotToolUnsuitable = 508;

// Seed of the next texture: negative (the default) seeds from the clock;
// scripted runs set one to get a known texture.
extern i64 DotTextureSeed;

// The special function: replaces the current layer by the texture over
// LayoutLimits with an undo level.
void RandomDotTexture();

}  // namespace quor
