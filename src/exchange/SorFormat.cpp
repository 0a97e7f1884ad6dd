#include "exchange/SorFormat.h"

#include <array>
#include <charconv>
#include <cstring>
#include <system_error>
#include <string>
#include <string_view>

namespace quor {

const TSorKeyword* FindSorKeyword(std::string_view keyword) {
    for (const TSorKeyword& k : kSorKeywords)
        if (k.keyword == keyword) return &k;
    return nullptr;
}

std::size_t FormatSorNumberTo(char* out, f64 v) {
    // Three decimals right-aligned in a field of 9 characters.
    std::array<char, 400> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed, 3);
    std::size_t n = ec == std::errc() ? std::size_t(end - digits.data()) : 0;
    std::array<char, 16> field{};
    std::size_t len = 0;
    for (std::size_t pad = n; pad < 9; ++pad) field[len++] = ' ';
    for (std::size_t k = 0; k < n && len < 10; ++k) field[len++] = digits[k];
    // The places are fixed, counted from the first character of the field.
    if (len >= 9 && field[8] == '0') {
        len = 8;
        if (field[7] == '0') {
            len = 7;
            if (field[6] == '0') len = 5;
        }
    }
    // Only values of six digits before the point get here with a bare point.
    if (len > 0 && field[len - 1] == '.') --len;
    std::size_t first = 0;
    while (first < len && field[first] == ' ') ++first;
    std::memcpy(out, field.data() + first, len - first);
    return len - first;
}

std::string FormatSorNumber(f64 v) {
    std::array<char, kSorNumberMax> text{};
    return std::string(text.data(), FormatSorNumberTo(text.data(), v));
}

std::string FormatSorAngle(f64 degrees) {
    std::string s = FormatSorNumber(degrees);
    return s == "360" ? std::string("0") : s;
}

}  // namespace quor
