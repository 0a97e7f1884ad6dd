// Commands 853 (approach and retract moves) and 854 (holding tabs) on the
// closed contours of the current layer, plain or inside path blocks.
#pragma once

#include <string>

#include "cycles/LeadsAndTabs.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The lead settings as parameter record 0 holds them (limits applied).
TLeadSettings ReadLeadSettings();
void WriteLeadSettings(const TLeadSettings& s);

// The settings menu as it opens at (x, y) for the settings and the end
// feed values.
void BuildApproachMenu(const TLeadSettings& s, f32 percent, f32 length, i16 x, i16 y, TMenuList& m);
// The settings menu; false when cancelled (nothing stored then).
bool ApproachMenu();
// The tool check of the approach; shows message 508 with the reason.
bool CheckApproachTool(const TToolRecord& tool, u16 mode);
// The picked contour must be closed (1641) and the picked segment have a
// length (2856); F is the foot point of the pick.
bool CheckPickedContour(const TLeadRecords& contour, i32 i, f32 px, f32 py, f32& fx, f32& fy);
void ApproachMovesCommand();
// Modes 1 and 2 and modes 3 and 4 for the tool (FrS, FEt and the feeds):
// the restarted contour with its leads; empty when nothing can be written.
TLeadRecords WriteArcApproach(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                              const TToolRecord& tool);
TLeadRecords WriteRampApproach(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                               const TToolRecord& tool);
// One lead arc (see LeadArcRecords).
bool WriteLeadArc(f32 cx, f32 cy, f32 fx, f32 fy, f32 sweepSign, f32 arcAngleDeg, bool leadIn, u8 kind, f32 value,
                  TLeadRecords& out);
// Appends the record that sets the tool's normal feed again, when the
// reduced end feed is active; false when not.
bool WriteFeedResetRecord(TLeadRecords& records, const TToolRecord& tool);
// The picked contour [first, end) of the layer's records replaced by the
// edited one inside its block (header and the block's other contours and
// its end record stay), the block counts refreshed, the layer written.
bool RewritePathBlockRest(const std::string& layer, TLeadRecords& all, i32 first, i32 end,
                          const TLeadRecords& edited);
bool CopyPathBlockRest(const std::string& layer, TLeadRecords& all, i32 first, i32 end, const TLeadRecords& edited);
// Appends a path block's end record (kind 9, zero values).
void WriteBlockEndRecord(TLeadRecords& records);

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
// Placements 1, 2 and 4 on the picked contour (foot point F on segment i).
TLeadRecords TabAtPickedPoint(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 toolDepth, f32 depth,
                              f32 length, bool& refused);
TLeadRecords TabAtContourEnd(const TLeadRecords& contour, f32 depth, f32 length, bool& refused);
// The outline of placement 4 for the tool and tab height; the stretch is
// drawn in the tab colour. False when no outline could be made.
bool WriteTabOffsetLoop(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TToolRecord& tool, f32 height,
                        f32 length, TLeadRecords& loop);
// Placement 3 on the current layer file; false when nothing was written.
bool TabsOnAllContours(const TTabSettings& s, bool pathLayer);
void HoldingTabsCommand();

}  // namespace quor
