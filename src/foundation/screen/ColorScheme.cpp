/*
 * Holds four interface colours as globals and lets InitColorScheme put them back to their starting
 * values.
 */
#include "foundation/screen/ColorScheme.h"

namespace quor {

i32 PanelColor = 0xFFDCDC;
i32 SchemeColor509 = 0xDCDCDC;
i32 SchemeColor510 = 0xF5F5F5;
i32 SchemeColor511 = 0xF5F5F5;

void InitColorScheme() {
    PanelColor = 0xFFDCDC;
    SchemeColor509 = 0xDCDCDC;
    SchemeColor510 = 0xF5F5F5;
    SchemeColor511 = 0xF5F5F5;
}

}  // namespace quor
