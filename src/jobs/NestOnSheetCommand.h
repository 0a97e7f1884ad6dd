// Command 663: the drawing's parts nested without overlap on the plate,
// into a target layer, with the settings dialog and the automatic plate
// size.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "jobs/NestingRun.h"

namespace quor {

// Command 663.
void NestOnSheetCommand();
// The settings dialog; true when the user confirmed. Parameter record 82
// holds the settings afterwards (also after a cancel, unchanged then).
bool NestSettingsDialog();
// Plate modes 2 to 4: trial runs that fit the plate (LayoutLimits) to the
// parts, then the final run into the target file.
void FitSheetSize(const TNestSettings& settings, f32 toolRadius, std::vector<TVectorRecord>& recs,
                  std::vector<TNestPart>& parts, i32 lastPart, const std::string& target, f32& usedHeight);

}  // namespace quor
