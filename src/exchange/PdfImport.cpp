// Sections: program-wide state; the log and the error box; the preview;
// the result file and the flush; the held path and its closing; the
// handlers; the document steps and the conversion.
#include "exchange/PdfImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "exchange/ExchangeServices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "platform/PdfLibrary.h"

namespace quor {

// Turns the painted paths of one PDF page into move and draw records on disk, in the preview and
// in the log. ConvertPdfPage begins the state, lets the library walk the page, then closes the
// file and shows the errors. The handlers map points through the current matrix into a held path,
// and a painting operator moves that path to a buffer. FlushPdfRecords alone turns the buffer into
// millimetres, widens the data extent, draws and writes, so extent, preview and file lag behind
// until it has run. Everything shares the one PdfState, so only one conversion can run at a time.
TExtent2D PdfDataExtent{};
TExtent2D PdfPageBox{};
i32 PdfSplineResolution = 10;
f64 PdfCurveTolerance = 0.01;
i32 PdfPageNumber = 1;
i32 PdfPageCount = 1;
std::string PdfImportLog;
std::string PdfImportDir;
i32 PdfPictureAreaWidth = 300;
i32 PdfPictureAreaHeight = 300;
TPdfPreviewMap PdfPreviewMap;

namespace {

constexpr u32 kPdfNavyPixel = 0x000080;
constexpr u32 kPdfWhitePixel = 0xFFFFFF;
// The box's line with the count of all errors.
constexpr i16 kMsgPdfErrorCount = 26601;

// One subpath of the held path: where its move-to lies and whether it is
// closed already (a rectangle, or "h").
struct PdfSubpath {
    // Index into PdfState.path. It stays valid because records are only added or removed at the
    // path's end while subpaths are being built.
    std::size_t first;
    bool closed;
};

struct PdfConversionState {
    TFile result;
    // Guards the size query and the close at the end. The handlers run the same way whether or not
    // the file could be made.
    bool resultMade = false;
    std::vector<TPdfVectorRecord> buffer;  // transformed, not yet in mm
    std::vector<TPdfVectorRecord> path;    // the path being built, held until painted
    std::vector<PdfSubpath> subpaths;
    bool gap = false;  // a point was dropped: the next draw-to starts anew
    // Current point and subpath start are kept in the page's own units, before the matrix.
    // EmitPdfRecord maps them, so storing mapped values here would apply the matrix twice.
    double curX = 0, curY = 0;
    double startX = 0, startY = 0;
    TPdfMatrix matrix;
    std::vector<TPdfMatrix> saved;  // slot 0 holds the identity
    i32 depth = 0;                  // saves held
    i32 refused = 0;                // saves beyond the limit, still to be paired
    i32 errors = 0;
    // Counts the library errors written to the import log and stops at kPdfMaxErrorLines, while
    // errors goes on counting.
    i32 errorLines = 0;
    std::vector<std::string> boxLines;
};

PdfConversionState PdfState;

// An inverted extent: the first point within 100,000 mm replaces both ends. Left untouched, it
// also lies inside a normal page box, so a page without vectors does not widen the preview.
void PdfResetExtent(TExtent2D& e) {
    e.min = TQ2RRecord{11, 100000.0f, 100000.0f};
    e.max = TQ2RRecord{11, -100000.0f, -100000.0f};
}

// 64 bytes hold the difference of any two finite 32-bit floats (39 digits, sign, point and
// decimals). snprintf cuts longer doubles instead of overrunning.
std::string PdfFixed3(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

void PdfLogAppend(const std::string& line) { PdfImportLog += line + "\r\n"; }

}  // namespace

// ---- the log and the error box ----

void PdfLogError(const std::string& text) {
    // Three limits apply separately. With 1200 errors the count is 1200, the log gets the first
    // 1000 lines and the box the first 10.
    ++PdfState.errors;
    if (PdfState.errorLines < kPdfMaxErrorLines) {
        ++PdfState.errorLines;
        PdfLogAppend(text);
    }
    if (i32(PdfState.boxLines.size()) < kPdfBoxLines) PdfState.boxLines.push_back(text);
}

// The count stays readable after a conversion, until BeginPdfConversion or InitPdfImport sets it
// back.
i32 PdfErrorCount() { return PdfState.errors; }

// When the log cannot be opened for appending, the line is dropped silently. The last IOResult
// discards an error of the write or close, which would otherwise surface at the next file
// operation's check.
void PdfLogLine(u16 number, const std::string& text) {
    TFile f;
    sys::Assign(f, PdfImportDir + "MENUREC.TXT");
    sys::AppendText(f);
    if (IOResult() != 0) return;
    sys::Write(f, LogLine(number, text));
    sys::Close(f);
    IOResult();
}

i32 PdfErrorHandler(void* /*data*/, i32 /*code*/, const char* message, i32 /*kind*/) {
    // A null message still counts as an error and gives an empty line.
    PdfLogError(message ? std::string(message) : std::string());
    return 0;
}

namespace {

// One box after the conversion instead of one per error.
void PdfShowErrorBox() {
    if (PdfState.errors == 0) return;
    std::string text;
    for (const std::string& l : PdfState.boxLines) text += l + "\r\n";
    // The total is added only when the box does not list every error: 10 errors give ten lines and
    // no total, 11 give ten lines and the total.
    if (PdfState.errors > i32(PdfState.boxLines.size()))
        text += MessageText(kMsgPdfErrorCount, -kMessageTextLength) + " " + std::to_string(PdfState.errors);
    ExchangeServices.showPdfErrors(text);
}

}  // namespace

// ---- the preview ----

namespace {

void PdfPreviewPixel(double x, double y, i32& col, i32& row) {
    const TPdfPreviewMap& m = PdfPreviewMap;
    col = Round((x - m.x0) * m.scale) + m.left;
    row = m.baseLine - Round((y - m.y0) * m.scale);
}

// Expects millimetres. Each line starts at the canvas's current position, so records must come in
// file order. A path split between two flushes still joins up, as long as nothing else moves that
// position.
void PdfPreviewRecord(const TPdfVectorRecord& r) {
    gfx::Context* c = PdfPreviewMap.canvas;
    if (!c) return;
    i32 col, row;
    PdfPreviewPixel(r.x, r.y, col, row);
    if (r.code == kPdfDrawTo || r.code == kPdfDrawTo2)
        gfx::LineTo(*c, col, row);
    else if (r.code == kPdfMoveTo)
        gfx::MoveTo(*c, col, row);
}

void PdfNavyPen() {
    if (PdfPreviewMap.canvas) PdfPreviewMap.canvas->pen.color = kPdfNavyPixel;
}

}  // namespace

void KeepPdfPreviewLayout(i32 /*neededWidth*/, i32 /*neededHeight*/) { PdfPreviewMap.baseLine = PdfPreviewMap.bottom; }

void ClearPdfPreview() {
    gfx::Context* c = PdfPreviewMap.canvas;
    if (!c) return;
    // The caller's brush is put back afterwards, because the canvas is shared.
    const gfx::Brush keep = c->brush;
    c->brush = gfx::Brush{gfx::BrushKind::Solid, kPdfWhitePixel, gfx::kHatchRising};
    gfx::FillRect(*c, PdfPreviewMap.left, PdfPreviewMap.top, PdfPreviewMap.right, PdfPreviewMap.bottom);
    c->brush = keep;
}

// Fits the box into the drawing area, leaving 4 pixels at each side. The layout hook may change
// the area and set the base line, so clearing comes last and uses the new bounds.
void SetPdfPreviewScale(const TExtent2D& box) {
    TPdfPreviewMap& m = PdfPreviewMap;
    m.baseLine = 0;
    const double pw = m.right - m.left;
    const double ph = m.bottom - m.top;
    const double x1 = box.min.x, y1 = box.min.y, x2 = box.max.x, y2 = box.max.y;
    bool fitted = false;
    if (pw >= 10 && ph >= 10) {
        // The width is converted to the height it would need at the area's proportions, so one
        // comparison finds the tighter side. For an area of 216 x 108 and a box of 100 x 100 mm, e
        // = 50 and d = 100, so scale = (108 - 8) / 100 = 1 and both needed sizes are 108.
        const double e = (x2 - x1) * ph / pw;
        const double d = y2 - y1;
        const double big = e > d ? e : d;
        // An empty, inverted or non-finite box would give a useless scale. It falls through to
        // scale 1 at origin 0, without calling the layout hook.
        if (big > 0.001 && std::isfinite(big)) {
            m.scale = (ph - 8) / big;
            // Moves the origin 4 pixels' worth of millimetres outwards, which makes the margin on
            // the left and at the bottom.
            m.x0 = x1 - 4 / m.scale;
            m.y0 = y1 - 4 / m.scale;
            m.neededWidth = Round((x2 - x1) * m.scale) + 8;
            m.neededHeight = Round((y2 - y1) * m.scale) + 8;
            (m.layoutHook ? m.layoutHook : &KeepPdfPreviewLayout)(m.neededWidth, m.neededHeight);
            fitted = true;
        }
    }
    if (!fitted) {
        m.scale = 1;
        m.x0 = 0;
        m.y0 = 0;
    }
    ClearPdfPreview();
}

void DrawPdfResultFile(const std::string& fileName) {
    TFile f;
    const u8 keepMode = FileMode;
    // Mode 0 opens read-only. This matters when ParsePdfDocument redraws while the conversion
    // still has the same file open for writing. The old mode is restored before the result is
    // checked, so a failed open does not leave it changed.
    FileMode = 0;
    sys::Assign(f, fileName);
    sys::Reset(f, i32(sizeof(TPdfVectorRecord)));
    FileMode = keepMode;
    if (IOResult() != 0) return;
    const i64 n = sys::FileSize(f);
    std::vector<TPdfVectorRecord> recs(std::size_t(std::max<i64>(n, 0)));
    i64 done = 0;
    if (n > 0) sys::BlockRead(f, recs.data(), n, &done);
    // IOResult is called first, so a read error is cleared before the close. The whole file is
    // read before anything is drawn, so a short read leaves the preview without a partial drawing.
    const bool failed = IOResult() != 0 || done < n;
    sys::Close(f);
    IOResult();
    if (failed) {
        PdfLogLine(kPdfImportCommand, "\" -> pdfImport.BlockRdL(ergp.tks)");
        return;
    }
    PdfNavyPen();
    for (const TPdfVectorRecord& r : recs) PdfPreviewRecord(r);
}

// ---- the result file and the flush ----

void FlushPdfRecords() {
    std::vector<TPdfVectorRecord>& buf = PdfState.buffer;
    if (buf.empty()) return;
    for (TPdfVectorRecord& r : buf) {
        r.x *= PdfPointToMm;
        r.y *= PdfPointToMm;
        TExtent2D& e = PdfDataExtent;
        if (r.x < e.min.x) e.min.x = r.x;
        if (r.y < e.min.y) e.min.y = r.y;
        if (r.x > e.max.x) e.max.x = r.x;
        if (r.y > e.max.y) e.max.y = r.y;
        PdfPreviewRecord(r);
    }
    i64 done = 0;
    sys::BlockWrite(PdfState.result, buf.data(), i64(buf.size()), &done);
    if (IOResult() != 0 || done < i64(buf.size())) PdfLogLine(kPdfImportCommand, "\" -> pdfImport.BlockWrL(ergp.tks)");
    buf.clear();
}

namespace {

// A finished path goes to the buffer, which is written each 5000 records.
void PdfEmitHeldPath() {
    // The buffer may be flushed in the middle of a path. That does no harm, because the file is a
    // plain sequence and the preview goes on from its last position.
    for (const TPdfVectorRecord& r : PdfState.path) {
        PdfState.buffer.push_back(r);
        if (i32(PdfState.buffer.size()) >= kPdfBlockRecords) FlushPdfRecords();
    }
    PdfState.path.clear();
    PdfState.subpaths.clear();
    PdfState.gap = false;
}

void PdfDropHeldPath() {
    PdfState.path.clear();
    PdfState.subpaths.clear();
    PdfState.gap = false;
}

// Exact comparison is intended: the same input point through the same matrix gives the same
// floats. A point that is only nearly equal gets a short closing line.
bool PdfSamePoint(const TPdfVectorRecord& a, const TPdfVectorRecord& b) { return a.x == b.x && a.y == b.y; }

// Closes the last subpath: a draw-to back to its move-to, unless it is
// closed already or ends there.
void PdfCloseLastSubpath() {
    if (PdfState.subpaths.empty()) return;
    PdfSubpath& s = PdfState.subpaths.back();
    if (!s.closed) {
        // Taken as a copy, because the push_back below may move the vector's storage.
        TPdfVectorRecord back = PdfState.path[s.first];
        if (!PdfSamePoint(PdfState.path.back(), back)) {
            back.code = kPdfDrawTo;
            PdfState.path.push_back(back);
        }
        s.closed = true;
    }
}

// A filled path: every subpath closed.
void PdfCloseAllSubpaths() {
    // Builds a new vector, since inserting closing points in place would shift the start of every
    // later subpath. Two open triangles of 3 records (starts 0 and 3) become 8 records. Afterwards
    // the subpath starts no longer fit the path, so PdfEmitHeldPath must follow and clear them.
    std::vector<TPdfVectorRecord> out;
    out.reserve(PdfState.path.size() + PdfState.subpaths.size());
    for (std::size_t k = 0; k < PdfState.subpaths.size(); ++k) {
        const std::size_t first = PdfState.subpaths[k].first;
        const std::size_t end = k + 1 < PdfState.subpaths.size() ? PdfState.subpaths[k + 1].first : PdfState.path.size();
        out.insert(out.end(), PdfState.path.begin() + std::ptrdiff_t(first), PdfState.path.begin() + std::ptrdiff_t(end));
        if (!PdfState.subpaths[k].closed && !PdfSamePoint(out.back(), PdfState.path[first])) {
            TPdfVectorRecord back = PdfState.path[first];
            back.code = kPdfDrawTo;
            out.push_back(back);
        }
    }
    PdfState.path.swap(out);
}

// A subpath of a move-to alone draws nothing.
void PdfDropLoneMoveTo() {
    // Looks at the last subpath only, which suffices for move-tos in a row because EmitPdfRecord
    // calls this before each new one.
    if (!PdfState.subpaths.empty() && PdfState.subpaths.back().first + 1 == PdfState.path.size()) {
        PdfState.path.pop_back();
        PdfState.subpaths.pop_back();
    }
}

}  // namespace

// ---- records ----

void EmitPdfRecord(i16 code, double x, double y) {
    // Points are mapped as they arrive, so a later matrix change does not move the part of the
    // path already held.
    const TPdfMatrix& m = PdfState.matrix;
    const f32 fx = f32(m.a * x + m.c * y + m.e);
    const f32 fy = f32(m.b * x + m.d * y + m.f);
    // Points beyond the float range (a matrix of 1e300, NaN) are dropped; the
    // line after such a point starts anew rather than bridging the gap.
    if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fx * PdfPointToMm) ||
        !std::isfinite(fy * PdfPointToMm)) {
        PdfState.gap = true;
        return;
    }
    // A draw-to with nothing to start from becomes a move-to. From here on a draw-to implies that
    // a subpath exists, which the call of back() below relies on.
    if (code != kPdfMoveTo && (PdfState.gap || PdfState.subpaths.empty())) code = kPdfMoveTo;
    PdfState.gap = false;
    // A line after a closed subpath starts a new one at that subpath's start.
    if (code != kPdfMoveTo && PdfState.subpaths.back().closed) {
        // Copied before the push_backs, since they may move the storage. The new subpath's index
        // is taken before its start point is added.
        TPdfVectorRecord start = PdfState.path[PdfState.subpaths.back().first];
        PdfState.subpaths.push_back(PdfSubpath{PdfState.path.size(), false});
        PdfState.path.push_back(start);
    }
    if (code == kPdfMoveTo) {
        // The later of two move-tos in a row replaces the earlier. This has to happen before the
        // path's size is taken as the new start.
        PdfDropLoneMoveTo();
        PdfState.subpaths.push_back(PdfSubpath{PdfState.path.size(), false});
    }
    PdfState.path.push_back(TPdfVectorRecord{code, fx, fy, 0});
}

