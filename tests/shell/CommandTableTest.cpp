#include <fstream>
#include <set>
#include <sstream>

#include "shell/CommandTable.h"
#include "support/Fixture.h"

namespace quor {
namespace {

struct GoldenEntry {
    int code;
    std::string keyword;
};

std::vector<GoldenEntry> ReadGolden() {
    std::ifstream in(test::GoldenPath("command_table.txt"));
    std::vector<GoldenEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        GoldenEntry e;
        ls >> e.code >> e.keyword;
        out.push_back(e);
    }
    return out;
}

TEST(CommandTable, MatchesTheGoldenTableSlotBySlot) {
    auto golden = ReadGolden();
    ASSERT_EQ(golden.size(), 703u);
    TCommandTable t;
    for (TCommandEntry& e : t.slots) e.code = 0x5A5A, e.keyword = "stale";  // the builder must not rely on a cleared table
    BuildCommandTable(t);
    std::set<int> codes;
    for (int s = 1; s <= 703; ++s) {
        EXPECT_EQ(int(t[s].code), golden[std::size_t(s - 1)].code) << "slot " << s;
        EXPECT_EQ(t[s].keyword.Str(), golden[std::size_t(s - 1)].keyword) << "slot " << s;
        codes.insert(std::abs(t[s].code));
    }
    EXPECT_EQ(codes.size(), 703u);
    EXPECT_EQ(codes.count(0), 0u);
    for (int s : {704, 705}) {
        EXPECT_EQ(int(t[s].code), 0);
        EXPECT_EQ(int(t[s].keyword.len), 0);
        for (char c : t[s].keyword.chars) EXPECT_EQ(c, 0);
    }
}

TEST(CommandTable, SelectionCommandsAreTheNegativeEntries) {
    // The list of selection commands has 26 entries.
    const std::set<int> expected = {51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 66,
                                    67, 68, 70, 71, 73, 75, 76, 643, 702, 703, 705, 706, 1405};
    TCommandTable t;
    BuildCommandTable(t);
    std::set<int> negative;
    for (int s = 1; s <= kCommandSlots; ++s)
        if (t[s].code < 0) negative.insert(-t[s].code);
    EXPECT_EQ(negative, expected);
}

class CommandLookup : public test::RunDirTest {};

TEST_F(CommandLookup, LookupRules) {
    struct Case {
        TCommandCode code;
        const char* keyword;
        TCommandCode after;
    };
    const Case cases[] = {
        {68, "KOPIEREN", -68},   // selection command: the code turns negative
        {3011, "OEFFNEN", 3011}, {3012, "OEFFNEN", 3012},
        {9901, "", 9901},        // not in the table
        {-68, "", -68},          // a negative code finds nothing
        {0, "", 0},              // the empty slot
        {1405, "SIGN", -1405},   {9999, "ProgEnde", 9999},
    };
    for (const Case& c : cases) {
        TCommandCode code = c.code;
        EXPECT_EQ(LookupCommandKeyword(code), c.keyword) << c.code;
        EXPECT_EQ(code, c.after) << c.code;
    }
}

TEST_F(CommandLookup, KeywordOfCommandLeavesTheCallersCode) {
    const TCommandCode code = 68;
    EXPECT_EQ(KeywordOfCommand(code), "KOPIEREN");
    EXPECT_TRUE(IsSelectionCommand(68));
    EXPECT_FALSE(IsSelectionCommand(69));
}

TEST_F(CommandLookup, TablesAreBuiltOnceAndFreed) {
    EXPECT_EQ(CommandTable, nullptr);
    EnsureCommandTable();
    ASSERT_NE(CommandTable, nullptr);
    const TCommandTable* first = CommandTable.get();
    EnsureCommandTable();
    EXPECT_EQ(CommandTable.get(), first);
    FreeMenuTables();
    EXPECT_EQ(CommandTable, nullptr);
}

}  // namespace
}  // namespace quor
