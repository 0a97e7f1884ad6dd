// Projection onto bodies: the commands, operation rows and services of
// src/projection/. The workspace's body modules, unrolling, the multi-axis
// projection and output, the 3D path view and the relief projection are
// seams (ProjectionServices); each answers with the not-available line
// until its module fills it here.
#include "app/SubsystemWiring.h"

#include <initializer_list>
#include <string>

#include "exchange/ExportAidsServices.h"
#include "jobs/CamSortPreviewMenu.h"
#include "projection/ConeBodyWorkspace.h"
#include "projection/EllipseBodyWorkspace.h"
#include "projection/InclinedPlaneWorkspace.h"
#include "projection/MultiAxisCommands.h"
#include "projection/MultiAxisOutputMenu.h"
#include "projection/PathView3DDisplay.h"
#include "projection/PolyRadiusWorkspace.h"
#include "projection/PolylineBodyWorkspace.h"
#include "projection/PolyringWorkspace.h"
#include "projection/ProfilePairWorkspace.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/RadiusBodyWorkspace.h"
#include "projection/ReliefBodyCommands.h"
#include "projection/SaddleBodyWorkspace.h"
#include "projection/SegmentIntersectionCommand.h"
#include "projection/ThreePointPlanesWorkspace.h"
#include "projection/SupportPointBodyWorkspace.h"
#include "projection/SupportPointImportCommands.h"
#include "projection/UnrollCommands.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"

namespace quor {

void WireProjection() {
    ProjectionServices = TProjectionServices{};
    // Workspaces 15 (multi-axis) and 31 from the Workspaces menu.
    RegisterCommandHandler(kMultiAxisWorkspaceCommand, kMultiAxisWorkspaceCommand, ProjectionWorkspaceCommand);
    RegisterCommandHandler(kProjectionWorkspaceCommand, kProjectionWorkspaceCommand, ProjectionWorkspaceCommand);
    // The spiral command keeps its settings in the projection record.
    RegisterCommandHandler(852, 852, Command852Settings);
    // Command 9: where the layer's first two segments meet.
    RegisterCommandHandler(kSegmentIntersectionCommand, kSegmentIntersectionCommand, SegmentIntersectionCommand);
    // The Z sign dialog in the relief workspace.
    RegisterReliefWorkspaceCommand(1758, 1758, ZSignModeDialog);

    TShellToolServices& t = ShellToolServices;
    t.projectLayersOntoRelief = ScriptProjectLayersOntoRelief;
    t.normalProjection = ScriptNormalProjection;
    t.exportProjectedPLayers = ScriptExportResults;
    t.gatherPLayerExportData = ScriptGatherResults;

    TProjectionServices& p = ProjectionServices;
    // The multi-axis projection, its parameters, output and export.
    p.multiAxisProjection = MultiAxisProjection;
    p.multiAxisParameters = [](TProjectionSettings& s) { MultiAxisParametersDialog(s); };
    p.multiAxisOutputMenu = MultiAxisOutputMenu;
    p.multiAxisExportMenu = MultiAxisExportMenu;
    // 8850 from the Workspaces menu: only in the multi-axis mode, else
    // nothing happens.
    RegisterCommandHandler(8850, 8850, [] {
        if (ProjectionSettings.multiAxis != 0) MultiAxisOutputMenu(ProjectionSettings);
    });
    // The 3D path view: the workspace's 1202 and the script step, the main
    // loop's 1202, 1204 and 1205, the relief workspace's 1202, the export
    // aids and the CAM-sort preview (their modes are its flags).
    p.view3DPaths = [](TProjectionSettings&, u8 flags) { View3DPaths(flags); };
    RegisterCommandHandler(1202, 1202, [] { View3DPaths(7); });
    RegisterCommandHandler(1204, 1204, [] { View3DPaths(6); });
    RegisterCommandHandler(1205, 1205, [] { View3DPaths(7); });
    RegisterReliefWorkspaceCommand(1202, 1202, [] { View3DPaths(3); });
    ExportAidsServices.view3DPaths = View3DPaths;
    JobPreviewServices.view3DPaths = View3DPathsOf;
    // The relief body, its projection (also the scripts') and unrolling.
    p.reliefBody = ReliefBodyModule;
    p.projectOntoRelief = ReliefProjection;
    p.unrollingMenu = UnrollMenu;
    // 1201: the working relief with the result paths in the 3D view.
    p.reliefView3D = [] { ReliefView3D("PLayer"); };
    // The body modules.
    p.cylinderBody = RadiusBodyModule;
    p.threePointPlanes = ThreePointPlanesModule;
    p.inclinedPlane = InclinedPlaneModule;
    p.saddleBody = SaddleBodyModule;
    p.ellipseBody = EllipseBodyModule;
    p.lyingConeBody = ConeBodyModule;
    p.polyRadiusBody = PolyRadiusModule;
    p.polylineBody = PolylineBodyModule;
    p.twoProfileBody = ProfilePairBodyModule;
    p.polyringBody = PolyringBodyModule;
    p.showReliefCursorHeight = ShowReliefCursorHeight;
    // Measured points as the working relief: the relief workspace's import
    // menu rows and the relief body's 3303 and 3304.
    TReliefExchangeServices& rx = ReliefExchangeServices;
    rx.importPointsTm1Lines = ImportTm1Points;
    rx.importPointsAnyFile = ChooseDinIsoPointFile;
    rx.importPointsAscii = ImportAsciiPoints;
    rx.importPointsDxf = ChooseDxfPointFile;
    rx.importPointsWinPcNc = ChooseCncOrMesFile;
    rx.importPointsAcsys = ImportAsciiPointsFixed;
    rx.importPointsMach3 = ImportMach3Points;
    rx.importPointsNcGraf = ChooseNcOrDxfFile;
    rx.importPointsKuhlmann = ChooseKuhlmannFile;
    rx.importPointsGaussKrueger = ImportGaussKrueger;
    // The relief workspace's own rows of the point imports: the part's
    // points, any point file, the mirror surface of layer 11.
    RegisterReliefWorkspaceCommand(3303, 3303, [] { ReliefExchangeServices.importPointsTm1Lines(); });
    RegisterReliefWorkspaceCommand(3304, 3304, [] { ReliefExchangeServices.importPointsAnyFile(); });
    RegisterReliefWorkspaceCommand(3307, 3307, ImportMirrorSurface);
    // The support-point body.
    p.supportPointBody = SupportPointBodyModule;
}

}  // namespace quor