// Starts at the current point but does not move it; the calling handler does that afterwards.
void SampleCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double x0 = PdfState.curX, y0 = PdfState.curY;
    // At least one piece: a curve always ends at its end point; more when
    // the curve's size on the drawing (mm) asks for them.
    auto mx = [](double x, double y) {
        const TPdfMatrix& m = PdfState.matrix;
        return (m.a * x + m.c * y + m.e) * PdfPointToMm;
    };
    auto my = [](double x, double y) {
        const TPdfMatrix& m = PdfState.matrix;
        return (m.b * x + m.d * y + m.f) * PdfPointToMm;
    };
    // The largest demand wins: with resolution 10, a tolerance that needs 4 pieces still gives 10,
    // one that needs 25 gives 25. The points are passed in millimetres, so an enlarging matrix can
    // raise the count.
    const i32 n = std::max({1, PdfSplineResolution,
                            PdfCurveTolerance > 0
                                ? CubicStepsForTolerance(mx(x0, y0), my(x0, y0), mx(x1, y1), my(x1, y1), mx(x2, y2),
                                                         my(x2, y2), mx(x3, y3), my(x3, y3), PdfCurveTolerance)
                                : 1});
    for (i32 i = 1; i <= n; ++i) {
        // The end point is emitted as given, not computed, so rounding cannot stop a curve that
        // returns to its start from matching in PdfSamePoint.
        if (i == n) {
            EmitPdfRecord(kPdfDrawTo, x3, y3);
            break;
        }
        const double t = double(i) / n;
        const double u = 1 - t;
        // Bernstein weights, which sum to 1; t = 0.5 gives 0.125, 0.375, 0.375 and 0.125. Sampling
        // before the matrix is sound because an affine map of the curve equals the curve of the
        // mapped points.
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        EmitPdfRecord(kPdfDrawTo, b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3, b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3);
    }
}

