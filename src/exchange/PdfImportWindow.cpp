/*
 * Shows the PDF import window and turns its menu clicks and keys into conversions of one page at a
 * time. ShowPdfImportForm owns the form as a local object, lays it out, activates it once and then
 * loops on input until a handler sets closing or the user cancels. Opening a file or changing the
 * page leads to ReconvertPdfPage, which rewrites ergp.tks and ergp.bmp; painting then reads the
 * vectors from the first and shows the picture loaded from the second. Layout, the scale hook and
 * painting share PdfPreviewMap, whose canvas points into the form, so it must be cleared before
 * the form goes away.
 */
#include "exchange/PdfImportWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/PdfImport.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/OwnForms.h"
#include "shell/ProgramInfo.h"
#include "shell/TextFiles.h"
#include "shell/TextViewer.h"
#include "ui/FileDialog.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

std::string PdfCurrentFile;
bool PdfPreviewOn = true;
std::string PdfHelpText;

namespace {

// Captions and patterns alternate between the bars; filter index 1 selects the first pair, which
// accepts both file types.
constexpr const char* kPdfOpenFilter = "pdf-Vektor (*.ai;*.pdf)|*.ai;*.pdf|Adobe Illustrator (*.ai)|*.ai|pdf (*.pdf)|*.pdf";
// Frame of the window on the screen: caption strip and menu row above the client area.
constexpr i32 kPdfFormCaptionHeight = 24;
constexpr i32 kPdfFormMenuHeight = 20;
constexpr i32 kPdfFormBorder = 2;
constexpr u32 kPdfNavyRgb = 0x800000;   // 0x00BBGGRR
constexpr u32 kPdfBlueRgb = 0xFF0000;
constexpr u32 kPdfPanelGreyRgb = 0xA0A0A0;
constexpr u32 kPdfFormFaceRgb = 0xE0E0E0;
constexpr const char* kPdfLogInfoFile = "PDFLOGINFO.TMP";
constexpr const char* kPdfHelpFile = "PDFHELP.TMP";

// Points to the local form of ShowPdfImportForm while it runs. FitPdfPreviewPanel needs it because
// the hook's arguments carry only sizes, not a form.
TPdfImportForm* gPdfForm = nullptr;

// Default behind TPdfOpenDialog::Execute. nameBuffer carries the start folder in and the chosen
// name out. A cancelled dialog leaves d.fileName as it was, and an accepted but empty name also
// counts as nothing chosen.
bool PdfRunFileDialog(TPdfOpenDialog& d) {
    TFileDialogRequest r = BuildFileDialogRequest(PdfCurrentFile, ".PDF", 0, 0);
    r.filter = d.filter + "|";
    r.filterIndex = d.filterIndex;
    r.previewAllowed = 0;
    r.previewOn = 0;
    r.libraryCallback = nullptr;
    // The dialog starts in the folder of the open file, else in the import directory.
    r.nameBuffer = PdfCurrentFile.empty() ? PdfImportDir : FileDirOf(PdfCurrentFile);
    const std::string keepDir = sys::GetCurrentDir();
    const bool chosen = ExecuteFileDialog(r);
    // The import directory is the current directory: the dialog leaves it alone.
    if (sys::GetCurrentDir() != keepDir) {
        sys::ChangeDir(keepDir);
    }
    if (chosen) d.fileName = r.nameBuffer;
    return chosen && !d.fileName.empty();
}

// Reckons 7 pixels for each character, so "Preview" takes 49 and "Import" 42.
i32 PdfTextWidth(const std::string& s) { return 7 * i32(s.size()); }

void PdfSetPart(TPdfFormPart& p, i32 left, i32 top, i32 width, i32 height) {
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
}

// Places the paint box's canvas on the screen and keeps it to the box.
void PdfPlaceCanvas(TPdfImportForm& f) {
    // The canvas works in absolute screen coordinates, so this must run again whenever Panel1 or
    // PaintBox1 moves or changes size. With the page picture shown and the panel filling its area,
    // the origin is screenX + 320, screenY + 24 and the right clip edge is screenX + 631, as clip
    // edges are inclusive. Without a screen the map gets a null canvas.
    TPdfPreviewMap& m = PdfPreviewMap;
    if (!f.onScreen) {
        m.canvas = nullptr;
        return;
    }
    f.canvas = MainDrawContext();
    f.canvas.sink = nullptr;
    f.canvas.rop = gfx::kRopCopyPen;
    f.canvas.pen = gfx::Pen{gfx::kPenSolid, 1, ColorRefToPixel(f.penColour)};
    f.canvas.orgX = f.screenX + f.Panel1.left + f.PaintBox1.left;
    f.canvas.orgY = f.screenY + f.Panel1.top + f.PaintBox1.top;
    f.canvas.clipSet = true;
    f.canvas.clipL = f.canvas.orgX;
    f.canvas.clipT = f.canvas.orgY;
    f.canvas.clipR = f.canvas.orgX + f.PaintBox1.width - 1;
    f.canvas.clipB = f.canvas.orgY + f.PaintBox1.height - 1;
    m.canvas = &f.canvas;
}

// The colour is kept in penColour as well, because PdfPlaceCanvas starts from a fresh context and
// would otherwise lose the pen.
void PdfSetPen(TPdfImportForm& f, u32 rgb) {
    f.penColour = rgb;
    f.canvas.pen.color = ColorRefToPixel(rgb);
}

// ---- drawing the window ----

struct TPdfMenuEntry {
    // A caption with the form method it runs. Position in the table is what links a click to its
    // handler, so reordering entries also changes what PdfImportMenuEntryRect returns for an
    // index.
    const char* caption;
    void (TPdfImportForm::*handler)();
};
const TPdfMenuEntry kPdfFilesMenu[] = {{"Open", &TPdfImportForm::open1Click},
                                       {"take + exit", &TPdfImportForm::exit1Click}};
const TPdfMenuEntry kPdfViewMenu[] = {{"pdf Preview", &TPdfImportForm::pdfpreview1Click},
                                      {"Rebuild", &TPdfImportForm::rebuild1Click}};
const TPdfMenuEntry kPdfExtraMenu[] = {{"Info", &TPdfImportForm::about1Click},
                                       {"pdf LogInfo", &TPdfImportForm::pdfinfo1Click},
                                       {"Hilfe", &TPdfImportForm::help1Click}};
const char* const kPdfMenuHeads[] = {"Files", "View", "Extra"};

// Heads lie in the menu row above the client area, 60 pixels apart and 56 wide: head 2 runs from
// screenX + 124 to screenX + 180.
TButtonRec PdfMenuHeadAt(i32 screenX, i32 screenY, int i) {
    const i32 x = screenX + 4 + 60 * i;
    const i32 y = screenY - kPdfFormMenuHeight;
    return ButtonRec(1, x, y, x + 56, y + kPdfFormMenuHeight - 2);
}
TButtonRec PdfMenuHead(const TPdfImportForm& f, int i) { return PdfMenuHeadAt(f.screenX, f.screenY, i); }
// Entries follow every 20 pixels from 2 below the head, so entry 1 starts at head.bottom + 22.
TButtonRec PdfMenuEntryAt(const TButtonRec& head, int entry) {
    const i32 top = head.bottom + 2 + entry * 20;
    return ButtonRec(1, head.left, top, head.left + 120, top + 19);
}
// 632 and 548 repeat the default clientWidth and clientHeight of TPdfImportForm; they must change
// together or the frame no longer fits the client area. With the strips and borders the outer size
// is 636 x 596.
constexpr i32 kPdfFormOuterWidth = 632 + 2 * kPdfFormBorder;
constexpr i32 kPdfFormOuterHeight = 548 + kPdfFormCaptionHeight + kPdfFormMenuHeight + 2 * kPdfFormBorder;

// Screen rectangle of a part with inclusive right and bottom edges. dx and dy carry the place of
// the enclosing panel for nested parts such as PageEdit. A hidden part yields a rectangle marked
// not visible.
TButtonRec PdfPartRect(const TPdfImportForm& f, const TPdfFormPart& p, i32 dx = 0, i32 dy = 0) {
    return ButtonRec(p.visible ? 1 : 0, f.screenX + dx + p.left, f.screenY + dy + p.top,
                     f.screenX + dx + p.left + p.width - 1, f.screenY + dy + p.top + p.height - 1);
}

void PdfDrawPicture(const TPdfImportForm& f) {
    const TPdfFormPart& p = f.Image1;
    GdiFillRect(f.screenX + p.left, f.screenY + p.top, f.screenX + p.left + p.width - 1,
                f.screenY + p.top + p.height - 1, i32(kPdfFormFaceRgb));
    if (!p.visible || !f.pictureLoaded || f.picture.w <= 0 || f.picture.h <= 0 || p.width <= 0 || p.height <= 0)
        return;
    // Centred and proportional, never enlarged.
    const double s = std::min({1.0, double(p.width) / f.picture.w, double(p.height) / f.picture.h});
    // The lower bound of 1 keeps a very thin picture from shrinking to no pixels at all.
    const i32 w = std::max(1, i32(f.picture.w * s)), h = std::max(1, i32(f.picture.h * s));
    Image scaled(w, h);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) scaled.px[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
            f.picture.At(i32(x / s), i32(y / s));
    gfx::Context c = MainDrawContext();
    c.sink = nullptr;
    gfx::Blit(c, f.screenX + p.left + (p.width - w) / 2, f.screenY + p.top + (p.height - h) / 2, scaled, 0, 0, w, h);
}

// Paints from back to front: frame, face, menu heads, labels, page field, picture and finally the
// vector preview. Later fills cover earlier ones, so the order matters. Off screen it does
// nothing, which lets the handlers call it freely.
void PdfPaintForm(TPdfImportForm& f) {
    if (!f.onScreen) return;
    DrawStyledButton(f.screenX - kPdfFormBorder, f.screenY - kPdfFormMenuHeight - kPdfFormCaptionHeight,
                     f.screenX + f.clientWidth + kPdfFormBorder, 2, f.caption,
                     f.screenY + f.clientHeight + kPdfFormBorder);
    GdiFillRect(f.screenX, f.screenY - kPdfFormMenuHeight, f.screenX + f.clientWidth - 1,
                f.screenY + f.clientHeight - 1, i32(kPdfFormFaceRgb));
    for (int i = 0; i < 3; ++i) {
        const TButtonRec r = PdfMenuHead(f, i);
        FormText(r.left + 4, r.top + 2, kPdfMenuHeads[i], kBlack);
    }
    const auto label = [&f](const TPdfFormPart& p, u32 rgb) {
        if (p.visible) FormText(f.screenX + p.left, f.screenY + p.top, p.text, i32(rgb));
    };
    label(f.Label4, kPdfNavyRgb);
    label(f.Label5, kPdfNavyRgb);
    if (f.PagePanel.visible) {
        const i32 px = f.PagePanel.left, py = f.PagePanel.top;
        const u32 rgb = f.PageEdit.enabled ? kBlack : 0x808080;
        const auto inPanel = [&](const TPdfFormPart& p) {
            if (p.visible) FormText(f.screenX + px + p.left, f.screenY + py + p.top + 2, p.text, i32(rgb));
        };
        inPanel(f.PageLabelT);
        const TButtonRec e = PdfPartRect(f, f.PageEdit, px, py);
        GdiFillRect(e.left, e.top, e.right, e.bottom, f.PageEdit.enabled ? 0xFFFFFF : i32(kPdfFormFaceRgb));
        inPanel(f.PageEdit);
        inPanel(f.PageLabelN);
    }
    if (f.Image1.visible) PdfDrawPicture(f);
    if (f.Panel1.visible) {
        const TButtonRec r = PdfPartRect(f, f.Panel1);
        // The whole area is cleared first because FitPdfPreviewPanel may have made the panel
        // smaller; the margins would otherwise keep remains of an earlier, larger preview.
        GdiFillRect(f.screenX + f.areaLeft, f.screenY + f.areaTop, f.screenX + f.areaLeft + f.areaWidth - 1,
                    f.screenY + f.areaTop + f.areaHeight - 1, i32(kPdfFormFaceRgb));
        GdiFillRect(r.left, r.top, r.right, r.bottom, i32(kPdfPanelGreyRgb));
    }
    if (f.PaintBox1.visible) f.PaintBox1Paint();
}

// A drop-down of the menu row: the entries below the head; the chosen
// entry's handler runs. Returns false when nothing was chosen.
template <std::size_t N>
void PdfRunMenu(TPdfImportForm& f, int head, const TPdfMenuEntry (&entries)[N]) {
    const TButtonRec h = PdfMenuHead(f, head);
    std::vector<TButtonRec> b;
    for (std::size_t i = 0; i < N; ++i) {
        b.push_back(PdfMenuEntryAt(h, int(i)));
        GdiFillRect(b.back().left, b.back().top, b.back().right, b.back().bottom, 0xFFFFFF);
        std::string text = entries[i].caption;
        // The entry is recognised by its handler, so the check mark follows it wherever it stands
        // in the table.
        if (entries[i].handler == &TPdfImportForm::pdfpreview1Click && f.previewChecked) text = "x " + text;
        FormText(b.back().left + 4, b.back().top + 2, text, kBlack);
    }
    u8 key = 255;
    const int hit = WaitFormInput(b, key);
    // The key that ended the drop-down is used up here, so the window's loop does not see it
    // again. Repainting comes before the handler so that the open menu is gone when a dialog or
    // sub-window appears.
    PendingKey = 255;
    PdfPaintForm(f);
    // A cancel, a key or a click elsewhere gives no valid index and runs nothing.
    if (hit >= 0 && hit < int(N)) (f.*(entries[hit].handler))();
}

// Writes text to a work file of the import directory and shows it.
void PdfShowMemo(const std::string& name, const std::string& text) {
    const std::string file = PdfImportDir + name;
    // The viewer takes lines ending in LF.
    std::string lines;
    for (char c : text)
        if (c != '\r') lines += c;
    // The viewer runs only if the file could be written; the work file is erased in either case.
    if (WriteTextFileSafely(file, lines)) ShowTextFile(file, 75, 0);
    EraseIfExists(file);
}

}  // namespace

