// The save variants, the extract dialog and the export of extracts.
#include "relief/ReliefSaveMenu.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefStreams.h"
#include "relief/ReliefToolMenus.h"
#include "relief/ReliefTransforms.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

TExtractSettings ReadExtractSettings() {
    TExtractSettings s;
    ReadParamRecord(kExtractRecord, &s, i32(sizeof s));
    // The record may hold anything, and later code relies on these ranges: the dialog flips the
    // shape with 1 - shape, which would turn a stored 5 into -4.
    if (s.shape < 0 || s.shape > 1) s.shape = 0;
    if (s.unit < 0 || s.unit > 2) s.unit = 0;
    return s;
}

void WriteExtractSettings(const TExtractSettings& s) { WriteParamRecord(kExtractRecord, &s, i32(sizeof s)); }

namespace {

// A side-menu entry neither marked nor greyed.
constexpr i16 kSideMenuEntryNormal = 258;
// The save list's title and entries.
constexpr i16 kMsgSaveListTitle = 32120, kMsgSaveWhole = 32121, kMsgSaveDataArea = 32122, kMsgSaveExtract = 32123,
              kMsgSaveUnderContours = 32124;

}  // namespace

void ReliefSaveMenuList(TMenuList& list) {
    InitSideMenu(list);
    list.Title = MessageText(kMsgSaveListTitle, -39);
    const struct {
        i16 caption;
        const char* icon;
    } entries[] = {
        {kMsgSaveWhole, "1_RELIEF32"},
        {kMsgSaveDataArea, "1_OHNERAND32"},
        {kMsgSaveExtract, "1_RELAUSZUG32"},
        {kMsgSaveUnderContours, "1_AUSZKONT32"},
    };
    // Entry k is reported as result k + 1, so the order of this table must match the switch in
    // ReliefSaveMenu.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        list.Captions[k] = MessageText(entries[k].caption, -39);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = kSideMenuEntryNormal;
    }
    list.Result = 1;
}

void ReliefSaveMenu() {
    TMenuList list;
    ReliefSaveMenuList(list);
    RunSideMenu(list);
    switch (list.Result) {
        case 1: SaveReliefCommand(); break;
        case 2: SaveDataAreaCommand(); break;
        case 3: ExportExtractCommand(); break;
        case 4: ExportUnderContoursCommand(); break;
        // Any other result, such as a menu left without a choice, does nothing.
        default: break;
    }
}

bool FindDataBounds(std::string_view name, i32& firstColumn, i32& lastColumn, i32& topRow, i32& bottomRow) {
    // First greater than last stands for "no data". A source refused by the state check returns
    // with these values.
    firstColumn = topRow = 1;
    lastColumn = bottomRow = 0;
    ReliefIoState = ReliefSourceState(name);
    if (ReliefIoState != 0) return false;
    TReliefInStream in(name, 1 << 18);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // Each minimum starts one past the last index and each maximum at 0, so the first non-zero
    // cell sets them. If no cell does, firstColumn stays at h.columns, above lastColumn at 0, and
    // the caller sees an empty area.
    firstColumn = h.columns;
    topRow = h.rows;
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) {
            ReliefIoState = kReliefIoRefused;
            return false;
        }
        for (i32 c = 0; c < h.columns; ++c) {
            if (row[std::size_t(c)] == 0) continue;
            // The bounds are zero-based and inclusive: data in columns 2 and 4 of a row gives 2
            // and 4.
            firstColumn = std::min(firstColumn, c);
            lastColumn = std::max(lastColumn, c);
            topRow = std::min(topRow, r);
            bottomRow = std::max(bottomRow, r);
        }
    }
    return true;
}

namespace {

// The cut relief saved through the save command; the full relief back.
void RsmSaveCrop(const TRasterWindow& window) {
    // The full relief waits in the backup while the cut one stands under the working name, because
    // SaveReliefCommand works on the current relief. The restore below must run on every path,
    // also when the crop fails, or the full relief would stay hidden in the backup.
    MoveReliefToBak();
    if (CropReliefFile(kWorkReliefBakFile, CurrentReliefFile, window, 0, false)) {
        Redraw("", kModeReliefSet);
        SaveReliefCommand();
    }
    // Saved so that the caller sees the outcome of the crop or the save, not that of the restore.
    const i16 state = ReliefIoState;
    RestoreReliefFromBak();
    ReliefIoState = state;
}

}  // namespace

