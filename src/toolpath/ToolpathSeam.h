// Services the toolpath kernel takes from modules that are not in the
// program yet: the drawing layer's colour code to RGB conversion and the
// view's RGB to colour code. Each is a hook whose default keeps the kernel
// sound without its module (colour 0). Callers go through the seam::
// routines; when a module arrives, its own routine takes their place at the
// call sites.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TToolpathSeam {
    // Colour code to Windows RGB (0x00BBGGRR) and back.
    i32 (*dosColorToRgb)(i16 index);
    i16 (*rgbToDosColor)(u32 rgb);
};

// The defaults above. The hooks are wiring: module init leaves them alone;
// whoever installs one puts the previous back. An empty entry of a set
// installed falls back to its default.
TToolpathSeam DefaultToolpathSeam();
void SetToolpathSeam(const TToolpathSeam& seam);
const TToolpathSeam& GetToolpathSeam();

namespace seam {

i32 DosColorToRgb(i16 index);
i16 RgbToDosColor(u32 rgb);

}  // namespace seam

}  // namespace quor
