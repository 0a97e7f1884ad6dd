// Printing in a scripted run of the whole program: a rectangle drawn from
// the Draw menu, then "Print drawing" from the Import / Export menu with the
// layer dialog, the print settings (frame and caption switched on) and the
// print setup answered by the script, a PNG of each dialog; the folder
// queue then holds one PDF whose caption pdftotext reads and whose pixels
// pdftoppm shows as the rectangle; "Print" then plots it at 1:1. Where no
// print server answers, both stop at a box that says why.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/PrintCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PrintQueue.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "PrintSupport.h"

namespace quor {
namespace {

std::string gPrintRunDir;
// No print server answers: each printout's setup gives way to the box that
// says why, which the script looks at and confirms.
bool gPrintRunNoServer = false;
std::vector<std::string> gPrintRunBoxes;
TMessageBoxHooks gPrintRunScreenBoxes;

// The boxes' texts noted on their way to the screen.
i32 NotedBox(std::string_view caption, std::string_view text, u16 flags) {
    gPrintRunBoxes.emplace_back(text);
    return gPrintRunScreenBoxes.show(caption, text, flags);
}

void ArrangePrintRun() {
    if (gPrintRunNoServer) {
        gPrintRunScreenBoxes = GetMessageBoxHooks();
        TMessageBoxHooks noted = gPrintRunScreenBoxes;
        noted.show = NotedBox;
        SetMessageBoxHooks(noted);
    }
    // Layer 0's tool has a changer station, so the export does not ask.
    TToolRecord tool{};
    GetTool(tool, 0);
    tool.WSt = 1;
    PutTool(tool, 0);
    std::string s = "wait 2500\n";
    // The rectangle from (10, 10) to (50, 30), by its key in the Draw menu.
    s += "move 600 500\nwait 50\nkey Alt+D\nwait 50\nkey R\nwait 100\n" + test::TypeAndEnter("10 10") +
         test::TypeAndEnter("50 30") + test::kToMenus;
    // Print drawing: the layer dialog's action button (the layers flagged).
    s += "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 3232) + "wait 500\n";
    const TLayerChoiceLayout chooser = LayoutLayerChoice(8, LayerCount, 4, ScreenWidth, ScreenHeight);
    s += "png " + gPrintRunDir + "layer-dialog.png\n" + test::TapCentre(chooser.actionButton) + "wait 800\n";
    // The print settings: fit and rendering kept, frame and caption on.
    s += "png " + gPrintRunDir + "print-settings.png\n";
    s += "key Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey J\nwait 50\nkey Enter\nwait 50\nkey J\n"
         "wait 50\nkey F1\nwait 500\n";
    // The print setup: the queue's printer, A4 portrait, 600 dpi; with no
    // server the box in its place.
    const std::string setup = gPrintRunNoServer ? "answer ok\nwait 300\n" : "key F1\nwait 1000\n";
    s += "png " + gPrintRunDir + "print-setup.png\n" + setup;
    // Print (3134): the layer dialog, the print setup, the 1:1 plot.
    s += "key Alt+O\nwait 300\n" + test::MenuListEntry(3, 3134) + "wait 500\n";
    const TLayerChoiceLayout ranged = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    s += test::TapCentre(ranged.actionButton) + "wait 800\n" + setup;
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class PrintRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gPrintRunDir = RunPath("");
        ShellServices.startWindow = ArrangePrintRun;
        gPrintRunNoServer = false;
        gPrintRunBoxes.clear();
        gPrintRunScreenBoxes = TMessageBoxHooks();
    }
    void TearDown() override {
        if (gPrintRunScreenBoxes.show) SetMessageBoxHooks(gPrintRunScreenBoxes);
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(PrintRun, PrintDrawingAndThePlotFromTheMenu) {
    const test::PrintQueueFolder queue(RunDir());
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(queue.JobCount(), 2) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string pdf = queue.Job(1, "pdf");
    ASSERT_FALSE(pdf.empty());
    for (const char* shot : {"layer-dialog.png", "print-settings.png", "print-setup.png"}) {
        Image img;
        EXPECT_TRUE(LoadPng(RunPath(shot), img)) << shot;
        // QUOR_TEST_PNG_DIR keeps the dialogs' pictures for a look.
        if (const char* dir = std::getenv("QUOR_TEST_PNG_DIR"))
            std::filesystem::copy_file(RunPath(shot), std::string(dir) + "/" + shot,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The caption: the document name and the work area in mm.
    std::string name;
    {
        u8 rec[256] = {};
        ReadParamRecord(26, rec, 256);
        name.assign(reinterpret_cast<const char*>(rec) + 1, rec[0]);
    }
    const std::string caption = "] {" + FormatReal(0, 3, LayoutLimits.max.x - LayoutLimits.min.x) + "mm x " +
                                FormatReal(0, 3, LayoutLimits.max.y - LayoutLimits.min.y) + "mm}";
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find(caption), std::string::npos) << text;
    // The rectangle: a 40 x 20 mm outline inside the frame of the limits.
    const Image page = test::RenderPdf(pdf, 100);
    ASSERT_GT(page.w, 0);
    // The frame of the limits bounds every mark; inside it, away from the
    // frame and the caption along its lower edge, only the rectangle.
    int fl = page.w, fr = -1, ft = page.h, fb = -1;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (!test::WhitePixel(page.At(x, y))) {
                fl = std::min(fl, x);
                fr = std::max(fr, x);
                ft = std::min(ft, y);
                fb = std::max(fb, y);
            }
    const int inset = (fr - fl) / 20;
    int left = page.w, right = -1, top = page.h, bottom = -1;
    for (int y = ft + inset; y < fb - inset; ++y)
        for (int x = fl + inset; x < fr - inset; ++x)
            if (!test::WhitePixel(page.At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left);
    EXPECT_NEAR(double(right - left) / double(bottom - top), 2.0, 0.1);
    // 40 mm of the 100 mm limits.
    EXPECT_NEAR(double(right - left) / double(fr - fl), 0.4, 0.02);

    // The plot: the rectangle at true size from the page's lower left corner.
    const Image plot = test::RenderPdf(queue.Job(2, "pdf"), 100);
    ASSERT_GT(plot.h, 0);
    int pl = plot.w, pr = -1, pt = plot.h, pb = -1;
    for (int y = 0; y < plot.h; ++y)
        for (int x = 0; x < plot.w; ++x)
            if (!test::WhitePixel(plot.At(x, y))) {
                pl = std::min(pl, x);
                pr = std::max(pr, x);
                pt = std::min(pt, y);
                pb = std::max(pb, y);
            }
    const double mm = 100 / 25.4;
    EXPECT_NEAR(pl, 10 * mm, 2);
    EXPECT_NEAR(plot.h - 1 - pb, 10 * mm, 2);
    EXPECT_NEAR(pr - pl, 40 * mm, 2);
    EXPECT_NEAR(pb - pt, 20 * mm, 2);
}

// No print server where CUPS looks for one (and no queue folder): "Print
// drawing" and "Print" each stop at a box that names the cause and what
// helps, in place of the print setup; nothing is printed.
TEST_F(PrintRun, WithoutAPrintServerTheBoxSaysWhy) {
    unsetenv(sys::kPrintQueueVariable);
    setenv("CUPS_SERVER", RunPath("no-cupsd.sock").c_str(), 1);
    cupsSetServer(nullptr);  // read from the environment again
    gPrintRunNoServer = true;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string noPrinter =
        "No printer found:\r\nstart the print service (CUPS)\r\nor choose a queue in the print settings";
    EXPECT_EQ(gPrintRunBoxes, (std::vector<std::string>{noPrinter, noPrinter})) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(std::filesystem::exists(RunPath("printqueue")));
}

}  // namespace
}  // namespace quor
