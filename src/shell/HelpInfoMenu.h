// The help and info menu (command 7901), the information screen with the
// version and run time (command 1091) and the computer's facts window
// (command 1090).
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Bit of record 0 byte 116: show the start window at start.
constexpr int kStartWindowByte = 116;
constexpr u8 kStartWindowBit = 2;
bool StartWindowSwitchedOn();
void SetStartWindowSwitch(bool on);

// Command 7901: the menu; reloads the menus when it asks for it.
void HelpInfoMenu();
// True when the menus must be reloaded.
bool HelpInfoScreen();
// The menu as HelpInfoScreen shows it at the cursor, with its text lines.
std::array<ShortString<39>, 11> HelpInfoTextLines();
void BuildHelpInfoList(TMenuList& m, const ShortString<39>* lines);
// Asks, then sets QUOR.PAR aside and takes the defaults; true when reset.
bool ResetParameters();
void ShowSessionLogFromHelp();
// Opens the configured address with the document handler; an information
// box when none is configured.
void OpenWebAddressPage(const std::string& address);

// The session's and the total run time.
std::array<std::string, 2> RunTimeTexts();
// Command 1091.
void InfoScreen();
// Command 1090.
void PerformanceWindow();

}  // namespace quor
