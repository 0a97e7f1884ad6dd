// Commands 709 and 713: the menu of the two inlay kinds, the shoulder inlay
// and the clearing inlay with their forms, and the inlay offset of the
// milling-path menu; the milling itself is the kernel's (cycles/Inlays).
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The menu of the command at the pointer (32 pixels higher), entry 1
// preselected.
void BuildInlayMenu(TMenuList& list);
// Command 709: the menu of the two inlay kinds.
void InlayMenuCommand();
// Entry 1 of the menu.
void ShoulderInlay();
// Command 713 and entry 2 of the menu.
void ClearingInlay();
// The double offset at distance x of VekAR1.TMP into the current layer.
void InlayOffsetToLayer(f32 x);

}  // namespace quor
