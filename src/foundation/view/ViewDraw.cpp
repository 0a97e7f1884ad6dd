/*
 * Draws vector records, whole record files and small marks into the view. DrawVectorFile chooses
 * between a fast walk, which sends each contour to the device as one polyline, and a slow one,
 * which sends records through the clipped view pen. A contour that starts with a negative value is
 * a property contour: it gets a dotted overlay in the background colour, drawn with the run itself
 * in the fast walk and from a polygon buffer elsewhere. That buffer must be flushed before
 * PropertyContour changes, because the overlay is drawn only while the flag is set.
 */
#include "foundation/view/ViewDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"

namespace quor {

bool PropertyContour = false;

namespace {

// Limits the overlay buffer of one contour in DrawFrameFile; the lines themselves are drawn
// without regard to it.
constexpr i32 kFrameBufferMax = 5000;

// The polygon buffer: empty when not in use.
std::vector<TVectorRecord> gPolygon;

// A kind 10 record with such a value interrupts the line and is handled as a move. Rounding first
// accepts values that are slightly off, such as -9999.8.
bool IsBreakZ(f32 z) {
    const i32 r = Round(z);
    return r == -10000 || r == -10001;
}

// Ignores case for the letters a to z; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        u8 x = u8(a[k]), y = u8(b[k]);
        if (x >= 'a' && x <= 'z') x = u8(x - 32);
        if (y >= 'a' && y <= 'z') y = u8(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Draws a polyline of view-relative pixels with the device origin at the
// view's top left corner, then, for a property contour, the dotted overlay
// in the background colour. Pen, colour and device origin come back.
void DrawViewPolyline(const gfx::Point* pts, i32 n, bool withLine) {
    if (n < 2) return;
    const i16 pl = ViewPortLeft, pt = ViewPortTop, pr = ViewPortRight, pb = ViewPortBottom;
    ViewPortToGraphic();
    if (withLine) GdiPolyline(n, pts);
    // The overlay breaks up the line with dots of the background colour, so a contour already in
    // that colour needs none.
    if (PropertyContour && CurrentColorCode != ViewBackColor) {
        const TPenRecord pen = PenRecord;
        const i16 code = CurrentColorCode;
        SetDrawColor(ViewBackColor);
        // The pattern 0x3333 alternates two set and two clear bits, so part of the line beneath
        // stays visible.
        SetLineStyle(4, 0x3333, 1);
        GdiPolyline(n, pts);
        PenRecord = pen;
        SetDrawColor(code);
    }
    // A negative saved corner is answered with a reset instead of being set again as a view port.
    if (pl < 0 || pt < 0) ResetViewPort();
    else SetViewPort(pl, pt, pr, pb);
}

// Limits the value to the 16-bit range before rounding, so a point far outside cannot overflow.
i32 ClampPixel(f32 v) { return Round(std::clamp(v, -32768.0f, 32767.0f)); }

// The dotted overlay of the buffered contour (the lines are drawn already).
void DrawPolygonOverlay() {
    const i32 n = i32(gPolygon.size());
    if (n < 2) return;
    std::vector<gfx::Point> pts(std::size_t(n), gfx::Point{0, 0});
    const f32 h = f32(ViewBottom - ViewTop);
    for (i32 k = 0; k < n; ++k) {
        pts[std::size_t(k)].x = ClampPixel((gPolygon[std::size_t(k)].x - ViewOriginX) * ViewScaleX);
        pts[std::size_t(k)].y = ClampPixel(h - (gPolygon[std::size_t(k)].y - ViewOriginY) * ViewScaleY);
    }
    DrawViewPolyline(pts.data(), n, false);
}

// Reserves the full length at once, so collecting a long contour does not reallocate along the
// way.
void StartPolygon(const TVectorRecord& r) {
    gPolygon.clear();
    gPolygon.reserve(std::size_t(kPolylineMax) + 1);
    gPolygon.push_back(r);
}

// After each block: Esc asks whether to stop drawing.
bool EscStopsDrawing() {
    if (!KeyPressed()) return false;
    if (ReadKey() != 27) return false;
    ErrorSound();
    return AskExitDrawing();
}

// Line from a to b, the last pixel not drawn.
void ViewDrawSeg(i32 x1, i32 y1, i32 x2, i32 y2) { GdiLine(x1, y1, x2, y2); }

void Square(i32 sx, i32 sy, i32 s) { GdiFrameRect(sx - s, sy - s, sx + s, sy + s); }

// Covers 2s + 1 pixels each way, so s = 3 fills 7 by 7. The end is sx + s + 1 because the last
// pixel of a line is not drawn.
void FilledSquare(i32 sx, i32 sy, i32 s) {
    for (i32 k = -s; k <= s; ++k) ViewDrawSeg(sx - s, sy + k, sx + s + 1, sy + k);
}

// Here a is the distance from the centre to the flat sides and b half the length of those sides.
// The last line returns to the start to close the shape.
void Octagon(i32 sx, i32 sy, i32 a, i32 b) {
    GdiMoveTo(sx + a, sy + b);
    GdiLineTo(sx + b, sy + a);
    GdiLineTo(sx - b, sy + a);
    GdiLineTo(sx - a, sy + b);
    GdiLineTo(sx - a, sy - b);
    GdiLineTo(sx - b, sy - a);
    GdiLineTo(sx + b, sy - a);
    GdiLineTo(sx + a, sy - b);
    GdiLineTo(sx + a, sy + b);
}

void Crosshair(i32 sx, i32 sy) {
    // The arms stop one pixel short on the right and at the bottom, where the octagon's sides at
    // distance 3 fill the gap.
    ViewDrawSeg(sx - 3, sy, sx + 3, sy);
    Octagon(sx, sy, 3, 1);
    ViewDrawSeg(sx, sy - 3, sx, sy + 3);
}

void DiagonalCross(i32 sx, i32 sy) {
    ViewDrawSeg(sx - 3, sy - 3, sx + 4, sy + 4);
    ViewDrawSeg(sx - 3, sy + 3, sx + 4, sy - 4);
}

}  // namespace

void InitViewDraw() {
    PropertyContour = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<TVectorRecord>().swap(gPolygon);
}

void SetBlockFillStyle(i16 colour) {
    SetFillStyle(8, colour);
    CopyPenMode();
}

bool PropertyContourBuffered() { return PropertyContour && !gPolygon.empty(); }
i32 PolygonBufferCount() { return i32(gPolygon.size()); }

// A single buffered point has no line to overlay and is just dropped.
void FlushPolygonBuffer() {
    if (gPolygon.size() > 1) DrawPolygonOverlay();
    DropPolygonBuffer();
}

void DropPolygonBuffer() { gPolygon.clear(); }

// Kinds 11 and 28 start a contour whose value sign decides on the overlay, 13 and 27 start one
// without it, and 10 and 12 draw on from the pen. Other kinds are ignored.
void ViewDrawRecord(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
        if (IsBreakZ(r.value)) {
            // A break ends the overlay of the part drawn so far and restarts the buffer at the new
            // point, so the rest of the contour remains a property contour.
            if (gPolygon.size() > 1) DrawPolygonOverlay();
            if (!gPolygon.empty()) StartPolygon(r);
            ViewMoveTo(r.x, r.y);
            return;
        }
        // Drawn before the point is buffered, because ViewDrawTo looks at the buffer state to
        // choose its mark.
        ViewDrawTo(r.x, r.y);
        if (!gPolygon.empty()) {
            if (i32(gPolygon.size()) >= kPolylineMax) {
                FlushPolygonBuffer();
                gPolygon.reserve(std::size_t(kPolylineMax) + 1);
            }
            gPolygon.push_back(r);
        }
        return;
    case 11:
    case 28:
        // The previous contour's overlay needs the old PropertyContour, so the flush comes before
        // the flag is set from this record.
        FlushPolygonBuffer();
        ViewMoveTo(r.x, r.y);
        PropertyContour = r.value < 0;
        if (PropertyContour) StartPolygon(r);
        return;
    case 12:
        // The first point after a move gets a single pixel, so a contour of one point is visible.
        if (ViewLastOp == kOpMove) DrawPointMark(11, r.x, r.y);
        ViewLastOp = kOpPointLine;
        ViewLineTo(r.x, r.y);
        return;
    case 13:
    case 27:
        FlushPolygonBuffer();
        ViewMoveTo(r.x, r.y);
        PropertyContour = false;
        return;
    default:
        return;
    }
}

// Plain lines without dots or overlay. Break values are not looked at, so a kind 10 record always
// draws, and a move discards buffered points without drawing them.
void ViewDrawSimple(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 12:
        ViewLineTo(r.x, r.y);
        break;
    case 11:
    case 27:
        ViewMoveTo(r.x, r.y);
        DropPolygonBuffer();
        break;
    default:
        break;
    }
}

