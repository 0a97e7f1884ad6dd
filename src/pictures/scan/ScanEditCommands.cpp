/*
 * Lets the user change the black-and-white scan raster by hand; a set bit is black, and bit 7 of a
 * byte is its leftmost pixel. The tools turn a cursor position, box or polygon from view
 * millimetres into raster columns and rows counted from the top, then change the packed bytes in
 * the file. Pixel, box and polygon edits repaint just the touched pixels, while cropping and
 * inverting redraw the whole scan. Guides on the screen are drawn in XOR, so each must be drawn a
 * second time with the same coordinates before real pixels are painted over it.
 */
#include "pictures/scan/ScanEditCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ScanRaster.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "pictures/scan/ScanPictures.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "shell/ColourSchemes.h"
#include "ui/InputLine.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kScanWhiteColour = 15;
constexpr i16 kPolygonBandColour = 13;
constexpr i16 kPixelEditorCursor = 2;  // the system cursor hidden
constexpr i32 kCrossArm = 30;          // screen pixels
constexpr i32 kEditorLeaveMargin = 20; // screen pixels beyond the raster

// Rows are padded to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes.
i32 EditRowBytes() { return (ScanWidth + 7) / 8; }

// Black pixels are drawn in colour 7 under scheme 15, else in colour 8.
i16 ScanBlackColour() {
    i16 scheme = 0;
    u8 r[kSchemeOffset + 2] = {};
    ReadParamRecord(kSchemeRecord, r, i32(sizeof r));
    std::memcpy(&scheme, r + kSchemeOffset, 2);
    return scheme == 15 ? 7 : 8;
}

std::string ScanPath() { return ScanRasterPath(); }

// Scan0.TMP opened for reading and writing, one record per raster row, and
// grown with white rows to the whole raster when it is shorter (missing
// bytes read as white).
class ScanRows {
public:
    // The constructor cannot report a failure, so callers must test Open() before the first Read
    // or Write. The record size fixes what a record number means: with 1 it is a byte offset, with
    // the row length it is a raster row.
    explicit ScanRows(i32 recordSize) : recordSize_(recordSize) {
        Assign(f_, ScanPath());
        Reset(f_, recordSize_, 2);
    }
    ~ScanRows() {
        if (f_.IsOpen()) Close(f_);
    }
    bool Open() const { return f_.IsOpen(); }
    // The buffer is cleared first, so whatever the file does not hold stays white. A short read
    // counts as success only if it stopped at the end of the file: with 10 records, reading 4 from
    // record 8 delivers 2, and 8 + 2 reaches the end.
    bool Read(i32 record, u8* bytes, i32 count) {
        std::fill(bytes, bytes + std::size_t(count) * std::size_t(recordSize_), u8(0));
        if (record >= FileSize(f_)) return true;
        Seek(f_, record);
        i32 done = 0;
        BlockRdL(f_, bytes, count, done);
        return done == count || record + done >= FileSize(f_);
    }
    bool Write(i32 record, const u8* bytes, i32 count) {
        // A short file is filled up to the record with white first.
        i32 size = FileSize(f_);
        // One seek is enough, as each write moves on by a record. With 5 records in the file and
        // record 8 wanted, records 5, 6 and 7 are written white.
        if (record > size) {
            const std::vector<u8> white(std::size_t(recordSize_), 0);
            Seek(f_, size);
            for (; size < record; ++size) {
                i32 done = 0;
                BlockWrL(f_, white.data(), 1, done);
                if (done != 1) return false;
            }
        }
        Seek(f_, record);
        i32 done = 0;
        BlockWrL(f_, bytes, count, done);
        return done == count;
    }

private:
    TFile f_;
    i32 recordSize_;
};

