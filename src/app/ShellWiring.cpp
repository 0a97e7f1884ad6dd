// The shell's commands and services: the save question and the text store's
// delete command, help and the help and info menu, the settings menu, the
// shell tools (scripts, macro recorder, background picture, P-layer files)
// and the layer status after a layer change.
#include "app/SubsystemWiring.h"

#include "drawing/LayoutTransforms.h"
#include "foundation/files/FileNames.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/screen/ScreenState.h"
#include "shell/AutoSequence.h"
#include "shell/BackgroundPicture.h"
#include "shell/ColourSchemes.h"
#include "shell/HelpInfoMenu.h"
#include "shell/HelpTips.h"
#include "shell/HelpWindow.h"
#include "shell/HtmlHelp.h"
#include "shell/MacroRecorder.h"
#include "shell/MainLoop.h"
#include "shell/PLayerFiles.h"
#include "shell/PatternLibraryWindow.h"
#include "shell/SaveQuestion.h"
#include "shell/ScreenLayout.h"
#include "shell/SettingsMenu.h"
#include "shell/ShellServices.h"
#include "shell/StartWindow.h"
#include "shell/TextViewer.h"
#include "shell/WorkFrameMenu.h"

namespace quor {

namespace {

// The save question before work data are cleared, and the text store's
// delete command.
void WireSaveQuestion() {
    ShellServices.saveQuestion = [](i16 mode, i16 flags) { SaveQuestion(i8(mode), u8(flags)); };
    RegisterCommandHandler(kNewDrawingCommand, kNewDrawingCommand, [] { SaveQuestion(0, 1); });
    RegisterCommandHandler(kClearPartsCommand, kClearPartsCommand, [] { SaveQuestion(1, 1); });
    RegisterCommandHandler(kDeleteAllTextsCommand, kDeleteAllTextsCommand, DeleteAllTexts);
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
    // The machining-property store in the viewer.
    RegisterCommandHandler(859, 859, ShowPropertyStore);
}

// The colour scheme, the settings menu with its tabs, and the milling and
// view settings on their own.
void WireSettings() {
    ShellServices.applyColourScheme = [](i16 scheme) { SetColourScheme(scheme); };
    RegisterCommandHandler(1092, 1092, ColourSettingsMenu);
    RegisterCommandHandler(1094, 1094, [] {
        if (MillingSettingsDialog(0)) RedrawCurrentView();
    });
    RegisterCommandHandler(1095, 1095, [] {
        if (ViewSettingsDialog(0)) RedrawCurrentView();
    });
}

// The shell's tools: scripts, the macro recorder, the background picture,
// the P-layer files and the work frame (in the layout menu's layer mode).
void WireShellTools() {
    ShellServices.deletePLayerFiles = DeletePLayerFiles;
    RegisterCommandHandler(kAutoSequenceCommand, kAutoSequenceCommand, AutoSequenceCommand);
    RegisterCommandHandler(kMacroRecorderCommand, kMacroRecorderCommand, MacroRecorderMenu);
    RegisterCommandHandler(kBackgroundCommand, kBackgroundCommand, BackgroundPictureCommand);
    RegisterCommandHandler(kWorkFramesCommand, kWorkFramesCommand, [] { WorkFramesCommand(AllLayersMode == 1); });
}

// The help and info menu, the information and computer windows, and the
// start window (its document and relief entries wait in StartServices).
void WireHelpMenu() {
    ShellServices.startWindow = StartWindow;
    RegisterCommandHandler(7901, 7901, HelpInfoMenu);
    RegisterCommandHandler(1090, 1090, PerformanceWindow);
    RegisterCommandHandler(1091, 1091, InfoScreen);
    // The pattern library as from the start window: the chosen pattern is
    // loaded when the library closes.
    RegisterCommandHandler(6006, 6006, PatternLibrary);
}

}  // namespace

void WireShell() {
    ShellServices.showLayerStatus = ShowLayerStatus;
    WireSaveQuestion();
    WireHelp();
    WireSettings();
    WireShellTools();
    WireHelpMenu();
}

}  // namespace quor
