#include "app/Wiring.h"

#include <algorithm>
#include <cstring>

#include "commands/ArrayCommands.h"
#include "commands/DragTransformCommand.h"
#include "commands/OperationsMenu.h"
#include "commands/PolarArrayDialog.h"
#include "commands/GeometryInputCommands.h"
#include "commands/SelectionListMenus.h"
#include "cycles/ContourMillingCommand.h"
#include "cycles/ClearingPatternCommand.h"
#include "cycles/ContourThinning.h"
#include "cycles/DrillCommands.h"
#include "cycles/HelpLineCommands.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ClosedAreasCommands.h"
#include "drawing/ContourCleanup.h"
#include "drawing/ConstructionLineMenu.h"
#include "drawing/ContourCleanupCommand.h"
#include "drawing/ContourEditCommands.h"
#include "drawing/ContourSmoothingCommands.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/OffsetCommands.h"
#include "drawing/StrokeCommands.h"
#include "drawing/ContourSortMenu.h"
#include "drawing/DocumentCommands.h"
#include "drawing/DrawingServices.h"
#include "drawing/EditMenu.h"
#include "drawing/ExportJob.h"
#include "drawing/ExportJobDialog.h"
#include "drawing/FontCatalogue.h"
#include "drawing/FontChooserDialog.h"
#include "drawing/GripCommands.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutLimitsDialog.h"
#include "drawing/LayoutTransformCommands.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/OverviewCommands.h"
#include "drawing/ParkedSelection.h"
#include "drawing/ProjectCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/TransformDialog.h"
#include "drawing/UndoCommands.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorRepair.h"
#include "drawing/ViewCommands.h"
#include "drawing/PartFileCommands.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "exchange/NcHandoffCommand.h"
#include "exchange/TextPathExportCommands.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextOptionDialog.h"
#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/StandIns.h"
#include "foundation/calculator/PocketCalculator.h"
#include "foundation/files/FileNames.h"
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
#include "nc/DinIsoExportCommands.h"
#include "nc/DinIsoWriter.h"
#include "nc/HandoffMenus.h"
#include "nc/TurretDialog.h"
#include "nc/NcHeaderLinesDialog.h"
#include "nc/NcOutput.h"
#include "platform/Raster.h"
#include "shell/AutoSequence.h"
#include "shell/BackgroundPicture.h"
#include "shell/ColourSchemes.h"
#include "shell/HelpTips.h"
#include "shell/HelpInfoMenu.h"
#include "shell/HelpWindow.h"
#include "shell/HtmlHelp.h"
#include "shell/MacroRecorder.h"
#include "shell/MainLoop.h"
#include "shell/PictureStore.h"
#include "shell/PLayerFiles.h"
#include "shell/ProgramInfo.h"
#include "shell/WorkFrameMenu.h"
#include "shell/SaveQuestion.h"
#include "shell/ScreenLayout.h"
#include "shell/SettingsMenu.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "shell/StartWindow.h"
#include "shell/TextViewer.h"
#include "text/TextBlocks.h"
#include "text/TextLineEditor.h"
#include "text/TextLinePropertyCommands.h"
#include "text/TextFitDialog.h"
#include "text/TextMoveCommands.h"
#include "text/TextWorkspace.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CamInputDialog.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/DepthPassCommands.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/Hatching.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/MillingPropertyMenu.h"
#include "toolpath/PathCleanCommands.h"
#include "toolpath/PathParams.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/Q2RFiles.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/PaletteDialog.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/PocketCalculatorWindow.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// Every seam back to its stand-in, every hook of the start-up empty: a
// second run in one process starts as the first.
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
    ClearCommandHandlers();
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
    RedrawHook = nullptr;  // the redraw's, wired below
    InputDeviceHook = nullptr;
    HelpHook = nullptr;  // the help window's, wired below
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
    TGlyphViewServices& g = GlyphViewServices;
    g.moveTo = ViewMoveTo;
    g.lineTo = ViewLineTo;
    g.pointMark = DrawPointMark;
    g.setDrawMode = SetDrawMode;
    g.pixelsPerMm = [] { return ViewScaleX; };
    g.viewWindow = [](f32& minX, f32& minY, f32& maxX, f32& maxY) {
        minX = ViewOriginX;
        minY = ViewOriginY;
        maxX = ViewMaxX;
        maxY = ViewMaxY;
    };
    g.layerShown = [](int layer) { return layer >= 0 && layer < kMaxLayers && LayerVisible[layer] != 0; };
    g.textFramesShown = [] { return ShowTextFrames != 0; };
}

