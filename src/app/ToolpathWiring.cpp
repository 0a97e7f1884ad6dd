// The toolpath kernel: the correction's drawing hooks, the CAM input's
// services, the tool table, tool libraries and path-file tools, depth and
// return passes, the milling-property menu, the path parameters, and the
// optimising, joining, checking and smoothing of paths; with the layer and tool
// choosers the toolkit's fields open (F2).
#include "app/SubsystemWiring.h"

#include "exchange/ExportAidsServices.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CamInputDialog.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/DepthPassCommands.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/MillingPropertyMenu.h"
#include "toolpath/PathCleanCommands.h"
#include "toolpath/PathParams.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/PointCleanup.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "foundation/files/LayerFiles.h"

namespace quor {

namespace {

// The correction draws its trial paths and failed corners in the view.
void WireCorrectionDrawing() {
    SetCorrectionDrawModeHook([](i32 mode, i32 colour) { SetDrawMode(ClampI16(mode), ClampI16(colour)); });
    SetCorrectionPenHooks([](f64 x, f64 y) { ViewMoveTo(f32(x), f32(y)); },
                          [](f64 x, f64 y) { ViewLineTo(f32(x), f32(y)); });
    SetCorrectionMarkHooks([](i32 type, f64 x, f64 y) { DrawPointMark(ClampI16(type), f32(x), f32(y)); },
                           [](bool dashed) { dashed ? SetLineStyle(4, 0x7070, 1) : SetLineStyle(0, 0xFFFF, 1); });
}

void WireCamInput() {
    TCamInputServices& cam = CamInputServices;
    cam.showInfoLine = CamInputInfoLine;
    cam.drawViewBackground = DrawViewBackground;
    cam.viewSetColour = SetDrawColor;
    cam.viewMoveTo = ViewMoveTo;
    cam.viewLineTo = ViewLineTo;
    cam.pickLayer = CamInputPickLayer;
    cam.buttonMessageBox = CamInputButtonBox;
}

// The tool table, the tool libraries and the tools of path files; depth and
// return passes; the machining properties of the selected contours
// (breakout, pocket, drill holes).
void WireToolCommands() {
    RegisterCommandHandler(944, 944, [] { ToolTableCommand(CurrentLayer, 2); });
    RegisterCommandHandler(945, 945, ToolCommand);
    RegisterCommandHandler(946, 946, AdoptPathToolCommand);
    RegisterCommandHandler(83, 83, [] { SplitDepthPasses(false); });
    RegisterCommandHandler(87, 87, AddReturnPasses);
    RegisterCommandHandler(2006, 2006, [] { StampLayerDepthPasses(true); });
    RegisterCommandHandler(3095, 3095, SaveToolLibrary);
    RegisterCommandHandler(3096, 3096, LoadToolLibrary);
    RegisterCommandHandler(3099, 3099, [] { EditPathFileTools(CurrentLayerFile()); });
    // The export aids smooth the job's points within a tolerance.
    ExportAidsServices.smoothPathPoints = SmoothPathPoints;
    RegisterCommandHandler(856, 856, MillingPropertyMenu);
    // The script step splits the stamp-layer files without the pass table.
    ShellToolServices.correctedDepthPasses = [](i16) {
        StampLayerDepthPasses(false);
        return true;
    };
}

// Optimising, joining and checking paths, cutting one object at another.
void WirePathCleanCommands() {
    RegisterCommandHandler(8800, 8800, OptimisePathsCommand);
    RegisterCommandHandler(8801, 8801, PathCheckMenuCommand);
    RegisterCommandHandler(8803, 8803, PathCheckCommand);
    RegisterCommandHandler(8804, 8804, JoinPiecesCommand);
    RegisterCommandHandler(86, 86, CutObjectCommand);
}

}  // namespace

void WireToolpath() {
    WireCorrectionDrawing();
    WireCamInput();
    WireToolCommands();
    WirePathCleanCommands();
    // F2 in a layer field and the CAM input's layer choice; F2 on a tool
    // field opens the tool table; the preview shows the profile.
    PickLayerHook = PickLayer;
    ToolChoiceHook = ToolTableHook;
    DrawToolPreviewHook = DrawToolPreview;
    ShellServices.reportCamError = ReportCamError;
    ShellServices.logCorrectionParams = LogPathParameters;
    ShellServices.editPathParameters = EditPathParameters;
}

}  // namespace quor
