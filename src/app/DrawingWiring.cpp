// The drawing core: the edit frame (undo, grips, the transform dialog), the
// selection and the edit menu, layers, the vector-file tools, the redraw and
// the view commands, documents and projects, the export preparation's
// services, the layout limits and functions, contour edits, smoothing and
// offsets, and the overview; with what the drawing core provides to the
// shell tools, the CAM input and the exporters.
#include "app/SubsystemWiring.h"

#include <algorithm>

#include "commands/OperationsMenu.h"
#include "cycles/ContourThinning.h"
#include "drawing/ClosedAreasCommands.h"
#include "drawing/ContourCleanup.h"
#include "drawing/ContourCleanupCommand.h"
#include "drawing/ContourEditCommands.h"
#include "drawing/ContourSmoothingCommands.h"
#include "drawing/ContourSortMenu.h"
#include "drawing/LayerDistortionCommands.h"
#include "drawing/ConstructionLineMenu.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/DocumentCommands.h"
#include "drawing/DrawingServices.h"
#include "drawing/DepthPointCommands.h"
#include "drawing/EditMenu.h"
#include "drawing/ElementInspectorWindow.h"
#include "drawing/ExportJob.h"
#include "drawing/ExportJobDialog.h"
#include "drawing/FontCatalogue.h"
#include "drawing/FontChooserDialog.h"
#include "drawing/GripCommands.h"
#include "drawing/JobStartCommands.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutLimitsDialog.h"
#include "drawing/LayoutTransformCommands.h"
#include "drawing/ManualJoinCommand.h"
#include "drawing/BandCommands.h"
#include "drawing/OffsetCommands.h"
#include "drawing/OverviewCommands.h"
#include "drawing/ParkedSelection.h"
#include "drawing/PartFileCommands.h"
#include "drawing/ProjectCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ScanViewCommands.h"
#include "drawing/Selection.h"
#include "drawing/SpecialFunctionsMenu.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/StrokeCommands.h"
#include "drawing/TransformDialog.h"
#include "drawing/TriangleRelief.h"
#include "drawing/UndoCommands.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorRepair.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportAidsServices.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "text/TextWorkspace.h"
#include "toolpath/CamInput.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/Hatching.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/PathCleanCommands.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/Q2RFiles.h"
#include "ui/FilePreviews.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

// The edit frame of the drawing core: the selection flag, the undo store
// and its commands. The view window waits for the drawing core's redraw.
void WireEditFrame() {
    TDrawingServices& d = DrawingServices;
    d.hideMouseCursor = HideMouseCursor;
    d.errorSound = ErrorSound;
    d.waitMouseRelease = WaitMouseRelease;
    d.drawLayerButton = [](i16 layer) { DrawLayerButton(layer, false); };
    ShellServices.freeUndoStores = FreeUndoStacks;
    ShellServices.selectionPresent = [] { return SelectionPresent != 0; };
    TCamInputServices& cam = CamInputServices;
    cam.selectionPresent = [] { return SelectionPresent != 0; };
    cam.setSelectionPresent = [](bool on) { SelectionPresent = on ? 1 : 0; };
    cam.saveUndoLayer = [](int layer) { SaveUndoLayer(u8(std::clamp(layer, 0, kMaxLayers - 1))); };
    d.setViewWindow = [](const TExtent2D& window) {
        ViewBox = window;
        ViewWindowSet = 1;
    };
    RegisterCommandHandler(kUndoCommand, kUndoCommand, UndoCommand);
    RegisterCommandHandler(7809, 7809, SaveSelectionAsPart);
    RegisterCommandHandler(kRedoCommand, kRedoCommand, RedoCommand);
    // Grips around the selection and the transform dialog.
    ShellServices.showSelectionGrips = ShowSelectionGrips;
    ShellServices.hideSelectionGrips = HideSelectionGrips;
    ShellServices.eraseSelectionGrips = EraseGrips;
    ShellServices.dragSelectionGrip = DragSelectionGrip;
    ShellServices.transformAtGrips = TransformAtGrips;
    RegisterCommandHandler(643, 643, TransformCommand);
    RegisterCommandHandler(kCmdDistortionMenu, kCmdDistortionMenu, DistortionMenu);
    // The depth-point list (vertex depths, kink lines, trimming at lines).
    RegisterCommandHandler(kCmdDepthList, kCmdDepthList, DepthList);
    RegisterCommandHandler(kCmdSpecialFunctions, kCmdSpecialFunctions, SpecialFunctionsMenu);
}

