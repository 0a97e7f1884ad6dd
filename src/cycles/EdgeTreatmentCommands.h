// Command 714: the menu of the edge treatments and their forms over the
// working copy of record 32; the milling itself is the kernel's
// (cycles/EdgeTreatments).
#pragma once

#include "cycles/ContourMilling.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"
#include "ui/MenuLists.h"

namespace quor {

// The menu of the command at the pointer (32 pixels higher), entry 1
// preselected.
void BuildEdgeTreatmentMenu(TMenuList& list);
// Command 714.
void ChamferCommand();
// The treatments of the command: each runs its form over the working copy
// of record 32 until accepted or cancelled, mills and puts the source back.
void ChamferByWidth(TCamCycleParams& work, const TMillingSource& source);
void ChamferByDepth(TCamCycleParams& work, const TMillingSource& source);
void RoundOverEdges(TCamCycleParams& work, const TMillingSource& source);

}  // namespace quor
