/*
 * Draws the height grid of a relief file into the view as a grey, slope shaded, lit or cut
 * picture, and turns mouse positions into grid cells and heights. The view painters here work
 * alike: the header gives the visible window, a column map assigns a grid column to every pixel,
 * and the pixel row is rebuilt only when the next screen row falls on another grid row. Grid rows
 * count from the top while world y grows upwards, so conversions between them subtract from the
 * row count. Display mode, slope contrast and height limits share one parameter record. Picks open
 * the relief file themselves, follow the cursor until a button goes down, and hand back the
 * snapped grid point.
 */
#include "relief/ReliefDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "drawing/Redraw.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/BackgroundPicture.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"
#include "ui/Slider.h"
#include "ui/Steppers.h"

namespace quor {

// Read by DrawReliefOverlays: nonzero lets the parked contours file be drawn over the relief.
u8 ReliefShowParkedContours = 1;

void InitReliefDisplay() { ReliefShowParkedContours = 1; }

namespace {

using TColourTable64K = std::array<u8, 65536>;

// Palette index that DrawShadedRaster gives to cells whose brightness is negative.
constexpr i16 kLitNegativeIndex = 25;
constexpr i16 kReadoutBox = 261, kReadoutText = 274;
constexpr i16 kPickMarkColour = 12, kPickMarkType = 6;
constexpr i16 kLayerOverlayColour = 13, kParkedOverlayColour = 11;
// Position of the one light of the lit view, in the same world units as the x0, y0 and z0 of a
// relief header.
constexpr f32 kLightX = -5000.0f, kLightY = 5000.0f, kLightZ = 6000.0f;
constexpr u8 kLeftButton = 2;

// Round half to even of a double, held within the 32-bit range (NaN: 0).
i32 RdRound(f64 v) {
    // Only NaN differs from itself. It has to be caught here because std::clamp passes it through
    // and converting it to an integer is undefined.
    if (v != v) return 0;
    // The limit of 2.0e9 lies inside the i32 range, which ends at 2147483647, so the cast cannot
    // overflow. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return i32(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

i32 RdPaletteColourCount() { return PaletteEntryCount; }

// The colour of palette heights below a cut level and of the top of the
// scale.
i32 RdScaleTopIndex() {
    const i32 n = RdPaletteColourCount();
    // With 200 palette colours and a PaletteOffset of 32 this gives 200 + 32 - 32 = 200. A palette
    // of 32 colours or fewer is not reduced by 32, and the result is held to what a byte can
    // carry.
    return std::clamp(n + i32(PaletteOffset) - (n > 32 ? 32 : 0), 0, 255);
}

// A relief file open for reading rows and cells: the structure checked
// first (CheckReliefFile), then the header read and repaired. Nothing of a
// refused file is read.
class TReliefReader {
public:
    // Every early return leaves ok_ false, so callers must ask Ok() before they use Header() or
    // expect Read to deliver. An I/O error already waiting is fetched first; otherwise the
    // IOResult tests below would take it for a failure of this file.
    explicit TReliefReader(std::string_view name) {
        if (CheckReliefFile(name) != TReliefCheck::Ok) return;
        pending_ = IOResult();
        sys::Assign(file_, name);
        const u8 mode = FileMode;
        // FileMode is global and 0 makes Reset open for reading only. The old mode goes back
        // directly after Reset, so that later opens elsewhere are not affected.
        FileMode = 0;
        // A record size of 1 makes Seek and BlockRead count in bytes.
        sys::Reset(file_, 1);
        FileMode = mode;
        if (IOResult() != 0) return;
        // Set before the header is read, so that the destructor closes the file even when the
        // header turns out too short.
        open_ = true;
        i64 done = 0;
        sys::BlockRead(file_, &header_, kReliefHeaderSize, &done);
        if (IOResult() != 0 || done != kReliefHeaderSize) return;
        ValidateReliefHeader(header_);
        ok_ = header_.rows > 0 && header_.columns > 0;
    }
    // Closes the file if it was opened and drops any error of the closing itself, then puts back
    // the error that was waiting when the reader was made. The caller finds its I/O state as it
    // left it.
    ~TReliefReader() {
        if (open_) {
            sys::Close(file_);
            IOResult();
        }
        if (pending_ != 0) SetIOResult(pending_);
    }
    TReliefReader(const TReliefReader&) = delete;
    TReliefReader& operator=(const TReliefReader&) = delete;

    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return header_; }
    // n values of file row r from column c on; false on a short read or
    // a range outside the grid.
    bool Read(i32 r, i32 c, i32 n, i16* to) {
        // The whole run must lie within one row: with 100 columns, c = 98 and n = 2 pass, while n
        // = 3 is refused instead of running on into the next row.
        if (!ok_ || r < 0 || r >= header_.rows || c < 0 || n < 0 || c + n > header_.columns) return false;
        // A cell takes two bytes, so column c starts 2 * c bytes after the start of its row. The
        // sum is 64-bit, since offsets in a large grid can exceed 32 bits.
        sys::Seek(file_, ReliefRowOffset(header_.columns, r) + 2 * i64(c));
        i64 done = 0;
        sys::BlockRead(file_, to, 2 * i64(n), &done);
        return IOResult() == 0 && done == 2 * i64(n);
    }
    bool Value(i32 r, i32 c, i16& v) { return Read(r, c, 1, &v); }

private:
    TFile file_;
    TReliefHeader header_{};
    // The I/O error found waiting at opening, 0 if there was none.
    i32 pending_ = 0;
    // open_ says that a Close is due; ok_ says that the header was read and the grid has cells.
    bool open_ = false, ok_ = false;
};

// Fills the output values from ReliefScreenWindow and tells whether there is something to draw. At
// least two columns and two rows must be visible; on false the outputs must not be used for sizing
// buffers.
bool RdDrawable(const TReliefHeader& h, TReliefVisibleRange& range, i32& visible, i32& screenX, i32& pixelWidth) {
    if (h.rows < 1 || h.columns < 1) return false;
    ReliefScreenWindow(h, range, visible, screenX, pixelWidth);
    return range.LastColumn - range.FirstColumn > 0 && range.LastRow - range.FirstRow > 0 && pixelWidth > 0;
}

// Screen position of a grid point (row from the top).
void RdGridPointScreen(const TReliefHeader& h, i32 column, i32 row, i32& x, i32& y) {
    x = RdRound((f64(column) * h.dx + h.x0 - f64(ViewOriginX)) * f64(ViewScaleX)) + ViewLeft + 1;
    // Screen y grows downwards, so the height above y0 is taken off ViewBottom. In a grid of 100
    // rows, row 0 lies 99 * dy above y0 and row 99 lies at y0 itself.
    y = ViewBottom - RdRound((f64(h.rows - row - 1) * h.dy + h.y0 - f64(ViewOriginY)) * f64(ViewScaleY));
}

// A grid index of a world coordinate, clamped into 0..count - 1.
i32 RdClampedIndex(f64 v, i32 count) { return std::clamp(RdRound(v), 0, std::max(count - 1, 0)); }

// ---- Lit views ----

bool RdShadeLit(TReliefRaster& raster, const TVectorRecord& light, bool zeroBackground) {
    const TReliefHeader& h = raster.header;
    // Two bytes per cell, multiplied as f64 so that a huge grid cannot overflow the product. This
    // branch uses only the header, which is why DrawShadedReliefFile can call in with a raster
    // whose rows were not loaded.
    if (2.0 * f64(h.rows) * f64(h.columns) >= kReliefRasterByteLimit) {
        const std::string a = MessageText(kMsgLitTooLarge1, -39), b = MessageText(kMsgLitTooLarge2, -39);
        ShowInfo(a + "\r\n" + b);
        // The mode is stored as grey, so the next DrawRelief does not try the lit view again.
        SetReliefDisplayMode(kReliefModeGrey);
        LogCommand(kLitTooLargeLog, a + " " + b);
        return false;
    }
    const i32 rows = raster.Rows(), columns = raster.Columns();
    // The shading looks one cell to the right and one down, so it needs at least two rows and two
    // columns.
    if (rows < 2 || columns < 2 || raster.IsFloat()) return false;
    TReliefRaster lit;
    lit.header = h;
    if (!AllocLayerRows(lit)) return false;
    for (i32 p = 0; p < rows; ++p) std::fill_n(lit.Row(p), columns, i16(0));
    const f64 dx = h.dx, dy = h.dy, dz = h.dz;
    // The light is moved into grid coordinates: x from the left edge, y downwards from the top
    // edge, z from z0. With 100 rows, dy = 0.1, y0 = 0 and the light at y = 5000, ly is 10 - 5000
    // = -4990, far above the top edge.
    const f64 lx = f64(light.x) - h.x0, ly = f64(rows) * dy + h.y0 - f64(light.y), lz = f64(light.value) - h.z0;
    const f64 root2 = std::sqrt(2.0);
    i32 top = 0, p = 0;
    bool aborted = false;
    while (p < rows - 1 && !aborted) {
        const i16* c = raster.Row(p);
        const i16* n = raster.Row(p + 1);
        i16* out = lit.Row(p);
        const f64 b = f64(p) * dy;
        for (i32 i = 0; i + 1 < columns; ++i) {
            // A raw height of 0 counts as background and is marked -1. Computed brightness is 0 or
            // more, so a negative value cannot be mistaken for it, and RdDrawLit gives it its own
            // colour.
            if (zeroBackground && c[i] == 0) {
                out[i] = -1;
                continue;
            }
            const f64 d = f64(i) * dx, e = f64(c[i]) * dz;
            const f64 vx = lx - d, vy = ly - b, vz = lz - e;
            const f64 d2 = vx * vx + vy * vy + vz * vz;
            // The drops to the right and to the lower neighbour lean the direction towards the
            // side where the surface falls. On level ground nx and ny are 0 and it points straight
            // up.
            const f64 nx = e - f64(c[i + 1]) * dz, ny = e - f64(n[i]) * dz, nz = dx + dy;
            // The floor keeps the division below defined when the steps and drops are all close to
            // zero.
            const f64 n2 = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
            // Stretches the cell's direction to the length of the vector to the light, so that the
            // gap between the two tips depends on the angle alone.
            const f64 t = std::sqrt(d2 / n2);
            const f64 qx = t * nx - vx, qy = t * ny - vy, qz = t * nz - vz;  // Q - light
            // The gap divided by the light distance is 0 when both directions agree and root 2 at
            // a right angle, so brightness runs from 1.414 down to 0. A light placed exactly on
            // the cell has no direction and gives 0.
            f64 bright = d2 > 0 ? root2 - std::sqrt((qx * qx + qy * qy + qz * qz) / d2) : 0.0;
            // Cells turned away from the light come out negative and are set to 0. Written as a
            // negated comparison, the test catches NaN too.
            if (!(bright > 0)) bright = 0;
            // The largest brightness is 1.4142 * 16000 = 22627, which fits an i16.
            const i32 v = RdRound(bright * 16000.0);
            top = std::max(top, v);
            out[i] = i16(v);
        }
        // The last column has no right neighbour and repeats the one before it.
        out[columns - 1] = out[columns - 2];
        ++p;
        // Esc is looked at after a row is finished, so p is the number of complete rows when the
        // loop ends.
        aborted = EscPressed();
    }
    // The row where the loop ended repeats the last one computed; rows
    // below an Esc stay at brightness 0.
    if (p >= 1 && p < rows) std::copy_n(lit.Row(p - 1), columns, lit.Row(p));
    // From here the height limits in the header describe brightness, because RdDrawLit builds its
    // colour table from them.
    lit.header.zmin = i16(zeroBackground ? -1 : 0);
    lit.header.zmax = i16(top);
    raster = std::move(lit);
    return true;
}

// Draws a raster that already holds brightness. Negative cells take negativeIndex; the others go
// through the colour table.
void RdDrawLit(const TReliefRaster& raster, i32 negativeIndex) {
    const TReliefHeader& h = raster.header;
    const i32 rows = raster.Rows();
    if (rows == 0) return;
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    if (!RdDrawable(h, range, visible, screenX, pixelWidth)) return;
    auto table = std::make_unique<TColourTable64K>();
    BuildHeightColourTable(h.zmax, h.zmin, *table);
    auto map = std::make_unique<TColumnMap>();
    // The map counts columns from the first visible one, so range.FirstColumn is added on every
    // lookup.
    BuildRelativeColumnMap(pixelWidth, visible, *map, h.dx);
    std::vector<u8> pixels(std::size_t(pixelWidth), 0);
    const TGreyImage image{u16(pixelWidth), 1, pixels.data()};
    const i32 last = h.columns - 1;
    i32 shown = -1;
    for (i32 i = ViewTop + 1; i < ViewBottom; ++i) {
        const i32 r = ReliefRowOfScreenRow(h, i);
        if (r < 0) continue;
        // Zoomed in, several screen rows share a grid row and reuse its pixels. A row number at or
        // past the end builds nothing new and leaves the last pixels in place.
        if (r != shown && r < rows) {
            const i16* row = raster.Row(r);
            for (i32 k = 0; k < pixelWidth; ++k) {
                // Holding the column to the last one keeps the lookup inside the row when the map
                // reaches past the right edge.
                const i32 v = row[std::min(range.FirstColumn + (*map)[std::size_t(k)], last)];
                pixels[std::size_t(k)] = v < 0 ? u8(negativeIndex) : (*table)[std::size_t(std::min(v, 65535))];
            }
            shown = r;
        }
        if (shown >= 0) DrawGreyImage(screenX, i, image);
        if (r >= rows) break;  // the first row below the relief repeats the last
    }
}

// ---- Picks ----

// Reads the cell and its four neighbours (edges clamped).
bool RdReadCell(TReliefReader& file, i32 column, i32 row, TReliefCell& cell) {
    const TReliefHeader& h = file.Header();
    cell.header = h;
    cell.column = column;
    cell.row = row;
    cell.leftColumn = std::max(column - 1, 0);
    cell.rightColumn = std::min(column + 1, h.columns - 1);
    cell.aboveRow = std::max(row - 1, 0);
    cell.belowRow = std::min(row + 1, h.rows - 1);
    return file.Value(row, column, cell.value) && file.Value(row, cell.leftColumn, cell.left) &&
           file.Value(row, cell.rightColumn, cell.right) && file.Value(cell.aboveRow, column, cell.above) &&
           file.Value(cell.belowRow, column, cell.below);
}

// Drawn in XOR mode, so a second call with the same end points removes the line again. Every drawn
// band therefore needs a matching call before its end points are forgotten.
void RdRubberBand(f32 x1, f32 y1, f32 x2, f32 y2) {
    HideMouseCursor();
    SetDrawMode(kRopXor, i16(PaletteOffset));
    ViewMoveTo(x1, y1);
    ViewLineTo(x2, y2);
}

// The pick loop of both picks. plain: no prompt text, slopes, colours or
// options, the plain readout.
bool RdPick(const std::string& prompt, bool plain, f32& x, f32& y, const TReliefPickOptions& options, i32& column,
            i32& row, i32& value, i32& colour) {
    ShowInfoLine(0, plain ? std::string_view() : std::string_view(prompt), kReadoutBox, kReadoutText);
    TReliefReader file(CurrentReliefFile);
    if (!file.Ok()) {
        RestoreToolBar();
        return false;
    }
    const TReliefHeader& h = file.Header();
    const f64 scale = ColourScale(h.zmax, h.zmin);
    // No cell has the index -1, so the first valid position counts as a change and is read.
    i32 lastColumn = -1, lastRow = -1, c = -1, r = -1;
    i32 cellValue = PaletteOffset, cellColour = PaletteOffset;
    const bool band = options.rubberBand && !plain;
    f32 px = CursorRec.x, py = CursorRec.y;
    // The band must be on screen before the loop starts, since each move begins by erasing it at
    // px, py.
    if (band) RdRubberBand(x, y, px, py);
    do {
        ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
        if (c >= 0) {
            // Erase at the old end, take over the new cursor position, then draw there. Changing
            // px and py before the first call would leave the old line on the screen.
            if (band && (CursorRec.x != px || CursorRec.y != py)) {
                RdRubberBand(x, y, px, py);
                px = CursorRec.x;
                py = CursorRec.y;
                RdRubberBand(x, y, px, py);
            }
            // The file is read and the readout refreshed only when the cursor enters another cell,
            // not on every turn of the loop.
            if (c != lastColumn || r != lastRow) {
                lastColumn = c;
                lastRow = r;
                if (plain) {
                    i16 v = 0;
                    if (file.Value(r, c, v)) {
                        cellValue = v;
                        ShowReliefPointReadoutPlain(h, c, r, v);
                    }
                } else {
                    TReliefCell cell;
                    if (RdReadCell(file, c, r, cell)) {
                        cellValue = cell.value;
                        cellColour = HeightToPaletteIndex(cell.value, h.zmin, scale);
                        ShowReliefPointReadout(cell, options.absolute, cellColour, ReliefSlopeX(cell),
                                               ReliefSlopeY(cell));
                    }
                }
            }
        }
        // The button that is down here also ends the loop, so a click sets one mark. A pick with a
        // rubber band sets none.
        if (!plain && !band && options.markOnClick && MouseButtons() == kLeftButton && c >= 0)
            MarkPickedHeight(options.absolute, cellValue, h);
    } while (MouseButtons() == 0);
    // Takes the band off the screen whichever button ended the loop.
    if (band) RdRubberBand(x, y, px, py);
    // A click outside the view picks nothing.
    const bool picked = MouseButtons() == kLeftButton && c >= 0 && lastColumn == c && lastRow == r;
    if (picked) {
        // The result is the grid point and not the cursor position: with x0 = 0 and dx = 0.1, a
        // click at 0.52 falls in column 5 and returns 0.5.
        x = f32(f64(h.x0) + f64(c) * h.dx);
        y = f32(f64(h.y0) + f64(h.rows - 1 - r) * h.dy);
        column = c;
        row = r;
        value = cellValue;
        colour = cellColour;
    }
    RestoreToolBar();
    return picked;
}

}  // namespace

// ---- Display modes ----------------------------------------------------------------

TReliefDisplayMode ReliefDisplayMode() {
    u8 record[kReliefDisplayRecordBytes] = {};
    ReadParamRecord(kReliefDisplayRecord, record, std::min<i32>(kReliefDisplayRecordBytes, ParamRecordSize(kReliefDisplayRecord)));
    return record[kReliefDisplayModeByte];
}

// Reads the record, changes one byte and writes it back, because the slope contrast and the height
// limits live in the same record. A record too short to hold the mode byte is left alone.
void SetReliefDisplayMode(TReliefDisplayMode mode) {
    u8 record[kReliefDisplayRecordBytes] = {};
    const i32 n = std::min<i32>(kReliefDisplayRecordBytes, ParamRecordSize(kReliefDisplayRecord));
    if (n <= kReliefDisplayModeByte) return;
    ReadParamRecord(kReliefDisplayRecord, record, n);
    record[kReliefDisplayModeByte] = mode;
    WriteParamRecord(kReliefDisplayRecord, record, n);
}

// ---- Views ----------------------------------------------------------------------------

void DrawRelief() {
    switch (ReliefDisplayMode()) {
    case kReliefModeGrey0:
    case kReliefModeGrey: DrawGreyRelief(); break;
    case kReliefModeSlope: DrawSlopeShadedRelief(); break;
    // An index of 0 or below means the lit view without a background colour; a positive one is the
    // palette index for cells of height 0.
    case kReliefModeLit: DrawShadedReliefFile(CurrentReliefFile, -1); break;
    case kReliefModeGreyZero25: DrawGreyReliefZeroBackground(25); break;
    case kReliefModeGreyZero10: DrawGreyReliefZeroBackground(10); break;
    case kReliefModeLitZero25: DrawShadedReliefFile(CurrentReliefFile, 25); break;
    case kReliefModeLitZero10: DrawShadedReliefFile(CurrentReliefFile, 10); break;
    default: DrawGreyRelief(); break;  // a mode no menu gives: the grey picture
    }
    // Overlays come last, since the relief picture would otherwise paint over them.
    DrawReliefOverlays();
}

void DrawGreyReliefZeroBackground(i32 index) {
    TGreyReliefOptions o;
    o.zeroIndex = std::clamp(index, 0, 255);
    DrawGreyReliefFileWith(CurrentReliefFile, ViewTop + 1, ViewBottom, o);
}

bool UseShadedBackground() {
    // Only the plain lit mode counts. The two lit modes with a zero background give the grey
    // picture here.
    return ReliefDisplayMode() == kReliefModeLit && (BackgroundFlags & kShowRelief) != 0;
}

void DrawReliefBackground(const std::string& name) {
    if (UseShadedBackground())
        DrawShadedReliefFile(name, -1);
    else
        DrawGreyReliefFileContrast(name);
}

void DrawGreyReliefFileContrast(const std::string& name) {
    TGreyReliefOptions o;
    // The level is in tenths and its sign is ignored: both 15 and -15 give a contrast of 1.5.
    o.contrast = f32(std::abs(i32(BackgroundPaletteLevel))) / 10.0f;
    o.escTest = true;
    DrawGreyReliefFileWith(name, ViewTop + 1, ViewBottom, o);
}

// Draws the current relief with colours chosen by rule, which turns a height into a palette index
// or into a negative number for an unset pixel. False means only that the relief could not be
// opened. A relief out of view, a failed row read and Esc all return true.
bool DrawWorkReliefMapped(const TReliefPixelRule& rule, bool escTest) {
    TReliefReader file(CurrentReliefFile);
    if (!file.Ok()) return false;
    const TReliefHeader& h = file.Header();
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    if (!RdDrawable(h, range, visible, screenX, pixelWidth)) return true;
    auto map = std::make_unique<TColumnMap>();
    BuildRelativeColumnMap(pixelWidth, visible, *map, h.dx);
    // The screen window may reach past the right edge of the grid, so only the columns that exist
    // are read. Lookups below are held to count - 1 for the same reason.
    const i32 count = std::min(visible, h.columns - range.FirstColumn);
    std::vector<i16> values(std::size_t(std::max(count, 1)), 0);
    std::vector<u8> pixels(std::size_t(pixelWidth), 0), unset(std::size_t(pixelWidth), 0);
    bool anyUnset = false;
    i32 loaded = -1, drawn = 0;
    for (i32 i = ViewTop + 1; i <= ViewBottom; ++i) {
        const i32 r = ReliefRowOfScreenRow(h, i);
        if (r < 0) continue;
        if (r != loaded) {
            if (!file.Read(r, range.FirstColumn, count, values.data())) break;
            loaded = r;
            anyUnset = false;
            for (i32 k = 0; k < pixelWidth; ++k) {
                const i32 index = rule(values[std::size_t(std::min<i32>((*map)[std::size_t(k)], count - 1))]);
                // The sign is kept in a separate array because the pixel byte itself is clamped
                // and can no longer show it.
                unset[std::size_t(k)] = index < 0;
                anyUnset = anyUnset || index < 0;
                pixels[std::size_t(k)] = u8(std::clamp(index, 0, 255));
            }
        }
        DrawReliefPixelRow(screenX, i, pixels, unset, anyUnset);
        // Esc is polled on every eighth drawn row only.
        if (escTest && ++drawn % 8 == 0 && EscPressed()) break;
    }
    return true;
}

void DrawReliefCutLevel(f32 z) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // In ZSignMode z includes the z0 of the relief, which has to come off before dividing;
    // otherwise z is taken as measured from raw height 0.
    const f64 offset = ZSignMode ? f64(h.z0) : 0.0;
    // Converts the level to raw steps: z = -1.5 with no offset and dz = 0.01 gives -150. The clamp
    // keeps the cut within the heights named in the header.
    const i32 level = std::clamp(RdRound((f64(z) - offset) / f64(h.dz)), i32(h.zmin), i32(h.zmax));
    const i32 below = RdScaleTopIndex(), above = PaletteOffset;
    if (DrawWorkReliefMapped([=](i16 v) { return v < level ? below : above; }, true)) DrawReliefOverlays();
}

