// The developer utilities: the two hidden menus of src/utilities/, reached
// by the codes 7946 and 7944 of the Workspaces menu set, and their tools.
#include "app/SubsystemWiring.h"

#include "shell/MainLoop.h"
#include "utilities/AddressList.h"
#include "utilities/UtilityMenus.h"
#include "utilities/UtilityToolCommands.h"

namespace quor {

namespace {
void CheckAddressFileTool() { CheckAddressFile(); }
void BuildLetterListTool() { BuildLetterList(); }
}  // namespace

void WireUtilities() {
    RegisterCommandHandler(kSensorDataCommand, kSensorDataCommand, SensorDataMenu);
    RegisterCommandHandler(kSpecialToolsCommand, kSpecialToolsCommand, SpecialToolsMenu);
    TUtilityServices& u = UtilityServices;
    u.buildConsumptionGraph = BuildConsumptionGraph;
    u.buildBdValueGraphs = BuildBdValueGraphs;
    u.buildDailyValueGraphs = BuildDailyValueGraphs;
    u.saveSensorHistory = SaveSensorHistory;
    u.buildMailList = BuildMailList;
    u.scrambleFile = ScrambleFileCommand;
    u.scrambleFolder = ScrambleFolderCommand;
    u.cleanUserFolders = CleanUserFolders;
    u.listFolderContents = ListFolderContents;
    u.photoRenameCommand = PhotoRenameCommand;
    u.appendNameCommand = AppendNameCommand;
    u.findDuplicatePictures = FindDuplicatePictures;
    u.checkAddressFile = CheckAddressFileTool;
    u.buildLetterList = BuildLetterListTool;
    u.runLengthMapCommand = RunLengthMapCommand;
    u.buildTileMap = BuildTileMap;
    u.trackToCurrentLayer = TrackToCurrentLayer;
    u.restoreVideoSuffixes = RestoreVideoSuffixes;
    u.photoDateCommand = PhotoDateCommand;
}

}  // namespace quor
