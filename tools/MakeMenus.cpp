// Builds the menu file QUOR.TXT from data/menus/menus.txt.
// Each record is 26 lines of 42 bytes: caption (1-18, blank-padded to 28),
// icon-panel flag (29), blanks (30-35), hot key (36), the command number as
// four digits (37-40) and CR LF. Record n starts at byte n * 1092; records the
// source does not name are blank lines with the number 0000, so that every
// line of the file converts. Captions are encoded with the eleven DOS pair
// characters as DOS bytes and everything else as Windows-1252.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Cp1252.h"

using namespace quor;

namespace {

// The layout adds up to 26 * 42 = 1092 bytes a record, so record 44 starts at byte 48048. Changing
// either size moves every later record and breaks the column positions in LineBytes.
constexpr int kLineSize = 42;
constexpr int kRecordLines = 26;
constexpr int kMaxRecord = 999;

// The defaults make a blank entry: spaces everywhere and command 0, which prints as 0000. Gaps and
// padding both rely on this.
struct Line {
    std::string caption;  // encoded bytes
    char hotKey = ' ';
    char flag = ' ';
    int code = 0;
};

struct Record {
    bool bar = false;
    std::vector<Line> lines;
};

// Turns each character into exactly one byte, so the size of the result is also the caption's
// width in columns. On false, out holds only the characters before the bad one. The
// control-character test looks at the Windows-1252 byte, before the DOS mapping.
bool Encode(const std::string& utf8, std::string& out) {
    out.clear();
    for (char32_t c : Utf8Decode(utf8)) {
        u8 b;
        if (c == 0xFFFD || !UnicodeToCp1252(c, b) || b < 32) return false;
        out += char(AnsiPairToDos(b));
    }
    return true;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Indexes here count from 0, so s[28] is column 29. The result stays 42 bytes only if the caption
// fits and the code prints as exactly four digits; main counts an error for anything else, and
// then nothing is written.
std::string LineBytes(const Line& l) {
    std::string s(kLineSize, ' ');
    s.replace(0, l.caption.size(), l.caption);
    s[28] = l.flag;
    s[35] = l.hotKey;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", l.code);
    s.replace(36, 4, digits);
    s[40] = '\r';
    s[41] = '\n';
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: MakeMenus <menus.txt> <output file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "MakeMenus: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<int, Record> records;
    Record* current = nullptr;
    int errors = 0;
    std::string text;
    int lineNo = 0;
    // Only reports and counts. Parsing goes on unless the caller skips the entry, so one run can
    // list several mistakes.
    auto fail = [&](const std::string& why) {
        std::cerr << argv[1] << ":" << lineNo << ": " << why << "\n";
        ++errors;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // The file is opened in binary mode, so a CR LF source still has its CR here, which would
        // otherwise end up in the caption.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos || text[first] == '#') continue;
        std::istringstream ls(text);
        std::string word;
        ls >> word;
        if (word == "record") {
            int n = -1;
            std::string title;
            ls >> n;
            // The rest of the line is a title for the reader of the source; it is read and
            // dropped.
            std::getline(ls, title);
            if (n < 0 || n > kMaxRecord) {
                fail("record number out of range");
                current = nullptr;
                continue;
            }
            if (records.count(n)) fail("record " + std::to_string(n) + " given twice");
            // Inserting into a std::map does not move existing elements, so this pointer stays
            // good while entries are appended.
            current = &records[n];
            current->bar = n == 0 || n == 44;  // the two menu bars
            continue;
        }
        if (!current) {
            fail("entry outside a record");
            continue;
        }
        Line line;
        // A gap keeps the default line and takes up one of the 26 places, pushing later entries
        // down.
        if (word == "gap") {
            line.code = 0;
        } else {
            // <code> <hot key> <flag> <caption>
            std::size_t p = first;
            std::size_t e = text.find(' ', p);
            std::string codeText = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
            // For "12 S . Save", e is 2: the hot key is at 3, the flag at 5 and the caption starts
            // at 7. The length test comes first so that the indexing stays inside the text.
            if (e == std::string::npos || e + 5 > text.size() || text[e + 2] != ' ' || text[e + 4] != ' ') {
                fail("expected \"<code> <hot key> <flag> <caption>\"");
                continue;
            }
            try {
                std::size_t used = 0;
                line.code = std::stoi(codeText, &used);
                // stoi stops at the first non-digit, so "12x" gives 12 with used at 2; comparing
                // with the full length 3 rejects it through the same catch.
                if (used != codeText.size()) throw std::invalid_argument(codeText);
            } catch (const std::exception&) {
                fail("bad command number \"" + codeText + "\"");
                continue;
            }
            if (line.code < 0 || line.code > 9999) fail("command number out of range");
            char hk = text[e + 1], flag = text[e + 3];
            std::string caption = text.substr(e + 5);
            while (!caption.empty() && caption.back() == ' ') caption.pop_back();
            if (!Encode(caption, line.caption)) fail("caption character without a Windows-1252 byte");
            // Menu bar captions have a tighter limit than those of other records. Trailing spaces
            // are already gone and do not count.
            std::size_t maxLen = current->bar ? 15 : 18;
            if (line.caption.size() > maxLen)
                fail("caption longer than " + std::to_string(maxLen) + " characters");
            if (line.caption.size() > 18) line.caption.resize(18);
            if (flag != '.' && flag != '0' && flag != '2' && flag != '3') fail("panel flag must be . 0 2 or 3");
            line.flag = flag == '.' ? ' ' : flag;
            if (hk != '.') {
                bool found = false;
                // The match ignores ASCII case, and the key is stored in upper case: "s" is
                // accepted for "Save" and written as "S".
                for (char c : line.caption) found = found || UpperAscii(c) == UpperAscii(hk);
                if (!found) fail("hot key not in the caption");
                line.hotKey = UpperAscii(hk);
            }
        }
        // Tested before the append, so the 26th line is accepted and the 27th refused.
        if (current->lines.size() >= std::size_t(kRecordLines)) {
            fail("more than 26 lines in a record");
            continue;
        }
        current->lines.push_back(line);
    }
    // Any error ends the run before the output is opened, so an existing output file is left as it
    // was.
    if (errors) return 1;
    if (records.empty()) {
        std::cerr << "MakeMenus: no records in " << argv[1] << "\n";
        return 1;
    }
    int last = records.rbegin()->first;
    std::string out;
    const Line blank;
    // Runs over every number up to the highest, not just the named ones, because a record is found
    // by its offset. If only 0 and 3 are named, four records are written, 4368 bytes.
    for (int n = 0; n <= last; ++n) {
        auto it = records.find(n);
        for (int i = 0; i < kRecordLines; ++i) {
            const Line& l = (it != records.end() && i < int(it->second.lines.size())) ? it->second.lines[std::size_t(i)]
                                                                                       : blank;
            out += LineBytes(l);
        }
    }
    // Binary mode keeps the CR LF pairs from LineBytes as they are; text mode on Windows would add
    // another CR and break the 42-byte lines.
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o.write(out.data(), std::streamsize(out.size()));
    // A failed open also shows up here, since write does nothing on a stream already in a failed
    // state.
    if (!o) {
        std::cerr << "MakeMenus: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
