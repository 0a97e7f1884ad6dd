// Our PDF library layer: the functions the PDF import calls, under the names
// and with the results it relies on. qpdf opens the file (object streams,
// xref repair, the empty user password), gives the pages, their boxes and
// the document information, and tokenises the page content; our own content
// interpreter walks the operators and reports paths, the matrix stack and
// clip and painting events to the caller's handlers. poppler renders the
// page picture, written as a 24-bit BMP. File names are system form
// (Windows-1252, backslashes); errors go to the installed error procedure.
#pragma once

#include <memory>
#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TPdfLibrary;
using PPDF = TPdfLibrary*;

// The error procedure: user data, error code, message (Windows-1252), kind.
using TPdfErrorProc = i32 (*)(void* data, i32 code, const char* message, i32 kind);

// Error codes handed to the error procedure.
constexpr i32 kPdfErrFile = 1;       // the file cannot be read or parsed
constexpr i32 kPdfErrPassword = 2;   // the file needs a user password
constexpr i32 kPdfErrRepair = 3;     // a damage the reader repaired or skipped
constexpr i32 kPdfErrContent = 4;    // a content operator that cannot be used
constexpr i32 kPdfErrLimit = 5;      // content beyond the reader's limits
// Kinds: a warning the reading goes on after, or an error that ends a step.
constexpr i32 kPdfWarning = 1;
constexpr i32 kPdfError = 2;

// How a path ends, as the close-path handler receives it. The closing
// modes are 3 to 7 and 11: a path stroked with "s", filled or filled and
// stroked, or a subpath closed with "h" (which paints nothing).
enum TPdfPathMode : i32 {
    kPdfPathStroke = 0,           // S
    kPdfPathEnd = 1,              // n: ends the path without painting it
    kPdfPathCloseSubpath = 3,     // h
    kPdfPathCloseStroke = 4,      // s
    kPdfPathFill = 5,             // f, F
    kPdfPathFillEvenOdd = 6,      // f*
    kPdfPathFillStroke = 7,       // B, B*
    kPdfPathCloseFillStroke = 11, // b, b*
};

// The parse-interface record: the handlers the content walk reports to.
// Each receives the user data given to pdfParseContent first; the drawing
// and matrix handlers a second pointer (the library object) before their
// values. An empty slot is not called.
struct TPdfParseInterface {
    i32 (*curveToY)(void* data, void* obj, double x1, double y1, double x3, double y3) = nullptr;
    i32 (*curveToV)(void* data, void* obj, double x2, double y2, double x3, double y3) = nullptr;
    i32 (*curveTo)(void* data, void* obj, double x1, double y1, double x2, double y2, double x3, double y3) = nullptr;
    i32 (*clipPath)(void* data, void* obj, bool evenOdd) = nullptr;
    i32 (*closePath)(void* data, void* obj, i32 mode) = nullptr;
    void (*lineTo)(void* data, void* obj, double x, double y) = nullptr;
    void (*moveTo)(void* data, void* obj, double x, double y) = nullptr;
    void (*mulMatrix)(void* data, void* obj, const double* m) = nullptr;
    i32 (*rectangle)(void* data, void* obj, double x, double y, double w, double h) = nullptr;
    i32 (*restoreGraphicState)(void* data) = nullptr;
    i32 (*saveGraphicState)(void* data) = nullptr;
};

// The text-stack record of pdfInitStack and pdfGetPageText.
struct TPdfStack {
    bool textFound = false;
};

// Keys of pdfGetDocInfo.
enum TPdfDocInfo : i32 {
    kPdfInfoAuthor = 0, kPdfInfoCreator = 1, kPdfInfoKeywords = 2, kPdfInfoProducer = 3,
    kPdfInfoSubject = 4, kPdfInfoTitle = 5, kPdfInfoCompany = 6,
};

// Box kinds of pdfGetBBox: 2 is the crop box (the media box where there is
// none, and the part of the crop box inside the media box).
constexpr i32 kPdfMediaBox = 1;
constexpr i32 kPdfCropBox = 2;

// Limits that keep a hostile file bounded: the decoded size of one content
// stream, the content bytes walked for one page (forms drawn many times
// count every time), and the nesting of forms.
constexpr i64 kPdfMaxStreamBytes = 64ll << 20;
constexpr i64 kPdfMaxWalkBytes = 256ll << 20;
constexpr i32 kPdfMaxFormDepth = 16;
// The largest side of a rendered page picture in pixels.
constexpr i32 kPdfMaxPictureSide = 10000;

PPDF pdfNewPDF();
void pdfDeletePDF(PPDF pdf);
void pdfSetOnErrorProc(PPDF pdf, void* data, TPdfErrorProc proc);
// Makes the in-memory document; no output file is written.
bool pdfCreateNewPDFA(PPDF pdf, const char* outFile);
void pdfSetImportFlags(PPDF pdf, u32 flags);
// Opens the input file; a negative result is a failure (reported).
i32 pdfOpenImportFileA(PPDF pdf, const std::string& fileName, i32 passwordType, const char* password);
// The version of the input file: 14 for 1.4, 20 for 2.0; 0 when none.
i32 pdfGetInPDFVersion(PPDF pdf);
// Takes the input file's pages into the in-memory document; negative on failure.
i32 pdfImportPDFFile(PPDF pdf, i32 destPage, double scaleX, double scaleY);
bool pdfCloseImportFile(PPDF pdf);
i32 pdfGetPageCount(PPDF pdf);
bool pdfEditPage(PPDF pdf, i32 page);
bool pdfEndPage(PPDF pdf);
// Width and height of the open page's media box in points.
double pdfGetPageWidth(PPDF pdf);
double pdfGetPageHeight(PPDF pdf);
bool pdfGetBBox(PPDF pdf, i32 boxKind, double* box);
// The entry's length (0 or less: none) and the entry.
i32 pdfGetDocInfo(PPDF pdf, i32 key, std::u32string& value);
// Renders a page of the in-memory document as a 24-bit BMP at the
// resolution in dots per inch; the remaining values are accepted as the
// import passes them.
bool pdfRenderPageToImageA(PPDF pdf, i32 page, const std::string& fileName, i32 resolution, i32 width, i32 height,
                           i32 flags, i32 pixFmt, i32 filter, i32 format);
// Walks the open page's content and calls the handlers in content order.
i32 pdfParseContent(PPDF pdf, void* data, const TPdfParseInterface& handlers, i32 flags);
bool pdfInitStack(PPDF pdf, TPdfStack& stack);
// Whether the open page shows text (in its content or its forms).
bool pdfGetPageText(PPDF pdf, TPdfStack& stack);
// Releases the in-memory document and the input file.
bool pdfFreePDF(PPDF pdf);

}  // namespace quor
