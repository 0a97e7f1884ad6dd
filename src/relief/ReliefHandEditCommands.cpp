/*
 * Lets the user change the working relief by hand with the mouse: single points, a line between
 * two heights, a brush, a range of heights, and tilts. The editing loops poll the mouse, turn the
 * cursor into a grid cell and write through a TReliefCellChannel, painting only the cells touched.
 * They work with a header copied at the start, so the colour scale stays fixed while editing. The
 * height range is rescanned after the channel has gone out of scope. Tilt commands first gather
 * two rises and hand them to AddReliefRamp in one place.
 */
#include "relief/ReliefHandEditCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The loops compare button states with ==, so a state that combined two of these values would
// match none of them.
constexpr u8 kHecMiddle = 1, kHecLeft = 2, kHecRight = 4;
constexpr i16 kHecSectionBackground = 511, kHecSectionPen = 12, kHecMarkerPen = 1;
constexpr i16 kHecPickMarkColour = 13, kHecPickMarkType = 1;
constexpr i16 kHecReadoutBox = 261, kHecReadoutText = 274;

// Shows the error itself, so a command that gets false simply returns.
bool HecUsable() {
    if (ReliefFileUsable(CurrentReliefFile)) return true;
    ShowErrorNumber(kMsgReliefNothing);
    return false;
}

void HecMenuAtMouse(TMenuList& menu, i16 title, i16 titleLength) {
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(MouseY - 32);
    menu.Title = MessageText(title, i16(-titleLength));
    // Presets the first entry; RunMenuList replaces it with the entry chosen, which the callers
    // check against their own range.
    menu.Result = 1;
}

// Box size of a cell on screen: half a grid step in pixels.
void HecHalfCell(const TReliefHeader& h, i32& hx, i32& hy) {
    // With dx 0.5 and ViewScaleX 8 the half width is 0.5 * 8 / 2 = 2 pixels. Zoomed far out it
    // rounds to 0.
    hx = Round(f64(h.dx) * ViewScaleX / 2.0);
    hy = Round(f64(h.dy) * ViewScaleY / 2.0);
}

// The colour depends on the zmin and zmax of the header passed in, so cells painted with one
// header copy match each other.
i32 HecColour(i32 v, const TReliefHeader& h) { return HeightToPaletteIndex(v, h.zmin, ColourScale(h.zmax, h.zmin)); }

void HecCellBox(const TReliefHeader& h, i32 column, i32 row, i32 colour) {
    i32 hx = 0, hy = 0;
    HecHalfCell(h, hx, hy);
    FillGridPointBox(h, column, row, i16(colour), hx, hy, hx, hy);
}

void HecCellReadout(const TReliefHeader& h, i32 column, i32 row, i16 v) {
    ShowReliefCellReadout(h, column, row, ZSignMode != 0, HecColour(v, h), 1, 2, v);
}

// A pick of a cell inside the grid with the left button.
bool HecPick(const std::string& prompt, bool rubberBand, f32& x, f32& y, i32& column, i32& row, i32& value) {
    TReliefPickOptions o;
    o.rubberBand = rubberBand;
    // The two ways of showing a pick exclude each other: a first point is marked on the click, a
    // second one drags the rubber band instead.
    o.markOnClick = !rubberBand;
    o.absolute = ZSignMode != 0;
    i32 colour = 0;
    // The button is read after the pick has returned, so a pick ended with another button is
    // refused, as is one outside the grid, where column or row is negative.
    return PickReliefPoint(prompt, x, y, o, column, row, value, colour) && MouseButtons() == kHecLeft &&
           column >= 0 && row >= 0;
}

}  // namespace

// ---- The height section ---------------------------------------------------------

