// Raster-photo engraving: the commands, operation rows and services of
// src/pictures/raster_photo/. Record 27, the gradation curve, the drill and
// dither tables and the raster cut engine are kernels the raster-photo
// workspace's commands call; the raster and dither cuts (1763, 1764) and the
// dither picture (1793) are dispatched by that workspace.
#include "app/SubsystemWiring.h"

#include "pictures/raster_photo/DotEngraveCommand.h"
#include "shell/MainLoop.h"

namespace quor {

void WireRasterPhoto() {
    // Grittex of the photo menu: a picture engraved as dots straight to an
    // NC program.
    RegisterCommandHandler(kMachineDotsCommand, kMachineDotsCommand, MachineDotsCommand);
}

}  // namespace quor
