// Every message number the code uses literally must have its text in
// data/messages. Call sites use literal numbers or constants named kMsg...
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/Fixture.h"

namespace fs = std::filesystem;

namespace {

std::set<long> DefinedNumbers() {
    std::set<long> out;
    for (const auto& e : fs::directory_iterator(fs::path(QUOR_SOURCE_DIR) / "data" / "messages")) {
        if (e.path().extension() != ".txt") continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            std::size_t p = line.find_first_not_of(" \t");
            if (p == std::string::npos || line[p] == '#' || !std::isdigit(static_cast<unsigned char>(line[p])))
                continue;
            out.insert(std::stol(line.substr(p)));
        }
    }
    return out;
}

// The matches of re in text, left to right, as std::sregex_iterator finds
// them, where every match begins with one of the anchors: the expression is
// tried only where an anchor stands (it is slow in the unoptimised test
// build, and most of the text cannot match).
template <typename F>
void ForEachAnchoredMatch(const std::string& text, const std::regex& re, std::initializer_list<const char*> anchors,
                          F&& f) {
    std::set<std::size_t> starts;
    for (const char* a : anchors)
        for (std::size_t p = text.find(a); p != std::string::npos; p = text.find(a, p + 1)) starts.insert(p);
    std::size_t end = 0;
    for (const std::size_t p : starts) {
        if (p < end) continue;
        std::smatch m;
        const auto flags = std::regex_constants::match_continuous |
                           (p > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
        if (!std::regex_search(text.begin() + std::ptrdiff_t(p), text.end(), m, re, flags)) continue;
        end = p + std::size_t(m.length(0));
        f(m);
    }
}

}  // namespace

TEST(MessageNumbers, EveryLiteralNumberInTheCodeHasItsText) {
    const std::set<long> defined = DefinedNumbers();
    const std::regex call(
        R"(\b(MessageText|MessageTextRaw|MessageTextIndented|ShowErrorNumber|AskMessage)\s*\(\s*(\d+)\b)");
    const std::regex named(R"(\bkMsg\w*\s*=\s*(\d+)\b)");
    std::ostringstream missing;
    quor::test::ForEachSourceFile([&](const std::string& file, const std::string& text) {
        const auto check = [&](const std::smatch& m, bool isCall) {
            const long n = std::stol(m[m.size() - 1].str());
            if (isCall && m[1] == "ShowErrorNumber" && n > 10000) return;  // I/O results
            if (!defined.count(n)) missing << file << ": " << m[0].str() << "\n";
        };
        ForEachAnchoredMatch(text, call, {"MessageText", "ShowErrorNumber", "AskMessage"},
                             [&](const std::smatch& m) { check(m, true); });
        ForEachAnchoredMatch(text, named, {"kMsg"}, [&](const std::smatch& m) { check(m, false); });
    });
    EXPECT_EQ(missing.str(), "") << "message numbers without a text in data/messages";
}
