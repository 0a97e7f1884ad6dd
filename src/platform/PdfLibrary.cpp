// Sections: the library object and its error reports; opening and importing
// the file; pages, boxes and document information; the page picture; the
// content walk.
#include "platform/PdfLibrary.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/Image.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "platform/PdfContentWalk.h"

namespace quor {

// The state behind a PPDF. The calls build on each other: pdfCreateNewPDFA, then
// pdfOpenImportFileA, pdfImportPDFFile for the page list, and pdfEditPage to choose the page that
// the box, content and text calls work on. pdfFreePDF takes all this back but keeps the error
// procedure and import flags, so the object can be used again.
struct TPdfLibrary {
    void* errorData = nullptr;
    TPdfErrorProc errorProc = nullptr;
    u32 importFlags = 0;
    // pdfOpenImportFileA refuses to work until this is set.
    bool documentMade = false;
    std::string osPath;                    // the input file
    std::unique_ptr<QPDF> input;           // open between open and free
    // Handles into input, so they must not be used once input is gone.
    std::vector<QPDFObjectHandle> pages;   // the in-memory document's pages
    i32 openPage = 0;                      // 1-based; 0: none
    // Together with pageText a cache for one page; 0 matches no page, so the next question walks
    // the content.
    i32 textPage = 0;                      // the page whose text flag is known
    bool pageText = false;
};

namespace {

void PdfReport(PPDF pdf, i32 code, i32 kind, const std::string& text) {
    // Messages arrive as UTF-8 and leave as Windows-1252. The pointer is valid only during the
    // call, so a procedure that keeps the text must copy it. Without a procedure the message is
    // lost.
    if (pdf->errorProc) pdf->errorProc(pdf->errorData, code, Utf8ToCp1252Dropped(text).c_str(), kind);
}

void PdfDrainWarnings(PPDF pdf) {
    // The library's list is emptied by reading it, so draining at several places reports nothing
    // twice.
    if (!pdf->input) return;
    for (const QPDFExc& w : pdf->input->getWarnings()) PdfReport(pdf, kPdfErrRepair, kPdfWarning, w.what());
}

QPDFObjectHandle PdfOpenPageObject(PPDF pdf) {
    // Gives a null object rather than an error when no page is open; callers test isNull first.
    if (pdf->openPage < 1 || pdf->openPage > i32(pdf->pages.size())) return QPDFObjectHandle::newNull();
    return pdf->pages[std::size_t(pdf->openPage - 1)];
}

// A rectangle array as x1 <= x2, y1 <= y2; false when it is not four finite numbers.
bool PdfRectOf(QPDFObjectHandle a, double* r) {
    if (!a.isArray() || a.getArrayNItems() != 4) return false;
    for (int k = 0; k < 4; ++k) {
        QPDFObjectHandle e = a.getArrayItem(k);
        if (!e.isNumber()) return false;
        r[k] = e.getNumericValue();
        if (!std::isfinite(r[k])) return false;
    }
    // The corners may come in either order: [612 792 0 0] becomes 0 0 612 792.
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    return true;
}

bool PdfMediaBoxOf(QPDFObjectHandle page, double* r) {
    QPDFPageObjectHelper helper(page);
    // The box may be inherited from a parent in the page tree, so the page's own dictionary is not
    // enough.
    return PdfRectOf(helper.getAttribute("/MediaBox", false), r);
}

}  // namespace

// The caller owns the object and gives it back with pdfDeletePDF.
PPDF pdfNewPDF() { return new TPdfLibrary(); }

void pdfDeletePDF(PPDF pdf) { delete pdf; }

void pdfSetOnErrorProc(PPDF pdf, void* data, TPdfErrorProc proc) {
    pdf->errorData = data;
    pdf->errorProc = proc;
}

bool pdfCreateNewPDFA(PPDF pdf, const char* /*outFile*/) {
    // Must come before the flag is set, since pdfFreePDF clears it.
    pdfFreePDF(pdf);
    pdf->documentMade = true;
    return true;
}

void pdfSetImportFlags(PPDF pdf, u32 flags) { pdf->importFlags = flags; }

i32 pdfOpenImportFileA(PPDF pdf, const std::string& fileName, i32 /*passwordType*/, const char* password) {
    if (!pdf->documentMade) return -1;
    std::string os;
    if (sys::ToOsPath(fileName, false, os) != 0) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "cannot open " + Cp1252ToUtf8(fileName));
        return -1;
    }
    auto q = std::make_unique<QPDF>();
    // Keeps the library from printing warnings itself; they stay in its list and are reported
    // here.
    q->setSuppressWarnings(true);
    try {
        q->processFile(os.c_str(), password ? password : "");
    } catch (const QPDFExc& e) {
        // Read from q directly, because PdfDrainWarnings only knows pdf->input, which is not set
        // yet.
        for (const QPDFExc& w : q->getWarnings()) PdfReport(pdf, kPdfErrRepair, kPdfWarning, w.what());
        if (e.getErrorCode() == qpdf_e_password)
            PdfReport(pdf, kPdfErrPassword, kPdfError, "password");
        else
            PdfReport(pdf, kPdfErrFile, kPdfError, e.what());
        return -1;
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrFile, kPdfError, e.what());
        return -1;
    }
    // Stored only after the file was read, so a failed open leaves the earlier input and path in
    // place.
    pdf->input = std::move(q);
    pdf->osPath = os;
    PdfDrainWarnings(pdf);
    return 0;
}

