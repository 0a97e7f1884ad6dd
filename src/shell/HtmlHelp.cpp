#include "shell/HtmlHelp.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ExternalPrograms.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/PascalFile.h"

namespace quor {

std::string HtmlHelpFolder() { return ProgramDir + "help\\"; }

void OpenDocument(const std::string& fileName) {
    if (fileName.empty()) return;
    std::string os;
    if (sys::ToOsPath(fileName, false, os) != 0) os = fileName;
    RunProgram(std::vector<std::string>{"xdg-open", os});
}

void OpenHtmlHelpPage(const std::string& page) {
    const std::string path = HtmlHelpFolder() + page;
    if (sys::FileExists(path)) {
        OpenDocument(path);
        return;
    }
    std::string text;
    for (i16 n : {i16(3900), i16(3901), i16(3902)}) text += MessageText(n, -kMessageTextLength) + "\r\n";
    ShowMessageBox("", text + HtmlHelpFolder(), 0);
}

void OpenHtmlHelpStart() { OpenHtmlHelpPage(kHtmlHelpStartPage); }

void OpenMultiAxisHelp() { OpenDocument(HtmlHelpFolder() + kMultiAxisHelpPage); }

}  // namespace quor
