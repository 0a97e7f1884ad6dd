#include "shell/ShellServices.h"

namespace quor {

TShellServices ShellServices;

}  // namespace quor
