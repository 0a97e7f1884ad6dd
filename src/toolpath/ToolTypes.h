// The twenty ready-made tools of the tool type window: four groups (flat
// cutters and drills, two kinds of conical engraving cutters, ball and
// radius cutters) of five sizes each.
#pragma once

#include "foundation/settings/ToolRecord.h"

namespace quor {

constexpr int kToolTypeGroups = 4, kToolTypeSizes = 5;

// Group 1..4, size 1..5 (others are clamped). Colour code 0.
TToolRecord ToolTypeTemplate(int group, int size);

}  // namespace quor
