// A service the toolpath kernel takes from a module that is not in the
// program yet: the view's colour code of a stored RGB value. It is a hook
// whose default keeps the kernel sound without that module (code 0). Callers
// go through seam::RgbToDosColor; when the module arrives, its own routine
// takes its place at the call sites.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TToolpathSeam {
    // Windows RGB (0x00BBGGRR) to the 16-colour code.
    i16 (*rgbToDosColor)(u32 rgb);
};

// The default above. The hooks are wiring: module init leaves them alone;
// whoever installs one puts the previous back. An empty entry of a set
// installed falls back to its default.
TToolpathSeam DefaultToolpathSeam();
void SetToolpathSeam(const TToolpathSeam& seam);
const TToolpathSeam& GetToolpathSeam();

namespace seam {

i16 RgbToDosColor(u32 rgb);

}  // namespace seam

}  // namespace quor
