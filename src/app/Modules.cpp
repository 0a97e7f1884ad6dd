#include "app/Modules.h"

#include <iterator>

#include "clearing/PathSampling.h"
#include "commands/GeometryInputCommands.h"
#include "cycles/HelpLineCommands.h"
#include "drawing/DrawingDocument.h"
#include "drawing/ExportJob.h"
#include "drawing/ContourEditCommands.h"
#include "drawing/GripCommands.h"
#include "drawing/ProjectCommands.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/Redraw.h"
#include "drawing/TurnViewDialog.h"
#include "drawing/SelectionState.h"
#include "drawing/TrackDisplayCommands.h"
#include "drawing/LayoutLimitsDialog.h"
#include "drawing/TransformDialog.h"
#include "drawing/TransformMemory.h"
#include "drawing/UndoStore.h"
#include "fonts/CharSets.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "text/ScaleWorkspace.h"
#include "text/SignSets.h"
#include "text/TextBlocks.h"
#include "text/TextLineEditor.h"
#include "text/TextPlacingCommands.h"
#include "text/TextWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/calculator/PocketCalculator.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/Bitmaps.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "machine/ComPort.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineOps.h"
#include "machine/VhfDriver.h"
#include "nc/DinIsoDialectWindow.h"
#include "nc/DinIsoSettingsEditor.h"
#include "nc/HandoffRoutes.h"
#include "nc/NcOutput.h"
#include "platform/PascalFile.h"
#include "shell/AutoSequence.h"
#include "shell/CamSortData.h"
#include "shell/CommandTable.h"
#include "shell/DWindow.h"
#include "shell/HelpTips.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/PatternLibraryWindow.h"
#include "shell/ProgramStart.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/SettingsMenu.h"
#include "shell/StartWindow.h"
#include "shell/TabBox.h"
#include "shell/TextViewer.h"
#include "shell/WebAccess.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/DepthPath.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PropertyDocuments.h"
#include "toolpath/RadiusCorrection.h"
#include "ui/FileDialog.h"
#include "ui/FileListDialog.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "exchange/NcHandoffCommand.h"
#include "exchange/PrintCommands.h"
#include "jobs/MillingTrackCommands.h"
#include "jobs/SimulationRelief.h"
#include "relief/ReliefDisplay.h"
#include "relief/ProfileMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"
#include "pictures/raster_photo/GuidedRasterCommands.h"
#include "pictures/raster_photo/RasterCut.h"
#include "pictures/stamp/StampWorkspace.h"
#include "projection/ProjectionWorkspace.h"
#include "relief_tools/ReliefView3DModel.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "utilities/SensorTimeAxis.h"

