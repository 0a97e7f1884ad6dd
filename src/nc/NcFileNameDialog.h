// The name of the NC file an export writes: the save dialog in the folder of
// the last NC file with the dialect's extension, the dialect's name rule,
// and the folder and file remembered for the next export and the hand-off.
#pragma once

#include <string>

#include "nc/DinIsoSettings.h"

namespace quor {

// name: the accepted file name, or empty when the user cancelled, the name
// is longer than maxLength or the dialect's rule refused it; only an
// accepted name is stored (its folder as record 11, the name as
// HandoffNcFile of record 14).
void AskNcFileName(std::string& name, int maxLength, TDinIsoDialect dialect);

}  // namespace quor
