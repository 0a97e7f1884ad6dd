// The STL import that places a new crown in the blank, the move and copy
// commands of the dental objects, and the placement view they share: the
// outline follows the mouse and turns with F3 to F6 until a click.
#pragma once

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The placement view's outcome.
constexpr u8 kPlacementAccepted = 2, kPlacementCancelled = 3;
// Texts of the placement prompt.
constexpr i16 kMsgPlacementPoint = 6, kMsgPlacementTurn = 784;

// The placement view: result 2 (accepted, the typed "x y" wins over the
// mouse), 3 (cancelled) or 0 (an outline of fewer than 2 records). The
// position moves by the way of the cursor, the orientation's z by the
// turns; callers keep both only on 2.
void MoveTurnOutline(const TRecordBuffer& outline, u8& result, u8 drawStored, f32 turnStepDeg, f32 allowance,
                     TVectorRecord& orientation, TVectorRecord& position);
// Commands 3504 and 3520: a crown STL becomes a new object where the user
// places it.
void ImportDentalStl(TDentalJobParams& job, TRecordBuffer& blankOutline, TRecordBuffer& innerOutline);
// Command 3505: an open object moved and turned.
void MoveDentalObjectCommand();
// Command 3506: a copy of an object placed anew.
void CopyDentalObjectCommand();

}  // namespace quor
