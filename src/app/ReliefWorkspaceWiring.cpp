// The relief workspace: its entry from the Relief tabs and the pattern
// library, its command loop and the relief display settings of src/relief_workspace/.
#include "app/SubsystemWiring.h"

#include <string>

#include "drawing/LayerCommands.h"
#include "drawing/ProjectCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefPictureCommands.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "relief_workspace/ReliefDisplayMenus.h"
#include "relief_workspace/ReliefLayerCommands.h"
#include "relief_workspace/ReliefDiagnosisWindow.h"
#include "relief_workspace/ReliefLaserCommands.h"
#include "relief_workspace/ReliefRepairCommands.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefSliceCommands.h"
#include "relief_workspace/ReliefTransformCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "relief_workspace/StlImportCommands.h"
#include "shell/HelpInfoMenu.h"
#include "shell/MainLoop.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "shell/ShellServices.h"
#include "shell/StartServices.h"
#include "shell/TextViewer.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

void Row(TCommandCode code, TCommandHandler handler) { RegisterReliefWorkspaceCommand(code, code, handler); }

// The drawing-wide commands as the relief workspace runs them: its views
// are redrawn in the relief's mode.
void WireDrawingWideCommands() {
    Row(859, [] {
        if (sys::FileExists("EIGENSCH.TMP")) ShowTextFile("EIGENSCH.TMP", 75, 0);
    });
    RegisterReliefWorkspaceCommand(944, 945, [] { ToolTableCommand(0, 0); });
    Row(1091, InfoScreen);
    Row(1092, ColourSettingsMenu);
    Row(1102, [] {});  // the row's redraw is the command
    // The 3D views: the stage paths (guarded by the row) and the surface.
    Row(1201, [] { ReliefView3D("PLayer"); });
    Row(1747, ReliefSurfaceView3D);
    Row(1103, [] { Redraw(std::string(), 8); });
    Row(1105, [] { RedrawView(std::string(), LayoutLimits, kModeReliefSet); });
    Row(1106, [] { ZoomOutView(std::string(), kModeReliefSet); });
    Row(1107, [] { ZoomWindowCommand(kModeReliefSet); });
    Row(1111, [] { ZoomToExtents(std::string(), kModeReliefSet); });
    Row(1114, [] { ZoomMenu(std::string(), kModeReliefSet, 255); });
    Row(3095, SaveToolLibrary);
    Row(3096, LoadToolLibrary);
    Row(3192, NewProject);
    Row(3194, OpenProject);
    Row(3195, SaveProject);
    RegisterReliefWorkspaceCommand(7901, 7902, ReliefHelpCommand);
    Row(7926, [] { ChangeCurrentLayer(false); });
    Row(7927, [] {
        PickLayerFromBar();
        RequestSelectCommand();
        DrawLayerButton(CurrentLayer, false);
    });
}

}  // namespace

void WireReliefWorkspace() {
    RegisterCommandHandler(9944, 9945, ReliefWorkspaceCommand);
    RegisterCommandHandler(9948, 9948, ReliefWorkspaceCommand);
    StartServices.reliefWorkspaceLoop = [](i16 workspace) {
        EnterReliefWorkspace(TReliefEntry::PatternLibrary, workspace);
    };
    ShellServices.setAutomark = SetReliefAutomark;

    // The relief core's commands.
    for (const TReliefFileCommandRow& r : ReliefFileCommandTable) Row(r.code, r.run);
    for (const TReliefPictureCommandRow& r : ReliefPictureCommandTable) Row(r.code, r.run);
    Row(1701, ReliefRedo);
    Row(1702, ReliefUndo);
    Row(kWorkFrameMenuCommand, WorkFrameMenu);

    // The display settings; 1115 is also the middle click on the redraw
    // button.
    Row(1115, [] {
        if (ReliefDisplaySettingsMenu()) RedrawDefault();
    });
    Row(1116, ReliefDisplayModeMenu);
    Row(1801, [] {});  // an empty command of the transforms' menu
    // Whole-relief transforms: the tilt of the transform menu, the tool
    // envelope, the list of projection bodies.
    Row(1813, [] { ReliefTransformMenu(true); });
    Row(1756, ReliefToolEnvelope);
    Row(1802, [] { ReliefBodyChooser(); });

    // Relief milling in stages and the output of its paths; the rows
    // refresh the stage-path lamp and guard the output.
    Row(1757, ReliefStagedMilling);
    Row(1787, ReliefFinishingCommand);
    Row(1788, ReliefClearingCommand);
    Row(9926, [] { ReliefPathOutput(); });
    // Layer roughing and layer outlines into the finishing stage's file.
    Row(1760, ReliefLayerRoughing);
    Row(1761, ReliefLayerOutlines);
    // Z limits and measures, region repairs, apex lines, demoulding.
    Row(kReliefZLevelCommand, ReliefZLevelMenu);
    Row(kReliefVolumeCommand, ShowReliefVolumeArea);
    Row(kReliefRectInterpolationCommand, InterpolateReliefRectangle);
    Row(kReliefCloseRegionCommand, CloseReliefRegion);
    Row(kReliefApexCommand, ReliefApexLines);
    Row(kReliefDemouldCommand, [] { ReliefDemouldSlope(); });
    // Laser layers into the finishing stage's file.
    Row(kReliefLaserCommand, ReliefLaserLayers);
    // What milling with a tool leaves under a marker.
    Row(kReliefDiagnosisCommand, ReliefMillingDiagnosis);
    // The short import menu's STL row puts the top at Z 0.
    ReliefExchangeServices.setReliefZeroAtLimit = [] { SetReliefZeroAtLimit(true); };
    // A deep relief milled band by band, the paths put out between bands.
    Row(1759, ReliefMillBySlices);
    // The relief as DXF faces, one per grid cell.
    Row(3314, ExportReliefDxf3DFace);
    // The import and export menus and the IGES/VDA import.
    Row(kReliefImportMenuCode, ReliefImportMenu);
    Row(kReliefImportShortCode, ReliefImportMenuShort);
    Row(kReliefExportMenuCode, ReliefExportMenu);
    Row(kReliefExportShortCode, ReliefExportMenuShort);
    Row(3316, IgesVdaImportMenu);

    WireDrawingWideCommands();
}

}  // namespace quor
