// Builds the help file Q4HELP.TXT from data/help/*.txt (UTF-8, read in name
// order). "#nnnn title" starts entry nnnn, "$nnnn" includes entry nnnn,
// lines starting with "//" are notes of the source. Lines are encoded with
// the eleven DOS pair characters as DOS bytes and everything else as
// Windows-1252 and written with CR LF. Refused: a number used twice, a line
// of more than 100 characters, an include of a missing entry.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

// Compared with the encoded line, which has one byte per character, so an umlaut counts once
// although UTF-8 stores it in two bytes.
constexpr size_t kLineLength = 100;

// Encodes one line without its line end, one byte per code point. Stops at the first character it
// refuses, leaving only the part before it in out. Tabs are refused too, since the limit of 32
// applies to the Windows-1252 byte before the DOS mapping.
bool Encode(const std::string& utf8, std::string& out) {
    out.clear();
    for (char32_t c : Utf8Decode(utf8)) {
        u8 b;
        if (c == 0xFFFD || !UnicodeToCp1252(c, b) || b < 32) return false;
        out += char(AnsiPairToDos(b));
    }
    return true;
}

// Reads the digits at positions 1 to 4, behind the "#" or "$", and ignores what follows: "#0012
// Title" gives 12. A line shorter than five bytes or a non-digit gives -1, which no valid number
// can be.
int Number(const std::string& line) {
    if (line.size() < 5) return -1;
    int v = 0;
    for (size_t k = 1; k <= 4; ++k) {
        if (line[k] < '0' || line[k] > '9') return -1;
        v = v * 10 + (line[k] - '0');
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: MakeHelp <help folder> <output file>\n";
        return 2;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(argv[1], ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    if (ec) {
        std::cerr << "MakeHelp: cannot read " << argv[1] << "\n";
        return 1;
    }
    // Directory order is unspecified; sorting fixes the order of the output and which of two equal
    // numbers counts as the first.
    std::sort(files.begin(), files.end());
    // Errors are counted instead of ending the run, so one run reports the faulty lines of all
    // files.
    int errors = 0;
    std::map<int, std::string> defined;
    // Checked only after all files are read, because an include may stand before its entry.
    std::vector<std::pair<int, std::string>> includes;
    std::string out;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            // Binary mode keeps the CR of a CR LF source, and Encode would refuse it as a control
            // character.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string where = p.filename().string() + ":" + std::to_string(lineNo);
            if (line.rfind("//", 0) == 0) continue;
            std::string bytes;
            if (!Encode(line, bytes)) {
                std::cerr << where << ": character without a Windows-1252 byte or control character\n";
                ++errors;
                continue;
            }
            if (bytes.size() > kLineLength) {
                std::cerr << where << ": " << bytes.size() << " characters (at most 100)\n";
                ++errors;
            }
            if (!bytes.empty() && (bytes[0] == '#' || bytes[0] == '$')) {
                const int n = Number(bytes);
                if (n < 0) {
                    std::cerr << where << ": expected four digits after " << bytes[0] << "\n";
                    ++errors;
                } else if (bytes[0] == '#') {
                    // emplace keeps the existing place, so the message names the first definition.
                    if (!defined.emplace(n, where).second) {
                        std::cerr << where << ": entry " << n << " already at " << defined[n] << "\n";
                        ++errors;
                    }
                } else if (n != 0) {
                    // "$0000" is exempt from the check, but its line is still written.
                    includes.emplace_back(n, where);
                }
            }
            // Include lines go out as they stand; they are not expanded here.
            out += bytes + "\r\n";
        }
    }
    for (const auto& [n, where] : includes)
        if (!defined.count(n)) {
            std::cerr << where << ": includes entry " << n << ", which does not exist\n";
            ++errors;
        }
    if (errors) return 1;
    // Written under a temporary name first, so a failed write leaves an existing help file
    // untouched. The inner block closes the stream before the rename.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(out.data(), std::streamsize(out.size()));
        if (!o) {
            std::cerr << "MakeHelp: cannot write " << tmp << "\n";
            return 1;
        }
    }
    fs::rename(tmp, argv[2], ec);
    if (ec) {
        std::cerr << "MakeHelp: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