// The sign of colour selects the mode: 5 draws everything in colour 5, while -5 starts in colour 5
// and lets kind 151 records change it. A property contour at the end stays in the buffer until a
// later contour start or FlushPolygonBuffer draws its overlay.
void DrawRecordArray(const TVectorRecord* records, i32 n, i16 rop, i16 colour) {
    SetDrawMode(rop, i16(colour < 0 ? -colour : colour));
    if (!records) return;
    for (i32 k = 0; k < n; ++k) {
        const TVectorRecord& r = records[k];
        if (r.kind == 151) {
            if (colour < 0) SetDrawColor(RecordColor(r));
            continue;
        }
        ViewDrawRecord(r);
    }
}

bool AskExitDrawing() { return SystemBox("QUOR", MessageText(6049, -39), kMbYesNo); }

namespace {

// The colour switches shared by both file walks.
void LayerSwitch(TVectorRecord& r) {
    // NaN and values outside 0..50 leave the colour unchanged. Accepted values above LayerCount
    // use the last layer, so 35 with 20 layers selects 20.
    if (!(r.x >= 0.0f && r.x <= 50.0f)) return;
    if (r.x > f32(LayerCount)) r.x = f32(LayerCount);
    SetDrawColor(LayerColor(i16(Round(r.x))));
}

// True when the work area maps inside the device's safe coordinate range.
bool FastPathAllowed(i32 flags) {
    // In the low byte, only the flags 0x08 and 0x40 leave the fast walk open; any other bit there
    // needs the record by record walk.
    if ((flags & 0xB7) != 0) return false;
    const f64 limit = StartupSettings.FastPathLimit;
    const f64 h = ViewBottom - ViewTop;
    const TExtent2D& l = LayoutLimits;
    // Testing the four limits is enough: the transform is linear, so a point within the layout
    // maps between them. The negated comparison sends a NaN to the slow walk.
    for (f32 x : {l.min.x, l.max.x})
        if (!(std::fabs(f64((x - ViewOriginX) * ViewScaleX)) < limit)) return false;
    for (f32 y : {l.min.y, l.max.y})
        if (!(std::fabs(h - f64((y - ViewOriginY) * ViewScaleY)) < limit)) return false;
    return true;
}

// Reads the next block; false at the end of the file.
bool NextBlock(TFile& f, TVectorRecord* block, i32& remaining, i32& got) {
    got = 0;
    if (remaining <= 0) return false;
    BlockRdL(f, block, std::min(remaining, kRecordBlock), got);
    if (got <= 0) return false;
    remaining -= got;
    return true;
}

bool StopAfterBlock(bool escAllowed) { return escAllowed && EscStopsDrawing(); }

// The fast walk: each contour run goes to the device as one polyline.
bool DrawFileFast(TFile& f, i32 records, i32 flags) {
    std::unique_ptr<TVectorRecord[]> block(new TVectorRecord[kRecordBlock + 1]);
    std::vector<gfx::Point> run;
    run.reserve(std::size_t(kPolylineMax));
    const f32 ox = ViewOriginX, oy = ViewOriginY, sx = ViewScaleX, sy = ViewScaleY;
    const f32 h = f32(ViewBottom - ViewTop);
    auto drawRun = [&] { DrawViewPolyline(run.data(), i32(run.size()), true); };
    auto startRun = [&](const TVectorRecord& r) {
        // Sends the finished run first, while colour and PropertyContour still belong to it; the
        // callers change the flag after this.
        drawRun();
        run.clear();
        run.push_back(gfx::Point{RoundPixel((r.x - ox) * sx), RoundPixel(h - (r.y - oy) * sy)});
        ViewPenX = r.x;
        ViewPenY = r.y;
        ViewLastOp = kOpMove;
    };
    // Continue after a colour switch from the run's last point.
    auto restartAtLast = [&] {
        drawRun();
        if (run.empty()) return;
        // Keeping the last point joins the two parts, so neither a colour switch nor a full run
        // leaves a gap.
        const gfx::Point last = run.back();
        run.clear();
        run.push_back(last);
    };
    bool stopped = false;
    i32 remaining = records, got = 0;
    while (!stopped && NextBlock(f, block.get(), remaining, got)) {
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord& r = block[k];
            switch (r.kind) {
            case 11:
                startRun(r);
                PropertyContour = r.value < 0;
                break;
            case 27:
                startRun(r);
                PropertyContour = false;
                break;
            case 10:
            case 12:
                // A break starts a new run but leaves PropertyContour as it is, since the contour
                // goes on.
                if (r.kind == 10 && IsBreakZ(r.value)) {
                    startRun(r);
                    break;
                }
                if (ViewLastOp == kOpMove) {
                    // A first segment that goes nowhere would be invisible as a polyline. Kind 10
                    // gets mark 10 or 7 with DotMode on and a pixel with it off; kind 12 needs
                    // DotMode 2 or more for mark 7.
                    if (r.x == ViewPenX && r.y == ViewPenY) {
                        i16 mark;
                        if (r.kind == 10) mark = DotMode != 0 ? (PropertyContour ? 10 : 7) : 11;
                        else mark = DotMode < 2 ? 11 : 7;
                        DrawPointMark(mark, r.x, r.y);
                    }
                    ViewLastOp = r.kind == 10 ? kOpLine : kOpPointLine;
                }
                // At the limit the run is sent and continued from its last point before the new
                // one is added.
                if (i32(run.size()) >= kPolylineMax) restartAtLast();
                run.push_back(gfx::Point{RoundPixel((r.x - ox) * sx), RoundPixel(h - (r.y - oy) * sy)});
                break;
            case 128:
                if (flags & kDrawNoLayerSwitch) break;
                // The collected part must go out in the old colour before the new one is set.
                restartAtLast();
                LayerSwitch(r);
                break;
            case 151:
                if (flags & kDrawNoColors) break;
                restartAtLast();
                SetDrawColor(RecordColor(r));
                break;
            default:
                break;
            }
        }
        if (got < kRecordBlock) break;
        // Here Esc is looked at only while a redraw is requested; the slow walk checks it after
        // each full block.
        stopped = StopAfterBlock(RedrawRequest == 1);
    }
    // No contour start follows the last run, so it is sent here.
    drawRun();
    // The polylines bypassed the view pen, so the device pen's position is unknown to it.
    ViewPenMoved = true;
    return stopped;
}