i32 AppendSectionLine(i32 row) {
    // Turns one grid row into vector records and adds them to the parked contours file. The return
    // value is the number of records written, and 0 when the row could not be read or gave no
    // records.
    TReliefCellChannel file(CurrentReliefFile);
    if (!file.Ok() || row < 0 || row >= file.Header().rows) return 0;
    const TReliefHeader h = file.Header();
    std::vector<i16> values(h.columns);
    if (!file.ReadSpan(0, row, h.columns, values.data())) return 0;
    std::vector<TVectorRecord> records;
    SectionLineRecords(h, values.data(), records);
    if (records.empty()) return 0;
    TFile f;
    sys::Assign(f, kParkedContoursFile);
    // An existing file is opened first and only a failed open creates one, because Rewrite would
    // empty a file that already holds contours.
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    if (IOResult() != 0) {
        sys::Rewrite(f, i32(sizeof(TVectorRecord)));
        if (IOResult() != 0) return 0;
    }
    sys::Seek(f, sys::FileSize(f));
    i32 written = 0;
    // Writes in blocks of 5000 records: 12000 records go out as 5000, 5000 and 2000. A failed or
    // short block ends the loop, and written then counts the complete blocks before it.
    for (std::size_t at = 0; at < records.size(); at += 5000) {
        const i64 n = i64(std::min<std::size_t>(records.size() - at, 5000));
        i64 done = 0;
        sys::BlockWrite(f, records.data() + at, n, &done);
        if (IOResult() != 0 || done != n) break;
        written += i32(done);
    }
    sys::Close(f);
    // Reads and discards the result of the close, so that the next check elsewhere does not see
    // it.
    IOResult();
    return written;
}

// Shows the heights along the row under the cursor in a strip at the top of the view, following
// the mouse until a button is pressed. The middle button then offers to keep the section as a
// contour line; another button only closes the strip.
void ShowReliefSection() {
    if (!HecUsable()) return;
    TReliefCellChannel file(CurrentReliefFile);
    if (!file.Ok()) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    const TReliefHeader h = file.Header();
    TReliefVisibleRange range;
    i32 visible = 0, left = 0, width = 0;
    ReliefScreenWindow(h, range, visible, left, width);
    // A flat relief has to stop here, because the vertical scale below divides by zmax - zmin.
    if (h.columns <= 1 || h.rows <= 1 || h.zmax <= h.zmin || width <= 0 || visible <= 0) return;
    // Keeps the span inside the row: with 200 columns and FirstColumn 150, at most 50 are read.
    visible = std::min(visible, i32(h.columns) - range.FirstColumn);
    TColumnMap map{};
    BuildRelativeColumnMap(width, visible, map, h.dx);
    TScreenWindow w;
    w.left = i16(left);
    w.right = i16(left + width);
    w.top = 0;
    w.bottom = ViewTop;
    w.rows = i16((ViewTop + 15) / 16);
    OpenScreenWindow(w);
    // The loop below ends on any pressed button, so the one that started the command has to be up
    // first.
    if (MouseButtons() != 0) WaitMouseRelease();
    const i32 base = ViewTop - 1;
    // Leaves a small margin at the top: with ViewTop 203 and heights 0..1000 the scale is 0.2, so
    // height 500 lies 100 pixels above base 202, at y = 102.
    const f64 scale = f64(ViewTop - 3) / f64(h.zmax - h.zmin);
    std::vector<i16> buf(std::size_t(std::max(visible, 1)));
    i32 lastC = -1, lastR = -1, bufRow = -1;
    // Goes from a pixel in the strip to a column in buf and then to a screen y. The column is held
    // to the last one read, and heights outside zmin..zmax, such as unset cells, are drawn on the
    // strip's edge.
    auto yOf = [&](i32 k) {
        const i32 at = std::min<i32>(map[std::size_t(k)], visible - 1);
        return std::clamp(base - Round(f64(buf[std::size_t(at)] - h.zmin) * scale), 0, base);
    };
    u8 button = 0;
    do {
        i32 c = -1, r = -1;
        ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
        if (c >= 0 && (c != lastC || r != lastR)) {
            lastC = c;
            lastR = r;
            // A move along the same row needs no new read. bufRow changes only after a good read,
            // so a failed row is tried again at the next change of cell.
            if (r != bufRow && file.ReadSpan(range.FirstColumn, r, visible, buf.data())) bufRow = r;
            HideMouseCursor();
            SetFillStyle(1, kHecSectionBackground);
            GdiRectangle(w.left, w.top, w.right, w.bottom);
            DrawSunkenFrame(w.left, w.top, w.right, w.bottom);
            SetPenColorCode(kHecSectionPen);
            GdiMoveTo(left, yOf(0));
            for (i32 k = 1; k < std::min(width, kColumnMapEntries); ++k) GdiLineTo(left + k, yOf(k));
            i32 m = 0;
            // Finds the last pixel whose column lies left of the cursor's: with FirstColumn 10,
            // map 0,0,1,1,2,2 and c = 12, that is pixel 3. The first visible column leaves m at 0.
            for (i32 k = 0; k < std::min(width, kColumnMapEntries); ++k)
                if (range.FirstColumn + map[std::size_t(k)] < c) m = k;
            SetPenColorCode(kHecMarkerPen);
            GdiMoveTo(left + m, 0);
            GdiLineTo(left + m, base);
        }
        button = MouseButtons();
    } while (button == 0);
    bool appended = false;
    // lastR is still -1 when the cursor never reached the relief, and then there is no row to
    // append.
    if (button == kHecMiddle && lastR >= 0) {
        TMenuList menu;
        HecMenuAtMouse(menu, kMsgSectionTitle, 16);
        menu.Captions[0] = MessageText(kMsgSectionAppend, -29);
        menu.Keywords[0] = "RelHoehenLin";
        RunMenuList(menu);
        if (menu.Result == 1) appended = AppendSectionLine(lastR) > 0;
    }
    CloseScreenWindow(w);
    // Waits until the strip is closed, so the redraw covers the place it took.
    if (appended) Redraw("", 7);
}