// Shows one cell per pixel from the upper left corner, without scaling. Whatever does not fit the
// rectangle is cut off at the right and at the bottom.
void DrawReliefRasterInRect(const TReliefRaster& raster, const TButtonRec& rect) {
    const i32 rows = raster.Rows();
    if (rows == 0 || raster.IsFloat()) return;
    const TReliefHeader& h = raster.header;
    auto table = std::make_unique<TColourTable64K>();
    BuildHeightColourTable(h.zmax, h.zmin, *table);
    // A raster of 101 columns fills at most 100 pixels, and a rectangle from 0 to 80 limits it to
    // 80.
    const i32 width = std::min(i32(h.columns) - 1, i32(rect.right) - i32(rect.left));
    if (width <= 0) return;
    std::vector<u8> pixels(std::size_t(width), 0), unset(std::size_t(width), 0);
    const i32 zmin = h.zmin;
    for (i32 y = rect.top + 1, j = 0; y < rect.bottom && j < rows; ++y, ++j) {
        const i16* row = raster.Row(j);
        bool anyUnset = false;
        for (i32 k = 0; k < width; ++k) {
            const i16 v = row[k];
            unset[std::size_t(k)] = v < kReliefUnsetBelow;
            anyUnset = anyUnset || v < kReliefUnsetBelow;
            // The subtraction is done in 32 bits. Its largest possible result, 32767 - (-32768) =
            // 65535, is exactly the last entry of the table.
            pixels[std::size_t(k)] = (*table)[std::size_t(std::clamp(v - zmin, 0, 65535))];
        }
        DrawReliefPixelRow(rect.left, y, pixels, unset, anyUnset);
    }
}

