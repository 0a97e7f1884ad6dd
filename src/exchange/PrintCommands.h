// Printing: the print settings and print setup dialogs, the printer page as
// the drawing target, the printout of the job file fitted to the page or
// at 1:1 (command 3232 and the print flag of the text-path export), the
// direct 1:1 plot of a vector file (command 3134), plain text printed page
// after page, and plot files handed unchanged to a printer queue.
#pragma once

#include <string>
#include <vector>

#include "exchange/PrintSettings.h"
#include "platform/PrintQueue.h"
#include "platform/PrintText.h"

namespace quor {

// The printer chosen by the print setup, kept for the run only.
struct TPrinterChoice {
    bool Stored = false;
    std::string Printer;
    i16 Paper = 0;        // index into the paper table (A4, A3, A5, Letter, Legal)
    i16 Orientation = 0;  // 0 portrait, 1 landscape
    i16 Resolution = 600; // dots per inch in x and y
    bool PostScript = false;  // the printer takes PostScript pages, not PDF
};
extern TPrinterChoice PrinterChoice;

// The page the printer draws on: device pixels, resolution and size in mm.
struct TPrinterPage {
    i32 Width = 0, Height = 0;
    i32 DpiX = 0, DpiY = 0;
    f64 WidthMm = 0, HeightMm = 0;
};

void InitPrintCommands();

// The print setup: printer, paper, orientation and resolution from the
// queue's printers; the first time it starts on the queue's default.
bool PrintSetupDialog();
// The print settings dialog over record 3; false when cancelled.
bool PrintSettingsDialog(TPrintSettings& settings);

// Makes a page of the stored printer the target of all drawing; false
// (nothing changed) without a stored printer or when no page can be made.
bool BeginPrinterDrawing(TPrinterPage& page);
// Ends the page, hands it to the printer's queue ("Printer error!" when the
// queue refuses it) and gives drawing back to the window. Harmless when no
// printout runs.
void EndPrinterDrawing();
bool PrinterDrawingActive();

void PrintDrawing();
void PrintVectorFileDirect(const std::string& fileName, bool skipDialog);

// Text pages (UTF-8 lines) laid out on the paper in the fixed-pitch font and
// handed to the printer's queue as one job with the title; false, with the
// reason in fault, when the document cannot be made or the queue refuses it.
bool QueueTextPages(const std::string& printer, bool postscript, const std::vector<std::vector<std::string>>& pages,
                    const std::string& title, const gfx::TTextPaper& paper, sys::TPrintFault& fault);
// The text (Windows-1252, lines end at LF) as pages of at most `rows` lines
// of at most `columns` characters, UTF-8: a longer line goes on in the next
// lines, tabs stop at every eighth column. At least one page.
std::vector<std::vector<std::string>> FlowTextPages(const std::string& text, int columns, int rows);
// The text editor's print: the print setup first (cancel prints nothing),
// then the whole text on the chosen printer and paper, page after page, as
// a job with the title; "Printer error!" when the queue refuses it.
void PrintPlainText(const std::string& text, const std::string& title);

// The plot file to the printer of record 2, byte for byte; "Printer error!"
// on any failure. True when the queue took the whole file.
bool SendFileToPrinterQueue(const std::string& fileName);
// The print setup, then a printer whose name starts with "Roland" becomes
// the printer of record 2.
void ChooseRolandPrinter();

constexpr const char* kPrinterErrorText = "Printer error!";

}  // namespace quor
