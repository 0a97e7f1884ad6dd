#include "foundation/base/CamState.h"

namespace quor {

i32 CamError = 0;

}  // namespace quor
