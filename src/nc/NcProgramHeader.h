// The program header: the dialect's title block (program frame, title,
// version, dialect name and date, cylinder and cutting-data comments), the
// start position, the start block and the hand-over to the body.
#pragma once

#include "nc/NcContext.h"

namespace quor {

// Writes the header of ctx.Dialect once per export, after the job scan.
// Title lines come raw (CR LF whatever the dialect's line end), numbered
// (block number and the dialect's line end) or numbered in upper case, as
// the dialect writes them. Then LastWritten := the start position at the
// safety height (the wrapped axis -9999.999 with rotary output), the start
// block, and RequestedTool := CurrentTool, RetractHeight := SafetyHeight.
// Dialects 53 and 97 number their title from 9001 and the rest from 1.
void WriteProgramHeader(TNcExportContext& ctx);

}  // namespace quor
