#include "foundation/files/WorkFileNames.h"

namespace quor {

std::string CurrentReliefFile = "RELAR0.TMR";

void InitWorkFileNames() { CurrentReliefFile = "RELAR0.TMR"; }

}  // namespace quor