// Fills only the part inside the view. A rectangle lying wholly beside it has both edges clamped
// to the same border, so the final test fails and nothing is drawn.
void FillViewRect(i32 x1, i32 y1, i32 x2, i32 y2) {
    x1 = std::clamp<i32>(x1, ViewLeft, ViewRight);
    x2 = std::clamp<i32>(x2, ViewLeft, ViewRight);
    y1 = std::clamp<i32>(y1, ViewTop, ViewBottom);
    y2 = std::clamp<i32>(y2, ViewTop, ViewBottom);
    if (x1 < x2 && y1 < y2) GdiFillRect(x1, y1, x2, y2, kReliefShadowRgb);
}

void DrawReliefShadow() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.rows <= 1 || h.columns <= 1) return;
    TExtent3D e;
    ReliefHeaderExtent(h, e, true);
    i16 minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Screen y is flipped: after this minY is the lower edge of the relief on the screen and maxY
    // the upper one.
    WorldToScreen(e.min.x, e.min.y, minX, minY);
    WorldToScreen(e.max.x, e.max.y, maxX, maxY);
    // A corner at the low end of the i16 range is no usable screen position, so the shadow is left
    // out altogether.
    if (minX <= -32767 || minY <= -32767 || maxX <= -32767 || maxY <= -32767) return;
    // The right strip is 4 pixels wide and starts 3 below the upper edge; the strip after it runs
    // along the bottom from 3 right of the left edge. These offsets make it look like a shadow
    // thrown to the lower right.
    FillViewRect(maxX - 1, maxY + 3, maxX + 3, minY + 4);
    FillViewRect(minX + 3, minY - 1, maxX, minY + 4);
}

