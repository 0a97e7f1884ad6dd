// Raster-photo engraving: the commands, operation rows and services of
// src/pictures/raster_photo/. The raster-photo workspace (9923) dispatches
// the raster, dither, photo, hatch, dot and line cuts itself; the main loop
// gets the workspace, the sequences from a picture straight to an NC
// program and the engravings of the photo menu, which enter the workspace.
#include "app/SubsystemWiring.h"

#include "pictures/raster_photo/RasterPhotoWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/StartServices.h"

namespace quor {

void WireRasterPhoto() {
    RegisterCommandHandler(kRasterPhotoWorkspaceCommand, kRasterPhotoWorkspaceCommand, RasterPhotoWorkspaceCommand);
    // Picture, hatch engraving, NC program for a fixed controller dialect.
    RegisterCommandHandler(kHatchToNcWinPc, kHatchToNcWinPc, [] { PictureHatchToNcCommand(CurrentCommand); });
    RegisterCommandHandler(kHatchToNcFirst, kHatchToNcLast, [] { PictureHatchToNcCommand(CurrentCommand); });
    // Grittex: a picture engraved as dots straight to an NC program.
    RegisterCommandHandler(kPictureDotsToNcCommand, kPictureDotsToNcCommand, PictureDotsToNcCommand);
    // The photo menu's engravings that run inside the workspace.
    RegisterCommandHandler(kRasterHatchCommand, kRasterHatchCommand, RasterPhotoMenuCommand);
    RegisterCommandHandler(kRasterDitherDotsCommand, kRasterDitherDotsCommand, RasterPhotoMenuCommand);
    RegisterCommandHandler(kRasterLineCutCommand, kRasterLineCutCommand, RasterPhotoMenuCommand);
    // The pattern library after a "RAS" picture became the relief.
    StartServices.rasterPhotoWorkspace = RasterPhotoFromPatternLibrary;
}

}  // namespace quor