// ---- handlers ----

i32 PdfCurveToY(void*, void*, double x1, double y1, double x3, double y3) {
    // This form has no second control point of its own; the end point serves as one.
    SampleCubicBezier(x1, y1, x3, y3, x3, y3);
    PdfState.curX = x3;
    PdfState.curY = y3;
    return 0;
}

i32 PdfCurveToV(void*, void*, double x2, double y2, double x3, double y3) {
    // Here the current point serves as the first control point, so it must not be updated before
    // the call.
    SampleCubicBezier(PdfState.curX, PdfState.curY, x2, y2, x3, y3);
    PdfState.curX = x3;
    PdfState.curY = y3;
    return 0;
}

i32 PdfCurveTo(void*, void*, double x1, double y1, double x2, double y2, double x3, double y3) {
    SampleCubicBezier(x1, y1, x2, y2, x3, y3);
    PdfState.curX = x3;
    PdfState.curY = y3;
    return 0;
}

// A clip path is written only when a painting operator paints it too; one
// that ends with "n" is dropped there.
i32 PdfClipPath(void*, void*, bool) { return 0; }

i32 PdfClosePath(void*, void*, i32 mode) {
    switch (mode) {
    case kPdfPathCloseSubpath:
        PdfCloseLastSubpath();
        // After closing, drawing goes on from the subpath's start, which also becomes the first
        // point of a curve that follows directly.
        PdfState.curX = PdfState.startX;
        PdfState.curY = PdfState.startY;
        break;
    case kPdfPathCloseStroke:
        // Closing comes before dropping. With "move A, line B, move C" the close then applies to
        // C, which is removed next; the other way round, A-B would be closed by mistake.
        PdfCloseLastSubpath();
        PdfDropLoneMoveTo();
        PdfEmitHeldPath();
        break;
    case kPdfPathFill:
    case kPdfPathFillEvenOdd:
    case kPdfPathFillStroke:
    case kPdfPathCloseFillStroke:
        // Dropped first, or the lone move-to would be copied into the closed outline and written.
        PdfDropLoneMoveTo();
        PdfCloseAllSubpaths();
        PdfEmitHeldPath();
        break;
    case kPdfPathStroke:
        PdfDropLoneMoveTo();
        PdfEmitHeldPath();
        break;
    case kPdfPathEnd:
        PdfDropHeldPath();
        break;
    // An unknown mode leaves the path held, so a later operator can still paint or drop it.
    default:
        break;
    }
    return 0;
}

