// Job organisation: milling tracks, sorting, the CAM-sort workspace, nesting, simulation and process scripts: the commands, operation rows and services of src/jobs/.
#include "app/SubsystemWiring.h"
#include "exchange/PrintCommands.h"

#include "jobs/CamSortObjectCommands.h"
#include "jobs/CamSortObjectEditCommands.h"
#include "jobs/CamSortPreviewMenu.h"
#include "jobs/CamSortToolListEditor.h"
#include "jobs/CamSortWorkspace.h"
#include "jobs/ClickOrderCommands.h"
#include "jobs/ManualNestingCommand.h"
#include "jobs/PathBlockNavigatorCommand.h"
#include "jobs/ProcessScriptCommands.h"
#include "jobs/ThreeDEffectCommand.h"
#include "jobs/MillingTrackCommands.h"
#include "jobs/MillingTrackToolWindow.h"
#include "jobs/NestOnSheetCommand.h"
#include "jobs/SimulationMenu.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "text/TextWorkspace.h"

namespace quor {

void WireJobs() {
    // The milling tracks: 1306 draws them (also inside the text workspace),
    // 1305 adapts the current layer's tool while showing them.
    RegisterCommandHandler(1305, 1305, MillingTrackToolCommand);
    RegisterCommandHandler(1306, 1306, DrawMillingTracks);
    RegisterTextWorkspaceCommand(1306, 1306, DrawMillingTracks);
    // The CAM-sort workspace: its own loop on menu set 18 until 9900.
    RegisterCommandHandler(kCamSortCommand, kCamSortCommand, CamSortWorkspaceCommand);
    // Its objects: a part file gathered (3402) or assembled (3403) and
    // placed by mouse; the job built and previewed (3412). The preview's 3D
    // path view and printing wait for their subsystems.
    RegisterCamSortCommand(3402, 3402, GatherPartCommand);
    RegisterCamSortCommand(3403, 3403, AssemblePartCommand);
    RegisterCamSortCommand(3412, 3412, CamSortJobPreviewCommand);
    // One object at a time: moved, copied, deleted, in rows and grids, its
    // part replaced, its place in the order, its tools, its paths alone; the
    // navigator offers the same on a current object.
    RegisterCamSortCommand(3404, 3404, MoveObjectCommand);
    RegisterCamSortCommand(3405, 3405, CopyObjectCommand);
    RegisterCamSortCommand(3406, 3406, DeleteObjectCommand);
    RegisterCamSortCommand(3407, 3407, RowArrayObjectCommand);
    RegisterCamSortCommand(3408, 3408, ReplacePartCommand);
    RegisterCamSortCommand(3409, 3409, RenumberObjectCommand);
    RegisterCamSortCommand(3410, 3410, ObjectToolsCommand);
    RegisterCamSortCommand(3411, 3411, ObjectPreviewCommand);
    RegisterCamSortCommand(3421, 3421, ObjectNavigator);
    // The path blocks of all objects put into their machining order in the
    // tool-list editor (its text button edits the list as text).
    RegisterCamSortCommand(3415, 3415, ToolListEditorCommand);
    // The 3D path view is the projection's (src/app/ProjectionWiring.cpp).
    JobPreviewServices.printDrawing = PrintDrawing;
    // 1003: the milling simulation (2D player, over the milled form, virtual
    // 3D milling); its lit relief picture comes from the relief views.
    RegisterCommandHandler(1003, 1003, SimulationCommand);
    // The machining order by clicking and the nesting on the plate.
    RegisterCommandHandler(647, 647, PathOrderCommand);
    RegisterCommandHandler(663, 663, NestOnSheetCommand);
    // Nesting by hand: contour groups or a whole layer dragged and turned.
    RegisterCommandHandler(648, 648, ManualNestingCommand);
    // The path-block navigator of the current path layer.
    RegisterCommandHandler(858, 858, PathBlockNavigatorCommand);
    // The 3D effect of the selection: extruded, turned, depths for engraving.
    RegisterCommandHandler(604, 604, ThreeDEffectCommand);
    // Process scripts: new, imported from a process file, LOAD lines added,
    // edited, run into the drawing.
    RegisterCommandHandler(kProcessScriptCommand, kProcessScriptCommand, ProcessScriptCommand);
    // Entries of its menu that stand in the menus of their own: the script
    // edited, run, given LOAD lines; the import options; its help text.
    RegisterCommandHandler(kCmdScriptEdit, kCmdScriptEdit, ProcessScriptEntryCommand);
    RegisterCommandHandler(kCmdScriptRun, kCmdScriptRun, ProcessScriptEntryCommand);
    RegisterCommandHandler(kCmdScriptAddLoadLines, kCmdScriptAddLoadLines, ProcessScriptEntryCommand);
    RegisterCommandHandler(kCmdScriptImportSettings, kCmdScriptImportSettings, ImportSettingsDialog);
    RegisterCommandHandler(kCmdScriptHelp, kCmdScriptHelp, [] { ShellServices.showHelpNumber(kProcessScriptCommand); });
}

}  // namespace quor
