// Machine control: the machine window, the drivers, the serial port, runs and probing: the commands, operation rows and services of src/machine/.
#include <string>

#include "app/SubsystemWiring.h"
#include "foundation/screen/MainWindow.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachineWindow.h"
#include "machine/ZrkDriver.h"
#include "machine/ZrkStatusPanel.h"
#include "shell/ShellServices.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// The waiting notice of the serial layer: line 1 of the prompt strip,
// cleared first.
void ShowComWaitNotice(const std::string& text) { ShowInfoLine(-1, text, 261, 12); }

}  // namespace

void WireMachine() {
    ComPortServices.showWaitNotice = ShowComWaitNotice;
    ComPortServices.clearWaitNotice = ClearPromptArea;
    ComPortServices.clearKeyBuffer = ClearKeyBuffer;
    ComPortServices.escPressed = EscPressed;
    // The drivers register here, one per machine type (SetMachineDriver).
    WireZrkScreen();
    SetMachineDriver(kMachineZrk, &ZrkDriver());
    ShellServices.closeComPort = CloseComPort;
    ShellServices.closeMachineDriver = ReleaseMachineOnExit;
}

}  // namespace quor