void PdfLineTo(void*, void*, double x, double y) {
    EmitPdfRecord(kPdfDrawTo, x, y);
    PdfState.curX = x;
    PdfState.curY = y;
}

void PdfMoveTo(void*, void*, double x, double y) {
    EmitPdfRecord(kPdfMoveTo, x, y);
    PdfState.curX = PdfState.startX = x;
    PdfState.curY = PdfState.startY = y;
}

void PdfMulMatrix(void*, void*, const double* v) {
    // A copy, because the result overwrites the same matrix while the old values are still needed.
    // The new matrix acts first: with a current scale of 2, a shift by 10 gives e = 10 * 2 = 20,
    // so x = 1 maps to 22.
    const TPdfMatrix c = PdfState.matrix;
    TPdfMatrix& r = PdfState.matrix;
    r.a = v[0] * c.a + v[1] * c.c;
    r.b = v[0] * c.b + v[1] * c.d;
    r.c = v[2] * c.a + v[3] * c.c;
    r.d = v[2] * c.b + v[3] * c.d;
    r.e = v[4] * c.a + v[5] * c.c + c.e;
    r.f = v[4] * c.b + v[5] * c.d + c.f;
}

// A rectangle is a closed subpath of its own that starts at its corner.
i32 PdfRectangle(void*, void*, double x, double y, double w, double h) {
    EmitPdfRecord(kPdfMoveTo, x, y);
    EmitPdfRecord(kPdfDrawTo, x + w, y);
    EmitPdfRecord(kPdfDrawTo, x + w, y + h);
    EmitPdfRecord(kPdfDrawTo, x, y + h);
    // Returns to the exact corner, so closing the path later adds no second point there.
    EmitPdfRecord(kPdfDrawTo, x, y);
    if (!PdfState.subpaths.empty()) PdfState.subpaths.back().closed = true;
    PdfState.curX = PdfState.startX = x;
    PdfState.curY = PdfState.startY = y;
    return 0;
}

