/*
 * Holds the screen layout values shared between modules. InitScreenAreas restores their start
 * values: everything zero except MenuDisplayMode, which is 2, the icon panel.
 */
#include "foundation/ScreenAreas.h"

namespace quor {

TScreenRect MenuListRect = {};
TScreenRect IconPanelRect = {};
TScreenRect LayerListRect = {};
u8 ViewRulersOn = 0;
i16 RightColumnLeft = 0;
i16 TopStripHeight = 0;
i16 PromptStripRight = 0;
u8 MenuDisplayMode = 2;

void InitScreenAreas() {
    MenuListRect = {};
    IconPanelRect = {};
    LayerListRect = {};
    ViewRulersOn = 0;
    RightColumnLeft = 0;
    TopStripHeight = 0;
    PromptStripRight = 0;
    MenuDisplayMode = 2;
}

}  // namespace quor
