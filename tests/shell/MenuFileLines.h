// Builders for menu file bytes: 42-byte lines, 26 to a record.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quor::test {

// One 42-byte line of a menu file.
inline std::string MenuLine(const std::string& caption, int code, char hotKey = ' ', char flag = ' ') {
    std::string s(42, ' ');
    s.replace(0, caption.size(), caption);
    s[28] = flag;
    s[35] = hotKey;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", code);
    s.replace(36, 4, digits);
    s[40] = '\r';
    s[41] = '\n';
    return s;
}

// One record: the lines given, padded with empty lines to 26.
inline std::string MenuRecord(std::vector<std::string> lines) {
    std::string out;
    for (auto& l : lines) out += l;
    for (std::size_t i = lines.size(); i < 26; ++i) out += MenuLine("", 0);
    return out;
}

}  // namespace quor::test