void DrawReliefOverlays() {
    // Zero-length segments draw no dot marks over the relief; the view's
    // own setting comes back afterwards.
    const u8 dots = DotMode;
    DotMode = 0;
    // A layer is drawn only if its file exists and holds more than one record.
    const auto drawable = [](const std::string& name) {
        return !name.empty() && sys::FileExists(name) && FileRecordCount(name) > 1;
    };
    if (ReliefObjectLayerVisible && drawable(ReliefObjectLayerFile))
        DrawVectorFile(ReliefObjectLayerFile, kRopCopy, kLayerOverlayColour, 0);
    if (ReliefShowParkedContours && drawable(kParkedContoursFile))
        DrawVectorFile(kParkedContoursFile, kRopCopy, kParkedOverlayColour, 0);
    DotMode = dots;
}

// ---- Slope view -----------------------------------------------------------------

i32 SlopeContrastFactor(u8 step) {
    // Steps outside 1..5 (a damaged record) take the nearest step.
    switch (step) {
    case 0:
    case 1: return 4;
    case 2: return 8;
    case 3: return 16;
    case 4: return 32;
    default: return 64;
    }
}

// Colours every cell by how much the height changes around it: level ground gets the top palette
// index and steeper ground a lower one, down to PaletteOffset. It needs the row above as well as
// the current one, so two row buffers are passed along.
void DrawSlopeShadedRelief() {
    TReliefReader file(CurrentReliefFile);
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    if (!RdDrawable(h, range, visible, screenX, pixelWidth) || h.zmax <= h.zmin) return;
    u8 record[kReliefDisplayRecordBytes] = {};
    ReadParamRecord(kReliefDisplayRecord, record, std::min<i32>(kReliefDisplayRecordBytes, ParamRecordSize(kReliefDisplayRecord)));
    // Scales height differences to the range of the relief. With factor 4 and a range of 2048
    // steps t is 1, so a difference of 10 steps lowers the index by 10. The range cannot be zero
    // here, as zmax <= zmin has already returned.
    const f64 t = f64(SlopeContrastFactor(record[kReliefSlopeContrastByte])) * 512.0 / f64(i32(h.zmax) - i32(h.zmin));
    auto map = std::make_unique<TColumnMap>();
    BuildScaledColumnMap(pixelWidth, visible, *map, f32(pixelWidth) / f32(visible - 1));
    // Both row buffers start with every byte at PaletteOffset; the column
    // right of the visible run keeps that value.
    const i16 fill = i16(u16(PaletteOffset) * 257u);
    // Multiplying by 257 puts the same byte into both halves of the value: 32 becomes 0x2020.
    std::vector<i16> prev(kReliefRowBufferValues, fill), cur(kReliefRowBufferValues, fill);
    std::vector<i32> value(std::size_t(visible), 0);
    std::vector<u8> pixels(std::size_t(pixelWidth), 0);
    const TGreyImage image{u16(pixelWidth), 1, pixels.data()};
    const i32 count = std::min(visible, h.columns - range.FirstColumn);
    const i32 top = RdPaletteColourCount(), floor = PaletteOffset;
    i32 loaded = -1;
    bool stop = false;
    for (i32 i = ViewTop + 1; !stop && i <= ViewBottom; ++i) {
        const i32 r = ReliefRowOfScreenRow(h, i);
        if (r < 0) continue;
        if (r != loaded) {
            // Zoomed out, grid rows are skipped and prev no longer holds the direct neighbour.
            // Going from row 10 to row 14, row 13 is read first, so that differences still span
            // one row.
            if (loaded >= 0 && loaded != r - 1) file.Read(r - 1, range.FirstColumn, count, prev.data());
            if (!file.Read(r, range.FirstColumn, count, cur.data())) {
                stop = true;  // the last row's pixels are shown once more
            } else {
                // The first row shown has nothing to compare with, so it is measured against
                // itself and its vertical difference is 0.
                if (loaded < 0) std::copy_n(cur.begin(), count, prev.begin());
                for (i32 j = 0; j < visible; ++j) {
                    // Reads one value past the visible run, which is why the buffers are larger
                    // than the run and filled beforehand. The horizontal difference comes from the
                    // row above and the vertical one from both rows: 3 and 4 give a steepness of
                    // 5.
                    const f64 gx = std::abs(i32(prev[std::size_t(j)]) - i32(prev[std::size_t(j) + 1]));
                    const f64 gy = std::abs(i32(cur[std::size_t(j)]) - i32(prev[std::size_t(j)]));
                    const i32 m = RdRound(std::sqrt(gx * gx + gy * gy));
                    value[std::size_t(j)] = std::max(top - RdRound(f64(m) * t), floor);
                }
                for (i32 k = 0; k < pixelWidth; ++k)
                    pixels[std::size_t(k)] = u8(value[std::size_t(std::min<i32>((*map)[std::size_t(k)], visible - 1))] & 0xFF);
                // The current row becomes the row above for the next one, which saves reading it
                // again when rows follow directly.
                std::copy_n(cur.begin(), count, prev.begin());
                loaded = r;
            }
        }
        if (loaded >= 0) DrawGreyImage(screenX, i, image);
        if (EscPressed()) break;
    }
}

