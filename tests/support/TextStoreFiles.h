// A text store for program runs: five lines in the default font on layer 0,
// under a header whose italic slant and line count need the start-up repair.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor::test {

// Ne = 5000 and a line count of 4,100 over five stored lines; with blank,
// the same lines with empty texts.
std::string StoreNeedingRepair(bool blank = false);

}  // namespace quor::test