void SaveDataAreaCommand() {
    i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!FindDataBounds(CurrentReliefFile, c0, c1, r0, r1)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    // An empty area is told by the inverted bounds, not by the return value, which is true for a
    // readable file of zeros.
    if (c0 > c1 || r0 > r1) {
        // Nothing but zeros: there is no data area to save.
        ShowInfo(MessageText(kMsgDataAreaEmpty, -39));
        return;
    }
    RsmSaveCrop(TRasterWindow{c0, r0, c1, r1});
    // RsmSaveCrop leaves the picture of the cut relief on the screen, so the restored one is drawn
    // here.
    Redraw("", kModeReliefSet);
}

// The box holds positions in mm at cell points; this converts them for display and
// ApplyExtractValue converts back, so the two must change together. In cells, with h.x0 = 10 and
// dx = 0.5, a left edge at 12 reads 4. The result may be fractional, since nothing is rounded
// here.
f64 ExtractShownValue(const TExtent2D& b, const TReliefHeader& h, i32 unit, i32 which) {
    const f64 dx = h.dx, dy = h.dy;
    if (unit == 2) {
        switch (which) {
            case kExtX0: return (f64(b.min.x) - h.x0) / dx;
            case kExtY0: return (f64(b.min.y) - h.y0) / dy;
            case kExtX1: return (f64(b.max.x) - h.x0) / dx;
            case kExtY1: return (f64(b.max.y) - h.y0) / dy;
            case kExtWidth: return (f64(b.max.x) - b.min.x) / dx;
            default: return (f64(b.max.y) - b.min.y) / dy;
        }
    }
    // Unit 1 shows the outer edges of the cells, half a cell beyond the points on each side. With
    // dx = 0.5 a box from 12 to 20 reads 11.75 to 20.25 and is 8.5 wide instead of 8.
    const f64 hx = unit == 1 ? dx / 2 : 0, hy = unit == 1 ? dy / 2 : 0;
    switch (which) {
        case kExtX0: return f64(b.min.x) - hx;
        case kExtY0: return f64(b.min.y) - hy;
        case kExtX1: return f64(b.max.x) + hx;
        case kExtY1: return f64(b.max.y) + hy;
        case kExtWidth: return f64(b.max.x) - b.min.x + 2 * hx;
        default: return f64(b.max.y) - b.min.y + 2 * hy;
    }
}

// The limits of an edge depend on the opposite edge of the current box, so they must be computed
// anew for each edit. In cells, with x1 at 8, x0 may go up to 7.
void ExtractValueLimits(const TExtent2D& b, const TReliefHeader& h, i32 unit, i32 which, f64& minimum, f64& maximum,
                        f64& step) {
    const f64 dx = h.dx, dy = h.dy;
    const f64 W = f64(h.columns) * dx, H = f64(h.rows) * dy;
    if (unit == 2) {
        step = 1;
        switch (which) {
            case kExtX0: minimum = 0; maximum = ExtractShownValue(b, h, 2, kExtX1) - 1; break;
            case kExtY0: minimum = 0; maximum = ExtractShownValue(b, h, 2, kExtY1) - 1; break;
            case kExtX1: minimum = ExtractShownValue(b, h, 2, kExtX0) + 1; maximum = h.columns - 1; break;
            case kExtY1: minimum = ExtractShownValue(b, h, 2, kExtY0) + 1; maximum = h.rows - 1; break;
            case kExtWidth: minimum = 1; maximum = h.columns; break;
            default: minimum = 1; maximum = h.rows; break;
        }
        return;
    }
    const f64 hx = unit == 1 ? dx / 2 : 0, hy = unit == 1 ? dy / 2 : 0;
    // The shown edges of unit 1 already include one cell of width, so they need a gap of two to
    // keep the points one cell apart. With b.max.x = 20 and dx = 0.5 the limit for x0 is 19.25,
    // which is applied as 19.5; unit 0 gives 19.5 directly.
    const f64 gap = unit == 1 ? 2 : 1;
    switch (which) {
        case kExtX0: minimum = h.x0 - hx; maximum = f64(b.max.x) + hx - gap * dx; step = dx; break;
        case kExtY0: minimum = h.y0 - hy; maximum = f64(b.max.y) + hy - gap * dy; step = dy; break;
        case kExtX1: minimum = f64(b.min.x) - hx + gap * dx; maximum = W + h.x0 + hx; step = dx; break;
        case kExtY1: minimum = f64(b.min.y) - hy + gap * dy; maximum = H + h.y0 + hy; step = dy; break;
        // A size changes evenly about the centre, so a step of two cells moves each edge by one
        // whole cell.
        case kExtWidth: minimum = gap * dx; maximum = W; step = 2 * dx; break;
        default: minimum = gap * dy; maximum = H; step = 2 * dy; break;
    }
}