// ---- Lit view -----------------------------------------------------------------------

TVectorRecord ReliefLight() { return TVectorRecord{12, kLightX, kLightY, kLightZ}; }

bool ShadeReliefPointLight(TReliefRaster& raster, const TVectorRecord& light) {
    return RdShadeLit(raster, light, false);
}

bool ShadeReliefPointLightZeroBackground(TReliefRaster& raster, const TVectorRecord& light) {
    return RdShadeLit(raster, light, true);
}

void DrawShadedRaster(const TReliefRaster& raster) { RdDrawLit(raster, kLitNegativeIndex); }

void DrawShadedRasterBackground(const TReliefRaster& raster, i32 index) { RdDrawLit(raster, std::clamp(index, 0, 255)); }

// Loads the relief, shades it and draws it. When shading is refused or stopped for lack of memory,
// the grey picture is drawn from the file, so the view does not stay empty.
void DrawShadedReliefFile(const std::string& name, i32 index) {
    if (name.empty() || CheckReliefFile(name) != TReliefCheck::Ok) return;
    TReliefRaster raster;
    if (!ReadReliefHeaderFile(name, raster.header)) return;
    const TVectorRecord light = ReliefLight();
    if (!ReliefRasterFits(raster.header)) {
        // Too large to load: the size test tells the user and switches the
        // display to grey; the relief is drawn grey now.
        ShadeReliefPointLight(raster, light);
        DrawGreyReliefFile(name, ViewTop + 1, ViewBottom);
        return;
    }
    ReadReliefRecord(name, raster);
    if (raster.Rows() == 0) return;
    // The shading and the drawing below must choose by the same test on index, since only the zero
    // background variant marks cells with -1 for the colour index to fill.
    const bool lit = index <= 0 ? ShadeReliefPointLight(raster, light) : ShadeReliefPointLightZeroBackground(raster, light);
    if (!lit) {
        DrawGreyReliefFile(name, ViewTop + 1, ViewBottom);
        return;
    }
    if (index <= 0)
        DrawShadedRaster(raster);
    else
        DrawShadedRasterBackground(raster, index);
}