namespace quor {

namespace {

void InitCamState() { CamError = 0; }

struct ModuleEntry {
    const char* name;
    void (*init)();
    void (*final)();
};

// Lower layers first; finalisation runs in reverse order.
const ModuleEntry kModules[] = {
    {"PascalFile", InitFileRuntime, nullptr},
    {"CamState", InitCamState, nullptr},
    {"RandomGenerator", InitRandomGenerator, nullptr},
    {"ProgramDirs", InitProgramDirs, nullptr},
    {"PlatformHelpers", InitPlatformHelpers, nullptr},
    {"GuardedFiles", InitGuardedFiles, nullptr},
    {"ScreenState", InitScreenState, nullptr},
    {"ColorScheme", InitColorScheme, nullptr},
    {"Bitmaps", InitBitmaps, nullptr},
    {"DrawLayer", InitDrawLayer, nullptr},
    {"ScreenImages", InitScreenImages, nullptr},
    {"MainWindow", InitMainWindow, nullptr},
    {"MouseCursor", InitMouseCursor, nullptr},
    {"Sounds", InitSounds, FinalSounds},
    {"Icons", InitIcons, nullptr},
    {"MessageTexts", InitMessageTexts, FinalMessageTexts},
    {"Clipboard", InitClipboard, nullptr},
    {"FileChannels", InitFileChannels, FinalFileChannels},
    {"PictureRasters", InitPictureRasters, nullptr},
    {"LayerColors", InitLayerColors, nullptr},
    {"LayerFiles", InitLayerFiles, nullptr},
    {"ParamStore", InitParamStore, InitParamStore},
    {"ScreenAreas", InitScreenAreas, nullptr},
    {"ViewFurniture", InitViewFurniture, nullptr},
    {"View", InitView, nullptr},
    {"ViewDraw", InitViewDraw, nullptr},
    {"Progress", InitProgress, nullptr},
    {"ViewCursor", InitViewCursor, nullptr},
    {"CorrFiles", InitCorrFiles, nullptr},
    {"PathOptimiser", InitPathOptimiser, nullptr},
    {"CamErrors", InitCamErrors, nullptr},
    {"CorrectionPrep", InitCorrectionPrep, nullptr},
    {"RadiusCorrection", InitRadiusCorrection, nullptr},
    {"OffsetPockets", InitOffsetPockets, nullptr},
    {"DepthPath", InitDepthPath, nullptr},
    {"PropertyDocuments", InitPropertyDocuments, FreePropertyRenumberTable},
    {"CurveFlattening", InitCurveFlattening, nullptr},
    {"Frames", InitFrames, nullptr},
    {"Palettes", InitPalettes, nullptr},
    {"NumberFormat", InitNumberFormat, nullptr},
    {"QzeFont", InitFontCache, FreeFontCache},
    {"GlyphDecode", InitGlyphDecode, nullptr},
    {"CharSets", InitCharSets, FreeCharSet},
    {"FontEditorWorkspace", InitFontEditor, nullptr},
    {"TextStore", InitTextStore, nullptr},
    {"TextBlocks", InitTextBlocks, nullptr},
    {"SignSets", InitSignSets, FreeAutoSignState},
    {"SelectionState", InitSelectionState, nullptr},
    {"ExportJob", InitExportJob, nullptr},
    {"PrintCommands", InitPrintCommands, nullptr},
    {"UndoStore", InitUndoStore, FreeUndoStacks},
    {"Redraw", InitRedraw, nullptr},
    {"TurnViewDialog", InitTurnViewDialog, InitTurnViewDialog},
    {"TrackDisplay", InitTrackDisplay, nullptr},
    {"DrawingDocument", InitDrawingDocument, nullptr},
    {"TransformMemory", ResetTransformMemory, nullptr},
    {"GripCommands", InitGripCommands, nullptr},
    {"ContourEditCommands", InitContourEditCommands, nullptr},
    {"LayoutTransforms", InitLayoutTransforms, nullptr},
    {"TransformDialog", InitTransformDialog, InitTransformDialog},
    {"LayoutLimitsDialog", InitLayoutLimitsDialog, InitLayoutLimitsDialog},
    {"OwnButtons", InitOwnButtons, nullptr},
    {"ScreenWindows", InitScreenWindows, nullptr},
    {"PromptStrip", InitPromptStrip, nullptr},
    {"FilePreviews", InitFilePreviews, nullptr},
    {"FileListDialog", InitFileListDialog, InitFileListDialog},
    {"FileDialog", InitFileDialog, nullptr},
    {"FileSelection", InitFileSelection, nullptr},
    {"WorkFileNames", InitWorkFileNames, nullptr},
    {"CommandState", InitCommandState, nullptr},
    {"MenuFile", InitMenuFile, InitMenuFile},
    {"MenuBar", InitMenuBar, nullptr},
    {"IconPanel", InitIconPanel, nullptr},
    {"CommandTable", InitCommandTable, FreeMenuTables},
    {"ScreenLayout", InitScreenLayout, nullptr},
    {"DWindow", InitDWindow, nullptr},
    {"HelpTips", InitHelpTips, nullptr},
    {"TextViewer", InitTextViewer, nullptr},
    {"ReadCommand", InitReadCommand, nullptr},
    {"MainLoop", InitMainLoop, nullptr},
    {"TabBox", InitTabBox, InitTabBox},
    {"SettingsMenu", InitSettingsMenu, nullptr},
    {"WebAccess", InitWebAccess, nullptr},
    {"StartWindow", InitStartWindow, nullptr},
    {"PatternLibrary", InitPatternLibrary, nullptr},
    {"LayerChooserDialog", InitLayerChooser, InitLayerChooser},
    {"DinIsoDialectWindow", InitDinIsoPicker, InitDinIsoPicker},
    {"DinIsoSettingsEditor", InitDinIsoSettingsEditor, InitDinIsoSettingsEditor},
    {"HandoffRoutes", InitHandoffRoutes, InitHandoffRoutes},
    {"HelpLineCommands", InitHelpLineCommands, nullptr},
    {"GeometryInputCommands", InitGeometryInput, nullptr},
    {"TextPlacingCommands", InitTextPlacing, nullptr},
    {"TextWorkspace", InitTextWorkspace, nullptr},
    {"ScaleWorkspace", InitScaleWorkspace, nullptr},
    {"TextLineEditor", InitTextLineEditor, nullptr},
    {"ProgramStart", InitProgramStart, nullptr},
    {"CamSortData", InitCamSortData, nullptr},
    {"AutoSequence", InitAutoSequence, nullptr},
    {"ExportImportCommands", InitExportImport, nullptr},
    {"NcHandoffCommand", InitNcHandoff, nullptr},
    {"PdfImport", InitPdfImport, nullptr},
    {"PdfImportWindow", InitPdfImportWindow, [] { PdfHelpText.clear(); }},
    {"ComPort", InitComPort, CloseComPort},
    {"MachineOps", InitMachineOps, nullptr},
    {"VhfDriver", InitVhfDriver, VhfFreeState},
    {"KuhlmannDriver", InitKuhlmannDriver, KuhlFreeState},
    {"ProjectCommands", InitProjectCommands, nullptr},
    {"MillingTrackCommands", InitMillingTracks, nullptr},
    // A simulation cut off by a crash or a quit gives the user's relief back.
    {"SimulationRelief", RecoverSimulationRelief, nullptr},
    {"PathSampling", InitPathSampling, nullptr},
    {"ReliefDisplay", InitReliefDisplay, nullptr},
    {"ReliefToolKit", InitReliefToolKit, nullptr},
    {"ReliefWorkspace", InitReliefWorkspace, nullptr},
    {"ReliefView3DModel", InitReliefView3DModel, InitReliefView3DModel},
    {"ProjectNames", InitProjectNames, nullptr},
    {"ProfileMenu", InitProfileMenu, InitProfileMenu},
    {"RasterCut", InitRasterCut, nullptr},
    {"GuidedRasterCommands", InitGuidedRaster, nullptr},
    {"StampWorkspace", InitStampWorkspace, nullptr},
    {"SensorTimeAxis", InitSensorTimeAxis, nullptr},
    {"ProjectionWorkspace", InitProjectionWorkspace, nullptr},
};

}  // namespace

void InitModules() {
    for (const ModuleEntry& m : kModules)
        if (m.init) m.init();
}

void FinalModules() {
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
        if (it->final) it->final();
}

}  // namespace quor