// The inverse of ExtractShownValue. Setting an edge leaves the opposite one in place, so the size
// changes with it. No limits are checked here; EditExtractValue clamps before its final call.
void ApplyExtractValue(TExtent2D& b, const TReliefHeader& h, i32 unit, i32 which, f64 v) {
    const f64 dx = h.dx, dy = h.dy;
    if (unit == 2) {
        switch (which) {
            case kExtX0: b.min.x = f32(v * dx + h.x0); return;
            case kExtY0: b.min.y = f32(v * dy + h.y0); return;
            case kExtX1: b.max.x = f32(v * dx + h.x0); return;
            case kExtY1: b.max.y = f32(v * dy + h.y0); return;
            case kExtWidth: v *= dx; break;
            default: v *= dy; break;
        }
    } else {
        const f64 hx = unit == 1 ? dx / 2 : 0, hy = unit == 1 ? dy / 2 : 0;
        switch (which) {
            case kExtX0: b.min.x = f32(v + hx); return;
            case kExtY0: b.min.y = f32(v + hy); return;
            case kExtX1: b.max.x = f32(v - hx); return;
            case kExtY1: b.max.y = f32(v - hy); return;
            // A size is first brought back to the distance between the outer points and then
            // shared out below. With dx = 0.5, a width of 10.5 in unit 1 becomes 10, and a box
            // from 12 to 20 with its centre at 16 becomes 11 to 21.
            case kExtWidth: v -= 2 * hx; break;
            default: v -= 2 * hy; break;
        }
    }
    if (which == kExtWidth) {
        const f64 c = (f64(b.min.x) + b.max.x) / 2;
        b.min.x = f32(c - v / 2);
        b.max.x = f32(c + v / 2);
    } else {
        const f64 c = (f64(b.min.y) + b.max.y) / 2;
        b.min.y = f32(c - v / 2);
        b.max.y = f32(c + v / 2);
    }
}

void BoxEllipsePoints(const TExtent2D& b, std::array<TVectorRecord, 73>& out) {
    const f64 cx = (f64(b.min.x) + b.max.x) / 2, cy = (f64(b.min.y) + b.max.y) / 2;
    const f64 rx = (f64(b.max.x) - b.min.x) / 2, ry = (f64(b.max.y) - b.min.y) / 2;
    constexpr i32 n = 72;
    for (i32 k = 0; k < n; ++k) {
        const f64 a = 2 * std::numbers::pi * k / n;
        // One point every 5 degrees, counterclockwise from the right end: k = 18 lies at (cx, cy +
        // ry). Kind 11 opens the contour and kind 10 continues it.
        out[std::size_t(k)] = MakeRecord(k == 0 ? 11 : 10, f32(cx + rx * std::cos(a)), f32(cy + ry * std::sin(a)));
    }
    // The end is copied rather than computed, because the sine of a full turn is not exactly zero
    // in floating point and the contour would not close exactly. Its kind is then set to 10 so
    // that it does not open a second contour.
    out[n] = out[0];
    out[n].kind = 10;
}

