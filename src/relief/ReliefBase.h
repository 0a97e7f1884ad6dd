// The relief the objects of the relief object layer are built on. A picture
// imported as the working relief is kept as "RELBASE.TMR" in the work
// directory; every rebuild from objects starts from its heights instead of a
// flat relief, so a form combined with ADD, SUB, MAX or MIN lands on the
// picture the user sees. Whatever replaces or regrids the working relief
// drops it with the object layers' caches (DeleteRoTmrFiles).
#pragma once

#include "foundation/files/LayerFiles.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// The working relief becomes the base (a whole copy). False when it could
// not be copied; no base is then left.
bool KeepReliefAsBase();
// No base: rebuilds start from a flat relief.
void DropReliefBase();
// Writes the working relief as the base's heights under the header h (the
// working relief's steps and origin, as sized since the base was kept) with
// the base's raw height range. False, and nothing written, when there is no
// intact base or its grid has other rows or columns than h.
bool ResetReliefToBase(const TReliefHeader& h);

}  // namespace quor