// ---- Points and lines -----------------------------------------------------------

void EditReliefPoints(TPointEditMode mode) {
    i32 reference = 0, colour = 0;
    // The reference height is picked before the file is opened for editing; the right button gives
    // up here without a change.
    if (!PickReliefValue(reference, colour, true, ZSignMode != 0) || MouseButtons() == kHecRight) return;
    BeepBySetting();
    // Without this wait the click that picked the reference would also edit the cell under it.
    WaitMouseRelease();
    {
        // Lives in its own block, so the channel is gone before the rescan below works on the same
        // file.
        TReliefCellChannel file(CurrentReliefFile);
        if (!file.Ok()) return;
        const TReliefHeader h = file.Header();
        i32 lastC = 0, lastR = 0;
        // 255 makes the first pass count as a change, even on cell 0, 0, where lastC and lastR
        // already match.
        u8 lastButton = 255;
        for (;;) {
            const u8 button = MouseButtons();
            if (button == kHecRight) break;
            i32 c = -1, r = -1;
            ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
            // Dragging with the left button edits each newly entered cell once, and resting on a
            // cell does not repeat the edit. Releasing and pressing again does, since the button
            // state has changed.
            if (c < 0 || (c == lastC && r == lastR && button == lastButton)) continue;
            lastC = c;
            lastR = r;
            lastButton = button;
            i16 v = 0;
            if (!file.Read(c, r, v)) continue;
            if (button == kHecLeft) {
                // Starts as the old height, so the readout and the box still have a value to show
                // when the mode declines to change the cell.
                i16 nv = v;
                if (PointEditValue(mode, v, reference, h.zmax, nv)) file.Write(c, r, nv);
                HecCellReadout(h, c, r, nv);
                HecCellBox(h, c, r, HecColour(nv, h));
                BeepBySetting();
            } else {
                HecCellReadout(h, c, r, v);
            }
        }
    }
    // One rescan for the whole session, instead of one after each cell.
    RescanReliefRange(CurrentReliefFile);
}

// Repeats the menu until it is left without a choice. Entry 1 only reads a height; entries 2 to 8
// map to the edit modes 0 to 6.
void ReliefPointEditCommand() {
    if (!HecUsable()) return;
    TMenuList menu;
    HecMenuAtMouse(menu, kMsgPointEditTitle, 20);
    for (i16 k = 0; k < 8; ++k) menu.Captions[std::size_t(k)] = MessageText(i16(kMsgPointEditFirst + k), -20);
    // Copied once before the first round, so the backup holds the relief as it was before the
    // whole session, not before the last edit.
    CopyReliefFile(CurrentReliefFile, kWorkReliefBakFile);
    for (;;) {
        // The captions stay from round to round; only the place and the preset entry are renewed,
        // as the mouse has moved since.
        menu.X = MouseX;
        menu.Y = i16(MouseY - 32);
        menu.Result = 1;
        RunMenuList(menu);
        if (menu.Result < 1 || menu.Result > 8) break;
        if (menu.Result == 1) {
            i32 v = 0, colour = 0;
            PickReliefValue(v, colour, true, ZSignMode != 0);
        } else {
            EditReliefPoints(TPointEditMode(menu.Result - 2));
        }
        WaitMouseRelease();
    }
    ClearPromptArea();
    Redraw("", 7);
}