void WriteBoxEllipse(const TExtent2D& box) {
    std::array<TVectorRecord, 73> points{};
    BoxEllipsePoints(box, points);
    TFile f;
    ReliefIoState = 0;
    GuardedRewrite(f, kSelectionFile, i32(sizeof(TVectorRecord)));
    i32 done = 0;
    if (ReliefIoState == 0) GuardedBlockWrite(f, points.data(), i32(points.size()), done);
    GuardedClose(f);
    // The flag is set only when all 73 records were written. The state is cleared afterwards, so
    // SelectionPresent is the one sign of failure and SaveExtract tests it.
    SelectionPresent = ReliefIoState == 0 && done == i32(points.size()) ? 1 : 0;
    ReliefIoState = 0;
}

namespace {

// The box outline the stepper previews (XOR, colour 14): its state.
struct TExtractPreview {
    TExtent2D box{};
    TReliefHeader header{};
    TExtractSettings settings;
    i32 which = 0;
    // Whether the outline of box is on the screen now. XOR drawing needs this to know if there is
    // something to take away.
    bool shown = false;
};
// Global because the stepper hands its callback nothing but the value. EditExtractValue fills it
// before each stepper run.
TExtractPreview ExtractPreview;

// Drawn with XOR, a second call with the same box and shape removes the first outline again, so
// the calls must come in matching pairs.
void RsmOutline(const TExtent2D& b, i16 shape, i16 rop) {
    SetDrawMode(rop, 14);
    if (shape == 1) {
        std::array<TVectorRecord, 73> p{};
        BoxEllipsePoints(b, p);
        ViewMoveTo(p[0].x, p[0].y);
        for (std::size_t k = 1; k < p.size(); ++k) ViewDrawTo(p[k].x, p[k].y);
    } else {
        ViewMoveTo(b.min.x, b.min.y);
        ViewDrawTo(b.max.x, b.min.y);
        ViewDrawTo(b.max.x, b.max.y);
        ViewDrawTo(b.min.x, b.max.y);
        ViewDrawTo(b.min.x, b.min.y);
    }
    // Back to plain copying, so that later drawing is not done in XOR.
    SetDrawMode(kRopCopy, 14);
}

void RsmPreview(f32 v) {
    TExtractPreview& p = ExtractPreview;
    // The old outline has to go before the box changes, since it can be erased only with the
    // coordinates it was drawn with. The changes stay in the preview's own copy; the box of the
    // dialog is untouched until the stepper ends.
    if (p.shown) RsmOutline(p.box, p.settings.shape, kRopXor);
    ApplyExtractValue(p.box, p.header, p.settings.unit, p.which, v);
    RsmOutline(p.box, p.settings.shape, kRopXor);
    p.shown = true;
}

std::string RsmUnitText(i32 unit) {
    if (unit == 2) return MessageText(kMsgPixelUnit, -39);
    return MessageText(unit == 1 ? kMsgExtractMmEdges : kMsgExtractMm, -39);
}

// Rounding is for display only: an edge at 4.6 cells reads 5, while the box keeps its exact
// position.
std::string RsmValueText(f64 v, i32 unit) { return unit == 2 ? std::to_string(Round(v)) : FormatReal(0, 3, f32(v)); }

}  // namespace

std::string ExtractInfoLineText(const TReliefHeader& h, i32 unit) {
    TExtent2D full{};
    full.min.x = h.x0;
    full.min.y = h.y0;
    // The far edge lies a full count of cells from the origin: 200 columns of 0.5 starting at 10
    // end at 110.
    full.max.x = f32(h.columns) * h.dx + h.x0;
    full.max.y = f32(h.rows) * h.dy + h.y0;
    const std::string suffix = " " + (unit == 2 ? MessageText(kMsgPixelUnit, -39) : std::string("mm"));
    std::string s = MessageText(kMsgExtractRelief, -39);
    const i16 labels[4] = {kMsgExtractX0, kMsgExtractY0, kMsgExtractX1, kMsgExtractY1};
    for (i32 k = 0; k < 4; ++k) {
        f64 v = 0;
        // In cells the line shows 0, 0 and the counts of columns and rows, without going through
        // the mm box.
        if (unit == 2) v = k == 2 ? h.columns : k == 3 ? h.rows : 0;
        else if (unit == 1) v = ExtractShownValue(full, h, 0, k + 1) + (k < 2 ? -h.dx / 2.0 : h.dx / 2.0);
        else v = ExtractShownValue(full, h, 0, k + 1);
        s += " " + MessageText(labels[k], -39) + ": " + RsmValueText(v, unit) + suffix;
    }
    return s;
}

