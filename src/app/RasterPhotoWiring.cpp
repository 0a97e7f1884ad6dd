// Raster-photo engraving: the commands, operation rows and services of
// src/pictures/raster_photo/. Record 27, the gradation curve, the drill and
// dither tables and the raster cut engine are kernels the raster-photo
// workspace's commands call; they have no command codes of their own.
#include "app/SubsystemWiring.h"

namespace quor {

void WireRasterPhoto() {}

}  // namespace quor
