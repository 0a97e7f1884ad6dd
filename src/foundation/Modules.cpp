/*
 * Starts and shuts down the program's modules from one table. InitModules walks kModules from top
 * to bottom and FinalModules walks it from bottom to top, so a module is set up after the entries
 * above it and cleaned up before them. The place of an entry in the table is therefore its only
 * statement of what it depends on. A null function pointer means the module has nothing to do in
 * that phase. Neither walk records that it ran or gets a result back from the functions it calls.
 */
#include "foundation/Modules.h"

#include <iterator>

#include "foundation/Bitmaps.h"
#include "foundation/CamState.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/Clipboard.h"
#include "foundation/ColorScheme.h"
#include "foundation/CurveFlattening.h"
#include "foundation/DrawLayer.h"
#include "foundation/FileChannels.h"
#include "foundation/GuardedFiles.h"
#include "foundation/LayerColors.h"
#include "foundation/LayerFiles.h"
#include "foundation/MessageTexts.h"
#include "foundation/ParamStore.h"
#include "foundation/Icons.h"
#include "foundation/MainWindow.h"
#include "foundation/MessageTexts.h"
#include "foundation/MouseCursor.h"
#include "foundation/PlatformHelpers.h"
#include "foundation/PocketCalculator.h"
#include "foundation/Progress.h"
#include "foundation/ProgramDirs.h"
#include "foundation/ScreenAreas.h"
#include "foundation/ScreenImages.h"
#include "foundation/ScreenState.h"
#include "foundation/Sounds.h"
#include "foundation/SystemBoxes.h"
#include "foundation/View.h"
#include "foundation/ViewCursor.h"
#include "foundation/ViewDraw.h"
#include "foundation/ViewFurniture.h"
#include "nc/NcOutput.h"
#include "platform/PascalFile.h"
#include "relief_workspace/ReliefWorkspaceState.h"
#include "shell/CommandState.h"
#include "shell/CommandTable.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/RadiusCorrection.h"
#include "ui/Frames.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// Clears an error code left pending from earlier work. It stands here as a function because the
// table holds function pointers and CamState itself only defines the variable.
void InitCamState() { CamError = 0; }

// One row per module. The table is constant data, so it is ready before InitModules is called.
struct ModuleEntry {
    // Names the row for the reader; neither walk looks at it.
    const char* name;
    void (*init)();
    // May be the same function as init when resetting also releases: InitParamStore frees the
    // parameter block and sets the pointer to null, so it serves at both ends of the run.
    void (*final)();
};

// Lower layers first; finalisation runs in reverse order.
const ModuleEntry kModules[] = {
    {"PascalFile", InitFileRuntime, nullptr},
    {"CamState", InitCamState, nullptr},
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
    {"SystemBoxes", InitSystemBoxes, nullptr},
    {"Clipboard", InitClipboard, nullptr},
    {"FileChannels", InitFileChannels, FinalFileChannels},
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
    {"CorrectionPrep", InitCorrectionPrep, nullptr},
    {"RadiusCorrection", InitRadiusCorrection, nullptr},
    {"CurveFlattening", InitCurveFlattening, nullptr},
    {"PocketCalculator", InitPocketCalculator, nullptr},
    {"Frames", InitFrames, nullptr},
    {"NumberFormat", InitNumberFormat, nullptr},
    {"QzeFont", InitFontCache, FreeFontCache},
    {"GlyphDecode", InitGlyphDecode, nullptr},
    {"TextStore", InitTextStore, nullptr},
    {"NcOutput", InitNcOutput, nullptr},
    {"OwnButtons", InitOwnButtons, nullptr},
    {"ScreenWindows", InitScreenWindows, nullptr},
    {"PromptStrip", InitPromptStrip, nullptr},
    {"ReliefWorkspaceState", InitReliefWorkspaceState, nullptr},
    {"CommandState", InitCommandState, nullptr},
    {"MenuFile", InitMenuFile, InitMenuFile},
    {"MenuBar", InitMenuBar, nullptr},
    {"IconPanel", InitIconPanel, nullptr},
    {"CommandTable", InitCommandTable, FreeMenuTables},
    {"ScreenLayout", InitScreenLayout, nullptr},
    {"ReadCommand", InitReadCommand, nullptr},
    {"MainLoop", InitMainLoop, nullptr},
    {"ProgramStart", InitProgramStart, nullptr},
    {"CamInput", InitCamInput, nullptr},
};

}  // namespace

// Has to run before parameters are loaded, because InitParamStore frees ParamBlock and puts
// StartupSettings back to its defaults. A second call would discard loaded parameters in the same
// way.
void InitModules() {
    for (const ModuleEntry& m : kModules)
        if (m.init) m.init();
}

// With the present table the calls are FreeMenuTables, InitMenuFile, FreeFontCache,
// InitParamStore, FinalFileChannels, FinalMessageTexts and at the end FinalSounds. A new clean-up
// function that needs another module still working must belong to a row below that module.
void FinalModules() {
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
        if (it->final) it->final();
}

}  // namespace quor