void DrawReliefHeightLine() {
    if (!HecUsable()) return;
    const std::string text = MessageText(kMsgPickPointOfLine, -39);
    f32 x = 0, y = 0;
    i32 c1 = 0, r1 = 0, z1 = 0, c2 = 0, r2 = 0, z2 = 0;
    bool picked = HecPick("1. " + text, false, x, y, c1, r1, z1);
    if (picked) {
        BeepBySetting();
        WaitMouseRelease();
        // x and y still hold the first point when the second pick starts with its rubber band.
        picked = HecPick("2. " + text, true, x, y, c2, r2, z2);
    }
    if (picked) {
        BeepBySetting();
        // Pushed only once both points are known, so an abandoned pick leaves no undo level, and
        // before the channel opens the file for writing.
        PushReliefUndo();
        TReliefCellChannel file(CurrentReliefFile);
        if (file.Ok()) {
            const TReliefHeader h = file.Header();
            for (const THeightLineCell& cell : HeightLineCells(c1, r1, z1, c2, r2, z2)) {
                // A cell that could not be written is not painted either, so the screen shows no
                // height the file lacks.
                if (!file.Write(cell.column, cell.row, cell.value)) continue;
                HecCellBox(h, cell.column, cell.row, HecColour(cell.value, h));
            }
            BeepBySetting();
        }
    }
    // Tested a second time so that the rescan runs after the channel of the block above has
    // closed.
    if (picked) RescanReliefRange(CurrentReliefFile);
    ClearPromptArea();
}

// ---- Corrections ----------------------------------------------------------------

namespace {

// The dialog of real fields (mm) at character column 40 in the given rows
// below the labels; true when it ended with OK (or, with enterEnds, with
// Enter in the last field).
bool HecFieldsDialog(i16 caption, i16 rows, const std::vector<std::string>& notes, const std::vector<i16>& fieldRows,
                     const std::vector<std::string>& labels, std::vector<f32>& values, const std::vector<f32>& low,
                     const std::vector<f32>& high, i16 decimals, bool enterEnds) {
    // fieldRows, labels, low and high run parallel to values and need an entry for each of them.
    // values is edited in place, even when the dialog is cancelled, so callers pass a local copy
    // and drop it on false.
    TScreenWindow w;
    TButtonRec ok{}, cancel{};
    const i16 top = i16(ViewTop / 16 + 1);
    OpenOkCancelWindow(w, top, 50, ok, cancel, MessageText(caption, -39), rows);
    for (std::size_t k = 0; k < notes.size(); ++k)
        CellText(1, top + 2 + i32(k), notes[k], kHecReadoutBox, kHecReadoutText, false);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        CellText(1, top + fieldRows[k], labels[k], kHecReadoutBox, kHecReadoutText, false);
        CellText(40, top + fieldRows[k], FormatReal(8, decimals, values[k]), kHecReadoutBox, kHecReadoutText, false);
    }
    const i32 n = i32(values.size());
    i32 field = 0;
    TFieldResult code = 0;
    bool accepted = false;
    for (;;) {
        code = 0;
        f32& v = values[std::size_t(field)];
        const i16 row = i16(top + fieldRows[std::size_t(field)]);
        InputRealField(v, 40, row, high[std::size_t(field)], low[std::size_t(field)], decimals, code);
        // Holds the value to its limits whatever the field returned, then shows it again as it
        // will be used.
        v = std::clamp(v, low[std::size_t(field)], high[std::size_t(field)]);
        CellText(40, row, FormatReal(8, decimals, v), kHecReadoutBox, kHecReadoutText, false);
        // Code 3 ends the dialog without accepting, and codes from 8 up accept it.
        if (code == 3) break;
        if (code >= 8) {
            accepted = true;
            break;
        }
        // A left click has to be tested against the buttons before it counts as leaving the field;
        // a click beside both falls through and moves on to the next field.
        if (code == 2 && ButtonCode == kHecLeft) {
            i16 mx = 0, my = 0;
            ReadMouse(mx, my);
            if (PointInRect(ok, mx, my)) {
                accepted = true;
                break;
            }
            if (PointInRect(cancel, mx, my)) break;
        }
        if (code == 2 && enterEnds && field == n - 1 && ButtonCode != kHecLeft) {
            accepted = true;
            break;
        }
        // Moves stop at the first and last field and do not wrap round.
        if (code == 2 || code == 5 || code == 6) field = std::min(field + 1, n - 1);
        else if (code == 4 || code == 7) field = std::max(field - 1, 0);
    }
    CloseScreenWindow(w);
    return accepted;
}