// The record walk through the clipped view pen.
bool DrawFileSlow(TFile& f, i32 records, i32 flags) {
    std::unique_ptr<TVectorRecord[]> block(new TVectorRecord[kRecordBlock + 1]);
    ViewMoveTo(0, 0);
    // Keeps the grey move lines from starting at the (0, 0) set above, which is not a point of the
    // drawing.
    bool firstMove = true;
    bool stopped = false;
    i32 remaining = records, got = 0;
    while (!stopped && NextBlock(f, block.get(), remaining, got)) {
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord& r = block[k];
            switch (r.kind) {
            case 10:
                if (!IsBreakZ(r.value)) {
                    // Marks the start of each segment, that is the pen position before the line is
                    // drawn.
                    if (flags & kDrawVertexDots) DrawPointMark(11, ViewPenX, ViewPenY);
                    ViewDrawTo(r.x, r.y);
                    if (!gPolygon.empty() && i32(gPolygon.size()) < kPolylineMax) gPolygon.push_back(r);
                    break;
                }
                // A break value makes the record a move, so it shares the handling of contour
                // starts.
                [[fallthrough]];
            case 11:
            case 27:
                if (!(flags & kDrawMovesGrey)) {
                    ViewDrawRecord(r);
                } else if (firstMove) {
                    ViewMoveTo(r.x, r.y);
                } else {
                    const i16 code = CurrentColorCode;
                    SetDrawColor(7);
                    ViewLineTo(r.x, r.y);
                    SetDrawColor(code);
                    // ViewLineTo recorded a line, but for the next record this was a move;
                    // otherwise a zero-length start would get no mark.
                    ViewLastOp = kOpMove;
                }
                firstMove = false;
                break;
            case 12:
                if (ViewLastOp == kOpMove && r.x == ViewPenX && r.y == ViewPenY) {
                    DrawPointMark(DotMode < 2 ? 11 : 7, r.x, r.y);
                    ViewLastOp = kOpPointLine;
                }
                ViewLineTo(r.x, r.y);
                break;
            case 128:
                if (!(flags & kDrawNoLayerSwitch)) LayerSwitch(r);
                break;
            case 151:
                if (!(flags & kDrawNoColors)) SetDrawColor(RecordColor(r));
                break;
            default:
                break;
            }
        }
        if (got < kRecordBlock) break;
        stopped = StopAfterBlock(true);
    }
    return stopped;
}

}  // namespace

