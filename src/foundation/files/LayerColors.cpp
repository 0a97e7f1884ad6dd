#include "foundation/files/LayerColors.h"

namespace quor {

i16 ViewBackColor = 0;

u8 LayerColorOn(i16 layer, i16 backColor) {
    // Remainders as the signed division gives them: a negative layer gives a
    // negative remainder.
    int r = (int(layer) % 50) % 27;
    if (r < 0) return 6;
    switch (r) {
    case 0: return backColor == 274 ? 7 : 8;
    case 1: return 6;
    case 2: return 2;
    case 3: return 3;
    case 4: return 1;
    case 5: return 5;
    case 6: return 14;
    case 7: return 10;
    case 8: return 11;
    case 9: return 9;
    case 10: return 13;
    default: return u8(r + 5);  // 11..26 -> 16..31
    }
}

void InitLayerColors() { ViewBackColor = 0; }

}  // namespace quor
