// The stamp run as command 2010 of the stamp workspace (after the tool and
// correction dialog over record 17) and as the auto-sequence step without
// dialog; and what both do after a successful stamp job.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kStampRunCommand = 2010;

// Command 2010: message 42 without source contours; the correction dialog
// (cancel: CamError 1), then the run.
void StampRunCommand();
// The auto-sequence step "AUTOAKORRBERECHN": loads the source, builds the
// entries from record 17 and runs; true (the step exists).
bool StampRunAuto();
// After a successful stamp job: the crossings of the new paths marked,
// the source redrawn.
void FinishStampPaths();

}  // namespace quor