bool TPdfOpenDialog::Execute() { return (execute ? execute : &PdfRunFileDialog)(*this); }

// Sets texts and fixed sizes only. Places that depend on the window size, such as Label5 at the
// right edge, are filled in by LayoutPdfImportForm.
TPdfImportForm::TPdfImportForm() {
    Label4.text = "Preview";
    Label5.text = "Import";
    PageLabelT.text = "Page";
    PageEdit.text = "1";
    PageLabelN.text = "/n";
    PdfSetPart(PagePanel, 0, 0, 130, 24);
    PdfSetPart(PageLabelT, 6, 2, PdfTextWidth(PageLabelT.text), 18);
    PdfSetPart(PageEdit, 46, 2, 34, 18);
    PdfSetPart(PageLabelN, 86, 2, 40, 18);
    PdfSetPart(Label4, 5, 4, PdfTextWidth(Label4.text), 16);
    PdfSetPart(Label5, 0, 4, PdfTextWidth(Label5.text), 16);
    PdfSetPart(Image1, 0, 0, 300, 300);
}

// On a 1024 x 768 screen x = (1024 - 636) / 2 + 2 = 196 and y = (768 - 596) / 2 + 24 + 20 = 130.
// The lower bound of 0 keeps the origin on a screen smaller than the window.
void PdfImportClientOrigin(i32& x, i32& y) {
    x = std::max(0, (ScreenWidth - kPdfFormOuterWidth) / 2) + kPdfFormBorder;
    y = std::max(0, (ScreenHeight - kPdfFormOuterHeight) / 2) + kPdfFormCaptionHeight + kPdfFormMenuHeight;
}

