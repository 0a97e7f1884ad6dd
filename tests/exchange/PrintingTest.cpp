// Printing read back by poppler: the printout of the job file (fit modes,
// margin, frame, caption, colours by layer), filled areas against a PIL
// rasterisation of the shapely polygon, the 1:1 direct plot, the way back
// to the window after an aborted printout, raw plot files through the
// folder queue, the Roland printer choice and the plotter settings dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/PrintCommands.h"
#include "exchange/PrintRenderCommands.h"
#include "exchange/PrintSettings.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "machine/PlotterSettingsDialog.h"
#include "support/Headless.h"
#include "toolpath/ToolTable.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "PrintSupport.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using PrintRecs = std::vector<TVectorRecord>;
constexpr int kPrintDpi = 300;
constexpr int kA4Width = 2480, kA4Height = 3508;  // A4 at 300 dpi

void SetDocumentName(const std::string& name) {
    u8 rec[256] = {};
    rec[0] = u8(name.size());
    std::memcpy(rec + 1, name.data(), name.size());
    WriteParamRecord(26, rec, 256);
}

struct TPrintBounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
TPrintBounds MarkedBounds(const Image& img) {
    TPrintBounds b;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (!test::WhitePixel(img.At(x, y))) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Longest run of marked pixels on a row, and where it starts.
int LongestRun(const Image& img, int y, int* start = nullptr) {
    int best = 0, run = 0;
    for (int x = 0; x < img.w; ++x) {
        run = test::WhitePixel(img.At(x, y)) ? 0 : run + 1;
        if (run > best) {
            best = run;
            if (start) *start = x - run + 1;
        }
    }
    return best;
}

class PrintingTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        LayerCount = 3;
        SetDocumentName("TEST.SLD");
    }
    void ChoosePrinter(const std::string& name, i16 dpi = kPrintDpi) {
        PrinterChoice = TPrinterChoice();
        PrinterChoice.Stored = true;
        PrinterChoice.Printer = name;
        PrinterChoice.Resolution = dpi;
    }
    static TPrintSettings Settings(char fit, char rendering, f32 margin) {
        TPrintSettings s = ReadPrintSettings();
        s.FitMode = fit;
        s.Rendering = rendering;
        s.Margin = margin;
        s.Frame = 'N';
        s.Caption = 'N';
        s.Colour = 'J';
        s.LineWidth = 1;
        return s;
    }
    // PrintDrawing with both dialogs confirmed; the page of the job it queued.
    std::string Print(const test::PrintQueueFolder& q, const PrintRecs& job, const TPrintSettings& s, f32 w, f32 h) {
        test::WriteJobFile(RunPath("VekAR1.TMP"), job);
        WritePrintSettings(s);
        LayoutLimits = MakeBox(0, 0, w, h);
        ChoosePrinter("File queue");
        Script("polls 20\nkey F1\npolls 20\nkey F1\n");
        PrintDrawing();
        return q.Job(q.JobCount(), "pdf");
    }
};