i32 PdfSaveState(void*) {
    // After 1002 saves, depth is 1000 and refused is 2, with one error logged. The first two
    // restores only lower refused; the third takes slot 1000, so the pairs still match.
    if (PdfState.depth >= kPdfMaxSaves || PdfState.refused > 0) {
        // The literal is split because the hex escape would otherwise take the following "be" as
        // further hex digits.
        if (PdfState.refused == 0) PdfLogError("Graphics state max. \xFC" "berschritten!");
        ++PdfState.refused;
        return 0;
    }
    ++PdfState.depth;
    // The stack grows on demand and keeps its size after restores, so slots are overwritten by
    // later saves.
    if (std::size_t(PdfState.depth) >= PdfState.saved.size()) PdfState.saved.resize(std::size_t(PdfState.depth) + 1);
    PdfState.saved[std::size_t(PdfState.depth)] = PdfState.matrix;
    return 0;
}

i32 PdfRestoreState(void*) {
    if (PdfState.refused > 0) {  // the pair of a refused save
        --PdfState.refused;
        return 0;
    }
    if (PdfState.depth <= 0) {
        PdfLogError("Graphics state min. unterschritten!");
        return 0;
    }
    // Only the matrix comes back; the held path and the current point are not part of a save.
    PdfState.matrix = PdfState.saved[std::size_t(PdfState.depth)];
    --PdfState.depth;
    return 0;
}

