// The program put together: every seam back to its stand-in, the
// foundation's hooks into the screen, then each subsystem's own wiring file
// in a fixed order (src/app/<Subsystem>Wiring.cpp).
#include "app/Wiring.h"

#include "app/SubsystemWiring.h"
#include "dental/DentalWorkspace.h"
#include "commands/OperationsMenu.h"
#include "drawing/DrawingServices.h"
#include "drawing/ExportJob.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/ExportImportCommands.h"
#include "fonts/GlyphDecode.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/StandIns.h"
#include "foundation/calculator/PocketCalculator.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachineWindow.h"
#include "nc/NcOutput.h"
#include "projection/ProjectionSeams.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/PictureStore.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "text/TextWorkspace.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathCleanCommands.h"
#include "jobs/SimulationMenu.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/PocketCalculatorWindow.h"
#include "ui/PromptStrip.h"
#include "utilities/UtilityMenus.h"

namespace quor {

namespace {

// Every seam back to its stand-in, every hook of the start-up empty, every
// command table empty: a second run in one process starts as the first.
void ResetSeams() {
    ShellServices = TShellServices{};
    ShellToolServices = TShellToolServices{};
    StartServices = TStartServices{};
    CamInputServices = TCamInputServices{};
    DrawingServices = TDrawingServices{};
    GlyphViewServices = TGlyphViewServices{};
    NcWriterServices = TNcWriterServices{};
    KernelSignals = TKernelSignals{};
    PathCleanServices = TPathCleanServices{};
    ExportJobServices = TExportJobServices{};
    TransferViewHooks = TTransferViewHooks{};
    ExchangeServices = TExchangeServices{};
    ExportAidsServices = TExportAidsServices{};
    ComPortServices = TComPortServices{};
    ClearMachineDrivers();
    ClearMachineActions();
    ReliefViewServices = TReliefViewServices{};
    SimulationServices = TSimulationServices{};
    SimulationMilledHook = nullptr;
    UtilityServices = TUtilityServices{};
    ProjectionServices = TProjectionServices{};
    ClearCommandHandlers();
    ClearOperationRows();
    ClearTextWorkspaceCommands();
    ClearReliefWorkspaceCommands();
    ClearDentalCommands();
    ClearExchangeFormats();
    PickLayerHook = &StandIn<"Toolkit.PickLayerHook", PickLayerProc>::Call;
    ToolChoiceHook = &StandIn<"Toolkit.ToolChoiceHook", ToolChoiceProc>::Call;
    DrawToolPreviewHook = &StandIn<"Toolkit.DrawToolPreviewHook", ToolPreviewProc>::Call;
    DrawPictureByNameHook = &StandIn<"Toolkit.DrawPictureByNameHook", PictureByNameProc>::Call;
    MenuPictureHook = &StandIn<"Toolkit.MenuPictureHook", MenuPictureDrawer>::Call;
    CalcWindowHook = &StandIn<"Toolkit.CalcWindowHook", CalcWindowSource>::Call;
    SelectFileHook = &StandIn<"Toolkit.SelectFileHook", SelectFileProc>::Call;
    FilePreviewServices = TFilePreviewServices{};
    // Installed by the program's start-up.
    BeforePaintHook = nullptr;
    PaintRedrawHook = nullptr;
    ResizeLayoutHook = nullptr;
    RedrawHook = nullptr;  // the redraw's, wired by the drawing core
    InputDeviceHook = nullptr;
    HelpHook = nullptr;  // the help window's, wired by the shell
}

// The screen behind the foundation's file wrappers, boxes and clipboard.
void WireFoundation() {
    SetIoResultTextHook(IoResultText);
    // The drawing copy of the layer files draws through the view.
    TransferViewHooks.begin = HideMouseCursor;
    TransferViewHooks.blockStyle = SetBlockFillStyle;
    TransferViewHooks.drawRecord = ViewDrawRecord;
    TransferViewHooks.end = FlushPolygonBuffer;
    TMessageBoxHooks boxes;
    boxes.show = ShowMessageBox;
    boxes.waitMouseRelease = WaitMouseRelease;
    SetMessageBoxHooks(boxes);
    SetClipboardHooks(BackendClipboardHooks());
}

// What long computations poll and show.
void WireKernelSignals() {
    KernelSignals.escPressed = EscPressed;
    KernelSignals.escKeyTaken = TakeEscKey;
    KernelSignals.progressBeginPart = ProgressBeginPart;
    KernelSignals.progressShow = ProgressShow;
    KernelSignals.infoLine = ShowInfoLine;
}

}  // namespace

void WireProgram() {
    ResetSeams();
    WireFoundation();
    WireKernelSignals();
    WireUi();
    WireShell();
    WireFonts();
    WireDrawing();
    WireCommands();
    WireText();
    WireToolpath();
    WireNc();
    WireCycles();
    WireClearing();
    WireJobs();
    WireMachine();
    WireExchange();
    WireRelief();
    WirePictures();
    WireStamp();
    WireRasterPhoto();
    WireReliefWorkspace();
    WireDental();
    WireUtilities();
    WireReliefTools();
    WireReliefForms();
    WireProjection();
}

}  // namespace quor
