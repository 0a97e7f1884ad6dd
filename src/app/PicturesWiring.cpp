// Pictures to toolpaths: scans and tracing: the commands and services of
// src/pictures/scan/ (the raster-photo and stamp workspaces have files of
// their own).
#include "app/SubsystemWiring.h"

#include "pictures/scan/LitReliefDisplay.h"
#include "pictures/scan/ScannerWorkspace.h"
#include "shell/MainLoop.h"
#include "ui/FilePreviews.h"

namespace quor {

void WirePictures() {
    // The scanner workspace (workspace 17) from the Workspaces menu.
    RegisterCommandHandler(kScannerWorkspaceCommand, kScannerWorkspaceCommand, ScannerWorkspaceCommand);
    // The STL previews of the file dialogs show the model lit.
    FilePreviewServices.shadeRelief = ShadeReliefPicture;
}

}  // namespace quor
