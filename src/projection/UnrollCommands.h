// Unrolling the current layer onto the working relief (command 8798 of the
// projection workspace and of the relief body): along a line or over the
// whole area (Unrolling.h). The layer is changed in place after an undo
// level was saved.
#pragma once

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// Texts. 1505 and 609 hold other texts: 14001 and 14002 stand for them.
constexpr i16 kMsgUnrollTitle = 3245, kMsgUnrollLine = 3246, kMsgUnrollArea = 3247;
constexpr i16 kMsgUnrollNotCorrected = 2181, kMsgUnrollNote = 14001, kMsgUnrollBeyond1 = 2177,
              kMsgUnrollBeyond2 = 2178, kMsgUnrollNoRelief = 697, kMsgUnrollNoData = 42, kMsgUnrollLayerEmpty = 3215;
constexpr i16 kMsgUnrollStartOutside = 14002, kMsgUnrollStartHint1 = 2179, kMsgUnrollStartHint2 = 2180;
constexpr i16 kMsgUnrollLineTitle = 2176, kMsgUnrollLineTitle2 = 757, kMsgUnrollAuto = 4081, kMsgUnrollStartX = 947,
              kMsgUnrollStartY = 948, kMsgUnrollAngle = 2174, kMsgUnrollStep = 2175;

// 8798: the list of the two variants.
void UnrollMenu(TProjectionSettings& s);
// The preconditions: a graphic source, a current layer with data, a
// working relief that passes the file check; a layer reaching beyond the
// relief gets a notice only.
bool UnrollCheck(TProjectionSettings& s);
void UnrollAlongLine(TProjectionSettings& s);
void UnrollArea(TProjectionSettings& s);
// The line's dialog; false when cancelled. Confirmed values are stored
// (record 5).
bool UnrollLineDialog(TProjectionSettings& s);

}  // namespace quor