// A line of the store laid out onto the caller's channel in a colour.
void LayOutStoredLine(const u8* header, const u8* line, i32 channel, i16 colour) {
    TTextBlockHeader h;
    TTextLine l;
    std::memcpy(&h, header, sizeof h);
    std::memcpy(&l, line, sizeof l);
    TextLineToChannel(h, l, channel, colour);
}

// The text parameters of the store as it stands at start.
void LogStoredTextParams() {
    LoadTextBlockHeader();
    LogTextParams();
}

void WireToolpaths() {
    SetCorrectionDrawModeHook([](i32 mode, i32 colour) { SetDrawMode(ClampI16(mode), ClampI16(colour)); });
    SetCorrectionPenHooks([](f64 x, f64 y) { ViewMoveTo(f32(x), f32(y)); },
                          [](f64 x, f64 y) { ViewLineTo(f32(x), f32(y)); });
    SetCorrectionMarkHooks([](i32 type, f64 x, f64 y) { DrawPointMark(ClampI16(type), f32(x), f32(y)); },
                           [](bool dashed) { dashed ? SetLineStyle(4, 0x7070, 1) : SetLineStyle(0, 0xFFFF, 1); });
    TCamInputServices& cam = CamInputServices;
    cam.showInfoLine = CamInputInfoLine;
    cam.drawViewBackground = DrawViewBackground;
    cam.viewSetColour = SetDrawColor;
    cam.viewMoveTo = ViewMoveTo;
    cam.viewLineTo = ViewLineTo;
    cam.textLineToVectors = LayOutStoredLine;
    cam.pickLayer = CamInputPickLayer;
    cam.buttonMessageBox = CamInputButtonBox;
    // The tool table, the tool libraries and the tools of path files.
    // The hand-off route (the tool bar's export button, middle button).
    RegisterCommandHandler(3190, 3190, ChooseHandoffRoute);
    RegisterCommandHandler(944, 944, [] { ToolTableCommand(CurrentLayer, 2); });
    RegisterCommandHandler(945, 945, ToolCommand);
    RegisterCommandHandler(946, 946, AdoptPathToolCommand);
    RegisterCommandHandler(83, 83, [] { SplitDepthPasses(false); });
    RegisterCommandHandler(87, 87, AddReturnPasses);
    RegisterCommandHandler(2006, 2006, [] { StampLayerDepthPasses(true); });
    RegisterCommandHandler(3095, 3095, SaveToolLibrary);
    RegisterCommandHandler(3096, 3096, LoadToolLibrary);
    RegisterCommandHandler(3099, 3099, [] { EditPathFileTools(CurrentLayerFile()); });
    // Machining properties of the selected contours (breakout, pocket, drill holes).
    RegisterCommandHandler(856, 856, MillingPropertyMenu);
    cam.redrawScreen = RedrawScreen;
}

