#include "utilities/AddressList.h"

#include <algorithm>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "utilities/FolderTools.h"
#include "utilities/UtilitySettings.h"

namespace quor {

namespace {

constexpr u16 kMsgWordLimit = 17310;
constexpr u16 kMsgCodeLimit = 17311;
constexpr u16 kMsgAddressFolderNotSet = 17301;
constexpr const char* kIncludeCodes = "\xA7U;\xA7" "DKA;\xA7KA-5;\xA7KA-6;\xA7" "DTO;\xA7TO-7;\xA7" "DMO;\xA7MO-7;\xA7U+";
constexpr const char* kExcludeCodes = "\xA7KAA7;\xA7KA-7;\xA7QR;\xA7" "BB;\xA7" "0";
constexpr std::size_t kMaxCodeLength = 10;
constexpr const char* kSection = "\xA7";

std::string AddressText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// A fixed code list split at ";".
std::vector<std::string> CodeList(const char* list) {
    std::vector<std::string> codes;
    std::string cur;
    for (const char* p = list;; ++p) {
        if (*p == ';' || *p == 0) {
            if (int(codes.size()) >= kMaxAddressWords) {
                ShowInfo(AddressText(kMsgCodeLimit));
                break;
            }
            codes.push_back(cur.substr(0, kMaxCodeLength));
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    return codes;
}

bool HasAnyCode(const std::string& line, const std::vector<std::string>& codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const std::string& c) { return Has(line, c.c_str()); });
}

// The word rule: 1 good, -1 faulty, 0 ends the check of the line.
int AddressWordRule(const std::string& w) {
    if (w == "eMail" || w == "..eMail") return 1;
    if (Has(w, "@")) return Has(w, "..") ? -1 : 1;
    if (!Has(w, kSection)) return 1;
    for (const char* exact : {"\xA7WV", "\xA7U", "\xA7" "0", "\xA7" "BB", "\xA7Uen", "\xA7" "DKA", "\xA7" "DMO", "\xA7" "DTO"})
        if (w == exact) return 1;
    for (const char* head : {"\xA7KA-", "\xA7KAA", "\xA7MO-", "\xA7TO-", "\xA7NI-", "\xA7U+1-", "\xA7U+2-", "\xA7U+3-",
                             "\xA7QR1-", "\xA7QR2-", "\xA7QR3-"})
        if (StartsWith(w, head)) return 1;
    if (w == "\xA7Herr" || w == "\xA7" "Frau") return 0;
    return -1;
}

std::string TabsToBlanks(std::string s) {
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

// The words of a line; the overflow box shown.
std::vector<std::string> WordsShown(const std::string& line) {
    bool overflow = false;
    std::vector<std::string> words = AddressWords(line, overflow);
    if (overflow) ShowInfo(AddressText(kMsgWordLimit));
    return words;
}

// Runs each line of the address file that takes part; false without folder.
template <typename Each>
bool ForEachAddressLine(const char* outName, const std::string& firstLine, Each each) {
    const std::string folder = UtilityFolder(kAddressFolderSetting);
    if (folder.empty()) {
        ShowInfo(AddressText(kMsgAddressFolderNotSet) + "\r\n" + kAddressFolderSetting);
        return false;
    }
    // Each write is judged at once: the reads of the address file take up
    // the pending I/O result.
    WriteListBeside(folder + outName, [&](TFile& out) {
        if (!firstLine.empty()) sys::WriteLn(out, firstLine);
        if (IOResult() != 0) return false;
        TTextFile in;
        Assign(in, folder + kAddressFile);
        if (!ResetTX(in)) return true;
        std::string line;
        bool written = true;
        while (written && !sys::Eof(in)) {
            ReadLnL(in, line);
            if (CamError != 0) break;
            if (AddressLineTakesPart(line)) each(out, line);
            written = IOResult() == 0;
        }
        Close(in);
        return written;
    });
    return true;
}

}  // namespace

std::vector<std::string> AddressWords(const std::string& line, bool& overflow) {
    std::vector<std::string> words(1);
    overflow = false;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (int(words.size()) >= kMaxAddressWords) {
                overflow = true;
                break;
            }
            words.emplace_back();
        } else if (words.back().size() < 255) {
            words.back() += c;
        }
    }
    return words;
}

std::string Salutation(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool herr = Has(words[i], "Herr");
        if (!herr && !Has(words[i], "Frau")) continue;
        if (i + 1 >= words.size()) break;
        return std::string(herr ? "Sehr geehrter Herr " : "Sehr geehrte Frau ") + words[i + 1] + ",";
    }
    return "Sehr geehrte Damen und Herren,";
}

bool AddressLineTakesPart(const std::string& line) { return Has(line, "@") && Has(line, kSection); }

bool AddressLineSelected(const std::string& line) {
    return AddressLineTakesPart(line) && HasAnyCode(line, CodeList(kIncludeCodes)) &&
           !HasAnyCode(line, CodeList(kExcludeCodes));
}

bool AddressLineFaulty(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        const int r = AddressWordRule(w);
        if (r < 0) return true;
        if (r == 0) return false;
    }
    return false;
}

std::string LetterAddress(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        if (!Has(w, "@")) continue;
        std::string a = w;
        while (!a.empty() && (a.back() == ' ' || a.back() == ',' || a.back() == ';')) a.pop_back();
        return a;
    }
    return std::string();
}

bool CheckAddressFile() {
    return ForEachAddressLine(kAddressFaultFile, std::string(), [](TTextFile& out, const std::string& line) {
        const std::string plain = TabsToBlanks(line);
        if (AddressLineFaulty(WordsShown(plain))) sys::WriteLn(out, "F: " + plain);
    });
}

bool BuildLetterList() {
    return ForEachAddressLine(kLetterListFile, "eMail\tAnrede", [](TTextFile& out, const std::string& line) {
        if (!AddressLineSelected(line)) return;
        const std::vector<std::string> words = WordsShown(TabsToBlanks(line));
        const std::string address = LetterAddress(words);
        if (!address.empty()) sys::WriteLn(out, address + "\t" + Salutation(words));
    });
}

}  // namespace quor
