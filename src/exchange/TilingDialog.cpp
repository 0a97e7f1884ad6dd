/*
 * Runs the window in which the user sets tile size, overlap and start corner, with a live preview
 * of the tiles over the job. TilingDialog reads the stored settings, lays the window out and loops
 * over EditField, which edits one number field at a time and returns how the field was left. Click
 * handles a mouse click that ended a field. Both change the one settings copy in TTilingWindow and
 * redraw the preview at once. The settings are written back at the end, also after Esc.
 */
#include "exchange/TilingDialog.h"

#include <algorithm>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The four field messages stand in the order of Value and fieldRows: width, height, overlap X,
// overlap Y.
constexpr i16 kMsgTilingTitle = 1157, kMsgPlateWidth = 1158, kMsgPlateHeight = 1159;
constexpr i16 kMsgTilingField[4] = {1160, 1161, 1162, 1163};
constexpr i16 kTilingWindowWidth = 176;
constexpr i16 kTilingCornerSize = 40;
constexpr i16 kTilingNumberColour = 0, kTilingGridColour = 14, kTilingOverlapColour = 9, kTilingDoneColour = 12, kTilingPlateColour = 15;

TVectorRecord TilingPoint(f64 x, f64 y) { return MakeRecord(10, f32(x), f32(y)); }

void TilingRect(f64 x0, f64 y0, f64 x1, f64 y1, i16 colour) {
    DrawRecordRect(TilingPoint(x0, y0), TilingPoint(x1, y1), 0xFFFF, colour, kRopCopy, 1);
}

// A bent arrow from the corner of the button into its middle: the start
// corner's direction of columns and rows.
void DrawCornerArrow(const TButtonRec& b, u8 corner) {
    // Corners count 1 top left, 2 top right, 3 bottom left, 4 bottom right. The arrow starts 8
    // pixels inside the button at that corner.
    const i32 m = 8;
    const bool left = corner == 1 || corner == 3, top = corner == 1 || corner == 2;
    const i32 x0 = left ? b.left + m : b.right - m, y0 = top ? b.top + m : b.bottom - m;
    const i32 x1 = left ? b.right - m : b.left + m, y1 = top ? b.bottom - m : b.top + m;
    SetPenColorCode(kBlack);
    // Along the first row, then down (or up) a step: the bend.
    GdiLine(x0, y0, x1, y0);
    GdiLine(x1, y0, x1, (y0 + y1) / 2);
    // The head's two strokes run back against the direction of travel: up from the tip when the
    // arrow goes down, down from it when the arrow goes up.
    const i32 dy = top ? -4 : 4;
    GdiLine(x1, (y0 + y1) / 2, x1 - 4, (y0 + y1) / 2 + dy);
    GdiLine(x1, (y0 + y1) / 2, x1 + 4, (y0 + y1) / 2 + dy);
}

// State of the open window. field is the index 0 to 3 of the number being edited and means the
// same in Value, the field limits and lay.fieldRows.
struct TTilingWindow {
    TScreenWindow win;
    TTilingDialogLayout lay;
    TTilingSettings s;
    TExtent2D plate{};
    int field = 0;

    // All four are redrawn together, so that the button chosen before loses its pressed look.
    void DrawCornerButtons() {
        for (int k = 0; k < 4; ++k) {
            const bool pressed = s.corner == k + 1;
            DrawTextButton("", lay.corners[std::size_t(k)], kFace, kBlack, pressed);
            DrawCornerArrow(lay.corners[std::size_t(k)], u8(k + 1));
        }
    }

    // Returns a reference, so EditField can store through it. Any index other than 0 to 2 gives
    // overlapY.
    f32& Value(int k) {
        switch (k) {
            case 0: return s.width;
            case 1: return s.height;
            case 2: return s.overlapX;
            default: return s.overlapY;
        }
    }

    void DrawFields() {
        for (int k = 0; k < 4; ++k)
            CellText(lay.fieldColumn, lay.fieldRows[std::size_t(k)], FormatReal(8, 3, Value(k)), kWhite, kBlack,
                     false);
    }

    void DrawAll() {
        DrawStyledButton(win.left, win.top, win.right, 3, "", win.bottom);
        DrawCaptionBar(win.left, win.top, win.right, MessageText(kMsgTilingTitle, -kMessageTextLength), 1,
                       win.top + 25);
        // Text is placed in character cells 8 pixels wide, hence the division. The extra column
        // keeps the labels off the window's edge.
        const i16 labelColumn = i16(win.left / 8 + 1);
        const std::string plateLabels[2] = {MessageText(kMsgPlateWidth, -12), MessageText(kMsgPlateHeight, -12)};
        CellText(labelColumn, lay.plateRow, plateLabels[0], kFace, kBlack, false);
        CellText(lay.fieldColumn, lay.plateRow, FormatReal(8, 3, plate.max.x - plate.min.x), kFace, kBlack, false);
        CellText(labelColumn, lay.plateRow + 1, plateLabels[1], kFace, kBlack, false);
        CellText(lay.fieldColumn, lay.plateRow + 1, FormatReal(8, 3, plate.max.y - plate.min.y), kFace, kBlack,
                 false);
        for (int k = 0; k < 4; ++k)
            CellText(labelColumn, lay.fieldRows[std::size_t(k)], MessageText(kMsgTilingField[k], -12), kFace, kBlack,
                     false);
        DrawCornerButtons();
        DrawTextButton(MessageText(kMsgOk, -10), lay.ok, kFace, kBlack, false);
        DrawTextButton("Esc", lay.esc, kFace, kBlack, false);
        DrawFields();
    }

