/*
 * Defines the shared command variables, which start at zero, and their reset.
 */
#include "foundation/base/CommandState.h"

namespace quor {

TCommandCode CurrentCommand = 0;
u8 CommandChosen = 0;
i16 VazAutomark = 0;

void InitCommandState() {
    CurrentCommand = 0;
    CommandChosen = 0;
    VazAutomark = 0;
}

}  // namespace quor
