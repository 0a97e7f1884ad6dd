/*
 * Converts text between Windows-1252, Unicode code points and UTF-8, and folds case and DOS
 * characters byte by byte. The string functions are built on the two single-character conversions,
 * which share one table for the bytes 0x80 to 0x9F; the way back from UTF-8 first goes through
 * Utf8Decode. Malformed input does not stop a conversion with an error: it becomes U+FFFD, and
 * then a question mark or nothing, depending on the function called.
 */
#include "platform/Cp1252.h"

namespace quor {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the unassigned bytes.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Picks the shortest form by the size of the code point and puts six bits in each following byte.
// The euro sign 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t Cp1252ToUnicode(u8 b) {
    if (b >= 0x80 && b < 0xA0) {
        char16_t c = kHigh[b - 0x80];
        return c ? char32_t(c) : char32_t(b);
    }
    return char32_t(b);
}

bool UnicodeToCp1252(char32_t c, u8& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = u8(c);
        return true;
    }
    // Searches the table backwards from code point to byte. An unassigned entry stands for its own
    // value, so 0x81 converts to itself, while code point 0x80 has no byte because that place
    // holds the euro sign.
    for (int i = 0; i < 32; ++i) {
        char32_t m = kHigh[i] ? char32_t(kHigh[i]) : char32_t(0x80 + i);
        if (m == c) {
            out = u8(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) AppendUtf8(out, Cp1252ToUnicode(u8(ch)));
    return out;
}

std::u32string Utf8Decode(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        u8 b = u8(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) { c = b; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += char32_t(0xFFFD); ++i; continue; }
        // A sequence that would run past the end gives one U+FFFD for all that is left and ends
        // the decoding. This test also keeps the loop below from reading beyond the text.
        if (i + std::size_t(extra) >= s.size()) {  // truncated sequence
            out += char32_t(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            u8 cb = u8(s[i + std::size_t(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
        // 41 gives U+FFFD and then A.
        if (!ok) { out += char32_t(0xFFFD); ++i; continue; }
        out += c;
        i += std::size_t(extra) + 1;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view s, bool* lossless) {
    // Plain ASCII (most names and keywords) is the same in both sets.
    bool ascii = true;
    for (char ch : s)
        if (u8(ch) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        if (lossless) *lossless = true;
        return std::string(s);
    }
    std::string out;
    bool all = true;
    for (char32_t c : Utf8Decode(s)) {
        u8 b;
        // A U+FFFD counts as lost whether it came from malformed bytes or stood in the text
        // itself.
        if (c != 0xFFFD && UnicodeToCp1252(c, b)) {
            out += char(b);
        } else {
            out += '?';
            all = false;
        }
    }
    if (lossless) *lossless = all;
    return out;
}

u8 Cp1252UpCase(u8 c) {
    if (c >= 'a' && c <= 'z') return u8(c - 32);
    // Lower and upper case lie 32 apart here too. 0xF7 is the division sign and would turn into
    // the multiplication sign 0xD7; 0xFF does not fit the step and has its own case below.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return u8(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

std::string Cp1252UpperStr(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = char(Cp1252UpCase(u8(ch)));
    return out;
}

bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Cp1252UpCase(u8(a[i])) != Cp1252UpCase(u8(b[i]))) return false;
    return true;
}

std::u32string DecodeCp1252(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out.push_back(Cp1252ToUnicode(u8(ch)));
    return out;
}

std::string Utf8ToCp1252Dropped(std::string_view s) {
    std::string out;
    for (char32_t c : Utf8Decode(s)) {
        u8 b;
        if (c != 0xFFFD && UnicodeToCp1252(c, b)) out.push_back(char(b));
    }
    return out;
}

namespace {
// Each pair holds the DOS byte first and the Windows byte second; both functions below search the
// same table, in opposite directions.
const u8 kPairs[11][2] = {
    {129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
    {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178},
};
}  // namespace

// A byte that is not in the first column passes through, so 129 and 252 both give 252. Converting
// text that is already in the Windows page therefore leaves its umlauts alone.
u8 DosPairToAnsi(u8 dos) {
    for (const auto& p : kPairs)
        if (p[0] == dos) return p[1];
    return dos;
}

u8 AnsiPairToDos(u8 ansi) {
    for (const auto& p : kPairs)
        if (p[1] == ansi) return p[0];
    return ansi;
}

}  // namespace quor
