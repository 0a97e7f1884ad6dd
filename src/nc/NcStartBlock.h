// The start block of an NC program: after the title lines, the lines that
// bring the machine into a known state (modal words, work offset, blank
// definition, the first tool with spindle and coolant, the approach to the
// start position), one row per dialect.
#pragma once

#include "nc/NcContext.h"

namespace quor {

// Writes the start block of ctx.Dialect. On entry LastWritten holds the
// start position of the settings at the safety height (the wrapped axis
// -9999.999 with rotary output); on return CurrentTool and SpindleSpeed
// hold the first path block's tool and speed in every dialect that takes
// the first tool, LastWritten the position approached and CoolantPending
// what the row's R and coolant word left. A start position that is not
// set (-9999 or below) is never written: the approach goes to the job's
// first move instead.
void WriteNcStartBlock(TNcExportContext& ctx);

}  // namespace quor
