// Command 85 ("Tangent contour"): a pop-up menu chooses between a tangent
// from a point to a contour and a common tangent of two contours; the
// line goes to the current layer's selection with the touched contours,
// split at their touching vertices.
#pragma once

#include <array>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kCmdTangentContour = 85;
constexpr u16 kMsgTangentPick = 2600, kMsgTangentHelp1 = 2601, kMsgTangentHelp2 = 2602, kMsgTangentTitle = 2603,
              kMsgTangentFromPoint = 2604, kMsgTangentTwoContours = 2605, kMsgTangentPoint = 11,
              kMsgTangentNone = 3928;
// How long the construction lines stay shown (ms).
constexpr i32 kTangentShowMs = 400;

// The pop-up menu at the view cursor; lines holds its two help lines.
void BuildTangentMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines);
void TangentContourCommand();
void TangentFromPoint();
void TangentBetweenContours();

}  // namespace quor
