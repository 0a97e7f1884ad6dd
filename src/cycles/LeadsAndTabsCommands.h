// Commands 853 (approach and retract moves) and 854 (holding tabs) on the
// closed contours of the current layer, plain or inside path blocks.
#pragma once

#include <string>

#include "cycles/LeadsAndTabs.h"
#include "platform/Pascal.h"

namespace quor {

// The lead settings as parameter record 0 holds them (limits applied).
TLeadSettings ReadLeadSettings();
void WriteLeadSettings(const TLeadSettings& s);

// The settings menu; false when cancelled (nothing stored then).
bool ApproachMenu();
// The tool check of the approach; shows message 508 with the reason.
bool CheckApproachTool(const TToolRecord& tool, u16 mode);
// The picked contour must be closed (1641) and the picked segment have a
// length (2856); F is the foot point of the pick.
bool CheckPickedContour(const TLeadRecords& contour, i32 i, f32 px, f32 py, f32& fx, f32& fy);
void ApproachMovesCommand();

// Tab values of parameter record 0: width, height, placement 1..4 (0 as
// 1; 4 on path layers as 1).
struct TTabSettings {
    f32 width = 1.0f;
    f32 height = 0.2f;
    u8 placement = 1;
};
TTabSettings ReadTabSettings(bool plainLayer);
bool HoldingTabDialog(bool plainLayer);
bool CheckTabTool(const TToolRecord& tool, f32 height);
bool CheckTabContour(const TLeadRecords& contour, f32 length);
// Placement 3 on the current layer file; false when nothing was written.
bool TabsOnAllContours(const TTabSettings& s, bool pathLayer);
void HoldingTabsCommand();

}  // namespace quor
