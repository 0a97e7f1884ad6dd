#pragma once
// HTML help: prepared pages of the program's help folder opened with the
// system's document handler.
#include <string>
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kHtmlHelpStartPage = "index.htm";  // serves every language
constexpr const char* kMultiAxisHelpPage = "MAchsen\\MehrachsenProj.htm";

std::string HtmlHelpFolder();  // ProgramDir + "help\"
// Opens a page of the help folder when it exists, else a box naming the
// folder.
void OpenHtmlHelpPage(const std::string& page);
void OpenHtmlHelpStart();   // command 7940
void OpenMultiAxisHelp();   // command 7942 (no existence test)
// The help entries of every menu as one HTML page: list names the menus
// ("nnnn title" lines, numbers above 9899 less 9900), menuFile is a menu
// text file whose records give the commands. False when the list or the
// page cannot be opened.
bool WriteHelpHtml(const std::string& menuFile, const std::string& listFile, const std::string& pageFile);
// One help entry as HTML lines (an empty header and "Help not found!" for a
// missing entry).
std::string HelpEntryHtml(i16 n);
// Command 7941: choose the menu text file, then write the page
// "HelpText.HTM" of the work folder's "Help" folder from its "MenueList.txt".
void ExportHelpToHtml();
// Opens any non-empty file name with the system's document handler.
void OpenDocument(const std::string& fileName);

}  // namespace quor