// A reference to the live matrix, so it changes with later handler calls; copy it to keep a value.
const TPdfMatrix& PdfCurrentMatrix() { return PdfState.matrix; }

i32 PdfSaveDepth() { return PdfState.depth; }

// ---- the conversion ----

bool BeginPdfConversion(const std::string& resultFile) {
    PdfImportLog.clear();
    PdfState.errors = 0;
    PdfState.errorLines = 0;
    PdfState.boxLines.clear();
    PdfState.buffer.clear();
    // The buffer is flushed on reaching kPdfBlockRecords and keeps its capacity when cleared, so
    // it does not have to grow during the conversion.
    PdfState.buffer.reserve(std::size_t(kPdfBlockRecords) + 1);
    PdfState.path.clear();
    PdfState.subpaths.clear();
    PdfState.gap = false;
    sys::Assign(PdfState.result, resultFile);
    sys::Rewrite(PdfState.result, i32(sizeof(TPdfVectorRecord)));
    PdfState.resultMade = IOResult() == 0;
    if (!PdfState.resultMade) PdfLogLine(kPdfImportCommand, "\" -> pdfImport.Rewrite(ergp.tks)");
    PdfNavyPen();
    PdfState.curX = PdfState.curY = 0;
    PdfState.startX = PdfState.startY = 0;
    PdfResetExtent(PdfDataExtent);
    PdfState.matrix = TPdfMatrix{};
    PdfState.saved.assign(1, TPdfMatrix{});
    PdfState.depth = 0;
    PdfState.refused = 0;
    return PdfState.resultMade;
}

void EndPdfConversion() {
    // A path never painted (the content ended inside it) draws nothing.
    PdfDropHeldPath();
    // Must come before the lines below, which read the record count and the extent. It does
    // nothing when the parse has already flushed, but is needed when the steps are run without the
    // library.
    FlushPdfRecords();
    i64 count = 0;
    if (PdfState.resultMade) {
        count = sys::FileSize(PdfState.result);
        IOResult();
    }
    PdfLogAppend("Number of vectors: " + std::to_string(count));
    PdfLogAppend("Spline resolution: " + std::to_string(PdfSplineResolution));
    PdfLogAppend("data width: " + PdfFixed3(double(PdfDataExtent.max.x) - double(PdfDataExtent.min.x)) + "mm");
    PdfLogAppend("data height: " + PdfFixed3(double(PdfDataExtent.max.y) - double(PdfDataExtent.min.y)) + "mm");
    if (PdfState.resultMade) {
        sys::Close(PdfState.result);
        if (IOResult() != 0) PdfLogLine(kPdfImportCommand, "\" -> pdfImport.Close(ergp.tks)");
    }
    PdfState.resultMade = false;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<TPdfVectorRecord>().swap(PdfState.buffer);
    std::vector<TPdfVectorRecord>().swap(PdfState.path);
}

