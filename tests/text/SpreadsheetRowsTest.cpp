// The spreadsheet rows of the text-store menu: line ends of an export (LF,
// CR LF, lone CR, NUL bytes), the cell split (empty cells, more than 41),
// the numbered work file and finding rows past 9999 by their whole number,
// checked against python3's csv reader; a fuzz run through the files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "text/SpreadsheetRows.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

class SpreadsheetRows : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (ParamBlock == nullptr) NewParamBlock();
    }
    // The export written, copied into the work file and numbered.
    TExportCopy Import(const std::string& bytes) {
        WriteAll(RunPath("EXPORT.TXT"), bytes);
        const TExportCopy c = CopyExportToWorkFile(RunPath("EXPORT.TXT"));
        if (c.ok) NumberSpreadsheetRows();
        return c;
    }
    std::vector<std::string> Oracle(const std::vector<int>& rows) {
        std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/text/spreadsheet_oracle.py " +
                          RunPath("EXPORT.TXT") + " " + RunPath(kSpreadsheetFile);
        for (int r : rows) cmd += " " + std::to_string(r);
        std::vector<std::string> out;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return out;
        std::string all;
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) all.append(buf, n);
        pclose(pipe);
        std::size_t from = 0;
        for (std::size_t nl; (nl = all.find('\n', from)) != std::string::npos; from = nl + 1)
            out.push_back(all.substr(from, nl - from));
        return out;
    }
    static std::string Joined(const std::vector<std::string>& cells) {
        std::string s;
        for (std::size_t k = 0; k < cells.size(); ++k) s += (k ? "\x1f" : "") + cells[k];
        return s;
    }
};

TEST_F(SpreadsheetRows, LineEndsAndCells) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } lineCases[] = {
        {"a\tb\r\nc\td\r\n", {"a\tb", "c\td"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\r\nc", {"a", "b", "", "c"}},
        {std::string("x\0y\n", 4), {"x y"}},
        {"", {}},
        {"\r\n\n", {"", ""}},
    };
    for (const auto& c : lineCases) EXPECT_EQ(SplitExportLines(c.bytes), c.lines) << c.bytes;

    const struct {
        std::string row;
        std::vector<std::string> cells;
    } cellCases[] = {
        {"Anna\tMeier\tRoom 12", {"Anna", "Meier", "Room 12"}},
        {"a\t\tc", {"a", "", "c"}},
        {"a\tb\t", {"a", "b"}},
        {"\t", {""}},
        {"", {}},
        {"no tab", {"no tab"}},
    };
    for (const auto& c : cellCases) EXPECT_EQ(SplitSpreadsheetCells(c.row), c.cells) << c.row;
    std::string wide;
    for (int k = 1; k <= 50; ++k) wide += std::to_string(k) + "\t";
    const std::vector<std::string> cut = SplitSpreadsheetCells(wide);
    ASSERT_EQ(cut.size(), std::size_t(kMaxSpreadsheetCells));
    EXPECT_EQ(cut.back(), "41");

    // An empty cell keeps its line in the exchange file.
    ASSERT_TRUE(WriteCellsToExchange({"a", "", "c"}));
    EXPECT_EQ(ReadAll(RunPath("HS05.TMP")), "a\r\n \r\nc\r\n");
    EXPECT_EQ(SpreadsheetRowsPerSign(6, 3), 2);
    EXPECT_EQ(SpreadsheetRowsPerSign(7, 3), 2);
    EXPECT_EQ(SpreadsheetRowsPerSign(6, 0), 0) << "a reference row without cells fills nothing";
    EXPECT_EQ(SpreadsheetRowsPerSign(2, 3), 0);
}

TEST_F(SpreadsheetRows, RowsPast9999AreFoundByTheirWholeNumber) {
    EXPECT_EQ(SpreadsheetRowPrefix(7), "0007: ");
    EXPECT_EQ(SpreadsheetRowPrefix(10500), "10500: ");
    std::string bytes;
    for (int r = 1; r <= 12000; ++r) bytes += "name " + std::to_string(r) + "\tcity\t" + std::to_string(r * 3) + "\r\n";
    const TExportCopy c = Import(bytes);
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.hasTab);
    EXPECT_EQ(c.rows, 12000);
    EXPECT_EQ(LoadSpreadsheetState().rowCount, 12000);
    EXPECT_EQ(CountSpreadsheetRows(), 12000);
    EXPECT_EQ(ReadSpreadsheetRow(10500), "name 10500\tcity\t31500") << "not row 1050 by its first four digits";
    EXPECT_EQ(ReadSpreadsheetRow(1050), "name 1050\tcity\t3150");
    EXPECT_EQ(ReadSpreadsheetRow(12001), "");
    EXPECT_EQ(ReadSpreadsheetRow(0), "");
    const std::vector<std::string> o = Oracle({1, 10500, 12000});
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0], "numbering ok");
    EXPECT_EQ(o[2], Joined(SplitSpreadsheetCells(ReadSpreadsheetRow(10500))));
    EXPECT_EQ(o[3], Joined(SplitSpreadsheetCells(ReadSpreadsheetRow(12000))));
}