// The selection: picking in the view, the clipboard and the parked
// selection of the workspace switches.
void WireSelection() {
    TDrawingServices& d = DrawingServices;
    d.pixelsPerMm = [] { return ViewScaleX; };
    d.markPoint = [](f32 x, f32 y) {
        SetDrawMode(kRopCopy, 13);
        DrawSquareMark(2, x, y);
    };
    d.layerShown = [](i16 layer) { return layer >= 0 && layer < kMaxLayers && LayerVisible[layer] != 0; };
    TShellServices& s = ShellServices;
    s.clearSelection = ClearSelection;
    s.mergeSelectionInto = [](const std::string& file) { MergeSelectionInto(file); };
    s.mergeSelection = [] { MergeSelection(); };
    s.selectAll = [] { SelectAll(); };
    s.copySelection = CopySelection;
    s.cutSelection = CutSelection;
    s.pasteSelection = PasteSelection;
    s.restoreParkedSelection = RestoreParkedSelection;
    RegisterCommandHandler(kCmdSelectAll, kCmdSelectAll, [] { SelectAll(); });
    RegisterCommandHandler(kCmdDeselectPart, kCmdDeselectPart, DeselectPart);
    RegisterCommandHandler(kCmdSelectPoint, kCmdSelectPoint, [] { SelectCommand(CurrentLayerFile(), kSelectCrossing); });
    RegisterCommandHandler(kCmdCut, kCmdCut, CutSelection);
    RegisterCommandHandler(kCmdCopy, kCmdCopy, CopySelection);
    RegisterCommandHandler(kCmdPaste, kCmdPaste, PasteSelection);
    RegisterCommandHandler(kCmdGroup, kCmdGroup, [] { ConvertPenUpMoves(kSelectionFile, 1); });
    RegisterCommandHandler(kCmdUngroup, kCmdUngroup, [] { ConvertPenUpMoves(kSelectionFile, 0); });
    // Mark at the cursor from the edit menu: the same click opens the text
    // line under the cursor when nothing was marked.
    RegisterCommandHandler(45, 45, [] {
        if (EditMenuCommand()) EditTextAtCursor(u8(CurrentLayer));
    });
    RegisterCommandHandler(410, 410, UnmarkAllCommand);
    RegisterCommandHandler(412, 412, MarkInLayerCommand);
    RegisterCommandHandler(413, 413, PathInfoCommand);
}

// The layer button, the layer bar, the shown layers, deleting layers and the
// selection, and the clearing of the work data.
void WireLayers() {
    TShellServices& s = ShellServices;
    s.deleteSelection = DeleteSelection;
    s.clearWorkData = [](u16 parts) { ClearWorkData(parts); };
    s.anyLayerHasData = [](i16 family) { return family >= 0 && family <= 2 && AnyLayerHasData(u8(family)); };
    // A layer change shows the new current layer filled when that view
    // option is on.
    RegisterCommandHandler(kCmdChangeLayer, kCmdChangeLayer, [] {
        ChangeCurrentLayer(true);
        FilledLayerDisplay();
    });
    RegisterCommandHandler(kCmdPickLayerFromBar, kCmdPickLayerFromBar, [] {
        PickLayerFromBar();
        FilledLayerDisplay();
    });
    RegisterCommandHandler(kCmdDeleteLayers, kCmdDeleteLayers, DeleteLayersCommand);
    RegisterCommandHandler(kCmdLayerVisibility, kCmdLayerVisibility, LayerVisibilityCommand);
}