namespace {

void RsmInfoLine(const TReliefHeader& h, i32 unit) { ShowInfoLine(1, ExtractInfoLineText(h, unit), 0, 0); }

}  // namespace

void EditExtractValue(TExtent2D& box, const TReliefHeader& h, const TExtractSettings& s, i32 which) {
    f64 lo = 0, hi = 0, step = 0;
    ExtractValueLimits(box, h, s.unit, which, lo, hi, step);
    // A box may be picked partly outside the relief; the clamp makes the stepper start within its
    // limits.
    f32 value = f32(std::clamp(ExtractShownValue(box, h, s.unit, which), lo, hi));
    static const i16 labels[6] = {kMsgExtractX0, kMsgExtractY0, kMsgExtractX1, kMsgExtractY1, kMsgExtractWidth,
                                  kMsgExtractHeight};
    const std::string caption = MessageText(labels[which - 1], -39) + " " + RsmUnitText(s.unit);
    // Starts with shown false, so the first preview call does not XOR an outline that is not
    // there.
    ExtractPreview = TExtractPreview{box, h, s, which, false};
    u8 result = 0;
    StepperInput(caption, i16(ScreenWidth / 8), 6, 1, value, f32(lo), f32(hi), f32(step), s.unit == 2 ? 0 : 3, result,
                 RsmPreview);
    // Removes the last preview whatever the result, and with the preview's box, since the caller's
    // still has the old values.
    if (ExtractPreview.shown) RsmOutline(ExtractPreview.box, s.shape, kRopXor);
    if (result == 3 || !std::isfinite(value)) return;
    // The stepper got the limits rounded to f32, so the value is clamped once more against the
    // exact ones. It is applied to the caller's box, which the preview has not changed.
    ApplyExtractValue(box, h, s.unit, which, std::clamp(f64(value), lo, hi));
}

void ExtractDialogList(TMenuList& list, const TExtent2D& box, const TReliefHeader& h, const TExtractSettings& s) {
    InitMenuList(list);
    list.X = i16(ScreenWidth - kSidePanelWidth);
    list.Y = i16(ViewTop + 32);
    list.Title = MessageText(kMsgExtractTitle, -39);
    const std::string shape = MessageText(s.shape == 1 ? kMsgExtractEllipse : kMsgExtractRectangle, -39);
    auto value = [&](i32 which) { return RsmValueText(ExtractShownValue(box, h, s.unit, which), s.unit); };
    // The order fixes the entry numbers that ExtractDialog switches on. They differ from
    // TExtractValue: the width is entry 2 but value 5, and x0 is entry 4 but value 1.
    const std::string captions[9] = {
        MessageText(kMsgExtractArea, -39) + ": " + shape,
        MessageText(kMsgExtractWidth, -39) + ": " + value(kExtWidth),
        MessageText(kMsgExtractHeight, -39) + ": " + value(kExtHeight),
        "x0 " + MessageText(kMsgExtractX0, -39) + ": " + value(kExtX0),
        "y0 " + MessageText(kMsgExtractY0, -39) + ": " + value(kExtY0),
        "x1 " + MessageText(kMsgExtractX1, -39) + ": " + value(kExtX1),
        "y1 " + MessageText(kMsgExtractY1, -39) + ": " + value(kExtY1),
        MessageText(kMsgExtractUnit, -39) + ": " + RsmUnitText(s.unit),
        MessageText(kMsgExtractSave, -39),
    };
    const char* icons[9] = {"_RELAUSZGRENZE", "_RELAUSZBREITE", "_RELAUSZHOEHE", "_RELAUSZX0", "_RELAUSZY0",
                            "_RELAUSZX1",     "_RELAUSZY1",     "Parameter",     "SpeichUnter"};
    for (std::size_t k = 0; k < 9; ++k) {
        // Captions are cut to 49 characters, so a long translated text loses its end, where the
        // value stands.
        list.Captions[k] = captions[k].substr(0, 49);
        list.Keywords[k] = icons[k];
        list.States[k] = k == 8 ? 33 : 1;
    }
    list.Result = 1;
}

