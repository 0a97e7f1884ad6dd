// The working relief on screen. The display mode of parameter record 58
// (byte 10) chooses the picture DrawRelief draws: grey, grey with the zero
// heights in a colour of their own, the slope view, or the view lit by a
// fixed point light; the contours of the relief workspace are drawn over
// it. Beside them: a relief file behind the drawing, the cut-level picture,
// a raster in a screen rectangle, the drop shadow of the relief's
// rectangle, marker boxes at grid points, the height-to-palette rule,
// world rectangles as grid cells and the sanity check of the working
// relief.
//
// While a relief tool waits for a point or a height, the cell under the
// cursor is shown in the top strip (position, height, slopes); the picks
// and the height inputs (typed, stepped, slid or picked) are here too.
//
// The screen window, column maps and row mapping are GreyReliefWindow's.
// Every view reads its file itself, row by row, and keeps nothing between
// redraws. docs/relief-display.md describes the modes and the pixels.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"

namespace quor {

// ---- Display modes ----------------------------------------------------------------

// Parameter record 58 byte 10.
using TReliefDisplayMode = u8;
constexpr TReliefDisplayMode kReliefModeGrey0 = 0, kReliefModeGrey = 1, kReliefModeSlope = 2,
                             kReliefModeLit = 3, kReliefModeGreyZero25 = 10, kReliefModeGreyZero10 = 11,
                             kReliefModeLitZero25 = 30, kReliefModeLitZero10 = 31;
constexpr i16 kReliefDisplayRecord = 58;
constexpr i32 kReliefDisplayRecordBytes = 127;
constexpr i32 kReliefDisplayModeByte = 10, kReliefSlopeContrastByte = 11;

// The mode of record 58.
TReliefDisplayMode ReliefDisplayMode();
void SetReliefDisplayMode(TReliefDisplayMode mode);

// Overlay flag: the parked contours ("VekArZw.TMP") are drawn over the
// relief view (1 at start).
extern u8 ReliefShowParkedContours;
constexpr const char* kParkedContoursFile = "VekArZw.TMP";
void InitReliefDisplay();

// ---- Views of the working relief and of relief files ---------------------------------

// The working relief in the mode of record 58 (a mode outside the table
// draws the grey picture), then the overlays.
void DrawRelief();
// The grey view with height 0 in palette index `index`.
void DrawGreyReliefZeroBackground(i32 index);
// A relief file behind the drawing: lit when UseShadedBackground, else grey
// with the background contrast.
void DrawReliefBackground(const std::string& name);
// Record 58 is in the lit mode 3 and the working relief is the drawing's
// background.
bool UseShadedBackground();
// The grey view of a relief file with the contrast factor
// |BackgroundContrast| / 10.
void DrawGreyReliefFileContrast(const std::string& name);
// The working relief in two colours: below the level (mm) and at or above.
void DrawReliefCutLevel(f32 z);
// The working relief row by row, each value shown in the palette index the
// rule gives (below 0: the view's background); esc tests Esc every eighth
// row. A refused relief draws nothing and gives false.
using TReliefPixelRule = std::function<i32(i16 value)>;
bool DrawWorkReliefMapped(const TReliefPixelRule& rule, bool escTest);
// A raster (top row first) one grid point per pixel into a screen
// rectangle (left, top, right, bottom of the record).
void DrawReliefRasterInRect(const TReliefRaster& raster, const TButtonRec& rect);
// The four-pixel drop shadow along the right and bottom edge of the working
// relief's rectangle.
void DrawReliefShadow();
// A screen rectangle clipped to the view, filled in the shadow colour.
void FillViewRect(i32 x1, i32 y1, i32 x2, i32 y2);
constexpr i32 kReliefShadowRgb = 0x965050;  // Windows order: red 0x50, green 0x50, blue 0x96
// The contours of the relief workspace's layer and the parked contours.
void DrawReliefOverlays();

// ---- Shading views ---------------------------------------------------------------

// The light of the lit views: kind 12 at (-5000, 5000, 6000) mm.
TVectorRecord ReliefLight();
// The slope view of the working relief (mode 2).
void DrawSlopeShadedRelief();
// The contrast factor of record 58 byte 11: 1 -> 4, 2 -> 8, 3 -> 16,
// 4 -> 32, 5 -> 64; 0 counts as 1 and a step above 5 as 5.
i32 SlopeContrastFactor(u8 step);
// The lit view of a relief file. index <= 0: brightness below 0 in palette
// index 25, zero heights not marked; index > 0: zero heights in that index.
// A file that CheckReliefFile refuses draws nothing; one too large to load
// switches the display to grey (see ShadeReliefPointLight) and is drawn grey.
void DrawShadedReliefFile(const std::string& name, i32 index);
// The heights of a raster loaded from a file (top row first) become the
// brightness 0..22627 under the light. A raster of 2^30 bytes or more is
// left as it is, the display switched to grey, the user told (texts 4105,
// 4106) and the log written (1105); one under 2 x 2 is left as it is. Rows
// not reached after an Esc get brightness 0. True when shaded.
bool ShadeReliefPointLight(TReliefRaster& raster, const TVectorRecord& light);
// The same with -1 for every point of height 0 (zmin becomes -1).
bool ShadeReliefPointLightZeroBackground(TReliefRaster& raster, const TVectorRecord& light);
// A brightness raster into the view: negative values in index 25 (or the
// given index), others through the colour table.
void DrawShadedRaster(const TReliefRaster& raster);
void DrawShadedRasterBackground(const TReliefRaster& raster, i32 index);

// ---- Grid points on the screen -------------------------------------------------------

// XOR outline of a box around a grid point's screen position (row from the
// top); nothing when the box leaves the view.
void XorGridPointBox(const TReliefHeader& header, i32 column, i32 row, i32 left, i32 above, i32 right, i32 below);
// The same box filled in a colour code, without the view test.
void FillGridPointBox(const TReliefHeader& header, i32 column, i32 row, i16 colour, i32 left, i32 above, i32 right,
                      i32 below);
// round((h - base) * factor) + 32 within 32..PaletteColourCount.
i32 HeightToPaletteIndex(i32 h, i32 base, f64 factor);
// Grid cells of a world rectangle: cells[0] first column, [1] top row,
// [2] last column, [3] bottom row (rows from the top, all clamped into the
// grid); all 0 for a file without rows or columns.
void ReliefAreaToGrid(std::string_view name, const TExtent2D& extent, i32 cells[4]);
void WorkReliefAreaToGrid(const TExtent2D& extent, i32 cells[4]);
// A working relief whose header holds absurd values is moved to its backup
// and replaced by an empty file (logged under 9944). True when it passed.
bool CheckWorkReliefSanity();
constexpr u16 kReliefSanityLog = 9944;

// ---- Cursor readouts and picks ---------------------------------------------------------

// The cell under the mouse after one tracking step; -1 and -1 when the
// mouse is outside the graphic view.
void ReliefCellAtCursor(i32 rows, i32 columns, f32 x0, f32 y0, f32 dx, f32 dy, i32& column, i32& row);
// What the readouts need of a cell: the header, the cell, its value and
// those of its neighbours (edges clamped).
struct TReliefCell {
    TReliefHeader header{};
    i32 column = 0, row = 0;
    i16 value = 0, left = 0, right = 0, above = 0, below = 0;
    i32 leftColumn = 0, rightColumn = 0, aboveRow = 0, belowRow = 0;
};
// Slope angles in degrees through the cell (0 for a run of 0).
f64 ReliefSlopeX(const TReliefCell& cell);
f64 ReliefSlopeY(const TReliefCell& cell);
// Text colour on a readout box: 32 on light boxes, PaletteColourCount on
// dark ones.
i16 ReadoutTextColour(i32 boxColour);
// The readout lines of a cell (character rows 2 and 1 of the top strip).
std::string ReliefPointReadoutText(const TReliefCell& cell, bool absolute, f64 slopeX, f64 slopeY);
std::string ReliefPointRawText(const TReliefCell& cell);
void ShowReliefPointReadout(const TReliefCell& cell, bool absolute, i32 colour, f64 slopeX, f64 slopeY);
std::string ReliefPointReadoutPlainText(const TReliefHeader& header, i32 column, i32 row, i16 value);
void ShowReliefPointReadoutPlain(const TReliefHeader& header, i32 column, i32 row, i16 value);
std::string ReliefCellReadoutText(const TReliefHeader& header, i32 column, i32 row, bool flag, i16 value);
void ShowReliefCellReadout(const TReliefHeader& header, i32 column, i32 row, bool flag, i32 colour,
                           i32 textColumn, i32 textRow, i16 value);
// Box text in character cells (CellText's box and text).
void CellBoxText(i32 column, i32 row, const std::string& text, i16 textColour, i16 boxColour);
// The height of value v shown to the user: absolute z0 + v dz, else
// (v - zmax) dz.
f64 ReliefShownHeight(const TReliefHeader& header, i32 value, bool absolute);

// The pick options.
struct TReliefPickOptions {
    bool rubberBand = false;
    bool markOnClick = false;
    bool absolute = false;
};
// Runs until a button: true for the left button over the view, with the
// cell's world position, column, row, value and colour. A click outside the
// view, another button, or a working relief that is missing or damaged
// gives false and leaves the outputs as they were (value and colour start
// at PaletteOffset when the relief was readable).
bool PickReliefPoint(const std::string& prompt, f32& x, f32& y, const TReliefPickOptions& options, i32& column,
                     i32& row, i32& value, i32& colour);
bool PickReliefPointPlain(f32& x, f32& y, i32& column, i32& row, i32& value);
// The mark of a pick: point mark 6 and the height beside the cursor.
void MarkPickedHeight(bool absolute, i32 value, const TReliefHeader& header);
// One undo level, then a pick without prompt or rubber band.
bool PickReliefValue(i32& value, i32& colour, bool mark, bool absolute);
// The picked height in mm (absolute or relative); false and the height as
// it was when nothing was picked.
bool PickReliefHeight(bool mark, bool absolute, f32& height);
// The stepper for a height (-9999..9999, step 0.1); result 9 picks it.
void InputReliefValue(const std::string& prompt, f32& value, i16 textRow, bool absolute);
// A slider over min..max; a pick is clamped to it.
void InputReliefValueRange(i16 textRow, const std::string& prompt, f32& value, f32 minimum, f32 maximum);
// A slider over -B..B, typed and picked values within -L..L, L = min(A, B)
// of record 58's first two reals.
void InputReliefHeight(i16 textRow, const std::string& prompt, f32& value);
// Record 58's two height limits A and B (bytes 0 and 4).
void ReliefHeightLimits(f32& a, f32& b);
// z0 + v dz of the grid point nearest to (x, y), clamped into the grid; z
// unchanged when the working relief is missing or damaged.
void ReliefHeightAt(f32& z, f32 x, f32 y);

// Texts.
constexpr i16 kMsgLitTooLarge1 = 4105, kMsgLitTooLarge2 = 4106;
constexpr u16 kLitTooLargeLog = 1105;

}  // namespace quor
