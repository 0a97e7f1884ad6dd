// The listing printout in a scripted run of the whole program: the current
// layer holds records of every kind; "Print listing" from the Import /
// Export menu asks, is answered yes, and the folder queue then holds a PDF
// whose text (pdftotext) is the golden listing, page by page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "exchange/ListingRecords.h"
#include "exchange/VectorListingCommand.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "PrintSupport.h"

namespace quor {
namespace {

std::string ListingRunLayer;  // the current layer's file, as the program names it

void ListingRunArrange() {
    ListingRunLayer = CurrentLayerFile();
    const std::vector<TVectorRecord> rs = test::ListingFixtureRecords();
    std::string os;
    ASSERT_EQ(sys::ToOsPath(ListingRunLayer, true, os), 0);
    test::WriteJobFile(os, rs);
    std::string s = "wait 300\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, kPrintListingCommand) +
                    "answer yes\nwait 1000\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

// Pages of lines, each line its words.
std::vector<std::vector<std::string>> ListingRunPages(const std::string& text) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    auto flush = [&] {
        std::istringstream in(line);
        std::string w, words;
        while (in >> w) words += (words.empty() ? "" : " ") + w;
        if (!words.empty()) pages.back().push_back(words);
        line.clear();
    };
    for (char c : text) {
        if (c == '\f') {
            flush();
            pages.emplace_back();
        } else if (c == '\n') {
            flush();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    flush();
    while (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

class ListingRun : public test::ProgramRun {};

TEST_F(ListingRun, PrintListingFromTheMenuGoesToTheQueue) {
    WriteParams(1, 0);
    const test::PrintQueueFolder queue(RunDir());
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ListingRunArrange; }, false), kExitQuitMessage);
    ASSERT_EQ(queue.JobCount(), 1) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string pdf = queue.Job(1, "pdf");
    ASSERT_FALSE(pdf.empty());
    const test::ArgvResult text = test::RunArgv({"pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(text.code, 0) << text.err;
    const std::string golden = ReadAll(test::GoldenPath("vector_listing.txt"));
    ASSERT_FALSE(golden.empty());
    const auto printed = ListingRunPages(text.out), expected = ListingRunPages(golden);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(LogHas("#3235 : "));
}

}  // namespace
}  // namespace quor
