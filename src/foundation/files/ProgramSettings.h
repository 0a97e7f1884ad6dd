// The program's own settings file in the program folder: lines
// "Name=value", read afresh on every call. It holds the web addresses and
// the folders of the utility tools; every entry is empty unless set there.
#pragma once

#include <string>
#include <string_view>

namespace quor {

constexpr const char* kProgramSettingsFile = "QUORWEB.TXT";
// The value of the entry, blanks and tabs around it trimmed; empty when the
// file or the entry is missing.
std::string ProgramSetting(std::string_view name);
// A text without the blanks, tabs and carriage returns around it (trailing
// ones, leading blanks and tabs).
std::string TrimSettingText(std::string s);

}  // namespace quor
