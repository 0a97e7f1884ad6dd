// The program put together: after the module resets of InitModules, every
// service table, hook and command handler is filled here, from the modules
// that provide them. main and the test fixture both run it.
#pragma once

namespace quor {

void WireProgram();

}  // namespace quor
