/*
 * Shows numbered point markers over the view, lets the user move one with the cursor, labels the
 * lowest and highest path points and measures a distance. A marker is removed by putting back the
 * screen rectangle saved under it, so an old marker must be erased before its new background is
 * saved. The saved rectangles live in MarkerList, which is allocated on first use and kept until
 * FreeMarkerList. The distance line is removed by drawing it a second time in XOR mode instead.
 */
#include "relief/PointMarkerDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "drawing/SnapMenu.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "relief/ReliefToolKit.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

// Owned here: PmList allocates kMarkerCount zeroed entries when it is null, and FreeMarkerList
// sets it back to null, so markers can be used again afterwards.
TMarkerEntry* MarkerList = nullptr;

namespace {

constexpr u16 kMsgMarkerPrompt = 32;
constexpr u16 kMsgNoPathPoints = 42;

// The edges count as inside. A NaN coordinate fails the comparisons and so counts as outside.
bool PmInView(f32 x, f32 y) {
    return ViewOriginX <= x && x <= ViewMaxX && ViewOriginY <= y && y <= ViewMaxY;
}

void PmScreen(f32 x, f32 y, i32& sx, i32& sy) { WorldToScreenPlain(x, y, sx, sy); }

TMarkerEntry* PmList() {
    if (!MarkerList) MarkerList = new TMarkerEntry[kMarkerCount]{};
    return MarkerList;
}

// A corner of -1 marks an entry without a rectangle; empty or reversed rectangles are rejected as
// well.
bool PmSaved(const TMarkerEntry& e) { return e.x1 >= 0 && e.y1 >= 0 && e.x1 < e.x2 && e.y1 < e.y2; }

std::string PmFixed(f64 v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// Marker index drawn at the point in the colour (the marker removed first).
void MarkerRedraw(const TQ2RRecord& p, i16 index, i16 colour, f32 height) {
    // Erasing comes first, otherwise the old marker would be saved as part of the new background
    // and come back with it.
    DrawMarker(index);
    DrawNumberedMarker(p, colour, index, height);
}

}  // namespace

// Negative indices share entry 0. The rectangle is clipped to the view, and the screen is read
// only when something of it remains.
void SaveMarkerBackground(const TQ2RRecord& point, i16 index) {
    if (index >= kMarkerCount) return;
    TMarkerEntry& e = PmList()[std::max<i16>(index, 0)];
    if (!PmInView(point.x, point.y)) {
        // The corner alone is invalidated. A bitmap still held by the entry is released by the
        // next save inside the view or by FreeMarkerList.
        e.x1 = e.y1 = -1;
        return;
    }
    HideMouseCursor();
    i32 sx = 0, sy = 0;
    PmScreen(point.x, point.y, sx, sy);
    // The rectangle reaches 10 pixels left, up and down but 40 to the right, where the height text
    // stands. With sx = 5 and ViewLeft = 0, x1 goes from -5 to 0 and x2 is 45.
    i32 x1 = sx - 10, y1 = sy - 10;
    x1 = x1 > ViewRight ? -1 : std::max<i32>(x1, ViewLeft);
    y1 = y1 > ViewBottom ? -1 : std::max<i32>(y1, ViewTop);
    i32 x2 = sx + 40, y2 = sy + 10;
    // A rectangle wholly outside the view gets the -1 corner, which PmSaved then rejects.
    if (x2 < ViewLeft) x1 = -1;
    else if (x2 > ViewRight) x2 = ViewRight;
    if (y2 < ViewTop) y1 = -1;
    else if (y2 > ViewBottom) y2 = ViewBottom;
    // A rectangle that was saved before and never restored is dropped.
    if (e.saved) DeleteSavedBitmap(e.saved);
    e.x1 = i16(x1);
    e.y1 = i16(y1);
    e.x2 = i16(x2);
    e.y2 = i16(y2);
    if (PmSaved(e)) SaveScreenRect(x1, y1, x2, y2, e.saved);
}

// The background is saved before the first pixel is drawn, so DrawMarker can take the marker away
// later. Numbers shown start at 1: index 0 reads "1". A negative index draws the cross alone, with
// its background in entry 0.
void DrawNumberedMarker(const TQ2RRecord& point, i16 colour, i16 index, f32 height) {
    if (index >= kMarkerCount) return;
    if (!PmInView(point.x, point.y)) {
        if (index >= 0) PmList()[index].x1 = PmList()[index].y1 = -1;
        return;
    }
    SaveMarkerBackground(point, index);
    i32 sx = 0, sy = 0;
    PmScreen(point.x, point.y, sx, sy);
    DrawCrossMark(i16(sx), i16(sy), colour);
    if (index < 0) return;
    SetDrawMode(kRopCopy, colour);
    TextOutDos(sx - 11, sy - 10, std::to_string(index + 1));
    if (height > kMarkerUnknownHeight) {
        TextOutDos(sx + 2, sy - 10, PmFixed(height, 3));
    } else {
        SetDrawColor(14);
        TextOutDos(sx + 2, sy - 10, "?");
    }
    CopyPenMode();
}

// Draws no marker but removes one, by copying the saved rectangle back to its corner. Without a
// list or a valid saved rectangle nothing on the screen changes.
void DrawMarker(i16 index) {
    if (!MarkerList || index >= kMarkerCount) return;
    HideMouseCursor();
    TMarkerEntry& e = MarkerList[std::max<i16>(index, 0)];
    if (PmSaved(e) && e.saved) RestoreScreenRect(e.x1, e.y1, e.saved);
}

void EraseThreeMarkers() {
    for (i16 k = 0; k < 3; ++k) DrawMarker(k);
}

void FreeMarkerList() {
    if (!MarkerList) return;
    for (i32 k = 0; k < kMarkerCount; ++k)
        if (MarkerList[k].saved) DeleteSavedBitmap(MarkerList[k].saved);
    delete[] MarkerList;
    MarkerList = nullptr;
}

// The record takes the new place only when tracking ends with kind 10; its own kind and value
// stay. No depth pointer is passed, so three typed numbers are ignored and the tracked position is
// used.
void EditMarkerPoint(TVectorRecord& record, u8 index, i16 snapMode) {
    TQ2RRecord p{record.kind, record.x, record.y};
    TrackMarkerPoint(p, index, snapMode, record.value);
    if (p.kind == 10) {
        record.x = p.x;
        record.y = p.y;
    }
    ResetTopStrip();
}

// The marker follows the cursor until a button code arrives. On return, kind 10 means the point
// was accepted, while kind 0 comes with the old coordinates. Either way the marker is drawn once
// more in colour 12 at the resulting place.
void TrackMarkerPoint(TQ2RRecord& point, i16 index, i16 snapMode, f32 height, f32* typedDepth) {
    const TQ2RRecord old = point;
    MarkerRedraw(point, index, 14, height);
    ShowPrompt(MessageTextRaw(kMsgMarkerPrompt));
    ShowStatusText("x=" + PmFixed(point.x, 3) + " y=" + PmFixed(point.y, 3) + " z=" + PmFixed(height, 3));
    WaitMouseRelease();
    ShortStr text;
    // The loop runs until this is non-zero, so a code left from an earlier input would end it
    // after one pass.
    ButtonCode = 0;
    f32 lastX = CursorRec.x, lastY = CursorRec.y;
    do {
        EditInputLine(text);
        // A held button or a code already set stops the following, so the point does not slip
        // while the user clicks.
        if ((CursorRec.x != lastX || CursorRec.y != lastY) && MouseButtons() == 0 && ButtonCode == 0) {
            lastX = CursorRec.x;
            lastY = CursorRec.y;
            point.x = lastX;
            point.y = lastY;
            MarkerRedraw(point, index, 14, height);
        }
    } while (ButtonCode == 0);
    // Kept in a local because the snap input below reports its own result through ButtonCode.
    const u8 code = ButtonCode;
    SetDrawMode(kRopXor, 13);
    DrawMarker(index);
    CopyPenMode();
    point.kind = 0;
    if (code == 1) {
        // A snapMode below -2 allows no snapping, so code 1 then puts the old point back. The cast
        // wraps negative modes: -1 is passed as 65535.
        if (snapMode >= -2) {
            InputPointWithSnap(nullptr, text, u16(snapMode));
            if (ButtonCode == 2) {
                point.x = CursorRec.x;
                point.y = CursorRec.y;
                point.kind = 10;
            }
        }
        if (point.kind != 10) point = TQ2RRecord{0, old.x, old.y};
        DrawNumberedMarker(point, 12, index, height);
    } else if (code == 2) {
        TParsedPoints parsed{};
        i16 count = 0;
        if (text.Length() > 0) {
            ParseCoordinates(text.Str(), parsed, 0, count);
            // The third number arrives as the x of the second parsed point. Typing 10, 20 and 1.5
            // gives x = 10, y = 20 and depth 1.5. Other counts or non-finite values keep the
            // tracked position, which is still accepted.
            const bool withDepth = typedDepth != nullptr && count == 3 && std::isfinite(parsed.p[1].x);
            if ((count == 2 || withDepth) && std::isfinite(parsed.p[0].x) && std::isfinite(parsed.p[0].y)) {
                point.x = parsed.p[0].x;
                point.y = parsed.p[0].y;
                if (withDepth) {
                    *typedDepth = parsed.p[1].x;
                    height = *typedDepth;
                }
            }
        }
        point.kind = 10;
        DrawNumberedMarker(point, 12, index, height);
    } else {
        point = TQ2RRecord{0, old.x, old.y};
        DrawNumberedMarker(point, 12, index, height);
    }
    ClearPromptArea();
}

void DrawValueLabel(const TVectorRecord& record, i16 colour, const std::string& label) {
    SetDrawMode(kRopCopy, colour);
    DrawPointMark(1, record.x, record.y);
    const std::string text = label + PmFixed(record.value, 3);
    i16 sx16 = 0, sy16 = 0;
    WorldToScreen(record.x, record.y, sx16, sy16);
    i32 sx = sx16, sy = sy16;
    if (sy < 0) return;
    // The two offsets keep both labels readable when they mark the same point. Away from the
    // view's bottom, a point at sy = 100 gets its colour 10 box from 90 to 100 and the other from
    // 101 to 111.
    sy -= colour == 10 ? 13 : 2;
    const i32 w = TextWidthSmall(text);
    sx = sx + w > ViewRight ? sx - w - 4 : sx + 4;
    sy = sy + 10 > ViewBottom ? sy - 12 : sy + 4;
    SetDrawMode(kRopCopy, 261);
    SetFillStyle(1, 261);
    GdiRectangle(sx - 1, sy - 1, sx + w, sy + 9);
    SetDrawColor(colour);
    TextOutSmall(sx, sy, text);
    CopyPenMode();
}

// Searches the sixteen layer files for finite values of kind 12 records. Strict comparisons keep
// the first of equal values, and a single point gets both labels.
void ShowPathZExtremes() {
    TVectorRecord lowest{}, highest{};
    f32 low = 10000.0f, high = -10000.0f;
    std::vector<TVectorRecord> records;
    for (int n = 0; n <= 15; ++n) {
        const std::string name = PLayerTmpName(n);
        if (!FileExistsWild(name) || FileRecordCount(name) <= 12) continue;
        records.clear();
        ReadRecordFile(name, records);
        for (const TVectorRecord& r : records) {
            if (r.kind != 12 || !std::isfinite(r.value)) continue;
            if (r.value < low) {
                low = r.value;
                lowest = r;
            }
            if (r.value > high) {
                high = r.value;
                highest = r;
            }
        }
    }
    // A start value still in place means that no record fell inside the search limits, so there is
    // no point to label.
    if (low >= 10000.0f || high <= -10000.0f) {
        ShowErrorNumber(kMsgNoPathPoints);
        return;
    }
    DrawValueLabel(lowest, 10, "Min=");
    DrawValueLabel(highest, 9, "Max=");
}

// The angle is in degrees from -180 to 180, and 0 when both differences are 0. For dx = 3 and dy =
// 4 the text shows R=5.0000 and Wi=53.1301.
std::string DistanceReadoutText(f64 dx, f64 dy) {
    const f64 r = std::sqrt(dx * dx + dy * dy);
    const f64 angle = r > 0 ? std::atan2(dy, dx) * 180.0 / 3.14159265358979323846 : 0.0;
    return "dx=" + PmFixed(dx, 4) + "  dy=" + PmFixed(dy, 4) + "  R=" + PmFixed(r, 4) + "  Wi=" + PmFixed(angle, 4);
}

// Columns are 8 pixels wide and rows 16 high. Ten characters at column 1, row 2 fill x 8 to 87 and
// y 36 to 47.
void DrawStripText(i32 column, i32 row, const std::string& text, i16 background, i16 textColour) {
    if (text.empty()) return;
    HideMouseCursor();
    const i32 x = column * 8, y1 = row * 16 + 4, x2 = x + 8 * i32(text.size()) - 1, y2 = row * 16 + 15;
    if (background == 260) {
        GdiFillRect(x, y1, x2, y2, ColorCodeToRgb(510));
    } else {
        SetDrawMode(kRopCopy, background);
        SetFillStyle(1, background);
        GdiRectangle(x, y1, x2, y2);
    }
    SetDrawColor(textColour);
    TextOutSmall(x, row * 16 + 5, text);
    CopyPenMode();
}

// Returns 0 when the first point is not accepted or when the tracking ends with a code other than
// 2.
f64 MeasureDistance() {
    TPointInput first{};
    InputPoint("Position 1 :", first);
    if (first.kind != 10) {
        RestoreToolBar();
        return 0.0;
    }
    SetDrawMode(kRopCopy, 12);
    DrawPointMark(2, first.x, first.y);
    HideMouseCursor();
    i32 fx = 0, fy = 0;
    PmScreen(first.x, first.y, fx, fy);
    // XOR drawing makes a second call with the same end point erase the line, so calls must come
    // in pairs with unchanged coordinates.
    auto rubber = [&](f32 x, f32 y) {
        i32 sx = 0, sy = 0;
        PmScreen(x, y, sx, sy);
        SetDrawMode(kRopXor, XorColor);
        GdiLine(fx, fy, sx, sy);
    };
    f32 cx = CursorRec.x, cy = CursorRec.y;
    rubber(cx, cy);
    ClearPromptArea();
    std::string shown = DistanceReadoutText(f64(cx) - first.x, f64(cy) - first.y);
    DrawStripText(1, 2, shown, 261, 274);
    WaitMouseRelease();
    ShortStr text;
    ButtonCode = 0;
    do {
        EditInputLine(text);
        if (CursorRec.x != cx || CursorRec.y != cy) {
            // The old line has to go before cx and cy change, or its end point would be lost and
            // the line would stay on the screen.
            rubber(cx, cy);
            cx = CursorRec.x;
            cy = CursorRec.y;
            rubber(cx, cy);
            const std::string now = DistanceReadoutText(f64(cx) - first.x, f64(cy) - first.y);
            std::string padded = now;
            // Blanks cover the tail of a longer previous text, for example when dx goes from
            // 10.0000 to 9.0000.
            if (padded.size() < shown.size()) padded.resize(shown.size(), ' ');
            DrawStripText(1, 2, padded, 261, 274);
            shown = now;
        }
    } while (ButtonCode == 0);
    // Removes the last XOR line, so that the measured line is drawn in copy mode on the restored
    // picture.
    rubber(cx, cy);
    f64 result = 0.0;
    if (ButtonCode == 2) {
        const f64 dx = f64(cx) - first.x, dy = f64(cy) - first.y;
        SetDrawMode(kRopCopy, 12);
        i32 sx = 0, sy = 0;
        PmScreen(cx, cy, sx, sy);
        GdiLine(fx, fy, sx, sy);
        DrawPointMark(2, first.x, first.y);
        DrawPointMark(2, cx, cy);
        result = std::sqrt(dx * dx + dy * dy);
    }
    CopyPenMode();
    RestoreToolBar();
    return result;
}

}  // namespace quor