namespace {

void PdfLogVersion(i32 v) {
    // Two number forms give the same text: 14 and 4 both log PDF-1.4, and 20 logs PDF-2.0. Zero
    // and negative values log nothing.
    if (v > 9)
        PdfLogAppend("pdf version: PDF-" + std::to_string(v / 10) + "." + std::to_string(v % 10));
    else if (v >= 1)
        PdfLogAppend("pdf version: PDF-1." + std::to_string(v));
}

std::string PdfInfoText(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        u8 b;
        // One byte per character, as in the rest of the log; a character without a place in code
        // page 1252 becomes a question mark.
        out.push_back(UnicodeToCp1252(c, b) ? char(b) : '?');
    }
    return out;
}

void PdfLogDocInfo(PPDF pdf) {
    struct InfoLine {
        const char* label;
        i32 key;
    };
    static constexpr InfoLine kPdfInfoLines[] = {{"Author: ", kPdfInfoAuthor},   {"Creator: ", kPdfInfoCreator},
                                                 {"Producer: ", kPdfInfoProducer}, {"Subject: ", kPdfInfoSubject},
                                                 {"Title: ", kPdfInfoTitle},       {"Company: ", kPdfInfoCompany}};
    for (const InfoLine& l : kPdfInfoLines) {
        std::u32string v;
        if (pdfGetDocInfo(pdf, l.key, v) > 0) PdfLogAppend(l.label + PdfInfoText(v));
    }
}

bool PdfExtentInsideBox() {
    const TExtent2D& d = PdfDataExtent;
    const TExtent2D& b = PdfPageBox;
    return !(d.min.x < b.min.x || d.min.y < b.min.y || d.max.x > b.max.x || d.max.y > b.max.y);
}

// An early return leaves the result file without records; ConvertPdfPage still closes it, finishes
// the log and shows the errors.
void ParsePdfDocument(PPDF pdf, const TPdfParseInterface& handlers, const std::string& pdfFile,
                      const std::string& resultFile, const std::string& pictureFile, i32 pageNumber) {
    pdfSetOnErrorProc(pdf, nullptr, &PdfErrorHandler);
    if (!pdfCreateNewPDFA(pdf, nullptr)) return;
    pdfSetImportFlags(pdf, 0x8FFFFFFE);
    if (pdfOpenImportFileA(pdf, pdfFile, 0, nullptr) < 0) {
        pdfFreePDF(pdf);
        return;
    }
    PdfLogVersion(pdfGetInPDFVersion(pdf));
    if (pdfImportPDFFile(pdf, 1, 1.0, 1.0) < 0) {
        pdfFreePDF(pdf);
        return;
    }
    pdfCloseImportFile(pdf);
    PdfPageCount = pdfGetPageCount(pdf);
    // A page outside the document falls back to the first: page 7 of 5 gives page 1.
    PdfPageNumber = pageNumber >= 1 && pageNumber <= PdfPageCount ? pageNumber : 1;
    // The page is opened here only to learn its size and is closed before rendering; it is opened
    // again below for the content.
    if (!pictureFile.empty() && pdfEditPage(pdf, PdfPageNumber)) {
        const double w = pdfGetPageWidth(pdf);
        const double h = pdfGetPageHeight(pdf);
        pdfEndPage(pdf);
        if (w > 0 && h > 0) {
            const double pw = PdfPictureAreaWidth, ph = PdfPictureAreaHeight;
            // The tighter side decides. A page of 595 x 842 points in 300 x 300 pixels gives 36.3
            // and 25.65, hence 26 dpi.
            const i32 dpi = Round(std::min(pw / w * 72, ph / h * 72));
            pdfRenderPageToImageA(pdf, PdfPageNumber, pictureFile, dpi, 0, 0, 0, 3, 6, 4);
        }
    }
    if (!pdfEditPage(pdf, PdfPageNumber)) {
        pdfFreePDF(pdf);
        return;
    }
    double r[4];
    // Without a crop box the page runs from 0, 0 to its width and height.
    if (!pdfGetBBox(pdf, kPdfCropBox, r)) {
        r[0] = r[1] = 0;
        r[2] = pdfGetPageWidth(pdf);
        r[3] = pdfGetPageHeight(pdf);
    }
    PdfPageBox.min = TQ2RRecord{11, f32(r[0]) * PdfPointToMm, f32(r[1]) * PdfPointToMm};
    PdfPageBox.max = TQ2RRecord{11, f32(r[2]) * PdfPointToMm, f32(r[3]) * PdfPointToMm};
    PdfLogAppend("pdf width: " + PdfFixed3(double(PdfPageBox.max.x) - double(PdfPageBox.min.x)) + "mm");
    PdfLogAppend("pdf height: " + PdfFixed3(double(PdfPageBox.max.y) - double(PdfPageBox.min.y)) + "mm");
    // The scale must be set before the content is parsed, because flushes during the parse already
    // draw with it.
    SetPdfPreviewScale(PdfPageBox);
    PdfNavyPen();
    PdfLogDocInfo(pdf);
    pdfParseContent(pdf, nullptr, handlers, 0);
    // Everything painted is in the extent before it is compared with the box.
    PdfDropHeldPath();
    FlushPdfRecords();
    TPdfStack stack;
    if (pdfInitStack(pdf, stack) && pdfGetPageText(pdf, stack)) PdfLogAppend("Texts are not imported!");
    pdfEndPage(pdf);
    // Drawing outside the page widens the box to hold both, which changes the scale. The preview
    // is then redrawn from the result file, since flushed records are no longer in memory; the
    // flush above must therefore come first.
    if (!PdfExtentInsideBox()) {
        // Packed fields: compared as values.
        TExtent2D& b = PdfPageBox;
        const TExtent2D d = PdfDataExtent;
        if (d.min.x < b.min.x) b.min.x = d.min.x;
        if (d.min.y < b.min.y) b.min.y = d.min.y;
        if (d.max.x > b.max.x) b.max.x = d.max.x;
        if (d.max.y > b.max.y) b.max.y = d.max.y;
        SetPdfPreviewScale(PdfPageBox);
        ClearPdfPreview();
        DrawPdfResultFile(resultFile);
    }
    pdfFreePDF(pdf);
}

}  // namespace

