/*
 * Shows the two utility menus and runs what is chosen. A Build function fills a TMenuList with
 * captions from message numbers and keywords from tables, RunMenuList leaves the choice in Result,
 * and a Run function carries out that entry. Sensor entries go through a switch, after an undo
 * level where the drawing changes. Special entries go through a table of members of
 * UtilityServices, so the members used must be filled before an entry is run.
 */
#include "utilities/UtilityMenus.h"

#include <string>

#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "shell/MainLoop.h"
#include "shell/PictureStore.h"
#include "utilities/SensorCommands.h"
#include "utilities/SensorTimeAxis.h"

namespace quor {

TUtilityServices UtilityServices;

namespace {

constexpr u16 kMsgSensorMenuTitle = 11409;
constexpr u16 kMsgSensorCaption1 = 11410;  // ..11422, one per entry
constexpr u16 kMsgSpecialMenuTitle = 11423;
constexpr u16 kMsgSpecialCaption1 = 11424;  // ..11438, one per entry
// This entry and those after it end the special-tools menu once their tool has run.
constexpr int kFirstEndingSpecialEntry = 10;

// What the sensor entries that change the drawing keep for undo: the
// layers, the text store and the layout limits.
constexpr TUndoParts kSensorUndoParts = kUndoAllLayers | kUndoTextStore | kUndoLayoutLimits;

// Used for the sensor menu alone; the special menu sets keywords and leaves States as InitMenuList
// made them.
struct TUtilityEntry {
    const char* keyword;
    i16 state;
};
// Row k - 1 belongs to entry k. The captions and the switch in RunSensorDataEntry follow the same
// numbering, so an entry put in or moved must change in all of them.
constexpr TUtilityEntry kSensorEntries[kSensorMenuEntries] = {
    {"TEXEDIT", 33},       {"LinieFreihand", 17}, {"LinieFreihand", 66}, {"LinieFreihand", 66},
    {"LinieFreihand", 98}, {"Parameter", 69},     {"Parameter", 17},     {"LinieFreihand", 17},
    {"LinieFreihand", 17}, {"LinieFreihand", 17}, {"LinieFreihand", 17}, {"LinieFreihand", 17},
    {"LinieFreihand", 17},
};
constexpr const char* kSpecialKeywords[kSpecialMenuEntries] = {
    "SchiebeXY", "TextClrAlle", "TextClrAlle", "NEUGRAFMARKF2", "TEXEDIT", "Relief", "Relief", "Relief",
    "Relief",    "TEXEDIT",     "Relief",      "Relief",        "LinieFreihand", "Relief", "Relief",
};

std::string UtilityMenuText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }
// Entries count from 1: entry 13 takes message 11410 + 12 = 11422.
std::string SensorCaption(int k) { return UtilityMenuText(u16(kMsgSensorCaption1 + k - 1)); }
std::string SpecialCaption(int k) { return UtilityMenuText(u16(kMsgSpecialCaption1 + k - 1)); }

void PlaceMenu(TMenuList& m, const std::string& title) {
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(ViewTop + 32);
    m.Title = title;
    m.Result = 1;
}

void HideDayLogLayers() {
    for (int n = 44; n <= 49; ++n) LayerVisible[n] = 0;
}

// Entries 1-5 and 7 rewrite the drawing's layers, texts and limits: one
// undo level first brings the drawing back.
bool ChangesDrawing(int k) { return (k >= 1 && k <= 5) || k == 7; }

using TToolProc = void (*)();
// The tool of each special entry; entry 6 is the picture archive, entry 10
// two tools.
constexpr TToolProc TUtilityServices::*kSpecialTools[kSpecialMenuEntries] = {
    &TUtilityServices::buildMailList,       &TUtilityServices::scrambleFile,
    &TUtilityServices::scrambleFolder,      &TUtilityServices::cleanUserFolders,
    &TUtilityServices::listFolderContents,  nullptr,
    &TUtilityServices::photoRenameCommand,  &TUtilityServices::appendNameCommand,
    &TUtilityServices::findDuplicatePictures, nullptr,
    &TUtilityServices::runLengthMapCommand, &TUtilityServices::buildTileMap,
    &TUtilityServices::trackToCurrentLayer, &TUtilityServices::restoreVideoSuffixes,
    &TUtilityServices::photoDateCommand,
};

void CheckAddressesAndLetters() {
    UtilityServices.checkAddressFile();
    UtilityServices.buildLetterList();
}

// The tool of a special entry.
TToolProc SpecialTool(int k) {
    // Entries 6 and 10 hold null in the table and must be answered before it is read, because
    // using a null member pointer is undefined.
    if (k == 6) return BuildPictureArchive;
    if (k == 10) return CheckAddressesAndLetters;
    // The tool is looked up at the moment of the call, so one assigned to UtilityServices later is
    // found.
    return UtilityServices.*kSpecialTools[k - 1];
}

}  // namespace

