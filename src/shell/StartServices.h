// Services the start window and the pattern library call in the document
// commands, the relief core and the relief and raster photo workspaces.
// Every entry starts as its named stand-in.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

struct TStartServices {
    // Documents: the save question before an open (true: go on), the open
    // command, and a drawing file loaded as the document (true when loaded).
    QUOR_SEAM(StartServices, askSaveBeforeOpen, bool (*)());
    QUOR_SEAM(StartServices, openDocumentCommand, void (*)(u8 flags));
    QUOR_SEAM(StartServices, loadDrawingPattern, bool (*)(const std::string& path));
    // Relief core: whether the working relief holds data; a picture loaded
    // as a relief (mode 1 for raster work).
    QUOR_SEAM(StartServices, reliefFileUsable, bool (*)());
    QUOR_SEAM(StartServices, loadPictureAsRelief, bool (*)(const std::string& path, i16 mode));
    // The relief workspace as the pattern library enters it (the steps
    // around its loop included), and the raster photo workspace.
    QUOR_SEAM(StartServices, reliefWorkspaceLoop, void (*)(i16 workspace));
    QUOR_SEAM(StartServices, rasterPhotoWorkspace, void (*)());
};

extern TStartServices StartServices;

}  // namespace quor
