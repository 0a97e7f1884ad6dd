// The save and load commands of tool blocks and correction sets, reached
// from the correction dialog: the file dialog, the library folder (record
// 61), the file note and the messages around the readers and writers.
#pragma once

#include "platform/Pascal.h"
#include "toolpath/CorrectionSets.h"

namespace quor {

// The commands. The block commands act on the stored tool table (record
// 15) and do nothing for n outside 50..190. Saving sets the document's
// note aside while the save dialog lets the user type the file's note and
// puts it back afterwards. The loaders return true when something was
// taken over; a refused file changes nothing.
bool SaveToolBlock(i16 n);
bool LoadToolBlock(i16 n);
bool SaveCorrectionSet(const TCorrectionWork& work);
bool LoadCorrectionSet(TCorrectionWork& work);

}  // namespace quor