// Optimising, joining and checking paths, cutting one object at another.
// The duplicate removal waits for the drawing core's contour clean-up.
void WirePathCleanCommands() {
    RegisterCommandHandler(8800, 8800, OptimisePathsCommand);
    RegisterCommandHandler(8801, 8801, PathCheckMenuCommand);
    RegisterCommandHandler(8803, 8803, PathCheckCommand);
    RegisterCommandHandler(8804, 8804, JoinPiecesCommand);
    RegisterCommandHandler(86, 86, CutObjectCommand);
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

// The drawing commands 90-399 that have a routine: one input into the current
// layer each. The others keep the not-available line until theirs is built.
void WireGeometryInput() {
    for (i16 code = 90; code <= 399; ++code)
        if (GeometryRoutineOf(code)) RegisterCommandHandler(code, code, GeometryInputCommand);
}

// Help lines (the menu loop turns a middle click near one into 1695).
void WireCycles() {
    ShellServices.cursorNearHelpLine = CursorNearHelpLine;
    RegisterCommandHandler(1695, 1695, HelpLineCommand1695);
    RegisterCommandHandler(1696, 1696, HelpLineCommand1696);
    RegisterCommandHandler(1697, 1697, HelpLineCommand1697);
    RegisterCommandHandler(1698, 1698, HelpLineCommand1698);
}

void WireNcOutput() {
    // The writer's Esc question, after which drawing goes on in copy mode.
    NcWriterServices.askAbortYesNo = [] {
        const bool yes = AskYesNoKey();
        SetDrawMode(kRopCopy, 13);
        return yes;
    };
    TNcWriterServices& nc = NcWriterServices;
    nc.editHeaderLines = EditNcHeaderLines;
    nc.drawViewBackground = DrawViewBackground;
    nc.zoomToBox = ZoomToBox;
    nc.setDrawMode = SetDrawMode;
    nc.setDrawColour = SetDrawColor;
    nc.viewMoveTo = ViewMoveTo;
    nc.viewLineTo = ViewLineTo;
    nc.drawPointMark = DrawPointMark;
    nc.drawSquareMark = DrawSquareMark;
    nc.programTitle = ProgramTitle;
    nc.versionText = VersionText;
    nc.dateTimeText = DateTimeText;
    nc.turretDialog = TurretDialog;
    nc.redrawView = [](const std::string& file) { Redraw(file, 2); };
    nc.pause = Delay;
    // The auto-sequence scripts write their programs with everything given.
    ShellToolServices.exportDinIsoFile = ExportDinIsoToFile;
}

void WireToolkit() {
    // F2 in a layer field and the CAM input's layer choice.
    PickLayerHook = PickLayer;
    // F2 on a tool field opens the tool table; the preview shows the profile.
    ToolChoiceHook = ToolTableHook;
    DrawToolPreviewHook = DrawToolPreview;
    // Alt+R in a number field or an input line.
    CalcWindowHook = ProgramCalcWindow;
    DrawPictureByNameHook = DrawPictureByName;
    MenuPictureHook = DrawMenuPicture;
}

// The file selection, the save question before work data are cleared and
// the text store's delete command.
void WireFileSelection() {
    SelectFileHook = SelectFile;
    ShellServices.saveQuestion = [](i16 mode, i16 flags) { SaveQuestion(i8(mode), u8(flags)); };
    RegisterCommandHandler(kNewDrawingCommand, kNewDrawingCommand, [] { SaveQuestion(0, 1); });
    RegisterCommandHandler(kClearPartsCommand, kClearPartsCommand, [] { SaveQuestion(1, 1); });
    RegisterCommandHandler(kDeleteAllTextsCommand, kDeleteAllTextsCommand, DeleteAllTexts);
}

void WirePalettes() {
    ShellServices.selectPalettePreset = SelectPalettePreset;
    RegisterCommandHandler(1001, 1001, [] { PaletteDialog(RedrawScreenMode); });
}

// The edit frame of the drawing core: the selection flag, the undo store
// and its commands. The view window waits for the drawing core's redraw.
void WireDrawing() {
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
    RegisterCommandHandler(kRedoCommand, kRedoCommand, RedoCommand);
    // Grips around the selection and the transform dialog.
    ShellServices.showSelectionGrips = ShowSelectionGrips;
    ShellServices.hideSelectionGrips = HideSelectionGrips;
    ShellServices.eraseSelectionGrips = EraseGrips;
    ShellServices.dragSelectionGrip = DragSelectionGrip;
    ShellServices.transformAtGrips = TransformAtGrips;
    RegisterCommandHandler(643, 643, TransformCommand);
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
    // The path optimisation drops duplicate contours from its work file.
    PathCleanServices.removeDuplicateContours = RemoveDuplicateContours;
}

// The text workspace: the live line at start-up, the drawing workspace's
// text commands (41/42 select or edit, 1383 text into a graphic box, 9920
// the workspace) and the workspace's own table.
void WireTextWorkspace() {
    ShellServices.loadCurrentTextLine = [](i16& line) {
        CurrentTextLineNo = line;
        LoadOrCreateTextLine(CurrentTextLineNo);
        line = CurrentTextLineNo;
    };
    ShellToolServices.textModeCaption = TextModeCaption;
    ShellToolServices.chooseAlignmentAtCursor = [](u8 start, const std::string& caption) {
        u8 code = start;
        ChooseAlignmentAtCursor(caption, code);
        return code;
    };
    ClearTextWorkspaceCommands();
    RegisterCommandHandler(41, 41, [] { SelectOrEditText(0); });
    RegisterCommandHandler(42, 42, [] { SelectOrEditText(1); });
    RegisterCommandHandler(1383, 1383, TextIntoGraphicBox);
    RegisterCommandHandler(9920, 9920, SignToolsDispatch);
    // Typing into the line and the line property commands.
    RegisterTextLineEditor(EditCurrentTextLine);
    RegisterTextWorkspaceCommand(1320, 1322, [] { TextLinePropertyCommand(CurrentCommand); });
    RegisterTextWorkspaceCommand(1324, 1332, [] { TextLinePropertyCommand(CurrentCommand); });
    // Fitting the store into the limits, moving the current block, and the
    // move that places a new line or drags the current one.
    RegisterTextWorkspaceCommand(1301, 1301, TextFitCommand);
    RegisterTextWorkspaceCommand(1334, 1334, [] { MoveTextLine(0); });
    RegisterTextLineMover(MoveTextLine);
}

void WireShellServices() {
    TShellServices& s = ShellServices;
    // Fonts and the text store.
    s.resetFontState = FreeFontCache;
    s.freeFontCache = FreeFontCache;
    s.loadTextBlockHeader = LoadTextBlockHeader;
    s.countTextDataErrors = CountTextDataErrors;
    s.logTextParams = LogStoredTextParams;
    s.loadDefaultTextLine = LoadDefaultTextLine;
    s.resetTextStore = ResetTextStore;
    // Tool paths.
    s.reportCamError = ReportCamError;
    s.logCorrectionParams = LogPathParameters;
    s.showLayerStatus = ShowLayerStatus;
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

// Help entries shown by number and for the menu loop's help mode.
void WireHelp() {
    ShellServices.showHelpNumber = ShowHelpNumber;
    ShellServices.handleHelpRequest = [](i16 code) { HandleHelpRequest(&code, true); };
    HelpHook = ShowCommandHelp;
    ShellServices.showHelpTip = ShowMenuHelpTip;
    ShellServices.closeHelpTip = CloseMenuHelpTip;
    ShellServices.showListFile = [](const std::string& name) { ShowTextFile(FullPathName(name), 75, 0); };
    RegisterCommandHandler(7903, 7906, [] { ShowHelpResetRequest(CurrentCommand); });
    RegisterCommandHandler(7940, 7940, OpenHtmlHelpStart);
    RegisterCommandHandler(7941, 7941, ExportHelpToHtml);
    RegisterCommandHandler(7942, 7942, OpenMultiAxisHelp);
    // List files and layer names in the text viewer.
    RegisterCommandHandler(3098, 3098, [] { ShowListFile(0); });
    RegisterCommandHandler(8913, 8913, [] { ShowListFile(1); });
    RegisterCommandHandler(8916, 8916, EditLayerNames);
}

// The colour scheme and the settings menu with its tabs.
void WireSettings() {
    ShellServices.applyColourScheme = [](i16 scheme) { SetColourScheme(scheme); };
    ShellServices.editPathParameters = EditPathParameters;
    RegisterCommandHandler(1092, 1092, ColourSettingsMenu);
    RegisterCommandHandler(1094, 1094, [] {
        if (MillingSettingsDialog(0)) RedrawCurrentView();
    });
}

// The shell's tools: scripts, the macro recorder, the background picture
// and the P-layer files.
void WireShellTools() {
    ShellServices.deletePLayerFiles = DeletePLayerFiles;
    RegisterCommandHandler(kAutoSequenceCommand, kAutoSequenceCommand, AutoSequenceCommand);
    RegisterCommandHandler(kMacroRecorderCommand, kMacroRecorderCommand, MacroRecorderMenu);
    RegisterCommandHandler(kBackgroundCommand, kBackgroundCommand, BackgroundPictureCommand);
    // The shell tools' views go through the drawing core's redraws and zooms;
    // the previous view of a file is the zoom to a window (1107).
    TShellToolServices& t = ShellToolServices;
    t.zoomToExtentsMode = [](i16 mode) { ZoomExtentsCommand(u8(mode)); };
    t.redrawFile = [](const std::string& file, i16 kind) { Redraw(file, u8(kind)); };
    t.redrawFileInBox = [](const std::string& file, const TExtent2D& box, i16 kind) { RedrawView(file, box, u8(kind)); };
    t.zoomOutFile = [](const std::string& file, i16 kind) { ZoomOutView(file, u8(kind)); };
    t.redrawPreviousViewOfFile = [](const std::string& file, i16 kind) { ZoomWindow(file, u8(kind)); };
    t.zoomToExtentsOfFile = [](const std::string& file, i16 kind) { ZoomToExtents(file, u8(kind)); };
    t.zoomMenuOfFile = [](const std::string& file, i16 kind, i16 mode) { ZoomMenu(file, u8(kind), u8(mode)); };
    // The script step splits the stamp-layer files without the pass table.
    t.correctedDepthPasses = [](i16) {
        StampLayerDepthPasses(false);
        return true;
    };
    // The layout functions and the work frame act on all layers or the
    // current one by the menu's layer mode.
    t.storeViewSettings = StoreViewSettings;
    RegisterCommandHandler(kLayoutFunctionsCommand, kLayoutFunctionsCommand, LayoutFunctionsMenu);
    RegisterCommandHandler(kWorkFramesCommand, kWorkFramesCommand, [] { WorkFramesCommand(AllLayersMode == 1); });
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

// The help and info menu, the information and computer windows, and the
// start window (its document and relief entries wait in StartServices).
void WireHelpMenu() {
    ShellServices.startWindow = StartWindow;
    RegisterCommandHandler(7901, 7901, HelpInfoMenu);
    RegisterCommandHandler(1090, 1090, PerformanceWindow);
    RegisterCommandHandler(1091, 1091, InfoScreen);
}

}  // namespace

// The operations menu: one dispatcher for 50-68, 70-80 and 700-799 over its
// rows; 69 deletes the selection through it; 81 copies from another layer.
void WireOperations() {
    ClearOperationRows();
    SetOperationRow(51, MillingPathList);
    SetOperationRow(55, ReverseSelectionContours);
    SetOperationRow(57, [] { ArraySelection(kArrayRow); });
    SetOperationRow(58, [] { ArraySelection(kArrayGrid); });
    SetOperationRow(60, MirrorList);
    SetOperationRow(61, MirrorAboutLine);
    SetOperationRow(62, RotateList);
    SetOperationRow(63, [] { DragTransform(kDragShear, kDragOnce); });
    SetOperationRow(66, SizeList);
    SetOperationRow(67, [] { MoveCopyList(0); });
    SetOperationRow(68, [] { MoveCopyList(1); });
    SetOperationRow(69, DeleteSelection);
    SetOperationRow(75, [] { MoveSelectionToLayer(0); });
    SetOperationRow(76, [] { MoveSelectionToLayer(1); });
    SetOperationRow(78, PolarArraySelection);
    SetOperationRow(703, CentreSelectionOnContour);
    SetOperationRow(706, ArrayList);
    SetOperationRow(707, CourseList3D);
    SetOperationRow(799, ImportPartAsSelection);
    // Contour milling with radius correction, the take-over as a path, the
    // layer milled with its own settings.
    SetOperationRow(701, ContourMillingCommand);
    SetOperationRow(797, ContourMillingCommand);
    SetOperationRow(798, ContourToPathCommand);
    SetOperationRow(702, LayerMillingCommand);
    RegisterCommandHandler(50, 68, OperationsDispatch);
    RegisterCommandHandler(kCmdScalePercent, kCmdScalePercent, ScalePercentEntry);
    RegisterCommandHandler(kCmdScaleXYZ, kCmdScaleXYZ, ScaleXYZEntry);
    RegisterCommandHandler(69, 69, DeleteCommand);
    RegisterCommandHandler(70, 80, OperationsDispatch);
    RegisterCommandHandler(700, 799, OperationsDispatch);
    RegisterCommandHandler(kCmdCopyFromLayer, kCmdCopyFromLayer, CopyFromLayer);
}

// Import and export: the formats the dispatcher reaches, the menus, the
// text-path export commands and the hand-off. Formats not registered here
// answer with the not-available line.
void WireExchange() {
    RegisterExportWriter(3107, [](const std::string& job, bool direct) {
        const bool ran = direct ? ExportDinIsoStoredDialect(job) : ExportDinIsoPickDialect(job);
        return ran && LastDinIsoProgramComplete();
    });
    RegisterExportWriter(3112, [](const std::string& job, bool) {
        return ExportDinIsoAuto(job) && LastDinIsoProgramComplete();
    });
    RegisterExportWriter(3110, [](const std::string& job, bool) { return ExportQ2RFile(job); });
    RegisterExportWriter(3111, [](const std::string& job, bool) { return ExportQ2RFile(job); });
    RegisterExportWriter(kHandOffCommand, [](const std::string& job, bool) { return HandOffNcFile(job); });
    RegisterExportWriter(3106, [](const std::string& job, bool) {
        SavePartFile(job);
        return true;
    });
    RegisterExportWriter(3131, [](const std::string& job, bool) {
        ExportDocumentCopy(job, 1);
        return true;
    });
    RegisterExportWriter(3132, [](const std::string& job, bool) {
        ExportDocumentCopy(job, 2);
        return true;
    });
    RegisterImportReader(3014, [](const std::string&) { OpenDocumentDialog(kOpenInsert); });
    // The pull-downs' format codes (the dispatcher's 3113 is the hand-off,
    // reached from the export commands only: 3113 stays the save command).
    for (TCommandCode code = 3002; code <= 3030; ++code)
        if (IsImportCode(code)) RegisterCommandHandler(code, code, ImportFormatCommand);
    for (TCommandCode code = 3101; code <= 3200; ++code)
        if (IsExportCode(code) && code != kHandOffCommand) RegisterCommandHandler(code, code, ExportFormatCommand);
    RegisterCommandHandler(3184, 3185, [] { DinIsoPresetExport(CurrentCommand); });
    RegisterCommandHandler(3186, 3186, [] {
        SetOutputMode(1);
        RepeatedTextExport();
    });
    RegisterCommandHandler(3189, 3189, DirectMillCommand);
    RegisterCommandHandler(3196, 3196, DirectMachineExport);
    RegisterCommandHandler(3198, 3198, [] {
        SetOutputMode(1);
        ExportTextPaths(7);
    });
    RegisterCommandHandler(3199, 3199, [] {
        SetOutputMode(1);
        ExportTextPaths(8);
    });
    RegisterCommandHandler(9925, 9925, [] { ImportMenu(true); });
}

// The layout-limits dialog: command 20 and the shell's entry.
void WireLayoutLimits() {
    RegisterCommandHandler(20, 20, LayoutLimitsCommand);
    ShellServices.layoutLimitsCommand = LayoutLimitsCommand;
}

// Drilling in patterns and single holes, and the clearing patterns.
void WireDrilling() {
    RegisterCommandHandler(801, 801, DrillPatternCommand);
    RegisterCommandHandler(805, 805, SingleDrillCommand);
    RegisterCommandHandler(855, 855, ClearingPatternCommand);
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

void WireProgram() {
    ResetSeams();
    WireFoundation();
    WireKernelSignals();
    WireFonts();
    WireToolpaths();
    WireNcOutput();
    WireToolkit();
    WireShellServices();
    WireRedraw();
    WireDrawing();
    WireSelection();
    WireLayers();
    WireVectorTools();
    WirePalettes();
    WireFileSelection();
    WirePathCleanCommands();
    WireContourEdits();
    WireHelp();
    WireSettings();
    WireCycles();
    WireGeometryInput();
    WireShellTools();
    WireDocuments();
    WireExportJob();
    WireHelpMenu();
    WireTextWorkspace();
    WireOperations();
    WireExchange();
    WireLayoutLimits();
    WireDrilling();
    WireContourSmoothing();
    WireOverview();
}

}  // namespace quor
