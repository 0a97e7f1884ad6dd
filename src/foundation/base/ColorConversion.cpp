/*
 * Translates between DOS colour codes and RGB values with two fixed switches. Codes 0 to 14
 * survive the way there and back, so a change to one switch needs the same change in the other.
 */
#include "foundation/base/ColorConversion.h"

#include "platform/Image.h"

namespace quor {

i32 DosColorToRgb(i16 index) {
    i32 i = index;
    // Code 20 becomes 6 and code 30 becomes 2; the way back yields the folded code.
    if (i >= 15 && i <= 28) i -= 14;
    else if (i >= 29 && i <= 31) i -= 28;
    switch (i) {
    case 1: return i32(RgbRef(0, 0, 128));
    case 2: return i32(RgbRef(0, 128, 0));
    case 3: return i32(RgbRef(0, 128, 128));
    case 4: return i32(RgbRef(128, 0, 0));
    // Dark yellow, so that code 6 does not share 4's dark red and both come
    // back as themselves from a stored RGB value.
    case 6: return i32(RgbRef(128, 128, 0));
    case 5: return i32(RgbRef(128, 0, 128));
    case 7: return i32(RgbRef(192, 192, 192));
    case 8: return i32(RgbRef(128, 128, 128));
    case 9: return i32(RgbRef(0, 0, 255));
    case 10: return i32(RgbRef(0, 255, 0));
    case 11: return i32(RgbRef(0, 255, 255));
    case 12: return i32(RgbRef(255, 0, 0));
    case 13: return i32(RgbRef(255, 0, 255));
    case 14: return i32(RgbRef(255, 255, 0));
    default: return 0;
    }
}

i16 RgbToDosColor(i32 rgb) {
    switch (rgb) {
    case 0x000000: return 0;
    // Blue is the high byte, so this is RgbRef(0, 0, 128).
    case 0x800000: return 1;
    case 0x008000: return 2;
    case 0x808000: return 3;
    case 0x000080: return 4;
    case 0x008080: return 6;
    case 0x800080: return 5;
    case 0xC0C0C0: return 7;
    case 0x808080: return 8;
    case 0xFF0000: return 9;
    case 0x00FF00: return 10;
    case 0xFFFF00: return 11;
    case 0x0000FF: return 12;
    case 0xFF00FF: return 13;
    case 0x00FFFF: return 14;
    // White ends here too; code 15 converted again folds to 1, dark blue.
    default: return 15;
    }
}

}  // namespace quor
