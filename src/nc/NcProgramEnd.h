// The end of an NC program: coolant and spindle off, compensation and
// special modes cancelled, the tool retracted to the safety height and
// parked, then the dialect's end codes and the control characters some
// controls expect at the end of a file.
#pragma once

#include "nc/NcContext.h"

namespace quor {

// The snippet file that dialects 2 and 78 copy in before their end codes.
constexpr const char* kNcEndSnippet = "ErgaenzEnde.PGM";

// Writes the program end of ctx.Dialect in five phases, each a column of
// the dialect's traits row: stop words; CurrentTool := RequestedTool and
// the retract to the last position at the safety height; the blocks after
// the retract; the park move; the end codes. The park move takes only the
// park coordinates that are set (>= 0): the other axis stays where it is.
// Leaves WrapActive false. Called once per export, when no write failed.
void WriteProgramEnd(TNcExportContext& ctx);

}  // namespace quor
