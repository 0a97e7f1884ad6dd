// Every message number the code uses literally must have its text in
// data/messages. Call sites use literal numbers or constants named kMsg...
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace

TEST(MessageNumbers, EveryLiteralNumberInTheCodeHasItsText) {
    const std::set<long> defined = DefinedNumbers();
    const std::regex call(
        R"(\b(MessageText|MessageTextRaw|MessageTextIndented|ShowErrorNumber|AskMessage)\s*\(\s*(\d+)\b)");
    const std::regex named(R"(\bkMsg\w*\s*=\s*(\d+)\b)");
    std::ostringstream missing;
    quor::test::ForEachSourceFile([&](const std::string& file, const std::string& text) {
        for (const std::regex* re : {&call, &named}) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *re); it != std::sregex_iterator(); ++it) {
                const std::smatch& m = *it;
                long n = std::stol(m[m.size() - 1].str());
                if (re == &call && m[1] == "ShowErrorNumber" && n > 10000) continue;  // I/O results
                if (!defined.count(n)) missing << file << ": " << m[0].str() << "\n";
            }
        }
    });
    EXPECT_EQ(missing.str(), "") << "message numbers without a text in data/messages";
}
