#include "app/Wiring.h"

#include "foundation/screen/Clipboard.h"

namespace quor {

void WireProgram() {
    SetClipboardHooks(BackendClipboardHooks());
}

}  // namespace quor
