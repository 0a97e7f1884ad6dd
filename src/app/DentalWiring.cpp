// Dental crown CAM: the workspace's entry from the main loop (3498) and the
// commands of its own table (src/dental/). The STL import, the placement
// commands and the job parameter dialogs register here when they come;
// until then their codes answer with the not-available line.
#include "app/SubsystemWiring.h"

#include <string>

#include "dental/DentalBlankDialog.h"
#include "dental/DentalJobCommands.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalPlacementCommands.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalSettingsDialog.h"
#include "dental/DentalConnectorCommands.h"
#include "dental/DentalOrientationDialog.h"
#include "dental/DentalWorkspace.h"
#include "drawing/ProjectCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "shell/HelpInfoMenu.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ScreenLayout.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

// The view commands draw the drawing workspace's mode 23 (nothing but the
// view's own furniture); the dental view follows.
constexpr u8 kDentalViewMode = 23;

void EnterDentalFromMainLoop() {
    ReturnMenuSet = CurrentMenuSet;
    const i16 back = CurrentMenuSet;
    // The dental views zoom about their own origin: Back brings the
    // drawing's view as it was.
    const TExtent2D drawingView = ViewBox;
    EnterDentalModule();
    ZoomToBox(drawingView);
    ResumeDrawingView(1);
    DentalWorkspaceActive = false;
    EditionNumber = 1;
    RestoreDrawingScreen();
    ZoomToBox(drawingView);
    SelectMenu(back);
    RedrawScreen(2);
}

}  // namespace

void WireDental() {
    RegisterCommandHandler(3498, 3498, EnterDentalFromMainLoop);

    RegisterDentalCommand(1091, [] {
        DentalAboutScreen();
        DentalRedraw(false);
    });
    RegisterDentalCommand(1102, [] { DentalRedraw(false); });
    RegisterDentalCommand(1105, [] { DentalRedraw(true); });
    RegisterDentalCommand(1111, [] { DentalRedraw(true); });
    RegisterDentalCommand(1106, [] {
        ZoomOutView(std::string(), kDentalViewMode);
        DentalRedraw(false);
    });
    RegisterDentalCommand(1107, [] {
        ZoomWindow(std::string(), kDentalViewMode);
        DentalRedraw(false);
    });
    RegisterDentalCommand(1114, [] {
        ZoomMenu(std::string(), kDentalViewMode, 255);
        DentalRedraw(false);
    });
    RegisterDentalCommand(3501, OpenProjectCommand);
    RegisterDentalCommand(3502, [] {
        SaveProjectCommand();
        DentalRedraw(false);
    });
    RegisterDentalCommand(3503, NewBlankCommand);
    // The STL import, move and copy (y4b).
    for (TCommandCode code : {3504, 3520})
        RegisterDentalCommand(code, [] {
            ImportDentalStl(DentalLoop.job, DentalLoop.blankOutline, DentalLoop.innerOutline);
            DentalRedraw(false);
        });
    RegisterDentalCommand(3505, MoveDentalObjectCommand);
    RegisterDentalCommand(3506, CopyDentalObjectCommand);
    RegisterDentalCommand(3508, DeleteDentalObjectCommand);
    RegisterDentalCommand(3509, WriteProjectListing);
    RegisterDentalCommand(3510, DentalSettingsMenu);
    RegisterDentalCommand(3511, ObjectSizeCommand);
    RegisterDentalCommand(3512, ReopenObjectCommand);
    RegisterDentalCommand(3513, [] {
        MillDentalObject(DentalLoop.job);
        DentalRedraw(false);
    });
    RegisterDentalCommand(3514, [] {
        MillAllDentalObjects(DentalLoop.job);
        DentalRedraw(false);
    });
    RegisterDentalCommand(3515, SelectObjectCommand);
    RegisterDentalCommand(3519, RenumberObjectsCommand);
    // Crowns held and tuned: the orientation dialog, the connectors and
    // the settings dialogs.
    RegisterDentalCommand(1097, DentalViewSettingsCommand);
    RegisterDentalCommand(3507, OrientObjectCommand);
    RegisterDentalCommand(3516, AddConnectorCommand);
    RegisterDentalCommand(3517, DeleteConnectorCommand);
    RegisterDentalCommand(3518, ConnectorSettingsCommand);
    RegisterDentalCommand(7901, [] {
        HelpInfoMenu();
        SelectMenu(kDentalMenuSet);
        DrawToolBar();
        DentalRedraw(false);
    });
}

}  // namespace quor
