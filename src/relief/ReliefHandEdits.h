// Editing the working relief by hand: the rules and whole-relief rewrites
// behind the interactive commands (ReliefHandEditCommands): the point edit
// rules, the cells of a straight height line, the height-range
// replacement, the ramp that tilts the relief, the ramps that level it by
// two or three picked points, the row stagger, the brush block and the
// polylines of a height section.
//
// Unset heights (-32767 and below) are never turned into heights by a
// rule that computes from the old value, and are left out of every height
// range written to a header. The whole-relief rewrites write the new
// relief beside the working relief and put it in place only when whole:
// the former working relief then becomes "RELAR0.BAK"; a refused or failed
// rewrite leaves the working relief as it was.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"

namespace quor {

// ---- Point and line editing ----------------------------------------------------

// 0 set, 1 raise to, 2 lower to, 3 add, 4 subtract, 5 approach the top,
// 6 reduce.
using TPointEditMode = u8;
constexpr TPointEditMode kPointEditModes = 7;
// The value the mode writes on v with the reference value (raw units);
// false when it writes nothing. Modes 3 to 6 leave unset cells alone.
bool PointEditValue(TPointEditMode mode, i32 v, i32 reference, i32 zmax, i16& out);

struct THeightLineCell {
    i32 column = 0, row = 0;
    i16 value = 0;
};
// The cells a height line from (c1, r1, z1) to (c2, r2, z2) writes: the
// intermediate cells with interpolated values, or (c2, r2) alone with z2
// for neighbouring or equal cells.
std::vector<THeightLineCell> HeightLineCells(i32 c1, i32 r1, i32 z1, i32 c2, i32 r2, i32 z2);

// The working relief opened on one channel for reading and writing cells
// and rows (file row 0 the top row).
class TReliefCellChannel {
public:
    // Opens the file when its structure holds (CheckReliefFile).
    explicit TReliefCellChannel(std::string_view name);
    ~TReliefCellChannel();
    TReliefCellChannel(const TReliefCellChannel&) = delete;
    TReliefCellChannel& operator=(const TReliefCellChannel&) = delete;

    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return header_; }
    bool Read(i32 column, i32 row, i16& value);
    bool Write(i32 column, i32 row, i16 value);
    // count values of a row from a column on.
    bool ReadSpan(i32 column, i32 row, i32 count, i16* values);
    bool WriteSpan(i32 column, i32 row, i32 count, const i16* values);

private:
    bool Inside(i32 column, i32 row, i32 count) const;
    TFile file_;
    TReliefHeader header_{};
    bool open_ = false, ok_ = false;
};

// ---- Whole-relief corrections ------------------------------------------------------

// Every value within lo..hi becomes the new value (kept within
// -32766..32767); the header's range is taken from the set values
// afterwards. False when nothing was written.
bool ReplaceReliefRange(i32 lo, i32 hi, i32 value);
// The ramp: every set value gains round(r gy) + round(c gx) with the f32
// steps gx = rx / (columns - 1) and gy = ry / (rows - 1) (no ramp along an
// axis of one cell), then all values are lowered by the new minimum, so the
// range runs from 0. A ramped range that does not fit 0..32767 is refused
// with message 13001 and nothing changes. Pushes one undo level when it
// writes. True when the relief was rewritten.
bool AddReliefRamp(i32 rx, i32 ry);
// The rises of a tilt by an angle (degrees, towards the direction in
// degrees, 0 along +x, 90 along +y) over the relief's extent from its
// first to its last column and row, so that the relief slopes by that
// angle: rx = tan(angle cos dir) (columns - 1) dx / dz, ry = -tan(angle sin
// dir) (rows - 1) dy / dz (the file's first row is the top one). No rise
// along an axis of one cell.
void TiltAngleRises(const TReliefHeader& header, f64 angle, f64 direction, i32& rx, i32& ry);
// The rises that bring two picked cells to the same height, along x (the
// left point's height minus the right one's, over the columns) or along y
// (the upper point's minus the lower one's, over the rows). False when both
// lie in one column (x) or one row (y).
bool LevelTwoPointsRamp(bool alongX, i32 c1, i32 r1, i32 z1, i32 c2, i32 r2, i32 z2, i32 columns, i32 rows, i32& rx,
                        i32& ry);
// A picked cell with its raw height.
struct TGridPick {
    i32 column = 0, row = 0, value = 0;
};
// The height of the plane through the three picks at a grid position
// (column, row): interpolated through the crossing of the line P1-P2 with
// the line P3-Q, or the nearest pick when the lines do not cross. False
// when the crossing falls on P3 (the levelling is cancelled).
bool PlaneHeightAt(const TGridPick picks[3], f64 column, f64 row, f64& height);
// The rises that level the plane through three picks; false when the
// picks lie in one column or one row, or P1 equals P2.
bool LevelThreePointsRamp(const TGridPick picks[3], i32 columns, i32 rows, i32& rx, i32& ry);
// Every second row shifted one cell to the right (the even rows, or the
// odd ones with odd set), the relief one column wider: the shifted rows
// repeat their first value, the others their last. Refused (message 13000)
// for a relief of 65534 columns; a short read (13002), a short write (8) or Esc
// leave the working relief as it was. Pushes one undo level when it runs.
bool StaggerReliefRows(bool odd);

// ---- The brush --------------------------------------------------------------------

// 1 mean, 2 maximum, 3 minimum.
constexpr u8 kBrushMean = 1, kBrushMax = 2, kBrushMin = 3;
// The block of n x n cells whose top-left cell is one column left and one
// row above the cell (column, row), moved inside the grid, and cut to the
// grid when the relief has fewer than n columns or rows.
void BrushBlock(i32 column, i32 row, i32 n, i32 columns, i32 rows, i32& firstColumn, i32& firstRow, i32& width,
                i32& height);
// The new value of a block over its set values (mean truncated toward
// zero); false when every value is unset.
bool BrushBlockValue(u8 mode, const i16* values, i32 count, i16& value);

// ---- Height sections ----------------------------------------------------------------

// The polylines of a row's section in the drawing: x = x0 + i dx, y = y0 +
// v dz, a move-to (kind 11) at each start and line-to records (kind 10)
// after it. An unset cell ends a polyline; a run of one set cell gives none.
void SectionLineRecords(const TReliefHeader& header, const i16* row, std::vector<TVectorRecord>& records);

// Texts.
// (27 and 28 of the original numbering hold other texts here.)
constexpr i16 kMsgTiltOutOfRange = 13001, kMsgStaggerRead = 13002, kMsgStaggerWrite = 8, kMsgStaggerTooWide = 13000;

}  // namespace quor