// ---- Grid points ---------------------------------------------------------------------

void XorGridPointBox(const TReliefHeader& header, i32 column, i32 row, i32 left, i32 above, i32 right, i32 below) {
    i32 x = 0, y = 0;
    RdGridPointScreen(header, column, row, x, y);
    if (x - left < ViewLeft || y - above < ViewTop || x + right > ViewRight || y + below > ViewBottom) return;
    HideMouseCursor();
    SetDrawMode(kRopXor, XorColor);
    GdiFrameRect(x - left, y - above, x + right, y + below);
    CopyPenMode();
}

void FillGridPointBox(const TReliefHeader& header, i32 column, i32 row, i16 colour, i32 left, i32 above, i32 right,
                      i32 below) {
    i32 x = 0, y = 0;
    RdGridPointScreen(header, column, row, x, y);
    HideMouseCursor();
    SetFillStyle(1, colour);
    GdiRectangle(x - left, y - above, x + right, y + below);
}

// The base height maps to index 32, and results stay between 32 and the palette count. A height
// 500 steps above base with a factor of 0.2 gives 132. For a palette under 32 colours the lower
// bound wins.
i32 HeightToPaletteIndex(i32 h, i32 base, f64 factor) {
    const i32 v = RdRound(f64(h - base) * factor) + 32;
    return std::max(std::min(v, RdPaletteColourCount()), 32);
}

// Fills cells with left column, top row, right column and bottom row. An unreadable or empty
// relief leaves four zeros, which look the same as an area covering just the first cell.
void ReliefAreaToGrid(std::string_view name, const TExtent2D& extent, i32 cells[4]) {
    TReliefHeader h{};
    cells[0] = cells[1] = cells[2] = cells[3] = 0;
    if (!ReadReliefHeaderFile(name, h) || h.rows == 0 || h.columns == 0) return;
    const f64 x0 = h.x0, y0 = h.y0, dx = h.dx, dy = h.dy;
    cells[0] = RdClampedIndex((f64(extent.min.x) - x0) / dx, h.columns);
    // The smaller y gives the larger row number. With 100 rows, y0 = 0 and dy = 0.1, a lower edge
    // at y = 3 gives row 70 and an upper edge at y = 8 gives row 20.
    cells[3] = RdClampedIndex(f64(h.rows) - f64(RdRound((f64(extent.min.y) - y0) / dy)), h.rows);
    cells[2] = RdClampedIndex((f64(extent.max.x) - x0) / dx, h.columns);
    cells[1] = RdClampedIndex(f64(h.rows) - f64(RdRound((f64(extent.max.y) - y0) / dy)), h.rows);
}

void WorkReliefAreaToGrid(const TExtent2D& extent, i32 cells[4]) {
    std::string name;
    WorkReliefName(name);
    ReliefAreaToGrid(name, extent, cells);
}

