#include "toolpath/ToolpathSeam.h"

namespace quor {

namespace {

i32 Black(i16) { return 0; }
i16 CodeZero(u32) { return 0; }

constexpr TToolpathSeam kDefaults{Black, CodeZero};

TToolpathSeam gSeam = kDefaults;

}  // namespace

TToolpathSeam DefaultToolpathSeam() { return kDefaults; }

void SetToolpathSeam(const TToolpathSeam& seam) {
    gSeam = seam;
    if (!gSeam.dosColorToRgb) gSeam.dosColorToRgb = kDefaults.dosColorToRgb;
    if (!gSeam.rgbToDosColor) gSeam.rgbToDosColor = kDefaults.rgbToDosColor;
}

const TToolpathSeam& GetToolpathSeam() { return gSeam; }

namespace seam {

i32 DosColorToRgb(i16 index) { return gSeam.dosColorToRgb(index); }
i16 RgbToDosColor(u32 rgb) { return gSeam.rgbToDosColor(rgb); }

}  // namespace seam

}  // namespace quor