// Does nothing for an empty name, the bare work directory or a file that cannot be opened. Points
// left in the polygon buffer by earlier drawing are dropped first, so they cannot join this file's
// overlay.
void DrawVectorFile(std::string_view name, i16 rop, i16 colour, i32 flags) {
    DropPolygonBuffer();
    if (name.empty() || SameName(name, WorkDir)) return;
    HideMouseCursor();
    // The brush first: setting it selects copy mode, the caller's raster
    // operation must stay.
    SetFillStyle(8, colour);
    SetDrawMode(rop, colour);
    const bool fast = FastPathAllowed(flags);
    TFile f;
    Assign(f, name);
    // The unit is 13 bytes, one record, so FileSize and the block reads count records and not
    // bytes.
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    // Blocks are read while records remain, so an empty file or one of
    // whole blocks never asks for a read past its end.
    const i32 records = FileSize(f);
    const bool stopped = fast ? DrawFileFast(f, records, flags) : DrawFileSlow(f, records, flags);
    Close(f);
    // The last property contour has no following start to trigger its overlay. After the fast walk
    // the buffer is empty and this draws nothing.
    FlushPolygonBuffer();
    // Reports the stop without lowering a higher CamError that is already set.
    if (stopped && CamError < 1) CamError = 1;
}

// Adds the overlay to a contour whose lines are already drawn. DrawViewPolyline tests
// PropertyContour, so the flag is raised for the call and then put back.
void DrawContourDotted(const TVectorRecord* records, i32 n) {
    if (n < 2 || !records) return;
    HideMouseCursor();
    std::vector<gfx::Point> pts(std::size_t(n), gfx::Point{0, 0});
    const f32 h = f32(ViewBottom - ViewTop);
    for (i32 k = 0; k < n; ++k) {
        pts[std::size_t(k)].x = ClampPixel((records[k].x - ViewOriginX) * ViewScaleX);
        pts[std::size_t(k)].y = ClampPixel(h - (records[k].y - ViewOriginY) * ViewScaleY);
    }
    const bool was = PropertyContour;
    PropertyContour = true;
    DrawViewPolyline(pts.data(), n, false);
    PropertyContour = was;
}