bool CheckWorkReliefSanity() {
    TReliefHeader h{};
    // Without a readable header there is nothing to judge, and this counts as in order.
    if (!ReadWorkReliefHeader(h)) return true;
    TExtent3D e;
    ReliefHeaderExtent(h, e, false);
    // Negating <= makes NaN count as over the limit, which a plain > would let through. The !(h.dx
    // > 0) tests below rely on the same effect.
    const auto over = [](f64 v, f64 limit) { return !(std::fabs(v) <= limit); };
    const bool bad = over(h.x0, 10000) || over(h.y0, 10000) || over(h.z0, 1000) || !(h.dx > 0) || !(h.dy > 0) ||
                     !(h.dz > 0) || over(f64(e.max.x) - e.min.x, 10000) || over(f64(e.max.y) - e.min.y, 10000) ||
                     over(f64(e.max.value) - e.min.value, 1000);
    if (!bad) return true;
    // The user's relief goes to its backup first; the empty file takes its
    // place only when it went.
    std::string name;
    WorkReliefName(name);
    MoveWorkReliefToBak();
    if (!sys::FileExists(name)) CreateEmptyFile(name);
    LogCommand(kReliefSanityLog, "Fehler Reliefdatei!");
    return false;
}

// ---- Cursor readouts --------------------------------------------------------------

void ReliefCellAtCursor(i32 rows, i32 columns, f32 x0, f32 y0, f32 dx, f32 dy, i32& column, i32& row) {
    TrackViewCursor();
    if (MouseX >= ViewLeft && MouseX <= ViewRight && MouseY >= ViewTop && MouseY <= ViewBottom && rows > 0 &&
        columns > 0) {
        column = RdClampedIndex((f64(CursorRec.x) - x0) / f64(dx), columns);
        // With 100 rows, y0 = 0 and dy = 0.1, y = 9.9 gives 100 - 99 - 1 = row 0 and y = 0 gives
        // row 99.
        row = RdClampedIndex(f64(rows) - (f64(CursorRec.y) - y0) / f64(dy) - 1.0, rows);
    } else {
        column = -1;
        row = -1;
    }
}

f64 ReliefSlopeX(const TReliefCell& cell) {
    const f64 run = f64(cell.rightColumn - cell.leftColumn) * cell.header.dx;
    if (run == 0) return 0;
    return std::atan(f64(i32(cell.left) - i32(cell.right)) * cell.header.dz / run) * 180.0 / std::numbers::pi;
}

// Same method along y: positive where the row below on the screen is higher than the row above.
f64 ReliefSlopeY(const TReliefCell& cell) {
    const f64 run = f64(cell.belowRow - cell.aboveRow) * cell.header.dy;
    if (run == 0) return 0;
    return std::atan(f64(i32(cell.below) - i32(cell.above)) * cell.header.dz / run) * 180.0 / std::numbers::pi;
}

i16 ReadoutTextColour(i32 boxColour) {
    const i32 n = RdPaletteColourCount();
    // Picks the opposite end of the palette for contrast. With 232 colours the middle is 132:
    // boxes above it get text in index 32, the others in index 232.
    return i16(boxColour > (n - 32) / 2 + 32 ? 32 : n);
}

// Absolute heights include z0. Relative ones are measured from the highest point, so they are 0 at
// zmax and negative below: zmax = 500, value 300 and dz = 0.01 give -2.
f64 ReliefShownHeight(const TReliefHeader& h, i32 value, bool absolute) {
    return absolute ? f64(h.z0) + f64(value) * h.dz : f64(value - h.zmax) * h.dz;
}

namespace {

f64 RdCellX(const TReliefHeader& h, i32 column) { return f64(h.x0) + f64(column) * h.dx; }
// Inverse of the row formula in ReliefCellAtCursor: the last row lies at y0.
f64 RdCellY(const TReliefHeader& h, i32 row) { return f64(h.y0) + f64(h.rows - 1 - row) * h.dy; }
std::string RdRaw(i32 v) { return FormatReal(6, 0, f32(v)); }

}  // namespace

// The degree sign is written as the single byte 0xB0, so the string is in a one-byte character set
// and is not valid UTF-8.
std::string ReliefPointReadoutText(const TReliefCell& cell, bool absolute, f64 slopeX, f64 slopeY) {
    const TReliefHeader& h = cell.header;
    return "X=" + FormatReal(8, 3, f32(RdCellX(h, cell.column))) + "mm" + "  Y=" +
           FormatReal(8, 3, f32(RdCellY(h, cell.row))) + "mm" + "  Z=" +
           FormatReal(8, 4, f32(ReliefShownHeight(h, cell.value, absolute))) + "mm" + "  A=" +
           FormatReal(8, 2, f32(slopeX)) + "\xB0" + "  B=" + FormatReal(8, 2, f32(slopeY)) + "\xB0";
}

std::string ReliefPointRawText(const TReliefCell& cell) {
    return "px=" + RdRaw(cell.column) + " py=" + RdRaw(cell.row) + " pzl=" + RdRaw(cell.left) + " pz=" +
           RdRaw(cell.value) + " pzr=" + RdRaw(cell.right) + " pzo=" + RdRaw(cell.above) + " pzu=" + RdRaw(cell.below);
}

void ShowReliefPointReadout(const TReliefCell& cell, bool absolute, i32 colour, f64 slopeX, f64 slopeY) {
    // The box takes the palette colour of the cell's height, so the readout also serves as a
    // colour sample; the raw values next to it keep fixed colours.
    CellText(1, 2, ReliefPointReadoutText(cell, absolute, slopeX, slopeY), i16(colour), ReadoutTextColour(colour), false);
    CellText(1, 1, ReliefPointRawText(cell), kReadoutBox, kReadoutText, false);
}

// Z is the raw value times dz, with neither z0 nor zmax taken into account, so it can differ from
// both forms of ReliefShownHeight.
std::string ReliefPointReadoutPlainText(const TReliefHeader& h, i32 column, i32 row, i16 value) {
    return "X=" + FormatReal(8, 3, f32(RdCellX(h, column))) + "mm" + "  Y=" + FormatReal(8, 3, f32(RdCellY(h, row))) +
           "mm" + "  Z=" + FormatReal(8, 4, f32(f64(value) * h.dz)) + "mm";
}

