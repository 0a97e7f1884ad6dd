/*
 * Finds the value of a key by scanning a text file of "key=value" lines from the top, trimming
 * both sides with TrimSettingText.
 */
#include "foundation/files/ProgramSettings.h"

#include <fstream>

#include "foundation/base/ProgramDirs.h"
#include "platform/PascalFile.h"

namespace quor {

std::string TrimSettingText(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
    return s.substr(a);
}

std::string ProgramSetting(std::string_view key) {
    std::string os;
    if (sys::ToOsPath(ProgramDir + kProgramSettingsFile, false, os) != 0) return std::string();
    std::ifstream in(os);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first matching line wins and case counts. The line is split at its first '=', so a
        // value may contain further ones.
        if (TrimSettingText(line.substr(0, eq)) == key) return TrimSettingText(line.substr(eq + 1));
    }
    return std::string();
}

}  // namespace quor