// Treats each contour as a property contour whatever its value. Lines before the first contour
// start are drawn but get no overlay, because the buffer is still empty.
void DrawFrameFile() {
    const std::string name = WorkDir + "RAHMEN.TMP";
    if (!FileExistsStr(name)) return;
    TFile f;
    Assign(f, name);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    gPolygon.clear();  // no buffer before the first contour start
    PropertyContour = true;
    ViewMoveTo(0, 0);
    std::unique_ptr<TVectorRecord[]> block(new TVectorRecord[kRecordBlock + 1]);
    i32 remaining = FileSize(f);
    while (remaining > 0) {
        u16 got = 0;
        BlockRead(f, block.get(), u16(std::min(remaining, kRecordBlock)), got);
        // If a read brings nothing, remaining would never fall, so the loop must end here.
        if (got == 0) break;
        remaining -= got;
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[k];
            switch (r.kind) {
            case 10:
            case 12:
                ViewDrawTo(r.x, r.y);
                if (!gPolygon.empty() && i32(gPolygon.size()) < kFrameBufferMax) gPolygon.push_back(r);
                break;
            case 11:
            case 27:
                FlushPolygonBuffer();
                ViewMoveTo(r.x, r.y);
                PropertyContour = true;
                StartPolygon(r);
                break;
            default:
                break;
            }
        }
    }
    Close(f);
    FlushPolygonBuffer();
}

// ---- Markers and annotations ---------------------------------------------------