// With z0 = -10 and dz = 0.001 the stored height 2500 is -7.5 mm; HecRaw turns -7.5 back into
// 2500.
f32 HecMm(const TReliefHeader& h, i32 v) { return f32(f64(h.z0) + f64(v) * h.dz); }
i32 HecRaw(const TReliefHeader& h, f32 mm) {
    // The lower bound is the smallest value the range pick accepts as a height, so a typed number
    // cannot turn into an unset cell.
    return std::clamp(Round((f64(mm) - h.z0) / f64(h.dz)), i32(kReliefUnsetBelow), 32767);
}

void HecRangeBox(const TReliefHeader& h, i32 column, const char* label, i32 v) {
    const i32 colour = HecColour(v, h);
    // z0 counts only in the absolute Z mode: stored 2500 with dz 0.001 and z0 -10 shows as 2.500,
    // or as -7.500 in that mode.
    const f32 mm = f32(f64(v) * h.dz + (ZSignMode != 0 ? f64(h.z0) : 0.0));
    CellText(column, 2, std::string(label) + FormatReal(7, 3, mm), i16(colour), ReadoutTextColour(colour), false);
}

}  // namespace

// Collects the lowest and highest height the cursor passes over while the left button is held; the
// right button ends it. False means no cell was taken, and lo and hi then hold the swapped
// extremes from the start and no usable range.
bool PickReliefHeightRange(i32& lo, i32& hi) {
    TReliefCellChannel file(CurrentReliefFile);
    if (!file.Ok()) return false;
    const TReliefHeader h = file.Header();
    lo = h.zmax;
    hi = h.zmin;
    ShowInfoLine(0, MessageText(kMsgRangePrompt1, -39) + MessageText(kMsgRangePrompt2, -39), kHecReadoutBox,
                 kHecReadoutText);
    i32 lastC = -1, lastR = -1;
    u8 lastButton = 255;
    bool touched = false;
    for (;;) {
        const u8 button = MouseButtons();
        if (button == kHecRight) break;
        i32 c = -1, r = -1;
        ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
        if (c < 0 || (c == lastC && r == lastR && button == lastButton)) continue;
        lastC = c;
        lastR = r;
        lastButton = button;
        i16 w = 0;
        if (!file.Read(c, r, w)) continue;
        HecCellReadout(h, c, r, w);
        // Moving without the button only shows the height, and unset cells never enter the range.
        if (button != kHecLeft || w < kReliefUnsetBelow) continue;
        // The first cell sets both ends: heights 120, 80 and 150 give 120..120, then 80..120, then
        // 80..150.
        if (!touched) {
            lo = hi = w;
            touched = true;
            HecRangeBox(h, 41, "ZMin=", lo);
            HecRangeBox(h, 56, "ZMax=", hi);
        }
        if (w < lo) {
            lo = w;
            HecRangeBox(h, 41, "ZMin=", lo);
        }
        if (w > hi) {
            hi = w;
            HecRangeBox(h, 56, "ZMax=", hi);
        }
    }
    RestoreToolBar();
    return touched;
}

// Shows the picked range in millimetres for correction and converts it back. The outputs change
// only when the dialog is accepted.
bool EditReliefRange(i32& lo, i32& hi, i32& value) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    const f32 bottom = HecMm(h, -32767), top = HecMm(h, 32767);
    // The third value, the new height, is offered as the middle of the range: 2 and 6 mm suggest 4
    // mm.
    std::vector<f32> v = {HecMm(h, lo), HecMm(h, hi), (HecMm(h, lo) + HecMm(h, hi)) / 2.0f};
    if (!HecFieldsDialog(kMsgRangeTitle, 8, {MessageText(kMsgRangeLine1, -48), MessageText(kMsgRangeLine2, -48)},
                         {4, 5, 6},
                         {MessageText(kMsgRangeLow, -38), MessageText(kMsgRangeHigh, -38), MessageText(kMsgRangeNew, -38)},
                         v, {bottom, bottom, bottom}, {top, top, top}, 3, true))
        return false;
    lo = HecRaw(h, v[0]);
    hi = HecRaw(h, v[1]);
    value = HecRaw(h, v[2]);
    return true;
}