// Gives the version as one number, "1.7" as 17, from the digits on either side of the dot; 0 when
// no file is open or the text has another form.
i32 pdfGetInPDFVersion(PPDF pdf) {
    if (!pdf->input) return 0;
    const std::string v = pdf->input->getPDFVersion();
    const std::size_t dot = v.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= v.size()) return 0;
    const char major = v[dot - 1];
    const char minor = v[dot + 1];
    if (major < '1' || major > '9' || minor < '0' || minor > '9') return 0;
    return (major - '0') * 10 + (minor - '0');
}

i32 pdfImportPDFFile(PPDF pdf, i32 /*destPage*/, double /*scaleX*/, double /*scaleY*/) {
    if (!pdf->input) return -1;
    try {
        // Takes the page list of the whole file; the target page and scales are ignored. Reading
        // the page tree can throw on a damaged file.
        pdf->pages = pdf->input->getAllPages();
    } catch (const std::exception& e) {
        PdfDrainWarnings(pdf);
        PdfReport(pdf, kPdfErrFile, kPdfError, e.what());
        pdf->pages.clear();
        return -1;
    }
    PdfDrainWarnings(pdf);
    if (pdf->pages.empty()) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "the file has no pages");
        return -1;
    }
    return 0;
}

// The pages stay readable: they refer to the input, which lives until pdfFreePDF.
bool pdfCloseImportFile(PPDF pdf) { return pdf->input != nullptr; }

i32 pdfGetPageCount(PPDF pdf) { return i32(pdf->pages.size()); }

bool pdfEditPage(PPDF pdf, i32 page) {
    // Pages count from 1; a refused number leaves the page that was open as it is.
    if (page < 1 || page > i32(pdf->pages.size())) return false;
    pdf->openPage = page;
    return true;
}

bool pdfEndPage(PPDF pdf) {
    const bool was = pdf->openPage != 0;
    // The text flag is kept, so opening the same page again needs no new walk.
    pdf->openPage = 0;
    return was;
}

double pdfGetPageWidth(PPDF pdf) {
    double r[4];
    QPDFObjectHandle page = PdfOpenPageObject(pdf);
    if (page.isNull()) return 0;
    try {
        // In points, from the media box alone: [0 0 595 842] gives 595. The crop box and the
        // page's rotation play no part; without a usable box the width is 0.
        return PdfMediaBoxOf(page, r) ? r[2] - r[0] : 0;
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrRepair, kPdfWarning, e.what());
        return 0;
    }
}

double pdfGetPageHeight(PPDF pdf) {
    double r[4];
    QPDFObjectHandle page = PdfOpenPageObject(pdf);
    if (page.isNull()) return 0;
    try {
        return PdfMediaBoxOf(page, r) ? r[3] - r[1] : 0;
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrRepair, kPdfWarning, e.what());
        return 0;
    }
}

