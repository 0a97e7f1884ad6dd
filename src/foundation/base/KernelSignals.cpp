/*
 * Passes calls on to the callbacks held in the shared KernelSignals. Where one is unset, the two
 * queries answer false and the progress and info calls do nothing, so callers need no check.
 */
#include "foundation/base/KernelSignals.h"

namespace quor {

TKernelSignals KernelSignals;

bool KernelEscPressed() { return KernelSignals.escPressed && KernelSignals.escPressed(); }

bool KernelEscKeyTaken() { return KernelSignals.escKeyTaken && KernelSignals.escKeyTaken(); }

void KernelProgressBeginPart(i32 total) {
    if (KernelSignals.progressBeginPart) KernelSignals.progressBeginPart(total);
}

void KernelProgressShow(i32 position) {
    if (KernelSignals.progressShow) KernelSignals.progressShow(position);
}

void KernelInfoLine(int n, std::string_view text, int background, int textColour) {
    if (KernelSignals.infoLine) KernelSignals.infoLine(n, text, background, textColour);
}

}  // namespace quor