// The vector-file tools: the start-up repair of the layers and the
// clean-up command.
void WireVectorTools() {
    ShellServices.countLayerDataErrors = [] {
        i32 total = 0;
        RepairAllLayers(total);
        return total;
    };
    DrawingServices.showCleanedFile = [](const std::string& file) {
        DrawViewBackground();
        DrawVectorFile(file, kRopCopy, 11, 0);
        DrawVectorFile(file, kRopXor, 4, 0);
    };
    RegisterCommandHandler(kContourCleanupCommand, kContourCleanupCommand, ContourCleanupCommand);
    // Closed areas and the milling order of contours; mode 2 of the redraw
    // fills the closed contours.
    DrawingServices.drawFilledLayers = FilledLayerDisplay;
    DrawingServices.linkPathPieces = LinkPathPieces;
    RegisterCommandHandler(kCmdArea, kCmdArea, AreaCommand);
    RegisterCommandHandler(kCmdSortContours, kCmdSortContours, SortContoursMenu);
    // The element inspector lists the layer's (or the selection's) records.
    RegisterCommandHandler(5, 5, ElementInspectorCommand);
    RegisterCommandHandler(kCmdManualJoin, kCmdManualJoin, ManualJoinCommand);
    ExportAidsServices.objectInspector = ElementInspector;
    // The export aids' start chooser and single tool block on the job.
    ExportAidsServices.editStartPosition = ChooseJobStart;
    ExportAidsServices.editToolObjects = KeepOneToolBlock;
    // The path optimisation drops duplicate contours from its work file.
    PathCleanServices.removeDuplicateContours = RemoveDuplicateContours;
}

// The redraw of the view after every command, the view's repaint, and the
// tool-bar view commands: redraw (1102), the layout limits (1105), zoom out
// (1106), zoom to a window (1107, also the earlier previous-view code), to
// the extents (1111; mode 13 from the middle button), the zoom menu (1114)
// and the contour directions (40).
void WireRedraw() {
    ShellServices.redrawScreen = RedrawScreen;
    ShellServices.redrawWithView = RedrawWithView;
    RedrawHook = ViewRedrawHook;
    RegisterCommandHandler(40, 40, ContourDirectionsCommand);
    RegisterCommandHandler(1102, 1102, [] { RedrawScreen(kModeDrawing); });
    RegisterCommandHandler(1105, 1105, [] { RedrawWithView(LayoutLimits, kModeDrawing); });
    RegisterCommandHandler(1106, 1106, [] { ZoomOutCommand(kModeDrawing); });
    RegisterCommandHandler(1107, 1107, [] { ZoomWindowCommand(kModeDrawing); });
    RegisterCommandHandler(1111, 1111, [] { ZoomExtentsCommand(ButtonCode == 1 ? kModeTrack : kModeDrawing); });
    RegisterCommandHandler(1114, 1114, [] { ZoomMenu(std::string(), kModeDrawing, kModeTrack); });
}

// Documents and fonts: the start-up builds a missing font catalogue; a
// document read asks for a font it misses in the chooser. The document
// commands: open, recent, save (also Ctrl+S and the tool bar), save as (also
// the save question's), the file note and the document named on the command
// line.
void WireDocuments() {
    ShellServices.buildFontCatalogue = [] { BuildFontCatalogue(true); };
    DrawingServices.chooseMissingFont = ChooseMissingFont;
    ShellServices.saveDrawing = [] { SaveDocument(0); };
    ShellServices.saveDrawingAs = [] { return SaveDocument(1); };
    ShellServices.openCommandLineDocument = OpenNamedDocument;
    // The start window and the pattern library open documents the same way.
    StartServices.askSaveBeforeOpen = [] { return !AskSaveBeforeOpen(); };
    StartServices.openDocumentCommand = OpenDocumentDialog;
    StartServices.loadDrawingPattern = [](const std::string& path) {
        if (!OpenDocumentByName(path, 0)) return false;
        ZoomToExtents(std::string(), 2);
        return true;
    };
    RegisterCommandHandler(3011, 3011, OpenDocumentCommand);
    RegisterCommandHandler(3012, 3012, RecentDocumentsCommand);
    RegisterCommandHandler(3113, 3113, [] { SaveDocument(0); });
    RegisterCommandHandler(3114, 3114, [] { SaveDocument(1); });
    RegisterCommandHandler(1311, 1311, DocumentNoteDialog);
    RegisterCommandHandler(3192, 3192, NewProject);
    RegisterCommandHandler(3194, 3194, OpenProject);
    RegisterCommandHandler(3195, 3195, SaveProject);
}