    // An overlap may be at most half the tile in its direction: with a width of 500, overlap X
    // ends at 250. The limit follows the width or height set at that moment.
    f32 FieldMax(int k) const {
        if (k < 2) return kTileSizeMax;
        return (k == 2 ? s.width : s.height) / 2;
    }
    f32 FieldMin(int k) const { return k < 2 ? kTileSizeMin : 0.0f; }

    TFieldResult EditField() {
        TFieldResult result = 0;
        // Edited as a copy, so that a change can be recognised afterwards and the preview is
        // redrawn only when the number really differs.
        f32 v = Value(field);
        InputRealFieldWidth(v, lay.fieldColumn, lay.fieldRows[std::size_t(field)], FieldMax(field), FieldMin(field),
                            8, 3, result);
        if (v != Value(field)) {
            Value(field) = v;
            DrawTilingPreview(s);
        }
        // Paints all four numbers in their plain form again after the editing.
        DrawFields();
        return result;
    }

    // A left click: 1 OK, 2 Esc, 0 go on.
    int Click(i16 x, i16 y) {
        if (PointInRect(lay.ok, x, y)) return 1;
        if (PointInRect(lay.esc, x, y)) return 2;
        // A click on the corner already chosen is passed over, which saves redrawing the job.
        for (int k = 0; k < 4; ++k)
            if (PointInRect(lay.corners[std::size_t(k)], x, y) && s.corner != k + 1) {
                s.corner = u8(k + 1);
                DrawCornerButtons();
                DrawTilingPreview(s);
            }
        // Fields are found by character cell, 8 by 16 pixels: a click at y 230 is row 14. A field
        // takes 8 columns, the width its numbers are formatted to.
        const i16 cx = i16(x / 8), cy = i16(y / 16);
        for (int k = 0; k < 4; ++k)
            if (cy == lay.fieldRows[std::size_t(k)] && cx >= lay.fieldColumn && cx < lay.fieldColumn + 8) field = k;
        return 0;
    }
};

}  // namespace

// Places the window at the right edge of the screen. Everything below the top is derived from
// row0, so that texts and buttons share the 16-pixel rows. With a screen width of 1920 and a top
// strip of 40, left is 1744, top 32, plateRow 4, the corners start at y 112, the fields at row 14,
// the buttons at y 304, and bottom is 340.
TTilingDialogLayout LayoutTilingDialog() {
    TTilingDialogLayout L;
    L.right = ScreenWidth;
    L.left = i16(std::max<i32>(0, L.right - kTilingWindowWidth));
    L.top = i16(std::max<i32>(TopStripHeight, 32) / 16 * 16);
    const i16 row0 = i16(L.top / 16);
    L.plateRow = i16(row0 + 2);
    const i16 cornerTop = i16(16 * (row0 + 5));
    // Centres two buttons and the gap of 8 between them: (176 - 80 - 8) / 2 leaves 44 pixels on
    // either side.
    const i16 cx = i16(L.left + (kTilingWindowWidth - 2 * kTilingCornerSize - 8) / 2);
    for (int k = 0; k < 4; ++k) {
        // k % 2 gives the column and k / 2 the row, so index 1 is top right. This matches corner k
        // + 1 as DrawCornerArrow reads it.
        const i16 l = i16(cx + (k % 2) * (kTilingCornerSize + 8));
        const i16 t = i16(cornerTop + (k / 2) * (kTilingCornerSize + 8));
        L.corners[std::size_t(k)] = {1, l, t, i16(l + kTilingCornerSize), i16(t + kTilingCornerSize)};
    }
    // The block of corner buttons is 88 pixels high. The added space and the rounding up put the
    // first field on a full row below it.
    const i16 fieldRow0 = i16((cornerTop + 2 * kTilingCornerSize + 24) / 16 + 1);
    for (int k = 0; k < 4; ++k) L.fieldRows[std::size_t(k)] = i16(fieldRow0 + k);
    L.fieldColumn = i16((L.right - 8 * 8 - 8) / 8);
    const i16 buttonTop = i16(16 * (fieldRow0 + 5));
    L.ok = {1, i16(L.left + 12), buttonTop, i16(L.left + 80), i16(buttonTop + 24)};
    L.esc = {1, i16(L.right - 80), buttonTop, i16(L.right - 12), i16(buttonTop + 24)};
    L.bottom = i16(buttonTop + 36);
    return L;
}

