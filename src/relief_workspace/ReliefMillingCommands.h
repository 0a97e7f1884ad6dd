// The relief milling commands: 1757 all stages, 1788 stage 1 alone, 1787
// stage 3 alone, and 9926 the output of the stage paths, with the
// preparation they share (the relief checked, the boundary, the dialog,
// the tools, the crossings) around the stage engines of ReliefMilling.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// ---- Commands --------------------------------------------------------------------------

// 0 no boundary; 1 the parked selection holds one (draw records at
// z <= -10000 turned into moves after a yes, open contours reported).
u8 CheckMillingBoundary();

// 1757 all stages, 1788 stage 1 alone, 1787 stage 3 alone. Report through
// CamError, ReliefIoState and ReportReliefResult. A failed or cancelled
// run leaves no stage path file and the relief-made mark clear.
void ReliefStagedMilling();
void ReliefClearingCommand();
void ReliefFinishingCommand();
// 9926: the stage paths to the export menu (or the queued command 3113);
// true when they went there.
bool ReliefPathOutput();

// Texts.
constexpr i16 kMsgToolNoSize = 1032, kMsgToolNoFeed = 1033, kMsgToolNoStation = 1034;
constexpr i16 kMsgUngroupBoundary = 2240, kMsgBoundaryOnlyClosed = 1395;
constexpr i16 kMsgAngleWarning[3] = {2614, 2615, 2616};
constexpr i16 kMsgDamagedRelief = 27200;  // "This file is damaged:" of the damaged-file notices

}  // namespace quor