// Needs no open form: it uses the same geometry as the painting, with the origin worked out from
// the screen size.
TButtonRec PdfImportMenuHeadRect(int head) {
    i32 x = 0, y = 0;
    PdfImportClientOrigin(x, y);
    return PdfMenuHeadAt(x, y, head);
}

TButtonRec PdfImportMenuEntryRect(int head, int entry) { return PdfMenuEntryAt(PdfImportMenuHeadRect(head), entry); }

TPdfImportForm* OpenPdfImportForm() { return gPdfForm; }
void SetOpenPdfImportForm(TPdfImportForm* form) { gPdfForm = form; }

// Overwrites the field with the current page, so a half-typed number is lost. With a single page
// the controls stay visible but disabled, and the input loop then ignores clicks and keys for the
// field.
void UpdatePdfPageControls(TPdfImportForm& f) {
    f.PagePanel.visible = f.PageEdit.visible = f.PageLabelN.visible = f.PageLabelT.visible = true;
    f.PageEdit.text = std::to_string(PdfPageNumber);
    f.PageLabelN.text = "/" + std::to_string(PdfPageCount);
    const bool many = PdfPageCount >= 2;
    f.PagePanel.enabled = f.PageEdit.enabled = f.PageLabelN.enabled = f.PageLabelT.enabled = many;
}