// Draws from back to front: background, job, plate, then the tiles, so the grid stays visible over
// the job. It takes the settings as given and stores nothing.
void DrawTilingPreview(const TTilingSettings& s) {
    const TExtent2D& plate = LayoutLimits;
    DrawViewBackground();
    DrawVectorFile(kTilingJobFile, kRopCopy, CurrentLayerColor(), 65);
    // The plate, a double line.
    TilingRect(plate.min.x, plate.min.y, plate.max.x, plate.max.y, kTilingPlateColour);
    // The second line lies one unit outside the first, so the plate's true edge is the inner one.
    TilingRect(plate.min.x - 1, plate.min.y - 1, plate.max.x + 1, plate.max.y + 1, kTilingPlateColour);
    for (const TTile& t : TileGrid(s, plate)) {
        const f64 x0 = t.x, y0 = t.y, x1 = x0 + s.width, y1 = y0 + s.height;
        // The overlap strips at the tile's far sides, filled with lines.
        if (s.overlapX > 0) {
            // Tiling from a left corner runs to the right, so the strip lies at the tile's right
            // side. For a tile from 0 to 500 with overlap 20 it covers 480 to 500; from a right
            // corner it covers 0 to 20.
            const bool right = s.corner == 1 || s.corner == 3;
            const f64 sx = right ? x1 - s.overlapX : x0;
            FillWorldRect(f32(sx), f32(y0), f32(sx + s.overlapX), f32(y1), kTilingOverlapColour);
        }
        if (s.overlapY > 0) {
            // The same for rows: starting at the bottom puts the strip at the larger y of the
            // tile, starting at the top at the smaller.
            const bool up = s.corner == 3 || s.corner == 4;
            const f64 sy = up ? y1 - s.overlapY : y0;
            FillWorldRect(f32(x0), f32(sy), f32(x1), f32(sy + s.overlapY), kTilingOverlapColour);
        }
        TilingRect(x0, y0, x1, y1, kTilingGridColour);
        // The number stands 2 units inside the tile, at its smallest x and largest y.
        DrawLabelAt(std::to_string(t.number), kTilingNumberColour, false, f32(x0 + 2), f32(y1 - 2));
    }
}

// Uses the tile size from s, so it must get the settings the tile grid was made with, or the
// diagonals miss the corners.
void CrossOutTile(const TTilingSettings& s, const TTile& tile) {
    SetDrawMode(kRopCopy, kTilingDoneColour);
    ViewLineRecords(TilingPoint(tile.x, tile.y), TilingPoint(tile.x + s.width, tile.y + s.height));
    ViewLineRecords(TilingPoint(tile.x + s.width, tile.y), TilingPoint(tile.x, tile.y + s.height));
}

bool TilingDialog() {
    TTilingWindow d;
    d.s = ReadTilingSettings();
    // A stored corner outside 1 to 4 would leave no button pressed, so it falls back to 1.
    if (d.s.corner < 1 || d.s.corner > 4) d.s.corner = 1;
    d.plate = LayoutLimits;
    if (!ActiveBackend()) {
        // Nothing can be asked without a window: the tiling does not start.
        WriteTilingSettings(d.s);
        return false;
    }
    d.lay = LayoutTilingDialog();
    d.win.left = d.lay.left;
    d.win.top = d.lay.top;
    d.win.right = d.lay.right;
    d.win.bottom = d.lay.bottom;
    d.win.rows = i16((d.lay.bottom - d.lay.top) / 16 + 2);
    d.win.rowSized = 1;
    HideMouseCursor();
    OpenScreenWindow(d.win);
    DrawTilingPreview(d.s);
    d.DrawAll();
    int end = 0;
    while (end == 0) {
        // Returns when the user leaves the field. The mouse position is read straight after,
        // before the wait for the button's release gives it time to move.
        const TFieldResult code = d.EditField();
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        // The field was left by a mouse click: Click decides whether it ends the dialog (1 or 2)
        // or goes on (0), possibly in another field.
        if (code == 2 && ButtonCode == 2) {
            end = d.Click(mx, my);
            WaitMouseRelease();
            continue;
        }
        switch (code) {
            case 3: end = 2; break;  // Esc or the right button
            case 4:
            // Adding 3 modulo 4 is one step back without going negative: field 0 goes to 3. The
            // next case steps forward, and 3 goes to 0.
            case 7: d.field = (d.field + 3) % 4; break;
            case 2:
            case 5:
            case 6: d.field = (d.field + 1) % 4; break;
            default: break;
        }
    }
    WaitMouseRelease();
    HideMouseCursor();
    CloseScreenWindow(d.win);
    // Written for OK and Esc alike; only the return value tells the caller which of them it was.
    WriteTilingSettings(d.s);
    return end == 1;
}

}  // namespace quor
