// Pixel checks of the scripted runs' screenshots: a colour reference
// (0x00BBGGRR, as the parameter file keeps colours) as the screen's pixel
// (0x00RRGGBB), the pixels of one colour in a box, and those of the
// progress bar.
#pragma once

#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "platform/Image.h"

namespace quor::test {

inline u32 Rgb(i32 colorRef) {
    return u32(((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF));
}

// Pixels of one colour in [x1, x2] x [y1, y2]; the byte above the colour
// does not count.
inline int CountColour(const Image& img, u32 colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += (img.At(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Red pixels (the progress bar's fill) in the bar's box at the top of the
// right column: none once the bar is gone.
inline int ProgressBarPixels(const Image& img) {
    int n = 0;
    for (int y = MenuListRect.top; y <= MenuListRect.top + 16; ++y)
        for (int x = ScreenWidth - kProgressWidth; x < ScreenWidth; ++x) {
            const u32 c = img.At(x, y);
            n += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
        }
    return n;
}

}  // namespace quor::test
