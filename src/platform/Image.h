// A 32-bit picture in memory: pixels 0x00RRGGBB, rows top to bottom. The
// framebuffer, saved screen areas, icons and decoded image files all use it.
#pragma once

#include <vector>

#include "platform/Pascal.h"

namespace quor {

struct Image {
    i32 w = 0;
    i32 h = 0;
    std::vector<u32> px;
    // Bumped by every change through the rasteriser, so presenting can skip
    // an unchanged screen.
    u64 version = 0;

    Image() = default;
    Image(i32 width, i32 height, u32 fill = 0) { Resize(width, height, fill); }
    void Resize(i32 width, i32 height, u32 fill = 0) {
        w = width < 0 ? 0 : width;
        h = height < 0 ? 0 : height;
        px.assign(std::size_t(w) * std::size_t(h), fill);
        ++version;
    }
    bool Inside(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    u32 At(i32 x, i32 y) const { return Inside(x, y) ? px[std::size_t(y) * std::size_t(w) + std::size_t(x)] : 0; }
    u32* Row(i32 y) { return px.data() + std::size_t(y) * std::size_t(w); }
    const u32* Row(i32 y) const { return px.data() + std::size_t(y) * std::size_t(w); }
};

// Colour arguments of the drawing routines are in the Windows order
// 0x00BBGGRR; pixels are 0x00RRGGBB. This is the one conversion between them.
inline u32 ColorRefToPixel(u32 c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline u32 PixelToColorRef(u32 p) { return ColorRefToPixel(p); }
inline u32 RgbRef(u32 r, u32 g, u32 b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

}  // namespace quor
