// The text editor's Print and Printer setup in scripted runs of the text
// viewer: the print setup answered by the script, the job in the folder
// queue read back by pdftotext (every line of the text in order, wrapped
// inside the page's margins, page after page), cancel and a queue that
// refuses the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/PrintCommands.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Cp1252.h"
#include "shell/TextViewer.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "PrintSupport.h"

namespace quor {
namespace {

constexpr double kEditorPrintMargin = 42.5;  // 15 mm

// A list of more than two A4 pages: short lines, a tab, an empty line,
// Windows-1252 letters and one line far wider than any paper.
std::string EditorPrintList() {
    std::string text;
    for (int n = 1; n <= 140; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "T%03d end mill %d.%d mm", n, n % 12 + 1, n % 10);
        text += line;
        if (n == 20) text += "\tFr\xe4ser \xd8" "6";
        if (n == 40) text += "\r\n";
        if (n == 60) {
            text += " ";
            for (int k = 0; k < 40; ++k) text += "<" + std::to_string(1000 + k) + ">&";
        }
        text += "\r\n";
    }
    return text;
}

std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The printed lines (the words of one height joined), page after page; each
// word must lie inside the page's margins.
std::vector<std::string> PrintedLines(const std::vector<test::PdfPage>& pages) {
    std::vector<std::string> lines;
    for (const test::PdfPage& page : pages) {
        // pdftotext gives a page's words block by block: by height first.
        std::vector<test::PdfWord> words = page.words;
        std::stable_sort(words.begin(), words.end(), [](const test::PdfWord& a, const test::PdfWord& b) {
            return std::lround(a.yMin) != std::lround(b.yMin) ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        double lineY = -100;
        for (const test::PdfWord& w : words) {
            EXPECT_GE(w.xMin, kEditorPrintMargin - 1) << w.text;
            EXPECT_LE(w.xMax, page.width - kEditorPrintMargin + 1) << w.text;
            EXPECT_GE(w.yMin, kEditorPrintMargin - 1) << w.text;
            EXPECT_LE(w.yMax, page.height - kEditorPrintMargin + 3) << w.text;
            if (std::abs(w.yMin - lineY) > 2) {
                lines.emplace_back();
                lineY = w.yMin;
            }
            lines.back() += w.text;
        }
    }
    return lines;
}

// Every non-empty line of the text, in order, as one printed line or as
// the printed lines it was wrapped into; nothing else printed.
void ExpectEveryLineInOrder(const std::string& text, const std::vector<std::string>& printed) {
    std::size_t next = 0, from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string want = WithoutBlanks(Cp1252ToUtf8(text.substr(from, end - from)));
        std::string got;
        while (got.size() < want.size() && next < printed.size()) got += printed[next++];
        ASSERT_EQ(got, want) << "the text's line from byte " << from << ", up to printed line " << next;
        from = end + 1;
    }
    EXPECT_EQ(next, printed.size());
}

class TextEditorPrintTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!ParamBlock) NewParamBlock();
        // The viewer beside the tool column, down to the view's bottom.
        RightColumnLeft = 1100;
        ViewTop = 40;
        ViewBottom = 1000;
        PrinterChoice = TPrinterChoice();
        WriteAll(RunPath("LIST.TXT"), EditorPrintList());
    }
    void TearDown() override {
        PrinterChoice = TPrinterChoice();
        RightColumnLeft = keptColumn_;
        ViewTop = keptTop_;
        ViewBottom = keptBottom_;
        HeadlessTest::TearDown();
    }
    // The list in the text viewer with the script's keys, then Esc.
    void ShowList(const std::string& script) {
        Script(script + "wait 100\nkey Esc\n");
        EXPECT_FALSE(ShowTextFile75("LIST.TXT"));
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    const i16 keptColumn_ = RightColumnLeft, keptTop_ = ViewTop, keptBottom_ = ViewBottom;
    // Entry n of the editor's file menu: a tap on the menu's caption, the
    // outline moved down to the entry, Enter.
    std::string FileMenuEntry(int n) const {
        const TTextEditRequest r = TextFileRequest("LIST.TXT", 75, 0);
        std::string s = "polls 20\n" + test::MoveTap(r.left + 10, r.top + 29) + "wait 200\n";
        for (int k = 0; k < n; ++k) s += "key Down\n";
        return s + "key Enter\n";
    }
};

TEST_F(TextEditorPrintTest, CtrlPAndTheMenuEntryPrintEveryLinePageAfterPage) {
    const test::PrintQueueFolder queue(RunDir());
    struct Route {
        const char* what;
        bool landscape;
    } routes[] = {{"Ctrl+P on A4 portrait", false}, {"File, Print on A4 landscape", true}};
    int jobs = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        // The setup starts on the stored choice; F1 takes it as it is.
        PrinterChoice.Stored = true;
        PrinterChoice.Printer = "File queue";
        PrinterChoice.Orientation = route.landscape ? 1 : 0;
        const std::string print = route.landscape ? FileMenuEntry(5) : "key Ctrl+P\n";
        ShowList(print + "polls 20\nkey F1\n");
        ASSERT_EQ(queue.JobCount(), ++jobs);
        const std::string pdf = queue.Job(jobs, "pdf");
        ASSERT_FALSE(pdf.empty());
        char ticket[32];
        std::snprintf(ticket, sizeof ticket, "job-%04d.txt", jobs);
        EXPECT_NE(ReadAll(queue.Folder() + ticket).find("\ntitle=TextEditor\n"), std::string::npos);
        const std::vector<test::PdfPage> pages = test::PdfWords(pdf);
        ASSERT_GE(pages.size(), route.landscape ? 4u : 3u);
        for (const test::PdfPage& page : pages) EXPECT_EQ(page.width > page.height, route.landscape);
        ExpectEveryLineInOrder(ReadAll(RunPath("LIST.TXT")), PrintedLines(pages));
    }
}

TEST_F(TextEditorPrintTest, PrinterSetupOpensTheSetupAndCancelPrintsNothing) {
    const test::PrintQueueFolder queue(RunDir());
    test::BoxRecorder boxes;
    // Printer setup: the dialog, its resolution changed and taken.
    ShowList(FileMenuEntry(4) + "polls 20\nkey Enter\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext 300\nkey Enter\n");
    EXPECT_TRUE(PrinterChoice.Stored);
    EXPECT_EQ(PrinterChoice.Resolution, 300);
    // Cancel in the setup (from the menu), and in the print's setup.
    ShowList(FileMenuEntry(4) + "polls 20\nkey Enter\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext 150\nkey Esc\n");
    EXPECT_EQ(PrinterChoice.Resolution, 300);
    ShowList("key Ctrl+P\npolls 20\nkey Esc\n");
    ShowList(FileMenuEntry(5) + "polls 20\nkey Esc\n");
    EXPECT_EQ(queue.JobCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(queue.Folder()));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TextEditorPrintTest, AQueueThatRefusesTheJobSaysPrinterError) {
    const test::PrintQueueFolder queue(RunDir());
    // The queue cannot put its job in place: the job's name is a folder
    // that holds a file.
    std::filesystem::create_directories(queue.Folder() + "job-0001.pdf/held");
    test::BoxRecorder boxes;
    ShowList("key Ctrl+P\npolls 20\nkey F1\n");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Printer error!"});
    EXPECT_EQ(queue.JobCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(RunPath("QLIST.PDF")));
}

}  // namespace
}  // namespace quor
