#include "exchange/PrintCommands.h"

#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "drawing/DocumentCommands.h"
#include "exchange/PrintRenderCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/view/View.h"
#include "platform/Cp1252.h"
#include "platform/PrintQueue.h"
#include "platform/PrintSurface.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

TPrinterChoice PrinterChoice;

namespace {

constexpr i16 kMsgPrintTitle = 756, kMsgFitPage = 755, kMsgRendering = 3348, kMsgRenderLines = 3349,
              kMsgRenderAreas = 3350, kMsgRenderTracks = 3351, kMsgMargin = 1910, kMsgFrame = 1911,
              kMsgCaption = 1912, kMsgLineWidth = 3352, kMsgColours = 2115;
constexpr i16 kMsgSetupTitle = 8950, kMsgSetupPrinter = 8951, kMsgSetupPaper = 8952, kMsgSetupOrientation = 8953,
              kMsgSetupResolution = 8954, kMsgPortrait = 8955, kMsgLandscape = 8956;
// Why no printout can go out, with what helps.
constexpr i16 kMsgNoPrinter = 9341, kMsgStartPrintService = 9342, kMsgChooseQueue = 9343, kMsgNoQueue = 9344,
              kMsgAddQueue = 9345;
constexpr const char* kPrintJobFile = "VekAR1.TMP";
constexpr const char* kPrintPageFile = "QPRINT.PDF";
constexpr const char* kPrintPostScriptFile = "QPRINT.PS";
constexpr const char* kTextPagesPdfFile = "QLIST.PDF";
constexpr const char* kTextPagesPsFile = "QLIST.PS";
constexpr int kTextTabWidth = 8;

struct TPaperSize {
    const char* name;
    f64 width, height;  // mm, portrait
};
constexpr TPaperSize kPapers[] = {
    {"A4", 210.0, 297.0}, {"A3", 297.0, 420.0}, {"A5", 148.0, 210.0}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// The printout in progress: the page, its context and what it replaced.
struct TPrintout {
    std::unique_ptr<gfx::PrintPage> page;
    gfx::Context context;
    gfx::Context* savedDC = nullptr;
    u8 savedState = 0;
    std::string osPath;
    bool postScript = false;
    std::vector<TPaletteEntry> screenPalette, pagePalette;
};
std::unique_ptr<TPrintout> gPrintout;

// A palette as it was, with the grey table that follows it.
void LoadPrintPalette(const std::vector<TPaletteEntry>& palette) {
    std::vector<u8> rgb;
    for (const TPaletteEntry& e : palette) rgb.insert(rgb.end(), {e.r, e.g, e.b});
    SetPaletteEntries(rgb.data(), 0, i16(std::min<std::size_t>(palette.size(), 256)));
    PaletteBuffer = palette;
}

// Drawing back to what it was before the printout (the window's context,
// with its view port, pen and palette as they were).
void RestoreScreenDrawing(const TPrintout& p) {
    LoadPrintPalette(p.screenPalette);
    DrawDC = p.savedDC;
    DrawDCState = p.savedState;
}

// The window's context handed back while the page is the target, which
// draws with the default colours.
void HandPageToPrinter(TPrintout& p) {
    LoadPrintPalette(p.pagePalette);
    DrawDC = &p.context;
    if (p.savedState == 2) DrawDCState = 1;
}

// Esc during a printout: the question goes to the screen, then drawing
// goes on on the page.
bool PrinterEscQuestion() {
    if (!gPrintout || !KeyPressed()) return false;
    RestoreScreenDrawing(*gPrintout);
    const bool stop = EscPressed();
    HandPageToPrinter(*gPrintout);
    return stop;
}

// Runs EndPrinterDrawing on every way out of a printout.
struct TPrintoutScope {
    ~TPrintoutScope() { EndPrinterDrawing(); }
};

void FillPageWhite(const TPrinterPage& page) {
    SetFillStyle(1, 15);
    GdiFillRect(0, 0, page.Width - 1, page.Height - 1, 0xFFFFFF);
}

void ListField(TParamField& f, const std::string& label, i16 value, const std::vector<std::string>& entries) {
    SetParamField(f, label, f32(value), 'A', 1, f32(entries.size()), 8, 0);
    NewPopupList(f.List);
    for (std::size_t k = 0; k < entries.size() && k < std::size_t(kPopupEntries); ++k) f.List->Entries[k] = entries[k];
}

std::string PrintLine(i16 n) { return MessageText(n, -kMessageTextLength); }

// The box when the queue lists no printer: the cause and the remedy.
std::string NoPrinterText(sys::TPrintFault fault) {
    if (fault == sys::TPrintFault::NoQueue)
        return PrintLine(kMsgNoPrinter) + "\r\n" + PrintLine(kMsgNoQueue) + "\r\n" + PrintLine(kMsgAddQueue);
    return PrintLine(kMsgNoPrinter) + "\r\n" + PrintLine(kMsgStartPrintService) + "\r\n" + PrintLine(kMsgChooseQueue);
}

// A job that did not go out; without a print server the box says so.
void ShowPrinterError(sys::TPrintFault fault) {
    if (fault == sys::TPrintFault::NoService) ShowInfo(std::string(kPrinterErrorText) + "\r\n" + NoPrinterText(fault));
    else ShowInfo(kPrinterErrorText);
}

bool PrintFlagSet(char c) { return c == 'J'; }
char PrintFlagOf(f32 v) { return v > 0.5f ? 'J' : 'N'; }

// The paper of the print setup in mm, turned as its orientation says.
void ChosenPaperMm(f64& width, f64& height) {
    const TPaperSize& paper = kPapers[std::clamp<i16>(PrinterChoice.Paper, 0, i16(std::size(kPapers) - 1))];
    const bool landscape = PrinterChoice.Orientation == 1;
    width = landscape ? paper.height : paper.width;
    height = landscape ? paper.width : paper.height;
}

// The same in points.
gfx::TTextPaper ChosenTextPaper() {
    f64 w = 0, h = 0;
    ChosenPaperMm(w, h);
    gfx::TTextPaper p;
    p.width = w / 25.4 * 72.0;
    p.height = h / 25.4 * 72.0;
    return p;
}

i32 PagePixelCoord(f64 v) {
    if (!(v == v)) return 0;
    return i32(std::clamp(std::nearbyint(v), -4.0e6, 4.0e6));
}

}  // namespace

void InitPrintCommands() {
    PrinterChoice = TPrinterChoice();
    gPrintout.reset();
    RenderEscHook = nullptr;
}

bool PrintSettingsDialog(TPrintSettings& s) {
    s = ReadPrintSettings();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgFitPage, 39), PrintFlagSet(s.FitMode) ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    const i16 rendering = s.Rendering == 'J' ? 2 : s.Rendering == 'B' ? 3 : 1;
    ListField(f[1], MessageText(kMsgRendering, 39), rendering,
              {MessageText(kMsgRenderLines, 8), MessageText(kMsgRenderAreas, 8), MessageText(kMsgRenderTracks, 8)});
    SetParamField(f[2], MessageText(kMsgMargin, 39), s.Margin, 'S', -100, 100, 8, 3);
    SetParamField(f[3], MessageText(kMsgFrame, 39), PrintFlagSet(s.Frame) ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[4], MessageText(kMsgCaption, 39), s.Caption != 'N' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[5], MessageText(kMsgLineWidth, 39), f32(std::clamp<i16>(s.LineWidth, 1, 100)), 'I', 1, 100, 4, 0);
    SetParamField(f[6], MessageText(kMsgColours, 39), PrintFlagSet(s.Colour) ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    if (ParamDialogHelp(MessageText(kMsgPrintTitle, 39), f, 7, "PRINTER", 32, 32) == 3) return false;
    s.FitMode = PrintFlagOf(f[0].Value);
    const i32 r = i32(std::lround(f[1].Value));
    s.Rendering = r == 2 ? 'J' : r == 3 ? 'B' : 'N';
    s.Margin = std::clamp(f[2].Value, -100.0f, 100.0f);
    s.Frame = PrintFlagOf(f[3].Value);
    s.Caption = PrintFlagOf(f[4].Value);
    s.LineWidth = i16(std::clamp<long>(std::lround(f[5].Value), 1, 100));
    s.Colour = PrintFlagOf(f[6].Value);
    WritePrintSettings(s);
    return true;
}

bool PrintSetupDialog() {
    const std::unique_ptr<sys::PrintQueue> queue = sys::OpenPrintQueue();
    const std::vector<sys::TPrintDestination> dests = queue->Destinations();
    if (dests.empty()) {
        // No printer at all: the box names the cause and what helps.
        ShowInfo(NoPrinterText(queue->Fault()));
        return false;
    }
    if (!PrinterChoice.Stored) {
        // No choice yet: the queue's default printer and its defaults.
        PrinterChoice = TPrinterChoice();
        PrinterChoice.Printer = dests.front().name;
        for (const sys::TPrintDestination& d : dests)
            if (d.isDefault) PrinterChoice.Printer = d.name;
        for (const sys::TPrintDestination& d : dests)
            if (d.name == PrinterChoice.Printer) PrinterChoice.PostScript = d.wantsPostScript;
    }
    std::vector<std::string> names;
    i16 current = 1;
    for (const sys::TPrintDestination& d : dests) {
        if (names.size() >= std::size_t(kPopupEntries)) break;
        names.push_back(d.name.substr(0, 20));
        if (d.name == PrinterChoice.Printer) current = i16(names.size());
    }
    std::vector<std::string> papers;
    for (const TPaperSize& p : kPapers) papers.push_back(p.name);
    std::array<TParamField, kParamOutputRecord> f{};
    ListField(f[0], MessageText(kMsgSetupPrinter, 39), current, names);
    f[0].Width = 20;
    ListField(f[1], MessageText(kMsgSetupPaper, 39), i16(PrinterChoice.Paper + 1), papers);
    ListField(f[2], MessageText(kMsgSetupOrientation, 39), i16(PrinterChoice.Orientation + 1),
              {MessageText(kMsgPortrait, 10), MessageText(kMsgLandscape, 10)});
    f[2].Width = 10;
    SetParamField(f[3], MessageText(kMsgSetupResolution, 39), f32(PrinterChoice.Resolution), 'I', 72, 2400, 5, 0);
    if (ParamDialogPlain(MessageText(kMsgSetupTitle, 39), f, 4) == 3) return false;
    const std::size_t pick = std::size_t(std::clamp<long>(std::lround(f[0].Value), 1, long(names.size())) - 1);
    PrinterChoice.Printer = dests[pick].name;
    PrinterChoice.PostScript = dests[pick].wantsPostScript;
    PrinterChoice.Paper = i16(std::clamp<long>(std::lround(f[1].Value), 1, long(std::size(kPapers))) - 1);
    PrinterChoice.Orientation = i16(std::lround(f[2].Value) == 2 ? 1 : 0);
    PrinterChoice.Resolution = i16(std::clamp<long>(std::lround(f[3].Value), 72, 2400));
    PrinterChoice.Stored = true;
    return true;
}

bool PrinterDrawingActive() { return gPrintout != nullptr; }

bool BeginPrinterDrawing(TPrinterPage& page) {
    if (!PrinterChoice.Stored || gPrintout) return false;
    ChosenPaperMm(page.WidthMm, page.HeightMm);
    page.DpiX = page.DpiY = PrinterChoice.Resolution;
    page.Width = i32(std::lround(page.WidthMm / 25.4 * page.DpiX));
    page.Height = i32(std::lround(page.HeightMm / 25.4 * page.DpiY));
    if (page.Width <= 0 || page.Height <= 0 || page.DpiX <= 0 || page.DpiY <= 0 || page.Width > 32000 ||
        page.Height > 32000)
        return false;
    auto p = std::make_unique<TPrintout>();
    p->postScript = PrinterChoice.PostScript;
    p->osPath = OsPathOf(p->postScript ? kPrintPostScriptFile : kPrintPageFile, true);
    if (p->osPath.empty()) return false;
    p->page = gfx::CreatePrintPage(p->osPath, p->postScript, page.Width, page.Height, page.DpiX, page.DpiY);
    if (!p->page) return false;
    if (DrawDC) p->context = *DrawDC;
    p->context.target = nullptr;
    p->context.sink = &p->page->Sink();
    p->context.orgX = p->context.orgY = 0;
    p->context.rop = kRopCopy;
    p->context.clipSet = true;
    p->context.clipL = 0;
    p->context.clipT = 0;
    p->context.clipR = page.Width - 1;
    p->context.clipB = page.Height - 1;
    p->savedDC = DrawDC;
    p->savedState = DrawDCState;
    p->screenPalette = PaletteBuffer;
    BuildDefaultPalette();
    p->pagePalette = PaletteBuffer;
    gPrintout = std::move(p);
    HandPageToPrinter(*gPrintout);
    RenderEscHook = PrinterEscQuestion;
    return true;
}

void EndPrinterDrawing() {
    if (!gPrintout) return;
    std::unique_ptr<TPrintout> p = std::move(gPrintout);
    RenderEscHook = nullptr;
    RestoreScreenDrawing(*p);
    const bool finished = p->page->Finish();
    p->page.reset();
    // While an error unwinds, the page is dropped rather than printed.
    if (std::uncaught_exceptions() == 0) {
        const sys::TPrintFormat format = p->postScript ? sys::TPrintFormat::PostScript : sys::TPrintFormat::Pdf;
        const std::unique_ptr<sys::PrintQueue> queue = sys::OpenPrintQueue();
        const bool queued = finished && queue->Submit(PrinterChoice.Printer, p->osPath, "", format, 1);
        if (!queued) ShowPrinterError(finished ? queue->Fault() : sys::TPrintFault::Refused);
    }
    EraseIfExists(p->postScript ? kPrintPostScriptFile : kPrintPageFile);
}

void PrintDrawing() {
    if (FileRecordCount(kPrintJobFile) < 2) return;
    TPrintSettings s;
    if (!PrintSettingsDialog(s)) return;
    if (!PrintSetupDialog()) return;
    ClearPromptArea();
    ShowPrompt(MessageText(kMsgPrintTitle, 39));
    {
        TPrintoutScope scope;
        TPrinterPage page;
        if (BeginPrinterDrawing(page)) {
            const f64 sx = page.DpiX / 25.4, sy = page.DpiY / 25.4;
            FillPageWhite(page);
            const i32 mx = i32(std::nearbyint(f64(s.Margin) * sx)), my = i32(std::nearbyint(f64(s.Margin) * sy));
            const i32 w = page.Width - 2 * mx, h = page.Height - 2 * my;
            const TExtent2D frame = LayoutLimits;
            TExtent2D fit = LayoutLimits;
            if (s.FitMode == 'N') {
                const f64 fx = (w / sx - (f64(fit.max.x) - f64(fit.min.x))) / 2.0;
                const f64 fy = (h / sy - (f64(fit.max.y) - f64(fit.min.y))) / 2.0;
                fit.min.x = f32(fit.min.x - fx);
                fit.max.x = f32(fit.max.x + fx);
                fit.min.y = f32(fit.min.y - fy);
                fit.max.y = f32(fit.max.y + fy);
            }
            TViewStateSnapshot view;
            SaveViewState(view);
            ViewLeft = i16(mx);
            ViewTop = i16(my);
            ViewRight = i16(mx + w);
            ViewBottom = i16(my + h);
            if (s.FitMode == 'J') {
                const f32 fw = fit.max.x - fit.min.x, fh = fit.max.y - fit.min.y;
                const f32 minX = fit.max.x - 1.01f * fw, minY = fit.max.y - 1.01f * fh;
                fit.max.x = fit.min.x + 1.01f * fw;
                fit.max.y = fit.min.y + 1.01f * fh;
                fit.min.x = minX;
                fit.min.y = minY;
            }
            // At 1:1 no zoom margin: the printout keeps true size.
            FitViewToExtentWithMargin(fit, s.FitMode == 'N' ? 0 : ViewMargin);
            RenderBySetting(kPrintJobFile, s);
            if (s.Frame == 'J') {
                SetDrawColor(0);
                SetLineStyle(0, 0xFFFF, s.LineWidth);
                CopyPenMode();
                ViewDrawBox(frame);
                SetLineStyle(0, 0xFFFF, 1);
            }
            if (s.Caption != 'N') {
                SetDrawColor(0);
                const std::string text = "[" + DocumentName() + "]  {" +
                                         FormatReal(0, 3, LayoutLimits.max.x - LayoutLimits.min.x) + "mm x " +
                                         FormatReal(0, 3, LayoutLimits.max.y - LayoutLimits.min.y) + "mm" + "}";
                TextOutSmallSized(ViewLeft + 60, ViewBottom - 120, text, 36, 60);
            }
            RestoreViewState(view);
        }
    }
    ClearPromptArea();
}

void PrintVectorFileDirect(const std::string& fileName, bool skipDialog) {
    if (FileRecordCount(kPrintJobFile) < 2) return;
    if (!skipDialog && !PrintSetupDialog()) return;
    TPrintoutScope scope;
    TPrinterPage page;
    if (!BeginPrinterDrawing(page)) return;
    const f64 sx = page.DpiX / 25.4, sy = page.DpiY / 25.4;
    FillPageWhite(page);
    TViewStateSnapshot view;
    SaveViewState(view);
    ViewLeft = 0;
    ViewTop = 0;
    ViewRight = i16(page.Width);
    ViewBottom = i16(page.Height);
    SetDrawColor(0);
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
    ForEachVectorBlock(fileName, [&](std::span<const TVectorRecord> block) {
        for (const TVectorRecord& r : block) {
            const i32 x = PagePixelCoord(f64(r.x) * sx), y = page.Height - PagePixelCoord(f64(r.y) * sy);
            if (r.kind == 10 || r.kind == 12) {
                GdiLineTo(x, y);
            } else if (r.kind == 11) {
                GdiMoveTo(x, y);
            } else if (r.kind == 128) {
                const f32 layer = r.x;
                if (layer >= 0.0f && layer <= 50.0f)
                    SetDrawColor(i16(LayerColor(i16(std::min<f32>(std::nearbyint(layer), f32(LayerCount))))));
            } else if (r.kind == 151) {
                SetDrawColor(RecordColor(r));
            }
        }
        return true;
    });
    RestoreViewState(view);
}

bool QueueTextPages(const std::string& printer, bool postscript, const std::vector<std::vector<std::string>>& pages,
                    const std::string& title, const gfx::TTextPaper& paper, sys::TPrintFault& fault) {
    const char* file = postscript ? kTextPagesPsFile : kTextPagesPdfFile;
    const std::string os = OsPathOf(file, true);
    fault = sys::TPrintFault::Refused;
    bool queued = false;
    if (!os.empty() && gfx::WriteTextPages(os, postscript, pages, paper)) {
        const std::unique_ptr<sys::PrintQueue> queue = sys::OpenPrintQueue();
        queued = queue->Submit(printer, os, title, postscript ? sys::TPrintFormat::PostScript : sys::TPrintFormat::Pdf, 1);
        if (!queued) fault = queue->Fault();
    }
    EraseIfExists(file);
    if (queued) fault = sys::TPrintFault::None;
    return queued;
}

std::vector<std::vector<std::string>> FlowTextPages(const std::string& text, int columns, int rows) {
    const std::size_t width = std::size_t(std::max(columns, 1));
    const std::size_t height = std::size_t(std::max(rows, 1));
    std::vector<std::vector<std::string>> pages(1);
    std::size_t at = 0;
    do {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        // Tabs first, in the columns of the whole line; then the line in
        // pieces of the page's width (an empty line stays one line).
        std::string line;
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] != '\t') {
                line.push_back(text[i]);
                continue;
            }
            do line.push_back(' ');
            while (line.size() % kTextTabWidth != 0);
        }
        std::size_t from = 0;
        do {
            if (pages.back().size() >= height) pages.emplace_back();
            pages.back().push_back(Cp1252ToUtf8(std::string_view(line).substr(from, width)));
            from += width;
        } while (from < line.size());
        at = end + 1;
    } while (at < text.size());  // a last line break starts no line
    return pages;
}