// At 632 x 548 with the picture shown, Image1 gets 316 x 524 below the 24-pixel page row and the
// vector area starts at 320 with width 312; without the picture it starts at 4 with width 628.
// Panel1 goes back to the full area, which undoes any centring by FitPdfPreviewPanel.
void LayoutPdfImportForm(TPdfImportForm& f) {
    const i32 cw = f.clientWidth, ch = f.clientHeight, hp = f.PagePanel.height;
    if (PdfPreviewOn) {
        PdfSetPart(f.Image1, 0, hp, cw / 2, ch - hp);
        f.Image1.visible = true;
        PdfPictureAreaWidth = f.Image1.width - 1;
        PdfPictureAreaHeight = f.Image1.height - 1;
        f.Label4.left = 5;
        f.Label4.visible = true;
        f.areaLeft = cw / 2 + 4;
    } else {
        f.Image1.visible = false;
        f.Label4.visible = false;
        f.areaLeft = 4;
    }
    f.areaWidth = cw - f.areaLeft;
    f.areaTop = hp;
    f.areaHeight = ch - hp;
    PdfSetPart(f.Panel1, f.areaLeft, f.areaTop, f.areaWidth, f.areaHeight);
    f.Panel1.visible = true;
    f.Label5.left = cw - f.Label5.width - 5;
    f.Label5.visible = true;
    f.PagePanel.left = cw / 2 - f.PagePanel.width / 2;
    PdfSetPart(f.PaintBox1, 0, 0, f.Panel1.width, f.Panel1.height);
    f.PaintBox1.visible = true;
    TPdfPreviewMap& m = PdfPreviewMap;
    m.left = 0;
    m.top = 0;
    m.right = f.Panel1.width;
    m.bottom = f.Panel1.height;
    PdfPlaceCanvas(f);
    UpdatePdfPageControls(f);
}