void DrawPointMark(i16 type, f32 x, f32 y) {
    i16 px, py;
    WorldToScreen(x, y, px, py);
    const i32 sx = px, sy = py;
    if (sx < ViewLeft || sx > ViewRight || sy < ViewTop || sy > ViewBottom) return;
    HideMouseCursor();
    switch (type) {
    case 0: Square(sx, sy, 2); break;
    case 1: Square(sx, sy, 2); Square(sx, sy, 3); break;
    case 2:
        ViewDrawSeg(sx - 2, sy, sx + 3, sy);
        ViewDrawSeg(sx, sy - 2, sx, sy + 3);
        break;
    case 3: {
        const i32 rgb = 220 | (150 << 8);
        SetPenRgbWidth(3, rgb);
        ViewDrawSeg(sx - 13, sy, sx + 14, sy);
        ViewDrawSeg(sx, sy - 13, sx, sy + 14);
        SetPenRgbWidth(1, rgb);
        // Fills a small triangle below and to the right of the centre, with rows shrinking from 10
        // pixels to 1.
        for (i32 k = 1; k <= 10; ++k) ViewDrawSeg(sx + 1, sy + k, sx + 1 + (11 - k), sy + k);
        break;
    }
    case 4:
        GdiMoveTo(sx, sy - 3);
        GdiLineTo(sx + 3, sy + 2);
        GdiLineTo(sx - 3, sy + 2);
        GdiLineTo(sx, sy - 3);
        break;
    case 5: DrawGreyPixel(sx, sy, 9); break;
    case 6: DiagonalCross(sx, sy); break;
    case 7: Crosshair(sx, sy); break;
    case 8:
        ViewDrawSeg(sx - 3, sy, sx + 4, sy);
        ViewDrawSeg(sx, sy - 3, sx, sy + 4);
        DiagonalCross(sx, sy);
        break;
    case 9: FilledSquare(sx, sy, 3); break;
    case 10:
        Crosshair(sx, sy);
        Octagon(sx, sy, 5, 2);
        break;
    case 11: DrawGreyPixel(sx, sy, u8(CurrentColorCode)); break;
    case 12: FilledSquare(sx, sy, 4); break;
    case 13: Square(sx, sy, 3); break;
    case 14: Square(sx, sy, 1); break;
    case 15:
        for (i32 k = -3; k <= 3; ++k) {
            // The half widths give rows of 3, 5, 7, 7, 7, 5 and 3 pixels, a small filled disc.
            const i32 half = (k == 3 || k == -3) ? 1 : (k == 2 || k == -2) ? 2 : 3;
            ViewDrawSeg(sx - half, sy + k, sx + half + 1, sy + k);
        }
        break;
    default:
        return;
    }
    ViewPenMoved = true;  // the device pen is no longer at the view pen
}

// Contour starts become squares in colour 2, other records triangles in colour 4. A point exactly
// on the edge of the view is skipped, as is a NaN.
void DrawRecordMark(const TVectorRecord& r) {
    if (!(r.x > ViewOriginX && r.x < ViewMaxX && r.y > ViewOriginY && r.y < ViewMaxY)) return;
    if (r.kind == 11 || r.kind == 27) {
        SetDrawColor(2);
        DrawPointMark(13, r.x, r.y);
    } else {
        SetDrawColor(4);
        DrawPointMark(4, r.x, r.y);
    }
}

void FillWorldRect(f32 x1, f32 y1, f32 x2, f32 y2, i16 colour) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const f32 left = std::min(x1, x2), right = std::max(x1, x2);
    const f32 bottom = std::min(y1, y2), top = std::max(y1, y2);
    // The rectangle is not clipped: if one side leaves the view, nothing is filled.
    if (left < ViewOriginX || right > ViewMaxX || bottom < ViewOriginY || top > ViewMaxY) return;
    i32 sx1, sy1, sx2, sy2;
    // The world top goes with the first corner because screen y grows downwards, so the loop runs
    // from the smaller y to the larger.
    WorldToScreen32(left, top, sx1, sy1);
    WorldToScreen32(right, bottom, sx2, sy2);
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    // A dotted style left from earlier drawing would leave holes in the fill.
    SetLineStyle(0, 0xFFFF, 1);
    // The line's last pixel is not drawn: one past the right edge.
    for (i32 y = sy1; y <= sy2; ++y) GdiLine(sx1, y, sx2 + 1, y);
}

void DrawSquareMark(i16 s, f32 x, f32 y) {
    i16 sx, sy;
    WorldToScreen(x, y, sx, sy);
    // NaN arrives as -32000, as does a point clamped far to the left.
    if (sx <= -32000) return;
    HideMouseCursor();
    Square(sx, sy, s);
    if (s >= 1) Square(sx, sy, s - 1);
    ViewPenMoved = true;
}