// The export preparation: the milling kernels, the property reader, the tool
// box and dialog.
void WireExportJob() {
    ExportJobServices.buildMachiningPasses = BuildMachiningPasses;
    ExportJobServices.prepareHatchFile = PrepareHatchFile;
    ExportJobServices.addHatchFill = AddHatchFill;
    ExportJobServices.holeForTool = HoleForTool;
    ExportJobServices.helicalBoreForTool = HelicalBoreForTool;
    ExportJobServices.steppedHoleForTool = SteppedHoleForTool;
    ExportJobServices.copyThinnedVectorFile = CopyThinnedVectorFile;
    ExportJobServices.toolBox = ExportToolBox;
    ExportJobServices.chooseTool = ChooseExportTool;
    ExportJobServices.showJobRecords = ShowJobRecords;
    ExportJobServices.showFailedContour = MarkFailedContour;
    ExportJobServices.noteSignal = BeepBySetting;
    ExportJobServices.pause = Delay;
    ExportJobServices.readPropertyValues = ReadDrillProperty;
}

// The layout-limits dialog: command 20 and the shell's entry.
void WireLayoutLimits() {
    RegisterCommandHandler(20, 20, LayoutLimitsCommand);
    ShellServices.layoutLimitsCommand = LayoutLimitsCommand;
}

// Contour edits on picked contours, the line-type menu and the
// constructions from picked segments.
void WireContourEdits() {
    RegisterCommandHandler(610, 610, CloseContourCommand);
    RegisterCommandHandler(617, 617, InsertPointCommand);
    RegisterCommandHandler(621, 621, SplitContourCommand);
    RegisterCommandHandler(628, 628, LineTypeMenu);
    RegisterCommandHandler(629, 629, ConnectContourEnds);
    RegisterCommandHandler(631, 631, SplitOrBridgeClosedContours);
    RegisterCommandHandler(637, 637, JoinContourEnds);
    RegisterCommandHandler(638, 638, AppendContourSegment);
    RegisterCommandHandler(639, 639, SplitContoursAtVertices);
    RegisterCommandHandler(640, 640, [] { DeleteContourAtPoint(CurrentLayerFile()); });
    RegisterCommandHandler(641, 641, SharpCornerCommand);
    RegisterCommandHandler(660, 660, IntersectionCornerCommand);
    RegisterCommandHandler(698, 698, ConstructionLineMenu);
}

// Smoothing, replacement and offsets of contours: the commands and the
// operation rows they serve.
void WireContourSmoothing() {
    RegisterCommandHandler(622, 622, ReplaceByDrillPointsCommand);
    RegisterCommandHandler(623, 623, RoundAllCornersCommand);
    RegisterCommandHandler(633, 633, [] { ReplaceByShapeCommand(kShapeRectangle); });
    RegisterCommandHandler(634, 634, [] { ReplaceByShapeCommand(kShapeCircle); });
    RegisterCommandHandler(635, 635, [] { ReplaceByShapeCommand(kShapeEllipse); });
    RegisterCommandHandler(644, 644, SmoothPathCommand);
    // 852, the spiral, is registered by the projection wiring: it keeps its
    // settings in the projection record and makes the graphic its source.
    RegisterCommandHandler(624, 624, StrokeSettingsDialog);
    RegisterCommandHandler(625, 625, WidenStroke);
    RegisterCommandHandler(626, 626, ShortenStrokeEnd);
    RegisterCommandHandler(661, 661, StrokeMenu);
    SetOperationRow(70, RepeatedOffsets);
    SetOperationRow(71, [] { ToolWidthOutline(1); });
    SetOperationRow(72, [] { ToolWidthOutline(3); });
    SetOperationRow(73, [] { ToolWidthOutline(5); });
    SetOperationRow(74, RadiusCorrectedOutline);
    SetOperationRow(704, SteppedOutline);
    SetOperationRow(705, CorrectionList);
    SetOperationRow(711, SideOffsetList);
    SetOperationRow(712, RoundByShrinkAndGrow);
    SetOperationRow(56, BandOutlineCommand);
    SetOperationRow(708, LinearRampOnSelection);
    RegisterCommandHandler(11, 11, ZigzagBandCommand);
    Course3DOperation = DepthRatioCourse;
    // The arc option of the path exports fits arcs into the job.
    ExchangeServices.reduceAndFitArcs = ReduceAndFitArcs;
}