TEST_F(SpreadsheetRows, AwkwardExportsReadAsPythonReadsThem) {
    std::string huge(10000, 'x');
    huge[5000] = '\t';
    std::string many;
    for (int k = 0; k < 60; ++k) many += "c" + std::to_string(k) + "\t";
    const std::string bytes = "a\t\tc\rlone\tcr\r\n" + huge + "\n" + many + "\r\n" + std::string("nul\0in\tcell", 11);
    const TExportCopy c = Import(bytes);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.rows, 5);
    EXPECT_EQ(c.longest, 10000);
    const std::vector<std::string> o = Oracle({1, 2, 3, 4, 5});
    ASSERT_EQ(o.size(), 6u);
    EXPECT_EQ(o[0], "numbering ok");
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(o[std::size_t(r)], Joined(SplitSpreadsheetCells(ReadSpreadsheetRow(r)))) << "row " << r;

    // No tab anywhere: no export.
    EXPECT_FALSE(Import("one\r\ntwo\r\n").hasTab);
    // A missing export is refused and the work file stays.
    EXPECT_FALSE(CopyExportToWorkFile(RunPath("NONE.TXT")).ok);
}

TEST_F(SpreadsheetRows, StateAndProposal) {
    StoreSpreadsheetState({5, 2});
    const TSpreadsheetState s = LoadSpreadsheetState();
    EXPECT_EQ(s.rowCount, 5);
    EXPECT_EQ(s.lastRow, 2);
    EXPECT_EQ(ProposedSpreadsheetRow({5, 2}), 3);
    EXPECT_EQ(ProposedSpreadsheetRow({5, 5}), 5) << "after the last row the last row again";
    EXPECT_EQ(ProposedSpreadsheetRow({0, 0}), 0);
    EXPECT_EQ(ProposedSpreadsheetRow({-3, 7}), 0);
    EXPECT_EQ(ProposedSpreadsheetRow({4, -9}), 1);
}

// Mutated exports through the files: every row read back equals the line
// of the export, cut into at most 41 cells. QUOR_FUZZ_SHEETS for long runs.
TEST_F(SpreadsheetRows, FuzzedExportsReadBackTheirLines) {
    const std::vector<std::string> seeds = {
        "Anna\tMeier\t12\r\nBen\tOtt\t13\r\n", "x\ty\rz\t\t\n\n" + std::string(300, 'q') + "\t1",
        std::string("a\0b\tc\r\n", 8) + "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t"
                                         "23\t24\t25\t26\t27\t28\t29\t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t40\t41\t42\t43"};
    std::mt19937 rng(1382);
    const int cases = test::FuzzCases("QUOR_FUZZ_SHEETS", 300);
    for (int k = 0; k < cases; ++k) {
        const std::string bytes = test::MutateOutsideBytes(seeds[std::size_t(k) % seeds.size()], rng, 7);
        const TExportCopy c = Import(bytes);
        ASSERT_TRUE(c.ok) << k;
        const std::vector<std::string> lines = SplitExportLines(bytes);
        ASSERT_EQ(c.rows, i32(lines.size())) << k;
        ASSERT_EQ(CountSpreadsheetRows(), c.rows) << k;
        for (i32 r = 1; r <= std::min<i32>(c.rows, 6); ++r) {
            const std::string row = ReadSpreadsheetRow(r);
            ASSERT_EQ(row, lines[std::size_t(r - 1)]) << k << " row " << r;
            const std::vector<std::string> cells = SplitSpreadsheetCells(row);
            ASSERT_LE(cells.size(), std::size_t(kMaxSpreadsheetCells)) << k;
            for (const std::string& cell : cells) ASSERT_EQ(cell.find_first_of("\t\r\n"), std::string::npos) << k;
        }
        ASSERT_EQ(ReadSpreadsheetRow(c.rows + 1), "") << k;
    }
}

}  // namespace
}  // namespace quor