bool ExtractDialog(TExtent2D& box, const TReliefHeader& h, TExtractSettings& s) {
    for (;;) {
        // The info line and the list are built again on every pass, so they show the values and
        // the unit left by the previous choice.
        RsmInfoLine(h, s.unit);
        TMenuList list;
        ExtractDialogList(list, box, h, s);
        RunMenuList(list);
        switch (list.Result) {
            case 1:
                RsmOutline(box, s.shape, kRopXor);
                s.shape = i16(1 - s.shape);
                RsmOutline(box, s.shape, kRopXor);
                break;
            case 2: EditExtractValue(box, h, s, kExtWidth); break;
            case 3: EditExtractValue(box, h, s, kExtHeight); break;
            case 4: EditExtractValue(box, h, s, kExtX0); break;
            case 5: EditExtractValue(box, h, s, kExtY0); break;
            case 6: EditExtractValue(box, h, s, kExtX1); break;
            case 7: EditExtractValue(box, h, s, kExtY1); break;
            // Steps through 0, 1, 2 and back to 0. The box is kept in mm, so only the numbers
            // shown change.
            case 8: s.unit = i16((s.unit + 1) % 3); break;
            case 9: return true;
            // Changes made so far stay in box and s; it is up to the caller to discard them.
            default: return false;
        }
    }
}

void SaveExtract(const TExtent2D& box, const TExtractSettings& s) {
    if (s.shape == 1) {
        WriteBoxEllipse(box);
        // An ellipse is extracted through the selection file, which WriteBoxEllipse has just
        // overwritten. If that failed, nothing is extracted.
        if (SelectionPresent != 0) ExtractSelectionRelief(true);
    } else {
        i32 cells[4] = {};
        // The four cells come in the order first column, first row, last column, last row, the
        // same as in SaveDataAreaCommand.
        WorkReliefAreaToGrid(box, cells);
        RsmSaveCrop(TRasterWindow{cells[0], cells[1], cells[2], cells[3]});
    }
    Redraw("", kModeReliefSet);
}

void ExportExtractCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    TExtent2D box{};
    bool ok = false;
    InputRectangle(box, ok);
    if (ok) {
        // The corners may be picked in any order. The shown sizes and the limits rely on min not
        // being above max, so the box is put in order before the dialog.
        if (box.min.x > box.max.x) std::swap(box.min.x, box.max.x);
        if (box.min.y > box.max.y) std::swap(box.min.y, box.max.y);
        ViewDrawBox(box);
        TReliefHeader h{};
        ReadWorkReliefHeader(h);
        TExtractSettings s = ReadExtractSettings();
        if (ExtractDialog(box, h, s)) {
            // The shape and unit are stored only when the dialog ends with save; leaving it
            // otherwise keeps the old record.
            WriteExtractSettings(s);
            SaveExtract(box, s);
        } else {
            // Clears the picked box from the view. On the save path SaveExtract does the redraw.
            Redraw("", kModeReliefSet);
        }
    }
    // Runs after a save, a cancelled dialog and a rectangle that was not completed.
    RestoreToolBar();
}

void ExportUnderContoursCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    GetToolSelection(1);
    // Without a selection nothing has been moved or drawn over, so there is nothing to put back.
    if (SelectionPresent == 0) return;
    ExtractSelectionRelief(true);
    Redraw("", kModeReliefSet);
    // Comes after the redraw, so that the contours it draws lie on top of the fresh picture.
    TransferVectorFile(kSelectionFile, kParkedContoursFile, kTransferDraw, 11);
}

}  // namespace quor