// Shrinks Panel1 to the size needed and centres it in the vector area, each direction on its own.
// For nw = 212 in an area at 320 with width 312, left becomes 320 + 156 - 106 = 370. A need as
// large as the area or larger gets the full area. With no window open the request goes to
// KeepPdfPreviewLayout instead.
void FitPdfPreviewPanel(i32 nw, i32 nh) {
    TPdfImportForm* fp = gPdfForm;
    if (!fp) {
        KeepPdfPreviewLayout(nw, nh);
        return;
    }
    TPdfImportForm& f = *fp;
    if (nw < f.areaWidth) {
        f.Panel1.left = f.areaLeft + f.areaWidth / 2 - nw / 2;
        f.Panel1.width = nw;
    } else {
        f.Panel1.left = f.areaLeft;
        f.Panel1.width = f.areaWidth;
    }
    if (nh < f.areaHeight) {
        f.Panel1.top = f.areaTop + f.areaHeight / 2 - nh / 2;
        f.Panel1.height = nh;
    } else {
        f.Panel1.top = f.areaTop;
        f.Panel1.height = f.areaHeight;
    }
    PdfSetPart(f.PaintBox1, 0, 0, f.Panel1.width, f.Panel1.height);
    TPdfPreviewMap& m = PdfPreviewMap;
    m.left = 0;
    m.top = 0;
    m.right = f.PaintBox1.width - 1;
    m.bottom = f.PaintBox1.height;
    m.baseLine = f.PaintBox1.height;
    // The panel has moved, so the canvas origin and clip must follow before anything more is
    // drawn.
    PdfPlaceCanvas(f);
}

