// Every seam a higher layer fills, with the subsystem that provides it. Once
// that subsystem is in the tree (and the module a row names, where it names
// one), the program's wiring must fill the seam: a seam that still holds its
// stand-in then fails here. Building the module of a pending row means
// wiring it in its subsystem's file, src/app/<Subsystem>Wiring.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/DrawingServices.h"
#include "drawing/ExportJob.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportAidsServices.h"
#include "fonts/GlyphDecode.h"
#include "foundation/base/StandIns.h"
#include "foundation/calculator/PocketCalculator.h"
#include "machine/ComPort.h"
#include "nc/NcOutput.h"
#include "projection/ProjectionSeams.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "shell/PictureStore.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "support/Fixture.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathCleanCommands.h"
#include "ui/FilePreviews.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "utilities/UtilityMenus.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

struct SeamRow {
    std::string name;
    int subsystem;        // who provides it
    const char* pending;  // module (folder/Name) it waits for; null: its subsystem
    bool standIn;
};

// The # operators turn both arguments into text and the adjacent literals join, so
// SEAM(StartServices, reliefFileUsable, 15, nullptr) gets the name
// "StartServices.reliefFileUsable". The initialisers follow the member order of SeamRow, so
// reordering that struct means reordering both macros.
#define SEAM(table, name, subsystem, pending) {#table "." #name, subsystem, pending, QUOR_IS_STAND_IN(table, name)}
// A hook is a variable of its own, not a member of a table, so the prefix "Toolkit." is written
// out here. The same joined text goes to IsStandIn as a template argument and so has to stay a
// literal known at compile time.
#define HOOK(name, subsystem, pending) {"Toolkit." #name, subsystem, pending, IsStandIn<"Toolkit." #name>(name)}