// The screen rectangle of raster pixels [c1, c2) x [r1, r2) (rows from the
// top), at least one screen pixel.
void ScreenBoxOfPixels(i32 c1, i32 r1, i32 c2, i32 r2, i32& x1, i32& y1, i32& x2, i32& y2) {
    // World y runs upwards from the lower left corner while rows run downwards, hence ScanHeight -
    // r. With 100 rows, the top line of row 10 lies 90 pixels above the origin. The minimum of one
    // screen pixel keeps an edit visible when several raster pixels share one screen pixel.
    const f32 p = ScanMmPerPixel();
    WorldToScreen32(f32(c1) * p, f32(ScanHeight - r1) * p, x1, y1);
    WorldToScreen32(f32(c2) * p, f32(ScanHeight - r2) * p, x2, y2);
    if (x2 <= x1) x2 = x1 + 1;
    if (y2 <= y1) y2 = y1 + 1;
}

void FillPixelsOnScreen(i32 c1, i32 r1, i32 c2, i32 r2, i16 colour) {
    i32 x1, y1, x2, y2;
    ScreenBoxOfPixels(c1, r1, c2, r2, x1, y1, x2, y2);
    // x2 and y2 are exclusive, so the right and bottom limits are one past the last view pixel;
    // without the + 1 the view's last column and row would never be painted.
    x1 = std::max(x1, i32(ViewLeft));
    y1 = std::max(y1, i32(ViewTop));
    x2 = std::min(x2, i32(ViewRight) + 1);
    y2 = std::min(y2, i32(ViewBottom) + 1);
    if (x2 <= x1 || y2 <= y1) return;
    HideMouseCursor();
    GdiFillRect(x1, y1, x2, y2, ColorCodeToRgb(colour));
}

// Both ends are inclusive and nothing is checked against the row length, so the caller has to clip
// first. Pixel 10 is in byte 1 with mask 0x80 >> 2 = 0x20.
void ApplyBits(u8* bits, i32 from, i32 to, u8 op) {  // op: 0 clear, 1 set, 2 invert
    for (i32 x = from; x <= to; ++x) {
        u8& b = bits[x / 8];
        const u8 m = u8(0x80 >> (x % 8));
        if (op == 0) b = u8(b & ~m);
        else if (op == 1) b = u8(b | m);
        else b = u8(b ^ m);
    }
}

// The cross-hair of the pixel editor (XOR): a box of one raster pixel with
// four arms inside the raster, a dotted cross over the view outside.
void DrawEditorCross(i32 column, i32 rowFromBottom, bool inside, i32 sx, i32 sy) {
    // A second call with the same arguments removes the cross again. The arms start at the edges
    // of the box, which leaves the pixel itself visible. Line style and pen mode are put back at
    // the end so that later drawing is not dotted or XORed.
    SetDrawMode(kRopXor, 15);
    if (inside) {
        SetLineStyle(0, 0xFFFF, 1);
        i32 x1, y1, x2, y2;
        ScreenBoxOfPixels(column, ScanHeight - 1 - rowFromBottom, column + 1, ScanHeight - rowFromBottom, x1, y1, x2, y2);
        GdiFrameRect(x1, y1, x2, y2);
        const i32 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        GdiLine(x1 - kCrossArm, cy, x1, cy);
        GdiLine(x2, cy, x2 + kCrossArm, cy);
        GdiLine(cx, y1 - kCrossArm, cx, y1);
        GdiLine(cx, y2, cx, y2 + kCrossArm);
    } else {
        SetLineStyle(1, 0xAAAA, 1);
        GdiLine(ViewLeft, sy, ViewRight, sy);
        GdiLine(sx, ViewTop, sx, ViewBottom);
    }
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// The box as raster pixels: columns [c1, c2) and rows from the top [r1, r2).
void BoxToPixels(const TExtent2D& box, i32& c1, i32& r1, i32& c2, i32& r2) {
    // The y axis flips, so the box's upper edge gives the first row. With 0.1 mm pixels and 100
    // rows, y from 2.05 to 5.05 gives rows 50 to 79 (r2 = 80). A box whose edges fall into the
    // same pixel column or row gives an empty range, which FillScanPixels and CropScanToPixels
    // reject.
    const f32 p = ScanMmPerPixel();
    c1 = std::clamp(Trunc(box.min.x / p), 0, ScanWidth);
    c2 = std::clamp(Trunc(box.max.x / p), 0, ScanWidth);
    r1 = std::clamp(ScanHeight - Trunc(box.max.y / p), 0, ScanHeight);
    r2 = std::clamp(ScanHeight - Trunc(box.min.y / p), 0, ScanHeight);
}

// The prompt for the click that applies; true for the left button.
bool ApplyClicked() {
    ShowPrompt(MessageText(i16(kMsgScanApplyPrompt), -39));
    WaitForClick();
    // Copied right after the click, so the answer does not depend on what waiting for the release
    // leaves in ButtonCode.
    const bool left = ButtonCode == 2;
    ClearPromptArea();
    WaitMouseRelease();
    return left;
}

// The polygon's outline or rubber line in XOR.
void PolygonLineXor(i16 c1, i16 r1, i16 c2, i16 r2) {
    const f32 p = ScanMmPerPixel();
    SetDrawMode(kRopXor, kPolygonBandColour);
    SetLineStyle(0, 0xFFFF, 1);
    ViewMoveTo(f32(c1) * p, f32(ScanHeight - r1) * p);
    ViewLineTo(f32(c2) * p, f32(ScanHeight - r2) * p);
    CopyPenMode();
}

// Draws the stored edges only; a closing edge appears because the closing point is stored too.
// Calling it again with unchanged points takes the outline off the screen.
void PolygonOutlineXor(const TScanPolygon& poly) {
    for (std::size_t k = 1; k < poly.columns.size(); ++k)
        PolygonLineXor(poly.columns[k - 1], poly.rows[k - 1], poly.columns[k], poly.rows[k]);
}

// The cursor on the raster grid.
void SnappedCursor(i16& column, i16& row) {
    // Rounded, not truncated, because polygon points lie on the grid lines between pixels. That is
    // why ScanWidth and ScanHeight themselves are allowed. The cap at 32767 keeps the values
    // within i16.
    const f32 p = ScanMmPerPixel();
    column = i16(std::clamp(Round(CursorRec.x / p), 0, std::min(ScanWidth, 32767)));
    row = i16(std::clamp(ScanHeight - Round(CursorRec.y / p), 0, std::min(ScanHeight, 32767)));
}

}  // namespace

