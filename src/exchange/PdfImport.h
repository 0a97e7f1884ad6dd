// The PDF page import: the vector paths of one page of a PDF file (or of an
// Illustrator file that is a PDF) become straight move and draw records in
// millimetres in the result file (ergp.tks), drawn into the vector preview
// as they are written, with a picture of the page (ergp.bmp) and an import
// log. The PDF library layer walks the page content and reports to the
// handlers here, which keep the matrix stack, sample the curves and hold
// each path until its painting operator: painted paths are written (fills
// as closed outlines), paths ended without painting (clip paths) dropped.
// Text is not imported. The state is program-wide: the import window sets
// the page, the resolution and the preview's canvas and layout hook.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/Raster.h"

namespace quor {

#pragma pack(push, 1)
// A record of the result file: a plain sequence, no header.
struct TPdfVectorRecord {
    i16 code;  // 11 move-to, 10 draw-to (the preview draws 12 like 10)
    f32 x;     // mm
    f32 y;     // mm
    u8 zero;   // always 0
};
#pragma pack(pop)
static_assert(sizeof(TPdfVectorRecord) == 11);
static_assert(offsetof(TPdfVectorRecord, x) == 2);
static_assert(offsetof(TPdfVectorRecord, y) == 6);
static_assert(offsetof(TPdfVectorRecord, zero) == 10);
static_assert(std::is_trivially_copyable_v<TPdfVectorRecord>);

constexpr i16 kPdfDrawTo = 10;
constexpr i16 kPdfMoveTo = 11;
constexpr i16 kPdfDrawTo2 = 12;

// Points to millimetres, held as a 32-bit float.
constexpr f32 PdfPointToMm = f32(25.4 / 72.0);

// x' = a x + c y + e, y' = b x + d y + f.
struct TPdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The records a flush writes in one block.
constexpr i32 kPdfBlockRecords = 5000;
// Graphics-state saves held; deeper saves are refused, and counted so that
// their restores stay paired.
constexpr i32 kPdfMaxSaves = 1000;
// PDF log lines kept of the library's errors; further ones are counted.
constexpr i32 kPdfMaxErrorLines = 1000;
// Lines of the one error box shown after a conversion.
constexpr i32 kPdfBoxLines = 10;
// The command the session-log lines are written under.
constexpr u16 kPdfImportCommand = 3007;

// Extents in mm as two 9-byte points of kind 11.
extern TExtent2D PdfDataExtent;
extern TExtent2D PdfPageBox;
extern i32 PdfSplineResolution;
// The chord error of sampled curves on the drawing (mm): a curve gets as
// many pieces as it needs for it when that is more than the resolution's;
// 0 or less: the resolution alone.
extern f64 PdfCurveTolerance;
extern i32 PdfPageNumber;
extern i32 PdfPageCount;
// The conversion's log, lines ending in CR LF.
extern std::string PdfImportLog;
// The import directory with a trailing backslash (system form).
extern std::string PdfImportDir;
// Size of the page picture's area in pixels minus 1 (sets the render resolution).
extern i32 PdfPictureAreaWidth;
extern i32 PdfPictureAreaHeight;

// The vector preview: drawing area in pixels of the canvas, base line,
// origin in mm, pixels per mm, and the size the page box needs.
struct TPdfPreviewMap {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 baseLine = 0;
    double x0 = 0, y0 = 0;
    double scale = 0.1;
    i32 neededWidth = 0, neededHeight = 0;
    i32 margin = 8;
    gfx::Context* canvas = nullptr;  // the preview paint box; none: nothing is drawn
    // Fits the preview panel to the needed size and sets the drawing area
    // and the base line. The import window installs its own.
    void (*layoutHook)(i32 neededWidth, i32 neededHeight) = nullptr;
};
extern TPdfPreviewMap PdfPreviewMap;

// The layout without a window: the drawing area stays, the base line is its bottom.
void KeepPdfPreviewLayout(i32 neededWidth, i32 neededHeight);

// Converts one page (full names); an empty picture name renders no picture.
void ConvertPdfPage(const std::string& pdfFile, const std::string& resultFile, const std::string& pictureFile,
                    i32 pageNumber);
// Draws a result file into the preview (nothing when it cannot be read whole).
void DrawPdfResultFile(const std::string& fileName);
void ClearPdfPreview();
void SetPdfPreviewScale(const TExtent2D& box);
// Appends to the import log; the conversion shows one error box at its end.
void PdfLogError(const std::string& text);
// A line of the session log in the import directory.
void PdfLogLine(u16 number, const std::string& text);
// The number of errors of the current (or last) conversion.
i32 PdfErrorCount();

// The content handlers (the library's user data and object pointers first).
i32 PdfCurveToY(void* data, void* obj, double x1, double y1, double x3, double y3);
i32 PdfCurveToV(void* data, void* obj, double x2, double y2, double x3, double y3);
i32 PdfCurveTo(void* data, void* obj, double x1, double y1, double x2, double y2, double x3, double y3);
i32 PdfClipPath(void* data, void* obj, bool evenOdd);
i32 PdfClosePath(void* data, void* obj, i32 mode);
void PdfLineTo(void* data, void* obj, double x, double y);
void PdfMoveTo(void* data, void* obj, double x, double y);
void PdfMulMatrix(void* data, void* obj, const double* m);
i32 PdfRectangle(void* data, void* obj, double x, double y, double w, double h);
i32 PdfRestoreState(void* data);
i32 PdfSaveState(void* data);
i32 PdfErrorHandler(void* data, i32 code, const char* message, i32 kind);

// The record steps: a record into the held path (mapped through the
// current matrix), the buffer out to the result file and the preview, a
// cubic curve from the current point in straight pieces.
void EmitPdfRecord(i16 code, double x, double y);
void FlushPdfRecords();
void SampleCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3);

// Begins a conversion's handler state without the library (the steps of
// ConvertPdfPage before the library is called) and ends it (the steps
// after); ConvertPdfPage runs both around the library.
bool BeginPdfConversion(const std::string& resultFile);
void EndPdfConversion();

// The current matrix and the save depth (for tests and the window).
const TPdfMatrix& PdfCurrentMatrix();
i32 PdfSaveDepth();

void InitPdfImport();

}  // namespace quor