void PrintPlainText(const std::string& text, const std::string& title) {
    if (!PrintSetupDialog()) return;
    const gfx::TTextPaper paper = ChosenTextPaper();
    const gfx::TTextPageGrid grid = gfx::TextPageGrid(paper);
    sys::TPrintFault fault = sys::TPrintFault::None;
    if (!QueueTextPages(PrinterChoice.Printer, PrinterChoice.PostScript, FlowTextPages(text, grid.columns, grid.rows),
                        title, paper, fault))
        ShowPrinterError(fault);
}

bool SendFileToPrinterQueue(const std::string& fileName) {
    const std::string printer = ReadPrinterName();
    bool ok = !printer.empty() && FileExistsStr(fileName);
    sys::TPrintFault fault = sys::TPrintFault::Refused;
    if (ok) {
        std::string title;
        FileNamePart(fileName, 'N', title);
        const std::unique_ptr<sys::PrintQueue> queue = sys::OpenPrintQueue();
        ok = queue->Submit(printer, OsPathOf(fileName, false), title, sys::TPrintFormat::Raw, 1);
        fault = queue->Fault();
    }
    if (!ok) ShowPrinterError(fault);
    return ok;
}

void ChooseRolandPrinter() {
    PrintSetupDialog();
    const std::string name = PrinterChoice.Stored ? PrinterChoice.Printer : std::string();
    // Only a name of at least six characters can start with "Roland".
    if (name.size() >= 6 && name.compare(0, 6, "Roland") == 0) WritePrinterName(name.substr(0, kPrinterNameMax));
}

}  // namespace quor
