// The PDF import window: the user opens a PDF or Illustrator file, picks the
// page, compares the rendered page picture with the vector preview of what
// will be imported, reads the conversion log and takes the result over or
// leaves. The window is drawn on the toolkit; its parts keep the names of
// the form they were laid out as, so the layout rules read as they did.
#pragma once

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Image.h"
#include "platform/Pascal.h"
#include "platform/Raster.h"

namespace quor {

// The full name of the open file, kept between showings of the window.
extern std::string PdfCurrentFile;
// Whether the page picture is shown beside the vector preview.
extern bool PdfPreviewOn;
// The help page the import command hands in before showing the window.
extern std::string PdfHelpText;

// The spline resolution the window accepts (pieces of a curve).
constexpr i32 kPdfMinSplineResolution = 1;
constexpr i32 kPdfMaxSplineResolution = 1000;

// A part of the window: place in client pixels, shown and enabled.
struct TPdfFormPart {
    i32 left = 0, top = 0, width = 0, height = 0;
    bool visible = true, enabled = true;
    std::string text;
};

// The file open dialog of the window: filter, chosen entry, chosen name.
// Execute runs the program's file dialog; a test may put its own answer.
struct TPdfOpenDialog {
    std::string filter;
    i32 filterIndex = 1;
    std::string fileName;
    bool (*execute)(TPdfOpenDialog& dialog) = nullptr;
    bool Execute();
};

// The window's small modal windows: the about box (a version line on a
// picture, 299 x 212), the log (294 x 325) and the help (442 x 375), the
// last two shown in the program's text viewer.
struct TFormInfo {
    void ShowModal();
};
struct TLogInfo {
    std::string memo;
    void ShowModal();
};
struct THelp {
    std::string memo;
    void ShowModal();
};

// How the window was left.
enum class TPdfFormResult : u8 { Cancelled, Take };

struct TPdfImportForm {
    i32 clientWidth = 632, clientHeight = 548;
    std::string caption = "pdfImport";
    TPdfFormPart Image1, Label4, Label5, Panel1, PaintBox1, PagePanel, PageLabelT, PageEdit, PageLabelN;
    TPdfOpenDialog OpenDialog1;
    bool previewChecked = true;  // the check mark of "pdf Preview"
    // The vector area of the layout.
    i32 areaLeft = 0, areaWidth = 0, areaTop = 0, areaHeight = 0;
    bool pictureLoaded = false;
    Image picture;         // the page picture as loaded
    gfx::Context canvas;   // the paint box's canvas on the screen
    u32 penColour = 0;
    // Screen position of the client area (0, 0 without a screen).
    i32 screenX = 0, screenY = 0;
    bool onScreen = false;
    bool activated = false;
    bool closing = false;
    TPdfFormResult result = TPdfFormResult::Cancelled;

    TPdfImportForm();

    // Event handlers.
    void FormActivate();
    void FormClose();
    void FormResize();
    void PageEditChange();
    void PaintBox1Paint();
    void open1Click();
    void exit1Click();
    void pdfpreview1Click();
    void rebuild1Click();
    void about1Click();
    void pdfinfo1Click();
    void help1Click();
    void Label5DblClick();
};

// The window's steps (the open form is the first argument).
void OpenPdfFile(TPdfImportForm& form);
void ReconvertPdfPage(TPdfImportForm& form);
void UpdatePdfPageControls(TPdfImportForm& form);
void LayoutPdfImportForm(TPdfImportForm& form);
// The preview mapping's layout hook while the window is open.
void FitPdfPreviewPanel(i32 neededWidth, i32 neededHeight);
// The form the hook and the steps work on (null while none is open).
TPdfImportForm* OpenPdfImportForm();
void SetOpenPdfImportForm(TPdfImportForm* form);

// The text of "pdf LogInfo": the log and the import directory.
std::string PdfLogInfoText();

// Shows the window modally with the spline resolution given (kept within
// its bounds); erases the page picture when it closes. The result file
// stays for the caller. Returns whether the user took the result.
bool ShowPdfImportForm(i32 splineResolution);

// Where the window lies on the current screen (for scripts and tests): the
// client area's origin, the heads of the menu row (0 Files, 1 View,
// 2 Extra) and the entries of their drop-downs.
void PdfImportClientOrigin(i32& x, i32& y);
TButtonRec PdfImportMenuHeadRect(int head);
TButtonRec PdfImportMenuEntryRect(int head, int entry);

void InitPdfImportWindow();

}  // namespace quor