bool pdfGetBBox(PPDF pdf, i32 boxKind, double* box) {
    QPDFObjectHandle page = PdfOpenPageObject(pdf);
    if (page.isNull()) return false;
    try {
        double media[4];
        if (!PdfMediaBoxOf(page, media)) return false;
        // The media box is the answer unless a usable crop box replaces it, so the early returns
        // below already leave a valid box.
        std::copy(media, media + 4, box);
        if (boxKind != kPdfCropBox) return true;
        double crop[4];
        QPDFPageObjectHelper helper(page);
        if (!PdfRectOf(helper.getAttribute("/CropBox", false), crop)) return true;
        // The crop box is cut to the media box: media 0 0 600 800 with crop -10 20 500 900 gives 0
        // 20 500 800. When the two do not overlap, the media box stays.
        const double x1 = std::max(crop[0], media[0]), y1 = std::max(crop[1], media[1]);
        const double x2 = std::min(crop[2], media[2]), y2 = std::min(crop[3], media[3]);
        if (x1 < x2 && y1 < y2) {
            box[0] = x1;
            box[1] = y1;
            box[2] = x2;
            box[3] = y2;
        }
        return true;
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrRepair, kPdfWarning, e.what());
        return false;
    }
}

i32 pdfGetDocInfo(PPDF pdf, i32 key, std::u32string& value) {
    // The key is the index into this table, so its order must stay in step with the kPdfInfo
    // constants.
    static constexpr const char* kPdfInfoKeys[] = {"/Author", "/Creator", "/Keywords", "/Producer",
                                                   "/Subject", "/Title", "/Company"};
    value.clear();
    if (!pdf->input || key < 0 || key > kPdfInfoCompany) return 0;
    try {
        QPDFObjectHandle entry = pdf->input->getTrailer().getKeyIfDict("/Info").getKeyIfDict(kPdfInfoKeys[key]);
        if (!entry.isString()) return 0;
        value = Utf8Decode(entry.getUTF8Value());
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrRepair, kPdfWarning, e.what());
        value.clear();
    }
    // The length in characters, not bytes; 0 stands for a missing entry, an empty one and a failed
    // read alike.
    return i32(value.size());
}

namespace {

// Given to poppler as its message procedure, so that its complaints about a file are dropped.
void PdfQuietPoppler(const std::string&, void*) {}

}  // namespace

bool pdfRenderPageToImageA(PPDF pdf, i32 page, const std::string& fileName, i32 resolution, i32 /*width*/,
                           i32 /*height*/, i32 /*flags*/, i32 /*pixFmt*/, i32 /*filter*/, i32 /*format*/) {
    // The page list must have been imported, but no page need be open: the number comes from the
    // caller.
    if (pdf->osPath.empty() || page < 1 || page > i32(pdf->pages.size())) return false;
    std::string out;
    if (sys::ToOsPath(fileName, true, out) != 0) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "cannot write the page picture " + Cp1252ToUtf8(fileName));
        return false;
    }
    poppler::set_debug_error_function(&PdfQuietPoppler, nullptr);
    // The picture comes from a second reading of the file by poppler, so the file must still be at
    // its path. No password is passed, so a file that needs one is locked and gives no picture.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf->osPath));
    if (!doc || doc->is_locked() || page > doc->pages()) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "the page picture cannot be made");
        return false;
    }
    // Poppler counts pages from 0.
    std::unique_ptr<poppler::page> p(doc->create_page(page - 1));
    if (!p) return false;
    // The picture's size follows the resolution (whole pixels, a part pixel
    // counts); a page so small that it would give a giant picture is drawn smaller.
    const poppler::rectf rect = p->page_rect(poppler::crop_box);
    double wPts = rect.width(), hPts = rect.height();
    // The rectangle is that of the unturned page, so a page of 595 x 842 shown on its side is
    // drawn 842 x 595.
    if (p->orientation() == poppler::page::landscape || p->orientation() == poppler::page::seascape)
        std::swap(wPts, hPts);
    // Written as a negation so that a size that is not a number fails too.
    if (!(wPts > 0 && hPts > 0)) return false;
    double dpi = std::clamp(double(resolution), 1.0, 2400.0);
    const double side = std::max(wPts, hPts);
    // Lowers the resolution so that the longer side comes out at the limit; both sides use the
    // same dpi, so the proportions stay.
    if (side * dpi / 72.0 > kPdfMaxPictureSide) dpi = kPdfMaxPictureSide * 72.0 / side;
    // 595 points at 150 dpi are 1239.58 pixels and give 1240. The small subtraction keeps an exact
    // size such as 612 points, 1275 pixels, from becoming 1276 through rounding noise.
    const int w = std::max(1, int(std::ceil(wPts * dpi / 72.0 - 1e-9)));
    const int h = std::max(1, int(std::ceil(hPts * dpi / 72.0 - 1e-9)));
    poppler::page_renderer r;
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    r.set_image_format(poppler::image::format_argb32);
    poppler::image img = r.render_page(p.get(), dpi, dpi, 0, 0, w, h);
    if (!img.is_valid() || img.width() <= 0 || img.height() <= 0) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "the page picture cannot be made");
        return false;
    }
    Image pic(img.width(), img.height());
    const char* bytes = img.const_data();
    for (i32 y = 0; y < pic.h; ++y) {
        // Rows are found by the image's own row length, which may be more than the width times
        // four.
        const u32* row = reinterpret_cast<const u32*>(bytes + std::size_t(y) * std::size_t(img.bytes_per_row()));
        std::copy(row, row + pic.w, pic.Row(y));
        // Clears the alpha byte and keeps the three colour bytes.
        for (i32 x = 0; x < pic.w; ++x) pic.Row(y)[x] &= 0xFFFFFF;
    }
    if (!SaveBmp(out, pic)) {
        PdfReport(pdf, kPdfErrFile, kPdfError, "cannot write the page picture " + Cp1252ToUtf8(fileName));
        return false;
    }
    return true;
}