TEST_F(PrintingTest, PrintoutFitsMarginFrameCaptionAndColours) {
    const test::PrintQueueFolder queue(RunDir());
    const PrintRecs tiny = {test::M(50, 50), test::L(51, 50)};
    // The printer draws with the default palette, where layer 3's colour
    // code 3 is a cyan of no red.
    ASSERT_EQ(LayerColor(3), 3);
    struct TCase {
        const char* what;
        char fit;
        f32 margin;
        f32 w, h;
        PrintRecs job;
        std::function<void(TPrintSettings&)> adjust;
        std::function<void(const Image&, const std::string&)> check;
    };
    const TCase cases[] = {
        // Fit J puts the left edge of the enlarged limits (x = -1) at the margin.
        {"a 10 mm margin at 300 dpi takes 118 pixels", 'J', 10, 100, 100, {test::M(-1, 0), test::L(-1, 100)}, nullptr,
         [](const Image& img, const std::string&) { EXPECT_EQ(MarkedBounds(img).left, 118); }},
        {"1:1 prints a 100 mm line 100 mm long", 'N', 10, 200, 100, {test::M(50, 50), test::L(150, 50)}, nullptr,
         [](const Image& img, const std::string&) {
             const TPrintBounds b = MarkedBounds(img);
             EXPECT_NEAR(LongestRun(img, b.top), 100.0 / 25.4 * kPrintDpi, 1.0);
             // Centred on the layout limits, which are centred on the page.
             EXPECT_NEAR((b.left + b.right) / 2.0, kA4Width / 2.0, 2.0);
         }},
        {"fit J leaves 1 % around the limits", 'J', 0, 200, 100, tiny, [](TPrintSettings& s) { s.Frame = 'J'; },
         [](const Image& img, const std::string&) {
             const TPrintBounds b = MarkedBounds(img);
             EXPECT_NEAR(double(b.left) / double(b.right - b.left), 0.01, 0.0015);
             EXPECT_NEAR(double(kA4Height - 1 - b.bottom) / double(b.bottom - b.top), 0.01, 0.0015);
         }},
        {"the caption names the document and the work area", 'J', 10, 300, 200, tiny,
         [](TPrintSettings& s) { s.Caption = 'J'; },
         [](const Image&, const std::string& text) {
             EXPECT_NE(text.find("[TEST.SLD] {300mm x 200mm}"), std::string::npos) << text;
         }},
        {"layer 60 is ignored, layer 7 takes the last layer's colour", 'J', 10, 100, 100,
         {test::R(128, 60, 0), test::M(10, 10), test::L(90, 10), test::R(128, 7, 0), test::M(10, 50), test::L(90, 50)},
         nullptr,
         [](const Image& img, const std::string&) {
             int black = 0, coloured = 0, other = 0;
             for (int y = 0; y < img.h; ++y)
                 for (int x = 0; x < img.w; ++x) {
                     const u32 p = img.At(x, y) & 0xFFFFFF;
                     if (p == 0xFFFFFF) continue;
                     const u32 r = p >> 16, g = (p >> 8) & 0xFF, bl = p & 0xFF;
                     (r < 0x10 && g < 0x10 && bl < 0x10) ? ++black
                     : (r < 0x10 && g == bl && g >= 0x80) ? ++coloured
                                                          : ++other;
                 }
             EXPECT_GT(black, 1500);
             EXPECT_GT(coloured, 1500);
             EXPECT_EQ(other, 0);
         }},
        {"the frame is drawn 73 pixels wide", 'J', 20, 100, 100, tiny,
         [](TPrintSettings& s) {
             s.Frame = 'J';
             s.LineWidth = 73;
         },
         [](const Image& img, const std::string&) {
             int start = 0;
             const int y = kA4Height / 2 + 300;  // below the drawing, through the frame's sides
             int run = 0;
             for (int x = 0; x < img.w / 2; ++x) {
                 if (!test::WhitePixel(img.At(x, y))) {
                     start = x;
                     while (x < img.w && !test::WhitePixel(img.At(x, y))) ++x, ++run;
                     break;
                 }
             }
             EXPECT_NEAR(run, 73, 2) << "from x " << start;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintSettings s = Settings(c.fit, 'N', c.margin);
        if (c.adjust) c.adjust(s);
        const std::string pdf = Print(queue, c.job, s, c.w, c.h);
        ASSERT_FALSE(pdf.empty());
        const Image img = test::RenderPdf(pdf, kPrintDpi);
        ASSERT_EQ(img.w, kA4Width);
        ASSERT_EQ(img.h, kA4Height);
        c.check(img, test::PdfText(pdf));
    }
    // Drawing is back on the window.
    EXPECT_FALSE(PrinterDrawingActive());
    EXPECT_EQ(DrawDC, &MainDrawContext());
}

// Tool tracks: the current layer's tool draws the path as a band of its
// width on the page, at the page's scale (a 2 mm tip: 4 mm across, 47
// pixels at 300 dpi and 1:1); lines draw the same path thin.
TEST_F(PrintingTest, ToolTracksDrawTheToolsWidthOnThePage) {
    const test::PrintQueueFolder queue(RunDir());
    TToolRecord t{};
    GetTool(t, CurrentLayer);
    t.FrS = 2.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.SnR = 5.0f;
    t.FEt = 1.0f;
    t.colour = 1;
    PutTool(t, CurrentLayer);
    const f64 px = kPrintDpi / 25.4;
    for (const char rendering : {'B', 'N'}) {
        SCOPED_TRACE(rendering);
        const std::string pdf = Print(queue, {test::M(20, 50), test::L(80, 50)}, Settings('N', rendering, 0), 100, 100);
        ASSERT_FALSE(pdf.empty());
        const Image img = test::RenderPdf(pdf, kPrintDpi);
        const TPrintBounds b = MarkedBounds(img);
        const int across = b.bottom - b.top + 1;
        const int along = LongestRun(img, (b.top + b.bottom) / 2);
        if (rendering == 'B') {
            // The band's outline pen adds a pixel or two on each side.
            EXPECT_NEAR(across, 4.0 * px, 5.0);
            EXPECT_GE(along, 60.0 * px - 3);
            EXPECT_LE(along, 64.0 * px + 5);
        } else {
            EXPECT_LE(across, 3);
            EXPECT_NEAR(along, 60.0 * px, 3.0);
        }
    }
}

// The square of side 20 mm at (10, 10), its last point off by gap.
PrintRecs SquareContour(f32 x, f32 y, f32 side, f32 gap) {
    return {test::M(x, y), test::L(x + side, y), test::L(x + side, y + side), test::L(x, y + side),
            test::L(x + gap, y)};
}

TEST_F(PrintingTest, FilledAreasFillClosedContoursOnly) {
    const test::PrintQueueFolder queue(RunDir());
    // At 1:1 a millimetre is 300 / 25.4 pixels.
    const f64 scale = kPrintDpi / 25.4;
    const f64 squarePx = 20 * scale * 20 * scale;
    struct TCase {
        const char* what;
        PrintRecs job;
        double minMarked, maxMarked;
    };
    PrintRecs ring = SquareContour(30, 30, 40, 0);
    const PrintRecs hole = SquareContour(40, 40, 20, 0);
    ring.insert(ring.end(), hole.begin(), hole.end());
    const double ringPx = (40 * 40 - 20 * 20) * scale * scale;
    const TCase cases[] = {
        {"closed within 0.001 fills", SquareContour(10, 10, 20, 0.0009f), 0.98 * squarePx, 1.03 * squarePx},
        {"open by 0.002 stays an outline", SquareContour(10, 10, 20, 0.002f), 100, 4 * 20 * scale * 3},
        {"a square hole stays empty", ring, 0.98 * ringPx, 1.03 * ringPx},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = Print(queue, c.job, Settings('N', 'J', 0), 100, 100);
        ASSERT_FALSE(pdf.empty());
        const Image img = test::RenderPdf(pdf, kPrintDpi);
        const int marked = test::CountMarked(img, 0, 0, img.w - 1, img.h - 1);
        EXPECT_GE(marked, c.minMarked);
        EXPECT_LE(marked, c.maxMarked);
    }
    // The centre of the ring's hole is paper.
    const Image img = test::RenderPdf(queue.Job(3, "pdf"), kPrintDpi);
    const TPrintBounds b = MarkedBounds(img);
    EXPECT_TRUE(test::WhitePixel(img.At((b.left + b.right) / 2, (b.top + b.bottom) / 2)));
}

TEST_F(PrintingTest, FilledCircleMatchesTheShapelyPolygon) {
    const test::PrintQueueFolder queue(RunDir());
    PrintRecs job;
    std::ofstream pts(RunPath("circle.txt"));
    pts.precision(9);
    constexpr int n = 10000;
    for (int k = 0; k <= n; ++k) {
        const f64 a = 2 * std::numbers::pi * k / n;
        const f32 x = f32(50 + 30 * std::cos(a)), y = f32(50 + 30 * std::sin(a));
        job.push_back(k == 0 ? test::M(x, y) : test::L(x, y));
        pts << x << " " << y << "\n";
    }
    pts.close();
    const std::string pdf = Print(queue, job, Settings('N', 'J', 0), 100, 100);
    ASSERT_FALSE(pdf.empty());
    const Image img = test::RenderPdf(pdf, kPrintDpi);
    ASSERT_EQ(img.w, kA4Width);
    // At 1:1; the oracle is placed on the printed circle's left and bottom.
    const f64 scale = kPrintDpi / 25.4;
    const TPrintBounds b = MarkedBounds(img);
    const std::string script = RunPath("circle.py");
    std::ofstream(script) << "import sys\n"
                             "from shapely.geometry import Polygon\n"
                             "from PIL import Image, ImageDraw\n"
                             "pts=[tuple(map(float,l.split())) for l in open(sys.argv[1]) if l.strip()]\n"
                             "poly=Polygon(pts)\n"
                             "assert poly.is_valid\n"
                             "s=float(sys.argv[2]); W=int(sys.argv[3]); H=int(sys.argv[4])\n"
                             "L=float(sys.argv[5]); B=float(sys.argv[6])\n"
                             "img=Image.new('L',(W,H),255)\n"
                             "ImageDraw.Draw(img).polygon([(L+(x-20)*s,B-(y-20)*s) for x,y in poly.exterior.coords],fill=0)\n"
                             "img.save(sys.argv[7])\n";
    const std::string cmd = quor::test::OraclePython() + " '" + script + "' '" + RunPath("circle.txt") + "' " +
                            std::to_string(scale) + " " + std::to_string(kA4Width) + " " + std::to_string(kA4Height) +
                            " " + std::to_string(b.left) + " " + std::to_string(b.bottom + 1) + " '" +
                            RunPath("circle-oracle.png") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Image oracle;
    ASSERT_TRUE(LoadPng(RunPath("circle-oracle.png"), oracle));
    int filled = 0, differ = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const bool a = !test::WhitePixel(img.At(x, y)), b = !test::WhitePixel(oracle.At(x, y));
            filled += b;
            differ += a != b;
        }
    EXPECT_GT(filled, 300000);
    EXPECT_LT(differ, filled / 200) << differ << " of " << filled;
}

TEST_F(PrintingTest, DirectPlotPutsTheOriginAtTheLowerLeftAtTrueScale) {
    const test::PrintQueueFolder queue(RunDir());
    test::WriteJobFile(RunPath("VekAR1.TMP"), {test::M(10, 10), test::L(110, 10), test::M(10, 10), test::L(10, 60),
                                               // Coordinates no page can show are drawn or skipped, never a fault.
                                               test::M(std::nanf(""), 5), test::L(1e30f, -1e30f)});
    ChoosePrinter("File queue");
    PrintVectorFileDirect("VekAR1.TMP", true);
    const std::string pdf = queue.Job(1, "pdf");
    ASSERT_FALSE(pdf.empty());
    const Image img = test::RenderPdf(pdf, kPrintDpi);
    ASSERT_EQ(img.h, kA4Height);
    const int row = kA4Height - 118;  // 10 mm above the page's lower edge
    int start = 0;
    EXPECT_NEAR(LongestRun(img, row, &start), 100.0 / 25.4 * kPrintDpi, 2.0);
    EXPECT_NEAR(start, 118, 1);
    int up = 0;
    for (int y = row; y >= 0 && !test::WhitePixel(img.At(118, y)); --y) ++up;
    EXPECT_NEAR(up, 50.0 / 25.4 * kPrintDpi, 2.0);
    EXPECT_EQ(DrawDC, &MainDrawContext());
}

TEST_F(PrintingTest, APrinterThatWantsPostScriptGetsAPostScriptPage) {
    const test::PrintQueueFolder queue(RunDir(), {"Laser\tpostscript", "Office"});
    PrinterChoice = TPrinterChoice();
    Script("polls 20\nkey Enter\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext 300\nkey F1\n");
    ASSERT_TRUE(PrintSetupDialog());
    ASSERT_EQ(PrinterChoice.Printer, "Laser");
    test::WriteJobFile(RunPath("VekAR1.TMP"), {test::M(10, 10), test::L(110, 10)});
    PrintVectorFileDirect("VekAR1.TMP", true);
    const std::string ps = queue.Job(1, "ps");
    ASSERT_FALSE(ps.empty());
    EXPECT_EQ(ReadAll(ps).rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(ReadAll(queue.Folder() + "job-0001.txt").find("format=application/postscript\n"), std::string::npos);
    // Ghostscript reads the page: the line 10 mm above the lower edge.
    const std::string png = RunPath("ps-page.png");
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r300 -dTextAlphaBits=1 "
                            "-dGraphicsAlphaBits=1 -sOutputFile='" + png + "' '" + ps + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Image img;
    ASSERT_TRUE(LoadPng(png, img));
    ASSERT_EQ(img.h, kA4Height);
    int start = 0;
    EXPECT_NEAR(LongestRun(img, kA4Height - 118, &start), 100.0 / 25.4 * kPrintDpi, 2.0);
    EXPECT_NEAR(start, 118, 1);
}

TEST_F(PrintingTest, EscDuringTheFillEndsThePrintoutAndTheWindowDrawsAgain) {
    const test::PrintQueueFolder queue(RunDir());
    TPrintSettings s = Settings('X', 'J', 0);
    test::WriteJobFile(RunPath("VekAR1.TMP"), SquareContour(10, 10, 80, 0));
    WritePrintSettings(s);
    LayoutLimits = MakeBox(0, 0, 100, 100);
    ChoosePrinter("File queue");
    Script("polls 20\nkey F1\npolls 20\nkey F1\npolls 40\nkey Esc\nanswer yes\n");
    PrintDrawing();
    EXPECT_FALSE(PrinterDrawingActive());
    ASSERT_EQ(DrawDC, &MainDrawContext());
    // What was sent stays on the page, and the page is printed.
    EXPECT_EQ(queue.JobCount(), 1);
    SetDrawColor(0);
    CopyPenMode();
    GdiFillRect(5, 5, 5, 5, 0x000000);
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0u);
}

TEST_F(PrintingTest, RawPlotFilesReachTheQueueByteForByte) {
    const test::PrintQueueFolder queue(RunDir(), {"Roland EGX-350", "Office"});
    std::string plot = "IN;PU0,0;PD100,0;\r\n";
    for (int k = 0; k < 70000; ++k) plot += char(k * 7 % 256);
    WriteAll(RunPath("PLTHDAT.PRN"), plot);
    {
        test::BoxRecorder boxes;
        WritePrinterName("");
        EXPECT_FALSE(SendFileToPrinterQueue("PLTHDAT.PRN"));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Printer error!"});
        EXPECT_EQ(queue.JobCount(), 0);
        // A printer the queue does not know fails the same way.
        WritePrinterName("Nobody");
        EXPECT_FALSE(SendFileToPrinterQueue("PLTHDAT.PRN"));
        EXPECT_EQ(boxes.Texts().size(), 2u);
    }
    WritePrinterName("Roland EGX-350");
    ASSERT_TRUE(SendFileToPrinterQueue("PLTHDAT.PRN"));
    ASSERT_FALSE(queue.Job(1, "raw").empty());
    EXPECT_EQ(ReadAll(queue.Job(1, "raw")), plot);
    const std::string ticket = ReadAll(queue.Folder() + "job-0001.txt");
    EXPECT_NE(ticket.find("printer=Roland EGX-350\n"), std::string::npos);
    EXPECT_NE(ticket.find("format=application/vnd.cups-raw\n"), std::string::npos);
}

TEST_F(PrintingTest, OnlyPrintersNamedRolandAreTakenForThePlotter) {
    const test::PrintQueueFolder queue(RunDir(), {"Roland EGX-350", "roland x", "Rola", "Office"});
    const struct {
        const char* chosen;
        bool taken;
    } cases[] = {{"Roland EGX-350", true}, {"roland x", false}, {"Rola", false}, {"Office", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        WritePrinterName("Before");
        ChoosePrinter(c.chosen);
        Script("polls 20\nkey F1\n");
        ChooseRolandPrinter();
        EXPECT_EQ(ReadPrinterName(), c.taken ? c.chosen : "Before");
    }
}

TEST_F(PrintingTest, PrintSetupStartsOnTheDefaultPrinterAndKeepsTheChoice) {
    const test::PrintQueueFolder queue(RunDir(), {"Plotter", "Office"});
    PrinterChoice = TPrinterChoice();
    Script("polls 20\nkey Esc\n");
    EXPECT_FALSE(PrintSetupDialog());
    EXPECT_FALSE(PrinterChoice.Stored);
    Script("polls 20\nkey Enter\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext 300\nkey Enter\n");
    ASSERT_TRUE(PrintSetupDialog());
    EXPECT_TRUE(PrinterChoice.Stored);
    EXPECT_EQ(PrinterChoice.Printer, "Plotter");
    EXPECT_EQ(PrinterChoice.Resolution, 300);
}

// Record 2's serial and output fields as the dialogs leave them.
std::vector<u8> PlotterRecord() {
    std::vector<u8> b(846);
    ReadParamRecord(2, b.data(), 846);
    return b;
}

TEST_F(PrintingTest, PlotterLineSettingsKeepAParityThatIsNoParity) {
    std::vector<u8> b = PlotterRecord();
    b[5] = 'E';
    b[8] = 1;
    WriteParamRecord(2, b.data(), 846);
    // Port 3, baud 19200, parity "x", stop 1, data 7, handshake as it was, delay 5.
    Script("polls 20\nkey Ctrl+Y\ntext 3\nkey Enter\nkey Ctrl+Y\ntext 19200\nkey Enter\nkey Ctrl+Y\ntext x\nkey Enter\n"
           "key Ctrl+Y\ntext 1\nkey Enter\nkey Ctrl+Y\ntext 7\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext 5\nkey F1\n");
    PlotterLineSettings();
    b = PlotterRecord();
    EXPECT_EQ(b[0], 3);
    u32 baud;
    std::memcpy(&baud, b.data() + 1, 4);
    EXPECT_EQ(baud, 19200u);
    EXPECT_EQ(b[5], 'E');
    EXPECT_EQ(b[6], 1);
    EXPECT_EQ(b[7], 7);
    EXPECT_EQ(b[9], 5);
    // "o" is a parity, taken in upper case; Esc writes nothing.
    Script("polls 20\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext o\nkey F1\n");
    PlotterLineSettings();
    EXPECT_EQ(PlotterRecord()[5], 'O');
    Script("polls 20\nkey Enter\nkey Enter\nkey Ctrl+Y\ntext n\nkey Esc\n");
    PlotterLineSettings();
    EXPECT_EQ(PlotterRecord()[5], 'O');
}

TEST_F(PrintingTest, PlotterOutputSettingsTurnAnOldPrinterFlagIntoAFileFlag) {
    std::vector<u8> b = PlotterRecord();
    b[39] = 'D';
    WriteParamRecord(2, b.data(), 846);
    Script("polls 20\nkey Esc\n");
    PlotterOutputSettings();
    EXPECT_EQ(PlotterRecord()[39], 'J');  // written back even on cancel
    // The box shows ticked: leaving it and confirming keeps 'J'; the
    // extension is stored in upper case.
    b = PlotterRecord();
    b[39] = 'D';
    WriteParamRecord(2, b.data(), 846);
    Script("polls 20\nkey Enter\nkey Ctrl+Y\ntext hpg\nkey Enter\nkey F1\n");
    PlotterOutputSettings();
    b = PlotterRecord();
    EXPECT_EQ(b[39], 'J');
    EXPECT_EQ(b[23], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 24, 3), "HPG");
    Script("polls 20\nkey N\nkey F1\n");
    PlotterOutputSettings();
    EXPECT_EQ(PlotterRecord()[39], 'N');
}

}  // namespace
}  // namespace quor