// ---- Pixel editor ----------------------------------------------------------------

void EditScanPixels() {
    if (!ScanDataPresent()) return;
    // Record size 1: the editor addresses single bytes of the raster.
    ScanRows file(1);
    if (!file.Open()) {
        CamError = 0;
        return;
    }
    ClearPromptArea();
    const u8 savedCursor = CursorMode;
    CursorMode = kPixelEditorCursor;
    const f32 p = ScanMmPerPixel();
    const i16 black = ScanBlackColour();
    const i32 rowBytes = EditRowBytes();
    bool drawn = false, drawnInside = false;
    i32 drawnColumn = 0, drawnRow = 0, drawnSx = 0, drawnSy = 0;
    // Uses the remembered position, not the current one, since XOR cancels only an identical
    // figure. The drawn flag prevents a second erase from putting the cross back.
    auto erase = [&] {
        if (drawn) DrawEditorCross(drawnColumn, drawnRow, drawnInside, drawnSx, drawnSy);
        drawn = false;
    };
    // A button still held from starting the tool must not paint a pixel.
    WaitMouseRelease();
    // Bounded by the user: Esc, F1, or a drag out past the raster.
    for (;;) {
        if (!ActiveBackend()) break;
        TrackViewCursor();
        const bool esc = PendingKey == 27 && ExtendedKeyFlag == 0;
        const bool f1 = PendingKey == 59 && ExtendedKeyFlag != 0;
        if (esc || f1) {
            CamError = 0;  // Esc ends the tool; nothing was aborted
            break;
        }
        const i32 column = Trunc(CursorRec.x / p), rowFromBottom = Trunc(CursorRec.y / p);
        // The sign of the cursor position is tested as well, because truncation goes towards zero:
        // half a pixel left of the raster would otherwise count as column 0.
        const bool inside = CursorRec.x >= 0 && CursorRec.y >= 0 && column < ScanWidth && rowFromBottom < ScanHeight;
        i32 sx, sy;
        WorldToScreen32(CursorRec.x, CursorRec.y, sx, sy);
        // Inside the raster the cross moves in whole pixels, so small movements within one pixel
        // redraw nothing. Outside it follows the screen position.
        if (!drawn || column != drawnColumn || rowFromBottom != drawnRow || inside != drawnInside ||
            (!inside && (sx != drawnSx || sy != drawnSy))) {
            HideMouseCursor();
            erase();
            DrawEditorCross(column, rowFromBottom, inside, sx, sy);
            drawn = true;
            drawnInside = inside;
            drawnColumn = column;
            drawnRow = rowFromBottom;
            drawnSx = sx;
            drawnSy = sy;
            // Limiting the values to -9999..99999 keeps them to five characters, so the padded
            // text has a constant width and overwrites the previous one completely. Y is shown
            // counted from the top, starting at 0.
            const std::string x = std::to_string(std::clamp(column, -9999, 99999));
            const std::string y = std::to_string(std::clamp(ScanHeight - 1 - rowFromBottom, -9999, 99999));
            CellText(1, 2, " X=" + std::string(5 - std::min<std::size_t>(5, x.size()), ' ') + x + "  Y=" +
                               std::string(5 - std::min<std::size_t>(5, y.size()), ' ') + y,
                     260, 274, false);
        }
        if (ButtonCode == 0) continue;
        // A drag out past the raster's right or top edge, or the view's
        // right edge, ends the tool.
        const f32 margin = f32(kEditorLeaveMargin) / std::max(ViewScaleX, 1e-6f);
        if (CursorRec.x > f32(ScanWidth) * p + margin || CursorRec.y > f32(ScanHeight) * p + margin ||
            MouseX > ViewRight)
            break;
        // Such a position is ignored without ending the tool, so a drag may leave the raster to
        // the left or below and come back.
        if (!inside || sx < ViewLeft || sx > ViewRight || sy < ViewTop || sy > ViewBottom) continue;
        const i32 row = ScanHeight - 1 - rowFromBottom;
        // With 20 columns a row has 3 bytes, so column 10 of row 2 is in byte 2 * 3 + 1 = 7, under
        // mask 0x20.
        const i32 at = row * rowBytes + column / 8;
        u8 byte = 0;
        if (!file.Read(at, &byte, 1)) break;
        const u8 mask = u8(0x80 >> (column % 8));
        const u8 changed = ButtonCode == 2 ? u8(byte | mask) : u8(byte & ~mask);
        // While the button is held the loop keeps coming here; a pixel that already has the wanted
        // value causes no write, no repaint and no beep.
        if (changed == byte) continue;
        if (!file.Write(at, &changed, 1)) break;
        // The cross has to go before the pixel is painted, or erasing it later would XOR its lines
        // into the new colour. As drawn is then false, the next round draws it again.
        HideMouseCursor();
        erase();
        FillPixelsOnScreen(column, row, column + 1, row + 1, ButtonCode == 2 ? black : kScanWhiteColour);
        BeepBySetting();
    }
    // Each way out of the loop leads here, so the cross is removed and the former cursor mode
    // restored in every case.
    HideMouseCursor();
    erase();
    CursorMode = savedCursor;
}