// Converts the current page of the open file again and reloads its picture. The old picture is
// dropped and its file erased before the conversion, so a missing file afterwards means there is
// nothing to show. With the page picture switched off, only the vectors are refreshed on the
// screen.
void ReconvertPdfPage(TPdfImportForm& f) {
    // Nothing is open yet: there is nothing to convert again.
    if (PdfCurrentFile.empty()) return;
    f.Image1.visible = false;
    f.pictureLoaded = false;
    const std::string picture = PdfImportDir + "ergp.bmp";
    // A picture of an earlier page must not stand for this one.
    EraseIfExists(picture);
    ConvertPdfPage(PdfCurrentFile, PdfImportDir + "ergp.tks", picture, PdfPageNumber);
    if (PdfPreviewOn) {
        f.Image1.visible = true;
        // A conversion that rendered nothing leaves the picture area empty.
        std::string os;
        // Each test guards the next: the file must exist and its name must translate to a system
        // path before LoadBmp is tried.
        f.pictureLoaded = sys::FileExists(picture) && sys::ToOsPath(picture, false, os) == 0 && LoadBmp(os, f.picture);
    }
    PdfPaintForm(f);
}

void OpenPdfFile(TPdfImportForm& f) {
    f.OpenDialog1.filter = kPdfOpenFilter;
    f.OpenDialog1.filterIndex = 1;
    // Cancelling keeps the open file, the page and the last conversion.
    if (!f.OpenDialog1.Execute()) {
        f.caption = "pdfImport";
        PdfPaintForm(f);
        return;
    }
    const std::string name = f.OpenDialog1.fileName;
    // Only a different file goes back to page 1. Choosing the open file again converts the current
    // page once more.
    if (name != PdfCurrentFile) {
        f.caption = "pdfImport : " + DisplayPath(name);
        PdfCurrentFile = name;
        PdfPageCount = 1;
        PdfPageNumber = 1;
        UpdatePdfPageControls(f);
    }
    ReconvertPdfPage(f);
    // The second refresh shows the page count and page as they stand after the conversion, not the
    // 1 of 1 set above.
    UpdatePdfPageControls(f);
    PdfPaintForm(f);
}

std::string PdfLogInfoText() { return PdfImportLog + "Directory: " + PdfImportDir + "\r\n"; }

// The first call sets up the import directory, hook and empty result file, then goes straight to
// the file dialog. Later calls come from the sub-window handlers and only repaint.
void TPdfImportForm::FormActivate() {
    PdfSetPen(*this, kPdfBlueRgb);
    // Coming back from the window's own sub-windows only repaints: the
    // conversion the user is checking stays.
    if (activated) {
        PdfPaintForm(*this);
        return;
    }
    activated = true;
    // The setting may be left off from an earlier showing, so the layout made by FormResize is
    // done again below with the picture on.
    PdfPreviewOn = true;
    previewChecked = true;
    // Fixed once for the whole showing; the trailing separator lets file names be appended
    // directly.
    PdfImportDir = sys::GetCurrentDir() + "\\";
    PdfPreviewMap.layoutHook = &FitPdfPreviewPanel;
    // Painting reads this file at once, and the caller reads it on a take. Emptying it keeps
    // vectors of an earlier import out of both.
    CreateEmptyFile(PdfImportDir + "ergp.tks");
    LayoutPdfImportForm(*this);
    PdfPaintForm(*this);
    OpenPdfFile(*this);
}

void TPdfImportForm::FormClose() {}

