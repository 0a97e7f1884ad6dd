// Module initialisation and finalisation in one ordered list. main and the
// test fixture run it; each module's init routine resets its state.
#pragma once

namespace quor {

void InitModules();
void FinalModules();

}  // namespace quor
