// Projection onto bodies: the commands, operation rows and services of
// src/projection/. The workspace's body modules, unrolling, the multi-axis
// projection and output, the 3D path view and the relief projection are
// seams (ProjectionServices); each answers with the not-available line
// until its module fills it here.
#include "app/SubsystemWiring.h"

#include <initializer_list>
#include <string>

#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/RadiusBodyWorkspace.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"

namespace quor {

namespace {

constexpr TCommandCode kReliefBodyCommand = 9943;

void NotYet(TProjectionSettings&) { CommandNotAvailable(); }

}  // namespace

void WireProjection() {
    ProjectionServices = TProjectionServices{};
    // Workspaces 15 (multi-axis) and 31 from the Workspaces menu.
    RegisterCommandHandler(kMultiAxisWorkspaceCommand, kMultiAxisWorkspaceCommand, ProjectionWorkspaceCommand);
    RegisterCommandHandler(kProjectionWorkspaceCommand, kProjectionWorkspaceCommand, ProjectionWorkspaceCommand);
    // The spiral command keeps its settings in the projection record.
    RegisterCommandHandler(852, 852, Command852Settings);
    // The Z sign dialog in the relief workspace.
    RegisterReliefWorkspaceCommand(1758, 1758, ZSignModeDialog);

    TShellToolServices& t = ShellToolServices;
    t.projectLayersOntoRelief = ScriptProjectLayersOntoRelief;
    t.normalProjection = ScriptNormalProjection;
    t.exportProjectedPLayers = ScriptExportResults;
    t.gatherPLayerExportData = ScriptGatherResults;

    // Modules not built yet.
    TProjectionServices& p = ProjectionServices;
    for (TProjectionCommand* body :
         {&p.threePointPlanes, &p.inclinedPlane, &p.saddleBody, &p.ellipseBody, &p.lyingConeBody,
          &p.polylineBody, &p.polyRadiusBody, &p.twoProfileBody, &p.supportPointBody, &p.polyringBody,
          &p.reliefBody, &p.multiAxisProjection, &p.multiAxisParameters, &p.unrollingMenu,
          &p.multiAxisOutputMenu, &p.multiAxisExportMenu})
        *body = NotYet;
    p.view3DPaths = [](TProjectionSettings&, u8) { CommandNotAvailable(); };
    // The relief projection is the relief body's: its not-available line.
    p.projectOntoRelief = [](TProjectionSettings&, i16) {
        const std::string text = NotAvailableText(kReliefBodyCommand);
        ShowNotAvailable(kReliefBodyCommand, text.substr(0, text.rfind(": ")));
        return false;
    };
    p.reliefView3D = CommandNotAvailable;
    // The body modules.
    p.cylinderBody = RadiusBodyModule;
    p.showReliefCursorHeight = CommandNotAvailable;
}

}  // namespace quor
