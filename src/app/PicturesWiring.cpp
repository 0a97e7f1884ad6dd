// Pictures to toolpaths: scans, tracing and picture engraving: the commands, operation rows and services of src/pictures/.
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
