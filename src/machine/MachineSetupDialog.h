// Setting up the machine from the machine window: the type choice (3208)
// and the set-up panel (3209) with the general, axes, park and axis
// assignment dialogs, the serial interface and the parameter files. Every
// dialog edits the window's setup copy and writes record 22 itself.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "machine/MachineSetupRecord.h"
#include "machine/MachineSetupValues.h"
#include "platform/Pascal.h"
#include "ui/ButtonPanel.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

struct TMachineWindow;

// Texts.
enum : i16 {
    kMsgMachineTypeTitle = 7820,  // "Machine type"
    kMsgLengthFactorReplaced = 7821,
    kMsgPamRefused = 7822,        // first line of the refusal box
    kMsgPamRefused2 = 2463,
    kMsgSetupPanelTitle = 1256,
    kMsgSetupGeneral = 959,
    kMsgSetupAxes = 960,
    kMsgSetupPark = 961,
    kMsgSetupAxisAssign = 962,
    kMsgSetupInterface = 963,
    kMsgSetupFiles = 692,
    kMsgGeneralTitle = 868,
    kMsgAxesTitle = 877,
    kMsgParkTitle = 884,
    kMsgAxisAssignTitle = 721,
    kMsgInterfaceTitle = 891,
    kMsgResolutionTableTitle = 2523,
    kMsgPamLoad = 1681,
    kMsgPamSave = 739,
    kMsgPamParams = 1456,
    kMsgPamReset = 134,
    kMsgPamResetAsk = 1019,
    kMsgKuhlCode = 2528,
    kMsgKuhlCodeLabel = 2525,
    kMsgKuhlCodeShort = 1610,
};

// The entries of the tool-length measuring list, modes 1..3.
constexpr std::array<i16, 3> kProbeModeTexts = {27360, 27361, 27362};

// 3208: the type menu; nothing when the window was opened for a forced type.
void ChooseMachineType(TMachineWindow& w);
// 3209: the set-up panel, repeated until it is closed.
void MachineSetupMenu(TMachineWindow& w);
// The dialogs behind the panel's buttons.
void MachineGeneralDialog(TMachineWindow& w);
void MachineAxesDialog(TMachineWindow& w);
void MachineParkDialog(TMachineWindow& w);
void MachineAxisAssignDialog(TMachineWindow& w);
void MachineInterfaceSettings(TMachineWindow& w);
// The menu of parameter files on the setup copy: load, save, reset to the
// defaults; vhf: mark the controller for initialisation; Kuhlmann: the
// 15-character machine code.
void MachineParameterFiles(TMachineWindow& w);

// The menus and the panel as they are opened (for placing clicks): the type
// menu at the mouse, the parameter-file menu of a type, the panel's captions.
TMenuList MachineTypeMenu(i32 mouseX, i32 mouseY);
TMenuList MachineParamFilesMenu(u8 type);
std::array<std::string, kButtonPanelButtons> MachineSetupPanelCaptions();

// The dialog fields of one set-up dialog for a type: the shown fields in
// order (field numbers) and their records, values as shown.
struct TSetupDialogFields {
    std::array<TParamField, kParamOutputRecord> fields{};
    std::vector<int> shown;
};
TSetupDialogFields BuildSetupDialogFields(const TMachineSetup& s, TSetupDialog dialog, f32 factor);
// Reads the shown fields back into the setup (not the axis texts).
void ReadSetupDialogFields(TMachineSetup& s, TSetupDialog dialog, const TSetupDialogFields& d, f32 factor);
// The length factor of the setup for a dialog; a damaged factor says so
// once per program run and counts as 1.0.
f32 DialogLengthFactor(const TMachineSetup& s);

}  // namespace quor