// ---- Rectangles -------------------------------------------------------------------

void FillScanPixels(i32 c1, i32 r1, i32 c2, i32 r2, u8 mode) {
    c1 = std::clamp(c1, 0, ScanWidth);
    c2 = std::clamp(c2, 0, ScanWidth);
    r1 = std::clamp(r1, 0, ScanHeight);
    r2 = std::clamp(r2, 0, ScanHeight);
    if (c2 <= c1 || r2 <= r1) return;
    ScanRows file(1);
    if (!file.Open()) return;
    const i32 rowBytes = EditRowBytes();
    // c2 is exclusive, so the last byte is that of column c2 - 1. Columns 6 to 16 (c1 = 6, c2 =
    // 17) touch bytes 0 to 2.
    const i32 b1 = c1 / 8, b2 = (c2 - 1) / 8;
    std::vector<u8> bytes(std::size_t(b2 - b1 + 1));
    for (i32 row = r1; row < r2; ++row) {
        const i32 at = row * rowBytes + b1;
        // The bytes are read before they are changed because the first and last may hold pixels
        // outside the box, which must keep their values.
        if (!file.Read(at, bytes.data(), i32(bytes.size()))) return;
        for (i32 x = c1; x < c2; ++x) {
            u8& b = bytes[std::size_t(x / 8 - b1)];
            const u8 m = u8(0x80 >> (x % 8));
            b = mode == kScanBoxSet ? u8(b | m) : u8(b & ~m);
        }
        if (!file.Write(at, bytes.data(), i32(bytes.size()))) return;
    }
}

