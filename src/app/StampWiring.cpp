// The stamp workspace and its jobs: the commands and services of
// src/pictures/stamp/. The workspace (9929, menu set 29) dispatches the
// stamp run (2010), the profile 3D path (2011), the deep cut (2023) and its
// views and output itself; the auto sequences get the stamp jobs and the
// gathering of the work layers for the export.
#include "app/SubsystemWiring.h"

#include "pictures/stamp/DeepCutDialog.h"
#include "pictures/stamp/StampRunCommand.h"
#include "pictures/stamp/StampWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"

namespace quor {

void WireStamp() {
    RegisterCommandHandler(kStampWorkspaceCommand, kStampWorkspaceCommand, StampWorkspaceCommand);
    // "AUTOAKORRBERECHN", "AUTOTIEFESCHNEIDE", "AKORRWLAYEREXP1" and
    // "GETWLAYEREXPDATEN".
    ShellToolServices.autoCorrection = StampRunAuto;
    ShellToolServices.autoDeepCut = DeepCutAuto;
    ShellToolServices.correctWorkLayersForExport = CorrectWorkLayersForExport;
    ShellToolServices.gatherWorkLayerExportData = GatherWorkLayerExportData;
}

}  // namespace quor
