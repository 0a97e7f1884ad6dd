#include "toolpath/ToolpathSeam.h"

namespace quor {

namespace {

i16 CodeZero(u32) { return 0; }

constexpr TToolpathSeam kDefaults{CodeZero};

TToolpathSeam gSeam = kDefaults;

}  // namespace

TToolpathSeam DefaultToolpathSeam() { return kDefaults; }

void SetToolpathSeam(const TToolpathSeam& seam) {
    gSeam = seam;
    if (!gSeam.rgbToDosColor) gSeam.rgbToDosColor = kDefaults.rgbToDosColor;
}

const TToolpathSeam& GetToolpathSeam() { return gSeam; }

namespace seam {

i16 RgbToDosColor(u32 rgb) { return gSeam.rgbToDosColor(rgb); }

}  // namespace seam

}  // namespace quor