// Entries of each table; a table whose size says otherwise lacks a row.
std::vector<SeamRow> ShellRows() {
    // The third argument decides how early a row can fail. selectionPresent has null and is due as
    // soon as src/drawing holds any .cpp file, while clearSelection, also of subsystem 4, is still
    // excused until the module drawing/Selection exists.
    return {
        SEAM(ShellServices, clearSelection, 4, "drawing/Selection"),
        SEAM(ShellServices, mergeSelectionInto, 4, "drawing/Selection"),
        SEAM(ShellServices, restoreParkedSelection, 4, "drawing/ParkedSelection"),
        SEAM(ShellServices, selectionPresent, 4, nullptr),
        SEAM(ShellServices, countLayerDataErrors, 4, "drawing/VectorRepair"),
        SEAM(ShellServices, buildFontCatalogue, 4, "drawing/FontCatalogue"),
        SEAM(ShellServices, freeUndoStores, 4, nullptr),
        SEAM(ShellServices, redrawWithView, 4, "drawing/Redraw"),
        SEAM(ShellServices, redrawScreen, 4, "drawing/Redraw"),
        SEAM(ShellServices, openCommandLineDocument, 4, "drawing/DocumentCommands"),
        SEAM(ShellServices, showLayerStatus, 3, nullptr),
        SEAM(ShellServices, selectAll, 4, "drawing/Selection"),
        SEAM(ShellServices, copySelection, 4, "drawing/ParkedSelection"),
        SEAM(ShellServices, pasteSelection, 4, "drawing/ParkedSelection"),
        SEAM(ShellServices, cutSelection, 4, "drawing/ParkedSelection"),
        SEAM(ShellServices, mergeSelection, 4, "drawing/Selection"),
        SEAM(ShellServices, deleteSelection, 4, nullptr),
        SEAM(ShellServices, saveDrawing, 4, "drawing/DocumentCommands"),
        SEAM(ShellServices, transformAtGrips, 4, nullptr),
        SEAM(ShellServices, dragSelectionGrip, 4, nullptr),
        SEAM(ShellServices, showSelectionGrips, 4, nullptr),
        SEAM(ShellServices, hideSelectionGrips, 4, nullptr),
        SEAM(ShellServices, eraseSelectionGrips, 4, nullptr),
        SEAM(ShellServices, saveDrawingAs, 4, "drawing/DocumentCommands"),
        SEAM(ShellServices, clearWorkData, 4, nullptr),
        SEAM(ShellServices, anyLayerHasData, 4, nullptr),
        SEAM(ShellServices, layoutLimitsCommand, 4, nullptr),
        SEAM(ShellServices, resetFontEditorState, 6, nullptr),
        SEAM(ShellServices, redrawGlyphView, 6, nullptr),
        SEAM(ShellServices, resetFontState, 6, nullptr),
        SEAM(ShellServices, loadTextBlockHeader, 6, nullptr),
        SEAM(ShellServices, countTextDataErrors, 6, nullptr),
        SEAM(ShellServices, logTextParams, 6, nullptr),
        SEAM(ShellServices, loadCurrentTextLine, 7, nullptr),
        SEAM(ShellServices, loadDefaultTextLine, 6, nullptr),
        SEAM(ShellServices, resetTextStore, 6, nullptr),
        SEAM(ShellServices, freeFontCache, 6, nullptr),
        SEAM(ShellServices, dropSignBuffers, 7, "text/SignSets"),
        SEAM(ShellServices, reportCamError, 8, nullptr),
        SEAM(ShellServices, logCorrectionParams, 8, nullptr),
        SEAM(ShellServices, editPathParameters, 8, nullptr),
        SEAM(ShellServices, freeMarkerList, 15, "relief/PointMarkerDisplay"),
        SEAM(ShellServices, saveReliefCommand, 15, "relief/ReliefFileCommands"),
        SEAM(ShellServices, loadScanSettings, 4, "drawing/ScanRaster"),
        SEAM(ShellServices, closeComPort, 13, nullptr),
        SEAM(ShellServices, closeMachineDriver, 13, nullptr),
        SEAM(ShellServices, deletePLayerFiles, 3, "shell/PLayerFiles"),
        SEAM(ShellServices, scaleEditorActive, 7, nullptr),
        SEAM(ShellServices, cursorNearHelpLine, 10, "cycles/HelpLineCommands"),
        SEAM(ShellServices, setAutomark, 16, "relief_workspace/ReliefWorkspaceLoop"),
        SEAM(ShellServices, printSetup, 14, "exchange/PrintCommands"),
        SEAM(ShellServices, printPlainText, 14, "exchange/PrintCommands"),
        SEAM(ShellServices, showHelpTip, 3, nullptr),
        SEAM(ShellServices, closeHelpTip, 3, nullptr),
        SEAM(ShellServices, handleHelpRequest, 3, "shell/HelpTexts"),
        SEAM(ShellServices, applyColourScheme, 3, "shell/ColourSchemes"),
        SEAM(ShellServices, selectPalettePreset, 2, "ui/Palettes"),
        SEAM(ShellServices, saveQuestion, 3, "shell/SaveQuestion"),
        SEAM(ShellServices, startWindow, 3, "shell/StartWindow"),
        SEAM(ShellServices, showListFile, 3, nullptr),
        SEAM(ShellServices, showHelpNumber, 3, "shell/HelpTexts"),
    };
}

// Module paths may go deeper than the subsystem folder: subsystem 19 is src/pictures, and
// autoDeepCut waits for pictures/stamp/DeepCut below it. HasSource searches recursively, so
// sources in such a subfolder also count as the subsystem being present.
std::vector<SeamRow> ShellToolRows() {
    return {
        SEAM(ShellToolServices, autoDeepCut, 19, "pictures/stamp/DeepCut"),
        SEAM(ShellToolServices, autoCorrection, 19, "pictures/stamp/StampEngraving"),
        SEAM(ShellToolServices, correctedDepthPasses, 8, nullptr),
        SEAM(ShellToolServices, correctWorkLayersForExport, 19, "pictures/stamp/StampWorkspace"),
        SEAM(ShellToolServices, projectLayersOntoRelief, 20, nullptr),
        SEAM(ShellToolServices, normalProjection, 20, nullptr),
        SEAM(ShellToolServices, exportProjectedPLayers, 20, nullptr),
        SEAM(ShellToolServices, gatherWorkLayerExportData, 19, "pictures/stamp/StampWorkspace"),
        SEAM(ShellToolServices, gatherPLayerExportData, 20, nullptr),
        SEAM(ShellToolServices, exportDinIsoFile, 9, "nc/DinIsoExportCommands"),
        SEAM(ShellToolServices, bmpToRelief, 15, "relief/PicturesToRelief"),
        SEAM(ShellToolServices, pcxToRelief, 15, "relief/PicturesToRelief"),
        SEAM(ShellToolServices, pictureToGreyRelief, 15, "relief/PicturesToRelief"),
        SEAM(ShellToolServices, copyReliefFile, 15, nullptr),
        SEAM(ShellToolServices, unpackReliefFile, 15, "relief/QRL_Pack"),
        SEAM(ShellToolServices, reliefScaleDialog, 15, "relief/ReliefSizeDialog"),
        SEAM(ShellToolServices, chooseAlignmentAtCursor, 6, "fonts/TextOptionDialog"),
        SEAM(ShellToolServices, textModeCaption, 6, nullptr),
        SEAM(ShellToolServices, zoomToExtentsMode, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, redrawFile, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, redrawFileInBox, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, zoomOutFile, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, redrawPreviousViewOfFile, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, zoomToExtentsOfFile, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, zoomMenuOfFile, 4, "drawing/Redraw"),
        SEAM(ShellToolServices, storeViewSettings, 4, "drawing/RedrawCommands"),
        SEAM(ShellToolServices, layerArrayList, 5, "commands/LayerArrayCommands"),
    };
}