void ShowReliefPointReadoutPlain(const TReliefHeader& h, i32 column, i32 row, i16 value) {
    CellBoxText(1, 2, ReliefPointReadoutPlainText(h, column, row, value), kReadoutText, kReadoutBox);
    CellBoxText(1, 1, "px=" + RdRaw(column) + " py=" + RdRaw(row) + " pz=" + RdRaw(value), kReadoutText, kReadoutBox);
}

std::string ReliefCellReadoutText(const TReliefHeader& h, i32 column, i32 row, bool flag, i16 value) {
    const f64 z = f64(value) * h.dz + (flag ? f64(h.z0) : 0.0);
    return "RX=" + FormatReal(8, 3, f32(RdCellX(h, column))) + "  RY=" + FormatReal(8, 3, f32(RdCellY(h, row))) +
           "  RZ=" + FormatReal(8, 4, f32(z));
}

void ShowReliefCellReadout(const TReliefHeader& h, i32 column, i32 row, bool flag, i32 colour, i32 textColumn,
                           i32 textRow, i16 value) {
    CellText(textColumn, textRow, ReliefCellReadoutText(h, column, row, flag, value), i16(colour),
             ReadoutTextColour(colour), false);
}

// Takes the text colour before the box colour, while CellText expects the box colour first; mixing
// up the two orders swaps the colours.
void CellBoxText(i32 column, i32 row, const std::string& text, i16 textColour, i16 boxColour) {
    CellText(column, row, text, boxColour, textColour, false);
}

// ---- Picks and height inputs ------------------------------------------------------------

bool PickReliefPoint(const std::string& prompt, f32& x, f32& y, const TReliefPickOptions& options, i32& column,
                     i32& row, i32& value, i32& colour) {
    return RdPick(prompt, false, x, y, options, column, row, value, colour);
}

bool PickReliefPointPlain(f32& x, f32& y, i32& column, i32& row, i32& value) {
    i32 colour = 0;
    return RdPick(std::string(), true, x, y, TReliefPickOptions{}, column, row, value, colour);
}

// The mark goes to the cursor position and not to the snapped grid point. Its label stands 6
// pixels to the right and 4 up.
void MarkPickedHeight(bool absolute, i32 value, const TReliefHeader& header) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, kPickMarkColour);
    DrawPointMark(kPickMarkType, CursorRec.x, CursorRec.y);
    i32 sx = 0, sy = 0;
    WorldToScreen32(CursorRec.x, CursorRec.y, sx, sy);
    TextOutSmall(sx + 6, sy - 4, FormatReal(0, 3, f32(ReliefShownHeight(header, value, absolute))));
}

bool PickReliefValue(i32& value, i32& colour, bool mark, bool absolute) {
    // The undo step is made before the pick, so it is there even when the user then cancels.
    PushReliefUndo();
    f32 x = 0, y = 0;
    i32 column = 0, row = 0;
    TReliefPickOptions o;
    o.markOnClick = mark;
    o.absolute = absolute;
    return PickReliefPoint(std::string(), x, y, o, column, row, value, colour);
}

bool PickReliefHeight(bool mark, bool absolute, f32& height) {
    // The pick loop ends on whatever button is down, so a button still held from an earlier click
    // would otherwise be taken as the pick.
    WaitMouseRelease();
    i32 value = 0, colour = 0;
    // The button state is read once more after the pick; unless it still reports the left button,
    // height stays as it was.
    if (!PickReliefValue(value, colour, mark, absolute) || MouseButtons() != kLeftButton) return false;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    height = f32(ReliefShownHeight(h, value, absolute));
    return true;
}

void InputReliefValue(const std::string& prompt, f32& value, i16 textRow, bool absolute) {
    u8 result = 0;
    StepperDialog(prompt, textRow, value, -9999.0f, 9999.0f, 0.1f, result);
    // Result 9 from the dialog leads on to a pick in the view. If that fails, value keeps what the
    // dialog left in it.
    if (result == 9) PickReliefHeight(true, absolute, value);
}

namespace {

void RdSliderWithPick(i16 textRow, const std::string& prompt, f32& value, f32 trackLow, f32 trackHigh, f32 low,
                      f32 high) {
    u8 result = 0;
    SliderDialogEx(textRow, prompt, value, trackLow, trackHigh, low, high, result);
    if (result != 9) return;
    f32 picked = 0;
    // The picked height is absolute and may lie outside the slider, hence the clamp. It needs low
    // <= high, which both callers ensure.
    if (PickReliefHeight(true, true, picked)) value = std::clamp(picked, low, high);
}

}  // namespace

void InputReliefValueRange(i16 textRow, const std::string& prompt, f32& value, f32 minimum, f32 maximum) {
    // The track ends are passed as given and may run backwards, while the limits are put in order.
    RdSliderWithPick(textRow, prompt, value, minimum, maximum, std::min(minimum, maximum), std::max(minimum, maximum));
}

void ReliefHeightLimits(f32& a, f32& b) {
    // Starting values, replaced by what the read delivers. The two limits are the first eight
    // bytes of the display record.
    f32 v[2] = {50.0f, 10.0f};
    ReadParamRecord(kReliefDisplayRecord, v, i32(sizeof v));
    a = v[0];
    b = v[1];
}

void InputReliefHeight(i16 textRow, const std::string& prompt, f32& value) {
    f32 a = 0, b = 0;
    ReliefHeightLimits(a, b);
    // The limits are symmetric around 0. For a = 50 and b = 10 both track and limits run from -10
    // to 10; for a = -20 and b = 10 the limits widen to -20 to 20 while the track stays.
    const f32 l = std::fabs(std::min(a, b));
    RdSliderWithPick(textRow, prompt, value, -b, b, -l, l);
}

// Gives the absolute height of the grid point nearest to x, y, without interpolation; points
// outside the relief take the nearest edge cell. If the file is refused or the read fails, z keeps
// its old value, so callers should set it first. The file is opened on every call, which is slow
// in a loop.
void ReliefHeightAt(f32& z, f32 x, f32 y) {
    TReliefReader file(CurrentReliefFile);
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    const i32 column = RdClampedIndex((f64(x) - h.x0) / f64(h.dx), h.columns);
    const i32 row = RdClampedIndex(f64(h.rows) - (f64(y) - h.y0) / f64(h.dy) - 1.0, h.rows);
    i16 v = 0;
    if (file.Value(row, column, v)) z = f32(f64(h.z0) + f64(v) * h.dz);
}

}  // namespace quor
