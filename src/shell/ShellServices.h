// Services of other subsystems that start-up, the command loops and the
// exit procedure call. Every entry starts as its named stand-in; the
// program's wiring fills the entries of the subsystems it holds (they are
// wiring, not state: the module inits do not clear them).
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TShellServices {
    // Drawing documents and editing core.
    QUOR_SEAM(ShellServices, clearSelection, void (*)());             // empty VekAR1.TMP, SelectionPresent false
    QUOR_SEAM(ShellServices, mergeSelectionInto, void (*)(const std::string& layerFile));
    QUOR_SEAM(ShellServices, restoreParkedSelection, void (*)());
    QUOR_SEAM(ShellServices, selectionPresent, bool (*)());
    QUOR_SEAM(ShellServices, countLayerDataErrors, i32 (*)());        // repairs what it counts
    QUOR_SEAM(ShellServices, buildFontCatalogue, void (*)());         // when QUORQZE.PAR is missing
    QUOR_SEAM(ShellServices, freeUndoStores, void (*)());
    QUOR_SEAM(ShellServices, redrawWithView, void (*)(const TExtent2D& box, i16 mode));
    QUOR_SEAM(ShellServices, redrawScreen, void (*)(i16 mode));
    QUOR_SEAM(ShellServices, openCommandLineDocument, void (*)(const std::string& name));
    QUOR_SEAM(ShellServices, showLayerStatus, void (*)());
    QUOR_SEAM(ShellServices, selectAll, void (*)());                  // Ctrl+A
    QUOR_SEAM(ShellServices, copySelection, void (*)());              // Ctrl+C
    QUOR_SEAM(ShellServices, pasteSelection, void (*)());             // Ctrl+V
    QUOR_SEAM(ShellServices, cutSelection, void (*)());               // Ctrl+X
    QUOR_SEAM(ShellServices, mergeSelection, void (*)());             // Esc: deselects
    QUOR_SEAM(ShellServices, deleteSelection, void (*)());            // Del
    QUOR_SEAM(ShellServices, saveDrawing, void (*)());                // Ctrl+S
    QUOR_SEAM(ShellServices, transformAtGrips, void (*)());           // Tab, Space
    QUOR_SEAM(ShellServices, dragSelectionGrip, bool (*)());          // true when a grip took the click
    QUOR_SEAM(ShellServices, showSelectionGrips, void (*)());
    QUOR_SEAM(ShellServices, hideSelectionGrips, void (*)());
    QUOR_SEAM(ShellServices, eraseSelectionGrips, void (*)());        // before the screen is repainted
    QUOR_SEAM(ShellServices, saveDrawingAs, bool (*)());              // save as; true when it wrote the document
    QUOR_SEAM(ShellServices, clearWorkData, void (*)(u16 parts));     // TClearParts
    QUOR_SEAM(ShellServices, anyLayerHasData, bool (*)(i16 family));  // 0 layers, 1 W-layers, 2 P-layers
    QUOR_SEAM(ShellServices, layoutLimitsCommand, void (*)());
    // Fonts and text.
    QUOR_SEAM(ShellServices, resetFontEditorState, void (*)());
    QUOR_SEAM(ShellServices, redrawGlyphView, void (*)());           // view kind 6: the font editor's glyph view
    QUOR_SEAM(ShellServices, resetFontState, void (*)());             // loaded font name and buffers
    QUOR_SEAM(ShellServices, loadTextBlockHeader, void (*)());        // from HS01.TMP
    QUOR_SEAM(ShellServices, countTextDataErrors, i32 (*)());         // repairs what it counts
    QUOR_SEAM(ShellServices, logTextParams, void (*)());              // log lines 9805, 9806
    QUOR_SEAM(ShellServices, loadCurrentTextLine, void (*)(i16& line));
    QUOR_SEAM(ShellServices, loadDefaultTextLine, void (*)());
    QUOR_SEAM(ShellServices, resetTextStore, void (*)());
    QUOR_SEAM(ShellServices, freeFontCache, void (*)());
    QUOR_SEAM(ShellServices, dropSignBuffers, void (*)());
    // Tool paths.
    QUOR_SEAM(ShellServices, reportCamError, void (*)());             // shows the pending CamError
    QUOR_SEAM(ShellServices, logCorrectionParams, void (*)());        // log lines 9803, 9804
    QUOR_SEAM(ShellServices, editPathParameters, void (*)(u8 option, i16 placement));  // tab 3 of the settings
    // Relief, pictures, machine.
    QUOR_SEAM(ShellServices, freeMarkerList, void (*)());
    QUOR_SEAM(ShellServices, saveReliefCommand, bool (*)());          // true when the relief was saved
    QUOR_SEAM(ShellServices, loadScanSettings, void (*)());
    QUOR_SEAM(ShellServices, closeComPort, void (*)());
    QUOR_SEAM(ShellServices, closeMachineDriver, void (*)());
    QUOR_SEAM(ShellServices, deletePLayerFiles, void (*)(i16 mode));
    QUOR_SEAM(ShellServices, scaleEditorActive, bool (*)());
    QUOR_SEAM(ShellServices, cursorNearHelpLine, bool (*)());
    QUOR_SEAM(ShellServices, setAutomark, void (*)(u8 on));           // F3 / F4 in the relief workspace
    // Printing (file exchange): the print setup, and a plain text printed
    // after it under a job title (the text editor's Printer setup and Print).
    QUOR_SEAM(ShellServices, printSetup, void (*)());
    QUOR_SEAM(ShellServices, printPlainText, void (*)(const std::string& text, const std::string& title));
    // The shell's own help, colour, start and list services.
    QUOR_SEAM(ShellServices, showHelpTip, void (*)(i16 number));
    QUOR_SEAM(ShellServices, closeHelpTip, void (*)());
    QUOR_SEAM(ShellServices, handleHelpRequest, void (*)(i16 code));
    QUOR_SEAM(ShellServices, applyColourScheme, void (*)(i16 scheme));
    QUOR_SEAM(ShellServices, selectPalettePreset, void (*)(i16 preset));
    QUOR_SEAM(ShellServices, saveQuestion, void (*)(i16 what, i16 mode));
    QUOR_SEAM(ShellServices, startWindow, void (*)());
    QUOR_SEAM(ShellServices, showListFile, void (*)(const std::string& name));
    QUOR_SEAM(ShellServices, showHelpNumber, void (*)(i16 n));
};

extern TShellServices ShellServices;

}  // namespace quor
