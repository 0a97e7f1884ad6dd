// Machine control: the machine window, the drivers, the serial port, runs and probing: the commands, operation rows and services of src/machine/.
#include <string>

#include "app/SubsystemWiring.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "machine/ClampingTableDialog.h"
#include "machine/ComPort.h"
#include "machine/DigitiseMenu.h"
#include "machine/DinStreamDriver.h"
#include "machine/JogPointRecordingCommands.h"
#include "machine/GravographDriver.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineJobCommand.h"
#include "machine/MachineOptionsDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineWindow.h"
#include "machine/MimakiDriver.h"
#include "machine/PcncDriver.h"
#include "machine/ProbeAndMillMenu.h"
#include "machine/ProbeCycleDialog.h"
#include "machine/ToolProbeWizardDialog.h"
#include "machine/RolandDrivers.h"
#include "machine/VhfDriver.h"
#include "machine/ZrkDriver.h"
#include "machine/ZrkStatusPanel.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "shell/TextViewer.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// The waiting notice of the serial layer: line 1 of the prompt strip,
// cleared first.
void ShowComWaitNotice(const std::string& text) { ShowInfoLine(-1, text, 261, 12); }

// The vhf driver's prompts (export mode, initialisation): line 1 of the
// prompt strip like the waiting notice.
void ShowVhfPrompt(const std::string& text) { ShowInfoLine(-1, text, 261, 12); }

// The window's job commands (3224-3227, kind 1-4) and the tool change
// (3223, kind 5); a kind this build does
// not run yet says "not available" under its entry.
void RunWindowJobCommand(TMachineWindow& w, i16 kind) {
    if (!MachineJobCommand(w.setup, w.job, kind)) CommandNotAvailable();
}

}  // namespace

void WireMachine() {
    ComPortServices.showWaitNotice = ShowComWaitNotice;
    ComPortServices.clearWaitNotice = ClearPromptArea;
    ComPortServices.clearKeyBuffer = ClearKeyBuffer;
    ComPortServices.escPressed = EscPressed;
    // The drivers register here, one per machine type (SetMachineDriver).
    WireZrkScreen();
    SetMachineDriver(kMachineZrk, &ZrkDriver());
    VhfScreen.promptLine = ShowVhfPrompt;
    VhfScreen.clearPrompt = ClearPromptArea;
    VhfScreen.errorSound = ErrorSound;
    SetMachineDriver(kMachineVhf, &VhfDriver());
    SetMachineDriver(kMachineKuhlmann, &KuhlmannDriver());
    SetMachineDriver(kMachineMimaki, &MimakiDriver());
    SetMachineDriver(kMachineDinIso, &DinStreamDriver());
    SetMachineDriver(kMachinePcNc, &PcncDriver());
    SetMachineDriver(kMachineIsel, &IselDriver());
    GravoScreen.promptLine = ShowVhfPrompt;
    GravoScreen.clearPrompt = ClearPromptArea;
    GravoScreen.errorSound = ErrorSound;
    GravoScreen.showTextFile = ShowTextFileIfPresent;
    SetMachineDriver(kMachineGravograph, &GravographDriver());
    SetMachineDriver(kMachineRoland3D, &Roland3DDriver());
    SetMachineDriver(kMachineRoland2D, &Roland2DDriver());
    ShellServices.closeComPort = CloseComPort;
    ShellServices.closeMachineDriver = ReleaseMachineOnExit;
    RegisterMachineAction(TMachineAction::JobCommand, RunWindowJobCommand);
    // The fixture menu's first button: the clamping-device table (F2 there
    // opens the probing menu).
    RegisterMachineAction(TMachineAction::ClampingTable, ClampingTableAction);
    RegisterMachineAction(TMachineAction::ToolChange, RunWindowJobCommand);
    RegisterMachineAction(TMachineAction::Digitise, DigitiseSurfaceCommand);
    // 3228: probe the surface under the job and mill the projection (ZRK).
    RegisterMachineAction(TMachineAction::ProbeAndMill, ProbeAndMillAction);
    RegisterMachineAction(TMachineAction::TypeChoice, [](TMachineWindow& w, i16) { ChooseMachineType(w); });
    RegisterMachineAction(TMachineAction::SetupMenu, [](TMachineWindow& w, i16) { MachineSetupMenu(w); });
    // The tool-length menu's first button and the options of the fixture menu.
    RegisterMachineAction(TMachineAction::ToolProbeSettings, [](TMachineWindow& w, i16) { ToolProbeSettings(w); });
    RegisterMachineAction(TMachineAction::RepeatSettings, [](TMachineWindow& w, i16) { JobRepeatSettings(w); });
    RegisterMachineAction(TMachineAction::DisplayOptions, [](TMachineWindow& w, i16) { DisplayOptions(w); });
    RegisterMachineAction(TMachineAction::FurtherOptions, [](TMachineWindow& w, i16) { FurtherOptions(w); });
    // 3214: the tool-length probing set-up on the window's setup copy.
    RegisterMachineAction(TMachineAction::ToolProbeWizard, [](TMachineWindow& w, i16) { ToolProbeWizard(w.setup); });
    // The fixture menu's fifth button (ZRK): points recorded by jogging.
    RegisterMachineAction(TMachineAction::PointRecording, [](TMachineWindow& w, i16) { RecordJogPoints(w.setup); });
}

}  // namespace quor
