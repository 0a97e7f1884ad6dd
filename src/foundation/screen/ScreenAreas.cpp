#include "foundation/screen/ScreenAreas.h"

namespace quor {

TButtonRec LayerListRect = {};
u8 ViewRulersOn = 0;
i16 RightColumnLeft = 0;
i16 TopStripHeight = 0;
i16 PromptStripRight = 0;

void InitScreenAreas() {
    LayerListRect = {};
    ViewRulersOn = 0;
    RightColumnLeft = 0;
    TopStripHeight = 0;
    PromptStripRight = 0;
}

}  // namespace quor