void ReplaceReliefRange() {
    i32 lo = 0, hi = 0, value = 0;
    if (!PickReliefHeightRange(lo, hi)) return;
    if (!EditReliefRange(lo, hi, value)) return;
    // The call with three arguments is the other overload, which changes the relief; this one only
    // gathers its input.
    if (ReplaceReliefRange(lo, hi, value)) Redraw("", 7);
}

bool InputTiltRise(i32& rx, i32& ry) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    // The typed rise may go as far as the relief's top height in millimetres, but at least to 100:
    // zmax 20000, dz 0.01 and z0 -50 allow 150, while a top of 30 mm still allows 100.
    const f32 l = std::max(f32(h.zmax) * h.dz + h.z0, 100.0f);
    std::vector<f32> v = {0.0f, 0.0f};
    if (!HecFieldsDialog(kMsgTiltTitle, 7, {}, {3, 4}, {MessageText(kMsgTiltRiseX, -38), MessageText(kMsgTiltRiseY, -38)},
                         v, {-l, -l}, {l, l}, 3, false))
        return false;
    // A rise is a difference of heights, so only dz enters and z0 does not. With dz 0.01, 2 mm in
    // both fields give rx = 200 and, with the sign turned, ry = -200.
    rx = Round(f64(v[0]) / f64(h.dz));
    ry = Round(-f64(v[1]) / f64(h.dz));
    return true;
}

bool InputTiltAngle(i32& rx, i32& ry) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    std::vector<f32> v = {0.0f, 0.0f};
    if (!HecFieldsDialog(kMsgTiltTitle, 7, {}, {3, 4},
                         {MessageText(kMsgTiltAngle, -38), MessageText(kMsgTiltDirection, -38)}, v, {-45.0f, -360.0f},
                         {45.0f, 360.0f}, 3, false))
        return false;
    // The conversion takes the header, and its results are rises of the same kind as those from
    // InputTiltRise, so the caller treats both alike.
    TiltAngleRises(h, f64(v[0]), f64(v[1]), rx, ry);
    return true;
}

namespace {

void HecMarkPick(f32 x, f32 y) {
    HideMouseCursor();
    // Mode and colour are set here, so the mark does not depend on what the preceding pick left
    // behind.
    SetDrawMode(kRopCopy, kHecPickMarkColour);
    DrawPointMark(kHecPickMarkType, x, y);
}

}  // namespace

// Only works out the ramp that levels the line between two picked points; the relief stays
// unchanged until ReliefRangeTiltCommand adds the ramp. False when a pick was given up or no ramp
// came out.
bool LevelReliefByTwoPoints(bool alongX, i32& rx, i32& ry) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    const std::string text = MessageText(kMsgPickPointOfLine, -39);
    f32 x1 = 0, y1 = 0;
    i32 c1 = 0, r1 = 0, z1 = 0, c2 = 0, r2 = 0, z2 = 0;
    if (!HecPick("1. " + text, false, x1, y1, c1, r1, z1)) return false;
    HecMarkPick(x1, y1);
    BeepBySetting();
    WaitMouseRelease();
    // The second pick starts from the first point, where its rubber band begins.
    f32 x2 = x1, y2 = y1;
    if (!HecPick("2. " + text, true, x2, y2, c2, r2, z2)) return false;
    HecMarkPick(x2, y2);
    return LevelTwoPointsRamp(alongX, c1, r1, z1, c2, r2, z2, h.columns, h.rows, rx, ry);
}

bool LevelReliefByThreePoints(i32& rx, i32& ry) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    CellText(1, 2, MessageText(kMsgThreePoints, -60), kHecReadoutBox, kHecReadoutText, false);
    TGridPick picks[3];
    // All three points are needed before the ramp can be computed, and giving up one pick ends the
    // command with nothing changed.
    for (TGridPick& p : picks) {
        f32 x = 0, y = 0;
        if (!HecPick(std::string(), false, x, y, p.column, p.row, p.value)) return false;
        HecMarkPick(x, y);
        BeepBySetting();
        // Keeps the click just taken from being read as the next pick too.
        WaitMouseRelease();
    }
    return LevelThreePointsRamp(picks, h.columns, h.rows, rx, ry);
}

