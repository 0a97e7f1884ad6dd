// Pictures to toolpaths: scans, tracing and picture engraving: the commands, operation rows and services of src/pictures/.
#include "app/SubsystemWiring.h"

#include "pictures/scan/LitReliefDisplay.h"
#include "pictures/scan/ScannerWorkspace.h"
#include "pictures/stamp/DeepCutDialog.h"
#include "pictures/stamp/StampRunCommand.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"
#include "ui/FilePreviews.h"

namespace quor {

void WirePictures() {
    // The scanner workspace (workspace 17) from the Workspaces menu.
    RegisterCommandHandler(kScannerWorkspaceCommand, kScannerWorkspaceCommand, ScannerWorkspaceCommand);
    // The STL previews of the file dialogs show the model lit.
    FilePreviewServices.shadeRelief = ShadeReliefPicture;
    // The stamp jobs of the auto sequences ("AUTOAKORRBERECHN",
    // "AUTOTIEFESCHNEIDE"); the stamp workspace dispatches 2010, 2011 and
    // 2023 itself.
    ShellToolServices.autoCorrection = StampRunAuto;
    ShellToolServices.autoDeepCut = DeepCutAuto;
}

}  // namespace quor