void RunSensorDataEntry(int k) {
    // Turns away 0 and negative numbers, so a menu's Result can be passed in untested.
    if (k < 1 || k > kSensorMenuEntries) return;
    // Must come before the switch, whose entries alter layers at once. Entry 1 therefore saves its
    // undo state even when no export is read afterwards.
    if (ChangesDrawing(k)) SaveUndoState(kSensorUndoParts);
    switch (k) {
    case 1:
        HideDayLogLayers();
        if (ReadDailyExport()) LoadAllSensorFiles();
        break;
    case 2:
        HideDayLogLayers();
        LoadAllSensorFiles();
        break;
    case 3: BuildCopGraph(); break;
    case 4: UtilityServices.buildConsumptionGraph(SensorScale); break;
    case 5:
        // The sensor layers are hidden before the day-log layers are switched on; entries 1 and 2
        // hide the day-log layers in turn.
        HideSensorLayers();
        for (int n = 44; n <= 49; ++n) LayerVisible[n] = 1;
        UtilityServices.buildBdValueGraphs(SensorScale);
        UtilityServices.buildDailyValueGraphs(SensorScale);
        RedrawScreen(2);
        break;
    case 6: UtilityServices.saveSensorHistory(); break;
    case 7: SensorGraphSettings(); break;
    case 8: ShowAllLayers(); break;
    case 9: ShowTemperatureLayers(); break;
    case 10: ShowHumidityLayers(); break;
    case 11: ShowCellarLayers(); break;
    case 12: ShowHeatingLayers(); break;
    case 13: ToggleDayLines(); break;
    default: break;
    }
}

void BuildSensorDataMenu(TMenuList& m) {
    PlaceMenu(m, UtilityMenuText(kMsgSensorMenuTitle));
    for (int k = 1; k <= kSensorMenuEntries; ++k) {
        const std::size_t i = std::size_t(k - 1);
        m.Captions[i] = SensorCaption(k);
        m.Keywords[i] = kSensorEntries[i].keyword;
        m.States[i] = kSensorEntries[i].state;
    }
}

void SensorDataMenu() {
    TMenuList m;
    BuildSensorDataMenu(m);
    RunMenuList(m);
    RunSensorDataEntry(m.Result);
    // An error left by the entry ends here and is not carried into the next command.
    CamError = 0;
}

void RunSpecialToolsEntry(int k) {
    if (k < 1 || k > kSpecialMenuEntries) return;
    SpecialTool(k)();
}

void BuildSpecialToolsMenu(TMenuList& m) {
    PlaceMenu(m, UtilityMenuText(kMsgSpecialMenuTitle));
    for (int k = 1; k <= kSpecialMenuEntries; ++k) {
        const std::size_t i = std::size_t(k - 1);
        m.Captions[i] = SpecialCaption(k);
        m.Keywords[i] = kSpecialKeywords[i];
    }
}

void SpecialToolsMenu() {
    // Declared outside the loop because the condition reads it after the round's TMenuList is
    // gone.
    i16 result = 0;
    do {
        TMenuList m;
        BuildSpecialToolsMenu(m);
        RunMenuList(m);
        result = m.Result;
        // The list answers Esc (and N) like the right button; here Esc
        // only takes the menu down to be shown again.
        if (result == 0 && ExtendedKeyFlag == 0 && (PendingKey == 27 || PendingKey == 'N')) result = -2;
        // -2 is out of range and runs nothing; being neither 0 nor 10 or more, it brings the menu
        // up again.
        RunSpecialToolsEntry(result);
    } while (result != 0 && result < kFirstEndingSpecialEntry);
}

}  // namespace quor
