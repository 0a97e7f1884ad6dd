// The screen areas the screen layout lays out and the foundation draws into:
// the right column (coordinate panel, progress box, menu list, icon panel),
// the top strip and the layer column at the left edge.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// A screen rectangle with a switch byte (inclusive pixel bounds).
#pragma pack(push, 1)
struct TScreenRect {
    u8 flag;
    i16 left;
    i16 top;
    i16 right;
    i16 bottom;
};
#pragma pack(pop)
static_assert(sizeof(TScreenRect) == 9);

extern TScreenRect MenuListRect;   // its top 17 rows hold the coordinate panel or the progress box
extern TScreenRect IconPanelRect;
extern TScreenRect LayerListRect;  // flag: the layer column is shown
extern u8 ViewRulersOn;            // the view rectangle's switch: rulers shown
extern i16 RightColumnLeft;
extern i16 TopStripHeight;
extern i16 PromptStripRight;
// What the right column shows: 1 menu list, 2 icon panel, 3 both.
extern u8 MenuDisplayMode;

void InitScreenAreas();

}  // namespace quor
