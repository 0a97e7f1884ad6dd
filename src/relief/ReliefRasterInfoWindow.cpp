/*
 * Shows the key figures of a relief file in a window, keeps the switch between relative and
 * absolute Z, and draws vector files in fixed colours. The open window is one heap record behind a
 * global pointer, which the painter reads because it takes no arguments; opening sets the pointer,
 * closing clears it and frees the record. The painter reads the header from the file each time,
 * and ReliefRasterInfoValues turns it into text. The Z mode decides whether z0 counts in those
 * heights, so it is loaded before the window is shown.
 */
#include "relief/ReliefRasterInfoWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "relief/ReliefGrid.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

// A reference and not a copy: setting the mode also changes the startup settings held in memory.
u8& ZSignMode = StartupSettings.ReliefDisplay;
TReliefRasterInfo* ReliefRasterInfoWindow = nullptr;

namespace {

constexpr i32 kRriRecord3Bytes = 126;
constexpr i16 kRriFace = 260, kRriText = 274, kRriNameColour = 1;
constexpr i16 kRriColourBlue = 11, kRriColourRed = 12, kRriColourMagenta = 13;
constexpr i32 kRriWidth = 472, kRriHeight = 159;

// Seven icons for six labels: the last one stands beside the file name below the table.
const char* const kRriIcons[7] = {"SPEICHE",      "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                                  "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};
const i16 kRriLabels[6] = {kMsgRriSize, kMsgRriPoints, kMsgRriDimensions, kMsgRriLowerLeft, kMsgRriUpperRight,
                           kMsgRriResolution};

// Used both for drawing the button and for testing the click in ReliefRasterInfoCommand, so that
// the two cannot drift apart.
TButtonRec RriCloseRect(const TScreenWindow& w) {
    return ButtonRec(1, w.right - 26, w.top + 4, w.right - 3, w.top + 26);
}

}  // namespace

void LoadZSignMode() {
    u8 record[kRriRecord3Bytes] = {};
    ReadParamRecord(kZSignModeRecord, record, kRriRecord3Bytes);
    ZSignMode = record[kZSignModeByte];
}

void SetZSignMode(u8 mode) {
    u8 record[kRriRecord3Bytes] = {};
    // The whole record is read first and written back with one byte changed; otherwise the other
    // settings in it would be lost.
    ReadParamRecord(kZSignModeRecord, record, kRriRecord3Bytes);
    record[kZSignModeByte] = mode;
    WriteParamRecord(kZSignModeRecord, record, kRriRecord3Bytes);
    ZSignMode = mode;
}

bool ReliefZRangeWarning(const TExtent3D& extent) {
    // True means no message was needed: the mode is relative, or no height lies above 0. In the
    // absolute mode a range of -12 to 0 passes, while -12 to 0.5 shows the text and returns false.
    if (!ZSignMode || !(extent.min.value > 0 || extent.max.value > 0)) return true;
    std::string text;
    for (i16 n = kMsgZRangeFirst; n <= kMsgZRangeLast; ++n) text += (n > kMsgZRangeFirst ? "\r\n" : "") + MessageText(n, 39);
    ShowInfo(text);
    return false;
}

TReliefRasterInfoRows ReliefRasterInfoValues(const TReliefHeader& h) {
    TReliefRasterInfoRows v;
    const f32 columns = h.columns, rows = h.rows, range = f32(i32(h.zmax) - i32(h.zmin));
    const f32 z0 = ZSignMode ? h.z0 : 0.0f;
    // Two bytes per cell plus 128, in units of 1024 bytes: 1000 x 500 cells give 1000128 / 1024,
    // about 977.
    v.cells[0][0] = FormatReal(8, 0, (columns * rows * 2.0f + 128.0f) / 1024.0f);
    v.cells[1] = {FormatReal(8, 0, columns), FormatReal(8, 0, rows), FormatReal(8, 0, range)};
    // The extent from the first to the last grid point, as the size dialog,
    // the info panel and the corners below give it.
    const f32 spanX = std::max(columns - 1, 0.0f), spanY = std::max(rows - 1, 0.0f);
    v.cells[2] = {FormatReal(8, 3, spanX * h.dx), FormatReal(8, 3, spanY * h.dy), FormatReal(8, 3, range * h.dz)};
    v.cells[3] = {FormatReal(8, 3, h.x0), FormatReal(8, 3, h.y0), FormatReal(8, 3, f32(h.zmin) * h.dz + z0)};
    v.cells[4] = {FormatReal(8, 3, (columns - 1) * h.dx + h.x0), FormatReal(8, 3, (rows - 1) * h.dy + h.y0),
                  FormatReal(8, 3, f32(h.zmax) * h.dz + z0)};
    v.cells[5] = {FormatReal(8, 3, h.dx), FormatReal(8, 3, h.dy), FormatReal(8, 4, h.dz)};
    return v;
}

