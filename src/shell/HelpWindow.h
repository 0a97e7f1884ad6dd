#pragma once
// Showing help entries: the modal help text window, F1 help of the current
// command and help requests of the menu loop.
#include "platform/Pascal.h"
#include "shell/HelpTexts.h"

namespace quor {

constexpr const char* kHelpViewerFile = "Q4HELP.TMP";

// Entry n in the help window, or with bit 0 of byte 116 of the program
// settings in the text viewer (title first, marks removed, pictures left
// out; CurrentCommand 0 afterwards).
void ShowHelpEntry(i16 n);
void ShowHelpEntryInViewer(const THelpEntry& entry);
void ShowHelpNumber(i16 n);
// The entry of CurrentCommand (the F1 help hook).
void ShowCommandHelp();
// Shows entry `code` when `show` is set; clears the recorded mouse x.
void HandleHelpRequest(const i16* code, bool show);
void ShowHelpResetRequest(i16 n);
// The D window of kind 0 over a dimmed screen at the top-left corner; Esc,
// Enter, a right click or its close button closes it, the wheel, the arrows,
// the page keys and the scroll bar scroll it.
void ShowHelpWindow(const THelpEntry& entry);
// One text line by its mark: "!" red, "%" fixed width, "|" strong.
void DrawHelpLine(i32 x, i32 y, const std::string& line);

}  // namespace quor
