// The generated help file Q4HELP.TXT: unique entry numbers, lines the
// reader shows whole, includes that resolve, and an entry for every
// registered command and every menu-bar item.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "shell/HelpTexts.h"
#include "shell/MainLoop.h"
#include "support/Fixture.h"

namespace quor {
namespace {

int Number(const std::string& line) {
    if (line.size() < 5) return -1;
    int v = 0;
    for (size_t k = 1; k <= 4; ++k) {
        if (line[k] < '0' || line[k] > '9') return -1;
        v = v * 10 + (line[k] - '0');
    }
    return v;
}

class HelpFileTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        std::ifstream in(std::string(QUOR_RUN_DIR) + "/Q4HELP.TXT", std::ios::binary);
        ASSERT_TRUE(in) << "Q4HELP.TXT is not generated";
        std::string line;
        int at = 0, current = -1;
        while (std::getline(in, line)) {
            ++at;
            ASSERT_TRUE(!line.empty() && line.back() == '\r') << "line " << at << " does not end in CR LF";
            line.pop_back();
            EXPECT_LE(line.size(), size_t(kHelpLineLength)) << "line " << at;
            if (line.empty()) continue;
            const int n = Number(line);
            if (line[0] == '#') {
                ASSERT_GE(n, 0) << "line " << at;
                EXPECT_TRUE(entries_.insert(n).second) << "entry " << n << " twice";
                current = n;
            } else if (line[0] == '$' && n != 0) {
                ASSERT_GE(n, 0) << "line " << at;
                includes_[current].insert(n);
            }
        }
    }
    std::set<int> entries_;
    std::map<int, std::set<int>> includes_;
};

TEST_F(HelpFileTest, IncludesResolveAndTheFixedEntriesExist) {
    for (const auto& [entry, targets] : includes_)
        for (int t : targets) EXPECT_TRUE(entries_.count(t)) << "entry " << entry << " includes missing " << t;
    for (int n : {6006, 7802, 7902, 7905, 7907, 7913}) EXPECT_TRUE(entries_.count(n)) << n;
}

TEST_F(HelpFileTest, EveryRegisteredCommandAndMenuBarItemHasAnEntry) {
    // Whoever registers a command writes its help entry in data/help.
    for (int code = 1; code < 9900; ++code) {
        const TCommandHandler h = CommandHandlerOf(TCommandCode(code));
        if (h && h != CommandNotAvailable) {
            EXPECT_TRUE(entries_.count(code)) << "command " << code << " has no help";
        }
    }
    std::ifstream menus(std::string(QUOR_SOURCE_DIR) + "/data/menus/menus.txt");
    ASSERT_TRUE(menus);
    std::string line;
    while (std::getline(menus, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, 2, "99") != 0) continue;
        const int code = std::stoi(line.substr(first, 4));
        EXPECT_TRUE(entries_.count(code)) << "menu-bar item " << code << " has no help";
    }
}

}  // namespace
}  // namespace quor
