#include "exchange/SorFormat.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace quor {

const TSorKeyword* FindSorKeyword(std::string_view keyword) {
    for (const TSorKeyword& k : kSorKeywords)
        if (k.keyword == keyword) return &k;
    return nullptr;
}

std::string FormatSorNumber(f64 v) {
    std::array<char, 400> text{};
    const int n = std::snprintf(text.data(), text.size(), "%9.3f", v);
    std::string s(text.data(), std::size_t(n > 0 ? n : 0));
    if (s.size() > 10) s.resize(10);
    // The places are fixed, counted from the first character of the field.
    if (s.size() >= 9 && s[8] == '0') {
        s.resize(8);
        if (s[7] == '0') {
            s.resize(7);
            if (s[6] == '0') s.resize(5);
        }
    }
    // Only values of six digits before the point get here with a bare point.
    if (!s.empty() && s.back() == '.') s.pop_back();
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string FormatSorAngle(f64 degrees) {
    std::string s = FormatSorNumber(degrees);
    return s == "360" ? std::string("0") : s;
}

}  // namespace quor
