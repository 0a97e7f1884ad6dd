// The working relief as height lines (command 1746): its height range cut
// into 50 equal bands, every border between bands drawn dark on light grey
// in a raster the size of the graphic view, copied to the screen at the
// end.
#pragma once

#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kReliefHeightLinesCommand = 1746;
constexpr i32 kHeightLineBands = 50;
// Grey levels of the view raster: the background and a band border.
constexpr u8 kViewRasterBackground = 240, kHeightLineGrey = 42;

// A grey raster of the graphic view less a 2-pixel margin: w x h pixels
// (top row first), every pixel 240 at start; pixels outside are ignored.
// A view too small for a raster gives 0 x 0.
class ViewRaster {
public:
    ViewRaster();
    i32 Width() const { return w_; }
    i32 Height() const { return h_; }
    void Set(i32 x, i32 y, u8 value) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[std::size_t(y) * std::size_t(w_) + std::size_t(x)] = value;
    }
    u8 At(i32 x, i32 y) const { return pixels_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }
    // Copies the raster to the view at (ViewLeft + 2, ViewTop + 2).
    void Show() const;

private:
    i32 w_ = 0, h_ = 0;
    std::vector<u8> pixels_;
};

// The height lines of the working relief. A missing, damaged or flat
// relief leaves the view background only.
void DrawReliefHeightLines();

}  // namespace quor