void FillScanBox(u8 mode) {
    if (!ScanDataPresent()) return;
    TExtent2D box{};
    bool ok = false;
    PickScanBox(box, ok);
    if (!ok) return;
    const bool apply = ApplyClicked();
    // The box is taken off the screen whichever button was pressed, and before the fill paints
    // over the same place.
    HideMouseCursor();
    DrawScanBoxXor(box);
    if (!apply) return;
    i32 c1, r1, c2, r2;
    BoxToPixels(box, c1, r1, c2, r2);
    FillScanPixels(c1, r1, c2, r2, mode);
    FillPixelsOnScreen(c1, r1, c2, r2, mode == kScanBoxSet ? ScanBlackColour() : kScanWhiteColour);
}

// ---- Crop and invert --------------------------------------------------------------

bool CropScanToPixels(i32 c1, i32 r1, i32 c2, i32 r2) {
    c1 = std::clamp(c1, 0, ScanWidth);
    c2 = std::clamp(c2, 0, ScanWidth);
    r1 = std::clamp(r1, 0, ScanHeight);
    r2 = std::clamp(r2, 0, ScanHeight);
    if (c2 <= c1 || r2 <= r1) return false;
    const i32 rowBytes = EditRowBytes();
    // The left edge moves down to a byte boundary and the right edge up to one. For c1 = 10 and c2
    // = 30, b1 is 1 and keptBytes is 3, so columns 8 to 31 remain.
    const i32 b1 = c1 / 8, keptBytes = (c2 - 1) / 8 - b1 + 1;
    TFile in;
    Assign(in, ScanRasterPath());
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    TFile out;
    Assign(out, ScanResultPath());
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return false;
    }
    std::vector<u8> bytes(std::size_t(keptBytes), 0);
    bool complete = true;
    for (i32 row = r1; row < r2 && complete; ++row) {
        i32 done = 0;
        Seek(in, row * rowBytes + b1);
        BlockRdL(in, bytes.data(), keptBytes, done);
        // Unlike ScanRows, which reads missing rows as white, a row that cannot be read in full
        // makes the crop fail.
        if (done != keptBytes) complete = false;
        else {
            BlockWrL(out, bytes.data(), keptBytes, done);
            complete = done == keptBytes;
        }
    }
    // 50 kept rows get 14 white ones and end at 64; a height that is already a multiple of 16 gets
    // none.
    i32 height = r2 - r1;
    std::fill(bytes.begin(), bytes.end(), u8(0));
    for (; complete && height % 16 != 0; ++height) {
        i32 done = 0;
        BlockWrL(out, bytes.data(), keptBytes, done);
        complete = done == keptBytes;
    }
    // Both files are closed before the result takes the raster's place, and CamError is tested
    // after that, so an error on closing also stops the exchange.
    Close(in);
    Close(out);
    complete = complete && CamError == 0;
    if (!complete || !ReplaceScanRasterByResult()) {
        EraseIfExists(ScanResultPath());
        return false;
    }
    // Changed only once the new raster is in place, since the row length of all later access comes
    // from ScanWidth. The width counts whole bytes, 3 kept bytes giving 24 columns.
    ScanWidth = 8 * keptBytes;
    ScanHeight = height;
    PutScanSettings();
    return true;
}

void CropScan() {
    if (!ScanDataPresent()) return;
    TExtent2D box{};
    bool ok = false;
    PickScanBox(box, ok);
    if (!ok) return;
    // Asked while the box is still on the screen, so the user sees what would be kept.
    const bool yes = AskQuestion(MessageText(i16(kMsgScanCropAsk), -39));
    HideMouseCursor();
    DrawScanBoxXor(box);
    if (!yes) return;
    i32 c1, r1, c2, r2;
    BoxToPixels(box, c1, r1, c2, r2);
    CropScanToPixels(c1, r1, c2, r2);
    ShowFullScan();
}

