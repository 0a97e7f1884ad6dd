#include "shell/StartServices.h"

namespace quor {

TStartServices StartServices;

}  // namespace quor
