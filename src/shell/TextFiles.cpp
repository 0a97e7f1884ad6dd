/*
 * Turns whole text files into strings and back, and does the string work in between: searching,
 * replacing, cutting separated lines apart, and formatting or parsing numbered layer names. In
 * memory a line ends with a bare LF; the read function drops the CR of each CR LF and the write
 * function puts one before each LF, so callers should not add their own. The width functions at
 * the end are plain arithmetic between a stored factor and the values shown for it. Nothing here
 * keeps state between calls.
 */
#include "shell/TextFiles.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Lower changes bytes one for one, so a position found in the lower-case copy is also valid in the
// original text. A start equal to the text length is accepted and simply finds nothing.
i32 FindText(const std::string& text, const std::string& what, i32 start, bool matchCase) {
    if (what.empty() || text.empty()) return -1;
    if (start < 0) start = 0;
    if (size_t(start) > text.size()) return -1;
    const size_t at = matchCase ? text.find(what, size_t(start)) : Lower(text).find(Lower(what), size_t(start));
    return at == std::string::npos ? -1 : i32(at);
}

i32 ReplaceAllText(std::string& text, const std::string& what, const std::string& with, bool matchCase) {
    i32 count = 0;
    i32 from = 0;
    for (;;) {
        const i32 at = FindText(text, what, from, matchCase);
        if (at < 0) break;
        text.replace(size_t(at), what.size(), with);
        // Going on behind the inserted text keeps a replacement that contains the search text from
        // matching itself forever. Replacing "aa" by "a" in "aaaa" gives "aa" with a count of 2.
        from = at + i32(with.size());
        ++count;
    }
    return count;
}

// The text is emptied first, so a failed read never leaves old content behind. A CR without a
// following LF is kept.
bool ReadTextFileAll(const std::string& fileName, std::string& text) {
    text.clear();
    std::string os;
    if (sys::ToOsPath(fileName, false, os) != 0) return false;
    std::ifstream in(os, std::ios::binary);
    if (!in) return false;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    return true;
}

bool WriteTextFileSafely(const std::string& fileName, const std::string& text) {
    std::string data;
    data.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') data += '\r';
        data += c;
    }
    // Fetches any error left by earlier file work, so that the checks below see only errors of
    // this write.
    IOResult();
    TFile f;
    sys::Assign(f, sys::BesideName(fileName));
    sys::Rewrite(f, 1);
    bool ok = IOResult() == 0;
    if (ok) {
        if (!data.empty()) sys::BlockWrite(f, data.data(), i64(data.size()));
        ok = IOResult() == 0;
        sys::Close(f);
        // IOResult stands before ok so that it is called even after a failed write; an error on
        // closing also counts as failure.
        ok = IOResult() == 0 && ok;
    }
    ok = sys::PlaceBeside(fileName, ok);
    IOResult();
    return ok;
}

// An empty text gives one empty part. After the 41st separator the rest of the text is dropped,
// and characters past 255 in a part are cut.
void SplitTextAtChar(const std::string& text, char separator, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part.substr(0, 255));
            part.clear();
            if (parts.size() == 41) return;
        } else {
            part += c;
        }
    }
    parts.push_back(part.substr(0, 255));
}

// With ';' and the extra line "-", "a;b" LF "c" becomes the lines a, b, -, c, -. An empty line
// yields one empty part and so stays a blank line, while an LF at the very end starts no further
// line.
std::string SplitTableLines(const std::string& text, char separator, const std::string& extraLine) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> parts;
        SplitTextAtChar(text.substr(at, end - at), separator, parts);
        for (const std::string& p : parts) out += p + "\n";
        if (!extraLine.empty()) out += extraLine + "\n";
        at = end + 1;
    }
    return out;
}

void SplitFileLines(const std::string& source, const std::string& target, char separator,
                    const std::string& extraLine) {
    std::string text;
    if (!sys::FileExists(source) || !ReadTextFileAll(source, text)) return;
    WriteTextFileSafely(target, SplitTableLines(text, separator, extraLine));
}

std::string LayerNameFileText(const std::vector<std::string>& names) {
    std::string s = "Layer:Name[40]:\n-----:" + std::string(40, '-') + "\n";
    for (size_t n = 0; n < names.size(); ++n) {
        char num[8];
        // The number is padded to two places, so layer 5 is written as "# 5  :" and the reader
        // finds its digits at fixed positions.
        std::snprintf(num, sizeof num, "#%2d", int(n));
        s += std::string(num) + "  :" + names[n] + "\n";
    }
    return s;
}

i32 ReadLayerNameFileText(const std::string& text, i32 highest, std::vector<std::string>& names) {
    i32 taken = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 3 || line[0] != '#') continue;
        // Characters 2 and 3: digits, the first may be a blank.
        const char a = line[1], b = line[2];
        if (!std::isdigit(static_cast<unsigned char>(b))) continue;
        if (!(a == ' ' || std::isdigit(static_cast<unsigned char>(a)))) continue;
        // "# 7" gives 0 + 7 and "#12" gives 10 + 2. If a number occurs twice, the later line wins
        // and both are counted.
        const i32 n = (a == ' ' ? 0 : (a - '0') * 10) + (b - '0');
        if (n < 0 || n > highest) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (names.size() <= size_t(n)) names.resize(size_t(n) + 1);
        // Only the first colon separates, so a name may itself contain colons.
        names[size_t(n)] = line.substr(colon + 1, 40);
        ++taken;
    }
    return taken;
}

// A factor of -5 with reference 100 gives f = 105 / 100 * 10 = 10.5, hence 105 percent, width 105
// and difference 5. Without a usable reference a negative factor is shown as 100 percent.
TWidthFields WidthFieldsOf(f32 factor, f64 reference) {
    f64 f = factor;
    if (factor < 0 && reference >= kMinReferenceWidth) f = (reference - factor) / reference * 10.0;
    else if (factor < 0) f = 10.0;
    TWidthFields w;
    w.percent = f * 10.0;
    w.width = f * reference / 10.0;
    w.difference = (f - 10.0) * reference / 10.0;
    return w;
}

f32 FactorFromPercent(f64 percent) { return f32(percent / 10.0); }

f32 FactorFromWidth(f32 factor, f64 width, f64 reference) {
    if (reference < kMinReferenceWidth) return factor;
    return f32(width * 10.0 / reference);
}

// With reference 100, a difference of 5 is stored as -5, while -20 becomes the ordinary factor 8.
// The difference must not go below -reference: the result would be negative and would then be read
// as an extension.
f32 FactorFromDifference(f32 factor, f64 difference, f64 reference) {
    if (reference < kMinReferenceWidth) return factor;
    if (difference > 0) return f32(-difference);
    return f32((difference + reference) / reference * 10.0);
}

}  // namespace quor
