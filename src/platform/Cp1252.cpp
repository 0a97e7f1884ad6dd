#include "platform/Cp1252.h"

namespace quor {

namespace {

// 0x80..0x9F; 0 marks the five bytes that have no character.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

}  // namespace

char32_t Cp1252ToUnicode(u8 b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80] ? char32_t(kHigh[b - 0x80]) : char32_t(b);
    return char32_t(b);
}

int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] && char32_t(kHigh[k]) == c) return 0x80 + k;
    return -1;
}

std::u32string DecodeCp1252(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out.push_back(Cp1252ToUnicode(u8(ch)));
    return out;
}

std::string Utf8ToCp1252(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        u8 b = u8(s[i]);
        char32_t c;
        int extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { ++i; continue; }
        bool ok = i + std::size_t(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + std::size_t(k) >= s.size() || (u8(s[i + std::size_t(k)]) & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (u8(s[i + std::size_t(k)]) & 0x3F);
        }
        if (!ok) { ++i; continue; }
        i += std::size_t(extra) + 1;
        int cp = UnicodeToCp1252(c);
        if (cp >= 0) out.push_back(char(cp));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        char32_t c = Cp1252ToUnicode(u8(ch));
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) { out.push_back(char(0xC0 | (c >> 6))); out.push_back(char(0x80 | (c & 0x3F))); }
        else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace quor
