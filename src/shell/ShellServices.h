// Services of other subsystems that start-up, the command loops and the
// exit procedure call. Each subsystem fills its entries when it is linked in
// (they are wiring, not state: the module inits do not clear them); an entry
// left empty is skipped, so the shell runs with the subsystems built so far.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {


struct TShellServices {
    // Drawing documents and editing core.
    void (*clearSelection)() = nullptr;             // empty VekAR1.TMP, SelectionPresent false
    void (*mergeSelectionInto)(const std::string& layerFile) = nullptr;
    void (*restoreParkedSelection)() = nullptr;
    bool (*selectionPresent)() = nullptr;
    i32 (*countLayerDataErrors)() = nullptr;        // repairs what it counts
    void (*buildFontCatalogue)() = nullptr;         // when QUORQZE.PAR is missing
    void (*freeUndoStores)() = nullptr;
    void (*redrawWithView)(const TExtent2D& box, i16 mode) = nullptr;
    void (*redrawScreen)(i16 mode) = nullptr;
    void (*openCommandLineDocument)(const std::string& name) = nullptr;
    void (*showLayerStatus)() = nullptr;
    void (*selectAll)() = nullptr;                  // Ctrl+A
    void (*copySelection)() = nullptr;              // Ctrl+C
    void (*pasteSelection)() = nullptr;             // Ctrl+V
    void (*cutSelection)() = nullptr;               // Ctrl+X
    void (*mergeSelection)() = nullptr;             // Esc: deselects
    void (*deleteSelection)() = nullptr;            // Del
    void (*saveDrawing)() = nullptr;                // Ctrl+S
    void (*transformAtGrips)() = nullptr;           // Tab, Space
    bool (*dragSelectionGrip)() = nullptr;          // true when a grip took the click
    void (*showSelectionGrips)() = nullptr;
    void (*hideSelectionGrips)() = nullptr;
    // Fonts and text.
    void (*resetFontEditorState)() = nullptr;
    void (*resetFontState)() = nullptr;             // loaded font name and buffers
    void (*loadTextBlockHeader)() = nullptr;        // from HS01.TMP
    i32 (*countTextDataErrors)() = nullptr;         // repairs what it counts
    void (*logTextParams)() = nullptr;              // log lines 9805, 9806
    void (*loadCurrentTextLine)(i16& line) = nullptr;
    void (*loadDefaultTextLine)() = nullptr;
    void (*resetTextStore)() = nullptr;
    void (*freeFontCache)() = nullptr;
    void (*dropSignBuffers)() = nullptr;
    // Tool paths.
    void (*reportCamError)() = nullptr;             // shows the pending CamError
    void (*logCorrectionParams)() = nullptr;        // log lines 9803, 9804
    // Relief, pictures, machine.
    void (*freeMarkerList)() = nullptr;
    void (*loadScanSettings)() = nullptr;
    void (*closeComPort)() = nullptr;
    void (*closeMachineDriver)() = nullptr;
    void (*deletePLayerFiles)(i16 mode) = nullptr;
    bool (*scaleEditorActive)() = nullptr;
    bool (*cursorNearHelpLine)() = nullptr;
    void (*setAutomark)(u8 on) = nullptr;           // F3 / F4 in the relief workspace
    // Shell Parts of their own.
    void (*showHelpTip)(i16 number) = nullptr;
    void (*closeHelpTip)() = nullptr;
    void (*handleHelpRequest)(i16 code) = nullptr;
    void (*applyColourScheme)(i16 scheme) = nullptr;
    void (*selectPalettePreset)(i16 preset) = nullptr;
    void (*saveQuestion)(i16 what, i16 mode) = nullptr;
    void (*startWindow)() = nullptr;
    void (*showListFile)(const std::string& name) = nullptr;
    void (*showHelpNumber)(i16 n) = nullptr;
};

extern TShellServices ShellServices;

}  // namespace quor
