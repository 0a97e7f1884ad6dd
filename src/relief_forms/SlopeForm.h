// The slope form: the inside of closed contours filled with an inclined
// surface, the plane through three points with their heights, or the
// surface spanned by four corners (P4 opposite P1). Objects are "SCHRÄG"
// lines (op -995): the points, relative to the centre of the contours'
// extent ('r', which new objects use) or absolute ('a'), and the combine
// mode. This file computes; the tool is SlopeFormMenu.h.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

// Refusals of the computation (CamError while the layer is filled; the
// report shows their texts and clears them): too few contour records, and
// no plane through the points or a refused four-point layout.
constexpr i16 kSlopeTooFewRecords = 1103, kSlopeNoPlane = 1104;
// Texts of the refusals (too few records: one text in two parts).
constexpr i16 kMsgSlopeNoPlane = 302, kMsgSlopeTooFewRecords = 16500, kMsgSlopeTooFewRecords2 = 16501;
// A point height below this is unset.
constexpr f32 kSlopeUnsetBelow = -9999.0f;

// The points as the tool holds them: P4 all zero in the three-point form.
bool SlopeIsThreePoint(const TSlopePoints& points);

// The layer fills (the layer open, the points' heights set): the plane
// through P1..P3 interpolated across each span of at least two columns; the
// four-point surface by the lines of its edges, the larger value winning.
// A refusal leaves the layer as it is and sets CamError to kSlopeTooFewRecords
// or kSlopeNoPlane.
void FillSlope3Layer(TSlopePoints points, TReliefRaster& layer, i32& rowIndex);
void FillSlope4Layer(TSlopePoints points, TReliefRaster& layer, i32& rowIndex);
// Shows the text of a refusal in an information box and clears CamError;
// any other code stays pending.
void ReportSlopeRefusal();

}  // namespace quor
