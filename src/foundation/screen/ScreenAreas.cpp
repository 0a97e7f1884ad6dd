/*
 * Holds the screen layout values and resets them: rectangles hidden and empty, extents zero, three
 * menu groups on, menu list and icon panel both chosen.
 */
#include "foundation/screen/ScreenAreas.h"

namespace quor {

TButtonRec LayerListRect = {};
u8 ViewRulersOn = 0;
i16 RightColumnLeft = 0;
i16 TopStripHeight = 0;
i16 PromptStripRight = 0;
u8 MenuGroups = 7;
u8 DisplayMode = 2;
TButtonRec MenuListRect{};
TButtonRec IconPanelRect{};

void InitScreenAreas() {
    LayerListRect = {};
    ViewRulersOn = 0;
    RightColumnLeft = 0;
    TopStripHeight = 0;
    PromptStripRight = 0;
    MenuGroups = 7;
    DisplayMode = 2;
    MenuListRect = {};
    IconPanelRect = {};
}

}  // namespace quor