void InvertScanBitmap() {
    const i32 rowBytes = EditRowBytes();
    // A width of 0 gives 0 bytes per row, which cannot serve as a record size.
    if (rowBytes <= 0) return;
    TFile f;
    Assign(f, ScanRasterPath());
    Reset(f, rowBytes, 2);
    if (!f.IsOpen()) return;
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    const i32 rows = FileSize(f);
    // Until a short read: only rows the file holds whole are inverted.
    for (i32 r = 0; r < rows; ++r) {
        i32 done = 0;
        Seek(f, r);
        BlockRdL(f, row.data(), 1, done);
        if (done != 1) break;
        for (u8& b : row) b = u8(~b);
        // Reading moved the file on to the next row, so it must be set back before writing.
        Seek(f, r);
        BlockWrL(f, row.data(), 1, done);
        if (done != 1) break;
    }
    Close(f);
}

void InvertScanCommand() {
    if (!ScanDataPresent()) return;
    WaitMouseRelease();
    if (!AskQuestion(MessageText(i16(kMsgScanInvertAsk), -39))) return;
    InvertScanBitmap();
    ShowFullScan();
}

// ---- Polygons ---------------------------------------------------------------------

bool InputScanPolygon(TScanPolygon& polygon) {
    polygon = TScanPolygon{};
    WaitForClick();
    if (ButtonCode == 4 || !ActiveBackend()) {
        WaitMouseRelease();
        return false;
    }
    i16 c = 0, r = 0;
    SnappedCursor(c, r);
    polygon.columns.push_back(c);
    polygon.rows.push_back(r);
    WaitMouseRelease();
    i16 bandC = c, bandR = r;
    // A band of no length is drawn at once, so that the first movement can erase it like any later
    // one.
    PolygonLineXor(c, r, bandC, bandR);
    // Bounded by the user: the right button ends the input.
    for (;;) {
        if (!ActiveBackend()) break;
        TrackViewCursor();
        i16 nc = 0, nr = 0;
        SnappedCursor(nc, nr);
        if (nc != bandC || nr != bandR) {
            HideMouseCursor();
            PolygonLineXor(polygon.columns.back(), polygon.rows.back(), bandC, bandR);
            bandC = nc;
            bandR = nr;
            PolygonLineXor(polygon.columns.back(), polygon.rows.back(), bandC, bandR);
        }
        if (ButtonCode == 4 || (PendingKey == 27 && ExtendedKeyFlag == 0)) break;
        if (ButtonCode == 2) {
            // Further left clicks are ignored once the limit is reached. The closing point is
            // added after the loop and may make one more.
            if (i32(polygon.columns.size()) < kScanPolygonPoints) {
                HideMouseCursor();
                polygon.columns.push_back(bandC);
                polygon.rows.push_back(bandR);
                // The fixed edge stays; the band starts again at its end.
                PolygonLineXor(bandC, bandR, bandC, bandR);
            }
            WaitMouseRelease();
        }
    }
    HideMouseCursor();
    // Removes the band to the cursor: the position at which the input ends does not become a
    // point.
    PolygonLineXor(polygon.columns.back(), polygon.rows.back(), bandC, bandR);
    WaitMouseRelease();
    // Esc ends the input just as the right button does, so no error may remain set.
    CamError = 0;
    if (polygon.columns.size() < 3) {
        PolygonOutlineXor(polygon);
        polygon = TScanPolygon{};
        return false;
    }
    // The first point is repeated as the last unless the user already clicked it, so code walking
    // neighbouring pairs of points sees a closed outline.
    if (polygon.columns.back() != polygon.columns.front() || polygon.rows.back() != polygon.rows.front()) {
        polygon.columns.push_back(polygon.columns.front());
        polygon.rows.push_back(polygon.rows.front());
        const std::size_t n = polygon.columns.size();
        PolygonLineXor(polygon.columns[n - 2], polygon.rows[n - 2], polygon.columns[n - 1], polygon.rows[n - 1]);
    }
    const auto [lo, hi] = std::minmax_element(polygon.rows.begin(), polygon.rows.end());
    polygon.firstRow = std::clamp<i32>(*lo, 0, std::max(ScanHeight - 1, 0));
    polygon.lastRow = std::clamp<i32>(*hi, 0, std::max(ScanHeight - 1, 0));
    return true;
}

