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
// Opens any non-empty file name with the system's document handler.
void OpenDocument(const std::string& fileName);

}  // namespace quor