// Layout comes first because it resets the panel and map that the scale then works with. It does
// not paint; that is left to the caller.
void TPdfImportForm::FormResize() {
    LayoutPdfImportForm(*this);
    SetPdfPreviewScale(PdfPageBox);
    PdfSetPen(*this, kPdfNavyRgb);
}

void TPdfImportForm::PageEditChange() {
    const std::string& t = PageEdit.text;
    char* end = nullptr;
    errno = 0;
    const long v = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
    // With 12 pages "7" gives 7 and "99" gives 12, while an empty field, "0", "-3" and "4x" all
    // give 1. The test below covers a page count under 1.
    i32 page = (t.empty() || errno != 0 || !end || *end != '\0' || v <= 0) ? 1 : (v > PdfPageCount ? PdfPageCount : i32(v));
    if (page < 1) page = 1;
    PageEdit.text = std::to_string(page);
    // Converting is the costly step, so an unchanged page number only repaints.
    if (page != PdfPageNumber) {
        PdfPageNumber = page;
        ReconvertPdfPage(*this);
    }
    PdfPaintForm(*this);
}

// Reads the result file anew at each paint, so the preview shows what a take would hand over.
void TPdfImportForm::PaintBox1Paint() {
    ClearPdfPreview();
    DrawPdfResultFile(PdfImportDir + "ergp.tks");
}

void TPdfImportForm::open1Click() { OpenPdfFile(*this); }

void TPdfImportForm::exit1Click() {
    // The handler only sets flags; the loop in ShowPdfImportForm ends at its next test.
    result = TPdfFormResult::Take;
    closing = true;
}

// Switching the picture changes the width of the vector area, so layout and scale are redone
// before painting. No conversion runs, and a picture already loaded stays in memory while hidden.
void TPdfImportForm::pdfpreview1Click() {
    PdfPreviewOn = !PdfPreviewOn;
    previewChecked = PdfPreviewOn;
    LayoutPdfImportForm(*this);
    SetPdfPreviewScale(PdfPageBox);
    PdfSetPen(*this, kPdfNavyRgb);
    PdfPaintForm(*this);
}

void TPdfImportForm::rebuild1Click() { ReconvertPdfPage(*this); }

void TFormInfo::ShowModal() {
    TOwnForm info;
    OpenOwnForm(info, (ScreenWidth - 299) / 2, (ScreenHeight - 212) / 2, 299, 212, "Info", false);
    GdiFillRect(info.left + 2, info.top + kPdfFormCaptionHeight, info.right - 2, info.bottom - 2, 0xFFFFFF);
    FormTextCentred(info.left, info.right, info.top + 90, "pdfImport", i32(kPdfNavyRgb));
    FormTextCentred(info.left, info.right, info.top + 112, VersionText(), i32(kPdfNavyRgb));
    u8 key = 255;
    // There are no buttons to hit and the result is ignored: whatever ends the wait closes the
    // box. Clearing PendingKey keeps that key from reaching the import window.
    WaitFormInput({}, key);
    PendingKey = 255;
    CloseOwnForm(info);
}

void TLogInfo::ShowModal() { PdfShowMemo(kPdfLogInfoFile, memo); }

void THelp::ShowModal() { PdfShowMemo(kPdfHelpFile, memo); }

void TPdfImportForm::about1Click() {
    // Off screen the modal part is skipped. FormActivate afterwards takes its repaint branch and
    // restores what the box covered.
    if (onScreen) TFormInfo{}.ShowModal();
    FormActivate();
}

void TPdfImportForm::pdfinfo1Click() {
    if (onScreen) TLogInfo{PdfLogInfoText()}.ShowModal();
    FormActivate();
}

void TPdfImportForm::help1Click() {
    if (onScreen) THelp{PdfHelpText}.ShowModal();
    FormActivate();
}

void TPdfImportForm::Label5DblClick() {
    result = TPdfFormResult::Take;
    closing = true;
}

