#include "shell/ShellToolServices.h"

namespace quor {

TShellToolServices ShellToolServices;

}  // namespace quor
