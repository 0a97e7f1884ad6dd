#include "drawing/DrawingServices.h"

namespace quor {

TDrawingServices DrawingServices;

}  // namespace quor