void DrawRecordSquare(const TVectorRecord& r, i16 s) { DrawSquareMark(s, r.x, r.y); }

// Takes screen pixels and not world coordinates, and does no clipping of its own.
void DrawCrossMark(i16 sx, i16 sy, i16 colour) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    ViewDrawSeg(sx - 10, sy, sx + 11, sy);
    ViewDrawSeg(sx, sy - 10, sx, sy + 11);
    if (sy < 32762 || sy > 32766)
        for (i32 k = 1; k <= 6; ++k) ViewDrawSeg(sx + 1, sy + k, sx + 1 + (7 - k), sy + k);
    ViewPenMoved = true;
}

// The size follows the visible height, so the arrow looks the same at each zoom. With 180 mm
// visible, a is 1 mm: an arrow from (0, 0) to (10, 0) has its wings at (8, 1) and (8, -1), both
// drawn to the tip.
void DrawArrowHead(const TVectorRecord& from, const TVectorRecord& to) {
    const f64 a = (f64(ViewMaxY) - f64(ViewOriginY)) / 180.0;
    const f64 dx = f64(to.x) - f64(from.x), dy = f64(to.y) - f64(from.y);
    const f64 len = std::sqrt(dx * dx + dy * dy);
    // Two equal points give no direction and would divide by zero below.
    if (len == 0.0) return;
    const f64 ux = dx / len, uy = dy / len;
    const f64 bx = f64(to.x) - 2.0 * a * ux, by = f64(to.y) - 2.0 * a * uy;
    ViewMoveTo(f32(bx - a * uy), f32(by + a * ux));
    ViewLineTo(to.x, to.y);
    ViewMoveTo(f32(bx + a * uy), f32(by - a * ux));
    ViewLineTo(to.x, to.y);
}

void DrawLabelAt(const std::string& text, i16 colour, bool below, f32 x, f32 y) {
    i16 px, py;
    WorldToScreen(x, y, px, py);
    const i32 sx = px, sy = py;
    if (sx <= -32000 || sx >= 32000 || sy <= -32000 || sy >= 32000) return;
    if (sx >= ViewRight) return;
    if (sy - (below ? 2 : 14) >= ViewBottom) return;
    const i32 width = TextWidthSmall(text);
    i32 left = sx + 4;
    // Moves the label to the left of the point when it would cross the right edge: at sx 790,
    // width 40 and ViewRight 800, left changes from 794 to 746.
    if (left + width > ViewRight) left = sx - 4 - width;
    i32 top = below ? sy + 2 : sy - 10;
    // With no room underneath, the label goes above the point after all.
    if (below && top + 9 > ViewBottom) top = sy - 10;
    if (left + width <= ViewLeft || top + 9 <= ViewTop) return;
    HideMouseCursor();
    // Clears a box one pixel larger on the left and top, so the text stays readable over the
    // drawing.
    GdiFillRect(left - 1, top - 1, left + width, top + 9, ColorCodeToRgb(261));
    SetDrawColor(colour);
    TextOutSmall(left, top + 3, text);
    ViewPenMoved = true;
}

void DrawLabelBelow(const std::string& text, i16 colour, f32 x, f32 y) { DrawLabelAt(text, colour, true, x, y); }

void DrawRecordRect(const TVectorRecord& a, const TVectorRecord& b, u16 pattern, i16 colour, i16 rop,
                    i16 thickness) {
    // Thickness 2 adds a frame outside the first one and 3 adds another inside it; other values
    // draw nothing.
    if (thickness < 1 || thickness > 3) return;
    i16 x1, y1, x2, y2;
    WorldToScreen(a.x, a.y, x1, y1);
    WorldToScreen(b.x, b.y, x2, y2);
    // The two records may be any opposite corners, so they are sorted before the frames are
    // widened.
    const i32 l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), btm = std::max(y1, y2);
    HideMouseCursor();
    SetDrawMode(rop, colour);
    SetLineStyle(4, pattern, 1);
    GdiFrameRect(l, t, r, btm);
    if (thickness >= 2) GdiFrameRect(l - 1, t - 1, r + 1, btm + 1);
    if (thickness == 3) GdiFrameRect(l + 1, t + 1, r - 1, btm - 1);
    ViewPenMoved = true;
}

}  // namespace quor