std::vector<SeamRow> StartRows() {
    return {
        SEAM(StartServices, askSaveBeforeOpen, 4, "drawing/DocumentCommands"),
        SEAM(StartServices, openDocumentCommand, 4, "drawing/DocumentCommands"),
        SEAM(StartServices, loadDrawingPattern, 4, "drawing/DocumentCommands"),
        SEAM(StartServices, reliefFileUsable, 15, nullptr),
        SEAM(StartServices, loadPictureAsRelief, 15, "relief/PicturesToRelief"),
        SEAM(StartServices, reliefWorkspaceLoop, 16, "relief_workspace/ReliefWorkspaceLoop"),
        SEAM(StartServices, rasterPhotoWorkspace, 19, "pictures/raster_photo/RasterPhotoWorkspace"),
    };
}

// Some members share a name with members of other tables, such as selectionPresent and
// redrawScreen in ShellServices. They are separate pointers, and filling one leaves the other as
// it was, so each needs its own row; the table prefix tells them apart in the failure text.
std::vector<SeamRow> CamInputRows() {
    return {
        SEAM(CamInputServices, selectionPresent, 4, nullptr),
        SEAM(CamInputServices, setSelectionPresent, 4, nullptr),
        SEAM(CamInputServices, showInfoLine, 2, nullptr),
        SEAM(CamInputServices, textLineToVectors, 6, nullptr),
        SEAM(CamInputServices, drawViewBackground, 1, nullptr),
        SEAM(CamInputServices, viewSetColour, 1, nullptr),
        SEAM(CamInputServices, viewMoveTo, 1, nullptr),
        SEAM(CamInputServices, viewLineTo, 1, nullptr),
        SEAM(CamInputServices, pickLayer, 8, nullptr),
        SEAM(CamInputServices, buttonMessageBox, 2, nullptr),
        SEAM(CamInputServices, saveUndoLayer, 4, nullptr),
        SEAM(CamInputServices, redrawScreen, 4, "drawing/Redraw"),
    };
}

// Two tables share this list, 8 rows for GlyphViewServices and 16 for NcWriterServices. The size
// check therefore adds both structs together, and a row for a new member of either belongs here.
std::vector<SeamRow> KernelServiceRows() {
    return {
        SEAM(GlyphViewServices, moveTo, 1, nullptr),
        SEAM(GlyphViewServices, lineTo, 1, nullptr),
        SEAM(GlyphViewServices, pointMark, 1, nullptr),
        SEAM(GlyphViewServices, setDrawMode, 1, nullptr),
        SEAM(GlyphViewServices, pixelsPerMm, 1, nullptr),
        SEAM(GlyphViewServices, viewWindow, 1, nullptr),
        SEAM(GlyphViewServices, layerShown, 3, nullptr),
        SEAM(GlyphViewServices, textFramesShown, 1, nullptr),
        SEAM(NcWriterServices, askAbortYesNo, 1, nullptr),
        SEAM(NcWriterServices, editHeaderLines, 9, "nc/NcHeaderLinesDialog"),
        SEAM(NcWriterServices, drawViewBackground, 1, nullptr),
        SEAM(NcWriterServices, zoomToBox, 1, nullptr),
        SEAM(NcWriterServices, setDrawMode, 1, nullptr),
        SEAM(NcWriterServices, setDrawColour, 1, nullptr),
        SEAM(NcWriterServices, viewMoveTo, 1, nullptr),
        SEAM(NcWriterServices, viewLineTo, 1, nullptr),
        SEAM(NcWriterServices, drawPointMark, 1, nullptr),
        SEAM(NcWriterServices, drawSquareMark, 1, nullptr),
        SEAM(NcWriterServices, programTitle, 3, nullptr),
        SEAM(NcWriterServices, versionText, 3, nullptr),
        SEAM(NcWriterServices, dateTimeText, 2, nullptr),
        SEAM(NcWriterServices, turretDialog, 9, nullptr),
        SEAM(NcWriterServices, redrawView, 4, "drawing/Redraw"),
        SEAM(NcWriterServices, pause, 1, "foundation/screen/MainWindow"),
    };
}