bool ShowPdfImportForm(i32 splineResolution) {
    // Out-of-range values are pulled to the nearest bound: 0 becomes 1 and 5000 becomes 1000.
    PdfSplineResolution = std::clamp(splineResolution, kPdfMinSplineResolution, kPdfMaxSplineResolution);
    TPdfImportForm f;
    SetOpenPdfImportForm(&f);
    TOwnForm frame;
    // Without a backend or drawing context the input loop is skipped, but layout and activation,
    // including the file dialog, still run.
    f.onScreen = ActiveBackend() != nullptr && DrawDC != nullptr;
    if (f.onScreen) {
        OpenOwnForm(frame, (ScreenWidth - kPdfFormOuterWidth) / 2, (ScreenHeight - kPdfFormOuterHeight) / 2,
                    kPdfFormOuterWidth, kPdfFormOuterHeight, f.caption, false);
        PdfImportClientOrigin(f.screenX, f.screenY);
    }
    f.FormResize();
    f.FormActivate();
    while (f.onScreen && !f.closing) {
        // Rebuilt every round because the page field can change its state. The order fixes the hit
        // numbers used below: 0 to 2 are the menu heads, 3 is "Import" and 4 the page field.
        std::vector<TButtonRec> b;
        for (int i = 0; i < 3; ++i) b.push_back(PdfMenuHead(f, i));
        b.push_back(PdfPartRect(f, f.Label5));
        TButtonRec edit = PdfPartRect(f, f.PageEdit, f.PagePanel.left, f.PagePanel.top);
        // A disabled field stays in the list but is marked not visible, so it keeps index 4.
        edit.visible = f.PageEdit.enabled ? 1 : 0;
        b.push_back(edit);
        u8 key = 255;
        int hit = WaitFormInput(b, key);
        // Keys the cursor reading takes as a click (Enter, J, O, Y) or as a
        // cancel (N) are typed keys here; Esc stays the cancel.
        if (PendingKey != 255 && hit != kFormKey && PendingKey != 27) {
            key = PendingKey;
            // N was read as a cancel, so the error state belonging to that is taken back.
            if (key == 'N') CamError = 0;
            hit = kFormKey;
        }
        if (hit == kFormKey) {
            // Both are reset so that the next round does not take the same input a second time.
            PendingKey = 255;
            ButtonCode = 0;
        }
        // Leaving here keeps the result at Cancelled.
        if (hit == kFormCancelled || (hit == kFormKey && key == 27)) break;  // Esc or the close box
        if (hit == 0) PdfRunMenu(f, 0, kPdfFilesMenu);
        else if (hit == 1) PdfRunMenu(f, 1, kPdfViewMenu);
        else if (hit == 2) PdfRunMenu(f, 2, kPdfExtraMenu);
        // "Import" at the top right reads as a button: one click takes the
        // page, as its double click does.
        if (hit == 3) f.Label5DblClick();
        if (hit == 4) {
            // A click into the page field starts a new number.
            f.PageEdit.text.clear();
            PdfPaintForm(f);
        } else if (hit == kFormKey && f.PageEdit.enabled) {
            // Typing changes only the text; the page is parsed and converted on Enter. Other
            // printable characters are accepted up to a length of three, and PageEditChange turns
            // what is not a number into page 1.
            if (key == 13) {
                f.PageEditChange();
            } else if (key == 8) {
                if (!f.PageEdit.text.empty()) f.PageEdit.text.pop_back();
                PdfPaintForm(f);
            } else if (key >= 32 && key < 127 && f.PageEdit.text.size() < 3) {
                f.PageEdit.text += char(key);
                PdfPaintForm(f);
            }
        }
    }
    f.FormClose();
    if (f.onScreen) CloseOwnForm(frame);
    // The canvas and the form pointer refer to the local f, and the hook works through that
    // pointer, so all three must be cleared before f is destroyed on return.
    PdfPreviewMap.canvas = nullptr;
    PdfPreviewMap.layoutHook = nullptr;
    SetOpenPdfImportForm(nullptr);
    EraseIfExists(PdfImportDir + "ergp.bmp");
    return f.result == TPdfFormResult::Take;
}

void InitPdfImportWindow() {
    PdfCurrentFile.clear();
    PdfPreviewOn = true;
    PdfHelpText.clear();
    gPdfForm = nullptr;
}

}  // namespace quor
