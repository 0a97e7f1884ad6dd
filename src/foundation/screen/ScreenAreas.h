// Screen areas the screen layout sets and the foundation draws by: the
// right column's left edge, the top strip, the prompt strip's right end, the
// layer column at the left edge and the rulers' switch.
#pragma once

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

extern TButtonRec LayerListRect;  // visible: the layer column is shown
extern u8 ViewRulersOn;           // the view rectangle's switch: rulers shown
extern i16 RightColumnLeft;
extern i16 TopStripHeight;
extern i16 PromptStripRight;

void InitScreenAreas();

}  // namespace quor
