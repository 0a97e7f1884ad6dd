// The sign plate's dialog: a list menu whose entries carry the plate's
// values, the preview of the plate in the view, the border menu and the
// check of the number of signs against the grid.
#pragma once

#include "platform/Pascal.h"
#include "text/SignSetRecords.h"

namespace quor {

constexpr i16 kMsgPlateTitle = 3854, kMsgBorderTitle = 1171, kMsgBorderCut = 3436;

// True when a plate was generated.
bool PlateDialog();
// Draws the plate of p with its signs in fill order and their borders or
// cutting lines; writes nothing.
void PreviewPlate(const TSignSetParams& p);
// Lowers p's number of signs to what fits and says so.
void LimitPlateCount(TSignSetParams& p);
// The border menu on p's border kind (0..4).
void PickPlateBorderKind(TSignSetParams& p);

}  // namespace quor