void PaintReliefRasterInfo() {
    TReliefRasterInfo* info = ReliefRasterInfoWindow;
    if (!info) return;
    const TScreenWindow& w = info->window;
    const i32 left = w.left, top = w.top;
    const std::string caption = MessageText(kMsgRriCaption, -29) + "  [Z=" +
                                MessageText(ZSignMode ? kMsgRriZAbsolute : kMsgRriZRelative, -8) + "]";
    DrawPlainButton(w.left, w.top, w.right, caption, w.bottom);
    if (info->closeButton) {
        DrawTextButton("", RriCloseRect(w), kRriFace, kRriText, false);
        DrawNamedBitmap(w.right - 23, top + 7, 16, 16, "Abbruch", kSrcCopy);
    }
    TReliefHeader h{};
    ReadReliefHeaderFile(info->name, h);
    // The header starts out zeroed, so zero rows and columns mean that nothing useful was read; it
    // is then put through ValidateReliefHeader before its values are shown.
    if (h.rows == 0 && h.columns == 0) ValidateReliefHeader(h);
    for (i32 k = 0; k < 7; ++k) DrawNamedBitmap(left + 8, top + 32 + 16 * k, 16, 16, kRriIcons[k], kSrcCopy);
    CopyPenMode();
    SetDrawColor(kRriText);
    SetBkOpaque(false);
    for (i32 k = 0; k < 6; ++k) TextOutSmall(left + 32, top + 36 + 16 * k, MessageText(kRriLabels[k], -22));
    const TReliefRasterInfoRows v = ReliefRasterInfoValues(h);
    TextOutSmall(left + 232, top + 36, v.cells[0][0]);
    static const char* const prefix[3] = {"x=", "y=", "z="};
    // Row 0 holds the file size alone and is drawn above; the remaining five rows have an x, a y
    // and a z value, 88 pixels apart.
    for (i32 r = 1; r < 6; ++r)
        for (i32 c = 0; c < 3; ++c) TextOutSmall(left + 216 + 88 * c, top + 36 + 16 * r, prefix[c] + v.cells[r][c]);
    SetDrawColor(kRriNameColour);
    TextOutSmallSized(left + 32, top + 135, DisplayPath(h.name.Str()), 4, 12);
    SetDrawColor(kRriText);
}

void OpenReliefRasterInfo(const std::string& name, bool closeButton) {
    // Only one window can be open, since there is one pointer; an earlier record is closed and
    // freed first.
    if (ReliefRasterInfoWindow) CloseReliefRasterInfo();
    auto* info = new TReliefRasterInfo{};
    info->window.left = 0;
    info->window.right = kRriWidth;
    info->window.top = 0;
    info->window.bottom = kRriHeight;
    info->window.rows = 10;
    info->name = name;
    info->closeButton = closeButton ? 1 : 0;
    // Set before the window is opened with its paint callback, because PaintReliefRasterInfo
    // returns at once while the pointer is null.
    ReliefRasterInfoWindow = info;
    OpenScreenWindowCB(PaintReliefRasterInfo, info->window);
}

void ShowReliefRasterInfoFor(const std::string& name, bool closeButton) {
    HideMouseCursor();
    LoadZSignMode();
    OpenReliefRasterInfo(name, closeButton);
    PaintReliefRasterInfo();
}

void ShowReliefRasterInfo(bool closeButton) { ShowReliefRasterInfoFor(CurrentReliefFile, closeButton); }

void CloseReliefRasterInfo() {
    TReliefRasterInfo* info = ReliefRasterInfoWindow;
    if (!info) return;
    // The window record lies inside info, so it is closed before info is deleted; the pointer is
    // cleared in between and never refers to freed memory.
    CloseScreenWindowCB(info->window);
    ReliefRasterInfoWindow = nullptr;
    delete info;
}

void ReliefRasterInfoCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgRriNoData));
        return;
    }
    DimBackground(80);
    ShowReliefRasterInfo(true);
    for (;;) {
        // The pointer is tested on each pass, before the close button's place is taken from it.
        if (!ActiveBackend() || !ReliefRasterInfoWindow) break;
        TrackViewCursorPlain();
        const u8 buttons = MouseButtons();
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        const TButtonRec close = RriCloseRect(ReliefRasterInfoWindow->window);
        // A left click ends the loop only on the close button, its edges included; button value 4
        // ends it anywhere. Each way out passes through the two calls below, which undo the window
        // and the dimming in reverse order.
        if (buttons == 2 && mx >= close.left && mx <= close.right && my >= close.top && my <= close.bottom) break;
        if (buttons == 4) break;
    }
    CloseReliefRasterInfo();
    RestoreBackground();
}

void DrawVectorFileRgb(const std::string& name, i16 colour) {
    TRecordBuffer b;
    LoadVectorFile(name, b);
    CopyPenMode();
    switch (colour) {
    case kRriColourBlue: SetDrawRgb(0xFF9900); break;  // (0, 153, 255)
    case kRriColourRed: SetDrawRgb(0x0000FF); break;
    case kRriColourMagenta: SetDrawRgb(0xFF00FF); break;
    default: SetDrawColor(colour); break;
    }
    // Kinds 10 and 12 continue the line, but a value below -999 lifts the pen and only moves
    // there; kind 11 starts a new line. Records of other kinds draw nothing and leave the position
    // as it is.
    for (i32 k = 0; k < b.count; ++k) {
        const TVectorRecord& r = b.records[k];
        if (r.kind == 10 || r.kind == 12) {
            if (r.value >= -999.0f) ViewLineTo(r.x, r.y);
            else ViewMoveTo(r.x, r.y);
        } else if (r.kind == 11) {
            ViewMoveTo(r.x, r.y);
        }
    }
    FreeRecordBuffer(b);
}

void DrawSelectionRed() { DrawVectorFileRgb(kSelectionFile, kRriColourRed); }

void DrawSelection() { DrawVectorFile(kSelectionFile, kRopCopy, kRriColourMagenta, 8); }

}  // namespace quor