std::vector<std::pair<i32, i32>> FillPolygonRow(const TScanPolygon& polygon, i32 row, u8 mode, u8* bits, i32 width) {
    // Points have whole row numbers, so a line at row + 0.2 never passes through a corner. Each
    // edge is crossed clearly or not at all, and a closed polygon gives an even number of
    // crossings.
    const f64 scan = f64(row) + 0.2;
    std::vector<i32> crossings;
    for (std::size_t k = 1; k < polygon.columns.size() && k < polygon.rows.size(); ++k) {
        const f64 c1 = polygon.columns[k - 1], r1 = polygon.rows[k - 1];
        const f64 c2 = polygon.columns[k], r2 = polygon.rows[k];
        // Horizontal edges and repeated points cannot cross the scan line and would divide by
        // zero.
        if (r1 == r2) continue;
        const f64 t = (scan - r1) / (r2 - r1);
        // For an edge from column 0, row 0 to column 10, row 4, row 1 gives t = 1.2 / 4 = 0.3 and
        // a crossing at column 3.
        if (t > 0 && t < 1) crossings.push_back(Round(c1 + t * (c2 - c1)));
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<std::pair<i32, i32>> spans;
    // Sorted crossings are taken in pairs: 2, 6, 9, 14 become the spans 2 to 6 and 9 to 14, both
    // ends included, and the gap between them stays untouched.
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // Clipping keeps ApplyBits within the row's bytes; a crossing on the line at width becomes
        // width - 1.
        const i32 x1 = std::max(crossings[k], 0), x2 = std::min(crossings[k + 1], width - 1);
        if (x2 < x1) continue;
        spans.emplace_back(x1, x2);
        // With null bits the spans are only worked out and returned.
        if (bits) ApplyBits(bits, x1, x2, mode == kScanPolyClear ? 0 : mode == kScanPolySet ? 1 : 2);
    }
    return spans;
}

void FillScanPolygon(u8 mode) {
    if (!ScanDataPresent()) return;
    TScanPolygon polygon;
    if (!InputScanPolygon(polygon)) return;
    const bool apply = ApplyClicked();
    HideMouseCursor();
    PolygonOutlineXor(polygon);
    if (!apply) return;
    const i32 rowBytes = EditRowBytes();
    // One record is one raster row here, so r serves directly as the record number.
    ScanRows file(rowBytes);
    if (!file.Open()) return;
    const i16 black = ScanBlackColour();
    std::vector<u8> row(static_cast<std::size_t>(rowBytes));
    for (i32 r = polygon.firstRow; r <= polygon.lastRow; ++r) {
        if (!file.Read(r, row.data(), 1)) return;
        const auto spans = FillPolygonRow(polygon, r, mode, row.data(), ScanWidth);
        if (spans.empty()) continue;
        if (!file.Write(r, row.data(), 1)) return;
        for (const auto& [x1, x2] : spans) {
            if (mode != kScanPolyInvert) {
                FillPixelsOnScreen(x1, r, x2 + 1, r + 1, mode == kScanPolySet ? black : kScanWhiteColour);
                continue;
            }
            // Inverted: each run of equal pixels in its new colour.
            i32 from = x1;
            // The row already holds the inverted bits, so they give the colours directly. If
            // pixels 4 to 9 now read 110001, the loop paints 4 to 5 black, 6 to 8 white and 9
            // black.
            while (from <= x2) {
                const bool set = (row[std::size_t(from / 8)] & (0x80 >> (from % 8))) != 0;
                i32 to = from;
                while (to + 1 <= x2 && ((row[std::size_t((to + 1) / 8)] & (0x80 >> ((to + 1) % 8))) != 0) == set) ++to;
                FillPixelsOnScreen(from, r, to + 1, r + 1, set ? black : kScanWhiteColour);
                from = to + 1;
            }
        }
    }
}

}  // namespace quor
