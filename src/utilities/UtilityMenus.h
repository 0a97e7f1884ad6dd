// The two hidden utility menus: the sensor-data menu (command 7946), which
// charts the gateway's sensor files in the drawing, and the special-tools
// menu (command 7944) of file tools. The tools of both menus are service
// entries, filled by the utilities' wiring (utilities/UtilityToolCommands).
#pragma once

#include "foundation/base/CommandState.h"
#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kSensorDataCommand = 7946;
constexpr TCommandCode kSpecialToolsCommand = 7944;
constexpr int kSensorMenuEntries = 13;
constexpr int kSpecialMenuEntries = 15;

struct TUtilityServices {
    // Sensor-data menu entries 4 to 6 (the charts' x scale is SensorScale).
    QUOR_SEAM(UtilityServices, buildConsumptionGraph, void (*)(f32 scale));
    QUOR_SEAM(UtilityServices, buildBdValueGraphs, void (*)(f32 scale));
    QUOR_SEAM(UtilityServices, buildDailyValueGraphs, void (*)(f32 scale));
    QUOR_SEAM(UtilityServices, saveSensorHistory, void (*)());
    // Special-tools menu entries 1 to 5 and 7 to 15.
    QUOR_SEAM(UtilityServices, buildMailList, void (*)());
    QUOR_SEAM(UtilityServices, scrambleFile, void (*)());
    QUOR_SEAM(UtilityServices, scrambleFolder, void (*)());
    QUOR_SEAM(UtilityServices, cleanUserFolders, void (*)());
    QUOR_SEAM(UtilityServices, listFolderContents, void (*)());
    QUOR_SEAM(UtilityServices, photoRenameCommand, void (*)());
    QUOR_SEAM(UtilityServices, appendNameCommand, void (*)());
    QUOR_SEAM(UtilityServices, findDuplicatePictures, void (*)());
    QUOR_SEAM(UtilityServices, checkAddressFile, void (*)());
    QUOR_SEAM(UtilityServices, buildLetterList, void (*)());
    QUOR_SEAM(UtilityServices, runLengthMapCommand, void (*)());
    QUOR_SEAM(UtilityServices, buildTileMap, void (*)());
    QUOR_SEAM(UtilityServices, trackToCurrentLayer, void (*)());
    QUOR_SEAM(UtilityServices, restoreVideoSuffixes, void (*)());
    QUOR_SEAM(UtilityServices, photoDateCommand, void (*)());
};
extern TUtilityServices UtilityServices;

// Command 7946: one choice, one action; CamError is 0 afterwards.
void SensorDataMenu();
// Command 7944: shown again after entries 1-9, Esc and no choice; ended by
// the right button or the close button (result 0) and by entries 10-15.
void SpecialToolsMenu();

// The menus as they are shown (tests lay them out to find the entries).
void BuildSensorDataMenu(TMenuList& m);
void BuildSpecialToolsMenu(TMenuList& m);

// Runs entry k of a menu as if chosen (scripted runs and tests).
void RunSensorDataEntry(int k);
void RunSpecialToolsEntry(int k);

}  // namespace quor