void ConvertPdfPage(const std::string& pdfFile, const std::string& resultFile, const std::string& pictureFile,
                    i32 pageNumber) {
    BeginPdfConversion(resultFile);
    TPdfParseInterface handlers;
    handlers.curveToY = &PdfCurveToY;
    handlers.curveToV = &PdfCurveToV;
    handlers.curveTo = &PdfCurveTo;
    handlers.clipPath = &PdfClipPath;
    handlers.closePath = &PdfClosePath;
    handlers.lineTo = &PdfLineTo;
    handlers.moveTo = &PdfMoveTo;
    handlers.mulMatrix = &PdfMulMatrix;
    handlers.rectangle = &PdfRectangle;
    handlers.restoreGraphicState = &PdfRestoreState;
    handlers.saveGraphicState = &PdfSaveState;
    std::unique_ptr<TPdfLibrary, void (*)(PPDF)> pdf(pdfNewPDF(), &pdfDeletePDF);
    ParsePdfDocument(pdf.get(), handlers, pdfFile, resultFile, pictureFile, pageNumber);
    // The library is released before the log is finished, so an error it reports on the way out
    // still comes before the closing lines and is counted in the box.
    pdf.reset();
    EndPdfConversion();
    PdfShowErrorBox();
}

// Sets the defaults and empties the held path and buffer, so it must not be called during a
// conversion: records not yet flushed would be lost.
void InitPdfImport() {
    PdfResetExtent(PdfDataExtent);
    // The page box starts as the inverted extent too, which SetPdfPreviewScale treats as not
    // fitting.
    PdfPageBox = PdfDataExtent;
    PdfSplineResolution = 10;
    PdfPageNumber = 1;
    PdfPageCount = 1;
    PdfImportLog.clear();
    PdfImportDir = sys::GetCurrentDir() + "\\";
    PdfPictureAreaWidth = 300;
    PdfPictureAreaHeight = 300;
    PdfPreviewMap = TPdfPreviewMap{};
    PdfState.path.clear();
    PdfState.subpaths.clear();
    PdfState.buffer.clear();
    PdfState.errors = 0;
    PdfState.errorLines = 0;
    PdfState.boxLines.clear();
    PdfState.matrix = TPdfMatrix{};
    PdfState.saved.assign(1, TPdfMatrix{});
    PdfState.depth = 0;
    PdfState.refused = 0;
}

}  // namespace quor