i32 pdfParseContent(PPDF pdf, void* data, const TPdfParseInterface& handlers, i32 /*flags*/) {
    QPDFObjectHandle page = PdfOpenPageObject(pdf);
    if (page.isNull() || !pdf->input) return -1;
    auto report = [pdf](i32 code, i32 kind, const std::string& text) { PdfReport(pdf, code, kind, text); };
    TPdfWalkResult r;
    try {
        // The handlers get pdf as their object argument and data unchanged. Problems go to the
        // error procedure while the walk runs.
        r = WalkPdfPageContent(*pdf->input, page, &handlers, data, pdf, report);
    } catch (const std::exception& e) {
        PdfReport(pdf, kPdfErrFile, kPdfError, e.what());
        return -1;
    }
    PdfDrainWarnings(pdf);
    // Remembers the text flag so that pdfGetPageText need not walk this page again. After a walk
    // cut short by a limit it covers only the part that was read.
    pdf->textPage = pdf->openPage;
    pdf->pageText = r.textShown;
    return r.completed ? 0 : -1;
}

bool pdfInitStack(PPDF pdf, TPdfStack& stack) {
    stack.textFound = false;
    return pdf->openPage != 0;
}

bool pdfGetPageText(PPDF pdf, TPdfStack& stack) {
    if (pdf->openPage == 0 || !pdf->input) return false;
    // Walks the content only when the page was not parsed before. This pass has no handlers and
    // drops its problem reports.
    if (pdf->textPage != pdf->openPage) {
        QPDFObjectHandle page = PdfOpenPageObject(pdf);
        auto quiet = [](i32, i32, const std::string&) {};
        try {
            pdf->pageText = WalkPdfPageContent(*pdf->input, page, nullptr, nullptr, pdf, quiet).textShown;
        } catch (const std::exception&) {
            // A walk that fails counts as no text, and that answer is remembered too.
            pdf->pageText = false;
        }
        pdf->textPage = pdf->openPage;
    }
    stack.textFound = pdf->pageText;
    return pdf->pageText;
}

bool pdfFreePDF(PPDF pdf) {
    // The page handles go before the document they point into.
    pdf->pages.clear();
    pdf->input.reset();
    pdf->osPath.clear();
    pdf->openPage = 0;
    pdf->textPage = 0;
    pdf->pageText = false;
    pdf->documentMade = false;
    return true;
}

}  // namespace quor
