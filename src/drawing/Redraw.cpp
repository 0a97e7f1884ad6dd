/*
 * Works out the decisions behind a repaint of the view: which background to use, which extent a
 * zoom takes, where a zoomed or panned window lies, and which drawing marks the parameter records
 * hold. FindBackgroundFiles gathers the file sizes, ChooseBackground judges them against the
 * options, and BackgroundMode turns the answer into a redraw mode. ExtentForMode starts from an
 * empty extent and joins in the ranges of what the mode shows. The window functions are plain
 * arithmetic on the boxes passed in. Three state bytes shared with the redraw commands are defined
 * here and cleared by InitRedraw.
 */
#include "drawing/Redraw.h"

#include <algorithm>

#include "drawing/DrawingServices.h"
#include "drawing/LayerQueries.h"
#include "drawing/SelectionState.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

u8 ViewWindowSet = 0;
u8 GripsNeedRefresh = 0;
u8 BackgroundPaletteState = 0;

namespace {

constexpr i64 kReliefMinBytes = 128, kScanMinBytes = 4, kPictureMinBytes = 128;
constexpr i32 kPaletteMinColours = 30;

void Union(TExtent2D& into, const TExtent2D& more) { UnionExtent2D(into, more, into); }

// Widens x and y of the extent by the range of another (only where that
// range is not empty).
void WidenBy(TExtent2D& into, const TExtent2D& more) {
    // Equal bounds pass the test, so a single point still widens the extent; a range reversed on
    // either axis leaves it unchanged.
    if (more.min.x <= more.max.x && more.min.y <= more.max.y) Union(into, more);
}

TExtent2D ComputedExtent(const std::string& file) {
    TExtent2D e;
    FileExtentBusy(file, true, e);
    return e;
}

// The extent is emptied before the service is called, so the result does not depend on the service
// setting every bound.
TExtent2D ReliefExtent() {
    TExtent2D e;
    InitExtent2D(e);
    DrawingServices.reliefExtent(e);
    return e;
}

}  // namespace

void InitRedraw() {
    ViewWindowSet = 0;
    GripsNeedRefresh = 0;
    BackgroundPaletteState = 0;
}

TBackgroundFiles FindBackgroundFiles(i32 paletteColours) {
    TBackgroundFiles f;
    f.relief = FileSizeOf(WorkDir + kReliefFile);
    f.scan = FileSizeOf(WorkDir + kScanFile);
    f.picture = FileSizeOf(WorkDir + kPictureFile);
    f.paletteColours = paletteColours;
    return f;
}

// The order of the tests is the priority: with relief and scan both wanted and present, the relief
// wins. The scan does not depend on the palette, so with 30 colours or fewer it is the one
// background that can still be chosen.
TBackground ChooseBackground(u8 options, const TBackgroundFiles& f) {
    const bool colours = f.paletteColours > kPaletteMinColours;
    if ((options & kShowRelief) && f.relief > kReliefMinBytes && colours) return TBackground::Relief;
    if ((options & kShowScan) && f.scan > kScanMinBytes) return TBackground::Scan;
    if ((options & kShowPicture) && f.picture > kPictureMinBytes && colours) return TBackground::Picture;
    return TBackground::None;
}

u8 BackgroundMode(u8 mode, TBackground background) {
    switch (background) {
    case TBackground::Relief: return kModeRelief;
    case TBackground::Scan: return kModeScan;
    case TBackground::Picture: return kModePicture;
    case TBackground::None: break;
    }
    // The mask also drops bit 7, so a request for no work-area background does not survive: 0x82
    // becomes 2. Modes above 31 are folded down too, for example 127 to 31.
    return u8(mode & 0x1F);
}

bool ExtentUsable(const TExtent2D& e) { return e.max.x > e.min.x && e.max.y > e.min.y; }