// A table's provider can be the folder the table itself is declared in: setViewWindow and
// drawFilledLayers belong to subsystem 4, src/drawing, and wait for named modules there. Naming
// the module matters in such rows, because with null the first .cpp file in src/drawing would
// already make them due.
std::vector<SeamRow> DrawingRows() {
    return {
        SEAM(DrawingServices, hideMouseCursor, 1, nullptr),
        SEAM(DrawingServices, errorSound, 1, nullptr),
        SEAM(DrawingServices, waitMouseRelease, 1, nullptr),
        SEAM(DrawingServices, drawLayerButton, 2, nullptr),
        SEAM(DrawingServices, setViewWindow, 4, "drawing/Redraw"),
        SEAM(DrawingServices, pixelsPerMm, 1, nullptr),
        SEAM(DrawingServices, markPoint, 1, nullptr),
        SEAM(DrawingServices, layerShown, 3, nullptr),
        SEAM(DrawingServices, showCleanedFile, 1, nullptr),
        SEAM(DrawingServices, drawFilledLayers, 4, "drawing/ClosedAreasCommands"),
        SEAM(DrawingServices, drawScanRaster, 4, "drawing/ScanRaster"),
        SEAM(DrawingServices, scanRasterExtent, 4, "drawing/ScanRaster"),
        SEAM(DrawingServices, drawReliefOutline, 15, "relief/ReliefDisplay"),
        SEAM(DrawingServices, drawRelief, 15, "relief/ReliefDisplay"),
        SEAM(DrawingServices, drawReliefSlope, 15, "relief/ReliefDisplay"),
        SEAM(DrawingServices, drawReliefPicture, 15, "relief/ReliefDisplay"),
        SEAM(DrawingServices, reliefExtent, 15, nullptr),
        SEAM(DrawingServices, linkPathPieces, 8, "toolpath/PieceLinking"),
        SEAM(DrawingServices, chooseMissingFont, 4, "drawing/FontChooserDialog"),
    };
}

// The subsystem number and the first part of the module path go together here, as in
// copyThinnedVectorFile with 10 and cycles/ContourThinning. When a module moves to another folder,
// both arguments need changing, or the row is judged by the wrong place.
std::vector<SeamRow> ExportJobRows() {
    return {
        SEAM(ExportJobServices, buildMachiningPasses, 8, "toolpath/MachiningPasses"),
        SEAM(ExportJobServices, prepareHatchFile, 8, "toolpath/Q2RFiles"),
        SEAM(ExportJobServices, addHatchFill, 8, "toolpath/Hatching"),
        SEAM(ExportJobServices, holeForTool, 8, "toolpath/HoleCycles"),
        SEAM(ExportJobServices, helicalBoreForTool, 8, "toolpath/HoleCycles"),
        SEAM(ExportJobServices, steppedHoleForTool, 8, "toolpath/HoleCycles"),
        SEAM(ExportJobServices, readPropertyValues, 8, nullptr),
        SEAM(ExportJobServices, copyThinnedVectorFile, 10, "cycles/ContourThinning"),
        SEAM(ExportJobServices, toolBox, 4, "drawing/ExportJobDialog"),
        SEAM(ExportJobServices, chooseTool, 4, "drawing/ExportJobDialog"),
        SEAM(ExportJobServices, showJobRecords, 4, "drawing/ExportJobDialog"),
        SEAM(ExportJobServices, showFailedContour, 4, "drawing/ExportJobDialog"),
        SEAM(ExportJobServices, noteSignal, 1, "foundation/view/ViewCursor"),
        SEAM(ExportJobServices, pause, 1, "foundation/screen/MainWindow"),
    };
}