// The overview navigator (1110) and panning by drag (1112) of the tool bar;
// the main loop starts the pan with the button still down.
void WireOverview() {
    RegisterCommandHandler(1110, 1110, OverviewNavigator);
    RegisterCommandHandler(1112, 1112, [] { PanViewByDrag(false, kModeDrawing); });
}

// The shell tools' views go through the drawing core's redraws and zooms;
// the previous view of a file is the zoom to a window (1107). The layout
// functions act on all layers or the current one by the menu's layer mode.
void WireShellToolViews() {
    TShellToolServices& t = ShellToolServices;
    t.zoomToExtentsMode = [](i16 mode) { ZoomExtentsCommand(u8(mode)); };
    t.redrawFile = [](const std::string& file, i16 kind) { Redraw(file, u8(kind)); };
    t.redrawFileInBox = [](const std::string& file, const TExtent2D& box, i16 kind) { RedrawView(file, box, u8(kind)); };
    t.zoomOutFile = [](const std::string& file, i16 kind) { ZoomOutView(file, u8(kind)); };
    t.redrawPreviousViewOfFile = [](const std::string& file, i16 kind) { ZoomWindow(file, u8(kind)); };
    t.zoomToExtentsOfFile = [](const std::string& file, i16 kind) { ZoomToExtents(file, u8(kind)); };
    t.zoomMenuOfFile = [](const std::string& file, i16 kind, i16 mode) { ZoomMenu(file, u8(kind), u8(mode)); };
    t.storeViewSettings = StoreViewSettings;
    RegisterCommandHandler(kLayoutFunctionsCommand, kLayoutFunctionsCommand, LayoutFunctionsMenu);
    // Functions of that menu offered as entries of their own, and the
    // drawing centred in the layout limits.
    RegisterCommandHandler(25, 25, LayoutFunctionCommand);
    RegisterCommandHandler(28, 35, LayoutFunctionCommand);
    RegisterCommandHandler(22, 22, CentreInLayoutCommand);
    // The scale entries of the layout-transform menus.
    RegisterCommandHandler(kCmdScalePercent, kCmdScalePercent, ScalePercentEntry);
    RegisterCommandHandler(kCmdScaleXYZ, kCmdScaleXYZ, ScaleXYZEntry);
}

// The scan raster: its settings at start-up, and redraw mode 12 (the scan
// behind the drawing) with the scan's extent for zoom to extents.
void WireScanRaster() {
    ShellServices.loadScanSettings = LoadScanSettings;
    DrawingServices.drawScanRaster = [] {
        LoadScanSettings();
        RedrawScan();
    };
    DrawingServices.scanRasterExtent = ScanExtent;
}

// The open dialog's STL preview builds its own relief of the triangles.
void WireTrianglePreview() { FilePreviewServices.trianglesToRelief = TrianglesToPreviewRelief; }

}  // namespace

void WireDrawing() {
    WireTrianglePreview();
    WireRedraw();
    WireEditFrame();
    WireSelection();
    WireLayers();
    WireVectorTools();
    WireContourEdits();
    WireShellToolViews();
    WireDocuments();
    WireExportJob();
    WireLayoutLimits();
    WireContourSmoothing();
    WireOverview();
    WireScanRaster();
    CamInputServices.redrawScreen = RedrawScreen;
}

}  // namespace quor
