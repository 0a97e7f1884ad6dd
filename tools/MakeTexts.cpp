// Builds the message-text file QUOR.TX0 from data/messages/*.txt, and with
// a third argument a language set (QUOR_DE.TX0 from data/messages/de/): the
// texts of that folder over the default ones, each of its numbers one that
// the default texts define.
// Each source line is "<number> <text>" in UTF-8; '#' starts a comment line.
// Texts are encoded with the eleven DOS pair characters as DOS bytes and
// everything else as Windows-1252; a record is the text blank-padded to 39
// bytes, a blank and CR LF (42 bytes), record n at byte n * 42.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

struct Entry {
    std::string bytes;
    std::string where;
};

bool Encode(const std::string& utf8, std::string& out, std::string& why) {
    out.clear();
    for (char32_t c : Utf8Decode(utf8)) {
        u8 b;
        if (c == 0xFFFD || !UnicodeToCp1252(c, b)) {
            why = "character without a Windows-1252 byte";
            return false;
        }
        if (b < 32) {
            why = "control character";
            return false;
        }
        out += char(AnsiPairToDos(b));
    }
    return true;
}

// Reads every .txt file of a folder into texts; counts the errors.
int ReadFolder(const char* folder, std::map<long, Entry>& texts) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    if (ec) {
        std::cerr << "MakeTexts: cannot read " << folder << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end());
    int errors = 0;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string where = p.filename().string() + ":" + std::to_string(lineNo);
            std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            std::size_t digitsEnd = first;
            while (digitsEnd < line.size() && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') ++digitsEnd;
            if (digitsEnd == first || digitsEnd - first > 5 ||
                (digitsEnd < line.size() && line[digitsEnd] != ' ')) {
                std::cerr << where << ": expected \"<number> <text>\"\n";
                ++errors;
                continue;
            }
            long n = std::stol(line.substr(first, digitsEnd - first));
            std::string text = digitsEnd < line.size() ? line.substr(digitsEnd + 1) : std::string();
            std::string bytes, why;
            if (n > 32767) {
                std::cerr << where << ": number " << n << " out of range\n";
                ++errors;
            } else if (!Encode(text, bytes, why)) {
                std::cerr << where << ": " << why << "\n";
                ++errors;
            } else if (bytes.size() > 39) {
                std::cerr << where << ": text " << n << " has " << bytes.size() << " characters (at most 39)\n";
                ++errors;
            } else if (texts.count(n)) {
                std::cerr << where << ": number " << n << " already defined at " << texts[n].where << "\n";
                ++errors;
            } else {
                texts[n] = Entry{bytes, where};
            }
        }
    }
    return errors;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: MakeTexts <messages folder> <output file> [<language folder>]\n";
        return 2;
    }
    std::map<long, Entry> texts;
    if (ReadFolder(argv[1], texts)) return 1;
    if (argc == 4) {
        std::map<long, Entry> language;
        if (ReadFolder(argv[3], language)) return 1;
        int errors = 0;
        for (const auto& [n, e] : language) {
            if (!texts.count(n)) {
                std::cerr << e.where << ": number " << n << " has no default text\n";
                ++errors;
            }
            texts[n] = e;
        }
        if (errors) return 1;
    }
    std::error_code ec;
    long count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::string out;
    out.reserve(std::size_t(count) * 42);
    for (long n = 0; n < count; ++n) {
        std::string rec = texts.count(n) ? texts[n].bytes : std::string();
        rec.resize(40, ' ');
        rec += "\r\n";
        out += rec;
    }
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(out.data(), std::streamsize(out.size()));
        if (!o) {
            std::cerr << "MakeTexts: cannot write " << tmp << "\n";
            return 1;
        }
    }
    fs::rename(tmp, argv[2], ec);
    if (ec) {
        std::cerr << "MakeTexts: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