std::vector<SeamRow> ExchangeRows() {
    return {
        SEAM(ExchangeServices, reduceAndFitArcs, 4, nullptr),
        SEAM(ExchangeServices, showPdfErrors, 1, nullptr),
        SEAM(ExchangeServices, importTiffAsRelief, 14, "relief/TiffRelief"),
    };
}

// No row here names a module, so each one depends on its subsystem alone. The first .cpp file
// under src/commands, number 5, makes all the rows with a 5 due together.
std::vector<SeamRow> ExportAidsRows() {
    return {
        SEAM(ExportAidsServices, layerStatisticsListing, 5, nullptr),
        SEAM(ExportAidsServices, jobToolList, 5, nullptr),
        SEAM(ExportAidsServices, editStartPosition, 5, nullptr),
        SEAM(ExportAidsServices, editToolObjects, 5, nullptr),
        SEAM(ExportAidsServices, smoothPathPoints, 8, nullptr),
        SEAM(ExportAidsServices, objectInspector, 5, nullptr),
        SEAM(ExportAidsServices, view3DPaths, 20, nullptr),
        SEAM(ExportAidsServices, volumeView, 14, nullptr),
        SEAM(ExportAidsServices, volumeRelief, 15, nullptr),
        SEAM(ExportAidsServices, shadedReliefViewer, 17, nullptr),
        SEAM(ExportAidsServices, relief3DView, 15, nullptr),
        SEAM(ExportAidsServices, showReliefCursorHeight, 15, nullptr),
        SEAM(ExportAidsServices, showReliefSection, 15, nullptr),
    };
}

std::vector<SeamRow> ComPortRows() {
    return {
        SEAM(ComPortServices, showWaitNotice, 2, nullptr),
        SEAM(ComPortServices, clearWaitNotice, 2, nullptr),
        SEAM(ComPortServices, clearKeyBuffer, 1, nullptr),
        SEAM(ComPortServices, escPressed, 2, nullptr),
    };
}

std::vector<SeamRow> PathCleanRows() {
    return {
        SEAM(PathCleanServices, removeDuplicateContours, 4, nullptr),
    };
}

// tiffToRelief waits for the same module as ExchangeServices.importTiffAsRelief, and both name
// subsystem 14. Once that module and sources in src/exchange are present, both seams have to be
// wired.
std::vector<SeamRow> FilePreviewRows() {
    return {
        SEAM(FilePreviewServices, stlToVectors, 14, "exchange/Stl"),
        SEAM(FilePreviewServices, stlCut, 14, "exchange/Stl"),
        SEAM(FilePreviewServices, trianglesToRelief, 4, "drawing/TriangleRelief"),
        SEAM(FilePreviewServices, shadeRelief, 19, "pictures/scan/LitReliefDisplay"),
        SEAM(FilePreviewServices, sorToVectors, 14, "exchange/SorImport"),
        SEAM(FilePreviewServices, tiffToRelief, 14, "relief/TiffRelief"),
        SEAM(FilePreviewServices, unpackRelief, 15, "relief/QRL_Pack"),
        SEAM(FilePreviewServices, drawSldTextLines, 7, "text/DocumentTextPreview"),
    };
}

// These rows take part in WhatIsBuiltIsWired but not in the size check, because the hooks are
// single variables with no enclosing struct to measure. A new hook without a row here goes
// unnoticed by the count, so add the row together with the hook.
std::vector<SeamRow> ToolkitHookRows() {
    return {
        HOOK(PickLayerHook, 8, "toolpath/LayerChooserDialog"),
        HOOK(ToolChoiceHook, 8, nullptr),
        HOOK(DrawToolPreviewHook, 8, nullptr),
        HOOK(DrawPictureByNameHook, 2, "ui/Pictures"),
        HOOK(MenuPictureHook, 2, "ui/Pictures"),
        HOOK(SelectFileHook, 2, "ui/FileSelection"),
        HOOK(CalcWindowHook, 2, "ui/PocketCalculatorWindow"),
    };
}

