// Screen areas the shell's screen layout and menus set and the lower layers
// draw and hit-test by: the right column's left edge, the top strip, the
// prompt strip's right end, the layer column at the left edge, the rulers'
// switch, the menu list and the icon panel, and which menu groups are on.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

// A rectangle on the screen that can be shown and hit-tested.
#pragma pack(push, 1)
struct TButtonRec {
    u8 visible;  // non-zero: shown and hit-testable
    i16 left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(TButtonRec) == 9);
static_assert(offsetof(TButtonRec, left) == 1 && offsetof(TButtonRec, bottom) == 7);
static_assert(std::is_trivially_copyable_v<TButtonRec>);

extern TButtonRec LayerListRect;  // visible: the layer column is shown
extern u8 ViewRulersOn;           // the view rectangle's switch: rulers shown
extern i16 RightColumnLeft;
extern i16 TopStripHeight;
extern i16 PromptStripRight;
// Bit 0: menu bar, list and hot keys; bit 1: selection shortcuts and marking
// buttons; bit 2: the icon panel is built.
extern u8 MenuGroups;
// 1 menu list only, 2 icon panel only (the bar opens pull-down menus), 3 both.
extern u8 DisplayMode;
extern TButtonRec MenuListRect;
extern TButtonRec IconPanelRect;

void InitScreenAreas();

}  // namespace quor
