// The relief info panel: a fixed panel at the bottom of the right screen
// column that shows the relief object layer, the working relief's size in
// mm, its height range, its grid step and its point count, on a background
// that turns grey-rose and red as the points grow many.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kReliefInfoPanelWidth = 176, kReliefInfoPanelHeight = 207;
// Backgrounds (0x00BBGGRR) up to 4000k points, up to 25000k, above.
constexpr i32 kReliefInfoFew = 0x00C8FFC8, kReliefInfoMany = 0x00DCDCE3, kReliefInfoTooMany = 0x00A0A0FF;

// The background of a relief of that many points (in thousands).
i32 ReliefInfoColour(u32 thousands);
void DrawReliefInfoPanel();
// Decimal text with "." between groups of three digits (at most two).
void GroupThousands(i32 value, std::string& text);

}  // namespace quor
