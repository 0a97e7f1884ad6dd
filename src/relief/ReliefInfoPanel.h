// The relief info panel: a fixed panel at the bottom of the right screen
// column that shows the relief object layer, the working relief's size in
// mm, its height range, its grid step and its point count, on a background
// that turns grey-rose and red as the points grow many.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Texts: the caption, the object layer, the size, the resolution, the
// points and their total.
constexpr i16 kMsgRipCaption = 31000, kMsgRipLayer = 31001, kMsgRipSize = 31002, kMsgRipResolution = 31003,
              kMsgRipPoints = 31004, kMsgRipTotal = 31005;

constexpr i32 kReliefInfoPanelWidth = 176, kReliefInfoPanelHeight = 207;
// Backgrounds (0x00BBGGRR) up to 4000k points, up to 25000k, above.
constexpr i32 kReliefInfoFew = 0x00C8FFC8, kReliefInfoMany = 0x00DCDCE3, kReliefInfoTooMany = 0x00A0A0FF;

// The background of a relief of that many points (in thousands).
i32 ReliefInfoColour(u32 thousands);
void DrawReliefInfoPanel();
// The panel for a header other than the working relief's (the size dialog
// shows the relief as it will be while the values are typed).
void DrawReliefInfoPanelOf(const TReliefHeader& h);
// Decimal text with "." between groups of three digits (at most two).
void GroupThousands(i32 value, std::string& text);

}  // namespace quor