std::vector<SeamRow> ReliefViewRows() {
    return {
        SEAM(ReliefViewServices, viewTransform, 15, nullptr),
        SEAM(ReliefViewServices, screenLine, 15, nullptr),
        SEAM(ReliefViewServices, penMoveTo, 15, nullptr),
        SEAM(ReliefViewServices, penLineTo, 15, nullptr),
        SEAM(ReliefViewServices, frameRect, 15, nullptr),
        SEAM(ReliefViewServices, redraw, 15, nullptr),
    };
}

// ProjectionServices has a reliefView3D too, with subsystem 20 as its provider. This one belongs
// to 17, src/relief_tools, and the two are judged independently.
std::vector<SeamRow> ReliefView3DRows() {
    return {
        SEAM(ReliefView3DServices, reliefView3D, 17, nullptr),
    };
}

// The projection workspace fills every entry (the modules not built yet
// with the not-available line).
std::vector<SeamRow> ProjectionRows() {
    return {
        SEAM(ProjectionServices, threePointPlanes, 20, nullptr),
        SEAM(ProjectionServices, inclinedPlane, 20, nullptr),
        SEAM(ProjectionServices, cylinderBody, 20, nullptr),
        SEAM(ProjectionServices, saddleBody, 20, nullptr),
        SEAM(ProjectionServices, ellipseBody, 20, nullptr),
        SEAM(ProjectionServices, lyingConeBody, 20, nullptr),
        SEAM(ProjectionServices, polylineBody, 20, nullptr),
        SEAM(ProjectionServices, polyRadiusBody, 20, nullptr),
        SEAM(ProjectionServices, twoProfileBody, 20, nullptr),
        SEAM(ProjectionServices, supportPointBody, 20, nullptr),
        SEAM(ProjectionServices, polyringBody, 20, nullptr),
        SEAM(ProjectionServices, reliefBody, 20, nullptr),
        SEAM(ProjectionServices, multiAxisProjection, 20, nullptr),
        SEAM(ProjectionServices, multiAxisParameters, 20, nullptr),
        SEAM(ProjectionServices, unrollingMenu, 20, nullptr),
        SEAM(ProjectionServices, multiAxisOutputMenu, 20, nullptr),
        SEAM(ProjectionServices, multiAxisExportMenu, 20, nullptr),
        SEAM(ProjectionServices, view3DPaths, 20, nullptr),
        SEAM(ProjectionServices, projectOntoRelief, 20, nullptr),
        SEAM(ProjectionServices, reliefView3D, 20, nullptr),
        SEAM(ProjectionServices, showReliefCursorHeight, 20, nullptr),
    };
}

// Subsystem 22 is the last index of kSubsystemFolders. As no row names a module, one .cpp file
// under src/utilities is enough to require all 19 seams to be filled.
std::vector<SeamRow> UtilityRows() {
    return {
        SEAM(UtilityServices, buildConsumptionGraph, 22, nullptr),
        SEAM(UtilityServices, buildBdValueGraphs, 22, nullptr),
        SEAM(UtilityServices, buildDailyValueGraphs, 22, nullptr),
        SEAM(UtilityServices, saveSensorHistory, 22, nullptr),
        SEAM(UtilityServices, buildMailList, 22, nullptr),
        SEAM(UtilityServices, scrambleFile, 22, nullptr),
        SEAM(UtilityServices, scrambleFolder, 22, nullptr),
        SEAM(UtilityServices, cleanUserFolders, 22, nullptr),
        SEAM(UtilityServices, listFolderContents, 22, nullptr),
        SEAM(UtilityServices, photoRenameCommand, 22, nullptr),
        SEAM(UtilityServices, appendNameCommand, 22, nullptr),
        SEAM(UtilityServices, findDuplicatePictures, 22, nullptr),
        SEAM(UtilityServices, checkAddressFile, 22, nullptr),
        SEAM(UtilityServices, buildLetterList, 22, nullptr),
        SEAM(UtilityServices, runLengthMapCommand, 22, nullptr),
        SEAM(UtilityServices, buildTileMap, 22, nullptr),
        SEAM(UtilityServices, trackToCurrentLayer, 22, nullptr),
        SEAM(UtilityServices, restoreVideoSuffixes, 22, nullptr),
        SEAM(UtilityServices, photoDateCommand, 22, nullptr),
    };
}

