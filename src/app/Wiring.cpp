#include "app/Wiring.h"

#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/StandIns.h"
#include "foundation/calculator/PocketCalculator.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "nc/NcOutput.h"
#include "platform/Raster.h"
#include "shell/MainLoop.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CamInputDialog.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PathParams.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// Every seam back to its stand-in, every hook of the start-up empty: a
// second run in one process starts as the first.
void ResetSeams() {
    ShellServices = TShellServices{};
    CamInputServices = TCamInputServices{};
    GlyphViewServices = TGlyphViewServices{};
    NcWriterServices = TNcWriterServices{};
    KernelSignals = TKernelSignals{};
    TransferViewHooks = TTransferViewHooks{};
    ClearCommandHandlers();
    PickLayerHook = &StandIn<"Toolkit.PickLayerHook", PickLayerProc>::Call;
    ToolChoiceHook = &StandIn<"Toolkit.ToolChoiceHook", ToolChoiceProc>::Call;
    DrawToolPreviewHook = &StandIn<"Toolkit.DrawToolPreviewHook", ToolPreviewProc>::Call;
    DrawPictureByNameHook = &StandIn<"Toolkit.DrawPictureByNameHook", PictureByNameProc>::Call;
    MenuPictureHook = &StandIn<"Toolkit.MenuPictureHook", MenuPictureDrawer>::Call;
    CalcWindowHook = &StandIn<"Toolkit.CalcWindowHook", CalcWindowSource>::Call;
    // Installed by the program's start-up.
    BeforePaintHook = nullptr;
    PaintRedrawHook = nullptr;
    ResizeLayoutHook = nullptr;
    RedrawHook = nullptr;
    InputDeviceHook = nullptr;
    HelpHook = nullptr;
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

void WireFonts() {
    GlyphViewServices.moveTo = ViewMoveTo;
    GlyphViewServices.lineTo = ViewLineTo;
    GlyphViewServices.pointMark = DrawPointMark;
}

void WireToolpaths() {
    SetCorrectionDrawModeHook([](i32 mode, i32 colour) { SetDrawMode(ClampI16(mode), ClampI16(colour)); });
    SetCorrectionPenHooks([](f64 x, f64 y) { ViewMoveTo(f32(x), f32(y)); },
                          [](f64 x, f64 y) { ViewLineTo(f32(x), f32(y)); });
    TCamInputServices& cam = CamInputServices;
    cam.showInfoLine = CamInputInfoLine;
    cam.drawViewBackground = DrawViewBackground;
    cam.viewSetColour = SetDrawColor;
    cam.viewMoveTo = ViewMoveTo;
    cam.viewLineTo = ViewLineTo;
    cam.pickLayer = CamInputPickLayer;
    cam.buttonMessageBox = CamInputButtonBox;
}

void WireNcOutput() {
    // The writer's Esc question, after which drawing goes on in copy mode.
    NcWriterServices.askAbortYesNo = [] {
        const bool yes = AskYesNoKey();
        SetDrawMode(kRopCopy, 13);
        return yes;
    };
}

void WireToolkit() {
    // No tool profile is drawn yet: the preview box stays empty.
    DrawToolPreviewHook = DrawBlankToolPreview;
}

void WireShellServices() {
    TShellServices& s = ShellServices;
    // Fonts and the text store.
    s.resetFontState = FreeFontCache;
    s.freeFontCache = FreeFontCache;
    s.loadTextBlockHeader = LoadTextBlockHeader;
    s.countTextDataErrors = CountTextDataErrors;
    s.logTextParams = LogTextParams;
    s.loadDefaultTextLine = LoadDefaultTextLine;
    s.resetTextStore = ResetTextStore;
    // Tool paths.
    s.reportCamError = ReportCamError;
    s.logCorrectionParams = LogPathParameters;
    s.showLayerStatus = ShowLayerStatus;
    // The view is redrawn from its layer files until the drawing core
    // brings its own redraw.
    s.redrawScreen = RedrawLayersOnly;
    s.redrawWithView = ZoomAndRedrawLayersOnly;
}

}  // namespace

void WireProgram() {
    ResetSeams();
    WireFoundation();
    WireKernelSignals();
    WireFonts();
    WireToolpaths();
    WireNcOutput();
    WireToolkit();
    WireShellServices();
}

}  // namespace quor