// The window only explains the two choices; the decision comes from the menu opened at its right
// edge, and both are gone before the relief is changed.
void StaggerReliefRowsCommand() {
    TScreenWindow w;
    w.left = 0;
    w.right = 336;
    w.top = i16(ViewTop + 17);
    w.bottom = i16(ViewTop + 113);
    w.rows = 6;
    OpenScreenWindow(w);
    TButtonRec ok{}, cancel{};
    DrawOkCancelBar(w.left, w.top, w.right, cancel, ok, MessageText(kMsgStaggerTitle, -39), w.bottom);
    const i32 row0 = w.top / 16;
    CellText(1, row0 + 2, MessageText(kMsgStaggerEven, -40), 260, kHecReadoutText, false);
    CellText(1, row0 + 3, MessageText(kMsgStaggerOdd, -40), 260, kHecReadoutText, false);
    CellText(1, row0 + 4, MessageText(kMsgStaggerNote, -40), 260, kHecReadoutText, false);
    TMenuList menu;
    InitMenuList(menu);
    menu.X = w.right;
    menu.Y = w.top;
    menu.Title = " ";
    menu.Captions[0] = MessageText(kMsgStaggerEven, -20);
    menu.Captions[1] = MessageText(kMsgStaggerOdd, -20);
    menu.Result = 1;
    RunMenuList(menu);
    CloseScreenWindow(w);
    if (menu.Result != 1 && menu.Result != 2) return;
    // The flag is false for the first entry and true for the second.
    if (StaggerReliefRows(menu.Result == 2)) Redraw("", 7);
}

// Entries 2 to 6 only fill rx and ry and report whether a ramp came out. Entries 1 and 7 change
// the relief and redraw by themselves.
void ReliefRangeTiltCommand() {
    if (!HecUsable()) return;
    TMenuList menu;
    HecMenuAtMouse(menu, kMsgReliefCorrectionTitle, 20);
    menu.Captions[0] = MessageText(kMsgCorrectionEntries, -20);
    for (i16 k = 1; k < 6; ++k) menu.Captions[std::size_t(k)] = MessageText(i16(kMsgCorrectionEntries + k), -20);
    menu.Captions[6] = MessageText(kMsgStaggerTitle, -20);
    RunMenuList(menu);
    i32 rx = 0, ry = 0;
    bool ramp = false;
    switch (menu.Result) {
    case 1: ReplaceReliefRange(); break;
    case 2: ramp = LevelReliefByTwoPoints(true, rx, ry); break;
    case 3: ramp = LevelReliefByTwoPoints(false, rx, ry); break;
    case 4: ramp = LevelReliefByThreePoints(rx, ry); break;
    case 5: ramp = InputTiltRise(rx, ry); break;
    case 6: ramp = InputTiltAngle(rx, ry); break;
    case 7: StaggerReliefRowsCommand(); break;
    default: break;
    }
    // A ramp without any rise would change nothing, so it is skipped together with its redraw.
    if (ramp && (rx != 0 || ry != 0) && AddReliefRamp(rx, ry)) Redraw("", 7);
    ClearPromptArea();
}

// ---- The brush --------------------------------------------------------------------

bool ChooseBrushMode(u8& mode, i32& size) {
    // The menu is built anew each round because its fourth caption shows the current size.
    for (;;) {
        TMenuList menu;
        HecMenuAtMouse(menu, kMsgBrushTitle, 20);
        menu.Captions[0] = MessageText(kMsgBrushMean, -20);
        menu.Captions[1] = MessageText(kMsgBrushMax, -20);
        menu.Captions[2] = MessageText(kMsgBrushMin, -20);
        menu.Captions[3] = MessageText(kMsgBrushSize, -20) + " " + std::to_string(size);
        menu.Keywords[0] = "4PktMitte";
        menu.Keywords[1] = "4PktMax";
        menu.Keywords[2] = "4PktMin";
        menu.Keywords[3] = "MinMaxLen";
        RunMenuList(menu);
        if (menu.Result >= 1 && menu.Result <= 3) {
            mode = u8(menu.Result);
            return true;
        }
        if (menu.Result != 4) return false;
        // Steps the size 2, 3, 4 and back to 2, then shows the menu again. The new size stays even
        // if the menu is then left without choosing a mode.
        size = size >= 4 ? 2 : size + 1;
    }
}