// The point imports come from src/projection, number 20, and fall due with that folder. Only
// setReliefZeroAtLimit has another provider, 16, and it also waits for its module in
// src/relief_workspace.
std::vector<SeamRow> ReliefExchangeRows() {
    return {
        SEAM(ReliefExchangeServices, importPointsTm1Lines, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsAnyFile, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsAscii, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsDxf, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsWinPcNc, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsAcsys, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsMach3, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsNcGraf, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsKuhlmann, 20, nullptr),
        SEAM(ReliefExchangeServices, importPointsGaussKrueger, 20, nullptr),
        SEAM(ReliefExchangeServices, setReliefZeroAtLimit, 16, "relief_workspace/ReliefRepairCommands"),
    };
}

#undef SEAM
#undef HOOK

// The position in this array is the subsystem number used in the rows: 4 gives "drawing", 13
// "machine" and 22 "utilities". Inserting or removing an entry in the middle shifts the meaning of
// the numbers after it. The empty entry at 0 only makes the count start at 1.
const char* const kSubsystemFolders[] = {
    "",         "foundation", "ui",       "shell",      "drawing",          "commands",     "fonts",
    "text",     "toolpath",   "nc",       "cycles",     "clearing",         "jobs",         "machine",
    "exchange", "relief",     "relief_workspace", "relief_tools", "relief_forms", "pictures", "projection",
    "dental",   "utilities"};

// Decides whether a subsystem counts as present: one .cpp file at any depth is enough, and the
// search stops at the first. A folder that holds nothing but headers does not count.
bool HasSource(const fs::path& folder) {
    // With the error code passed in, a folder that does not exist gives an end iterator instead of
    // an exception. The loop then runs zero times and the answer is false, which is the wanted
    // result for a subsystem not in the tree.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".cpp") return true;
    return false;
}

// Takes a path relative to src without an extension, so "drawing/Selection" is looked up as
// src/drawing/Selection.cpp and then as Selection.h. Either file is enough, so a module made of a
// header alone counts as built.
bool ModuleExists(const std::string& module) {
    // QUOR_SOURCE_DIR is fixed when the test is compiled, but the files are looked up when it
    // runs. The source tree must still be at that place, or the modules appear not to exist and
    // their rows are excused.
    const fs::path src = fs::path(QUOR_SOURCE_DIR) / "src";
    return fs::exists(src / (module + ".cpp")) || fs::exists(src / (module + ".h"));
}

// Why a row fails, or empty.
std::string Problem(const SeamRow& r) {
    if (!r.standIn) return std::string();
    // The subsystem number is used as an index without a check, so the caller must have made sure
    // that it lies in 1 to 22.
    const fs::path folder = fs::path(QUOR_SOURCE_DIR) / "src" / kSubsystemFolders[r.subsystem];
    if (!HasSource(folder)) return std::string();
    // The named module is asked for only after the subsystem has been found. A null pending skips
    // this test, and the row then fails on the presence of the subsystem alone.
    if (r.pending && !ModuleExists(r.pending)) return std::string();
    return r.name + " still holds its stand-in, though " +
           (r.pending ? std::string(r.pending) : "subsystem " + std::to_string(r.subsystem)) + " is built";
}

class Seams : public test::RunDirTest {};

