// The slope form's tool (commands 1721 three points and 1777 four points,
// the re-edit and rebuild of "SCHRÄG" objects): the points as numbered
// markers moved with the mouse, their heights on a slider, the position
// letter, the form switch, the combine mode (SKAL offered), preview and
// apply on the common pattern of the relief tools.
#pragma once

#include <cstddef>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief_forms/SlopeForm.h"

namespace quor {

constexpr i16 kSlope3Command = 1721, kSlope4Command = 1777;
// Texts of the menu.
constexpr i16 kMsgSlopeTitle = 1949, kMsgSlopeHeight = 1954, kMsgSlopeMove = 1965;

// The points with the unset heights among the first count taken from the
// working relief at the point.
TSlopePoints SlopeWithHeights(TSlopePoints points, std::size_t count);

// Unset heights taken from the relief (the four-point form's too: a stored
// line may carry them); then a layer opened, filled, closed with the mode
// (merged, kept as ROSICH.TMR) and a refusal reported. The letter only says how the points
// are stored; they are absolute here.
void ComputeSlope3(const TSlopePoints& points, TCombineMode mode, char letter, bool progress);
void ComputeSlope4(const TSlopePoints& points, TCombineMode mode, char letter, bool progress);

// The tool: isNew 1 a new object from the contour pool (form 1 three
// points, 0 four), 0 the re-edit of the object in VekAR1.TMP (its stored
// P4 decides the form).
void ReliefToolSlope(u8 isNew, u8 form);
// The object types' tool slot (the re-edit passes the three-point form).
void SlopeFormTool(u8 flag);
void NewSlope3();
void NewSlope4();
// The rebuild entry of object n (its contours in VekAR1.TMP).
void ReapplySlopeObject(i32 n);

}  // namespace quor