void ExtentForMode(const std::string& file, u8 mode, bool selection, TExtent2D& extent) {
    InitExtent2D(extent);
    const std::string selectionFile = WorkDir + kSelectionFile;
    switch (mode & 0x7F) {
    case 0:
        VisibleLayersExtent(kFamilyLayers, extent);
        break;
    case 1: case 11:
        FileExtentBusy(file, false, extent);
        break;
    case 2: case 5: case 14: case 25: {
        VisibleLayersExtent(kFamilyLayers | kExtentKeepEmpty, extent);
        TExtent2D texts;
        // Text lines are measured apart from the layers, with the selection file added when there
        // is one. LayoutLimits joins in last without a condition, so these modes cover at least
        // the whole layout even when nothing is drawn.
        TextLinesExtent(-1, texts);
        Union(extent, texts);
        if (selection) Union(extent, ComputedExtent(selectionFile));
        Union(extent, LayoutLimits);
        break;
    }
    case 3: case 4: case 10:
        VisibleLayersExtent(kFamilyWLayers, extent);
        break;
    case 7: case 8: case 17:
        extent = ReliefExtent();
        break;
    case 9:
        FileExtentBusy(file, false, extent);
        WidenBy(extent, ReliefExtent());
        break;
    case 12: {
        VisibleLayersExtent(kFamilyLayers, extent);
        TExtent2D scan;
        InitExtent2D(scan);
        DrawingServices.scanRasterExtent(scan);
        WidenBy(extent, scan);
        break;
    }
    case 13:
        // Without a selection the extent stays empty, which the caller can detect with
        // ExtentUsable before zooming.
        if (selection) extent = ComputedExtent(selectionFile);
        break;
    case 15: {
        extent = ReliefExtent();
        TExtent2D w;
        VisibleLayersExtent(kFamilyWLayers | kExtentKeepEmpty, w);
        WidenBy(extent, w);
        break;
    }
    case 16:
        extent = ReliefExtent();
        WidenBy(extent, ComputedExtent(file));
        break;
    case 21:
        extent = ComputedExtent(file);
        break;
    case 23: case 24:
        extent = LayoutLimits;
        break;
    default:
        break;
    }
}

// Factor 0.5 gives the limits back: for x from 0 to 100 the centre is 50 and the width 100, hence
// 0 to 100. Factor 1 doubles the width, to -50 to 150.
TExtent2D FactorWindow(const TExtent2D& limits, f32 factor) {
    const f32 cx = (limits.min.x + limits.max.x) / 2, cy = (limits.min.y + limits.max.y) / 2;
    const f32 w = limits.max.x - limits.min.x, h = limits.max.y - limits.min.y;
    TExtent2D box = limits;
    box.min.x = cx - factor * w;
    box.min.y = cy - factor * h;
    box.max.x = cx + factor * w;
    box.max.y = cy + factor * h;
    return box;
}

// Half of the tripled size goes to each side of the centre: a visible x range of 0 to 100 becomes
// -100 to 200.
TExtent2D ZoomOutWindow(const TExtent2D& visible) {
    const f32 cx = (visible.min.x + visible.max.x) / 2, cy = (visible.min.y + visible.max.y) / 2;
    const f32 w = visible.max.x - visible.min.x, h = visible.max.y - visible.min.y;
    TExtent2D box = visible;
    box.min.x = cx - 1.5f * w;
    box.min.y = cy - 1.5f * h;
    box.max.x = cx + 1.5f * w;
    box.max.y = cy + 1.5f * h;
    return box;
}

bool PanWindow(TExtent2D& window, const TExtent2D& visible, const TExtent2D& limits, u8 direction) {
    if (direction < 1 || direction > 9 || direction == 5) return false;
    const f32 sx = 0.7f * (visible.max.x - visible.min.x), sy = 0.7f * (visible.max.y - visible.min.y);
    // Directions count row by row from the top left: 3 gives column 2 and row 0, 7 gives column 0
    // and row 2. World y grows upwards, so row 0 adds to y.
    const int col = (direction - 1) % 3, row = (direction - 1) / 3;  // 0 left/up, 2 right/down
    f32 dx = 0, dy = 0;
    // The step size comes from the visible window, but the edge test uses the window being moved.
    // An edge exactly on the limit may still take a step and so end up beyond it; the next pan
    // that way is then refused. On a diagonal, one axis can move while the other is held.
    if (col == 0 && !(window.min.x < limits.min.x)) dx = -sx;
    if (col == 2 && !(window.max.x > limits.max.x)) dx = sx;
    if (row == 0 && !(window.max.y > limits.max.y)) dy = sy;
    if (row == 2 && !(window.min.y < limits.min.y)) dy = -sy;
    if (dx == 0 && dy == 0) return false;
    window.min.x += dx;
    window.max.x += dx;
    window.min.y += dy;
    window.max.y += dy;
    return true;
}

// The buffer ends right after the 16 used marks, so the order and flags bytes, which lie before
// them, are covered by the same read.
TWLayerMarks ReadWLayerMarks() {
    u8 record[kWLayerUsedByte + 16] = {};
    ReadParamRecord(7, record, i32(sizeof record));
    TWLayerMarks m;
    std::copy_n(record + kWLayerUsedByte, 16, m.used);
    m.descending = record[kWLayerOrderByte] != 0;
    m.trackFlags = record[kWLayerTrackFlagsByte];
    return m;
}

u8 RecordZeroDrawFlags() {
    u8 record[114] = {};
    ReadParamRecord(0, record, i32(sizeof record));
    return record[113];
}

}  // namespace quor