// Guards the lists themselves, since a member without a row would never reach WhatIsBuiltIsWired.
// It relies on the tables holding nothing but pointers of the size of void*: with 8-byte pointers,
// the 6 rows of ReliefViewRows stand for 48 bytes, and a seventh member would make the struct 56
// and fail the line. Any other kind of field in a table would upset this sum.
TEST_F(Seams, EveryTableIsListedWhole) {
    EXPECT_EQ(ShellRows().size() * sizeof(void*), sizeof(TShellServices));
    EXPECT_EQ(CamInputRows().size() * sizeof(void*), sizeof(TCamInputServices));
    EXPECT_EQ(ShellToolRows().size() * sizeof(void*), sizeof(TShellToolServices));
    EXPECT_EQ(StartRows().size() * sizeof(void*), sizeof(TStartServices));
    EXPECT_EQ(DrawingRows().size() * sizeof(void*), sizeof(TDrawingServices));
    EXPECT_EQ(FilePreviewRows().size() * sizeof(void*), sizeof(TFilePreviewServices));
    EXPECT_EQ(PathCleanRows().size() * sizeof(void*), sizeof(TPathCleanServices));
    EXPECT_EQ(ExportJobRows().size() * sizeof(void*), sizeof(TExportJobServices));
    EXPECT_EQ(ExchangeRows().size() * sizeof(void*), sizeof(TExchangeServices));
    EXPECT_EQ(ExportAidsRows().size() * sizeof(void*), sizeof(TExportAidsServices));
    EXPECT_EQ(ComPortRows().size() * sizeof(void*), sizeof(TComPortServices));
    EXPECT_EQ(ReliefViewRows().size() * sizeof(void*), sizeof(TReliefViewServices));
    EXPECT_EQ(ReliefView3DRows().size() * sizeof(void*), sizeof(TReliefView3DServices));
    EXPECT_EQ(UtilityRows().size() * sizeof(void*), sizeof(TUtilityServices));
    EXPECT_EQ(ProjectionRows().size() * sizeof(void*), sizeof(TProjectionServices));
    EXPECT_EQ(ReliefExchangeRows().size() * sizeof(void*), sizeof(TReliefExchangeServices));
    // KernelServiceRows covers two structs, so their sizes are added: 8 and 16 pointers make the
    // 24 rows, or 192 bytes with 8-byte pointers.
    EXPECT_EQ(sizeof(TGlyphViewServices) + sizeof(TNcWriterServices), KernelServiceRows().size() * sizeof(void*));
}

TEST_F(Seams, WhatIsBuiltIsWired) {
    std::vector<SeamRow> rows = ShellRows();
    // The row functions decay to pointers in this list and are called one after the other, their
    // rows being copied behind those of ShellRows. A new row function has to be added here as well
    // as to the size check, otherwise its seams are never judged.
    for (auto* more : {ShellToolRows, StartRows, CamInputRows, DrawingRows, KernelServiceRows, FilePreviewRows, PathCleanRows, ExportJobRows,
                        ExchangeRows, ExportAidsRows, ComPortRows, ReliefViewRows, ReliefView3DRows, ToolkitHookRows,
                        UtilityRows, ProjectionRows, ReliefExchangeRows})
        for (SeamRow& r : more()) rows.push_back(r);
    // Problems are gathered and reported in one go after the loop, so a single run shows every
    // seam left to wire and not just the first.
    std::string problems;
    for (const SeamRow& r : rows) {
        // The range is checked before Problem uses the number as an index. Zero would select the
        // empty folder name and so search the whole of src, and 23 would read past the end of the
        // array. ASSERT leaves the test at once, where EXPECT would go on to that read.
        ASSERT_GE(r.subsystem, 1);
        ASSERT_LE(r.subsystem, 22);
        const std::string p = Problem(r);
        if (!p.empty()) problems += "\n  " + p;
    }
    EXPECT_TRUE(problems.empty()) << problems;
}

// A stand-in says once that it ran and gives the neutral value.
TEST_F(Seams, StandInsNoteTheirNameOnceAndGiveNothing) {
    ClearStandInCalls();
    TShellServices fresh;
    // Called twice on purpose: both calls must give false, but only the first may add a name to
    // the record.
    EXPECT_FALSE(fresh.selectionPresent());
    EXPECT_FALSE(fresh.selectionPresent());
    EXPECT_EQ(fresh.countLayerDataErrors(), 0);
    fresh.clearSelection();
    // Four calls leave three names, in the order of each member's first call. The names begin with
    // ShellServices although the object is called fresh, so they belong to the member and not to
    // the variable.
    EXPECT_EQ(StandInsCalled(), (std::vector<std::string>{"ShellServices.selectionPresent",
                                                           "ShellServices.countLayerDataErrors",
                                                           "ShellServices.clearSelection"}));
    EXPECT_TRUE(StandInCalled("ShellServices.clearSelection"));
    // CamInputServices has a selectionPresent of its own. Calling the one in the shell table must
    // not mark it, which shows that the table prefix is part of what is compared.
    EXPECT_FALSE(StandInCalled("CamInputServices.selectionPresent"));
    // Empties the record again so that the names noted here do not turn up in a later test of the
    // same process.
    ClearStandInCalls();
}

}  // namespace
}  // namespace quor