void ReliefBrush(u8 mode, i32 size) {
    // One undo level covers the whole brush session, saved before the channel opens the file.
    PushReliefUndo();
    TReliefCellChannel file(CurrentReliefFile);
    if (!file.Ok()) return;
    const TReliefHeader h = file.Header();
    HideMouseCursor();
    ClearPromptArea();
    const u8 savedCursor = CursorMode;
    CursorMode = 4;
    i32 hx = 0, hy = 0;
    HecHalfCell(h, hx, hy);
    i32 lastC = -1, lastR = -1, outlineC = -1, outlineR = -1, outlineW = 0, outlineH = 0;
    u8 lastButton = 255;
    // Drawn in XOR, so a second call at the same place removes it; outlineC = -1 stands for no
    // outline on screen. The box starts half a cell before the first cell's centre: for three
    // columns it reaches 5 hx to the right, 6 hx in all.
    auto outline = [&]() {
        if (outlineC >= 0) XorGridPointBox(h, outlineC, outlineR, hx, hy, (2 * outlineW - 1) * hx, (2 * outlineH - 1) * hy);
    };
    // Room for 4 by 4 cells, the largest size ChooseBrushMode gives.
    std::vector<i16> block(16);
    for (;;) {
        const u8 button = MouseButtons();
        if (button == kHecRight) break;
        if (button == kHecMiddle) {
            // The outline goes before the menu covers it, since a later XOR over changed pixels
            // would leave traces.
            outline();
            outlineC = -1;
            WaitMouseRelease();
            ChooseBrushMode(mode, size);
            // Makes the cell under the cursor count as new, so the outline comes back in the size
            // just chosen.
            lastC = -1;
            continue;
        }
        i32 c = -1, r = -1;
        ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
        if (c < 0 || (c == lastC && r == lastR && button == lastButton)) continue;
        lastC = c;
        lastR = r;
        lastButton = button;
        i32 c0 = 0, r0 = 0, bw = 0, bh = 0;
        BrushBlock(c, r, size, h.columns, h.rows, c0, r0, bw, bh);
        // Removed before cells are painted; otherwise the next XOR would invert parts of the fresh
        // fill.
        outline();
        outlineC = -1;
        if (button == kHecLeft) {
            bool read = true;
            // Rows are packed at bw, not at the brush size, as the block can be narrower. One
            // failed row stops the reading, and then nothing is written.
            for (i32 k = 0; k < bh && read; ++k) read = file.ReadSpan(c0, r0 + k, bw, block.data() + k * bw);
            i16 m = 0;
            if (read && BrushBlockValue(mode, block.data(), bw * bh, m)) {
                // Every cell of the block receives the same value, so the block becomes a small
                // plateau.
                std::fill(block.begin(), block.begin() + bw * bh, m);
                for (i32 k = 0; k < bh; ++k) file.WriteSpan(c0, r0 + k, bw, block.data() + k * bw);
                const i32 colour = HecColour(m, h);
                ShowReliefCellReadout(h, c0, r0, ZSignMode != 0, colour, 1, 2, m);
                FillGridPointBox(h, c0, r0, i16(colour), hx, hy, (2 * bw - 1) * hx, (2 * bh - 1) * hy);
                BeepBySetting();
            }
        } else {
            i16 v = 0;
            if (file.Read(c0, r0, v)) HecCellReadout(h, c0, r0, v);
        }
        outlineC = c0;
        outlineR = r0;
        outlineW = bw;
        outlineH = bh;
        outline();
    }
    // Takes the last outline off the screen; nothing happens when none is shown.
    outline();
    CursorMode = savedCursor;
}

void ReliefBrushCommand() {
    if (!HecUsable()) return;
    u8 mode = 0;
    i32 size = 2;
    if (ChooseBrushMode(mode, size)) {
        WaitMouseRelease();
        ReliefBrush(mode, size);
        // By now ReliefBrush has returned and its channel is closed.
        RescanReliefRange(CurrentReliefFile);
    }
    // Runs also when the menu was left without a choice.
    Redraw("", 7);
}

}  // namespace quor
