// The layout limits: the plate on which the job is laid out, with its zero
// point at a corner, an edge centre, the centre or anywhere; and the
// computations of the functions that relate the drawing to it (fitting,
// centring, the drag outline).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The zero-point code of a box: per axis the minimum, the centre or the
// maximum when it lies within 0.001 of 0 (tested in this order); x adds 12,
// 26 or 18, y 0x40, 0x80 or 0xC0 (bottom, middle, top). 0 when the origin
// lies on none of the nine points.
u8 ZeroPointCodeOf(const TExtent2D& box);
// The code of LayoutLimits.
u8 ZeroPointCodeOfLimits();

// The zero-point buttons of the layout-limits dialog: 19-21 the top row,
// 22-24 the middle, 25-27 the bottom (left, centre, right), 28 the free
// origin.
constexpr int kZeroPointFirst = 19, kZeroPointFree = 28;
// The button of a zero-point code; the free origin for 0 or a code that
// names none of the nine points.
int ZeroPointButtonOfCode(u8 code);
// The width applied by the button's column (left 0..w, centre -w/2..w/2,
// right -w..0) and the height by its row (top -h..0, middle -h/2..h/2,
// bottom 0..h). The free origin leaves the box alone.
void ApplyZeroPointWidth(TExtent2D& box, int button, f32 width);
void ApplyZeroPointHeight(TExtent2D& box, int button, f32 height);

// Minimum and maximum swapped per axis where they are inverted.
void NormaliseLimits(TExtent2D& box);
// Both the width and the height (taken absolute) are at least min.
bool LimitsHaveArea(const TExtent2D& box, f32 min);

// The layout options: bit 1 the margin box with its four values (left,
// bottom, right, top), bit 2 the centre lines, bit 4 the origin mark.
constexpr u8 kOptionMargins = 1, kOptionCentreLines = 2, kOptionOriginMark = 4;
f32 LayoutOptionValue(int k);  // k 0..3
void SetLayoutOptionValue(int k, f32 value);

// The view flags of parameter record 3 (byte 10) after a commit: bits 4 and
// 5 from the flags in memory, bit 6 the limits shown, the others kept.
u8 ViewFlagsWithLimits(u8 recordFlags, u8 memoryFlags, bool shown);

// The offset that puts the centre of the extent on the centre of the
// limits.
void CentringOffset(const TExtent2D& limits, const TExtent2D& extent, f64& dx, f64& dy);
// The limits of the same size centred on the origin, and the offset that
// carries the old limits there.
void OriginCentring(const TExtent2D& limits, TExtent2D& centred, f64& dx, f64& dy);
// The extent is 0.01 mm or less wide or high.
bool ExtentTooThin(const TExtent2D& extent);

// The outline that follows the cursor while the drawing is placed: the
// extent's box as five points and a sample of the drawing's records.
constexpr std::size_t kDragSampleMax = 20000;
constexpr f64 kDragTurnStep = 0.5235988;  // 30 degrees
struct TDragOutline {
    std::array<TQ2RRecord, 5> box{};  // lower-left, lower-right, upper-right, upper-left, lower-left
    std::vector<TVectorRecord> sample;
    TExtent2D extent{};  // moved with the outline, never turned
    f64 angle = 0;       // accumulated turn
};
// The box of the extent and up to kDragSampleMax records of the files read
// in order.
void StartDragOutline(TDragOutline& o, const TExtent2D& extent, const std::vector<std::string>& files);
// Moves the box, the extent and the sample's points (RecordHoldsPoint);
// every other record stays.
void MoveDragOutline(TDragOutline& o, f64 dx, f64 dy);
// Turns the box and the sample's points about the centre of the moved
// extent by the angle, which is added to the accumulated one.
void TurnDragOutline(TDragOutline& o, f64 angle);

}  // namespace quor
